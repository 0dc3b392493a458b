// Telling why an X display cannot be used, before SDL tries it: SDL's own answer
// ("x11 not available") names neither the display nor the cause.
#pragma once

#include <string>

namespace lv::host::sdl {

// The display name that Xlib would use for name (DISPLAY's when name is empty);
// "" when there is none.
std::string EffectiveDisplayName(const std::string& name);

// A connection to an X display, opened to see that the display can be used and
// held until the program has a connection of its own: a server that resets when
// its last client leaves would otherwise be resetting just as SDL connects.
class X11DisplayProbe {
public:
    X11DisplayProbe() = default;
    X11DisplayProbe(const X11DisplayProbe&) = delete;
    X11DisplayProbe& operator=(const X11DisplayProbe&) = delete;
    ~X11DisplayProbe() { Close(); }

    // Connects to the display of that name (DISPLAY's when empty); false with a
    // one-line reason that names the display when it cannot.
    bool Open(const std::string& name, std::string* error);
    // Lets the connection go; safe to call more than once.
    void Close();

private:
    void* display_ = nullptr;  // the Display
};

}  // namespace lv::host::sdl
