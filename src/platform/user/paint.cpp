// Visible regions, update regions and painting: what part of the screen each
// window may draw on, what it must draw again, and the order it does so in.
//
// Update regions are kept in client coordinates, so that they travel with
// their window when it or an ancestor moves. Only the queue decides the order
// of painting: the desktop first, then each top-level window from the bottom,
// a parent before its children. UpdateWindow paints at once, but never a child
// before a pending paint of the window it lies in.
#include <algorithm>
#include <cstring>

#include "internal.h"
#include "user/controls/controls.h"

namespace lv::platform {

namespace {

bool HasPending(const WindowObject& w) { return !w.update.Empty() || w.framePending; }

// The first window of a subtree, parents before children and lower children
// first, that has something to paint.
HWND FindPaint(HWND hwnd, HWND within) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w || !(w->style & WS_VISIBLE) || w->destroying) return nullptr;
    if ((!within || hwnd == within) && HasPending(*w)) return hwnd;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (HWND found = FindPaint(*it, within)) return found;
    return nullptr;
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

HWND TopLevelOf(HWND hwnd) {
    for (WindowObject* w = GetWindowObject(hwnd); w && w->parent; w = GetWindowObject(hwnd)) hwnd = w->parent;
    return hwnd;
}

// A top-level window's place in the z-order from the bottom; -1 for the
// desktop, which lies under them all, and for a window not in the list.
int ZIndex(const std::vector<HWND>& order, HWND top) {
    auto it = std::find(order.begin(), order.end(), top);
    return it == order.end() ? -1 : int(it - order.begin());
}

bool Overlaps(const Rect& a, const Rect& b) { return !RectEmpty(Intersect(a, b)); }

// Adds to out the screen areas where a window or one of its descendants has a paint pending.
void AddPendingPaint(HWND hwnd, Region* out) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) return;
    if (w->framePending) out->Add(WindowScreenRect(hwnd));
    if (!w->update.Empty()) {
        Region update = w->update;
        const Rect c = ClientScreenRect(hwnd);
        update.Offset(c.left, c.top);
        out->Add(update);
    }
    for (HWND child : w->children) AddPendingPaint(child, out);
}

// Copies saved pixels back to the screen over one rectangle within them.
void PutBack(const SavedBits& saved, const Rect& piece) {
    const Rect c = Intersect(piece, saved.rect);
    if (!RectEmpty(c)) RestoreScreenBits(c, saved.pixels);
}

}  // namespace

void PaintFrame(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return;
    CaretBeforePaint(hwnd);
    w->framePending = false;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
    CaretAfterPaint(hwnd);
}

namespace {

// Sends a window its frame paint and its client paint, then does the same
// for its children from the bottom.
void PaintTree(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w || !IsWindowVisible(hwnd)) return;
    if (w->framePending) PaintFrame(hwnd);
    if ((w = GetWindowObject(hwnd)) && !w->update.Empty()) SendMessage(hwnd, WM_PAINT, 0, 0);
    if ((w = GetWindowObject(hwnd)) == nullptr) return;
    const std::vector<HWND> children(w->children);
    for (auto it = children.rbegin(); it != children.rend(); ++it) PaintTree(*it);
}

}  // namespace

