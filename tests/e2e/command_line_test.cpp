// The real lumivar binary's command line: every word it knows, what it does with
// words it does not, the exit code and which stream each answer goes to. Words
// that are refused are refused before a display is opened: those runs are given
// a display where no X server runs, which would otherwise end them with 1.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/lvtest.h"

namespace {

// An X display number on which no server runs on this machine.
std::string DeadDisplay() {
    for (int n = 1900;; ++n) {
        struct stat st {};
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n), lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (stat(socket.c_str(), &st) != 0 && stat(lock.c_str(), &st) != 0) return ":" + std::to_string(n);
    }
}

enum class Stream { None, Out, Err };

struct Case {
    std::vector<std::string> args;
    int exitCode;
    Stream stream;         // where the answer goes; the other stream stays empty
    std::string contains;  // a part of that answer
};

void Check(const Case& c, const lvtest::RunResult& r) {
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    const std::string& said = c.stream == Stream::Out ? r.out : r.err;
    const std::string& silent = c.stream == Stream::Out ? r.err : r.out;
    if (c.stream == Stream::None) {
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        return;
    }
    EXPECT_EQ(silent, "");
    EXPECT_NE(said.find(c.contains), std::string::npos) << said;
    if (c.stream == Stream::Err) {
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

std::string Shown(const std::vector<std::string>& args) {
    std::string s = "lumivar";
    for (const auto& a : args) s += " [" + a + "]";
    return s;
}

TEST(CommandLineTable, AnswersAndRefusalsComeBeforeAnyDisplay) {
    const Case cases[] = {
        {{"-h"}, 0, Stream::Out, "usage: lumivar"},
        {{"--help"}, 0, Stream::Out, "usage: lumivar"},
        {{"-help"}, 0, Stream::Out, "usage: lumivar"},
        {{"-?"}, 0, Stream::Out, "usage: lumivar"},
        {{"--version"}, 0, Stream::Out, "lumivar 1."},
        {{"-version"}, 0, Stream::Out, "lumivar 1."},
        {{"--bogus"}, 2, Stream::Err, "lumivar: '--bogus' is not an option (see lumivar --help)"},
        {{"-C"}, 2, Stream::Err, "'-C' is not an option; the saver's switches are lower case"},
        {{"/S"}, 2, Stream::Err, "'/S' is not an option; the saver's switches are lower case"},
        {{"foo.bmp"}, 2, Stream::Err, "'foo.bmp' is not an option; to show this file, use --image foo.bmp"},
        {{"--recrod", "out.gif"}, 2, Stream::Err, "'--recrod' is not an option; did you mean --record?"},
        {{"-window-id"}, 2, Stream::Err, "-window-id needs ID after it"},
        {{"--window-id", "twelve"}, 2, Stream::Err, "--window-id 'twelve' is not a window id"},
        {{"--display"}, 2, Stream::Err, "--display needs DPY after it"},
        {{"-c", "-root"}, 2, Stream::Err, "'-c' (the settings) and '-root' (a run) cannot go together"},
        {{"-window", "-window-id", "0x2a"}, 2, Stream::Err, "cannot go together"},
        {{"--record", "/nonexistent/dir/x.gif"}, 2, Stream::Err,
         "lumivar: --record: cannot write /nonexistent/dir/x.gif: there is no folder /nonexistent/dir"},
    };
    const std::string dead = DeadDisplay();
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.args));
        Check(c, lvtest::RunLumivar(c.args, {{"LUMIVAR_BACKEND", "sdl"}, {"DISPLAY", dead}, {"WAYLAND_DISPLAY", ""},
                                             {"SDL_VIDEODRIVER", ""}}));
    }
    // Help and version are answered whatever the settings say; a word is told before a setting.
    const Case withABadSetting[] = {
        {{"--help"}, 0, Stream::Out, "usage: lumivar"},
        {{"--version"}, 0, Stream::Out, "lumivar 1."},
        {{"--bogus"}, 2, Stream::Err, "'--bogus' is not an option"},
        {{}, 2, Stream::Err, "LUMIVAR_SCALE='huge' is not understood"},
    };
    for (const Case& c : withABadSetting) {
        SCOPED_TRACE(Shown(c.args) + " with LUMIVAR_SCALE=huge");
        Check(c, lvtest::RunLumivar(c.args, {{"LUMIVAR_SCALE", "huge"}}));
    }
}

TEST(CommandLineTable, TheSaversSwitchesAndTheHostsOptionsChooseTheMode) {
    // Offscreen, a mouse move ends run mode at once; configure mode's dialog
    // lets it pass, and the run reaches its time limit (exit code 3).
    const std::string dir = lvtest::MakeTempDir();
    lvtest::WriteFile(dir + "/script", "100 move 10 10\n");
    const Case cases[] = {
        {{}, 0, Stream::None, ""},
        {{"/s"}, 0, Stream::None, ""},
        {{"-s"}, 0, Stream::None, ""},
        {{"-root"}, 0, Stream::None, ""},
        {{"--window-id", "0x2a"}, 0, Stream::None, ""},
        {{"-window"}, 0, Stream::None, ""},
        {{"--fps"}, 0, Stream::None, ""},
        {{"-display", ":1"}, 0, Stream::None, ""},  // the offscreen backend opens no display
        {{"--record", dir + "/run.gif"}, 0, Stream::None, ""},
        {{"/c"}, 3, Stream::Err, "LUMIVAR_TIME_LIMIT"},
        {{"-c"}, 3, Stream::Err, "LUMIVAR_TIME_LIMIT"},
        {{"/c:1234"}, 3, Stream::Err, "LUMIVAR_TIME_LIMIT"},
        {{"-cfoo"}, 3, Stream::Err, "LUMIVAR_TIME_LIMIT"},
        {{"-fps", "-c"}, 3, Stream::Err, "LUMIVAR_TIME_LIMIT"},
        {{"--window", "/c"}, 3, Stream::Err, "LUMIVAR_TIME_LIMIT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.args));
        Check(c, lvtest::RunLumivar(c.args, {{"LUMIVAR_SCRIPT", dir + "/script"}, {"LUMIVAR_WINDIR", dir},
                                             {"LUMIVAR_TIME_LIMIT", "2"}, {"XSCREENSAVER_WINDOW", ""}}));
    }
}

TEST(CommandLineTable, ADisplayThatCannotBeOpenedIsNamedWithTheReason) {
    const std::string dead = DeadDisplay();
    const std::string message = "lumivar: cannot open the X display '" + dead + "': no X server is running there";
    const struct {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
    } cases[] = {
        {{}, {{"DISPLAY", dead}}},
        {{"-display", dead}, {{"DISPLAY", ""}}},
        {{"--display=" + dead, "-root"}, {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.args));
        std::map<std::string, std::string> env = c.env;
        env["LUMIVAR_BACKEND"] = "sdl";
        env.emplace("WAYLAND_DISPLAY", "");
        env["SDL_VIDEODRIVER"] = "";
        const lvtest::RunResult r = lvtest::RunLumivar(c.args, env);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.rfind(message, 0), 0u) << r.err;
        // A display was asked for: running without one is no answer to its failure.
        EXPECT_EQ(r.err.find("LUMIVAR_BACKEND"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
