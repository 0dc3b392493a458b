// The sprite objects, the random palette and the timed colour animation.
#include "palette/palette_test_util.h"
#include "palette/sprite.h"
#include "scene/scene.h"
#include "shell/saver_fixture.h"

namespace {

// Checks the sprite bitmap and palette, the random colours and ColorStep, which recolours the
// sprite palette once the scene interval has passed since dwColorTick. A typical test installs a
// palette, starts the timer, moves the virtual clock to a chosen tick, calls ColorStep and
// compares the entries before and after. The timer must be started after the interval is set and
// before the clock is moved. The generator is seeded with 11 after the window is up, so the
// colours drawn do not depend on what startup drew.
class SpritePaletteTest : public SaverTest {
protected:
    void SetUp() override { StartAt(1000); }
    void StartAt(DWORD ticks, bool truecolor = false) {
        lvtest::PlatformOptions o;
        o.width = 160;
        o.height = 120;
        o.ticks = ticks;
        o.truecolor = truecolor;
        Start(o);
        CreateSaverWindow();
        Pump();
        SeedRandomGenerator(11);
    }
    // Starts the colour timer now with the given interval.
    static void StartTimer(DWORD interval) {
        SetSceneInterval(interval);
        StartColorTimer();
    }
};

TEST_F(SpritePaletteTest, PaletteDisplayHas256Entries) { EXPECT_TRUE(HasPalette256()); }

TEST_F(SpritePaletteTest, TrueColourDisplayGetsNoRandomPalette) {
    // Starts again on a true colour screen, as SetUp has already started a palette one.
    StartAt(1000, true);
    EXPECT_FALSE(HasPalette256());
    SeedRandomGenerator(11);
    EXPECT_EQ(CreateRandomPalette(), nullptr);
    // The first number after CreateRandomPalette must equal the first number after a fresh
    // seeding; a draw inside the call would have shifted the sequence.
    SHORT next = NextRandom();
    SeedRandomGenerator(11);
    EXPECT_EQ(next, NextRandom()) << "no random number was drawn";
    MakeRandomSpritePalette();
    EXPECT_EQ(GetSpritePalette(), nullptr);
    ColorStep(hwnd);  // selects nothing, changes nothing
}

TEST_F(SpritePaletteTest, RandomColoursNeverReach255) {
    // The preset colour 7 and flags 9 make an entry that was not written show up, as its flags
    // would not be PC_RESERVED.
    std::vector<PALETTEENTRY> e(3000, PALETTEENTRY{7, 7, 7, 9});
    FillRandomColors(e.data(), 3000);
    BYTE highest = 0;
    for (const auto& p : e) {
        ASSERT_NE(p.peRed, 255);
        ASSERT_NE(p.peGreen, 255);
        ASSERT_NE(p.peBlue, 255);
        ASSERT_EQ(p.peFlags, PC_RESERVED);
        highest = std::max({highest, p.peRed, p.peGreen, p.peBlue});
    }
    // Among 9000 components the top value 254 must turn up, so the limit is exactly 254 and not
    // something lower. The fixed seed makes this repeatable.
    EXPECT_EQ(highest, 254);
    PALETTEENTRY untouched = {7, 7, 7, 9};
    FillRandomColors(&untouched, 0);
    // A count of zero or less writes nothing.
    FillRandomColors(&untouched, -4);
    EXPECT_TRUE(Same(untouched, PALETTEENTRY{7, 7, 7, 9}));
}

TEST_F(SpritePaletteTest, RandomPaletteIsAll256Reserved) {
    MakeRandomSpritePalette();
    HPALETTE first = GetSpritePalette();
    ASSERT_NE(first, nullptr);
    auto e = Entries(first);
    ASSERT_EQ(e.size(), 256u);
    for (const auto& p : e) EXPECT_EQ(p.peFlags, PC_RESERVED);
    MakeRandomSpritePalette();
    // A deleted palette reports size 0, which serves here and below as the test for deletion.
    EXPECT_EQ(GetPaletteSize(first), 0) << "the previous palette is deleted";
    EXPECT_EQ(GetPaletteSize(GetSpritePalette()), 256);
    EXPECT_EQ(GetPaletteSize(0), 0);
}

TEST_F(SpritePaletteTest, CopyWithFlagsLeavesTheSource) {
    HPALETTE src = MakePalette(20, 0);
    // The copy is a separate object, so the test deletes both palettes.
    HPALETTE copy = CopyPaletteWithFlags(src, PC_RESERVED);
    ASSERT_NE(copy, nullptr);
    auto a = Entries(src), b = Entries(copy);
    ASSERT_EQ(b.size(), 20u);
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(a[i].peFlags, 0);
        EXPECT_EQ(b[i].peFlags, PC_RESERVED);
        EXPECT_EQ(b[i].peRed, a[i].peRed);
        EXPECT_EQ(b[i].peGreen, a[i].peGreen);
        EXPECT_EQ(b[i].peBlue, a[i].peBlue);
    }
    EXPECT_EQ(CopyPaletteWithFlags(0, PC_RESERVED), nullptr);
    DeleteObject(src);
    DeleteObject(copy);
}

