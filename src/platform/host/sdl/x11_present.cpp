// Presenting on X11 as the period's X clients did: what changed is converted
// into a small staging image and put into the window strip by strip; the X
// server keeps the window's pixels, so the program keeps no copy of its own.
//
// Rows of one colour (the black screen of a first frame, a desktop) are not
// converted at all: the X server fills them, so a frame that is mostly one
// colour costs a few requests and no round trip.
//
// The staging image is one shared-memory segment in two halves. Strips are
// packed one after another into a half; when a half is full the other is
// used, after the X server has finished reading it (one round trip, and only
// when the server has not said so already). A display without MIT-SHM (a
// remote one) gets the same strips through plain XPutImage, which copies them
// into the request at once.
// Our headers first: X.h defines names (CursorShape) that the host interface uses.
#include "host/sdl/present.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace lv::host::sdl {

namespace {

constexpr size_t kAlign = 64;  // each strip starts on a cache line

bool g_attachFailed = false;
extern "C" int OnAttachError(Display*, XErrorEvent*) {
    g_attachFailed = true;
    return 0;
}

// Whether a window's visual stores a pixel as 32 bits 0x00RRGGBB (depth 24),
// or 0xAARRGGBB (depth 32): the layout the converter writes. SDL gives its
// windows a DirectColor visual where there is one, with a colour map that
// passes the pixel values through, as TrueColor does.
bool DirectLayout(Display* dpy, const XWindowAttributes& a) {
    if (!a.visual || (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor)) return false;
    if (a.visual->red_mask != 0xFF0000 || a.visual->green_mask != 0xFF00 || a.visual->blue_mask != 0xFF) return false;
    if (a.depth != 24 && a.depth != 32) return false;
    if (ImageByteOrder(dpy) != LSBFirst) return false;
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(dpy, &count);
    bool bits32 = false;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == a.depth) bits32 = formats[i].bits_per_pixel == 32;
    if (formats) XFree(formats);
    return bits32;
}

class X11Presenter final : public Presenter {
public:
    X11Presenter() = default;
    X11Presenter(const X11Presenter&) = delete;
    X11Presenter& operator=(const X11Presenter&) = delete;
    ~X11Presenter() override;

    bool Open(SDL_Window* window, std::string* why);
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void Show(const Frame& frame, const NearestScaler& scaler, const Rect* rects, size_t count, bool all,
              const Overlay* overlay) override;

private:
    bool AttachShared();
    void Send(const Frame& frame, const NearestScaler& scaler, const Rect& source, const Overlay* overlay);
    void PutOverlay(const Overlay& overlay);
    uint8_t* Reserve(size_t bytes);
    void Settle(int half);
    void Put(const Rect& out, uint8_t* pixels);

    Display* dpy_ = nullptr;
    Window window_ = 0;
    GC gc_ = nullptr;
    int width_ = 0, height_ = 0;
    uint32_t orMask_ = 0;
    XImage* image_ = nullptr;        // describes the strip being put; its data is ours
    bool shared_ = false;
    XShmSegmentInfo segment_{};
    std::unique_ptr<uint8_t[]> plain_;  // the staging image without MIT-SHM
    uint8_t* staging_ = nullptr;
    int half_ = 0;
    size_t used_ = 0;                // bytes of the current half handed out
    unsigned long lastPut_[2] = {};  // request number of the last put from each half; 0 when read
    unsigned long foreground_ = 0;   // the GC's fill colour
};

// Whether row y of the frame holds one value from left to right; its colour in *colour.
bool UniformRow(const Frame& f, int y, int left, int right, uint32_t* colour) {
    const uint8_t* row = f.pixels + size_t(y) * f.pitch;
    if (f.indexed) {
        const uint8_t v = row[left];
        for (int x = left + 1; x < right; ++x)
            if (row[x] != v) return false;
        *colour = f.palette[v] & 0xFFFFFFu;
        return true;
    }
    const uint8_t* first = row + size_t(left) * 4;
    if (right - left > 1 && std::memcmp(first, first + 4, size_t(right - left - 1) * 4) != 0) return false;
    uint32_t v;
    std::memcpy(&v, first, 4);
    *colour = v & 0xFFFFFFu;
    return true;
}

X11Presenter::~X11Presenter() {
    if (image_) {
        image_->data = nullptr;  // the staging memory is not Xlib's to free
        XDestroyImage(image_);
    }
    if (shared_) {
        XShmDetach(dpy_, &segment_);
        XSync(dpy_, False);
        shmdt(segment_.shmaddr);
    }
    if (gc_) XFreeGC(dpy_, gc_);
}

