// The default procedure of dialog windows. Every message goes to the dialog
// procedure first; what it leaves (returns FALSE for) is handled here: the grey
// background, Close as Cancel, the default button, the focus kept across
// activation, and the dialog's font.
#include "user/dialog_private.h"

namespace lv::platform {

namespace {

bool IsPushButton(HWND control) {
    return control && (DialogCode(control) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Gives a dialog the focus back: to the control that had it, else to the first
// control the keyboard reaches.
void RestoreDialogFocus(HWND dialog) {
    PlatformState& p = P();
    if (p.focus && IsChild(dialog, p.focus)) return;
    if (DialogData* d = DialogOf(dialog); d && d->focusing) return;
    WindowObject* w = GetWindowObject(dialog);
    HWND last = w ? w->lastFocus : nullptr;
    if (last && IsWindow(last) && IsChild(dialog, last) && CanTakeFocus(last)) {
        SetFocus(last);
        return;
    }
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (first && CanTakeFocus(first)) FocusDialogControl(dialog, first, true);
}

// The messages whose answer is the dialog procedure's own result rather than TRUE or FALSE.
bool AnswersWithValue(UINT msg) { return msg == WM_CTLCOLOR || msg == WM_INITDIALOG; }

LRESULT DefaultDialogMessage(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogData* d = DialogOf(dialog);
    if (!d) return DefWindowProc(dialog, msg, wParam, lParam);
    switch (msg) {
    case WM_CTLCOLOR:
        if (HIWORD(lParam) == CTLCOLOR_DLG) {
            HDC hdc = (HDC)wParam;
            SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
            SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
            return LRESULT(WORD(d->face));
        }
        return DefWindowProc(dialog, msg, wParam, lParam);
    case WM_ERASEBKGND: {
        HDC hdc = (HDC)wParam;
        HBRUSH brush = (HBRUSH)LOWORD(SendMessage(dialog, WM_CTLCOLOR, wParam, MAKELPARAM(dialog, CTLCOLOR_DLG)));
        if (!IsWindow(dialog)) return 0;
        if (!brush) brush = DialogOf(dialog)->face;
        RECT rc;
        GetClientRect(dialog, &rc);
        FillRect(hdc, &rc, brush);
        return 1;
    }
    case WM_CLOSE: {
        // Close is Cancel: the dialog procedure decides what that does.
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) return 0;
        SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
        return 0;
    }
    case DM_GETDEFID: return MAKELONG(d->defId, DC_HASDEFID);
    case DM_SETDEFID:
        d->defId = wParam;
        UpdateDefaultLook(dialog);
        return TRUE;
    case WM_NEXTDLGCTL: {
        HWND target = LOWORD(lParam) ? (HWND)wParam : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        if (target && IsChild(dialog, target)) FocusDialogControl(dialog, target, LOWORD(lParam) == 0);
        return 0;
    }
    case WM_ACTIVATE:
        if (wParam != WA_INACTIVE) RestoreDialogFocus(dialog);
        return 0;
    case WM_SETFOCUS:
        // The dialog itself never keeps the focus while a control can take it.
        RestoreDialogFocus(dialog);
        return 0;
    case WM_SETFONT: d->font = (HFONT)wParam; return 0;
    case WM_GETFONT: return LRESULT(WORD(d->font));
    default: return DefWindowProc(dialog, msg, wParam, lParam);
    }
}

}  // namespace

UINT DialogCode(HWND control, const MSG* msg) {
    if (!IsWindow(control)) return 0;
    return UINT(SendMessage(control, WM_GETDLGCODE, msg ? msg->wParam : 0, msg ? LPARAM(msg) : LPARAM(0)));
}

void FocusDialogControl(HWND dialog, HWND control, bool selectAll) {
    if (!control || !IsWindow(control)) return;
    if (selectAll && (DialogCode(control) & DLGC_HASSETSEL)) SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    // Focusing a control of an inactive dialog activates it; the activation must
    // not move the focus somewhere else on the way.
    std::shared_ptr<DialogData> data;
    if (WindowObject* w = GetWindowObject(dialog)) data = w->dialog;
    const bool was = data && data->focusing;
    if (data) data->focusing = true;
    if (IsWindow(control)) SetFocus(control);
    if (data) data->focusing = was;
    if (IsWindow(dialog)) UpdateDefaultLook(dialog);
}

void UpdateDefaultLook(HWND dialog) {
    DialogData* d = DialogOf(dialog);
    if (!d) return;
    HWND focus = GetFocus();
    HWND want = nullptr;
    if (focus && IsChild(dialog, focus) && IsPushButton(focus)) {
        want = focus;
    } else {
        HWND def = GetDlgItem(dialog, d->defId);
        if (IsPushButton(def)) want = def;
    }
    if ((d = DialogOf(dialog)) == nullptr || want == d->shownDefault) return;
    HWND old = d->shownDefault;
    d->shownDefault = want;
    if (old && IsWindow(old)) SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (want && IsWindow(want)) SendMessage(want, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

}  // namespace lv::platform

using namespace lv::platform;

LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowObject* w = GetWindowObject(dialog);
    if (!w) return 0;
    // The dialog procedure may end or destroy the dialog: its state is held for the call.
    std::shared_ptr<DialogData> data = w->dialog;
    if (data && data->proc) {
        const BOOL handled = data->proc(dialog, msg, wParam, lParam);
        if (AnswersWithValue(msg) && (handled || msg == WM_INITDIALOG)) return handled;
        if (handled) return TRUE;
        if (!IsWindow(dialog)) return 0;
    }
    return DefaultDialogMessage(dialog, msg, wParam, lParam);
}
