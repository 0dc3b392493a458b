// What presenting a frame costs: converting the 8-bit palette screen to 32-bit host
// pixels. A full 1920x1080 frame after a palette change, next to SDL's own blit from
// an 8-bit to a 32-bit surface (the peer) and a plain copy of the 32-bit frame (the
// limit); then a frame in which only a 50x75 sprite moved, converted by its dirty
// rectangles; and a 640x480 frame scaled up to fill a 1920x1080 screen.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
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

}  // namespace

BENCHMARK_MAIN();
