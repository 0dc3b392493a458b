#include "host/sdl/x11_watch.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

namespace lv::host::sdl {

namespace {

// Writes a line to stderr and ends the process without running exit handlers
// or destructors: whatever they would do with the display would block or fail.
[[noreturn]] void Die(const char* line) {
    size_t n = 0;
    while (line[n]) ++n;
    ssize_t ignored = write(STDERR_FILENO, line, n);
    (void)ignored;
    _exit(kDisplayLostExitCode);
}

extern "C" int OnIoError(Display*) {
    Die("lumivar: the connection to the X display was lost; ending\n");
}

// Set while the backend closes its windows and SDL its connections.
bool g_closing = false;

extern "C" int OnXError(Display*, XErrorEvent* e) {
    // A request that crossed a window's end on the way out (an event sent to a
    // window just destroyed) changes nothing: the program is leaving as it meant to.
    if (g_closing) return 0;
    char line[160];
    if (e->error_code == BadWindow || e->error_code == BadDrawable)
        std::snprintf(line, sizeof line, "lumivar: the X window 0x%lx is gone; ending\n", e->resourceid);
    else
        std::snprintf(line, sizeof line, "lumivar: the X server refused a request (error %d, request %d); ending\n",
                      int(e->error_code), int(e->request_code));
    Die(line);
}

// Set by the probing handler while a window id is checked.
bool g_probeFailed = false;
extern "C" int OnProbeError(Display*, XErrorEvent*) {
    g_probeFailed = true;
    return 0;
}

}  // namespace

void InstallX11FailureHandlers() {
    g_closing = false;
    XSetIOErrorHandler(OnIoError);
    XSetErrorHandler(OnXError);
}

void IgnoreX11ErrorsWhileClosing() { g_closing = true; }

X11WindowWatch::~X11WindowWatch() { Stop(); }

bool X11WindowWatch::Start(unsigned long id, std::string* error) {
    Stop();
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        *error = "cannot open the X display";
        return false;
    }
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", id);
    // Ask for the window's structure events; an error on the way means there is no such window.
    g_probeFailed = false;
    auto* previous = XSetErrorHandler(OnProbeError);
    XWindowAttributes attributes{};
    const Status known = XGetWindowAttributes(d, id, &attributes);
    if (known) XSelectInput(d, id, StructureNotifyMask);
    XSync(d, False);
    XSetErrorHandler(previous);
    if (!known || g_probeFailed) {
        XCloseDisplay(d);
        *error = std::string("cannot draw into window ") + hex + ": there is no such window";
        return false;
    }
    display_ = d;
    id_ = id;
    return true;
}

void X11WindowWatch::Check() {
    auto* d = static_cast<Display*>(display_);
    if (!d) return;
    // A dead connection ends the program in XPending, through the I/O error handler.
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == DestroyNotify && e.xdestroywindow.window == id_) {
            char line[96];
            std::snprintf(line, sizeof line, "lumivar: the X window 0x%lx is gone; ending\n", id_);
            Die(line);
        }
    }
}

void X11WindowWatch::Stop() {
    if (!display_) return;
    XCloseDisplay(static_cast<Display*>(display_));
    display_ = nullptr;
}

}  // namespace lv::host::sdl
