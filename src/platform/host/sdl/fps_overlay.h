// The -fps overlay: the frame rate and the load, drawn in the bottom-left corner
// of the host's frame, in host pixels after the emulated screen has been
// converted, so that the emulated screen (snapshots, recordings) never holds it.
// Nothing here knows SDL: the drawing takes any 32-bit host frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host.h"

namespace lv::host {

// What the overlay shows; negative until a first second has been measured.
struct FpsFigures {
    double framesPerSecond = -1;
    double loadPercent = -1;  // the process's CPU time over the time that passed
};

// Counts presented frames and the process's CPU time, and gives new figures
// once a second.
class FpsMeter {
public:
    // Counts a frame presented at nowNs (monotonic) with the process's CPU time
    // cpuNs so far; true when the figures changed.
    bool CountFrame(int64_t nowNs, int64_t cpuNs);
    const FpsFigures& Figures() const { return figures_; }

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

// Draws the figures into their box of a 32-bit host frame of width x height
// (pixels points at pixel (0, 0), pitch in bytes): white text on black, with
// orMask set in every pixel written. Returns the box.
Rect DrawFpsOverlay(const FpsFigures& figures, uint8_t* pixels, size_t pitch, int width, int height,
                    uint32_t orMask = 0);

}  // namespace lv::host
