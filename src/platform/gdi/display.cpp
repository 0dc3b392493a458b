// The emulated display: the screen surface, the hardware palette, the dirty
// list and the frames handed to the host for presentation.
#include <algorithm>
#include <cstring>

#include "gdi_private.h"

namespace lv::platform {

namespace {
// Past this many rectangles the dirty list collapses into its bounding box.
constexpr size_t kMaxDirtyRects = 16;
}  // namespace

void Display::MarkDirty(const Rect& r) {
    Rect c = Intersect(r, screen.Bounds());
    if (RectEmpty(c)) return;
    dirtyBounds = Union(dirtyBounds, c);
    for (const Rect& d : dirty)
        if (d.left <= c.left && d.top <= c.top && d.right >= c.right && d.bottom >= c.bottom) return;
    dirty.push_back(c);
    if (dirty.size() > kMaxDirtyRects) {
        dirty.clear();
        dirty.push_back(dirtyBounds);
    }
}

host::Frame CurrentFrame(bool withDirty) {
    const Display& d = P().display;
    host::Frame f;
    f.width = d.screen.width;
    f.height = d.screen.height;
    f.indexed = !d.truecolor;
    f.pixels = d.screen.bits.data();
    f.pitch = d.screen.pitch;
    f.palette = d.hardware.data();
    if (withDirty) {
        f.dirty = d.dirty.data();
        f.dirtyCount = d.dirty.size();
        f.full = d.paletteChanged;
    } else {
        f.full = true;
    }
    return f;
}

void ClearDirty() {
    Display& d = P().display;
    d.dirty.clear();
    d.dirtyBounds = Rect{};
    d.paletteChanged = false;
}

void FillScreenRect(const Rect& r, HBRUSH brush) {
    Display& d = P().display;
    const BrushObject* b = P().brushes.Get(HandleValue(brush));
    if (!b || b->hollow) return;
    Rect c = Intersect(r, d.screen.Bounds());
    if (RectEmpty(c)) return;
    DcObject screenDc;
    screenDc.palette = gdi::G().stock.defaultPalette;
    gdi::FillSurface(d.screen, c, ResolveColor(screenDc, b->color));
    d.MarkDirty(c);
}

void SaveScreenBits(const Rect& r, Surface* out) {
    if (!out) return;
    const Surface& s = P().display.screen;
    out->Allocate(std::max(r.right - r.left, 0), std::max(r.bottom - r.top, 0), s.bytesPerPixel);
    Rect c = Intersect(r, s.Bounds());
    if (RectEmpty(c)) return;
    size_t bytes = size_t(c.right - c.left) * size_t(s.bytesPerPixel);
    for (int y = c.top; y < c.bottom; ++y)
        std::memcpy(out->Row(y - r.top) + size_t(c.left - r.left) * size_t(s.bytesPerPixel),
                    s.Row(y) + size_t(c.left) * size_t(s.bytesPerPixel), bytes);
}

void RestoreScreenBits(const Rect& r, const Surface& saved) {
    Display& d = P().display;
    Surface& s = d.screen;
    if (saved.bytesPerPixel != s.bytesPerPixel) return;
    Rect within{r.left, r.top, r.left + saved.width, r.top + saved.height};
    Rect c = Intersect(Intersect(r, within), s.Bounds());
    if (RectEmpty(c)) return;
    size_t bytes = size_t(c.right - c.left) * size_t(s.bytesPerPixel);
    for (int y = c.top; y < c.bottom; ++y)
        std::memcpy(s.Row(y) + size_t(c.left) * size_t(s.bytesPerPixel),
                    saved.Row(y - r.top) + size_t(c.left - r.left) * size_t(s.bytesPerPixel), bytes);
    d.MarkDirty(c);
}

}  // namespace lv::platform
