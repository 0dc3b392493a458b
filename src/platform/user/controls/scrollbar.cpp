// The SCROLLBAR control: two arrows, the track between them and a thumb that
// shows the position within the range. The bar does not move its own thumb:
// it tells its parent what the user asks for with WM_VSCROLL or WM_HSCROLL
// (the code in wParam, MAKELPARAM(position, bar) in lParam) and the parent
// answers with SetScrollPos. An arrow or the track held down repeats its
// request on a timer; dragging the thumb reports SB_THUMBTRACK as it moves and
// SB_THUMBPOSITION where it is let go.
#include <algorithm>

#include "user/controls/lists.h"

namespace lv::platform {

namespace {

constexpr char kClass[] = "ScrollBar";
constexpr UINT kRepeatTimer = 1;
constexpr UINT kFirstDelay = 400;   // ms before a held arrow repeats
constexpr UINT kRepeatDelay = 50;   // ms between repeats

enum class Part { None, ArrowLess, ArrowMore, PageLess, PageMore, Thumb };

struct ScrollBarData {
    int minPos = 0;
    int maxPos = 0;
    int pos = 0;
    Part held = Part::None;      // what the button went down on
    bool heldInside = false;     // the cursor is still over it
    int dragOffset = 0;          // thumb drags: the cursor's offset into the thumb
    int trackPos = 0;            // thumb drags: the position the thumb is shown at
    int lastTracked = 0;
};

ControlTable<ScrollBarData> Table() { return {}; }

bool Vertical(HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT) != 0; }

// The bar's geometry along its length: the arrows, the track and the thumb.
struct Layout {
    int length = 0;   // along the bar
    int breadth = 0;  // across it
    int arrow = 0;    // each arrow's length
    int thumbStart = 0, thumbEnd = 0;  // empty when there is no thumb
};

Layout Measure(HWND hwnd, const ScrollBarData& d, int pos) {
    RECT c;
    GetClientRect(hwnd, &c);
    Layout l;
    const bool v = Vertical(hwnd);
    l.length = v ? c.bottom : c.right;
    l.breadth = v ? c.right : c.bottom;
    l.arrow = std::min(l.breadth, l.length / 2);
    const int track = l.length - 2 * l.arrow;
    const int thumb = std::min(l.breadth, track);
    if (d.maxPos > d.minPos && thumb > 0 && track > thumb) {
        const long span = long(d.maxPos) - d.minPos;
        l.thumbStart = l.arrow + int((long(pos) - d.minPos) * (track - thumb) / span);
        l.thumbEnd = l.thumbStart + thumb;
    }
    return l;
}

Part HitPart(HWND hwnd, const ScrollBarData& d, int x, int y) {
    const Layout l = Measure(hwnd, d, d.pos);
    const int at = Vertical(hwnd) ? y : x;
    const int across = Vertical(hwnd) ? x : y;
    if (at < 0 || at >= l.length || across < 0 || across >= l.breadth) return Part::None;
    if (at < l.arrow) return Part::ArrowLess;
    if (at >= l.length - l.arrow) return Part::ArrowMore;
    if (l.thumbEnd <= l.thumbStart) return Part::None;
    if (at < l.thumbStart) return Part::PageLess;
    if (at >= l.thumbEnd) return Part::PageMore;
    return Part::Thumb;
}

void Notify(HWND hwnd, WORD code, int pos) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    SendMessage(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, code, MAKELPARAM(WORD(pos), WORD(hwnd)));
}

WORD CodeOf(Part p) {
    switch (p) {
    case Part::ArrowLess: return SB_LINEUP;
    case Part::ArrowMore: return SB_LINEDOWN;
    case Part::PageLess: return SB_PAGEUP;
    case Part::PageMore: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
    }
}

RECT Span(HWND hwnd, int from, int to, int breadth) {
    return Vertical(hwnd) ? RECT{0, SHORT(from), SHORT(breadth), SHORT(to)} : RECT{SHORT(from), 0, SHORT(to), SHORT(breadth)};
}

