// --image: the scene for one run, chosen on the command line (as xscreensaver's
// settings pass it) instead of in control.ini, which stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "image/bmp_builder.h"
#include "support/lvtest.h"

namespace {

constexpr uint32_t kImageColor = 0x2040A0;

struct ImageRun {
    std::string dir = lvtest::MakeTempDir();

    std::string Path(const std::string& name) const { return dir + "/" + name; }

    // A small still image all in one colour, in a folder whose name has a dot.
    std::string WriteImage() {
        std::filesystem::create_directories(Path("my.pics"));
        bmptest::Image image = bmptest::MakeImage(16, 16, 8);
        image.colors = {0x000000, kImageColor};
        for (uint32_t& p : image.pixels) p = 1;
        lvtest::WriteFile(Path("my.pics/Sky.bmp"), bmptest::BmpFile(image));
        return Path("my.pics/Sky.bmp");
    }

    lvtest::RunResult Go(const std::vector<std::string>& args) {
        lvtest::WriteFile(Path("script"), "100 snapshot " + Path("shot.png") + "\n200 key a\n");
        return lvtest::RunLumivar(args, {{"LUMIVAR_SCRIPT", Path("script")},
                                         {"LUMIVAR_WINDIR", dir},
                                         {"LUMIVAR_TIME_LIMIT", "10"}});
    }

    uint32_t CornerColor() const {
        lvtest::Picture shot;
        if (!lvtest::ReadPicture(Path("shot.png"), &shot)) return 0xFFFFFFFF;
        return shot.At(2, 2);
    }
};

TEST(ImageOption, ShowsTheFileAndWritesNothing) {
    ImageRun run;
    const std::string image = run.WriteImage();
    auto r = run.Go({"--image", image});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(run.CornerColor(), kImageColor) << "the image in a folder with a dot in its name was not shown";
    EXPECT_FALSE(std::filesystem::exists(run.Path("control.ini")));
}

TEST(ImageOption, TakesThePlaceOfTheSettingForThisRunOnly) {
    ImageRun run;
    const std::string image = run.WriteImage();
    std::string dos = "Z:";
    for (char c : run.Path("my.pics/Sky.bmp")) dos.push_back(c == '/' ? '\\' : c);
    // The setting's path has a dot in a folder's name: on its own it gives the random scene.
    const std::string ini = "[ScreenSaver.Lumivar]\r\nImageFile=" + dos + "\r\n";
    lvtest::WriteFile(run.Path("control.ini"), ini);
    auto setting = run.Go({});
    ASSERT_EQ(setting.exitCode, 0) << setting.err;
    EXPECT_NE(run.CornerColor(), kImageColor);

    auto chosen = run.Go({"-image", image});
    ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_EQ(run.CornerColor(), kImageColor);

    auto random = run.Go({"--image", image, "--image", ".random."});
    ASSERT_EQ(random.exitCode, 0) << random.err;
    EXPECT_NE(run.CornerColor(), kImageColor) << "the last --image counts";
    EXPECT_EQ(lvtest::ReadFile(run.Path("control.ini")), ini);
}

TEST(ImageOption, AFileThatCannotBeShownIsRefused) {
    ImageRun run;
    for (std::string bad : {run.Path("missing.bmp"), run.dir, std::string("")}) {
        SCOPED_TRACE(bad);
        auto r = run.Go({"--image", bad});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("--image"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    auto r = run.Go({"--image"});
    EXPECT_EQ(r.exitCode, 2);
}

}  // namespace
