#include "host/sdl/x11_root.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace lv::host::sdl {

unsigned long RootWindowId(std::string* error) {
    // A screen saver daemon hands its own window over in this variable; numbers may be decimal or 0x hex.
    if (const char* given = std::getenv("XSCREENSAVER_WINDOW"); given && *given) {
        char* end = nullptr;
        unsigned long id = std::strtoul(given, &end, 0);
        if (end && *end == '\0' && id != 0) return id;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        *error = "cannot open the X display to find its root window";
        return 0;
    }
    unsigned long root = DefaultRootWindow(display);
    XCloseDisplay(display);
    return root;
}

}  // namespace lv::host::sdl
