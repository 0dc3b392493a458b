// The real lumivar binary with a bitmap or scene file chosen in control.ini:
// what reaches the screen, and that a hostile file ends the run as cleanly as
// any other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "image/bmp_builder.h"
#include "image/picture_builder.h"
#include "support/golden.h"
#include "support/lvtest.h"

namespace {

const uint32_t kColors[8] = {0xC82828, 0x28C828, 0x2828C8, 0xC8C828, 0x28C8C8, 0xC828C8, 0x806040, 0x406080};

bmptest::Image Picture8(int width, int height) {
    bmptest::Image im = bmptest::MakeImage(width, height, 8);
    im.colors.assign(std::begin(kColors), std::end(kColors));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) im.At(x, y) = uint32_t((x / 4 + y / 3) % 8);
    return im;
}

struct SaverRun {
    std::string dir = lvtest::MakeTempDir();
    // The input script; empty: a picture (shot.png) after a second, then a key.
    std::string script;

    // Runs the saver on the file given by its bytes, takes a picture after a
    // second and ends with a key.
    lvtest::RunResult Go(const std::string& fileName, const std::string& bytes, lvtest::Picture* picture,
                         std::map<std::string, std::string> env = {}) {
        lvtest::WriteFile(dir + "/" + fileName, bytes);
        std::string dos = "z:";
        for (char c : dir + "/" + fileName) dos.push_back(c == '/' ? '\\' : c);
        lvtest::WriteFile(dir + "/control.ini", "[ScreenSaver.Lumivar]\nImageFile=" + dos + "\nPWProtected=0\n");
        lvtest::WriteFile(dir + "/script",
                          script.empty() ? "1000 snapshot " + dir + "/shot.png\n1100 key a\n" : script);
        env.insert({{"LUMIVAR_WINDIR", dir},
                    {"LUMIVAR_SCRIPT", dir + "/script"},
                    {"LUMIVAR_SCREEN", "160x120"},
                    {"LUMIVAR_TIME", "1000"},
                    {"LUMIVAR_TIME_LIMIT", "30"}});
        auto r = lvtest::RunLumivar({}, env);
        if (picture) {
            EXPECT_TRUE(lvtest::ReadPicture(dir + "/shot.png", picture));
        }
        return r;
    }
};

TEST(ImageRun, StillImageIsShownAtTheTopLeftOnBlack) {
    SaverRun run;
    bmptest::Image im = Picture8(50, 40);
    lvtest::Picture shot;
    auto r = run.Go("still.bmp", bmptest::BmpFile(im), &shot);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(shot.width, 160);
    ASSERT_EQ(shot.height, 120);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            uint32_t want = (x < im.width && y < im.height) ? kColors[im.At(x, y)] : 0;
            ASSERT_EQ(shot.At(x, y), want) << "at " << x << "," << y;
        }
}

TEST(ImageRun, SceneFileSpriteMovesInItsColours) {
    SaverRun run;
    bmptest::Scene sc;
    sc.cx = 16;
    sc.cy = 12;
    sc.dx = 3;
    sc.dy = 2;
    sc.interval = 0;  // colours never change
    sc.rop = 0;       // SRCCOPY, trail erased
    lvtest::Picture shot;
    auto r = run.Go("scene.lmv", bmptest::SceneRecord(sc) + bmptest::BmpFile(Picture8(16, 12)), &shot);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::set<uint32_t> seen;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) seen.insert(shot.At(x, y));
    // Black and the sprite's own colours, nothing else.
    std::set<uint32_t> allowed(std::begin(kColors), std::end(kColors));
    allowed.insert(0);
    for (uint32_t c : seen) EXPECT_TRUE(allowed.count(c)) << std::hex << c;
    EXPECT_GT(seen.size(), 4u) << "the sprite is on the screen";
}

