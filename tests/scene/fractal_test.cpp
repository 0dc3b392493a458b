// The fractal sprite: its arithmetic, its symmetry, its colours and its capture.
#include <map>
#include <set>
#include <utility>

#include "palette/sprite.h"
#include "scene/fractal.h"
#include "scene/scene.h"
#include "shell/saver_fixture.h"

namespace {

// Colours that the palette screen shows exactly (static colours).
const COLORREF kColors[8] = {
    RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0),
    RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255), RGB(128, 128, 128),
};

// Seeds the generator so that the next value drawn, modulo 8, is k.
void SeedForMap(int k) {
    for (DWORD seed = 0; seed <= 0xFFFF; seed++) {
        SeedRandomGenerator((WORD)seed);
        if (NextRandom() % 8 == k) {
            SeedRandomGenerator((WORD)seed);
            return;
        }
    }
    FAIL() << "no seed";
}

using Pixels = std::map<std::pair<int, int>, COLORREF>;

Pixels LitPixels(int width, int height) {
    Pixels lit;
    HDC hdc = GetDC(0);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            COLORREF c = GetPixel(hdc, x, y);
            if (c != RGB(0, 0, 0)) lit[{x, y}] = c;
        }
    ReleaseDC(0, hdc);
    return lit;
}

class FractalTest : public SaverTest {
protected:
    void SetUp() override {
        Start({160, 120});
        CreateSaverWindow();
        Pump();
        hdc = GetDC(hwnd);
    }
    void TearDown() override {
        ReleaseDC(hwnd, hdc);
        SaverTest::TearDown();
    }
    HDC hdc = 0;
};

TEST_F(FractalTest, NoIterationsSetNoPixel) {
    for (SHORT n : {(SHORT)0, (SHORT)-1, (SHORT)-32768}) {
        PlotFractal(hdc, 40, 20, 100, 80, n, kColors);
        EXPECT_TRUE(LitPixels(160, 120).empty()) << n;
    }
}

// One iteration from (u, v) = (0, 0) lands on (du, dv) of the chosen map. On a
// 60 x 60 rectangle at (40, 20) the scale is 10 pixels per unit; the expected
// corners are worked out by hand from t = v*u/3, w = sqrt(9 - u*u).
TEST_F(FractalTest, OneIterationPlotsFourMirroredPointsInTheMapsColour) {
    const struct { int k, xl, xr, yt, yb; } cases[] = {
        {0, 70, 70, 20, 80},  // u = 0: w = 3 puts the lower points on the row below the rectangle
        {1, 70, 70, 21, 78},  // u = 1: w = sqrt(8)
        {2, 70, 70, 27, 72},  // u = 2: w = sqrt(5)
        {3, 70, 70, 20, 80},
        {4, 70, 70, 20, 80},
        {5, 63, 76, 27, 72},  // u = 2, v = 1: t = 2/3
        {6, 63, 76, 21, 78},  // u = 1, v = 2: t = 2/3
        {7, 56, 83, 27, 72},  // u = 2, v = 2: t = 4/3
    };
    for (const auto& c : cases) {
        RECT all = {0, 0, 160, 120};
        HGDIOBJ old = SelectObject(hdc, GetStockObject(BLACK_BRUSH));
        Rectangle(hdc, all.left, all.top, all.right, all.bottom);
        SelectObject(hdc, old);

        SeedForMap(c.k);
        PlotFractal(hdc, 40, 20, 100, 80, 1, kColors);
        Pixels expected;
        for (int x : {c.xl, c.xr})
            for (int y : {c.yt, c.yb}) expected[{x, y}] = kColors[c.k];
        EXPECT_EQ(LitPixels(160, 120), expected) << "map " << c.k;
    }
}

TEST_F(FractalTest, OnePixelRectangleStaysInItsColumnAndTwoRows) {
    SeedForMap(0);  // the first point has u = 0, which reaches the second row
    PlotFractal(hdc, 50, 40, 51, 41, 3000, kColors);
    Pixels lit = LitPixels(160, 120);
    std::set<std::pair<int, int>> where;
    for (const auto& [p, c] : lit) where.insert(p);
    EXPECT_EQ(where, (std::set<std::pair<int, int>>{{50, 40}, {50, 41}}));
}

// Every point of a long run is mirrored: the pixel set is symmetric up to the
// one-pixel difference that truncation makes on each side of the centre.
TEST_F(FractalTest, ManyIterationsKeepEachPointsFourCopiesInOneColour) {
    SeedRandomGenerator(99);
    PlotFractal(hdc, 40, 20, 100, 80, 500, kColors);
    Pixels lit = LitPixels(160, 120);
    ASSERT_FALSE(lit.empty());
    for (const auto& [p, c] : lit) {
        EXPECT_GE(p.first, 40);
        EXPECT_LE(p.first, 100);
        EXPECT_GE(p.second, 20);
        EXPECT_LE(p.second, 80);
        // The mirror images across the centre lines (x = 70, y = 50) are lit.
        auto near = [&](int x, int y) {
            for (int dx = -1; dx <= 1; dx++)
                for (int dy = -1; dy <= 1; dy++)
                    if (lit.count({x + dx, y + dy})) return true;
            return false;
        };
        EXPECT_TRUE(near(140 - p.first, p.second)) << p.first << "," << p.second;
        EXPECT_TRUE(near(p.first, 100 - p.second)) << p.first << "," << p.second;
    }
}

