// How the SDL backend sizes the emulated screen on a host area (LUMIVAR_SCALE).
#include <gtest/gtest.h>

#include "host/sdl/screen_scale.h"

namespace {

using lv::host::sdl::DivideHostArea;
using lv::host::sdl::WindowScale;

TEST(HostScale, AutoKeepsAtLeast720RowsAndAGivenFactorIsTaken) {
    const struct {
        int width, height, scale;
        int screenWidth, screenHeight, factor;
    } cases[] = {
        // auto
        {1920, 1080, 0, 1920, 1080, 1},
        {2560, 1440, 0, 1280, 720, 2},
        {3840, 2160, 0, 1280, 720, 3},
        {5120, 2880, 0, 1280, 720, 4},
        {1366, 768, 0, 1366, 768, 1},
        {1280, 720, 0, 1280, 720, 1},
        {640, 480, 0, 640, 480, 1},
        {3840, 1080, 0, 3840, 1080, 1},   // two screens side by side
        {3000, 2000, 0, 1500, 1000, 2},
        {3841, 2161, 0, 1280, 720, 3},    // what the division leaves over is not screen
        // a whole number
        {1920, 1080, 2, 960, 540, 2},
        {3840, 2160, 1, 3840, 2160, 1},
        {3840, 2160, 4, 960, 540, 4},
        // an area smaller than the factor still has a screen
        {300, 10, 16, 30, 1, 10},
        {1, 1, 0, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " scale " << c.scale);
        const auto s = DivideHostArea(c.width, c.height, c.scale);
        EXPECT_EQ(s.width, c.screenWidth);
        EXPECT_EQ(s.height, c.screenHeight);
        EXPECT_EQ(s.factor, c.factor);
    }
}

TEST(HostScale, AnOrdinaryWindowTakesRunModesFactorAsFarAsItFits) {
    const struct {
        int screenWidth, screenHeight, scale, displayHeight, usableWidth, usableHeight, factor;
    } cases[] = {
        {640, 480, 0, 1080, 1920, 1050, 1},
        {640, 480, 0, 1440, 2560, 1400, 2},
        {640, 480, 0, 2160, 3840, 2100, 3},
        {1024, 768, 0, 2160, 3840, 2100, 2},  // three times would not fit
        {640, 480, 0, 2160, 3840, 400, 1},    // not even once: still the screen's own size
        {640, 480, 5, 1080, 1920, 1050, 5},   // a given factor is taken as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenWidth << "x" << c.screenHeight << " on " << c.displayHeight);
        EXPECT_EQ(WindowScale(c.screenWidth, c.screenHeight, c.scale, c.displayHeight, c.usableWidth, c.usableHeight),
                  c.factor);
    }
}

}  // namespace
