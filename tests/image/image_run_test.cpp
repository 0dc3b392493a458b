// The real lumivar binary with a bitmap or scene file chosen in control.ini:
// what reaches the screen, and that a hostile file ends the run as cleanly as
// any other.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "image/bmp_builder.h"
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

    // Runs the saver on the file given by its bytes, takes a picture after a
    // second and ends with a key.
    lvtest::RunResult Go(const std::string& fileName, const std::string& bytes, lvtest::Picture* picture,
                         std::map<std::string, std::string> env = {}) {
        lvtest::WriteFile(dir + "/" + fileName, bytes);
        std::string dos = "z:";
        for (char c : dir + "/" + fileName) dos.push_back(c == '/' ? '\\' : c);
        lvtest::WriteFile(dir + "/control.ini", "[ScreenSaver.Lumivar]\nImageFile=" + dos + "\nPWProtected=0\n");
        lvtest::WriteFile(dir + "/script", "1000 snapshot " + dir + "/shot.png\n1100 key a\n");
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
