// Pictures in every format the tool reads, in every way a camera or a program
// stores them, through `make` and `still` and then the saver's own readers:
// the file plays, has the size the tool chose, and its pixels are the picture's,
// the right way up.
#include <gtest/gtest.h>

#include <map>

#include "image/bmp_builder.h"
#include "image/dib.h"
#include "scenetool/picture_maker.h"
#include "scenetool/scenetool_fixture.h"
#include "winapi.h"

namespace {

using scenetest::PictureRecipe;
using scenetest::ToolTest;

// A picture as the saver reads it from a still image or a scene file: its
// packed DIB through ReadDibFile, its 8-bit pixels through its colour table.
struct SaverPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // top row first
    uint32_t At(int x, int y) const { return rgb[size_t(y) * width + x]; }
};

SaverPicture ReadThroughSaver(const std::string& path, bool scene) {
    SaverPicture out;
    std::string dos = "Z:";
    for (char c : path) dos.push_back(c == '/' ? '\\' : c);
    OFSTRUCT of{};
    HFILE file = OpenFile(dos.c_str(), &of, OF_READ);
    EXPECT_NE(file, HFILE_ERROR) << path;
    if (file == HFILE_ERROR) return out;
    if (scene) _llseek(file, 49, 0);
    HGLOBAL mem = ReadDibFile(file);
    _lclose(file);
    EXPECT_NE(mem, nullptr) << path;
    if (!mem) return out;
    BYTE* dib = static_cast<BYTE*>(GlobalLock(mem));
    auto le32 = [&](int at) { return uint32_t(dib[at]) | uint32_t(dib[at + 1]) << 8 | uint32_t(dib[at + 2]) << 16 | uint32_t(dib[at + 3]) << 24; };
    EXPECT_EQ(le32(14) & 0xFFFF, 8u) << "8 bits a pixel";
    out.width = int(le32(4));
    out.height = int(le32(8));
    const BYTE* table = dib + le32(0);
    const BYTE* bits = DibBitsPointer(dib);
    const size_t stride = (size_t(out.width) + 3) & ~size_t(3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const BYTE* q = table + 4 * bits[size_t(out.height - 1 - y) * stride + x];
            out.rgb.push_back(uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0]);
        }
    GlobalUnlock(mem);
    GlobalFree(mem);
    return out;
}

