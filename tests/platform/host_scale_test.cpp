// How the SDL backend sizes the emulated screen on a host area (LUMIVAR_SCALE),
// and the -fps overlay it draws over the host's frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "font/font.h"
#include "host/sdl/fps_overlay.h"
#include "host/sdl/screen_scale.h"
#include "support/lvtest.h"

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

TEST(FpsOverlay, TheMeterGivesFramesAndLoadOnceASecond) {
    lv::host::FpsMeter meter;
    constexpr int64_t kMs = 1'000'000;
    EXPECT_FALSE(meter.Due(0));
    EXPECT_FALSE(meter.Update(0, 0));
    EXPECT_LT(meter.Figures().framesPerSecond, 0);
    // 50 frames in a second, and half a second of CPU time.
    bool taken = false;
    for (int i = 1; i <= 50; ++i) {
        meter.CountFrame();
        EXPECT_EQ(meter.Due(i * 20 * kMs), i == 50);
        taken = meter.Update(i * 20 * kMs, i * 10 * kMs);
    }
    EXPECT_TRUE(taken);
    EXPECT_DOUBLE_EQ(meter.Figures().framesPerSecond, 50.0);
    EXPECT_DOUBLE_EQ(meter.Figures().loadPercent, 50.0);
    EXPECT_FALSE(meter.Update(1020 * kMs, 510 * kMs));
    // A second without frames is due all the same, and says so: no frames, 10 ms of CPU time.
    EXPECT_TRUE(meter.Due(2000 * kMs));
    EXPECT_TRUE(meter.Update(2000 * kMs, 510 * kMs));
    EXPECT_DOUBLE_EQ(meter.Figures().framesPerSecond, 0.0);
    EXPECT_DOUBLE_EQ(meter.Figures().loadPercent, 1.0);
}

// The overlay as a picture of its own holds what it would draw into a whole
// frame, and says when it changes.
TEST(FpsOverlay, ThePictureIsTheBoxOfTheFrameAndKnowsWhenItChanged) {
    lv::platform::font::Configure(lvtest::TestFont());
    constexpr int width = 1280, height = 720;
    std::vector<uint32_t> frame(size_t(width) * height, 0x00336699);
    const lv::host::FpsFigures figures{59.9, 12.5};
    lv::host::DrawFpsOverlay(figures, reinterpret_cast<uint8_t*>(frame.data()), size_t(width) * 4, width, height);
    lv::host::FpsPicture picture;
    EXPECT_TRUE(picture.Draw(figures, width, height));
    const lv::host::Rect box = picture.Box();
    ASSERT_GT(box.right, box.left);
    const int boxWidth = box.right - box.left;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            ASSERT_EQ(picture.Pixels()[size_t(y - box.top) * boxWidth + (x - box.left)], frame[size_t(y) * width + x])
                << x << "," << y;
    EXPECT_FALSE(picture.Draw(figures, width, height));
    EXPECT_TRUE(picture.Draw(lv::host::FpsFigures{60.0, 12.5}, width, height));
    EXPECT_TRUE(picture.Draw(lv::host::FpsFigures{60.0, 12.5}, width, height + 1));
}

TEST(FpsOverlay, TheFiguresAreDrawnInTheBottomLeftBoxAndNowhereElse) {
    lv::platform::font::Configure(lvtest::TestFont());
    for (const auto& size : {std::pair{640, 480}, std::pair{3840, 2160}, std::pair{160, 40}}) {
        const int width = size.first, height = size.second;
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        constexpr uint32_t kScene = 0x00336699;
        std::vector<uint32_t> frame(size_t(width) * height, kScene);
        lv::host::FpsFigures figures{59.9, 12.5};
        const lv::host::Rect box = lv::host::DrawFpsOverlay(figures, reinterpret_cast<uint8_t*>(frame.data()),
                                                            size_t(width) * 4, width, height, 0xFF000000u);
        const lv::host::Rect expected = lv::host::FpsOverlayBox(width, height);
        EXPECT_EQ(box.left, expected.left);
        EXPECT_EQ(box.bottom, expected.bottom);
        ASSERT_GT(box.right, box.left);
        ASSERT_GT(box.bottom, box.top);
        // In the bottom-left corner, well inside the frame's left half.
        EXPECT_LT(box.left, 40);
        EXPECT_GT(box.bottom, height - 40);
        EXPECT_LE(box.right, width);
        EXPECT_GE(box.top, 0);
        long white = 0, black = 0, outside = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t v = frame[size_t(y) * width + x];
                const bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
                if (!inside) outside += v != kScene;
                else if (v == 0xFFFFFFFFu) ++white;
                else if (v == 0xFF000000u) ++black;
                else ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << v;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(white, 20) << "no text";
        EXPECT_GT(black, white);
    }
}

}  // namespace
