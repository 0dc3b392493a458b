// Configure mode's Setup dialog with the real binary on the offscreen backend:
// what it writes to control.ini, and when, for each thing a user can do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/lvtest.h"

namespace {

// Every file of a run lives in its own temporary folder, which Go also passes as LUMIVAR_WINDIR,
// so the control.ini that Ini writes is the one the program reads and Value reads back. A test
// that needs a clean start makes another SetupRun.
struct SetupRun {
    std::string dir = lvtest::MakeTempDir();

    std::string Path(const std::string& name) const { return dir + "/" + name; }

    // Puts the host's root on drive Z: and turns the slashes round: "/tmp/a/sky.bmp" becomes
    // "Z:\tmp\a\sky.bmp". The host path has to be absolute, or the result would be relative to the
    // drive's current folder.
    static std::string Dos(const std::string& hostPath) {
        std::string dos = "Z:";
        for (char c : hostPath) dos.push_back(c == '/' ? '\\' : c);
        return dos;
    }

    // A file to choose, in a folder of its own.
    std::string MakeFile(const std::string& name) {
        // The name may hold folders, as in "pics/sky.bmp", and they must exist before the file can
        // be written.
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        lvtest::WriteFile(Path(name), "BM");
        return Dos(Path(name));
    }

    void Ini(const std::string& text) { lvtest::WriteFile(Path("control.ini"), text); }

    // A key's value in the saver's section; nullopt when control.ini or the key is missing.
    std::optional<std::string> Value(const std::string& key) const {
        const std::string ini = lvtest::ReadFile(Path("control.ini"));
        const size_t section = ini.find("[ScreenSaver.Lumivar]");
        if (section == std::string::npos) return std::nullopt;
        // The line break before the key makes it match a whole name at the start of a line: "File"
        // would not be found inside "ImageFile=".
        const size_t at = ini.find("\n" + key + "=", section);
        if (at == std::string::npos) return std::nullopt;
        // The 2 stands for the line break and the "=" around the key; for PWProtected the value
        // starts 13 characters after the match.
        const size_t start = at + key.size() + 2;
        // On a last line without a line end the search gives npos, and substr cuts the huge count
        // back to the end of the text.
        return ini.substr(start, ini.find_first_of("\r\n", start) - start);
    }

