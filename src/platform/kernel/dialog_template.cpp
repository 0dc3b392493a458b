// The binary dialog template: a header (style, extended style, item count,
// position and size, menu, class, caption, and with DS_SETFONT the point size
// and face), then each item on a four-byte boundary (style, extended style,
// position and size, id, class, text, creation data).
#include "kernel/dialog_template.h"

#include <cctype>
#include <cstring>

#include "kernel/resource.h"
#include "winapi.h"

namespace lv::platform {

namespace {

class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool Word(uint16_t* v) {
        if (pos_ > n_ || n_ - pos_ < 2) return false;
        *v = uint16_t(p_[pos_] | (p_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool Short(int16_t* v) {
        uint16_t w;
        if (!Word(&w)) return false;
        *v = int16_t(w);
        return true;
    }
    bool Dword(uint32_t* v) {
        uint16_t lo, hi;
        if (!Word(&lo) || !Word(&hi)) return false;
        *v = uint32_t(lo) | (uint32_t(hi) << 16);
        return true;
    }
    bool String(std::string* s) {
        std::u16string u;
        uint16_t c;
        while (true) {
            if (!Word(&c)) return false;
            if (c == 0) break;
            u += char16_t(c);
        }
        *s = ResourceTextToAnsi(u);
        return true;
    }
    // A field that is either 0xFFFF and a number, or a string.
    bool Text(TemplateText* t) {
        if (pos_ > n_ || n_ - pos_ < 2) return false;
        if (p_[pos_] == 0xFF && p_[pos_ + 1] == 0xFF) {
            pos_ += 2;
            return Word(&t->number);
        }
        return String(&t->text);
    }
    bool Bytes(size_t count, std::vector<uint8_t>* out) {
        if (pos_ > n_ || n_ - pos_ < count) return false;
        out->assign(p_ + pos_, p_ + pos_ + count);
        pos_ += count;
        return true;
    }
    bool Align() {
        size_t aligned = (pos_ + 3) & ~size_t(3);
        if (aligned > n_) return false;
        pos_ = aligned;
        return true;
    }

private:
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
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
