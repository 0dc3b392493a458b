// Lifetimes of DCs and GDI objects, stock objects and device capabilities.
#include "gdi_fixture.h"

namespace {

using lv::platform::P;

class GdiObjectTest : public gditest::GdiTest {};

// Deleting a selected bitmap succeeds but merely marks it; it is freed when the DC lets go of it.
TEST_F(GdiObjectTest, SelectedBitmapIsNotFreedUnderItsDc) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 3, 2);
    ASSERT_NE(bmp, nullptr);
    HGDIOBJ stock = SelectObject(mem, bmp);
    ASSERT_NE(stock, nullptr);
    FillBitmap(bmp, 250);
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_TRUE(DeleteObject(bmp));  // still held: a second delete does no harm
    // The DC still draws from it.
    EXPECT_TRUE(BitBlt(screen, 0, 0, 3, 2, mem, 0, 0, SRCCOPY));
    EXPECT_EQ(ScreenValue(2, 1), 250u);
    // Letting it go frees it.
    EXPECT_EQ(SelectObject(mem, stock), HGDIOBJ(bmp));
    // The swap above returned the old handle and freed the bitmap in the same call, so the table
    // no longer knows it.
    EXPECT_EQ(P().bitmaps.Get(lv::platform::HandleValue(bmp)), nullptr);
    EXPECT_FALSE(DeleteObject(bmp));
    EXPECT_EQ(SelectObject(mem, bmp), nullptr);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

// DeleteDC lets go of what is selected, which frees objects whose deletion was waiting for that.
TEST_F(GdiObjectTest, DeletingTheDcFreesAPendingBitmapAndPalette) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 2, 2);
    SelectObject(mem, bmp);
    HPALETTE pal = MakePalette({gditest::Pe(1, 2, 3)});
    SelectPalette(mem, pal, FALSE);
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_TRUE(DeleteObject(pal));
    WORD n = 0;
    EXPECT_EQ(GetObject(pal, 2, &n), 2);  // still there while selected
    EXPECT_EQ(SelectPalette(screen, pal, FALSE), nullptr);  // but no longer selectable
    EXPECT_TRUE(DeleteDC(mem));
    EXPECT_EQ(GetObject(bmp, 0, nullptr), 0);
    EXPECT_EQ(GetObject(pal, 2, &n), 0);
    ReleaseDC(nullptr, screen);
}

TEST_F(GdiObjectTest, BrushAndPenLifetimes) {
    HDC dc = GetDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(Rectangle(dc, 0, 0, 3, 3));  // the brush still paints
    // In a 3x3 rectangle (1, 1) is the one interior pixel, so it shows the brush and not the pen;
    // 249 is the hardware entry of pure red.
    EXPECT_EQ(ScreenValue(1, 1), 249u);
    EXPECT_EQ(SelectObject(dc, oldBrush), HGDIOBJ(brush));
    // The brush was freed when the old one was selected back.
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), GetStockObject(BLACK_PEN));
    ReleaseDC(nullptr, dc);
}

TEST_F(GdiObjectTest, StockZeroWrongTypedAndStaleHandles) {
    for (int i : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN,
                  BLACK_PEN, NULL_PEN, SYSTEM_FONT, DEFAULT_PALETTE}) {
        HGDIOBJ obj = GetStockObject(i);
        ASSERT_NE(obj, nullptr) << i;
        // Deleting a stock object reports success but changes nothing: the next lookup gives the
        // same handle.
        EXPECT_TRUE(DeleteObject(obj)) << i;
        EXPECT_EQ(GetStockObject(i), obj) << i;
    }
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_FALSE(DeleteObject(nullptr));

    HDC dc = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(dc);
    // A DC handle where an object is due, a brush where a palette is due.
    EXPECT_EQ(SelectObject(dc, HGDIOBJ(mem)), nullptr);
    EXPECT_FALSE(DeleteObject(HGDIOBJ(dc)));
    EXPECT_EQ(SelectPalette(dc, HPALETTE(GetStockObject(BLACK_BRUSH)), FALSE), nullptr);
    // A palette goes in through SelectPalette; SelectObject refuses it even though the handle is
    // valid.
    EXPECT_EQ(SelectObject(dc, GetStockObject(DEFAULT_PALETTE)), nullptr);
    EXPECT_EQ(GetDeviceCaps(HDC(GetStockObject(BLACK_BRUSH)), BITSPIXEL), 0);
    // Bitmaps go only into memory DCs, and into one at a time.
    HBITMAP bmp = CreateCompatibleBitmap(dc, 2, 2);
    EXPECT_EQ(SelectObject(dc, bmp), nullptr);
    ASSERT_NE(SelectObject(mem, bmp), nullptr);
    HDC mem2 = CreateCompatibleDC(dc);
    EXPECT_EQ(SelectObject(mem2, bmp), nullptr);
    // Selecting the bitmap a DC already holds is allowed and returns that bitmap, in contrast to
    // the refusal by mem2.
    EXPECT_EQ(SelectObject(mem, bmp), HGDIOBJ(bmp));
    // Window DCs are released, memory DCs deleted; not the other way round.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(ReleaseDC(nullptr, mem), 0);
    EXPECT_TRUE(DeleteDC(mem));
    EXPECT_TRUE(DeleteDC(mem2));
    // Stale DC handles are refused.
    EXPECT_FALSE(DeleteDC(mem));
    EXPECT_FALSE(BitBlt(mem, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS));
    EXPECT_EQ(SetPixel(mem, 0, 0, 0), 0xFFFFFFFFu);
    // Deleting mem let go of the bitmap, but it had not been marked for deletion, so it still
    // exists here.
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
    // The released DC is stale, so it cannot serve as a model for a new one.
    EXPECT_EQ(CreateCompatibleDC(dc), nullptr);
}

