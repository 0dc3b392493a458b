// Block transfers, rectangles and pixels.
#include <cstring>

#include "gdi_fixture.h"

namespace {

using lv::platform::P;

struct RopCase {
    // Becomes part of the test name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    DWORD rop;
    uint32_t expected8;   // source 0x5A over destination 0xCC, palette mode
    uint32_t expected24;  // source 0x12345A over destination 0xF0F0CC, true colour
};

// The results are written out and do not rest on RopValue below. SRCERASE in palette mode, for
// example: 0x5A & ~0xCC = 0x5A & 0x33 = 0x12. In true colour the top byte of the stored value
// stays zero, even after an inversion.
const RopCase kRops[] = {
    {"SRCCOPY", SRCCOPY, 0x5A, 0x12345A},
    {"SRCINVERT", SRCINVERT, 0x96, 0xE2C496},
    {"SRCERASE", SRCERASE, 0x12, 0x020412},
    {"SRCPAINT", SRCPAINT, 0xDE, 0xF2F4DE},
    {"SRCAND", SRCAND, 0x48, 0x103048},
    {"NOTSRCCOPY", NOTSRCCOPY, 0xA5, 0xEDCBA5},
    {"NOTSRCERASE", NOTSRCERASE, 0x21, 0x0D0B21},
    {"DSTINVERT", DSTINVERT, 0x33, 0x0F0F33},
    {"BLACKNESS", BLACKNESS, 0x00, 0x000000},
    {"WHITENESS", WHITENESS, 0xFF, 0xFFFFFF},
};

class GdiRopTest : public gditest::GdiTest, public ::testing::WithParamInterface<std::tuple<RopCase, bool>> {
protected:
    // The mode has to be settled here, before a DC or bitmap exists. A width of 32 lets the
    // 31-pixel row below, which starts at column 1, end exactly at the right edge.
    void SetUp() override { Start(32, 32, std::get<1>(GetParam())); }
};

TEST_P(GdiRopTest, CombinesPixelValues) {
    const RopCase& c = std::get<0>(GetParam());
    bool truecolor = std::get<1>(GetParam());
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 4, 4);
    HGDIOBJ old = SelectObject(mem, bmp);
    FillBitmap(bmp, truecolor ? 0x12345A : 0x5A);
    auto& s = Disp().screen;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) Put(s, x, y, truecolor ? 0xF0F0CC : 0xCC);
    EXPECT_TRUE(BitBlt(screen, 2, 2, 4, 4, mem, 0, 0, c.rop));
    EXPECT_EQ(ScreenValue(2, 2), truecolor ? c.expected24 : c.expected8);
    EXPECT_EQ(ScreenValue(5, 5), truecolor ? c.expected24 : c.expected8);
    EXPECT_EQ(ScreenValue(1, 2), truecolor ? 0xF0F0CCu : 0xCCu);
    EXPECT_EQ(ScreenValue(6, 5), truecolor ? 0xF0F0CCu : 0xCCu);
    // The bitmap leaves the DC before it is deleted; deleting one that is still selected merely
    // marks it until the DC lets go.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
    ReleaseDC(nullptr, screen);
}

// The value an operation gives a pixel, from its source and destination values.
uint32_t RopValue(DWORD rop, uint32_t src, uint32_t dst, uint32_t mask) {
    // Inverting a 32-bit value also sets the bits above the pixel, so those results are masked:
    // ~0x5A is 0xFFFFFFA5, and & 0xFF leaves 0xA5.
    switch (rop) {
    case SRCCOPY: return src;
    case SRCINVERT: return dst ^ src;
    case SRCERASE: return src & ~dst & mask;
    case SRCPAINT: return dst | src;
    case SRCAND: return dst & src;
    case NOTSRCCOPY: return ~src & mask;
    case NOTSRCERASE: return ~(src | dst) & mask;
    case DSTINVERT: return ~dst & mask;
    case BLACKNESS: return 0;
    // Stands for WHITENESS. An operation added to kRops needs its own case here, or it will be
    // expected to give white.
    default: return mask;
    }
}

