// The recorder's frames after a palette change: only the pixels whose entries
// took new colours are written again, and the composed picture stays exact.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/record.h"
#include "support/lvtest.h"

namespace {

using lv::host::Frame;
using lv::host::Rect;

constexpr int kW = 256, kH = 192;

struct Screen {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kW) * kH, 0);
    uint32_t palette[256] = {};
    Frame Make(const Rect* dirty, size_t count, bool full) const {
        Frame f;
        f.width = kW;
        f.height = kH;
        f.pixels = pixels.data();
        f.pitch = kW;
        f.palette = palette;
        f.dirty = dirty;
        f.dirtyCount = count;
        f.full = full;
        return f;
    }
};

struct GifFrame {
    GifImageDesc desc;
    std::vector<uint32_t> picture;  // the composed picture after it
};

std::vector<GifFrame> ReadFrames(const std::string& path) {
    std::vector<GifFrame> out;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return out;
    if (DGifSlurp(gif) == GIF_OK) {
        std::vector<uint32_t> canvas(size_t(gif->SWidth) * size_t(gif->SHeight), 0);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& im = gif->SavedImages[i];
            const GifImageDesc& d = im.ImageDesc;
            const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
            for (int y = 0; y < d.Height; ++y)
                for (int x = 0; x < d.Width; ++x) {
                    const GifColorType& c = map->Colors[im.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)]];
                    canvas[size_t(d.Top + y) * size_t(gif->SWidth) + size_t(d.Left + x)] =
                        (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
                }
            out.push_back(GifFrame{d, canvas});
        }
    }
    DGifCloseFile(gif, &error);
    return out;
}

std::vector<uint32_t> Expected(const Screen& s) {
    std::vector<uint32_t> v(size_t(kW) * kH);
    for (size_t i = 0; i < v.size(); ++i) v[i] = s.palette[s.pixels[i]] & 0xFFFFFF;
    return v;
}

TEST(HostRecord, PaletteChangeWritesOnlyThePixelsWhoseColoursChanged) {
    const std::string path = lvtest::MakeTempDir() + "/cycle.gif";
    std::string error;
    auto rec = lv::host::CreateGifRecorder(path, 10, 0, &error);
    ASSERT_TRUE(rec) << error;
    Screen s;
    s.palette[1] = 0x102030;
    s.palette[2] = 0x405060;
    s.palette[3] = 0x708090;
    // Entry 1 at (10..29, 20..24), entry 2 at (100, 150), entry 3 in a corner.
    for (int y = 20; y < 25; ++y)
        for (int x = 10; x < 30; ++x) s.pixels[size_t(y) * kW + size_t(x)] = 1;
    s.pixels[150 * kW + 100] = 2;
    s.pixels[size_t(kH - 1) * kW + size_t(kW - 1)] = 3;
    rec->Take(s.Make(nullptr, 0, true), 0);

    // Entries 1 and 2 change; the frame names the whole screen's tiles, as a
    // platform would when both are spread out; the recording needs less.
    s.palette[1] = 0xFF0000;
    s.palette[2] = 0x00FF00;
    const Rect tiles[] = {{0, 0, kW, kH}};
    rec->Take(s.Make(tiles, 1, false), 100);
    // Only entry 3 changes, named by its tile.
    s.palette[3] = 0x0000FF;
    const Rect corner[] = {{192, 128, kW, kH}};
    rec->Take(s.Make(corner, 1, false), 200);
    // A palette change of an entry that no pixel uses, and nothing drawn: no frame at all.
    s.palette[9] = 0xFFFFFF;
    rec->Take(s.Make(tiles, 1, false), 300);
    ASSERT_TRUE(rec->Finish(400, &error)) << error;

    std::vector<GifFrame> frames = ReadFrames(path);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].desc.Width, kW);
    // The bounding box of entries 1 and 2: x 10..100, y 20..150.
    EXPECT_EQ(frames[1].desc.Left, 10);
    EXPECT_EQ(frames[1].desc.Top, 20);
    EXPECT_EQ(frames[1].desc.Width, 91);
    EXPECT_EQ(frames[1].desc.Height, 131);
    EXPECT_EQ(frames[2].desc.Left, kW - 1);
    EXPECT_EQ(frames[2].desc.Top, kH - 1);
    EXPECT_EQ(frames[2].desc.Width, 1);
    EXPECT_EQ(frames[2].desc.Height, 1);
    EXPECT_EQ(frames[2].picture, Expected(s));
}

}  // namespace
