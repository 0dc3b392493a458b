// Device-independent bitmaps: every pixel format at the right place with the
// right colours, row order, bands, refused variants and short buffers; the
// palette fitted to a DIB and the HALFTONE mode that diffuses direct colours.
#include <cmath>
#include <cstring>
#include <functional>

#include "gdi/dib_decode.h"
#include "gdi_fixture.h"

namespace {

using gditest::Pe;

// A packed DIB: info header, masks, colour table, bits.
struct Dib {
    std::vector<uint8_t> bytes;
    size_t bitsOffset = 0;
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(bytes.data()); }
    const uint8_t* Bits() const { return bytes.data() + bitsOffset; }
};

void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + size_t(i)] = uint8_t(x >> (8 * i));
}

struct Layout {
    int bpp = 8;
    uint32_t compression = BI_RGB;
    int width = 0, height = 0;
    bool topDown = false;
    std::vector<uint32_t> colors;  // 0x00RRGGBB
    std::vector<uint32_t> masks;   // BI_BITFIELDS
};

// pixels: rows top first; values are indices, raw 16/32-bit words, or 0x00RRGGBB for 24 bits.
Dib Build(const Layout& s, const std::vector<std::vector<uint32_t>>& pixels, const std::vector<uint8_t>& rle = {}) {
    Dib d;
    size_t stride = ((size_t(s.width) * size_t(s.bpp) + 31) / 32) * 4;
    size_t bitsSize = rle.empty() ? stride * size_t(s.height) : rle.size();
    size_t head = 40 + s.masks.size() * 4 + s.colors.size() * 4;
    d.bytes.assign(head + bitsSize, 0);
    Put32(d.bytes, 0, 40);
    Put32(d.bytes, 4, uint32_t(s.width));
    Put32(d.bytes, 8, uint32_t(s.topDown ? -s.height : s.height));
    d.bytes[12] = 1;
    d.bytes[14] = uint8_t(s.bpp);
    Put32(d.bytes, 16, s.compression);
    Put32(d.bytes, 20, uint32_t(bitsSize));
    Put32(d.bytes, 32, uint32_t(s.colors.size()));
    size_t at = 40;
    for (uint32_t m : s.masks) Put32(d.bytes, at, m), at += 4;
    for (uint32_t c : s.colors) {
        d.bytes[at] = uint8_t(c), d.bytes[at + 1] = uint8_t(c >> 8), d.bytes[at + 2] = uint8_t(c >> 16);
        at += 4;
    }
    d.bitsOffset = at;
    if (!rle.empty()) {
        std::memcpy(d.bytes.data() + at, rle.data(), rle.size());
        return d;
    }
    for (int y = 0; y < s.height; ++y) {
        int stored = s.topDown ? y : s.height - 1 - y;
        uint8_t* row = d.bytes.data() + at + stride * size_t(stored);
        for (int x = 0; x < s.width; ++x) {
            uint32_t v = pixels[size_t(y)][size_t(x)];
            switch (s.bpp) {
            case 1: row[x / 8] |= uint8_t((v & 1) << (7 - x % 8)); break;
            case 4: row[x / 2] |= uint8_t((v & 15) << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = uint8_t(v); break;
            case 16: row[2 * x] = uint8_t(v), row[2 * x + 1] = uint8_t(v >> 8); break;
            case 24: row[3 * x] = uint8_t(v), row[3 * x + 1] = uint8_t(v >> 8), row[3 * x + 2] = uint8_t(v >> 16); break;
            case 32: for (int i = 0; i < 4; ++i) row[4 * x + i] = uint8_t(v >> (8 * i)); break;
            }
        }
    }
    return d;
}

class GdiDibTest : public gditest::GdiTest {
protected:
    void SetUp() override { Start(64, 48, true); }
    // A copy of the DIB in a platform memory block, so that reads are bounded by it.
    const uint8_t* InBlock(const std::vector<uint8_t>& bytes) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(bytes.size()));
        auto* p = static_cast<uint8_t*>(GlobalLock(h));
        std::memcpy(p, bytes.data(), bytes.size());
        blocks_.push_back(h);
        return p;
    }
    void TearDown() override {
        for (HGLOBAL h : blocks_) GlobalFree(h);
        GdiTest::TearDown();
    }
    int Paint(const uint8_t* packed, size_t bitsOffset, int w, int h, int ySrc, int rows) {
        HDC dc = GetDC(nullptr);
        int n = SetDIBitsToDevice(dc, 0, 0, w, h, 0, ySrc, 0, UINT(rows), packed + bitsOffset,
                                  reinterpret_cast<const BITMAPINFO*>(packed), DIB_RGB_COLORS);
        ReleaseDC(nullptr, dc);
        return n;
    }
    std::vector<HGLOBAL> blocks_;
};

