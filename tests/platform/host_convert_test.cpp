// Converting the emulated screen to 32-bit host pixels, at its own size and scaled.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/convert.h"

namespace {

using lv::host::ClipToFrame;
using lv::host::ConvertFrameRect;
using lv::host::FitAspect;
using lv::host::Frame;
using lv::host::NearestScaler;
using lv::host::Rect;
using lv::host::Viewport;

constexpr uint32_t kUntouched = 0xDEADBEEF;

// A small indexed screen whose pixel (x, y) holds index x + 16 * y, and a palette
// that makes each index's colour easy to recognise.
struct Screen {
    int width, height;
    std::vector<uint8_t> pixels;
    uint32_t palette[256];
    Screen(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) + 3) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels[size_t(y * w + x)] = uint8_t(x + 16 * y);
        for (int i = 0; i < 256; ++i) palette[i] = 0x00100000u * uint32_t(i & 15) + uint32_t(i) + 0xFF000000u;
    }
    Frame AsFrame() const {
        Frame f;
        f.width = width;
        f.height = height;
        f.pixels = pixels.data();
        f.pitch = size_t(width);
        f.palette = palette;
        return f;
    }
    // The colour pixel (x, y) shows: the palette entry, its top byte dropped.
    uint32_t Colour(int x, int y) const { return palette[pixels[size_t(y * width + x)]] & 0xFFFFFF; }
};

TEST(HostConvert, IndexedRectConvertsOnlyThatRectThroughThePalette) {
    // Widths around the 8-pixel inner loop: shorter, exact and with a tail.
    for (int w : {1, 7, 8, 13, 16}) {
        Screen s(16, 6);
        Frame f = s.AsFrame();
        std::vector<uint32_t> out(16 * 6, kUntouched);
        Rect r{16 - w, 2, 16, 5};
        ConvertFrameRect(f, r, reinterpret_cast<uint8_t*>(out.data()), 16 * 4);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 16; ++x) {
                bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                EXPECT_EQ(out[size_t(y * 16 + x)], inside ? s.Colour(x, y) : kUntouched)
                    << "width " << w << " at " << x << "," << y;
            }
    }
}

TEST(HostConvert, OrMaskMakesEveryPixelOpaque) {
    Screen s(9, 2);
    Frame f = s.AsFrame();
    std::vector<uint32_t> out(9 * 2, 0);
    ConvertFrameRect(f, {0, 0, 9, 2}, reinterpret_cast<uint8_t*>(out.data()), 9 * 4, 0xFF000000u);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(out[size_t(i)], s.Colour(i % 9, i / 9) | 0xFF000000u);
}

TEST(HostConvert, TrueColourFrameIsCopiedWithPitch) {
    // Rows padded to 5 pixels, of which 3 are used.
    std::vector<uint32_t> in = {1, 2, 3, 99, 99, 4, 5, 6, 99, 99};
    Frame f;
    f.width = 3;
    f.height = 2;
    f.indexed = false;
    f.pixels = reinterpret_cast<const uint8_t*>(in.data());
    f.pitch = 5 * 4;
    std::vector<uint32_t> out(6, kUntouched);
    ConvertFrameRect(f, {1, 0, 3, 2}, reinterpret_cast<uint8_t*>(out.data()), 3 * 4);
    EXPECT_EQ(out, (std::vector<uint32_t>{kUntouched, 2, 3, kUntouched, 5, 6}));
}

TEST(HostConvert, ClipKeepsRectsInsideTheFrame) {
    Screen s(10, 8);
    Frame f = s.AsFrame();
    struct Case {
        Rect in, want;
    } cases[] = {
        {{2, 3, 5, 6}, {2, 3, 5, 6}},
        {{-4, -1, 3, 20}, {0, 0, 3, 8}},
        {{12, 2, 15, 4}, {12, 2, 12, 4}},  // wholly outside: empty
        {{5, 5, 2, 2}, {5, 5, 5, 5}},      // inverted: empty
    };
    for (const auto& c : cases) {
        Rect got = ClipToFrame(f, c.in);
        EXPECT_TRUE(got.left == c.want.left && got.top == c.want.top && got.right == c.want.right &&
                    got.bottom == c.want.bottom)
            << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom;
    }
}

TEST(HostConvert, FitAspectCentresThePictureWithBlackBars) {
    struct Case {
        int sw, sh, dw, dh;
        Viewport want;
    } cases[] = {
        {640, 480, 1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
        {640, 480, 1280, 960, {0, 0, 1280, 960}},      // exact double
        {800, 600, 800, 600, {0, 0, 800, 600}},        // own size
        {640, 200, 640, 480, {0, 140, 640, 200}},      // bars above and below
    };
    for (const auto& c : cases) {
        Viewport v = FitAspect(c.sw, c.sh, c.dw, c.dh);
        EXPECT_EQ(v.x, c.want.x);
        EXPECT_EQ(v.y, c.want.y);
        EXPECT_EQ(v.width, c.want.width);
        EXPECT_EQ(v.height, c.want.height);
    }
}

TEST(HostConvert, NearestScalingSamplesWithoutBlending) {
    // 4x3 to a 9x7 viewport at (1, 2) of an 11x10 destination: non-integer in both directions.
    Screen s(4, 3);
    Frame f = s.AsFrame();
    NearestScaler scaler;
    scaler.Configure(4, 3, Viewport{1, 2, 9, 7});
    std::vector<uint32_t> out(11 * 10, kUntouched);
    Rect written = scaler.ScaleRect(f, {0, 0, 4, 3}, reinterpret_cast<uint8_t*>(out.data()), 11 * 4);
    EXPECT_EQ(written.left, 1);
    EXPECT_EQ(written.top, 2);
    EXPECT_EQ(written.right, 10);
    EXPECT_EQ(written.bottom, 9);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 11; ++x) {
            uint32_t want = kUntouched;
            if (x >= 1 && x < 10 && y >= 2 && y < 9) want = s.Colour((x - 1) * 4 / 9, (y - 2) * 3 / 7);
            EXPECT_EQ(out[size_t(y * 11 + x)], want) << x << "," << y;
        }
}

