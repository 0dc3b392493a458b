// What the password prompt costs on a 1920x1080 palette screen over a
// full-screen saver window:
// - from the call that opens it (what the key that asks for the password does)
//   to its first complete frame: the dialog made from its template, the pixels
//   under it saved, every control painted with its text, and the changed part
//   of the screen converted for presentation;
// - one repaint of the whole dialog, frame, text and controls;
// next to the reference: converting one full 1920x1080 frame for presentation,
// as a palette change costs it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "host/convert.h"
#include "internal.h"
#include "settings/password_dialogs.h"
#include "support/lvtest.h"
#include "winapi.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
using Clock = std::chrono::steady_clock;

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, msg, wParam, lParam); }

// The screen with the saver's black window over it, as the prompt finds it.
HWND StartScreen() {
    lvtest::StartPlatform({.width = kWidth, .height = kHeight});
    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = "Saver";
    RegisterClass(&wc);
    HWND owner = CreateWindow("Saver", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                              lvtest::Instance(), nullptr);
    UpdateWindow(owner);
    lv::platform::ClearDirty();
    return owner;
}

std::vector<uint32_t> g_host(size_t(kWidth) * kHeight);

// Converts what changed since the last frame, as a backend presents it.
void PresentChanges() {
    lv::host::Frame f = lv::platform::CurrentFrame(true);
    if (f.full) {
        lv::host::ConvertFrameRect(f, {0, 0, f.width, f.height}, reinterpret_cast<uint8_t*>(g_host.data()),
                                   size_t(kWidth) * 4);
    } else {
        for (size_t i = 0; i < f.dirtyCount; ++i)
            lv::host::ConvertFrameRect(f, f.dirty[i], reinterpret_cast<uint8_t*>(g_host.data()), size_t(kWidth) * 4);
    }
    lv::platform::ClearDirty();
    benchmark::DoNotOptimize(g_host.data());
}

benchmark::State* g_state = nullptr;
Clock::time_point g_opened;
bool g_repaint = false;

// The prompt's own procedure, with a timer that falls due once every paint
// is done (timers come after paints): the first complete frame.
BOOL BenchPromptProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        SetTimer(dlg, 1, 0, nullptr);
        return GETPASSDLGPROC(dlg, msg, wParam, lParam);
    }
    if (msg == WM_TIMER) {
        KillTimer(dlg, 1);
        if (g_repaint) {
            for (auto _ : *g_state) {
                InvalidateRect(dlg, nullptr, TRUE);
                SendMessage(dlg, WM_NCPAINT, 1, 0);
                UpdateWindow(dlg);
                PresentChanges();
            }
        } else {
            PresentChanges();
            g_state->SetIterationTime(std::chrono::duration<double>(Clock::now() - g_opened).count());
        }
        EndDialog(dlg, 2);
        return TRUE;
    }
    return GETPASSDLGPROC(dlg, msg, wParam, lParam);
}

void BM_Prompt_KeyToFirstFrame(benchmark::State& state) {
    HWND owner = StartScreen();
    g_state = &state;
    g_repaint = false;
    for (auto _ : state) {
        g_opened = Clock::now();
        DialogBox(lvtest::Instance(), "GetPassDlg", owner, BenchPromptProc);
        state.PauseTiming();
        PresentChanges();  // what the closing put back is not the prompt's cost
        state.ResumeTiming();
    }
    lvtest::StopPlatform();
}
BENCHMARK(BM_Prompt_KeyToFirstFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Prompt_RepaintWholeDialog(benchmark::State& state) {
    HWND owner = StartScreen();
    g_state = &state;
    g_repaint = true;
    DialogBox(lvtest::Instance(), "GetPassDlg", owner, BenchPromptProc);
    lvtest::StopPlatform();
}
BENCHMARK(BM_Prompt_RepaintWholeDialog)->Unit(benchmark::kMicrosecond);

// The reference: one full-frame presentation after a palette change.
void BM_Reference_FullFramePresent(benchmark::State& state) {
    StartScreen();
    auto& p = lv::platform::P();
    for (auto _ : state) {
        p.display.paletteChanged = true;
        PresentChanges();
    }
    lvtest::StopPlatform();
}
BENCHMARK(BM_Reference_FullFramePresent)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
