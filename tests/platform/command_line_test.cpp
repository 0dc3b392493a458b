// The command line as the host reads it: which words reach WinMain (and so which
// mode the saver takes), what the host's options set, and the one-line refusals
// of words nobody knows, with their hints.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "start/command_line.h"

namespace {

using lv::platform::CommandLineAction;

// Everything one call of ReadCommandLine yields, kept together so that a test can check the
// action, the text for WinMain, the error and the settings of the same read.
struct Read {
    CommandLineAction action = CommandLineAction::Run;
    std::string cmdLine, error;
    lv::host::Settings settings;
};

// Builds the argument list as main would receive it. The words are taken by value because the char
// pointers handed over must be writable and must stay alive until the call returns.
Read ReadWords(std::vector<std::string> words) {
    // The program's name goes in first, before any pointer is taken: an insertion afterwards could
    // move the strings and leave argv dangling.
    words.insert(words.begin(), "lumivar");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    // The closing null is not counted: for one word, argc is 2 and argv holds three pointers.
    argv.push_back(nullptr);
    Read r;
    r.action = lv::platform::ReadCommandLine(int(words.size()), argv.data(), &r.settings, &r.cmdLine, &r.error);
    return r;
}

// Runs each test without XSCREENSAVER_WINDOW, since a value inherited from the surrounding session
// could embed the saver where a test expects otherwise, and puts the variable back afterwards.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied before unsetenv, which may invalidate the pointer from getenv. The
        // flag tells a variable set to nothing from one that was not set, so TearDown can restore
        // either.
        if (const char* v = std::getenv("XSCREENSAVER_WINDOW")) saved_ = v, hadWindow_ = true;
        unsetenv("XSCREENSAVER_WINDOW");
    }
    void TearDown() override {
        if (hadWindow_) setenv("XSCREENSAVER_WINDOW", saved_.c_str(), 1);
        else unsetenv("XSCREENSAVER_WINDOW");
    }
    std::string saved_;
    bool hadWindow_ = false;
};

// What is left for WinMain keeps its spelling and is joined with single spaces. A host option goes
// together with its value: from --record a.gif /s only /s remains.
TEST_F(CommandLine, TheSaversSwitchesAndTheDaemonsWordsReachWinMainAndNothingElse) {
    const struct {
        std::vector<std::string> words;
        const char* cmdLine;  // what WinMain is given
        bool configure;
    } cases[] = {
        {{}, "", false},
        {{"/c"}, "/c", true},
        {{"-c"}, "-c", true},
        {{"/c:1234"}, "/c:1234", true},  // nothing after the c is looked at
        {{"-cfoo"}, "-cfoo", true},
        {{"/s"}, "/s", false},
        {{"-s"}, "-s", false},
        {{"-root"}, "-root", false},
        {{"--root"}, "--root", false},
        {{"-window-id", "0x2a"}, "-window-id 0x2a", false},
        {{"--window-id=42"}, "--window-id=42", false},
        {{"-fps", "-c"}, "-c", true},  // host options are taken out, so -c is first again
        {{"--record", "a.gif", "/s"}, "/s", false},
        {{"-window", "-fps", "-display", ":5"}, "", false},
        {{"--window", "/c"}, "/c", true},
        {{"/c", "/c"}, "/c /c", true},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Brackets keep the word boundaries visible in a failure: -window-id and 0x2a show as
        // [-window-id][0x2a], unlike one word with a space in it.
        for (const auto& w : c.words) shown += "[" + w + "]";
        SCOPED_TRACE(shown);
        Read r = ReadWords(c.words);
        ASSERT_EQ(r.action, CommandLineAction::Run) << r.error;
        EXPECT_EQ(r.cmdLine, c.cmdLine);
        EXPECT_EQ(r.settings.configure, c.configure);
    }
}

TEST_F(CommandLine, HostOptionsSetTheirSettings) {
    Read r = ReadWords({"-window", "--display", ":7.0", "-fps"});
    EXPECT_TRUE(r.settings.windowed);
    EXPECT_EQ(r.settings.display, ":7.0");
    EXPECT_TRUE(r.settings.showFps);
    EXPECT_FALSE(r.settings.embedded);

    // Each read starts from fresh settings, so nothing set by the words above carries over into
    // this one.
    r = ReadWords({"--display=:3", "--window-id", "0x1F"});
    EXPECT_EQ(r.settings.display, ":3");
    EXPECT_TRUE(r.settings.embedded);
    EXPECT_EQ(r.settings.windowId, 0x1Fu);

    // The root window is embedding with an id of 0, so embedded has to be looked at before
    // windowId means anything.
    r = ReadWords({"-root"});
    EXPECT_TRUE(r.settings.embedded);
    EXPECT_EQ(r.settings.windowId, 0u);

    EXPECT_EQ(ReadWords({"-h"}).action, CommandLineAction::Help);
    EXPECT_EQ(ReadWords({"-?"}).action, CommandLineAction::Help);
    EXPECT_EQ(ReadWords({"--help"}).action, CommandLineAction::Help);
    // A request for the version wins even after a switch that would start a run.
    EXPECT_EQ(ReadWords({"-s", "--version"}).action, CommandLineAction::Version);
}

