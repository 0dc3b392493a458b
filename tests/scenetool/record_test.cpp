// `lumivar --record`: the GIF's frames, read back with giflib and laid over
// each other as a viewer shows them, match the offscreen snapshots taken at the
// same ticks pixel for pixel, palette animation included.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "image/bmp_builder.h"
#include "support/lvtest.h"

namespace {

// A frame of the recording: the whole picture after it, and when it starts.
struct Shown {
    uint32_t startMs = 0;
    std::vector<uint32_t> rgb;  // 0x00RRGGBB, top row first
};

// Reads a GIF and composes its frames; false when giflib cannot read it.
bool ReadGif(const std::string& path, int* width, int* height, std::vector<Shown>* out) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return false;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return false;
    }
    *width = gif->SWidth;
    *height = gif->SHeight;
    std::vector<uint32_t> canvas(size_t(gif->SWidth) * gif->SHeight, 0);
    uint32_t at = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& im = gif->SavedImages[i];
        const GifImageDesc& d = im.ImageDesc;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!map) return false;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const GifColorType& c = map->Colors[im.RasterBits[size_t(y) * d.Width + x]];
                canvas[size_t(d.Top + y) * gif->SWidth + d.Left + x] =
                    (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
            }
        GraphicsControlBlock gcb;
        DGifSavedExtensionToGCB(gif, i, &gcb);
        out->push_back(Shown{at, canvas});
        at += uint32_t(gcb.DelayTime) * 10;
    }
    DGifCloseFile(gif, &error);
    return true;
}

struct Recording {
    const char* name;
    std::map<std::string, std::string> env;
    std::string image;   // a still image to play, or empty for the random scene
    uint32_t lengthMs;
    uint32_t everyMs;    // snapshot spacing
};

void PrintTo(const Recording& c, std::ostream* os) { *os << c.name; }

// A still image whose palette cycles every 150 ms: 24 x 16 in eight colours.
std::string CyclingStill() {
    bmptest::Image im = bmptest::MakeImage(24, 16, 8);
    im.colors = {0x000000, 0xFF0000, 0xFF8000, 0xFFFF00, 0x00FF00, 0x0000FF, 0x8000FF, 0xFFFFFF};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) im.At(x, y) = uint32_t((x / 3 + y / 4) % 8);
    im.reserved1 = 150;
    return bmptest::BmpFile(im);
}

class RecordTest : public ::testing::TestWithParam<Recording> {};

TEST_P(RecordTest, FramesMatchTheSnapshotsAtTheSameTicks) {
    const Recording& c = GetParam();
    std::string dir = lvtest::MakeTempDir();
    std::map<std::string, std::string> env = c.env;
    env["LUMIVAR_WINDIR"] = dir;
    env["LUMIVAR_TIME"] = "5";
    env["LUMIVAR_SCREEN"] = "96x64";
    env["LUMIVAR_SCRIPT"] = dir + "/script";
    env["LUMIVAR_DRIVE_Y"] = dir;
    if (!c.image.empty()) {
        lvtest::WriteFile(dir + "/still.bmp", c.image);
        lvtest::WriteFile(dir + "/control.ini", "[ScreenSaver.Lumivar]\r\nImageFile=Y:\\still.bmp\r\n");
    }
    std::string script;
    for (uint32_t t = c.everyMs; t < c.lengthMs; t += c.everyMs)
        script += std::to_string(t) + " snapshot " + dir + "/s" + std::to_string(t) + ".png\n";
    script += std::to_string(c.lengthMs) + " key Escape\n";
    lvtest::WriteFile(dir + "/script", script);

    lvtest::RunResult run = lvtest::RunLumivar({"--record", dir + "/run.gif", "--record-fps", "10"}, env);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    int w = 0, h = 0;
    std::vector<Shown> frames;
    ASSERT_TRUE(ReadGif(dir + "/run.gif", &w, &h, &frames));
    ASSERT_EQ(w, 96);
    ASSERT_EQ(h, 64);
    ASSERT_GE(frames.size(), 3u);
    int compared = 0, differentPictures = 0;
    std::vector<uint32_t> last;
    for (uint32_t t = c.everyMs; t < c.lengthMs; t += c.everyMs) {
        lvtest::Picture shot;
        ASSERT_TRUE(lvtest::ReadPicture(dir + "/s" + std::to_string(t) + ".png", &shot));
        const Shown* f = nullptr;
        for (const Shown& s : frames)
            if (s.startMs <= t) f = &s;
        ASSERT_NE(f, nullptr);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) wrong += f->rgb[size_t(y) * w + x] != shot.At(x, y);
        EXPECT_EQ(wrong, 0) << "at " << t << " ms (frame from " << f->startMs << " ms)";
        if (f->rgb != last) ++differentPictures;
        last = f->rgb;
        ++compared;
    }
    // The run moved: the pictures compared are not all the same.
    EXPECT_GT(differentPictures, compared / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RecordTest,
    ::testing::Values(
        // The random scene, through its first palette change at 5 s.
        Recording{"random_palette", {}, "", 5600, 400},
        Recording{"random_truecolour", {{"LUMIVAR_COLORS", "truecolor"}}, "", 2000, 300},
        // A still image whose palette cycles: only the colours change.
        Recording{"cycling_still", {}, CyclingStill(), 2000, 200}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(RecordOption, BadWordsStopTheProgram) {
    std::string dir = lvtest::MakeTempDir();
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string message;
    } cases[] = {
        {{"--record"}, {}, "--record needs FILE.gif after it"},
        {{"--record", dir + "/a.gif", "--record-fps", "0"}, {}, "--record-fps '0' is not understood"},
        {{}, {{"LUMIVAR_RECORD", dir + "/a.gif"}, {"LUMIVAR_RECORD_FPS", "60"}}, "LUMIVAR_RECORD_FPS='60'"},
        {{"--record", dir + "/no/such/folder/a.gif"}, {}, "cannot write " + dir + "/no/such/folder/a.gif"},
    };
    for (const Case& k : cases) {
        std::map<std::string, std::string> env = k.env;
        env["LUMIVAR_WINDIR"] = dir;
        lvtest::RunResult r = lvtest::RunLumivar(k.args, env);
        EXPECT_EQ(r.exitCode, 2) << k.message;
        EXPECT_NE(r.err.find(k.message), std::string::npos) << r.err;
    }
}

}  // namespace
