// The STATIC class: a label (left, centred or right, word-wrapped, with &
// access keys underlined) or an icon. It takes no input.
#include "user/controls/controls.h"

namespace lv::platform {

namespace {

// Both handles are borrowed: nothing here deletes them, so whoever set them must keep them alive
// while the control uses them.
struct StaticState : ControlState {
    HFONT font = nullptr;
    HICON icon = nullptr;
};

// The low five bits hold one value that picks the kind of control. The higher bits are separate
// flags such as SS_NOPREFIX.
DWORD Kind(HWND hwnd) { return DWORD(GetWindowLong(hwnd, GWL_STYLE)) & 0x1F; }

void Paint(HWND hwnd, HDC hdc) {
    StaticState* st = ControlOf<StaticState>(hwnd);
    if (!st) return;
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH brush = ControlColors(hwnd, hdc, CTLCOLOR_STATIC);
    const DWORD style = DWORD(GetWindowLong(hwnd, GWL_STYLE));
    const DWORD kind = style & 0x1F;
    if (kind == SS_ICON) {
        FillRect(hdc, &r, brush);
        if (st->icon) DrawIcon(hdc, 0, 0, st->icon);
        return;
    }
    // Filled before the text is read, so a label whose text became empty is wiped as well.
    FillRect(hdc, &r, brush);
    // Room for 511 characters and the terminator; longer text is drawn cut off.
    char text[512];
    int n = GetWindowText(hwnd, text, sizeof text);
    if (n <= 0) return;
    UINT format = DT_LEFT;
    if (kind == SS_CENTER) format = DT_CENTER | DT_WORDBREAK;
    else if (kind == SS_RIGHT) format = DT_RIGHT | DT_WORDBREAK;
    else if (kind == SS_LEFT) format = DT_LEFT | DT_WORDBREAK;
    else format = DT_LEFT | DT_SINGLELINE;  // SS_LEFTNOWORDWRAP, SS_SIMPLE
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    // Set after ControlColors, so the grey wins over a text colour chosen there.
    if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    // Keeps the text from painting its own background boxes over the brush.
    SetBkMode(hdc, TRANSPARENT);
    HGDIOBJ old = SelectObject(hdc, ControlFont(st->font));
    DrawText(hdc, text, n, &r, format);
    SelectObject(hdc, old);
}

// A window with no state answers 0 to everything, without reaching DefWindowProc.
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    StaticState* st = ControlOf<StaticState>(hwnd);
    if (!st) return 0;
    switch (msg) {
    case WM_CREATE:
        if (Kind(hwnd) == SS_ICON) {
            // The window text may name an icon of the module; without one the
            // control stays empty until STM_SETICON gives it one.
            char name[64];
            // Read only at creation, so a later WM_SETTEXT does not change the icon.
            if (GetWindowText(hwnd, name, sizeof name) > 0)
                st->icon = LoadIcon(HINSTANCE(int(GetWindowWord(hwnd, GWW_HINSTANCE))), name);
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (hdc) Paint(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;  // the paint fills the background itself
    case WM_SETTEXT: {
        // The new text must be stored before the repaint, which reads it back.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        Repaint(hwnd);
        return r;
    }
    case WM_ENABLE: Repaint(hwnd); return 0;
    case WM_SETFONT:
        st->font = HFONT(int(wParam));
        if (LOWORD(lParam)) Repaint(hwnd);
        return 0;
    // Gives the handle as it was set, so 0 until a WM_SETFONT arrives, whatever font the paint
    // uses.
    case WM_GETFONT: return LRESULT(WORD(st->font));
    case STM_SETICON: {
        // The previous icon goes back to the sender, which can then free it or set it again.
        HICON old = st->icon;
        st->icon = HICON(int(wParam));
        Repaint(hwnd);
        return LRESULT(WORD(old));
    }
    case STM_GETICON: return LRESULT(WORD(st->icon));
    case WM_GETDLGCODE: return DLGC_STATIC;
    // Lets the hit test look past the label to the window beneath it.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_SETCURSOR: return ControlCursor(hwnd, lParam, IDC_ARROW);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE: return 0;
    // The state goes with the window, so st must not be used after this call.
    case WM_NCDESTROY: ForgetControl(hwnd); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterStaticClass() {
    WNDCLASS wc{};
    wc.lpfnWndProc = StaticProc;
    wc.lpszClassName = "STATIC";
    RegisterSystemClass(&wc);
}

}  // namespace lv::platform
