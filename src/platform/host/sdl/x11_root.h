// Finding the X window to draw into when the saver is asked to use the root window.
#pragma once

#include <string>

namespace lv::host::sdl {

// The window a daemon gave in XSCREENSAVER_WINDOW, else the root window of the
// default screen; 0 with a reason in error when the X display cannot be opened.
unsigned long RootWindowId(std::string* error);

}  // namespace lv::host::sdl
