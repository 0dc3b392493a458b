// Rectangles filled or framed with a brush, and the dotted focus frame.
#include <algorithm>

#include "gdi_private.h"

namespace lv::platform::gdi {

namespace {

// A rectangle of a DC's surface, cut by its clip, together with the surface.
bool Target(HDC hdc, LPCRECT rect, DcObject** dc, Surface** s, Rect* r) {
    *dc = GetDc(hdc);
    if (!*dc || !rect) return false;
    *s = TargetSurface(**dc);
    if (!*s) return false;
    *r = ToDevice(**dc, rect->left, rect->top, rect->right, rect->bottom);
    return !RectEmpty(*r);
}

void Fill(const DcObject& dc, Surface& s, const Rect& r, uint32_t value) {
    Rect c = Intersect(r, DeviceClip(dc));
    if (RectEmpty(c)) return;
    FillSurface(s, c, value);
    if (DrawsOnScreen(dc)) P().display.MarkDirty(c);
}

}  // namespace

}  // namespace lv::platform::gdi

using namespace lv::platform;
using namespace lv::platform::gdi;

int FillRect(HDC hdc, LPCRECT rect, HBRUSH hbrush) {
    DcObject* dc;
    Surface* s;
    Rect r;
    const BrushObject* brush = P().brushes.Get(HandleValue(hbrush));
    if (!brush) return 0;
    if (!Target(hdc, rect, &dc, &s, &r)) return 1;
    if (!brush->hollow) Fill(*dc, *s, r, ResolveColor(*dc, brush->color));
    return 1;
}

int FrameRect(HDC hdc, LPCRECT rect, HBRUSH hbrush) {
    DcObject* dc;
    Surface* s;
    Rect r;
    const BrushObject* brush = P().brushes.Get(HandleValue(hbrush));
    if (!brush) return 0;
    if (!Target(hdc, rect, &dc, &s, &r)) return 1;
    if (brush->hollow) return 1;
    uint32_t v = ResolveColor(*dc, brush->color);
    Fill(*dc, *s, Rect{r.left, r.top, r.right, r.top + 1}, v);
    Fill(*dc, *s, Rect{r.left, r.bottom - 1, r.right, r.bottom}, v);
    Fill(*dc, *s, Rect{r.left, r.top, r.left + 1, r.bottom}, v);
    Fill(*dc, *s, Rect{r.right - 1, r.top, r.right, r.bottom}, v);
    return 1;
}

void DrawFocusRect(HDC hdc, LPCRECT rect) {
    DcObject* dc;
    Surface* s;
    Rect r;
    if (!Target(hdc, rect, &dc, &s, &r)) return;
    // Every other pixel of the frame, counted from its top-left corner, is
    // inverted: on the palette screen the static colours are laid out so that
    // inverting an index gives the opposite static colour.
    uint32_t flip = s->bytesPerPixel == 1 ? 0xFFu : 0xFFFFFFu;
    Rect clip = DeviceClip(*dc);
    auto invert = [&](int x, int y) {
        if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
        if (((x - r.left) + (y - r.top)) & 1) return;
        WritePixel(*s, x, y, ReadPixel(*s, x, y) ^ flip);
    };
    for (int x = r.left; x < r.right; ++x) {
        invert(x, r.top);
        if (r.bottom - 1 > r.top) invert(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        invert(r.left, y);
        if (r.right - 1 > r.left) invert(r.right - 1, y);
    }
    Rect dirty = Intersect(r, clip);
    if (!RectEmpty(dirty) && DrawsOnScreen(*dc)) P().display.MarkDirty(dirty);
}
