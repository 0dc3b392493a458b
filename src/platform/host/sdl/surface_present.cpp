// Presenting through SDL's window surface: for Wayland and the SDL drivers
// other than X11. SDL keeps a 32-bit copy of the window there; the changed
// rectangles are converted into it and SDL is told which ones to show.
#include <vector>

#include "host/sdl/present.h"

namespace lv::host::sdl {

namespace {

class SurfacePresenter final : public Presenter {
public:
    explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
    SurfacePresenter(const SurfacePresenter&) = delete;
    SurfacePresenter& operator=(const SurfacePresenter&) = delete;
    ~SurfacePresenter() override {
        if (shadow_) SDL_FreeSurface(shadow_);
    }

    bool Open(std::string* error);
    int Width() const override { return surface_->w; }
    int Height() const override { return surface_->h; }
    void Show(const Frame& frame, const NearestScaler& scaler, const Rect* rects, size_t count, bool all,
              const Overlay* overlay) override;

private:
    void ConvertRect(const Frame& frame, const NearestScaler& scaler, const Rect& r);
    void PutOverlay(const Overlay& overlay, bool all);

    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;  // the window's, owned by SDL
    SDL_Surface* shadow_ = nullptr;   // ours, when the window's layout is not 0x00RRGGBB
    uint32_t alphaMask_ = 0;
    std::vector<SDL_Rect> updated_;
};

bool SurfacePresenter::Open(std::string* error) {
    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_) {
        *error = std::string("cannot draw into the window: ") + SDL_GetError();
        return false;
    }
    switch (surface_->format->format) {
        case SDL_PIXELFORMAT_RGB888: break;
        case SDL_PIXELFORMAT_ARGB8888: alphaMask_ = 0xFF000000u; break;
        default:
            // Some other layout: convert into a shadow of our own and let SDL blit it across.
            shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32, SDL_PIXELFORMAT_RGB888);
            if (!shadow_) {
                *error = std::string("cannot make a frame buffer: ") + SDL_GetError();
                return false;
            }
    }
    return true;
}

void SurfacePresenter::ConvertRect(const Frame& frame, const NearestScaler& scaler, const Rect& r) {
    SDL_Surface* target = shadow_ ? shadow_ : surface_;
    auto* pixels = static_cast<uint8_t*>(target->pixels);
    size_t pitch = size_t(target->pitch);
    Rect out;
    if (scaler.Identity()) {
        ConvertFrameRect(frame, r, pixels, pitch, alphaMask_);
        out = r;
    } else {
        out = scaler.ScaleRect(frame, r, pixels, pitch, alphaMask_);
    }
    if (out.right <= out.left || out.bottom <= out.top) return;
    SDL_Rect s{out.left, out.top, out.right - out.left, out.bottom - out.top};
    if (shadow_) {
        SDL_Rect d = s;
        SDL_BlitSurface(shadow_, &s, surface_, &d);
    }
    updated_.push_back(s);
}

void SurfacePresenter::Show(const Frame& frame, const NearestScaler& scaler, const Rect* rects, size_t count,
                            bool all, const Overlay* overlay) {
    updated_.clear();
    bool locked = SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) == 0;
    if (all) {
        const Viewport& v = scaler.View();
        if (v.x > 0 || v.y > 0 || v.width < surface_->w || v.height < surface_->h) {
            // Black borders around a picture of another aspect ratio.
            SDL_FillRect(shadow_ ? shadow_ : surface_, nullptr, alphaMask_);
        }
        ConvertRect(frame, scaler, Rect{0, 0, frame.width, frame.height});
    } else {
        for (size_t i = 0; i < count; ++i) {
            const Rect r = ClipToFrame(frame, rects[i]);
            if (r.right > r.left && r.bottom > r.top) ConvertRect(frame, scaler, r);
        }
    }
    if (overlay) PutOverlay(*overlay, all);
    if (locked) SDL_UnlockSurface(surface_);
    if (all) {
        SDL_UpdateWindowSurface(window_);
    } else if (!updated_.empty()) {
        SDL_UpdateWindowSurfaceRects(window_, updated_.data(), int(updated_.size()));
    }
}

void SurfacePresenter::PutOverlay(const Overlay& overlay, bool all) {
    // Drawn again over whatever of the frame was just put where it stands, and when it changed.
    const Rect at = Meet(overlay.at, Rect{0, 0, surface_->w, surface_->h});
    if (Empty(at)) return;
    bool due = all || overlay.changed;
    for (const SDL_Rect& u : updated_) due = due || !Empty(Meet(at, Rect{u.x, u.y, u.x + u.w, u.y + u.h}));
    if (!due) return;
    SDL_Surface* target = shadow_ ? shadow_ : surface_;
    auto* pixels = static_cast<uint8_t*>(target->pixels) + size_t(at.top) * size_t(target->pitch) + size_t(at.left) * 4;
    CopyOverlay(overlay, at, pixels, size_t(target->pitch), alphaMask_);
    SDL_Rect s{at.left, at.top, at.right - at.left, at.bottom - at.top};
    if (shadow_) {
        SDL_Rect d = s;
        SDL_BlitSurface(shadow_, &s, surface_, &d);
    }
    updated_.push_back(s);
}

}  // namespace

std::unique_ptr<Presenter> CreateSurfacePresenter(SDL_Window* window, std::string* error) {
    auto p = std::make_unique<SurfacePresenter>(window);
    if (!p->Open(error)) return nullptr;
    return p;
}

}  // namespace lv::host::sdl
