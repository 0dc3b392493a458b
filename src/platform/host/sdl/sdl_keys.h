// Translation of SDL key codes into the platform's virtual-key codes and the
// characters the keys type.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace lv::host::sdl {

// The virtual-key code of an SDL key; 0 for a key the platform has no code for.
uint16_t VirtualKey(SDL_Keycode key);

// The ASCII character a key types with the given modifiers (US layout); 0 if none.
uint8_t KeyCharacter(SDL_Keycode key, uint16_t mod);

}  // namespace lv::host::sdl
