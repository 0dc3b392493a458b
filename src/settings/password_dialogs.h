// The three password dialogs: the prompt of a protected saver, the notice of a
// wrong password, and Change Password.
#pragma once

#include "winapi.h"

BOOL GETPASSDLGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL BADPASSDLGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CHGPASSDLGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

// Runs the prompt owned by the saver window: TRUE only when the right password was typed.
BOOL DoGetPasswordDialog(HWND hwndOwner);
// Runs the notice of a wrong password, owned by the prompt.
void ShowBadPasswordDialog(HWND hwndOwner);
// Runs Change Password, which writes the new password when it ends with OK.
void DoChangePasswordDialog(HWND hwndOwner);

// The length of Old Password as Change Password last saw it; it lives on from
// one Change Password dialog to the next.
extern SHORT cchOldPassword;
