// Bitmap files: reading, palettes, the interval in the reserved words, the still
// image on the screen, and the files that must be refused.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/dib.h"
#include "image/image_fixture.h"
#include "image/picture_builder.h"
#include "palette/rotate.h"
#include "palette/palette_test_util.h"
#include "scene/scene.h"

using bmptest::Image;
using bmptest::MakeImage;
using imagetest::ImageTest;

namespace {

constexpr int kScreenW = 64;
constexpr int kScreenH = 48;
constexpr DWORD kOldInterval = 4321;

// Well-separated colours for colour tables (none of them a static colour).
uint32_t TableColor(int i) {
    static const uint32_t k[] = {0x102030, 0xC82828, 0x28C828, 0x2828C8, 0xC8C828, 0x28C8C8, 0xC828C8,
                                 0x806040, 0x406080, 0x604080, 0xE0A060, 0x60E0A0, 0xA060E0, 0x303090,
                                 0x903030, 0x309030, 0xF0F0A0, 0xA0F0F0, 0xF0A0F0, 0x505050};
    return k[i % 20];
}

// Every pixel of the screen, 0x00RRGGBB, top row first.
std::vector<uint32_t> Screen() {
    std::vector<uint32_t> out;
    HDC hdc = GetDC(0);
    for (int y = 0; y < cyScreen; ++y)
        for (int x = 0; x < cxScreen; ++x) out.push_back(imagetest::Rgb(GetPixel(hdc, x, y)));
    ReleaseDC(0, hdc);
    return out;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (std::abs(d) > tolerance) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Each pixel format reaches the screen at the top-left corner with its colours,
// with black beside and below it.

struct FormatCase {
    const char* name;
    uint16_t bitCount;
    uint32_t compression;
    int colors;        // colour table entries written (biClrUsed); 0 for the default
    bool topDown;
    uint32_t masks[3];
    int tolerance;     // per channel, for the formats that drop low bits
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

const FormatCase kFormats[] = {
    {"bpp1", 1, BI_RGB, 2, false, {}, 0},
    {"bpp4", 4, BI_RGB, 16, false, {}, 0},
    {"bpp8", 8, BI_RGB, 20, false, {}, 0},
    {"bpp8_topdown", 8, BI_RGB, 20, true, {}, 0},
    {"bpp24", 24, BI_RGB, 7, false, {}, 0},
    {"bpp24_topdown", 24, BI_RGB, 7, true, {}, 0},
    {"bpp16_555", 16, BI_RGB, 7, false, {}, 8},
    {"bpp16_565_bitfields", 16, BI_BITFIELDS, 7, false, {0xF800, 0x07E0, 0x001F}, 8},
    {"bpp16_555_bitfields", 16, BI_BITFIELDS, 7, false, {0x7C00, 0x03E0, 0x001F}, 8},
    {"bpp32", 32, BI_RGB, 7, false, {}, 0},
    {"bpp32_bitfields", 32, BI_BITFIELDS, 7, false, {0x00FF0000, 0x0000FF00, 0x000000FF}, 0},
    {"bpp32_bitfields_swapped", 32, BI_BITFIELDS, 7, false, {0x000000FF, 0x0000FF00, 0x00FF0000}, 0},
    {"rle8", 8, BI_RLE8, 20, false, {}, 0},
    {"rle4", 4, BI_RLE4, 16, false, {}, 0},
};

// An odd width, so that rows need padding and 1- and 4-bit rows end mid-byte;
// runs and single pixels, so that both RLE modes appear.
Image FormatImage(const FormatCase& fc) {
    Image im = MakeImage(13, 6, fc.bitCount, fc.compression);
    im.topDown = fc.topDown;
    for (int i = 0; i < fc.colors; ++i) im.colors.push_back(TableColor(i));
    for (int i = 0; i < 3; ++i) im.masks[i] = fc.masks[i];
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) {
            int index = (x < 5 ? y : x + 2 * y) % fc.colors;
            im.At(x, y) = fc.bitCount <= 8 ? uint32_t(index) : TableColor(index);
        }
    return im;
}

uint32_t ExpectedColor(const Image& im, int x, int y) {
    return im.bitCount <= 8 ? im.colors[im.At(x, y)] : im.At(x, y);
}

class DibFormatTest : public ImageTest, public ::testing::WithParamInterface<std::tuple<FormatCase, bool>> {};

TEST_P(DibFormatTest, ShownAtTopLeftWithItsColours) {
    const auto& [fc, truecolor] = GetParam();
    Start(kScreenW, kScreenH, truecolor);
    Image im = FormatImage(fc);
    std::string path = Write("image.bmp", bmptest::BmpFile(im));

    ASSERT_TRUE(LoadDibImage(path.c_str()));
    ASSERT_NE(hDibPal, nullptr);
    ShowDibImage(0);

    std::vector<uint32_t> screen = Screen();
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x) {
            uint32_t want = (x < im.width && y < im.height) ? ExpectedColor(im, x, y) : 0;
            int tolerance = truecolor ? fc.tolerance : 0;  // the palette screen snaps to the table
            ASSERT_TRUE(Near(screen[size_t(y) * kScreenW + x], want, tolerance))
                << "at " << x << "," << y << ": got " << std::hex << screen[size_t(y) * kScreenW + x] << " want "
                << want;
        }
}

INSTANTIATE_TEST_SUITE_P(Formats, DibFormatTest, ::testing::Combine(::testing::ValuesIn(kFormats), ::testing::Bool()),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param).name) +
                                    (std::get<1>(p.param) ? "_truecolor" : "_palette");
                         });

