// Activation, keyboard focus, mouse capture and enabling.
//
// Each send may change who is active or focused, or destroy the windows
// involved; the state is set before the messages go out, and checked again
// after each of them.
#include <algorithm>

#include "internal.h"

namespace lv::platform {

namespace {

HWND TopLevelOf(HWND hwnd) {
    for (WindowObject* w = GetWindowObject(hwnd); w && w->parent; w = GetWindowObject(hwnd)) hwnd = w->parent;
    return hwnd;
}

bool IsSelfOrChild(HWND ancestor, HWND hwnd) { return hwnd == ancestor || IsChild(ancestor, hwnd); }

}  // namespace

void ActivateWindow(HWND hwnd, UINT how) {
    PlatformState& p = P();
    if (hwnd && !GetWindowObject(hwnd)) return;
    if (p.active == hwnd) return;
    HWND old = p.active;
    if (WindowObject* o = GetWindowObject(old)) o->lastFocus = (p.focus && IsSelfOrChild(old, p.focus)) ? p.focus : nullptr;
    p.active = hwnd;
    if (old && IsWindow(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(WORD(hwnd), 0));
        if (!hwnd) SendMessage(old, WM_ACTIVATEAPP, FALSE, 0);
    }
    if (p.active != hwnd) return;  // the activation moved on during those messages
    if (!hwnd || !IsWindow(hwnd)) {
        if (hwnd) p.active = nullptr;
        if (p.focus) {
            HWND f = p.focus;
            p.focus = nullptr;
            if (IsWindow(f)) SendMessage(f, WM_KILLFOCUS, 0, 0);
        }
        return;
    }
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (p.active != hwnd || !IsWindow(hwnd)) return;
    if (!old) SendMessage(hwnd, WM_ACTIVATEAPP, TRUE, 0);
    if (p.active != hwnd) return;
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    if (p.active != hwnd) return;
    SendMessage(hwnd, WM_ACTIVATE, how, MAKELPARAM(WORD(old), 0));
}

void AppFocusLost() {
    // The host window lost the focus: nothing of the program is active. But a
    // system-modal window has the host keep the keyboard and mouse grabbed, so
    // they still come to the program: it stays active, its focus where it was.
    PlatformState& p = P();
    if (p.sysModal && IsWindow(p.sysModal) && p.host && !p.host->Embedded()) return;
    if (p.active) ActivateWindow(nullptr, WA_INACTIVE);
}

void AppFocusGained() {
    PlatformState& p = P();
    if (p.active) return;
    for (auto it = p.zorder.rbegin(); it != p.zorder.rend(); ++it)
        if (IsWindowVisible(*it) && IsWindowEnabled(*it)) {
            ActivateWindow(*it, WA_ACTIVE);
            return;
        }
}

}  // namespace lv::platform

using namespace lv::platform;

HWND SetActiveWindow(HWND hwnd) {
    HWND old = P().active;
    WindowObject* w = GetWindowObject(hwnd);
    if (!w || w->parent || !IsWindowEnabled(hwnd)) return nullptr;
    ActivateWindow(hwnd, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow(void) { return P().active; }

HWND SetFocus(HWND hwnd) {
    PlatformState& p = P();
    if (hwnd) {
        WindowObject* w = GetWindowObject(hwnd);
        if (!w || w->destroying || !IsWindowEnabled(hwnd)) return nullptr;
        // Focusing a window activates its top-level window first.
        HWND top = TopLevelOf(hwnd);
        if (p.active != top) {
            ActivateWindow(top, WA_ACTIVE);
            if (p.active != top || !IsWindow(hwnd)) return nullptr;
        }
    }
    HWND old = p.focus;
    if (hwnd == old) return old;
    p.focus = hwnd;
    if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, (WPARAM)hwnd, 0);
    if (hwnd && p.focus == hwnd && IsWindow(hwnd)) SendMessage(hwnd, WM_SETFOCUS, (WPARAM)old, 0);
    return old;
}

HWND GetFocus(void) { return P().focus; }

HWND SetCapture(HWND hwnd) {
    PlatformState& p = P();
    HWND old = p.capture;
    if (hwnd && !IsWindow(hwnd)) return old;
    p.capture = hwnd;
    return old;
}

void ReleaseCapture(void) { P().capture = nullptr; }

HWND GetCapture(void) { return P().capture; }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return FALSE;
    const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    const bool want = enable != 0;
    if (want == !wasDisabled) return wasDisabled;
    if (want)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    PlatformState& p = P();
    if (!want) {
        if (p.focus && IsSelfOrChild(hwnd, p.focus)) SetFocus(nullptr);
        if (p.capture && IsSelfOrChild(hwnd, p.capture)) p.capture = nullptr;
    }
    if (IsWindow(hwnd)) SendMessage(hwnd, WM_ENABLE, want ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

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
