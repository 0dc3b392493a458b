// Where the SDL backend puts its frames. On X11 the pixels that changed are
// converted into a small shared-memory staging image and put into the window
// strip by strip, so the program keeps no 32-bit copy of the screen (the X
// server keeps the pixels); elsewhere (Wayland, other SDL drivers) they go
// into SDL's window surface.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/convert.h"
#include "host/host.h"

namespace lv::host::sdl {

// A small picture in host pixels kept on top of the frame as presented (the
// -fps overlay): at is its place in the window, pixels its width x height
// values 0x00RRGGBB row by row. changed: it is not what was last shown.
struct Overlay {
    Rect at;
    const uint32_t* pixels = nullptr;
    bool changed = false;
};

// Where two rectangles meet; empty (right <= left or bottom <= top) when they do not.
inline Rect Meet(const Rect& a, const Rect& b) {
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}
inline bool Empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Copies the overlay's pixels inside window rectangle r into a picture of r
// (pixels at r's top-left corner, pitch in bytes), with orMask set in each.
inline void CopyOverlay(const Overlay& o, const Rect& r, uint8_t* pixels, size_t pitch, uint32_t orMask) {
    const Rect m = Meet(o.at, r);
    if (Empty(m)) return;
    const size_t overlayWidth = size_t(o.at.right - o.at.left);
    for (int y = m.top; y < m.bottom; ++y) {
        const uint32_t* from = o.pixels + size_t(y - o.at.top) * overlayWidth + size_t(m.left - o.at.left);
        auto* to = reinterpret_cast<uint32_t*>(pixels + size_t(y - r.top) * pitch) + (m.left - r.left);
        for (int x = 0; x < m.right - m.left; ++x) to[x] = from[x] | orMask;
    }
}

class Presenter {
public:
    virtual ~Presenter() = default;
    // The size of the window's picture in pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Converts rectangles of the frame (already clipped to it) through the
    // scaler and shows them; with all, the whole frame and the black border
    // around the scaler's viewport. An overlay, when given, stays on top: it
    // is shown where the frame's pixels would cover it, and all of it when changed.
    virtual void Show(const Frame& frame, const NearestScaler& scaler, const Rect* rects, size_t count, bool all,
                      const Overlay* overlay = nullptr) = 0;
};

// Draws into the window's X11 drawable through MIT-SHM (or plain XPutImage on a
// display without it); null with the reason when the window's visual is not
// 32-bit 0x00RRGGBB or the window is not an X11 one.
std::unique_ptr<Presenter> CreateX11Presenter(SDL_Window* window, std::string* why);
// Draws into SDL's window surface; null with the reason when SDL cannot make it.
std::unique_ptr<Presenter> CreateSurfacePresenter(SDL_Window* window, std::string* error);

// The staging image's size: twice this, each half filled while the X server
// reads the other.
constexpr size_t kStagingHalfBytes = size_t(128) << 10;

}  // namespace lv::host::sdl