// A 16-colour still image in the usual sixteen colours, every one of them also
// a static colour of the display, cycling every 100 ms: entries 1 to 14 all
// move, so between two pictures each column shows the colour that the column
// k places to its right showed (the same k for all), and columns 0 and 15 stay.
TEST(ImageRun, StillImageInStaticColoursCyclesItsWholeRange) {
    const uint32_t vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                              0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    bmptest::Image im = bmptest::MakeImage(64, 8, 4);
    im.colors.assign(std::begin(vga), std::end(vga));
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) im.At(x, y) = uint32_t(x / 4);
    im.reserved1 = 100;
    SaverRun run;
    run.script = "1000 snapshot " + run.dir + "/a.png\n1250 snapshot " + run.dir + "/b.png\n1300 key a\n";
    auto r = run.Go("vga.bmp", bmptest::BmpFile(im), nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    lvtest::Picture a, b;
    ASSERT_TRUE(lvtest::ReadPicture(run.dir + "/a.png", &a));
    ASSERT_TRUE(lvtest::ReadPicture(run.dir + "/b.png", &b));

    // The colour each index shows in a picture: its column's, the same on every row.
    auto shown = [&](const lvtest::Picture& p, std::vector<uint32_t>* colours) {
        colours->assign(16, 0);
        for (int i = 0; i < 16; ++i) {
            (*colours)[size_t(i)] = p.At(i * 4, 0);
            for (int y = 0; y < im.height; ++y)
                for (int x = i * 4; x < i * 4 + 4; ++x) ASSERT_EQ(p.At(x, y), (*colours)[size_t(i)]) << x << "," << y;
        }
    };
    std::vector<uint32_t> ca, cb;
    shown(a, &ca);
    shown(b, &cb);
    // Index i shows the colour of entry 1 + (i - 1 + k) % 14 of the table after k turns.
    auto turnsFrom = [&](const std::vector<uint32_t>& from, const std::vector<uint32_t>& to) {
        for (int k = 0; k < 14; ++k) {
            bool match = true;
            for (int i = 1; i <= 14; ++i) match = match && to[size_t(i)] == from[size_t(1 + (i - 1 + k) % 14)];
            if (match) return k;
        }
        return -1;
    };
    const std::vector<uint32_t> table(std::begin(vga), std::end(vga));
    int ka = turnsFrom(table, ca), kb = turnsFrom(ca, cb);
    EXPECT_GE(ka, 1) << "after a second the colours have turned";
    EXPECT_GE(kb, 1) << "every entry of the range moves between the pictures";
    for (const auto* c : {&ca, &cb}) {
        EXPECT_EQ((*c)[0], vga[0]);
        EXPECT_EQ((*c)[15], vga[15]);
    }
    // Each of the fourteen colours is still on the screen: none vanished.
    std::set<uint32_t> seen(cb.begin() + 1, cb.begin() + 15);
    EXPECT_EQ(seen.size(), 14u);
}

// A picture's pixels from a shot, top row first: the rectangle at (x0, y0).
picturetest::Pixels Cut(const lvtest::Picture& shot, int x0, int y0, int width, int height) {
    picturetest::Pixels out;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x) out.push_back(shot.At(x, y));
    return out;
}

// A still image in direct colour whose file header asks for an interval of
// 100 ms: shown at the top-left on black, exactly on a true-colour screen and
// within the bound of the rendition tests (2.5) on a palette screen, and not
// changed a moment later, since it has no palette to cycle.
TEST(ImageRun, DirectColourStillImageIsShownAndNeverCycles) {
    for (bool truecolor : {false, true}) {
        SCOPED_TRACE(truecolor ? "true colour" : "256 colours");
        bmptest::Image im = bmptest::MakeImage(97, 61, 24);
        im.topDown = true;
        im.pixels = picturetest::PhotoPicture(im.width, im.height);
        im.reserved1 = 100;
        SaverRun run;
        run.script = "1000 snapshot " + run.dir + "/a.png\n1700 snapshot " + run.dir + "/b.png\n1800 key a\n";
        auto r = run.Go("photo.bmp", bmptest::BmpFile(im), nullptr,
                        {{"LUMIVAR_COLORS", truecolor ? "truecolor" : "256"}});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        lvtest::Picture a, b;
        ASSERT_TRUE(lvtest::ReadPicture(run.dir + "/a.png", &a));
        ASSERT_TRUE(lvtest::ReadPicture(run.dir + "/b.png", &b));
        EXPECT_EQ(a.rgb, b.rgb) << "nothing cycles";
        double error = picturetest::MeanChannelError(Cut(a, 0, 0, im.width, im.height), im.pixels);
        EXPECT_LE(error, truecolor ? 0.0 : 2.5);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (x >= im.width || y >= im.height) {
                    ASSERT_EQ(a.At(x, y), 0u) << "at " << x << "," << y;
                }
    }
}

