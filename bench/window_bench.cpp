// What a full repaint of a dialog-like screen costs: 50 overlapping child
// windows of a full-screen window under a dialog-sized popup with a caption and
// frame, all invalidated and painted through the message queue (visible
// regions, update regions, erasing through the clip). Next to it, the
// reference: converting one full 640x480 frame for presentation, as
// present_bench.cpp measures it.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/convert.h"
#include "internal.h"
#include "support/lvtest.h"
#include "winapi.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, msg, wParam, lParam); }

void BuildScreen() {
    const COLORREF colors[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(192, 192, 192)};
    const char* names[] = {"B0", "B1", "B2", "B3"};
    for (int i = 0; i < 4; ++i) {
        WNDCLASS wc{};
        wc.lpfnWndProc = Proc;
        wc.hbrBackground = CreateSolidBrush(colors[i]);
        wc.lpszClassName = names[i];
        RegisterClass(&wc);
    }
    HWND desk = CreateWindow("B3", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                             lvtest::Instance(), nullptr);
    for (int i = 0; i < 50; ++i)
        CreateWindow(names[i % 3], nullptr, WS_CHILD | WS_VISIBLE, SHORT((i * 37) % 560), SHORT((i * 53) % 400), 80, 60,
                     desk, (HMENU)(i + 1), lvtest::Instance(), nullptr);
    CreateWindow("B3", "Dialog", WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME, 170, 140, 300, 200, desk, nullptr,
                 lvtest::Instance(), nullptr);
}

void PaintAll() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

void BM_FullRepaint_50ChildrenUnderDialog(benchmark::State& state) {
    lvtest::PlatformOptions o;
    o.width = kWidth;
    o.height = kHeight;
    lvtest::StartPlatform(o);
    BuildScreen();
    PaintAll();
    for (auto _ : state) {
        InvalidateRect(nullptr, nullptr, TRUE);
        PaintAll();
    }
    lvtest::StopPlatform();
}
BENCHMARK(BM_FullRepaint_50ChildrenUnderDialog)->Unit(benchmark::kMicrosecond);

void BM_Reference_FullFramePresentation(benchmark::State& state) {
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight, 7);
    uint32_t palette[256] = {};
    std::vector<uint32_t> out(size_t(kWidth) * kHeight);
    lv::host::Frame f;
    f.width = kWidth;
    f.height = kHeight;
    f.pixels = pixels.data();
    f.pitch = size_t(kWidth);
    f.palette = palette;
    for (auto _ : state) {
        palette[17] ^= 0x010101;
        lv::host::ConvertFrameRect(f, {0, 0, kWidth, kHeight}, reinterpret_cast<uint8_t*>(out.data()), size_t(kWidth) * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Reference_FullFramePresentation)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
