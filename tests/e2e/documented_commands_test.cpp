// Every command that the README and the help texts show is run as written, in a
// folder holding the pictures the examples start from, with the built lumivar
// and lumivar-scene first on the PATH and build/ leading to them. A command
// the test does not know how to run fails it, so that a new kind of command is
// looked at rather than passed over.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "scenetool/picture_maker.h"
#include "scenetool/scenetool_fixture.h"
#include "support/lvtest.h"
#include "user/help_file.h"

namespace {

namespace fs = std::filesystem;

struct Command {
    std::string where;                 // "README.md line 12", "lumi.hlp topic 18"
    std::string line;                  // as the document shows it
    std::vector<std::string> output;   // what the document shows it printing, if anything
};

// The programs a documented command may start with; the others are declared
// below, each with the reason it is not run here.
const std::vector<std::string> kRunnable = {"build/lumivar", "lumivar", "lumivar-scene", "printf", "head"};
// Building, testing, packaging and installing: what the test suite itself
// stands on, and what the package test runs (tests/e2e/package_test.sh).
const std::vector<std::string> kBuildSteps = {"tools/deps.sh", "tools/test.sh", "tools/package.sh", "cmake", "sudo"};
// The benchmarks, which the test command runs as the tests labelled bench.
const std::vector<std::string> kBenchmarks = {"build-rel/present_bench", "build-rel/rotation_bench", "build-rel/record_bench",
                                              "build-rel/dib_bench", "bench/cpu_compare.sh", "bench/startup_compare.sh"};
// Lines of another program's configuration: an idle daemon's, a compositor's.
const std::vector<std::string> kOtherConfig = {"exec", "listener"};

bool IsAssignment(const std::string& word) {
    const size_t eq = word.find('=');
    if (eq == 0 || eq == std::string::npos) return false;
    for (size_t i = 0; i < eq; ++i)
        if (!(std::isupper(static_cast<unsigned char>(word[i])) || std::isdigit(static_cast<unsigned char>(word[i])) ||
              word[i] == '_'))
            return false;
    return true;
}

// The program a command line starts, past a prompt, settings given before it
// and prlimit with its limits ("prlimit --fsize=204800 lumivar ...").
std::string ProgramOf(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    bool limits = false;
    while (in >> word) {
        if (word == "prlimit") {
            limits = true;
            continue;
        }
        if (limits && word[0] == '-') continue;
        if (word != "$" && !IsAssignment(word)) return word;
    }
    return "";
}

bool Contains(const std::vector<std::string>& list, const std::string& word) {
    for (const std::string& w : list)
        if (w == word) return true;
    return false;
}

// The README's code blocks (lines indented by four blanks after a blank line),
// each judged by its first line: a command to run, a build step, or text that
// is no command (the lines of a settings file, a line of another program's
// configuration). In a block whose first line is a "$" prompt, the lines
// without one are what the command prints. A description that follows a
// command after three or more blanks is not part of it.
std::vector<Command> ReadmeCommands(std::vector<std::string>* unknown) {
    std::istringstream in(lvtest::ReadFile(std::string(LUMIVAR_SOURCE_DIR) + "/README.md"));
    std::vector<Command> out;
    std::string line, previous;
    int number = 0;
    enum class Block { None, Run, Skip } block = Block::None;
    bool prompted = false;
    while (std::getline(in, line)) {
        ++number;
        const bool code = line.rfind("    ", 0) == 0 && line.find_first_not_of(' ') != std::string::npos;
        if (!code) {
            block = Block::None;
            previous = line;
            continue;
        }
        std::string text = line.substr(4);
        if (block == Block::None) {
            if (!previous.empty()) continue;  // the indented rest of a list item, not a code block
            const std::string program = ProgramOf(text);
            prompted = text.rfind("$ ", 0) == 0;
            if (Contains(kRunnable, program)) {
                block = Block::Run;
            } else if (Contains(kBuildSteps, program) || Contains(kBenchmarks, program) || Contains(kOtherConfig, program) ||
                       text[0] == '[' || text[0] == '"' ||
                       (IsAssignment(text) && text.find(' ') == std::string::npos)) {
                block = Block::Skip;
            } else {
                unknown->push_back("README.md line " + std::to_string(number) + ": " + text);
                block = Block::Skip;
            }
        }
        if (block != Block::Run) continue;
        if (prompted && text.rfind("$ ", 0) != 0) {
            const size_t first = text.find_first_not_of(' ');
            if (!out.empty() && text.substr(first) != "...") out.back().output.push_back(text.substr(first));
            continue;
        }
        if (prompted) text = text.substr(2);
        if (const size_t gap = text.find("   "); gap != std::string::npos) text = text.substr(0, gap);
        out.push_back(Command{"README.md line " + std::to_string(number), text, {}});
    }
    return out;
}

// The help texts' commands: each stands alone in a paragraph that starts with
// the program's name. A command inside a sentence could not be run, and is
// reported.
std::vector<Command> HelpCommands(std::vector<std::string>* unknown) {
    std::vector<Command> out;
    for (const char* name : {"lumi.hlp", "control.hlp"}) {
        const std::string text = lvtest::ReadFile(std::string(LUMIVAR_SOURCE_DIR) + "/src/settings/help/" + name);
        lv::platform::HelpFile file;
        std::string error;
        EXPECT_TRUE(lv::platform::ParseHelpFile(text, &file, &error)) << name << ": " << error;
        for (const auto& topic : file.topics)
            for (const std::string& p : topic.paragraphs) {
                const std::string where = std::string(name) + " topic " + std::to_string(topic.context);
                if (Contains(kRunnable, ProgramOf(p)) && p.rfind(ProgramOf(p), 0) == 0) {
                    out.push_back(Command{where, p, {}});
                    continue;
                }
                for (const char* verb : {"make", "still", "show", "preview"})
                    if (p.find(std::string("lumivar-scene ") + verb) != std::string::npos)
                        unknown->push_back(where + ": a command inside a sentence: " + p);
            }
    }
    return out;
}

struct Ran {
    int exitCode = -1;
    std::string out;
};

// Runs a command line with sh in a folder, as a user would type it there.
Ran RunIn(const std::string& dir, const std::string& line) {
    const std::string outPath = dir + "/.out";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0 || !freopen(outPath.c_str(), "w", stdout) || dup2(fileno(stdout), 2) < 0) _exit(127);
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Ran r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = lvtest::ReadFile(outPath);
    return r;
}