// A larger image shows its top-left screen-sized part, whichever way its rows run.
class DibLargeTest : public ImageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DibLargeTest, CutAtTheScreensEdges) {
    Start(kScreenW, kScreenH, false);
    Image im = MakeImage(kScreenW + 17, kScreenH + 11, 8);
    im.topDown = GetParam();
    for (int i = 0; i < 20; ++i) im.colors.push_back(TableColor(i));
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) im.At(x, y) = uint32_t((x / 3 + y * 7) % 20);
    ASSERT_TRUE(LoadDibImage(Write("large.bmp", bmptest::BmpFile(im)).c_str()));
    ShowDibImage(0);

    std::vector<uint32_t> screen = Screen();
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x)
            ASSERT_EQ(screen[size_t(y) * kScreenW + x], im.colors[im.At(x, y)]) << "at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Orientation, DibLargeTest, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "TopDown" : "BottomUp"; });

TEST_F(ImageTest, OffBitsPointingElsewhereIsIgnored) {
    Start(kScreenW, kScreenH, false);
    FormatCase fc = kFormats[2];
    Image im = FormatImage(fc);
    im.offBits = 7;
    ASSERT_TRUE(LoadDibImage(Write("offbits.bmp", bmptest::BmpFile(im)).c_str()));
    ShowDibImage(0);
    EXPECT_EQ(ScreenAt(0, 0), ExpectedColor(im, 0, 0));
    EXPECT_EQ(ScreenAt(12, 5), ExpectedColor(im, 12, 5));
}

// ---------------------------------------------------------------------------
// Images in direct colour, without a colour table: shown at the top-left corner
// with their own colours on a true-colour screen, and as a rendition through a
// palette fitted to them on a palette screen. They have no palette of their
// own, so nothing rotates.

constexpr int kWideW = 160;
constexpr int kWideH = 120;

// The largest mean error per channel of a photo-like picture's rendition on the
// palette screen, against the colours the file holds. Measured: 0.00 to 1.44
// over the formats below (the 117 x 83 picture), 1.54 for the 320 x 200 one of
// RenditionTest, 1.03 for a scene's 23 x 17 sprite; a fixed halftone palette
// gives 11.7 to 15.6 and the 20 static colours alone about 28 (halftone_bench).
// The bound leaves room for small changes to the fitting and the diffusion,
// and none for a fallback to a fixed palette.
constexpr double kPhotoBound = 2.5;

struct DirectCase {
    const char* name;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t masks[3];   // BI_BITFIELDS and BI_ALPHABITFIELDS
    uint32_t alphaMask;  // BI_BITFIELDS in a header of 56 bytes or more; BI_ALPHABITFIELDS
    uint32_t headerSize;
    bool topDown;
};

void PrintTo(const DirectCase& c, std::ostream* os) { *os << c.name; }