struct FormatCase {
    const char* name;
    Layout layout;
    std::vector<std::vector<uint32_t>> pixels;  // 3 x 2, top row first
    std::vector<uint8_t> rle;
    uint32_t expected[2][3];  // colours on the screen
};

const uint32_t R = 0xFF0000, Gr = 0x00FF00, Bl = 0x0000FF, W = 0xFFFFFF, K = 0x000000, M = 0xFF00FF;

std::vector<FormatCase> FormatCases() {
    std::vector<uint32_t> table = {K, R, Gr, Bl, W, M};
    return {
        {"1bpp", {1, BI_RGB, 3, 2, false, {R, Bl}}, {{0, 1, 0}, {1, 1, 0}}, {}, {{R, Bl, R}, {Bl, Bl, R}}},
        {"4bpp", {4, BI_RGB, 3, 2, false, table}, {{1, 2, 3}, {4, 5, 0}}, {}, {{R, Gr, Bl}, {W, M, K}}},
        {"8bpp", {8, BI_RGB, 3, 2, false, table}, {{1, 2, 3}, {4, 5, 0}}, {}, {{R, Gr, Bl}, {W, M, K}}},
        {"8bpp top-down", {8, BI_RGB, 3, 2, true, table}, {{1, 2, 3}, {4, 5, 0}}, {}, {{R, Gr, Bl}, {W, M, K}}},
        {"16bpp 555", {16, BI_RGB, 3, 2}, {{0x7C00, 0x03E0, 0x001F}, {0x7FFF, 0x7C1F, 0}}, {}, {{R, Gr, Bl}, {W, M, K}}},
        {"16bpp 565 bitfields", {16, BI_BITFIELDS, 3, 2, false, {}, {0xF800, 0x07E0, 0x001F}},
         {{0xF800, 0x07E0, 0x001F}, {0xFFFF, 0xF81F, 0x0400}}, {}, {{R, Gr, Bl}, {W, M, 0x008200}}},
        {"24bpp", {24, BI_RGB, 3, 2}, {{R, Gr, Bl}, {W, 0x123456, K}}, {}, {{R, Gr, Bl}, {W, 0x123456, K}}},
        {"32bpp", {32, BI_RGB, 3, 2}, {{0xFFFF0000, Gr, Bl}, {W, 0x123456, K}}, {}, {{R, Gr, Bl}, {W, 0x123456, K}}},
        {"32bpp bitfields", {32, BI_BITFIELDS, 3, 2, false, {}, {0x000000FF, 0x0000FF00, 0x00FF0000}},
         {{0x0000FF, Gr, 0xFF0000}, {W, 0x563412, K}}, {}, {{R, Gr, Bl}, {W, 0x123456, K}}},
        // Bottom row first: run of 2 x index 4, then one literal pixel 5, end of line;
        // then an absolute run of 3 (padded), end of bitmap.
        {"RLE8", {8, BI_RLE8, 3, 2, false, table}, {}, {2, 4, 1, 0, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1},
         {{R, Gr, Bl}, {W, W, K}}},
        // Bottom row: a run of 3 alternating 4 and 5; top row: a delta over one pixel, then a run of 2 of index 2.
        {"RLE4", {4, BI_RLE4, 3, 2, false, table}, {}, {3, 0x45, 0, 0, 0, 2, 1, 0, 2, 0x22, 0, 1},
         {{K, Gr, Gr}, {W, M, W}}},
    };
}

TEST_F(GdiDibTest, EachFormatLandsInPlaceWithItsColours) {
    for (const FormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.name);
        Dib d = Build(c.layout, c.pixels, c.rle);
        for (bool inBlock : {false, true}) {
            const uint8_t* p = inBlock ? InBlock(d.bytes) : d.bytes.data();
            // Draw at (5, 7) with the source counted from the bottom row.
            HDC dc = GetDC(nullptr);
            EXPECT_EQ(SetDIBitsToDevice(dc, 5, 7, 3, 2, 0, 0, 0, 2, p + d.bitsOffset,
                                        reinterpret_cast<const BITMAPINFO*>(p), DIB_RGB_COLORS),
                      2);
            ReleaseDC(nullptr, dc);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    EXPECT_EQ(ScreenValue(5 + x, 7 + y), c.expected[y][x]) << x << "," << y << " block " << inBlock;
            EXPECT_EQ(ScreenValue(4, 7), 0u);
            EXPECT_EQ(ScreenValue(8, 7), 0u);
            auto& s = Disp().screen;
            std::fill(s.bits.begin(), s.bits.end(), 0);
        }
    }
}

