// The real program on the SDL backend under an X server (Xvfb in CI): what it shows,
// in which window, and how input and signals end it. Skipped when no X display can
// be reached. The tests share the one display, so each holds a lock while it runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "image/bmp_builder.h"
#include "settings/password.h"
#include "support/lvtest.h"

#include <gif_lib.h>

// Xlib last: its macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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

// Waits until a window's picture differs from the one given: the program has
// drawn since, so it has also taken the input that came before.
bool PictureChanges(const std::string& which, const lvtest::Picture& before) {
    return WaitFor([&] { return Screenshot(which).rgb != before.rgb; }, 20s);
}

class SdlScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!lvtest::DisplayReachable()) GTEST_SKIP() << "no X display reachable (set DISPLAY, e.g. under Xvfb)";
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
    const lvtest::Picture first = shot;
    ASSERT_TRUE(WaitFor([&] { return (shot = Screenshot()).rgb != first.rgb; }, 10s)) << "the scene does not move";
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
        // Drawing the scene: past its start-up and listening.
        ASSERT_TRUE(WaitFor([] { return SceneShown(Count(Screenshot())); }, 20s));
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
    auto dialogShownIn = [](const std::string& window) {
        lvtest::Picture shot = Screenshot("-id " + window);
        long grey = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) grey += shot.At(x, y) == 0xC0C0C0;
        return grey > 5000;
    };
    auto dialogShown = [&] { return dialogShownIn(id); };
    ASSERT_TRUE(WaitFor(dialogShown, 10s)) << "no dialog in window " << id;
    // Password Protected, then Set Password...; the new password twice; then Setup's OK.
    // Each step waits for the window to show what the one before did.
    lvtest::Picture shot = Screenshot("-id " + id);
    std::system(("xdotool windowfocus --sync " + id + " key alt+p").c_str());
    ASSERT_TRUE(PictureChanges("-id " + id, shot)) << "Password Protected not checked";
    shot = Screenshot("-id " + id);
    std::system("xdotool key alt+s");
    ASSERT_TRUE(PictureChanges("-id " + id, shot)) << "no Change Password dialog";
    std::system("xdotool type --delay 30 Secret");
    std::system("xdotool key Tab type --delay 30 Secret");
    shot = Screenshot("-id " + id);
    std::system("xdotool key Return");
    ASSERT_TRUE(PictureChanges("-id " + id, shot)) << "Change Password did not close";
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
    const std::string id2 = Shell("xdotool search --onlyvisible --name '^Lumivar$' 2>/dev/null | head -1");
    ASSERT_TRUE(WaitFor([&] { return dialogShownIn(id2); }, 20s)) << "no dialog in window " << id2;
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
    // The saver draws on after the input came.
    EXPECT_TRUE(PictureChanges("-id " + leaf, Screenshot("-id " + leaf)));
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
                // -noreset: the probes of the test and of the saver come and go, and
                // each last client to leave would reset the server under the next.
                execlp("Xvfb", "Xvfb", (":" + std::to_string(n)).c_str(), "-screen", "0", "640x480x24", "-nolisten",
                       "tcp", "-noreset", static_cast<char*>(nullptr));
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
    // The saver's window is mapped once its handlers of a lost display are in place
    // (a fixed wait was too short on a loaded machine, where Xlib's own handler
    // then ended the run with 1).
    const bool up = WaitFor(
        [&] {
            return !Shell("DISPLAY=" + server.Display() +
                          " xdotool search --onlyvisible --name '^Lumivar$' 2>/dev/null")
                        .empty();
        },
        10s);
    int status = 0;
    const bool ended = waitpid(pid, &status, WNOHANG) == pid;
    ASSERT_TRUE(up && !ended) << (up ? "" : "no saver window; ")
                              << (ended ? "the saver ended before the server went, status " + std::to_string(status)
                                        : std::string("the saver still runs"))
                              << "; its stderr: " << lvtest::ReadFile(errPath);
    server.Kill();
    auto killed = Clock::now();
    int code = lvtest::WaitLumivar(pid, 30000);
    // How long the end took is a figure to look at, not a condition: a loaded machine may be slow.
    int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed).count());
    RecordProperty("ms_to_end_after_server_killed", ms);
    EXPECT_EQ(code, 4);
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
        EXPECT_EQ(Wait(), 4);
        // How long the end took is a figure to look at, not a condition: a loaded machine may be slow.
        RecordProperty(std::string("ms_to_end_after_") + (tool[1] == 'd' ? "windowkill" : "xkill"),
                       int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed).count()));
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
    EXPECT_EQ(Wait(30000), 4);
    RecordProperty("ms_to_end_after_window_destroyed",
                   int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - gone).count()));
    XCloseDisplay(d);
}

