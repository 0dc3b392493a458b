#include "host/convert.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace lv::host {

namespace {

#if defined(__x86_64__)
// 64 pixels a turn with AVX-512 byte permutes: each byte of the 32-bit colours
// (blue, green, red, top) is looked up in a 256-byte table held in four
// registers, two permutes of 128 entries and a blend on the index's top bit;
// the four bytes are then interleaved into pixels. The interleaving works
// within 128-bit lanes, so the indices are first reordered so that the pixels
// come out in order. Returns the pixels of each row done (a multiple of 64).
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int ConvertIndexedVbmi(const uint8_t* src, size_t srcPitch,
                                                                               const uint32_t* lut, uint32_t* dst,
                                                                               size_t dstPitch, int width,
                                                                               int height) {
    const int done = width & ~63;
    if (done == 0) return 0;
    alignas(64) uint8_t planes[4][256];
    for (int i = 0; i < 256; ++i)
        for (int b = 0; b < 4; ++b) planes[b][i] = uint8_t(lut[i] >> (8 * b));
    __m512i table[4][4];
    for (int b = 0; b < 4; ++b)
        for (int q = 0; q < 4; ++q) table[b][q] = _mm512_load_si512(planes[b] + 64 * q);
    // Input byte 16l + 4k + i is pixel 16k + 4l + i: after the in-lane interleaving,
    // register k, lane l holds pixels 16k + 4l to 16k + 4l + 3.
    alignas(64) uint8_t order[64];
    for (int l = 0; l < 4; ++l)
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 4; ++i) order[16 * l + 4 * k + i] = uint8_t(16 * k + 4 * l + i);
    const __m512i reorder = _mm512_load_si512(order);
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src + size_t(y) * srcPitch;
        uint32_t* d = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + size_t(y) * dstPitch);
        for (int x = 0; x < done; x += 64) {
            // The zero-masked form: the plain one starts from an undefined
            // register, which GCC 12 warns of as maybe uninitialised.
            const __m512i idx = _mm512_maskz_permutexvar_epi8(~__mmask64(0), reorder, _mm512_loadu_si512(s + x));
            const __mmask64 high = _mm512_movepi8_mask(idx);
            __m512i plane[4];
            for (int b = 0; b < 4; ++b)
                plane[b] = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(table[b][0], idx, table[b][1]),
                                                  _mm512_permutex2var_epi8(table[b][2], idx, table[b][3]));
            const __m512i bgLow = _mm512_unpacklo_epi8(plane[0], plane[1]);
            const __m512i bgHigh = _mm512_unpackhi_epi8(plane[0], plane[1]);
            const __m512i raLow = _mm512_unpacklo_epi8(plane[2], plane[3]);
            const __m512i raHigh = _mm512_unpackhi_epi8(plane[2], plane[3]);
            _mm512_storeu_si512(d + x, _mm512_unpacklo_epi16(bgLow, raLow));
            _mm512_storeu_si512(d + x + 16, _mm512_unpackhi_epi16(bgLow, raLow));
            _mm512_storeu_si512(d + x + 32, _mm512_unpacklo_epi16(bgHigh, raHigh));
            _mm512_storeu_si512(d + x + 48, _mm512_unpackhi_epi16(bgHigh, raHigh));
        }
    }
    return done;
}

bool HaveVbmi() {
    static const bool have = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    return have;
}
#endif

}  // namespace

void ConvertIndexed(const uint8_t* src, size_t srcPitch, const uint32_t* lut, uint32_t* dst, size_t dstPitch,
                    int width, int height) {
#if defined(__x86_64__)
    // Wide rows on a processor with AVX-512 byte permutes: the bulk of each row
    // there, the rest of it below.
    if (width >= 64 && HaveVbmi()) {
        const int done = ConvertIndexedVbmi(src, srcPitch, lut, dst, dstPitch, width, height);
        src += done;
        dst += done;
        width -= done;
        if (width == 0) return;
    }
#endif
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src;
        uint32_t* d = dst;
        int x = 0;
        // Eight pixels per turn from one 64-bit load: fewer loads, no dependency chain.
        for (; x + 8 <= width; x += 8, s += 8, d += 8) {
            uint64_t v;
            std::memcpy(&v, s, 8);
            d[0] = lut[v & 0xFF];
            d[1] = lut[(v >> 8) & 0xFF];
            d[2] = lut[(v >> 16) & 0xFF];
            d[3] = lut[(v >> 24) & 0xFF];
            d[4] = lut[(v >> 32) & 0xFF];
            d[5] = lut[(v >> 40) & 0xFF];
            d[6] = lut[(v >> 48) & 0xFF];
            d[7] = lut[v >> 56];
        }
        for (; x < width; ++x) *d++ = lut[*s++];
        src += srcPitch;
        dst = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + dstPitch);
    }
}

void CopyPixels32(const uint8_t* src, size_t srcPitch, uint32_t* dst, size_t dstPitch, int width, int height,
                  uint32_t orMask) {
    for (int y = 0; y < height; ++y) {
        if (orMask == 0) {
            std::memcpy(dst, src, size_t(width) * 4);
        } else {
            const uint8_t* s = src;
            for (int x = 0; x < width; ++x, s += 4) {
                uint32_t v;
                std::memcpy(&v, s, 4);
                dst[x] = v | orMask;
            }
        }
        src += srcPitch;
        dst = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + dstPitch);
    }
}

Rect ClipToFrame(const Frame& frame, const Rect& r) {
    Rect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, frame.width), std::min(r.bottom, frame.height)};
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

