// Pixels and rectangles.
#include <algorithm>
#include <cstring>

#include "gdi_private.h"

namespace lv::platform {

namespace gdi {

void FillSurface(Surface& s, const Rect& r, uint32_t value) {
    Rect c = Intersect(r, s.Bounds());
    if (RectEmpty(c)) return;
    for (int y = c.top; y < c.bottom; ++y) {
        if (s.bytesPerPixel == 1) {
            std::memset(s.Row(y) + c.left, int(value & 0xFF), size_t(c.right - c.left));
        } else {
            uint8_t* row = s.Row(y);
            for (int x = c.left; x < c.right; ++x) std::memcpy(row + size_t(x) * 4, &value, 4);
        }
    }
}

namespace {
// Fills a rectangle of a DC's surface, cut by the DC's clip, and records it
// when the surface is the screen.
void FillClipped(const DcObject& dc, Surface& s, const Rect& r, uint32_t value) {
    ForEachClipped(dc, r, [&](const Rect& c) {
        FillSurface(s, c, value);
        if (DrawsOnScreen(dc)) P().display.MarkDirty(c);
    });
}
}  // namespace

}  // namespace gdi

}  // namespace lv::platform

using namespace lv::platform;
using namespace lv::platform::gdi;


BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DcObject* dc = GetDc(hdc);
    if (!dc) return FALSE;
    Surface* s = TargetSurface(*dc);
    if (!s) return FALSE;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    Rect r = ToDevice(*dc, left, top, right, bottom);
    if (RectEmpty(r)) return TRUE;

    const BrushObject* brush = P().brushes.Get(HandleValue(dc->brush));
    const PenObject* pen = P().pens.Get(HandleValue(dc->pen));
    bool outline = pen && !pen->hollow;
    if (brush && !brush->hollow) {
        // The brush paints inside the frame; with the null pen the frame is left as it was.
        Rect inside{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        if (!RectEmpty(inside)) FillClipped(*dc, *s, inside, ResolveColor(*dc, brush->color));
    }
    if (outline) {
        // A one-pixel frame along the inside of the rectangle.
        uint32_t v = ResolveColor(*dc, pen->color);
        FillClipped(*dc, *s, Rect{r.left, r.top, r.right, r.top + 1}, v);
        FillClipped(*dc, *s, Rect{r.left, r.bottom - 1, r.right, r.bottom}, v);
        FillClipped(*dc, *s, Rect{r.left, r.top + 1, r.left + 1, r.bottom - 1}, v);
        FillClipped(*dc, *s, Rect{r.right - 1, r.top + 1, r.right, r.bottom - 1}, v);
    }
    return TRUE;
}

namespace {

constexpr COLORREF kInvalidColor = 0xFFFFFFFFu;

// The surface and device pixel a DC's point falls on; false outside its clip.
bool PixelTarget(HDC hdc, int x, int y, DcObject** dc, Surface** surface, Rect* pixel) {
    *dc = GetDc(hdc);
    if (!*dc) return false;
    *surface = TargetSurface(**dc);
    if (!*surface) return false;
    *pixel = ToDevice(**dc, x, y, int64_t(x) + 1, int64_t(y) + 1);
    bool inside = false;
    ForEachClipped(**dc, *pixel, [&](const Rect&) { inside = true; });
    return inside;
}

}  // namespace

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DcObject* dc;
    Surface* s;
    Rect p;
    if (!PixelTarget(hdc, x, y, &dc, &s, &p)) return kInvalidColor;
    uint32_t v = ResolveColor(*dc, color);
    WritePixel(*s, p.left, p.top, v);
    if (DrawsOnScreen(*dc)) P().display.MarkDirty(p);
    return ColorRefOf(PixelToRgb(v));
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DcObject* dc;
    Surface* s;
    Rect p;
    if (!PixelTarget(hdc, x, y, &dc, &s, &p)) return kInvalidColor;
    return ColorRefOf(PixelToRgb(ReadPixel(*s, p.left, p.top)));
}
