// The real program on the SDL backend under an X server (Xvfb in CI): what it shows,
// in which window, and how input and signals end it. Skipped when no X display can
// be reached. The tests share the one display, so each holds a lock while it runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "settings/password.h"
#include "support/lvtest.h"

// Xlib last: its macros clash with names in the headers above.
#include <X11/Xlib.h>
#undef None
#undef Bool
#undef Status

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

bool DisplayReachable() {
    const char* d = std::getenv("DISPLAY");
    return d && *d && std::system("xdpyinfo >/dev/null 2>&1") == 0;
}

// A picture of a window (the root window: the whole screen) as the X server shows it.
lvtest::Picture Screenshot(const std::string& window = "-root") {
    std::string path = lvtest::MakeTempDir() + "/shot.png";
    lvtest::Picture p;
    if (std::system(("xwd -silent " + window + " | convert xwd:- png:" + path).c_str()) == 0)
        lvtest::ReadPicture(path, &p);
    return p;
}

// The root window's colour while the tests run, which the saver never draws: where it
// shows, the saver does not cover the screen.
constexpr uint32_t kBackground = 0x204060;

struct Census {
    long black = 0, background = 0, total = 0;
    int minX = 1 << 30, maxX = -1;  // columns holding a drawn pixel (neither black nor background)
    long Drawn() const { return total - black - background; }
};

Census Count(const lvtest::Picture& p) {
    Census c;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            ++c.total;
            uint32_t v = p.At(x, y);
            if (v == 0) {
                ++c.black;
            } else if (v == kBackground) {
                ++c.background;
            } else {
                c.minX = std::min(c.minX, x);
                c.maxX = std::max(c.maxX, x);
            }
        }
    return c;
}

// The saver's picture fills the whole area looked at, and something of the scene is drawn.
bool SceneShown(const Census& c) { return c.total > 0 && c.background == 0 && c.Drawn() > 0; }

// Polls until a condition holds or the time is up; true when it held.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto end = Clock::now() + limit;
    do {
        if (done()) return true;
        std::this_thread::sleep_for(50ms);
    } while (Clock::now() < end);
    return done();
}

class SdlScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!DisplayReachable()) GTEST_SKIP() << "no X display reachable (set DISPLAY, e.g. under Xvfb)";
        lock_ = open("/tmp/lumivar-x-display-tests.lock", O_CREAT | O_RDWR, 0666);
        ASSERT_GE(lock_, 0);
        ASSERT_EQ(flock(lock_, LOCK_EX), 0);
        std::system("xdotool mousemove 960 540");
        // A plain root of a known colour, which also wipes what an earlier run drew on it.
        ASSERT_EQ(std::system("xsetroot -solid '#204060'"), 0) << "xsetroot (x11-xserver-utils) is needed";
        env_ = {{"LUMIVAR_BACKEND", "sdl"}, {"LUMIVAR_WINDIR", lvtest::MakeTempDir()}};
        // Under LeakSanitizer, what system libraries keep until exit is not the program's leak.
        if (!std::getenv("LSAN_OPTIONS"))
            env_["LSAN_OPTIONS"] = std::string("suppressions=") + LUMIVAR_SOURCE_DIR + "/tools/lsan-suppressions.txt";
    }
    void TearDown() override {
        if (pid_ > 0) lvtest::WaitLumivar(pid_, 0);  // kills a saver that a failed test left running
        if (lock_ >= 0) close(lock_);
    }

    void Start(const std::vector<std::string>& args = {}) { pid_ = lvtest::StartLumivar(args, env_); }
    int Wait(int timeoutMs = 10000) {
        int code = lvtest::WaitLumivar(pid_, timeoutMs);
        pid_ = -1;
        return code;
    }
    bool StillRunning() { return pid_ > 0 && kill(pid_, 0) == 0 && Shell("ps -o stat= -p " + std::to_string(pid_))[0] != 'Z'; }
    // Waits until the saver's own window is mapped.
    bool WindowUp() {
        return WaitFor([] { return !Shell("xdotool search --onlyvisible --name '^Lumivar$' 2>/dev/null").empty(); },
                       10s);
    }

    std::map<std::string, std::string> env_;
    pid_t pid_ = -1;
    int lock_ = -1;
};