TEST_F(SdlScreen, ABogusWindowIdIsRefusedWithTheProjectsOwnMessage) {
    auto start = Clock::now();
    auto r = lvtest::RunLumivar({"-window-id", "0x7ffffe"}, env_);
    int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    EXPECT_EQ(r.exitCode, 1);
    RecordProperty("ms_to_refuse", ms);
    // The window, why, and on which display; a display was there, so no word of running without one.
    EXPECT_NE(r.err.find("cannot draw into window 0x7ffffe: there is no such window on the X display '" +
                         std::string(std::getenv("DISPLAY")) + "'"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("LUMIVAR_BACKEND"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(SdlScreen, ARecordingThatCannotBeMadeIsRefusedOnAWorkingDisplay) {
    auto r = lvtest::RunLumivar({"--record", "/nonexistent/dir/x.gif"}, env_);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "lumivar: --record: cannot write /nonexistent/dir/x.gif: there is no folder /nonexistent/dir\n");
    EXPECT_TRUE(Shell("xdotool search --onlyvisible --name '^Lumivar$' 2>/dev/null").empty());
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
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot open the X display ':8731': no X server is running there"), std::string::npos)
        << r.err;
    // DISPLAY named a display; running without one is no answer to its failure.
    EXPECT_EQ(r.err.find("offscreen"), std::string::npos) << r.err;
}

// An X server of the test's own at a screen size; Xvfb picks a free display number.
class SizedServer {
public:
    SizedServer(int width, int height, const std::vector<std::string>& extra = {}) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
            const std::string fd = std::to_string(fds[1]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            std::vector<std::string> words = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-br",
                                              "-noreset"};
            words.insert(words.end(), extra.begin(), extra.end());
            if (extra.empty()) words.push_back("-ac");
            std::vector<char*> argv;
            for (std::string& w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (pid > 0 && !number.empty()) {
            pid_ = pid;
            display_ = ":" + number;
        } else if (pid > 0) {
            lvtest::WaitLumivar(pid, 0);
        }
    }
    ~SizedServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            lvtest::WaitLumivar(pid_, 5000);
        }
    }
    bool Up() const { return pid_ > 0; }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

TEST(SdlScreenOpen, AServerThatRefusesTheConnectionIsNamedWithItsReasonOnOneLine) {
    if (std::system("command -v Xvfb >/dev/null && command -v xauth >/dev/null") != 0)
        GTEST_SKIP() << "no Xvfb or xauth";
    // A server that admits only the holders of a cookie, which the saver does not have.
    const std::string cookies = lvtest::MakeTempDir() + "/cookies";
    ASSERT_EQ(std::system(("xauth -q -f " + cookies + " add :0 . 00112233445566778899aabbccddeeff").c_str()), 0);
    SizedServer server(640, 480, {"-auth", cookies});
    ASSERT_TRUE(server.Up());
    auto r = lvtest::RunLumivar({}, {{"LUMIVAR_BACKEND", "sdl"}, {"DISPLAY", server.Display()}, {"WAYLAND_DISPLAY", ""},
                                     {"XAUTHORITY", "/dev/null"}, {"LUMIVAR_WINDIR", lvtest::MakeTempDir()}});
    EXPECT_EQ(r.exitCode, 1);
    // The server's own reason, which the X library would print on lines of its own, is part of the one line.
    EXPECT_EQ(r.err.rfind("lumivar: cannot open the X display '" + server.Display() +
                              "': the X server refused the connection: ",
                          0),
              0u)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// The size of a GIF's logical screen: the recording is the emulated screen, so this is its size.
std::pair<int, int> GifSize(const std::string& path) {
    const std::string bytes = lvtest::ReadFile(path);
    if (bytes.size() < 10) return {0, 0};
    auto word = [&](size_t at) { return int(uint8_t(bytes[at])) | (int(uint8_t(bytes[at + 1])) << 8); };
    return {word(6), word(8)};
}

// True when every pixel equals the top-left pixel of its factor x factor block:
// the screen was scaled by whole host pixels, nearest pixel.
bool InWholeBlocks(const lvtest::Picture& p, int factor, int left = 0, int top = 0) {
    for (int y = top; y < p.height; ++y)
        for (int x = left; x < p.width; ++x)
            if (p.At(x, y) != p.At(x - (x - left) % factor, y - (y - top) % factor)) return false;
    return true;
}

// A picture of a window of a display (the root window: the whole screen), read
// with XGetImage: at 3840x2160 far quicker than xwd and convert. Empty when the
// window cannot be read.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

lvtest::Picture Grab(const std::string& display, unsigned long window = 0) {
    lvtest::Picture p;
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return p;
    auto* previous = XSetErrorHandler(IgnoreXError);
    const Window w = window ? Window(window) : DefaultRootWindow(d);
    XWindowAttributes a{};
    XImage* im = nullptr;
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable)
        im = XGetImage(d, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    XSync(d, 0);
    XSetErrorHandler(previous);
    if (im && im->bits_per_pixel == 32 && im->byte_order == LSBFirst) {
        p.width = im->width;
        p.height = im->height;
        p.rgb.resize(size_t(p.width) * size_t(p.height) * 3);
        uint8_t* out = p.rgb.data();
        for (int y = 0; y < p.height; ++y) {
            const auto* row = reinterpret_cast<const uint8_t*>(im->data) + size_t(y) * size_t(im->bytes_per_line);
            for (int x = 0; x < p.width; ++x, out += 3) {
                out[0] = row[4 * x + 2];
                out[1] = row[4 * x + 1];
                out[2] = row[4 * x];
            }
        }
    }
    if (im) XDestroyImage(im);
    XCloseDisplay(d);
    return p;
}

// A run of the saver on a server of the test's own, with its recording: the emulated
// screen's size is the recording's, and the screenshot of window (0: the whole
// screen) is in whole blocks of factor host pixels.
struct ScaledRun {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    int width, height, factor;  // factor 0: not a whole factor (LUMIVAR_SCREEN)
    unsigned long window = 0;
};

// LUMIVAR_SCALE on three screens: auto divides 1920x1080 by 1, 2560x1440 by 2 and
// 3840x2160 by 3, in run mode and under -root; configure mode's window takes the
// same factor.
struct ScreenCase {
    int width, height, factor;
    int configureWidth, configureHeight;
};

class SdlScale : public SdlScreen, public ::testing::WithParamInterface<ScreenCase> {
protected:
    void Run(const std::string& display, const ScaledRun& run) {
        std::string shown;
        for (const auto& [k, v] : run.env) shown += k + "=" + v + " ";
        for (const auto& a : run.args) shown += a + " ";
        SCOPED_TRACE(shown);
        const std::string gif = lvtest::MakeTempDir() + "/run.gif";
        std::map<std::string, std::string> env = env_;
        env.insert(run.env.begin(), run.env.end());
        std::vector<std::string> args = run.args;
        for (const char* a : {"-display", display.c_str(), "--record", gif.c_str()}) args.push_back(a);
        pid_ = lvtest::StartLumivar(args, env);
        lvtest::Picture shot;
        ASSERT_TRUE(WaitFor([&] { return Count(shot = Grab(display, run.window)).Drawn() > 0; }, 20s));
        kill(pid_, SIGTERM);
        EXPECT_EQ(Wait(), 0);
        EXPECT_EQ(GifSize(gif), std::make_pair(run.width, run.height));
        if (run.factor > 1) {
            EXPECT_TRUE(InWholeBlocks(shot, run.factor));
        }
    }
};

TEST_P(SdlScale, AutoDividesTheScreenIntoWholePixels) {
    const ScreenCase& sc = GetParam();
    SizedServer server(sc.width, sc.height);
    ASSERT_TRUE(server.Up()) << "Xvfb did not start";
    const std::string& dpy = server.Display();
    Run(dpy, {{}, {}, sc.width / sc.factor, sc.height / sc.factor, sc.factor});
    Run(dpy, {{"-root"}, {}, sc.width / sc.factor, sc.height / sc.factor, sc.factor});

    // Configure mode's window: the 640x480 desktop at run mode's factor.
    pid_ = lvtest::StartLumivar({"-display", dpy, "-c"}, env_);
    std::string size;
    ASSERT_TRUE(WaitFor(
        [&] {
            size = Shell("DISPLAY=" + dpy + " xdotool search --onlyvisible --name '^Lumivar$' getwindowgeometry "
                         "2>/dev/null | awk '/Geometry/ {print $2}'");
            return !size.empty();
        },
        20s))
        << (StillRunning() ? "running" : "ended with " + std::to_string(Wait()));
    EXPECT_EQ(size, std::to_string(sc.configureWidth) + "x" + std::to_string(sc.configureHeight));
    kill(pid_, SIGTERM);
    EXPECT_EQ(Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, SdlScale,
                         ::testing::Values(ScreenCase{1920, 1080, 1, 640, 480}, ScreenCase{2560, 1440, 2, 1280, 960},
                                           ScreenCase{3840, 2160, 3, 1920, 1440}),
                         [](const auto& p) { return std::to_string(p.param.width) + "x" + std::to_string(p.param.height); });

// On a 3840x2160 screen: a given factor, LUMIVAR_SCREEN (which wins over it), and a
// daemon's window of 2560x1440, which auto divides by 2.
TEST_F(SdlScale, AGivenFactorAScreenSizeAndADaemonsWindow) {
    SizedServer server(3840, 2160);
    ASSERT_TRUE(server.Up()) << "Xvfb did not start";
    const std::string& dpy = server.Display();
    Run(dpy, {{}, {{"LUMIVAR_SCALE", "2"}}, 1920, 1080, 2});
    Run(dpy, {{}, {{"LUMIVAR_SCALE", "3"}, {"LUMIVAR_SCREEN", "640x480"}}, 640, 480, 0});

    Display* d = XOpenDisplay(dpy.c_str());
    ASSERT_NE(d, nullptr);
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 2560, 1440, 0, 0, 0);
    XMapWindow(d, w);
    XSync(d, 0);
    Run(dpy, {{"-window-id", std::to_string(w)}, {}, 1280, 720, 2, w});
    XDestroyWindow(d, w);
    XCloseDisplay(d);
}

// Sends the window manager's close request (WM_DELETE_WINDOW), as a title bar's close button does.
void AskToClose(const std::string& windowId) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = Window(std::stoul(windowId));
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", 0);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", 0));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, e.xclient.window, 0, NoEventMask, &e);
    XSync(d, 0);
    XCloseDisplay(d);
}

