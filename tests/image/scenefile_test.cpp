// Scene files: the record and the sprite made from the bitmap behind it, and the
// files that must leave everything as it was.
#include <gtest/gtest.h>

#include <cstring>

#include "image/dib.h"
#include "image/image_fixture.h"
#include "image/picture_builder.h"
#include "image/scenefile.h"
#include "palette/palette_test_util.h"
#include "palette/sprite.h"
#include "scene/scene.h"

using bmptest::Image;
using bmptest::MakeImage;
using imagetest::ImageTest;

namespace {

constexpr int kScreenW = 64;
constexpr int kScreenH = 48;

const uint32_t kColors[16] = {0x102030, 0xC82828, 0x28C828, 0x2828C8, 0xC8C828, 0x28C8C8, 0xC828C8, 0x806040,
                              0x406080, 0x604080, 0xE0A060, 0x60E0A0, 0xA060E0, 0x303090, 0x903030, 0x309030};

// A 16-colour sprite of 11 x 7 pixels.
Image SpriteImage(uint16_t reserved1 = 0) {
    Image im = MakeImage(11, 7, 4);
    im.colors.assign(std::begin(kColors), std::end(kColors));
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) im.At(x, y) = uint32_t((x + 3 * y) % 16);
    im.reserved1 = reserved1;
    return im;
}

bmptest::Scene Record(uint32_t interval) {
    bmptest::Scene sc;
    sc.cx = 20;  // not the bitmap's size: the record wins for drawing
    sc.cy = 30;
    sc.dx = -3;
    sc.dy = 4;
    sc.x = 100;
    sc.y = 50;
    sc.nPoints = 600;
    sc.interval = interval;
    sc.speed = 300;  // carried unchecked
    sc.rop = 7;
    sc.beep = 0x80;
    return sc;
}

class SceneFileTest : public ImageTest {
protected:
    void SetUp() override {
        Start(kScreenW, kScreenH, false);
        SetDefaultScene();
        SetSceneInterval(4321);
        GetSceneHeader(&before_);
    }
    void TearDown() override {
        DeleteSpriteObjects();
        ImageTest::TearDown();
    }
    SCENEHEADER before_{};
};

TEST_F(SceneFileTest, LoadsTheRecordAndTheSprite) {
    std::string record = bmptest::SceneRecord(Record(3000));
    std::string path = Write("scene.lmv", record + bmptest::BmpFile(SpriteImage()));
    SetSpritePalReserved(1);

    ASSERT_TRUE(LoadSceneFile(0, path.c_str()));

    SCENEHEADER now;
    GetSceneHeader(&now);
    EXPECT_EQ(std::memcmp(&now, record.data(), sizeof now), 0) << "all 49 bytes, unchecked";
    EXPECT_EQ(GetSceneInterval(), 3000u);
    EXPECT_EQ(fSpritePalReserved, 0);

    // A screen-format bitmap of the bitmap's own size and colours, and a
    // palette with the colour table's entries, none of them animatable.
    HBITMAP hBitmap = GetSpriteBitmap();
    ASSERT_NE(hBitmap, nullptr);
    BITMAP bm{};
    ASSERT_NE(GetObject(hBitmap, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 11);
    EXPECT_EQ(bm.bmHeight, 7);
    HPALETTE hPal = GetSpritePalette();
    ASSERT_NE(hPal, nullptr);
    PALETTEENTRY entries[16];
    ASSERT_EQ(GetPaletteSize(hPal), 16);
    ASSERT_EQ(GetPaletteEntries(hPal, 0, 16, entries), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(entries[i].peFlags, 0);
        EXPECT_EQ((uint32_t(entries[i].peRed) << 16) | (uint32_t(entries[i].peGreen) << 8) | entries[i].peBlue,
                  kColors[i]);
    }

    HDC screen = GetDC(0);
    HPALETTE hOld = SelectPalette(screen, hPal, FALSE);
    RealizePalette(screen);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, hBitmap);
    Image im = SpriteImage();
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 11; ++x)
            ASSERT_EQ(imagetest::Rgb(GetPixel(mem, x, y)), kColors[im.At(x, y)]) << "at " << x << "," << y;
    SelectObject(mem, old);
    DeleteDC(mem);
    SelectPalette(screen, hOld, FALSE);
    ReleaseDC(0, screen);
}

