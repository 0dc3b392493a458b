// Pictures in direct colour on the 256-colour palette screen (offscreen
// platform): how close each way of showing them comes to the picture, and
// what the chosen way costs on a 1920 x 1080 screen.
//
// First a table, for a photo-like, a flat and a ramp picture of 640 x 400 in
// 24 bits: the mean error per channel and pixel against the picture, and the
// same after a light blur of both (what an eye averaging a few pixels sees:
// dithering's grain is smoothed away, bands stay), for
//   - the 20 static colours, each pixel the nearest (the default palette);
//   - a fixed halftone palette of the period's kind (a 6 x 6 x 6 cube and 20
//     greys), nearest colour, 8 x 8 ordered dither (computed here: the
//     platform has none), and error diffusion;
//   - the palette fitted to the picture (CreateDIBHalftonePalette), nearest
//     colour and error diffusion (HALFTONE: what the saver uses).
// Then the times: fitting the palette to a 1920 x 1080 photo-like picture,
// and painting it diffused and with the nearest colour.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "image/bmp_builder.h"
#include "image/picture_builder.h"
#include "internal.h"
#include "support/lvtest.h"
#include "winapi.h"

namespace {

constexpr int kScreenW = 1920;
constexpr int kScreenH = 1080;
constexpr int kPictureW = 640;
constexpr int kPictureH = 400;

// A packed 24-bit DIB of the picture, in a global block as the saver holds it.
struct PackedPicture {
    HGLOBAL block = nullptr;
    const BITMAPINFO* info = nullptr;
    const uint8_t* bits = nullptr;
    int width = 0, height = 0;

    PackedPicture(const picturetest::Pixels& pixels, int w, int h) : width(w), height(h) {
        bmptest::Image im = bmptest::MakeImage(w, h, 24);
        im.pixels = pixels;
        std::string dib = bmptest::PackedDib(im);
        block = GlobalAlloc(GMEM_MOVEABLE, DWORD(dib.size()));
        auto* p = static_cast<uint8_t*>(GlobalLock(block));
        std::memcpy(p, dib.data(), dib.size());
        info = reinterpret_cast<const BITMAPINFO*>(p);
        bits = p + 40;
    }
    ~PackedPicture() {
        GlobalUnlock(block);
        GlobalFree(block);
    }
    PackedPicture(const PackedPicture&) = delete;
    PackedPicture& operator=(const PackedPicture&) = delete;
};

// Paints the picture at the top-left with the palette realised (null: the
// default palette) in the mode, and reads back the colours shown.
picturetest::Pixels PaintAndRead(const PackedPicture& pic, HPALETTE pal, int mode) {
    HDC dc = GetDC(nullptr);
    HPALETTE stock = HPALETTE(GetStockObject(DEFAULT_PALETTE));
    HPALETTE old = SelectPalette(dc, pal ? pal : stock, FALSE);
    RealizePalette(dc);
    SetStretchBltMode(dc, mode);
    SetDIBitsToDevice(dc, 0, 0, pic.width, pic.height, 0, 0, 0, UINT(pic.height), pic.bits, pic.info, DIB_RGB_COLORS);
    SelectPalette(dc, old, FALSE);
    ReleaseDC(nullptr, dc);
    const lv::platform::Display& d = lv::platform::P().display;
    picturetest::Pixels out;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) out.push_back(d.hardware[d.screen.Row(y)[x]]);
    return out;
}

std::vector<uint32_t> CubeColours() {
    std::vector<uint32_t> c;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) c.push_back(uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | uint32_t(b * 51));
    for (int i = 0; i < 5; ++i)  // four greys between each two levels of the cube
        for (int j = 1; j <= 4; ++j) c.push_back(uint32_t(i * 51 + (j * 51 + 2) / 5) * 0x010101u);
    return c;
}

HPALETTE MakePalette(const std::vector<uint32_t>& colours) {
    std::vector<uint8_t> buffer(LOGPALETTE_SIZE(colours.size()));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(colours.size());
    for (size_t i = 0; i < colours.size(); ++i)
        lp->palPalEntry[i] = PALETTEENTRY{BYTE(colours[i] >> 16), BYTE(colours[i] >> 8), BYTE(colours[i]), 0};
    return CreatePalette(lp);
}

// The period's ordered dither onto the cube: each component moved by an 8 x 8
// Bayer threshold of up to half a step either way, then rounded to a level.
picturetest::Pixels OrderedCube(const picturetest::Pixels& p, int w, int h) {
    static const int bayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    picturetest::Pixels out(p.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double t = (bayer[y & 7][x & 7] + 0.5) / 64.0 - 0.5;
            uint32_t c = p[size_t(y) * w + x], o = 0;
            for (int s = 0; s < 24; s += 8) {
                int level = std::clamp(int(std::floor(((c >> s) & 0xFF) / 51.0 + t + 0.5)), 0, 5);
                o |= uint32_t(level * 51) << s;
            }
            out[size_t(y) * w + x] = o;
        }
    return out;
}

