/*
 * Turns a device-independent bitmap held in memory into rows of pixels. ParseInfo checks the
 * header and fills a Format with size, masks, colour table and stride; DecodeRows then takes that
 * Format and sends a range of stored rows to a RowSink, through DecodeRle for encoded streams and
 * DecodeUncompressed for the rest. Images of up to 8 bits per pixel arrive at the sink as table
 * indices, deeper ones as 0xRRGGBB values. Row numbers follow the order in memory, so placing
 * bottom-up and top-down images is left to the sink.
 */
#include "dib_decode.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace lv::platform::dib {

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;
constexpr size_t kInfoHeaderSize = 40;
constexpr uint32_t kMaxHeaderSize = 1024;
constexpr int64_t kMaxDimension = 32767;

// Put together byte by byte, so neither the alignment of p nor the byte order of the host matters.
uint32_t Read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

bool Contiguous(uint32_t mask) {
    // An empty mask has to leave here: countr_zero would give 32, and shifting a 32-bit value by
    // 32 is undefined.
    if (mask == 0) return true;
    uint32_t m = mask >> std::countr_zero(mask);
    // With the low zeros gone, a single run of ones plus one shares no bit with itself: 0x7E0
    // becomes 0x3F, and 0x3F & 0x40 is 0. A mask with a gap such as 0x5 gives 0x5 & 0x6 = 0x4 and
    // fails. A full 32-bit mask wraps to 0 and passes.
    return (m & (m + 1)) == 0;
}

// Turns a pixel's masked bits into 8-bit components: a field of any width
// takes the 8-bit level nearest to the fraction of full scale it holds.
class Channels {
public:
    explicit Channels(const std::array<uint32_t, 3>& masks) {
        for (int c = 0; c < 3; ++c) {
            uint32_t m = masks[size_t(c)];
            mask_[c] = m;
            shift_[c] = m ? std::countr_zero(m) : 0;
            bits_[c] = std::popcount(m);
            int w = bits_[c];
            // The shift is done in 64 bits because a mask may be 32 bits wide.
            max_[c] = w > 0 ? (uint64_t(1) << w) - 1 : 1;
            if (w > 0 && w <= 8) {
                uint32_t max = (1u << w) - 1;
                // Adding half of max rounds to the nearest level. For a 5-bit field, 16 becomes
                // (4080 + 15) / 31 = 132, and 31 becomes exactly 255.
                for (uint32_t v = 0; v <= max; ++v) scale_[c][v] = uint8_t((v * 255 + max / 2) / max);
            }
        }
    }
    uint32_t Rgb(uint32_t p) const {
        return uint32_t(Component(0, p)) << 16 | uint32_t(Component(1, p)) << 8 | Component(2, p);
    }

private:
    uint8_t Component(int c, uint32_t p) const {
        if (bits_[c] == 0) return 0;
        uint32_t v = (p & mask_[c]) >> shift_[c];
        // Fields wider than the table are scaled on the spot, in 64 bits since v * 255 can exceed
        // 32.
        if (bits_[c] > 8) return uint8_t((uint64_t(v) * 255 + max_[c] / 2) / max_[c]);
        return scale_[c][v];
    }
    uint32_t mask_[3]{};
    int shift_[3]{};
    int bits_[3]{};
    uint64_t max_[3]{};
    uint8_t scale_[3][256]{};
};

