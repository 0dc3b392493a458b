// Decoding the pixel rows of a packed device-independent bitmap.
//
// The decoder knows nothing of the display: it reads the info header and the
// colour table, checks them, and hands out rows of colour-table indices
// (1, 4 and 8 bits per pixel, uncompressed or run-length encoded) or of
// 0x00RRGGBB colours (16, 24 and 32 bits per pixel), only for the rows and
// columns asked for. It never reads outside the byte counts it is given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lv::platform::dib {

enum class Status {
    Ok,
    Unsupported,  // a variant this decoder does not read
    Invalid,      // sizes or fields that make no sense
    Truncated,    // the bytes end before what the header announces
};

// What ParseInfo learns from an info header and its colour table.
struct Format {
    int width = 0;
    int height = 0;                 // number of rows, positive
    bool topDown = false;           // rows stored top row first (negative height)
    int bitCount = 0;
    uint32_t compression = 0;       // BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS
    bool indexed = false;           // pixels are colour-table indices
    int colorCount = 0;             // colour-table entries read into colors
    std::array<uint32_t, 256> colors{};  // 0x00RRGGBB; entries past colorCount are black
    std::array<uint32_t, 3> masks{};     // red, green, blue (16 and 32 bits per pixel)
    uint64_t stride = 0;            // bytes per stored row (uncompressed)
    uint32_t sizeImage = 0;         // biSizeImage as given
    size_t infoBytes = 0;           // bytes read from the info block
};

// Reads an info header (40 bytes or more; the 12-byte core header is not
// accepted) with its masks and colour table from at most `available` bytes.
Status ParseInfo(const uint8_t* info, size_t available, Format* format);

inline bool IsRle(const Format& f) { return f.compression == 1 || f.compression == 2; }

// Bytes that `rows` uncompressed stored rows take.
inline uint64_t BytesForRows(const Format& f, uint64_t rows) { return f.stride * rows; }

// Receives decoded rows. Rows are numbered in storage order: row 0 is the first
// row of the bits (the bottom row of a bottom-up image, the top row of a
// top-down one). `pixels` holds the `count` columns asked for.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void IndexedRow(int row, const uint8_t* indices) = 0;
    virtual void DirectRow(int row, const uint32_t* rgb) = 0;
};

// Decodes stored rows [first, last) and columns [x0, x0 + count) from `bits`,
// of which `size` bytes may be read and which hold `rows` stored rows.
// Uncompressed: the caller has checked that size covers the rows; a row
// beyond them is not decoded. Run-length encoded: the stream covers the whole
// image from its bottom row; pixels it leaves out, and everything after a
// stream that ends early, have index 0. Each row in range goes to the sink
// once, in increasing order.
Status DecodeRows(const Format& format, const uint8_t* bits, size_t size, int rows, int first, int last, int x0,
                  int count, RowSink& sink);

}  // namespace lv::platform::dib