TEST(HostConvert, ScaledDirtyRectTouchesExactlyThePixelsItsSourceCovers) {
    Screen s(4, 3);
    Frame f = s.AsFrame();
    NearestScaler scaler;
    scaler.Configure(4, 3, Viewport{0, 0, 9, 7});
    std::vector<uint32_t> out(9 * 7, kUntouched);
    Rect written = scaler.ScaleRect(f, {1, 1, 3, 2}, reinterpret_cast<uint8_t*>(out.data()), 9 * 4);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            int sx = x * 4 / 9, sy = y * 3 / 7;
            bool fromRect = sx >= 1 && sx < 3 && sy == 1;
            bool inWritten = x >= written.left && x < written.right && y >= written.top && y < written.bottom;
            EXPECT_EQ(fromRect, inWritten) << x << "," << y;
            EXPECT_EQ(out[size_t(y * 9 + x)], fromRect ? s.Colour(sx, sy) : kUntouched) << x << "," << y;
        }
}

TEST(HostConvert, PointsMapBackToSourcePixelsAndClampAtTheBars) {
    NearestScaler scaler;
    scaler.Configure(640, 480, FitAspect(640, 480, 1920, 1080));
    struct Case {
        int dx, dy, sx, sy;
    } cases[] = {
        {240, 0, 0, 0},        // the picture's top-left corner
        {500, 500, 115, 222},  // inside
        {1679, 1079, 639, 479},
        {10, 10, 0, 4},        // in the left bar: the nearest column
        {1900, 540, 639, 240}, // in the right bar
    };
    for (const auto& c : cases) {
        int sx = -1, sy = -1;
        scaler.MapPoint(c.dx, c.dy, &sx, &sy);
        EXPECT_EQ(sx, c.sx) << c.dx << "," << c.dy;
        EXPECT_EQ(sy, c.sy) << c.dx << "," << c.dy;
    }
}

}  // namespace

namespace {

// Strips for a staging image: together they cover the rectangle exactly once,
// each holds at most the bytes given (at least one pixel), whole rows when a
// row fits.
TEST(HostConvert, StripsCoverTheRectangleOnceWithinTheStagingSize) {
    struct Case {
        Rect r;
        size_t maxBytes;
        int expectedStrips;
    };
    const Case cases[] = {
        {{0, 0, 100, 10}, 100 * 4 * 10, 1},   // all at once
        {{5, 3, 105, 13}, 100 * 4 * 3, 4},    // 3, 3, 3 and 1 rows
        {{0, 0, 10, 2}, 4 * 4, 6},            // a row wider than the room: pieces of 4, 4 and 2
        {{0, 0, 7, 1}, 1, 7},                 // less room than a pixel: a pixel at a time
        {{4, 4, 4, 9}, 1024, 0},              // empty
    };
    for (const Case& c : cases) {
        const int w = c.r.right - c.r.left, h = c.r.bottom - c.r.top;
        std::vector<int> covered(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), 0);
        int strips = 0;
        lv::host::ForEachStrip(c.r, c.maxBytes, [&](const Rect& s) {
            ++strips;
            EXPECT_LE(size_t(s.right - s.left) * size_t(s.bottom - s.top) * 4, std::max<size_t>(c.maxBytes, 4));
            for (int y = s.top; y < s.bottom; ++y)
                for (int x = s.left; x < s.right; ++x) ++covered[size_t(y - c.r.top) * size_t(w) + size_t(x - c.r.left)];
        });
        EXPECT_EQ(strips, c.expectedStrips) << c.r.left << "," << c.r.top << " max " << c.maxBytes;
        for (int n : covered) EXPECT_EQ(n, 1);
    }
}

}  // namespace

namespace {

// Rows of every width around the 64 pixels that the wide path takes at a time,
// from any starting column, give each pixel its table entry, all four bytes.
TEST(HostConvert, WideRowsGiveEveryPixelItsTableEntry) {
    std::mt19937 rng(99);
    uint32_t lut[256];
    for (uint32_t& c : lut) c = uint32_t(rng());
    constexpr int kPitch = 300, kRows = 3;
    std::vector<uint8_t> src(size_t(kPitch) * kRows);
    for (uint8_t& b : src) b = uint8_t(rng());
    for (int offset : {0, 1, 5}) {
        for (int w : {63, 64, 65, 127, 128, 129, 200, 291}) {
            std::vector<uint32_t> out(size_t(w + 2) * kRows, kUntouched);
            lv::host::ConvertIndexed(src.data() + offset, kPitch, lut, out.data() + 1, size_t(w + 2) * 4, w, kRows);
            for (int y = 0; y < kRows; ++y) {
                const uint32_t* row = out.data() + size_t(y) * size_t(w + 2);
                EXPECT_EQ(row[0], kUntouched);
                EXPECT_EQ(row[w + 1], kUntouched);
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(row[x + 1], lut[src[size_t(y) * kPitch + size_t(offset + x)]])
                        << "width " << w << " offset " << offset << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
