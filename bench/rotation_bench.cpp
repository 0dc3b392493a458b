// What one palette rotation costs the saver on a 3840x2160 palette screen,
// by the area whose colours change: a still image of W x H pixels in 16
// colours, cycling as a still image's palette does, on a black screen
// (offscreen platform, in-process). One rotation is AnimatePalette, the frame
// the platform hands to the host (the tiles that use a changed entry) and the
// conversion of those tiles into a staging image strip by strip, as the X11
// presenter does; "pixels" counts what the X server is then sent.
//
// Two references in the same run: converting the whole screen (what a palette
// change cost when every change redrew everything), and the other way to find
// the changed pixels that was weighed: a vectorised scan of the whole 8-bit
// screen against the set of changed entries, at each change. The tile map
// (gdi/entry_tiles.cpp) wins because its cost per change does not grow with
// the screen; the ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "gdi/entry_tiles.h"
#include "host/convert.h"
#include "internal.h"
#include "support/lvtest.h"
#include "winapi.h"

namespace {

constexpr int kWidth = 3840, kHeight = 2160;
constexpr int kColors = 16;
constexpr size_t kStagingHalf = size_t(128) << 10;

HPALETTE g_palette = nullptr;
std::vector<uint8_t> g_staging(2 * kStagingHalf);

// A black screen with an image of w x h in 16 colours of an animatable palette at its top-left.
void PaintImage(int w, int h) {
    HDC dc = GetDC(0);
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    if (!g_palette) {
        std::vector<uint8_t> block(sizeof(LOGPALETTE) + kColors * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = kColors;
        for (int i = 0; i < kColors; ++i)
            lp->palPalEntry[i] = PALETTEENTRY{BYTE(16 * i), BYTE(255 - 16 * i), BYTE(i * 7), PC_RESERVED};
        g_palette = CreatePalette(lp);
    }
    SelectPalette(dc, g_palette, FALSE);
    RealizePalette(dc);
    for (int x = 0; x < w; x += 4) {
        HBRUSH b = CreateSolidBrush(PALETTEINDEX((x / 4) % kColors));
        RECT r{SHORT(x), 0, SHORT(std::min(x + 4, w)), SHORT(h)};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    ReleaseDC(0, dc);
    // The painting is shown once, so that only the rotations are measured.
    lv::platform::CurrentFrame(true);
    lv::platform::ClearDirty();
}

void Rotate() {
    PALETTEENTRY e[kColors];
    GetPaletteEntries(g_palette, 0, kColors, e);
    PALETTEENTRY first = e[1];
    for (int i = 1; i < kColors - 2; ++i) e[i] = e[i + 1];
    e[kColors - 2] = first;
    AnimatePalette(g_palette, 0, kColors, e);
}

// Converts rectangles of the frame into the staging image, strip by strip, as the X11 presenter does.
size_t ConvertToStaging(const lv::host::Frame& f, const lv::host::Rect* rects, size_t count) {
    size_t pixels = 0, used = 0;
    for (size_t i = 0; i < count; ++i)
        lv::host::ForEachStrip(rects[i], kStagingHalf, [&](const lv::host::Rect& s) {
            const size_t pitch = size_t(s.right - s.left) * 4, bytes = pitch * size_t(s.bottom - s.top);
            if (used + bytes > g_staging.size()) used = 0;
            lv::host::ConvertFrameRectTo(f, s, g_staging.data() + used, pitch);
            used += bytes;
            pixels += bytes / 4;
        });
    benchmark::DoNotOptimize(g_staging.data());
    return pixels;
}

void BM_Rotation_TileMap(benchmark::State& state) {
    PaintImage(int(state.range(0)), int(state.range(1)));
    size_t sent = 0;
    for (auto _ : state) {
        Rotate();
        lv::host::Frame f = lv::platform::CurrentFrame(true);
        sent = ConvertToStaging(f, f.dirty, f.dirtyCount);
        lv::platform::ClearDirty();
    }
    state.counters["pixels"] = double(sent);
}

// The reference: every pixel of the screen converted at each change.
void BM_Rotation_WholeScreen(benchmark::State& state) {
    PaintImage(320, 240);
    const lv::host::Rect all{0, 0, kWidth, kHeight};
    size_t sent = 0;
    for (auto _ : state) {
        Rotate();
        lv::host::Frame f = lv::platform::CurrentFrame(false);
        sent = ConvertToStaging(f, &all, 1);
        lv::platform::ClearDirty();
    }
    state.counters["pixels"] = double(sent);
}

// The tiles of the screen that hold a byte of the set: 32 bytes a turn, the
// set's 256 bits looked up with byte shuffles (the low nibble picks a byte of
// the table for entries below 128 or of the one above, the high nibble a
// bit), each tile left at its first hit.
__attribute__((target("avx2"))) void ScanTiles(const lv::platform::Surface& screen, const uint8_t* low,
                                               const uint8_t* high, std::vector<lv::host::Rect>* found) {
    const __m256i lowTable = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(low));
    const __m256i highTable = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(high));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i bits = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                                          32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m256i seven = _mm256_set1_epi8(7);
    constexpr int T = lv::platform::EntryTiles::kTile;  // 64: two turns a tile row
    found->clear();
    for (int ty = 0; ty < screen.height; ty += T)
        for (int tx = 0; tx + T <= screen.width; tx += T) {
            bool hit = false;
            for (int y = ty; y < std::min(ty + T, screen.height) && !hit; ++y)
                for (int x = tx; x < tx + T && !hit; x += 32) {
                    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(screen.Row(y) + x));
                    __m256i lo = _mm256_and_si256(v, nibble);
                    __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
                    __m256i row = _mm256_blendv_epi8(_mm256_shuffle_epi8(lowTable, lo),
                                                     _mm256_shuffle_epi8(highTable, lo), _mm256_cmpgt_epi8(hi, seven));
                    hit = !_mm256_testz_si256(row, _mm256_shuffle_epi8(bits, hi));
                }
            if (hit) found->push_back({tx, ty, tx + T, std::min(ty + T, screen.height)});
        }
}

