// What the control classes share: registration, colours from the parent,
// fonts, notifications and repainting.
#include "user/controls/controls.h"

namespace lv::platform {

void RegisterControlClasses() {
    RegisterStaticClass();
    RegisterButtonClass();
    RegisterEditClass();
}

void ForgetControl(HWND hwnd) {
    if (WindowObject* w = GetWindowObject(hwnd)) w->control.reset();
}

LRESULT DefCtlColor(HDC hdc, int type) {
    // Edits (and list boxes) are white with black text; everything else is on
    // the grey face of the dialogs.
    const bool window = type == CTLCOLOR_EDIT || type == CTLCOLOR_LISTBOX;
    const COLORREF back = GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE);
    SetTextColor(hdc, GetSysColor(type == CTLCOLOR_BTN ? COLOR_BTNTEXT : COLOR_WINDOWTEXT));
    SetBkColor(hdc, back);
    // The stock white and light grey brushes are those two colours, and never go away.
    HGDIOBJ brush = GetStockObject(window ? WHITE_BRUSH : LTGRAY_BRUSH);
    return LRESULT(WORD(brush));
}

HBRUSH ControlColors(HWND hwnd, HDC hdc, int type) {
    HWND parent = GetParent(hwnd);
    LRESULT answer = parent ? SendMessage(parent, WM_CTLCOLOR, (WPARAM)hdc, MAKELPARAM(WORD(hwnd), type))
                            : DefCtlColor(hdc, type);
    HBRUSH brush = HBRUSH(int(LOWORD(answer)));
    // A parent that answers with no brush (or a stale one) gets the default colours.
    if (!P().brushes.Get(HandleValue(brush))) brush = HBRUSH(int(LOWORD(DefCtlColor(hdc, type))));
    return brush;
}

HFONT ControlFont(HFONT chosen) {
    if (chosen && P().fonts.Get(HandleValue(chosen))) return chosen;
    return (HFONT)GetStockObject(DEFAULT_GUI_FONT);
}

void NotifyParent(HWND hwnd, WORD code) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    SendMessage(parent, WM_COMMAND, WPARAM(GetDlgCtrlID(hwnd)), MAKELPARAM(WORD(hwnd), code));
}

LRESULT ControlCursor(HWND hwnd, LPARAM lParam, LPCSTR shape) {
    // The controls' classes carry no cursor, as the stock cursors come after
    // the system classes at start-up: each control sets its own.
    if (SHORT(LOWORD(lParam)) != HTCLIENT) return DefWindowProc(hwnd, WM_SETCURSOR, (WPARAM)hwnd, lParam);
    SetCursor(LoadCursor(nullptr, shape));
    return TRUE;
}

void Repaint(HWND hwnd) {
    // The queue paints it, after whatever the windows it lies in have pending.
    if (IsWindowVisible(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
}

int FontHeight(HFONT font) {
    HDC hdc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(hdc, ControlFont(font));
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(nullptr, hdc);
    return tm.tmHeight;
}

}  // namespace lv::platform
