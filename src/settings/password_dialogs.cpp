// The password dialogs. A typed password is scrambled and compared with the
// stored form; the stored form is never unscrambled, and every buffer that held
// typed text is cleared once it has been used.
#include "settings/password_dialogs.h"

#include <cstring>

#include "settings/dlgids.h"
#include "settings/password.h"
#include "settings/settings.h"

static WORD fHadPassword;  // Change Password opened with a stored password
SHORT cchOldPassword;

// Runs one of the module's dialogs owned by a window, as every dialog here is run.
static int RunDialog(HWND hwndOwner, LPCSTR lpTemplate, DLGPROC lpfnDialog)
{
    HINSTANCE hInst = (HINSTANCE)GetWindowWord(hwndOwner, GWW_HINSTANCE);
    FARPROC lpProc = MakeProcInstance((FARPROC)lpfnDialog, hInst);
    int nResult = DialogBox(hInst, lpTemplate, hwndOwner, (DLGPROC)lpProc);
    FreeProcInstance(lpProc);
    return nResult;
}

BOOL DoGetPasswordDialog(HWND hwndOwner)
{
    return RunDialog(hwndOwner, "GetPassDlg", GETPASSDLGPROC) == 1;
}

void ShowBadPasswordDialog(HWND hwndOwner)
{
    RunDialog(hwndOwner, "BadPassDlg", BADPASSDLGPROC);
}

void DoChangePasswordDialog(HWND hwndOwner)
{
    RunDialog(hwndOwner, "ChgPassDlg", CHGPASSDLGPROC);
}

BOOL GETPASSDLGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    char szTyped[PASSWORD_BUFFER];

    (void)lParam;
    switch (msg) {
    case WM_INITDIALOG:
        SendDlgItemMessage(hDlg, IDC_GETPASS_ICON, STM_SETICON, (WPARAM)LoadIcon(0, IDI_EXCLAMATION), 0L);
        return TRUE;

    case WM_COMMAND:
        switch (wParam) {
        case IDOK:
            // One attempt per prompt: a wrong password shows the notice and
            // ends the prompt as cancelled.
            GetDlgItemText(hDlg, IDC_PASSWORD, szTyped, PASSWORD_BUFFER);
            if (CheckTypedPassword(szTyped, PASSWORD_BUFFER)) {
                EndDialog(hDlg, 1);
            } else {
                ShowBadPasswordDialog(hDlg);
                EndDialog(hDlg, 2);
            }
            return TRUE;
        case IDCANCEL:
            EndDialog(hDlg, 2);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

BOOL BADPASSDLGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (msg) {
    case WM_INITDIALOG:
        SendDlgItemMessage(hDlg, IDC_BADPASS_ICON, STM_SETICON, (WPARAM)LoadIcon(0, IDI_HAND), 0L);
        return TRUE;

    case WM_COMMAND:
        // Only OK closes the notice: Escape and Close arrive as Cancel and are ignored.
        if (wParam == IDOK) {
            EndDialog(hDlg, 1);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// Enables or disables New Password and Retype New Password with their labels.
static void EnableNewPasswordFields(HWND hDlg, BOOL fEnable)
{
    EnableWindow(GetDlgItem(hDlg, IDC_NEWPASSWORD), fEnable);
    EnableWindow(GetDlgItem(hDlg, IDC_NEWPASSWORD_LABEL), fEnable);
    EnableWindow(GetDlgItem(hDlg, IDC_RETYPEPASSWORD), fEnable);
    EnableWindow(GetDlgItem(hDlg, IDC_RETYPEPASSWORD_LABEL), fEnable);
}

// OK in Change Password: checks the old password when there was one, checks
// that the two new texts match, then stores the new one. FALSE keeps the dialog open.
static BOOL ChangePassword(HWND hDlg)
{
    char szOld[PASSWORD_BUFFER];
    char szNew[PASSWORD_BUFFER];
    char szRetyped[PASSWORD_BUFFER];
    BOOL fMatch;

    if (fHadPassword) {
        GetDlgItemText(hDlg, IDC_OLDPASSWORD, szOld, PASSWORD_BUFFER);
        if (!CheckTypedPassword(szOld, PASSWORD_BUFFER)) {
            MessageBox(hDlg,
                       "The value for Old Password is not correct.\n\n"
                       "Check your screen-saver password, and then try again.",
                       "Change Password", MB_OK | MB_ICONHAND);
            return FALSE;
        }
    }

    GetDlgItemText(hDlg, IDC_NEWPASSWORD, szNew, PASSWORD_BUFFER);
    GetDlgItemText(hDlg, IDC_RETYPEPASSWORD, szRetyped, PASSWORD_BUFFER);
    fMatch = strcmp(szNew, szRetyped) == 0;
    ClearPassword(szRetyped, PASSWORD_BUFFER);
    if (!fMatch) {
        ClearPassword(szNew, PASSWORD_BUFFER);
        MessageBox(hDlg,
                   "The values for New Password and Retype New Password do not match.\n\nTry again.",
                   "Change Password", MB_OK | MB_ICONHAND);
        return FALSE;
    }

    EncodePassword(szNew);
    WritePrivateProfileString("ScreenSaver", "Password", szNew, SETTINGS_FILE);
    ClearPassword(szNew, PASSWORD_BUFFER);
    return TRUE;
}

BOOL CHGPASSDLGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    SHORT n;

    (void)lParam;
    switch (msg) {
    case WM_INITDIALOG:
        SendDlgItemMessage(hDlg, IDC_OLDPASSWORD, EM_LIMITTEXT, PASSWORD_BUFFER, 0L);
        SendDlgItemMessage(hDlg, IDC_NEWPASSWORD, EM_LIMITTEXT, PASSWORD_BUFFER, 0L);
        SendDlgItemMessage(hDlg, IDC_RETYPEPASSWORD, EM_LIMITTEXT, PASSWORD_BUFFER, 0L);
        fHadPassword = (WORD)ReadPassword();
        if (!fHadPassword) {
            EnableWindow(GetDlgItem(hDlg, IDC_OLDPASSWORD), FALSE);
            EnableWindow(GetDlgItem(hDlg, IDC_OLDPASSWORD_LABEL), FALSE);
            SetFocus(GetDlgItem(hDlg, IDC_NEWPASSWORD));
        } else {
            EnableNewPasswordFields(hDlg, FALSE);
        }
        return TRUE;

    case WM_COMMAND:
        switch (wParam) {
        case IDC_OLDPASSWORD:
            // Any notice from Old Password, a change of text or of focus: New
            // and Retype are usable exactly while it holds a character.
            n = (SHORT)SendDlgItemMessage(hDlg, IDC_OLDPASSWORD, EM_LINELENGTH, 0, 0L);
            if ((n == 0 && cchOldPassword > 0) || (n > 0 && cchOldPassword == 0))
                EnableNewPasswordFields(hDlg, n > 0);
            cchOldPassword = n;
            return TRUE;
        case IDOK:
            if (ChangePassword(hDlg)) {
                WinHelp(hDlg, "CONTROL.HLP", HELP_QUIT, 0L);
                EndDialog(hDlg, 1);
            }
            return TRUE;
        case IDCANCEL:
            WinHelp(hDlg, "CONTROL.HLP", HELP_QUIT, 0L);
            EndDialog(hDlg, 2);
            return TRUE;
        case IDC_HELP:
            WinHelp(hDlg, "CONTROL.HLP", HELP_CONTEXT, 9000L);
            return TRUE;
        }
        break;
    }
    return FALSE;
}