TEST_F(SdlScreen, RunModeCoversTheScreenAndDrawsTheScene) {
    Start();
    auto start = Clock::now();
    ASSERT_TRUE(WaitFor([] { return SceneShown(Count(Screenshot())); }, 10s)) << "no scene on the screen";
    RecordProperty("ms_to_first_scene",
                   int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()));
    Census c = Count(Screenshot());
    EXPECT_EQ(c.total, long(std::stol(Shell("xdpyinfo | awk '/dimensions:/ {split($2, d, \"x\"); print d[1]*d[2]}'"))));
    kill(pid_, SIGTERM);
    EXPECT_EQ(Wait(), 0);
}

TEST_F(SdlScreen, PeriodSizeFillsTheScreenBetweenBlackBars) {
    env_["LUMIVAR_SCREEN"] = "640x480";
    Start();
    lvtest::Picture shot;
    // Wait for the scene, then let the sprite travel so it has touched several places.
    ASSERT_TRUE(WaitFor([&] { return SceneShown(Count(shot = Screenshot())); }, 10s));
    std::this_thread::sleep_for(1500ms);
    shot = Screenshot();
    Census c = Count(shot);
    ASSERT_TRUE(SceneShown(c));
    // 640x480 at its own aspect ratio, as high as the screen and centred: bars at either side.
    int viewWidth = shot.height * 640 / 480;
    int left = (shot.width - viewWidth) / 2;
    EXPECT_GE(c.minX, left);
    EXPECT_LT(c.maxX, left + viewWidth);
    kill(pid_, SIGTERM);
    EXPECT_EQ(Wait(), 0);
}

