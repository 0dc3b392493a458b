// The offscreen backend: no display. A virtual clock makes runs repeatable, a
// script supplies input at given times, and the screen can be written out as
// PNG pictures. It serves automation and previews as much as tests.
//
// The virtual clock counts microseconds. It moves on by one step for every
// idle step (1/LUMIVAR_STEP_RATE s; 2 ms at the default rate of 500, and at
// rate 0) and by 1 microsecond at every reading of the tick count, so that a
// program waiting on the tick count sees time pass.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>

#include "host/host.h"
#include "host/offscreen/offscreen.h"
#include "host/offscreen/png_writer.h"
#include "host/offscreen/script.h"
#include "host/record.h"

namespace lv::host {

namespace {

class OffscreenBackend;
OffscreenBackend* g_running = nullptr;

class OffscreenBackend final : public Backend {
public:
    explicit OffscreenBackend(const Settings& s) : settings_(s) {
        screen_.width = s.width;
        screen_.height = s.height;
        screen_.truecolor = s.truecolor;
        const int rate = s.stepRate > 0 ? s.stepRate : 500;
        stepMicros_ = 1000000u / unsigned(rate);
        if (stepMicros_ == 0) stepMicros_ = 1;
        startMicros_ = uint64_t(s.startTicks) * 1000u;
        now_ = startMicros_;
    }

    ~OffscreenBackend() override {
        if (g_running == this) g_running = nullptr;
    }

    bool Open(std::string* error) override {
        if (!settings_.script.empty()) {
            std::ifstream f(settings_.script, std::ios::binary);
            if (!f) {
                *error = "LUMIVAR_SCRIPT: cannot read " + settings_.script;
                return false;
            }
            std::ostringstream text;
            text << f.rdbuf();
            std::string why;
            if (!ParseScript(text.str(), screen_.width, screen_.height, &script_, &why)) {
                *error = "LUMIVAR_SCRIPT " + settings_.script + ", " + why;
                return false;
            }
        }
        if (!settings_.record.empty()) {
            // The bar runs to the script's last event, or to the time limit.
            uint64_t length = script_.empty() ? settings_.timeLimitMs : script_.back().ms;
            recorder_ = CreateGifRecorder(settings_.record, settings_.recordFps, length, error);
            if (!recorder_) return false;
        }
        g_running = this;
        return true;
    }

    ScreenMode Screen() const override { return screen_; }
    void AttachFrameSource(const FrameSource* source) override { frames_ = source; }

    void Close() override {
        if (closed_) return;
        closed_ = true;
        StopTone();
        if (!settings_.snapshot.empty()) TakeSnapshot(settings_.snapshot, 0);
        if (!settings_.toneLog.empty()) WriteToneLog();
        std::string why;
        if (recorder_ && !recorder_->Finish(MillisSinceStart(), &why))
            std::fprintf(stderr, "lumivar: --record: %s\n", why.c_str());
    }

    uint32_t Ticks() override {
        now_ += 1;
        CheckTimeLimit();
        return uint32_t(now_ / 1000u);
    }

    // Without LUMIVAR_TIME the run is still repeatable: the calendar stands at 0.
    int64_t CalendarSeconds() override { return settings_.timeSet ? settings_.calendarTime : 0; }

    bool PollEvent(InputEvent* event) override {
        for (;;) {
            if (!pending_.empty()) {
                *event = pending_.front();
                pending_.pop_front();
                return true;
            }
            if (next_ >= script_.size() || MillisSinceStart() < script_[next_].ms) return false;
            const ScriptEvent& e = script_[next_++];
            if (e.snapshot)
                TakeSnapshot(e.path, e.line);
            else
                pending_.assign(e.input.begin(), e.input.end());
        }
    }

    void Pace() override {
        now_ += stepMicros_;
        CheckTimeLimit();
    }

    void WaitForInput() override {
        // Nothing happens between scripted events: jump to the next one.
        if (next_ < script_.size()) {
            uint64_t at = startMicros_ + uint64_t(script_[next_].ms) * 1000u;
            now_ = at > now_ ? at : now_ + 1;
        } else {
            now_ += stepMicros_;
        }
        CheckTimeLimit();
    }