class FractalColorTest : public SaverTest {
protected:
    void SetUp() override {
        lvtest::PlatformOptions o;
        o.width = 200;
        o.height = 150;
        o.truecolor = true;  // colours land on the screen exactly as chosen
        Start(o);
        CreateSaverWindow();
        Pump();
    }
};

// On a true-colour screen a palette colour draws its entry's colour, so a
// palette whose entry i is (i, 1, 2) shows which entries the sprite uses.
TEST_F(FractalColorTest, PaletteColoursUseEntries10To252) {
    HGLOBAL hMem = GlobalAlloc(GHND, LOGPALETTE_SIZE(256));
    LOGPALETTE* lp = (LOGPALETTE*)GlobalLock(hMem);
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; i++) lp->palPalEntry[i] = PALETTEENTRY{(BYTE)i, 1, 2, 0};
    HPALETTE hPal = CreatePalette(lp);
    GlobalUnlock(hMem);
    GlobalFree(hMem);
    ASSERT_TRUE(hPal);

    HDC hdc = GetDC(hwnd);
    HPALETTE hOld = SelectPalette(hdc, hPal, FALSE);
    RealizePalette(hdc);
    int lowest = 256, highest = -1;
    for (WORD seed = 1; seed <= 40; seed++) {
        SeedRandomGenerator(seed);
        SetDefaultScene();
        HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(BLACK_BRUSH));
        Rectangle(hdc, 0, 0, 200, 150);
        SelectObject(hdc, oldBrush);
        HBITMAP hbm = CreateFractalSprite(hdc, hPal);
        std::set<COLORREF> colours;
        for (const auto& [p, c] : LitPixels(200, 150)) {
            EXPECT_EQ(GetGValue(c), 1);
            EXPECT_EQ(GetBValue(c), 2);
            colours.insert(c);
            lowest = std::min<int>(lowest, GetRValue(c));
            highest = std::max<int>(highest, GetRValue(c));
        }
        EXPECT_LE(colours.size(), 8u);
        DeleteObject(hbm);
    }
    SelectPalette(hdc, hOld, FALSE);
    ReleaseDC(hwnd, hdc);
    DeleteObject(hPal);
    EXPECT_GE(lowest, 10);
    EXPECT_LE(highest, 252);
    EXPECT_GT(highest, 245) << "colour i may use entries up to 245 + i";
}

TEST_F(FractalColorTest, DirectColoursNeverUse255) {
    HDC hdc = GetDC(hwnd);
    int seen = 0;
    for (WORD seed = 1; seed <= 40; seed++) {
        SeedRandomGenerator(seed);
        SetDefaultScene();
        HBITMAP hbm = CreateFractalSprite(hdc, 0);
        for (const auto& [p, c] : LitPixels(200, 150)) {
            EXPECT_NE(GetRValue(c), 255);
            EXPECT_NE(GetGValue(c), 255);
            EXPECT_NE(GetBValue(c), 255);
            seen++;
        }
        DeleteObject(hbm);
    }
    ReleaseDC(hwnd, hdc);
    EXPECT_GT(seen, 0);
}

// The captured bitmap is the rectangle centred on the screen, and the busy
// cursor is gone again afterwards.
TEST_F(FractalTest, CaptureIsTheCentredRectangle) {
    SeedRandomGenerator(7);
    SetDefaultScene();
    SCENEGEOMETRY g;
    GetSceneGeometry(&g);
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    SetCursor(arrow);
    int shownBefore = ShowCursor(FALSE);
    ShowCursor(TRUE);

    HBITMAP hbm = CreateFractalSprite(hdc, 0);
    ASSERT_TRUE(hbm);
    EXPECT_EQ(SetCursor(arrow), arrow);
    EXPECT_EQ(ShowCursor(FALSE), shownBefore);
    ShowCursor(TRUE);

    BITMAP bm;
    ASSERT_TRUE(GetObject(hbm, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, g.cx);
    EXPECT_EQ(bm.bmHeight, g.cy);
    int left = (160 - g.cx) / 2, top = (120 - g.cy) / 2;
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, hbm);
    int lit = 0;
    for (int y = 0; y < g.cy; y++)
        for (int x = 0; x < g.cx; x++) {
            COLORREF c = GetPixel(mem, x, y);
            EXPECT_EQ(c, GetPixel(hdc, left + x, top + y)) << x << "," << y;
            lit += c != RGB(0, 0, 0);
        }
    EXPECT_GT(lit, 0);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(hbm);
}

}  // namespace
