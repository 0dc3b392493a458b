// The SDL backend: the emulated screen in a host window (full-screen in run mode,
// an ordinary window in configure mode, or a screen saver daemon's window),
// keyboard and mouse, time, cursor and the tone.
#include <SDL.h>

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <utility>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/convert.h"
#include "host/host.h"
#include "host/record.h"
#include "host/keys.h"
#include "host/quit_signals.h"
#include "host/sdl/fps_overlay.h"
#include "host/sdl/present.h"
#include "host/sdl/schedule.h"
#include "host/sdl/screen_scale.h"
#include "host/sdl/sdl_keys.h"
#include "host/sdl/sdl_tone.h"
#include "host/sdl/wayland_watch.h"
#include "host/sdl/x11_display.h"
#include "host/sdl/x11_root.h"
#include "host/sdl/x11_watch.h"
#include "host/sdl/x11_window.h"

namespace lv::host {

namespace {

using sdl::MonotonicNs;

constexpr int kDefaultRefreshHz = 60;
constexpr int kWaitSliceMs = 10;  // WaitForInput's longest wait: presentation and signals go on
// Idle steps run in bursts: when the program is ahead of its pace it sleeps
// this much longer, and the steps that fall due meanwhile run back to back.
// One wake-up a frame instead of one a step keeps the CPU use low, and nothing
// between two frames is ever seen.
constexpr int64_t kBurstNs = 1'000'000'000 / kDefaultRefreshHz;
// The host's event queue is looked at no more often than this, except after a sleep.
constexpr int64_t kPumpIntervalNs = 2'000'000;

class SdlBackend final : public Backend {
public:
    explicit SdlBackend(const Settings& settings) : settings_(settings), steps_(settings.stepRate) {}
    ~SdlBackend() override { Close(); }

    bool Open(std::string* error) override;
    ScreenMode Screen() const override { return screen_; }
    void AttachFrameSource(const FrameSource* source) override { source_ = source; }
    void CursorPosition(int* x, int* y) override;
    void Close() override;

    uint32_t Ticks() override { return uint32_t(SDL_GetTicks64() + tickOffset_); }
    int64_t CalendarSeconds() override { return int64_t(time(nullptr)); }

    bool PollEvent(InputEvent* event) override;
    void Pace() override;
    void WaitForInput() override;
    void WaitUntil(uint32_t deadlineTicks) override;

    // At most one frame a refresh, and none while nothing changed and neither the window,
    // the recording (which takes frames at the points of its grid) nor the -fps overlay
    // (new figures once a second) needs one.
    bool FrameDue(bool changed) override {
        const bool wanted = changed || redrawAll_ || surfaceLost_ ||
                            (recorder_ && recorder_->Due(SDL_GetTicks64() - recordStart_)) ||
                            (settings_.showFps && fpsMeter_.Due(MonotonicNs()));
        return wanted && frames_.Due(MonotonicNs());
    }
    void Present(const Frame& frame) override;

    void SetCursor(CursorShape shape, bool visible) override;
    void GrabInput(bool grab) override;
    bool Embedded() const override { return foreign_; }

    void StartTone(unsigned hz) override { tone_.Start(hz); }
    void StopTone() override { tone_.Stop(); }

private:
    bool StartVideo(std::string* error);
    bool MakeWindow(std::string* error);
    bool AttachPresenter(std::string* error);
    bool Translate(const SDL_Event& e, InputEvent* event);
    void QueueText(const char* utf8);
    void MapPoint(int wx, int wy, int* x, int* y) const;
    const sdl::Overlay* FpsOverlay(const Frame& frame, bool all);

    Settings settings_;
    bool sdlStarted_ = false;
    SDL_Window* window_ = nullptr;
    bool foreign_ = false;           // drawing into another program's window
    int originX_ = 0, originY_ = 0;  // the window's place on the desktop
    int wholeFactor_ = 0;            // run mode and a daemon's window: host pixels per screen pixel
    ScreenMode screen_;
    const FrameSource* source_ = nullptr;

    // Presentation: straight into the X11 window, or through SDL's window surface.
    std::unique_ptr<sdl::Presenter> presenter_;
    NearestScaler scaler_;
    bool surfaceLost_ = false;       // the window was resized: make the presenter again
    bool redrawAll_ = true;          // convert and show everything at the next Present
    std::unique_ptr<Recorder> recorder_;  // --record: takes every presented frame
    uint64_t recordStart_ = 0;
    FpsMeter fpsMeter_;              // -fps: the figures of the overlay
    FpsPicture fpsPicture_;          // -fps: the overlay as last drawn
    sdl::Overlay fpsOverlay_;        // -fps: what the presenter is given to keep on top

    sdl::FrameSchedule frames_;
    sdl::StepSchedule steps_;
    int64_t lastPumpNs_ = 0;
    sdl::Tone tone_;
    bool x11_ = false;               // on an X display: its loss ends the program
    bool grabbed_ = false;           // keyboard and mouse kept to the program (protected run mode)
    sdl::X11WindowWatch watch_;      // a daemon's window, watched for its destruction

    std::array<SDL_Cursor*, 8> cursors_{};  // by CursorShape
    std::deque<InputEvent> pending_;         // characters of a text event not yet taken
    int lastX_ = -1, lastY_ = -1;    // last pointer position reported, in screen pixels
    uint64_t tickOffset_ = 0;
};

bool SdlBackend::Open(std::string* error) {
    // The desktop's own screen saver logic is left alone; signals are ours to handle.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
    // Closing the window is the program's to handle (a dialog's Cancel), not a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (!StartVideo(error)) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    // On X11 frames go straight into the window (sdl/x11_present.cpp); where they cannot,
    // the window surface goes to the server with shared memory, and only the rectangles
    // that changed are sent; a texture framebuffer would send all.
    if (name == "x11") {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        sdl::InstallX11FailureHandlers();
        x11_ = true;
    }

    if (!MakeWindow(error) || !AttachPresenter(error)) {
        Close();
        return false;
    }

    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window_);
    int hz = (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) ? mode.refresh_rate : 0;
    frames_.SetRate(hz > 0 ? hz : kDefaultRefreshHz);

    if (settings_.ticksSet) tickOffset_ = uint64_t(settings_.startTicks) - SDL_GetTicks64();
    // Characters come as text, so that every keyboard layout types what its keys say.
    SDL_StartTextInput();
    CursorPosition(&lastX_, &lastY_);
    if (!foreign_) SDL_RaiseWindow(window_);
    if (!settings_.record.empty()) {
        recorder_ = CreateGifRecorder(settings_.record, settings_.recordFps, 0, error);
        if (!recorder_) return false;
        recordStart_ = SDL_GetTicks64();
    }
    return true;
}

bool SdlBackend::StartVideo(std::string* error) {
    // -display names the X display for everything that opens one: SDL, and the
    // connections that find the root window and watch a daemon's window.
    if (!settings_.display.empty()) setenv("DISPLAY", settings_.display.c_str(), 1);
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const char* x = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    // Without a display named, SDL would probe further drivers and print their
    // complaints; say plainly what is missing instead.
    if (!asked && !(x && *x) && !(wayland && *wayland)) {
        *error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    // An X display named by -display, or alone, is used by name, and looked at
    // first, so that its failure is reported as it is: which display, and why.
    const bool xByName = !asked && (!settings_.display.empty() || !(wayland && *wayland));
    sdl::X11DisplayProbe probe;  // held until SDL has its own connection
    if (xByName) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (!probe.Open("", error)) return false;
    }
    // SDL's X11 start-up prepares for typed text whether or not any comes: it opens an
    // X input method, which in the user's locale first parses that locale's compose
    // table (5,700 lines for UTF-8 locales, about half the instructions from exec to the
    // first frame), and connects to the session bus for IBus, which without a session
    // bus address makes libdbus fork and search the PATH for dbus-launch. In a daemon's
    // window every key and character belongs to the daemon: there the input method is
    // opened in the C locale (SDL restores the program's own locale after opening it)
    // and no bus is looked for. Elsewhere the saver never launches a session bus that
    // is not there already.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    auto setForInit = [&saved](const char* name, const char* value) {
        const char* old = SDL_getenv(name);
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        SDL_setenv(name, value, 1);
    };
    constexpr const char* kNoBus = "unix:path=/dev/null";
    if (settings_.embedded) {
        setForInit("LC_ALL", "C");
        setForInit("DBUS_SESSION_BUS_ADDRESS", kNoBus);
    } else if (!SDL_getenv("DBUS_SESSION_BUS_ADDRESS")) {
        setForInit("DBUS_SESSION_BUS_ADDRESS", kNoBus);
    }
    // SDL keeps the X error handler it finds and puts it back at its end: it must
    // be ours, not Xlib's default, which calls exit() (see Close).
    sdl::InstallX11FailureHandlers();
    const int started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    for (const auto& [name, value] : saved) {
        if (value) SDL_setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    if (started != 0) {
        if (xByName)
            *error = "cannot use the X display '" + sdl::EffectiveDisplayName("") + "': SDL: " + SDL_GetError();
        else if (asked)
            *error = std::string("cannot start SDL's video driver '") + asked + "': " + SDL_GetError();
        else
            *error = std::string("cannot open the Wayland display '") + wayland + "' or an X display: SDL: " +
                     SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
    // With no display SDL falls back to drivers that show nothing; those count only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if ((name == "offscreen" || name == "dummy") && !(asked && name == asked)) {
        *error = "no X11, Wayland or console display could be reached";
        Close();
        return false;
    }
    return true;
}

bool SdlBackend::MakeWindow(std::string* error) {
    Uint32 flags = 0;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = 640, h = 480;
    // The emulated screen of a host area: LUMIVAR_SCREEN's size, scaled to fill
    // it, else the area divided by a whole factor.
    auto divide = [this](int areaWidth, int areaHeight) {
        if (settings_.screenSet) {
            screen_.width = settings_.width;
            screen_.height = settings_.height;
            return;
        }
        const sdl::ScaledScreen s = sdl::DivideHostArea(areaWidth, areaHeight, settings_.scale);
        screen_.width = s.width;
        screen_.height = s.height;
        wholeFactor_ = s.factor;
    };
    if (settings_.embedded) {
        if (!x11_) {
            *error = std::string("-root and -window-id need an X display, but SDL runs on ") +
                     SDL_GetCurrentVideoDriver();
            return false;
        }
        const std::string display = "the X display '" + sdl::EffectiveDisplayName("") + "'";
        unsigned long id = settings_.windowId;
        if (id == 0 && (id = sdl::RootWindowId(error)) == 0) return false;
        if (!watch_.Start(id, error)) {
            *error += " on " + display;
            return false;
        }
        window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(uintptr_t(id)));
        if (!window_) {
            char hex[32];
            std::snprintf(hex, sizeof hex, "0x%lx", id);
            *error = std::string("cannot draw into window ") + hex + " on " + display + ": " + SDL_GetError();
            return false;
        }
        foreign_ = true;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_GetWindowPosition(window_, &originX_, &originY_);
        divide(w, h);
    } else if (settings_.configure || settings_.windowed) {
        // Configure mode and -window: an ordinary window holding the emulated
        // screen (640x480 unless LUMIVAR_SCREEN says otherwise), multiplied by
        // a whole factor: LUMIVAR_SCALE, or on auto the factor run mode would
        // use on this display, as far as the window fits on it.
        if (settings_.screenSet) w = settings_.width, h = settings_.height;
        screen_.width = w;
        screen_.height = h;
        SDL_Rect bounds{0, 0, w, h}, usable{0, 0, w, h};
        SDL_GetDisplayBounds(0, &bounds);
        SDL_GetDisplayUsableBounds(0, &usable);
        const int factor = sdl::WindowScale(w, h, settings_.scale, bounds.h, usable.w, usable.h);
        // -window can be resized: the screen is then scaled to fill it, at its own aspect.
        const Uint32 resizable = settings_.windowed && !settings_.configure ? SDL_WINDOW_RESIZABLE : 0;
        window_ = SDL_CreateWindow("Lumivar", x, y, w * factor, h * factor, SDL_WINDOW_SHOWN | resizable);
    } else {
        // Run mode: one borderless window over the bounding box of every display.
        SDL_Rect all{};
        int count = SDL_GetNumVideoDisplays();
        for (int i = 0; i < count; ++i) {
            SDL_Rect b{};
            if (SDL_GetDisplayBounds(i, &b) != 0) continue;
            if (all.w == 0) all = b;
            else SDL_UnionRect(&all, &b, &all);
        }
        if (all.w <= 0 || all.h <= 0) {
            *error = std::string("cannot find the size of the screen: ") + SDL_GetError();
            return false;
        }
        x = originX_ = all.x;
        y = originY_ = all.y;
        w = all.w;
        h = all.h;
        flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_SHOWN;
        // A single display: let the window manager treat the window as full-screen. On X11
        // it is asked directly: SDL would wait 100 ms for a window manager that may not be there.
        if (count == 1 && !x11_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        divide(w, h);
        window_ = SDL_CreateWindow("Lumivar", x, y, w, h, flags);
        if (window_ && count == 1 && x11_) sdl::AskForFullScreen(window_);
    }
    screen_.truecolor = settings_.truecolor;
    if (!window_) {
        *error = std::string("cannot create a window: ") + SDL_GetError();
        return false;
    }
    return true;
}

bool SdlBackend::AttachPresenter(std::string* error) {
    presenter_.reset();
    std::string why;
    if (x11_) presenter_ = sdl::CreateX11Presenter(window_, &why);
    if (!presenter_) presenter_ = sdl::CreateSurfacePresenter(window_, error);
    if (!presenter_) return false;
    const int w = presenter_->Width(), h = presenter_->Height();
    Viewport view{0, 0, w, h};
    const int wholeWidth = screen_.width * wholeFactor_, wholeHeight = screen_.height * wholeFactor_;
    if (wholeFactor_ > 0 && wholeWidth <= w && wholeHeight <= h) {
        // Each screen pixel a square of whole host pixels, centred; what the division left over is black.
        view = Viewport{(w - wholeWidth) / 2, (h - wholeHeight) / 2, wholeWidth, wholeHeight};
    } else if (view.width != screen_.width || view.height != screen_.height) {
        view = FitAspect(screen_.width, screen_.height, w, h);
    }
    scaler_.Configure(screen_.width, screen_.height, view);
    surfaceLost_ = false;
    redrawAll_ = true;
    return true;
}

void SdlBackend::CursorPosition(int* x, int* y) {
    *x = screen_.width / 2;
    *y = screen_.height / 2;
    if (!window_ || foreign_) return;
    int gx = 0, gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    int wx = originX_, wy = originY_;
    if (settings_.configure || settings_.windowed) SDL_GetWindowPosition(window_, &wx, &wy);
    MapPoint(gx - wx, gy - wy, x, y);
}

void SdlBackend::Close() {
    std::string why;
    if (recorder_ && !recorder_->Finish(SDL_GetTicks64() - recordStart_, &why))
        SDL_Log("lumivar: --record: %s", why.c_str());
    recorder_.reset();
    tone_.Close();
    watch_.Stop();
    if (x11_) sdl::IgnoreX11ErrorsWhileClosing();
    if (window_) {
        if (!foreign_) {
            SDL_SetWindowKeyboardGrab(window_, SDL_FALSE);
            SDL_SetWindowGrab(window_, SDL_FALSE);
            SDL_ShowCursor(SDL_ENABLE);
        }
        presenter_.reset();
        SDL_DestroyWindow(window_);  // a daemon's window is only let go, never destroyed
        window_ = nullptr;
    }
    for (SDL_Cursor*& c : cursors_) {
        if (c) SDL_FreeCursor(c);
        c = nullptr;
    }
    pending_.clear();
    if (sdlStarted_) {
        SDL_Quit();
        sdlStarted_ = false;
    }
}

void SdlBackend::MapPoint(int wx, int wy, int* x, int* y) const {
    if (scaler_.Identity()) {
        *x = std::clamp(wx, 0, screen_.width - 1);
        *y = std::clamp(wy, 0, screen_.height - 1);
    } else {
        scaler_.MapPoint(wx, wy, x, y);
    }
}

bool SdlBackend::PollEvent(InputEvent* event) {
    if (TakeQuitSignal()) {
        *event = InputEvent{};
        event->type = InputEvent::Type::Quit;
        return true;
    }
    if (!pending_.empty()) {
        *event = pending_.front();
        pending_.pop_front();
        return true;
    }
    // Asking the X server for events costs more than an idle step: within a
    // burst of steps the queue is pumped only every few milliseconds.
    const int64_t now = MonotonicNs();
    if (now - lastPumpNs_ >= kPumpIntervalNs) {
        watch_.Check();
        SDL_PumpEvents();
        lastPumpNs_ = now;
    }
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        if (Translate(e, event)) return true;
    return false;
}

bool SdlBackend::Translate(const SDL_Event& e, InputEvent* event) {
    using T = InputEvent::Type;
    *event = InputEvent{};
    switch (e.type) {
        case SDL_QUIT:
            // On Wayland SDL says a lost compositor this way: that ends the run as a lost display.
            sdl::EndIfWaylandLost(window_);
            event->type = T::Quit;
            return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    // A daemon's window is the daemon's to close.
                    if (foreign_) return false;
                    // Closing the window of a run in a window (-window) ends the run, as a signal does.
                    event->type = settings_.windowed && !settings_.configure ? T::Quit : T::Close;
                    return true;
                case SDL_WINDOWEVENT_EXPOSED: redrawAll_ = true; return false;
                case SDL_WINDOWEVENT_SIZE_CHANGED: surfaceLost_ = true; return false;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // A protected saver keeps the keyboard: it asks for the focus back, and SDL
                    // grabs again when it returns.
                    if (grabbed_ && !foreign_) SDL_RaiseWindow(window_);
                    event->type = T::FocusLost;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: event->type = T::FocusGained; break;
                default: return false;
            }
            // Under a daemon the input belongs to the daemon, focus changes included.
            return !foreign_;
        default: break;
    }
    if (foreign_) return false;
    switch (e.type) {
        case SDL_MOUSEMOTION: {
            int x = 0, y = 0;
            MapPoint(e.motion.x, e.motion.y, &x, &y);
            // Only real moves: the motion SDL reports when the window appears under a still pointer is dropped.
            if (x == lastX_ && y == lastY_) return false;
            lastX_ = event->x = x;
            lastY_ = event->y = y;
            event->type = T::MouseMove;
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            switch (e.button.button) {
                case SDL_BUTTON_LEFT: event->button = MouseButton::Left; break;
                case SDL_BUTTON_RIGHT: event->button = MouseButton::Right; break;
                case SDL_BUTTON_MIDDLE: event->button = MouseButton::Middle; break;
                default: return false;
            }
            MapPoint(e.button.x, e.button.y, &event->x, &event->y);
            event->clicks = e.button.clicks > 0 ? e.button.clicks : 1;
            lastX_ = event->x;
            lastY_ = event->y;
            event->type = e.type == SDL_MOUSEBUTTONDOWN ? T::ButtonDown : T::ButtonUp;
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keysym& k = e.key.keysym;
            event->type = e.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp;
            event->vk = sdl::VirtualKey(k.sym);
            event->shift = (k.mod & KMOD_SHIFT) != 0;
            event->ctrl = (k.mod & KMOD_CTRL) != 0;
            event->alt = (k.mod & KMOD_ALT) != 0;
            if (e.type == SDL_KEYDOWN) event->ch = KeyCharacter(event->vk, event->shift, event->ctrl, event->alt);
            return true;
        }
        case SDL_TEXTINPUT: {
            // Ctrl or Alt with a key is a command, whose character the key-down carries;
            // both together are how some layouts type (AltGr), so their text stays.
            const SDL_Keymod mod = SDL_GetModState();
            const bool ctrl = (mod & KMOD_CTRL) != 0, alt = (mod & KMOD_ALT) != 0;
            if (ctrl != alt) return false;
            QueueText(e.text.text);
            if (pending_.empty()) return false;
            *event = pending_.front();
            pending_.pop_front();
            return true;
        }
        default: return false;
    }
}

void SdlBackend::Pace() {
    if (settings_.stepRate <= 0) return;
    int64_t now = MonotonicNs();
    int64_t due = steps_.Next(now);
    if (due > now) {
        sdl::SleepUntil(due + kBurstNs);
        lastPumpNs_ = 0;  // look for input right after waking
    }
}

void SdlBackend::WaitForInput() {
    // The wait is cut short by input; signals are looked at by the next PollEvent.
    SDL_WaitEventTimeout(nullptr, kWaitSliceMs);
    lastPumpNs_ = 0;
}

void SdlBackend::WaitUntil(uint32_t deadlineTicks) {
    const int32_t left = int32_t(deadlineTicks - Ticks());
    if (left <= 0) return;
    SDL_WaitEventTimeout(nullptr, std::min<int32_t>(left, kWaitSliceMs));
    lastPumpNs_ = 0;
}

void SdlBackend::QueueText(const char* utf8) {
    for (char c : Utf8ToWindows1252(utf8)) {
        InputEvent ch;
        ch.type = InputEvent::Type::Char;
        ch.ch = static_cast<uint8_t>(c);
        pending_.push_back(ch);
    }
}

void SdlBackend::Present(const Frame& frame) {
    if (!window_) return;
    if (surfaceLost_) {
        std::string ignored;
        if (!AttachPresenter(&ignored)) return;
    }
    if (!presenter_ || frame.width != screen_.width || frame.height != screen_.height || !frame.pixels) return;
    if (frame.indexed && !frame.palette) return;
    if (recorder_) recorder_->Take(frame, SDL_GetTicks64() - recordStart_);
    const bool all = frame.full || redrawAll_;
    const size_t count = all ? 0 : frame.dirtyCount;
    presenter_->Show(frame, scaler_, frame.dirty, count, all, settings_.showFps ? FpsOverlay(frame, all) : nullptr);
    if (all) redrawAll_ = false;
}

