#include "host/sdl/sdl_keys.h"

namespace lv::host::sdl {

namespace {

// Virtual-key codes beyond letters and digits, by their numeric values.
constexpr uint16_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kShift = 0x10, kControl = 0x11, kMenu = 0x12,
                   kPause = 0x13, kCapital = 0x14, kEscape = 0x1B, kSpace = 0x20, kPrior = 0x21, kNext = 0x22,
                   kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28,
                   kInsert = 0x2D, kDelete = 0x2E, kNumpad0 = 0x60, kMultiply = 0x6A, kAdd = 0x6B,
                   kSubtract = 0x6D, kDecimal = 0x6E, kDivide = 0x6F, kF1 = 0x70, kNumLock = 0x90,
                   kScroll = 0x91, kOem1 = 0xBA, kOemPlus = 0xBB, kOemComma = 0xBC, kOemMinus = 0xBD,
                   kOemPeriod = 0xBE, kOem2 = 0xBF, kOem3 = 0xC0, kOem4 = 0xDB, kOem5 = 0xDC, kOem6 = 0xDD,
                   kOem7 = 0xDE;

}  // namespace

uint16_t VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return uint16_t('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return uint16_t('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return uint16_t(kF1 + (key - SDLK_F1));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return uint16_t(kNumpad0 + 1 + (key - SDLK_KP_1));
    switch (key) {
        case SDLK_BACKSPACE: return kBack;
        case SDLK_TAB: return kTab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return kReturn;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return kShift;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return kControl;
        case SDLK_LALT:
        case SDLK_RALT: return kMenu;
        case SDLK_PAUSE: return kPause;
        case SDLK_CAPSLOCK: return kCapital;
        case SDLK_ESCAPE: return kEscape;
        case SDLK_SPACE: return kSpace;
        case SDLK_PAGEUP: return kPrior;
        case SDLK_PAGEDOWN: return kNext;
        case SDLK_END: return kEnd;
        case SDLK_HOME: return kHome;
        case SDLK_LEFT: return kLeft;
        case SDLK_UP: return kUp;
        case SDLK_RIGHT: return kRight;
        case SDLK_DOWN: return kDown;
        case SDLK_INSERT: return kInsert;
        case SDLK_DELETE: return kDelete;
        case SDLK_KP_0: return kNumpad0;
        case SDLK_KP_MULTIPLY: return kMultiply;
        case SDLK_KP_PLUS: return kAdd;
        case SDLK_KP_MINUS: return kSubtract;
        case SDLK_KP_PERIOD: return kDecimal;
        case SDLK_KP_DIVIDE: return kDivide;
        case SDLK_NUMLOCKCLEAR: return kNumLock;
        case SDLK_SCROLLLOCK: return kScroll;
        case SDLK_SEMICOLON: return kOem1;
        case SDLK_EQUALS: return kOemPlus;
        case SDLK_COMMA: return kOemComma;
        case SDLK_MINUS: return kOemMinus;
        case SDLK_PERIOD: return kOemPeriod;
        case SDLK_SLASH: return kOem2;
        case SDLK_BACKQUOTE: return kOem3;
        case SDLK_LEFTBRACKET: return kOem4;
        case SDLK_BACKSLASH: return kOem5;
        case SDLK_RIGHTBRACKET: return kOem6;
        case SDLK_QUOTE: return kOem7;
        default: return 0;
    }
}

uint8_t KeyCharacter(SDL_Keycode key, uint16_t mod) {
    if (mod & KMOD_CTRL) return 0;
    bool shift = (mod & KMOD_SHIFT) != 0;
    if (key >= SDLK_a && key <= SDLK_z) {
        bool upper = shift != ((mod & KMOD_CAPS) != 0);
        return uint8_t((upper ? 'A' : 'a') + (key - SDLK_a));
    }
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return (mod & KMOD_NUM) ? uint8_t('1' + (key - SDLK_KP_1)) : 0;
    switch (key) {
        case SDLK_BACKSPACE: return '\b';
        case SDLK_TAB: return '\t';
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return '\r';
        case SDLK_ESCAPE: return 0x1B;
        case SDLK_SPACE: return ' ';
        case SDLK_KP_0: return (mod & KMOD_NUM) ? '0' : 0;
        case SDLK_KP_PERIOD: return (mod & KMOD_NUM) ? '.' : 0;
        case SDLK_KP_MULTIPLY: return '*';
        case SDLK_KP_PLUS: return '+';
        case SDLK_KP_MINUS: return '-';
        case SDLK_KP_DIVIDE: return '/';
        default: break;
    }
    // The printable keys of the US layout: unshifted and shifted characters.
    static constexpr char kPlain[] = "1234567890-=[]\\;',./`";
    static constexpr char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    if (key > 0 && key < 128) {
        for (size_t i = 0; kPlain[i]; ++i)
            if (kPlain[i] == char(key)) return uint8_t(shift ? kShifted[i] : kPlain[i]);
    }
    return 0;
}

}  // namespace lv::host::sdl