// Equal to the interval is not yet due; one millisecond more is.
TEST_F(SpritePaletteTest, ChangeIsDueStrictlyAfterTheInterval) {
    MakeRandomSpritePalette();
    StartTimer(100);
    DWORD start = dwColorTick;
    auto before = Entries(GetSpritePalette());

    AdvanceTo(start + 100);
    ColorStep(hwnd);
    EXPECT_EQ(dwColorTick, start);
    // The flag stays 0 although the random palette's entries are already PC_RESERVED: it records
    // that the conversion step has run, not what the entries hold.
    EXPECT_EQ(fSpritePalReserved, 0);
    auto same = Entries(GetSpritePalette());
    for (int i = 0; i < 256; i++) EXPECT_TRUE(Same(same[i], before[i])) << i;

    AdvanceTo(start + 101);
    ColorStep(hwnd);
    EXPECT_EQ(dwColorTick, start + 101);
    EXPECT_EQ(fSpritePalReserved, 1) << "the first due change also converts";
    auto after = Entries(GetSpritePalette());
    int changed = 0;
    for (int i = 0; i < 256; i++) {
        // The ten entries at each end, where Windows keeps its static system colours, must not
        // change; that leaves 236 animated ones.
        bool animated = i >= 10 && i <= 245;
        if (!animated) {
            EXPECT_TRUE(Same(after[i], before[i])) << i;
        }
        changed += !Same(after[i], before[i]);
        EXPECT_EQ(after[i].peFlags, PC_RESERVED);
    }
    // Fewer than 236 is accepted, since a new colour may happen to equal the old one.
    EXPECT_GT(changed, 200);
}

class ColourWrapTest : public SpritePaletteTest {
protected:
    // Starts 32 ms before the wrap, so that an interval of 50 ms reaches across it.
    void SetUp() override { StartAt(0xFFFFFFE0u); }
};

// The elapsed time is the difference modulo 2^32 across the wrap of the tick count.
TEST_F(ColourWrapTest, TimerAcrossTheWrap) {
    MakeRandomSpritePalette();
    StartTimer(50);
    DWORD start = dwColorTick;
    // Makes sure the timer started before the wrap; otherwise the test would not cross it.
    ASSERT_GT(start, 0xFFFFFFD0u);
    // With a start of 0xFFFFFFE0 the target is 18, and 18 - 0xFFFFFFE0 is 50 again in 32-bit
    // unsigned arithmetic.
    AdvanceTo(start + 50);  // past the wrap: a small tick count
    ASSERT_LT(GetTickCount(), 100u);
    ColorStep(hwnd);
    EXPECT_EQ(dwColorTick, start);
    AdvanceTo(start + 51);
    ColorStep(hwnd);
    EXPECT_EQ(dwColorTick, (DWORD)(start + 51));
}

TEST_F(SpritePaletteTest, IntervalZeroNeverChanges) {
    HPALETTE pal = MakePalette(256, 0);
    SetSpritePalette(pal);
    StartTimer(0);
    auto before = Entries(pal);
    for (int i = 0; i < 50; i++) {
        // Each round moves on a full second, so a change would have had 50 seconds to appear.
        AdvanceTo(GetTickCount() + 1000);
        ColorStep(hwnd);
    }
    // The same handle shows that the conversion to reserved entries did not happen either.
    EXPECT_EQ(GetSpritePalette(), pal);
    EXPECT_EQ(fSpritePalReserved, 0);
    auto after = Entries(pal);
    for (int i = 0; i < 256; i++) EXPECT_TRUE(Same(after[i], before[i])) << i;
}