// The colour step reads the tick count once: when the interval falls due a
// microsecond after the step's reading, that step changes nothing, and the
// next one both converts the file's palette and animates it. No step restarts
// the timer without converting.
TEST_F(SceneFileTest, FirstDueChangeConvertsAndAnimatesInOneStep) {
    ASSERT_TRUE(LoadSceneFile(0, Write("due.lmv", bmptest::SceneRecord(Record(3000)) + bmptest::BmpFile(SpriteImage())).c_str()));
    SeedRandomGenerator(3);
    StartColorTimer();
    const DWORD start = dwColorTick;
    const DWORD due = start + 3000;  // the last tick that is not yet due

    // The clock moves a microsecond per reading: leave it one reading short
    // of the next millisecond, so that the step's first reading shows `due`
    // and any reading after it shows due + 1.
    AdvanceTo(due);
    for (int i = 0; i < 998; i++) GetTickCount();
    for (int step = 0; step < 2 && dwColorTick == start; step++) {
        ColorStep(0);
        EXPECT_EQ(fSpritePalReserved != 0, dwColorTick != start)
            << "step " << step << ": the timer restarts exactly when the palette is converted";
        AdvanceTo(due + 1);
    }
    ASSERT_NE(dwColorTick, start) << "a step after the interval changes the colours";
    EXPECT_EQ(dwColorTick, due + 1);
    HPALETTE hPal = GetSpritePalette();
    ASSERT_NE(hPal, nullptr);
    PALETTEENTRY e[16];
    ASSERT_EQ(GetPaletteEntries(hPal, 0, 16, e), 16);
    int changed = 0;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(e[i].peFlags, PC_RESERVED) << i;
        uint32_t rgb = (uint32_t(e[i].peRed) << 16) | (uint32_t(e[i].peGreen) << 8) | e[i].peBlue;
        if (i < 10) {
            EXPECT_EQ(rgb, kColors[i]) << i;
        }
        changed += rgb != kColors[i];
    }
    EXPECT_GE(changed, 5) << "entries 10 to 15 took new colours";
}

// The record's interval replaces the one from the bitmap's reserved words.
TEST_F(SceneFileTest, RecordIntervalWinsOverTheBitmaps) {
    const struct {
        uint16_t bitmapInterval;
        uint32_t recordInterval;
    } cases[] = {{0, 3000}, {500, 0}, {65535, 1}};
    for (const auto& c : cases) {
        std::string path =
            Write("interval.lmv", bmptest::SceneRecord(Record(c.recordInterval)) + bmptest::BmpFile(SpriteImage(c.bitmapInterval)));
        ASSERT_TRUE(LoadSceneFile(0, path.c_str()));
        EXPECT_EQ(GetSceneInterval(), c.recordInterval) << "bitmap " << c.bitmapInterval;
    }
}

// The record's sprite size is kept as it is, whatever the bitmap's size.
TEST_F(SceneFileTest, RecordSizeDiffersFromTheBitmap) {
    ASSERT_TRUE(LoadSceneFile(0, Write("size.lmv", bmptest::SceneRecord(Record(0)) + bmptest::BmpFile(SpriteImage())).c_str()));
    SCENEGEOMETRY g;
    GetSceneGeometry(&g);
    EXPECT_EQ(g.cx, 20);
    EXPECT_EQ(g.cy, 30);
    BITMAP bm{};
    GetObject(GetSpriteBitmap(), sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 11);
}

// A bitmap in direct colour: a sprite without palette, in its own colours on a
// true-colour screen and as a rendition through a palette fitted to it on a
// palette screen (the still images' bound; measured 1.03), whose
// colours the colour steps never change.
class DirectSpriteTest : public ImageTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        Start(kScreenW, kScreenH, GetParam());
        SetDefaultScene();
    }
    void TearDown() override {
        DeleteSpriteObjects();
        ImageTest::TearDown();
    }
    // The sprite bitmap's pixels as the screen shows them, top row first.
    static picturetest::Pixels SpritePixels(int width, int height) {
        HDC screen = GetDC(0);
        HDC mem = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(mem, GetSpriteBitmap());
        picturetest::Pixels out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) out.push_back(imagetest::Rgb(GetPixel(mem, x, y)));
        SelectObject(mem, old);
        DeleteDC(mem);
        ReleaseDC(0, screen);
        return out;
    }
};

