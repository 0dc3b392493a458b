// The display state machine: what each state does and the pace of the moves.
#include "image/bmp_builder.h"
#include "image/dib.h"
#include "palette/palette_test_util.h"
#include "palette/sprite.h"
#include "scene/motion.h"
#include "scene/scene.h"
#include "shell/saver_fixture.h"

namespace {

class IdleTest : public SaverTest {
protected:
    void SetUp() override {
        Start({160, 120});
        SeedRandomGenerator(5);
        SetDefaultScene();
        CreateSaverWindow();
        Pump();
    }
};

TEST_F(IdleTest, IdleAndUnknownStatesDoNothing) {
    for (SHORT state : {(SHORT)STATE_IDLE, (SHORT)6, (SHORT)-1, (SHORT)100}) {
        SetDisplayState(state);
        IdleStep(hwnd);
        EXPECT_EQ(GetDisplayState(), state);
        EXPECT_EQ(GetSpriteBitmap(), nullptr);
        EXPECT_EQ(GetSpritePalette(), nullptr);
    }
}

// Counts the moves among a number of idle steps of a sprite scene of the given speed.
struct PaceCase {
    SHORT nSpeed;
    SHORT nStepsPerMove;
    int steps;
    int moves;
};

TEST_F(IdleTest, MovesComeAtTheSpeedsPace) {
    const PaceCase cases[] = {
        {255, 4, 100, 50},    // every second step moves
        {254, 4, 100, 50},
        {0, 0, 3000, 1},      // drawn once, then never again
        {1, 1016, 3042, 3},   // a move, 1013 colour-only steps, a move ...
    };
    for (const auto& c : cases) {
        SetSceneSpeed(c.nSpeed);
        StartMotion();
        ASSERT_EQ(nStepsPerMove, c.nStepsPerMove);
        SetDisplayState(STATE_MOVE);
        int moves = 0;
        std::vector<int> moveSteps;
        for (int i = 0; i < c.steps; i++) {
            if (GetDisplayState() == STATE_MOVE) {
                moves++;
                moveSteps.push_back(i);
            }
            IdleStep(hwnd);
            ASSERT_TRUE(GetDisplayState() == STATE_MOVE || GetDisplayState() == STATE_COLOR);
        }
        EXPECT_EQ(moves, c.moves) << "speed " << c.nSpeed;
        for (size_t m = 1; m < moveSteps.size(); m++)
            EXPECT_EQ(moveSteps[m] - moveSteps[m - 1], c.nStepsPerMove - 2) << "speed " << c.nSpeed;
    }
}

TEST_F(IdleTest, ColourStepsCountFromThree) {
    SetSceneSpeed(253);  // 8 steps per move
    StartMotion();
    SetDisplayState(STATE_COLOR);
    for (SHORT expected = 4; expected < 8; expected++) {
        IdleStep(hwnd);
        EXPECT_EQ(nMoveCounter, expected);
        EXPECT_EQ(GetDisplayState(), STATE_COLOR);
    }
    IdleStep(hwnd);
    EXPECT_EQ(nMoveCounter, 3);
    EXPECT_EQ(GetDisplayState(), STATE_MOVE);
}

// The build step draws the fractal, captures it, starts the motion and has the
// window erased; the paint that follows leaves the screen black, and only the
// first move draws the sprite.
TEST_F(IdleTest, BuildThenEraseThenFirstMove) {
    SetDisplayState(STATE_BUILD);
    IdleStep(hwnd);
    EXPECT_EQ(GetDisplayState(), STATE_MOVE);
    ASSERT_NE(GetSpriteBitmap(), nullptr);
    ASSERT_NE(GetSpritePalette(), nullptr) << "the palette screen has 256 entries";
    EXPECT_EQ(GetPaletteSize(GetSpritePalette()), 256);
    EXPECT_EQ(nStepsPerMove, 4);
    EXPECT_GT(CountLit(0, 0, 160, 120), 0) << "the fractal is on the screen until the paint";

    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    Pump();
    EXPECT_EQ(CountLit(0, 0, 160, 120), 0);

    SCENEGEOMETRY g;
    GetSceneGeometry(&g);
    IdleStep(hwnd);
    EXPECT_EQ(GetDisplayState(), STATE_COLOR);
    int lit = CountLit(1, 1, 1 + g.cx, 1 + g.cy);
    EXPECT_GT(lit, 0) << "the first move draws the sprite with its corner at (1, 1)";
    EXPECT_EQ(CountLit(0, 0, 160, 120), lit);
}

// A still image whose file asks for a rotation every 100 ms: STATE_SHOWDIB
// paints it once, STATE_ROTATE then cycles its palette when the interval has
// passed, and the screen changes colour without being painted again.
TEST_F(IdleTest, StillImageIsPaintedOnceThenRotates) {
    bmptest::Image image = bmptest::MakeImage(4, 1, 8);
    image.colors = {0x000000, 0x804020, 0x20C040, 0x4080E0, 0xFFFFFF};
    image.pixels = {1, 2, 3, 1};
    image.reserved1 = 100;
    const std::string path = windowsDir + "/still.bmp";
    lvtest::WriteFile(path, bmptest::BmpFile(image));
    ASSERT_TRUE(LoadDibImage(("Z:" + path).c_str()));
    ASSERT_NE(hDibPal, nullptr);

    SetDisplayState(STATE_SHOWDIB);
    IdleStep(hwnd);
    EXPECT_EQ(GetDisplayState(), STATE_ROTATE);
    const COLORREF painted[] = {RGB(0x80, 0x40, 0x20), RGB(0x20, 0xC0, 0x40), RGB(0x40, 0x80, 0xE0)};
    for (int x = 0; x < 3; x++) EXPECT_EQ(ScreenPixel(x, 0), painted[x]) << "x " << x;
    EXPECT_EQ(ScreenPixel(4, 0), RGB(0, 0, 0)) << "right of the image the screen stays black";

    // Not yet due: nothing changes.
    IdleStep(hwnd);
    EXPECT_EQ(GetDisplayState(), STATE_ROTATE);
    EXPECT_EQ(ScreenPixel(0, 0), painted[0]);

    // Entries 1 to 3 rotate one place toward the start on each due step.
    for (int turn = 1; turn <= 3; turn++) {
        AdvanceTo(GetTickCount() + 101);
        IdleStep(hwnd);
        EXPECT_EQ(GetDisplayState(), STATE_ROTATE);
        for (int x = 0; x < 3; x++) EXPECT_EQ(ScreenPixel(x, 0), painted[(x + turn) % 3]) << "turn " << turn << ", x " << x;
        EXPECT_EQ(ScreenPixel(3, 0), ScreenPixel(0, 0));
    }
}

}  // namespace
