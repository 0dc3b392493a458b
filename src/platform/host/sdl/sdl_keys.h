// Translation of SDL key codes into the platform's virtual-key codes.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace lv::host::sdl {

// The virtual-key code of an SDL key; 0 for a key the platform has no code for.
uint16_t VirtualKey(SDL_Keycode key);

}  // namespace lv::host::sdl
