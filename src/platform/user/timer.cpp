// Timers: WM_TIMER messages, made when the queue has nothing else to give.
#include <algorithm>

#include "internal.h"

namespace lv::platform {

namespace {
bool Due(DWORD now, DWORD due) { return DWORD(now - due) < 0x80000000u; }
}  // namespace

bool TakeTimerMessage(HWND within, MSG* msg, bool remove) {
    PlatformState& p = P();
    if (p.timers.empty()) return false;
    const DWORD now = GetTickCount();
    for (Timer& t : p.timers) {
        if ((within && t.hwnd != within) || !Due(now, t.due)) continue;
        *msg = MSG{t.hwnd, WM_TIMER, WPARAM(t.id), 0, now, p.cursorPos};
        // A late timer gives one message, not one for each interval it missed.
        if (remove) t.due = now + t.interval;
        return true;
    }
    return false;
}

bool NextTimerDue(DWORD* due) {
    const PlatformState& p = P();
    if (p.timers.empty()) return false;
    const DWORD now = GetTickCount();
    DWORD best = p.timers.front().due;
    for (const Timer& t : p.timers)
        if (LONG(t.due - now) < LONG(best - now)) best = t.due;
    *due = best;
    return true;
}

// The procedure a timer calls instead of posting to a window, if it has one.
TIMERPROC TimerProcOf(HWND hwnd, UINT id) {
    for (const Timer& t : P().timers)
        if (t.hwnd == hwnd && t.id == id) return t.proc;
    return nullptr;
}

}  // namespace lv::platform

using namespace lv::platform;

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
    PlatformState& p = P();
    if (hwnd && !IsWindow(hwnd)) return 0;
    if (!hwnd && !proc) return 0;
    if (!hwnd) {
        // A timer of no window gets an identifier of its own.
        do {
            id = p.nextTimerId++;
            if (p.nextTimerId == 0) p.nextTimerId = 1;
        } while (id == 0 || TimerProcOf(nullptr, id));
    }
    const UINT interval = std::max<UINT>(elapse, 1);
    const DWORD due = GetTickCount() + interval;
    for (Timer& t : p.timers)
        if (t.hwnd == hwnd && t.id == id) {
            t = Timer{hwnd, id, interval, due, proc};
            return hwnd ? 1 : id;
        }
    p.timers.push_back(Timer{hwnd, id, interval, due, proc});
    return hwnd ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    PlatformState& p = P();
    auto before = p.timers.size();
    std::erase_if(p.timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    // A WM_TIMER already taken from the timer and queued goes too.
    std::erase_if(p.queue, [&](const MSG& m) { return m.hwnd == hwnd && m.message == WM_TIMER && m.wParam == id; });
    return p.timers.size() != before ? TRUE : FALSE;
}