// Rows of every width from 1 to 31 pixels, at odd offsets, with a different
// value in every pixel: each pixel of the rectangle takes the operation's
// value and the pixels around it keep theirs.
TEST_P(GdiRopTest, EveryWidthGivesEachPixelItsValue) {
    const RopCase& c = std::get<0>(GetParam());
    const bool truecolor = std::get<1>(GetParam());
    const uint32_t mask = truecolor ? 0xFFFFFF : 0xFF;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 32, 3);
    HGDIOBJ old = SelectObject(mem, bmp);
    auto& bits = BitmapSurface(bmp);
    auto& scr = Disp().screen;
    // Multiplies with 32-bit wraparound and drops the low five bits, which spreads neighbouring
    // seeds: in palette mode seed 1 gives 0xCD and seed 2 gives 0x9B.
    auto value = [&](uint32_t seed) { return (seed * 2654435761u >> 5) & mask; };
    for (int width = 1; width <= 31; ++width) {
        SCOPED_TRACE(width);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 32; ++x) Put(bits, x, y, value(uint32_t(1000 * width + 100 * y + x)));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x) Put(scr, x, y, value(uint32_t(7 * width + 50 * y + x + 1)));
        // The source ends at the bitmap's last column and the destination starts at column 1. For
        // width 5, columns 27 to 31 go to columns 1 to 5, so the offset between the two changes
        // with the width.
        EXPECT_TRUE(BitBlt(screen, 1, 3, width, 2, mem, 32 - width, 1, c.rop));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x) {
                // Must use the same seed as the screen fill above, because the blit may have
                // overwritten the original by now.
                uint32_t before = value(uint32_t(7 * width + 50 * y + x + 1));
                bool inside = x >= 1 && x < 1 + width && y >= 3 && y < 5;
                // Maps the screen pixel back to its source: with width 5, (3, 4) comes from column
                // 3 - 1 + 27 = 29, row 4 - 3 + 1 = 2.
                uint32_t want = inside ? RopValue(c.rop, Get(bits, x - 1 + 32 - width, y - 3 + 1), before, mask) : before;
                ASSERT_EQ(ScreenValue(x, y), want) << x << "," << y;
            }
    }
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
    ReleaseDC(nullptr, screen);
}

// Ten operations in two modes make 20 runs of each TEST_P above, with names like
// SRCCOPY_TrueColour.
INSTANTIATE_TEST_SUITE_P(Rops, GdiRopTest, ::testing::Combine(::testing::ValuesIn(kRops), ::testing::Bool()),
                         [](const auto& param_info) {
                             return std::string(std::get<0>(param_info.param).name) +
                                    (std::get<1>(param_info.param) ? "_TrueColour" : "_Palette");
                         });

