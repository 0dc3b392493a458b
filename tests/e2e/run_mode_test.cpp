// The real lumivar binary on the offscreen backend: how a run starts and ends,
// and how it refuses settings and scripts it cannot understand.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "support/lvtest.h"

namespace {

struct Saver {
    std::string dir = lvtest::MakeTempDir();

    // Runs lumivar with a script and the given extra settings.
    lvtest::RunResult Go(const std::string& script, std::map<std::string, std::string> env = {},
                         std::vector<std::string> args = {}) {
        lvtest::WriteFile(dir + "/script", script);
        env.emplace("LUMIVAR_SCRIPT", dir + "/script");
        env.emplace("LUMIVAR_WINDIR", dir);
        env.emplace("LUMIVAR_TIME", "1000");
        env.emplace("LUMIVAR_TIME_LIMIT", "60");
        return lvtest::RunLumivar(args, env);
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    bool Exists(const std::string& name) const { return !lvtest::ReadFile(Path(name)).empty(); }
};

TEST(RunMode, MouseMoveToTheStartPositionGoesOnAndOnePixelAwayEnds) {
    // The cursor starts in the middle of the 640x480 screen.
    Saver run;
    auto r = run.Go("100 move 320 240\n"
                    "200 snapshot " + run.Path("still-running.png") + "\n"
                    "300 move 321 240\n"
                    "400 snapshot " + run.Path("too-late.png") + "\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(run.Exists("still-running.png"));
    EXPECT_FALSE(run.Exists("too-late.png"));
}

TEST(RunMode, InputEndsTheRun) {
    const char* endings[] = {"key a",       "key Escape",   "key Alt+X",  "key Ctrl+C", "text \xC3\xA9",
                             "click left",  "click right",  "click middle", "dblclick left", "deactivate",
                             "move 0 0"};
    for (const char* ending : endings) {
        SCOPED_TRACE(ending);
        Saver run;
        auto r = run.Go(std::string("500 ") + ending + "\n" + "600 snapshot " + run.Path("after.png") + "\n");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_FALSE(run.Exists("after.png"));
        EXPECT_EQ(r.err, "");
    }
}

TEST(RunMode, TheHostWindowsCloseButtonDoesNotEndTheSaver) {
    // A running saver swallows a close, as it swallows another start; a key still ends it.
    Saver run;
    auto r = run.Go("100 close\n"
                    "200 snapshot " + run.Path("still-running.png") + "\n"
                    "300 key Escape\n"
                    "400 snapshot " + run.Path("too-late.png") + "\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(run.Exists("still-running.png"));
    EXPECT_FALSE(run.Exists("too-late.png"));
}

TEST(RunMode, AProtectedSaverThatLostTheFocusStillEndsOnAKey) {
    // The host's focus is gone, but the saver keeps the keyboard grabbed and with it the
    // activation: the key still reaches it.
    Saver run;
    lvtest::WriteFile(run.Path("control.ini"), "[ScreenSaver.Lumivar]\r\nPWProtected=1\r\n");
    // The key asks for the password; with none stored, Enter on the empty field is right.
    auto r = run.Go("100 deactivate\n"
                    "200 snapshot " + run.Path("still-running.png") + "\n"
                    "300 key a\n"
                    "350 key Enter\n"
                    "400 snapshot " + run.Path("too-late.png") + "\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(run.Exists("still-running.png"));
    EXPECT_FALSE(run.Exists("too-late.png"));
}

TEST(RunMode, HelpAndVersionAnswerAndEnd) {
    for (const char* word : {"--help", "-help"}) {
        auto r = lvtest::RunLumivar({word}, {});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out.rfind("usage: lumivar", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("--window-id ID"), std::string::npos) << r.out;
    }
    auto r = lvtest::RunLumivar({"/s", "--version"}, {});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("lumivar ", 0), 0u) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
}

TEST(RunMode, FolderSettingsAndDaemonWordsAreCheckedAtStart) {
    Saver run;
    lvtest::WriteFile(run.Path("file"), "x");
    const struct {
        const char* name;
        std::string value;
        std::vector<std::string> args;
    } cases[] = {
        {"LUMIVAR_WINDIR", "relative/dir", {}},
        {"LUMIVAR_WINDIR", run.Path("file"), {}},
        {"LUMIVAR_DRIVE_C", "relative", {}},
        {"LUMIVAR_DRIVE_C", run.Path("missing"), {}},
        {"LUMIVAR_DRIVE_D", run.Path("file"), {}},
        {"LUMIVAR_DRIVE_Z", "/", {}},
        {"LUMIVAR_DRIVE_CD", "/", {}},
        {"XSCREENSAVER_WINDOW", "0xZZ", {}},
        {"-window-id", "", {"-window-id"}},
        {"-window-id", "", {"--window-id", "twelve"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        std::map<std::string, std::string> env;
        if (!c.value.empty()) env[c.name] = c.value;
        auto r = run.Go("100 key a\n", env, c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.name), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // A folder that exists is taken, and a Windows directory still to be made too.
    auto r = run.Go("100 key a\n", {{"LUMIVAR_DRIVE_C", run.dir}, {"LUMIVAR_WINDIR", run.Path("new")}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(RunMode, WithoutInputTheTimeLimitEndsTheRun) {
    Saver run;
    auto r = run.Go("", {{"LUMIVAR_TIME_LIMIT", "2"}, {"LUMIVAR_SNAPSHOT", run.Path("end.png")}});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("LUMIVAR_TIME_LIMIT"), std::string::npos) << r.err;
    // The picture of the end is still taken.
    EXPECT_TRUE(run.Exists("end.png"));
}

TEST(RunMode, ConfigureModeShowsItsDialogAndEndsWithZeroWhenItCloses) {
    // Escape, and the host window's close button, are the dialog's Cancel: the
    // run ends with 0 and writes nothing.
    const struct { const char* arg; const char* ending; } cases[] = {
        {"/c", "key Escape"}, {"-c", "key Escape"}, {"/c:1234", "close"}, {"-cfoo", "close"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.arg) + " " + c.ending);
        Saver run;
        auto r = run.Go("100 snapshot " + run.Path("dialog.png") + "\n200 " + c.ending + "\n",
                        {{"LUMIVAR_TIME_LIMIT", "5"}}, {c.arg});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        lvtest::Picture shot;
        ASSERT_TRUE(lvtest::ReadPicture(run.Path("dialog.png"), &shot));
        size_t grey = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) grey += shot.At(x, y) == 0xC0C0C0;
        EXPECT_GT(grey, 5000u) << "no dialog on the screen";
        EXPECT_FALSE(run.Exists("control.ini"));
    }
}

TEST(RunMode, TheRunSwitchAndTheDaemonsWordsRunTheSaver) {
    // Run mode waits for input. (A capital C or a blank first is refused before
    // WinMain sees it: see the command-line table.)
    for (const char* arg : {"/s", "-s", "-root"}) {
        SCOPED_TRACE(arg);
        Saver run;
        auto r = run.Go("", {{"LUMIVAR_TIME_LIMIT", "1"}}, {arg});
        EXPECT_EQ(r.exitCode, 3) << r.err;
    }
}

TEST(RunMode, SameSettingsAndScriptGiveTheSamePixels) {
    Saver a, b;
    const std::string script = "3000 snapshot PICTURE\n3001 key Space\n";
    auto ra = a.Go(std::string(script).replace(script.find("PICTURE"), 7, a.Path("shot.png")));
    auto rb = b.Go(std::string(script).replace(script.find("PICTURE"), 7, b.Path("shot.png")));
    ASSERT_EQ(ra.exitCode, 0) << ra.err;
    ASSERT_EQ(rb.exitCode, 0) << rb.err;
    lvtest::Picture pa, pb;
    ASSERT_TRUE(lvtest::ReadPicture(a.Path("shot.png"), &pa));
    ASSERT_TRUE(lvtest::ReadPicture(b.Path("shot.png"), &pb));
    EXPECT_EQ(pa.width, 640);
    EXPECT_EQ(pa.height, 480);
    EXPECT_EQ(pa.rgb, pb.rgb);
}

TEST(RunMode, ScreenSizeSettingSizesTheScreen) {
    Saver run;
    auto r = run.Go("10 snapshot " + run.Path("s.png") + "\n20 key Enter\n", {{"LUMIVAR_SCREEN", "320x200"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    lvtest::Picture p;
    ASSERT_TRUE(lvtest::ReadPicture(run.Path("s.png"), &p));
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 200);
}

TEST(RunMode, SettingsThatCannotBeUnderstoodStopAtStart) {
    struct Case {
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"LUMIVAR_BACKEND", "vga"},    {"LUMIVAR_SCREEN", "640"},      {"LUMIVAR_SCREEN", "0x480"},
        {"LUMIVAR_SCREEN", "9000x10"}, {"LUMIVAR_COLORS", "16"},       {"LUMIVAR_TICKS", "-1"},
        {"LUMIVAR_TICKS", "4294967296"}, {"LUMIVAR_TIME", "soon"},     {"LUMIVAR_STEP_RATE", "fast"},
        {"LUMIVAR_TIME_LIMIT", "0"},   {"LUMIVAR_SCALE", "0"},         {"LUMIVAR_SCALE", "2x"},
        {"LUMIVAR_SCALE", "17"},       {"LUMIVAR_SCALE", "Auto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        Saver run;
        auto r = run.Go("", {{c.name, c.value}});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.name), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(RunMode, MalformedScriptLineStopsBeforeTheStart) {
    struct Case {
        const char* script;
        const char* line;
    };
    const Case cases[] = {
        {"100 key a\nhello\n", "line 2"},
        {"# comment\n\n100 jump\n", "line 3"},
        {"100 move 10\n", "line 1"},
        {"100 move 10 10000\n", "line 1"},
        {"100 click left\n50 key a\n", "line 2"},
        {"100 key NoSuchKey\n", "line 1"},
        {"100 click sideways\n", "line 1"},
        {"100 snapshot\n", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Saver run;
        auto r = run.Go(c.script);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    }
}

TEST(RunMode, CommentsAndTextAreAccepted) {
    // Each event still happens at its time with a comment beside it: the move to
    // where the cursor is does not end the saver, the picture after it is taken,
    // and the text ends the run before the last picture. Had a comment swallowed
    // the text, the run would go on to the time limit and take that picture too.
    Saver run;
    auto r = run.Go("# a comment line\n"
                    "  100 move 320 240   # stays put\n"
                    "150 snapshot " + run.Path("still-running.png") + "\n"
                    "# the text ends the run\n"
                    "200 text hello # world\n"
                    "300 snapshot " + run.Path("too-late.png") + "\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(run.Exists("still-running.png"));
    EXPECT_FALSE(run.Exists("too-late.png"));
}

TEST(RunMode, NoDisplayToOpenSaysHowToRunOffscreen) {
    auto r = lvtest::RunLumivar({}, {{"LUMIVAR_BACKEND", "sdl"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""},
                                     {"SDL_VIDEODRIVER", ""}});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("LUMIVAR_BACKEND=offscreen"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace

namespace {

// A large control.ini (within the 16 MiB the profile functions read) costs the
// run little more than its own size: lookups read the text without a line table.
TEST(RunMode, ALargeControlIniIsReadWithinASmallMultipleOfItsSize) {
    Saver small;
    lvtest::WriteFile(small.Path("control.ini"), "[ScreenSaver.Lumivar]\nImageFile=.random.\n");
    auto base = small.Go("100 key a\n");
    ASSERT_EQ(base.exitCode, 0) << base.err;

    Saver large;
    std::string text = "[junk]\n";
    const size_t size = 15u << 20;
    text.reserve(size + 64);
    while (text.size() < size) text += "a=b\n";  // the shortest lines give the most lines
    text += "[ScreenSaver.Lumivar]\nImageFile=.random.\n";
    lvtest::WriteFile(large.Path("control.ini"), text);
    auto r = large.Go("100 key a\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const long extraKb = r.maxRssKb - base.maxRssKb;
    EXPECT_LT(extraKb, long(3 * size / 1024)) << "peak " << r.maxRssKb << " KB against " << base.maxRssKb << " KB";
}

}  // namespace
