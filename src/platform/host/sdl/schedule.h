// Timing schedules of the SDL backend, on nanoseconds of a monotonic clock so
// they can be checked without a clock: the pace of idle steps and the frame rate.
#pragma once

#include <cstdint>

namespace lv::host::sdl {

// Holds steps to a rate: step k of a run is due at start + k / rate, so the average
// rate is exact however each sleep rounds. A run that falls far behind (a modal
// dialog, a stopped process) starts afresh instead of rushing to catch up.
class StepSchedule {
public:
    // steps per second; 0 means unthrottled.
    explicit StepSchedule(int rate = 0) { SetRate(rate); }
    void SetRate(int rate);
    // Called before a step at time now: when the step is due (now or later).
    int64_t Next(int64_t now);

    static constexpr int64_t kMaxLagNs = 100'000'000;  // behind by more than this: start afresh

private:
    int rate_ = 0;
    bool started_ = false;
    int64_t start_ = 0;
    int64_t count_ = 0;
};

// Frames at most at a refresh rate: due when a frame period has passed since the last one.
class FrameSchedule {
public:
    explicit FrameSchedule(int hz = 60) { SetRate(hz); }
    void SetRate(int hz) { period_ = 1'000'000'000 / (hz > 0 ? hz : 60); }
    // True, and the frame counted, when a frame is due at time now.
    bool Due(int64_t now);

private:
    int64_t period_ = 0;
    int64_t next_ = 0;
    bool started_ = false;
};

// Nanoseconds on the monotonic clock.
int64_t MonotonicNs();
// Sleeps until a time on the monotonic clock; returns early when a signal arrives.
void SleepUntil(int64_t deadlineNs);

}  // namespace lv::host::sdl