// A scene file whose bitmap is in direct colour, with a colour interval of
// 250 ms: the sprite moves in its own colours (a rendition of them on a
// palette screen), the same at every moment.
TEST(ImageRun, DirectColourSceneSpriteKeepsItsColours) {
    for (bool truecolor : {false, true}) {
        SCOPED_TRACE(truecolor ? "true colour" : "256 colours");
        bmptest::Image im = bmptest::MakeImage(24, 18, 32);
        im.pixels = picturetest::PhotoPicture(im.width, im.height);
        for (uint32_t& p : im.pixels) p |= 0x282828;  // nothing black: the sprite is what is not black
        bmptest::Scene sc;
        sc.cx = 24;
        sc.cy = 18;
        sc.dx = 3;
        sc.dy = 2;
        sc.interval = 250;
        sc.rop = 0;  // SRCCOPY, trail erased
        SaverRun run;
        run.script = "1000 snapshot " + run.dir + "/a.png\n2300 snapshot " + run.dir + "/b.png\n2400 key a\n";
        auto r = run.Go("sprite.lmv", bmptest::SceneRecord(sc) + bmptest::BmpFile(im), nullptr,
                        {{"LUMIVAR_COLORS", truecolor ? "truecolor" : "256"}});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::vector<picturetest::Pixels> sprites;
        for (const char* name : {"/a.png", "/b.png"}) {
            lvtest::Picture shot;
            ASSERT_TRUE(lvtest::ReadPicture(run.dir + name, &shot));
            int left = shot.width, top = shot.height, right = -1, bottom = -1;
            for (int y = 0; y < shot.height; ++y)
                for (int x = 0; x < shot.width; ++x)
                    if (shot.At(x, y) != 0) {
                        left = std::min(left, x), top = std::min(top, y);
                        right = std::max(right, x), bottom = std::max(bottom, y);
                    }
            ASSERT_EQ(right - left + 1, im.width) << name;
            ASSERT_EQ(bottom - top + 1, im.height) << name;
            sprites.push_back(Cut(shot, left, top, im.width, im.height));
        }
        EXPECT_EQ(sprites[0], sprites[1]) << "the colours never change";
        EXPECT_LE(picturetest::MeanChannelError(sprites[0], im.pixels), truecolor ? 0.0 : 2.5);
    }
}

// Pictures in direct colour as the real binary shows them, compared with
// stored pictures of the whole 240 x 160 screen: a still image (a photo-like
// scene above colour ramps, 24 bits, top-down) on a true-colour and on a
// 256-colour screen, and a scene file's 32-bit sprite on a 256-colour screen.
// Set LUMIVAR_UPDATE_GOLDEN=1 to store new pictures (then look at every one).
struct DirectPictureCase {
    const char* name;  // tests/image/golden/NAME.png
    bool truecolor;
    bool scene;
};

void PrintTo(const DirectPictureCase& c, std::ostream* os) { *os << c.name; }

class DirectColourPictures : public ::testing::TestWithParam<DirectPictureCase> {};

