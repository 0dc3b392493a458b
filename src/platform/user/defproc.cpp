// The default window procedure, the window under a point, and the system metrics.
#include <algorithm>

#include "internal.h"
#include "user/controls/controls.h"

namespace lv::platform {

namespace {

bool Inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The deepest visible child under a screen point; disabled children take no
// input, so their parent is what the point finds.
HWND DescendFrom(HWND hwnd, int x, int y) {
    for (;;) {
        WindowObject* w = GetWindowObject(hwnd);
        if (!w || !Inside(ClientScreenRect(hwnd), x, y)) return hwnd;
        HWND next = nullptr;
        for (HWND c : w->children) {
            WindowObject* co = GetWindowObject(c);
            if (co && (co->style & WS_VISIBLE) && !(co->style & WS_DISABLED) && !co->transparent &&
                Inside(WindowScreenRect(c), x, y)) {
                next = c;
                break;
            }
        }
        if (!next) return hwnd;
        hwnd = next;
    }
}


}  // namespace

HWND WindowFromScreenPoint(int x, int y, int* hit) {
    PlatformState& p = P();
    for (auto it = p.zorder.rbegin(); it != p.zorder.rend(); ++it) {
        HWND top = *it;
        if (!IsWindowVisible(top) || !Inside(WindowScreenRect(top), x, y)) continue;
        HWND found = DescendFrom(top, x, y);
        if (hit) *hit = SendMessage(found, WM_NCHITTEST, 0, MAKELPARAM(x, y));
        return IsWindow(found) ? found : nullptr;
    }
    if (hit) *hit = HTNOWHERE;
    return nullptr;
}

void MouseMovedUnderWindow() {
    // Showing or hiding a window changes what lies under the cursor: the window
    // there hears of it as a mouse move at the cursor's position.
    PlatformState& p = P();
    HWND under = WindowFromScreenPoint(p.cursorPos.x, p.cursorPos.y);
    if (!under || !IsWindowEnabled(under)) return;
    POINT pt = p.cursorPos;
    ScreenToClient(under, &pt);
    PostMessage(under, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
}

}  // namespace lv::platform

using namespace lv::platform;

HWND WindowFromPoint(POINT point) { return WindowFromScreenPoint(point.x, point.y); }

int GetSystemMetrics(int index) {
    const Surface& s = P().display.screen;
    switch (index) {
    case SM_CXSCREEN: return s.width;
    case SM_CYSCREEN: return s.height;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    default: return 0;
    }
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCPAINT: DrawFrame(hwnd); return 0;
    case WM_ERASEBKGND: {
        // The class brush fills what the DC may touch: the invalid, visible part of the client area.
        HBRUSH brush = w->cls->wc.hbrBackground;
        DcObject* dc = P().dcs.Get(HandleValue((HDC)wParam));
        if (!brush || !dc || dc->kind != DcKind::Window || dc->hwnd != hwnd) return 0;
        RefreshWindowDc(*dc);
        FillScreenRegion(Region{dc->clipRects}, brush);
        return 1;
    }
    case WM_NCHITTEST: return FrameHitTest(hwnd, SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam)));
    case WM_NCLBUTTONDOWN:
        if (wParam == HTSYSMENU) {
            OpenSystemMenu(hwnd);
            return 0;
        }
        if (wParam == HTCAPTION && !w->parent) {
            // Dragging the caption moves the window until the button comes up.
            PlatformState& p = P();
            p.dragWindow = hwnd;
            Rect r = WindowScreenRect(hwnd);
            p.dragOffset = POINT{SHORT(SHORT(LOWORD(lParam)) - r.left), SHORT(SHORT(HIWORD(lParam)) - r.top)};
            SetCapture(hwnd);
        }
        return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return DefTextMessage(hwnd, msg, wParam, lParam);
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && w->cls->wc.hCursor) {
            SetCursor(w->cls->wc.hCursor);
            return TRUE;
        }
        if (SHORT(LOWORD(lParam)) != HTCLIENT) {
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
            return TRUE;
        }
        return FALSE;
    case WM_ACTIVATE:
        if (wParam != WA_INACTIVE && !w->parent) {
            // The window gets back the focus it had when it lost the activation.
            HWND last = w->lastFocus;
            if (last && IsWindow(last) && IsChild(hwnd, last) && IsWindowEnabled(last) && IsWindowVisible(last))
                SetFocus(last);
            else
                SetFocus(hwnd);
        }
        return 0;
    case WM_NCACTIVATE:
        w->ncActive = wParam != 0;
        if ((w->style & WS_CAPTION) == WS_CAPTION && IsWindowVisible(hwnd)) DrawFrame(hwnd);
        return TRUE;
    case WM_MOUSEACTIVATE: return 1;
    case WM_CTLCOLOR: return DefCtlColor((HDC)wParam, SHORT(HIWORD(lParam)));
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F1 + 3) PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);  // Alt+F4
        if (wParam == VK_SPACE) {
            // Alt+Space opens the system menu of the window's top-level window.
            HWND top = hwnd;
            for (WindowObject* o = w; o && o->parent; o = GetWindowObject(top)) top = o->parent;
            OpenSystemMenu(top);
        }
        return 0;
    default: return 0;
    }
}
