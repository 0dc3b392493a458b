// Each dialog as the real binary draws it on the offscreen backend, compared
// with a stored picture of the whole 640x480 screen in the pinned font. Set
// LUMIVAR_UPDATE_GOLDEN=1 to store new pictures (then look at every one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "settings/password.h"
#include "support/golden.h"
#include "support/lvtest.h"

namespace {

struct PictureCase {
    const char* name;          // tests/e2e/golden/NAME.png
    const char* args;          // "/c" or "" (run mode)
    bool storedPassword;       // "secret" stored, and protection on
    bool pictures;             // drive C: holds a folder of pictures, ImageFile names one of them
    std::vector<std::string> script;  // events before the snapshot, at 100, 200 ...
};

class DialogPictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(DialogPictures, LookAsStored) {
    const PictureCase& c = GetParam();
    const std::string dir = lvtest::MakeTempDir();
    if (c.storedPassword) {
        char stored[20] = "secret";
        EncodePassword(stored);
        lvtest::WriteFile(dir + "/control.ini", std::string("[ScreenSaver]\r\nPassword=") + stored +
                                                    "\r\n[ScreenSaver.Lumivar]\r\nPWProtected=1\r\n");
    }
    std::map<std::string, std::string> env = {{"LUMIVAR_WINDIR", dir}, {"LUMIVAR_TIME", "1000"},
                                              {"LUMIVAR_TIME_LIMIT", "3"}};
    if (c.pictures) {
        for (const char* name : {"c/pics/sky.bmp", "c/pics/dusk.bmp", "c/pics/orb.lmv", "c/pics/notes.txt",
                                 "c/pics/old/x.bmp", "c/scenes/star.lmv"}) {
            std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
            lvtest::WriteFile(dir + "/" + name, "BM");
        }
        env["LUMIVAR_DRIVE_C"] = dir + "/c";
        lvtest::WriteFile(dir + "/control.ini", "[ScreenSaver.Lumivar]\r\nImageFile=C:\\PICS\\SKY.BMP\r\n");
    }
    std::string script;
    int t = 100;
    for (const std::string& e : c.script) {
        script += std::to_string(t) + " " + e + "\n";
        t += 100;
    }
    const std::string shot = dir + "/shot.png";
    script += std::to_string(t) + " snapshot " + shot + "\n";
    lvtest::WriteFile(dir + "/script", script);
    env["LUMIVAR_SCRIPT"] = dir + "/script";
    std::vector<std::string> args;
    if (*c.args) args.push_back(c.args);
    auto r = lvtest::RunLumivar(args, env);
    // Each run stops at its time limit with the dialog still open.
    ASSERT_EQ(r.exitCode, 3) << r.err;

    const std::string golden = std::string(LUMIVAR_SOURCE_DIR) + "/tests/e2e/golden/" + c.name + ".png";
    lvtest::ExpectSameAsGolden(shot, golden);
}

INSTANTIATE_TEST_SUITE_P(
    EachDialog, DialogPictures,
    ::testing::Values(
        // Configure mode: Setup, with Password Protected checked and the focus on it.
        PictureCase{"setup", "/c", false, false, {"key Alt+P"}},
        // Change Password with a password stored: Old typed, New and Retype usable.
        PictureCase{"change_password", "/c", true, false, {"key Alt+S", "text sec"}},
        // The message box of a wrong old password, over Change Password.
        PictureCase{"old_password_message", "/c", true, false, {"key Alt+S", "text wrong", "key Enter"}},
        // The Open dialog of Select Image..., titled for Lumivar files, in the
        // folder of the chosen file with its name offered.
        PictureCase{"select_image", "/c", false, true, {"key Alt+I"}},
        // Its List Files of Type dropped: the three entries whole, no scroll bar.
        PictureCase{"select_image_types", "/c", false, true, {"key Alt+I", "key Alt+T", "key Alt+Down"}},
        // The help window of the Setup dialog's Help.
        PictureCase{"setup_help", "/c", false, false, {"key Alt+H"}},
        // The prompt of a protected saver over the random scene, two characters typed.
        PictureCase{"password_prompt", "", true, false, {"key Space", "text ab"}},
        // The notice of a wrong password over the prompt.
        PictureCase{"bad_password", "", true, false, {"key Space", "text ab", "key Enter"}}),
    [](const ::testing::TestParamInfo<PictureCase>& param) { return std::string(param.param.name); });

}  // namespace
