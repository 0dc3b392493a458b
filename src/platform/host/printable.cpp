/*
 * Goes through the bytes once, with Utf8Length deciding whether a non-ASCII byte starts a sequence
 * to copy whole. If not, that byte alone is escaped and the scan resumes at the next one, so valid
 * text behind a broken sequence survives.
 */
#include "host/printable.h"

namespace lv::host {

namespace {

// The length of the valid UTF-8 sequence of a non-ASCII character at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    size_t length;
    uint32_t cp, least;
    if ((lead & 0xE0) == 0xC0) length = 2, cp = lead & 0x1F, least = 0x80;
    else if ((lead & 0xF0) == 0xE0) length = 3, cp = lead & 0x0F, least = 0x800;
    else if ((lead & 0xF8) == 0xF0) length = 4, cp = lead & 0x07, least = 0x10000;
    else return 0;
    // A sequence cut short by the end of the string is invalid.
    if (i + length > s.size()) return 0;
    for (size_t n = 1; n < length; ++n) {
        const unsigned char c = static_cast<unsigned char>(s[i + n]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Refuses overlong forms, such as C0 80 for 0, which is below the least value for two bytes,
    // and UTF-16 surrogates.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    // C1 controls move terminals around as much as C0 ones do.
    if (cp >= 0x80 && cp < 0xA0) return 0;
    return length;
}

}  // namespace

std::string Printable(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Doubled so that a backslash in the input cannot be mistaken for an escape written below.
        if (c == '\\') {
            out += "\\\\";
            ++i;
        } else if (c >= 0x20 && c < 0x7F) {
            out.push_back(char(c));
            ++i;
        } else if (size_t n = c >= 0x80 ? Utf8Length(s, i) : 0) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
            ++i;
        }
    }
    return out;
}

}  // namespace lv::host
