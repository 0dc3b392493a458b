// The sprite's motion: the start clamp, the pace, the drawing modes with the
// trail erasing, the bounce and its tone.
#include <set>
#include <vector>

#include "host/offscreen/offscreen.h"
#include "palette/sprite.h"
#include "scene/motion.h"
#include "scene/scene.h"
#include "shell/saver_fixture.h"

namespace {

class MotionTest : public SaverTest {
protected:
    void SetUp() override { StartScreen(160, 120); }

    void StartScreen(int w, int h, uint32_t ticks = 1000) {
        lvtest::PlatformOptions o;
        o.width = w;
        o.height = h;
        o.ticks = ticks;
        Start(o);
        CreateSaverWindow();
        Pump();
    }

    // A scene record with the given geometry, raster operation and speed.
    static void SetScene(SHORT cx, SHORT cy, SHORT dx, SHORT dy, SHORT x, SHORT y, SHORT nRop,
                         SHORT nSpeed = 255, BYTE bBeep = 0) {
        SCENEHEADER s{};
        s.wp.length = 22;
        s.cx = cx;
        s.cy = cy;
        s.dx = dx;
        s.dy = dy;
        s.x = x;
        s.y = y;
        s.nPoints = 1;
        s.dwInterval = 0;
        s.nSpeed = nSpeed;
        s.nRop = nRop;
        s.bBeep = bBeep;
        SetSceneHeader(&s);
    }

    // Installs a solid white sprite bitmap of w x h pixels.
    void MakeWhiteSprite(int w, int h) {
        HDC hdc = GetDC(hwnd);
        HDC mem = CreateCompatibleDC(hdc);
        HBITMAP hbm = CreateCompatibleBitmap(hdc, w, h);
        HGDIOBJ old = SelectObject(mem, hbm);
        HGDIOBJ oldBrush = SelectObject(mem, GetStockObject(WHITE_BRUSH));
        HGDIOBJ oldPen = SelectObject(mem, GetStockObject(WHITE_PEN));
        Rectangle(mem, 0, 0, w, h);
        SelectObject(mem, oldPen);
        SelectObject(mem, oldBrush);
        SelectObject(mem, old);
        DeleteDC(mem);
        ReleaseDC(hwnd, hdc);
        SetSpriteBitmap(hbm);
    }

    // The lit pixels of the screen.
    static std::set<std::pair<int, int>> Lit() {
        std::set<std::pair<int, int>> lit;
        HDC hdc = GetDC(0);
        for (int y = 0; y < cyScreen; y++)
            for (int x = 0; x < cxScreen; x++)
                if (GetPixel(hdc, x, y) != RGB(0, 0, 0)) lit.insert({x, y});
        ReleaseDC(0, hdc);
        return lit;
    }

