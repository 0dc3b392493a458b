// Window classes and the window tree: creation and destruction, parents,
// owners and ordered children, the z-order of top-level windows, geometry,
// showing, moving, window text and extra bytes.
//
// Nothing here keeps a window's object across a SendMessage: the window
// procedure may destroy any window, so every object is looked up again by its
// handle after each send.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "internal.h"
#include "user/controls/controls.h"
#include "user/controls/lists.h"

namespace lv::platform {

namespace {

const ClassEntry* FindClass(LPCSTR name) {
    if (!name) return nullptr;
    for (const auto& c : P().classes)
        if (strcasecmp(c->name.c_str(), name) == 0) return c.get();
    return nullptr;
}

std::vector<void (*)()>& Registrars() { return P().classRegistrars; }

BOOL AddClass(const WNDCLASS* wc, bool system) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbWndExtra < 0 || wc->cbWndExtra > 1024) return FALSE;
    if (FindClass(wc->lpszClassName)) return FALSE;
    auto entry = std::make_unique<ClassEntry>();
    entry->name = wc->lpszClassName;
    entry->wc = *wc;
    entry->wc.lpszClassName = entry->name.c_str();
    entry->wc.lpszMenuName = nullptr;
    entry->system = system;
    P().classes.push_back(std::move(entry));
    return TRUE;
}

HWND TopLevelOf(HWND hwnd) {
    for (WindowObject* w = GetWindowObject(hwnd); w && w->parent; w = GetWindowObject(hwnd)) hwnd = w->parent;
    return hwnd;
}

bool StyleVisible(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    return w && (w->style & WS_VISIBLE);
}

// The sibling list a window belongs to: its parent's children, or the z-order.
std::vector<HWND>* SiblingList(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return nullptr;
    if (!w->parent) return &P().zorder;
    WindowObject* parent = GetWindowObject(w->parent);
    return parent ? &parent->children : nullptr;
}

void Unlink(HWND hwnd) {
    if (std::vector<HWND>* list = SiblingList(hwnd)) std::erase(*list, hwnd);
}

// Puts a top-level window above the others, and the windows it owns above it.
void RaiseTopLevel(HWND hwnd) {
    auto& z = P().zorder;
    std::vector<HWND> lift{hwnd};
    // Owned popups stay above their owners: collect the owner's whole family in z-order.
    for (size_t i = 0; i < lift.size(); ++i)
        for (HWND h : z)
            if (WindowObject* o = GetWindowObject(h); o && o->owner == lift[i] && std::find(lift.begin(), lift.end(), h) == lift.end())
                lift.push_back(h);
    std::vector<HWND> family;
    for (HWND h : z)
        if (std::find(lift.begin(), lift.end(), h) != lift.end() && h != hwnd) family.push_back(h);
    std::erase_if(z, [&](HWND h) { return std::find(lift.begin(), lift.end(), h) != lift.end(); });
    z.push_back(hwnd);
    z.insert(z.end(), family.begin(), family.end());
}

// The whole window, frame, client area and children, to be painted again. A
// transparent window (a group box) shows its parent through it: the parent
// paints that area again first, and the window with its siblings after it.
void InvalidateWhole(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return;
    Region area;
    area.Add(WindowScreenRect(hwnd));
    InvalidateScreenArea(OpaqueSelfOrAncestor(hwnd), area, true, true);
}

// A window moved or resized: what it showed before and no longer shows is
// painted again by what shows there now, and the window anew at its place.
void ExposeMove(HWND hwnd, const Region& before) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return;
    Region exposed = before;
    exposed.Subtract(VisibleRegion(hwnd, false));
    ExposeScreenArea(w->parent, exposed);
    if (IsWindowVisible(hwnd)) InvalidateWhole(hwnd);
}

// The visible regions of the visible windows of a sibling list.
std::vector<std::pair<HWND, Region>> VisibleRegions(const std::vector<HWND>& list) {
    std::vector<std::pair<HWND, Region>> out;
    for (HWND h : list)
        if (IsWindowVisible(h)) out.emplace_back(h, VisibleRegion(h, false));
    return out;
}