    // Each line is a time and an event. The last event of a script has to close Setup, so that the
    // program ends by itself and its exit code means something.
    lvtest::RunResult Go(const std::vector<std::string>& lines) {
        std::string script;
        for (const std::string& line : lines) script += line + "\n";
        lvtest::WriteFile(Path("script"), script);
        return lvtest::RunLumivar({"/c"}, {{"LUMIVAR_SCRIPT", Path("script")},
                                           {"LUMIVAR_WINDIR", dir},
                                           {"LUMIVAR_TIME_LIMIT", "60"}});
    }
};

// For comparing DOS paths, where case carries no meaning. The unsigned char parameter matters:
// tolower is undefined for a negative char.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

TEST(Setup, OkWritesTheCheckBoxesAndCancelWritesNothing) {
    SetupRun ok;
    auto r = ok.Go({"100 key Alt+P", "200 key Enter"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Password Protected with no password ever set: "1" all the same.
    EXPECT_EQ(ok.Value("PWProtected"), "1");
    // Nobody touched Random Image: without a control.ini it starts checked, and OK writes it too.
    EXPECT_EQ(ok.Value("ImageFile"), ".random.");

    // A second folder, because the first already holds a control.ini. Both boxes are changed here,
    // so there is something that Escape must throw away.
    SetupRun cancel;
    r = cancel.Go({"100 key Alt+P", "200 key Alt+R", "300 key Escape"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(cancel.Path("control.ini")));
}

TEST(Setup, EachCommandFromACheckBoxFlipsItOnce) {
    SetupRun run;
    run.Ini("[ScreenSaver.Lumivar]\r\nPWProtected=1\r\nImageFile=.random.\r\n");
    // Password Protected opens checked: three flips leave it unchecked.
    auto r = run.Go({"100 key Alt+P", "200 key Alt+P", "300 key Alt+P", "400 key Enter"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // 1, 0, 1, 0. Were each command handled twice, six flips would end on "1" again.
    EXPECT_EQ(run.Value("PWProtected"), "0");
}

TEST(Setup, UncheckingRandomImageWithoutChoosingLeavesTheSetting) {
    SetupRun run;
    run.Ini("[ScreenSaver.Lumivar]\r\nImageFile=.random.\r\n");
    auto r = run.Go({"100 key Alt+R", "200 key Enter"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(run.Value("ImageFile"), ".random.");
    // This key was not in the file before, so its "0" proves that OK did write and left ImageFile
    // alone on purpose.
    EXPECT_EQ(run.Value("PWProtected"), "0");
}

TEST(Setup, AChosenFileIsWrittenAtOnceAndSurvivesCancel) {
    SetupRun run;
    run.Ini("[ScreenSaver.Lumivar]\r\nImageFile=.random.\r\n");
    const std::string file = run.MakeFile("pics/sky.bmp");
    // The Enter at 400 closes the picker and the Escape at 500 cancels Setup, so the path can only
    // have been written when the picker accepted it.
    auto r = run.Go({"100 key Alt+R", "200 key Alt+I", "300 text " + file, "400 key Enter", "500 key Escape"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Stops the test when the key is missing, since the next line dereferences the optional.
    ASSERT_TRUE(run.Value("ImageFile"));
    EXPECT_EQ(Lower(*run.Value("ImageFile")), Lower(file));
}

TEST(Setup, CheckingRandomImageAgainAfterChoosingWritesTheRandomScene) {
    SetupRun run;
    run.Ini("[ScreenSaver.Lumivar]\r\nImageFile=.random.\r\n");
    const std::string file = run.MakeFile("pics/sky.bmp");
    auto r = run.Go({"100 key Alt+R", "200 key Alt+I", "300 text " + file, "400 key Enter", "500 key Alt+R",
                     "600 key Enter"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The picker had already put the path of sky.bmp here; OK with the box checked again replaces
    // it.
    EXPECT_EQ(run.Value("ImageFile"), ".random.");
}

TEST(Setup, ASecondSelectImageStartsWhereTheFirstEnded) {
    SetupRun run;
    const std::string first = run.MakeFile("pics/sky.bmp");
    run.MakeFile("pics/sea.bmp");
    run.Ini("[ScreenSaver.Lumivar]\r\nImageFile=" + first + "\r\n");
    // Random Image opens unchecked; the picker starts in pics with sky.bmp chosen,
    // so the bare name sea.bmp is found there.
    auto r = run.Go({"100 key Alt+I", "200 snapshot " + run.Path("picker.png"), "300 key Escape", "400 key Alt+I",
                     "500 text sea.bmp", "600 key Enter", "700 key Enter"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(run.Value("ImageFile"));
    EXPECT_EQ(Lower(*run.Value("ImageFile")), Lower(run.Dos(run.Path("pics/sea.bmp"))));
    EXPECT_TRUE(std::filesystem::exists(run.Path("picker.png")));
}

TEST(Setup, APathLongerThanTheBufferCannotBeChosen) {
    SetupRun run;
    run.Ini("[ScreenSaver.Lumivar]\r\nImageFile=.random.\r\n");
    // Two folder names of 40 make the DOS path 90 characters plus the length of the temporary
    // folder's, past the 79 checked below wherever that folder lies.
    const std::string longFile = run.MakeFile(std::string(40, 'd') + "/" + std::string(40, 'e') + "/x.bmp");
    ASSERT_GT(longFile.size(), 79u);
    // The message box, its OK, the picker's Cancel, Setup's OK.
    auto r = run.Go({"100 key Alt+R", "200 key Alt+I", "300 text " + longFile, "400 key Enter",
                     "500 snapshot " + run.Path("message.png"), "600 key Enter", "700 key Escape", "800 key Enter"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Random Image was unchecked and OK pressed, but no file was accepted, so the old setting
    // stays.
    EXPECT_EQ(run.Value("ImageFile"), ".random.");
    EXPECT_TRUE(std::filesystem::exists(run.Path("message.png")));
}

TEST(Setup, ChangePasswordIsReachedOnlyWhenProtected) {
    SetupRun run;
    // Set Password... is greyed until Password Protected is checked: Alt+S first does nothing.
    auto r = run.Go({"100 key Alt+S", "200 key Alt+P", "300 key Alt+S", "400 text pw", "500 key Tab", "600 text pw",
                     "700 key Enter", "800 key Escape"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string ini = lvtest::ReadFile(run.Path("control.ini"));
    // The closing bracket keeps this from matching the saver's own section, [ScreenSaver.Lumivar].
    EXPECT_NE(ini.find("[ScreenSaver]"), std::string::npos) << "the password written by Change Password stays";
    EXPECT_NE(ini.find("Password="), std::string::npos);
    EXPECT_EQ(run.Value("PWProtected"), std::nullopt) << "Setup was cancelled";
}

}  // namespace
