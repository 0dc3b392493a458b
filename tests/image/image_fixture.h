// What the image tests share: the platform on the offscreen backend with the
// saver's screen size set, files written to a private folder and named the DOS
// way, and the screen read back pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "image/bmp_builder.h"
#include "internal.h"
#include "shell/shell.h"
#include "support/lvtest.h"
#include "winapi.h"

namespace imagetest {

// The host path as a DOS name on drive Z:, the host's root.
inline std::string DosPath(const std::string& hostPath) {
    std::string dos = "Z:";
    for (char c : hostPath) dos.push_back(c == '/' ? '\\' : c);
    return dos;
}

// 0x00RRGGBB of a COLORREF.
inline uint32_t Rgb(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); }

// Live global or local memory blocks: the values of the handle space that
// belong to that kind.
inline size_t LiveBlocks(lv::platform::HandleKind kind) {
    size_t n = 0;
    for (uint32_t value = 1; value <= 0xFFFF; ++value) n += lv::platform::KindOfHandle(value) == kind;
    return n;
}

// Objects and memory that the platform holds, to show that nothing leaked.
struct Holdings {
    size_t palettes, bitmaps, dcs, globals, locals;
    bool operator==(const Holdings&) const = default;
};
inline Holdings Held() {
    auto& p = lv::platform::P();
    return Holdings{p.palettes.Count(), p.bitmaps.Count(), p.dcs.Count(),
                    LiveBlocks(lv::platform::HandleKind::Global), LiveBlocks(lv::platform::HandleKind::Local)};
}
inline void PrintTo(const Holdings& h, std::ostream* os) {
    *os << "{palettes " << h.palettes << ", bitmaps " << h.bitmaps << ", dcs " << h.dcs << ", global blocks "
        << h.globals << ", local blocks " << h.locals << "}";
}

class ImageTest : public ::testing::Test {
protected:
    void Start(int width, int height, bool truecolor) {
        lvtest::StartPlatform({.width = width, .height = height, .truecolor = truecolor});
        started_ = true;
        cxScreen = SHORT(width);
        cyScreen = SHORT(height);
        dir_ = lvtest::MakeTempDir();
    }
    void TearDown() override {
        if (started_) lvtest::StopPlatform();
    }

    // Writes bytes to a new file in the test's folder; returns its DOS name.
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string host = dir_ + "/" + name;
        lvtest::WriteFile(host, bytes);
        return DosPath(host);
    }

    // The colour of a screen pixel, 0x00RRGGBB.
    static uint32_t ScreenAt(int x, int y) {
        HDC hdc = GetDC(0);
        COLORREF c = GetPixel(hdc, x, y);
        ReleaseDC(0, hdc);
        return Rgb(c);
    }

    bool started_ = false;
    std::string dir_;
};

}  // namespace imagetest