    // The pixels of a rectangle, cut to the screen.
    static std::set<std::pair<int, int>> Box(int left, int top, int w, int h) {
        std::set<std::pair<int, int>> box;
        for (int y = top; y < top + h; y++)
            for (int x = left; x < left + w; x++)
                if (x >= 0 && y >= 0 && x < cxScreen && y < cyScreen) box.insert({x, y});
        return box;
    }
};

TEST_F(MotionTest, StartIsClampedIntoTheScreen) {
    const struct { SHORT cx, cy, x, y, xStart, yStart; } cases[] = {
        {20, 27, 0, 0, 11, 14},        // the random default: top-left corner at (1, 1)
        {20, 27, 80, 60, 80, 60},      // inside: unchanged
        {20, 27, 10, 13, 11, 14},      // exactly on the limit moves in
        {20, 27, 150, 107, 149, 106},  // x + hx >= 160, y + hy >= 120
        {20, 27, -300, 500, 11, 106},
        {1, 1, 0, 0, 1, 1},
        {200, 20, 0, 0, 59, 11},       // wider than the screen: the second clamp wins
    };
    for (const auto& c : cases) {
        SetScene(c.cx, c.cy, 1, 1, c.x, c.y, 1);
        StartMotion();
        EXPECT_EQ(xSprite, c.xStart) << c.cx << " " << c.x;
        EXPECT_EQ(ySprite, c.yStart) << c.cy << " " << c.y;
        EXPECT_EQ(cxSprite, c.cx);
        EXPECT_EQ(cySprite, c.cy);
    }
    EXPECT_EQ(xPrev, -1);
    EXPECT_EQ(yPrev, -1);
}

TEST_F(MotionTest, PaceFollowsTheSpeed) {
    const struct { SHORT nSpeed, nSteps; } cases[] = {
        {255, 4}, {254, 4}, {253, 8}, {128, 508}, {1, 1016}, {0, 0},
        // Beyond 0..255 only a scene file goes: taken as the nearest end.
        {300, 4}, {32767, 4}, {-1, 0}, {-32768, 0},
    };
    for (const auto& c : cases) {
        SetScene(10, 10, 1, 1, 0, 0, 1, c.nSpeed);
        nMoveCounter = 77;
        StartMotion();
        EXPECT_EQ(nStepsPerMove, c.nSteps) << c.nSpeed;
        EXPECT_EQ(nMoveCounter, 3);
    }
}

TEST_F(MotionTest, StartTakesRopBeepAndColourTimer) {
    SetScene(10, 10, 1, 1, 0, 0, 3, 255, 0x80);
    SetSceneInterval(1234);
    StartMotion();
    EXPECT_EQ(dwSpriteRop, SRCERASE);
    EXPECT_NE(fBeep, 0);
    EXPECT_EQ(dwColorInterval, 1234u);
    EXPECT_NE(dwColorTick, 0u);
}

// Each drawing mode, moved in every direction, with steps smaller and larger
// than the sprite: mode 0 leaves exactly the new image, mode 2 every image, the
// exclusive-or never erases.
TEST_F(MotionTest, DrawingModesAndTheTrail) {
    const struct { SHORT dx, dy; } steps[] = {{3, 2}, {-3, 2}, {3, -2}, {-3, -2}, {0, 5}, {5, 0}, {0, 0}, {25, -18}};
    for (SHORT nRop : {(SHORT)0, (SHORT)2, (SHORT)1, (SHORT)3}) {
        for (const auto& s : steps) {
            SCOPED_TRACE(testing::Message() << "nRop " << nRop << " step " << s.dx << "," << s.dy);
            HDC hdc = GetDC(hwnd);
            HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(BLACK_BRUSH));
            Rectangle(hdc, 0, 0, cxScreen, cyScreen);
            SelectObject(hdc, oldBrush);
            ReleaseDC(hwnd, hdc);

            SetScene(20, 15, s.dx, s.dy, 80, 60, nRop);
            MakeWhiteSprite(20, 15);
            StartMotion();
            std::set<std::pair<int, int>> all;
            for (int move = 0; move < 3; move++) {
                SHORT x = xSprite, y = ySprite;
                auto before = Lit();
                MoveSprite(hwnd);
                EXPECT_EQ(xPrev, x);
                EXPECT_EQ(yPrev, y);
                auto box = Box(x - 10, y - 7, 20, 15);
                all.insert(box.begin(), box.end());
                auto lit = Lit();
                if (nRop == 0) {
                    EXPECT_EQ(lit, box) << "move " << move;
                }
                if (nRop == 2) {
                    EXPECT_EQ(lit, all) << "move " << move;
                }
                if (nRop == 1 || nRop == 3) {
                    // Nothing outside the new image changes.
                    for (auto p : before)
                        if (!box.count(p)) {
                            EXPECT_TRUE(lit.count(p)) << "move " << move;
                        }
                    for (auto p : lit) EXPECT_TRUE(box.count(p) || before.count(p)) << "move " << move;
                }
            }
        }
    }
}

// Before the first move there is no previous image: nothing is erased, also
// not about the corner where a previous centre of (-1, -1) would put it.
TEST_F(MotionTest, FirstMoveErasesNothing) {
    HDC hdc = GetDC(hwnd);
    for (int x = 0; x < 12; x++)
        for (int y = 0; y < 12; y++) SetPixel(hdc, x, y, RGB(255, 255, 255));
    ReleaseDC(hwnd, hdc);
    SetScene(20, 15, 3, 2, 80, 60, 0);
    MakeWhiteSprite(20, 15);
    StartMotion();
    MoveSprite(hwnd);
    EXPECT_EQ(CountLit(0, 0, 12, 12), 144);
    EXPECT_EQ(CountLit(70, 53, 90, 68), 300);
}

// The exclusive-or mode twice in the same place gives back the black screen;
// nothing is erased in between.
TEST_F(MotionTest, ExclusiveOrDrawsWithoutErasing) {
    SetScene(20, 15, 0, 0, 80, 60, 1);
    MakeWhiteSprite(20, 15);
    StartMotion();
    MoveSprite(hwnd);
    EXPECT_EQ(Lit(), Box(70, 53, 20, 15));
    MoveSprite(hwnd);
    EXPECT_TRUE(Lit().empty());
}

