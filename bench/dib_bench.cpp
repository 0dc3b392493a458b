// The still image from disk to screen: a 4096 x 4096 8-bit bitmap file read into
// a packed DIB, its palette made, and its top-left part painted on a 1920 x 1080
// palette screen (offscreen platform). Beside it, in the same run, the peer:
// SDL's own SDL_LoadBMP of the same file and SDL_BlitSurface to an 8-bit surface
// of the same size; and the limit: a bare read of the file's bytes into a
// buffer used before, and into memory obtained for it. The ratios to each,
// from CPU time, are printed at the end.
// Then the same for a picture in direct colour: a 1920 x 1080 24-bit photo-like
// bitmap file read, a palette fitted to its pixels and the picture diffused
// onto it on the palette screen, beside SDL loading the same file and
// blitting it to the 8-bit surface.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "image/bmp_builder.h"
#include "image/dib.h"
#include "image/picture_builder.h"
#include "internal.h"
#include "kernel/memory_heaps.h"
#include "support/lvtest.h"
#include "shell/shell.h"
#include "winapi.h"

namespace {

constexpr int kImageSize = 4096;
constexpr int kScreenW = 1920;
constexpr int kScreenH = 1080;

std::string g_hostPath;  // the bitmap file
std::string g_dosPath;   // the same, as the saver names it
std::string g_directHostPath;  // the 24-bit picture
std::string g_directDosPath;

// Writes the 8-bit test image: a 256-colour table and a pattern of diagonal bands.
bool WriteTestImage(const std::string& path) {
    bmptest::Image im = bmptest::MakeImage(kImageSize, kImageSize, 8);
    for (uint32_t i = 0; i < 256; ++i) im.colors.push_back(((255 - i) << 16) | (((i * 3) & 0xFF) << 8) | i);
    for (int y = 0; y < kImageSize; ++y)
        for (int x = 0; x < kImageSize; ++x) im.At(x, y) = uint32_t(((x + y) / 16 + (x ^ y)) & 0xFF);
    std::string bytes = bmptest::BmpFile(im);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(f);
}

void BM_Lumivar_ReadPaletteAndPaint(benchmark::State& state) {
    for (auto _ : state) {
        HGLOBAL hMem = ReadDibFileByName(g_dosPath.c_str());
        if (!hMem) {
            state.SkipWithError("ReadDibFileByName failed");
            break;
        }
        HPALETTE hPal = CreatePaletteFromDib(hMem, 0);
        HDC hdc = GetDC(0);
        PaintDib(hdc, hMem, hPal);
        ReleaseDC(0, hdc);
        DeleteObject(hPal);
        GlobalFree(hMem);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(g_hostPath)));
}

// Writes a photo-like picture of the screen's size in 24 bits.
bool WriteDirectImage(const std::string& path) {
    bmptest::Image im = bmptest::MakeImage(kScreenW, kScreenH, 24);
    im.pixels = picturetest::PhotoPicture(kScreenW, kScreenH);
    std::string bytes = bmptest::BmpFile(im);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(f);
}

// The still image in direct colour as the saver shows it: read, the palette
// fitted to it, and painted with error diffusion (PaintDib sets HALFTONE).
void BM_Lumivar_Direct24_ReadFitAndPaint(benchmark::State& state) {
    for (auto _ : state) {
        HGLOBAL hMem = ReadDibFileByName(g_directDosPath.c_str());
        if (!hMem) {
            state.SkipWithError("ReadDibFileByName failed");
            break;
        }
        HPALETTE hPal = CreateHalftonePaletteFromDib(hMem);
        HDC hdc = GetDC(0);
        PaintDib(hdc, hMem, hPal);
        ReleaseDC(0, hdc);
        DeleteObject(hPal);
        GlobalFree(hMem);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(g_directHostPath)));
}

void SdlLoadBmpAndBlit(benchmark::State& state, const std::string* path) {
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 8, SDL_PIXELFORMAT_INDEX8);
    // A screen palette other than the image's, so that the blit maps colours as the
    // palette screen does.
    SDL_Color colors[256];
    for (int i = 0; i < 256; ++i) colors[i] = SDL_Color{Uint8(255 - i), Uint8(i), Uint8((i * 7) & 0xFF), 255};
    SDL_SetPaletteColors(screen->format->palette, colors, 0, 256);
    for (auto _ : state) {
        SDL_Surface* image = SDL_LoadBMP(path->c_str());
        if (!image) {
            state.SkipWithError(SDL_GetError());
            break;
        }
        SDL_BlitSurface(image, nullptr, screen, nullptr);
        SDL_FreeSurface(image);
    }
    SDL_FreeSurface(screen);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(*path)));
}

void BM_Sdl_LoadBmpAndBlit(benchmark::State& state) { SdlLoadBmpAndBlit(state, &g_hostPath); }
void BM_Sdl_Direct24_LoadBmpAndBlit(benchmark::State& state) { SdlLoadBmpAndBlit(state, &g_directHostPath); }

