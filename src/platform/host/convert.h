// Turning the emulated screen into 32-bit host pixels: 8-bit palette indices
// through the hardware palette, or 32-bit pixels copied, optionally scaled up
// with nearest-neighbour sampling. No host library is involved, so tests and
// benchmarks use the same routines as the backends.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/host.h"

namespace lv::host {

// Converts a block of 8-bit indices to 32-bit pixels through a 256-entry table.
// src and dst point at the block's top-left pixel; pitches are in bytes.
void ConvertIndexed(const uint8_t* src, size_t srcPitch, const uint32_t* lut, uint32_t* dst, size_t dstPitch,
                    int width, int height);

// Copies a block of 32-bit pixels, setting the bits of orMask in each (an opaque alpha).
void CopyPixels32(const uint8_t* src, size_t srcPitch, uint32_t* dst, size_t dstPitch, int width, int height,
                  uint32_t orMask);

// Clips r to the frame; the result may be empty.
Rect ClipToFrame(const Frame& frame, const Rect& r);

// Converts rectangle r (already clipped) of the frame into a 32-bit destination of the
// frame's size; dst points at the destination's pixel (0, 0). orMask is set in every pixel.
void ConvertFrameRect(const Frame& frame, const Rect& r, uint8_t* dst, size_t dstPitch, uint32_t orMask = 0);
// The same into a destination of r's own size: dst points at the pixel that r's top-left goes to.
void ConvertFrameRectTo(const Frame& frame, const Rect& r, uint8_t* dst, size_t dstPitch, uint32_t orMask = 0);

// Calls fn(strip) for bands of rows of r, top to bottom, each holding at most
// maxBytes of 32-bit pixels (at least one row); a row wider than that is cut
// into pieces side by side. Staging buffers smaller than the screen are
// filled this way.
template <class Fn>
void ForEachStrip(const Rect& r, size_t maxBytes, Fn fn) {
    const int w = r.right - r.left;
    if (w <= 0 || r.bottom <= r.top) return;
    const int pieceWidth = int(std::min<size_t>(size_t(w), std::max<size_t>(maxBytes / 4, 1)));
    const int rows = int(std::max<size_t>(maxBytes / (size_t(pieceWidth) * 4), 1));
    for (int y = r.top; y < r.bottom; y += rows)
        for (int x = r.left; x < r.right; x += pieceWidth)
            fn(Rect{x, y, std::min(x + pieceWidth, r.right), std::min(y + rows, r.bottom)});
}

// Where a source image goes in a destination when scaled to fill it at its own aspect ratio.
struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
};
Viewport FitAspect(int srcWidth, int srcHeight, int dstWidth, int dstHeight);

// Nearest-neighbour scaling of a frame into a viewport of a 32-bit destination.
class NearestScaler {
public:
    // Prepares the sampling tables for a source size and a viewport.
    void Configure(int srcWidth, int srcHeight, const Viewport& viewport);
    const Viewport& View() const { return view_; }
    // True when the viewport is the source's own size (no scaling needed).
    bool Identity() const { return view_.width == srcWidth_ && view_.height == srcHeight_; }
    // The destination rectangle that source rectangle r covers, in destination pixels.
    Rect MapRect(const Rect& r) const;
    // The source pixel under a destination point, clamped to the source.
    void MapPoint(int dx, int dy, int* sx, int* sy) const;
    // Converts source rectangle r (clipped) into the destination; returns what it wrote.
    Rect ScaleRect(const Frame& frame, const Rect& r, uint8_t* dst, size_t dstPitch, uint32_t orMask = 0) const;
    // Fills destination rectangle out (inside the viewport) from the frame into a buffer
    // of out's own size: dst points at the pixel that out's top-left goes to.
    void ScaleInto(const Frame& frame, const Rect& out, uint8_t* dst, size_t dstPitch, uint32_t orMask = 0) const;

private:
    int srcWidth_ = 0, srcHeight_ = 0;
    Viewport view_;
    std::vector<int> colSource_;  // per viewport column: its source column
    std::vector<int> rowSource_;  // per viewport row: its source row
};

}  // namespace lv::host