TEST_F(MotionTest, BounceNegatesTheStepAndComesBack) {
    SetScene(10, 10, 7, 0, 149, 60, 1);
    MakeWhiteSprite(10, 10);
    StartMotion();
    ASSERT_EQ(xSprite, 149);
    MoveSprite(hwnd);  // drawn at 149, now at 156: 156 + 5 >= 160
    EXPECT_EQ(xSprite, 156);
    EXPECT_EQ(dxSprite, -7);
    MoveSprite(hwnd);  // drawn at the crossing position
    EXPECT_EQ(xPrev, 156);
    EXPECT_EQ(xSprite, 149);
    EXPECT_EQ(dxSprite, -7);
    EXPECT_EQ(dySprite, 0) << "a step of 0 never bounces on a screen with room";
    EXPECT_TRUE(lv::host::OffscreenToneLog().empty());
}

TEST_F(MotionTest, LeftAndTopEdgesBounceAtZero) {
    SetScene(10, 10, -4, -4, 9, 9, 1);
    StartMotion();  // clamped to (9, 9)... already inside
    MoveSprite(hwnd);  // now (5, 5): 5 - 5 <= 0 on both axes
    EXPECT_EQ(dxSprite, 4);
    EXPECT_EQ(dySprite, 4);
}

TEST_F(MotionTest, SpriteTooLargeAlternatesAndBeepsEveryMove) {
    SetScene(200, 20, 3, 0, 0, 60, 1, 255, 1);
    MakeWhiteSprite(200, 20);
    StartMotion();
    SHORT first = xSprite;
    for (int move = 0; move < 6; move++) {
        MoveSprite(hwnd);
        EXPECT_EQ(xSprite, move % 2 == 0 ? first + 3 : first) << move;
    }
    auto tones = lv::host::OffscreenToneLog();
    ASSERT_EQ(tones.size(), 6u);
    for (const auto& t : tones) {
        EXPECT_EQ(t.hz % 110, 0u);
        EXPECT_GE(t.hz, 110u);
        EXPECT_LE(t.hz, 880u);
        EXPECT_TRUE(t.stopped);
        EXPECT_GE(t.stopTick - t.startTick, 10u);
        EXPECT_LE(t.stopTick - t.startTick, 11u);
    }
}

// A bounce on both axes in one move sounds two tones.
TEST_F(MotionTest, CornerBounceBeepsTwice) {
    SetScene(10, 10, 6, 6, 150, 110, 1, 255, 1);
    StartMotion();
    MoveSprite(hwnd);
    EXPECT_EQ(lv::host::OffscreenToneLog().size(), 2u);
}

// A rectangle larger than the bitmap, or no bitmap at all: the bitmap is drawn
// at its own size and the rest counts as black, so the erasing mode still
// leaves nothing of earlier images.
TEST_F(MotionTest, RectangleLargerThanTheBitmap) {
    SetScene(30, 24, 4, 3, 60, 50, 0);
    MakeWhiteSprite(10, 8);
    StartMotion();
    for (int move = 0; move < 4; move++) {
        SHORT x = xSprite, y = ySprite;
        MoveSprite(hwnd);
        EXPECT_EQ(Lit(), Box(x - 15, y - 12, 10, 8)) << move;
    }
    DeleteSpriteObjects();
    MoveSprite(hwnd);
    EXPECT_TRUE(Lit().empty());
}

TEST_F(MotionTest, NoBitmapInExclusiveOrModeDrawsNothing) {
    SetScene(30, 24, 4, 3, 60, 50, 1);
    StartMotion();
    MoveSprite(hwnd);
    MoveSprite(hwnd);
    EXPECT_TRUE(Lit().empty());
    EXPECT_EQ(xSprite, 68);
}

class ToneWrapTest : public MotionTest {
protected:
    void SetUp() override { StartScreen(160, 120, 0xFFFFFF00u); }
};

// The tone lasts its 10 ms also when the tick count wraps meanwhile.
TEST_F(ToneWrapTest, ToneAcrossTheWrap) {
    while (GetTickCount() != 0xFFFFFFFAu) {
    }
    BounceBeep();
    auto tones = lv::host::OffscreenToneLog();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_GE((DWORD)(tones[0].stopTick - tones[0].startTick), 10u);
    EXPECT_LE((DWORD)(tones[0].stopTick - tones[0].startTick), 11u);
    EXPECT_LT(GetTickCount(), 100u) << "the wait ended soon after the wrap";
}

}  // namespace