HWND OpaqueSelfOrAncestor(HWND hwnd) {
    for (WindowObject* w = GetWindowObject(hwnd); w && w->transparent && w->parent; w = GetWindowObject(hwnd))
        hwnd = w->parent;
    return hwnd;
}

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
    if (hwnd == p.desktop) {
        // The desktop shows wherever no top-level window does.
        for (HWND top : p.zorder)
            if (GetWindowObject(top)->style & WS_VISIBLE) region.Subtract(WindowScreenRect(top));
        return region;
    }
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
        // The paint's update region is kept relative to the client area, so it
        // follows the window if it moves while the paint is under way.
        Region update{dc.paintRects};
        update.Offset(dc.originX, dc.originY);
        Region v = cache->region;
        v.Intersect(update);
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
    const Rect whole = WindowScreenRect(hwnd);
    if (!P().savedBits.empty()) {
        Region touched = area;
        touched.Intersect(whole);
        SavedBitsChangedUnder(hwnd, touched);
    }
    const Rect client = ClientScreenRect(hwnd);
    Region inClient = area;
    inClient.Intersect(client);
    if (!inClient.Empty()) {
        Region local = inClient;
        local.Offset(-client.left, -client.top);
        w->update.Add(local);
        if (erase) w->erasePending = true;
    }
    // The frame is drawn whole: what it redraws reaches past the area.
    Region redrawn = area;
    const Rect in = FrameInsets(w->style);
    if ((in.left || in.top || in.right || in.bottom) && Overlaps(area.Bounds(), whole)) {
        Region frame;
        frame.Add(whole);
        frame.Subtract(client);
        Region outside = frame;
        outside.Intersect(area);
        if (!outside.Empty()) {
            w->framePending = true;
            redrawn.Add(frame);
        }
    }
    // The children lose their pixels to the parent's paint whether or not it
    // erases: they paint again, erasing, after it. A parent that clips its
    // children still draws under a transparent one.
    if (!inClient.Empty())
        for (HWND c : std::vector<HWND>(w->children))
            if (WindowObject* co = GetWindowObject(c); co && (children || co->transparent))
                InvalidateScreenArea(c, inClient, true, true);
    // A transparent window (a group box) hides nothing of the siblings under
    // it but is drawn over them: it paints again after any of them does, and
    // so after anything drawn within them.
    for (HWND x = hwnd; x;) {
        WindowObject* xo = GetWindowObject(x);
        WindowObject* parent = xo ? GetWindowObject(xo->parent) : nullptr;
        if (!parent) break;
        for (HWND s : std::vector<HWND>(parent->children)) {
            if (s == x) break;
            WindowObject* so = GetWindowObject(s);
            if (!so || !so->transparent || !(so->style & WS_VISIBLE) || !Overlaps(redrawn.Bounds(), WindowScreenRect(s)))
                continue;
            Region over = redrawn;
            over.Intersect(WindowScreenRect(s));
            InvalidateScreenArea(s, over, true, true);
        }
        x = xo->parent;
    }
}

void ExposeScreenArea(HWND parent, const Region& area) {
    if (area.Empty()) return;
    if (parent) {
        InvalidateScreenArea(OpaqueSelfOrAncestor(parent), area, true, true);
        return;
    }
    PlatformState& p = P();
    std::vector<HWND> beneath;
    if (p.desktop) beneath.push_back(p.desktop);
    beneath.insert(beneath.end(), p.zorder.begin(), p.zorder.end());
    for (HWND h : beneath) {
        if (!IsWindowVisible(h)) continue;
        Region part = area;
        part.Intersect(VisibleRegion(h, false));
        InvalidateScreenArea(h, part, true, true);
    }
}

void InvalidateFrame(HWND hwnd) {
    if (!GetWindowObject(hwnd)) return;
    Region frame;
    frame.Add(WindowScreenRect(hwnd));
    frame.Subtract(ClientScreenRect(hwnd));
    InvalidateScreenArea(hwnd, frame, false, false);
}

HWND NextWindowToPaint(HWND within) {
    PlatformState& p = P();
    if (p.desktop && (!within || within == p.desktop))
        if (HWND found = FindPaint(p.desktop, within)) return found;
    for (HWND h : std::vector<HWND>(p.zorder))
        if (HWND found = FindPaint(h, within)) return found;
    return nullptr;
}

namespace {

// Paints what is pending, in the queue's order, the way the queue would.
void PaintAllPending() {
    PlatformState& p = P();
    // A window that never validates would come back for ever: a bound.
    for (int guard = 0; guard < 100000; ++guard) {
        HWND target = NextWindowToPaint(nullptr);
        if (!target) return;
        WindowObject* w = GetWindowObject(target);
        if (target == p.desktop) {
            w->framePending = false;
            SendMessage(target, WM_PAINT, 0, 0);
        } else if (w->update.Empty()) {
            PaintFrame(target);
        } else {
            SendMessage(target, WM_PAINT, 0, 0);
        }
    }
}

void FillSurface(Surface* s, uint32_t value) {
    for (int y = 0; y < s->height; ++y) {
        uint8_t* row = s->Row(y);
        if (s->bytesPerPixel == 1)
            std::memset(row, int(value), size_t(s->width));
        else
            for (int x = 0; x < s->width; ++x) std::memcpy(row + size_t(x) * 4, &value, 4);
    }
}

// Paints every visible window again onto the screen filled with value.
void PaintEverythingOnto(uint32_t value) {
    PlatformState& p = P();
    FillSurface(&p.display.screen, value);
    Region all;
    all.Add(p.display.screen.Bounds());
    if (p.desktop) InvalidateScreenArea(p.desktop, all, true, true);
    for (HWND h : std::vector<HWND>(p.zorder))
        if (IsWindowVisible(h)) InvalidateScreenArea(h, all, true, true);
    PaintAllPending();
}

}  // namespace

