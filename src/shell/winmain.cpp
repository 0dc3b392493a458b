// The program's entry point: the mode from the command line, the saver window's
// class, the screen size, the scene defaults, the one saver window and the
// message loop, which runs a step of the display whenever the queue is empty.
#include "scene/scene.h"
#include "shell/shell.h"

const char szAppName[] = "ScreenSaver.Lumivar";

WORD fConfigure;
SHORT cxScreen;
SHORT cyScreen;

// Seeds the random generator from the low 16 bits of the calendar time: two
// starts within the same second draw the same scene.
void SeedRandom(void) { SeedRandomGenerator((WORD)GetCalendarTime()); }

// "/c" or "-c" as the first two characters selects configure mode; nothing after
// the "c" is looked at. The characters are compared one by one, so an empty
// command line is never read past its terminator.
static BOOL IsConfigureCommand(LPCSTR lpCmdLine)
{
    if (!lpCmdLine)
        return FALSE;
    return (lpCmdLine[0] == '/' || lpCmdLine[0] == '-') && lpCmdLine[1] == 'c';
}

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    MSG msg;
    HWND hwnd;

    if (IsConfigureCommand(lpCmdLine))
        fConfigure = 1;

    if (!hPrevInstance) {
        WNDCLASS wc;
        wc.style = CS_SAVEBITS | CS_BYTEALIGNWINDOW;
        wc.lpfnWndProc = SCREENSAVERPROC;
        wc.cbClsExtra = 0;
        wc.cbWndExtra = 0;
        wc.hInstance = hInstance;
        wc.hIcon = 0;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
        wc.lpszMenuName = 0;
        wc.lpszClassName = szAppName;
        RegisterClass(&wc);
    }

    cxScreen = (SHORT)GetSystemMetrics(SM_CXSCREEN);
    cyScreen = (SHORT)GetSystemMetrics(SM_CYSCREEN);

    SeedRandom();
    SetDefaultScene();

    if (fConfigure)
        hwnd = CreateWindow(szAppName, 0, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, 0, 0, hInstance, 0);
    else
        hwnd = CreateWindow(szAppName, 0, WS_POPUP, 0, 0, cxScreen, cyScreen, 0, 0, hInstance, 0);
    // Without the window no quit message would ever come.
    if (!hwnd)
        return 1;

    ShowWindow(hwnd, nCmdShow);
    UpdateWindow(hwnd);

    for (;;) {
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return (SHORT)msg.wParam;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else {
            IdleStep(hwnd);
        }
    }
}
