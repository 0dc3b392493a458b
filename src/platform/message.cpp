// The message queue: posted and input messages, paint messages for invalid
// windows, the quit message, and the host's input turned into messages.
#include <algorithm>

#include "internal.h"
#include "user/farptr.h"

namespace lv::platform {

namespace {

// A null hwnd accepts messages for any window and 0, 0 accepts any number; a given hwnd also shuts
// out messages posted to no window.
bool Matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
    if (hwnd && m.hwnd != hwnd) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

bool IsMouseMessage(UINT msg) { return msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONUP; }

// The window that receives keyboard input: the focus, else the active window.
HWND KeyboardTarget() {
    PlatformState& p = P();
    if (p.focus && IsWindow(p.focus)) return p.focus;
    if (p.active && IsWindow(p.active)) return p.active;
    return nullptr;
}

// Input without a target is dropped here, which is what happens to keys while no window has the
// focus or is active.
void PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!hwnd) return;
    MSG m{hwnd, msg, wParam, lParam, GetTickCount(), P().cursorPos};
    P().queue.push_back(m);
}

void PostMouse(UINT msg, WPARAM wParam) {
    PlatformState& p = P();
    // A capturing window gets the mouse wherever the cursor is, so it still sees the button
    // released outside it.
    HWND target = p.capture ? p.capture : WindowFromScreenPoint(p.cursorPos.x, p.cursorPos.y);
    WindowObject* w = GetWindowObject(target);
    if (!w) return;
    // A disabled window, or one whose top-level window is disabled (under a
    // modal dialog), gets no mouse input.
    for (WindowObject* o = w; o; o = GetWindowObject(o->parent)) {
        if (!o->enabled) return;
        if (!o->parent) break;
    }
    // Position relative to the window's corner: cursor 150, 90 over a corner at 100, 50 gives 50,
    // 40. Under capture it can be negative and is packed as a 16-bit word, -5 as 0xFFFB.
    PostInput(target, msg, wParam, MAKELPARAM(p.cursorPos.x - w->rect.left, p.cursorPos.y - w->rect.top));
}

void Deactivate() {
    PlatformState& p = P();
    HWND old = p.active;
    if (!old || !IsWindow(old)) return;
    // Cleared before the messages go out: a window procedure that pumps events can get back in
    // here, and then finds nothing left to deactivate. The focus below is handled the same way.
    p.active = nullptr;
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessage(old, WM_ACTIVATEAPP, FALSE, 0);
    if (p.focus && IsWindow(p.focus)) {
        HWND f = p.focus;
        p.focus = nullptr;
        SendMessage(f, WM_KILLFOCUS, 0, 0);
    }
}

void Reactivate() {
    PlatformState& p = P();
    if (p.active) return;
    // Searches from the back of the list and skips disabled windows, so a window disabled under a
    // modal dialog is passed over. The focus is not restored here; until it is set, keys go to the
    // active window.
    for (auto it = p.zorder.rbegin(); it != p.zorder.rend(); ++it) {
        WindowObject* w = GetWindowObject(*it);
        if (w && w->visible && w->enabled) {
            HWND hwnd = *it;
            p.active = hwnd;
            SendMessage(hwnd, WM_ACTIVATEAPP, TRUE, 0);
            SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
            SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
            // The search must end here, since the procedures just called may have changed the list
            // being walked.
            return;
        }
    }
}

// Takes the next message without pacing or waiting: queued messages first,
// then the quit message, then a paint for an invalid window.
bool TakeMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, bool remove) {
    PlatformState& p = P();
    // Host input is queued before the scan, so this call can already return it.
    PumpHostEvents();
    PresentIfDue();
    for (auto it = p.queue.begin(); it != p.queue.end(); ++it) {
        if (!Matches(*it, hwnd, first, last)) continue;
        // Copied first, because the erase and the procedure called for the cursor can both
        // invalidate the iterator.
        MSG m = *it;
        if (remove) p.queue.erase(it);
        if (IsMouseMessage(m.message) && m.hwnd && IsWindow(m.hwnd))
            SendMessage(m.hwnd, WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, m.message));
        *msg = m;
        return true;
    }
    // The quit waits until no queued message matches. It ignores the number range, so a loop
    // filtering by number still ends, but a caller asking for one window doesn't get it.
    if (p.quitPosted && !hwnd) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(p.quitCode), 0, GetTickCount(), p.cursorPos};
        if (remove) p.quitPosted = false;
        return true;
    }
    if (first == 0 || (first <= WM_PAINT && last >= WM_PAINT)) {
        HWND target = nullptr;
        p.windows.ForEach([&](uintptr_t value, const WindowObject& w) {
            HWND h = MakeHandle<HWND>(value);
            if (!target && !w.destroyed && w.visible && !RectEmpty(w.update) && (!hwnd || h == hwnd)) target = h;
        });
        if (target) {
            *msg = MSG{target, WM_PAINT, 0, 0, GetTickCount(), p.cursorPos};
            // Nothing is queued for a paint, so remove has no effect: the same window is reported
            // again until its update rectangle is empty.
            return true;
        }
    }
    return false;
}

}  // namespace

