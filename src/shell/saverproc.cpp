// The saver window's procedure: it loads the scene when the window is created,
// hides the cursor, and ends the saver on a key, a mouse button, a mouse move or
// the loss of activation, asking for the password first when protection is on.
// Every ending is a WM_DESTROY that the window posts to itself; its handling
// tears the display down and ends the message loop.
#include <cstring>

#include "image/dib.h"
#include "image/scenefile.h"
#include "palette/sprite.h"
#include "scene/motion.h"
#include "settings/password_dialogs.h"
#include "settings/settings.h"
#include "shell/shell.h"

static WORD fPasswordProtected;
static POINT ptStart;        // where the cursor rests; a move to elsewhere ends the saver
static HCURSOR hOldCursor;

// An input message asks the saver to end. In configure mode nothing ends; a
// protected saver asks for the password, and after a wrong or cancelled one
// goes on with the cursor's present position as its new point of rest.
static LRESULT EndRequest(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (fConfigure)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    if (!fPasswordProtected) {
        PostMessage(hwnd, WM_DESTROY, 0, 0);
        return 0;
    }
    if (DoGetPasswordDialog(hwnd))
        PostMessage(hwnd, WM_DESTROY, 0, 0);
    else
        GetCursorPos(&ptStart);
    return 0;
}

LRESULT SCREENSAVERPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        if (fConfigure) {
            // The Setup dialog is not built yet: configure mode runs the
            // Change Password dialog to its end, then the window ends.
            DoChangePasswordDialog(hwnd);
            PostMessage(hwnd, WM_DESTROY, 0, 0);
        } else {
            GetCursorPos(&ptStart);
            fPasswordProtected = (WORD)LoadSceneForRun(hwnd);
            // A protected saver keeps keyboard and mouse to itself, so that no
            // shortcut of the desktop walks around it.
            if (fPasswordProtected)
                SetSysModalWindow(hwnd);
        }
        return 0;

    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        if (wParam || fPasswordProtected)
            break;
        return EndRequest(hwnd, msg, wParam, lParam);

    case WM_MOUSEMOVE:
        if (LOWORD(lParam) == (WORD)ptStart.x && HIWORD(lParam) == (WORD)ptStart.y)
            break;
        return EndRequest(hwnd, msg, wParam, lParam);

    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        return EndRequest(hwnd, msg, wParam, lParam);

    case WM_SETCURSOR:
        hOldCursor = SetCursor(0);
        return 0;

    case WM_SYSCOMMAND:
        // Another start of a screen saver, or a close, is swallowed.
        if (wParam == SC_SCREENSAVE || wParam == SC_CLOSE)
            return 0;
        break;

    case WM_DESTROY:
        EndDisplay();
        SetCursor(hOldCursor);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Reads the settings and loads the chosen scene; the display starts from the
// random sprite and leaves it only when a file loads. The result is 1 when
// password protection is on.
SHORT LoadSceneForRun(HWND hwnd)
{
    char szFile[PATH_BUFFER];

    ReadSaverSettings(szFile);
    if (wSettings & 1)
        ReadPassword();
    SetDisplayState(STATE_BUILD);
    if (wSettings & 2)
        return (SHORT)(wSettings & 1);

    // The extension is everything after the first dot.
    const char* pDot = strchr(szFile, '.');
    const char* pExt = pDot ? pDot + 1 : "";
    if (strcmp(pExt, "lmv") == 0) {
        if (LoadSceneFile(hwnd, szFile)) {
            SetDisplayState(STATE_MOVE);
            StartMotion();
        }
    } else if (strcmp(pExt, "bmp") == 0) {
        if (LoadDibImage(szFile))
            SetDisplayState(STATE_SHOWDIB);
    }
    return (SHORT)(wSettings & 1);
}

// Deletes every drawing object of the display; safe to call more than once.
void EndDisplay(void)
{
    DeleteSpriteObjects();
    FreeDibImage();
    SetDisplayState(STATE_IDLE);
}
