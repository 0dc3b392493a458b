#include "host/sdl/schedule.h"

#include <time.h>

namespace lv::host::sdl {

void StepSchedule::SetRate(int rate) {
    rate_ = rate > 0 ? rate : 0;
    started_ = false;
}

int64_t StepSchedule::Next(int64_t now) {
    if (rate_ == 0) return now;
    if (started_) {
        ++count_;
        int64_t due = start_ + count_ * 1'000'000'000 / rate_;
        if (now - due <= kMaxLagNs) return due > now ? due : now;
    }
    // First step, or too far behind: this step is step 0 of a new run.
    started_ = true;
    start_ = now;
    count_ = 0;
    return now;
}

bool FrameSchedule::Due(int64_t now) {
    if (started_ && now < next_) return false;
    next_ = started_ ? next_ + period_ : now + period_;
    if (next_ <= now) next_ = now + period_;  // missed frames are not made up
    started_ = true;
    return true;
}

int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void SleepUntil(int64_t deadlineNs) {
    timespec ts{};
    ts.tv_sec = time_t(deadlineNs / 1'000'000'000);
    ts.tv_nsec = long(deadlineNs % 1'000'000'000);
    // EINTR ends the sleep: the caller looks for the quit request next.
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
}

}  // namespace lv::host::sdl
