// Reading the module's resources. The file is a list of entries, each a header
// (data size, header size, type, name, then fixed fields) followed by its data,
// every part aligned on four bytes; the first entry is an empty marker.
#include "kernel/resource.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "font/font.h"
#include "internal.h"
#include "kernel/le_reader.h"
#include "kernel/module_resources.h"

extern "C" const unsigned char lv_module_resources[];
extern "C" const unsigned long lv_module_resources_size;

namespace lv::platform {

namespace {

size_t Align4(size_t v) { return (v + 3) & ~size_t(3); }

class Reader : public LeReader {
public:
    using LeReader::LeReader;
    // A type or name: 0xFFFF and a number, or a zero-terminated UTF-16 string,
    // kept in capitals so that names match without regard to case.
    bool Id(ResourceId* id) {
        uint16_t marker;
        if (NextIsOrdinal()) return Word(&marker) && Word(&id->number);
        std::u16string s;
        if (!String16(&s)) return false;
        id->text = ResourceTextToAnsi(s);
        for (char& ch : id->text)
            if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
        return true;
    }
};

}  // namespace

std::string ResourceTextToAnsi(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += char(c);
            continue;
        }
        char mapped = '?';
        for (int b = 0x80; b < 0xA0; ++b)
            if (font::AnsiToUnicode(uint8_t(b)) == c) mapped = char(b);
        out += mapped;
    }
    return out;
}

std::vector<ResourceEntry> ParseResourceFile(const uint8_t* bytes, size_t size) {
    std::vector<ResourceEntry> entries;
    size_t pos = 0;
    while (bytes && pos < size && size - pos >= 8) {
        Reader head(bytes + pos, size - pos);
        uint32_t dataSize, headerSize;
        head.Dword(&dataSize);
        head.Dword(&headerSize);
        if (headerSize < 8 + 4 + 4 || headerSize > size - pos) break;
        if (dataSize > size - pos - headerSize) break;
        Reader h(bytes + pos, headerSize);
        ResourceEntry e;
        uint32_t skip;
        h.Dword(&skip);
        h.Dword(&skip);
        if (!h.Id(&e.type) || !h.Id(&e.name)) break;
        // After the name: padding to four bytes, then the data version (4),
        // memory flags (2), language (2), version (4) and characteristics (4).
        size_t fixed = Align4(h.Pos());
        if (fixed + 16 > headerSize) break;
        e.language = uint16_t(bytes[pos + fixed + 6] | (bytes[pos + fixed + 7] << 8));
        e.data = bytes + pos + headerSize;
        e.size = dataSize;
        // The empty marker that opens a 32-bit file carries no resource.
        if (!(dataSize == 0 && e.type.number == 0 && e.type.text.empty())) entries.push_back(e);
        size_t next = Align4(pos + size_t(headerSize) + dataSize);
        if (next <= pos) break;
        pos = next;
    }
    return entries;
}

namespace {

// Made at start-up or at first use, and kept across restarts: a resource
// handle stays the same for the life of the program.
ModuleResources& Module() {
    PlatformState& p = P();
    if (!p.resources) p.resources = std::make_unique<ModuleResources>();
    ModuleResources& m = *p.resources;
    if (!m.parsed) {
        if (!m.bytes) {
            m.bytes = lv_module_resources;
            m.size = lv_module_resources_size;
        }
        m.entries = ParseResourceFile(m.bytes, m.size);
        m.handles.Clear();
        m.handleOf.clear();
        for (size_t i = 0; i < m.entries.size(); ++i) m.handleOf.push_back(m.handles.Add(std::make_unique<size_t>(i)));
        m.parsed = true;
    }
    return m;
}

bool IsNumber(LPCSTR id) { return reinterpret_cast<uintptr_t>(id) < 0x10000; }

bool Matches(const ResourceId& have, LPCSTR want) {
    if (!want) return false;
    if (IsNumber(want)) return have.number != 0 && have.number == uint16_t(reinterpret_cast<uintptr_t>(want));
    if (want[0] == '#') {
        unsigned long v = 0;
        const char* p = want + 1;
        if (!*p) return false;
        for (; *p; ++p) {
            if (*p < '0' || *p > '9' || v > 0xFFFF) return false;
            v = v * 10 + unsigned(*p - '0');
        }
        return have.number != 0 && v == have.number;
    }
    if (have.number != 0 || have.text.size() != std::strlen(want)) return false;
    for (size_t i = 0; i < have.text.size(); ++i) {
        char c = want[i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != have.text[i]) return false;
    }
    return true;
}

const ResourceEntry* EntryOf(uintptr_t handle) {
    ModuleResources& m = Module();
    const size_t* index = m.handles.Get(handle);
    return index ? &m.entries[*index] : nullptr;
}

}  // namespace

void SetModuleResources(const uint8_t* bytes, size_t size) {
    ModuleResources& m = Module();
    m.bytes = bytes;
    m.size = bytes ? size : 0;
    m.parsed = false;
}

}  // namespace lv::platform

using namespace lv::platform;

HRSRC FindResource(HINSTANCE, LPCSTR name, LPCSTR type) {
    ModuleResources& m = Module();
    for (size_t i = 0; i < m.entries.size(); ++i)
        if (Matches(m.entries[i].type, type) && Matches(m.entries[i].name, name))
            return MakeHandle<HRSRC>(m.handleOf[i]);
    return nullptr;
}

HGLOBAL LoadResource(HINSTANCE, HRSRC resource) {
    // The resource's bytes are part of the program and never move: the loaded
    // handle is the resource's own.
    return EntryOf(HandleValue(resource)) ? MakeHandle<HGLOBAL>(HandleValue(resource)) : nullptr;
}

LPVOID LockResource(HGLOBAL resource) {
    const ResourceEntry* e = EntryOf(HandleValue(resource));
    return e ? const_cast<uint8_t*>(e->data) : nullptr;
}

// As the period's call: FALSE when the handle was freed, TRUE when it was no resource.
BOOL FreeResource(HGLOBAL resource) { return EntryOf(HandleValue(resource)) ? FALSE : TRUE; }

DWORD SizeofResource(HINSTANCE, HRSRC resource) {
    const ResourceEntry* e = EntryOf(HandleValue(resource));
    return e ? e->size : 0;
}
