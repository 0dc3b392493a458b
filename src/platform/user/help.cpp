// Help. There is no help window yet: a topic cannot be shown, and HELP_QUIT has
// nothing to close.
#include "internal.h"

BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data) {
    (void)data;
    if (!IsWindow(hwnd) || !helpFile) return FALSE;
    return command == HELP_QUIT ? TRUE : FALSE;
}