Status DecodeUncompressed(const Format& f, const uint8_t* bits, size_t size, int rows, int first, int last, int x0,
                          int count, RowSink& sink) {
    first = std::max(first, 0);
    last = std::min(last, rows);
    if (first >= last) return Status::Ok;
    // Row offsets count from row 0, so the bits must reach through row last - 1 even when first is
    // higher. The row loop relies on this one check.
    if (BytesForRows(f, uint64_t(last)) > size) return Status::Truncated;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> rgb;
    std::vector<uint32_t> table16;
    const Channels channels(f.masks);
    // 8-bit rows need no buffer: the sink gets a pointer straight into the source bits.
    if (f.indexed && f.bitCount != 8) indices.resize(size_t(count));
    if (!f.indexed) rgb.resize(size_t(count));
    if (f.bitCount == 16) {
        // A 16-bit pixel has just 65536 values, so each is converted once here and the row loop
        // only looks it up.
        table16.resize(65536);
        for (uint32_t p = 0; p < 65536; ++p) table16[p] = channels.Rgb(p);
    }
    // With these masks a pixel is already 0xRRGGBB once its top byte is dropped, which spares the
    // per-channel work.
    const bool plain32 = f.masks == std::array<uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
    for (int row = first; row < last; ++row) {
        const uint8_t* p = bits + f.stride * uint64_t(row);
        switch (f.bitCount) {
        case 1:
            for (int i = 0; i < count; ++i) {
                int x = x0 + i;
                // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
                indices[size_t(i)] = uint8_t((p[x >> 3] >> (7 - (x & 7))) & 1);
            }
            sink.IndexedRow(row, indices.data());
            break;
        case 4:
            for (int i = 0; i < count; ++i) {
                int x = x0 + i;
                indices[size_t(i)] = uint8_t((x & 1) ? p[x >> 1] & 0x0F : p[x >> 1] >> 4);
            }
            sink.IndexedRow(row, indices.data());
            break;
        case 8:
            sink.IndexedRow(row, p + x0);
            break;
        case 16:
            for (int i = 0; i < count; ++i) rgb[size_t(i)] = table16[Read16(p + size_t(x0 + i) * 2)];
            sink.DirectRow(row, rgb.data());
            break;
        case 24:
            for (int i = 0; i < count; ++i) {
                const uint8_t* q = p + size_t(x0 + i) * 3;
                rgb[size_t(i)] = uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
            }
            sink.DirectRow(row, rgb.data());
            break;
        case 32:
            if (plain32) {
                for (int i = 0; i < count; ++i) rgb[size_t(i)] = Read32(p + size_t(x0 + i) * 4) & 0xFFFFFF;
            } else {
                for (int i = 0; i < count; ++i) rgb[size_t(i)] = channels.Rgb(Read32(p + size_t(x0 + i) * 4));
            }
            sink.DirectRow(row, rgb.data());
            break;
        default:
            return Status::Unsupported;
        }
    }
    return Status::Ok;
}

// Run-length encoded streams, bottom row first.
Status DecodeRle(const Format& f, const uint8_t* bits, size_t size, int first, int last, int x0, int count,
                 RowSink& sink) {
    first = std::max(first, 0);
    last = std::min(last, f.height);
    if (first >= last) return Status::Ok;
    const bool four = f.compression == kRle4;
    const int width = f.width;
    // Holds a full row whatever columns were asked for, since runs start at the left edge. Pixels
    // the stream does not set stay index 0.
    std::vector<uint8_t> line(size_t(width), 0);
    int x = 0, y = 0;
    // Hands row y to the sink when it is in range and starts a fresh one.
    auto finishRow = [&]() {
        if (y >= first && y < last) sink.IndexedRow(y, line.data() + x0);
        std::fill(line.begin(), line.end(), 0);
        // x is left alone: an end of line resets it, while a delta keeps its column.
        ++y;
    };
    auto put = [&](uint8_t v) {
        if (x < width) line[size_t(x)] = v;
        // x moves on past the right edge too; the surplus pixels are dropped, not wrapped into the
        // next row.
        ++x;
    };
    size_t pos = 0;
    // The stream has no row offsets, so rows below first are decoded as well and just not handed
    // over. Reading stops once row last - 1 is finished.
    while (y < last && pos + 2 <= size) {
        uint8_t n = bits[pos], v = bits[pos + 1];
        pos += 2;
        if (n > 0) {
            // In the 4-bit form a run alternates the two halves of v, high half first: n = 3 with
            // v = 0x5A gives 5, A, 5.
            for (int i = 0; i < n && x < width; ++i) put(four ? uint8_t((i & 1) ? v & 0x0F : v >> 4) : v);
            continue;
        }
        if (v == 0) {  // end of line
            finishRow();
            x = 0;
        } else if (v == 1) {  // end of bitmap
            break;
        } else if (v == 2) {  // delta: move right and up
            if (pos + 2 > size) break;
            int dx = bits[pos], dy = bits[pos + 1];
            pos += 2;
            // Each row passed over goes to the sink, so the pixels skipped by the jump come out as
            // index 0.
            for (int i = 0; i < dy && y < last; ++i) finishRow();
            x += dx;
        } else {  // absolute run of v pixels, padded to a 16-bit boundary
            size_t bytes = four ? (size_t(v) + 1) / 2 : v;
            if (pos + bytes > size) break;
            for (int i = 0; i < v; ++i) put(four ? uint8_t((i & 1) ? bits[pos + size_t(i / 2)] & 0x0F : bits[pos + size_t(i / 2)] >> 4) : bits[pos + size_t(i)]);
            // The padding byte is skipped but not required to be present. In the 4-bit form v = 5
            // takes 3 bytes and moves pos by 4.
            pos += bytes + (bytes & 1);
        }
    }
    while (y < last) finishRow();
    (void)count;
    // Each row from first to last - 1 has reached the sink once, in rising order. A stream that
    // ends early is no error: the row in progress keeps its pixels and later ones are index 0.
    return Status::Ok;
}

}  // namespace

