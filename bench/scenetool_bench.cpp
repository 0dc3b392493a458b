// lumivar-scene's time and peak memory, each run as the whole program: a
// 4000x3000 camera JPEG made into a scene and a still image, an 8192x8192 PNG
// (the largest square picture read) at the default sizes and at the largest
// still image, and the inputs that must cost nothing: /dev/zero and a 1 GB
// sparse file beginning "BM". Each reports the run's wall time, its CPU time
// (cpu_s, all threads) and its peak resident memory (peak_rss_MB).
//
// Beside each, in the same run, its reference. For a picture: libvips's own
// command line doing the same job, `vips thumbnail` of the same file to the
// same size (turned upright, scaled, reduced to a palette with libimagequant
// and written as a PNG), the least a tool built on libvips can cost. For the
// inputs that must cost nothing: the program started and ended
// (`lumivar-scene --version`). The ratios of CPU time and peak memory to the
// reference are printed at the end.
//
// Run briefly (--benchmark_min_time under 0.1 s, as ctest -L bench does), it
// takes pictures of an eighth of the side, so that the check that it still
// runs stays short; the figures to quote come from a full run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

int g_divide = 1;  // 8 in a brief run: smaller pictures

std::string Folder() {
    static std::string dir = [] {
        char name[] = "/tmp/lumivar-scene-bench-XXXXXX";
        return std::string(mkdtemp(name));
    }();
    return dir;
}

// A picture with the detail of a photograph (smooth shading and fine noise),
// written once.
std::string Picture(const char* name, int w, int h, const char* options) {
    w /= g_divide;
    h /= g_divide;
    std::string path = Folder() + "/" + name;
    if (std::filesystem::exists(path)) return path;
    if (VIPS_INIT("scenetool_bench")) std::abort();
    VipsImage *xyz = nullptr, *noise = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;
    vips_xyz(&xyz, w, h, nullptr);
    vips_gaussnoise(&noise, w, h, "sigma", 12.0, nullptr);
    vips_bandjoin2(xyz, noise, &a, nullptr);  // x, y, noise
    double scale[3] = {255.0 / w, 255.0 / h, 1.0};
    double offset[3] = {0, 0, 0};
    vips_linear(a, &b, scale, offset, 3, "uchar", TRUE, nullptr);
    b->Type = VIPS_INTERPRETATION_sRGB;
    vips_copy(b, &c, nullptr);
    vips_image_set_int(c, VIPS_META_ORIENTATION, 6);
    if (vips_image_write_to_file(c, (path + options).c_str(), nullptr)) std::abort();
    for (VipsImage* im : {xyz, noise, a, b, c}) g_object_unref(im);
    return path;
}

std::string SparseBm() {
    std::string path = Folder() + "/sparse.bmp";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, "BM", 2) != 2 || ftruncate(fd, off_t(1) << 30) != 0) std::abort();
    close(fd);
    return path;
}

// Runs a program to its end: its wall time, its CPU time and its peak memory.
void Run(benchmark::State& state, const char* binary, const std::vector<std::string>& args) {
    long peakKb = 0;
    double cpu = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::vector<char*> argv{const_cast<char*>(binary)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execvp(binary, argv.data());
            _exit(127);
        }
        int status = 0;
        struct rusage usage {};
        wait4(pid, &status, 0, &usage);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        peakKb = std::max(peakKb, long(usage.ru_maxrss));
        cpu += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        state.counters["exit_code"] = code;
        if (code == 127) state.SkipWithError((std::string(binary) + " could not be run").c_str());
    }
    state.counters["peak_rss_MB"] = double(peakKb) / 1024.0;
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

void Run(benchmark::State& state, const std::vector<std::string>& args) { Run(state, LUMIVAR_SCENE_BINARY, args); }

// The reference for a picture: libvips's command line scaling it down to fit
// within w x h and writing it as a PNG of at most 256 colours.
void Thumbnail(benchmark::State& state, const std::string& picture, const char* out, int w, int h) {
    Run(state, "vips",
        {"thumbnail", picture, Folder() + "/" + out + "[palette,bitdepth=8]", std::to_string(w), "--height",
         std::to_string(h), "--size", "down"});
}

