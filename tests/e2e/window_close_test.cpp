// Configure mode with the real binary on the offscreen backend: a window that
// opens over the Setup dialog and closes again gives back exactly the picture
// it covered, the dialogs and desktop under it painted anew. Each script
// takes a picture before the window opens, one while it shows and one after
// it closed; the first and the last are the same pixel for pixel. Each
// picture is also compared with the windows painted afresh at that moment
// (the script's repaint), so that nothing stale shows while the window is up
// either, and no pixel is left that no window paints.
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

// Where two pictures of the same size differ: how many pixels, and the first.
std::string Difference(const lvtest::Picture& a, const lvtest::Picture& b) {
    if (a.width != b.width || a.height != b.height) return "the sizes differ";
    int differ = 0, fx = -1, fy = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y) && differ++ == 0) fx = x, fy = y;
    if (differ == 0) return {};
    return std::to_string(differ) + " pixels differ, the first at (" + std::to_string(fx) + ", " + std::to_string(fy) +
           ")";
}

class ClosingWindows : public ::testing::TestWithParam<CloseCase> {};

TEST_P(ClosingWindows, GiveBackThePictureTheyCovered) {
    const CloseCase& c = GetParam();
    const std::string dir = lvtest::MakeTempDir();
    const std::vector<std::string> shots{"before", "during", "after"};
    std::string script;
    int t = 100;
    for (const std::string& e : c.events) {
        const std::string at = std::to_string(t) + " ";
        if (e == "before" || e == "during" || e == "after")
            script += at + "snapshot " + dir + "/" + e + ".png\n" + at + "repaint " + dir + "/" + e + "-repainted.png\n";
        else
            script += at + e + "\n";
        t += 100;
    }
    script += std::to_string(t) + " key Escape\n";
    lvtest::WriteFile(dir + "/script", script);
    auto r = lvtest::RunLumivar({"/c"}, {{"LUMIVAR_WINDIR", dir}, {"LUMIVAR_SCRIPT", dir + "/script"},
                                         {"LUMIVAR_TIME_LIMIT", "30"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("painted by no window"), std::string::npos) << r.err;
    lvtest::Picture pictures[3], repainted[3];
    for (size_t i = 0; i < shots.size(); ++i) {
        ASSERT_TRUE(lvtest::ReadPicture(dir + "/" + shots[i] + ".png", &pictures[i])) << shots[i];
        ASSERT_TRUE(lvtest::ReadPicture(dir + "/" + shots[i] + "-repainted.png", &repainted[i])) << shots[i];
        EXPECT_EQ(Difference(pictures[i], repainted[i]), "")
            << "the screen " << shots[i] << " is not what the windows paint; pictures in " << dir;
    }
    EXPECT_NE(pictures[1].rgb, pictures[0].rgb) << "the window never showed";
    EXPECT_EQ(Difference(pictures[0], pictures[2]), "") << "pictures in " << dir;
}

// The edits' caret blinks every 530 ms from the moment an edit takes the
// focus or a key: each picture with an edit in it is taken within that time,
// with the caret shown. Alt+P sets Password Protected, Alt+S opens Change
// Password, Alt+H opens the help of the dialog that has the focus.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ClosingWindows,
    ::testing::Values(
        // Help over Setup, closed with Escape: Setup and the desktop come back
        // whole, Random Image with its focus frame.
        CloseCase{"HelpOverSetup", {"before", "key Alt+H", "during", "key Escape", "after"}},
        // Help opened from Change Password over Setup, closed: neither Setup's
        // frame nor the desktop lands on Change Password, whose field shows its
        // text and caret.
        CloseCase{"HelpOverChangePassword",
                  {"key Alt+P", "key Alt+S", "text abc", "before", "key Alt+H", "during", "key Escape", "after",
                   "key Escape"}},
        // The same, then Change Password cancelled: Setup comes back whole.
        CloseCase{"ChangePasswordWithHelpOverSetup",
                  {"key Alt+P", "before", "key Alt+S", "text abc", "key Alt+H", "during", "key Escape", "key Escape",
                   "after"}},
        // Help, then Change Password with its help, then Setup again.
        CloseCase{"HelpThenChangePasswordThenSetup",
                  {"key Alt+P", "before", "key Alt+H", "key Escape", "key Alt+S", "text ab", "key Alt+H", "during",
                   "key Escape", "key Escape", "after"}}),
    [](const ::testing::TestParamInfo<CloseCase>& param) { return std::string(param.param.name); });

}  // namespace