// -window: run mode in an ordinary window of the period's 640x480, which can be
// resized (the picture then fills it at its own aspect, between black bars);
// a key in it, or closing it, ends the run with 0.
TEST_F(SdlScreen, WindowRunsTheSaverInAnOrdinaryResizableWindow) {
    const std::pair<const char*, const char*> runs[] = {{"-window", "key"}, {"--window", "close"}};
    for (const auto& [word, ending] : runs) {
        SCOPED_TRACE(std::string(word) + " then " + ending);
        std::system("xdotool mousemove 5 5");  // away from the window, which a move over would end
        Start({word});
        ASSERT_TRUE(WindowUp());
        const std::string id = Shell("xdotool search --onlyvisible --name '^Lumivar$' 2>/dev/null | head -1");
        EXPECT_EQ(Shell("xdotool getwindowgeometry " + id + " | awk '/Geometry/ {print $2}'"), "640x480");
        std::system(("xdotool windowsize " + id + " 1000 500").c_str());
        // The 640x480 screen scaled to 666x500, centred: the scene only between the bars.
        // (Until the saver has drawn the new size, the window shows what was under it.)
        auto scaledBetweenBars = [&] {
            const lvtest::Picture inside = Screenshot("-id " + id);
            const Census c = Count(inside);
            return inside.width == 1000 && c.Drawn() > 0 && c.minX >= (1000 - 666) / 2 &&
                   c.maxX < (1000 + 666) / 2 + 1;
        };
        ASSERT_TRUE(WaitFor(scaledBetweenBars, 20s))
            << (StillRunning() ? "running" : "ended with " + std::to_string(Wait()));
        ASSERT_TRUE(StillRunning());
        // The key goes through the server (XTEST) to the focused window: "key --window"
        // looks the window up again between press and release, fails once the saver
        // has ended on the press, and leaves the key held down for the next test.
        if (std::string(ending) == "key")
            std::system(("xdotool windowfocus --sync " + id + " key a").c_str());
        else
            AskToClose(id);
        EXPECT_EQ(Wait(), 0);
    }
}

