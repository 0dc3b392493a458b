/*
 * Picks whole scale factors: a positive setting replaces AutoScale's proposal, which both callers
 * bound by the space available.
 */
#include "host/sdl/screen_scale.h"

#include <algorithm>

namespace lv::host::sdl {

int AutoScale(int hostHeight) { return std::max(1, hostHeight / kAutoMinimumRows); }

ScaledScreen DivideHostArea(int width, int height, int scale) {
    ScaledScreen s;
    if (width < 1 || height < 1) return s;
    // Capping at the shorter side keeps both quotients at least 1: 3 x 2 at scale 5 gets factor 2.
    s.factor = std::clamp(scale > 0 ? scale : AutoScale(height), 1, std::min(width, height));
    s.width = width / s.factor;
    s.height = height / s.factor;
    return s;
}

int WindowScale(int screenWidth, int screenHeight, int scale, int displayHeight, int usableWidth, int usableHeight) {
    if (scale > 0) return scale;
    if (screenWidth < 1 || screenHeight < 1) return 1;
    const int fits = std::min(usableWidth / screenWidth, usableHeight / screenHeight);
    // A screen larger than the usable area makes fits 0, which the outer max raises to 1.
    return std::max(1, std::min(AutoScale(displayHeight), fits));
}

}  // namespace lv::host::sdl