TEST_F(GdiObjectTest, BitmapsAndTheirSizes) {
    HDC dc = GetDC(nullptr);
    // Zero or negative sides and a width of 40000 are refused with null rather than cut to a size
    // that works.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 5}, {40000, 1}}) {
        EXPECT_EQ(CreateCompatibleBitmap(dc, w, h), nullptr) << w << "x" << h;
    }
    HBITMAP bmp = CreateCompatibleBitmap(dc, 20, 27);
    BITMAP bm{};
    EXPECT_EQ(GetObject(bmp, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 20);
    EXPECT_EQ(bm.bmHeight, 27);
    EXPECT_EQ(bm.bmBitsPixel, 8);
    // A memory DC starts with a 1x1 bitmap.
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ first = SelectObject(mem, bmp);
    EXPECT_EQ(GetObject(first, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    // Fresh bitmaps are black.
    EXPECT_EQ(GetPixel(mem, 19, 26), RGB(0, 0, 0));
    // Column 20 is one past the last of a bitmap 20 wide.
    EXPECT_EQ(GetPixel(mem, 20, 0), 0xFFFFFFFFu);
    SelectObject(mem, first);
    DeleteDC(mem);
    DeleteObject(bmp);
    ReleaseDC(nullptr, dc);
}

// The value GetDeviceCaps must give for one index, in palette mode and in true-colour mode.
struct CapsCase {
    int index;
    int palette;
    int truecolor;
};

TEST_F(GdiObjectTest, DeviceCapsInBothModes) {
    const CapsCase cases[] = {
        {RASTERCAPS, RC_BITBLT | RC_DI_BITMAP | RC_DIBTODEV | RC_PALETTE, RC_BITBLT | RC_DI_BITMAP | RC_DIBTODEV},
        {SIZEPALETTE, 256, 0},
        {NUMCOLORS, 20, -1},
        {BITSPIXEL, 8, 24},
        {PLANES, 1, 1},
        {HORZRES, 64, 64},
        {VERTRES, 48, 48},
        {NUMRESERVED, 20, 20},
        {COLORRES, 18, 24},
        {LOGPIXELSX, 96, 96},
        {LOGPIXELSY, 96, 96},
    };
    for (bool truecolor : {false, true}) {
        if (truecolor) {
            // SetUp has started the platform in palette mode. It has to stop before the second
            // start; started_ stays true, so TearDown stops the one started here.
            lvtest::StopPlatform();
            Start(64, 48, true);
        }
        HDC dc = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(dc);
        for (const CapsCase& c : cases) {
            int want = truecolor ? c.truecolor : c.palette;
            EXPECT_EQ(GetDeviceCaps(dc, c.index), want) << "index " << c.index << " truecolor " << truecolor;
            // A memory DC reports the capabilities of the display it was made for, not of its 1x1
            // bitmap: HORZRES is 64 on both.
            EXPECT_EQ(GetDeviceCaps(mem, c.index), want) << "index " << c.index << " truecolor " << truecolor;
        }
        DeleteDC(mem);
        ReleaseDC(nullptr, dc);
    }
}

TEST_F(GdiObjectTest, RestartingGivesAFreshDisplay) {
    HDC dc = GetDC(nullptr);
    HPALETTE pal = MakePalette({gditest::Pe(1, 2, 3)});
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    SetPixel(dc, 0, 0, PALETTEINDEX(0));
    // The stop comes while the DC, the realised palette and a drawn pixel are still there; the
    // next start must show none of it.
    lvtest::StopPlatform();
    Start(32, 16, false);
    EXPECT_EQ(Disp().screen.width, 32);
    EXPECT_EQ(ScreenValue(0, 0), 0u);
    // Entry 10 is the first free one, which the realised palette had taken for its colour (1, 2,
    // 3).
    EXPECT_FALSE(Disp().inUse[10]);
    EXPECT_EQ(Disp().foreground, nullptr);
    EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
    HDC again = GetDC(nullptr);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(SetPixel(again, 0, 0, RGB(255, 255, 255)), RGB(255, 255, 255));
    ReleaseDC(nullptr, again);
}

}  // namespace
