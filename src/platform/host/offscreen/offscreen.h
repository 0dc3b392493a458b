// The offscreen backend's records, for tests in the same process.
#pragma once

#include <cstdint>
#include <vector>

namespace lv::host {

// One tone: its frequency and the tick counts at which it started and stopped
// (stop equals start while it still sounds).
struct ToneRecord {
    unsigned hz = 0;
    uint32_t startTick = 0;
    uint32_t stopTick = 0;
    bool stopped = false;
};

// The last tones (up to 64) the running offscreen backend has sounded, in order;
// older ones are not kept, so a long run's memory stays flat.
std::vector<ToneRecord> OffscreenToneLog();
// Whether the running offscreen backend has the input grabbed.
bool OffscreenInputGrabbed();

}  // namespace lv::host