TEST_F(SdlScreen, InputOrASignalEndsRunModeWithExitCodeZero) {
    struct Case {
        const char* what;
        std::function<void(pid_t)> act;
    } cases[] = {
        {"mouse move", [](pid_t) { std::system("xdotool mousemove_relative 3 2"); }},
        {"key", [](pid_t) { std::system("xdotool key a"); }},
        {"mouse button", [](pid_t) { std::system("xdotool click 1"); }},
        {"SIGTERM", [](pid_t pid) { kill(pid, SIGTERM); }},
        {"SIGINT", [](pid_t pid) { kill(pid, SIGINT); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::system("xdotool mousemove 960 540");
        Start();
        ASSERT_TRUE(WindowUp());
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(StillRunning()) << "ended before any input";
        c.act(pid_);
        EXPECT_EQ(Wait(), 0);
        // The window is gone and the screen is the X server's again.
        EXPECT_TRUE(Shell("xdotool search --onlyvisible --name '^Lumivar$' 2>/dev/null").empty());
    }
}

// Configure mode: an ordinary window with the Setup dialog, whose Change
// Password dialog is typed into with the X server's own keyboard; a signal
// inside a dialog ends the run at once with 0 and writes nothing.
TEST_F(SdlScreen, ConfigureModeSetsThePasswordInAnOrdinaryWindow) {
    const std::string dir = env_["LUMIVAR_WINDIR"];
    Start({"/c"});
    ASSERT_TRUE(WindowUp());
    const std::string id = Shell("xdotool search --onlyvisible --name '^Lumivar$' 2>/dev/null | head -1");
    // The dialog's grey face shows in the window.
    auto dialogShown = [&] {
        lvtest::Picture shot = Screenshot("-id " + id);
        long grey = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) grey += shot.At(x, y) == 0xC0C0C0;
        return grey > 5000;
    };
    ASSERT_TRUE(WaitFor(dialogShown, 10s)) << "no dialog in window " << id;
    // Password Protected, then Set Password...; the new password twice; then Setup's OK.
    std::system(("xdotool windowfocus --sync " + id + " key alt+p").c_str());
    std::system("xdotool key alt+s");
    std::this_thread::sleep_for(300ms);
    std::system("xdotool type --delay 30 Secret");
    std::system("xdotool key Tab type --delay 30 Secret");
    std::system("xdotool key Return");
    std::this_thread::sleep_for(300ms);
    std::system("xdotool key Return");
    EXPECT_EQ(Wait(), 0);
    EXPECT_NE(lvtest::ReadFile(dir + "/control.ini").find("PWProtected=1"), std::string::npos);
    char stored[20] = "Secret";
    EncodePassword(stored);
    EXPECT_NE(lvtest::ReadFile(dir + "/control.ini").find(std::string("Password=") + stored), std::string::npos)
        << lvtest::ReadFile(dir + "/control.ini");

    env_["LUMIVAR_WINDIR"] = lvtest::MakeTempDir();
    Start({"/c"});
    ASSERT_TRUE(WindowUp());
    std::this_thread::sleep_for(300ms);
    std::system("xdotool type --delay 30 abc");
    kill(pid_, SIGTERM);
    EXPECT_EQ(Wait(), 0);
    EXPECT_FALSE(std::filesystem::exists(env_["LUMIVAR_WINDIR"] + "/control.ini"));
}

TEST_F(SdlScreen, WindowIdDrawsIntoThatWindowAndLeavesInputToItsOwner) {
    // A window made by another program; its drawable leaf is the child that fills it.
    pid_t logo = fork();
    if (logo == 0) {
        execlp("xlogo", "xlogo", "-geometry", "320x240+40+40", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string leaf;
    ASSERT_TRUE(WaitFor(
        [&] {
            std::string top = Shell("xdotool search --onlyvisible --class xlogo 2>/dev/null | head -1");
            if (top.empty()) return false;
            leaf = Shell("xwininfo -children -id " + top + " | awk '/^ +0x/ {print $1; exit}'");
            return !leaf.empty();
        },
        10s));
    Start({"-window-id", std::to_string(std::stoul(leaf, nullptr, 16))});
    bool shown = WaitFor([&] { return SceneShown(Count(Screenshot("-id " + leaf))); }, 10s);
    EXPECT_TRUE(shown) << "no scene in window " << leaf;
    lvtest::Picture inside = Screenshot("-id " + leaf);
    EXPECT_EQ(inside.width, 320);
    EXPECT_EQ(inside.height, 240);
    // Input belongs to the window's owner: a move and a key end nothing.
    std::system("xdotool mousemove 100 100 key a");
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(StillRunning());
    kill(pid_, SIGTERM);
    EXPECT_EQ(Wait(), 0);
    kill(logo, SIGTERM);
    lvtest::WaitLumivar(logo, 5000);
}

TEST_F(SdlScreen, RootDrawsOnTheRootWindowInEitherSpelling) {
    for (const char* word : {"-root", "--root"}) {
        SCOPED_TRACE(word);
        Start({word});
        EXPECT_TRUE(WaitFor([] { return SceneShown(Count(Screenshot())); }, 10s));
        // No window of its own.
        EXPECT_TRUE(Shell("xdotool search --onlyvisible --name '^Lumivar$' 2>/dev/null").empty());
        kill(pid_, SIGTERM);
        EXPECT_EQ(Wait(), 0);
    }
}

// The saver on an X server of its own, which a test may kill.
class PrivateServer {
public:
    PrivateServer() {
        for (int n = 140; n < 160 && pid_ < 0; ++n) {
            // A display that answers belongs to someone else; a socket left behind
            // by a server that is gone does not stop a new one.
            if (std::system(("xdpyinfo -display :" + std::to_string(n) + " >/dev/null 2>&1").c_str()) == 0) continue;
            pid_t pid = fork();
            if (pid == 0) {
                execlp("Xvfb", "Xvfb", (":" + std::to_string(n)).c_str(), "-screen", "0", "640x480x24", "-nolisten",
                       "tcp", static_cast<char*>(nullptr));
                _exit(127);
            }
            display_ = ":" + std::to_string(n);
            if (WaitFor([&] { return std::system(("xdpyinfo -display " + display_ + " >/dev/null 2>&1").c_str()) == 0; },
                        10s))
                pid_ = pid;
            else
                lvtest::WaitLumivar(pid, 0);
        }
    }
    ~PrivateServer() {
        if (pid_ > 0) lvtest::WaitLumivar(pid_, 0);
    }
    bool Up() const { return pid_ > 0; }
    const std::string& Display() const { return display_; }
    void Kill() {
        kill(pid_, SIGKILL);
        lvtest::WaitLumivar(pid_, 5000);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Runs a saver and measures how long it takes to end after something is done to its display.
struct Ending {
    int code = -1;
    int ms = -1;
    std::string err;
};

TEST(SdlDisplayLoss, AKilledServerEndsTheSaverAtOnce) {
    if (std::system("command -v Xvfb >/dev/null") != 0) GTEST_SKIP() << "no Xvfb";
    PrivateServer server;
    ASSERT_TRUE(server.Up());
    std::string errPath = lvtest::MakeTempDir() + "/err";
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        setenv("DISPLAY", server.Display().c_str(), 1);
        setenv("LUMIVAR_BACKEND", "sdl", 1);
        setenv("LUMIVAR_WINDIR", lvtest::MakeTempDir().c_str(), 1);
        execl(LUMIVAR_BINARY, LUMIVAR_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(1500ms);
    ASSERT_EQ(kill(pid, 0), 0) << "the saver ended before the server went";
    server.Kill();
    auto killed = Clock::now();
    int code = lvtest::WaitLumivar(pid, 5000);
    int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed).count());
    RecordProperty("ms_to_end_after_server_killed", ms);
    EXPECT_EQ(code, 4);
    EXPECT_LT(ms, 1000);
    std::string err = lvtest::ReadFile(errPath);
    EXPECT_NE(err.find("connection to the X display was lost"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(SdlScreen, ASaverWhoseWindowOrConnectionIsKilledEndsAtOnce) {
    for (const char* tool : {"xdotool windowkill", "xkill -id"}) {
        SCOPED_TRACE(tool);
        std::system("xdotool mousemove 960 540");
        Start();
        ASSERT_TRUE(WindowUp());
        std::string id = Shell("xdotool search --onlyvisible --name '^Lumivar$' 2>/dev/null | head -1");
        ASSERT_FALSE(id.empty());
        auto killed = Clock::now();
        std::system((std::string(tool) + " " + id + " >/dev/null 2>&1").c_str());
        EXPECT_EQ(Wait(3000), 4);
        int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed).count());
        EXPECT_LT(ms, 1000);
    }
}

TEST_F(SdlScreen, AWindowIdWindowDestroyedDuringTheRunEndsTheSaver) {
    // A window of this test's own, destroyed under the saver as a daemon may do.
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 40, 40, 320, 240, 0, 0, 0);
    XMapWindow(d, w);
    XSync(d, 0);
    Start({"-window-id", std::to_string(w)});
    const std::string id = "-id " + std::to_string(w);
    ASSERT_TRUE(WaitFor([&] { return SceneShown(Count(Screenshot(id))); }, 10s));
    auto gone = Clock::now();
    XDestroyWindow(d, w);
    XSync(d, 0);
    EXPECT_EQ(Wait(3000), 4);
    int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - gone).count());
    EXPECT_LT(ms, 1000);
    XCloseDisplay(d);
}

TEST_F(SdlScreen, ABogusWindowIdIsRefusedWithTheProjectsOwnMessage) {
    auto start = Clock::now();
    auto r = lvtest::RunLumivar({"-window-id", "0x7ffffe"}, env_);
    int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_LT(ms, 1000);
    EXPECT_NE(r.err.find("cannot draw into window 0x7ffffe: there is no such window"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// A protected saver whose prompt is open when another window takes the X focus:
// what is typed then opens no second prompt, and one Escape leaves no prompt.
TEST_F(SdlScreen, APromptStaysTheOnlyOneWhenAnotherWindowTakesTheFocus) {
    // A window of this test's own, under the saver once it covers the screen.
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 1700, 900, 100, 100, 0, 0, 0);
    XMapWindow(d, other);
    XSync(d, 0);
    lvtest::WriteFile(env_["LUMIVAR_WINDIR"] + "/control.ini", "[ScreenSaver.Lumivar]\r\nPWProtected=1\r\n");
    Start();
    ASSERT_TRUE(WindowUp());
    const std::string saver = Shell("xdotool search --onlyvisible --name '^Lumivar$' 2>/dev/null | head -1");
    ASSERT_TRUE(WaitFor([] { return SceneShown(Count(Screenshot())); }, 10s));
    // The dialog's grey face on the screen: the prompt shows.
    auto promptShown = [] {
        lvtest::Picture shot = Screenshot();
        long grey = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) grey += shot.At(x, y) == 0xC0C0C0;
        return grey > 5000;
    };
    std::system("xdotool key a");
    ASSERT_TRUE(WaitFor(promptShown, 10s)) << "no prompt";

    // The keys are sent to the saver's window whoever has the focus, as they reach a
    // saver that holds the keyboard.
    std::system(("xdotool windowfocus " + std::to_string(other) + " 2>/dev/null").c_str());
    std::system(("xdotool type --window " + saver + " --delay 30 abcdefghi").c_str());
    std::system(("xdotool key --window " + saver + " Escape").c_str());
    EXPECT_TRUE(WaitFor([&] { return !promptShown(); }, 10s)) << "a prompt is still open after Escape";
    EXPECT_TRUE(StillRunning());
    kill(pid_, SIGTERM);
    EXPECT_EQ(Wait(), 0);
    XDestroyWindow(d, other);
    XCloseDisplay(d);
}

TEST(SdlScreenOpen, AnUnreachableDisplayFailsWithAReason) {
    auto r = lvtest::RunLumivar({}, {{"LUMIVAR_BACKEND", "sdl"}, {"DISPLAY", ":8731"}, {"WAYLAND_DISPLAY", ""},
                                     {"LUMIVAR_WINDIR", lvtest::MakeTempDir()}});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("offscreen"), std::string::npos) << r.err;
}

}  // namespace