Status ParseInfo(const uint8_t* info, size_t available, Format* format) {
    // Filled locally and copied out at the end, so a refused header leaves the caller's Format
    // unchanged.
    Format f;
    if (!info || available < 4) return Status::Truncated;
    uint32_t headerSize = Read32(info);
    if (headerSize < kInfoHeaderSize) return Status::Unsupported;
    if (headerSize > kMaxHeaderSize) return Status::Invalid;
    if (available < headerSize) return Status::Truncated;
    int64_t width = int32_t(Read32(info + 4));
    // The sign carries the row order, and the 64-bit type lets the most negative value be compared
    // and negated without overflow.
    int64_t height = int32_t(Read32(info + 8));
    f.bitCount = Read16(info + 14);
    f.compression = Read32(info + 16);
    f.sizeImage = Read32(info + 20);
    uint32_t clrUsed = Read32(info + 32);
    if (width <= 0 || width > kMaxDimension || height == 0 || height > kMaxDimension || height < -kMaxDimension)
        return Status::Invalid;
    f.width = int(width);
    f.topDown = height < 0;
    f.height = int(height < 0 ? -height : height);

    switch (f.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return Status::Unsupported;
    }
    f.indexed = f.bitCount <= 8;
    switch (f.compression) {
    case kRgb: break;
    case kRle8:
        if (f.bitCount != 8 || f.topDown) return Status::Unsupported;
        break;
    case kRle4:
        if (f.bitCount != 4 || f.topDown) return Status::Unsupported;
        break;
    case kBitfields:
        if (f.bitCount != 16 && f.bitCount != 32) return Status::Unsupported;
        break;
    case kAlphaBitfields:
        // Four masks, the last one alpha: behind a 40-byte header or inside
        // one of 56 bytes or more. A header between the two would hold part
        // of them.
        if (f.bitCount != 16 && f.bitCount != 32) return Status::Unsupported;
        if (headerSize != kInfoHeaderSize && headerSize < 56) return Status::Unsupported;
        break;
    default: return Status::Unsupported;
    }

    size_t pos = headerSize;
    if (f.compression == kBitfields || f.compression == kAlphaBitfields) {
        // A 40-byte header is followed by the masks; longer headers hold them.
        // Alpha, the fourth mask of BI_ALPHABITFIELDS, is not shown.
        const size_t maskBytes = f.compression == kAlphaBitfields ? 16 : 12;
        // Headers of 52 bytes or more have the masks at offset 40 inside them; for shorter ones
        // they start where the header ends.
        size_t at = headerSize >= 52 ? kInfoHeaderSize : headerSize;
        if (available < at + maskBytes) return Status::Truncated;
        for (size_t c = 0; c < 3; ++c) f.masks[c] = Read32(info + at + 4 * c);
        for (uint32_t m : f.masks)
            if (!Contiguous(m)) return Status::Unsupported;
        // Only masks outside the header move the end of the info data: 40 bytes plus three masks
        // gives 52.
        if (headerSize < 52) pos = headerSize + maskBytes;
    } else if (f.bitCount == 16) {
        f.masks = {0x7C00, 0x03E0, 0x001F};
    } else if (f.bitCount == 32) {
        f.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    }

    if (f.indexed) {
        uint64_t tableEntries = clrUsed ? clrUsed : (uint64_t(1) << f.bitCount);
        // A zero clrUsed means a full table, and a count too large for the depth is cut down: at 4
        // bits, 0 and 300 both give 16, while 5 stays 5.
        f.colorCount = int(std::min<uint64_t>(tableEntries, uint64_t(1) << f.bitCount));
        // The subtraction cannot wrap: indexed formats have no masks, so pos is still headerSize,
        // which was checked against available.
        if (available - pos < size_t(f.colorCount) * 4) return Status::Truncated;
        for (int i = 0; i < f.colorCount; ++i) {
            const uint8_t* q = info + pos + size_t(i) * 4;
            f.colors[size_t(i)] = uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
        }
        pos += size_t(f.colorCount) * 4;
    }
    f.infoBytes = pos;
    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which makes 16
    // bytes.
    f.stride = ((uint64_t(f.width) * uint64_t(f.bitCount) + 31) / 32) * 4;
    *format = f;
    return Status::Ok;
}

Status DecodeRows(const Format& format, const uint8_t* bits, size_t size, int rows, int first, int last, int x0,
                  int count, RowSink& sink) {
    // The sink is never told count, so it must already be set to the same number, as with
    // SurfaceSink::SetCount. The sum is formed in 64 bits so that a large x0 cannot overflow past
    // the test.
    if (!bits || x0 < 0 || count <= 0 || int64_t(x0) + count > format.width) return Status::Invalid;
    if (IsRle(format)) return DecodeRle(format, bits, size, first, last, x0, count, sink);
    return DecodeUncompressed(format, bits, size, rows, first, last, x0, count, sink);
}

}  // namespace lv::platform::dib
