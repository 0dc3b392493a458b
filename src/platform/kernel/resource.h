// The module's resources: a 32-bit .res file (as windres writes it) read into
// a list of entries, every offset and size checked against the file, so a
// damaged or hostile file gives fewer entries, never a read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lv::platform {

// A type or a name: a number, or a string (upper-cased, as resource compilers store it).
struct ResourceId {
    uint16_t number = 0;  // nonzero for a numbered id
    std::string text;
};

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    uint16_t language = 0;
    const uint8_t* data = nullptr;  // inside the file's bytes
    uint32_t size = 0;
};

// Reads the entries of a .res image; stops at the first damaged entry and
// returns what came before it. The entries point into bytes, which must outlive them.
std::vector<ResourceEntry> ParseResourceFile(const uint8_t* bytes, size_t size);

// Turns a UTF-16LE string from a resource into the 8-bit character set (Windows-1252);
// characters it lacks become '?'.
std::string ResourceTextToAnsi(const std::u16string& text);

// Replaces the module's resources (tests); null restores the built-in ones.
void SetModuleResources(const uint8_t* bytes, size_t size);

}  // namespace lv::platform