// A test that needs a source calls MakeSource once; a second call would overwrite the handles that
// TearDown frees. Without a call the members stay null and TearDown skips them.
class GdiDrawTest : public gditest::GdiTest {
protected:
    // A memory DC holding a bitmap whose pixel at (x, y) has the value 16 * y + x.
    void MakeSource(int w, int h) {
        screen_ = GetDC(nullptr);
        mem_ = CreateCompatibleDC(screen_);
        bmp_ = CreateCompatibleBitmap(screen_, w, h);
        old_ = SelectObject(mem_, bmp_);
        auto& s = BitmapSurface(bmp_);
        // The values are distinct up to 16x16 pixels; in a larger bitmap they repeat or no longer
        // fit a palette byte.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) Put(s, x, y, uint32_t(16 * y + x));
    }
    // The bitmap is deselected before its DC and the bitmap itself go. The base class stops the
    // platform last, because the handles belong to it.
    void TearDown() override {
        if (mem_) {
            SelectObject(mem_, old_);
            DeleteDC(mem_);
            DeleteObject(bmp_);
        }
        if (screen_) ReleaseDC(nullptr, screen_);
        GdiTest::TearDown();
    }
    HDC screen_ = nullptr, mem_ = nullptr;
    HBITMAP bmp_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

TEST_F(GdiDrawTest, BlitIsClippedAtBothSurfaces) {
    MakeSource(4, 4);
    // Destination partly above and left of the screen.
    ClearDirty();
    // Cutting the destination moves the source start by the same amount: screen (0, 0) takes
    // bitmap (2, 1), value 18, and screen (1, 2) takes (3, 3), value 51.
    EXPECT_TRUE(BitBlt(screen_, -2, -1, 4, 4, mem_, 0, 0, SRCCOPY));
    EXPECT_EQ(ScreenValue(0, 0), 16u * 1 + 2);
    EXPECT_EQ(ScreenValue(1, 2), 16u * 3 + 3);
    EXPECT_EQ(ScreenValue(2, 0), 0u);
    // The dirty area is the visible part alone, 2 columns by 3 rows; right and bottom are
    // exclusive.
    ASSERT_EQ(Disp().dirty.size(), 1u);
    EXPECT_EQ(Disp().dirty[0].right, 2);
    EXPECT_EQ(Disp().dirty[0].bottom, 3);
    // Source rectangle running past the bitmap's right and bottom edges: only
    // the part the bitmap has is copied, the rest of the destination stays.
    EXPECT_TRUE(BitBlt(screen_, 10, 10, 6, 6, mem_, 2, 1, SRCCOPY));
    EXPECT_EQ(ScreenValue(10, 10), 16u * 1 + 2);
    EXPECT_EQ(ScreenValue(11, 12), 16u * 3 + 3);
    EXPECT_EQ(ScreenValue(12, 10), 0u);
    EXPECT_EQ(ScreenValue(10, 13), 0u);
    // Source origin left of the bitmap.
    EXPECT_TRUE(BitBlt(screen_, 20, 20, 4, 1, mem_, -2, 0, SRCCOPY));
    EXPECT_EQ(ScreenValue(20, 20), 0u);
    EXPECT_EQ(ScreenValue(22, 20), 0u + 0);
    EXPECT_EQ(ScreenValue(23, 20), 1u);
    // Destination past the bottom-right corner of the screen.
    EXPECT_TRUE(BitBlt(screen_, 62, 46, 4, 4, mem_, 0, 0, SRCCOPY));
    EXPECT_EQ(ScreenValue(63, 47), 16u * 1 + 1);
    // Into the bitmap from the screen, clipped at the bitmap.
    EXPECT_TRUE(BitBlt(mem_, 3, 3, 4, 4, screen_, 62, 46, SRCCOPY));
    // One pixel fits. It held 51 and takes the 0 that the previous blit put at screen (62, 46).
    EXPECT_EQ(Get(BitmapSurface(bmp_), 3, 3), 0u);
    // An unknown operation is refused, and so is a copy without a source DC; BLACKNESS reads no
    // source and works without one.
    EXPECT_FALSE(BitBlt(screen_, 0, 0, 4, 4, mem_, 0, 0, 0x00123456));
    EXPECT_FALSE(BitBlt(screen_, 0, 0, 4, 4, nullptr, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(screen_, 0, 0, 4, 4, nullptr, 0, 0, BLACKNESS));
}

TEST_F(GdiDrawTest, OverlappingBlitOnOneSurface) {
    MakeSource(4, 4);
    BitBlt(screen_, 0, 0, 4, 4, mem_, 0, 0, SRCCOPY);
    // Move the block one pixel right and down onto itself.
    EXPECT_TRUE(BitBlt(screen_, 1, 1, 4, 4, screen_, 0, 0, SRCCOPY));
    // Copying from the top left would read pixels already overwritten: (1, 1) would become 0 first
    // and pass that on to (2, 2), which has to be 17.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(ScreenValue(x + 1, y + 1), uint32_t(16 * y + x)) << x << "," << y;
    // And back up-left with XOR: every pixel combined with its old neighbour.
    std::vector<uint8_t> before = Disp().screen.bits;
    // The source now lies below and to the right, so the opposite copying order is needed. Pixel
    // (1, 1) holds 0 and combines with the 17 at (2, 2) to give 17.
    EXPECT_TRUE(BitBlt(screen_, 0, 0, 4, 4, screen_, 1, 1, SRCINVERT));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(ScreenValue(x, y), uint32_t(before[size_t(y) * 64 + x] ^ before[size_t(y + 1) * 64 + x + 1]));
}

TEST_F(GdiDrawTest, SrcInvertTwiceRestores) {
    MakeSource(8, 8);
    std::vector<uint8_t> before = Disp().screen.bits;
    BitBlt(screen_, 5, 7, 8, 8, mem_, 0, 0, SRCINVERT);
    // Without this a blit that does nothing would pass, since XOR with the same source twice gives
    // back the start value.
    EXPECT_NE(Disp().screen.bits, before);
    BitBlt(screen_, 5, 7, 8, 8, mem_, 0, 0, SRCINVERT);
    EXPECT_EQ(Disp().screen.bits, before);
}

TEST_F(GdiDrawTest, RectangleCoverage) {
    struct Case {
        const char* name;
        int brush, pen;
        // Expected values along row 3 (through the middle) and row 2 (the top edge), columns 1..6.
        uint32_t top[6], middle[6];
    };
    const uint32_t B = 7;  // background
    // The rectangle covers 2 to 5 in both directions. The pen takes the outermost pixels and the
    // brush the inner 3 to 4; with the null pen the outline keeps the background instead of being
    // filled.
    const Case cases[] = {
        {"white brush, black pen", WHITE_BRUSH, BLACK_PEN, {B, 0, 0, 0, 0, B}, {B, 0, 255, 255, 0, B}},
        {"black brush, black pen", BLACK_BRUSH, BLACK_PEN, {B, 0, 0, 0, 0, B}, {B, 0, 0, 0, 0, B}},
        {"null brush", NULL_BRUSH, BLACK_PEN, {B, 0, 0, 0, 0, B}, {B, 0, B, B, 0, B}},
        {"null pen", WHITE_BRUSH, NULL_PEN, {B, B, B, B, B, B}, {B, B, 255, 255, B, B}},
        {"white pen", BLACK_BRUSH, WHITE_PEN, {B, 255, 255, 255, 255, B}, {B, 255, 0, 0, 255, B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HDC dc = GetDC(nullptr);
        auto& s = Disp().screen;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) Put(s, x, y, B);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(c.brush));
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(c.pen));
        // Corners given in reverse order are put right.
        EXPECT_TRUE(Rectangle(dc, 6, 6, 2, 2));
        for (int x = 1; x <= 6; ++x) {
            EXPECT_EQ(ScreenValue(x, 2), c.top[x - 1]) << "x " << x;
            EXPECT_EQ(ScreenValue(x, 3), c.middle[x - 1]) << "x " << x;
            EXPECT_EQ(ScreenValue(x, 5), c.top[x - 1]) << "bottom row, x " << x;
        }
        EXPECT_EQ(ScreenValue(3, 1), B);
        EXPECT_EQ(ScreenValue(3, 6), B);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        ReleaseDC(nullptr, dc);
    }
}

TEST_F(GdiDrawTest, EraseBandsOfTheSaverCoverTheirRectangle) {
    HDC dc = GetDC(nullptr);
    for (int y = 0; y < 48; ++y) std::memset(Disp().screen.Row(y), 9, 64);
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    // 5 columns by 2 rows make 10 pixels. Two rows leave no interior, so the DC's initial black
    // pen draws them all.
    EXPECT_TRUE(Rectangle(dc, 10, 10, 15, 12));
    SelectObject(dc, old);
    int black = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (ScreenValue(x, y) == 0) {
                ++black;
                EXPECT_TRUE(x >= 10 && x < 15 && y >= 10 && y < 12) << x << "," << y;
            }
    EXPECT_EQ(black, 10);
    // A band without area draws nothing.
    EXPECT_TRUE(Rectangle(dc, 20, 20, 20, 30));
    EXPECT_EQ(ScreenValue(20, 25), 9u);
    ReleaseDC(nullptr, dc);
}

TEST_F(GdiDrawTest, PixelsInsideAndOutside) {
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(SetPixel(dc, 63, 47, RGB(0, 0, 255)), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 63, 47), RGB(0, 0, 255));
    // A colour made by RGB has a zero top byte, so the failure value 0xFFFFFFFF cannot be mistaken
    // for one.
    EXPECT_EQ(SetPixel(dc, 64, 0, RGB(0, 0, 255)), 0xFFFFFFFFu);
    EXPECT_EQ(SetPixel(dc, 0, -1, RGB(0, 0, 255)), 0xFFFFFFFFu);
    EXPECT_EQ(GetPixel(dc, 0, 48), 0xFFFFFFFFu);
    EXPECT_EQ(SetPixel(nullptr, 0, 0, 0), 0xFFFFFFFFu);
    POINT pts[4] = {{1, 2}, {3, 4}, {-5, 6}, {7, -8}};
    EXPECT_TRUE(LPtoDP(dc, pts, 4));
    EXPECT_EQ(pts[2].x, -5);
    EXPECT_EQ(pts[3].y, -8);
    ReleaseDC(nullptr, dc);
}

