// Palettes on the emulated display: foreground realisation, colour matching
// and palette animation.
#include <cstring>

#include "gdi_fixture.h"

namespace {

using gditest::Pe;
using lv::platform::P;

class GdiPaletteTest : public gditest::GdiTest {
protected:
    // Realises a palette through the screen DC and reports the hardware entry
    // that PALETTEINDEX(i) draws, found by drawing it.
    UINT Realize(HPALETTE pal) {
        HDC dc = GetDC(nullptr);
        SelectPalette(dc, pal, FALSE);
        UINT n = RealizePalette(dc);
        // The palette is still selected when the DC is released and stays realised on the display,
        // so the tests can look at the hardware entries afterwards.
        ReleaseDC(nullptr, dc);
        return n;
    }
    // Draws one pixel with palette entry i and reads back the stored index, which is the hardware
    // entry that i is mapped to. It overwrites screen pixel (0, 0) and does not realise pal, so
    // Realize has to run first.
    uint32_t Drawn(HPALETTE pal, int i) {
        HDC dc = GetDC(nullptr);
        HPALETTE old = SelectPalette(dc, pal, FALSE);
        SetPixel(dc, 0, 0, PALETTEINDEX(i));
        SelectPalette(dc, old, FALSE);
        ReleaseDC(nullptr, dc);
        return ScreenValue(0, 0);
    }
};

TEST_F(GdiPaletteTest, StaticColoursAndFreeEntriesAtStart) {
    const auto& d = Disp();
    EXPECT_EQ(d.hardware[0], 0x000000u);
    EXPECT_EQ(d.hardware[7], 0xC0C0C0u);
    EXPECT_EQ(d.hardware[9], 0xA6CAF0u);
    EXPECT_EQ(d.hardware[246], 0xFFFBF0u);
    EXPECT_EQ(d.hardware[249], 0xFF0000u);
    EXPECT_EQ(d.hardware[255], 0xFFFFFFu);
    // The static colours take the first ten and the last ten of the 256 entries; the 236 between
    // them are what palettes can claim.
    for (int i = 10; i <= 245; ++i) {
        EXPECT_EQ(d.hardware[i], 0u) << i;
        EXPECT_FALSE(d.inUse[i]) << i;
    }
    PALETTEENTRY e[20];
    HPALETTE def = HPALETTE(GetStockObject(DEFAULT_PALETTE));
    ASSERT_EQ(GetPaletteEntries(def, 0, 20, e), 20);
    // The default palette has the 20 static colours side by side: its entry 19 is hardware entry
    // 255, white, and its entry 9 has blue 0xF0 = 240.
    EXPECT_EQ(e[19].peRed, 255);
    EXPECT_EQ(e[9].peBlue, 240);
}

TEST_F(GdiPaletteTest, ForegroundMappingReservedSharedAndNew) {
    HPALETTE pal = MakePalette({
        Pe(10, 20, 30, PC_RESERVED),  // 0: own entry 10
        Pe(128, 0, 0),                // 1: the static colour at entry 1
        Pe(1, 2, 3),                  // 2: new entry 11
        Pe(1, 2, 3),                  // 3: shares entry 11
        Pe(1, 2, 3, PC_RESERVED),     // 4: reserved, never shared: entry 12
        Pe(10, 20, 30),               // 5: does not share the reserved entry 10: entry 13
    });
    ASSERT_NE(pal, nullptr);
    ClearDirty();
    // The result counts the palette's entries, not the hardware entries taken: six entries here
    // use four new ones, 10 to 13.
    EXPECT_EQ(Realize(pal), 6);
    const int expected[] = {10, 1, 11, 11, 12, 13};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Drawn(pal, i), uint32_t(expected[i])) << "entry " << i;
    EXPECT_EQ(Disp().hardware[10], 0x0A141Eu);
    EXPECT_EQ(Disp().hardware[12], 0x010203u);
    EXPECT_TRUE(Disp().inUse[13]);
    EXPECT_FALSE(Disp().inUse[14]);
    EXPECT_TRUE(Disp().paletteChanged);
    EXPECT_EQ(Disp().foreground, pal);
    // Realising the same palette again changes no hardware entry.
    ClearDirty();
    Realize(pal);
    EXPECT_FALSE(Disp().paletteChanged);
    DeleteObject(pal);
}