bool X11Presenter::Open(SDL_Window* window, std::string* why) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        *why = "not an X11 window";
        return false;
    }
    dpy_ = info.info.x11.display;
    window_ = info.info.x11.window;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy_, window_, &a)) {
        *why = "the window's attributes cannot be read";
        return false;
    }
    if (!DirectLayout(dpy_, a)) {
        char line[128];
        std::snprintf(line, sizeof line, "the window's visual is not 32-bit 0x00RRGGBB (depth %d, class %d, masks %lx %lx %lx)",
                      a.depth, a.visual ? a.visual->c_class : -1, a.visual ? a.visual->red_mask : 0,
                      a.visual ? a.visual->green_mask : 0, a.visual ? a.visual->blue_mask : 0);
        *why = line;
        return false;
    }
    width_ = a.width;
    height_ = a.height;
    orMask_ = a.depth == 32 ? 0xFF000000u : 0;
    gc_ = XCreateGC(dpy_, window_, 0, nullptr);
    if (!gc_) {
        *why = "no graphics context";
        return false;
    }
    XSetForeground(dpy_, gc_, orMask_);  // black, for the border around a scaled picture
    foreground_ = orMask_;
    if (AttachShared()) {
        image_ = XShmCreateImage(dpy_, a.visual, unsigned(a.depth), ZPixmap, reinterpret_cast<char*>(staging_),
                                 &segment_, 1, 1);
    } else {
        plain_.reset(new (std::nothrow) uint8_t[2 * kStagingHalfBytes]);
        staging_ = plain_.get();
        if (staging_)
            image_ = XCreateImage(dpy_, a.visual, unsigned(a.depth), ZPixmap, 0, reinterpret_cast<char*>(staging_), 1,
                                  1, 32, 4);
    }
    if (!image_) {
        *why = "no staging image";
        return false;
    }
    return true;
}