const DirectCase kDirect[] = {
    {"bpp24", 24, BI_RGB, {}, 0, 40, false},
    {"bpp24_topdown", 24, BI_RGB, {}, 0, 40, true},
    {"bpp32_alpha_ignored", 32, BI_RGB, {}, 0, 40, false},
    {"bpp32_v5_header_topdown", 32, BI_RGB, {}, 0, 124, true},
    {"bpp32_fields", 32, BI_BITFIELDS, {0xFF0000, 0x00FF00, 0x0000FF}, 0, 40, false},
    {"bpp32_fields_swapped_topdown", 32, BI_BITFIELDS, {0x0000FF, 0x00FF00, 0xFF0000}, 0, 40, true},
    {"bpp32_fields_v3_header_alpha", 32, BI_BITFIELDS, {0xFF0000, 0x00FF00, 0x0000FF}, 0xFF000000, 56, false},
    {"bpp32_fields_v4_header_alpha_low", 32, BI_BITFIELDS, {0xFF000000, 0x00FF0000, 0x0000FF00}, 0xFF, 108, false},
    {"bpp32_fields_v5_header_10_10_10", 32, BI_BITFIELDS, {0x3FF00000, 0x000FFC00, 0x000003FF}, 0xC0000000, 124, true},
    {"bpp16_555", 16, BI_RGB, {}, 0, 40, false},
    {"bpp16_555_topdown", 16, BI_RGB, {}, 0, 40, true},
    {"bpp16_fields_565", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, 0, 40, false},
    {"bpp16_fields_555_topdown", 16, BI_BITFIELDS, {0x7C00, 0x03E0, 0x001F}, 0, 40, true},
    {"bpp16_fields_v2_header", 16, BI_BITFIELDS, {0x7C00, 0x03E0, 0x001F}, 0, 52, false},
    {"bpp16_fields_v5_header_565", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, 0, 124, false},
    {"bpp16_fields_v4_header_4444", 16, BI_BITFIELDS, {0x0F00, 0x00F0, 0x000F}, 0xF000, 108, false},
    // Fields of unusual widths: a few levels each, or more than 8 bits, and
    // fields that fill all 32 bits.
    {"bpp16_fields_2_3_1", 16, BI_BITFIELDS, {0x0030, 0x000E, 0x0001}, 0, 40, false},
    {"bpp16_fields_3_10_3", 16, BI_BITFIELDS, {0xE000, 0x1FF8, 0x0007}, 0, 40, true},
    {"bpp16_fields_v3_header_1_9_2_alpha_4", 16, BI_BITFIELDS, {0x0800, 0x07FC, 0x0003}, 0xF000, 56, false},
    {"bpp32_fields_11_11_10", 32, BI_BITFIELDS, {0xFFE00000, 0x001FFC00, 0x000003FF}, 0, 40, false},
    {"bpp32_fields_7_18_7", 32, BI_BITFIELDS, {0xFE000000, 0x01FFFF80, 0x0000007F}, 0, 40, true},
    {"bpp32_fields_v5_header_8_12_8_alpha_4", 32, BI_BITFIELDS, {0x0FF00000, 0x000FFF00, 0x000000FF}, 0xF0000000, 124,
     false},
    {"bpp32_alpha_fields", 32, BI_ALPHABITFIELDS, {0x00FF0000, 0x0000FF00, 0x000000FF}, 0xFF000000, 40, false},
    {"bpp16_alpha_fields_v5_header_topdown", 16, BI_ALPHABITFIELDS, {0x0F00, 0x00F0, 0x000F}, 0xF000, 124, true},
};

// A photo-like picture of an odd width (so that 16- and 24-bit rows need
// padding), with an alpha byte that changes from pixel to pixel.
Image DirectImage(const DirectCase& c) {
    Image im = MakeImage(117, 83, c.bitCount, c.compression);
    im.topDown = c.topDown;
    im.headerSize = c.headerSize;
    im.alphaMask = c.alphaMask;
    for (int i = 0; i < 3; ++i) im.masks[i] = c.masks[i];
    picturetest::Pixels photo = picturetest::PhotoPicture(im.width, im.height);
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x)
            im.At(x, y) = photo[size_t(y) * im.width + x] | uint32_t((x * 37 + y * 11) & 0xFF) << 24;
    return im;
}

