// The caret of the password dialogs, drawn by the real binary on the offscreen
// backend: it shows in the focused field as soon as the dialog opens, and
// blinks from there.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/lvtest.h"

namespace {

struct CaretCase {
    const char* name;
    const char* args;
    std::vector<std::string> opening;  // script lines; the dialog is open after the last
    int openedAt;                      // the time of the last of them, in ms
};

class DialogCaret : public ::testing::TestWithParam<CaretCase> {};

TEST_P(DialogCaret, ShowsAsTheDialogOpensAndBlinksFromThere) {
    const CaretCase& c = GetParam();
    const std::string dir = lvtest::MakeTempDir();
    lvtest::WriteFile(dir + "/control.ini", "[ScreenSaver.Lumivar]\r\nPWProtected=1\r\n");
    std::string script;
    for (const std::string& line : c.opening) script += line + "\n";
    // A millisecond after the dialog opened, and once one blink time has gone by.
    script += std::to_string(c.openedAt + 1) + " snapshot " + dir + "/at-once.png\n";
    script += std::to_string(c.openedAt + 600) + " snapshot " + dir + "/blinked.png\n";
    lvtest::WriteFile(dir + "/script", script);
    std::vector<std::string> args;
    if (*c.args) args.push_back(c.args);
    auto r = lvtest::RunLumivar(args, {{"LUMIVAR_SCRIPT", dir + "/script"},
                                       {"LUMIVAR_WINDIR", dir},
                                       {"LUMIVAR_TIME", "1000"},
                                       {"LUMIVAR_TIME_LIMIT", "2"},
                                       {"LUMIVAR_FONT", lvtest::TestFont()}});
    ASSERT_EQ(r.exitCode, 3) << r.err;
    lvtest::Picture first, second;
    ASSERT_TRUE(lvtest::ReadPicture(dir + "/at-once.png", &first));
    ASSERT_TRUE(lvtest::ReadPicture(dir + "/blinked.png", &second));
    ASSERT_EQ(first.width, second.width);
    // The two pictures differ only by the caret: a thin upright bar, black on
    // the white field at once, gone after a blink.
    int left = first.width, right = -1, top = first.height, bottom = -1;
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x) {
            if (first.At(x, y) == second.At(x, y)) continue;
            EXPECT_EQ(first.At(x, y), 0x000000u) << x << "," << y;
            EXPECT_EQ(second.At(x, y), 0xFFFFFFu) << x << "," << y;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, left) << "no caret at once";
    EXPECT_LE(right - left + 1, 2);
    EXPECT_GE(bottom - top + 1, 8);
}

INSTANTIATE_TEST_SUITE_P(
    PasswordDialogs, DialogCaret,
    ::testing::Values(
        // The prompt of a protected saver, its focus in the password field.
        CaretCase{"Prompt", "", {"100 key a"}, 100},
        // Change Password (Password Protected is checked) with no password stored,
        // its focus in New Password.
        CaretCase{"ChangePassword", "/c", {"100 key Alt+S"}, 100}),
    [](const ::testing::TestParamInfo<CaretCase>& param) { return std::string(param.param.name); });

}  // namespace