TEST_F(GdiDibTest, TheSaversWholeScreenCallShowsTheTopLeftPart) {
    // Larger than the 64 x 48 screen: its top-left corner shows.
    Layout big{24, BI_RGB, 70, 60};
    std::vector<std::vector<uint32_t>> px(60, std::vector<uint32_t>(70));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 70; ++x) px[size_t(y)][size_t(x)] = uint32_t(y << 8 | x);
    Dib d = Build(big, px);
    const uint8_t* p = InBlock(d.bytes);
    EXPECT_EQ(Paint(p, d.bitsOffset, 64, 48, 60 - 48, 60), 60);
    EXPECT_EQ(ScreenValue(0, 0), 0u);
    EXPECT_EQ(ScreenValue(63, 47), uint32_t(47 << 8 | 63));
    EXPECT_EQ(ScreenValue(10, 20), uint32_t(20 << 8 | 10));
    // Smaller: it sits at the top-left, the rest stays black.
    auto& s = Disp().screen;
    std::fill(s.bits.begin(), s.bits.end(), 0);
    Layout small{24, BI_RGB, 10, 5};
    std::vector<std::vector<uint32_t>> spx(5, std::vector<uint32_t>(10, W));
    spx[0][0] = R;
    spx[4][9] = Bl;
    Dib sd = Build(small, spx);
    EXPECT_EQ(Paint(InBlock(sd.bytes), sd.bitsOffset, 64, 48, 5 - 48, 5), 5);
    EXPECT_EQ(ScreenValue(0, 0), R);
    EXPECT_EQ(ScreenValue(9, 4), Bl);
    EXPECT_EQ(ScreenValue(10, 0), 0u);
    EXPECT_EQ(ScreenValue(0, 5), 0u);
}

TEST_F(GdiDibTest, BandOfScanLines) {
    // Bits holding only rows 1 and 2 (counted from the bottom) of a 4-row image.
    Layout s{8, BI_RGB, 4, 4, false, {K, R, Gr, Bl}};
    Dib full = Build(s, {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {1, 2, 3, 1}});
    std::vector<uint8_t> band(full.bytes.begin(), full.bytes.begin() + long(full.bitsOffset));
    band.insert(band.end(), full.bytes.begin() + long(full.bitsOffset) + 4, full.bytes.begin() + long(full.bitsOffset) + 12);
    const uint8_t* p = InBlock(band);
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 4, 0, 0, 1, 2, p + full.bitsOffset,
                                reinterpret_cast<const BITMAPINFO*>(p), DIB_RGB_COLORS),
              2);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(ScreenValue(0, 0), 0u);  // row 3: not in the band
    EXPECT_EQ(ScreenValue(0, 1), Gr);  // row 2
    EXPECT_EQ(ScreenValue(0, 2), Bl);  // row 1
    EXPECT_EQ(ScreenValue(0, 3), 0u);  // row 0: not in the band
}

TEST_F(GdiDibTest, RefusedVariantsDrawNothing) {
    Layout base{8, BI_RGB, 2, 2, false, {R, Gr}};
    Dib good = Build(base, {{1, 1}, {1, 1}});
    struct Case {
        const char* name;
        std::function<void(Dib&)> spoil;
    };
    const Case cases[] = {
        {"core header", [](Dib& d) { Put32(d.bytes, 0, 12); }},
        {"2 bits per pixel", [](Dib& d) { d.bytes[14] = 2; }},
        {"RLE8 at 24 bits", [](Dib& d) { d.bytes[14] = 24, Put32(d.bytes, 16, BI_RLE8); }},
        {"JPEG", [](Dib& d) { Put32(d.bytes, 16, 4); }},
        {"top-down RLE", [](Dib& d) { Put32(d.bytes, 8, uint32_t(-2)), Put32(d.bytes, 16, BI_RLE8); }},
        {"width 0", [](Dib& d) { Put32(d.bytes, 4, 0); }},
        {"height 0", [](Dib& d) { Put32(d.bytes, 8, 0); }},
        {"width 40000", [](Dib& d) { Put32(d.bytes, 4, 40000); }},
        {"height -2^31", [](Dib& d) { Put32(d.bytes, 8, 0x80000000u); }},
        {"bitfields at 8 bits", [](Dib& d) { Put32(d.bytes, 16, BI_BITFIELDS); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dib d = good;
        c.spoil(d);
        const uint8_t* p = InBlock(d.bytes);
        EXPECT_EQ(Paint(p, d.bitsOffset, 2, 2, 0, 2), 0);
        EXPECT_EQ(ScreenValue(0, 0), 0u);
        HDC dc = GetDC(nullptr);
        EXPECT_EQ(CreateDIBitmap(dc, reinterpret_cast<const BITMAPINFOHEADER*>(p), CBM_INIT, p + d.bitsOffset,
                                 reinterpret_cast<const BITMAPINFO*>(p), DIB_RGB_COLORS),
                  nullptr);
        ReleaseDC(nullptr, dc);
    }
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 2, good.Bits(), good.Info(), DIB_PAL_COLORS), 0);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 2, nullptr, good.Info(), DIB_RGB_COLORS), 0);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(Paint(good.bytes.data(), good.bitsOffset, 2, 2, 0, 2), 2);
    EXPECT_EQ(ScreenValue(0, 0), Gr);
}

