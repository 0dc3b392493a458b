// lumivar-scene's time and peak memory, each run as the whole program: a
// 4000x3000 camera JPEG made into a scene and a still image, an 8192x8192 PNG
// (the largest square picture read) at the default sizes and at the largest
// still image, and the inputs that must cost nothing: /dev/zero and a 1 GB
// sparse file beginning "BM". Each reports the run's wall time and its peak
// resident memory (peak_rss_MB).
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
#include <string>
#include <vector>

namespace {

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

// Runs lumivar-scene to its end: its wall time, and its peak memory.
void Run(benchmark::State& state, const std::vector<std::string>& args) {
    long peakKb = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::vector<char*> argv{const_cast<char*>(LUMIVAR_SCENE_BINARY)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(LUMIVAR_SCENE_BINARY, argv.data());
            _exit(127);
        }
        int status = 0;
        struct rusage usage {};
        wait4(pid, &status, 0, &usage);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        peakKb = std::max(peakKb, long(usage.ru_maxrss));
        state.counters["exit_code"] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    state.counters["peak_rss_MB"] = double(peakKb) / 1024.0;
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
    Run(state, {"still", Folder() + "/huge.bmp", "--image", Picture("big.png", 8192, 8192, ""), "--fit", "8192x8192",
                "--quiet"});
}
void BM_ShowDevZero(benchmark::State& state) { Run(state, {"show", "/dev/zero"}); }
void BM_MakeFromSparseBm(benchmark::State& state) {
    Run(state, {"make", Folder() + "/sparse.lmv", "--image", SparseBm(), "--quiet"});
}
void BM_ShowSparseBm(benchmark::State& state) { Run(state, {"show", SparseBm()}); }

#define TOOL_BENCH(f) BENCHMARK(f)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)
TOOL_BENCH(BM_MakeFromCameraJpeg);
TOOL_BENCH(BM_StillFromCameraJpeg);
TOOL_BENCH(BM_MakeFromLargestPng);
TOOL_BENCH(BM_StillFromLargestPng);
TOOL_BENCH(BM_LargestStillFromLargestPng);
TOOL_BENCH(BM_ShowDevZero);
TOOL_BENCH(BM_MakeFromSparseBm);
TOOL_BENCH(BM_ShowSparseBm);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder());
    return 0;
}
