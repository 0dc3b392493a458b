// The SDL backend's timing: idle steps held to a steady average rate, frames at most at the refresh rate.
#include <gtest/gtest.h>

#include "host/sdl/schedule.h"

namespace {

using lv::host::sdl::FrameSchedule;
using lv::host::sdl::StepSchedule;

constexpr int64_t kMs = 1'000'000;

TEST(HostPace, StepsAreDueOnAnExactGridWhateverTheCallerIsLate) {
    StepSchedule steps(3);  // a period of 333.33 ms that no whole number of nanoseconds expresses
    int64_t t = 5'000 * kMs;
    EXPECT_EQ(steps.Next(t), t);  // the first step runs at once
    // The caller comes back a little late each time; the grid does not drift.
    for (int k = 1; k <= 30; ++k) {
        int64_t due = steps.Next(t + (k - 1) * 1'000'000'000LL / 3 + 7 * kMs);
        EXPECT_EQ(due, t + k * 1'000'000'000LL / 3) << k;
    }
}

TEST(HostPace, UnthrottledNeverWaits) {
    StepSchedule steps(0);
    for (int64_t t : {0LL, 1LL, 1LL, 50LL}) EXPECT_EQ(steps.Next(t), t);
}

TEST(HostPace, FallingFarBehindStartsAFreshRunInsteadOfRushing) {
    StepSchedule steps(500);
    EXPECT_EQ(steps.Next(0), 0);
    EXPECT_EQ(steps.Next(0), 2 * kMs);
    // A long stop (a modal dialog): the next step runs now, and the ones after keep the pace from there.
    int64_t later = 10'000 * kMs;
    EXPECT_EQ(steps.Next(later), later);
    EXPECT_EQ(steps.Next(later), later + 2 * kMs);
    // Slightly behind is made up: the step is due at once, and the grid stays.
    EXPECT_EQ(steps.Next(later + 5 * kMs), later + 5 * kMs);
    EXPECT_EQ(steps.Next(later + 5 * kMs), later + 6 * kMs);
}

TEST(HostPace, FramesComeAtMostOncePerRefreshPeriod) {
    FrameSchedule frames(50);  // 20 ms
    int due = 0;
    // Asked every millisecond for one second: fifty frames, not a thousand.
    for (int64_t t = 0; t < 1000 * kMs; t += kMs) due += frames.Due(t) ? 1 : 0;
    EXPECT_EQ(due, 50);
    // A long pause yields one frame, not a burst of missed ones.
    EXPECT_TRUE(frames.Due(5000 * kMs));
    EXPECT_FALSE(frames.Due(5001 * kMs));
    EXPECT_TRUE(frames.Due(5020 * kMs));
}

}  // namespace