// The colour that a pixel of the file stands for: each channel as the file
// holds it (its high bits in a narrower field, zeros below it in a wider one),
// at the 8-bit level nearest to the fraction of full scale the field holds.
uint32_t HeldColor(const DirectCase& c, uint32_t pixel) {
    static const uint32_t k555[3] = {0x7C00, 0x03E0, 0x001F}, k888[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    const uint32_t* masks = c.compression != BI_RGB ? c.masks : c.bitCount == 16 ? k555 : k888;
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        int width = std::popcount(masks[k]);
        uint32_t v = (pixel >> (16 - 8 * k)) & 0xFF;
        double held = width >= 8 ? double(v << (width - 8)) : double(v >> (8 - width));
        double level = std::round(held * 255.0 / double((uint64_t(1) << width) - 1));
        out |= uint32_t(level) << (16 - 8 * k);
    }
    return out;
}

class DirectColourTest : public ImageTest, public ::testing::WithParamInterface<std::tuple<DirectCase, bool>> {};

TEST_P(DirectColourTest, ShownAtTopLeftExactOrAsARendition) {
    const auto& [c, truecolor] = GetParam();
    Start(kWideW, kWideH, truecolor);
    Image im = DirectImage(c);
    ASSERT_TRUE(LoadDibImage(Write("direct.bmp", bmptest::BmpFile(im)).c_str()));
    EXPECT_EQ(hDibPal, nullptr) << "no colour table: no palette to rotate";
    ASSERT_NE(hDibHalftonePal, nullptr);
    ShowDibImage(0);

    std::vector<uint32_t> screen = Screen();
    picturetest::Pixels held, shown;
    for (int y = 0; y < kWideH; ++y)
        for (int x = 0; x < kWideW; ++x) {
            uint32_t got = screen[size_t(y) * kWideW + x];
            if (x >= im.width || y >= im.height) {
                ASSERT_EQ(got, 0u) << "black beside and below, at " << x << "," << y;
                continue;
            }
            uint32_t want = HeldColor(c, im.At(x, y));
            if (truecolor) {
                ASSERT_EQ(got, want) << "at " << x << "," << y << std::hex << ": got " << got;
            }
            held.push_back(want);
            shown.push_back(got);
        }
    double error = picturetest::MeanChannelError(shown, held);
    RecordProperty("mean_channel_error", std::to_string(error));
    EXPECT_LE(error, truecolor ? 0.0 : kPhotoBound);
}

INSTANTIATE_TEST_SUITE_P(Formats, DirectColourTest, ::testing::Combine(::testing::ValuesIn(kDirect), ::testing::Bool()),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param).name) +
                                    (std::get<1>(p.param) ? "_truecolor" : "_palette");
                         });

// On the palette screen: the photo-like picture within the bound; a picture of
// few colours exactly, since the fitted palette holds them all; and the
// gradients of the ramps without bands, their error seen over a few pixels
// (measured: 0.24, and 0.39 for the photo-like picture; the nearest colour
// alone, without error diffusion, about 0.9 for the ramps).
struct RenditionCase {
    const char* name;
    picturetest::Pixels (*make)(int, int);
    double bound;
    double blurredBound;
};

void PrintTo(const RenditionCase& c, std::ostream* os) { *os << c.name; }

class RenditionTest : public ImageTest, public ::testing::WithParamInterface<RenditionCase> {};

TEST_P(RenditionTest, MeanErrorPerChannelWithinItsBound) {
    const RenditionCase& c = GetParam();
    const int w = 320, h = 200;
    Start(w, h, false);
    Image im = MakeImage(w, h, 24);
    im.pixels = c.make(w, h);
    ASSERT_TRUE(LoadDibImage(Write("picture.bmp", bmptest::BmpFile(im)).c_str()));
    ShowDibImage(0);
    picturetest::Pixels shown = Screen();
    double error = picturetest::MeanChannelError(shown, im.pixels);
    double blurred = picturetest::MeanBlurredError(shown, im.pixels, w, h);
    RecordProperty("mean_channel_error", std::to_string(error));
    RecordProperty("mean_blurred_error", std::to_string(blurred));
    EXPECT_LE(error, c.bound);
    EXPECT_LE(blurred, c.blurredBound);
}

INSTANTIATE_TEST_SUITE_P(Pictures, RenditionTest,
                         ::testing::Values(RenditionCase{"photo", picturetest::PhotoPicture, kPhotoBound, 1.0},
                                           RenditionCase{"flat", picturetest::FlatPicture, 0.0, 0.0},
                                           RenditionCase{"ramps", picturetest::RampPicture, 2.5, 0.5}),
                         [](const auto& p) { return std::string(p.param.name); });

