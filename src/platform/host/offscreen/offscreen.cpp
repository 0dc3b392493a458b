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

#include "host/host.h"
#include "host/host_files.h"
#include "host/printable.h"
#include "host/quit_signals.h"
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
            std::string text, why;
            if (!ReadRegularFile(settings_.script, &text, &why)) {
                *error = "LUMIVAR_SCRIPT: " + why;
                return false;
            }
            if (!ParseScript(text, screen_.width, screen_.height, &script_, &why)) {
                *error = "LUMIVAR_SCRIPT " + Printable(settings_.script) + ", " + why;
                return false;
            }
        }
        // Tones go to the file as they end; none are kept in memory.
        if (!settings_.toneLog.empty()) {
            std::string why;
            toneFile_ = OpenOutputFile(settings_.toneLog, &why);
            if (!toneFile_) {
                *error = "LUMIVAR_TONES: " + why;
                return false;
            }
            std::fprintf(toneFile_, "# hz start-tick stop-tick\n");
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
        if (toneFile_) {
            if (std::fclose(toneFile_) != 0) {
                EndProgressLine();
                std::fprintf(stderr, "lumivar: LUMIVAR_TONES: cannot write %s\n", Printable(settings_.toneLog).c_str());
            }
            toneFile_ = nullptr;
        }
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
        if (TakeQuitSignal()) {
            *event = InputEvent{};
            event->type = InputEvent::Type::Quit;
            return true;
        }
        for (;;) {
            if (Pending()) {
                // A burst at a time: the program sees the first keys of a long text before the last arrive.
                if (burst_ >= kBurst) return false;
                ++burst_;
                *event = script_[current_].input[position_++];
                // Input counts against the time limit, so a run that only takes input still ends.
                inputMicros_ += kInputCostMicros;
                CheckTimeLimit();
                return true;
            }
            if (next_ >= script_.size() || MillisSinceStart() < script_[next_].ms) return false;
            const ScriptEvent& e = script_[next_];
            current_ = next_++;
            position_ = 0;
            if (e.snapshot) TakeSnapshot(e.path, e.line, e.repainted);
        }
    }

    void Pace() override {
        burst_ = 0;
        now_ += stepMicros_;
        CheckTimeLimit();
    }

    void WaitForInput() override {
        // Nothing happens between scripted events: jump to the next one.
        burst_ = 0;
        if (Pending()) {
            now_ += 1;
        } else if (next_ < script_.size()) {
            uint64_t at = startMicros_ + uint64_t(script_[next_].ms) * 1000u;
            now_ = at > now_ ? at : now_ + 1;
        } else {
            now_ += stepMicros_;
        }
        CheckTimeLimit();
    }

    void WaitUntil(uint32_t deadlineTicks) override {
        // The clock jumps to the deadline, or to the next scripted event if that comes first.
        burst_ = 0;
        const int32_t left = int32_t(deadlineTicks - CurrentTick());
        uint64_t at = left > 0 ? (now_ / 1000u + uint64_t(left)) * 1000u : now_ + 1;
        if (!Pending() && next_ < script_.size()) {
            const uint64_t event = startMicros_ + uint64_t(script_[next_].ms) * 1000u;
            if (event < at) at = event;
        }
        if (Pending()) at = now_ + 1;
        now_ = at > now_ ? at : now_ + 1;
        CheckTimeLimit();
    }

    // Frames are presented only to be recorded, on the virtual clock: at every point of the
    // recording's grid, changed or not, so that each frame is taken at its own time.
    bool FrameDue(bool) override { return recorder_ && recorder_->Due(MillisSinceStart()); }
    void Present(const Frame& frame) override {
        if (recorder_) recorder_->Take(frame, MillisSinceStart());
    }
    void SetCursor(CursorShape, bool) override {}
    void GrabInput(bool grab) override { grabbed_ = grab; }
    bool Embedded() const override { return false; }

    void StartTone(unsigned hz) override {
        StopTone();
        if (recent_.size() == kRecentTones) recent_.pop_front();
        recent_.push_back(ToneRecord{hz, CurrentTick(), CurrentTick(), false});
        sounding_ = true;
    }

    void StopTone() override {
        if (!sounding_) return;
        sounding_ = false;
        ToneRecord& t = recent_.back();
        t.stopTick = CurrentTick();
        t.stopped = true;
        if (toneFile_) std::fprintf(toneFile_, "%u %u %u\n", t.hz, t.startTick, t.stopTick);
    }

    std::vector<ToneRecord> Tones() const { return std::vector<ToneRecord>(recent_.begin(), recent_.end()); }

    bool Grabbed() const { return grabbed_; }

private:
    bool Pending() const { return current_ < script_.size() && position_ < script_[current_].input.size(); }
    uint32_t CurrentTick() const { return uint32_t(now_ / 1000u); }
    uint64_t MillisSinceStart() const { return (now_ - startMicros_) / 1000u; }

    // A message starts on a line of its own, not after the recording's progress bar.
    void EndProgressLine() {
        if (recorder_) recorder_->EndProgressLine();
    }

    void CheckTimeLimit() {
        if ((now_ - startMicros_ + inputMicros_) / 1000u < settings_.timeLimitMs) return;
        EndProgressLine();
        std::fprintf(stderr,
                     "lumivar: the offscreen run reached its limit of %u s of virtual time without ending "
                     "(LUMIVAR_TIME_LIMIT); stopping\n",
                     settings_.timeLimitMs / 1000u);
        if (recorder_ && script_.empty())
            std::fprintf(stderr, "lumivar: --record: the recording is kept, closed at the time limit; to record a set "
                                 "length, give a LUMIVAR_SCRIPT whose last event ends the run (such as "
                                 "'10000 key Escape'), or use lumivar-scene preview\n");
        Close();
        std::fflush(nullptr);
        std::_Exit(3);
    }

    void TakeSnapshot(const std::string& path, int line, bool repainted = false) {
        if (!frames_) return;
        std::string why;
        long unpainted = 0;
        const Frame frame = repainted ? frames_->RepaintedFrame(&unpainted) : frames_->CurrentFrame();
        if (unpainted) {
            EndProgressLine();
            std::fprintf(stderr, "lumivar: LUMIVAR_SCRIPT line %d: %ld pixels painted by no window\n", line, unpainted);
        }
        if (!WritePng(frame, path, &why)) {
            EndProgressLine();
            if (line)
                std::fprintf(stderr, "lumivar: LUMIVAR_SCRIPT line %d: %s\n", line, why.c_str());
            else
                std::fprintf(stderr, "lumivar: LUMIVAR_SNAPSHOT: %s\n", why.c_str());
        }
    }

    Settings settings_;
    ScreenMode screen_;
    const FrameSource* frames_ = nullptr;
    uint64_t now_ = 0;
    uint64_t startMicros_ = 0;
    unsigned stepMicros_ = 2000;
    std::vector<ScriptEvent> script_;
    size_t next_ = 0;
    size_t current_ = SIZE_MAX;  // the script event whose input is being delivered
    size_t position_ = 0;    // its next input event
    unsigned burst_ = 0;     // input events delivered since the program last went idle
    static constexpr unsigned kBurst = 256;
    static constexpr uint64_t kInputCostMicros = 1000;  // what each input event counts against the limit
    uint64_t inputMicros_ = 0;
    std::FILE* toneFile_ = nullptr;
    bool sounding_ = false;
    static constexpr size_t kRecentTones = 64;
    std::deque<ToneRecord> recent_;  // the last tones, for tests in the same process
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