TEST_F(GdiDibTest, ShortBlocksAreNeverReadPast) {
    Layout s{8, BI_RGB, 4, 3, false, std::vector<uint32_t>(256, Gr)};
    Dib d = Build(s, {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}});
    // The rows end one byte early: refused whole.
    std::vector<uint8_t> shortBits(d.bytes.begin(), d.bytes.end() - 1);
    EXPECT_EQ(Paint(InBlock(shortBits), d.bitsOffset, 4, 3, 0, 3), 0);
    EXPECT_EQ(ScreenValue(0, 2), 0u);
    // The colour table runs past the block: refused.
    std::vector<uint8_t> shortTable(d.bytes.begin(), d.bytes.begin() + 40 + 100);
    const uint8_t* t = InBlock(shortTable);
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 3, 0, 0, 0, 3, t + 40, reinterpret_cast<const BITMAPINFO*>(t),
                                DIB_RGB_COLORS),
              0);
    // A block that ends with the colour table: the bits would lie just past it.
    std::vector<uint8_t> noBits(d.bytes.begin(), d.bytes.begin() + long(d.bitsOffset));
    const uint8_t* nb = InBlock(noBits);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 3, 0, 0, 0, 3, nb + d.bitsOffset,
                                reinterpret_cast<const BITMAPINFO*>(nb), DIB_RGB_COLORS),
              0);
    // Just the header, cut short.
    std::vector<uint8_t> shortHeader(d.bytes.begin(), d.bytes.begin() + 20);
    const uint8_t* h = InBlock(shortHeader);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 3, 0, 0, 0, 3, h, reinterpret_cast<const BITMAPINFO*>(h),
                                DIB_RGB_COLORS),
              0);
    ReleaseDC(nullptr, dc);
    // An encoded stream that runs into the end of its block without an end
    // marker: what it holds is drawn, the rest is colour 0.
    Layout rs{8, BI_RLE8, 4, 2, false, {K, R}};
    Dib r = Build(rs, {}, {4, 1, 0, 0, 2});
    Put32(r.bytes, 20, 0);  // no size in the header: the block bounds the stream
    EXPECT_EQ(Paint(InBlock(r.bytes), r.bitsOffset, 4, 2, 0, 2), 2);
    EXPECT_EQ(ScreenValue(3, 1), R);
    EXPECT_EQ(ScreenValue(0, 0), 0u);
    // Outside any block, an encoded stream without a size is refused.
    EXPECT_EQ(Paint(r.bytes.data(), r.bitsOffset, 4, 2, 0, 2), 0);
}