// The interval in the reserved words changes nothing on the screen: the image
// has no colour table, so there is no palette to rotate, however long it runs.
TEST_F(ImageTest, DirectColourImageNeverCycles) {
    Start(kScreenW, kScreenH, false);
    Image im = MakeImage(31, 21, 24);
    im.pixels = picturetest::PhotoPicture(31, 21);
    im.reserved1 = 100;
    ASSERT_TRUE(LoadDibImage(Write("cycling.bmp", bmptest::BmpFile(im)).c_str()));
    EXPECT_EQ(GetSceneInterval(), 100u);
    ShowDibImage(0);
    std::vector<uint32_t> painted = Screen();
    imagetest::Holdings held = imagetest::Held();
    for (DWORD t = 150; t <= 1550; t += 100) {
        AdvanceTo(t);
        RotateDibPaletteIfDue(0);
    }
    EXPECT_EQ(Screen(), painted);
    EXPECT_EQ(imagetest::Held(), held);
}

// ---------------------------------------------------------------------------
// The reserved words of the file header are the palette's interval.

struct IntervalCase {
    uint16_t reserved1, reserved2;
    DWORD interval;
    BYTE flags;
};

class DibIntervalTest : public ImageTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(DibIntervalTest, ReservedWordsGiveTheIntervalAndTheFlags) {
    const IntervalCase& c = GetParam();
    Start(kScreenW, kScreenH, false);
    SetSceneInterval(kOldInterval);
    Image im = FormatImage(kFormats[1]);
    im.reserved1 = c.reserved1;
    im.reserved2 = c.reserved2;
    ASSERT_TRUE(LoadDibImage(Write("interval.bmp", bmptest::BmpFile(im)).c_str()));
    EXPECT_EQ(GetSceneInterval(), c.interval);