bool X11Presenter::AttachShared() {
    if (!XShmQueryExtension(dpy_)) return false;
    const int id = shmget(IPC_PRIVATE, 2 * kStagingHalfBytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* at = shmat(id, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    segment_.shmid = id;
    segment_.shmaddr = static_cast<char*>(at);
    segment_.readOnly = True;
    // A server that cannot reach the segment (another machine, another
    // namespace) refuses the attachment with an error, which must not end the program.
    g_attachFailed = false;
    XSync(dpy_, False);
    auto* previous = XSetErrorHandler(OnAttachError);
    const bool attached = XShmAttach(dpy_, &segment_) && (XSync(dpy_, False), !g_attachFailed);
    XSetErrorHandler(previous);
    // Marked for removal at once: it goes when both sides let go, also after a crash.
    shmctl(id, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(at);
        segment_ = XShmSegmentInfo{};
        return false;
    }
    shared_ = true;
    staging_ = static_cast<uint8_t*>(at);
    return true;
}

void X11Presenter::Settle(int half) {
    if (lastPut_[half] != 0 && LastKnownRequestProcessed(dpy_) < lastPut_[half]) XSync(dpy_, False);
    lastPut_[half] = 0;
}

uint8_t* X11Presenter::Reserve(size_t bytes) {
    used_ = (used_ + kAlign - 1) / kAlign * kAlign;
    if (used_ + bytes > kStagingHalfBytes) {
        half_ ^= 1;
        used_ = 0;
        if (shared_) Settle(half_);
    }
    uint8_t* p = staging_ + size_t(half_) * kStagingHalfBytes + used_;
    used_ += bytes;
    return p;
}

void X11Presenter::Put(const Rect& out, uint8_t* pixels) {
    const int w = out.right - out.left, h = out.bottom - out.top;
    image_->width = w;
    image_->height = h;
    image_->bytes_per_line = w * 4;
    image_->data = reinterpret_cast<char*>(pixels);
    if (shared_) {
        XShmPutImage(dpy_, window_, gc_, image_, 0, 0, out.left, out.top, unsigned(w), unsigned(h), False);
        lastPut_[half_] = NextRequest(dpy_) - 1;
    } else {
        XPutImage(dpy_, window_, gc_, image_, 0, 0, out.left, out.top, unsigned(w), unsigned(h));
    }
}

void X11Presenter::Show(const Frame& frame, const NearestScaler& scaler, const Rect* rects, size_t count, bool all,
                        const Overlay* overlay) {
    const Rect whole{0, 0, frame.width, frame.height};
    if (all) {
        rects = &whole;
        count = 1;
        if (foreground_ != orMask_) {
            foreground_ = orMask_;
            XSetForeground(dpy_, gc_, foreground_);
        }
        const Viewport& v = scaler.View();
        // The black border around a picture of another aspect ratio, drawn by the server.
        if (v.y > 0) XFillRectangle(dpy_, window_, gc_, 0, 0, unsigned(width_), unsigned(v.y));
        if (v.y + v.height < height_)
            XFillRectangle(dpy_, window_, gc_, 0, v.y + v.height, unsigned(width_), unsigned(height_ - v.y - v.height));
        if (v.x > 0) XFillRectangle(dpy_, window_, gc_, 0, v.y, unsigned(v.x), unsigned(v.height));
        if (v.x + v.width < width_)
            XFillRectangle(dpy_, window_, gc_, v.x + v.width, v.y, unsigned(width_ - v.x - v.width), unsigned(v.height));
    }
    for (size_t i = 0; i < count; ++i) {
        const Rect r = ClipToFrame(frame, rects[i]);
        if (r.right <= r.left || r.bottom <= r.top) continue;
        // Bands of rows: those of one colour, the same in every row, are filled by the
        // server; the rest are converted and sent.
        int top = r.top;
        while (top < r.bottom) {
            uint32_t colour = 0, next = 0;
            int bottom = top + 1;
            if (UniformRow(frame, top, r.left, r.right, &colour)) {
                while (bottom < r.bottom && UniformRow(frame, bottom, r.left, r.right, &next) && next == colour) ++bottom;
                Rect out = scaler.Identity() ? Rect{r.left, top, r.right, bottom}
                                             : scaler.MapRect(Rect{r.left, top, r.right, bottom});
                out = Rect{std::max(out.left, 0), std::max(out.top, 0), std::min(out.right, width_),
                           std::min(out.bottom, height_)};
                if (overlay && !Empty(Meet(out, overlay->at))) {
                    // A band under the overlay is sent with the overlay in it, so the
                    // window never shows the band without it.
                    Send(frame, scaler, Rect{r.left, top, r.right, bottom}, overlay);
                } else if (out.right > out.left && out.bottom > out.top) {
                    if (foreground_ != (colour | orMask_)) {
                        foreground_ = colour | orMask_;
                        XSetForeground(dpy_, gc_, foreground_);
                    }
                    XFillRectangle(dpy_, window_, gc_, out.left, out.top, unsigned(out.right - out.left),
                                   unsigned(out.bottom - out.top));
                }
            } else {
                while (bottom < r.bottom && !UniformRow(frame, bottom, r.left, r.right, &next)) ++bottom;
                Send(frame, scaler, Rect{r.left, top, r.right, bottom}, overlay);
            }
            top = bottom;
        }
    }
    // After a whole frame (whose border may run under it) or a change of its own, the overlay itself.
    if (overlay && (all || overlay->changed)) PutOverlay(*overlay);
    XFlush(dpy_);
}

void X11Presenter::Send(const Frame& frame, const NearestScaler& scaler, const Rect& source, const Overlay* overlay) {
    const bool identity = scaler.Identity();
    Rect out = identity ? source : scaler.MapRect(source);
    out = Rect{std::max(out.left, 0), std::max(out.top, 0), std::min(out.right, width_), std::min(out.bottom, height_)};
    ForEachStrip(out, kStagingHalfBytes, [&](const Rect& s) {
        const size_t pitch = size_t(s.right - s.left) * 4;
        uint8_t* p = Reserve(pitch * size_t(s.bottom - s.top));
        if (identity)
            ConvertFrameRectTo(frame, s, p, pitch, orMask_);
        else
            scaler.ScaleInto(frame, s, p, pitch, orMask_);
        if (overlay) CopyOverlay(*overlay, s, p, pitch, orMask_);
        Put(s, p);
    });
}

void X11Presenter::PutOverlay(const Overlay& overlay) {
    const Rect at = Meet(overlay.at, Rect{0, 0, width_, height_});
    ForEachStrip(at, kStagingHalfBytes, [&](const Rect& s) {
        const size_t pitch = size_t(s.right - s.left) * 4;
        uint8_t* p = Reserve(pitch * size_t(s.bottom - s.top));
        CopyOverlay(overlay, s, p, pitch, orMask_);
        Put(s, p);
    });
}

}  // namespace

std::unique_ptr<Presenter> CreateX11Presenter(SDL_Window* window, std::string* why) {
    auto p = std::make_unique<X11Presenter>();
    if (!p->Open(window, why)) return nullptr;
    return p;
}

}  // namespace lv::host::sdl
