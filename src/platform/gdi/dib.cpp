// Device-independent bitmaps onto the display: CreateDIBitmap and
// SetDIBitsToDevice.
//
// The bits pointer comes without a size. When it (or the info header) lies in
// a memory block of the platform, reads stop at the end of that block and a
// DIB that does not fit its block is refused whole; elsewhere the header's
// sizes are trusted. Colours go through the palette selected in the DC (see
// DibColorMap): a colour table is matched once per call, direct colours pixel
// by pixel with a cache, or error-diffused onto the palette's entries in the
// HALFTONE stretch mode (see halftone.h).
// Only DIB_RGB_COLORS is accepted.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "dib_decode.h"
#include "gdi_private.h"
#include "halftone.h"
#include "kernel/memory.h"

namespace lv::platform {

namespace {

constexpr size_t kUnknown = std::numeric_limits<size_t>::max();

// The bytes that may be read from p on: the rest of its memory block, or
// kUnknown when p lies in no block the platform knows.
size_t Readable(const void* p) {
    const uint8_t* start = nullptr;
    size_t size = 0;
    const uint8_t* q = static_cast<const uint8_t*>(p);
    if (FindMemoryBlock(q, &start, &size)) return size - size_t(q - start);
    // Just past the end of a block (bits behind a table that fills it): nothing to read.
    if (q && FindMemoryBlock(q - 1, &start, &size) && q == start + size) return 0;
    return kUnknown;
}

// A parsed DIB with the bytes of its bits that may be read.
struct DibSource {
    dib::Format format;
    const uint8_t* bits = nullptr;
    size_t size = 0;  // readable bytes of bits
    int rows = 0;     // stored rows the bits hold
};

// Parses the DIB and bounds its bits; false when it is refused. The bits hold
// `scanLines` rows from row `startScan` on (encoded streams: the whole image).
bool OpenDib(const BITMAPINFO* info, const void* bits, UINT usage, int64_t startScan, int64_t scanLines,
             DibSource* out) {
    if (!info || !bits || usage != DIB_RGB_COLORS) return false;
    DibSource s;
    if (dib::ParseInfo(reinterpret_cast<const uint8_t*>(info), Readable(info), &s.format) != dib::Status::Ok)
        return false;
    const dib::Format& f = s.format;
    s.bits = static_cast<const uint8_t*>(bits);
    size_t readable = Readable(bits);
    if (dib::IsRle(f)) {
        s.rows = f.height;
        if (readable == kUnknown) {
            if (f.sizeImage == 0) return false;  // an encoded stream needs a known end
            s.size = f.sizeImage;
        } else {
            s.size = f.sizeImage ? std::min<size_t>(readable, f.sizeImage) : readable;
        }
    } else {
        s.rows = int(std::clamp<int64_t>(std::min(scanLines, int64_t(f.height) - startScan), 0, f.height));
        uint64_t needed = dib::BytesForRows(f, uint64_t(s.rows));
        if (needed > std::numeric_limits<size_t>::max()) return false;
        if (readable != kUnknown && readable < needed) return false;
        s.size = size_t(needed);
    }
    *out = s;
    return true;
}

// Writes decoded rows into a surface, converting them to the surface format.
class SurfaceSink : public dib::RowSink {
public:
    // Stored row k lands on surface row destY0 + rowStep * k; columns start at destX.
    SurfaceSink(const dib::Format& f, gdi::DibColorMap& colors, Surface& s, int destX, int64_t destY0, int rowStep)
        : colors_(colors), surface_(s), destX_(destX), destY0_(destY0), rowStep_(rowStep),
          truecolor_(s.bytesPerPixel == 4) {
        if (f.indexed)
            for (size_t i = 0; i < 256; ++i) lut_[i] = colors_.Map(f.colors[i]);
    }
    void SetCount(int n) { count_ = n; }