// After a restack the windows share the same area among themselves: each
// paints what it shows now and did not show before.
void RepaintGained(const std::vector<std::pair<HWND, Region>>& before) {
    for (const auto& [h, was] : before) {
        Region gained = VisibleRegion(h, false);
        gained.Subtract(was);
        InvalidateScreenArea(h, gained, true, true);
    }
}

// Whether a window, or a sibling of it that overlaps it, is transparent.
bool TransparentAmong(const std::vector<HWND>& siblings, HWND hwnd) {
    const Rect r = WindowScreenRect(hwnd);
    for (HWND s : siblings) {
        WindowObject* so = GetWindowObject(s);
        if (so && so->transparent && (so->style & WS_VISIBLE) && !RectEmpty(Intersect(r, WindowScreenRect(s))))
            return true;
    }
    return false;
}

void SetTextOf(HWND hwnd, LPCSTR text) {
    if (WindowObject* w = GetWindowObject(hwnd)) w->text = text ? text : "";
    if (WindowObject* w = GetWindowObject(hwnd); w && (w->style & WS_CAPTION) == WS_CAPTION) InvalidateFrame(hwnd);
}

}  // namespace

WindowObject* GetWindowObject(HWND hwnd) { return P().windows.Get(HandleValue(hwnd)); }

Rect FrameInsets(DWORD style) {
    int edge = 0;
    // DS_MODALFRAME shares its bit with control styles (ES_AUTOHSCROLL,
    // SS_NOPREFIX): it gives a frame only to windows that are not children.
    const DWORD dialogFrame = (style & WS_CHILD) ? WS_DLGFRAME : (WS_DLGFRAME | DS_MODALFRAME);
    if (style & dialogFrame) {
        edge = GetSystemMetrics(SM_CXDLGFRAME);
        if ((style & WS_CAPTION) == WS_CAPTION) edge = std::max(edge, 1);
    } else if (style & WS_BORDER) {
        edge = 1;
    }
    int caption = (style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) - 1 : 0;
    return Rect{edge, edge + caption, edge, edge};
}

Rect WindowScreenRect(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return Rect{};
    Rect r = w->rect;
    if (w->parent) {
        Rect pc = ClientScreenRect(w->parent);
        r = Rect{r.left + pc.left, r.top + pc.top, r.right + pc.left, r.bottom + pc.top};
    }
    return r;
}

Rect ClientScreenRect(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return Rect{};
    Rect r = WindowScreenRect(hwnd);
    Rect in = FrameInsets(w->style);
    Rect c{r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom};
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

BOOL RegisterSystemClass(const WNDCLASS* wc) { return AddClass(wc, true); }

void AddSystemClassRegistrar(void (*registrar)()) {
    auto& list = Registrars();
    if (registrar && std::find(list.begin(), list.end(), registrar) == list.end()) list.push_back(registrar);
}

void RegisterSystemClasses() {
    RegisterControlClasses();
    RegisterListClasses();
    RegisterFrameClasses();
    for (auto registrar : Registrars()) registrar();
}

void DestroyAllWindows() {
    PlatformState& p = P();
    p.windows.Clear();
    p.zorder.clear();
    p.classes.clear();
    p.timers.clear();
    p.active = p.focus = p.capture = p.sysModal = p.dragWindow = p.lastClickWindow = nullptr;
    p.sysMenu = SysMenuState{};
    p.desktop = nullptr;
    p.helpWindow = p.helpOpener = nullptr;
    ResetCaret();
    ForgetSavedBits();
    LayoutChanged();
}

}  // namespace lv::platform

using namespace lv::platform;

