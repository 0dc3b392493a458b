// A platform on the offscreen backend for the GDI tests, and small helpers
// that look at the emulated display directly.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include <vector>

#include "internal.h"
#include "support/lvtest.h"
#include "winapi.h"

namespace gditest {

// Each test runs on its own platform, started in SetUp and stopped in TearDown. A derived class
// that overrides SetUp has to call Start, and one that overrides TearDown has to call this one
// after freeing its handles.
class GdiTest : public ::testing::Test {
protected:
    void Start(int width = 64, int height = 48, bool truecolor = false) {
        lvtest::PlatformOptions o;
        o.width = width;
        o.height = height;
        o.truecolor = truecolor;
        lvtest::StartPlatform(o);
        // Set after the start, so TearDown does not stop a platform that did not come up.
        started_ = true;
    }
    void SetUp() override { Start(); }
    void TearDown() override {
        if (started_) lvtest::StopPlatform();
    }

    static void ClearDirty() { lv::platform::ClearDirty(); }
    static lv::platform::Display& Disp() { return lv::platform::P().display; }
    // The stored value of a screen pixel: a hardware index, or 0x00RRGGBB.
    static uint32_t ScreenValue(int x, int y) {
        const auto& s = Disp().screen;
        if (s.bytesPerPixel == 1) return s.Row(y)[x];
        uint32_t v;
        std::memcpy(&v, s.Row(y) + size_t(x) * 4, 4);
        return v;
    }
    static lv::platform::Surface& BitmapSurface(HBITMAP bmp) {
        // Looks the handle up in the bitmap table, which gives null for a freed one, so the bitmap
        // has to be alive.
        return lv::platform::P().bitmaps.Get(lv::platform::HandleValue(bmp))->surface;
    }
    static void FillBitmap(HBITMAP bmp, uint32_t value) {
        auto& s = BitmapSurface(bmp);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) Put(s, x, y, value);
    }
    static void Put(lv::platform::Surface& s, int x, int y, uint32_t v) {
        // Writes to storage without a bounds check or a dirty mark. In palette mode the value is
        // cut to its low byte.
        if (s.bytesPerPixel == 1)
            s.Row(y)[x] = uint8_t(v);
        else
            std::memcpy(s.Row(y) + size_t(x) * 4, &v, 4);
    }
    static uint32_t Get(const lv::platform::Surface& s, int x, int y) {
        if (s.bytesPerPixel == 1) return s.Row(y)[x];
        uint32_t v;
        std::memcpy(&v, s.Row(y) + size_t(x) * 4, 4);
        return v;
    }

    static HPALETTE MakePalette(const std::vector<PALETTEENTRY>& entries) {
        std::vector<uint8_t> buf(LOGPALETTE_SIZE(entries.size()));
        auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = WORD(entries.size());
        std::memcpy(lp->palPalEntry, entries.data(), entries.size() * sizeof(PALETTEENTRY));
        // The buffer goes away on return while the tests go on using the palette, so CreatePalette
        // has to keep its own copy.
        return CreatePalette(lp);
    }

    bool started_ = false;
};

inline PALETTEENTRY Pe(int r, int g, int b, int flags = 0) {
    return PALETTEENTRY{BYTE(r), BYTE(g), BYTE(b), BYTE(flags)};
}

}  // namespace gditest
