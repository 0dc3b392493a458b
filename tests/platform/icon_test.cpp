// The system icons and DrawIcon.
#include <set>

#include "gdi_fixture.h"

namespace {

using gditest::GdiTest;

// The 40x40 screen leaves a margin of 4 pixels around a 32x32 icon drawn at (4, 4), which the
// drawing test checks for stray pixels.
class IconTest : public GdiTest {
protected:
    void SetUp() override { Start(40, 40); }
};

TEST_F(IconTest, SystemIconsAreDistinctAndOnlyTheSystemsOwn) {
    std::set<HICON> seen;
    for (LPCSTR id : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK}) {
        HICON icon = LoadIcon(nullptr, id);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(LoadIcon(nullptr, id), icon) << "the same icon every time";
        seen.insert(icon);
    }
    // The set drops repeated handles, so a size of five proves that no two ids share an icon.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(32517)), nullptr);
    EXPECT_EQ(LoadIcon(nullptr, "Stop"), nullptr);
    HDC dc = GetDC(nullptr);
    EXPECT_FALSE(DrawIcon(dc, 0, 0, nullptr));
    EXPECT_FALSE(DrawIcon(nullptr, 0, 0, LoadIcon(nullptr, IDI_HAND)));
    ReleaseDC(nullptr, dc);
}

TEST_F(IconTest, DrawIconLeavesTransparentPixelsAndUsesStaticColours) {
    for (bool truecolor : {false, true}) {
        SCOPED_TRACE(truecolor ? "truecolor" : "palette");
        // SetUp has already started a screen, so it is taken down before each start in the wanted
        // mode; the last one is left to the fixture's own TearDown.
        TearDown();
        Start(40, 40, truecolor);
        // ScreenValue is compared with an RGB value in truecolor and with a palette index
        // otherwise, hence two forms of each expected colour.
        uint32_t cyan = truecolor ? 0x00FFFF : 254;
        HDC dc = GetDC(nullptr);
        RECT all{0, 0, 40, 40};
        HBRUSH b = CreateSolidBrush(RGB(0, 255, 255));
        FillRect(dc, &all, b);
        DeleteObject(b);
        ASSERT_TRUE(DrawIcon(dc, 4, 4, LoadIcon(nullptr, IDI_EXCLAMATION)));
        // Corners of the drawing are transparent; the rim of the triangle is black
        // and its inside yellow, exact colours in both modes.
        EXPECT_EQ(ScreenValue(4, 4), cyan);
        EXPECT_EQ(ScreenValue(4 + 31, 4 + 31), cyan);
        EXPECT_EQ(ScreenValue(4 + 15, 4 + 2), truecolor ? 0u : 0u);
        EXPECT_EQ(ScreenValue(4 + 15, 4 + 22), truecolor ? 0xFFFF00u : 251u);
        // Counts the margin pixels that are still cyan: 1600 less the icon's 1024 leaves 576. This
        // has to come before the second icon, which is drawn over part of the margin.
        int untouched = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (x < 4 || y < 4 || x >= 36 || y >= 36) untouched += ScreenValue(x, y) == cyan ? 1 : 0;
        EXPECT_EQ(untouched, 40 * 40 - 32 * 32) << "nothing drawn outside the 32x32 icon";
        // Drawn partly off the screen, it is cut at the edge.
        EXPECT_TRUE(DrawIcon(dc, 30, -20, LoadIcon(nullptr, IDI_HAND)));
        ReleaseDC(nullptr, dc);
    }
}

}  // namespace