BOOL RegisterClass(const WNDCLASS* wc) { return AddClass(wc, false); }

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, SHORT x, SHORT y, SHORT width,
                  SHORT height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    const ClassEntry* cls = FindClass(className);
    if (!cls) return nullptr;
    WindowObject* parentObj = parent ? GetWindowObject(parent) : nullptr;
    if (parent && (!parentObj || parentObj->destroying)) return nullptr;
    const bool child = (style & WS_CHILD) != 0;
    if (child && !parentObj) return nullptr;

    auto w = std::make_unique<WindowObject>();
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    w->style = style & ~WS_VISIBLE;
    w->instance = instance;
    w->text = windowName ? windowName : "";
    w->extra.assign(size_t(cls->wc.cbWndExtra), 0);
    if (x == CW_USEDEFAULT || width == CW_USEDEFAULT) {
        // A popup given default placement starts at (0, 0) with no size.
        x = y = 0;
        width = height = 0;
    }
    w->rect = Rect{x, y, x + std::max<int>(width, 0), y + std::max<int>(height, 0)};
    if (child) {
        w->parent = parent;
        w->id = WORD(menu);
    } else {
        w->owner = parent ? TopLevelOf(parent) : nullptr;
    }

    HWND hwnd = MakeHandle<HWND>(P().windows.Add(std::move(w)));
    if (!hwnd) return nullptr;
    // A new child goes last among its siblings (the bottom, the end of the tab
    // order); a new top-level window goes on top of the others.
    if (child)
        parentObj->children.push_back(hwnd);
    else
        P().zorder.push_back(hwnd);

    CREATESTRUCT cs{param, instance, menu, parent, height, width, y, x, LONG(style), windowName, className, 0};
    if (SendMessage(hwnd, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (IsWindow(hwnd) && (style & WS_VISIBLE)) ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL IsWindow(HWND hwnd) { return GetWindowObject(hwnd) ? TRUE : FALSE; }

BOOL DestroyWindow(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    PlatformState& p = P();
    // A window is destroyed once: a DestroyWindow from inside its own WM_DESTROY
    // (or from a child's) finds the destruction already under way. The desktop
    // lives as long as the platform.
    if (!w || w->destroying || hwnd == p.desktop) return FALSE;
    w->destroying = true;

    // Owned popups go first, then the window hides and hears WM_DESTROY, then its children.
    std::vector<HWND> owned;
    for (HWND h : p.zorder)
        if (WindowObject* o = GetWindowObject(h); o && o->owner == hwnd) owned.push_back(h);
    for (HWND h : owned) DestroyWindow(h);

    if (StyleVisible(hwnd))
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    if (p.capture == hwnd) p.capture = nullptr;
    if (p.dragWindow == hwnd) p.dragWindow = nullptr;
    SendMessage(hwnd, WM_DESTROY, 0, 0);

    if ((w = GetWindowObject(hwnd)) == nullptr) return TRUE;
    for (HWND child : std::vector<HWND>(w->children)) DestroyWindow(child);

    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    if (!GetWindowObject(hwnd)) return TRUE;
    if (p.focus == hwnd) p.focus = nullptr;
    if (p.capture == hwnd) p.capture = nullptr;
    if (p.sysModal == hwnd) SetSysModalWindow(nullptr);
    if (p.active == hwnd) p.active = nullptr;
    if (p.lastClickWindow == hwnd) p.lastClickWindow = nullptr;
    std::erase_if(p.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
    std::erase_if(p.queue, [&](const MSG& m) { return m.hwnd == hwnd; });
    ForgetSavedBits(hwnd);
    p.windows.ForEach([&](uintptr_t, WindowObject& o) {
        if (o.lastFocus == hwnd) o.lastFocus = nullptr;
    });
    Unlink(hwnd);
    p.windows.Remove(HandleValue(hwnd));
    LayoutChanged();
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int nCmdShow) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return FALSE;
    const BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    const bool show = nCmdShow != SW_HIDE;
    if (show == static_cast<bool>(wasVisible)) return wasVisible;
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    return wasVisible;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    PlatformState& p = P();
    WindowObject* w = GetWindowObject(hwnd);
    if (!w || hwnd == p.desktop) return FALSE;
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    const bool show = (flags & SWP_SHOWWINDOW) && !wasVisible && !w->destroying;
    const bool hide = (flags & SWP_HIDEWINDOW) && wasVisible;
    if (show || hide) {
        SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if ((w = GetWindowObject(hwnd)) == nullptr) return FALSE;
    }
    const bool topLevel = !w->parent;

    if (hide) {
        // What the window showed is drawn again by what lies under it, except
        // where it saved those pixels and they are still true.
        const Region before = VisibleRegion(hwnd, false);
        Region exposed = before;
        if (topLevel) exposed.Subtract(RestoreBitsUnder(hwnd, before));
        // Also where windows above it hide it, what lies under them changed.
        SavedBitsChangedUnder(hwnd, WindowScreenRect(hwnd));
        w->style &= ~WS_VISIBLE;
        LayoutChanged();
        ExposeScreenArea(w->parent, exposed);
        if (p.focus && (p.focus == hwnd || IsChild(hwnd, p.focus))) SetFocus(topLevel ? nullptr : w->parent);
        if ((w = GetWindowObject(hwnd)) == nullptr) return TRUE;
        if (p.capture && (p.capture == hwnd || IsChild(hwnd, p.capture))) p.capture = nullptr;
        if (topLevel && p.active == hwnd) {
            // The activation passes to the owner if it can take it, else to the top-most window that can.
            HWND next = nullptr;
            if (w->owner && IsWindowVisible(w->owner) && IsWindowEnabled(w->owner)) next = w->owner;
            for (auto it = p.zorder.rbegin(); !next && it != p.zorder.rend(); ++it)
                if (*it != hwnd && IsWindowVisible(*it) && IsWindowEnabled(*it)) next = *it;
            ActivateWindow(next, WA_ACTIVE);
        }
        if ((w = GetWindowObject(hwnd)) == nullptr) return TRUE;
    }

    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
        Rect r = w->rect;
        if (!(flags & SWP_NOMOVE)) r = Rect{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
        if (!(flags & SWP_NOSIZE)) r.right = r.left + std::max(cx, 0), r.bottom = r.top + std::max(cy, 0);
        r = Rect{std::clamp(r.left, -32768, 32767), std::clamp(r.top, -32768, 32767),
                 std::clamp(r.right, -32768, 32767), std::clamp(r.bottom, -32768, 32767)};
        if (r.left != w->rect.left || r.top != w->rect.top || r.right != w->rect.right || r.bottom != w->rect.bottom) {
            const bool sized = (r.right - r.left) != (w->rect.right - w->rect.left) ||
                               (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
            const bool shifted = r.left != w->rect.left || r.top != w->rect.top;
            const Region before = VisibleRegion(hwnd, false);
            const Rect oldScreen = WindowScreenRect(hwnd);
            w->rect = r;
            LayoutChanged();
            // Pixels saved under it were saved at the old place; what lies under
            // windows above it changed at both places.
            if (topLevel) ForgetSavedBits(hwnd);
            SavedBitsChangedUnder(hwnd, oldScreen);
            SavedBitsChangedUnder(hwnd, WindowScreenRect(hwnd));
            // The window is painted anew at its new place (its update regions,
            // kept in client coordinates, stay with it).
            if (IsWindowVisible(hwnd) && !(flags & SWP_NOREDRAW)) ExposeMove(hwnd, before);
            if (shifted) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(ClientScreenRect(hwnd).left, ClientScreenRect(hwnd).top));
            if (sized && GetWindowObject(hwnd)) {
                RECT c;
                GetClientRect(hwnd, &c);
                SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(c.right, c.bottom));
            }
            if ((w = GetWindowObject(hwnd)) == nullptr) return TRUE;
        }
    }

    if (!(flags & SWP_NOZORDER) || show) {
        std::vector<HWND>* list = SiblingList(hwnd);
        const std::vector<HWND> order = list ? *list : std::vector<HWND>{};
        const auto before = VisibleRegions(order);
        if (list && topLevel && ((flags & SWP_NOZORDER) || insertAfter == HWND_TOP)) {
            RaiseTopLevel(hwnd);
        } else if (list && !(flags & SWP_NOZORDER)) {
            // Children run from the top, the z-order of top-level windows from the bottom.
            std::erase(*list, hwnd);
            const bool toTop = insertAfter == HWND_TOP;
            if (toTop || insertAfter == HWND_BOTTOM) {
                if (toTop != topLevel)
                    list->insert(list->begin(), hwnd);
                else
                    list->push_back(hwnd);
            } else {
                auto at = std::find(list->begin(), list->end(), insertAfter);
                if (at == list->end())
                    list->push_back(hwnd);
                else
                    list->insert(topLevel ? at : at + 1, hwnd);
            }
        }
        if (list && *list != order) {
            LayoutChanged();
            // What shows under windows above changed: among children, only within this one.
            if (topLevel)
                SavedBitsRestacked(order);
            else
                SavedBitsChangedUnder(hwnd, WindowScreenRect(hwnd));
            // Raised, it shows more of itself (and so do the windows it owns);
            // lowered, it uncovers what now lies above it. A transparent window
            // hides nothing but is drawn over what lies under it: where one
            // changes places, everything there is painted again in the new order.
            if (!(flags & SWP_NOREDRAW)) {
                RepaintGained(before);
                if (!topLevel && IsWindowVisible(hwnd) && TransparentAmong(*list, hwnd)) {
                    Region area;
                    area.Add(WindowScreenRect(hwnd));
                    ExposeScreenArea(w->parent, area);
                }
            }
        }
    }

    if (show) {
        if (topLevel) SaveBitsUnder(hwnd);
        w->style |= WS_VISIBLE;
        LayoutChanged();
        if (IsWindowVisible(hwnd)) InvalidateWhole(hwnd);
        if (topLevel && !(flags & SWP_NOACTIVATE) && IsWindowEnabled(hwnd)) ActivateWindow(hwnd, WA_ACTIVE);
    }
    if ((show || hide) && topLevel && GetWindowObject(hwnd)) MouseMovedUnderWindow();
    return TRUE;
}

void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    SetWindowPos(hwnd, nullptr, x, y, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

void BringWindowToTop(HWND hwnd) { SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL IsWindowVisible(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return FALSE;
    // Visible only when every ancestor is.
    for (; w; w = GetWindowObject(w->parent)) {
        if (!(w->style & WS_VISIBLE)) return FALSE;
        if (!w->parent) break;
    }
    return TRUE;
}

HWND GetParent(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return nullptr;
    return w->parent ? w->parent : w->owner;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    for (WindowObject* w = GetWindowObject(hwnd); w && w->parent; w = GetWindowObject(w->parent))
        if (w->parent == parent) return TRUE;
    return FALSE;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return nullptr;
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (relation == GW_OWNER) return w->owner;
    std::vector<HWND>* list = SiblingList(hwnd);
    if (!list || list->empty()) return nullptr;
    // Siblings in order from the top: children as listed, top-level windows reversed.
    std::vector<HWND> order(*list);
    if (!w->parent) std::reverse(order.begin(), order.end());
    auto it = std::find(order.begin(), order.end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST: return order.front();
    case GW_HWNDLAST: return order.back();
    case GW_HWNDNEXT: return (it == order.end() || it + 1 == order.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == order.end() || it == order.begin()) ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

HWND GetDlgItem(HWND parent, int id) {
    WindowObject* w = GetWindowObject(parent);
    if (!w) return nullptr;
    for (HWND child : w->children)
        if (WindowObject* c = GetWindowObject(child); c && c->id == WORD(id)) return child;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    return (w && w->parent) ? w->id : 0;
}

void GetWindowRect(HWND hwnd, LPRECT rect) {
    if (!rect) return;
    Rect r = WindowScreenRect(hwnd);
    *rect = RECT{SHORT(r.left), SHORT(r.top), SHORT(r.right), SHORT(r.bottom)};
}

void GetClientRect(HWND hwnd, LPRECT rect) {
    if (!rect) return;
    Rect r = ClientScreenRect(hwnd);
    *rect = RECT{0, 0, SHORT(r.right - r.left), SHORT(r.bottom - r.top)};
}

void ClientToScreen(HWND hwnd, LPPOINT point) {
    if (!point || !IsWindow(hwnd)) return;
    Rect c = ClientScreenRect(hwnd);
    point->x = SHORT(point->x + c.left);
    point->y = SHORT(point->y + c.top);
}

void ScreenToClient(HWND hwnd, LPPOINT point) {
    if (!point || !IsWindow(hwnd)) return;
    Rect c = ClientScreenRect(hwnd);
    point->x = SHORT(point->x - c.left);
    point->y = SHORT(point->y - c.top);
}

void MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    if (!points) return;
    // Window 0 is the screen.
    Rect a = from ? ClientScreenRect(from) : Rect{};
    Rect b = to ? ClientScreenRect(to) : Rect{};
    if ((from && !IsWindow(from)) || (to && !IsWindow(to))) return;
    for (UINT i = 0; i < count; ++i) {
        points[i].x = SHORT(points[i].x + a.left - b.left);
        points[i].y = SHORT(points[i].y + a.top - b.top);
    }
}

WORD GetWindowWord(HWND hwnd, int index) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        if (size_t(index) + 2 > w->extra.size()) return 0;
        return WORD(w->extra[size_t(index)] | (w->extra[size_t(index) + 1] << 8));
    }
    switch (index) {
    case GWW_HINSTANCE: return WORD(w->instance);
    case GWW_HWNDPARENT: return WORD(GetParent(hwnd));
    case GWW_ID: return w->id;
    default: return 0;
    }
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return 0;
    WORD old = GetWindowWord(hwnd, index);
    if (index >= 0) {
        if (size_t(index) + 2 > w->extra.size()) return 0;
        w->extra[size_t(index)] = BYTE(value);
        w->extra[size_t(index) + 1] = BYTE(value >> 8);
    } else if (index == GWW_ID) {
        w->id = value;
    } else if (index == GWW_HINSTANCE) {
        w->instance = HINSTANCE(int(value));
    }
    return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        if (size_t(index) + 4 > w->extra.size()) return 0;
        const uint8_t* b = &w->extra[size_t(index)];
        return LONG(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24));
    }
    if (index == GWL_STYLE) return LONG(w->style);
    return 0;
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return 0;
    LONG old = GetWindowLong(hwnd, index);
    if (index >= 0) {
        if (size_t(index) + 4 > w->extra.size()) return 0;
        for (int i = 0; i < 4; ++i) w->extra[size_t(index) + size_t(i)] = BYTE(uint32_t(value) >> (8 * i));
    } else if (index == GWL_STYLE) {
        // Visibility and enabling go through their own calls.
        const DWORD kept = WS_VISIBLE | WS_DISABLED | WS_CHILD;
        w->style = (w->style & kept) | (DWORD(value) & ~kept);
        LayoutChanged();
    }
    return old;
}

void SetWindowText(HWND hwnd, LPCSTR text) { SendMessage(hwnd, WM_SETTEXT, 0, (LPARAM)text); }

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    return SendMessage(hwnd, WM_GETTEXT, WPARAM(std::min(size, 0xFFFF)), (LPARAM)buffer);
}

int GetWindowTextLength(HWND hwnd) { return SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0); }

namespace lv::platform {

// The default handling of the text messages (DefWindowProc).
LRESULT DefTextMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_SETTEXT:
        SetTextOf(hwnd, (LPCSTR)lParam);
        return TRUE;
    case WM_GETTEXT: {
        char* out = (LPSTR)lParam;
        if (!out || wParam == 0) return 0;
        size_t n = std::min<size_t>(w->text.size(), size_t(wParam) - 1);
        std::memcpy(out, w->text.data(), n);
        out[n] = '\0';
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: return LRESULT(std::min<size_t>(w->text.size(), 0x7FFF));
    default: return 0;
    }
}

}  // namespace lv::platform
