// Configure mode with the real binary on the offscreen backend: a window that
// opens over the Setup dialog and closes again gives back exactly the picture
// it covered, the dialogs and desktop under it painted anew. Each script
// takes a picture before the window opens, one while it shows and one after
// it closed; the first and the last are the same pixel for pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/lvtest.h"

namespace {

struct CloseCase {
    const char* name;
    // Events at 100, 200 ...; "before", "during" and "after" take the pictures.
    std::vector<std::string> events;
};

class ClosingWindows : public ::testing::TestWithParam<CloseCase> {};

TEST_P(ClosingWindows, GiveBackThePictureTheyCovered) {
    const CloseCase& c = GetParam();
    const std::string dir = lvtest::MakeTempDir();
    std::string script;
    int t = 100;
    for (const std::string& e : c.events) {
        const bool picture = e == "before" || e == "during" || e == "after";
        script += std::to_string(t) + " " + (picture ? "snapshot " + dir + "/" + e + ".png" : e) + "\n";
        t += 100;
    }
    script += std::to_string(t) + " key Escape\n";
    lvtest::WriteFile(dir + "/script", script);
    auto r = lvtest::RunLumivar({"/c"}, {{"LUMIVAR_WINDIR", dir}, {"LUMIVAR_SCRIPT", dir + "/script"},
                                         {"LUMIVAR_TIME_LIMIT", "30"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    lvtest::Picture before, during, after;
    ASSERT_TRUE(lvtest::ReadPicture(dir + "/before.png", &before));
    ASSERT_TRUE(lvtest::ReadPicture(dir + "/during.png", &during));
    ASSERT_TRUE(lvtest::ReadPicture(dir + "/after.png", &after));
    EXPECT_NE(during.rgb, before.rgb) << "the window never showed";
    ASSERT_EQ(after.width, before.width);
    ASSERT_EQ(after.height, before.height);
    int differ = 0, fx = -1, fy = -1;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x)
            if (before.At(x, y) != after.At(x, y) && differ++ == 0) fx = x, fy = y;
    EXPECT_EQ(differ, 0) << "first at (" << fx << ", " << fy << "); pictures in " << dir;
}

// The edits' caret blinks every 530 ms from the moment an edit takes the
// focus or a key: each picture with an edit in it is taken within that time,
// with the caret shown.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ClosingWindows,
    ::testing::Values(
        // Help over Setup, closed with Escape: Setup and the desktop come back
        // whole, Random Image with its focus frame.
        CloseCase{"HelpOverSetup", {"before", "key Alt+H", "during", "key Escape", "after"}},
        // Help opened from Change Password over Setup, closed: neither Setup's
        // frame nor the desktop lands on Change Password, whose field shows its
        // text and caret; then Change Password cancelled gives back Setup.
        CloseCase{"HelpOverChangePassword",
                  {"key Alt+P", "key Tab", "key Space", "text abc", "before", "key Alt+H", "during", "key Escape",
                   "after", "key Escape"}},
        CloseCase{"ChangePasswordWithHelpOverSetup",
                  {"key Alt+P", "key Tab", "before", "key Space", "text abc", "key Alt+H", "during", "key Escape",
                   "key Escape", "after"}},
        // Help, then Change Password with its help, then Setup again.
        CloseCase{"HelpThenChangePasswordThenSetup",
                  {"key Alt+P", "key Tab", "before", "key Alt+H", "key Escape", "key Space", "text ab", "key Alt+H",
                   "during", "key Escape", "key Escape", "after"}}),
    [](const ::testing::TestParamInfo<CloseCase>& param) { return std::string(param.param.name); });

}  // namespace
