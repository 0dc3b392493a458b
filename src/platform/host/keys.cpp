/*
 * Turns key names into virtual-key codes, key codes into the characters they type, and UTF-8 text
 * into Windows-1252 bytes. The tables are constant and nothing is kept between calls, so the order
 * of calls does not matter. Text is decoded one sequence at a time into a code point, which then
 * goes through the single-character conversion. A result of 0 means no key or no character, and
 * text conversion drops such characters.
 */
#include "host/keys.h"

#include <cctype>

namespace lv::host {

namespace {

struct NamedKey {
    const char* name;
    uint16_t vk;
};

// Keys with names of their own; letters, digits and F1 to F12 are found by rule.
constexpr NamedKey kNamed[] = {
    {"enter", vk::Return},    {"return", vk::Return},  {"escape", vk::Escape}, {"esc", vk::Escape},
    {"tab", vk::Tab},         {"space", vk::Space},    {"backspace", vk::Back}, {"delete", vk::Delete},
    {"insert", vk::Insert},   {"home", vk::Home},      {"end", vk::End},       {"pageup", vk::Prior},
    {"pagedown", vk::Next},   {"left", vk::Left},      {"right", vk::Right},   {"up", vk::Up},
    {"down", vk::Down},       {"shift", vk::Shift},    {"ctrl", vk::Control},  {"alt", vk::Menu},
    {"pause", vk::Pause},     {"capslock", vk::Capital},
};

// Only a is folded, so b must already be in lower case, as the names in kNamed are. Both must end
// together: "esc" does not match "escape".
bool EqualNoCase(std::string_view a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return i == a.size() && !b[i];
}

// Windows-1252 bytes 0x80 to 0x9F and the Unicode characters they stand for; 0 where the set has none.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

uint16_t KeyFromName(std::string_view name) {
    // Letters and digits use their upper-case ASCII code as virtual key: "a" gives 0x41, "7" gives
    // 0x37.
    if (name.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(name[0]);
        if (std::isalpha(c)) return uint16_t(std::toupper(c));
        if (std::isdigit(c)) return c;
        return 0;
    }
    for (const NamedKey& k : kNamed)
        if (EqualNoCase(name, k.name)) return k.vk;
    if ((name[0] == 'f' || name[0] == 'F') && (name.size() == 2 || name.size() == 3)) {
        int n = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
            n = n * 10 + (name[i] - '0');
        }
        // A leading zero is refused: "f5" gives 0x70 + 5 - 1 = 0x74, but "f05" and "f13" give 0.
        if (n >= 1 && n <= 12 && name[1] != '0') return uint16_t(vk::F1 + n - 1);
    }
    return 0;
}

const char* KeyNamesHelp() {
    return "Enter, Escape, Tab, Space, Backspace, Delete, Insert, Home, End, PageUp, PageDown, arrows, "
           "F1-F12, letters, digits, with Ctrl+, Alt+ or Shift+";
}

uint8_t KeyCharacter(uint16_t key, bool shift, bool ctrl, bool alt) {
    const bool letter = key >= 'A' && key <= 'Z';
    const bool digit = key >= '0' && key <= '9';
    // Ctrl and Alt held together match neither this branch nor the next, so a letter or digit then
    // yields 0 from the switch.
    if (alt && !ctrl) {
        if (letter) return uint8_t(shift ? key : key - 'A' + 'a');
        if (digit) return uint8_t(key);
        return 0;
    }
    if (ctrl && !alt) {
        // Ctrl+C gives 'C' - 'A' + 1 = 3.
        if (letter) return uint8_t(key - 'A' + 1);
        return 0;
    }
    switch (key) {
        case vk::Return: return '\r';
        case vk::Escape: return 0x1B;
        case vk::Tab: return '\t';
        case vk::Back: return '\b';
        default: return 0;
    }
}

uint8_t Windows1252FromCodePoint(uint32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return uint8_t(cp);
    if (cp >= 0xA0 && cp <= 0xFF) return uint8_t(cp);
    // The position in the table gives the byte: 0x20AC is at index 0, so it becomes 0x80. Empty
    // entries must be skipped, or code point 0 would match index 1 and come out as 0x81.
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == cp) return uint8_t(0x80 + i);
    return 0;
}

std::string Utf8ToWindows1252(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char lead = static_cast<unsigned char>(s[i]);
        size_t length = 0;
        // least is the smallest code point that needs a sequence of this length; anything below it
        // was encoded too long, such as 0xC0 0x80, which decodes to 0.
        uint32_t cp = 0, least = 0;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, cp = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, cp = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, cp = lead & 0x07, least = 0x10000;
        } else {
            ++i;  // a stray continuation byte or an impossible lead byte
            continue;
        }
        size_t n = 1;
        for (; n < length; ++n) {
            if (i + n >= s.size()) break;
            const unsigned char c = static_cast<unsigned char>(s[i + n]);
            if ((c & 0xC0) != 0x80) break;
            // Each continuation byte adds six bits: 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (c & 0x3F);
        }
        if (n < length) {
            // n counts only the bytes that fitted, so after 0xE2 0x41 just the first is skipped
            // and the 'A' is kept.
            i += n;  // a sequence cut short: dropped, the next byte starts afresh
            continue;
        }
        i += length;
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) continue;  // overlong or not a character
        if (const uint8_t b = Windows1252FromCodePoint(cp)) out.push_back(char(b));
    }
    return out;
}

}  // namespace lv::host
