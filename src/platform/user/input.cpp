// The host's input turned into messages: mouse messages for the window under
// the cursor (or the one holding the capture), keys for the focus, double
// clicks, mouse activation, caption drags, and the program's focus coming and
// going. Everything the host backend reports passes through PumpHostEvents.
#include <algorithm>

#include "internal.h"

namespace lv::platform {

namespace {

// The window that receives keyboard input: the focus; else, as system keys, the
// active window; else none. A window that takes no input (disabled, or inside a
// disabled window) receives none.
HWND KeyboardTarget(bool* system) {
    PlatformState& p = P();
    *system = false;
    // An open system menu takes the keys, and leaves the focus where it is.
    if (HWND menu = SystemMenuWindow(); menu && IsWindow(menu)) return menu;
    if (p.focus) return TakesInput(p.focus) ? p.focus : nullptr;
    *system = true;
    if (p.active && TakesInput(p.active)) return p.active;
    return nullptr;
}

WPARAM MouseKeys() {
    const PlatformState& p = P();
    WPARAM k = 0;
    if (p.keyDown[0x01]) k |= MK_LBUTTON;
    if (p.keyDown[0x02]) k |= MK_RBUTTON;
    if (p.keyDown[0x04]) k |= MK_MBUTTON;
    if (p.keyDown[VK_SHIFT]) k |= MK_SHIFT;
    if (p.keyDown[VK_CONTROL]) k |= MK_CONTROL;
    return k;
}

HWND TopLevelOf(HWND hwnd) {
    for (WindowObject* w = GetWindowObject(hwnd); w && w->parent; w = GetWindowObject(hwnd)) hwnd = w->parent;
    return hwnd;
}

// A button press on a window of an inactive top-level window activates it first.
void ClickActivate(HWND target, int hit, UINT msg) {
    HWND top = TopLevelOf(target);
    if (!top || P().active == top || !IsWindowEnabled(top)) return;
    LRESULT r = SendMessage(target, WM_MOUSEACTIVATE, (WPARAM)top, MAKELPARAM(WORD(hit), msg));
    if (r != 3 && r != 4 && IsWindow(top)) ActivateWindow(top, WA_CLICKACTIVE);
}

// Turns a press into a double-click when the host counts it as the second of a
// pair on the same window as the first, and that window's class asks for them.
UINT ClickMessage(HWND target, UINT down, UINT dblclk, int clicks) {
    PlatformState& p = P();
    WindowObject* w = GetWindowObject(target);
    const bool wants = w && w->cls && (w->cls->wc.style & CS_DBLCLKS);
    const bool pair = clicks >= 2 && clicks % 2 == 0 && p.lastClickWindow == target && p.lastClickMessage == down;
    p.lastClickWindow = target;
    p.lastClickMessage = down;
    p.lastClickTime = GetTickCount();
    p.lastClickPos = p.cursorPos;
    return wants && pair ? dblclk : down;
}

// The host window's close button: the active top-level window gets it as its
// system menu's Close; with no window to take it the program ends.
void CloseRequest() {
    PlatformState& p = P();
    HWND target = (p.active && IsWindow(p.active)) ? p.active : nullptr;
    for (auto it = p.zorder.rbegin(); !target && it != p.zorder.rend(); ++it)
        if (IsWindowVisible(*it)) target = *it;
    if (!target) QuitProgram(0);
    PostMessage(target, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void Mouse(host::InputEvent::Type type, int button, int clicks) {
    using T = host::InputEvent::Type;
    PlatformState& p = P();
    static constexpr UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static constexpr UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static constexpr UINT kDbl[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    static constexpr int kVk[] = {0x01, 0x02, 0x04};
    if (type != T::MouseMove) p.keyDown[size_t(kVk[button])] = type == T::ButtonDown;

    // A caption drag in progress moves its window and takes the mouse to itself.
    if (p.dragWindow) {
        HWND drag = p.dragWindow;
        if (!IsWindow(drag)) {
            p.dragWindow = nullptr;
        } else if (type == T::MouseMove) {
            MoveWindow(drag, p.cursorPos.x - p.dragOffset.x, p.cursorPos.y - p.dragOffset.y,
                       WindowScreenRect(drag).right - WindowScreenRect(drag).left,
                       WindowScreenRect(drag).bottom - WindowScreenRect(drag).top, TRUE);
            return;
        } else if (type == T::ButtonUp && button == 0) {
            p.dragWindow = nullptr;
            if (p.capture == drag) p.capture = nullptr;
            return;
        }
    }

    int hit = HTCLIENT;
    HWND target = p.capture;
    if (!target) target = WindowFromScreenPoint(p.cursorPos.x, p.cursorPos.y, &hit);
    if (!target) return;
    // A disabled window, or one inside a disabled window (behind a modal dialog), gets no mouse input.
    if (!TakesInput(target)) return;
    if (type == T::ButtonDown) {
        ClickActivate(target, hit, kDown[button]);
        if (!IsWindow(target)) return;
    }
    if (!p.capture && hit != HTCLIENT) {
        // The frame and caption: non-client messages in screen coordinates.
        if (type == T::ButtonDown && button == 0 && hit > HTCLIENT)
            SendMessage(target, WM_NCLBUTTONDOWN, WPARAM(hit), MAKELPARAM(p.cursorPos.x, p.cursorPos.y));
        return;
    }
    POINT pt = p.cursorPos;
    ScreenToClient(target, &pt);
    UINT msg = WM_MOUSEMOVE;
    if (type == T::ButtonDown)
        msg = ClickMessage(target, kDown[button], kDbl[button], clicks);
    else if (type == T::ButtonUp)
        msg = kUp[button];
    PostInput(target, msg, MouseKeys(), MAKELPARAM(pt.x, pt.y), StaleInput::Drop);
}

}  // namespace

void TranslateHostEvent(const host::InputEvent& e) {
    PlatformState& p = P();
    using T = host::InputEvent::Type;
    switch (e.type) {
    case T::MouseMove:
    case T::ButtonDown:
    case T::ButtonUp: {
        const Surface& s = p.display.screen;
        p.cursorPos.x = static_cast<SHORT>(std::clamp(e.x, 0, std::max(s.width - 1, 0)));
        p.cursorPos.y = static_cast<SHORT>(std::clamp(e.y, 0, std::max(s.height - 1, 0)));
        Mouse(e.type, static_cast<int>(e.button), e.clicks);
        break;
    }
    case T::KeyDown:
    case T::KeyUp: {
        // The character a key types travels in the scan-code byte of lParam,
        // where TranslateMessage finds it; bit 29 is the Alt key.
        LPARAM lParam = 1 | (LPARAM(e.ch) << 16) | (e.alt ? (1 << 29) : 0);
        bool system = false;
        const HWND target = KeyboardTarget(&system);
        system = system || e.alt;
        UINT msg;
        const bool down = e.type == T::KeyDown;
        if (down) {
            msg = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
            if (!p.keyDown[e.vk & 0xFF]) p.keyToggled[e.vk & 0xFF] = !p.keyToggled[e.vk & 0xFF];
        } else {
            msg = system ? WM_SYSKEYUP : WM_KEYUP;
            lParam |= LPARAM(0xC0000000u);
        }
        p.keyDown[e.vk & 0xFF] = down;
        p.keyDown[VK_SHIFT] = e.shift;
        p.keyDown[VK_MENU] = e.alt;
        p.keyDown[VK_CONTROL] = e.ctrl;
        p.shiftDown = e.shift;
        p.ctrlDown = e.ctrl;
        PostInput(target, msg, e.vk, lParam, StaleInput::Reroute);
        break;
    }
    case T::Char: {
        // A character typed as text; the key that typed it went by as WM_KEYDOWN.
        bool system = false;
        const HWND target = KeyboardTarget(&system);
        // It belongs to its key: when the key went to a window that then stopped
        // taking input (the key opened a modal dialog over it), it goes nowhere.
        PostInput(target, system ? WM_SYSCHAR : WM_CHAR, e.ch, 1, StaleInput::Drop);
        break;
    }
    case T::Close: CloseRequest(); break;
    case T::FocusLost: AppFocusLost(); break;
    case T::FocusGained: AppFocusGained(); break;
    case T::Quit: QuitProgram(0); break;
    }
}

bool TakesInput(HWND hwnd) {
    for (WindowObject* w = GetWindowObject(hwnd); w; w = GetWindowObject(w->parent))
        if (w->destroying || (w->style & WS_DISABLED)) return false;
    return hwnd && IsWindow(hwnd);
}

bool RedirectStaleInput(QueuedMessage* m, QueuedMessage* next) {
    if (m->stale == StaleInput::Deliver || TakesInput(m->hwnd)) return true;
    if (m->stale == StaleInput::Drop) return false;
    bool system = false;
    const HWND target = KeyboardTarget(&system);
    if (!target) return false;
    // The key keeps what it was (down or up) and becomes a system key when it
    // now goes to a window without the focus, or comes with Alt.
    system = system || (m->lParam & (1 << 29));
    const bool down = m->message == WM_KEYDOWN || m->message == WM_SYSKEYDOWN;
    if (!down && m->message != WM_KEYUP && m->message != WM_SYSKEYUP) return false;
    // The character the key typed comes right after it, queued for the same
    // window; it goes along with its key.
    if (down && next && next->hwnd == m->hwnd && (next->message == WM_CHAR || next->message == WM_SYSCHAR)) {
        next->hwnd = target;
        next->message = system ? WM_SYSCHAR : WM_CHAR;
    }
    if (down)
        m->message = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
    else
        m->message = system ? WM_SYSKEYUP : WM_KEYUP;
    m->hwnd = target;
    return true;
}

void PumpHostEvents() {
    PlatformState& p = P();
    if (!p.host) return;
    host::InputEvent e;
    while (p.host->PollEvent(&e)) TranslateHostEvent(e);
}

}  // namespace lv::platform