void PumpHostEvents() {
    PlatformState& p = P();
    if (!p.host) return;
    host::InputEvent e;
    while (p.host->PollEvent(&e)) {
        using T = host::InputEvent::Type;
        switch (e.type) {
        case T::MouseMove:
        case T::ButtonDown:
        case T::ButtonUp: {
            const Surface& s = p.display.screen;
            // On a screen 640 wide, 700 becomes 639 and -3 becomes 0. The inner max keeps the
            // upper bound from falling below 0 when there is no screen, as clamp requires.
            p.cursorPos.x = static_cast<SHORT>(std::clamp(e.x, 0, std::max(s.width - 1, 0)));
            p.cursorPos.y = static_cast<SHORT>(std::clamp(e.y, 0, std::max(s.height - 1, 0)));
            if (e.type == T::MouseMove) {
                PostMouse(WM_MOUSEMOVE, 0);
            } else {
                static constexpr UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
                static constexpr UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
                // The button's value indexes both tables, so its order must stay left, right,
                // middle.
                int b = static_cast<int>(e.button);
                PostMouse(e.type == T::ButtonDown ? kDown[b] : kUp[b], 0);
            }
            break;
        }
        case T::KeyDown:
        case T::KeyUp: {
            // The character a key types travels in the scan-code byte of lParam,
            // where TranslateMessage finds it; bit 29 is the Alt key.
            LPARAM lParam = 1 | (LPARAM(e.ch) << 16) | (e.alt ? (1 << 29) : 0);
            UINT msg;
            if (e.type == T::KeyDown) {
                msg = e.alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
            } else {
                msg = e.alt ? WM_SYSKEYUP : WM_KEYUP;
                // Bits 30 and 31 mark a release: a key typing 0x41 without Alt has 0x00410001
                // going down and 0xC0410001 coming up.
                lParam |= LPARAM(0xC0000000u);
            }
            p.shiftDown = e.shift;
            PostInput(KeyboardTarget(), msg, e.vk, lParam);
            break;
        }
        // Focus changes call window procedures at once, so they overtake input still in the queue.
        case T::FocusLost: Deactivate(); break;
        case T::FocusGained: Reactivate(); break;
        case T::Quit: QuitProgram(0); break;
        }
    }
}

void PresentIfDue() {
    PlatformState& p = P();
    // When no frame is due the dirty marks stay, and the next frame presented covers them.
    if (!p.host || !p.host->FrameDue()) return;
    p.host->Present(CurrentFrame(true));
    ClearDirty();
}

}  // namespace lv::platform

using namespace lv::platform;

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    if (!msg) return FALSE;
    if (TakeMessage(msg, hwnd, first, last, (remove & PM_REMOVE) != 0)) return TRUE;
    // Nothing to hand out: the caller will do a step of idle work, held to the pace.
    if (P().host) P().host->Pace();
    return FALSE;
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
    if (!msg) return FALSE;
    while (!TakeMessage(msg, hwnd, first, last, true)) {
        // Without a host no input can arrive to wait for, so the result is the same FALSE that
        // ends a message loop on quit.
        if (!P().host) return FALSE;
        P().host->WaitForInput();
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A null hwnd is accepted; such a message can be fetched, but DispatchMessage delivers it
    // nowhere.
    if (hwnd && !IsWindow(hwnd)) return FALSE;
    P().queue.push_back(MSG{hwnd, msg, wParam, lParam, GetTickCount(), P().cursorPos});
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w || !w->proc) return 0;
    // Stays in scope until the procedure has returned.
    FarPointerScope pointer(lParam);
    return w->proc(hwnd, msg, wParam, lParam);
}

// Sets a flag rather than queueing, so a second call before the quit is taken only replaces the
// exit code.
void PostQuitMessage(int exitCode) {
    P().quitPosted = true;
    P().quitCode = exitCode;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    // The mask also drops the Alt bit: 0x20410001 shifted gives 0x2041, and the byte 0x41 remains.
    // Zero means the key types no character.
    BYTE ch = static_cast<BYTE>((msg->lParam >> 16) & 0xFF);
    if (!ch) return FALSE;
    // The character message comes next, ahead of anything queued since.
    UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    P().queue.push_front(MSG{msg->hwnd, charMsg, ch, msg->lParam, msg->time, msg->pt});
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
