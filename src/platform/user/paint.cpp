// Visible regions, update regions and painting: what part of the screen each
// window may draw on, what it must draw again, and the order it does so in.
#include <algorithm>

#include "internal.h"
#include "user/controls/controls.h"

namespace lv::platform {

namespace {

// Windows of a class with CS_SAVEBITS keep the pixels they cover while shown.
struct SavedBits {
    HWND hwnd;
    Rect rect;
    SavedScreenBits pixels;
};
std::vector<SavedBits> g_savedBits;

// The first window of a subtree, parents before children and lower children
// first, that has something to paint.
HWND FindPaint(HWND hwnd, HWND within) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w || !(w->style & WS_VISIBLE) || w->destroying) return nullptr;
    if ((!within || hwnd == within) && (!w->update.Empty() || w->framePending)) return hwnd;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (HWND found = FindPaint(*it, within)) return found;
    return nullptr;
}

RECT ToClientRect(HWND hwnd, const Rect& screen) {
    Rect c = ClientScreenRect(hwnd);
    return RECT{SHORT(screen.left - c.left), SHORT(screen.top - c.top), SHORT(screen.right - c.left),
                SHORT(screen.bottom - c.top)};
}

// A client rectangle (or the whole client area) as a region of the screen.
Region ClientArea(HWND hwnd, LPCRECT rect) {
    Rect c = ClientScreenRect(hwnd);
    Rect r = c;
    if (rect) r = Intersect(c, Rect{c.left + rect->left, c.top + rect->top, c.left + rect->right, c.top + rect->bottom});
    Region area;
    area.Add(r);
    return area;
}

}  // namespace

void LayoutChanged() {
    if (++P().layout == 0) P().layout = 1;
}

namespace {

Region ComputeVisibleRegion(HWND hwnd, bool clientArea) {
    PlatformState& p = P();
    Region region;
    WindowObject* w = GetWindowObject(hwnd);
    if (!w || !IsWindowVisible(hwnd)) return region;
    Rect area = Intersect(clientArea ? ClientScreenRect(hwnd) : WindowScreenRect(hwnd), p.display.screen.Bounds());
    for (HWND a = w->parent; a; a = GetWindowObject(a)->parent) area = Intersect(area, ClientScreenRect(a));
    region.Add(area);
    // Minus the siblings above it at every level, and the top-level windows above its own.
    for (HWND x = hwnd; x && !region.Empty();) {
        WindowObject* xo = GetWindowObject(x);
        if (xo->parent) {
            for (HWND s : GetWindowObject(xo->parent)->children) {
                if (s == x) break;
                const WindowObject* so = GetWindowObject(s);
                if ((so->style & WS_VISIBLE) && !so->transparent) region.Subtract(WindowScreenRect(s));
            }
            x = xo->parent;
        } else {
            auto it = std::find(p.zorder.begin(), p.zorder.end(), x);
            if (it != p.zorder.end())
                for (++it; it != p.zorder.end(); ++it)
                    if (GetWindowObject(*it)->style & WS_VISIBLE) region.Subtract(WindowScreenRect(*it));
            break;
        }
    }
    // Minus its own children when it clips them.
    if (clientArea && (w->style & WS_CLIPCHILDREN))
        for (HWND c : w->children)
            if ((GetWindowObject(c)->style & WS_VISIBLE) && !GetWindowObject(c)->transparent)
                region.Subtract(WindowScreenRect(c));
    return region;
}

}  // namespace

const WindowObject::VisibleCache* CachedVisibleRegion(HWND hwnd, bool clientArea) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return nullptr;
    WindowObject::VisibleCache& cache = w->visible[clientArea ? 1 : 0];
    if (cache.layout != P().layout) {
        // Nothing in between sends a message, so w stays valid.
        cache.region = ComputeVisibleRegion(hwnd, clientArea);
        cache.bounds = cache.region.Bounds();
        cache.layout = P().layout;
    }
    return &cache;
}

Region VisibleRegion(HWND hwnd, bool clientArea) {
    const WindowObject::VisibleCache* cache = CachedVisibleRegion(hwnd, clientArea);
    return cache ? cache->region : Region{};
}

bool RefreshWindowDc(DcObject& dc) {
    if (dc.kind != DcKind::Window || dc.layout == P().layout) return dc.kind != DcKind::Window || dc.hwnd;
    dc.layout = P().layout;
    const WindowObject::VisibleCache* cache = CachedVisibleRegion(dc.hwnd, dc.clientArea);
    if (!cache) {
        dc.clip = Rect{};
        dc.clipRects.clear();
        return false;
    }
    Rect origin = dc.clientArea ? ClientScreenRect(dc.hwnd) : WindowScreenRect(dc.hwnd);
    dc.originX = origin.left;
    dc.originY = origin.top;
    if (dc.paint) {
        Region v = cache->region;
        v.Intersect(Region{dc.paintRects});
        dc.clipRects = std::move(v.rects);
        dc.clip = Region{dc.clipRects}.Bounds();
    } else {
        dc.clipRects = cache->region.rects;
        dc.clip = cache->bounds;
    }
    return true;
}

