// The frame the platform draws around windows: border, dialog band, caption
// bar with its centred text, and the system-menu box with its small popup
// menu, whose one command is Close.
#include <algorithm>

#include "internal.h"

namespace lv::platform {

namespace {

bool Inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void FillWindowArea(const Region& clip, const Rect& r, COLORREF color) {
    Region part = clip;
    part.Intersect(r);
    if (part.Empty()) return;
    HBRUSH brush = CreateSolidBrush(color);
    FillScreenRegion(part, brush);
    DeleteObject(brush);
}

bool HasCaption(const WindowObject& w) { return (w.style & WS_CAPTION) == WS_CAPTION; }

// The caption bar in screen pixels (empty without a caption).
Rect CaptionBar(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w || !HasCaption(*w)) return Rect{};
    Rect c = ClientScreenRect(hwnd);
    return Rect{c.left, c.top - (GetSystemMetrics(SM_CYCAPTION) - 1), c.right, c.top - 1};
}

// The system-menu box at the caption's left, a square as high as the bar, and
// the line that closes it on the right (empty without WS_SYSMENU).
Rect SysMenuBox(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    Rect bar = CaptionBar(hwnd);
    if (!w || !(w->style & WS_SYSMENU) || RectEmpty(bar)) return Rect{};
    const int side = bar.bottom - bar.top;
    return Rect{bar.left, bar.top, std::min(bar.left + side + 1, bar.right), bar.bottom};
}

// ---------------------------------------------------------------------------
// The system menu: a popup of the platform's own class, one at a time. It
// holds the mouse while open, and the keys go to it (the focus stays where
// it was, so the owner's controls hear nothing of the menu).

constexpr char kMenuClass[] = "LvSysMenu";
constexpr int kItemHeight = 18;
constexpr int kTextPad = 6;          // space left of the text and right of the shortcut
constexpr int kShortcutGap = 16;     // space between the text and the shortcut
constexpr DWORD kDoubleClickMs = 500;


Rect MenuItemRect(HWND menu) {
    RECT c;
    GetClientRect(menu, &c);
    return Rect{0, 0, c.right, std::min<int>(c.bottom, kItemHeight)};
}

// Closes the menu; with choose, the owner then receives its Close command.
void DismissSysMenu(bool choose) {
    SysMenuState m = P().sysMenu;
    if (!m.menu) return;
    P().sysMenu = SysMenuState{};
    if (GetCapture() == m.menu) ReleaseCapture();
    DestroyWindow(m.menu);
    if (choose && IsWindow(m.owner)) PostMessage(m.owner, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void SetHot(bool hot) {
    if (P().sysMenu.hot == hot || !P().sysMenu.menu) return;
    P().sysMenu.hot = hot;
    InvalidateRect(P().sysMenu.menu, nullptr, TRUE);
}

void PaintSysMenu(HWND menu) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(menu, &ps);
    if (!hdc) return;
    const Rect item = MenuItemRect(menu);
    RECT r{SHORT(item.left), SHORT(item.top), SHORT(item.right), SHORT(item.bottom)};
    const bool hot = P().sysMenu.menu == menu && P().sysMenu.hot;
    HBRUSH back = CreateSolidBrush(GetSysColor(hot ? COLOR_HIGHLIGHT : COLOR_MENU));
    FillRect(hdc, &r, back);
    DeleteObject(back);
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    RECT text{SHORT(r.left + kTextPad), r.top, SHORT(r.right - kTextPad), r.bottom};
    DrawText(hdc, "&Close", -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    DrawText(hdc, "Alt+F4", -1, &text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(hdc, oldFont);
    EndPaint(menu, &ps);
}

LRESULT SysMenuProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const bool mine = P().sysMenu.menu == hwnd;
    switch (msg) {
    case WM_PAINT: PaintSysMenu(hwnd); return 0;
    case WM_MOUSEACTIVATE: return 3;  // the owner stays active while its menu is used
    case WM_MOUSEMOVE:
        if (mine) SetHot(Inside(MenuItemRect(hwnd), SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!mine) return 0;
        const int x = SHORT(LOWORD(lParam)), y = SHORT(HIWORD(lParam));
        if (Inside(MenuItemRect(hwnd), x, y)) return 0;  // chosen when the button comes up
        // A press elsewhere closes the menu; a second press on the box soon
        // after the one that opened the menu is the box's double-click: Close.
        POINT pt{SHORT(x), SHORT(y)};
        ClientToScreen(hwnd, &pt);
        const bool onBox = Inside(SysMenuBox(P().sysMenu.owner), pt.x, pt.y);
        const bool doubleClick =
            msg != WM_RBUTTONDOWN && onBox && GetTickCount() - P().sysMenu.openedAt <= kDoubleClickMs;
        DismissSysMenu(doubleClick);
        return 0;
    }
    case WM_LBUTTONUP:
        if (mine && Inside(MenuItemRect(hwnd), SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam)))) DismissSysMenu(true);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (!mine) return 0;
        switch (wParam) {
        case VK_ESCAPE: DismissSysMenu(false); break;
        case VK_RETURN:
            if (P().sysMenu.hot) DismissSysMenu(true);
            break;
        case VK_UP:
        case VK_DOWN: SetHot(true); break;
        case VK_MENU: DismissSysMenu(false); break;
        default:
            if (msg == WM_SYSKEYDOWN && wParam == VK_F1 + 3) DismissSysMenu(true);  // Alt+F4
            break;
        }
        return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
        if (mine && (wParam == 'c' || wParam == 'C')) DismissSysMenu(true);  // the item's underlined letter
        return 0;
    case WM_CANCELMODE:
        if (mine) DismissSysMenu(false);
        return 0;
    case WM_DESTROY:
        if (mine) P().sysMenu = SysMenuState{};
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void RegisterSysMenuClass() {
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = SysMenuProc;
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kMenuClass;
    RegisterSystemClass(&wc);
}

}  // namespace

void DrawFrame(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return;
    Rect in = FrameInsets(w->style);
    if (in.left == 0 && in.top == 0) return;
    Rect r = WindowScreenRect(hwnd);
    // The frame changes also where it is covered: pixels saved under windows above it are stale there.
    Region frame;
    frame.Add(r);
    frame.Subtract(ClientScreenRect(hwnd));
    SavedBitsChangedUnder(hwnd, frame);
    Region clip = VisibleRegion(hwnd, false);
    clip.Intersect(frame);
    if (clip.Empty()) return;
    const bool thick = (w->style & (WS_DLGFRAME | DS_MODALFRAME)) != 0;
    // The outer line, then the dialog frame's band inside it.
    FillWindowArea(clip, r, GetSysColor(COLOR_WINDOWFRAME));
    if (thick && in.left > 1) {
        Rect band{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        FillWindowArea(clip, band, GetSysColor(COLOR_ACTIVEBORDER));
    }
    if (!HasCaption(*w)) return;
    const bool active = w->ncActive;
    // The caption bar, with a line under it (left by the outer fill).
    Rect bar = CaptionBar(hwnd);
    FillWindowArea(clip, bar, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    Rect textArea = bar;
    Rect box = SysMenuBox(hwnd);
    if (!RectEmpty(box)) {
        // The grey box, closed by a line on its right, and its bar: a white
        // bar with a black outline and a grey shadow, across its middle.
        FillWindowArea(clip, box, GetSysColor(COLOR_WINDOWFRAME));
        Rect face{box.left, box.top, box.right - 1, box.bottom};
        FillWindowArea(clip, face, GetSysColor(COLOR_BTNFACE));
        const int side = face.right - face.left;
        const int midY = face.top + (face.bottom - face.top) / 2;
        Rect outline{face.left + 3, midY - 2, face.left + side - 3, midY + 1};
        if (outline.right > outline.left + 2) {
            FillWindowArea(clip, Rect{outline.left + 1, outline.top + 1, outline.right + 1, outline.bottom + 1},
                           GetSysColor(COLOR_BTNSHADOW));
            FillWindowArea(clip, outline, GetSysColor(COLOR_WINDOWFRAME));
            FillWindowArea(clip, Rect{outline.left + 1, outline.top + 1, outline.right - 1, outline.bottom - 1},
                           GetSysColor(COLOR_BTNHIGHLIGHT));
        }
        textArea.left = box.right;
    }
    if (w->text.empty() || RectEmpty(textArea)) return;
    // The caption's text, centred in what the box leaves of the bar, through a
    // DC on the whole window (whose visible region already cuts it).
    HDC hdc = GetWindowDC(hwnd);
    if (!hdc) return;
    RECT t{SHORT(textArea.left - r.left), SHORT(textArea.top - r.top), SHORT(textArea.right - r.left),
           SHORT(textArea.bottom - r.top)};
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    // The text is copied: drawing sends no message, but the window's string is not held across calls.
    const std::string text = w->text;
    DrawText(hdc, text.c_str(), int(text.size()), &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(hdc, oldFont);
    ReleaseDC(hwnd, hdc);
}

int FrameHitTest(HWND hwnd, int x, int y) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return HTNOWHERE;
    Rect r = WindowScreenRect(hwnd);
    if (!Inside(r, x, y)) return HTNOWHERE;
    Rect c = ClientScreenRect(hwnd);
    if (Inside(c, x, y)) return HTCLIENT;
    if (Inside(SysMenuBox(hwnd), x, y)) return HTSYSMENU;
    if (HasCaption(*w) && y < c.top && y >= c.top - GetSystemMetrics(SM_CYCAPTION) + 1 && x >= c.left && x < c.right)
        return HTCAPTION;
    return HTBORDER;
}

void OpenSystemMenu(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w || w->parent || !(w->style & WS_SYSMENU) || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return;
    if (P().sysMenu.menu) {
        DismissSysMenu(false);
        return;
    }
    // Its width fits the item's text and shortcut.
    HDC hdc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
    const int width = LOWORD(GetTextExtent(hdc, "Close", 5)) + LOWORD(GetTextExtent(hdc, "Alt+F4", 6)) +
                      2 * kTextPad + kShortcutGap + 2;
    SelectObject(hdc, oldFont);
    ReleaseDC(nullptr, hdc);
    Rect box = SysMenuBox(hwnd);
    Rect frame = RectEmpty(box) ? WindowScreenRect(hwnd) : box;
    HWND menu = CreateWindow(kMenuClass, "", WS_POPUP | WS_BORDER, SHORT(frame.left), SHORT(frame.bottom),
                             SHORT(width), SHORT(kItemHeight + 2), hwnd, nullptr, w->instance, nullptr);
    if (!menu) return;
    P().sysMenu = SysMenuState{menu, hwnd, false, GetTickCount()};
    SetWindowPos(menu, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    if (P().sysMenu.menu != menu) return;
    SetCapture(menu);
}

HWND SystemMenuWindow() { return P().sysMenu.menu; }

void RegisterFrameClasses() { RegisterSysMenuClass(); }

}  // namespace lv::platform
