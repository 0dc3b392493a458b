// The host backend interface: everything the platform needs from the machine it
// runs on. A backend owns a display surface to present, delivers input, keeps
// time, shows the cursor and sounds the tone. The platform never includes a
// host library's headers; only the backends under this folder do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lv::host {

// A rectangle in screen pixels, right and bottom exclusive.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// One image of the emulated screen, as the platform holds it.
struct Frame {
    int width = 0;
    int height = 0;
    bool indexed = true;             // 8-bit palette indices; else 32-bit 0x00RRGGBB
    const uint8_t* pixels = nullptr; // top row first
    size_t pitch = 0;                // bytes from one row to the next
    const uint32_t* palette = nullptr;  // 256 colours 0x00RRGGBB when indexed
    // What changed since the last presented frame, as rectangles that do not
    // overlap: what was drawn, and after a palette change the pixels whose
    // entries took new colours (in whole tiles of the screen).
    const Rect* dirty = nullptr;
    size_t dirtyCount = 0;
    bool full = true;                // everything is new (the first frame, a snapshot)
};

// Lets a backend look at the current screen whenever it needs to (snapshots).
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The screen as it stands now, with no dirty list (full is true).
    virtual Frame CurrentFrame() const = 0;
    // The screen as the windows paint it afresh now, from the bottom up, with
    // no dirty list; the screen itself is left as it was. *unpainted counts
    // the pixels that no window painted. Valid until the next call.
    virtual Frame RepaintedFrame(long* unpainted) const = 0;
};

enum class MouseButton : uint8_t { Left, Right, Middle };

struct InputEvent {
    enum class Type : uint8_t {
        MouseMove,    // x, y: new cursor position in screen pixels
        ButtonDown,   // button, at x, y; clicks: 1 for a single click, 2 for the second of a double click ...
        ButtonUp,     // button, at x, y
        KeyDown,      // vk, ch (what the key types by itself, see KeyCharacter; 0 if nothing), modifiers
        KeyUp,        // vk, modifiers
        Char,         // ch: a character typed, Windows-1252 (printable characters arrive only this way)
        FocusLost,    // the program's window lost the input focus
        FocusGained,  // it got the focus back
        Close,        // the user closed the program's host window (its close button)
        Quit,         // the host asks the program to end now (a signal)
    };
    Type type = Type::MouseMove;
    int x = 0, y = 0;
    MouseButton button = MouseButton::Left;
    uint8_t clicks = 1;
    uint16_t vk = 0;
    uint8_t ch = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

enum class CursorShape : uint8_t {
    Arrow,
    IBeam,     // text
    Wait,      // hourglass
    SizeNWSE,  // size from the top-left or bottom-right corner
    SizeNESW,  // size from the top-right or bottom-left corner
    SizeWE,    // size from the left or right edge
    SizeNS,    // size from the top or bottom edge
    SizeAll,   // move
};

// The screen the program gets and how it runs on it.
struct ScreenMode {
    int width = 640;
    int height = 480;
    bool truecolor = false;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Opens the display and input; false with a one-line reason in error when it cannot.
    virtual bool Open(std::string* error) = 0;
    // The emulated screen's size and colour mode; valid after Open.
    virtual ScreenMode Screen() const = 0;
    // Lets the backend read the screen; called once after Open, before any other call.
    virtual void AttachFrameSource(const FrameSource* source) = 0;
    // The pointer's position in screen pixels at start-up (the centre of the screen if unknown).
    virtual void CursorPosition(int* x, int* y) {
        *x = Screen().width / 2;
        *y = Screen().height / 2;
    }
    // Restores the host screen, cursor and sound; safe to call more than once.
    virtual void Close() = 0;

    // Milliseconds from a monotonic clock, unsigned 32-bit and wrapping; may move on at every call.
    virtual uint32_t Ticks() = 0;
    // The calendar time in seconds since 1970.
    virtual int64_t CalendarSeconds() = 0;

