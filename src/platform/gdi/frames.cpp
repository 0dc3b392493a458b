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
    ForEachClipped(dc, r, [&](const Rect& c) {
        FillSurface(s, c, value);
        if (DrawsOnScreen(dc)) P().display.MarkDirty(c);
    });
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
    // The clip's rectangles do not overlap, so each pixel is inverted once at most.
    ForEachClipped(*dc, r, [&](const Rect& clip) {
        auto invert = [&](int x, int y) {
            if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
            if (((x - r.left) + (y - r.top)) & 1) return;
            WritePixel(*s, x, y, ReadPixel(*s, x, y) ^ flip);
        };
        for (int x = std::max(r.left, clip.left); x < std::min(r.right, clip.right); ++x) {
            invert(x, r.top);
            if (r.bottom - 1 > r.top) invert(x, r.bottom - 1);
        }
        for (int y = std::max(r.top + 1, clip.top); y < std::min(r.bottom - 1, clip.bottom); ++y) {
            invert(r.left, y);
            if (r.right - 1 > r.left) invert(r.right - 1, y);
        }
        if (DrawsOnScreen(*dc)) P().display.MarkDirty(clip);
    });
}

// The 3-D borders of push buttons, edit fields and frames: each border is a
// one-pixel line on the top and left sides in one colour and on the bottom
// and right in another, the outer border first.
BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
    DcObject* dc;
    Surface* s;
    Rect r;
    if (!Target(hdc, rect, &dc, &s, &r)) return rect != nullptr && GetDc(hdc) != nullptr;
    const COLORREF white = RGB(255, 255, 255), light = RGB(192, 192, 192), shadow = RGB(128, 128, 128),
                   dark = RGB(0, 0, 0);
    struct Border {
        UINT raised, sunken;
        COLORREF raisedTopLeft, raisedBottomRight, sunkenTopLeft, sunkenBottomRight;
    };
    const Border borders[2] = {
        {BDR_RAISEDOUTER, BDR_SUNKENOUTER, light, dark, shadow, white},
        {BDR_RAISEDINNER, BDR_SUNKENINNER, white, shadow, dark, light},
    };
    for (const Border& b : borders) {
        if (RectEmpty(r)) break;
        COLORREF topLeft, bottomRight;
        if (edge & b.raised) {
            topLeft = b.raisedTopLeft;
            bottomRight = b.raisedBottomRight;
        } else if (edge & b.sunken) {
            topLeft = b.sunkenTopLeft;
            bottomRight = b.sunkenBottomRight;
        } else {
            continue;
        }
        uint32_t tl = ResolveColor(*dc, topLeft), br = ResolveColor(*dc, bottomRight);
        if (flags & BF_BOTTOM) Fill(*dc, *s, Rect{r.left, r.bottom - 1, r.right, r.bottom}, br);
        if (flags & BF_RIGHT) Fill(*dc, *s, Rect{r.right - 1, r.top, r.right, r.bottom}, br);
        if (flags & BF_TOP) Fill(*dc, *s, Rect{r.left, r.top, r.right - 1, r.top + 1}, tl);
        if (flags & BF_LEFT) Fill(*dc, *s, Rect{r.left, r.top, r.left + 1, r.bottom - 1}, tl);
        if (flags & BF_LEFT) ++r.left;
        if (flags & BF_TOP) ++r.top;
        if (flags & BF_RIGHT) --r.right;
        if (flags & BF_BOTTOM) --r.bottom;
    }
    if ((flags & BF_MIDDLE) && !RectEmpty(r)) Fill(*dc, *s, r, ResolveColor(*dc, light));
    if (flags & BF_ADJUST) {
        rect->left = SHORT(r.left - dc->originX);
        rect->top = SHORT(r.top - dc->originY);
        rect->right = SHORT(std::max(r.left, r.right) - dc->originX);
        rect->bottom = SHORT(std::max(r.top, r.bottom) - dc->originY);
    }
    return TRUE;
}