TEST_F(GdiDibTest, CreateDIBitmapMakesAScreenFormatCopy) {
    Layout s{8, BI_RGB, 3, 2, false, {K, R, Gr, Bl}};
    Dib d = Build(s, {{1, 2, 3}, {3, 2, 1}});
    const uint8_t* p = InBlock(d.bytes);
    HDC dc = GetDC(nullptr);
    HBITMAP bmp = CreateDIBitmap(dc, reinterpret_cast<const BITMAPINFOHEADER*>(p), CBM_INIT, p + d.bitsOffset,
                                 reinterpret_cast<const BITMAPINFO*>(p), DIB_RGB_COLORS);
    ASSERT_NE(bmp, nullptr);
    BITMAP bm{};
    GetObject(bmp, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    auto& surface = BitmapSurface(bmp);
    EXPECT_EQ(Get(surface, 0, 0), R);
    EXPECT_EQ(Get(surface, 2, 0), Bl);
    EXPECT_EQ(Get(surface, 0, 1), Bl);
    // Without CBM_INIT: the size alone, black.
    HBITMAP blank = CreateDIBitmap(dc, reinterpret_cast<const BITMAPINFOHEADER*>(p), 0, nullptr, nullptr, 0);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(Get(BitmapSurface(blank), 1, 1), 0u);
    DeleteObject(bmp);
    DeleteObject(blank);
    ReleaseDC(nullptr, dc);
}

class GdiDibPaletteTest : public GdiDibTest {
protected:
    void SetUp() override { Start(64, 48, false); }
};

TEST_F(GdiDibPaletteTest, ColoursGoThroughTheRealisedPalette) {
    std::vector<uint32_t> table = {0x102030, 0x405060, 0x708090, 0xFF0000};
    HPALETTE pal = MakePalette({Pe(0x10, 0x20, 0x30), Pe(0x40, 0x50, 0x60), Pe(0x70, 0x80, 0x90)});
    HDC dc = GetDC(nullptr);
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    for (int bpp : {8, 24}) {
        SCOPED_TRACE(bpp);
        Layout s{bpp, BI_RGB, 4, 1, false, bpp == 8 ? table : std::vector<uint32_t>{}};
        Dib d = bpp == 8 ? Build(s, {{0, 1, 2, 3}}) : Build(s, {{0x102030, 0x415161, 0x708090, 0xFE0101}});
        const uint8_t* p = InBlock(d.bytes);
        EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 1, 0, 0, 0, 1, p + d.bitsOffset,
                                    reinterpret_cast<const BITMAPINFO*>(p), DIB_RGB_COLORS),
                  1);
        EXPECT_EQ(ScreenValue(0, 0), 10u);
        EXPECT_EQ(ScreenValue(1, 0), 11u);
        EXPECT_EQ(ScreenValue(2, 0), 12u);
        // Red is not in the selected palette: it takes that palette's nearest
        // entry (0x405060), not the static red of the hardware palette.
        EXPECT_EQ(ScreenValue(3, 0), 11u);
        HBITMAP bmp = CreateDIBitmap(dc, reinterpret_cast<const BITMAPINFOHEADER*>(p), CBM_INIT, p + d.bitsOffset,
                                     reinterpret_cast<const BITMAPINFO*>(p), DIB_RGB_COLORS);
        ASSERT_NE(bmp, nullptr);
        EXPECT_EQ(Get(BitmapSurface(bmp), 1, 0), 11u);
        EXPECT_EQ(Get(BitmapSurface(bmp), 3, 0), 11u);
        DeleteObject(bmp);
    }
    // With the default palette selected, a colour takes the nearest hardware
    // colour: the static red, and the entries still in use.
    SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    {
        Layout s{8, BI_RGB, 4, 1, false, table};
        Dib d = Build(s, {{0, 1, 2, 3}});
        const uint8_t* p = InBlock(d.bytes);
        EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 1, 0, 0, 0, 1, p + d.bitsOffset,
                                    reinterpret_cast<const BITMAPINFO*>(p), DIB_RGB_COLORS),
                  1);
        EXPECT_EQ(ScreenValue(0, 0), 10u);
        EXPECT_EQ(ScreenValue(3, 0), 249u);
    }
    ReleaseDC(nullptr, dc);
    DeleteObject(pal);
}

// A palette whose entries are static colours, each with a hardware entry of
// its own (PC_RESERVED): DIB pixels of those colours use the palette's own
// entries, so animating the palette recolours them; the same colours drawn
// with no palette selected stay on the static entries.
TEST_F(GdiDibPaletteTest, StaticColoursFollowTheSelectedPalette) {
    std::vector<uint32_t> table = {0x000000, 0x800000, 0xC0C0C0, 0xFFFFFF};
    HPALETTE pal = MakePalette({Pe(0, 0, 0, PC_RESERVED), Pe(0x80, 0, 0, PC_RESERVED), Pe(0xC0, 0xC0, 0xC0, PC_RESERVED),
                                Pe(0xFF, 0xFF, 0xFF, PC_RESERVED)});
    HDC dc = GetDC(nullptr);
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    Layout s{4, BI_RGB, 4, 1, false, table};
    Dib d = Build(s, {{0, 1, 2, 3}});
    const uint8_t* p = InBlock(d.bytes);
    ASSERT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 1, 0, 0, 0, 1, p + d.bitsOffset, reinterpret_cast<const BITMAPINFO*>(p),
                                DIB_RGB_COLORS),
              1);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(ScreenValue(x, 0), 10u + unsigned(x)) << x;
    HBITMAP bmp = CreateDIBitmap(dc, reinterpret_cast<const BITMAPINFOHEADER*>(p), CBM_INIT, p + d.bitsOffset,
                                 reinterpret_cast<const BITMAPINFO*>(p), DIB_RGB_COLORS);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(Get(BitmapSurface(bmp), 1, 0), 11u);
    DeleteObject(bmp);

    PALETTEENTRY blue = Pe(0, 0, 0xFF, PC_RESERVED);
    AnimatePalette(pal, 1, 1, &blue);
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0xFF)) << "the pixel follows its palette entry";

    SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ASSERT_EQ(SetDIBitsToDevice(dc, 0, 1, 4, 1, 0, 0, 0, 1, p + d.bitsOffset, reinterpret_cast<const BITMAPINFO*>(p),
                                DIB_RGB_COLORS),
              1);
    EXPECT_EQ(ScreenValue(1, 1), 1u);
    EXPECT_EQ(ScreenValue(2, 1), 7u);
    ReleaseDC(nullptr, dc);
    DeleteObject(pal);
}

