// The writer is the loader's inverse: every field of a scene record and a
// still image's interval and colours come back through the saver's readers.
#include <gtest/gtest.h>

#include <cstring>

#include "image/dib.h"
#include "image/scenefile.h"
#include "palette/sprite.h"
#include "scene/scene.h"
#include "scenetool/scenetool_fixture.h"

namespace {

using scenetest::ToolTest;
using scenetool::Picture;

// A 5 x 3 picture in four colours.
Picture SmallPicture() {
    Picture p;
    p.width = 5;
    p.height = 3;
    p.indexed = true;
    p.colors = {0x000000, 0xFF0000, 0x00FF80, 0x123456};
    for (int i = 0; i < 15; ++i) p.index.push_back(uint8_t(i % 4));
    return p;
}

std::string Dib() { return scenetool::PackedDib8(SmallPicture()); }

std::string DosName(const std::string& host) {
    std::string dos = "Z:";
    for (char c : host) dos.push_back(c == '/' ? '\\' : c);
    return dos;
}

// Records whose every field, the window placement included, holds a distinct
// value, extremes among them.
std::vector<SCENEHEADER> Records() {
    std::vector<SCENEHEADER> out;
    for (int k = 0; k < 3; ++k) {
        SCENEHEADER h;
        BYTE* b = reinterpret_cast<BYTE*>(&h);
        for (size_t i = 0; i < sizeof h; ++i) b[i] = BYTE(k == 2 ? 0xFF : 17 * i + 31 * k + 1);
        h.wMagic = SCENE_MAGIC;
        if (k == 1) {
            h.cx = -32768;
            h.dx = 32767;
            h.dwInterval = 0x80000001u;
            h.nSpeed = 255;
            h.nRop = 3;
            h.bBeep = 0x80;
        }
        out.push_back(h);
    }
    return out;
}

TEST_F(ToolTest, EveryRecordFieldComesBackThroughTheLoader) {
    for (const SCENEHEADER& h : Records()) {
        BYTE record[SCENEFILE_RECORD_SIZE];
        PackSceneHeader(record, &h);
        // The file's bytes are the record's layout in memory.
        EXPECT_EQ(std::memcmp(record, &h, sizeof record), 0);
        std::string file = std::string(reinterpret_cast<char*>(record), sizeof record) +
                           scenetool::StillFileBytes(Dib(), 77);
        ASSERT_TRUE(LoadSceneFile(0, DosName(Put("r.lmv", file)).c_str()));
        SCENEHEADER back;
        GetSceneHeader(&back);
        EXPECT_EQ(std::memcmp(&back, &h, sizeof h), 0);
        WORD check = GetImageCheck(nullptr);
        EXPECT_EQ(check, IMGCHK_OK);
        DeleteSpriteObjects();
    }
}

TEST_F(ToolTest, NamedFieldsLandInTheirPlaces) {
    scenetool::SceneFields f;
    f.cx = 33;
    f.cy = 21;
    f.dx = -7;
    f.dy = 4096;
    f.x = 8191;
    f.y = 12;
    f.interval = 4294967295LL;
    f.speed = 0;
    f.rop = 2;
    f.beep = true;
    ASSERT_TRUE(LoadSceneFile(0, DosName(Put("f.lmv", scenetool::SceneFileBytes(f, Dib()))).c_str()));
    SCENEHEADER h;
    GetSceneHeader(&h);
    EXPECT_EQ(h.wMagic, SCENE_MAGIC);
    EXPECT_EQ(h.wp.length, 22u);
    EXPECT_EQ(h.cx, 33);
    EXPECT_EQ(h.cy, 21);
    EXPECT_EQ(h.dx, -7);
    EXPECT_EQ(h.dy, 4096);
    EXPECT_EQ(h.x, 8191);
    EXPECT_EQ(h.y, 12);
    EXPECT_EQ(h.nPoints, 33 * 21);
    EXPECT_EQ(h.dwInterval, 0xFFFFFFFFu);
    EXPECT_EQ(h.nSpeed, 0);
    EXPECT_EQ(h.nRop, 2);
    EXPECT_NE(GetSceneBeep(), 0);
    // The sprite's palette is the picture's colour table.
    HPALETTE pal = GetSpritePalette();
    ASSERT_NE(pal, nullptr);
    PALETTEENTRY e[4];
    ASSERT_EQ(GetPaletteEntries(pal, 0, 4, e), 4u);
    EXPECT_EQ(e[3].peRed, 0x12);
    EXPECT_EQ(e[3].peGreen, 0x34);
    EXPECT_EQ(e[3].peBlue, 0x56);
    DeleteSpriteObjects();
}

TEST_F(ToolTest, StillImageIntervalAndColoursComeBack) {
    for (uint32_t interval : {0u, 100u, 65536u, 0x0001FFFFu, 0xFFFFFFFFu}) {
        std::string dib = Dib();
        ASSERT_TRUE(LoadDibImage(DosName(Put("s.bmp", scenetool::StillFileBytes(dib, interval))).c_str()));
        EXPECT_EQ(GetSceneInterval(), interval);
        ASSERT_NE(hDib, nullptr);
        EXPECT_EQ(GlobalSize(hDib), dib.size());
        const BYTE* back = static_cast<const BYTE*>(GlobalLock(hDib));
        EXPECT_EQ(std::memcmp(back, dib.data(), dib.size()), 0);
        // The pixels start where the file header says.
        EXPECT_EQ(DibBitsPointer(const_cast<BYTE*>(back)) - back + 14,
                  uint8_t(scenetool::StillFileBytes(dib, interval)[10]));
        GlobalUnlock(hDib);
        PALETTEENTRY e[4];
        ASSERT_EQ(GetPaletteEntries(hDibPal, 0, 4, e), 4u);
        EXPECT_EQ(e[1].peRed, 0xFF);
        EXPECT_EQ(e[2].peBlue, 0x80);
        EXPECT_EQ(e[1].peFlags, interval ? PC_RESERVED : 0);
        FreeDibImage();
    }
}

TEST(CyclingOrder, CyclingColoursFillTheRotatedRangeAndKeptOnesItsEnds) {
    Picture p;
    p.width = 4;
    p.height = 1;
    p.indexed = true;
    p.colors = {0x00FF00, 0x000000, 0xFF0000, 0xFFFFFF};
    p.index = {0, 1, 2, 3};
    std::string error;
    ASSERT_TRUE(scenetool::ArrangeForCycling(&p, {0x000000, 0xFFFFFF}, true, &error)) << error;
    // Entry 0 and entry n - 1 stay still; entries 1 to n - 2 rotate, darkest first.
    EXPECT_EQ(p.colors, (std::vector<uint32_t>{0x000000, 0xFF0000, 0x00FF00, 0xFFFFFF}));
    EXPECT_EQ(p.index, (std::vector<uint8_t>{2, 0, 1, 3}));

    Picture q = p;
    q.colors = {0x111111, 0x222222, 0x333333, 0x444444};
    ASSERT_TRUE(scenetool::ArrangeForCycling(&q, {}, false, &error));
    // Nothing kept: four colours cycle between two black ends, in the picture's order.
    EXPECT_EQ(q.colors.size(), 6u);
    EXPECT_EQ(q.colors.front(), 0u);
    EXPECT_EQ(q.colors.back(), 0u);
    EXPECT_EQ(q.colors[1], 0x111111u);
}

}  // namespace
