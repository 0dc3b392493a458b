// `show` reaches the saver's verdict through the saver's own loaders, and names
// the check that refuses a file and the byte at which it looked.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "image/bmp_builder.h"
#include "image/dib.h"
#include "image/scenefile.h"
#include "palette/sprite.h"
#include "scene/scene.h"
#include "scenetool/picture_maker.h"
#include "scenetool/scenetool_fixture.h"

namespace {

using scenetest::ToolTest;

// Tests `show` at two levels: the ToolTest cases call ShowFile in this process with the offscreen
// platform up, while the ShowCommand cases start the lumivar-scene binary and read its exit code
// and output. The bitmap drawn here serves alone as a still image or behind a scene record as a
// sprite. RefusedFiles damages a field of such files or cuts their end, and one parameterized test
// holds the report for each against the saver's own loaders. The in-process tests share the
// process's scene and sprite, so showing a file must leave both as they were.
bmptest::Image Sprite() {
    bmptest::Image im = bmptest::MakeImage(6, 4, 8);
    im.colors = {0x000000, 0xFF8000, 0x0080FF};
    // The remainder keeps each index within the three colours set above, so no pixel points past
    // the colour table.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) im.At(x, y) = uint32_t((x + y) % 3);
    return im;
}

// Sets a little-endian 32-bit field of a string of bytes.
std::string With32(std::string s, size_t at, uint32_t v) {
    // The lowest byte goes first: 0x1FF is stored as FF 01 00 00. The string is a copy, so the
    // caller's bytes stay intact for the next case; at + 3 must lie inside it.
    for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
    return s;
}

// One file to refuse, with the check and byte offset expected in the report. The name also becomes
// part of the test's name, so it must be unique and hold only letters, digits and underscores.
struct Refused {
    const char* name;
    const char* file;       // its name decides the kind, as in the saver
    std::string bytes;
    const char* check;
    uint32_t offset;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages;
// without it the struct would be dumped as raw bytes.
void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

// Builds the refused files from one good record and one good bitmap, changing one thing at a time
// so that a single check is at stake. In a scene file the bitmap's file header starts at 49 and
// its info header at 63, so the width is at 67, the height at 71 and the colour count at 95. A
// still has no record before it, so its info header starts at 14 and its height is at 22.
std::vector<Refused> RefusedFiles() {
    bmptest::Scene sc;
    std::string rec = bmptest::SceneRecord(sc);
    std::string bmp = bmptest::BmpFile(Sprite());
    const size_t d = 49 + 14;  // the scene file's packed DIB
    std::string jpeg = rec + bmp;
    // Sets the low byte of the compression field to 4, which is BI_JPEG. The headers still pass,
    // and the refusal comes only when a sprite is to be made from the bitmap.
    jpeg[d + 16] = 4;
    // The offset follows the kind of check. A cut record or cut rows report the length of the
    // file, where the bytes ran out; a short header reports where that header begins; a bad field
    // reports the field itself. For the table case, 0x1FF entries of 4 bytes need 2044 bytes, more
    // than the file has after its info header, and the report points at the table's start, d + 40.
    return {
        {"empty_scene", "a.lmv", "", "scene-short", 0},
        {"short_record", "a.lmv", rec.substr(0, 20), "scene-short", 20},
        {"wrong_magic", "a.lmv", "ML" + rec.substr(2) + bmp, "scene-magic", 0},
        {"record_only", "a.lmv", rec, "file-short", 49},
        {"bitmap_without_bm", "a.lmv", rec + "BA" + bmp.substr(2), "file-magic", 49},
        {"info_header_cut", "a.lmv", rec + bmp.substr(0, 14 + 30), "info-short", d},
        {"core_header", "a.lmv", With32(rec + bmp, d, 12), "info-size", d},
        {"header_beyond_file", "a.lmv", With32(rec + bmp, d, 5000), "info-size", d},
        {"colour_count_above_16_bits", "a.lmv", With32(rec + bmp, d + 32, 0x10000), "clr-used", d + 32},
        {"table_beyond_file", "a.lmv", With32(rec + bmp, d + 32, 0x1FF), "no-bits", d + 40},
        {"negative_width", "a.lmv", With32(rec + bmp, d + 4, 0xFFFFFFFFu), "width", d + 4},
        {"too_many_rows", "a.lmv", With32(rec + bmp, d + 8, 40000), "height", d + 8},
        {"rows_cut", "a.lmv", (rec + bmp).substr(0, rec.size() + bmp.size() - 3), "rows",
         uint32_t(rec.size() + bmp.size() - 3)},
        {"no_sprite_from_jpeg", "a.lmv", jpeg, "sprite", d},
        {"still_short", "a.bmp", "BM12", "file-short", 0},
        {"still_foreign", "a.bmp", "GIF89a" + bmp, "file-magic", 0},
        {"still_rows_cut", "a.bmp", bmp.substr(0, bmp.size() - 1), "rows", uint32_t(bmp.size() - 1)},
        {"still_height", "a.bmp", With32(bmp, 14 + 8, 0x80000000u), "height", 14 + 8},
    };
}

// ToolTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class ShowRefusedTest : public ToolTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(ShowRefusedTest, NamesTheCheckAndTheByte) {
    const Refused& c = GetParam();
    std::string path = Put(c.file, c.bytes);
    scenetool::ShowReport r = scenetool::ShowFile(path);
    EXPECT_FALSE(r.plays);
    EXPECT_EQ(r.checkName, c.check) << r.reason;
    EXPECT_EQ(r.offset, c.offset);
    // The saver's loader, called as the saver calls it, refuses the file too.
    std::string dos = "Z:";
    // Turns the host path into a DOS one on drive Z:, so /tmp/x/a.lmv becomes Z:\tmp\x\a.lmv.
    for (char ch : path) dos.push_back(ch == '/' ? '\\' : ch);
    BOOL plays = std::string(c.file).ends_with(".lmv") ? LoadSceneFile(0, dos.c_str()) : LoadDibImage(dos.c_str());
    EXPECT_FALSE(plays);
    // EXPECT_FALSE does not end the test, so this is reached even when a loader wrongly accepted
    // the file.
    FreeDibImage();
    std::string text = scenetool::ShowText(r);
    EXPECT_NE(text.find("plays: no"), std::string::npos) << text;
    EXPECT_NE(text.find("byte " + std::to_string(c.offset)), std::string::npos) << text;
}

// GoogleTest builds the cases while it registers the tests, before any SetUp has run, so
// RefusedFiles must not depend on the platform being up.
INSTANTIATE_TEST_SUITE_P(Files, ShowRefusedTest, ::testing::ValuesIn(RefusedFiles()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ToolTest, ShowTellsWhatAPlayableSceneHolds) {
    bmptest::Scene sc;
    sc.cx = 30;
    sc.cy = 20;
    sc.dx = -2;
    sc.dy = 5;
    sc.interval = 1500;
    sc.speed = 200;
    sc.rop = 3;
    sc.beep = 1;
    SCENEHEADER before;
    // Taken before ShowFile runs, so that the comparison at the end can tell whether loading the
    // file changed the process's scene.
    GetSceneHeader(&before);
    scenetool::ShowReport r = scenetool::ShowFile(Put("good.lmv", bmptest::SceneRecord(sc) + bmptest::BmpFile(Sprite())));
    EXPECT_TRUE(r.plays);
    EXPECT_EQ(r.checkName, "ok");
    // With a map, a field missing from the report reads as an empty string and fails its own
    // comparison instead of stopping the test.
    std::map<std::string, std::string> f(r.fields.begin(), r.fields.end());
    EXPECT_EQ(f["size"], "30x20");
    EXPECT_EQ(f["steps"], "-2,5");
    EXPECT_EQ(f["interval"], "1500");
    EXPECT_EQ(f["speed"], "200");
    EXPECT_EQ(f["rop"], "srcerase");
    EXPECT_EQ(f["beep"], "on");
    EXPECT_EQ(f["palette_size"], "3");
    EXPECT_EQ(f["bitmap.width"], "6");
    // Showing leaves the process's scene as it was, and no sprite behind.
    SCENEHEADER after;
    GetSceneHeader(&after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof after), 0);
    EXPECT_EQ(GetSpriteBitmap(), nullptr);
}

// A bitmap in direct colour plays: `show` says how it looks in each colour
// mode and that nothing cycles, as a still image and as a scene's sprite.
TEST(ShowCommand, DirectColourSaysWhatTheSaverShows) {
    std::string dir = lvtest::MakeTempDir();
    bmptest::Image im = bmptest::MakeImage(5, 3, 16, BI_BITFIELDS);
    for (size_t i = 0; i < im.pixels.size(); ++i) im.pixels[i] = uint32_t(i * 0x0A1B2C);
    // The still asks for a colour rotation every 100 ms and the scene below for one every 250 ms,
    // so the output has to say that nothing cycles in spite of a nonzero interval.
    im.reserved1 = 100;
    bmptest::Scene sc;
    sc.interval = 250;
    lvtest::WriteFile(dir + "/still.bmp", bmptest::BmpFile(im));
    lvtest::WriteFile(dir + "/sprite.lmv", bmptest::SceneRecord(sc) + bmptest::BmpFile(im));
    for (const char* name : {"still.bmp", "sprite.lmv"}) {
        scenetest::ToolRun run = scenetest::RunScene({"show", dir + "/" + name});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("plays: yes"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("in direct colour: its own colours on a true-colour screen, a rendition in 236 colours "
                               "on a 256-colour screen;"),
                  std::string::npos)
            << run.out;
        // The wording depends on the kind of file: a still has nothing that cycles, while a
        // sprite's colours never change although the scene has an interval.
        EXPECT_NE(run.out.find(std::string(name) == "still.bmp" ? "nothing cycles" : "they never change"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(run.out.find("black screen"), std::string::npos) << run.out;
    }
}

TEST(ShowCommand, ExitCodeAndJsonFollowTheVerdict) {
    std::string dir = lvtest::MakeTempDir();
    // Two bytes hold the right magic but not a whole record, so the check is scene-short and the
    // offset is the file's length, 2.
    lvtest::WriteFile(dir + "/bad.lmv", "LM");
    lvtest::WriteFile(dir + "/good.bmp", bmptest::BmpFile(Sprite()));
    scenetest::ToolRun bad = scenetest::RunScene({"show", dir + "/bad.lmv", "--json"});
    EXPECT_EQ(bad.exitCode, 1) << bad.err;
    EXPECT_NE(bad.out.find("\"plays\": false"), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("\"check\": \"scene-short\""), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("\"offset\": 2"), std::string::npos) << bad.out;
    scenetest::ToolRun good = scenetest::RunScene({"show", dir + "/good.bmp"});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_NE(good.out.find("plays: yes"), std::string::npos) << good.out;
    // Sprite() sets no interval in the bitmap's header, hence the interval of 0 in the text.
    EXPECT_NE(good.out.find("interval 0: the palette does not cycle"), std::string::npos) << good.out;
}

// A picture the saver does not play: `show` says what it is, that the saver
// plays only .bmp and .lmv files, and the commands that make one of it,
// without fields read from bytes that are no scene file or bitmap.
TEST(ShowCommand, OtherFormatsAreNamedWithTheCommandsThatTurnThemIntoScenes) {
    const std::string dir = lvtest::MakeTempDir();
    scenetest::PictureRecipe recipe;
    recipe.width = 64;
    recipe.height = 48;
    recipe.colour = scenetest::Quadrants(64, 48);
    for (const char* file : {"rose.png", "rose.jpg", "rose.gif", "rose.webp", "rose.tif"}) {
        SCOPED_TRACE(file);
        const std::string path = dir + "/" + file;
        scenetest::WritePicture(path, recipe);
        // Skips the five characters of "rose." and leaves the extension, which the message quotes.
        const std::string format = std::string(file).substr(5);
        scenetest::ToolRun r = scenetest::RunScene({"show", path});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        const std::string name = format == "jpg" ? "JPEG" : format == "tif" ? "TIFF" : format == "webp" ? "WebP" : format == "png" ? "PNG" : "GIF";
        // The whole output is compared, so a change to any word or space of the message must be
        // made here too.
        EXPECT_EQ(r.out, path + ": a " + name + " picture, 64x48, not a scene file or a still image\n"
                         "plays: no, the saver plays only .bmp still images and .lmv scene files, and takes "
                         "everything after the first dot of the name as the extension: here \"" + format + "\"\n"
                         "to make one: lumivar-scene still " + dir + "/rose.bmp --image " + path + "\n"
                         "         or: lumivar-scene make " + dir + "/rose.lmv --image " + path + "\n");
        scenetest::ToolRun json = scenetest::RunScene({"show", path, "--json"});
        EXPECT_NE(json.out.find("\"kind\": \"picture\", \"format\": \"" + name + "\", \"width\": 64"), std::string::npos)
            << json.out;
        EXPECT_NE(json.out.find("\"fields\": {}"), std::string::npos) << json.out;
    }
    lvtest::WriteFile(dir + "/notes.txt", "hello");
    scenetest::ToolRun text = scenetest::RunScene({"show", dir + "/notes.txt"});
    EXPECT_EQ(text.exitCode, 1);
    // Position 0 means that the output starts with this text; the rest of the line is left open.
    EXPECT_EQ(text.out.find(dir + "/notes.txt: not a picture that lumivar-scene reads\nplays: no, "), 0u) << text.out;
    EXPECT_EQ(text.out.find("to make one"), std::string::npos) << text.out;
}

// A picture under a name the saver plays: the saver's own verdict, and the
// command that makes a scene file of it under another name, so that the
// picture is not written over.
TEST(ShowCommand, APictureUnderASceneFilesNameIsNamed) {
    const std::string dir = lvtest::MakeTempDir();
    // Even this small PNG is longer than the 49 bytes of a scene record, so it is the magic and
    // not the length that refuses it.
    scenetest::WritePng(dir + "/rose.lmv", 8, 8, [](int, int) { return 0x808080u; });
    scenetest::ToolRun r = scenetest::RunScene({"show", dir + "/rose.lmv"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("(check scene-magic, byte 0)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("note: the file is a PNG picture, which the saver does not read"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("to make one: lumivar-scene make " + dir + "/rose-scene.lmv --image " + dir + "/rose.lmv"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("  size:"), std::string::npos) << "no fields from a PNG's bytes: " << r.out;
}

}  // namespace