    void WaitUntil(uint32_t deadlineTicks) override {
        // The clock jumps to the deadline, or to the next scripted event if that comes first.
        const int32_t left = int32_t(deadlineTicks - CurrentTick());
        uint64_t at = left > 0 ? (now_ / 1000u + uint64_t(left)) * 1000u : now_ + 1;
        if (pending_.empty() && next_ < script_.size()) {
            const uint64_t event = startMicros_ + uint64_t(script_[next_].ms) * 1000u;
            if (event < at) at = event;
        }
        if (!pending_.empty()) at = now_ + 1;
        now_ = at > now_ ? at : now_ + 1;
        CheckTimeLimit();
    }

    // Frames are presented only to be recorded, on the virtual clock.
    bool FrameDue() override { return recorder_ && recorder_->Due(MillisSinceStart()); }
    void Present(const Frame& frame) override {
        if (recorder_) recorder_->Take(frame, MillisSinceStart());
    }
    void SetCursor(CursorShape, bool) override {}
    void GrabInput(bool grab) override { grabbed_ = grab; }
    bool Embedded() const override { return false; }

    void StartTone(unsigned hz) override {
        StopTone();
        tones_.push_back(ToneRecord{hz, CurrentTick(), CurrentTick(), false});
    }

    void StopTone() override {
        if (!tones_.empty() && !tones_.back().stopped) {
            tones_.back().stopTick = CurrentTick();
            tones_.back().stopped = true;
        }
    }

    const std::vector<ToneRecord>& Tones() const { return tones_; }
    bool Grabbed() const { return grabbed_; }

private:
    uint32_t CurrentTick() const { return uint32_t(now_ / 1000u); }
    uint64_t MillisSinceStart() const { return (now_ - startMicros_) / 1000u; }

    void CheckTimeLimit() {
        if (MillisSinceStart() < settings_.timeLimitMs) return;
        std::fprintf(stderr,
                     "lumivar: the offscreen run reached its limit of %u s of virtual time without ending "
                     "(LUMIVAR_TIME_LIMIT); stopping\n",
                     settings_.timeLimitMs / 1000u);
        Close();
        std::fflush(nullptr);
        std::_Exit(3);
    }

    void TakeSnapshot(const std::string& path, int line) {
        if (!frames_) return;
        std::string why;
        if (!WritePng(frames_->CurrentFrame(), path, &why)) {
            if (line)
                std::fprintf(stderr, "lumivar: LUMIVAR_SCRIPT line %d: %s\n", line, why.c_str());
            else
                std::fprintf(stderr, "lumivar: LUMIVAR_SNAPSHOT: %s\n", why.c_str());
        }
    }

    void WriteToneLog() {
        std::FILE* f = std::fopen(settings_.toneLog.c_str(), "w");
        if (!f) {
            std::fprintf(stderr, "lumivar: LUMIVAR_TONES: cannot write %s\n", settings_.toneLog.c_str());
            return;
        }
        std::fprintf(f, "# hz start-tick stop-tick\n");
        for (const ToneRecord& t : tones_) std::fprintf(f, "%u %u %u\n", t.hz, t.startTick, t.stopTick);
        std::fclose(f);
    }

    Settings settings_;
    ScreenMode screen_;
    const FrameSource* frames_ = nullptr;
    uint64_t now_ = 0;
    uint64_t startMicros_ = 0;
    unsigned stepMicros_ = 2000;
    std::vector<ScriptEvent> script_;
    size_t next_ = 0;
    std::deque<InputEvent> pending_;
    std::vector<ToneRecord> tones_;
    bool grabbed_ = false;
    bool closed_ = false;
    std::unique_ptr<Recorder> recorder_;
};

}  // namespace

std::unique_ptr<Backend> CreateOffscreenBackend(const Settings& settings) {
    return std::make_unique<OffscreenBackend>(settings);
}

std::vector<ToneRecord> OffscreenToneLog() { return g_running ? g_running->Tones() : std::vector<ToneRecord>{}; }

bool OffscreenInputGrabbed() { return g_running && g_running->Grabbed(); }

}  // namespace lv::host