LRESULT TestWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(hwnd, msg, wp, lp); }

TEST_F(GdiDrawTest, WindowDcDrawsAtTheClientOriginAndStaysInside) {
    WNDCLASS wc{};
    wc.lpfnWndProc = TestWndProc;
    wc.lpszClassName = "GdiTestWindow";
    ASSERT_TRUE(RegisterClass(&wc));
    // A popup without border or caption has a client area as large as the window: screen columns
    // 20 to 27 and rows 10 to 15.
    HWND hwnd = CreateWindow("GdiTestWindow", "", WS_POPUP | WS_VISIBLE, 20, 10, 8, 6, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    HDC dc = GetDC(hwnd);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(255, 255, 255)), RGB(255, 255, 255));
    EXPECT_EQ(ScreenValue(20, 10), 255u);
    EXPECT_EQ(SetPixel(dc, 8, 0, RGB(255, 255, 255)), 0xFFFFFFFFu);
    EXPECT_EQ(SetPixel(dc, -1, 0, RGB(255, 255, 255)), 0xFFFFFFFFu);
    HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // The outline falls at -5 and 99, outside the window, so within it just the white fill appears
    // and the neighbouring pixels stay 0.
    Rectangle(dc, -5, -5, 100, 100);
    SelectObject(dc, old);
    EXPECT_EQ(ScreenValue(19, 10), 0u);
    EXPECT_EQ(ScreenValue(28, 10), 0u);
    EXPECT_EQ(ScreenValue(27, 15), 255u);
    EXPECT_EQ(ScreenValue(27, 16), 0u);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0);  // not the window it came from
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
    DestroyWindow(hwnd);
}

}  // namespace
