// The keyboard as both backends describe it: virtual-key codes, the names the
// offscreen script uses for keys, the characters keys type by themselves, and
// host text (UTF-8) turned into the program's 8-bit character set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lv::host {

// Virtual-key codes, by their numeric values.
namespace vk {
constexpr uint16_t Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12,
                   Pause = 0x13, Capital = 0x14, Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22,
                   End = 0x23, Home = 0x24, Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Insert = 0x2D,
                   Delete = 0x2E, Numpad0 = 0x60, Multiply = 0x6A, Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E,
                   Divide = 0x6F, F1 = 0x70, F12 = 0x7B, NumLock = 0x90, Scroll = 0x91, Oem1 = 0xBA,
                   OemPlus = 0xBB, OemComma = 0xBC, OemMinus = 0xBD, OemPeriod = 0xBE, Oem2 = 0xBF, Oem3 = 0xC0,
                   Oem4 = 0xDB, Oem5 = 0xDC, Oem6 = 0xDD, Oem7 = 0xDE;
}  // namespace vk

// The virtual key a name stands for, without regard to case: "Enter", "Escape",
// "PageUp", "F5", "A", "7" ...; 0 for a name that is no key.
uint16_t KeyFromName(std::string_view name);

// The names KeyFromName knows, for messages: "Enter, Escape, ...".
const char* KeyNamesHelp();

// The character a key types by itself, to go with its key-down message: Enter,
// Escape, Tab and Backspace their control characters, Ctrl+letter 1 to 26, and
// Alt+letter or digit the letter or digit (for menu and dialog mnemonics).
// Printable characters otherwise arrive as text, so 0 for those and for keys
// that type nothing.
uint8_t KeyCharacter(uint16_t vk, bool shift, bool ctrl, bool alt);

// The Windows-1252 byte of a Unicode character; 0 when the character set has no
// such character, and for control characters (keys type those, not text).
uint8_t Windows1252FromCodePoint(uint32_t cp);

// Host text in UTF-8 as Windows-1252 bytes: characters outside the set and
// malformed sequences are dropped.
std::string Utf8ToWindows1252(std::string_view utf8);

}  // namespace lv::host
