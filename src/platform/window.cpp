// Window classes and windows: creation, z-order, owners and children, showing,
// activation, focus, invalidation and painting, and the default window procedure.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "internal.h"

namespace lv::platform {

namespace {

// Matches names without regard to case; a null name finds nothing. The list holds its entries by
// pointer, so the address returned here, which windows keep in cls, stays good when more classes
// are registered.
const ClassEntry* FindClass(LPCSTR name) {
    if (!name) return nullptr;
    for (const auto& c : P().classes)
        if (strcasecmp(c->name.c_str(), name) == 0) return c.get();
    return nullptr;
}

// Climbs parent links but not owner links, so an owned popup is its own top level. A handle
// without a live object comes back unchanged.
HWND TopLevelOf(HWND hwnd) {
    for (WindowObject* w = GetWindowObject(hwnd); w && w->parent; w = GetWindowObject(hwnd)) hwnd = w->parent;
    return hwnd;
}

// Climbs with GetParent, which falls back to the owner, so an owned popup counts as lying below
// its owner. Hiding or disabling the owner therefore also takes the focus from its popup.
bool IsAncestorOrSelf(HWND ancestor, HWND hwnd) {
    for (; hwnd; hwnd = GetParent(hwnd))
        if (hwnd == ancestor) return true;
    return false;
}

// Collects direct children into a separate list, so that callers can send messages or destroy
// windows while walking it.
std::vector<HWND> ChildrenOf(HWND parent) {
    std::vector<HWND> out;
    P().windows.ForEach([&](uintptr_t h, const WindowObject& w) {
        if (w.parent == parent && !w.destroyed) out.push_back(MakeHandle<HWND>(h));
    });
    return out;
}

// Sends the messages of a window losing or gaining the activation.
void SetActiveWindow(HWND hwnd) {
    PlatformState& p = P();
    if (p.active == hwnd) return;
    HWND old = p.active;
    // WM_ACTIVATEAPP goes out only when activation passes between no window and some window; a
    // switch from one window to another sends just the other two messages.
    bool appWasActive = old != nullptr;
    if (old && IsWindow(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, 0);
        if (!hwnd) SendMessage(old, WM_ACTIVATEAPP, FALSE, 0);
    }
    // Changed after the old window has had its messages, so GetActiveWindow still names the old
    // window inside those handlers.
    p.active = hwnd;
    if (!hwnd) {
        if (p.focus) {
            HWND f = p.focus;
            // Cleared before WM_KILLFOCUS is sent, so that a handler calling GetFocus no longer
            // sees this window.
            p.focus = nullptr;
            if (IsWindow(f)) SendMessage(f, WM_KILLFOCUS, 0, 0);
        }
        return;
    }
    if (!appWasActive) SendMessage(hwnd, WM_ACTIVATEAPP, TRUE, 0);
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
}

// The top-most visible, enabled top-level window, if any.
HWND TopVisibleWindow() {
    // The back of zorder is the top of the stack, hence the reverse walk.
    for (auto it = P().zorder.rbegin(); it != P().zorder.rend(); ++it) {
        WindowObject* w = GetWindowObject(*it);
        if (w && w->visible && w->enabled) return *it;
    }
    return nullptr;
}

void SaveBitsUnder(HWND hwnd);
void RestoreBitsUnder(HWND hwnd);

// Windows of a class with CS_SAVEBITS keep the pixels they cover while shown.
struct SavedBits {
    HWND hwnd;
    Rect rect;
    Surface pixels;
};
std::vector<SavedBits>& SavedBitsList() {
    static std::vector<SavedBits> list;
    return list;
}

void SaveBitsUnder(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w || !w->cls || !(w->cls->wc.style & CS_SAVEBITS) || w->parent) return;
    // Clipped to the screen: with the left edge at -10 and the right at 50, columns 0 to 50 are
    // kept. A window wholly off the screen gets no entry, and RestoreBitsUnder then does nothing.
    Rect r = Intersect(w->rect, P().display.screen.Bounds());
    if (RectEmpty(r)) return;
    SavedBits saved{hwnd, r, {}};
    SaveScreenBits(r, &saved.pixels);
    SavedBitsList().push_back(std::move(saved));
}

// Puts the pixels back as they were when the window was shown and drops the entry, so a second
// call for the same showing has no effect.
void RestoreBitsUnder(HWND hwnd) {
    auto& list = SavedBitsList();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->hwnd == hwnd) {
            RestoreScreenBits(it->rect, it->pixels);
            list.erase(it);
            return;
        }
    }
}