// The alternative weighed: each change scans every tile of the 8-bit screen
// for a pixel of a changed entry (stopping at the first), then converts the
// tiles found.
void BM_Rotation_ScanScreen(benchmark::State& state) {
    if (!__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    PaintImage(int(state.range(0)), int(state.range(1)));
    std::vector<lv::host::Rect> found;
    size_t sent = 0;
    uint32_t before[256];
    for (auto _ : state) {
        const lv::platform::Display& d = lv::platform::P().display;
        std::copy(d.hardware.begin(), d.hardware.end(), before);
        Rotate();
        lv::platform::EntrySet changed = lv::platform::ChangedEntries(before, d.hardware.data());
        uint8_t low[32] = {}, high[32] = {};
        for (unsigned e = 0; e < 256; ++e)
            if (changed.Has(e)) (e < 128 ? low : high)[e & 15] |= uint8_t(1u << ((e >> 4) & 7));
        for (int i = 0; i < 16; ++i) low[16 + i] = low[i], high[16 + i] = high[i];
        ScanTiles(d.screen, low, high, &found);
        lv::host::Frame f = lv::platform::CurrentFrame(false);
        sent = ConvertToStaging(f, found.data(), found.size());
        lv::platform::ClearDirty();
    }
    state.counters["pixels"] = double(sent);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    lvtest::StartPlatform({kWidth, kHeight, false, 0, 1000, "", UINT32_MAX});
    const std::vector<std::pair<int, int>> sizes = {{320, 240}, {960, 720}, {1920, 1080}, {3840, 2160}};
    for (auto [w, h] : sizes)
        benchmark::RegisterBenchmark("Rotation_TileMap", BM_Rotation_TileMap)->Args({w, h})->Unit(benchmark::kMicrosecond);
    for (auto [w, h] : sizes)
        benchmark::RegisterBenchmark("Rotation_ScanScreen", BM_Rotation_ScanScreen)
            ->Args({w, h})
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Rotation_WholeScreen", BM_Rotation_WholeScreen)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& t = reporter.times;
    if (t.count("Rotation_WholeScreen")) {
        const double whole = t["Rotation_WholeScreen"];
        std::printf("CPU time of a rotation / converting the whole 3840x2160 screen (the reference):\n");
        for (auto [w, h] : sizes) {
            std::string tile = "Rotation_TileMap/" + std::to_string(w) + "/" + std::to_string(h);
            std::string scan = "Rotation_ScanScreen/" + std::to_string(w) + "/" + std::to_string(h);
            if (t.count(tile) && t.count(scan))
                std::printf("  %4dx%-4d image: tile map %.3f   screen scan %.3f\n", w, h, t[tile] / whole,
                            t[scan] / whole);
        }
    }
    lvtest::StopPlatform();
    return 0;
}
