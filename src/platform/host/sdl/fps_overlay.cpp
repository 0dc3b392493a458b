/*
 * Measures frame rate and process CPU load over periods of at least a second and paints the two
 * figures as text in a box at the bottom left of a 32-bit frame. FpsMeter turns counted frames and
 * CPU readings into figures, which the drawing code formats and rasterises glyph by glyph. The box
 * depends only on the frame's size and the font, not on the figures, so asking for the box and
 * drawing into it agree. FpsPicture draws the same box into a buffer of its own and reports
 * whether the result differs from its last one.
 */
#include "host/sdl/fps_overlay.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "font/font.h"

namespace lv::host {

namespace {

namespace font = lv::platform::font;

// The widest figures the box is sized for, so that it never has to shrink and
// uncover stale pixels; larger figures are shown at these limits.
constexpr double kMaxFps = 9999.9, kMaxLoad = 999.9;
constexpr const char* kWidestLines[] = {"Load: 888.8%", "FPS: 8888.8"};

// The text's size in pixels for a frame of this height: readable on a small
// window, and growing with large screens as the saver's own pixels do.
int EmPixels(int height) { return std::clamp(height / 50, 12, 72); }

int TextWidth(const char* text, int em) {
    int width = 0;
    for (const char* c = text; *c; ++c) width += font::GlyphAt(em, static_cast<uint8_t>(*c)).advance;
    return width;
}

struct Layout {
    int em = 12, padding = 3, lineHeight = 12, ascent = 10;
    Rect box;  // unclipped
};

// For a height of 1080 em is 21, so padding is 5 and margin 10, and the box ends at row 1070.
Layout LayOut(int height) {
    Layout l;
    l.em = EmPixels(height);
    const font::Metrics& m = font::MetricsAt(l.em);
    l.ascent = m.ascent > 0 ? m.ascent : l.em;
    l.lineHeight = m.height > 0 ? m.height : l.em;
    l.padding = std::max(2, l.em / 4);
    int textWidth = 0;
    for (const char* line : kWidestLines) textWidth = std::max(textWidth, TextWidth(line, l.em));
    if (textWidth == 0) textWidth = l.em * 6;  // no face: an empty box of about the same size
    const int margin = l.em / 2;
    const int boxWidth = textWidth + 2 * l.padding;
    const int boxHeight = 2 * l.lineHeight + 2 * l.padding;
    l.box = Rect{margin, height - margin - boxHeight, margin + boxWidth, height - margin};
    return l;
}

// A rectangle empty in either direction becomes a default Rect, so DrawFpsOverlay can test the
// width alone.
Rect Clip(const Rect& r, int width, int height) {
    Rect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
    if (c.right <= c.left || c.bottom <= c.top) return Rect{};
    return c;
}

}  // namespace

// The first call only sets the starting point and drops frames counted before it.
bool FpsMeter::Update(int64_t nowNs, int64_t cpuNs) {
    if (!started_) {
        started_ = true;
        startNs_ = nowNs;
        startCpuNs_ = cpuNs;
        frames_ = 0;
        return false;
    }
    const int64_t elapsed = nowNs - startNs_;
    if (elapsed < kPeriodNs) return false;
    // Divides by the time that really passed, as calls may come late: 30 frames in 1.25 s give 24.
    figures_.framesPerSecond = std::min(kMaxFps, double(frames_) * 1e9 / double(elapsed));
    // Several busy threads can exceed 100: 1.5 s of CPU time in 1 s gives 150. The lower bound
    // catches a reading of 0 from a failed ProcessCpuNs.
    figures_.loadPercent = std::clamp(double(cpuNs - startCpuNs_) * 100.0 / double(elapsed), 0.0, kMaxLoad);
    startNs_ = nowNs;
    startCpuNs_ = cpuNs;
    frames_ = 0;
    return true;
}

int64_t ProcessCpuNs() {
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0;
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

Rect FpsOverlayBox(int width, int height) { return Clip(LayOut(height).box, width, height); }

Rect DrawFpsOverlay(const FpsFigures& figures, uint8_t* pixels, size_t pitch, int width, int height,
                    uint32_t orMask, int originX, int originY) {
    const Layout l = LayOut(height);
    const Rect box = Clip(l.box, width, height);
    if (box.right <= box.left || !pixels) return box;
    const uint32_t black = orMask, white = 0x00FFFFFFu | orMask;
    for (int y = box.top; y < box.bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + size_t(y - originY) * pitch);
        std::fill(row + (box.left - originX), row + (box.right - originX), black);
    }
    char lines[2][32];
    if (figures.framesPerSecond < 0) {
        std::snprintf(lines[0], sizeof lines[0], "Load: -");
        std::snprintf(lines[1], sizeof lines[1], "FPS: -");
    } else {
        std::snprintf(lines[0], sizeof lines[0], "Load: %.1f%%", std::min(figures.loadPercent, kMaxLoad));
        std::snprintf(lines[1], sizeof lines[1], "FPS: %.1f", std::min(figures.framesPerSecond, kMaxFps));
    }
    for (int i = 0; i < 2; ++i) {
        int penX = l.box.left + l.padding;
        // Text is placed from the unclipped box, so a small frame cuts it off instead of shifting
        // it.
        const int baseline = l.box.top + l.padding + i * l.lineHeight + l.ascent;
        for (const char* c = lines[i]; *c; ++c) {
            const font::Glyph& g = font::GlyphAt(l.em, static_cast<uint8_t>(*c));
            for (int gy = 0; gy < g.height; ++gy) {
                const int y = baseline - g.top + gy;
                if (y < box.top || y >= box.bottom) continue;
                auto* row = reinterpret_cast<uint32_t*>(pixels + size_t(y - originY) * pitch);
                for (int gx = 0; gx < g.width; ++gx) {
                    const int x = penX + g.left + gx;
                    if (x < box.left || x >= box.right) continue;
                    // Any nonzero mask value becomes full white; nothing is blended.
                    if (g.mask[size_t(gy) * size_t(g.width) + size_t(gx)]) row[x - originX] = white;
                }
            }
            penX += g.advance;
        }
    }
    return box;
}

bool FpsPicture::Draw(const FpsFigures& figures, int width, int height) {
    const Rect box = FpsOverlayBox(width, height);
    const bool resized = width != width_ || height != height_;
    width_ = width;
    height_ = height;
    box_ = box;
    const size_t w = size_t(std::max(box.right - box.left, 0)), h = size_t(std::max(box.bottom - box.top, 0));
    // Must precede the assign, which overwrites pixels_. The two buffers trade places, so fetch
    // Pixels() again after each Draw.
    previous_.swap(pixels_);
    pixels_.assign(w * h, 0);
    if (w > 0 && h > 0)
        DrawFpsOverlay(figures, reinterpret_cast<uint8_t*>(pixels_.data()), w * 4, width, height, 0, box.left,
                       box.top);
    // Equal pixels are not enough: from height 1000 to 1010 em stays 20, yet the box moves down 10
    // rows.
    return resized || pixels_ != previous_;
}

}  // namespace lv::host
