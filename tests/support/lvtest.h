// Helpers for tests: the platform on the offscreen backend in-process, runs of
// the real binary, and reading the PNG pictures it writes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "winapi.h"

namespace lvtest {

// The font file the tests pin, so that text looks the same on every machine.
std::string TestFont();

struct PlatformOptions {
    int width = 640;
    int height = 480;
    bool truecolor = false;
    uint32_t ticks = 0;
    int64_t time = 1000;
    std::string windowsDir;  // empty: a fresh temporary folder
    uint32_t timeLimitMs = 300000;  // virtual time before the run stops itself
    int stepRate = 0;               // idle steps per virtual second; 0: time moves only as it is read
    std::string fontFile = TestFont();  // the pinned text face
    std::string script;             // the offscreen input script's text (written to a file), if any
};

// Brings the platform up on the offscreen backend in this process; throws
// std::runtime_error when it cannot.
void StartPlatform(const PlatformOptions& options = {});
// Shuts it down again.
void StopPlatform();
// The program's instance handle, as WinMain is given it.
HINSTANCE Instance();

// Registers the saver's window class and creates, shows and paints its window
// as WinMain does: covering the screen in run mode, with default placement in
// configure mode (fConfigure). cxScreen and cyScreen must be set.
HWND CreateSaverWindow();

// A fresh, empty folder under the test temporary directory.
std::string MakeTempDir();
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    long maxRssKb = 0;  // the run's peak resident memory
};

// Runs the lumivar binary with the arguments and extra environment variables
// (LUMIVAR_BACKEND defaults to offscreen); an entry with an empty value unsets it.
RunResult RunLumivar(const std::vector<std::string>& args, const std::map<std::string, std::string>& env);

// Starts the lumivar binary in the background, as RunLumivar does, with its output
// going to this process's; returns its process id.
pid_t StartLumivar(const std::vector<std::string>& args, const std::map<std::string, std::string>& env);
// Waits for a started binary to end: its exit code (128 + signal when killed), or -1
// when it has not ended within timeoutMs, in which case it is killed and reaped.
int WaitLumivar(pid_t pid, int timeoutMs);

// True when DISPLAY names an X server that answers.
bool DisplayReachable();

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes per pixel, top row first
    uint32_t At(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
};

// Reads an 8-bit RGB or RGBA PNG; false when it cannot.
bool ReadPicture(const std::string& path, Picture* picture);

}  // namespace lvtest