// While BeginPaint asks a window to erase, only its invalid area is erased.
Rect g_eraseArea{};
// Tells DefWindowProc whether g_eraseArea applies. A WM_ERASEBKGND sent outside BeginPaint fills
// the window's whole visible area instead.
bool g_erasing = false;

void MouseMovedUnderWindow() {
    // Showing or hiding a window changes what lies under the cursor: the window
    // there hears of it as a mouse move at the cursor's position.
    PlatformState& p = P();
    HWND under = WindowFromScreenPoint(p.cursorPos.x, p.cursorPos.y);
    if (!under) return;
    WindowObject* w = GetWindowObject(under);
    // Posted, not sent, so the handler does not run inside ShowWindow. The position is relative to
    // the window: a cursor at (120, 80) over a window at (100, 50) gives (20, 30).
    PostMessage(under, WM_MOUSEMOVE, 0,
                MAKELPARAM(p.cursorPos.x - w->rect.left, p.cursorPos.y - w->rect.top));
}

}  // namespace

// Drops the saved pixels without drawing them back.
void ForgetSavedBits() { SavedBitsList().clear(); }

// A window marked destroyed counts as gone even while its entry is still in the table. A message
// handler can destroy a window, so look the pointer up again after SendMessage before using it.
WindowObject* GetWindowObject(HWND hwnd) {
    WindowObject* w = P().windows.Get(HandleValue(hwnd));
    return (w && !w->destroyed) ? w : nullptr;
}

// Rectangles are in screen coordinates at each level, so they intersect without any shifting. One
// hidden ancestor makes the result empty. Windows lying on top are not subtracted.
Rect VisibleRect(HWND hwnd) {
    Rect r = P().display.screen.Bounds();
    for (WindowObject* w = GetWindowObject(hwnd); w; w = GetWindowObject(w->parent)) {
        if (!w->visible) return Rect{};
        r = Intersect(r, w->rect);
        if (!w->parent) break;
    }
    // With a dead handle the loop never runs and r is still the whole screen; this check turns
    // that into an empty rectangle.
    return GetWindowObject(hwnd) ? r : Rect{};
}

// The right and bottom edges are exclusive: a window from 0 to 10 holds x = 9 but not x = 10. The
// first visible top-level window that holds the point decides, and those below it are not tried.
// Disabled windows are found too.
HWND WindowFromScreenPoint(int x, int y) {
    PlatformState& p = P();
    auto contains = [&](const Rect& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    for (auto it = p.zorder.rbegin(); it != p.zorder.rend(); ++it) {
        WindowObject* w = GetWindowObject(*it);
        if (!w || !w->visible || !contains(w->rect)) continue;
        // Descend into the children that hold the point.
        HWND found = *it;
        // Each pass goes down one level and starts again with the children of the window just
        // found; it ends when none of them holds the point.
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (HWND child : ChildrenOf(found)) {
                WindowObject* c = GetWindowObject(child);
                if (c->visible && contains(c->rect)) {
                    found = child;
                    deeper = true;
                    break;
                }
            }
        }
        return found;
    }
    return nullptr;
}

// Sends no messages to the windows. They go before the classes because each window points to its
// class entry.
void DestroyAllWindows() {
    P().windows.Clear();
    P().zorder.clear();
    P().classes.clear();
    P().active = P().focus = P().capture = P().sysModal = nullptr;
    ForgetSavedBits();
}

}  // namespace lv::platform

using namespace lv::platform;

// Refuses a class without a name or procedure, and a name already registered in any letter case.
BOOL RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return FALSE;
    if (FindClass(wc->lpszClassName)) return FALSE;
    auto entry = std::make_unique<ClassEntry>();
    entry->name = wc->lpszClassName;
    entry->wc = *wc;
    // Points at the entry's own copy of the name, so the caller's string need not outlive the
    // call.
    entry->wc.lpszClassName = entry->name.c_str();
    entry->wc.lpszMenuName = nullptr;
    P().classes.push_back(std::move(entry));
    return TRUE;
}

