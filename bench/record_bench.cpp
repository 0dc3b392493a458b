// What recording costs per frame (`--record`), next to presenting the same
// frame (the reference, as in present_bench.cpp): a 1920x1080 palette screen in
// which only a 50x75 sprite moved, and the same screen after a palette change,
// which every pixel's colour follows. "Record" is what the saver's thread
// pays (finding the change and copying it); "RecordAndEncode" adds the LZW
// encoding, which runs on the recorder's own thread. The GIF goes to /dev/null, so only
// finding the change and encoding it are counted. The screen's pixels are
// random, the worst case for the encoder; the saver's screens are mostly black.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/convert.h"
#include "host/record.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Screen8 {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kWidth) * kHeight);
    uint32_t palette[256];
    lv::host::Rect dirty[2] = {{900, 500, 950, 575}, {903, 502, 953, 577}};

    Screen8() {
        std::mt19937 rng(7);
        for (auto& p : pixels) p = uint8_t(rng());
        for (int i = 0; i < 256; ++i) palette[i] = rng() & 0xFFFFFF;
    }
    lv::host::Frame Frame(bool full) const {
        lv::host::Frame f;
        f.width = kWidth;
        f.height = kHeight;
        f.pixels = pixels.data();
        f.pitch = kWidth;
        f.palette = palette;
        f.full = full;
        if (!full) {
            f.dirty = dirty;
            f.dirtyCount = 2;
        }
        return f;
    }
    // The sprite moves: the pixels of its old and new places change.
    void MoveSprite() {
        for (const lv::host::Rect& r : dirty)
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) pixels[size_t(y) * kWidth + x] ^= 0x55;
    }
};

std::unique_ptr<lv::host::Recorder> StartRecording(Screen8& screen, uint64_t* ms) {
    std::string error;
    auto rec = lv::host::CreateGifRecorder("/dev/null", 10, 0, &error);
    if (rec) rec->Take(screen.Frame(true), 0);  // the first frame: the whole screen
    *ms = 100;
    return rec;
}

void BM_SpriteOnly_Record(benchmark::State& state) {
    Screen8 screen;
    uint64_t ms = 0;
    auto rec = StartRecording(screen, &ms);
    if (!rec) {
        state.SkipWithError("cannot record to /dev/null");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        rec->Drain();  // at 10 frames a second the encoder is idle when the next frame comes
        screen.MoveSprite();
        state.ResumeTiming();
        rec->Take(screen.Frame(false), ms);
        ms += 100;
    }
}
BENCHMARK(BM_SpriteOnly_Record)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same frame, with the encoder's work on the other thread counted too.
void BM_SpriteOnly_RecordAndEncode(benchmark::State& state) {
    Screen8 screen;
    uint64_t ms = 0;
    auto rec = StartRecording(screen, &ms);
    if (!rec) {
        state.SkipWithError("cannot record to /dev/null");
        return;
    }
    for (auto _ : state) {
        screen.MoveSprite();
        rec->Take(screen.Frame(false), ms);
        rec->Drain();
        ms += 100;
    }
}
BENCHMARK(BM_SpriteOnly_RecordAndEncode)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SpriteOnly_Present(benchmark::State& state) {
    Screen8 screen;
    std::vector<uint32_t> out(size_t(kWidth) * kHeight);
    lv::host::Frame f = screen.Frame(false);
    for (auto _ : state) {
        for (size_t i = 0; i < f.dirtyCount; ++i)
            lv::host::ConvertFrameRect(f, lv::host::ClipToFrame(f, f.dirty[i]), reinterpret_cast<uint8_t*>(out.data()),
                                       size_t(kWidth) * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SpriteOnly_Present)->Unit(benchmark::kMicrosecond);

void BM_PaletteChange_Record(benchmark::State& state) {
    Screen8 screen;
    uint64_t ms = 0;
    auto rec = StartRecording(screen, &ms);
    if (!rec) {
        state.SkipWithError("cannot record to /dev/null");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        rec->Drain();
        screen.palette[17] ^= 0x010101;
        state.ResumeTiming();
        rec->Take(screen.Frame(true), ms);
        ms += 100;
    }
}
BENCHMARK(BM_PaletteChange_Record)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaletteChange_RecordAndEncode(benchmark::State& state) {
    Screen8 screen;
    uint64_t ms = 0;
    auto rec = StartRecording(screen, &ms);
    if (!rec) {
        state.SkipWithError("cannot record to /dev/null");
        return;
    }
    for (auto _ : state) {
        screen.palette[17] ^= 0x010101;
        rec->Take(screen.Frame(true), ms);
        rec->Drain();
        ms += 100;
    }
}
BENCHMARK(BM_PaletteChange_RecordAndEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaletteChange_Present(benchmark::State& state) {
    Screen8 screen;
    std::vector<uint32_t> out(size_t(kWidth) * kHeight);
    lv::host::Frame f = screen.Frame(true);
    for (auto _ : state) {
        screen.palette[17] ^= 0x010101;
        lv::host::ConvertFrameRect(f, {0, 0, kWidth, kHeight}, reinterpret_cast<uint8_t*>(out.data()),
                                   size_t(kWidth) * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaletteChange_Present)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