// The decoder hands out only the rows asked for.
struct CountingSink : lv::platform::dib::RowSink {
    std::vector<int> rows;
    void IndexedRow(int row, const uint8_t*) override { rows.push_back(row); }
    void DirectRow(int row, const uint32_t*) override { rows.push_back(row); }
};

TEST(DibDecodeTest, DecodesOnlyTheRowsAskedFor) {
    namespace dib = lv::platform::dib;
    for (uint32_t compression : {uint32_t(BI_RGB), uint32_t(BI_RLE8)}) {
        SCOPED_TRACE(compression);
        Layout s{8, compression, 16, 100, false, {K, W}};
        std::vector<uint8_t> rle;
        for (int y = 0; y < 100; ++y) rle.insert(rle.end(), {16, 1, 0, 0});
        rle.insert(rle.end(), {0, 1});
        Dib d = compression == BI_RGB ? Build(s, std::vector<std::vector<uint32_t>>(100, std::vector<uint32_t>(16, 1)))
                                      : Build(s, {}, rle);
        dib::Format f;
        ASSERT_EQ(dib::ParseInfo(d.bytes.data(), d.bytes.size(), &f), dib::Status::Ok);
        CountingSink sink;
        EXPECT_EQ(dib::DecodeRows(f, d.Bits(), d.bytes.size() - d.bitsOffset, 100, 40, 43, 2, 5, sink),
                  dib::Status::Ok);
        EXPECT_EQ(sink.rows, (std::vector<int>{40, 41, 42}));
        EXPECT_EQ(dib::DecodeRows(f, d.Bits(), d.bytes.size() - d.bitsOffset, 100, 0, 1, 12, 5, sink),
                  dib::Status::Invalid);  // columns past the width
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Direct colours on the palette display: the fitted palette, and the HALFTONE
// stretch mode that diffuses direct colours onto the selected palette.

namespace {

using gditest::Pe;

std::vector<uint32_t> PaletteColours(HPALETTE pal) {
    WORD n = 0;
    GetObject(pal, sizeof n, &n);
    std::vector<PALETTEENTRY> e(n);
    GetPaletteEntries(pal, 0, n, e.data());
    std::vector<uint32_t> out;
    for (const PALETTEENTRY& p : e) {
        EXPECT_EQ(p.peFlags, 0) << "ordinary entries";
        out.push_back(uint32_t(p.peRed) << 16 | uint32_t(p.peGreen) << 8 | p.peBlue);
    }
    return out;
}

// A 24-bit DIB of width x height whose pixel (x, y) is colour(x, y).
Dib Direct24(int width, int height, uint32_t (*colour)(int, int)) {
    std::vector<std::vector<uint32_t>> px(size_t(height), std::vector<uint32_t>(size_t(width), 0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) px[size_t(y)][size_t(x)] = colour(x, y);
    return Build(Layout{24, BI_RGB, width, height}, px);
}

class HalftoneTest : public GdiDibTest {
protected:
    void SetUp() override { Start(64, 48, false); }
    // Paints the DIB at the top-left with the palette selected and realised,
    // in the given stretch mode.
    void PaintWith(const Dib& d, HPALETTE pal, int mode) {
        const uint8_t* p = InBlock(d.bytes);
        HDC dc = GetDC(nullptr);
        HPALETTE old = SelectPalette(dc, pal, FALSE);
        RealizePalette(dc);
        SetStretchBltMode(dc, mode);
        const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(p);
        int rows = info->biHeight < 0 ? -info->biHeight : info->biHeight;
        EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, info->biWidth, rows, 0, 0, 0, UINT(rows), p + d.bitsOffset,
                                    reinterpret_cast<const BITMAPINFO*>(p), DIB_RGB_COLORS),
                  rows);
        SelectPalette(dc, old, FALSE);
        ReleaseDC(nullptr, dc);
    }
    static uint32_t Shown(int x, int y) { return PixelColour(ScreenValue(x, y)); }
    static uint32_t PixelColour(uint32_t v) { return Disp().truecolor ? v : Disp().hardware[v & 0xFF]; }
};

TEST_F(HalftoneTest, FittedPaletteHoldsAFewColoursExactly) {
    // Seven colours, one of them static (white): all seven, in the order they come.
    Dib d = Direct24(13, 5, [](int x, int y) {
        static const uint32_t k[7] = {0x102030, 0xC82828, 0xFFFFFF, 0x2828C8, 0x808081, 0x28C8C8, 0x010101};
        return k[(x / 2 + y) % 7];
    });
    const uint8_t* p = InBlock(d.bytes);
    HPALETTE pal = CreateDIBHalftonePalette(reinterpret_cast<const BITMAPINFO*>(p), p + d.bitsOffset, DIB_RGB_COLORS);
    ASSERT_NE(pal, nullptr);
    // Pixels are stored bottom row first: the bottom row (y = 4) comes first.
    EXPECT_EQ(PaletteColours(pal),
              (std::vector<uint32_t>{0x808081, 0x28C8C8, 0x010101, 0x102030, 0xC82828, 0xFFFFFF, 0x2828C8}));
    PaintWith(d, pal, HALFTONE);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) {
            static const uint32_t k[7] = {0x102030, 0xC82828, 0xFFFFFF, 0x2828C8, 0x808081, 0x28C8C8, 0x010101};
            ASSERT_EQ(Shown(x, y), k[(x / 2 + y) % 7]) << x << "," << y;
        }
    DeleteObject(pal);
}

TEST_F(HalftoneTest, FittedPaletteOfManyColoursFillsTheFreeEntries) {
    Dib d = Direct24(64, 48, [](int x, int y) { return uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t((x ^ y) * 4); });
    const uint8_t* p = InBlock(d.bytes);
    HPALETTE pal = CreateDIBHalftonePalette(reinterpret_cast<const BITMAPINFO*>(p), p + d.bitsOffset, DIB_RGB_COLORS);
    ASSERT_NE(pal, nullptr);
    std::vector<uint32_t> colours = PaletteColours(pal);
    EXPECT_EQ(colours.size(), 236u);
    // Realised, it takes free entries only: the static colours stay.
    HDC dc = GetDC(nullptr);
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(Disp().hardware[0], 0u);
    EXPECT_EQ(Disp().hardware[255], 0xFFFFFFu);
    EXPECT_EQ(Disp().hardware[249], 0xFF0000u);
    DeleteObject(pal);
}

TEST_F(HalftoneTest, FittedPaletteIsRefusedForWhatCannotBeRead) {
    Dib d = Direct24(4, 3, [](int x, int y) { return uint32_t(x * 60 + y); });
    // Rows one byte short of the block: refused whole, never read past.
    std::vector<uint8_t> cut(d.bytes.begin(), d.bytes.end() - 1);
    const uint8_t* c = InBlock(cut);
    EXPECT_EQ(CreateDIBHalftonePalette(reinterpret_cast<const BITMAPINFO*>(c), c + d.bitsOffset, DIB_RGB_COLORS),
              nullptr);
    EXPECT_EQ(CreateDIBHalftonePalette(d.Info(), d.Bits(), DIB_PAL_COLORS), nullptr);
    EXPECT_EQ(CreateDIBHalftonePalette(d.Info(), nullptr, DIB_RGB_COLORS), nullptr);
    EXPECT_EQ(CreateDIBHalftonePalette(nullptr, d.Bits(), DIB_RGB_COLORS), nullptr);
    Dib bad = d;
    Put32(bad.bytes, 16, 4);  // BI_JPEG
    EXPECT_EQ(CreateDIBHalftonePalette(bad.Info(), bad.Bits(), DIB_RGB_COLORS), nullptr);
    // An indexed DIB: the colours its pixels use, through its table.
    Dib indexed = Build(Layout{8, BI_RGB, 3, 1, false, {K, R, Gr, Bl}}, {{3, 1, 3}});
    HPALETTE pal = CreateDIBHalftonePalette(indexed.Info(), indexed.Bits(), DIB_RGB_COLORS);
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(PaletteColours(pal), (std::vector<uint32_t>{Bl, R}));
    DeleteObject(pal);
}

TEST_F(HalftoneTest, StretchModeIsKeptPerDc) {
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetStretchBltMode(dc), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(dc, HALFTONE), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(dc, 0), 0);
    EXPECT_EQ(SetStretchBltMode(dc, 5), 0);
    EXPECT_EQ(GetStretchBltMode(dc), HALFTONE);
    EXPECT_EQ(SetStretchBltMode(dc, COLORONCOLOR), HALFTONE);
    ReleaseDC(nullptr, dc);
    HDC fresh = GetDC(nullptr);
    EXPECT_EQ(GetStretchBltMode(fresh), BLACKONWHITE) << "a new DC starts afresh";
    ReleaseDC(nullptr, fresh);
    EXPECT_EQ(SetStretchBltMode(nullptr, HALFTONE), 0);
    EXPECT_EQ(GetStretchBltMode(nullptr), 0);
}

