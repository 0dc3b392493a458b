// The random scene on a 1920 x 1080 palette screen (offscreen platform, idle
// steps unthrottled): idle steps per second in STATE_COLOR and STATE_MOVE, the
// time of the build step, and, side by side in the same run, one MoveSprite of
// a 50 x 75 sprite against the limit: a bare exclusive-or copy of 50 x 75 bytes
// into a screen-sized buffer. The ratio is printed at the end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/lvtest.h"
#include "palette/sprite.h"
#include "scene/motion.h"
#include "scene/scene.h"
#include "shell/shell.h"
#include "winapi.h"

namespace {

constexpr int kScreenW = 1920;
constexpr int kScreenH = 1080;

HWND g_hwnd = 0;

// Dispatches what is queued (the paint that follows the build step).
void Pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// The default scene of a fixed seed, with a sprite of cx x cy and its points.
void SetFixedScene(SHORT cx, SHORT cy) {
    SeedRandomGenerator(1);
    SetDefaultScene();
    SCENEGEOMETRY g;
    GetSceneGeometry(&g);
    g.cx = cx;
    g.cy = cy;
    g.dx = 7;
    g.dy = 5;
    g.nPoints = (SHORT)(cx * cy);
    SetSceneGeometry(&g);
}

// The random scene with a fixed geometry, built and erased, ready to move.
void BuildScene(SHORT cx, SHORT cy) {
    SetFixedScene(cx, cy);
    SetDisplayState(STATE_BUILD);
    IdleStep(g_hwnd);
    Pump();
}

void BM_IdleStep_Color(benchmark::State& state) {
    BuildScene(20, 27);
    nStepsPerMove = 0;  // stays in STATE_COLOR
    SetDisplayState(STATE_COLOR);
    for (auto _ : state) IdleStep(g_hwnd);
    state.SetItemsProcessed(state.iterations());
}

void BM_IdleStep_Move(benchmark::State& state) {
    BuildScene(20, 27);
    for (auto _ : state) {
        SetDisplayState(STATE_MOVE);
        IdleStep(g_hwnd);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BuildStep(benchmark::State& state) {
    const SHORT cx = (SHORT)state.range(0), cy = (SHORT)state.range(1);
    for (auto _ : state) {
        state.PauseTiming();
        SetFixedScene(cx, cy);
        SetDisplayState(STATE_BUILD);
        state.ResumeTiming();
        IdleStep(g_hwnd);
        state.PauseTiming();
        Pump();
        state.ResumeTiming();
    }
}

void BM_MoveSprite_50x75(benchmark::State& state) {
    BuildScene(50, 75);
    for (auto _ : state) MoveSprite(g_hwnd);
}

// The limit: what one move must at least do, 50 x 75 bytes exclusive-ored into
// a screen-sized buffer, bouncing the same way. Each row goes 16 bytes at a
// time (one SSE register on the baseline x86-64 target, whatever the
// optimisation level), then byte by byte: the fastest plain loop for rows of
// this width, and what the blitter's own row loop must keep up with.
void BM_Limit_XorCopy_50x75(benchmark::State& state) {
    using Bytes16 = uint8_t __attribute__((vector_size(16)));
    std::vector<uint8_t> screen(size_t(kScreenW) * kScreenH);
    std::vector<uint8_t> sprite(50 * 75);
    for (size_t i = 0; i < sprite.size(); i++) sprite[i] = uint8_t(i * 7 + 3);
    int x = 100, y = 100, dx = 7, dy = 5;
    for (auto _ : state) {
        for (int row = 0; row < 75; row++) {
            uint8_t* d = &screen[size_t(y + row) * kScreenW + x];
            const uint8_t* s = &sprite[size_t(row) * 50];
            int col = 0;
            for (; col + 16 <= 50; col += 16) {
                Bytes16 a, b;
                std::memcpy(&a, d + col, 16);
                std::memcpy(&b, s + col, 16);
                a ^= b;
                std::memcpy(d + col, &a, 16);
            }
            for (; col < 50; col++) d[col] ^= s[col];
        }
        x += dx;
        y += dy;
        if (x + 50 >= kScreenW || x <= 0) dx = -dx;
        if (y + 75 >= kScreenH || y <= 0) dy = -dy;
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}

// Prints as usual and keeps each benchmark's CPU time per iteration for the
// ratio (CPU time, so that other work on the machine does not tilt it).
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
    // The clock moves at every tick reading: no limit on the virtual time.
    lvtest::StartPlatform({kScreenW, kScreenH, false, 0, 1000, "", UINT32_MAX});
    cxScreen = kScreenW;
    cyScreen = kScreenH;

    g_hwnd = lvtest::CreateSaverWindow();
    Pump();

    benchmark::RegisterBenchmark("IdleStep_Color", BM_IdleStep_Color);
    benchmark::RegisterBenchmark("IdleStep_Move", BM_IdleStep_Move);
    benchmark::RegisterBenchmark("BuildStep", BM_BuildStep)
        ->Args({20, 27})
        ->Args({50, 75})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("MoveSprite_50x75", BM_MoveSprite_50x75);
    benchmark::RegisterBenchmark("Limit_XorCopy_50x75", BM_Limit_XorCopy_50x75);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& t = reporter.times;
    if (t.count("MoveSprite_50x75") && t.count("Limit_XorCopy_50x75"))
        std::printf("MoveSprite / bare 50x75 xor copy (CPU time): %.1f\n", t["MoveSprite_50x75"] / t["Limit_XorCopy_50x75"]);

    EndDisplay();
    lvtest::StopPlatform();
    return 0;
}
