// What the SDL backend asks of an X11 window manager itself, where SDL would
// wait for an answer that may never come.
#pragma once

#include <SDL.h>

namespace lv::host::sdl {

// Asks the window manager, if there is one, to show a mapped X11 window
// full-screen, and returns at once: with no window manager the request goes
// unanswered, and the window, made to cover the display, needs none.
void AskForFullScreen(SDL_Window* window);

}  // namespace lv::host::sdl