struct PictureCase {
    const char* name;
    const char* file;         // its extension picks the format
    PictureRecipe recipe;
    int spriteW, spriteH;     // what make chooses by default
    int stillW, stillH;       // what still chooses by default
    enum Check { kQuadrants, kTransparentLeft, kGrey } check = kQuadrants;
    int tolerance = 24;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

PictureRecipe Recipe(int w, int h, int orientation = 1, const char* options = "") {
    PictureRecipe s;
    s.width = w;
    s.height = h;
    s.colour = scenetest::Quadrants(w, h);
    s.orientation = orientation;
    s.saveOptions = options;
    return s;
}

PictureRecipe LeftTransparent(PictureRecipe s) {
    int w = s.width;
    s.alpha = [w](int x, int) { return uint8_t(x < w / 2 ? 0 : 255); };
    return s;
}

std::vector<PictureCase> Cases() {
    PictureRecipe deep = LeftTransparent(Recipe(64, 48));
    deep.sixteenBits = true;
    PictureRecipe grey = Recipe(64, 48);
    grey.grey = true;
    grey.colour = [](int x, int) { return uint32_t(x * 4) << 8; };
    return {
        {"jpeg_upright", "photo.jpg", Recipe(400, 300, 1, "[Q=95]"), 160, 120, 400, 300},
        {"jpeg_turned_right", "photo.jpg", Recipe(400, 300, 6, "[Q=95]"), 160, 120, 400, 300},
        {"jpeg_upside_down", "photo.jpg", Recipe(400, 300, 3, "[Q=95]"), 160, 120, 400, 300},
        {"jpeg_portrait_turned_left", "photo.jpg", Recipe(300, 400, 8, "[Q=95]"), 90, 120, 300, 400},
        {"jpeg_mirrored", "photo.jpg", Recipe(400, 300, 2, "[Q=95]"), 160, 120, 400, 300},
        {"jpeg_camera_size", "photo.jpg", Recipe(2000, 1500, 6, "[Q=90]"), 160, 120, 640, 480},
        {"tiff_turned_right", "scan.tif", Recipe(200, 100, 6), 160, 80, 200, 100},
        {"webp_lossless", "web.webp", Recipe(300, 200, 1, "[lossless]"), 160, 107, 300, 200},
        {"png_large", "big.png", Recipe(2000, 1000), 160, 80, 640, 320},
        {"png_16_bits_with_transparency", "deep.png", deep, 64, 48, 64, 48, PictureCase::kTransparentLeft},
        {"png_grey", "grey.png", grey, 64, 48, 64, 48, PictureCase::kGrey},
        {"gif_with_transparency", "anim.gif", LeftTransparent(Recipe(64, 48)), 64, 48, 64, 48,
         PictureCase::kTransparentLeft},
        {"gif_large", "anim.gif", Recipe(800, 600), 160, 120, 640, 480},
    };
}

class PicturesTest : public ToolTest, public ::testing::WithParamInterface<PictureCase> {};

void ExpectPicture(const PictureCase& c, const SaverPicture& p, int w, int h) {
    EXPECT_NEAR(p.width, w, 1) << c.name;
    EXPECT_NEAR(p.height, h, 1) << c.name;
    if (p.width < 4 || p.height < 4) return;
    // Sampled inside each quadrant, away from the edges that resampling blurs.
    auto at = [&](int qx, int qy) { return p.At(p.width * (1 + 2 * qx) / 4, p.height * (1 + 2 * qy) / 4); };
    switch (c.check) {
    case PictureCase::kQuadrants: {
        EXPECT_LE(scenetest::ColourDistance(at(0, 0), scenetest::kTopLeft), c.tolerance) << std::hex << at(0, 0);
        EXPECT_LE(scenetest::ColourDistance(at(1, 0), scenetest::kTopRight), c.tolerance) << std::hex << at(1, 0);
        EXPECT_LE(scenetest::ColourDistance(at(0, 1), scenetest::kBottomLeft), c.tolerance) << std::hex << at(0, 1);
        EXPECT_LE(scenetest::ColourDistance(at(1, 1), scenetest::kBottomRight), c.tolerance) << std::hex << at(1, 1);
        break;
    }
    case PictureCase::kTransparentLeft:
        // Transparency is laid over black, the saver's background.
        EXPECT_LE(scenetest::ColourDistance(at(0, 0), 0x000000), 8) << std::hex << at(0, 0);
        EXPECT_LE(scenetest::ColourDistance(at(0, 1), 0x000000), 8) << std::hex << at(0, 1);
        EXPECT_LE(scenetest::ColourDistance(at(1, 0), scenetest::kTopRight), c.tolerance) << std::hex << at(1, 0);
        EXPECT_LE(scenetest::ColourDistance(at(1, 1), scenetest::kBottomRight), c.tolerance) << std::hex << at(1, 1);
        break;
    case PictureCase::kGrey:
        for (int x = 0; x < p.width; x += 8) {
            uint32_t v = p.At(x, p.height / 2);
            EXPECT_EQ(v >> 16, (v >> 8) & 0xFF) << "grey stays grey";
            EXPECT_EQ(v & 0xFF, (v >> 8) & 0xFF);
            EXPECT_NEAR(int(v & 0xFF), x * 4, 2);
        }
        break;
    }
}

TEST_P(PicturesTest, MakeAndStillWriteWhatTheSaverPlaysTheRightWayUp) {
    const PictureCase& c = GetParam();
    const std::string picture = dir_ + "/" + c.file;
    scenetest::WritePicture(picture, c.recipe);
    const std::string scene = dir_ + "/scene.lmv", still = dir_ + "/still.bmp";
    ASSERT_EQ(scenetool::RunTool({"make", scene, "--image", picture, "--quiet"}), 0);
    ASSERT_EQ(scenetool::RunTool({"still", still, "--image", picture, "--quiet"}), 0);

    scenetool::ShowReport r = scenetool::ShowFile(scene);
    EXPECT_TRUE(r.plays) << r.reason;
    std::map<std::string, std::string> fields(r.fields.begin(), r.fields.end());
    SaverPicture sprite = ReadThroughSaver(scene, true);
    EXPECT_EQ(fields["size"], std::to_string(sprite.width) + "x" + std::to_string(sprite.height));
    ExpectPicture(c, sprite, c.spriteW, c.spriteH);

    r = scenetool::ShowFile(still);
    EXPECT_TRUE(r.plays) << r.reason;
    ExpectPicture(c, ReadThroughSaver(still, false), c.stillW, c.stillH);
}

INSTANTIATE_TEST_SUITE_P(Formats, PicturesTest, ::testing::ValuesIn(Cases()),
                         [](const auto& p) { return std::string(p.param.name); });

// BMP files are read by the saver's own decoder: an 8-bit picture that needs
// no scaling keeps its colour table's order exactly (`--order picture`), and a
// large direct-colour one is scaled like any other picture.
TEST_F(ToolTest, BmpPicturesAreReadByTheSaversDecoder) {
    bmptest::Image small = bmptest::MakeImage(40, 30, 8);
    small.colors = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) small.At(x, y) = uint32_t(1 + (x >= 20) + 2 * (y >= 15));
    lvtest::WriteFile(dir_ + "/small.bmp", bmptest::BmpFile(small));
    ASSERT_EQ(scenetool::RunTool({"still", dir_ + "/kept.bmp", "--image", dir_ + "/small.bmp", "--order", "picture", "--quiet"}), 0);
    SaverPicture kept = ReadThroughSaver(dir_ + "/kept.bmp", false);
    ASSERT_EQ(kept.width, 40);
    EXPECT_EQ(kept.At(0, 0), 0xFF0000u);
    EXPECT_EQ(kept.At(39, 29), 0xFFFFFFu);