    void IndexedRow(int row, const uint8_t* indices) override {
        uint8_t* d = Target(row);
        if (truecolor_) {
            for (int i = 0; i < count_; ++i) std::memcpy(d + size_t(i) * 4, &lut_[indices[i]], 4);
        } else {
            for (int i = 0; i < count_; ++i) d[i] = uint8_t(lut_[indices[i]]);
        }
    }
    void DirectRow(int row, const uint32_t* rgb) override {
        uint8_t* d = Target(row);
        if (truecolor_) {
            std::memcpy(d, rgb, size_t(count_) * 4);
            return;
        }
        if (colors_.Halftone()) {
            if (!diffusion_) {
                std::vector<gdi::DiffusionEntry> entries;
                for (const gdi::DibColorMap::Entry& e : colors_.Entries())
                    entries.push_back(gdi::DiffusionEntry{e.r, e.g, e.b, e.pixel});
                diffusion_ = std::make_unique<gdi::ErrorDiffusion>(entries, count_);
            }
            // Alternate rows run right to left, by their place on the target.
            diffusion_->Row(rgb, d, (RowY(row) & 1) != 0);
            return;
        }
        for (int i = 0; i < count_; ++i) {
            if (rgb[i] != lastRgb_) {
                lastRgb_ = rgb[i];
                lastValue_ = uint8_t(colors_.MapCached(rgb[i]));
            }
            d[i] = lastValue_;
        }
    }

private:
    int RowY(int row) const { return int(destY0_ + int64_t(rowStep_) * row); }
    uint8_t* Target(int row) {
        return surface_.Row(RowY(row)) + size_t(destX_) * size_t(surface_.bytesPerPixel);
    }

    gdi::DibColorMap& colors_;
    Surface& surface_;
    int destX_;
    int64_t destY0_;
    int rowStep_;
    bool truecolor_;
    int count_ = 0;
    std::array<uint32_t, 256> lut_{};
    uint32_t lastRgb_ = 0xFFFFFFFF;
    uint8_t lastValue_ = 0;
    std::unique_ptr<gdi::ErrorDiffusion> diffusion_;  // HALFTONE mode, made at the first direct row
};

// Gathers the colours of every pixel of a DIB.
class HistogramSink : public dib::RowSink {
public:
    explicit HistogramSink(const dib::Format& f) : format_(f), row_(size_t(f.width)) {}
    void IndexedRow(int, const uint8_t* indices) override {
        for (size_t i = 0; i < row_.size(); ++i) row_[i] = format_.colors[indices[i]];
        histogram.Add(row_.data(), int(row_.size()));
    }
    void DirectRow(int, const uint32_t* rgb) override { histogram.Add(rgb, int(row_.size())); }

    gdi::ColorHistogram histogram;

private:
    const dib::Format& format_;
    std::vector<uint32_t> row_;
};

}  // namespace

}  // namespace lv::platform