void BM_Limit_ReadFileBytes(benchmark::State& state) {
    std::vector<char> buffer(std::filesystem::file_size(g_hostPath));
    for (auto _ : state) {
        int fd = open(g_hostPath.c_str(), O_RDONLY);
        size_t done = 0;
        while (done < buffer.size()) {
            ssize_t n = read(fd, buffer.data() + done, buffer.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}

// The same read into memory obtained for it, as any loader that keeps the
// file must, and as the platform's heap obtains a block this large (huge
// pages, zeroed by the kernel on first touch). The read above reuses one
// buffer whose pages are already there, and is the lower limit.
void BM_Limit_ReadFileIntoNewMemory(benchmark::State& state) {
    const size_t size = std::filesystem::file_size(g_hostPath);
    for (auto _ : state) {
        size_t length = 0;
        uint8_t* buffer = lv::platform::MapZeroBytes(size, &length);
        if (!buffer) {
            state.SkipWithError("no memory");
            break;
        }
        int fd = open(g_hostPath.c_str(), O_RDONLY);
        size_t done = 0;
        while (done < size) {
            ssize_t n = read(fd, buffer + done, size - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        close(fd);
        benchmark::DoNotOptimize(buffer);
        munmap(buffer, length);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// Prints as usual and keeps each benchmark's CPU time per iteration for the
// ratios: on a shared machine wall time counts the waits for a core too.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) times[r.run_name.function_name] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    char dir[] = "/tmp/lumivar-dib-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    g_hostPath = std::string(dir) + "/big.bmp";
    g_dosPath = "Z:" + g_hostPath;
    for (char& c : g_dosPath)
        if (c == '/') c = '\\';
    g_directHostPath = std::string(dir) + "/photo24.bmp";
    g_directDosPath = "Z:" + g_directHostPath;
    for (char& c : g_directDosPath)
        if (c == '/') c = '\\';
    if (!WriteTestImage(g_hostPath) || !WriteDirectImage(g_directHostPath)) {
        std::fprintf(stderr, "cannot write %s\n", g_hostPath.c_str());
        return 1;
    }

    lvtest::StartPlatform({kScreenW, kScreenH, false, 0, 1000, dir, UINT32_MAX});
    cxScreen = kScreenW;
    cyScreen = kScreenH;

    // The measured path must really paint: the image's top-left pixel is not black.
    {
        HGLOBAL hMem = ReadDibFileByName(g_dosPath.c_str());
        HPALETTE hPal = CreatePaletteFromDib(hMem, 0);
        HDC hdc = GetDC(0);
        PaintDib(hdc, hMem, hPal);
        COLORREF topLeft = GetPixel(hdc, 0, 0);
        ReleaseDC(0, hdc);
        if (hPal) DeleteObject(hPal);
        if (hMem) GlobalFree(hMem);
        if (topLeft == 0) {
            std::fprintf(stderr, "the still image did not reach the screen\n");
            return 1;
        }
    }

    benchmark::RegisterBenchmark("Lumivar_ReadPaletteAndPaint", BM_Lumivar_ReadPaletteAndPaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Sdl_LoadBmpAndBlit", BM_Sdl_LoadBmpAndBlit)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Limit_ReadFileBytes", BM_Limit_ReadFileBytes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Limit_ReadFileIntoNewMemory", BM_Limit_ReadFileIntoNewMemory)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Lumivar_Direct24_ReadFitAndPaint", BM_Lumivar_Direct24_ReadFitAndPaint)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Sdl_Direct24_LoadBmpAndBlit", BM_Sdl_Direct24_LoadBmpAndBlit)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& t = reporter.times;
    if (t.count("Lumivar_ReadPaletteAndPaint")) {
        double ours = t["Lumivar_ReadPaletteAndPaint"];
        if (t.count("Sdl_LoadBmpAndBlit"))
            std::printf("lumivar / SDL load+blit: %.2f\n", ours / t["Sdl_LoadBmpAndBlit"]);
        if (t.count("Limit_ReadFileBytes"))
            std::printf("lumivar / bare read:     %.2f\n", ours / t["Limit_ReadFileBytes"]);
        if (t.count("Limit_ReadFileIntoNewMemory"))
            std::printf("lumivar / read into new memory: %.2f\n", ours / t["Limit_ReadFileIntoNewMemory"]);
    }
    if (t.count("Lumivar_Direct24_ReadFitAndPaint") && t.count("Sdl_Direct24_LoadBmpAndBlit"))
        std::printf("24-bit: lumivar (fit + diffuse) / SDL load+blit: %.2f\n",
                    t["Lumivar_Direct24_ReadFitAndPaint"] / t["Sdl_Direct24_LoadBmpAndBlit"]);

    lvtest::StopPlatform();
    std::filesystem::remove_all(dir);
    return 0;
}
