// What presenting a frame costs: converting the 8-bit palette screen to 32-bit host
// pixels. A full 1920x1080 frame, as the X11 presenter converts it (strip by strip
// into a staging image of two 128 KiB halves, which stays in the cache while the X
// server copies each strip out) and as the surface presenter does (into a 32-bit
// frame of the screen's size), next to SDL's own blit from an 8-bit to a 32-bit
// surface (the peer) and a memcpy of the host frame's bytes (the reference: the
// ratios to it are printed at the end, from CPU time); then a frame in which only
// a 50x75 sprite moved, converted by its dirty rectangles; and a 640x480 frame
// scaled up to fill a 1920x1080 screen.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "host/convert.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Screen8 {
    int width, height;
    std::vector<uint8_t> pixels;
    uint32_t palette[256];

    Screen8(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h)) {
        std::mt19937 rng(7);
        for (auto& p : pixels) p = uint8_t(rng());
        for (int i = 0; i < 256; ++i) palette[i] = rng() & 0xFFFFFF;
    }
    lv::host::Frame Frame() const {
        lv::host::Frame f;
        f.width = width;
        f.height = height;
        f.pixels = pixels.data();
        f.pitch = size_t(width);
        f.palette = palette;
        return f;
    }
};

void BM_FullFrame_Convert(benchmark::State& state) {
    Screen8 screen(kWidth, kHeight);
    std::vector<uint32_t> out(size_t(kWidth) * kHeight);
    lv::host::Frame f = screen.Frame();
    for (auto _ : state) {
        screen.palette[17] ^= 0x010101;  // a palette change: every pixel must be looked up again
        lv::host::ConvertFrameRect(f, {0, 0, kWidth, kHeight}, reinterpret_cast<uint8_t*>(out.data()),
                                   size_t(kWidth) * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_FullFrame_Convert)->Unit(benchmark::kMicrosecond);

void BM_FullFrame_Staged(benchmark::State& state) {
    constexpr size_t kHalf = size_t(128) << 10;  // as host/sdl/present.h's kStagingHalfBytes
    Screen8 screen(kWidth, kHeight);
    std::vector<uint8_t> staging(2 * kHalf);
    lv::host::Frame f = screen.Frame();
    for (auto _ : state) {
        screen.palette[17] ^= 0x010101;
        size_t half = 0;
        lv::host::ForEachStrip(lv::host::Rect{0, 0, kWidth, kHeight}, kHalf, [&](const lv::host::Rect& s) {
            const size_t pitch = size_t(s.right - s.left) * 4;
            lv::host::ConvertFrameRectTo(f, s, staging.data() + half * kHalf, pitch);
            half ^= 1;
        });
        benchmark::DoNotOptimize(staging.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_FullFrame_Staged)->Unit(benchmark::kMicrosecond);

void BM_FullFrame_SdlBlitPeer(benchmark::State& state) {
    Screen8 screen(kWidth, kHeight);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(screen.pixels.data(), kWidth, kHeight, 8, kWidth,
                                                          SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
    if (!src || !dst) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Color colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = SDL_Color{Uint8(screen.palette[i] >> 16), Uint8(screen.palette[i] >> 8), Uint8(screen.palette[i]),
                              255};
    for (auto _ : state) {
        colors[17].r ^= 1;  // a palette change, as above: SDL rebuilds its colour map
        SDL_SetPaletteColors(src->format->palette, colors, 0, 256);
        SDL_BlitSurface(src, nullptr, dst, nullptr);
        benchmark::DoNotOptimize(dst->pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}
BENCHMARK(BM_FullFrame_SdlBlitPeer)->Unit(benchmark::kMicrosecond);

void BM_FullFrame_MemcpyLimit(benchmark::State& state) {
    std::vector<uint32_t> in(size_t(kWidth) * kHeight, 0x123456), out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size() * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_FullFrame_MemcpyLimit)->Unit(benchmark::kMicrosecond);

void BM_SpriteOnly_DirtyRects(benchmark::State& state) {
    Screen8 screen(kWidth, kHeight);
    std::vector<uint32_t> out(size_t(kWidth) * kHeight);
    lv::host::Frame f = screen.Frame();
    // The sprite's old place (erased) and its new place, a few pixels on.
    lv::host::Rect dirty[2] = {{900, 500, 950, 575}, {903, 502, 953, 577}};
    f.dirty = dirty;
    f.dirtyCount = 2;
    f.full = false;
    for (auto _ : state) {
        for (size_t i = 0; i < f.dirtyCount; ++i)
            lv::host::ConvertFrameRect(f, lv::host::ClipToFrame(f, dirty[i]), reinterpret_cast<uint8_t*>(out.data()),
                                       size_t(kWidth) * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SpriteOnly_DirtyRects)->Unit(benchmark::kMicrosecond);

void BM_ScaledFrame_640x480_To1080p(benchmark::State& state) {
    Screen8 screen(640, 480);
    std::vector<uint32_t> out(size_t(kWidth) * kHeight);
    lv::host::Frame f = screen.Frame();
    lv::host::NearestScaler scaler;
    scaler.Configure(640, 480, lv::host::FitAspect(640, 480, kWidth, kHeight));
    for (auto _ : state) {
        scaler.ScaleRect(f, {0, 0, 640, 480}, reinterpret_cast<uint8_t*>(out.data()), size_t(kWidth) * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScaledFrame_640x480_To1080p)->Unit(benchmark::kMicrosecond);

// Prints as usual and keeps each benchmark's CPU time per iteration for the ratios.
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
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto& t = reporter.times;
    if (t.count("BM_FullFrame_MemcpyLimit")) {
        const double copy = t["BM_FullFrame_MemcpyLimit"];
        std::printf("full 1920x1080 frame, CPU time / memcpy of the host frame's 8 MB:\n");
        for (const char* name : {"BM_FullFrame_Staged", "BM_FullFrame_Convert", "BM_FullFrame_SdlBlitPeer"})
            if (t.count(name)) std::printf("  %-26s %.2f\n", name + 3, t[name] / copy);
    }
    return 0;
}