// Mid grey between black and white: each pixel nearest is white all over; in
// HALFTONE mode the error spreads, so black and white mix to the grey on
// average, in every part of the area.
TEST_F(HalftoneTest, HalftoneSpreadsTheErrorOverNeighbours) {
    HPALETTE pal = MakePalette({Pe(0, 0, 0), Pe(255, 255, 255)});
    Dib d = Direct24(40, 40, [](int, int) { return 0x808080u; });
    PaintWith(d, pal, COLORONCOLOR);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(Shown(x, y), 0xFFFFFFu) << x << "," << y;
    PaintWith(d, pal, HALFTONE);
    for (int by = 0; by < 40; by += 10)
        for (int bx = 0; bx < 40; bx += 10) {
            int white = 0;
            for (int y = by; y < by + 10; ++y)
                for (int x = bx; x < bx + 10; ++x) {
                    uint32_t c = Shown(x, y);
                    ASSERT_TRUE(c == 0 || c == 0xFFFFFF) << x << "," << y;
                    white += c == 0xFFFFFF;
                }
            EXPECT_NEAR(white, 50, 3) << "block " << bx << "," << by;
        }
    DeleteObject(pal);
}

// HALFTONE changes nothing for indexed DIBs, nor on a true-colour screen.
TEST_F(HalftoneTest, HalftoneLeavesIndexedPixelsAndTrueColourAlone) {
    HPALETTE pal = MakePalette({Pe(0, 0, 0), Pe(255, 255, 255), Pe(200, 0, 0)});
    Dib indexed = Build(Layout{8, BI_RGB, 4, 2, false, {0x808080, 0xC00000, K, W}}, {{0, 1, 2, 3}, {1, 0, 3, 2}});
    std::vector<uint32_t> plain;
    PaintWith(indexed, pal, COLORONCOLOR);
    for (int x = 0; x < 8; ++x) plain.push_back(ScreenValue(x % 4, x / 4));
    PaintWith(indexed, pal, HALFTONE);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(ScreenValue(x % 4, x / 4), plain[size_t(x)]) << x;
    DeleteObject(pal);
}

