/*
 * Turns the Image and Scene descriptions of the header into the bytes of bitmap files and scene
 * records, appended to strings low byte first. BmpFile has PackedDib lay out the info header,
 * masks, colour table and rows, then puts a FileHeader before the result; PackedDib sends each row
 * through EncodeRle or PackRow, depending on the compression. Fields are written as given without
 * checking that they agree, so a test can describe a file that contradicts itself. Exceptions are
 * thrown only for a pixel depth that PackRow cannot write and for a scene record of the wrong
 * length.
 */
#include "image/bmp_builder.h"

#include <stdexcept>

namespace bmptest {

namespace {

// Bits above the low 16 are dropped; 0x1234 becomes the bytes 34 12.
void Put16(std::string& s, uint32_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char((v >> 8) & 0xFF));
}

void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// Stands in for masks left at zero. These matter only with compression 3 or 6: a plain 16-bit
// pixel is packed as 5-5-5 in PackRow, not as the 5-6-5 given here.
uint32_t DefaultMask(uint16_t bitCount, int i) {
    static const uint32_t k565[3] = {0xF800, 0x07E0, 0x001F};
    static const uint32_t k888[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    return bitCount == 16 ? k565[i] : k888[i];
}

// Places an 8-bit channel value in the bits of a mask, keeping its high bits.
uint32_t ToMask(uint32_t value8, uint32_t mask) {
    // Without this the search for the lowest set bit would never find one.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    // Counts the adjoining set bits; the limit of 32 stops a mask that reaches the top bit from
    // being shifted too far.
    int width = 0;
    while (shift + width < 32 && ((mask >> (shift + width)) & 1)) ++width;
    // With mask 0x07E0 the shift is 5 and the width 6, so 200 becomes 200 >> 2 = 50. In a field of
    // 10 bits it becomes 200 << 2 = 800.
    uint32_t v = width >= 8 ? value8 << (width - 8) : value8 >> (8 - width);
    return (v << shift) & mask;
}

// A row of uncompressed bits, padded to a multiple of four bytes.
std::string PackRow(const Image& im, int y, const uint32_t masks[3]) {
    std::string row;
    if (im.bitCount <= 8) {
        uint32_t acc = 0;
        int bits = 0;
        for (int x = 0; x < im.width; ++x) {
            // The leftmost pixel ends up in the highest bits: 4-bit indices 1 and 2 give 0x12.
            // Depths of 1, 4 and 8 divide a byte evenly, so the count below lands on 8 exactly.
            acc = (acc << im.bitCount) | (im.At(x, y) & ((1u << im.bitCount) - 1));
            bits += im.bitCount;
            if (bits == 8) {
                row.push_back(char(acc));
                acc = 0;
                bits = 0;
            }
        }
        // A last, partly filled byte is moved up to its high bits. A row of 13 one-bit pixels
        // leaves 5, shifted by 3.
        if (bits) row.push_back(char(acc << (8 - bits)));
    } else {
        const bool fields = im.compression == 3 || im.compression == 6;
        for (int x = 0; x < im.width; ++x) {
            uint32_t c = im.At(x, y);
            uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            if (im.bitCount == 24) {
                row.push_back(char(b));
                row.push_back(char(g));
                row.push_back(char(r));
            } else if (im.bitCount == 16) {
                // The alpha byte takes part only through alphaMask; a mask of zero drops it.
                // Without masks, 0xC82828 becomes 25, 5, 5, which is 0x64A5.
                uint32_t v = fields ? ToMask(r, masks[0]) | ToMask(g, masks[1]) | ToMask(b, masks[2]) |
                                                       ToMask(c >> 24, im.alphaMask)
                                                 : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
                Put16(row, v);
            } else if (im.bitCount == 32) {
                uint32_t a = c >> 24;
                uint32_t v = fields ? ToMask(r, masks[0]) | ToMask(g, masks[1]) | ToMask(b, masks[2]) |
                                                       ToMask(a, im.alphaMask)
                                                 : (a << 24) | (r << 16) | (g << 8) | b;
                Put32(row, v);
            } else {
                // Thrown from within the pixel loop, so a row of width 0 does not get here.
                throw std::invalid_argument("unsupported bit count");
            }
        }
    }
    while (row.size() % 4) row.push_back('\0');
    return row;
}

// Run-length rows: repeated indices in encoded mode, stretches of three or more
// differing indices in absolute mode; each row ends with an end-of-line code.
std::string EncodeRle(const Image& im, int y, bool rle4) {
    std::string out;
    int x = 0;
    // Length of the run of equal indices starting at a column, at least 1 and at most 255, since
    // the count has to fit one byte.
    auto runAt = [&](int at) {
        int n = 1;
        while (at + n < im.width && n < 255 && im.At(at + n, y) == im.At(at, y)) ++n;
        return n;
    };
    while (x < im.width) {
        int n = runAt(x);
        if (n == 1) {
            // Counts the pixels before the next run. For indices 1 2 3 3 it stops at 2, too few
            // for absolute mode, so 1 and 2 are written as runs of one.
            int m = 0;
            while (x + m < im.width && m < 255 && runAt(x + m) == 1) ++m;
            // After a zero byte, the values 0, 1 and 2 are the codes for end of line, end of
            // bitmap and delta, so an absolute stretch cannot be shorter than three.
            if (m >= 3) {
                out.push_back('\0');
                out.push_back(char(m));
                std::string data;
                for (int i = 0; i < m; ++i) {
                    uint32_t v = im.At(x + i, y);
                    if (!rle4)
                        data.push_back(char(v));
                    else if (i % 2 == 0)
                        data.push_back(char((v & 15) << 4));
                    else
                        data.back() = char(data.back() | (v & 15));
                }
                // Absolute data must fill whole 16-bit words. Five RLE4 pixels take three bytes
                // and one of padding, while the count above stays 5 because it counts pixels.
                if (data.size() % 2) data.push_back('\0');
                out += data;
                x += m;
                continue;
            }
        }
        uint32_t v = im.At(x, y);
        out.push_back(char(n));
        // An RLE4 run alternates between the two halves of this byte, so a single index goes into
        // both: 5 gives 0x55.
        out.push_back(char(rle4 ? ((v & 15) << 4) | (v & 15) : v));
        x += n;
    }
    out.push_back('\0');
    out.push_back('\0');
    return out;
}

}  // namespace

Image MakeImage(int width, int height, uint16_t bitCount, uint32_t compression) {
    Image im;
    im.width = width;
    im.height = height;
    im.bitCount = bitCount;
    im.compression = compression;
    // At does not check its indices, so whoever later changes the size or replaces the pixels must
    // keep width * height entries.
    im.pixels.assign(size_t(width) * height, 0);
    return im;
}

std::string PackedDib(const Image& im) {
    uint32_t masks[3];
    for (int i = 0; i < 3; ++i) masks[i] = im.masks[i] ? im.masks[i] : DefaultMask(im.bitCount, i);

    std::string bits;
    bool rle = im.compression == 1 || im.compression == 2;
    // Rows bottom-up unless the image is top-down.
    for (int i = 0; i < im.height; ++i) {
        int y = im.topDown ? i : im.height - 1 - i;
        bits += rle ? EncodeRle(im, y, im.compression == 2) : PackRow(im, y, masks);
    }
    if (rle) {
        // The end-of-bitmap code follows the last row's end-of-line code and is counted in the
        // image size written below.
        bits.push_back('\0');
        bits.push_back('\1');
    }

    std::string s;
    Put32(s, im.headerSize);
    Put32(s, uint32_t(im.width));
    Put32(s, uint32_t(im.topDown ? -im.height : im.height));
    Put16(s, 1);
    Put16(s, im.bitCount);
    Put32(s, im.compression);
    // Uncompressed images may leave the size at 0, since it follows from the dimensions;
    // run-length data needs its real length.
    Put32(s, rle ? uint32_t(bits.size()) : 0);
    Put32(s, 2835);
    Put32(s, 2835);
    // With clrUsedFromTable off, the header can claim a count that differs from the table written
    // below.
    Put32(s, im.clrUsedFromTable ? uint32_t(im.colors.size()) : im.clrUsed);
    Put32(s, 0);
    // Masks inside a larger header, or behind a 40-byte one.
    // BI_ALPHABITFIELDS (6) adds the alpha mask behind a 40-byte header too.
    const bool fields = im.compression == 3 || im.compression == 6;
    // Three masks take a 40-byte header to 52 and the alpha mask to 56. A larger header without
    // fields still gets zeros here, to keep what follows in its place.
    if (im.headerSize >= 52 || fields)
        for (uint32_t m : masks) Put32(s, fields ? m : 0);
    if (im.headerSize >= 56 || im.compression == 6) Put32(s, fields ? im.alphaMask : 0);
    if (im.headerSize >= 60) Put32(s, 0x73524742);  // LCS_sRGB
    while (s.size() < im.headerSize) s.push_back('\0');
    for (uint32_t c : im.colors) {
        s.push_back(char(c & 0xFF));
        s.push_back(char((c >> 8) & 0xFF));
        s.push_back(char((c >> 16) & 0xFF));
        s.push_back('\0');
    }
    // The trailer lies outside the image size in the info header, but BmpFile counts it in the
    // file size.
    return s + bits + im.trailer;
}

std::string FileHeader(uint32_t cbDib, uint16_t reserved1, uint16_t reserved2, uint32_t offBits) {
    std::string s = "BM";
    // The size covers the whole file, including the 14 bytes of this header.
    Put32(s, cbDib + 14);
    Put16(s, reserved1);
    Put16(s, reserved2);
    Put32(s, offBits);
    return s;
}

std::string BmpFile(const Image& im) {
    std::string dib = PackedDib(im);
    // By default the offset points at the bits: file header, info header, masks, colour table.
    uint32_t masks = im.compression == 6 && im.headerSize < 56 ? 16 : im.compression == 3 && im.headerSize < 52 ? 12 : 0;
    // A nonzero offBits is written even when wrong. Otherwise an 8-bit image with 20 colours gets
    // 14 + 40 + 80 = 134.
    uint32_t offBits = im.offBits ? im.offBits : 14 + im.headerSize + masks + uint32_t(im.colors.size()) * 4;
    return FileHeader(uint32_t(dib.size()), im.reserved1, im.reserved2, offBits) + dib;
}

std::string SceneRecord(const Scene& sc) {
    std::string s;
    Put16(s, sc.magic);
    Put16(s, 0);            // fKeepPlacement
    Put16(s, 22);           // wp.length
    // With the length word before them, these ten words make up the 22 bytes it announces.
    for (int i = 0; i < 10; ++i) Put16(s, 0);
    Put16(s, uint16_t(sc.cx));
    Put16(s, uint16_t(sc.cy));
    Put16(s, uint16_t(sc.dx));
    Put16(s, uint16_t(sc.dy));
    Put16(s, uint16_t(sc.x));
    Put16(s, uint16_t(sc.y));
    Put16(s, uint16_t(sc.nPoints));
    Put32(s, sc.interval);
    Put16(s, uint16_t(sc.speed));
    Put16(s, uint16_t(sc.rop));
    s.push_back(char(sc.beep));
    // 26 bytes up to here from the words before cx, 14 for the seven values from cx to nPoints, 4
    // for the interval, 4 for speed and rop, and 1 for beep. A field added or widened by mistake
    // shows at once.
    if (s.size() != 49) throw std::logic_error("scene record is not 49 bytes");
    return s;
}

}  // namespace bmptest
