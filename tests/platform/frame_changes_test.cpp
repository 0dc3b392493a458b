// The frames the emulated display hands to the host: what changed since the
// last one, as rectangles that do not overlap, with the pixels whose palette
// entries took new colours after a palette change. The oracle: a host picture
// kept up to date from the frames alone must always equal a full conversion
// of the 8-bit screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "gdi/entry_tiles.h"
#include "gdi_fixture.h"
#include "host/convert.h"

namespace {

using gditest::Pe;
using lv::host::Frame;
using lv::host::Rect;
using lv::platform::EntrySet;
using lv::platform::EntryTiles;

bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class FrameChangesTest : public gditest::GdiTest {
protected:
    void SetUp() override {}

    void Begin(int w, int h) {
        Start(w, h);
        picture_.assign(size_t(w) * size_t(h), 0xDEADBEEF);
        Present();  // the first frame: everything
    }

    // Hands a frame to the "host", which converts what the frame names into its picture.
    // Returns the number of pixels converted.
    size_t Present() {
        Frame f = lv::platform::CurrentFrame(true);
        size_t converted = 0;
        uint8_t* dst = reinterpret_cast<uint8_t*>(picture_.data());
        const size_t pitch = size_t(f.width) * 4;
        if (f.full) {
            lv::host::ConvertFrameRect(f, Rect{0, 0, f.width, f.height}, dst, pitch);
            converted = size_t(f.width) * size_t(f.height);
        } else {
            for (size_t i = 0; i < f.dirtyCount; ++i) {
                const Rect& r = f.dirty[i];
                EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= f.width && r.bottom <= f.height);
                for (size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(r, f.dirty[j])) << "rectangles " << i << ", " << j;
                lv::host::ConvertFrameRect(f, r, dst, pitch);
                converted += size_t(r.right - r.left) * size_t(r.bottom - r.top);
            }
        }
        lv::platform::ClearDirty();
        return converted;
    }

    // The whole screen converted afresh.
    std::vector<uint32_t> Oracle() const {
        Frame f = lv::platform::CurrentFrame(false);
        std::vector<uint32_t> all(size_t(f.width) * size_t(f.height));
        lv::host::ConvertFrameRect(f, Rect{0, 0, f.width, f.height}, reinterpret_cast<uint8_t*>(all.data()),
                                   size_t(f.width) * 4);
        return all;
    }

    std::vector<uint32_t> picture_;
};

// Random drawing with ordinary and animatable palettes, palette animation and
// realisations, each step presented: the host's picture never drifts from the screen.
TEST_F(FrameChangesTest, HostPictureAlwaysEqualsAFullConversionOfTheScreen) {
    // Sizes that are not whole tiles, so that edge tiles are cut.
    Begin(333, 201);
    std::mt19937 rng(1234);
    auto below = [&](int n) { return int(rng() % unsigned(n)); };
    std::vector<PALETTEENTRY> entries;
    for (int i = 0; i < 64; ++i) entries.push_back(Pe(below(256), below(256), below(256), i % 3 ? PC_RESERVED : 0));
    HPALETTE animated = MakePalette(entries);
    for (auto& e : entries) e.peFlags = 0;
    HPALETTE plain = MakePalette(entries);
    HDC dc = GetDC(0);
    SelectPalette(dc, animated, FALSE);
    RealizePalette(dc);
    for (int step = 0; step < 400; ++step) {
        switch (below(6)) {
            case 0:
            case 1: {  // a rectangle in a palette colour
                int x = below(340) - 4, y = below(210) - 4;
                RECT r{SHORT(x), SHORT(y), SHORT(x + 1 + below(90)), SHORT(y + 1 + below(70))};
                HBRUSH b = CreateSolidBrush(PALETTEINDEX(below(64)));
                FillRect(dc, &r, b);
                DeleteObject(b);
                break;
            }
            case 2:  // single pixels
                for (int k = 0; k < 5; ++k) SetPixel(dc, below(333), below(201), PALETTEINDEX(below(64)));
                break;
            case 3:
            case 4: {  // palette animation of a few entries, sometimes of none that is shown
                std::vector<PALETTEENTRY> now(64);
                GetPaletteEntries(animated, 0, 64, now.data());
                int first = below(60), count = 1 + below(4);
                for (int k = first; k < first + count; ++k) now[size_t(k)] = Pe(below(256), below(256), below(256));
                AnimatePalette(animated, UINT(first), UINT(count), now.data() + first);
                break;
            }
            default:  // another palette realised, and back
                SelectPalette(dc, below(2) ? plain : animated, FALSE);
                RealizePalette(dc);
                break;
        }
        if (below(3) == 0) continue;  // several changes in one frame, now and then
        Present();
        ASSERT_EQ(picture_, Oracle()) << "after step " << step;
    }
    SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ReleaseDC(0, dc);
    DeleteObject(animated);
    DeleteObject(plain);
}

// A small image whose palette cycles on a large black screen: each rotation
// names only the tiles that hold the image, not the screen.
TEST_F(FrameChangesTest, PaletteRotationConvertsOnlyTheTilesThatUseTheChangedEntries) {
    Begin(1280, 720);
    std::vector<PALETTEENTRY> entries;
    for (int i = 0; i < 16; ++i) entries.push_back(Pe(16 * i, 255 - 16 * i, 3 * i, PC_RESERVED));
    HPALETTE pal = MakePalette(entries);
    HDC dc = GetDC(0);
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    for (int x = 0; x < 150; x += 2) {  // a 150 x 100 image at (200, 130), in stripes of all 16 colours
        RECT r{SHORT(200 + x), 130, SHORT(202 + x), 230};
        HBRUSH b = CreateSolidBrush(PALETTEINDEX((x / 2) % 16));
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    Present();
    for (int turn = 0; turn < 5; ++turn) {
        std::vector<PALETTEENTRY> now(16);
        GetPaletteEntries(pal, 0, 16, now.data());
        std::rotate(now.begin() + 1, now.begin() + 2, now.end() - 1);
        AnimatePalette(pal, 0, 16, now.data());
        // The image spans tiles 3..5 across and 2..3 down: 3 x 2 tiles of 64 pixels.
        EXPECT_EQ(Present(), size_t(3 * 64) * size_t(2 * 64)) << "turn " << turn;
        ASSERT_EQ(picture_, Oracle());
    }
    EXPECT_FALSE(lv::platform::ScreenChanged());
    EXPECT_EQ(Present(), 0u);  // nothing changed: nothing to convert
    SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ReleaseDC(0, dc);
    DeleteObject(pal);
}

// The tile map alone, on a hand-made 8-bit screen of 200 x 140 (tiles of 64:
// 4 across, the last 8 wide; 3 down, the last 12 high).
struct TileCase {
    const char* name;
    std::vector<Rect> paint;      // areas painted with entry 7 (the rest is 0)
    std::vector<int> changed;     // entries whose colours changed
    std::vector<Rect> drawn;      // drawn since the last frame
    std::vector<Rect> expected;   // what Collect names
};

TEST(EntryTiles, CollectNamesTheTilesThatUseAChangedEntryAsJoinedRuns) {
    const std::vector<TileCase> cases = {
        {"unused entry", {{10, 10, 20, 20}}, {9}, {}, {}},
        {"one tile", {{10, 10, 20, 20}}, {7}, {}, {{0, 0, 64, 64}}},
        {"run along a row", {{60, 10, 130, 20}}, {7}, {}, {{0, 0, 192, 64}}},
        {"same runs joined downwards", {{70, 10, 80, 100}}, {7}, {}, {{64, 0, 128, 128}}},
        {"edge tiles cut to the screen", {{195, 135, 200, 140}}, {7}, {}, {{192, 128, 200, 140}}},
        {"background changed: everything", {{10, 10, 20, 20}}, {0}, {}, {{0, 0, 200, 140}}},
        {"drawn tiles with the changed ones",
         {{10, 10, 20, 20}},
         {7},
         {{130, 70, 140, 75}},
         {{0, 0, 64, 64}, {128, 64, 192, 128}}},
        {"drawn only, no change", {}, {}, {{65, 1, 66, 2}}, {{64, 0, 128, 64}}},
    };
    constexpr int kW = 200, kH = 140;
    for (const TileCase& c : cases) {
        std::vector<uint8_t> screen(size_t(kW) * kH, 0);
        for (const Rect& r : c.paint)
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) screen[size_t(y) * kW + size_t(x)] = 7;
        EntryTiles tiles;
        tiles.Reset(kW, kH);
        EntrySet changed;
        for (int e : c.changed) changed.Add(unsigned(e));
        std::vector<Rect> out;
        tiles.Collect(screen.data(), kW, changed, c.drawn.data(), c.drawn.size(), &out);
        ASSERT_EQ(out.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].left, c.expected[i].left) << c.name << " #" << i;
            EXPECT_EQ(out[i].top, c.expected[i].top) << c.name << " #" << i;
            EXPECT_EQ(out[i].right, c.expected[i].right) << c.name << " #" << i;
            EXPECT_EQ(out[i].bottom, c.expected[i].bottom) << c.name << " #" << i;
        }
    }
}

// A tile's entries are worked out once and again only after it was drawn in:
// pixels changed behind the map's back are not seen, those marked drawn are.
TEST(EntryTiles, TileSetsAreWorkedOutAgainOnlyAfterDrawing) {
    std::vector<uint8_t> screen(64 * 64, 3);
    EntryTiles tiles;
    tiles.Reset(64, 64);
    EXPECT_TRUE(tiles.TileSet(screen.data(), 64, 0, 0).Has(3));
    screen[100] = 200;
    EXPECT_FALSE(tiles.TileSet(screen.data(), 64, 0, 0).Has(200));
    tiles.MarkDrawn(Rect{36, 1, 37, 2});
    const EntrySet& s = tiles.TileSet(screen.data(), 64, 0, 0);
    EXPECT_TRUE(s.Has(200));
    EXPECT_TRUE(s.Has(3));
    EXPECT_FALSE(s.Has(4));
}

}  // namespace