TEST_P(DirectColourPictures, LookAsStored) {
    const DirectPictureCase& c = GetParam();
    SaverRun run;
    std::string bytes;
    if (c.scene) {
        bmptest::Image im = bmptest::MakeImage(48, 32, 32);
        im.pixels = picturetest::PhotoPicture(im.width, im.height);
        bmptest::Scene sc;
        sc.cx = 48;
        sc.cy = 32;
        sc.dx = 3;
        sc.dy = 2;
        sc.interval = 250;
        sc.rop = 0;  // SRCCOPY
        bytes = bmptest::SceneRecord(sc) + bmptest::BmpFile(im);
    } else {
        bmptest::Image im = bmptest::MakeImage(200, 136, 24);
        im.topDown = true;
        picturetest::Pixels photo = picturetest::PhotoPicture(200, 96), ramps = picturetest::RampPicture(200, 40);
        im.pixels = photo;
        im.pixels.insert(im.pixels.end(), ramps.begin(), ramps.end());
        bytes = bmptest::BmpFile(im);
    }
    run.script = "1500 snapshot " + run.dir + "/shot.png\n1600 key a\n";
    auto r = run.Go(c.scene ? "picture.lmv" : "picture.bmp", bytes, nullptr,
                    {{"LUMIVAR_COLORS", c.truecolor ? "truecolor" : "256"}, {"LUMIVAR_SCREEN", "240x160"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string shot = run.dir + "/shot.png";
    const std::string golden = std::string(LUMIVAR_SOURCE_DIR) + "/tests/image/golden/" + c.name + ".png";
    lvtest::ExpectSameAsGolden(shot, golden);
}

INSTANTIATE_TEST_SUITE_P(Screens, DirectColourPictures,
                         ::testing::Values(DirectPictureCase{"direct_still_truecolor", true, false},
                                           DirectPictureCase{"direct_still_256", false, false},
                                           DirectPictureCase{"direct_sprite_256", false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// Files that the loaders refuse, or that the decoder cannot paint: the run
// goes on (the random scene, or a black screen) and ends normally on a key.
TEST(ImageRun, SceneWithTheBeepSoundsATonePerBounce) {
    // A 16x12 sprite stepping 30 pixels across a 160-pixel screen bounces
    // every few moves; each bounce sounds 10 ms of one of eight tones.
    SaverRun run;
    bmptest::Scene sc;
    sc.cx = 16;
    sc.cy = 12;
    sc.dx = 30;
    sc.dy = 0;
    sc.beep = 1;
    lvtest::WriteFile(run.dir + "/tones.txt", "");
    auto r = run.Go("beep.lmv", bmptest::SceneRecord(sc) + bmptest::BmpFile(Picture8(16, 12)), nullptr,
                    {{"LUMIVAR_TONES", run.dir + "/tones.txt"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream log(lvtest::ReadFile(run.dir + "/tones.txt"));
    std::string line;
    int tones = 0;
    unsigned lastStop = 0;
    while (std::getline(log, line)) {
        if (line.empty() || line[0] == '#') continue;
        unsigned hz = 0, start = 0, stop = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%u %u %u", &hz, &start, &stop), 3) << line;
        EXPECT_EQ(hz % 110, 0u) << line;
        EXPECT_GE(hz, 110u);
        EXPECT_LE(hz, 880u);
        EXPECT_GE(stop - start, 10u) << line;
        EXPECT_GE(start, lastStop) << line;
        lastStop = stop;
        ++tones;
    }
    // About 250 moves in the first second, one bounce in every four or five.
    EXPECT_GT(tones, 20);
}

TEST(ImageRun, HostileFilesEndTheRunNormally) {
    std::string sound = bmptest::BmpFile(Picture8(20, 10));
    std::string hugeCount = sound;
    hugeCount[14 + 32] = char(0xFF);  // biClrUsed far beyond the file
    hugeCount[14 + 33] = char(0xFF);
    std::string hugeHeight = sound;
    hugeHeight[14 + 11] = char(0x7F);  // biHeight 0x7F00000A
    bmptest::Image photo = bmptest::MakeImage(21, 9, 24);
    photo.pixels = picturetest::PhotoPicture(21, 9);
    std::string direct = bmptest::BmpFile(photo);
    std::string rleNoBits = sound.substr(0, 14 + 40 + 32);
    rleNoBits[14 + 16] = 1;  // BI_RLE8 with its bits where the file ends
    const struct {
        const char* name;
        std::string file;
        std::string bytes;
    } cases[] = {
        {"truncated", "cut.bmp", sound.substr(0, sound.size() - 7)},
        {"colour_count", "count.bmp", hugeCount},
        {"height", "height.bmp", hugeHeight},
        {"rle_without_bits", "rle.bmp", rleNoBits},
        {"scene_truncated", "cut.lmv", bmptest::SceneRecord({}) + sound.substr(0, 60)},
        {"scene_rle_without_bits", "rle.lmv", bmptest::SceneRecord({}) + rleNoBits},
        {"direct_truncated", "cut24.bmp", direct.substr(0, direct.size() - 5)},
        {"scene_direct_truncated", "cut24.lmv", bmptest::SceneRecord({}) + direct.substr(0, direct.size() - 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaverRun run;
        auto r = run.Go(c.file, c.bytes, nullptr);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace
