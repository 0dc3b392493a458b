// The program's start-up and end: host settings from the environment, the
// command line, the platform brought up on a backend, WinMain, and a clean exit.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "font/font.h"
#include "host/host_files.h"
#include "host/printable.h"
#include "host/record.h"
#include "internal.h"
#include "kernel/file.h"
#include "kernel/file_table.h"
#include "kernel/memory.h"
#include "gdi/color_matcher.h"
#include "gdi/gdi_private.h"
#include "kernel/memory_heaps.h"
#include "kernel/module_resources.h"
#include "user/system_icons.h"
#include "user/farptr.h"
#include "user/farptr_table.h"

namespace lv::platform {

// Turns the LUMIVAR_ environment variables into checked host::Settings, and builds and takes down
// the one PlatformState the platform works on. RunProgram calls ReadSettings first, so that
// command-line words can replace what it stored, then Startup, WinMain and Shutdown. Startup goes
// upwards from the kernel services through the host and the GDI to the window classes and the
// desktop. A program that ends without returning from WinMain goes through QuitProgram, which runs
// the same Shutdown.
std::string WindowsDirectory();  // kernel/windir.cpp

PlatformState* g_platformState = nullptr;

// Defaulted here, not in the class, because a unique_ptr can only delete a complete type, and the
// headers of MemoryHeaps, FileTable and the other owned types are included here.
PlatformState::PlatformState() = default;
PlatformState::~PlatformState() = default;

// The state is built on the first call and lasts until the process exits; a later call gives back
// the same object without resetting it.
PlatformState& CreatePlatformState() {
    static PlatformState state;
    g_platformState = &state;
    return state;
}

namespace {

class ScreenFrames final : public host::FrameSource {
public:
    host::Frame CurrentFrame() const override { return lv::platform::CurrentFrame(false); }
    // Takes the current frame and swaps in the pixels and pitch of a fresh repaint. The frame
    // points into repainted_, so its pixels hold only until the next call paints there.
    host::Frame RepaintedFrame(long* unpainted) const override {
        RepaintAfresh(&repainted_, unpainted);
        host::Frame f = lv::platform::CurrentFrame(false);
        f.pixels = repainted_.bits.data();
        f.pitch = repainted_.pitch;
        return f;
    }

private:
    // A member, since a surface local to RepaintedFrame would be gone before the caller read the
    // frame; mutable, since that method is const.
    mutable Surface repainted_;
};
ScreenFrames g_frames;

// Succeeds only when the whole text is one decimal number that fits T; from_chars takes no leading
// space or plus sign, and no minus for an unsigned T. With "12x" it stops at the x and the result
// is false, although *out already holds 12, so callers parse into a local first.
template <class T>
bool ParseNumber(std::string_view text, T* out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size();
}

const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}

std::string Bad(const char* name, const char* value, const char* expected) {
    return std::string(name) + "='" + host::Printable(value) + "' is not understood: expected " + expected;
}

// A folder setting: an absolute path of a directory. The Windows directory may
// not exist yet (it is made when the settings are first saved).
bool CheckFolder(const std::string& name, const char* value, bool mayBeMissing, std::string* error) {
    struct stat st {};
    if (value[0] != '/') {
        *error = Bad(name.c_str(), value, "an absolute path of a folder");
        return false;
    }
    if (stat(value, &st) != 0) {
        // ENOENT also covers a missing parent folder. Other failures, such as a parent that may
        // not be searched, are refused even here.
        if (mayBeMissing && errno == ENOENT) return true;
        *error = Bad(name.c_str(), value, "a folder that exists");
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *error = Bad(name.c_str(), value, "a folder, not a file");
        return false;
    }
    return true;
}

// LUMIVAR_WINDIR and the LUMIVAR_DRIVE_ variables: A to Y, each naming a folder.
bool CheckFolders(std::string* error) {
    if (const char* v = Env("LUMIVAR_WINDIR"); v && !CheckFolder("LUMIVAR_WINDIR", v, true, error)) return false;
    static constexpr std::string_view kDrive = "LUMIVAR_DRIVE_";
    // The whole environment is walked, not 25 names looked up, so that a wrong name such as
    // LUMIVAR_DRIVE_c is refused instead of passing unnoticed.
    for (char** e = environ; *e; ++e) {
        std::string_view entry(*e);
        if (entry.substr(0, kDrive.size()) != kDrive) continue;
        const size_t eq = entry.find('=');
        const std::string name(entry.substr(0, eq));
        const std::string_view letter = std::string_view(name).substr(kDrive.size());
        // For LUMIVAR_DRIVE_C=/data, eq is 15 and letter is C. This test comes before the one for
        // an empty value, so LUMIVAR_DRIVE_Z= is refused too.
        if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Y') {
            *error = host::Printable(name) + " is not understood: drives A to Y can be mapped (Z: is the root)";
            return false;
        }
        if (eq == std::string_view::npos || eq + 1 == entry.size()) continue;  // set but empty: not mapped
        if (!CheckFolder(name, *e + eq + 1, false, error)) return false;
    }
    return true;
}

}  // namespace

// Stops at the first bad variable and leaves what was stored before it in place; RunProgram can
// still answer help and version then. An unset or empty variable leaves its field alone.
bool ReadSettings(host::Settings* s, std::string* error) {
    if (const char* v = Env("LUMIVAR_BACKEND")) {
        std::string_view b(v);
        if (b != "sdl" && b != "offscreen") {
            *error = Bad("LUMIVAR_BACKEND", v, "sdl or offscreen");
            return false;
        }
        s->backend = b;
    }
    if (const char* v = Env("LUMIVAR_SCREEN")) {
        std::string_view t(v);
        size_t x = t.find_first_of("xX");
        int w = 0, h = 0;
        // For 640x480, x is 3 and the halves are 640 and 480. 640x480x2 fails, since its second
        // half, 480x2, is not a number to its end; a missing half fails as empty text.
        if (x == std::string_view::npos || !ParseNumber(t.substr(0, x), &w) || !ParseNumber(t.substr(x + 1), &h) ||
            w < 1 || h < 1 || w > 8192 || h > 8192) {
            *error = Bad("LUMIVAR_SCREEN", v, "WIDTHxHEIGHT from 1x1 to 8192x8192, such as 640x480");
            return false;
        }
        s->width = w;
        s->height = h;
        s->screenSet = true;
    }
    if (const char* v = Env("LUMIVAR_SCALE")) {
        int scale = 0;
        // auto is stored as 0, which cannot be typed as a number: the other branch refuses
        // anything below 1.
        if (std::string_view(v) == "auto") {
            scale = 0;
        } else if (!ParseNumber(std::string_view(v), &scale) || scale < 1 || scale > 16) {
            *error = Bad("LUMIVAR_SCALE", v, "auto, or host pixels per screen pixel from 1 to 16");
            return false;
        }
        s->scale = scale;
    }
    if (const char* v = Env("LUMIVAR_COLORS")) {
        std::string_view c(v);
        if (c == "256")
            s->truecolor = false;
        else if (c == "truecolor")
            s->truecolor = true;
        else {
            *error = Bad("LUMIVAR_COLORS", v, "256 or truecolor");
            return false;
        }
    }
    if (const char* v = Env("LUMIVAR_STEP_RATE")) {
        int rate = 0;
        if (!ParseNumber(std::string_view(v), &rate) || rate < 0 || rate > 1000000) {
            *error = Bad("LUMIVAR_STEP_RATE", v, "idle steps per second, 0 (as fast as possible) to 1000000");
            return false;
        }
        s->stepRate = rate;
    }
    if (const char* v = Env("LUMIVAR_TICKS")) {
        uint32_t t = 0;
        if (!ParseNumber(std::string_view(v), &t)) {
            *error = Bad("LUMIVAR_TICKS", v, "a tick count from 0 to 4294967295");
            return false;
        }
        s->startTicks = t;
        s->ticksSet = true;
    }
    if (const char* v = Env("LUMIVAR_TIME")) {
        int64_t t = 0;
        if (!ParseNumber(std::string_view(v), &t) || t < 0) {
            *error = Bad("LUMIVAR_TIME", v, "seconds since 1970, 0 or more");
            return false;
        }
        s->calendarTime = t;
        s->timeSet = true;
    }
    if (const char* v = Env("LUMIVAR_TIME_LIMIT")) {
        uint32_t seconds = 0;
        // The upper limit keeps the product below in 32 bits: 4000000 * 1000 is 4000000000, under
        // 4294967295.
        if (!ParseNumber(std::string_view(v), &seconds) || seconds < 1 || seconds > 4000000) {
            *error = Bad("LUMIVAR_TIME_LIMIT", v, "seconds of virtual time, 1 to 4000000");
            return false;
        }
        s->timeLimitMs = seconds * 1000u;
    }
    // Stored unchecked, like the snapshot and tone log paths; the loop at the end tests all three.
    // RunProgram tests the recording again, because the command line may have replaced it.
    if (const char* v = Env("LUMIVAR_RECORD")) s->record = v;
    if (const char* v = Env("LUMIVAR_RECORD_FPS")) {
        int fps = 0;
        if (!ParseNumber(std::string_view(v), &fps) || fps < 1 || fps > 50) {
            *error = Bad("LUMIVAR_RECORD_FPS", v, "frames per second, 1 to 50");
            return false;
        }
        s->recordFps = fps;
    }
    if (const char* v = Env("LUMIVAR_FONT")) {
        std::string why;
        if (!font::CheckFontFile(v, &why)) {
            *error = Bad("LUMIVAR_FONT", v, ("a font file (" + why + ")").c_str());
            return false;
        }
        s->fontFile = v;
    }
    if (const char* v = Env("LUMIVAR_SCRIPT")) s->script = v;
    if (const char* v = Env("LUMIVAR_SNAPSHOT")) s->snapshot = v;
    if (const char* v = Env("LUMIVAR_TONES")) s->toneLog = v;
    if (!CheckFolders(error)) return false;
    // Files the run will write must be files: a FIFO would block the end of the run, a directory fail it.
    for (auto [name, path] : {std::pair{"LUMIVAR_SNAPSHOT", &s->snapshot}, std::pair{"LUMIVAR_TONES", &s->toneLog},
                              std::pair{"LUMIVAR_RECORD", &s->record}}) {
        std::string why;
        if (!path->empty() && !host::CheckOutputPath(*path, &why)) {
            *error = std::string(name) + ": " + why;
            return false;
        }
    }
    return true;
}

