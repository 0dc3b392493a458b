// Recording the presented screen as an animated GIF (`--record`, LUMIVAR_RECORD).
//
// Frames are taken at a fixed rate from what the backend presents. Every GIF
// frame carries its own 256-colour table, copied from the emulated display's
// palette, so palette animation is recorded exactly. Each frame is written as
// the one rectangle whose colours changed since the last frame: what was drawn,
// and after a palette change the pixels whose entries took new colours (the
// frame's changed area holds them); the rest keeps its recorded colours.
// The LZW encoding runs on a thread of its own, at most a few frames behind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/host.h"

namespace lv::host {

class Recorder {
public:
    virtual ~Recorder() = default;
    // True when a frame taken ms after the start of the run would be recorded.
    virtual bool Due(uint64_t ms) const = 0;
    // Hands over a presented frame, taken ms after the start; its dirty
    // rectangles are remembered until a frame is due, which is then encoded.
    virtual void Take(const Frame& frame, uint64_t ms) = 0;
    // Waits until every frame taken so far is encoded; frames are encoded on a
    // thread of the recorder's own, so Take costs the saver only the copying.
    virtual void Drain() = 0;
    // Writes the last frame, shown until ms, and closes the file; false with a
    // reason when the file could not be written. Safe to call more than once.
    virtual bool Finish(uint64_t ms, std::string* error) = 0;
    // Ends the progress bar's line, so that a message starts on a line of its own.
    virtual void EndProgressLine() = 0;
};

// A write that fails (a full disk, a file size limit) stops the recording at
// its last whole frame, with one line on standard error; the run goes on, and
// Finish closes the file as a valid GIF of the frames written.

// Opens path for a recording at fps frames per second (1 to 50). progressMs,
// when not 0, is the expected length of the run: a progress bar is drawn on
// standard error when it is a terminal. Null with a reason when the file
// cannot be created.
std::unique_ptr<Recorder> CreateGifRecorder(const std::string& path, int fps, uint64_t progressMs,
                                            std::string* error);

// True once a recording of this process could not be written to its end.
bool RecordingFailed();
// The exit code of a run that ended with code: a run that ended normally
// while its recording failed ends with kExitRecordingFailed.
constexpr int kExitRecordingFailed = 5;
int ExitCodeAfterRecording(int code);

}  // namespace lv::host
