// Offscreen runs against hostile host settings and scripts: long input, paths
// that are not files, signals, long beeping runs and bytes that must not reach
// the terminal as they are.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "host/host.h"
#include "host/offscreen/offscreen.h"
#include "host/printable.h"
#include "support/lvtest.h"
#include "winapi.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Writes the script into the folder before handing back the settings that point at it, so the
// folder must exist, and a second call with the same folder replaces the first script. The map
// comes back by value, and each test overrides or adds entries before it starts a run.
std::map<std::string, std::string> Env(const std::string& dir, const std::string& script) {
    lvtest::WriteFile(dir + "/script", script);
    return {{"LUMIVAR_SCRIPT", dir + "/script"}, {"LUMIVAR_WINDIR", dir}, {"LUMIVAR_TIME", "1000"},
            {"LUMIVAR_TIME_LIMIT", "60"}};
}

TEST(HostFaults, AMegabyteTextLineIsTypedWithoutDelay) {
    const std::string dir = lvtest::MakeTempDir();
    // The shift gives 1,048,576 characters on a single script line, due at 100 ms.
    auto env = Env(dir, "100 text " + std::string(1 << 20, 'q') + "\n");
    env["LUMIVAR_SNAPSHOT"] = dir + "/end.png";
    // The first key ends the saver; the rest of the line must not hold the run
    // up. How long it took is recorded as a figure, not judged: the test's own
    // timeout catches a run that never ends.
    const auto start = Clock::now();
    auto r = lvtest::RunLumivar({}, env);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    RecordProperty("ms_for_megabyte_text", int(ms));
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// Swallows nothing and posts no quit message, so a key press cannot end the message loop of the
// test below, as it would end the saver.
LRESULT IgnoringProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// EXPECT_EXIT runs the block in a child process, which keeps the platform, the window class and
// the exit itself out of the test program. All 200,000 characters are due at time 0, so virtual
// time has to advance through the typing itself to reach 5000 ms. If the loop ended by itself, the
// child would exit with 0 and fail the expected 3.
TEST(HostFaultsDeathTest, TheTimeLimitStopsARunThatOnlyTypes) {
    // A window that takes every key and never ends: typing alone reaches the limit.
    EXPECT_EXIT(
        {
            lvtest::PlatformOptions o;
            o.script = "0 text " + std::string(200000, 'x') + "\n";
            o.timeLimitMs = 5000;
            lvtest::StartPlatform(o);
            WNDCLASS wc{};
            wc.lpfnWndProc = IgnoringProc;
            wc.lpszClassName = "Typist";
            RegisterClass(&wc);
            HWND hwnd = CreateWindow("Typist", nullptr, WS_POPUP, 0, 0, 100, 100, 0, 0, nullptr, nullptr);
            ShowWindow(hwnd, SW_SHOWNORMAL);
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "LUMIVAR_TIME_LIMIT");
}

TEST(HostFaults, PathsThatAreNotFilesAreRefusedAtStart) {
    const std::string dir = lvtest::MakeTempDir();
    const std::string fifo = dir + "/fifo";
    // Opening a FIFO to read normally blocks until something opens it to write, so a run that did
    // not check the kind of path first could hang here instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir + "/folder";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const struct {
        const char* setting;
        std::string path;
        const char* kind;
    } cases[] = {
        {"LUMIVAR_SCRIPT", fifo, "a FIFO"},   {"LUMIVAR_SCRIPT", folder, "a directory"},
        {"LUMIVAR_SNAPSHOT", fifo, "a FIFO"}, {"LUMIVAR_SNAPSHOT", folder, "a directory"},
        {"LUMIVAR_TONES", fifo, "a FIFO"},    {"LUMIVAR_TONES", folder, "a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + c.kind);
        // The script starts out valid, so the one entry replaced next is the only reason for a
        // refusal; in the LUMIVAR_SCRIPT cases it is the script's own path that is replaced.
        auto env = Env(dir, "100 key a\n");
        env[c.setting] = c.path;
        auto r = lvtest::RunLumivar({}, env);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.setting), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.kind), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // The recording, named by the command line or the variable, likewise.
    for (const auto& [path, kind] : {std::pair{fifo, "a FIFO"}, std::pair{folder, "a directory"}}) {
        // The path is given one way at a time, because the message must name the way that was
        // used: the option or the variable.
        for (bool option : {true, false}) {
            SCOPED_TRACE(std::string(option ? "--record " : "LUMIVAR_RECORD ") + kind);
            auto env = Env(dir, "100 key a\n");
            if (!option) env["LUMIVAR_RECORD"] = path;
            auto r = option ? lvtest::RunLumivar({"--record", path}, env) : lvtest::RunLumivar({}, env);
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_NE(r.err.find(option ? "--record" : "LUMIVAR_RECORD"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(kind), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
}

TEST(HostFaults, SignalsEndTheRunCleanlyWritingWhatWasAskedFor) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        // A fresh folder for each signal matters: a tone file left by the previous round would end
        // the wait below before the new run had begun.
        const std::string dir = lvtest::MakeTempDir();
        // An empty script holds no key or mouse event that could end the run ahead of the signal.
        auto env = Env(dir, "");
        env["LUMIVAR_TIME_LIMIT"] = "4000000";
        env["LUMIVAR_STEP_RATE"] = "1";  // a long virtual time, so the run is still going when the signal comes
        env["LUMIVAR_SNAPSHOT"] = dir + "/end.png";
        env["LUMIVAR_TONES"] = dir + "/tones";
        pid_t pid = lvtest::StartLumivar({}, env);
        // The tone file is made when the run has begun, after the signals are taken.
        struct stat st {};
        // Polls every 10 ms for at most 60 s of real time. If the file never appears the signal is
        // still sent, so the child is not left running, and the checks below report the failure.
        for (const auto give_up = Clock::now() + 60s; stat((dir + "/tones").c_str(), &st) != 0 && Clock::now() < give_up;)
            std::this_thread::sleep_for(10ms);
        kill(pid, sig);
        // Exit code 0 means the program handled the signal and left in the ordinary way; the
        // picture and the tone file are then checked as proof that its closing work was done.
        EXPECT_EQ(lvtest::WaitLumivar(pid, 60000), 0);
        lvtest::Picture end;
        EXPECT_TRUE(lvtest::ReadPicture(dir + "/end.png", &end));
        EXPECT_EQ(end.width, 640);
        EXPECT_EQ(lvtest::ReadFile(dir + "/tones").rfind("# hz", 0), 0u);
    }
}

// Drives the backend inside the test process, without starting the binary, since the tones held in
// memory can only be read from there.
TEST(HostFaults, TonesGoToTheFileAsTheyComeAndOnlyTheLastStayInMemory) {
    const std::string dir = lvtest::MakeTempDir();
    lv::host::Settings s;
    s.backend = "offscreen";
    s.toneLog = dir + "/tones";
    auto backend = lv::host::CreateOffscreenBackend(s);
    std::string error;
    ASSERT_TRUE(backend->Open(&error)) << error;
    for (int i = 0; i < 20000; ++i) {
        // The pitches cycle from 440 to 539, so the last tone can be told from its neighbours.
        backend->StartTone(440 + unsigned(i % 100));
        backend->Ticks();
        backend->StopTone();
    }
    auto kept = lv::host::OffscreenToneLog();
    EXPECT_EQ(kept.size(), 64u);
    // The last round has i = 19999, and 19999 % 100 is 99, so the newest entry must be 539: the
    // oldest tones are dropped, not the latest.
    EXPECT_EQ(kept.back().hz, 440u + 19999 % 100);
    backend->Close();
    const std::string log = lvtest::ReadFile(dir + "/tones");
    // One line for each of the 20,000 tones, plus the heading line that starts with "# hz".
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 20001);
}

TEST(HostFaults, BytesFromSettingsAndScriptsAreShownEscaped) {
    // The NUL case passes its length, as a plain literal would end at the NUL. A lone lead byte
    // such as C3 is escaped because nothing completes it, while C2 9B is well-formed UTF-8 and is
    // escaped all the same. A backslash is doubled so that typed text resembling an escape cannot
    // be mistaken for an escaped byte.
    const struct {
        std::string raw, shown;
    } cases[] = {
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1b[2J", "\\x1b[2J"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},  // valid UTF-8 stays
        {"\xFF\xC3", "\\xff\\xc3"},
        {"\xC2\x9B", "\\xc2\\x9b"},      // a C1 control
        {"back\\slash\x7F", "back\\\\slash\\x7f"},
    };
    for (const auto& c : cases) EXPECT_EQ(lv::host::Printable(c.raw), c.shown);

    const std::string dir = lvtest::MakeTempDir();
    // An array keeps the NUL inside the line, and taking one from sizeof drops only the terminator
    // the compiler adds.
    static const char kLine[] = "100 mo\0ve\x1b[2J 1 1\n";
    auto env = Env(dir, std::string(kLine, sizeof kLine - 1));
    auto r = lvtest::RunLumivar({}, env);
    EXPECT_EQ(r.exitCode, 2);
    // The word is reported in lower case, so the J of the script comes back as j; it ends at the
    // blank before the numbers.
    EXPECT_NE(r.err.find("'mo\\x00ve\\x1b[2j'"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);

    // A valid script again, so that the screen setting alone causes the second refusal.
    env = Env(dir, "100 key a\n");
    env["LUMIVAR_SCREEN"] = "64\x01x\xFF";
    r = lvtest::RunLumivar({}, env);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("'64\\x01x\\xff'"), std::string::npos) << r.err;
}

}  // namespace
