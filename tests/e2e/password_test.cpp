// The password as a user meets it, with the real binary on the offscreen
// backend: set through Change Password (configure mode), then asked for by a
// protected saver, which ends on the right one and goes on after a wrong or
// cancelled one.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "image/bmp_builder.h"
#include "settings/password.h"
#include "support/lvtest.h"

namespace {

// The stored form of a typed password, as at most 19 characters of it are used.
std::string Stored(const std::string& typed) {
    char buffer[20] = {};
    typed.copy(buffer, 19);
    EncodePassword(buffer);
    return buffer;
}

struct PasswordRun {
    std::string dir = lvtest::MakeTempDir();

    std::string Path(const std::string& name) const { return dir + "/" + name; }
    bool Exists(const std::string& name) const { return !lvtest::ReadFile(Path(name)).empty(); }
    std::string Read(const std::string& name) const { return lvtest::ReadFile(Path(name)); }

    // control.ini with the scrambled password (none when nullopt) and protection on or off.
    void Settings(std::optional<std::string> typed, bool protect, const std::string& image = "") {
        std::string ini;
        if (typed) ini += "[ScreenSaver]\r\nPassword=" + Stored(*typed) + "\r\n";
        ini += "[ScreenSaver.Lumivar]\r\nPWProtected=" + std::string(protect ? "1" : "0") + "\r\n";
        if (!image.empty()) ini += "ImageFile=" + image + "\r\n";
        lvtest::WriteFile(Path("control.ini"), ini);
    }

    // The Password value in control.ini; nullopt when there is no such key.
    std::optional<std::string> Password() const {
        const std::string ini = Read("control.ini");
        const std::string key = "Password=";
        const size_t at = ini.find(key);
        if (at == std::string::npos) return std::nullopt;
        const size_t end = ini.find_first_of("\r\n", at);
        return ini.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
    }

    // Runs lumivar with a script whose lines are "MS EVENT", SNAP standing for this run's folder.
    lvtest::RunResult Go(const std::vector<std::string>& lines, std::vector<std::string> args = {}) {
        std::string script;
        for (std::string line : lines) {
            for (size_t at; (at = line.find("SNAP/")) != std::string::npos;) line.replace(at, 5, dir + "/");
            script += line + "\n";
        }
        lvtest::WriteFile(Path("script"), script);
        return lvtest::RunLumivar(args, {{"LUMIVAR_SCRIPT", Path("script")},
                                         {"LUMIVAR_WINDIR", dir},
                                         {"LUMIVAR_TIME", "1000"},
                                         {"LUMIVAR_TIME_LIMIT", "60"},
                                         {"LUMIVAR_FONT", lvtest::TestFont()}});
    }

    // A still image that never changes while the run lasts: its palette
    // interval is longer than any run here.
    std::string StillImage() {
        bmptest::Image image = bmptest::MakeImage(64, 48, 8);
        image.colors = {0x000000, 0x2040A0, 0xC0A020, 0x30A040};
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) image.At(x, y) = uint32_t((x / 8 + y / 8) % 4);
        image.reserved1 = 0xFFFF;
        image.reserved2 = 0x7FFF;
        lvtest::WriteFile(Path("still.bmp"), bmptest::BmpFile(image));
        std::string dos = "Z:";
        for (char c : Path("still.bmp")) dos.push_back(c == '/' ? '\\' : c);
        return dos;
    }
};

// ---------------------------------------------------------------------------
// Change Password, opened by configure mode

