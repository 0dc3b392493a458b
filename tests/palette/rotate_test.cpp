// Palette rotation of a still image.
#include "image/dib.h"
#include "palette/palette_test_util.h"
#include "palette/rotate.h"
#include "scene/scene.h"
#include "shell/saver_fixture.h"

namespace {

// Checks palette rotation at two levels: RotatePalette called directly on palettes of different
// sizes, and RotateDibPaletteIfDue driven by the virtual clock. Expected models the result: both
// end entries stay put and the n - 2 between them move down one place per rotation, so with 16
// entries and one rotation entry 1 shows 2 and entry 14 shows 1. The timing tests put a palette in
// hDibPal, set an interval and compare dwDibTick, the time of the last rotation, before and after
// a call.
class RotateTest : public SaverTest {
protected:
    void SetUp() override { StartAt(1000); }
    void StartAt(DWORD ticks) {
        lvtest::PlatformOptions o;
        o.width = 160;
        o.height = 120;
        o.ticks = ticks;
        Start(o);
        CreateSaverWindow();
        Pump();
    }
    void TearDown() override {
        FreeDibImage();
        SaverTest::TearDown();
    }
    // The value of entry i after r rotations of a palette of n entries.
    static int Expected(int n, int i, int r) {
        if (n <= 2 || i == 0 || i == n - 1) return i;
        int range = n - 2;
        return 1 + (i - 1 + r) % range;
    }
};

TEST_F(RotateTest, RotationOfDifferentSizes) {
    // 254 rotations of 256 entries and 14 of 16 are full cycles that give the starting order back;
    // with 3, 2 or 1 entries nothing can move.
    const struct { int n, rotations; } cases[] = {{256, 3}, {256, 254}, {16, 1}, {16, 7}, {16, 14}, {3, 5}, {2, 4}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " entries, " << c.rotations << " rotations");
        HPALETTE pal = MakePalette(c.n, PC_RESERVED);
        for (int r = 0; r < c.rotations; r++) RotatePalette(hwnd, pal, 1);
        auto e = Entries(pal);
        ASSERT_EQ((int)e.size(), c.n);
        for (int i = 0; i < c.n; i++) {
            int from = Expected(c.n, i, c.rotations);
            EXPECT_EQ(e[i].peRed, from) << "entry " << i;
            EXPECT_EQ(e[i].peGreen, 255 - from) << "entry " << i;
            EXPECT_EQ(e[i].peFlags, PC_RESERVED);
        }
        DeleteObject(pal);
    }
}

TEST_F(RotateTest, NothingWithoutIntervalOrPalette) {
    hDibPal = MakePalette(16, PC_RESERVED);
    SetSceneInterval(0);
    RotateDibPaletteIfDue(hwnd);
    EXPECT_EQ(Entries(hDibPal)[1].peRed, 1);
    EXPECT_EQ(dwDibTick, 0u);
    // Keeps the handle, since hDibPal is cleared to test the case without a palette.
    HPALETTE pal = hDibPal;
    hDibPal = 0;
    SetSceneInterval(100);
    RotateDibPaletteIfDue(hwnd);
    EXPECT_EQ(dwDibTick, 0u);
    DeleteObject(pal);
}

// The first rotation comes as soon as the tick count itself passes the
// interval; then strictly more than the interval after the last one.
TEST_F(RotateTest, RotationsComeStrictlyAfterTheInterval) {
    hDibPal = MakePalette(16, PC_RESERVED);
    SetSceneInterval(100);
    RotateDibPaletteIfDue(hwnd);
    DWORD first = dwDibTick;
    EXPECT_GE(first, 1000u);
    EXPECT_EQ(Entries(hDibPal)[1].peRed, 2);

    // Exactly 100 ms have passed, which is not yet due. The target must still lie ahead, because
    // AdvanceTo waits for an equal tick count.
    AdvanceTo(first + 100);
    RotateDibPaletteIfDue(hwnd);
    EXPECT_EQ(dwDibTick, first);
    EXPECT_EQ(Entries(hDibPal)[1].peRed, 2);

    AdvanceTo(first + 101);
    RotateDibPaletteIfDue(hwnd);
    EXPECT_EQ(dwDibTick, first + 101);
    EXPECT_EQ(Entries(hDibPal)[1].peRed, 3);
}

class RotateWrapTest : public RotateTest {
protected:
    // Starts 64 ms before the tick count wraps, so first + 100 comes out as a small number.
    void SetUp() override { StartAt(0xFFFFFFC0u); }
};

TEST_F(RotateWrapTest, IntervalAcrossTheWrap) {
    hDibPal = MakePalette(16, PC_RESERVED);
    SetSceneInterval(100);
    RotateDibPaletteIfDue(hwnd);
    DWORD first = dwDibTick;
    ASSERT_GE(first, 0xFFFFFFC0u);
    AdvanceTo(first + 100);
    RotateDibPaletteIfDue(hwnd);
    EXPECT_EQ(dwDibTick, first);
    AdvanceTo(first + 101);
    RotateDibPaletteIfDue(hwnd);
    EXPECT_EQ(dwDibTick, (DWORD)(first + 101));
    EXPECT_EQ(Entries(hDibPal)[1].peRed, 3);
}

}  // namespace