void PrintErrorTable() {
    struct PictureKind {
        const char* name;
        picturetest::Pixels (*make)(int, int);
    };
    const PictureKind pictures[] = {{"photo", picturetest::PhotoPicture},
                                    {"flat", picturetest::FlatPicture},
                                    {"ramps", picturetest::RampPicture}};
    std::printf("Mean error per channel against the picture (%d x %d, 24 bits) on the 256-colour screen;\n"
                "in brackets, after a light blur of both:\n\n",
                kPictureW, kPictureH);
    std::printf("%-38s", "method");
    for (const PictureKind& k : pictures) std::printf("%18s", k.name);
    std::printf("\n");
    const std::vector<uint32_t> cube = CubeColours();
    struct Method {
        const char* name;
        std::function<picturetest::Pixels(const PackedPicture&, const picturetest::Pixels&)> show;
    };
    const Method methods[] = {
        {"static colours, nearest", [](const PackedPicture& p, const picturetest::Pixels&) {
             return PaintAndRead(p, nullptr, COLORONCOLOR);
         }},
        {"fixed halftone, nearest", [&](const PackedPicture& p, const picturetest::Pixels&) {
             HPALETTE pal = MakePalette(cube);
             picturetest::Pixels out = PaintAndRead(p, pal, COLORONCOLOR);
             DeleteObject(pal);
             return out;
         }},
        {"fixed halftone, ordered 8x8 dither", [](const PackedPicture& p, const picturetest::Pixels& pixels) {
             return OrderedCube(pixels, p.width, p.height);
         }},
        {"fixed halftone, error diffusion", [&](const PackedPicture& p, const picturetest::Pixels&) {
             HPALETTE pal = MakePalette(cube);
             picturetest::Pixels out = PaintAndRead(p, pal, HALFTONE);
             DeleteObject(pal);
             return out;
         }},
        {"fitted palette, nearest", [](const PackedPicture& p, const picturetest::Pixels&) {
             HPALETTE pal = CreateDIBHalftonePalette(p.info, p.bits, DIB_RGB_COLORS);
             picturetest::Pixels out = PaintAndRead(p, pal, COLORONCOLOR);
             DeleteObject(pal);
             return out;
         }},
        {"fitted palette, error diffusion (used)", [](const PackedPicture& p, const picturetest::Pixels&) {
             HPALETTE pal = CreateDIBHalftonePalette(p.info, p.bits, DIB_RGB_COLORS);
             picturetest::Pixels out = PaintAndRead(p, pal, HALFTONE);
             DeleteObject(pal);
             return out;
         }},
    };
    for (const Method& m : methods) {
        std::printf("%-38s", m.name);
        for (const PictureKind& k : pictures) {
            picturetest::Pixels pixels = k.make(kPictureW, kPictureH);
            PackedPicture packed(pixels, kPictureW, kPictureH);
            picturetest::Pixels shown = m.show(packed, pixels);
            std::printf("%9.2f (%5.2f)", picturetest::MeanChannelError(shown, pixels),
                        picturetest::MeanBlurredError(shown, pixels, kPictureW, kPictureH));
        }
        std::printf("\n");
    }
    std::printf("\n");
}

PackedPicture* g_screenPicture = nullptr;  // a photo-like picture of the screen's size

void BM_FitPalette(benchmark::State& state) {
    for (auto _ : state) {
        HPALETTE pal = CreateDIBHalftonePalette(g_screenPicture->info, g_screenPicture->bits, DIB_RGB_COLORS);
        if (!pal) {
            state.SkipWithError("no palette");
            break;
        }
        DeleteObject(pal);
    }
}

void PaintScreen(benchmark::State& state, int mode) {
    HPALETTE pal = CreateDIBHalftonePalette(g_screenPicture->info, g_screenPicture->bits, DIB_RGB_COLORS);
    HDC dc = GetDC(nullptr);
    HPALETTE old = SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    SetStretchBltMode(dc, mode);
    for (auto _ : state)
        SetDIBitsToDevice(dc, 0, 0, kScreenW, kScreenH, 0, 0, 0, kScreenH, g_screenPicture->bits, g_screenPicture->info,
                          DIB_RGB_COLORS);
    SelectPalette(dc, old, FALSE);
    ReleaseDC(nullptr, dc);
    DeleteObject(pal);
    state.SetItemsProcessed(int64_t(state.iterations()) * kScreenW * kScreenH);
}

void BM_PaintDiffused(benchmark::State& state) { PaintScreen(state, HALFTONE); }
void BM_PaintNearest(benchmark::State& state) { PaintScreen(state, COLORONCOLOR); }

}  // namespace

int main(int argc, char** argv) {
    lvtest::StartPlatform({kScreenW, kScreenH, false, 0, 1000, "", UINT32_MAX});
    PrintErrorTable();

    {
        PackedPicture screen(picturetest::PhotoPicture(kScreenW, kScreenH), kScreenW, kScreenH);
        g_screenPicture = &screen;
        benchmark::RegisterBenchmark("FitPalette_1920x1080", BM_FitPalette)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("PaintDiffused_1920x1080", BM_PaintDiffused)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("PaintNearest_1920x1080", BM_PaintNearest)->Unit(benchmark::kMillisecond);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        g_screenPicture = nullptr;
    }
    lvtest::StopPlatform();
    return 0;
}