TEST_F(GdiDibTest, HalftoneOnATrueColourScreenKeepsTheColours) {
    HPALETTE pal = MakePalette({Pe(0, 0, 0), Pe(255, 255, 255)});
    Dib d = Direct24(7, 3, [](int x, int y) { return uint32_t(x * 30) << 16 | uint32_t(y * 70) << 8 | 0x55u; });
    HDC dc = GetDC(nullptr);
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    SetStretchBltMode(dc, HALFTONE);
    const uint8_t* p = InBlock(d.bytes);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 7, 3, 0, 0, 0, 3, p + d.bitsOffset, reinterpret_cast<const BITMAPINFO*>(p),
                                DIB_RGB_COLORS),
              3);
    ReleaseDC(nullptr, dc);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(ScreenValue(x, y), uint32_t(x * 30) << 16 | uint32_t(y * 70) << 8 | 0x55u) << x << "," << y;
    DeleteObject(pal);
}

// A field wider than 8 bits gives the 8-bit level nearest to the fraction of
// full scale it holds (a 10-bit 3 is 0.75 of a level: 1, not 0).
TEST_F(GdiDibTest, WideBitFieldsTakeTheNearestLevel) {
    const uint32_t values[] = {0, 1, 2, 3, 7, 511, 512, 513, 1019, 1021, 1022, 1023};
    std::vector<uint32_t> row;
    for (uint32_t v : values) row.push_back(v << 20 | v << 10 | v);
    Dib d = Build(Layout{32, BI_BITFIELDS, int(row.size()), 1, false, {}, {0x3FF00000, 0x000FFC00, 0x000003FF}}, {row});
    const uint8_t* p = InBlock(d.bytes);
    EXPECT_EQ(Paint(p, d.bitsOffset, int(row.size()), 1, 0, 1), 1);
    for (size_t i = 0; i < row.size(); ++i) {
        uint32_t level = uint32_t(std::lround(values[i] * 255.0 / 1023.0));
        EXPECT_EQ(ScreenValue(int(i), 0), level << 16 | level << 8 | level) << values[i];
    }
}

}  // namespace