TEST_P(DirectSpriteTest, ShowsItsColoursWhichNeverChange) {
    const bool truecolor = GetParam();
    Image im = MakeImage(23, 17, 24);
    im.pixels = picturetest::PhotoPicture(im.width, im.height);
    SetSpritePalette(MakePalette(16, PC_RESERVED));
    imagetest::Holdings before = imagetest::Held();
    ASSERT_TRUE(LoadSceneFile(0, Write("rgb.lmv", bmptest::SceneRecord(Record(250)) + bmptest::BmpFile(im)).c_str()));
    ASSERT_NE(GetSpriteBitmap(), nullptr);
    EXPECT_EQ(GetSpritePalette(), nullptr) << "the previous palette is replaced by none";
    imagetest::Holdings loaded = imagetest::Held();
    EXPECT_EQ(loaded.palettes, before.palettes - 1) << "no palette is left behind";
    EXPECT_EQ(loaded.bitmaps, before.bitmaps + 1);
    EXPECT_EQ(loaded.globals, before.globals);

    picturetest::Pixels shown = SpritePixels(im.width, im.height);
    double error = picturetest::MeanChannelError(shown, im.pixels);
    RecordProperty("mean_channel_error", std::to_string(error));
    EXPECT_LE(error, truecolor ? 0.0 : 2.5);

    // Steps well past the interval: nothing is converted, animated or made.
    StartColorTimer();
    for (DWORD t = dwColorTick + 300; t < dwColorTick + 3000; t += 300) {
        AdvanceTo(t);
        ColorStep(0);
    }
    EXPECT_EQ(GetSpritePalette(), nullptr);
    EXPECT_EQ(SpritePixels(im.width, im.height), shown);
    EXPECT_EQ(imagetest::Held(), loaded);
}

INSTANTIATE_TEST_SUITE_P(Screens, DirectSpriteTest, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "TrueColour" : "Palette"; });

// Failures: FALSE, the sprite objects as they were, nothing left behind, and
// the interval replaced only when the embedded file header passed its test.
struct SceneRefusal {
    const char* name;
    std::string bytes;
    bool intervalFromBitmap;
};

void PrintTo(const SceneRefusal& c, std::ostream* os) { *os << c.name; }

std::vector<SceneRefusal> SceneRefusals() {
    std::string record = bmptest::SceneRecord(Record(3000));
    std::string bmp = bmptest::BmpFile(SpriteImage(900));
    bmptest::Scene wrong = Record(3000);
    wrong.magic = 0x4D42;
    std::string jpeg = bmp;
    jpeg[14 + 16] = 4;  // BI_JPEG: the block is sound, but no screen bitmap can be made from it
    std::string hostile = bmp;
    hostile[14 + 32] = char(0xFF);  // biClrUsed 0x1FF: a colour table beyond the block
    hostile[14 + 33] = char(0x01);
    return {
        {"empty", "", false},
        {"short_record", record.substr(0, 48), false},
        {"wrong_magic", bmptest::SceneRecord(wrong) + bmp, false},
        {"magic_reversed", "ML" + record.substr(2) + bmp, false},
        {"record_only", record, false},
        {"no_bm", record + "BA" + bmp.substr(2), false},
        {"truncated_bitmap", record + bmp.substr(0, bmp.size() - 1), true},
        {"hostile_colour_count", record + hostile, true},
        {"bitmap_cannot_be_made", record + jpeg, true},
    };
}

class SceneRefusedTest : public SceneFileTest, public ::testing::WithParamInterface<SceneRefusal> {};

TEST_P(SceneRefusedTest, LeavesEverythingAsItWas) {
    const SceneRefusal& c = GetParam();
    HDC screen = GetDC(0);
    HBITMAP hOldSprite = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(0, screen);
    HPALETTE hOldPal = CreateRandomPalette();
    SetSpriteBitmap(hOldSprite);
    SetSpritePalette(hOldPal);
    SetSpritePalReserved(1);
    imagetest::Holdings before = imagetest::Held();

    EXPECT_FALSE(LoadSceneFile(0, Write("bad.lmv", c.bytes).c_str()));

    EXPECT_EQ(GetSpriteBitmap(), hOldSprite);
    EXPECT_EQ(GetSpritePalette(), hOldPal);
    EXPECT_EQ(fSpritePalReserved, 1);
    EXPECT_EQ(imagetest::Held(), before);
    SCENEHEADER now;
    GetSceneHeader(&now);
    SCENEHEADER want = before_;
    if (c.intervalFromBitmap) want.dwInterval = 900;
    EXPECT_EQ(std::memcmp(&now, &want, sizeof now), 0) << "interval " << now.dwInterval;
}

INSTANTIATE_TEST_SUITE_P(Files, SceneRefusedTest, ::testing::ValuesIn(SceneRefusals()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SceneFileTest, MissingFileIsRefused) {
    EXPECT_FALSE(LoadSceneFile(0, imagetest::DosPath(dir_ + "/none.lmv").c_str()));
    SCENEHEADER now;
    GetSceneHeader(&now);
    EXPECT_EQ(std::memcmp(&now, &before_, sizeof now), 0);
}

}  // namespace
