// Reaching a dialog's controls by their ids: their text, their messages and
// the check of a button.
#include "user/dialog_private.h"

using namespace lv::platform;

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    HWND control = GetDlgItem(dialog, id);
    if (!control) return 0;
    // At most size - 1 characters and the terminating zero.
    return UINT(GetWindowText(control, buffer, size));
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    if (HWND control = GetDlgItem(dialog, id)) SetWindowText(control, text ? text : "");
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessage(control, msg, wParam, lParam) : 0;
}

void CheckDlgButton(HWND dialog, int id, UINT check) { SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0); }

UINT IsDlgButtonChecked(HWND dialog, int id) { return UINT(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0)); }