// A folder as the examples expect it: build/ leads to the built programs, which
// are also first on the PATH; the pictures the examples start from are there;
// the saver runs off-screen, a key (Escape: configure mode's Cancel) ends each
// run that sets no script of its own, and nothing runs longer than 20 s of
// virtual time.
std::string ExampleFolder() {
    const std::string dir = lvtest::MakeTempDir();
    const fs::path built = fs::path(LUMIVAR_BINARY).parent_path();
    fs::create_directory_symlink(built, dir + "/build");
    scenetest::WritePng(dir + "/star.png", 48, 48, [](int x, int y) {
        const int dx = x - 24, dy = y - 24;
        return dx * dx + dy * dy < 400 ? 0xF0C020u : 0x102040u;
    });
    fs::copy_file(std::string(LUMIVAR_SOURCE_DIR) + "/data/gallery/rings.bmp", dir + "/rings.bmp");
    // A camera's photo, stored on its side as 4000x3000 with the orientation
    // that turns it upright; more colours than a scene keeps.
    const auto shades = [](int w, int h) {
        return [=](int x, int y) { return uint32_t(x * 255 / w) << 16 | uint32_t(y * 255 / h) << 8 | uint32_t((x ^ y) & 0xFF); };
    };
    scenetest::WritePicture(dir + "/IMG_2041.jpg", {3000, 4000, shades(3000, 4000), nullptr, 6, false, false, "[Q=90]"});
    scenetest::WritePicture(dir + "/garden.jpg", {1024, 768, shades(1024, 768), nullptr, 1, false, false, ""});
    scenetest::WritePicture(dir + "/rose.png", {640, 480, shades(640, 480), nullptr, 1, false, false, ""});
    lvtest::WriteFile(dir + "/.end", "100 key Escape\n");
    setenv("PATH", (built.string() + ":" + std::getenv("PATH")).c_str(), 1);
    setenv("LUMIVAR_BACKEND", "offscreen", 1);
    setenv("LUMIVAR_SCRIPT", (dir + "/.end").c_str(), 1);
    setenv("LUMIVAR_WINDIR", (dir + "/.windir").c_str(), 1);
    setenv("LUMIVAR_TIME_LIMIT", "20", 1);
    setenv("LUMIVAR_FONT", lvtest::TestFont().c_str(), 1);
    return dir;
}

void RunAll(const std::vector<Command>& commands) {
    const std::string dir = ExampleFolder();
    for (const Command& c : commands) {
        SCOPED_TRACE(c.where + ": " + c.line);
        const Ran r = RunIn(dir, c.line);
        if (c.output.empty()) {
            EXPECT_EQ(r.exitCode, 0) << r.out;
        } else {
            // An example shown with its output prints that (its exit code may be
            // the one that says so, but never that of a command line not understood,
            // unless what it shows is the program's own error message).
            bool showsError = false;
            for (const std::string& shown : c.output)
                if (shown.rfind(ProgramOf(c.line) + ": ", 0) == 0) showsError = true;
            if (!showsError) {
                EXPECT_NE(r.exitCode, 2) << r.out;
            }
            for (const std::string& shown : c.output) EXPECT_NE(r.out.find(shown), std::string::npos) << shown << "\n" << r.out;
        }
    }
}

TEST(DocumentedCommands, TheReadmesCommandsRunAsWritten) {
    std::vector<std::string> unknown;
    const std::vector<Command> commands = ReadmeCommands(&unknown);
    EXPECT_TRUE(unknown.empty()) << "commands the test cannot run; teach it how:\n" << ::testing::PrintToString(unknown);
    // The run table, the off-screen example and the scene tool's examples at least.
    EXPECT_GE(commands.size(), 10u);
    RunAll(commands);
}

TEST(DocumentedCommands, TheHelpTextsCommandsRunAsWritten) {
    std::vector<std::string> unknown;
    const std::vector<Command> commands = HelpCommands(&unknown);
    EXPECT_TRUE(unknown.empty()) << ::testing::PrintToString(unknown);
    EXPECT_GE(commands.size(), 4u);
    RunAll(commands);
}

}  // namespace