TEST_F(CommandLine, TheDaemonsWindowVariableCountsOnlyWhenNoWordChoosesAPlace) {
    // Set after SetUp has cleared it; TearDown removes it or restores the old value, even when an
    // expectation fails.
    setenv("XSCREENSAVER_WINDOW", "0x400007", 1);
    Read r = ReadWords({});
    EXPECT_TRUE(r.settings.embedded);
    EXPECT_EQ(r.settings.windowId, 0x400007u);
    // Both a window of its own and the settings override the variable, which is still set during
    // these reads.
    for (const char* word : {"-window", "-c"}) {
        SCOPED_TRACE(word);
        r = ReadWords({word});
        EXPECT_EQ(r.action, CommandLineAction::Run);
        EXPECT_FALSE(r.settings.embedded);
    }
}

// Each message is a part of the error, quoting the word as it was typed, except that a control
// byte is spelled out: the escape character comes back as the four characters \x1b. In a clash
// with a run, the settings word is named first whatever the order, so /s /c reports '/c' before
// '/s'.
TEST_F(CommandLine, WordsThatCannotBeUsedAreRefusedNamingTheWord) {
    const struct {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{"--bogus"}, "'--bogus' is not an option (see lumivar --help)"},
        {{"-C"}, "'-C' is not an option; the saver's switches are lower case"},
        {{"/C"}, "'/C' is not an option; the saver's switches are lower case"},
        {{"/p", "123"}, "'/p' is not an option; the saver's own switches are /c or -c"},
        {{" /c"}, "' /c' is not an option"},
        {{"foo.bmp"}, "'foo.bmp' is not an option; to show this file, use --image foo.bmp"},
        {{"Sky.LMV"}, "to show this file, use --image Sky.LMV"},
        {{"out.gif"}, "to record the run into this file, use --record out.gif"},
        {{"photo.png"}, "lumivar-scene still makes one"},
        {{"--recrod", "out.gif"}, "'--recrod' is not an option; did you mean --record?"},
        {{"-windwo"}, "did you mean --window?"},
        {{"-fsp"}, "did you mean --fps?"},
        {{"--"}, "'--' is not an option (see lumivar --help)"},
        {{"-s", "\x1b[2J"}, "'\\x1b[2J' is not an option"},
        {{"-display"}, "-display needs DPY after it"},
        {{"--display="}, "--display needs a display name"},
        {{"--fps=1"}, "--fps takes no value, but was given '1'"},
        {{"-window-id", "root"}, "-window-id 'root' is not a window id"},
        {{"-c", "-root"}, "'-c' (the settings) and '-root' (a run) cannot go together"},
        {{"--window-id", "7", "/c"}, "'/c' (the settings) and '--window-id' (a run) cannot go together"},
        {{"/s", "/c"}, "'/c' (the settings) and '/s' (a run) cannot go together"},
        {{"-window", "--root"}, "'-window' (a window of its own) and '--root' (another program's window)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Read r = ReadWords(c.words);
        EXPECT_EQ(r.action, CommandLineAction::Error);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
        // The refusal has to stay on one line, without even a newline at its end.
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
}

TEST_F(CommandLine, TheUsageListsEveryOptionAndTheSaversSwitches) {
    const std::string usage = lv::platform::Usage();
    // The space after --window matters: without it, the entry for --window-id would satisfy the
    // search.
    for (const char* word : {"/c", "/s", "--root", "--window-id ID", "--window ", "--display DPY", "--fps", "--image FILE",
                             "--record FILE.gif", "--record-fps N", "--help, -h, -?", "--version", "LUMIVAR_SCALE"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    // Every line fits a terminal of 80 columns.
    size_t start = 0;
    // The length leaves out the newline, so a line of exactly 80 characters passes, and the next
    // one starts just past the newline.
    for (size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
}

}  // namespace