    PALETTEENTRY entries[16];
    ASSERT_EQ(GetPaletteEntries(hDibPal, 0, 16, entries), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(entries[i].peFlags, c.flags) << "entry " << i;
        uint32_t rgb = (uint32_t(entries[i].peRed) << 16) | (uint32_t(entries[i].peGreen) << 8) | entries[i].peBlue;
        EXPECT_EQ(rgb, TableColor(i)) << "entry " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Words, DibIntervalTest,
                         ::testing::Values(IntervalCase{100, 0, 100, PC_RESERVED},
                                           IntervalCase{0, 1, 65536, PC_RESERVED},
                                           IntervalCase{0xFFFF, 0xFFFF, 0xFFFFFFFF, PC_RESERVED},
                                           IntervalCase{0, 0, 0, 0}));

// The palette has as many entries as the colour count says.
TEST_F(ImageTest, PaletteSizeFollowsTheColourCount) {
    Start(kScreenW, kScreenH, false);
    const struct {
        uint16_t bitCount;
        int tableEntries;
        bool clrUsedFromTable;
        WORD expected;
    } cases[] = {{8, 256, false, 256}, {8, 20, true, 20}, {4, 16, false, 16}, {1, 2, false, 2}, {24, 3, true, 3}};
    for (const auto& c : cases) {
        Image im = MakeImage(4, 4, c.bitCount);
        for (int i = 0; i < c.tableEntries; ++i) im.colors.push_back(TableColor(i));
        im.clrUsedFromTable = c.clrUsedFromTable;
        HGLOBAL hMem = ReadDibFileByName(Write("count.bmp", bmptest::BmpFile(im)).c_str());
        ASSERT_NE(hMem, nullptr) << c.bitCount << " bits";
        HPALETTE hPal = CreatePaletteFromDib(hMem, 0);
        WORD n = 0;
        ASSERT_NE(hPal, nullptr);
        ASSERT_EQ(GetObject(hPal, sizeof n, &n), int(sizeof n));
        EXPECT_EQ(n, c.expected) << c.bitCount << " bits, " << c.tableEntries << " entries";
        DeleteObject(hPal);
        GlobalFree(hMem);
    }
}

// ---------------------------------------------------------------------------
// Reading in pieces

TEST_F(ImageTest, ReadFileHugeDeliversEveryByteAcrossPieces) {
    Start(kScreenW, kScreenH, false);
    const DWORD kSize = 100000;  // pieces of 32767, 32767, 32767 and 1699
    std::string bytes(kSize, '\0');
    for (DWORD i = 0; i < kSize; ++i) bytes[i] = char((i * 131u + (i >> 8)) & 0xFF);
    std::string path = Write("huge.bin", bytes);

    OFSTRUCT of;
    HFILE f = OpenFile(path.c_str(), &of, OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    std::vector<BYTE> buffer(kSize + 1, 0xEE);
    ASSERT_TRUE(ReadFileHuge(f, buffer.data(), kSize));
    EXPECT_EQ(std::memcmp(buffer.data(), bytes.data(), kSize), 0);
    for (DWORD edge : {32766u, 32767u, 32768u, 65533u, 65534u, 65535u, 98300u, 98301u, 98302u, kSize - 1})
        EXPECT_EQ(buffer[edge], BYTE(bytes[edge])) << "byte " << edge;
    EXPECT_EQ(buffer[kSize], 0xEE) << "nothing written past the count";

    // At the end: a count of 0 reads nothing and succeeds; a short read fails.
    EXPECT_TRUE(ReadFileHuge(f, buffer.data(), 0));
    EXPECT_FALSE(ReadFileHuge(f, buffer.data(), 1));
    _llseek(f, 0, 0);
    EXPECT_FALSE(ReadFileHuge(f, buffer.data(), kSize + 1));
    _lclose(f);
}

// A packed DIB of 100000 bytes arrives whole in its block, from wherever the
// file stands.
TEST_F(ImageTest, ReadDibFileTakesTheRestOfTheFileFromItsPosition) {
    Start(kScreenW, kScreenH, false);
    Image im = MakeImage(100, 989, 8);  // 40 + 1024 + 98900 bytes
    for (int i = 0; i < 256; ++i) im.colors.push_back(TableColor(i) ^ uint32_t(i));
    for (size_t i = 0; i < im.pixels.size(); ++i) im.pixels[i] = uint32_t((i * 7) & 0xFF);
    im.trailer = std::string(36, 'T');
    std::string dib = bmptest::PackedDib(im);
    ASSERT_EQ(dib.size(), 100000u);
    std::string prefix(49, 'x');
    std::string path = Write("positioned.bin", prefix + bmptest::BmpFile(im));

    OFSTRUCT of;
    HFILE f = OpenFile(path.c_str(), &of, OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    ASSERT_EQ(_llseek(f, 49, 0), 49);
    HGLOBAL hMem = ReadDibFile(f);
    _lclose(f);
    ASSERT_NE(hMem, nullptr);
    EXPECT_GE(GlobalSize(hMem), 100000u);
    const BYTE* p = (const BYTE*)GlobalLock(hMem);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, dib.data(), dib.size()), 0);
    EXPECT_EQ(DibBitsPointer(const_cast<BYTE*>(p)) - p, 40 + 1024);
    EXPECT_EQ(DibRowCount(p), 989);
    EXPECT_EQ(CountDibColors(p), 256);
    EXPECT_EQ(DibColorTableSize(p), 1024);
    GlobalUnlock(hMem);
    GlobalFree(hMem);
}

// ---------------------------------------------------------------------------
// Files that must be refused: null, no block or palette left behind, and the
// interval replaced only once the file header has passed its test.

std::string Dword(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
    return s;
}

// A sound 8-bit image whose packed DIB is then altered.
std::string Patched(const std::string& dib, size_t offset, uint32_t value) {
    std::string out = dib;
    std::string v = Dword(value);
    out.replace(offset, 4, v);
    return out;
}

Image SmallImage(int colors = 20) {
    Image im = MakeImage(5, 3, 8);
    for (int i = 0; i < colors; ++i) im.colors.push_back(TableColor(i));
    return im;
}

struct RefusedCase {
    const char* name;
    std::string bytes;
    bool intervalSet;  // the file header passed: the interval is the file's
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

constexpr uint16_t kFileInterval = 777;

std::string WithHeader(const std::string& dib) { return bmptest::FileHeader(uint32_t(dib.size()), kFileInterval, 0, 0) + dib; }

std::vector<RefusedCase> RefusedCases() {
    std::string dib = bmptest::PackedDib(SmallImage());  // 40 + 80 + 3 * 8 bytes
    std::string sound = WithHeader(dib);
    Image rle = SmallImage();
    rle.compression = BI_RLE8;
    std::string rleDib = bmptest::PackedDib(rle);
    Image big = MakeImage(2, 2, 24);
    big.colors.assign(16383, 0x123456);  // the table fits the block, not 16-bit sizes
    std::string bigTable = bmptest::PackedDib(big);
    Image fields = MakeImage(1, 1, 32, BI_BITFIELDS);
    std::string fieldsDib = bmptest::PackedDib(fields);
    Image direct24 = MakeImage(7, 3, 24);  // rows of 21 + 3 bytes
    std::string direct24Dib = bmptest::PackedDib(direct24);
    Image direct16 = MakeImage(5, 3, 16, BI_BITFIELDS);
    direct16.headerSize = 124;
    std::string direct16Dib = bmptest::PackedDib(direct16);
    Image empty = MakeImage(0, 0, 8);
    empty.colors.assign(4, 0x808080);
    std::string emptyDib = bmptest::PackedDib(empty);

    std::vector<RefusedCase> v = {
        {"empty", "", false},
        {"shorter_than_file_header", sound.substr(0, 13), false},
        {"no_bm", "BA" + sound.substr(2), false},
        {"lowercase_bm", "bm" + sound.substr(2), false},
        {"file_header_only", sound.substr(0, 14), true},
        {"shorter_than_info_header", WithHeader(dib.substr(0, 39)), true},
        {"rows_cut_short", WithHeader(dib.substr(0, dib.size() - 1)), true},
        {"colour_table_cut_short", WithHeader(dib.substr(0, 40 + 79)), true},
        {"core_header", WithHeader(Patched(dib, 0, 12)), true},
        {"info_header_39", WithHeader(Patched(dib, 0, 39)), true},
        {"info_header_beyond_block", WithHeader(Patched(dib, 0, uint32_t(dib.size() + 1))), true},
        {"info_header_high_word", WithHeader(Patched(dib, 0, 0x10000 + 40)), true},
        {"colour_count_beyond_block", WithHeader(Patched(dib, 32, 1000)), true},
        {"colour_count_high_word", WithHeader(Patched(dib, 32, 0x10000 + 20)), true},
        {"colour_count_huge", WithHeader(Patched(dib, 32, 0xFFFFFFFF)), true},
        {"default_table_beyond_block", WithHeader(Patched(dib, 32, 0)), true},  // 256 entries, 20 present
        {"colour_table_overflows_16_bits", WithHeader(bigTable), true},
        {"negative_width", WithHeader(Patched(dib, 4, uint32_t(-5))), true},
        {"height_beyond_rows", WithHeader(Patched(dib, 8, 4)), true},
        // Without a width the rows take no bytes: only the row count is at fault.
        {"height_32768", WithHeader(Patched(Patched(dib, 4, 0), 8, 32768)), true},
        {"height_minus_32768", WithHeader(Patched(Patched(dib, 4, 0), 8, uint32_t(-32768))), true},
        {"height_min_int", WithHeader(Patched(Patched(dib, 4, 0), 8, 0x80000000u)), true},
        {"width_huge", WithHeader(Patched(dib, 4, 0x7FFFFFFF)), true},
        {"bitcount_huge", WithHeader(Patched(Patched(dib, 12, 0xFFFF0001u), 4, 0x10000)), true},
        {"masks_beyond_block", WithHeader(fieldsDib.substr(0, 44)), true},
        {"rle_table_beyond_block", WithHeader(Patched(rleDib, 32, 200)), true},
        // Bits that would start just past the block's end, where no reader can bound them.
        {"rle_without_bits", WithHeader(rleDib.substr(0, 40 + 80)), true},
        {"no_rows_no_bits", WithHeader(emptyDib), true},
        {"direct_24_rows_cut_short", WithHeader(direct24Dib.substr(0, direct24Dib.size() - 1)), true},
        {"direct_16_v5_rows_cut_short", WithHeader(direct16Dib.substr(0, direct16Dib.size() - 2)), true},
        {"direct_16_v5_header_cut_short", WithHeader(direct16Dib.substr(0, 100)), true},
    };
    return v;
}

class DibRefusedTest : public ImageTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(DibRefusedTest, GivesNullAndLeavesNothing) {
    const RefusedCase& c = GetParam();
    Start(kScreenW, kScreenH, false);
    SetSceneInterval(kOldInterval);
    std::string path = Write("refused.bmp", c.bytes);
    imagetest::Holdings before = imagetest::Held();