bool Startup(const host::Settings& settings, std::unique_ptr<host::Backend> backend, std::string* error) {
    PlatformState& p = P();
    // The kernel services first: nothing below them uses the screen, and
    // everything above may read files or take memory.
    if (!p.memory) p.memory = std::make_unique<MemoryHeaps>();
    // A service that already exists is kept, so a repeated Startup makes only what is missing.
    if (!p.files) p.files = std::make_unique<FileTable>();
    if (!p.farPointers) p.farPointers = std::make_unique<FarPointerTable>();
    if (!p.resources) p.resources = std::make_unique<ModuleResources>();
    p.settings = settings;
    p.host = std::move(backend);
    if (!p.host || !p.host->Open(error)) {
        // No instance, window or GDI object is made until the host has opened, so only the host is
        // dropped here. RunProgram returns on this failure without calling Shutdown.
        p.host.reset();
        return false;
    }
    p.windowsDir = WindowsDirectory();
    p.instance = MakeHandle<HINSTANCE>(p.instances.Add(std::make_unique<InstanceObject>(InstanceObject{"LUMIVAR"})));
    font::Configure(settings.fontFile);
    // The GDI: its state and colour matcher, then the screen and stock objects.
    if (!p.gdi) p.gdi = std::make_unique<gdi::GdiState>();
    if (!p.colorMatcher) p.colorMatcher = std::make_unique<gdi::ColorMatcher>();
    InitGdi();
    if (!p.icons) p.icons = std::make_unique<SystemIcons>();  // drawn through the GDI
    RegisterSystemClasses();
    // The desktop under every window: configure mode's dialogs stand on one of
    // the period's colour.
    CreateDesktopWindow(settings.configure);
    // Attached only now that the screen and the desktop exist, so that a frame has something to
    // show.
    p.host->AttachFrameSource(&g_frames);
    int x = 0, y = 0;
    p.host->CursorPosition(&x, &y);
    p.cursorPos = POINT{static_cast<SHORT>(x), static_cast<SHORT>(y)};
    p.cursor = nullptr;
    p.cursorCount = 0;
    ResetCursor();
    return true;
}

// Frees what Startup made, in the reverse order: the host first, then the
// windows (which hold DCs), the DCs and GDI objects, then the kernel services.
void Shutdown() {
    PlatformState& p = P();
    // Closed first but freed last: p.host stays non-null while the windows and GDI objects go, so
    // code reached from there still finds an object.
    if (p.host) p.host->Close();
    DestroyAllWindows();
    ShutdownGdi();
    p.spareDcs.clear();
    p.instances.Clear();
    p.cursors.Clear();
    // No message is in flight any more: every token is refused from here on.
    ForgetFarPointers();
    CloseAllFiles();
    FreeAllMemory();
    p.stockCursors.clear();
    p.instance = nullptr;
    p.windowsDir.clear();
    // Startup does not clear the queue or the quit fields, so anything left in them would carry
    // over into a later run.
    p.queue.clear();
    p.quitPosted = false;
    p.quitCode = 0;
    p.host.reset();
}

// Does not return. std::exit leaves the callers' locals undestroyed, so Shutdown is called
// outright. The exit code is worked out after it, as in RunProgram, so that a recording that has
// failed by then counts.
void QuitProgram(int exitCode) {
    Shutdown();
    std::fflush(nullptr);
    std::exit(host::ExitCodeAfterRecording(exitCode));
}

}  // namespace lv::platform
