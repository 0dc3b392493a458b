// The binary dialog template: a header (style, extended style, item count,
// position and size, menu, class, caption, and with DS_SETFONT the point size
// and face), then each item on a four-byte boundary (style, extended style,
// position and size, id, class, text, creation data).
#include "kernel/dialog_template.h"

#include <cctype>
#include <cstring>

#include "kernel/le_reader.h"
#include "kernel/resource.h"
#include "winapi.h"

namespace lv::platform {

namespace {

class Reader : public LeReader {
public:
    using LeReader::LeReader;
    bool String(std::string* s) {
        std::u16string u;
        if (!String16(&u)) return false;
        *s = ResourceTextToAnsi(u);
        return true;
    }
    // A field that is either 0xFFFF and a number, or a string.
    bool Text(TemplateText* t) {
        uint16_t marker;
        if (NextIsOrdinal()) return Word(&marker) && Word(&t->number);
        return String(&t->text);
    }
};

std::string ClassName(const TemplateText& c) {
    static const char* const kAtoms[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
    if (c.number >= 0x80 && c.number <= 0x85) return kAtoms[c.number - 0x80];
    // Resource compilers may store the predefined classes by name, in capitals.
    for (const char* atom : kAtoms) {
        if (std::strlen(atom) != c.text.size()) continue;
        bool same = true;
        for (size_t i = 0; i < c.text.size(); ++i)
            same = same && std::toupper(uint8_t(atom[i])) == std::toupper(uint8_t(c.text[i]));
        if (same) return atom;
    }
    return c.text;
}

}  // namespace

bool ParseDialogTemplate(const uint8_t* bytes, size_t size, DialogTemplate* out) {
    if (!bytes || !out) return false;
    Reader r(bytes, size);
    DialogTemplate t;
    uint16_t count;
    // The extended form begins with 1 and 0xFFFF; only the standard one is read.
    if (size >= 4 && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0xFF && bytes[3] == 0xFF) return false;
    if (!r.Dword(&t.style) || !r.Dword(&t.exStyle) || !r.Word(&count) || !r.Short(&t.x) || !r.Short(&t.y) ||
        !r.Short(&t.cx) || !r.Short(&t.cy) || !r.Text(&t.menu) || !r.Text(&t.windowClass) || !r.String(&t.caption))
        return false;
    if (t.style & DS_SETFONT) {
        if (!r.Word(&t.pointSize) || !r.String(&t.faceName)) return false;
    }
    for (uint16_t i = 0; i < count; ++i) {
        DialogItemTemplate item;
        uint16_t extra;
        if (!r.Align() || !r.Dword(&item.style) || !r.Dword(&item.exStyle) || !r.Short(&item.x) ||
            !r.Short(&item.y) || !r.Short(&item.cx) || !r.Short(&item.cy) || !r.Word(&item.id) ||
            !r.Text(&item.windowClass) || !r.Text(&item.text) || !r.Word(&extra) ||
            !r.Bytes(extra >= 2 ? extra - 2u : 0u, &item.creationData))
            return false;
        item.className = ClassName(item.windowClass);
        t.items.push_back(std::move(item));
    }
    *out = std::move(t);
    return true;
}

}  // namespace lv::platform
