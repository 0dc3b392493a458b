// What the scene tool's tests share: the platform up offscreen as the tool
// brings it up, a private folder, PNG pictures written with libpng, and runs of
// the lumivar-scene binary.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/lvtest.h"
#include "tool.h"

namespace scenetest {

// Writes a width x height RGB PNG whose pixels come from colour(x, y) (0x00RRGGBB).
inline void WritePng(const std::string& path, int width, int height, const std::function<uint32_t(int, int)>& colour) {
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t c = colour(x, y);
            uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
            p[0] = uint8_t(c >> 16);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c);
        }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) << path;
}

struct ToolRun {
    int exitCode = -1;
    std::string out, err;
    long maxRssKb = 0;       // the run's peak resident memory
    bool timedOut = false;   // stopped by the guard below
};

// Limits for a run: its address space and file size (RLIMIT_AS and
// RLIMIT_FSIZE, 0: none), and a guard that kills a run that never ends, so
// that a fault shows as a failure rather than a hung test.
struct RunLimits {
    uint64_t addressSpace = 0;
    uint64_t fileSize = 0;
    int guardSeconds = 120;
};

// Runs a binary with the arguments, extra environment variables and limits.
inline ToolRun RunBinary(const char* binary, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {}, const RunLimits& limits = {}) {
    std::string dir = lvtest::MakeTempDir();
    std::string outPath = dir + "/out", errPath = dir + "/err";
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr)) _exit(127);
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        if (env.count("LUMIVAR_BACKEND") == 0) setenv("LUMIVAR_BACKEND", "offscreen", 1);
        if (limits.addressSpace) {
            struct rlimit rl {limits.addressSpace, limits.addressSpace};
            setrlimit(RLIMIT_AS, &rl);
        }
        if (limits.fileSize) {
            struct rlimit rl {limits.fileSize, limits.fileSize};
            setrlimit(RLIMIT_FSIZE, &rl);
        }
        std::vector<char*> argv{const_cast<char*>(binary)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary, argv.data());
        _exit(127);
    }
    ToolRun r;
    int status = 0;
    struct rusage usage {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.guardSeconds);
    for (;;) {
        pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            r.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.maxRssKb = usage.ru_maxrss;
    r.out = lvtest::ReadFile(outPath);
    r.err = lvtest::ReadFile(errPath);
    return r;
}

// Runs a binary on a terminal of its own (a pseudo-terminal for its standard
// input, output and error), as a user at a terminal would; out holds all it
// wrote there, the terminal's line endings ("\r\n") included.
inline ToolRun RunOnTerminal(const char* binary, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env = {}) {
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        if (env.count("LUMIVAR_BACKEND") == 0) setenv("LUMIVAR_BACKEND", "offscreen", 1);
        std::vector<char*> argv{const_cast<char*>(binary)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary, argv.data());
        _exit(127);
    }
    ToolRun r;
    if (pid < 0) return r;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) r.out.append(buffer, size_t(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;  // the terminal closed with the program's end (EIO)
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

// Runs the lumivar-scene binary with the arguments.
inline ToolRun RunScene(const std::vector<std::string>& args, const RunLimits& limits = {}) {
    return RunBinary(LUMIVAR_SCENE_BINARY, args, {}, limits);
}

// True when this build runs under AddressSanitizer, which needs more address
// space than any cap a test would set.
constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// The platform up as `show` brings it up, and a private folder.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(scenetool::StartOffscreenPlatform(&error)) << error;
        dir_ = lvtest::MakeTempDir();
    }
    void TearDown() override { scenetool::StopOffscreenPlatform(); }
    std::string Put(const std::string& name, const std::string& bytes) {
        std::string path = dir_ + "/" + name;
        lvtest::WriteFile(path, bytes);
        return path;
    }
    std::string dir_;
};

}  // namespace scenetest
