// Direct colours on the palette display: a palette fitted to a picture's
// colours, and error diffusion of a picture's colours onto a palette.
//
// A picture without a colour table may hold any of 2^24 colours, and the
// palette display shows 256 at a time, 20 of them static. The platform fits a
// palette of at most 236 colours (the free hardware entries) to the picture:
// its own colours when it has no more, else a median-cut reduction of them. In
// the HALFTONE stretch mode, DIB colours are then spread onto the selected
// palette by Floyd-Steinberg error diffusion, which keeps smooth gradients
// smooth where the nearest colour alone would show bands.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace lv::platform::gdi {

// The free entries of the hardware palette: a fitted palette never has more.
constexpr int kHalftoneColors = 236;

// The colours of a picture, gathered row by row, and their reduction.
class ColorHistogram {
public:
    ColorHistogram();
    void Add(const uint32_t* rgb, int count);  // 0x00RRGGBB
    // At most maxColors colours (0x00RRGGBB): the picture's own colours in the
    // order they first came when it has no more than maxColors, else one
    // colour per box of a median cut of the colour cube, the mean of the
    // colours in the box.
    std::vector<uint32_t> Reduce(int maxColors) const;

private:
    struct Bin {
        uint64_t count = 0;
        uint64_t sum[3] = {0, 0, 0};
    };
    int Remember(uint32_t rgb);
    static void AddToBins(std::vector<Bin>& bins, uint32_t rgb, uint64_t count);
    void SpillToBins();

    // While the picture has no more colours than the largest palette: each
    // colour and its pixels, found through an open-addressed set of indices.
    std::vector<uint32_t> distinct_;
    std::vector<uint64_t> counts_;
    std::vector<uint16_t> slots_;  // index + 1 into distinct_; 0: empty
    uint32_t last_ = 0xFFFFFFFF;
    int lastIndex_ = -1;
    // After that: colours counted in cells of 32 levels per component (5 bits
    // each), with the sums that give each cell's mean.
    bool manyColors_ = false;
    std::vector<Bin> bins_;
};

// An entry of the palette colours are diffused onto: its colour and the pixel
// value that draws it.
struct DiffusionEntry {
    int r, g, b;
    uint8_t pixel;
};

// Floyd-Steinberg error diffusion of rows of colours onto a palette. Each
// pixel takes the entry nearest to its colour plus the error carried to it
// (7/16 from the pixel before it, 3/16, 5/16 and 1/16 from the row before);
// rows alternate direction. Rows must come one after the other, each of the
// same width.
class ErrorDiffusion {
public:
    ErrorDiffusion(const std::vector<DiffusionEntry>& entries, int width);
    ~ErrorDiffusion();
    ErrorDiffusion(const ErrorDiffusion&) = delete;
    ErrorDiffusion& operator=(const ErrorDiffusion&) = delete;

    // Writes the pixel values of one row; reverse runs it right to left.
    void Row(const uint32_t* rgb, uint8_t* out, bool reverse);

private:
    class Nearest;
    std::unique_ptr<Nearest> nearest_;
    int width_;
    // Errors in sixteenths, three per column with a spare column at each end:
    // carried into the current row, and into the next.
    std::vector<int> current_;
    std::vector<int> next_;
};

}  // namespace lv::platform::gdi
