// What recording costs per frame (`--record`), next to presenting the same
// frame (the reference: converting its changed rectangles, as in
// present_bench.cpp; the ratios are printed at the end, from CPU time): a
// 1920x1080 palette screen in which only a 50x75 sprite moved, and the same
// screen after a palette change that recolours a 320x240 image of 16 colours
// in its corner (the frame names the tiles that hold it, as the platform's
// does). "Record" is what the saver's thread pays (finding the change and
// copying it); "RecordAndEncode" adds the LZW encoding, which runs on the
// recorder's own thread. The GIF goes to a temporary file. The sprite's
// pixels are random, the worst case for the encoder.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "host/convert.h"
#include "host/record.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

std::string g_gifPath;  // the recording, a temporary regular file

struct Screen8 {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kWidth) * kHeight);
    uint32_t palette[256];
    lv::host::Rect dirty[2] = {{900, 500, 950, 575}, {903, 502, 953, 577}};
    lv::host::Rect image[1] = {{0, 0, 320, 256}};  // the tiles of 64 pixels that hold the image

    Screen8() {
        std::mt19937 rng(7);
        for (int i = 0; i < 256; ++i) palette[i] = rng() & 0xFFFFFF;
        // A black screen, random pixels where the sprite is, a 320x240 image of entries 10 to 25.
        for (const lv::host::Rect& r : dirty)
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) pixels[size_t(y) * kWidth + x] = uint8_t(rng());
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) pixels[size_t(y) * kWidth + x] = uint8_t(10 + (x / 4 + y / 8) % 16);
        palette[0] = 0;
    }
    lv::host::Frame Frame(bool full, bool paletteCycle = false) const {
        lv::host::Frame f;
        f.width = kWidth;
        f.height = kHeight;
        f.pixels = pixels.data();
        f.pitch = kWidth;
        f.palette = palette;
        f.full = full;
        if (!full) {
            f.dirty = paletteCycle ? image : dirty;
            f.dirtyCount = paletteCycle ? 1 : 2;
        }
        return f;
    }
    // The image's 16 colours move one entry on.
    void Cycle() {
        uint32_t first = palette[10];
        for (int i = 10; i < 25; ++i) palette[i] = palette[i + 1];
        palette[25] = first;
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
    auto rec = lv::host::CreateGifRecorder(g_gifPath, 10, 0, &error);
    if (!rec) std::fprintf(stderr, "record_bench: %s\n", error.c_str());
    if (rec) rec->Take(screen.Frame(true), 0);  // the first frame: the whole screen
    *ms = 100;
    return rec;
}

void BM_SpriteOnly_Record(benchmark::State& state) {
    Screen8 screen;
    uint64_t ms = 0;
    auto rec = StartRecording(screen, &ms);
    if (!rec) {
        state.SkipWithError("cannot record to a temporary file");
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
        state.SkipWithError("cannot record to a temporary file");
        return;
    }
    for (auto _ : state) {
        screen.MoveSprite();
        rec->Take(screen.Frame(false), ms);
        rec->Drain();
        ms += 100;
    }
}
BENCHMARK(BM_SpriteOnly_RecordAndEncode)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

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

void BM_PaletteCycle_Record(benchmark::State& state) {
    Screen8 screen;
    uint64_t ms = 0;
    auto rec = StartRecording(screen, &ms);
    if (!rec) {
        state.SkipWithError("cannot record to a temporary file");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        rec->Drain();
        screen.Cycle();
        state.ResumeTiming();
        rec->Take(screen.Frame(false, true), ms);
        ms += 100;
    }
}
BENCHMARK(BM_PaletteCycle_Record)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PaletteCycle_RecordAndEncode(benchmark::State& state) {
    Screen8 screen;
    uint64_t ms = 0;
    auto rec = StartRecording(screen, &ms);
    if (!rec) {
        state.SkipWithError("cannot record to a temporary file");
        return;
    }
    for (auto _ : state) {
        screen.Cycle();
        rec->Take(screen.Frame(false, true), ms);
        rec->Drain();
        ms += 100;
    }
}
BENCHMARK(BM_PaletteCycle_RecordAndEncode)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_PaletteCycle_Present(benchmark::State& state) {
    Screen8 screen;
    std::vector<uint32_t> out(size_t(kWidth) * kHeight);
    for (auto _ : state) {
        screen.Cycle();
        lv::host::Frame f = screen.Frame(false, true);
        lv::host::ConvertFrameRect(f, f.dirty[0], reinterpret_cast<uint8_t*>(out.data()), size_t(kWidth) * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaletteCycle_Present)->Unit(benchmark::kMicrosecond);

// Prints as usual and keeps each benchmark's CPU time per iteration for the
// ratios (the encoding cases count the process's CPU, the encoder's thread included).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times[r.run_name.function_name] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    char path[] = "/tmp/lumivar-record-bench-XXXXXX.gif";
    int fd = mkstemps(path, 4);
    if (fd < 0) {
        std::perror("record_bench: mkstemps");
        return 1;
    }
    close(fd);
    g_gifPath = path;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    unlink(path);
    auto& t = reporter.times;
    std::printf("recording / presenting the same frame (the reference):\n");
    for (const char* kind : {"SpriteOnly", "PaletteCycle"}) {
        const std::string present = std::string("BM_") + kind + "_Present";
        if (!t.count(present)) continue;
        for (const char* what : {"_Record", "_RecordAndEncode"}) {
            const std::string name = std::string("BM_") + kind + what;
            if (t.count(name)) std::printf("  %-30s %.2f\n", name.c_str() + 3, t[name] / t[present]);
        }
    }
    return 0;
}
