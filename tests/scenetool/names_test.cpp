// Names the saver plays and names it refuses: the tool judges a name exactly
// as the saver does (the test below runs the saver's own choice of scene on
// the same names), refuses to write a file under a name the saver would not
// play, and `show` says why a name fails and which would work.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "image/bmp_builder.h"
#include "scene/scene.h"
#include "scenetool/picture_maker.h"
#include "scenetool/scenetool_fixture.h"
#include "shell/shell.h"
#include "winapi.h"

namespace {

using scenetest::ToolTest;
using scenetool::SaverKind;

std::string BitmapFile() {
    bmptest::Image im = bmptest::MakeImage(4, 2, 8);
    im.colors = {0x000000, 0xFF8000};
    im.At(1, 1) = 1;
    return bmptest::BmpFile(im);
}

std::string SceneFile() {
    bmptest::Scene sc;
    sc.cx = 4;
    sc.cy = 2;
    return bmptest::SceneRecord(sc) + BitmapFile();
}

// The host file a DOS path under drive Y: names.
std::string HostPath(const std::string& root, const std::string& dos) {
    std::string host = root;
    for (char c : dos.substr(2)) host.push_back(c == '\\' ? '/' : c);
    return host;
}

// The tool's judgement of a name and the saver's own choice of scene agree on
// every name: the saver is given each name in its setting and, once with a
// scene file and once with a bitmap file behind it, shows the scene, the still
// image or the random scene.
TEST_F(ToolTest, NamesAreJudgedAsTheSaverChoosesItsScene) {
    const std::string root = dir_;
    ASSERT_EQ(root.find('.'), std::string::npos) << "the temporary folder must hold no dot";
    setenv("LUMIVAR_DRIVE_Y", root.c_str(), 1);
    const std::string longStem(72, 'a');  // "Y:\" + 72 + ".lmv": the 79 characters the saver keeps
    const std::vector<std::string> names = {
        "Y:\\rose.lmv",      "Y:\\sky.bmp",       "Y:\\ROSE.LMV",        "Y:\\Sky.Bmp",         "Y:\\my.rose.lmv",
        "Y:\\rose.lmv.bmp",  "Y:\\rose.bmp.lmv",  "Y:\\rose",            "Y:\\rose.",           "Y:\\.lmv",
        "Y:\\rose.lmvx",     "Y:\\rose.png",      "Y:\\dot.dir\\a.lmv",  "Y:\\sub\\a.bmp",      "Y:\\rose.lm v",
        "Y:\\" + longStem + ".lmv",               "Y:\\" + longStem + "a.lmv",                  "Y:\\" + longStem + ".bmp",
    };
    cxScreen = 640;
    cyScreen = 480;
    for (bool scene : {true, false}) {
        for (const std::string& dos : names) {
            SCOPED_TRACE(dos + (scene ? " (a scene file)" : " (a bitmap)"));
            std::string host = HostPath(root, dos);
            std::filesystem::create_directories(std::filesystem::path(host).parent_path());
            lvtest::WriteFile(host, scene ? SceneFile() : BitmapFile());
            WritePrivateProfileString("ScreenSaver.Lumivar", "ImageFile", dos.c_str(), "control.ini");
            SetDefaultScene();
            SetDisplayState(STATE_IDLE);
            LoadSceneForRun(0);
            SHORT state = GetDisplayState();
            EndDisplay();
            std::filesystem::remove(host);
            SaverKind kind = scenetool::SaverKindOfPath(dos);
            EXPECT_EQ(state == STATE_MOVE, scene && kind == SaverKind::Scene);
            EXPECT_EQ(state == STATE_SHOWDIB, !scene && kind == SaverKind::Still);
        }
    }
}

struct RefusedName {
    const char* name;
    const char* command;
    const char* file;
    const char* why;
    const char* works;  // the name the message offers
};

void PrintTo(const RefusedName& c, std::ostream* os) { *os << c.name; }

class RefusedNameTest : public ::testing::TestWithParam<RefusedName> {};

TEST_P(RefusedNameTest, ExitsWithOneLineNamingANameThatWorks) {
    const RefusedName& c = GetParam();
    std::string dir = lvtest::MakeTempDir();
    std::string png = dir + "/p.png";
    scenetest::WritePng(png, 8, 8, [](int, int) { return 0x808080u; });
    scenetest::ToolRun r = scenetest::RunScene({c.command, dir + "/" + c.file, "--image", png});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("name it " + dir + "/" + c.works + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // Nothing was written, not even a temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RefusedNameTest,
    ::testing::Values(
        RefusedName{"scene_under_bmp", "make", "rose.bmp", "reads a .bmp name as a still image", "rose.lmv"},
        RefusedName{"still_under_lmv", "still", "rose.lmv", "reads a .lmv name as a scene file", "rose.bmp"},
        RefusedName{"second_dot", "make", "my.rose.lmv", "everything after the first dot as the extension (\"rose.lmv\")",
                    "my-rose.lmv"},
        RefusedName{"two_extensions", "still", "sky.lmv.bmp", "(\"lmv.bmp\")", "sky-lmv.bmp"},
        RefusedName{"no_extension", "make", "rose", "only under a name with the extension .lmv", "rose.lmv"},
        RefusedName{"picture_extension", "still", "rose.png", "only under a name with the extension .bmp", "rose.bmp"},
        RefusedName{"too_long", "make", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz.lmv",
                    "keeps at most 76 characters", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrst.lmv"},
        RefusedName{"backslash", "make", "a\\b.lmv", "reads a backslash as a folder separator", "a-b.lmv"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Names, AnyCaseOfTheExtensionIsWritten) {
    std::string dir = lvtest::MakeTempDir();
    std::string png = dir + "/p.png";
    scenetest::WritePng(png, 8, 8, [](int, int) { return 0x808080u; });
    EXPECT_EQ(scenetest::RunScene({"make", dir + "/ROSE.LMV", "--image", png}).exitCode, 0);
    EXPECT_EQ(scenetest::RunScene({"still", dir + "/Sky.Bmp", "--image", png}).exitCode, 0);
}

// A file in a folder whose name has a dot plays through `lumivar --image`, but
// not when chosen in the Setup dialog: it is written, with a note that says so.
TEST(Names, AFolderWithADotIsWrittenWithANote) {
    std::string dir = lvtest::MakeTempDir() + "/my.pictures";
    std::filesystem::create_directories(dir);
    std::string png = dir + "/p.png";
    scenetest::WritePng(png, 8, 8, [](int, int) { return 0x808080u; });
    scenetest::ToolRun r = scenetest::RunScene({"make", dir + "/rose.lmv", "--image", png});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("in the folder name \"my.pictures\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("lumivar --image FILE"), std::string::npos) << r.err;
    scenetest::ToolRun shown = scenetest::RunScene({"show", dir + "/rose.lmv"});
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_NE(shown.out.find("plays: yes"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("note: chosen in the Setup dialog as Z:"), std::string::npos) << shown.out;
}

// `show` refuses a name the saver refuses, whatever the file holds, and names
// the one that would play.
TEST_F(ToolTest, ShowJudgesTheNameFirst) {
    std::string path = Put("my.rose.lmv", SceneFile());
    scenetool::ShowReport r = scenetool::ShowFile(path);
    EXPECT_FALSE(r.plays);
    EXPECT_EQ(r.checkName, "name");
    EXPECT_NE(r.reason.find("here \"rose.lmv\""), std::string::npos) << r.reason;
    std::string text = scenetool::ShowText(r);
    EXPECT_NE(text.find("note: renamed " + dir_ + "/my-rose.lmv, the saver would load it as a scene file"),
              std::string::npos)
        << text;
    // The record's fields are there: the bytes are a scene file's.
    EXPECT_NE(text.find("  size: 4x2"), std::string::npos) << text;
    // Renamed, it plays.
    std::filesystem::rename(path, dir_ + "/my-rose.lmv");
    EXPECT_TRUE(scenetool::ShowFile(dir_ + "/my-rose.lmv").plays);
}

}  // namespace
