// What the tool and the recorder tell their user: the size chosen and the file
// written, nothing with --quiet, progress on a terminal (and only there), and
// a message that never runs on from a progress bar's line.
#include <gtest/gtest.h>

#include "scenetool/picture_maker.h"
#include "scenetool/scenetool_fixture.h"

namespace {

using scenetest::ToolRun;

std::string Photo(const std::string& dir, int w = 2000, int h = 1500) {
    std::string jpg = dir + "/photo.jpg";
    scenetest::PictureRecipe recipe;
    recipe.width = w;
    recipe.height = h;
    recipe.colour = [](int x, int y) { return uint32_t(x * 0x010203 + y * 0x030201) & 0xFFFFFF; };
    recipe.orientation = 6;
    scenetest::WritePicture(jpg, recipe);
    return jpg;
}

TEST(ToolOutput, MakeAndStillSayWhatTheyChoseAndWrote) {
    const std::string dir = lvtest::MakeTempDir();
    const std::string jpg = Photo(dir);
    ToolRun r = scenetest::RunScene({"make", dir + "/rose.lmv", "--image", jpg});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(jpg + ": a 2000x1500 JPEG picture, turned upright as the camera stored it (orientation 6), "
                               "scaled to 160x120 to fit within 160x120 (the size make picks for a sprite that moves "
                               "well on a 640x480 screen; --fit WxH chooses another size)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("wrote " + dir + "/rose.lmv: a 160x120 sprite in "), std::string::npos) << r.out;

    r = scenetest::RunScene({"still", dir + "/rose.bmp", "--image", jpg, "--fit", "800x800", "--interval", "80"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("scaled to 800x600 to fit within 800x800 (--fit)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("wrote " + dir + "/rose.bmp: a 800x600 still image, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" cycling every 80 ms, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" bytes\n"), std::string::npos) << r.out;

    r = scenetest::RunScene({"make", dir + "/quiet.lmv", "--image", jpg, "--quiet"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out + r.err, "");

    r = scenetest::RunScene({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("lumivar-scene ", 0), 0u) << r.out;
}

// On a terminal the work shows its progress on one line, which is taken away
// before the tool says what it did; --quiet shows nothing.
TEST(ToolOutput, ProgressIsShownOnATerminal) {
    const std::string dir = lvtest::MakeTempDir();
    const std::string jpg = Photo(dir, 1200, 900);
    ToolRun r = scenetest::RunOnTerminal(LUMIVAR_SCENE_BINARY, {"still", dir + "/a.bmp", "--image", jpg});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    size_t progress = r.out.find("\rlumivar-scene: reading " + jpg);
    size_t percent = r.out.find("100%");
    size_t cleared = r.out.rfind("\r\033[K");
    size_t said = r.out.find(jpg + ": a 1200x900 JPEG picture");
    ASSERT_NE(progress, std::string::npos) << r.out;
    EXPECT_NE(percent, std::string::npos) << r.out;
    ASSERT_NE(said, std::string::npos) << r.out;
    EXPECT_LT(cleared, said) << "the progress line is cleared first";
    EXPECT_NE(r.out.find("reducing to 234 colours"), std::string::npos) << r.out;

    r = scenetest::RunOnTerminal(LUMIVAR_SCENE_BINARY, {"still", dir + "/b.bmp", "--image", jpg, "--quiet"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
}

// An offscreen recording with no script runs to the time limit: the message
// that says so starts on a line of its own after the progress bar, and tells
// how to record a set length.
TEST(RecorderOutput, TheTimeLimitsMessageEndsTheProgressBarsLineFirst) {
    const std::string dir = lvtest::MakeTempDir();
    ToolRun r = scenetest::RunOnTerminal(LUMIVAR_BINARY, {"--record", dir + "/run.gif"},
                                         {{"LUMIVAR_WINDIR", dir}, {"LUMIVAR_TIME_LIMIT", "2"}});
    EXPECT_EQ(r.exitCode, 3) << r.out;
    size_t bar = r.out.find("recording [");
    size_t message = r.out.find("lumivar: the offscreen run reached its limit");
    ASSERT_NE(bar, std::string::npos) << r.out;
    ASSERT_NE(message, std::string::npos) << r.out;
    EXPECT_LT(bar, message);
    EXPECT_EQ(r.out[message - 1], '\n') << r.out;
    EXPECT_NE(r.out.find("use lumivar-scene preview"), std::string::npos) << r.out;
}

}  // namespace
