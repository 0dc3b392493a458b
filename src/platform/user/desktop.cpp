// The desktop: the bottom window, covering the screen under every top-level
// window. What a window uncovers that no other window shows is the desktop's
// to paint, in its colour: the period's desktop colour in configure mode,
// black in run mode (where the saver's window covers it).
#include <algorithm>

#include "internal.h"

namespace lv::platform {

namespace {

constexpr char kDesktopClass[] = "LvDesktop";

LRESULT DesktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        // Every paint fills what it was given, whether or not an erase was asked.
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        WindowObject* w = GetWindowObject(hwnd);
        if (hdc && w && w->cls) FillRect(hdc, &ps.rcPaint, w->cls->wc.hbrBackground);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void CreateDesktopWindow(bool configure) {
    PlatformState& p = P();
    if (p.desktop) return;
    // The class is registered for this start, with the colour of its mode.
    WNDCLASS wc{};
    wc.lpfnWndProc = DesktopProc;
    wc.hbrBackground = configure ? CreateSolidBrush(GetSysColor(COLOR_BACKGROUND)) : (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = kDesktopClass;
    RegisterSystemClass(&wc);
    const Rect screen = p.display.screen.Bounds();
    HWND desktop = CreateWindow(kDesktopClass, "", WS_POPUP | WS_CLIPCHILDREN, 0, 0, SHORT(screen.right),
                                SHORT(screen.bottom), nullptr, nullptr, nullptr, nullptr);
    WindowObject* w = GetWindowObject(desktop);
    if (!w) return;
    // Not one of the top-level windows: it lies under them all.
    std::erase(p.zorder, desktop);
    p.desktop = desktop;
    w->style |= WS_VISIBLE;
    LayoutChanged();
    // Painted at once, so that the first window to save what lies under it finds it there.
    FillScreenRect(screen, w->cls->wc.hbrBackground);
}

}  // namespace lv::platform