TEST_F(GdiPaletteTest, OverflowMapsToNearest) {
    std::vector<PALETTEENTRY> entries;
    // These 236 colours differ in red and match no static colour, so they fill hardware entries 10
    // to 245 and the entries after them have to share.
    for (int i = 0; i < 236; ++i) entries.push_back(Pe(i, 1, 100));
    entries.push_back(Pe(50, 1, 101));   // 236: nearest is entry 50, at hardware 60
    entries.push_back(Pe(255, 255, 255));  // 237: exact static white
    entries.push_back(Pe(254, 0, 1));    // 238: nearest is static red, 249
    HPALETTE pal = MakePalette(entries);
    EXPECT_EQ(Realize(pal), 239);
    EXPECT_EQ(Drawn(pal, 0), 10u);
    EXPECT_EQ(Drawn(pal, 235), 245u);
    EXPECT_EQ(Drawn(pal, 236), 60u);
    EXPECT_EQ(Drawn(pal, 237), 255u);
    EXPECT_EQ(Drawn(pal, 238), 249u);
    DeleteObject(pal);
}

TEST_F(GdiPaletteTest, RealisingAfreshFreesEarlierEntries) {
    HPALETTE a = MakePalette({Pe(1, 1, 1), Pe(2, 2, 2), Pe(3, 3, 3), Pe(90, 90, 200)});
    HPALETTE b = MakePalette({Pe(7, 7, 7)});
    // a takes hardware entries 10 to 13. b then starts again at 10, and 13 is no longer in use.
    Realize(a);
    EXPECT_EQ(Drawn(a, 3), 13u);
    Realize(b);
    EXPECT_EQ(Disp().hardware[10], 0x070707u);
    EXPECT_FALSE(Disp().inUse[13]);
    // a is no longer realised: its colours match what the display offers now.
    HDC dc = GetDC(nullptr);
    // Entry 13 held exactly this colour, but it is free now and must not be matched. The static
    // grey is nearest, 38, 38 and 72 steps away.
    EXPECT_EQ(SetPixel(dc, 1, 1, RGB(90, 90, 200)), RGB(128, 128, 128));
    ReleaseDC(nullptr, dc);
    DeleteObject(a);
    DeleteObject(b);
}

TEST_F(GdiPaletteTest, RgbAndPaletteIndexColours) {
    HDC dc = GetDC(nullptr);
    // RGB: the nearest colour on offer.
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(250, 3, 0)), RGB(255, 0, 0));
    EXPECT_EQ(ScreenValue(0, 0), 249u);
    // The default palette: PALETTEINDEX 10-19 are the upper static colours;
    // an index beyond the palette draws its entry 0.
    SetPixel(dc, 0, 0, PALETTEINDEX(19));
    EXPECT_EQ(ScreenValue(0, 0), 255u);
    SetPixel(dc, 0, 0, PALETTEINDEX(300));
    EXPECT_EQ(ScreenValue(0, 0), 0u);
    // An RGB colour matches entries a realised palette brought in.
    HPALETTE pal = MakePalette({Pe(20, 200, 20)});
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    // SetPixel returns the colour that was drawn, not the one asked for.
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(21, 199, 20)), RGB(20, 200, 20));
    EXPECT_EQ(ScreenValue(0, 0), 10u);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(20, 200, 20));
    SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ReleaseDC(nullptr, dc);
    DeleteObject(pal);
}

TEST_F(GdiPaletteTest, AnimateChangesOnlyReservedEntriesOfTheRealisedPalette) {
    // None of the three is a static colour, so they go to hardware entries 10, 11 and 12 in order.
    HPALETTE pal = MakePalette({Pe(10, 10, 10, PC_RESERVED), Pe(20, 20, 20), Pe(30, 30, 30, PC_RESERVED)});
    HDC dc = GetDC(nullptr);
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    SetPixel(dc, 0, 0, PALETTEINDEX(0));
    SetPixel(dc, 1, 0, PALETTEINDEX(1));
    SetPixel(dc, 2, 0, PALETTEINDEX(2));
    ReleaseDC(nullptr, dc);
    std::vector<uint8_t> before(Disp().screen.bits);
    ClearDirty();

    // The flags here are set against those of the palette: entry 1 claims to be reserved and entry
    // 2 does not. The palette's own flags decide, so entry 1 stays as it is while entry 2 changes
    // and keeps PC_RESERVED.
    const PALETTEENTRY fresh[3] = {Pe(200, 0, 0, PC_RESERVED), Pe(0, 200, 0, PC_RESERVED), Pe(0, 0, 200)};
    AnimatePalette(pal, 0, 3, fresh);
    EXPECT_EQ(Disp().hardware[10], 0xC80000u);
    EXPECT_EQ(Disp().hardware[11], 0x141414u);  // not reserved: unchanged
    EXPECT_EQ(Disp().hardware[12], 0x0000C8u);
    EXPECT_TRUE(Disp().paletteChanged);
    // The pixels store indices, so a new colour in the hardware table changes what they show
    // without touching them. That is reported as a palette change, with no dirty area.
    EXPECT_TRUE(Disp().dirty.empty());
    EXPECT_EQ(Disp().screen.bits, before);  // no pixel was redrawn

    PALETTEENTRY now[3];
    ASSERT_EQ(GetPaletteEntries(pal, 0, 3, now), 3);
    EXPECT_EQ(now[0].peRed, 200);
    EXPECT_EQ(now[1].peRed, 20);
    EXPECT_EQ(now[2].peBlue, 200);
    EXPECT_EQ(now[2].peFlags, PC_RESERVED);
    DeleteObject(pal);
}

