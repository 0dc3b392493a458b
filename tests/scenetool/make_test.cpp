// `make` and `still` from pictures: exact colour tables for few colours, the
// quantiser for more than 256, and the user's fields checked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

#include "image/dib.h"
#include "image/scenefile.h"
#include "palette/sprite.h"
#include "scene/scene.h"
#include "scenetool/scenetool_fixture.h"

namespace {

using scenetest::ToolTest;

// A smooth gradient: 64 x 48 pixels, 3072 colours.
uint32_t Gradient(int x, int y) { return (uint32_t(x * 4) << 16) | (uint32_t(y * 5) << 8) | uint32_t((x + y) * 2); }

// Mean distance per channel between the gradient and what a file's picture holds.
double MeanError(const std::string& file) {
    scenetool::Picture p;
    std::string error;
    // EXPECT rather than ASSERT, because the fatal macros can only be used in functions that
    // return void.
    EXPECT_TRUE(scenetool::LoadPicture(file, &p, &error)) << error;
    EXPECT_TRUE(p.indexed);
    double sum = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // The index holds one palette entry per pixel, row after row, so pixel (x, y) is at y
            // * width + x.
            uint32_t a = Gradient(x, y), b = p.colors[p.index[size_t(y) * p.width + x]];
            // Shifts of 0, 8 and 16 pick out blue, green and red. Both sides are cast to int
            // before subtracting, since an unsigned 0x10 - 0x18 would wrap round instead of giving
            // -8.
            for (int s = 0; s < 24; s += 8) sum += std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF));
        }
    return sum / (3.0 * p.width * p.height);
}

TEST_F(ToolTest, MakeReducesAPictureOfManyColoursToAPlayableScene) {
    std::string png = dir_ + "/gradient.png";
    scenetest::WritePng(png, 64, 48, Gradient);
    // Both ways of reducing the colours must meet the same limits on palette size and error.
    for (bool dither : {false, true}) {
        std::string out = dir_ + (dither ? "/d.lmv" : "/p.lmv");
        std::vector<std::string> args{"make", out, "--image", png, "--steps", "3,-2", "--rop", "SRCINVERT"};
        if (dither) args.push_back("--dither");
        ASSERT_EQ(scenetool::RunTool(args), 0);
        scenetool::ShowReport r = scenetool::ShowFile(out);
        EXPECT_TRUE(r.plays) << r.reason;
        std::map<std::string, std::string> f(r.fields.begin(), r.fields.end());
        EXPECT_EQ(f["size"], "64x48");
        EXPECT_EQ(f["rop"], "srcinvert");
        // The picture has far more than 256 colours, so the palette must fit in 8-bit indices yet
        // still use at least half of them. If the field were missing, stoi would throw on the
        // empty string and fail the test.
        EXPECT_LE(std::stoi(f["palette_size"]), 256);
        EXPECT_GE(std::stoi(f["palette_size"]), 128);
        // The file's bitmap, read back, is close to the picture.
        std::string bmp = dir_ + "/inner.bmp";
        // The scene file is a 49-byte record followed by a complete BMP file. Dropping the record
        // leaves a bitmap that LoadPicture can open by itself.
        lvtest::WriteFile(bmp, lvtest::ReadFile(out).substr(49));
        EXPECT_LT(MeanError(bmp), 4.0) << (dither ? "dithered" : "plain");
    }
}