using namespace lv::platform;
using namespace lv::platform::gdi;

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    DcObject* dc = GetDc(hdc);
    if (!dc || !header) return nullptr;
    size_t headerReadable = Readable(header);
    if (headerReadable != kUnknown && headerReadable < sizeof(BITMAPINFOHEADER)) return nullptr;
    int64_t width = header->biWidth;
    int64_t height = header->biHeight < 0 ? -int64_t(header->biHeight) : int64_t(header->biHeight);
    auto bitmap = std::make_unique<BitmapObject>();
    if (!AllocateSurface(&bitmap->surface, width, height)) return nullptr;
    if (init & CBM_INIT) {
        DibSource src;
        if (!OpenDib(info, bits, usage, 0, int64_t(1) << 31, &src)) return nullptr;
        const dib::Format& f = src.format;
        Surface& s = bitmap->surface;
        // Rows line up at the bottom: the DIB's bottom row is the bitmap's bottom row.
        int rows = std::min(s.height, f.height);
        int cols = std::min(s.width, f.width);
        // Stored row k is bottom-up row k (bottom-up DIB) or f.height - 1 - k (top-down);
        // bottom-up row j is bitmap row s.height - 1 - j.
        int64_t y0 = f.topDown ? int64_t(s.height) - f.height : int64_t(s.height) - 1;
        int step = f.topDown ? 1 : -1;
        DibColorMap colors(*dc);
        SurfaceSink sink(f, colors, s, 0, y0, step);
        sink.SetCount(cols);
        int first = f.topDown ? f.height - rows : 0;
        int last = f.topDown ? f.height : rows;
        if (dib::DecodeRows(f, src.bits, src.size, src.rows, first, last, 0, cols, sink) != dib::Status::Ok)
            return nullptr;
    }
    return AddBitmap(std::move(bitmap));
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, int width, int height, int xSrc, int ySrc,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage) {
    DcObject* dc = GetDc(hdc);
    if (!dc) return 0;
    Surface* surface = TargetSurface(*dc);
    if (!surface) return 0;
    DibSource src;
    if (!OpenDib(info, bits, usage, startScan, scanLines, &src)) return 0;
    const dib::Format& f = src.format;
    // Encoded streams always cover the whole image from its first row.
    const int64_t start = dib::IsRle(f) ? 0 : int64_t(startScan);
    const int bandRows = src.rows;
    if (width <= 0 || height <= 0 || bandRows <= 0) return bandRows;

    const Rect d = ToDevice(*dc, xDest, yDest, int64_t(xDest) + width, int64_t(yDest) + height);
    // Each part of the destination that the clip lets through is drawn in turn.
    DibColorMap colors(*dc);
    bool ok = true;
    ForEachClipped(*dc, d, [&](const Rect& c) {
        if (!ok) return;
        // Columns: destination x shows source column xSrc + (x - d.left).
        int64_t xa = std::max<int64_t>(c.left, int64_t(d.left) - xSrc);
        int64_t xb = std::min<int64_t>(c.right, int64_t(d.left) - xSrc + f.width);
        if (xa >= xb) return;
        // Rows: destination row d.top + rel shows stored row k, where the source
        // row is counted from the bottom (bottom-up DIB) or the top (top-down).
        //   bottom-up: k = ySrc + height - 1 - rel - start
        //   top-down:  k = ySrc + rel - start
        const int64_t base = f.topDown ? int64_t(ySrc) - start : int64_t(ySrc) + height - 1 - start;
        const int step = f.topDown ? 1 : -1;  // k changes by step per destination row
        int64_t relLo = int64_t(c.top) - d.top, relHi = int64_t(c.bottom) - d.top;  // [relLo, relHi)
        // Keep the rows whose k lies in [0, bandRows).
        int64_t kA = base + step * relLo, kB = base + step * (relHi - 1);
        int64_t kMin = std::max<int64_t>(std::min(kA, kB), 0), kMax = std::min<int64_t>(std::max(kA, kB), bandRows - 1);
        if (kMin > kMax) return;

        // Destination row of stored row k: d.top + rel with rel = (k - base) * step.
        int64_t y0 = int64_t(d.top) - base * step;
        SurfaceSink sink(f, colors, *surface, int(xa), y0, step);
        int count = int(xb - xa);
        sink.SetCount(count);
        int x0 = int(xSrc + (xa - d.left));
        if (dib::DecodeRows(f, src.bits, src.size, src.rows, int(kMin), int(kMax + 1), x0, count, sink) !=
            dib::Status::Ok)
            ok = false;
        if (DrawsOnScreen(*dc)) {
            int64_t yA = y0 + step * kMin, yB = y0 + step * kMax;
            P().display.MarkDirty(Rect{int(xa), int(std::min(yA, yB)), int(xb), int(std::max(yA, yB)) + 1});
        }
    });
    return ok ? bandRows : 0;
}

HPALETTE CreateDIBHalftonePalette(const BITMAPINFO* info, const void* bits, UINT usage) {
    DibSource src;
    if (!OpenDib(info, bits, usage, 0, int64_t(1) << 31, &src)) return nullptr;
    const dib::Format& f = src.format;
    HistogramSink sink(f);
    if (dib::DecodeRows(f, src.bits, src.size, src.rows, 0, f.height, 0, f.width, sink) != dib::Status::Ok)
        return nullptr;
    std::vector<uint32_t> colors = sink.histogram.Reduce(kHalftoneColors);
    if (colors.empty()) return nullptr;
    auto pal = std::make_unique<PaletteObject>();
    for (uint32_t c : colors) pal->entries.push_back(PALETTEENTRY{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0});
    return MakeHandle<HPALETTE>(P().palettes.Add(std::move(pal)));
}

int SetStretchBltMode(HDC hdc, int mode) {
    DcObject* dc = GetDc(hdc);
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    int previous = dc->stretchMode;
    dc->stretchMode = mode;
    return previous;
}

int GetStretchBltMode(HDC hdc) {
    const DcObject* dc = GetDc(hdc);
    return dc ? dc->stretchMode : 0;
}
