/*
 * Turns an SDL key code into a virtual-key code: runs that are consecutive in both numberings are
 * shifted by an offset, and the remaining keys go through a switch. A key with no entry gives 0,
 * so callers must expect it.
 */
#include "host/sdl/sdl_keys.h"

#include "host/keys.h"

namespace lv::host::sdl {

using namespace lv::host::vk;

uint16_t VirtualKey(SDL_Keycode key) {
    // SDL codes a letter key by its lowercase character, the result by the uppercase one: SDLK_c
    // is 2 past SDLK_a and gives 'C'.
    if (key >= SDLK_a && key <= SDLK_z) return uint16_t('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return uint16_t('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return uint16_t(F1 + (key - SDLK_F1));
    // SDL puts keypad 0 after keypad 9, so it cannot join this range and has its own case below;
    // SDLK_KP_3 gives Numpad0 + 3.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return uint16_t(Numpad0 + 1 + (key - SDLK_KP_1));
    switch (key) {
        case SDLK_BACKSPACE: return Back;
        case SDLK_TAB: return Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Return;
        // Left and right modifiers share one code, so the caller cannot tell the sides apart.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return Control;
        case SDLK_LALT:
        case SDLK_RALT: return Menu;
        case SDLK_PAUSE: return Pause;
        case SDLK_CAPSLOCK: return Capital;
        case SDLK_ESCAPE: return Escape;
        case SDLK_SPACE: return Space;
        case SDLK_PAGEUP: return Prior;
        case SDLK_PAGEDOWN: return Next;
        case SDLK_END: return End;
        case SDLK_HOME: return Home;
        case SDLK_LEFT: return Left;
        case SDLK_UP: return Up;
        case SDLK_RIGHT: return Right;
        case SDLK_DOWN: return Down;
        case SDLK_INSERT: return Insert;
        case SDLK_DELETE: return Delete;
        case SDLK_KP_0: return Numpad0;
        case SDLK_KP_MULTIPLY: return Multiply;
        case SDLK_KP_PLUS: return Add;
        case SDLK_KP_MINUS: return Subtract;
        case SDLK_KP_PERIOD: return Decimal;
        case SDLK_KP_DIVIDE: return Divide;
        case SDLK_NUMLOCKCLEAR: return NumLock;
        case SDLK_SCROLLLOCK: return Scroll;
        case SDLK_SEMICOLON: return Oem1;
        case SDLK_EQUALS: return OemPlus;
        case SDLK_COMMA: return OemComma;
        case SDLK_MINUS: return OemMinus;
        case SDLK_PERIOD: return OemPeriod;
        case SDLK_SLASH: return Oem2;
        case SDLK_BACKQUOTE: return Oem3;
        case SDLK_LEFTBRACKET: return Oem4;
        case SDLK_BACKSLASH: return Oem5;
        case SDLK_RIGHTBRACKET: return Oem6;
        case SDLK_QUOTE: return Oem7;
        default: return 0;
    }
}

}  // namespace lv::host::sdl