TEST_F(ToolTest, FewColoursAreKeptExactly) {
    std::string png = dir_ + "/four.png";
    const uint32_t four[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // Integer division splits the picture into four 4x4 blocks: black and red above, green and
    // blue below. Pixel (5, 6) gives 1 + 2 * 1 = 3, which is blue.
    scenetest::WritePng(png, 8, 8, [&](int x, int y) { return four[(x / 4) + 2 * (y / 4)]; });
    ASSERT_EQ(scenetool::RunTool({"still", dir_ + "/s.bmp", "--image", png, "--interval", "50", "--keep", "000000"}), 0);
    scenetool::Picture p;
    std::string error;
    ASSERT_TRUE(scenetool::LoadPicture(dir_ + "/s.bmp", &p, &error)) << error;
    // Black kept in entry 0; three colours cycling in 1 to 3; entry 4 the other end.
    ASSERT_EQ(p.colors.size(), 5u);
    EXPECT_EQ(p.colors[0], 0u);
    EXPECT_EQ(p.colors[1], 0x0000FFu);  // darkest first
    EXPECT_EQ(p.colors[p.index[0]], 0u);
    // Index 4 is pixel (4, 0), the first of the red block. Going through the index checks the
    // colour shown without fixing which entry red was given.
    EXPECT_EQ(p.colors[p.index[4]], 0xFF0000u);
    scenetool::ShowReport r = scenetool::ShowFile(dir_ + "/s.bmp");
    EXPECT_TRUE(r.plays);
    std::map<std::string, std::string> f(r.fields.begin(), r.fields.end());
    EXPECT_EQ(f["bitmap.interval"], "50");
}

struct BadOption {
    const char* name;
    std::vector<std::string> args;
    // A part of the expected error text, matched anywhere in what the tool prints to its error
    // stream.
    const char* message;
};

void PrintTo(const BadOption& c, std::ostream* os) { *os << c.name; }

class BadOptionTest : public ::testing::TestWithParam<BadOption> {};

TEST_P(BadOptionTest, StopsWithAClearMessage) {
    std::string dir = lvtest::MakeTempDir();
    std::string png = dir + "/p.png";
    scenetest::WritePng(png, 4, 4, [](int, int) { return 0x808080u; });
    std::vector<std::string> args{"make", dir + "/out.lmv", "--image", png};
    // The case's arguments go last, after a command line that is otherwise complete, so the bad
    // option is the only thing to refuse. The missing_value case depends on this order: its
    // --speed must be the final argument, with nothing after it to be taken as the value.
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    scenetest::ToolRun r = scenetest::RunScene(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // The stream fails to open when the file does not exist, so this checks that a refused command
    // leaves no output behind.
    EXPECT_FALSE(std::ifstream(dir + "/out.lmv").good());
}

// Several cases sit just outside a limit: 256 is one above the highest speed, and 4294967296 is
// 2^32, which would become 0 if it were cut to 32 bits before the range check. The "-1" case also
// shows that a value starting with a dash is read as the option's value and not as another option.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadOptionTest,
    ::testing::Values(
        BadOption{"speed_high", {"--speed", "256"}, "--speed '256' is out of range: expected a whole number from 0 to 255"},
        BadOption{"speed_negative", {"--speed", "-1"}, "from 0 to 255"},
        BadOption{"speed_text", {"--speed", "fast"}, "--speed 'fast'"},
        BadOption{"rop_unknown", {"--rop", "blend"}, "is not a raster mode: srccopy, srcinvert"},
        BadOption{"steps_large", {"--steps", "5000"}, "from -4096 to 4096"},
        BadOption{"size_zero", {"--size", "0x10"}, "from 1 to 8192"},
        BadOption{"size_single", {"--size", "10"}, "needs two numbers joined by 'x'"},
        BadOption{"interval_beyond_32_bits", {"--interval", "4294967296"}, "from 0 to 4294967295"},
        BadOption{"unknown_option", {"--colour", "3"}, "unknown option --colour"},
        BadOption{"missing_value", {"--speed"}, "--speed needs a value"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(MakeCommand, AMissingPictureIsNamed) {
    std::string dir = lvtest::MakeTempDir();
    scenetest::ToolRun r = scenetest::RunScene({"make", dir + "/x.lmv", "--image", dir + "/none.png"});
    EXPECT_EQ(r.exitCode, 2);
    // The message must carry the path as it was given on the command line, folder included.
    EXPECT_NE(r.err.find("cannot read " + dir + "/none.png"), std::string::npos) << r.err;
}

}  // namespace