    bmptest::Image wide = bmptest::MakeImage(1000, 500, 24);
    auto q = scenetest::Quadrants(1000, 500);
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 1000; ++x) wide.At(x, y) = q(x, y);
    lvtest::WriteFile(dir_ + "/wide.bmp", bmptest::BmpFile(wide));
    ASSERT_EQ(scenetool::RunTool({"make", dir_ + "/wide.lmv", "--image", dir_ + "/wide.bmp", "--quiet"}), 0);
    PictureCase c{"bmp_wide", "wide.bmp", Recipe(1000, 500), 160, 80, 0, 0};
    ExpectPicture(c, ReadThroughSaver(dir_ + "/wide.lmv", true), 160, 80);
}

// --fit scales both ways, keeping the picture's shape; without it a small
// picture keeps its size.
TEST_F(ToolTest, FitScalesUpAndDownKeepingTheShape) {
    const std::string png = dir_ + "/small.png";
    scenetest::WritePicture(png, Recipe(40, 30));
    struct {
        std::vector<std::string> fit;
        int w, h;
    } cases[] = {{{}, 40, 30}, {{"--fit", "320x300"}, 320, 240}, {{"--fit", "20x100"}, 20, 15}};
    for (const auto& f : cases) {
        std::vector<std::string> args{"make", dir_ + "/s.lmv", "--image", png, "--quiet"};
        args.insert(args.end(), f.fit.begin(), f.fit.end());
        ASSERT_EQ(scenetool::RunTool(args), 0);
        PictureCase c{"fit", "small.png", Recipe(40, 30), 0, 0, 0, 0};
        ExpectPicture(c, ReadThroughSaver(dir_ + "/s.lmv", true), f.w, f.h);
    }
}