void Paint(HWND hwnd, HDC hdc) {
    ScrollBarData* d = Table().Get(hwnd);
    if (!d) return;
    const bool v = Vertical(hwnd);
    const bool enabled = IsWindowEnabled(hwnd) && d->maxPos > d->minPos;
    const int shown = d->held == Part::Thumb ? d->trackPos : d->pos;
    const Layout l = Measure(hwnd, *d, shown);
    HBRUSH track = ListControlColors(hwnd, hdc, CTLCOLOR_SCROLLBAR);
    RECT all = Span(hwnd, l.arrow, l.length - l.arrow, l.breadth);
    FillRect(hdc, &all, track);
    // The track held down shows darker between the thumb and the cursor's end.
    const bool pressed = d->heldInside;
    if (pressed && (d->held == Part::PageLess || d->held == Part::PageMore)) {
        RECT page = d->held == Part::PageLess ? Span(hwnd, l.arrow, l.thumbStart, l.breadth)
                                               : Span(hwnd, l.thumbEnd, l.length - l.arrow, l.breadth);
        FillColor(hdc, page, GetSysColor(COLOR_BTNSHADOW));
    }
    const COLORREF glyph = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    RECT less = Span(hwnd, 0, l.arrow, l.breadth);
    RECT more = Span(hwnd, l.length - l.arrow, l.length, l.breadth);
    DrawButtonFace(hdc, less, pressed && d->held == Part::ArrowLess);
    DrawButtonFace(hdc, more, pressed && d->held == Part::ArrowMore);
    DrawArrowGlyph(hdc, less, v ? 0 : 2, glyph);
    DrawArrowGlyph(hdc, more, v ? 1 : 3, glyph);
    if (enabled && l.thumbEnd > l.thumbStart) {
        RECT thumb = Span(hwnd, l.thumbStart, l.thumbEnd, l.breadth);
        DrawButtonFace(hdc, thumb, false);
    }
    if (GetFocus() == hwnd && l.thumbEnd > l.thumbStart) {
        RECT f = Span(hwnd, l.thumbStart + 2, l.thumbEnd - 2, l.breadth);
        if (v) f.left = 2, f.right = SHORT(l.breadth - 2);
        else f.top = 2, f.bottom = SHORT(l.breadth - 2);
        DrawFocusRect(hdc, &f);
    }
}

// Drawn again with the next paint, after any parent that paints over it.
void Redraw(HWND hwnd) {
    if (IsWindowVisible(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
}

// The position a thumb whose leading edge lies at 'at' stands for.
int PositionAt(HWND hwnd, const ScrollBarData& d, int at) {
    const Layout l = Measure(hwnd, d, d.minPos);
    const int travel = (l.length - 2 * l.arrow) - (l.thumbEnd - l.thumbStart);
    if (travel <= 0) return d.minPos;
    const long span = long(d.maxPos) - d.minPos;
    const long offset = std::clamp<long>(at - l.arrow, 0, travel);
    // Rounded to the nearest position.
    return d.minPos + int((offset * span + travel / 2) / travel);
}

void Press(HWND hwnd, int x, int y) {
    ScrollBarData* d = Table().Get(hwnd);
    if (!d || d->maxPos <= d->minPos) return;
    const Part part = HitPart(hwnd, *d, x, y);
    if (part == Part::None) return;
    if (GetWindowLong(hwnd, GWL_STYLE) & WS_TABSTOP) SetFocus(hwnd);
    if (!(d = Table().Get(hwnd))) return;
    SetCapture(hwnd);
    d->held = part;
    d->heldInside = true;
    if (part == Part::Thumb) {
        const Layout l = Measure(hwnd, *d, d->pos);
        d->dragOffset = (Vertical(hwnd) ? y : x) - l.thumbStart;
        d->trackPos = d->lastTracked = d->pos;
        Redraw(hwnd);
        return;
    }
    Redraw(hwnd);
    Notify(hwnd, CodeOf(part), 0);
    if (IsWindow(hwnd)) SetTimer(hwnd, kRepeatTimer, kFirstDelay, nullptr);
}

void Drag(HWND hwnd, int x, int y) {
    ScrollBarData* d = Table().Get(hwnd);
    if (!d || d->held == Part::None || GetCapture() != hwnd) return;
    if (d->held == Part::Thumb) {
        const int pos = PositionAt(hwnd, *d, (Vertical(hwnd) ? y : x) - d->dragOffset);
        if (pos == d->lastTracked) return;
        d->trackPos = d->lastTracked = pos;
        Redraw(hwnd);
        Notify(hwnd, SB_THUMBTRACK, pos);
        return;
    }
    const bool inside = HitPart(hwnd, *d, x, y) == d->held;
    if (inside != d->heldInside) {
        d->heldInside = inside;
        Redraw(hwnd);
    }
}

void Release(HWND hwnd) {
    ScrollBarData* d = Table().Get(hwnd);
    if (!d || d->held == Part::None) return;
    const Part held = d->held;
    const int pos = d->trackPos;
    d->held = Part::None;
    d->heldInside = false;
    KillTimer(hwnd, kRepeatTimer);
    if (GetCapture() == hwnd) ReleaseCapture();
    Redraw(hwnd);
    if (held == Part::Thumb) Notify(hwnd, SB_THUMBPOSITION, pos);
    if (IsWindow(hwnd)) Notify(hwnd, SB_ENDSCROLL, 0);
}

void Repeat(HWND hwnd) {
    ScrollBarData* d = Table().Get(hwnd);
    if (!d || d->held == Part::None || d->held == Part::Thumb) {
        KillTimer(hwnd, kRepeatTimer);
        return;
    }
    SetTimer(hwnd, kRepeatTimer, kRepeatDelay, nullptr);
    if (!d->heldInside) return;
    // The track repeats only while the thumb has not reached the cursor.
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(hwnd, &pt);
    if (HitPart(hwnd, *d, pt.x, pt.y) != d->held) return;
    Notify(hwnd, CodeOf(d->held), 0);
}

void Key(HWND hwnd, WPARAM vk) {
    const bool v = Vertical(hwnd);
    WORD code;
    switch (vk) {
    case VK_UP: if (!v) return; code = SB_LINEUP; break;
    case VK_DOWN: if (!v) return; code = SB_LINEDOWN; break;
    case VK_LEFT: if (v) return; code = SB_LINEUP; break;
    case VK_RIGHT: if (v) return; code = SB_LINEDOWN; break;
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_END: code = SB_BOTTOM; break;
    default: return;
    }
    Notify(hwnd, code, 0);
    if (IsWindow(hwnd)) Notify(hwnd, SB_ENDSCROLL, 0);
}

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: Table().Make(hwnd); return 0;
    case WM_NCDESTROY: Table().Forget(hwnd); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (hdc) Paint(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;  // the paint covers everything
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: Press(hwnd, SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))); return 0;
    case WM_MOUSEMOVE: Drag(hwnd, SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))); return 0;
    case WM_LBUTTONUP: Release(hwnd); return 0;
    case WM_CANCELMODE: Release(hwnd); return 0;
    case WM_TIMER:
        if (wParam == kRepeatTimer) Repeat(hwnd);
        return 0;
    case WM_KEYDOWN: Key(hwnd, wParam); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_SETCURSOR:
        if (SHORT(LOWORD(lParam)) == HTCLIENT) {
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
            return TRUE;
        }
        break;
    case SBM_SETPOS: {
        ScrollBarData* d = Table().Get(hwnd);
        if (!d) return 0;
        const int old = d->pos;
        d->pos = std::clamp<int>(SHORT(wParam), d->minPos, std::max(d->minPos, d->maxPos));
        if (lParam && d->pos != old) Redraw(hwnd);
        return old;
    }
    case SBM_GETPOS: {
        ScrollBarData* d = Table().Get(hwnd);
        return d ? d->pos : 0;
    }
    case SBM_SETRANGE: {
        // wParam: redraw; lParam: MAKELONG(min, max).
        ScrollBarData* d = Table().Get(hwnd);
        if (!d) return 0;
        d->minPos = SHORT(LOWORD(lParam));
        d->maxPos = SHORT(HIWORD(lParam));
        if (d->maxPos < d->minPos) d->maxPos = d->minPos;
        d->pos = std::clamp(d->pos, d->minPos, d->maxPos);
        if (wParam) Redraw(hwnd);
        return 0;
    }
    case SBM_GETRANGE: {
        ScrollBarData* d = Table().Get(hwnd);
        return d ? MAKELONG(WORD(d->minPos), WORD(d->maxPos)) : 0;
    }
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