const sdl::Overlay* SdlBackend::FpsOverlay(const Frame& frame, bool all) {
    // The figures count the frames that showed a change of the scene; a frame
    // presented only for the overlay's sake is not one of them.
    if (all || frame.dirtyCount > 0) fpsMeter_.CountFrame();
    const bool taken = fpsMeter_.Update(MonotonicNs(), ProcessCpuNs());
    bool changed = false;
    if (taken || fpsOverlay_.pixels == nullptr || all) {
        changed = fpsPicture_.Draw(fpsMeter_.Figures(), presenter_->Width(), presenter_->Height());
        fpsOverlay_ = sdl::Overlay{fpsPicture_.Box(), fpsPicture_.Pixels(), false};
    }
    fpsOverlay_.changed = changed;
    return &fpsOverlay_;
}

void SdlBackend::SetCursor(CursorShape shape, bool visible) {
    // A daemon's window keeps the daemon's cursor.
    if (!window_ || foreign_) return;
    // Each shape is made when first shown: loading a themed cursor reads files,
    // and run mode hides the cursor from the start.
    static constexpr SDL_SystemCursor kShapes[] = {
        SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_WAIT,   SDL_SYSTEM_CURSOR_SIZENWSE,
        SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZEWE, SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZEALL,
    };
    static_assert(std::size(kShapes) == std::tuple_size_v<decltype(cursors_)>);
    const size_t i = static_cast<size_t>(shape);
    SDL_Cursor* c = nullptr;
    if (i < cursors_.size() && visible) {
        if (!cursors_[i]) cursors_[i] = SDL_CreateSystemCursor(kShapes[i]);
        c = cursors_[i];
    }
    if (c) SDL_SetCursor(c);
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlBackend::GrabInput(bool grab) {
    // Under a daemon the daemon grabs and locks; the saver never does. An
    // ordinary window (-window) is a trial run and leaves the desktop usable.
    if (!window_ || foreign_ || settings_.windowed) return;
    grabbed_ = grab;
    if (grab) SDL_RaiseWindow(window_);
    SDL_SetWindowGrab(window_, grab ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowKeyboardGrab(window_, grab ? SDL_TRUE : SDL_FALSE);
}

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend(const Settings& settings) { return std::make_unique<SdlBackend>(settings); }

}  // namespace lv::host