void RepaintAfresh(Surface* out, long* unpainted) {
    PlatformState& p = P();
    PaintAllPending();
    const Surface shown = p.display.screen;
    const std::vector<SavedBits> saved = p.savedBits;
    const bool caret = CaretTakeOff();
    // Painted twice, onto two colours: a pixel that no window paints keeps
    // the colour under it, and so differs between the two.
    const bool indexed = shown.bytesPerPixel == 1;
    PaintEverythingOnto(indexed ? 100u : 0x123456u);
    const Surface first = p.display.screen;
    PaintEverythingOnto(indexed ? 101u : 0x654321u);
    long differ = 0;
    const size_t rowBytes = size_t(shown.width) * size_t(shown.bytesPerPixel);
    const size_t bpp = size_t(shown.bytesPerPixel);
    for (int y = 0; y < shown.height; ++y) {
        const uint8_t* a = first.Row(y);
        const uint8_t* b = p.display.screen.Row(y);
        if (std::memcmp(a, b, rowBytes) == 0) continue;
        for (size_t x = 0; x < rowBytes; x += bpp) differ += std::memcmp(a + x, b + x, bpp) != 0;
    }
    if (caret) CaretPutBack();
    if (out) *out = p.display.screen;
    if (unpainted) *unpainted = differ;
    // The screen as it was: the pixels are the same, and so is what is saved under windows.
    p.display.screen = shown;
    p.savedBits = saved;
    p.display.MarkDirty(shown.Bounds());
}

void SaveBitsUnder(HWND hwnd) {
    PlatformState& p = P();
    WindowObject* w = GetWindowObject(hwnd);
    if (!w || !w->cls || !(w->cls->wc.style & CS_SAVEBITS) || w->parent) return;
    ForgetSavedBits(hwnd);
    const Rect r = Intersect(WindowScreenRect(hwnd), p.display.screen.Bounds());
    if (RectEmpty(r)) return;
    // The pixels are true to what lies under the window except where a window
    // under it has a paint pending, or a window above it shows.
    SavedBits saved{hwnd, r, {}, {}};
    saved.valid.Add(r);
    Region pending;
    if (p.desktop) AddPendingPaint(p.desktop, &pending);
    const int z = ZIndex(p.zorder, hwnd);
    for (size_t i = 0; i < p.zorder.size(); ++i) {
        HWND h = p.zorder[i];
        if (h == hwnd || !IsWindowVisible(h)) continue;
        if (int(i) > z)
            saved.valid.Subtract(WindowScreenRect(h));
        else
            AddPendingPaint(h, &pending);
    }
    saved.valid.Subtract(pending);
    if (saved.valid.Empty()) return;
    SaveScreenBits(r, &saved.pixels);
    p.savedBits.push_back(std::move(saved));
}

Region RestoreBitsUnder(HWND hwnd, const Region& area) {
    Region restored;
    auto& list = P().savedBits;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->hwnd != hwnd) continue;
        // The pixels go back only when the window still covers the place they came from.
        const Rect now = Intersect(WindowScreenRect(hwnd), P().display.screen.Bounds());
        const Rect& was = it->rect;
        if (now.left == was.left && now.top == was.top && now.right == was.right && now.bottom == was.bottom) {
            restored = area;
            restored.Intersect(it->valid);
            for (const Rect& piece : restored.rects) PutBack(*it, piece);
        }
        list.erase(it);
        break;
    }
    return restored;
}

void ForgetSavedBits(HWND hwnd) {
    auto& list = P().savedBits;
    if (!hwnd)
        list.clear();
    else
        std::erase_if(list, [&](const SavedBits& s) { return s.hwnd == hwnd; });
}

namespace {

// Cuts an area out of the saved pixels of the windows above hwnd's top-level
// window (above the desktop: all of them).
template <class Area>
void CutSavedBits(HWND hwnd, const Area& area, const Rect& bounds) {
    PlatformState& p = P();
    const HWND top = TopLevelOf(hwnd);
    const int z = top == p.desktop ? -1 : ZIndex(p.zorder, top);
    bool emptied = false;
    for (SavedBits& s : p.savedBits) {
        if (s.hwnd == top || !Overlaps(s.rect, bounds) || ZIndex(p.zorder, s.hwnd) <= z) continue;
        s.valid.Subtract(area);
        emptied = emptied || s.valid.Empty();
    }
    if (emptied) std::erase_if(p.savedBits, [](const SavedBits& s) { return s.valid.Empty(); });
}

}  // namespace

void SavedBitsChangedUnder(HWND hwnd, const Region& screenArea) {
    if (P().savedBits.empty() || screenArea.Empty()) return;
    CutSavedBits(hwnd, screenArea, screenArea.Bounds());
}

void SavedBitsChangedUnder(HWND hwnd, const Rect& screenArea) {
    if (P().savedBits.empty() || RectEmpty(screenArea)) return;
    CutSavedBits(hwnd, screenArea, screenArea);
}

