// Dialog templates made in memory for tests, in the binary form a resource
// compiler writes: a header, then each control on a four-byte boundary, with
// the strings in UTF-16.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "winapi.h"

namespace dlgtest {

class TemplateBuilder {
public:
    TemplateBuilder(DWORD style, int x, int y, int cx, int cy, const std::string& caption, int pointSize = 8,
                    const std::string& face = "MS Sans Serif")
        : style_(style), x_(x), y_(y), cx_(cx), cy_(cy), caption_(caption), pointSize_(pointSize), face_(face) {}

    // A control of a class given by name; its text, id, style (WS_CHILD is added) and place in dialog units.
    TemplateBuilder& Item(const std::string& className, const std::string& text, int id, DWORD style, int x, int y,
                          int cx, int cy) {
        items_.push_back(ItemData{className, text, id, DWORD(style | WS_CHILD), x, y, cx, cy});
        return *this;
    }
    // Gives the n-th control WS_DISABLED.
    TemplateBuilder& Disable(size_t n) {
        if (n < items_.size()) items_[n].style |= WS_DISABLED;
        return *this;
    }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> b;
        Dword(b, style_);
        Dword(b, 0);
        Word(b, uint16_t(items_.size()));
        for (int v : {x_, y_, cx_, cy_}) Word(b, uint16_t(v));
        Word(b, 0);  // no menu
        Word(b, 0);  // the standard dialog class
        String(b, caption_);
        if (style_ & DS_SETFONT) {
            Word(b, uint16_t(pointSize_));
            String(b, face_);
        }
        for (const ItemData& it : items_) {
            while (b.size() % 4) b.push_back(0);
            Dword(b, it.style);
            Dword(b, 0);
            for (int v : {it.x, it.y, it.cx, it.cy}) Word(b, uint16_t(v));
            Word(b, uint16_t(it.id));
            String(b, it.className);
            String(b, it.text);
            Word(b, 0);  // no creation data
        }
        return b;
    }

private:
    struct ItemData {
        std::string className;
        std::string text;
        int id;
        DWORD style;
        int x, y, cx, cy;
    };
    static void Word(std::vector<uint8_t>& b, uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    static void Dword(std::vector<uint8_t>& b, uint32_t v) {
        Word(b, uint16_t(v));
        Word(b, uint16_t(v >> 16));
    }
    static void String(std::vector<uint8_t>& b, const std::string& s) {
        for (unsigned char c : s) Word(b, c);
        Word(b, 0);
    }

    DWORD style_;
    int x_, y_, cx_, cy_;
    std::string caption_;
    int pointSize_;
    std::string face_;
    std::vector<ItemData> items_;
};

}  // namespace dlgtest