void BM_MakeFromCameraJpeg(benchmark::State& state) {
    Run(state, {"make", Folder() + "/photo.lmv", "--image", Picture("photo.jpg", 4000, 3000, "[Q=90]"), "--quiet"});
}
void BM_StillFromCameraJpeg(benchmark::State& state) {
    Run(state, {"still", Folder() + "/photo.bmp", "--image", Picture("photo.jpg", 4000, 3000, "[Q=90]"), "--quiet"});
}
void BM_MakeFromLargestPng(benchmark::State& state) {
    Run(state, {"make", Folder() + "/big.lmv", "--image", Picture("big.png", 8192, 8192, ""), "--quiet"});
}
void BM_StillFromLargestPng(benchmark::State& state) {
    Run(state, {"still", Folder() + "/big.bmp", "--image", Picture("big.png", 8192, 8192, ""), "--quiet"});
}
void BM_LargestStillFromLargestPng(benchmark::State& state) {
    Run(state, {"still", Folder() + "/huge.bmp", "--image", Picture("big.png", 8192, 8192, ""), "--fit",
                std::to_string(8192 / g_divide) + "x" + std::to_string(8192 / g_divide),
                "--quiet"});
}
void BM_ShowDevZero(benchmark::State& state) { Run(state, {"show", "/dev/zero"}); }
void BM_MakeFromSparseBm(benchmark::State& state) {
    Run(state, {"make", Folder() + "/sparse.lmv", "--image", SparseBm(), "--quiet"});
}
void BM_ShowSparseBm(benchmark::State& state) { Run(state, {"show", SparseBm()}); }

void BM_Reference_ThumbnailCameraJpeg160(benchmark::State& state) {
    Thumbnail(state, Picture("photo.jpg", 4000, 3000, "[Q=90]"), "photo160.png", 160, 120);
}
void BM_Reference_ThumbnailCameraJpeg640(benchmark::State& state) {
    Thumbnail(state, Picture("photo.jpg", 4000, 3000, "[Q=90]"), "photo640.png", 640, 480);
}
void BM_Reference_ThumbnailLargestPng160(benchmark::State& state) {
    Thumbnail(state, Picture("big.png", 8192, 8192, ""), "big160.png", 160, 120);
}
void BM_Reference_ThumbnailLargestPng640(benchmark::State& state) {
    Thumbnail(state, Picture("big.png", 8192, 8192, ""), "big640.png", 640, 480);
}
void BM_Reference_ThumbnailLargestPng8192(benchmark::State& state) {
    Thumbnail(state, Picture("big.png", 8192, 8192, ""), "big8192.png", 8192, 8192);
}
void BM_Reference_ProgramStart(benchmark::State& state) { Run(state, {"--version"}); }

#define TOOL_BENCH(f) BENCHMARK(f)->UseManualTime()->Unit(benchmark::kMillisecond)
TOOL_BENCH(BM_MakeFromCameraJpeg);
TOOL_BENCH(BM_Reference_ThumbnailCameraJpeg160);
TOOL_BENCH(BM_StillFromCameraJpeg);
TOOL_BENCH(BM_Reference_ThumbnailCameraJpeg640);
TOOL_BENCH(BM_MakeFromLargestPng);
TOOL_BENCH(BM_Reference_ThumbnailLargestPng160);
TOOL_BENCH(BM_StillFromLargestPng);
TOOL_BENCH(BM_Reference_ThumbnailLargestPng640);
TOOL_BENCH(BM_LargestStillFromLargestPng);
TOOL_BENCH(BM_Reference_ThumbnailLargestPng8192);
TOOL_BENCH(BM_ShowDevZero);
TOOL_BENCH(BM_MakeFromSparseBm);
TOOL_BENCH(BM_ShowSparseBm);
TOOL_BENCH(BM_Reference_ProgramStart);

// Prints as usual and keeps each benchmark's CPU time and peak memory for the
// ratios (CPU time, so that other work on the machine tilts them less).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const std::string name = r.run_name.function_name;
            if (r.counters.count("cpu_s")) cpu[name] = r.counters.at("cpu_s");
            if (r.counters.count("peak_rss_MB")) peak[name] = r.counters.at("peak_rss_MB");
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpu, peak;
};

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a.rfind("--benchmark_min_time=", 0) == 0 && std::atof(a.c_str() + 21) < 0.1) g_divide = 8;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const char* pairs[][2] = {
        {"BM_MakeFromCameraJpeg", "BM_Reference_ThumbnailCameraJpeg160"},
        {"BM_StillFromCameraJpeg", "BM_Reference_ThumbnailCameraJpeg640"},
        {"BM_MakeFromLargestPng", "BM_Reference_ThumbnailLargestPng160"},
        {"BM_StillFromLargestPng", "BM_Reference_ThumbnailLargestPng640"},
        {"BM_LargestStillFromLargestPng", "BM_Reference_ThumbnailLargestPng8192"},
        {"BM_ShowDevZero", "BM_Reference_ProgramStart"},
        {"BM_MakeFromSparseBm", "BM_Reference_ProgramStart"},
        {"BM_ShowSparseBm", "BM_Reference_ProgramStart"},
    };
    std::printf("%-32s %-38s %10s %10s\n", "lumivar-scene", "/ reference", "CPU time", "peak mem");
    for (auto& [ours, ref] : pairs) {
        auto& c = reporter.cpu;
        auto& p = reporter.peak;
        if (!c.count(ours) || !c.count(ref) || c[ref] <= 0 || p[ref] <= 0) continue;
        std::printf("%-32s %-38s %10.2f %10.2f\n", ours + 3, ref + 3, c[ours] / c[ref], p[ours] / p[ref]);
    }
    std::filesystem::remove_all(Folder());
    return 0;
}
