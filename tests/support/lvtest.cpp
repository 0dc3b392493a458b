/*
 * Lets tests use the program in two ways: inside the test process, on an offscreen platform with a
 * set clock and screen size, or as a real child process whose exit code is collected. In-process,
 * StartPlatform has to come before Instance and CreateSaverWindow, and StopPlatform ends it.
 * RunLumivar and StartLumivar share Spawn; the first waits by itself, while the second's caller
 * passes the process id to WaitLumivar. Scripts and captured output go into folders from
 * MakeTempDir, which are removed when the test process exits.
 */
#include "support/lvtest.h"

#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "internal.h"
#include "shell/shell.h"

namespace lvtest {

namespace fs = std::filesystem;

namespace {

// The folders a process made, removed when it ends.
struct TempDirs {
    std::vector<fs::path> made;
    ~TempDirs() {
        // Errors are dropped because this destructor runs at process exit, where an exception
        // would end the program abnormally.
        std::error_code ignored;
        for (const fs::path& p : made) fs::remove_all(p, ignored);
    }
};
TempDirs g_tempDirs;

}  // namespace

std::string MakeTempDir() {
    static std::atomic<int> counter{0};
    const char* base = std::getenv("TEST_TMPDIR");
    fs::path root = base ? fs::path(base) : fs::temp_directory_path();
    // The process id keeps parallel test processes apart, the counter the folders within one.
    fs::path dir = root / ("lumivar-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // An ended process with the same id may have left a folder of this name, and the result must
    // be empty.
    fs::remove_all(dir);
    fs::create_directories(dir);
    g_tempDirs.made.push_back(dir);
    return dir.string();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string TestFont() { return LUMIVAR_TEST_FONT; }

void StartPlatform(const PlatformOptions& options) {
    lv::host::Settings s;
    s.fontFile = options.fontFile;
    s.backend = "offscreen";
    s.width = options.width;
    s.height = options.height;
    s.screenSet = true;
    s.truecolor = options.truecolor;
    s.ticksSet = true;
    s.startTicks = options.ticks;
    s.timeSet = true;
    s.calendarTime = options.time;
    s.stepRate = options.stepRate;
    s.timeLimitMs = options.timeLimitMs;
    std::string windir = options.windowsDir.empty() ? MakeTempDir() : options.windowsDir;
    // The final 1 replaces the directory that an earlier start left in the environment.
    setenv("LUMIVAR_WINDIR", windir.c_str(), 1);
    if (!options.script.empty()) {
        s.script = MakeTempDir() + "/script";
        WriteFile(s.script, options.script);
    }
    std::string error;
    if (!lv::platform::Startup(s, lv::host::CreateOffscreenBackend(s), &error))
        throw std::runtime_error("platform start-up failed: " + error);
}

void StopPlatform() { lv::platform::Shutdown(); }

HINSTANCE Instance() { return lv::platform::P().instance; }

HWND CreateSaverWindow() {
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS | CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = SCREENSAVERPROC;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = szAppName;
    RegisterClass(&wc);
    HWND hwnd = fConfigure ? CreateWindow(szAppName, 0, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                          CW_USEDEFAULT, 0, 0, 0, 0)
                           : CreateWindow(szAppName, 0, WS_POPUP, 0, 0, cxScreen, cyScreen, 0, 0, 0, 0);
    ShowWindow(hwnd, SW_SHOW);
    // Sends the paint at once, so the window is painted on return without a message loop.
    UpdateWindow(hwnd);
    return hwnd;
}

namespace {

// Starts the binary in a child process with the extra environment, its output
// sent to files when paths are given.
pid_t Spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
            const std::string& outPath, const std::string& errPath) {
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        setenv("LUMIVAR_BACKEND", "offscreen", 1);
        setenv("LUMIVAR_FONT", LUMIVAR_TEST_FONT, 1);
        // Applied after the two defaults, so a caller can override or unset them too.
        for (const auto& [k, v] : env) {
            if (v.empty())
                unsetenv(k.c_str());
            else
                setenv(k.c_str(), v.c_str(), 1);
        }
        // Only outPath is tested, so both paths are given or neither. A failing child leaves
        // through _exit, which skips the destructor of g_tempDirs; that would delete the parent's
        // folders.
        if (!outPath.empty() && (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr)))
            _exit(127);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(LUMIVAR_BINARY));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(LUMIVAR_BINARY, argv.data());
        _exit(127);
    }
    return pid;
}

}  // namespace

RunResult RunLumivar(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    std::string dir = MakeTempDir();
    std::string outPath = dir + "/stdout", errPath = dir + "/stderr";
    pid_t pid = Spawn(args, env, outPath, errPath);
    int status = 0;
    struct rusage usage {};
    // Reports the usage of this one child, not a total over all children.
    wait4(pid, &status, 0, &usage);
    RunResult r;
    r.maxRssKb = usage.ru_maxrss;
    // A child killed by signal 9 gives 128 + 9 = 137.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    return r;
}

pid_t StartLumivar(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    return Spawn(args, env, "", "");
}

bool DisplayReachable() {
    const char* d = std::getenv("DISPLAY");
    return d && *d && std::system("xdpyinfo >/dev/null 2>&1") == 0;
}

int WaitLumivar(pid_t pid, int timeoutMs) {
    int status = 0;
    // Polls in steps of 10 ms: with a limit of 25 it looks at 0, 10, 20 and 30 and then kills.
    for (int waited = 0;; waited += 10) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0) return -1;
        if (waited >= timeoutMs) break;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    // Collects the killed child, which would otherwise stay behind as a zombie.
    waitpid(pid, &status, 0);
    return -1;
}

bool ReadPicture(const std::string& path, Picture* picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    picture->width = int(image.width);
    picture->height = int(image.height);
    // Three bytes a pixel: 640x480 takes 921,600 bytes.
    picture->rgb.assign(PNG_IMAGE_SIZE(image), 0);
    // A row stride of 0 means tightly packed rows, top row first, as Picture::At expects.
    if (!png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace lvtest