static void FillLut(const Frame& frame, uint32_t orMask, uint32_t* lut) {
    for (int i = 0; i < 256; ++i) lut[i] = (frame.palette[i] & 0xFFFFFF) | orMask;
}

void ConvertFrameRect(const Frame& frame, const Rect& r, uint8_t* dst, size_t dstPitch, uint32_t orMask) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    ConvertFrameRectTo(frame, r, dst + size_t(r.top) * dstPitch + size_t(r.left) * 4, dstPitch, orMask);
}

void ConvertFrameRectTo(const Frame& frame, const Rect& r, uint8_t* dst, size_t dstPitch, uint32_t orMask) {
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    if (frame.indexed) {
        uint32_t lut[256];
        FillLut(frame, orMask, lut);
        ConvertIndexed(frame.pixels + size_t(r.top) * frame.pitch + size_t(r.left), frame.pitch, lut,
                       reinterpret_cast<uint32_t*>(dst), dstPitch, w, h);
    } else {
        CopyPixels32(frame.pixels + size_t(r.top) * frame.pitch + size_t(r.left) * 4, frame.pitch,
                     reinterpret_cast<uint32_t*>(dst), dstPitch, w, h, orMask);
    }
}

Viewport FitAspect(int srcWidth, int srcHeight, int dstWidth, int dstHeight) {
    Viewport v;
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return v;
    // Compare the aspect ratios without rounding: src is wider than dst when sw*dh > dw*sh.
    if (int64_t(srcWidth) * dstHeight > int64_t(dstWidth) * srcHeight) {
        v.width = dstWidth;
        v.height = int(int64_t(srcHeight) * dstWidth / srcWidth);
    } else {
        v.height = dstHeight;
        v.width = int(int64_t(srcWidth) * dstHeight / srcHeight);
    }
    v.x = (dstWidth - v.width) / 2;
    v.y = (dstHeight - v.height) / 2;
    return v;
}

void NearestScaler::Configure(int srcWidth, int srcHeight, const Viewport& viewport) {
    srcWidth_ = srcWidth;
    srcHeight_ = srcHeight;
    view_ = viewport;
    // Destination pixel d samples source pixel floor(d * src / dst).
    colSource_.resize(size_t(std::max(viewport.width, 0)));
    for (int d = 0; d < viewport.width; ++d) colSource_[size_t(d)] = int(int64_t(d) * srcWidth / viewport.width);
    rowSource_.resize(size_t(std::max(viewport.height, 0)));
    for (int d = 0; d < viewport.height; ++d) rowSource_[size_t(d)] = int(int64_t(d) * srcHeight / viewport.height);
}

// The first destination pixel whose source is at or beyond s: ceil(s * dst / src).
static int FirstCovering(int s, int dst, int src) { return int((int64_t(s) * dst + src - 1) / src); }

Rect NearestScaler::MapRect(const Rect& r) const {
    if (srcWidth_ <= 0 || srcHeight_ <= 0) return Rect{};
    return Rect{view_.x + FirstCovering(r.left, view_.width, srcWidth_),
                view_.y + FirstCovering(r.top, view_.height, srcHeight_),
                view_.x + FirstCovering(r.right, view_.width, srcWidth_),
                view_.y + FirstCovering(r.bottom, view_.height, srcHeight_)};
}

void NearestScaler::MapPoint(int dx, int dy, int* sx, int* sy) const {
    int vx = std::clamp(dx - view_.x, 0, std::max(view_.width - 1, 0));
    int vy = std::clamp(dy - view_.y, 0, std::max(view_.height - 1, 0));
    *sx = view_.width > 0 ? colSource_[size_t(vx)] : 0;
    *sy = view_.height > 0 ? rowSource_[size_t(vy)] : 0;
}

Rect NearestScaler::ScaleRect(const Frame& frame, const Rect& r, uint8_t* dst, size_t dstPitch,
                              uint32_t orMask) const {
    Rect out = MapRect(r);
    if (out.right <= out.left || out.bottom <= out.top) return Rect{};
    ScaleInto(frame, out, dst + size_t(out.top) * dstPitch + size_t(out.left) * 4, dstPitch, orMask);
    return out;
}

void NearestScaler::ScaleInto(const Frame& frame, const Rect& out, uint8_t* dst, size_t dstPitch,
                              uint32_t orMask) const {
    int w = out.right - out.left;
    if (w <= 0 || out.bottom <= out.top) return;
    uint32_t lut[256];
    if (frame.indexed) FillLut(frame, orMask, lut);
    const int* cols = colSource_.data() + (out.left - view_.x);
    const uint8_t* previousSource = nullptr;
    const uint8_t* previousRow = nullptr;
    for (int y = out.top; y < out.bottom; ++y) {
        uint8_t* row = dst + size_t(y - out.top) * dstPitch;
        const uint8_t* srcRow = frame.pixels + size_t(rowSource_[size_t(y - view_.y)]) * frame.pitch;
        if (srcRow == previousSource) {
            // A source row repeated downwards: copy the row just made.
            std::memcpy(row, previousRow, size_t(w) * 4);
        } else {
            uint32_t* d = reinterpret_cast<uint32_t*>(row);
            if (frame.indexed) {
                for (int x = 0; x < w; ++x) d[x] = lut[srcRow[cols[x]]];
            } else {
                for (int x = 0; x < w; ++x) {
                    uint32_t v;
                    std::memcpy(&v, srcRow + size_t(cols[x]) * 4, 4);
                    d[x] = v | orMask;
                }
            }
        }
        previousSource = srcRow;
        previousRow = row;
    }
}

}  // namespace lv::host