TEST_F(GdiPaletteTest, AnimateStaysInsideThePalette) {
    HPALETTE pal = MakePalette({Pe(1, 1, 1, PC_RESERVED), Pe(2, 2, 2, PC_RESERVED)});
    Realize(pal);
    // Entries 10-245 named on a two-entry palette: nothing to change.
    std::vector<PALETTEENTRY> many(236, Pe(9, 9, 9));
    AnimatePalette(pal, 10, 236, many.data());
    // A range running past the end is cut to the palette; the buffer holds
    // exactly the entries that can change.
    PALETTEENTRY one = Pe(77, 77, 77);
    AnimatePalette(pal, 1, 200, &one);
    PALETTEENTRY e[2];
    GetPaletteEntries(pal, 0, 2, e);
    EXPECT_EQ(e[0].peRed, 1);
    EXPECT_EQ(e[1].peRed, 77);
    // Entry 1 sits at hardware entry 11, and 77 is 0x4D; entry 12 was not claimed and stays black.
    EXPECT_EQ(Disp().hardware[11], 0x4D4D4Du);
    EXPECT_EQ(Disp().hardware[12], 0u);
    EXPECT_EQ(GetPaletteEntries(pal, 5, 3, e), 0);
    DeleteObject(pal);
}

TEST_F(GdiPaletteTest, AnimateOnAPaletteNotRealisedChangesOnlyTheObject) {
    HPALETTE a = MakePalette({Pe(1, 1, 1, PC_RESERVED)});
    HPALETTE b = MakePalette({Pe(5, 5, 5, PC_RESERVED)});
    Realize(a);
    // b now owns hardware entry 10, where a was mapped before. Animating a through the old mapping
    // would overwrite b's colour.
    Realize(b);
    ClearDirty();
    PALETTEENTRY e = Pe(99, 99, 99);
    AnimatePalette(a, 0, 1, &e);
    EXPECT_EQ(Disp().hardware[10], 0x050505u);
    EXPECT_FALSE(Disp().paletteChanged);
    PALETTEENTRY got;
    GetPaletteEntries(a, 0, 1, &got);
    EXPECT_EQ(got.peRed, 99);
    DeleteObject(a);
    DeleteObject(b);
}

TEST_F(GdiPaletteTest, GetObjectGivesTheEntryCount) {
    std::vector<PALETTEENTRY> entries(16, Pe(3, 4, 5));
    HPALETTE pal = MakePalette(entries);
    WORD n = 0;
    EXPECT_EQ(GetObject(pal, sizeof n, &n), 2);
    EXPECT_EQ(n, 16);
    // With a count of 0 and no buffer the call gives the size of the palette.
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 16);
    DeleteObject(pal);
    // The version has to be 0x300 and the count above zero; the two descriptions each break one of
    // these.
    LOGPALETTE bad{0x200, 1, {Pe(0, 0, 0)}};
    EXPECT_EQ(CreatePalette(&bad), nullptr);
    LOGPALETTE empty{0x300, 0, {Pe(0, 0, 0)}};
    EXPECT_EQ(CreatePalette(&empty), nullptr);
}

class GdiTrueColourPaletteTest : public gditest::GdiTest {
protected:
    void SetUp() override { Start(64, 48, true); }
};

