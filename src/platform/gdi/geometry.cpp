// Rectangles and pixel blocks.
#include <algorithm>

#include "internal.h"

namespace lv::platform {

// Combines rectangles and allocates pixel blocks, with empty intersections and unions of two
// empties normalised to Rect{}.
Rect Intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (RectEmpty(r)) return Rect{};
    return r;
}

// An empty operand is ignored, so its coordinates cannot stretch the result.
Rect Union(const Rect& a, const Rect& b) {
    if (RectEmpty(a)) return RectEmpty(b) ? Rect{} : b;
    if (RectEmpty(b)) return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Rows are packed without padding: 3 pixels of 4 bytes give a pitch of 12.
void Surface::Allocate(int w, int h, int bpp) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    bytesPerPixel = bpp;
    pitch = size_t(width) * size_t(bpp);
    bits.assign(pitch * size_t(height), 0);
}

}  // namespace lv::platform
