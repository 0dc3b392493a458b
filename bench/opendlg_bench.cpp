// What the Open dialog's file list costs on a folder of 10,000 files: filling
// a sorted list box from it with LB_DIR (reading the folder, matching the
// pattern, sorting), and scrolling that list from top to bottom a page at a
// time with each page painted, as the scroll bar's page area asks for it.
// Next to them, the reference: a bare readdir of the folder and a sort of the
// names, the least any listing of it can cost. The ratio is taken from one run
// of the three.
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/lvtest.h"
#include "winapi.h"

namespace {

constexpr int kFiles = 10000;

const std::string& Folder() {
    static const std::string folder = [] {
        std::string dir = lvtest::MakeTempDir();
        for (int i = 0; i < kFiles; ++i) {
            // Names in no order, half of them in capitals, a fifth of them not matching.
            char name[32];
            snprintf(name, sizeof name, "%s%05d.%s", (i & 1) ? "PIC" : "pic", (i * 7919) % kFiles,
                     (i % 5 == 0) ? "txt" : "bmp");
            std::ofstream(dir + "/" + name) << "x";
        }
        return dir;
    }();
    return folder;
}

std::string DosPattern() {
    std::string dos = "Z:" + Folder() + "/*.bmp";
    std::replace(dos.begin(), dos.end(), '/', '\\');
    return dos;
}

HWND MakeList() {
    HWND list = CreateWindow("ListBox", "", WS_POPUP | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_SORT, 10, 10, 180, 200,
                             nullptr, nullptr, lvtest::Instance(), nullptr);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    return list;
}

void PaintAll() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

void BM_Reference_ReaddirAndSort(benchmark::State& state) {
    Folder();
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* d = opendir(Folder().c_str());
        while (const dirent* e = readdir(d)) names.emplace_back(e->d_name);
        closedir(d);
        std::sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_Reference_ReaddirAndSort)->Unit(benchmark::kMillisecond);

void BM_FillFileList_LbDir(benchmark::State& state) {
    Folder();
    lvtest::StartPlatform();
    HWND list = MakeList();
    const std::string pattern = DosPattern();
    for (auto _ : state) {
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        SendMessage(list, LB_DIR, 0, (LPARAM)pattern.c_str());
        PaintAll();
    }
    state.counters["items"] = double(SendMessage(list, LB_GETCOUNT, 0, 0));
    lvtest::StopPlatform();
}
BENCHMARK(BM_FillFileList_LbDir)->Unit(benchmark::kMillisecond);

// One iteration: from the top to the bottom, a page at a time, each page painted.
void BM_ScrollTopToBottomByPages(benchmark::State& state) {
    Folder();
    lvtest::StartPlatform();
    HWND list = MakeList();
    SendMessage(list, LB_DIR, 0, (LPARAM)DosPattern().c_str());
    PaintAll();
    int pages = 0;
    for (auto _ : state) {
        SendMessage(list, LB_SETTOPINDEX, 0, 0);
        PaintAll();
        pages = 0;
        // Until a page down no longer moves the list: the last page is in view.
        for (LRESULT top = -1; top != SendMessage(list, LB_GETTOPINDEX, 0, 0); ++pages) {
            top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
            SendMessage(list, WM_VSCROLL, SB_PAGEDOWN, 0);
            PaintAll();
        }
    }
    state.counters["pages"] = pages;
    state.counters["sec_per_page"] =
        benchmark::Counter(double(pages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    lvtest::StopPlatform();
}
BENCHMARK(BM_ScrollTopToBottomByPages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