void SavedBitsRestacked(const std::vector<HWND>& before) {
    PlatformState& p = P();
    if (p.savedBits.empty()) return;
    // The windows whose order against another window changed.
    const std::vector<HWND>& after = p.zorder;
    std::vector<HWND> moved;
    for (HWND h : after) {
        const int hb = ZIndex(before, h), ha = ZIndex(after, h);
        for (HWND g : after)
            if (g != h && (hb < ZIndex(before, g)) != (ha < ZIndex(after, g))) {
                moved.push_back(h);
                break;
            }
    }
    // What lies under a window with saved pixels changed wherever such a
    // window was, or now is, under it.
    for (SavedBits& s : p.savedBits) {
        const int sb = ZIndex(before, s.hwnd), sa = ZIndex(after, s.hwnd);
        for (HWND h : moved)
            if (h != s.hwnd && IsWindowVisible(h) && (ZIndex(before, h) < sb || ZIndex(after, h) < sa))
                s.valid.Subtract(WindowScreenRect(h));
    }
    std::erase_if(p.savedBits, [](const SavedBits& s) { return s.valid.Empty(); });
}

void FillScreenRegion(const Region& area, HBRUSH brush) {
    for (const Rect& r : area.rects) FillScreenRect(r, brush);
}

}  // namespace lv::platform

using namespace lv::platform;

void InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
    PlatformState& p = P();
    if (!hwnd) {
        // The whole screen: the desktop and every top-level window.
        if (p.desktop) InvalidateRect(p.desktop, nullptr, erase);
        for (HWND h : std::vector<HWND>(p.zorder)) InvalidateRect(h, nullptr, erase);
        return;
    }
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return;
    if (w->transparent) {
        // What shows through it is painted again under it first.
        InvalidateScreenArea(OpaqueSelfOrAncestor(hwnd), ClientArea(hwnd, rect), true, true);
        return;
    }
    // A parent that does not clip its children draws over them: they paint again after it.
    InvalidateScreenArea(hwnd, ClientArea(hwnd, rect), erase != 0, !(w->style & WS_CLIPCHILDREN));
}

void ValidateRect(HWND hwnd, LPCRECT rect) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return;
    if (!rect) {
        w->update.Clear();
        w->erasePending = false;
        return;
    }
    w->update.Subtract(Rect{rect->left, rect->top, rect->right, rect->bottom});
    if (w->update.Empty()) w->erasePending = false;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return FALSE;
    const Rect b = w->update.Bounds();
    if (rect) *rect = RectEmpty(b) ? RECT{0, 0, 0, 0} : RECT{SHORT(b.left), SHORT(b.top), SHORT(b.right), SHORT(b.bottom)};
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
    // A window does not paint before a pending paint of a window it lies in:
    // the outermost such window paints first, and its children after it.
    HWND from = hwnd;
    const Rect area = WindowScreenRect(hwnd);
    for (HWND a = w->parent; a; a = GetWindowObject(a)->parent) {
        WindowObject* ao = GetWindowObject(a);
        if (!ao->update.Empty()) {
            Rect b = ao->update.Bounds();
            const Rect c = ClientScreenRect(a);
            if (Overlaps(Rect{b.left + c.left, b.top + c.top, b.right + c.left, b.bottom + c.top}, area)) from = a;
        }
    }
    PaintTree(from);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w || !ps) return nullptr;
    // The caret comes off while a window paints over it, frame included, and back on at EndPaint.
    CaretBeforePaint(hwnd);
    if (w->framePending) {
        w->framePending = false;
        SendMessage(hwnd, WM_NCPAINT, 1, 0);
        if ((w = GetWindowObject(hwnd)) == nullptr) {
            CaretAfterPaint(hwnd);
            return nullptr;
        }
    }
    Region update = std::move(w->update);
    w->update.Clear();
    const bool erase = w->erasePending;
    w->erasePending = false;
    HDC hdc = GetDC(hwnd);
    DcObject* dc = P().dcs.Get(HandleValue(hdc));
    if (!dc) {
        CaretAfterPaint(hwnd);
        return nullptr;
    }
    // The paint draws only on what was invalid.
    dc->paint = true;
    dc->paintRects = update.rects;
    dc->layout = 0;
    ps->hdc = hdc;
    const Rect b = update.Bounds();
    ps->rcPaint = RectEmpty(b) ? RECT{0, 0, 0, 0} : RECT{SHORT(b.left), SHORT(b.top), SHORT(b.right), SHORT(b.bottom)};
    ps->fErase = FALSE;
    if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, (WPARAM)hdc, 0) ? FALSE : TRUE;
    return hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
    CaretAfterPaint(hwnd);
}
