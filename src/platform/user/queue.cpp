// The message queue: posted and input messages, paint messages for invalid
// windows, timers, the quit message, and the sending of messages.
#include <algorithm>
#include <iterator>

#include "internal.h"
#include "user/farptr.h"

namespace lv::platform {

namespace {

bool Matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
    if (hwnd && m.hwnd != hwnd) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

bool InRange(UINT msg, UINT first, UINT last) { return (first == 0 && last == 0) || (msg >= first && msg <= last); }

bool IsMouseMessage(UINT msg) { return msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK; }

// Takes the next message without pacing or waiting: queued messages first,
// then the quit message, then a paint for an invalid window, then a timer.
bool TakeMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, bool remove) {
    PlatformState& p = P();
    PumpHostEvents();
    PresentIfDue();
    for (auto it = p.queue.begin(); it != p.queue.end();) {
        // Input is for a window that takes it at the moment it is handed out: a
        // window disabled since (the owner of a modal dialog) gets none of it.
        const auto next = std::next(it);
        if (!RedirectStaleInput(&*it, next != p.queue.end() ? &*next : nullptr)) {
            it = p.queue.erase(it);
            continue;
        }
        if (!Matches(*it, hwnd, first, last)) {
            ++it;
            continue;
        }
        MSG m = *it;
        if (remove) p.queue.erase(it);
        if (IsMouseMessage(m.message) && m.hwnd && IsWindow(m.hwnd))
            SendMessage(m.hwnd, WM_SETCURSOR, (WPARAM)m.hwnd, MAKELPARAM(HTCLIENT, m.message));
        *msg = m;
        return true;
    }
    if (p.quitPosted && !hwnd) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(p.quitCode), 0, GetTickCount(), p.cursorPos};
        if (remove) p.quitPosted = false;
        return true;
    }
    if (InRange(WM_PAINT, first, last)) {
        for (int guard = 0; guard < 64; ++guard) {
            HWND target = NextWindowToPaint(hwnd);
            if (!target) break;
            WindowObject* w = GetWindowObject(target);
            if (target == p.desktop) {
                // The desktop is the platform's own window: it paints here, and
                // the program never hears of it.
                w->framePending = false;
                SendMessage(target, WM_PAINT, 0, 0);
                continue;
            }
            if (w->update.Empty()) {
                // Only the frame needs drawing: the platform draws it and looks again.
                PaintFrame(target);
                continue;
            }
            *msg = MSG{target, WM_PAINT, 0, 0, GetTickCount(), p.cursorPos};
            return true;
        }
    }
    if (InRange(WM_TIMER, first, last) && TakeTimerMessage(hwnd, msg, remove)) return true;
    return false;
}

// Whether this peek is the main loop's idle test: the only one allowed to pace
// the idle steps (and so to move the offscreen backend's virtual clock on).
bool IsIdlePeek(HWND hwnd, UINT first, UINT last, UINT remove) {
    return (remove & PM_REMOVE) && !hwnd && first == 0 && last == 0 && P().modalDepth == 0;
}

// Sends in progress, for the far-pointer tokens and to bound recursion.
int g_sendDepth = 0;

}  // namespace

int SendDepth() { return g_sendDepth; }

void PresentIfDue() {
    PlatformState& p = P();
    if (!p.host || !p.host->FrameDue(ScreenChanged())) return;
    p.host->Present(CurrentFrame(true));
    ClearDirty();
}

void PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, StaleInput stale) {
    if (!hwnd) return;
    P().queue.push_back(QueuedMessage{MSG{hwnd, msg, wParam, lParam, GetTickCount(), P().cursorPos}, stale});
}

}  // namespace lv::platform

using namespace lv::platform;

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    if (!msg) return FALSE;
    if (TakeMessage(msg, hwnd, first, last, (remove & PM_REMOVE) != 0)) return TRUE;
    // Nothing to hand out: the main loop will do a step of idle work, held to the pace.
    if (P().host && IsIdlePeek(hwnd, first, last, remove)) P().host->Pace();
    return FALSE;
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
    if (!msg) return FALSE;
    while (!TakeMessage(msg, hwnd, first, last, true)) {
        if (!P().host) return FALSE;
        // A timer wakes the wait when it falls due.
        DWORD due = 0;
        if (NextTimerDue(&due))
            P().host->WaitUntil(due);
        else
            P().host->WaitForInput();
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !IsWindow(hwnd)) return FALSE;
    P().queue.push_back(QueuedMessage{MSG{hwnd, msg, wParam, lParam, GetTickCount(), P().cursorPos}, StaleInput::Deliver});
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w || !w->proc) return 0;
    // A runaway chain of sends ends here rather than in a stack overflow.
    if (g_sendDepth >= kMaxSendDepth) return 0;
    WNDPROC proc = w->proc;
    FarPointerScope pointer(lParam);
    ++g_sendDepth;
    LRESULT result = proc(hwnd, msg, wParam, lParam);
    --g_sendDepth;
    return result;
}

void PostQuitMessage(int exitCode) {
    P().quitPosted = true;
    P().quitCode = exitCode;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    BYTE ch = static_cast<BYTE>((msg->lParam >> 16) & 0xFF);
    if (!ch) return FALSE;
    // The character message comes next, ahead of anything queued since. It
    // belongs to its key: a window that has stopped taking input (the key opened
    // a modal dialog over it) does not get it, and nor does any other.
    UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    P().queue.push_front(QueuedMessage{MSG{msg->hwnd, charMsg, ch, msg->lParam, msg->time, msg->pt}, StaleInput::Drop});
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER)
        if (TIMERPROC proc = TimerProcOf(msg->hwnd, msg->wParam)) {
            proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
            return 0;
        }
    if (!msg->hwnd) return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

SHORT GetKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    const PlatformState& p = P();
    return SHORT((p.keyDown[size_t(vk)] ? 0x8000 : 0) | (p.keyToggled[size_t(vk)] ? 1 : 0));
}