TEST_F(GdiTrueColourPaletteTest, PalettesAreObjectsOnly) {
    HPALETTE pal = MakePalette({Pe(10, 20, 30, PC_RESERVED), Pe(40, 50, 60)});
    auto hardware = Disp().hardware;
    HDC dc = GetDC(nullptr);
    SelectPalette(dc, pal, FALSE);
    // Still reports the two entries, although no hardware entry is assigned.
    EXPECT_EQ(RealizePalette(dc), 2);
    EXPECT_EQ(Disp().hardware, hardware);
    EXPECT_EQ(SetPixel(dc, 0, 0, PALETTEINDEX(1)), RGB(40, 50, 60));
    EXPECT_EQ(ScreenValue(0, 0), 0x28323Cu);
    EXPECT_EQ(SetPixel(dc, 1, 0, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(ScreenValue(1, 0), 0x010203u);
    SetPixel(dc, 2, 0, PALETTEINDEX(0));
    ClearDirty();
    PALETTEENTRY e = Pe(200, 100, 0);
    AnimatePalette(pal, 0, 1, &e);
    // The pixel stores the colour 0x0A141E itself and not an index, so animation cannot reach it;
    // later drawing with entry 0 uses the new colour.
    EXPECT_EQ(ScreenValue(2, 0), 0x0A141Eu);  // the screen keeps its pixels
    EXPECT_FALSE(Disp().paletteChanged);
    EXPECT_EQ(SetPixel(dc, 3, 0, PALETTEINDEX(0)), RGB(200, 100, 0));
    SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ReleaseDC(nullptr, dc);
    DeleteObject(pal);
}

TEST_F(GdiPaletteTest, DirtyListCollapsesIntoItsBounds) {
    ClearDirty();
    HDC dc = GetDC(nullptr);
    SetPixel(dc, 3, 4, RGB(255, 255, 255));
    ASSERT_EQ(Disp().dirty.size(), 1u);
    EXPECT_EQ(Disp().dirty[0].left, 3);
    EXPECT_EQ(Disp().dirty[0].bottom, 5);
    for (int i = 0; i < 20; ++i) SetPixel(dc, 2 * i + 1, i, RGB(255, 255, 255));
    // Twenty-one pixels have been drawn by now, so some of their rectangles must have been merged
    // to stay within 17.
    EXPECT_LE(Disp().dirty.size(), 17u);
    auto f = lv::platform::CurrentFrame(true);
    lv::host::Rect all{};
    // The union begins with an empty rectangle at the origin, which must not count: the smallest x
    // drawn is 1, and a left edge of 0 would show that it did.
    for (size_t i = 0; i < f.dirtyCount; ++i) all = lv::platform::Union(all, f.dirty[i]);
    EXPECT_EQ(all.left, 1);
    EXPECT_EQ(all.top, 0);
    // The last pixel is at (2 * 19 + 1, 19) = (39, 19), and the right and bottom edges are
    // exclusive.
    EXPECT_EQ(all.right, 40);
    EXPECT_EQ(all.bottom, 20);
    EXPECT_FALSE(f.full);
    EXPECT_TRUE(lv::platform::CurrentFrame(false).full);
    ClearDirty();
    EXPECT_TRUE(Disp().dirty.empty());
    // Drawing outside the screen marks nothing.
    EXPECT_EQ(SetPixel(dc, -1, 0, RGB(255, 255, 255)), 0xFFFFFFFFu);
    EXPECT_TRUE(Disp().dirty.empty());
    ReleaseDC(nullptr, dc);
}

}  // namespace

namespace {

using GdiPaletteBlockTest = gditest::GdiTest;

TEST_F(GdiPaletteBlockTest, CreatePaletteStaysInsideItsBlock) {
    // A description in a memory block whose count runs past the block's end.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(LOGPALETTE_SIZE(4)));
    auto* lp = static_cast<LOGPALETTE*>(GlobalLock(h));
    lp->palVersion = 0x300;
    // The block has room for four entries, so a count of five has to be refused rather than read
    // beyond the end.
    lp->palNumEntries = 5;
    EXPECT_EQ(CreatePalette(lp), nullptr);
    // The same block with a count that fits is accepted, so the refusal came from the count alone.
    lp->palNumEntries = 4;
    HPALETTE pal = CreatePalette(lp);
    EXPECT_NE(pal, nullptr);
    DeleteObject(pal);
    GlobalUnlock(h);
    GlobalFree(h);
}

}  // namespace
