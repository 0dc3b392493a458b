// Dialog templates as the resource compiler stores them, read into plain
// records for the dialog manager. Every field is checked against the bytes
// of the resource; a template that runs past them is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lv::platform {

// A string field that may instead hold a number (0xFFFF and a word).
struct TemplateText {
    uint16_t number = 0;   // nonzero: a numbered field (a class atom, an icon id)
    std::string text;      // otherwise its text, in Windows-1252
};

struct DialogItemTemplate {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;   // dialog units
    uint16_t id = 0;
    TemplateText windowClass;  // atoms 0x80-0x85 are Button, Edit, Static, ListBox, ScrollBar, ComboBox
    std::string className;     // the class by name, atoms resolved
    TemplateText text;
    std::vector<uint8_t> creationData;  // after the size word, which counts itself
};

struct DialogTemplate {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    TemplateText menu;
    TemplateText windowClass;
    std::string caption;
    uint16_t pointSize = 0;    // with DS_SETFONT
    std::string faceName;
    std::vector<DialogItemTemplate> items;
};

// Reads a template; false when it is damaged or truncated.
bool ParseDialogTemplate(const uint8_t* bytes, size_t size, DialogTemplate* out);

}  // namespace lv::platform