// A still image of one colour, 64x48, at the top-left corner of the screen.
std::string OneColourStill(const std::string& dir, uint32_t colour) {
    bmptest::Image im = bmptest::MakeImage(64, 48, 8);
    im.colors = {colour};
    const std::string path = dir + "/still.bmp";
    lvtest::WriteFile(path, bmptest::BmpFile(im));
    return path;
}

// Counts the white pixels of every frame of a GIF; -1 when it cannot be read.
long WhiteInGif(const std::string& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return -1;
    long white = 0;
    if (DGifSlurp(gif) != GIF_OK) white = -1;
    for (int i = 0; white >= 0 && i < gif->ImageCount; ++i) {
        const SavedImage& im = gif->SavedImages[i];
        const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap;
        const size_t n = size_t(im.ImageDesc.Width) * size_t(im.ImageDesc.Height);
        for (size_t k = 0; map && k < n; ++k) {
            const GifColorType& c = map->Colors[im.RasterBits[k]];
            white += c.Red == 255 && c.Green == 255 && c.Blue == 255;
        }
    }
    DGifCloseFile(gif, &error);
    return white;
}

// -fps draws the frame rate and the load in white in the bottom-left corner of the
// host's frame, and nowhere else; the recording, which is the emulated screen,
// never holds it.
TEST_F(SdlScreen, TheFrameRateIsDrawnOverTheHostFrameAndNotIntoTheScreen) {
    const std::string dir = lvtest::MakeTempDir();
    const std::string still = OneColourStill(dir, 0xC00000);
    for (bool fps : {false, true}) {
        SCOPED_TRACE(fps ? "-fps" : "without -fps");
        std::vector<std::string> args = {"--image", still, "--record", dir + "/run.gif"};
        if (fps) args.push_back("--fps");
        Start(args);
        auto whiteIn = [](const lvtest::Picture& p, int x0, int y0, int x1, int y1) {
            long n = 0;
            for (int y = std::max(y0, 0); y < std::min(y1, p.height); ++y)
                for (int x = std::max(x0, 0); x < std::min(x1, p.width); ++x) n += p.At(x, y) == 0xFFFFFF;
            return n;
        };
        lvtest::Picture shot;
        // The still image shown; with -fps, the figures after their first second.
        ASSERT_TRUE(WaitFor(
            [&] {
                shot = Screenshot();
                return shot.width > 0 && shot.At(10, 10) == 0xC00000 &&
                       (!fps || Count(shot).Drawn() > 64 * 48 + 100);
            },
            10s));
        if (fps) {
            // The figures of the first second replace the dashes, though the still scene presents
            // nothing new: the overlay's own change is shown.
            const long dashes = whiteIn(shot, 0, shot.height - 120, 300, shot.height);
            ASSERT_TRUE(WaitFor([&] { return whiteIn(shot = Screenshot(), 0, shot.height - 120, 300, shot.height) != dashes; },
                                10s))
                << "the figures never came";
        }
        const long corner = whiteIn(shot, 0, shot.height - 120, 300, shot.height);
        const long all = whiteIn(shot, 0, 0, shot.width, shot.height);
        if (fps) {
            EXPECT_GT(corner, 100) << "no figures in the bottom-left corner";
        } else {
            EXPECT_EQ(corner, 0);
        }
        EXPECT_EQ(all, corner) << "white outside the corner";
        kill(pid_, SIGTERM);
        EXPECT_EQ(Wait(), 0);
        EXPECT_EQ(WhiteInGif(dir + "/run.gif"), 0);
    }
}

}  // namespace
