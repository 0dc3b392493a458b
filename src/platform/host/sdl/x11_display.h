// Telling why an X display cannot be used, before SDL tries it: SDL's own answer
// ("x11 not available") names neither the display nor the cause.
#pragma once

#include <string>

namespace lv::host::sdl {

// The display name that Xlib would use for name (DISPLAY's when name is empty);
// "" when there is none.
std::string EffectiveDisplayName(const std::string& name);

// True when a client can connect to the X display of that name (DISPLAY's when
// empty); false with a one-line reason that names the display when it cannot.
bool CheckX11Display(const std::string& name, std::string* error);

}  // namespace lv::host::sdl