// For a child, x and y are relative to the parent, which must be given; otherwise the parent
// argument names an owner. Returns null for an unknown class, a dead parent, a WM_CREATE answer of
// -1, or a window that is destroyed while being created.
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, SHORT x, SHORT y, SHORT width,
                  SHORT height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID /*param*/) {
    const ClassEntry* cls = FindClass(className);
    if (!cls) return nullptr;
    WindowObject* parentObj = parent ? GetWindowObject(parent) : nullptr;
    if (parent && !parentObj) return nullptr;
    const bool child = (style & WS_CHILD) != 0;
    if (child && !parentObj) return nullptr;

    auto w = std::make_unique<WindowObject>();
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    w->style = style & ~WS_VISIBLE;
    w->instance = instance;
    w->text = windowName ? windowName : "";
    if (x == CW_USEDEFAULT || width == CW_USEDEFAULT) {
        // A popup given default placement starts at (0, 0) with no size.
        x = y = 0;
        width = height = 0;
    }
    int left = x, top = y;
    if (child) {
        // Stored rectangles are in screen coordinates: x = 20 in a parent whose left edge is at
        // 100 gives 120.
        left += parentObj->rect.left;
        top += parentObj->rect.top;
        w->parent = parent;
        // A child has no menu, and the argument carries its id instead.
        w->id = WORD(menu);
    } else {
        // An owner is always a top-level window: if a child is passed, its top-level ancestor is
        // used.
        w->owner = parent ? TopLevelOf(parent) : nullptr;
    }
    // Negative sizes count as zero, so the right edge never lies left of the left one.
    w->rect = Rect{left, top, left + std::max<int>(width, 0), top + std::max<int>(height, 0)};
    w->enabled = !(style & WS_DISABLED);

    // The window enters the table before WM_CREATE is sent, so that the handler can already use
    // the handle.
    HWND hwnd = MakeHandle<HWND>(P().windows.Add(std::move(w)));
    if (!hwnd) return nullptr;
    // Children stay out of zorder; they are reached through their parent.
    if (!child) P().zorder.push_back(hwnd);

    if (SendMessage(hwnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (IsWindow(hwnd) && (style & WS_VISIBLE)) ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL IsWindow(HWND hwnd) { return GetWindowObject(hwnd) ? TRUE : FALSE; }

// The order is: hide, WM_DESTROY, children, owned popups, WM_NCDESTROY, and last the table entry.
// The window thus hears WM_DESTROY before its children do and WM_NCDESTROY after they are gone.
BOOL DestroyWindow(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return FALSE;
    PlatformState& p = P();
    // Hiding first, while the window still exists, restores or invalidates what it covered and
    // hands on the activation and focus.
    if (w->visible) ShowWindow(hwnd, SW_HIDE);
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    for (HWND child : ChildrenOf(hwnd)) DestroyWindow(child);
    // Owned popups go with their owner.
    std::vector<HWND> owned;
    // Collected before destroying, because the nested calls erase from zorder and would upset this
    // loop.
    for (HWND h : p.zorder)
        if (WindowObject* o = GetWindowObject(h); o && o->owner == hwnd) owned.push_back(h);
    for (HWND h : owned) DestroyWindow(h);
    // A handler may have destroyed this window in the meantime; the nested call has then done the
    // rest of the work.
    if ((w = GetWindowObject(hwnd)) == nullptr) return TRUE;
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    if (p.focus == hwnd) p.focus = nullptr;
    if (p.capture == hwnd) p.capture = nullptr;
    // Goes through the function rather than clearing the field, so that a grab of the input is
    // released as well.
    if (p.sysModal == hwnd) SetSysModalWindow(nullptr);
    if (p.active == hwnd) p.active = nullptr;
    p.zorder.erase(std::remove(p.zorder.begin(), p.zorder.end(), hwnd), p.zorder.end());
    // Messages still queued for the window are dropped, so none is delivered to a dead handle.
    std::erase_if(p.queue, [&](const MSG& m) { return m.hwnd == hwnd; });
    p.windows.Remove(HandleValue(hwnd));
    return TRUE;
}

// Returns whether the window was visible before, not whether the call succeeded. Any command other
// than SW_HIDE simply shows the window, and asking for the present state sends nothing.
BOOL ShowWindow(HWND hwnd, int nCmdShow) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return FALSE;
    PlatformState& p = P();
    const BOOL wasVisible = w->visible ? TRUE : FALSE;
    const bool show = nCmdShow != SW_HIDE;
    if (show == static_cast<bool>(wasVisible)) return wasVisible;
    SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if ((w = GetWindowObject(hwnd)) == nullptr) return wasVisible;

    if (show) {
        if (!w->parent) {
            // Taking the handle out and adding it at the back raises the window to the top.
            p.zorder.erase(std::remove(p.zorder.begin(), p.zorder.end(), hwnd), p.zorder.end());
            p.zorder.push_back(hwnd);
            // Must come before the window paints, or its own pixels would be saved.
            SaveBitsUnder(hwnd);
        }
        w->visible = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        for (HWND child : ChildrenOf(hwnd))
            if (WindowObject* c = GetWindowObject(child); c && (c->style & WS_VISIBLE)) c->visible = true;
        if (!w->parent) {
            SetActiveWindow(hwnd);
            // Covers procedures that do not pass WM_ACTIVATE on to DefWindowProc, which would have
            // set the focus.
            if (GetWindowObject(hwnd) && !p.focus) SetFocus(hwnd);
        }
    } else {
        // Cleared before TopVisibleWindow runs, so the window being hidden cannot be picked as its
        // own successor.
        w->visible = false;
        if (p.focus && IsAncestorOrSelf(hwnd, p.focus)) SetFocus(nullptr);
        if (!w->parent) {
            RestoreBitsUnder(hwnd);
            if (p.active == hwnd) {
                HWND next = TopVisibleWindow();
                SetActiveWindow(next);
                if (next) SetFocus(next);
            }
        }
        // What the window covered is drawn again by the windows beneath.
        for (HWND other : p.zorder)
            if (other != hwnd) {
                WindowObject* o = GetWindowObject(other);
                if (o && o->visible && !RectEmpty(Intersect(o->rect, w->rect)) &&
                    !(w->cls->wc.style & CS_SAVEBITS)) {
                    // InvalidateRect wants window coordinates: hiding a window at 100 to 200 over
                    // one at 50 to 150 overlaps at 100 to 150, passed as 50 to 100. A CS_SAVEBITS
                    // window skips this, since its saved pixels were put back.
                    Rect r = Intersect(o->rect, w->rect);
                    RECT rc{SHORT(r.left - o->rect.left), SHORT(r.top - o->rect.top), SHORT(r.right - o->rect.left),
                            SHORT(r.bottom - o->rect.top)};
                    InvalidateRect(other, &rc, TRUE);
                }
            }
    }
    if (!w->parent) MouseMovedUnderWindow();
    return wasVisible;
}

// Sends WM_PAINT directly, past the queue, and only if something is invalid. BeginPaint is what
// empties the update area, so a handler must call it.
void UpdateWindow(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    if (w && w->visible && !RectEmpty(w->update)) SendMessage(hwnd, WM_PAINT, 0, 0);
}

// Looks at the window's own flag only; VisibleRect also takes hidden ancestors into account.
BOOL IsWindowVisible(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    return (w && w->visible) ? TRUE : FALSE;
}

// Returns whether the window was disabled before; a dead handle also gives FALSE.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return FALSE;
    const BOOL wasDisabled = w->enabled ? FALSE : TRUE;
    const bool want = enable != 0;
    if (w->enabled != want) {
        w->enabled = want;
        if (want)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
        if (!want && P().focus && IsAncestorOrSelf(hwnd, P().focus)) SetFocus(nullptr);
        SendMessage(hwnd, WM_ENABLE, want ? TRUE : FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    return (w && w->enabled) ? TRUE : FALSE;
}

// Returns the previous focus window. A dead handle gives null and leaves the focus where it was.
HWND SetFocus(HWND hwnd) {
    PlatformState& p = P();
    HWND old = p.focus;
    if (hwnd && !GetWindowObject(hwnd)) return nullptr;
    if (hwnd == old) return old;
    p.focus = hwnd;
    if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, 0, 0);
    // The WM_KILLFOCUS handler may have moved the focus again; this window is then not told that
    // it has it.
    if (hwnd && p.focus == hwnd) SendMessage(hwnd, WM_SETFOCUS, 0, 0);
    return old;
}

HWND GetFocus(void) { return P().focus; }

// The grab changes only between no window and some window, so passing the role from one window to
// another keeps it.
HWND SetSysModalWindow(HWND hwnd) {
    PlatformState& p = P();
    HWND old = p.sysModal;
    if (hwnd && !GetWindowObject(hwnd)) return old;
    p.sysModal = hwnd;
    // The host keeps the input from other programs; embedded in a daemon's
    // window it is the daemon that holds the input, and nothing is grabbed.
    if (p.host && !p.host->Embedded() && (hwnd != nullptr) != (old != nullptr)) p.host->GrabInput(hwnd != nullptr);
    return old;
}
HWND GetActiveWindow(void) { return P().active; }

HWND GetParent(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return nullptr;
    return w->parent ? w->parent : w->owner;
}

void GetWindowRect(HWND hwnd, LPRECT rect) {
    if (!rect) return;
    WindowObject* w = GetWindowObject(hwnd);
    Rect r = w ? w->rect : Rect{};
    *rect = RECT{SHORT(r.left), SHORT(r.top), SHORT(r.right), SHORT(r.bottom)};
}

// No frame is subtracted: the client area is the full window size, moved to (0, 0).
void GetClientRect(HWND hwnd, LPRECT rect) {
    if (!rect) return;
    WindowObject* w = GetWindowObject(hwnd);
    Rect r = w ? w->rect : Rect{};
    *rect = RECT{0, 0, SHORT(r.right - r.left), SHORT(r.bottom - r.top)};
}

int GetSystemMetrics(int index) {
    const Surface& s = P().display.screen;
    switch (index) {
    case SM_CXSCREEN: return s.width;
    case SM_CYSCREEN: return s.height;
    default: return 0;
    }
}

WORD GetWindowWord(HWND hwnd, int index) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return 0;
    if (index == GWW_HINSTANCE) return WORD(w->instance);
    return 0;
}

// Takes window coordinates but gathers the update area in screen coordinates: left 10 in a window
// at 100 becomes 110. A null rectangle means the whole window. Nothing is painted here.
void InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
    if (!hwnd) {
        // The whole screen: every top-level window.
        for (HWND h : std::vector<HWND>(P().zorder)) InvalidateRect(h, nullptr, erase);
        return;
    }
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return;
    Rect r = w->rect;
    if (rect)
        r = Intersect(w->rect, Rect{w->rect.left + rect->left, w->rect.top + rect->top, w->rect.left + rect->right,
                                    w->rect.top + rect->bottom});
    if (RectEmpty(r)) return;
    w->update = Union(w->update, r);
    // Stays set until BeginPaint, even if a later call passes FALSE.
    if (erase) w->erasePending = true;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w || !ps) return nullptr;
    Rect update = w->update;
    bool erase = w->erasePending;
    // Emptied before the erase message and the caller's drawing, so that an area invalidated
    // meanwhile is kept for the next paint.
    w->update = Rect{};
    w->erasePending = false;
    HDC hdc = GetDC(hwnd);
    ps->hdc = hdc;
    ps->rcPaint = RECT{SHORT(update.left - w->rect.left), SHORT(update.top - w->rect.top),
                       SHORT(update.right - w->rect.left), SHORT(update.bottom - w->rect.top)};
    ps->fErase = FALSE;
    if (erase) {
        g_eraseArea = update;
        g_erasing = true;
        // A nonzero answer means the background was erased. Zero, as from a class without a brush,
        // sets fErase to tell the caller to do it.
        ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, 0, 0) ? FALSE : TRUE;
        g_erasing = false;
    }
    return hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_PAINT: {
        // Draws nothing beyond the erase, but BeginPaint empties the update area, without which
        // the window would stay due for painting.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        // Handles are wider than a word, so WM_ERASEBKGND carries no DC; the
        // erase goes straight to the window's visible, invalid area.
        if (!w->cls->wc.hbrBackground) return 0;
        Rect area = VisibleRect(hwnd);
        if (g_erasing) area = Intersect(area, g_eraseArea);
        FillScreenRect(area, w->cls->wc.hbrBackground);
        return 1;
    }
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && w->cls->wc.hCursor) {
            SetCursor(w->cls->wc.hCursor);
            return TRUE;
        }
        return FALSE;
    case WM_ACTIVATE:
        if (wParam != WA_INACTIVE && !w->parent) SetFocus(hwnd);
        return 0;
    case WM_NCACTIVATE: return TRUE;
    case WM_MOUSEACTIVATE: return 1;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
        // The low four bits are ignored. WM_CLOSE is sent instead of destroying at once, so the
        // window's own procedure can decline.
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F1 + 3) PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);  // Alt+F4
        return 0;
    default: return 0;
    }
}