void InvalidateScreenArea(HWND hwnd, const Region& area, bool erase, bool children) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w || area.Empty()) return;
    Region inClient = area;
    inClient.Intersect(ClientScreenRect(hwnd));
    if (!inClient.Empty()) {
        w->update.Add(inClient);
        if (erase) w->erasePending = true;
    }
    Rect frame = Intersect(area.Bounds(), WindowScreenRect(hwnd));
    if (!RectEmpty(frame) && FrameInsets(w->style).top > 0) {
        Region outside;
        outside.Add(WindowScreenRect(hwnd));
        outside.Subtract(ClientScreenRect(hwnd));
        outside.Intersect(area);
        if (!outside.Empty()) w->framePending = true;
    }
    if (children && !(w->style & WS_CLIPCHILDREN) && !inClient.Empty())
        for (HWND c : std::vector<HWND>(w->children)) InvalidateScreenArea(c, inClient, erase, true);
}

HWND NextWindowToPaint(HWND within) {
    for (HWND h : std::vector<HWND>(P().zorder))
        if (HWND found = FindPaint(h, within)) return found;
    return nullptr;
}

void SaveBitsUnder(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w || !w->cls || !(w->cls->wc.style & CS_SAVEBITS) || w->parent) return;
    Rect r = Intersect(WindowScreenRect(hwnd), P().display.screen.Bounds());
    if (RectEmpty(r)) return;
    SavedBits saved{hwnd, r, {}};
    SaveScreenBits(r, &saved.pixels);
    g_savedBits.push_back(std::move(saved));
}

bool RestoreBitsUnder(HWND hwnd) {
    for (auto it = g_savedBits.begin(); it != g_savedBits.end(); ++it) {
        if (it->hwnd == hwnd) {
            // The pixels go back only when the window still covers the place they came from.
            Rect now = Intersect(WindowScreenRect(hwnd), P().display.screen.Bounds());
            bool same = now.left == it->rect.left && now.top == it->rect.top && now.right == it->rect.right &&
                        now.bottom == it->rect.bottom;
            if (same) RestoreScreenBits(it->rect, it->pixels);
            g_savedBits.erase(it);
            return same;
        }
    }
    return false;
}

void ForgetSavedBits() { g_savedBits.clear(); }

void FillScreenRegion(const Region& area, HBRUSH brush) {
    for (const Rect& r : area.rects) FillScreenRect(r, brush);
}

}  // namespace lv::platform

using namespace lv::platform;

void InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
    if (!hwnd) {
        // The whole screen: every top-level window.
        for (HWND h : std::vector<HWND>(P().zorder)) InvalidateRect(h, nullptr, erase);
        return;
    }
    if (!IsWindow(hwnd)) return;
    // A parent that does not clip its children draws over them: they paint again after it.
    InvalidateScreenArea(hwnd, ClientArea(hwnd, rect), erase != 0, true);
}

void ValidateRect(HWND hwnd, LPCRECT rect) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return;
    if (!rect) {
        w->update.Clear();
        w->erasePending = false;
        return;
    }
    Region area = ClientArea(hwnd, rect);
    for (const Rect& r : area.rects) w->update.Subtract(r);
    if (w->update.Empty()) w->erasePending = false;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return FALSE;
    Region visible = w->update;
    Rect b = visible.Bounds();
    if (rect) *rect = RectEmpty(b) ? RECT{0, 0, 0, 0} : ToClientRect(hwnd, b);
    if (erase && w->erasePending && !RectEmpty(b)) {
        // Erasing now, as BeginPaint would.
        w->erasePending = false;
        HDC hdc = GetDC(hwnd);
        if (DcObject* dc = P().dcs.Get(HandleValue(hdc))) {
            dc->paint = true;
            dc->paintRects = w->update.rects;
            dc->layout = 0;
        }
        SendMessage(hwnd, WM_ERASEBKGND, (WPARAM)hdc, 0);
        ReleaseDC(hwnd, hdc);
    }
    return RectEmpty(b) ? FALSE : TRUE;
}

void UpdateWindow(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w || !IsWindowVisible(hwnd)) return;
    if (w->framePending) SendMessage(hwnd, WM_NCPAINT, 1, 0);
    if ((w = GetWindowObject(hwnd)) && !w->update.Empty()) SendMessage(hwnd, WM_PAINT, 0, 0);
    // Children paint after their parent.
    if ((w = GetWindowObject(hwnd)))
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) UpdateWindow(*it);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w || !ps) return nullptr;
    if (w->framePending) {
        SendMessage(hwnd, WM_NCPAINT, 1, 0);
        if ((w = GetWindowObject(hwnd)) == nullptr) return nullptr;
    }
    // The caret comes off while its window paints, and back on at EndPaint.
    CaretBeforePaint(hwnd);
    Region update = std::move(w->update);
    w->update.Clear();
    const bool erase = w->erasePending;
    w->erasePending = false;
    HDC hdc = GetDC(hwnd);
    DcObject* dc = P().dcs.Get(HandleValue(hdc));
    if (!dc) return nullptr;
    // The paint draws only on what was invalid.
    dc->paint = true;
    dc->paintRects = update.rects;
    dc->layout = 0;
    ps->hdc = hdc;
    Rect b = update.Bounds();
    ps->rcPaint = RectEmpty(b) ? RECT{0, 0, 0, 0} : ToClientRect(hwnd, b);
    ps->fErase = FALSE;
    if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, (WPARAM)hdc, 0) ? FALSE : TRUE;
    return hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
    CaretAfterPaint(hwnd);
}
