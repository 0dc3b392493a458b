// Builds BMP files and scene files for tests, fuzz seeds and benchmarks: every
// pixel format the saver meets (1, 4, 8, 24 bits; 16 and 32 bits with and without
// colour masks; RLE8 and RLE4), bottom-up or top-down, with info headers of 40
// bytes or larger (V4 and V5, holding the masks), and the file header's
// reserved words that carry the palette interval.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bmptest {

struct Image {
    int width = 1;
    int height = 1;               // rows, always positive here
    bool topDown = false;         // written with a negative height
    uint16_t bitCount = 8;
    uint32_t compression = 0;     // BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS
    std::vector<uint32_t> colors; // colour table, 0x00RRGGBB each
    bool clrUsedFromTable = true; // biClrUsed = colours.size(); else clrUsed as given
    uint32_t clrUsed = 0;
    // Top row first. Colour-table indices up to 8 bits per pixel, 0xAARRGGBB above:
    // the alpha byte goes to the high byte of a 32-bit BI_RGB pixel or to
    // alphaMask, and is dropped otherwise.
    std::vector<uint32_t> pixels;
    // BI_BITFIELDS masks; zero: 5-6-5 for 16 bits, 8-8-8 for 32 bits. A channel
    // value keeps its high bits in a narrower mask and has zeros below it in a
    // wider one.
    uint32_t masks[3] = {0, 0, 0};
    // Alpha: written in BI_BITFIELDS headers of 56 bytes or more, and always
    // for BI_ALPHABITFIELDS (6), behind a 40-byte header as the fourth mask.
    uint32_t alphaMask = 0;
    // The info header's size: 40, or 52 and more with the masks inside it
    // (108: V4, 124: V5); the bytes past the masks are zero but for the colour
    // space of a V4 or V5 header.
    uint32_t headerSize = 40;
    uint16_t reserved1 = 0;       // low word of the palette interval
    uint16_t reserved2 = 0;       // high word
    uint32_t offBits = 0;         // 0: computed
    std::string trailer;          // bytes appended after the pixel bits

    uint32_t& At(int x, int y) { return pixels[size_t(y) * width + x]; }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// An image of width x height at the given depth, every pixel 0, no colour table.
Image MakeImage(int width, int height, uint16_t bitCount, uint32_t compression = 0);

// The packed DIB: info header, colour table (and masks), pixel bits.
std::string PackedDib(const Image& image);
// A whole BMP file: the 14-byte file header, then the packed DIB.
std::string BmpFile(const Image& image);
// A 14-byte file header for a packed DIB of cbDib bytes.
std::string FileHeader(uint32_t cbDib, uint16_t reserved1, uint16_t reserved2, uint32_t offBits);

// A 49-byte scene record with the given fields; magic "LM".
struct Scene {
    uint16_t magic = 0x4D4C;
    int16_t cx = 8, cy = 8, dx = 1, dy = 1, x = 0, y = 0, nPoints = 0;
    uint32_t interval = 0;
    int16_t speed = 255, rop = 1;
    uint8_t beep = 0;
};
std::string SceneRecord(const Scene& scene);

}  // namespace bmptest