// A photo as a camera stores it (turned, in thousands of colours, its
// brightest colour in a small part) made into a still image and a scene, each
// played by the saver itself on its 256-colour display: the snapshot shows the
// picture the right way up in its own colours, the brightest one too.
TEST(PhotoInTheSaver, AJpegPhotoPlaysAsItWasTaken) {
    const std::string dir = lvtest::MakeTempDir();
    const int w = 1600, h = 1200;
    PictureRecipe photo = Recipe(w, h, 6, "[Q=92]");
    auto quadrant = scenetest::Quadrants(w, h);
    photo.colour = [=](int x, int y) {
        // The sun: a yellow disc in the top right quarter.
        int dx = x - w * 3 / 4, dy = y - h / 4;
        if (dx * dx + dy * dy < (h / 10) * (h / 10)) return 0xFFE040u;
        // Each quarter its colour, shaded across: far more colours than a palette holds.
        uint32_t c = quadrant(x, y);
        int shade = (x % (w / 2)) * 48 / (w / 2) - 24;
        uint32_t out = 0;
        for (int s = 0; s < 24; s += 8) out |= uint32_t(std::clamp(int((c >> s) & 0xFF) + shade, 0, 255)) << s;
        return out;
    };
    const std::string jpg = dir + "/photo.jpg";
    scenetest::WritePicture(jpg, photo);
    ASSERT_EQ(scenetest::RunScene({"still", dir + "/photo.bmp", "--image", jpg}).exitCode, 0);
    ASSERT_EQ(scenetest::RunScene({"make", dir + "/photo.lmv", "--image", jpg, "--speed", "0"}).exitCode, 0);

    for (const char* file : {"photo.bmp", "photo.lmv"}) {
        SCOPED_TRACE(file);
        const std::string shot = dir + "/" + file + ".png";
        lvtest::WriteFile(dir + "/script", "500 snapshot " + shot + "\n501 key Escape\n");
        auto r = lvtest::RunLumivar({"--image", dir + "/" + file},
                                    {{"LUMIVAR_SCRIPT", dir + "/script"}, {"LUMIVAR_WINDIR", dir}});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        lvtest::Picture p;
        ASSERT_TRUE(lvtest::ReadPicture(shot, &p));
        // Where the picture lies: everything that is not the black screen.
        int left = p.width, top = p.height, right = 0, bottom = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.At(x, y) != 0) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x + 1);
                    bottom = std::max(bottom, y + 1);
                }
        const int pw = right - left, ph = bottom - top;
        if (std::string(file) == "photo.bmp") {
            EXPECT_EQ(left, 0);
            EXPECT_EQ(top, 0);
            EXPECT_EQ(pw, 640);
            EXPECT_EQ(ph, 480);
        } else {
            EXPECT_EQ(pw, 160);
            EXPECT_EQ(ph, 120);
        }
        auto at = [&](double fx, double fy) { return p.At(left + int(pw * fx), top + int(ph * fy)); };
        EXPECT_LE(scenetest::ColourDistance(at(0.25, 0.25), scenetest::kTopLeft), 40) << std::hex << at(0.25, 0.25);
        EXPECT_LE(scenetest::ColourDistance(at(0.6, 0.1), scenetest::kTopRight), 40) << std::hex << at(0.6, 0.1);
        EXPECT_LE(scenetest::ColourDistance(at(0.25, 0.75), scenetest::kBottomLeft), 40) << std::hex << at(0.25, 0.75);
        EXPECT_LE(scenetest::ColourDistance(at(0.75, 0.75), scenetest::kBottomRight), 40) << std::hex << at(0.75, 0.75);
        EXPECT_LE(scenetest::ColourDistance(at(0.75, 0.25), 0xFFE040), 40) << "the sun: " << std::hex << at(0.75, 0.25);
    }
}

}  // namespace
