// Keeping the saver from outliving its X display or the window it draws into.
// Xlib's own answer to a lost connection is exit(), which would run the static
// destructors that close the window on the dead connection and spin there; this
// ends the program at once instead, with a one-line message and exit code 4,
// running nothing that touches the display.
#pragma once

#include <string>

namespace lv::host::sdl {

// The exit code of a run whose display or window went away.
constexpr int kDisplayLostExitCode = 4;

// Installs, for the whole process, Xlib handlers that end the program on a lost
// connection or an X error (the window destroyed, a bad window id). Call before
// SDL starts, since SDL puts back the handler it found there before it closes its
// connections, and again after SDL has opened its display, which replaced it;
// safe to call again.
void InstallX11FailureHandlers();

// From now on X errors are ignored: the program is closing its window and SDL
// its connections. Xlib's default handler would call exit() from inside SDL_Quit,
// and the exit handlers would close SDL a second time on a half-closed display.
void IgnoreX11ErrorsWhileClosing();

// Watches another program's window on a connection of its own, so that the
// saver ends when the window is destroyed even while it draws nothing.
class X11WindowWatch {
public:
    X11WindowWatch() = default;
    X11WindowWatch(const X11WindowWatch&) = delete;
    X11WindowWatch& operator=(const X11WindowWatch&) = delete;
    ~X11WindowWatch();

    // Starts watching window id; false with a reason when the display cannot be
    // opened or no such window exists.
    bool Start(unsigned long id, std::string* error);
    // Looks at what happened to the window; ends the program when it is gone.
    void Check();
    // Stops watching; safe to call more than once.
    void Stop();

private:
    void* display_ = nullptr;  // the watch's own Display
    unsigned long id_ = 0;
};

}  // namespace lv::host::sdl
