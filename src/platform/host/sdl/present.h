// Where the SDL backend puts its frames. On X11 the pixels that changed are
// converted into a small shared-memory staging image and put into the window
// strip by strip, so the program keeps no 32-bit copy of the screen (the X
// server keeps the pixels); elsewhere (Wayland, other SDL drivers) they go
// into SDL's window surface.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <memory>
#include <string>

#include "host/convert.h"
#include "host/host.h"

namespace lv::host::sdl {

class Presenter {
public:
    virtual ~Presenter() = default;
    // The size of the window's picture in pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Converts rectangles of the frame (already clipped to it) through the
    // scaler and shows them; with all, the whole frame and the black border
    // around the scaler's viewport.
    virtual void Show(const Frame& frame, const NearestScaler& scaler, const Rect* rects, size_t count,
                      bool all) = 0;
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
