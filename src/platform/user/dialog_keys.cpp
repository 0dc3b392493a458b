// The dialog keyboard: Tab and Shift+Tab through the tab stops, arrows within a
// group, Enter for the default button, Escape for Cancel, Alt+F4 for Close, and
// the letters that & marks in the controls' texts. A control keeps the keys it
// asks for with WM_GETDLGCODE.
#include <vector>

#include "user/dialog_private.h"

namespace lv::platform {

namespace {

DWORD StyleOf(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    return w ? w->style : 0;
}

std::vector<HWND> ChildrenOf(HWND dialog) {
    WindowObject* w = GetWindowObject(dialog);
    return w ? w->children : std::vector<HWND>{};
}

// The index of a control among the dialog's children; -1 when it is none of them.
int IndexOf(const std::vector<HWND>& list, HWND control) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == control) return int(i);
    return -1;
}

// The dialog child that holds a window (the window itself, or its ancestor).
HWND DialogChildOf(HWND dialog, HWND hwnd) {
    for (WindowObject* w = GetWindowObject(hwnd); w && w->parent; w = GetWindowObject(hwnd)) {
        if (w->parent == dialog) return hwnd;
        hwnd = w->parent;
    }
    return nullptr;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// The letter a text marks with & ("&&" is a plain ampersand); 0 when none.
char MarkedLetter(const char* text) {
    for (const char* p = text; *p; ++p) {
        if (*p != '&') continue;
        if (p[1] == '&') {
            ++p;
            continue;
        }
        return Upper(p[1]);
    }
    return 0;
}

void SendCommand(HWND dialog, WORD id, HWND control) {
    SendMessage(dialog, WM_COMMAND, id, MAKELPARAM(control, BN_CLICKED));
}

// Acts on the control whose text marks the letter: a label passes the focus to
// the control after it, a push button is pressed, another button is focused and
// clicked, any other control takes the focus. False when no control marks it.
bool Mnemonic(HWND dialog, char letter) {
    letter = Upper(letter);
    if (!letter || letter == ' ') return false;
    const std::vector<HWND> children = ChildrenOf(dialog);
    if (children.empty()) return false;
    // The search starts after the focused control, so that a letter used twice alternates.
    const int start = IndexOf(children, DialogChildOf(dialog, GetFocus()));
    const int n = int(children.size());
    for (int k = 1; k <= n; ++k) {
        HWND c = children[size_t((start + k + n) % n)];
        if (!CanTakeFocus(c)) continue;
        const UINT code = DialogCode(c);
        if ((code & DLGC_STATIC) && (StyleOf(c) & SS_NOPREFIX)) continue;
        char text[256];
        GetWindowText(c, text, int(sizeof text));
        if (MarkedLetter(text) != letter) continue;
        if (code & DLGC_STATIC) {
            HWND next = GetNextDlgTabItem(dialog, c, FALSE);
            if (next && CanTakeFocus(next)) FocusDialogControl(dialog, next, true);
        } else if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            SendCommand(dialog, WORD(GetDlgCtrlID(c)), c);
        } else if (code & DLGC_BUTTON) {
            FocusDialogControl(dialog, c, false);
            if (IsWindow(c)) SendMessage(c, WM_KEYDOWN, VK_SPACE, 1);
            if (IsWindow(c)) SendMessage(c, WM_KEYUP, VK_SPACE, LPARAM(LONG(0xC0000001u)));
        } else {
            FocusDialogControl(dialog, c, true);
        }
        return true;
    }
    return false;
}

// Enter: the focused push button, else the default button; nothing when that is disabled.
void PressDefault(HWND dialog, HWND focus) {
    WORD id;
    if (focus && (DialogCode(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        id = WORD(GetDlgCtrlID(focus));
    } else {
        const LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
        if (HIWORD(def) != DC_HASDEFID) return;
        id = LOWORD(def);
    }
    HWND button = GetDlgItem(dialog, id);
    if (button && !IsWindowEnabled(button)) return;
    SendCommand(dialog, id, button);
}

bool HandleKeyDown(HWND dialog, const MSG* msg) {
    HWND focus = GetFocus();
    if (focus && !IsChild(dialog, focus)) focus = nullptr;
    const UINT code = focus ? DialogCode(focus, msg) : 0;
    if (code & DLGC_WANTALLKEYS) return false;
    switch (msg->wParam) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB) return false;
        HWND next = GetNextDlgTabItem(dialog, focus, P().keyDown[VK_SHIFT] ? TRUE : FALSE);
        if (next && next != focus) FocusDialogControl(dialog, next, true);
        return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        if (code & DLGC_WANTARROWS) return false;
        const BOOL back = (msg->wParam == VK_LEFT || msg->wParam == VK_UP) ? TRUE : FALSE;
        HWND next = GetNextDlgGroupItem(dialog, focus, back);
        if (next && next != focus) FocusDialogControl(dialog, next, false);
        return true;
    }
    case VK_RETURN: PressDefault(dialog, focus); return true;
    case VK_ESCAPE:
        // Always sent, Cancel button or not: the dialog procedure decides.
        SendCommand(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
        return true;
    default: return false;
    }
}

}  // namespace

}  // namespace lv::platform

using namespace lv::platform;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND> list = ChildrenOf(dialog);
    const int n = int(list.size());
    if (n == 0) return nullptr;
    int at = IndexOf(list, control);
    if (at < 0) at = previous ? 0 : n - 1;  // from nowhere: the first one going on, the last going back
    for (int k = 1; k <= n; ++k) {
        HWND c = list[size_t(((previous ? at - k : at + k) % n + n) % n)];
        if ((StyleOf(c) & WS_TABSTOP) && CanTakeFocus(c)) return c;
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND> list = ChildrenOf(dialog);
    const int at = IndexOf(list, control);
    if (at < 0) return nullptr;
    // The group runs from a WS_GROUP control up to the next one.
    int first = at;
    while (first > 0 && !(StyleOf(list[size_t(first)]) & WS_GROUP)) --first;
    int end = at + 1;
    while (end < int(list.size()) && !(StyleOf(list[size_t(end)]) & WS_GROUP)) ++end;
    const int n = end - first;
    for (int k = 1; k < n; ++k) {
        const int i = first + (((previous ? at - first - k : at - first + k) % n) + n) % n;
        if (CanTakeFocus(list[size_t(i)])) return list[size_t(i)];
    }
    return control;
}

BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
    if (!msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
        if (HandleKeyDown(dialog, msg)) return TRUE;
        break;
    case WM_SYSKEYDOWN:
        if (msg->wParam == VK_F1 + 3) {  // Alt+F4
            PostMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            return TRUE;
        }
        break;
    case WM_SYSCHAR:
        Mnemonic(dialog, char(msg->wParam));
        return TRUE;
    case WM_CHAR: {
        // A letter typed where no control wants characters is a mnemonic.
        HWND focus = GetFocus();
        const UINT code = (focus && IsChild(dialog, focus)) ? DialogCode(focus, msg) : 0;
        if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) && msg->wParam > ' ' && Mnemonic(dialog, char(msg->wParam)))
            return TRUE;
        break;
    }
    default: break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}
