// Keeping the saver from outliving its Wayland compositor. When the connection
// to the compositor fails (the compositor ended, or dropped the client), SDL
// reports it only as a request to quit; the display's own error state tells the
// two apart, and a lost compositor ends the program as a lost X display does:
// at once, with a one-line message and exit code 4.
#pragma once

struct SDL_Window;

namespace lv::host::sdl {

// Ends the program (one line on stderr, exit code 4, no exit handlers) when
// window lives on a Wayland display whose connection has failed; returns
// otherwise, and at once for a window on any other kind of display.
void EndIfWaylandLost(SDL_Window* window);

}  // namespace lv::host::sdl