TEST(ChangePassword, SetsAPasswordThatTheProtectedSaverThenAsksFor) {
    PasswordRun run;
    auto set = run.Go({"100 text Secret", "200 key Tab", "300 text Secret", "400 key Enter"}, {"/c"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    ASSERT_EQ(run.Password(), Stored("Secret"));
    EXPECT_EQ(run.Password()->find("Secret"), std::string::npos) << "stored in the clear";

    // Protection on: a key brings the prompt; the password typed in other cases ends the saver.
    lvtest::WriteFile(run.Path("control.ini"), run.Read("control.ini") + "[ScreenSaver.Lumivar]\r\nPWProtected=1\r\n");
    auto r = run.Go({"100 key a", "200 snapshot SNAP/prompt.png", "300 text sEcReT", "400 key Enter",
                     "500 snapshot SNAP/after.png"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(run.Exists("prompt.png"));
    EXPECT_FALSE(run.Exists("after.png")) << "the right password did not end the saver";
}

struct ChangeCase {
    const char* name;
    std::optional<std::string> before;  // the password stored when the dialog opens
    std::vector<std::string> script;
    std::optional<std::string> after;   // what the dialog leaves stored (typed form)
};

class ChangePasswordCases : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangePasswordCases, StoreWhatTheDialogSays) {
    const ChangeCase& c = GetParam();
    PasswordRun run;
    run.Settings(c.before, false);
    auto r = run.Go(c.script, {"/c"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    if (c.after)
        EXPECT_EQ(run.Password(), Stored(*c.after));
    else if (c.before)
        EXPECT_EQ(run.Password(), Stored(*c.before));
    else
        EXPECT_EQ(run.Password(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ChangePasswordCases,
    ::testing::Values(
        // With a stored password only Old Password is usable at first.
        ChangeCase{"RightOldAndANewPair", "secret",
                   {"100 text secret", "200 key Tab", "300 text New1", "400 key Tab", "500 text New1",
                    "600 key Enter"},
                   "New1"},
        // The old one typed in another case is still the old one.
        ChangeCase{"OldPasswordInAnotherCase", "secret",
                   {"100 text SECRET", "200 key Tab", "300 text x", "400 key Tab", "500 text x", "600 key Enter"},
                   "x"},
        // The message box for a wrong old password; after it the dialog is still open and Escape cancels.
        ChangeCase{"WrongOldPasswordChangesNothing", "secret",
                   {"100 text wrong", "200 key Tab", "300 text x", "400 key Tab", "500 text x", "600 key Enter",
                    "700 key Enter", "800 key Escape"},
                   std::nullopt},
        ChangeCase{"EmptyOldPasswordIsNotTheOldOne", "secret",
                   {"100 key Enter", "200 key Enter", "300 key Escape"}, std::nullopt},
        // The right old password with both new fields empty removes the password.
        ChangeCase{"EmptyNewPairRemovesThePassword", "secret", {"100 text secret", "200 key Enter"}, ""},
        // Texts that differ only in case do not match, though they would scramble alike.
        ChangeCase{"NewPairDifferingInCaseDoesNotMatch", std::nullopt,
                   {"100 text abc", "200 key Tab", "300 text ABC", "400 key Enter", "500 key Enter",
                    "600 key Escape"},
                   std::nullopt},
        ChangeCase{"CancelKeepsThePassword", "secret",
                   {"100 text secret", "200 key Tab", "300 text x", "400 key Tab", "500 text x", "600 key Escape"},
                   std::nullopt},
        // A 20th character is taken but only 19 are used; a 21st is refused.
        ChangeCase{"TwentyOneCharactersKeepNineteen", std::nullopt,
                   {"100 text abcdefghijklmnopqrstu", "200 key Tab", "300 text abcdefghijklmnopqrstu",
                    "400 key Enter"},
                   "abcdefghijklmnopqrs"},
        // Emptying Old Password greys New and Retype with their texts kept;
        // typing it again makes them usable, texts and all.
        ChangeCase{"EmptyingOldKeepsTheNewTexts", "secret",
                   {"100 text secret", "200 key Tab", "300 text n1", "400 key Tab", "500 text n1",
                    "600 key Shift+Tab", "700 key Shift+Tab", "800 key Backspace", "900 text secret",
                    "1000 key Enter"},
                   "n1"}),
    [](const ::testing::TestParamInfo<ChangeCase>& param) { return std::string(param.param.name); });

TEST(ChangePassword, AWrongOldPasswordShowsAMessageOverTheDialog) {
    PasswordRun run;
    run.Settings("secret", false);
    auto r = run.Go({"100 text wrong", "200 snapshot SNAP/dialog.png", "300 key Enter",
                     "400 snapshot SNAP/message.png", "500 key Enter", "600 snapshot SNAP/again.png",
                     "700 key Escape"},
                    {"/c"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(run.Exists("dialog.png") && run.Exists("message.png") && run.Exists("again.png"));
    EXPECT_NE(run.Read("message.png"), run.Read("dialog.png"));
    // The message goes and the dialog stands as it was, its field untouched.
    EXPECT_EQ(run.Read("again.png"), run.Read("dialog.png"));
}

// ---------------------------------------------------------------------------
// The prompt of a protected saver

TEST(PasswordPrompt, AWrongPasswordShowsTheNoticeAndTheSaverGoesOnAsItWas) {
    PasswordRun run;
    run.Settings("secret", true, run.StillImage());
    auto r = run.Go({"100 snapshot SNAP/before.png", "200 key a", "300 text wrong", "400 key Enter",
                     "500 snapshot SNAP/notice.png", "600 key Escape", "700 snapshot SNAP/notice-still.png",
                     "800 key Enter", "900 snapshot SNAP/after.png", "1000 key a", "1100 key Escape",
                     "1200 snapshot SNAP/after-cancel.png"});
    // The run ends at its time limit: nothing ended the saver.
    EXPECT_EQ(r.exitCode, 3) << r.err;
    ASSERT_TRUE(run.Exists("before.png") && run.Exists("notice.png") && run.Exists("after.png"));
    EXPECT_NE(run.Read("notice.png"), run.Read("before.png"));
    EXPECT_EQ(run.Read("notice-still.png"), run.Read("notice.png")) << "Escape closed the notice";
    EXPECT_EQ(run.Read("after.png"), run.Read("before.png")) << "the scene changed under the prompt";
    EXPECT_EQ(run.Read("after-cancel.png"), run.Read("before.png"));
}

TEST(PasswordPrompt, ACancelledPromptMakesItsPlaceTheNewPointOfRest) {
    PasswordRun run;
    run.Settings("secret", true, run.StillImage());
    auto r = run.Go({"100 snapshot SNAP/before.png", "200 move 10 10", "300 snapshot SNAP/prompt.png",
                     "400 key Escape",
                     // The mouse is where the prompt was closed: no new prompt.
                     "500 move 10 10", "600 snapshot SNAP/after.png",
                     // One pixel away asks again; the right password ends the saver.
                     "700 move 11 10", "800 text SECRET", "900 key Enter", "1000 snapshot SNAP/too-late.png"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(run.Read("prompt.png"), run.Read("before.png"));
    EXPECT_EQ(run.Read("after.png"), run.Read("before.png"));
    EXPECT_FALSE(run.Exists("too-late.png"));
}

TEST(PasswordPrompt, WithNoStoredPasswordOnlyAnEmptyEntryEndsTheSaver) {
    PasswordRun run;
    run.Settings(std::nullopt, true, run.StillImage());
    auto r = run.Go({"100 key a", "200 text x", "300 key Enter", "400 key Enter",  // notice, then OK
                     "500 snapshot SNAP/still-running.png", "600 key a", "700 key Enter",
                     "800 snapshot SNAP/too-late.png"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(run.Exists("still-running.png"));
    EXPECT_FALSE(run.Exists("too-late.png"));
}

}  // namespace
