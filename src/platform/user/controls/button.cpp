// The BUTTON class: push buttons (the default one with a heavier border),
// check boxes that toggle themselves or only report the click, and group
// boxes. A button acts on release: pressed while the left button is held on
// it, let go when the mouse leaves, pressed again when it comes back, and
// BN_CLICKED only when the button comes up over it. Space does the same from
// the keyboard.
#include <algorithm>

#include "user/controls/controls.h"

namespace lv::platform {

namespace {

constexpr int kBoxSize = 13;  // a check box's square
constexpr int kBoxGap = 4;    // between the square and the text

struct ButtonState : ControlState {
    HFONT font = nullptr;
    UINT check = BST_UNCHECKED;
    bool pressed = false;    // drawn pushed in
    bool focused = false;
    bool tracking = false;   // the left button went down on it and is held (the mouse is captured)
    bool spaceDown = false;  // Space went down on it
};

DWORD Kind(HWND hwnd) { return DWORD(GetWindowLong(hwnd, GWL_STYLE)) & 0x0F; }
bool IsPush(DWORD kind) { return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON; }
bool IsCheck(DWORD kind) { return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE; }

void Fill(HDC hdc, int left, int top, int right, int bottom, HBRUSH brush) {
    RECT r{SHORT(left), SHORT(top), SHORT(right), SHORT(bottom)};
    FillRect(hdc, &r, brush);
}

// The label's extent as DrawText would lay it out on one line, & prefixes resolved.
SIZE LabelSize(HDC hdc, const char* text, int n) {
    RECT r{0, 0, 0, 0};
    DrawText(hdc, text, n, &r, DT_SINGLELINE | DT_CALCRECT);
    return SIZE{SHORT(r.right - r.left), SHORT(r.bottom - r.top)};
}

void PaintPush(HWND hwnd, HDC hdc, const ButtonState& st, const char* text, int n) {
    RECT c;
    GetClientRect(hwnd, &c);
    const int w = c.right, h = c.bottom;
    if (w < 4 || h < 4) return;
    HBRUSH face = ControlColors(hwnd, hdc, CTLCOLOR_BTN);
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    HBRUSH white = (HBRUSH)GetStockObject(WHITE_BRUSH);
    HBRUSH shadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    FillRect(hdc, &c, face);
    // The black outline, its corners left out so they look rounded.
    Fill(hdc, 1, 0, w - 1, 1, black);
    Fill(hdc, 1, h - 1, w - 1, h, black);
    Fill(hdc, 0, 1, 1, h - 1, black);
    Fill(hdc, w - 1, 1, w, h - 1, black);
    int in = 1;
    if (Kind(hwnd) == BS_DEFPUSHBUTTON) {
        // The default button's border is two pixels heavy.
        RECT heavy{1, 1, SHORT(w - 1), SHORT(h - 1)};
        FrameRect(hdc, &heavy, black);
        in = 2;
    }
    const int l = in, t = in, r = w - in, b = h - in;
    if (st.pressed) {
        // Pushed in: a shadow along the top and left, the face flat.
        Fill(hdc, l, t, r, t + 1, shadow);
        Fill(hdc, l, t, l + 1, b, shadow);
    } else {
        Fill(hdc, l, t, r - 1, t + 1, white);
        Fill(hdc, l, t, l + 1, b - 1, white);
        Fill(hdc, l, b - 2, r, b, shadow);
        Fill(hdc, r - 2, t, r, b, shadow);
        Fill(hdc, l + 1, b - 2, l + 2, b - 1, white);
        Fill(hdc, r - 2, t + 1, r - 1, t + 2, white);
    }
    DeleteObject(shadow);

    const int shift = st.pressed ? 1 : 0;
    RECT label{SHORT(l + 1 + shift), SHORT(t + 1 + shift), SHORT(r - 2 + shift), SHORT(b - 2 + shift)};
    if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(hdc, TRANSPARENT);
    DrawText(hdc, text, n, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (st.focused) {
        SIZE size = LabelSize(hdc, text, n);
        const int cx = (label.left + label.right) / 2;
        const int fl = std::max<int>(cx - size.cx / 2 - 2, l + 2), fr = std::min<int>(cx - size.cx / 2 + size.cx + 2, r - 2);
        const int ft = std::max<int>(label.top + (label.bottom - label.top - size.cy) / 2 - 1, t + 2);
        const int fb = std::min<int>(ft + size.cy + 2, b - 2);
        RECT focus{SHORT(fl), SHORT(ft), SHORT(fr), SHORT(fb)};
        DrawFocusRect(hdc, &focus);
    }
}

void PaintCheck(HWND hwnd, HDC hdc, const ButtonState& st, const char* text, int n) {
    RECT c;
    GetClientRect(hwnd, &c);
    HBRUSH back = ControlColors(hwnd, hdc, CTLCOLOR_BTN);
    FillRect(hdc, &c, back);
    const bool enabled = IsWindowEnabled(hwnd);
    const int top = (c.bottom - kBoxSize) / 2;
    RECT box{0, SHORT(top), kBoxSize, SHORT(top + kBoxSize)};
    const COLORREF ink = enabled ? GetSysColor(COLOR_WINDOWFRAME) : GetSysColor(COLOR_GRAYTEXT);
    HBRUSH frame = CreateSolidBrush(ink);
    FrameRect(hdc, &box, frame);
    DeleteObject(frame);
    RECT inside{1, SHORT(top + 1), kBoxSize - 1, SHORT(top + kBoxSize - 1)};
    // Held down, the square's inside turns grey until the button comes up.
    FillRect(hdc, &inside, (HBRUSH)GetStockObject(st.pressed ? LTGRAY_BRUSH : WHITE_BRUSH));
    if (st.check != BST_UNCHECKED) {
        // An X from corner to corner of the inside; grey for the third state.
        const COLORREF x = st.check == BST_CHECKED && enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
        for (int i = 0; i < kBoxSize - 2; ++i) {
            SetPixel(hdc, 1 + i, top + 1 + i, x);
            SetPixel(hdc, kBoxSize - 2 - i, top + 1 + i, x);
        }
    }
    if (!enabled) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(hdc, TRANSPARENT);
    RECT label{kBoxSize + kBoxGap, 0, c.right, c.bottom};
    DrawText(hdc, text, n, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (st.focused && n > 0) {
        SIZE size = LabelSize(hdc, text, n);
        const int ft = (c.bottom - size.cy) / 2 - 1;
        RECT focus{SHORT(label.left - 1), SHORT(std::max(ft, 0)), SHORT(std::min<int>(label.left + size.cx + 1, c.right)),
                   SHORT(std::min<int>(ft + size.cy + 2, c.bottom))};
        DrawFocusRect(hdc, &focus);
    }
}

void PaintGroup(HWND hwnd, HDC hdc, const char* text, int n) {
    RECT c;
    GetClientRect(hwnd, &c);
    HBRUSH back = ControlColors(hwnd, hdc, CTLCOLOR_BTN);
    SIZE size = LabelSize(hdc, n > 0 ? text : "X", n > 0 ? n : 1);
    // The frame's top line runs through the middle of the text; the inside is
    // left as it is, for the controls the box surrounds.
    RECT frame{0, SHORT(size.cy / 2), c.right, c.bottom};
    HBRUSH ink = CreateSolidBrush(IsWindowEnabled(hwnd) ? GetSysColor(COLOR_WINDOWFRAME) : GetSysColor(COLOR_GRAYTEXT));
    FrameRect(hdc, &frame, ink);
    DeleteObject(ink);
    if (n <= 0) return;
    RECT label{8, 0, SHORT(std::min<int>(8 + size.cx + 4, c.right - 2)), SHORT(size.cy)};
    FillRect(hdc, &label, back);
    label.left = SHORT(label.left + 2);
    if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(hdc, TRANSPARENT);
    DrawText(hdc, text, n, &label, DT_LEFT | DT_SINGLELINE);
}

void Paint(HWND hwnd, HDC hdc) {
    ButtonState* st = ControlOf<ButtonState>(hwnd);
    if (!st) return;
    char text[256];
    int n = GetWindowText(hwnd, text, sizeof text);
    HGDIOBJ old = SelectObject(hdc, ControlFont(st->font));
    const DWORD kind = Kind(hwnd);
    if (kind == BS_GROUPBOX)
        PaintGroup(hwnd, hdc, text, n);
    else if (IsCheck(kind))
        PaintCheck(hwnd, hdc, *st, text, n);
    else
        PaintPush(hwnd, hdc, *st, text, n);
    SelectObject(hdc, old);
}

void SetPressed(HWND hwnd, bool pressed) {
    ButtonState* st = ControlOf<ButtonState>(hwnd);
    if (!st || st->pressed == pressed) return;
    st->pressed = pressed;
    Repaint(hwnd);
}

// The button was clicked: an automatic check box turns over, then the parent hears of it.
void Clicked(HWND hwnd) {
    const DWORD kind = Kind(hwnd);
    if (ButtonState* st = ControlOf<ButtonState>(hwnd); st && (kind == BS_AUTOCHECKBOX || kind == BS_AUTO3STATE)) {
        const UINT states = kind == BS_AUTO3STATE ? 3 : 2;
        st->check = (st->check + 1) % states;
        Repaint(hwnd);
    }
    NotifyParent(hwnd, BN_CLICKED);
}

bool Inside(HWND hwnd, LPARAM lParam) {
    RECT c;
    GetClientRect(hwnd, &c);
    const int x = SHORT(LOWORD(lParam)), y = SHORT(HIWORD(lParam));
    return x >= 0 && y >= 0 && x < c.right && y < c.bottom;
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ButtonState* st = ControlOf<ButtonState>(hwnd);
    if (!st) return 0;
    const DWORD kind = Kind(hwnd);
    const bool group = kind == BS_GROUPBOX;
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (hdc) Paint(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;  // the paint fills the background itself
    case WM_GETDLGCODE:
        if (group) return DLGC_STATIC;
        if (IsPush(kind)) return DLGC_BUTTON | (kind == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        return DLGC_BUTTON;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        Repaint(hwnd);
        return r;
    }
    case WM_ENABLE:
        if (!wParam) {
            // Disabled while held: let go without a click.
            st->tracking = st->spaceDown = st->pressed = false;
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        Repaint(hwnd);
        return 0;
    case WM_SETFONT:
        st->font = HFONT(int(wParam));
        if (LOWORD(lParam)) Repaint(hwnd);
        return 0;
    case WM_GETFONT: return LRESULT(WORD(st->font));
    case WM_SETFOCUS:
        st->focused = true;
        Repaint(hwnd);
        return 0;
    case WM_KILLFOCUS:
        st->focused = false;
        st->spaceDown = false;
        if (st->tracking) {
            st->tracking = false;
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        st->pressed = false;
        Repaint(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (group) return 0;
        if (IsPush(kind) || (GetWindowLong(hwnd, GWL_STYLE) & WS_TABSTOP)) {
            SetFocus(hwnd);
            if ((st = ControlOf<ButtonState>(hwnd)) == nullptr) return 0;
        }
        st->tracking = true;
        SetCapture(hwnd);
        SetPressed(hwnd, true);
        return 0;
    case WM_MOUSEMOVE:
        if (st->tracking) SetPressed(hwnd, Inside(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP: {
        if (!st->tracking) return 0;
        st->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        const bool over = Inside(hwnd, lParam) && st->pressed;
        SetPressed(hwnd, false);
        if (over) Clicked(hwnd);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && !group && !st->tracking) {
            st->spaceDown = true;
            SetPressed(hwnd, true);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && st->spaceDown) {
            st->spaceDown = false;
            const bool was = st->pressed;
            SetPressed(hwnd, false);
            if (was) Clicked(hwnd);
        }
        return 0;
    case WM_CHAR: return 0;
    case BM_GETCHECK: return IsCheck(kind) ? LRESULT(st->check) : 0;
    case BM_SETCHECK: {
        if (!IsCheck(kind)) return 0;
        const bool three = kind == BS_3STATE || kind == BS_AUTO3STATE;
        const UINT want = (wParam == BST_INDETERMINATE && three) ? BST_INDETERMINATE : (wParam ? BST_CHECKED : BST_UNCHECKED);
        if (want != st->check) {
            st->check = want;
            Repaint(hwnd);
        }
        return 0;
    }
    case BM_GETSTATE:
        return LRESULT(st->check | (st->pressed ? BST_PUSHED : 0) | (st->focused ? BST_FOCUS : 0));
    case BM_SETSTATE:
        SetPressed(hwnd, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        const DWORD style = DWORD(GetWindowLong(hwnd, GWL_STYLE));
        SetWindowLong(hwnd, GWL_STYLE, LONG((style & ~0xFFFFul) | (wParam & 0xFFFF)));
        if (LOWORD(lParam)) Repaint(hwnd);
        return 0;
    }
    case WM_NCHITTEST:
        // A group box lies around other controls and takes no input itself.
        if (group) return HTTRANSPARENT;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SETCURSOR: return ControlCursor(hwnd, lParam, IDC_ARROW);
    case WM_NCDESTROY:
        if (GetCapture() == hwnd) ReleaseCapture();
        ForgetControl(hwnd);
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterButtonClass() {
    WNDCLASS wc{};
    wc.lpfnWndProc = ButtonProc;
    wc.lpszClassName = "BUTTON";
    RegisterSystemClass(&wc);
}

}  // namespace lv::platform
