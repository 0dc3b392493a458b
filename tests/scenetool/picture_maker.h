// Pictures for the scene tool's tests, written with libvips in every format the
// tool reads: drawn upright and stored as a camera stores them, turned by the
// orientation in their EXIF data (or TIFF tag); with transparency, at 16 bits
// a channel or in grey when asked.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

namespace scenetest {

struct PictureRecipe {
    int width = 64, height = 48;                      // as drawn, upright
    std::function<uint32_t(int, int)> colour;         // 0x00RRGGBB
    std::function<uint8_t(int, int)> alpha;           // null: opaque
    int orientation = 1;                              // 1, 2, 3, 4, 6 or 8, as EXIF numbers them
    bool sixteenBits = false;                         // PNG and TIFF
    bool grey = false;                                // one channel: the colour's green
    std::string saveOptions;                          // libvips's, such as "[Q=95]"
};

// Writes the picture; the format follows the file's name (.jpg, .png, .gif,
// .webp, .tif). A failure is a test failure.
void WritePicture(const std::string& path, const PictureRecipe& recipe);

// Four quadrants, each its own colour: which way up a picture came out shows
// in where each colour is.
constexpr uint32_t kTopLeft = 0xE02020, kTopRight = 0x20C020, kBottomLeft = 0x2040E0, kBottomRight = 0xF0F0F0;
inline std::function<uint32_t(int, int)> Quadrants(int width, int height) {
    return [=](int x, int y) {
        bool right = x >= width / 2, bottom = y >= height / 2;
        return bottom ? (right ? kBottomRight : kBottomLeft) : (right ? kTopRight : kTopLeft);
    };
}

// The largest difference of the three channels of two colours.
inline int ColourDistance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return d;
}

}  // namespace scenetest
