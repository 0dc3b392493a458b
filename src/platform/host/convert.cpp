#include "host/convert.h"

#include <algorithm>
#include <cstring>

namespace lv::host {

void ConvertIndexed(const uint8_t* src, size_t srcPitch, const uint32_t* lut, uint32_t* dst, size_t dstPitch,
                    int width, int height) {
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