    EXPECT_EQ(ReadDibFileByName(path.c_str()), nullptr);
    EXPECT_EQ(GetSceneInterval(), c.intervalSet ? kFileInterval : kOldInterval);

    SetSceneInterval(kOldInterval);
    EXPECT_FALSE(LoadDibImage(path.c_str()));
    EXPECT_EQ(hDib, nullptr);
    EXPECT_EQ(hDibPal, nullptr);
    EXPECT_EQ(hDibHalftonePal, nullptr);
    EXPECT_EQ(imagetest::Held(), before);
    ShowDibImage(0);
    for (uint32_t p : Screen()) ASSERT_EQ(p, 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, DibRefusedTest, ::testing::ValuesIn(RefusedCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ImageTest, LoadAndFreeLeaveNothingBehind) {
    Start(kScreenW, kScreenH, false);
    Image direct = MakeImage(7, 5, 24);
    direct.pixels = picturetest::PhotoPicture(7, 5);
    // A palette image has its own palette; a direct-colour one the fitted one.
    for (const std::string& file : {bmptest::BmpFile(FormatImage(kFormats[2])), bmptest::BmpFile(direct)}) {
        imagetest::Holdings before = imagetest::Held();
        ASSERT_TRUE(LoadDibImage(Write("image.bmp", file).c_str()));
        imagetest::Holdings loaded = imagetest::Held();
        EXPECT_EQ(loaded.globals, before.globals + 1);
        EXPECT_EQ(loaded.palettes, before.palettes + 1);
        EXPECT_EQ(loaded.locals, before.locals);
        EXPECT_EQ(hDibPal == nullptr, hDibHalftonePal != nullptr);
        ShowDibImage(0);
        FreeDibImage();
        FreeDibImage();  // teardown may run twice
        EXPECT_EQ(hDib, nullptr);
        EXPECT_EQ(hDibPal, nullptr);
        EXPECT_EQ(hDibHalftonePal, nullptr);
        EXPECT_EQ(imagetest::Held(), before);
    }
}

TEST_F(ImageTest, MissingFileGivesNullAndKeepsTheInterval) {
    Start(kScreenW, kScreenH, false);
    SetSceneInterval(kOldInterval);
    EXPECT_EQ(ReadDibFileByName(imagetest::DosPath(dir_ + "/none.bmp").c_str()), nullptr);
    EXPECT_FALSE(LoadDibImage(imagetest::DosPath(dir_ + "/none.bmp").c_str()));
    EXPECT_EQ(GetSceneInterval(), kOldInterval);
}

// The edges of what is accepted: an image exactly as long as its rows, and a
// row count at the limit whose rows take no bytes.
TEST_F(ImageTest, AcceptsBlocksThatJustHoldTheirData) {
    Start(kScreenW, kScreenH, false);
    std::string exact = bmptest::PackedDib(SmallImage());
    const struct {
        const char* name;
        std::string dib;
    } cases[] = {
        {"exact", exact},
        {"height_32767_width_0", Patched(Patched(exact, 4, 0), 8, 32767)},
    };
    for (const auto& c : cases) {
        HGLOBAL hMem = ReadDibFileByName(Write("edge.bmp", WithHeader(c.dib)).c_str());
        EXPECT_NE(hMem, nullptr) << c.name;
        if (hMem) GlobalFree(hMem);
    }
}

TEST_F(ImageTest, SoundnessOfPackedDibsInMemory) {
    Start(kScreenW, kScreenH, false);
    std::string dib = bmptest::PackedDib(SmallImage());
    EXPECT_TRUE(DibIsSound((const BYTE*)dib.data(), DWORD(dib.size())));
    EXPECT_FALSE(DibIsSound((const BYTE*)dib.data(), DWORD(dib.size() - 1)));
    EXPECT_FALSE(DibIsSound(nullptr, 0));

    // BI_BITFIELDS after a 40-byte header: the masks come before the bits.
    Image fields = MakeImage(3, 2, 16, BI_BITFIELDS);
    std::string f = bmptest::PackedDib(fields);
    ASSERT_TRUE(DibIsSound((const BYTE*)f.data(), DWORD(f.size())));
    EXPECT_EQ(DibBitsPointer((BYTE*)f.data()) - (BYTE*)f.data(), 52);
    EXPECT_FALSE(DibIsSound((const BYTE*)f.data(), DWORD(f.size() - 1)));
}

}  // namespace