bool IsScrollBar(HWND hwnd) { return Table().Get(hwnd) != nullptr; }

}  // namespace

void RegisterScrollBarClass() {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ScrollBarProc;
    wc.lpszClassName = kClass;
    RegisterSystemClass(&wc);
}

}  // namespace lv::platform

using namespace lv::platform;

// Only a SCROLLBAR control (SB_CTL) has a position and range here; the bars of
// a window's own frame are not drawn by this platform, and report nothing.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    if (bar != SB_CTL || !IsScrollBar(hwnd)) return 0;
    return SHORT(SendMessage(hwnd, SBM_SETPOS, WPARAM(SHORT(pos)), redraw ? 1 : 0));
}

int GetScrollPos(HWND hwnd, int bar) {
    if (bar != SB_CTL || !IsScrollBar(hwnd)) return 0;
    return SHORT(SendMessage(hwnd, SBM_GETPOS, 0, 0));
}

void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    if (bar != SB_CTL || !IsScrollBar(hwnd)) return;
    SendMessage(hwnd, SBM_SETRANGE, redraw ? 1 : 0, MAKELPARAM(WORD(minPos), WORD(maxPos)));
}

void GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
    int lo = 0, hi = 0;
    if (bar == SB_CTL && IsScrollBar(hwnd)) {
        const LRESULT r = SendMessage(hwnd, SBM_GETRANGE, 0, 0);
        lo = SHORT(LOWORD(r));
        hi = SHORT(HIWORD(r));
    }
    if (minPos) *minPos = lo;
    if (maxPos) *maxPos = hi;
}
