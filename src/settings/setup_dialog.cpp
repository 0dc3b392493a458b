// The Setup dialog. Its state lives in its controls: the two check boxes and
// the enabled state of the buttons beside them. Settings reach control.ini when
// a file is chosen (at once), on OK, and from Change Password.
#include "settings/setup_dialog.h"

#include <cstring>

#include "settings/dlgids.h"
#include "settings/password_dialogs.h"
#include "settings/settings.h"
#include "shell/shell.h"

// The Open dialog's filters: description and pattern, pair after pair, ended by an empty string.
static const char szFilter[] = "*.LMV, *.BMP\0*.lmv;*.bmp\0*.LMV\0*.lmv\0*.BMP\0*.bmp\0";

void DoSetupDialog(HWND hwndOwner)
{
    char szFile[PATH_BUFFER];
    HINSTANCE hInst = (HINSTANCE)GetWindowWord(hwndOwner, GWW_HINSTANCE);
    FARPROC lpProc = MakeProcInstance((FARPROC)SETUPDLGPROC, hInst);

    ReadSaverSettings(szFile);
    DialogBox(hInst, "SetupDlg", hwndOwner, (DLGPROC)lpProc);
    FreeProcInstance(lpProc);
}

BOOL PickImageFile(HWND hDlg, char* path)
{
    char szDir[PATH_BUFFER];
    OPENFILENAME ofn;
    char* pSlash;

    // The current value splits at its last backslash into the folder to start
    // in and the name to offer; the random marker (any value starting with a
    // dot) gives neither.
    szDir[0] = 0;
    if (path[0] == '.') {
        path[0] = 0;
    } else {
        strcpy(szDir, path);
        pSlash = strrchr(szDir, '\\');
        if (pSlash) {
            strcpy(path, pSlash + 1);
            *pSlash = 0;
        } else {
            szDir[0] = 0;
        }
    }

    memset((void*)&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hDlg;
    ofn.lpstrFilter = szFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = PATH_BUFFER;
    ofn.lpstrInitialDir = szDir;
    ofn.lpstrTitle = "Select Lumivar File";
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    return GetOpenFileName(&ofn);
}

// Flips a check box (which never changes by itself) and returns its new state.
static WORD FlipCheck(HWND hDlg, int id)
{
    WORD fChecked = (WORD)SendDlgItemMessage(hDlg, id, BM_GETCHECK, 0, 0L);
    fChecked = (WORD)!fChecked;
    SendDlgItemMessage(hDlg, id, BM_SETCHECK, fChecked, 0L);
    return fChecked;
}

BOOL SETUPDLGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    char szPath[PATH_BUFFER];
    char szProtected[2];

    (void)lParam;
    switch (msg) {
    case WM_INITDIALOG:
        if (wSettings & 2)
            SendDlgItemMessage(hDlg, IDC_RANDOMIMAGE, BM_SETCHECK, 1, 0L);
        else
            EnableWindow(GetDlgItem(hDlg, IDC_SELECTIMAGE), TRUE);
        if (wSettings & 1) {
            SendDlgItemMessage(hDlg, IDC_PWPROTECTED, BM_SETCHECK, 1, 0L);
            EnableWindow(GetDlgItem(hDlg, IDC_SETPASSWORD), TRUE);
        }
        return TRUE;

    case WM_COMMAND:
        switch (wParam) {
        case IDC_RANDOMIMAGE:
            EnableWindow(GetDlgItem(hDlg, IDC_SELECTIMAGE), !FlipCheck(hDlg, IDC_RANDOMIMAGE));
            return TRUE;
        case IDC_PWPROTECTED:
            EnableWindow(GetDlgItem(hDlg, IDC_SETPASSWORD), FlipCheck(hDlg, IDC_PWPROTECTED));
            return TRUE;
        case IDC_SETPASSWORD:
            DoChangePasswordDialog(hDlg);
            return TRUE;
        case IDC_SELECTIMAGE:
            // Each time from what control.ini holds now, a file chosen earlier included.
            memset(szPath, 0, sizeof szPath);
            GetPrivateProfileString(szAppName, "ImageFile", RANDOM_MARKER, szPath, PATH_BUFFER, SETTINGS_FILE);
            if (PickImageFile(hDlg, szPath))
                WritePrivateProfileString(szAppName, "ImageFile", szPath, SETTINGS_FILE);
            return TRUE;
        case IDOK:
            szProtected[0] = (char)('0' + SendDlgItemMessage(hDlg, IDC_PWPROTECTED, BM_GETCHECK, 0, 0L));
            szProtected[1] = 0;
            WritePrivateProfileString(szAppName, "PWProtected", szProtected, SETTINGS_FILE);
            if (SendDlgItemMessage(hDlg, IDC_RANDOMIMAGE, BM_GETCHECK, 0, 0L))
                WritePrivateProfileString(szAppName, "ImageFile", RANDOM_MARKER, SETTINGS_FILE);
            WinHelp(hDlg, "LUMI.HLP", HELP_QUIT, 0L);
            EndDialog(hDlg, 1);
            return TRUE;
        case IDCANCEL:
            WinHelp(hDlg, "LUMI.HLP", HELP_QUIT, 0L);
            EndDialog(hDlg, 2);
            return TRUE;
        case IDC_HELP:
            WinHelp(hDlg, "LUMI.HLP", HELP_CONTEXT, 18L);
            return TRUE;
        }
        break;
    }
    return FALSE;
}