// A scene palette with ordinary entries: the first due step replaces it with a
// copy whose entries are all reserved and animates that copy; later due steps
// only animate.
TEST_F(SpritePaletteTest, SceneSpritePaletteIsConvertedOnce) {
    HPALETTE pal = MakePalette(256, 0);
    SetSpritePalette(pal);
    SetSpritePalReserved(0);
    StartTimer(30);
    // One more than the interval of 30, counted from dwColorTick, is the first tick at which a
    // step is due.
    AdvanceTo(dwColorTick + 31);
    ColorStep(hwnd);
    HPALETTE converted = GetSpritePalette();
    ASSERT_NE(converted, nullptr);
    EXPECT_NE(converted, pal);
    EXPECT_EQ(GetPaletteSize(pal), 0) << "the old palette is deleted";
    EXPECT_EQ(fSpritePalReserved, 1);
    auto e = Entries(converted);
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(e[i].peFlags, PC_RESERVED);
        // Compares with the formula of MakePalette, because the source palette is already deleted
        // and cannot be read.
        bool original = e[i].peRed == i && e[i].peGreen == 255 - i && e[i].peBlue == i / 2;
        if (i < 10 || i > 245) {
            EXPECT_TRUE(original) << i;
        }
    }
    auto once = e;
    // The first step moved dwColorTick on to its own time, so the second is measured from there.
    AdvanceTo(dwColorTick + 31);
    ColorStep(hwnd);
    // The handle is unchanged: with the flag set, the step makes no second copy.
    EXPECT_EQ(GetSpritePalette(), converted);
    auto twice = Entries(converted);
    int changed = 0;
    for (int i = 10; i <= 245; i++) changed += !Same(twice[i], once[i]);
    EXPECT_GT(changed, 200);
}

// A palette shorter than 246 entries has only its own entries from 10 on
// animated; one of 10 entries or fewer has nothing animated.
TEST_F(SpritePaletteTest, ShortScenePalettes) {
    // With 16 entries, 10 to 15 are animated, which makes 6; with 11 only entry 10 is.
    const struct { int n; int animated; } cases[] = {{16, 6}, {11, 1}, {10, 0}, {8, 0}, {2, 0}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        SetSpritePalette(MakePalette(c.n, 0));
        // A due step sets the flag, so it is cleared for each new palette to have it converted
        // afresh. AnimatePalette changes only entries marked PC_RESERVED.
        SetSpritePalReserved(0);
        StartTimer(30);
        AdvanceTo(dwColorTick + 31);
        ColorStep(hwnd);
        auto e = Entries(GetSpritePalette());
        ASSERT_EQ((int)e.size(), c.n);
        int changed = 0;
        for (int i = 0; i < c.n; i++) {
            bool original = e[i].peRed == i && e[i].peGreen == 255 - i && e[i].peBlue == i / 2;
            if (i < 10) {
                EXPECT_TRUE(original) << i;
            }
            changed += !original;
        }
        // The count is exact here, so each entry from 10 on must differ from its original colour.
        EXPECT_EQ(changed, c.animated);
    }
}

// The animation changes pixels already on the screen without redrawing them.
TEST_F(SpritePaletteTest, AnimationRecoloursTheScreen) {
    MakeRandomSpritePalette();
    HDC hdc = GetDC(hwnd);
    HPALETTE old = SelectPalette(hdc, GetSpritePalette(), FALSE);
    RealizePalette(hdc);
    // The indices run from 20 to 160 in steps of 20, all inside the animated range.
    for (int i = 0; i < 8; i++) SetPixel(hdc, 10 + i, 10, PALETTEINDEX(20 + 20 * i));
    // Puts the old palette back before the DC is released; the pixels keep their hardware indices,
    // through which the animation reaches them.
    SelectPalette(hdc, old, FALSE);
    ReleaseDC(hwnd, hdc);
    COLORREF before[8];
    for (int i = 0; i < 8; i++) before[i] = ScreenPixel(10 + i, 10);

    StartTimer(10);
    AdvanceTo(dwColorTick + 11);
    ColorStep(hwnd);
    int changed = 0;
    for (int i = 0; i < 8; i++) changed += ScreenPixel(10 + i, 10) != before[i];
    // One of the eight pixels may keep its colour by chance.
    EXPECT_GE(changed, 7);
}

TEST_F(SpritePaletteTest, ObjectsAreDeletedWhenReplacedAndAtTheEnd) {
    HDC hdc = GetDC(hwnd);
    HBITMAP a = CreateCompatibleBitmap(hdc, 4, 4), b = CreateCompatibleBitmap(hdc, 4, 4);
    ReleaseDC(hwnd, hdc);
    BITMAP bm;
    SetSpriteBitmap(a);
    SetSpriteBitmap(b);
    // GetObject returns 0 for a handle that is no longer valid. The setter takes ownership, so a
    // caller must not use or delete a bitmap once it has been replaced.
    EXPECT_EQ(GetObject(a, sizeof bm, &bm), 0) << "replaced, so deleted";
    EXPECT_EQ(GetSpriteBitmap(), b);
    HPALETTE p = MakePalette(4, 0);
    SetSpritePalette(p);
    DeleteSpriteObjects();
    // The second call finds nothing left to delete and must do no harm.
    DeleteSpriteObjects();
    EXPECT_EQ(GetObject(b, sizeof bm, &bm), 0);
    EXPECT_EQ(GetPaletteSize(p), 0);
    EXPECT_EQ(GetSpriteBitmap(), nullptr);
    EXPECT_EQ(GetSpritePalette(), nullptr);
}

}  // namespace
