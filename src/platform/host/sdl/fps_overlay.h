// The -fps overlay: the frame rate and the load, drawn in the bottom-left corner
// of the host's frame, in host pixels over the emulated screen as it is
// presented, so that the emulated screen (snapshots, recordings) never holds it.
// Nothing here knows SDL: the drawing takes any 32-bit host frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/host.h"

namespace lv::host {

// What the overlay shows; negative until a first second has been measured.
struct FpsFigures {
    double framesPerSecond = -1;
    double loadPercent = -1;  // the process's CPU time over the time that passed
};

// Counts the frames in which the scene changed and the process's CPU time, and
// gives new figures once a second, also when no frame came in it.
class FpsMeter {
public:
    // Counts a presented frame that showed a change of the scene.
    void CountFrame() { ++frames_; }
    // True when the second under way has ended at nowNs, so that Update has figures to give.
    bool Due(int64_t nowNs) const { return started_ && nowNs - startNs_ >= kPeriodNs; }
    // Starts the first second, or ends the one under way when it is over: the
    // figures are then its frames and load, and a new second begins. True when
    // figures were taken.
    bool Update(int64_t nowNs, int64_t cpuNs);
    const FpsFigures& Figures() const { return figures_; }

    static constexpr int64_t kPeriodNs = 1'000'000'000;

private:
    bool started_ = false;
    int64_t startNs_ = 0, startCpuNs_ = 0;
    int64_t frames_ = 0;
    FpsFigures figures_;
};

// The CPU time this process has used, in nanoseconds.
int64_t ProcessCpuNs();

// The rectangle the overlay takes in a host frame of width x height: a box in
// the bottom-left corner, sized to the frame's height, clipped to the frame.
Rect FpsOverlayBox(int width, int height);

// Draws the figures into their box of a 32-bit host frame of width x height:
// white text on black, with orMask set in every pixel written. pixels points
// at pixel (originX, originY) of the frame, pitch in bytes; only the box is
// written, so a buffer that holds just the box may be given with the box's
// corner as origin. Returns the box.
Rect DrawFpsOverlay(const FpsFigures& figures, uint8_t* pixels, size_t pitch, int width, int height,
                    uint32_t orMask = 0, int originX = 0, int originY = 0);

// The overlay as a picture of its own, to be put over the host's frame as it
// is presented: the box it takes and its pixels (0x00RRGGBB, row by row).
class FpsPicture {
public:
    // Draws the figures for a host frame of width x height; true when the
    // picture is not what it was (new text, or a new size).
    bool Draw(const FpsFigures& figures, int width, int height);
    const Rect& Box() const { return box_; }
    const uint32_t* Pixels() const { return pixels_.data(); }

private:
    Rect box_;
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_, previous_;
};

}  // namespace lv::host