    // Takes the next pending input event; false when there is none.
    virtual bool PollEvent(InputEvent* event) = 0;
    // Called when the message queue is empty before an idle step: holds idle steps to the pace.
    virtual void Pace() = 0;
    // Called when a blocking loop has nothing to do: returns once input may have arrived.
    virtual void WaitForInput() = 0;
    // Like WaitForInput, but returns no later than when Ticks() reaches deadlineTicks
    // (compared as wrapping ticks: a deadline up to 2^31 ms ahead; one already passed returns at once).
    virtual void WaitUntil(uint32_t deadlineTicks) = 0;

    // True when a frame should be handed to Present now; changed says whether the screen changed since the last one.
    virtual bool FrameDue(bool changed) = 0;
    // Shows the frame; only its dirty rectangles (or all of it when full) need converting.
    virtual void Present(const Frame& frame) = 0;

    // Shows the cursor in a shape, or hides it.
    virtual void SetCursor(CursorShape shape, bool visible) = 0;
    // Confines keyboard and mouse to the program (true) or lets them go (false).
    virtual void GrabInput(bool grab) = 0;
    // True when the program runs inside another program's window (screen saver daemon).
    virtual bool Embedded() const = 0;

    // Starts a square tone of hz; a tone already sounding is replaced.
    virtual void StartTone(unsigned hz) = 0;
    // Stops the tone; harmless when none sounds.
    virtual void StopTone() = 0;
};

// Settings common to the backends, read from the LUMIVAR_ environment variables.
struct Settings {
    std::string backend = "sdl";         // LUMIVAR_BACKEND: sdl | offscreen
    bool screenSet = false;              // LUMIVAR_SCREEN given
    int width = 640, height = 480;       // LUMIVAR_SCREEN=WxH
    bool truecolor = false;              // LUMIVAR_COLORS=256|truecolor
    int stepRate = 500;                  // LUMIVAR_STEP_RATE: idle steps per second, 0 unthrottled
    bool configure = false;              // the command line asks for configure mode
    // Offscreen backend
    bool ticksSet = false;
    uint32_t startTicks = 0;             // LUMIVAR_TICKS
    bool timeSet = false;
    int64_t calendarTime = 0;            // LUMIVAR_TIME
    std::string script;                  // LUMIVAR_SCRIPT
    std::string snapshot;                // LUMIVAR_SNAPSHOT
    std::string toneLog;                 // LUMIVAR_TONES
    uint32_t timeLimitMs = 300000;       // LUMIVAR_TIME_LIMIT in seconds of virtual time
    // Recording
    std::string record;                  // --record, LUMIVAR_RECORD: an animated GIF of the run
    int recordFps = 10;                  // --record-fps, LUMIVAR_RECORD_FPS: 1 to 50
    std::string fontFile;                // LUMIVAR_FONT: pins the text face; empty: fontconfig's sans-serif
    // A profile value given for this run only, read instead of the file's and never written.
    struct ProfileOverride {
        std::string file, section, key, value;
    };
    std::vector<ProfileOverride> profileOverrides;
    // A drive letter ('A' to 'Y') mapped to a host folder for this run, besides LUMIVAR_DRIVE_.
    char extraDrive = 0;
    std::string extraDriveFolder;
    // Embedding in a screen saver daemon's window
    bool embedded = false;
    unsigned long windowId = 0;          // -window-id ID, XSCREENSAVER_WINDOW; 0 with -root: the root window
    // How the host shows the emulated screen (sdl backend)
    int scale = 0;                       // LUMIVAR_SCALE: host pixels per screen pixel; 0 is auto
    bool windowed = false;               // -window: run mode in an ordinary, resizable window
    std::string display;                 // -display DPY: the X display; empty: DISPLAY's, or Wayland's
    bool showFps = false;                // -fps: frame rate and load in a corner of the host's frame
};

// The offscreen backend: no display, a virtual clock, scripted input, PNG snapshots.
std::unique_ptr<Backend> CreateOffscreenBackend(const Settings& settings);
// The SDL backend: a real screen, keyboard, mouse and sound.
std::unique_ptr<Backend> CreateSdlBackend(const Settings& settings);

}  // namespace lv::host
