// Help: WinHelp shows a topic of a help file in the help window, a window of
// the platform's own with a caption, the topic's title and word-wrapped text
// that scrolls with the keyboard and its scroll bar, and a Close button. Help files are resources of the program
// (type RT_RCDATA, named by the file's name, such as "LUMI.HLP"), in the text
// form that help_file.h describes. There is one help window; a second topic
// replaces the first, and HELP_QUIT from the window that opened it closes it.
#include <algorithm>
#include <string>

#include "internal.h"
#include "user/help_file.h"

namespace lv::platform {

namespace {

constexpr char kHelpClass[] = "LvHelpWindow";
constexpr char kViewClass[] = "LvHelpText";
constexpr int kMargin = 8;       // around the text view and the button
constexpr int kTextInset = 6;    // between the view's edge and its text
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kScrollWidth = 16;
constexpr WORD kViewId = 100;
constexpr WORD kScrollId = 101;

// The file name without its drive and folders.
std::string BaseName(LPCSTR file) {
    std::string name(file);
    const size_t cut = name.find_last_of("\\/:");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

// The help file as the program carries it; false when there is none or it is malformed.
bool LoadHelpFile(const std::string& name, HelpFile* file) {
    HINSTANCE instance = P().instance;
    HRSRC res = FindResource(instance, name.c_str(), RT_RCDATA);
    if (!res) return false;
    HGLOBAL data = LoadResource(instance, res);
    const char* bytes = static_cast<const char*>(LockResource(data));
    const DWORD size = SizeofResource(instance, res);
    if (!bytes) return false;
    std::string error;
    const bool ok = ParseHelpFile(std::string_view(bytes, size), file, &error);
    FreeResource(data);
    return ok;
}

HFONT TextFont() { return (HFONT)GetStockObject(DEFAULT_GUI_FONT); }

// The topic the help window shows now; null when it cannot be read.
bool CurrentTopic(HelpFile* file, const HelpTopic** topic) {
    const PlatformState& p = P();
    if (!LoadHelpFile(p.helpFile, file)) return false;
    *topic = file->Find(p.helpContext);
    return *topic != nullptr;
}

// Lays the topic out in a view of the given width, drawing it when hdc is given
// (shifted up by the scroll position); returns the height of the whole text.
int LayOut(HDC hdc, const HelpTopic& topic, int width, int scroll, bool draw) {
    HFONT bold = CreateFont(0, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, nullptr);
    HGDIOBJ old = SelectObject(hdc, bold);
    int y = kTextInset;
    auto block = [&](const std::string& text) {
        RECT r{SHORT(kTextInset), SHORT(y), SHORT(std::max(kTextInset + 1, width - kTextInset)), SHORT(y)};
        DrawText(hdc, text.c_str(), -1, &r, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        const int h = r.bottom - r.top;
        if (draw) {
            RECT d{SHORT(kTextInset), SHORT(y - scroll), SHORT(width - kTextInset), SHORT(y - scroll + h)};
            DrawText(hdc, text.c_str(), -1, &d, DT_WORDBREAK | DT_NOPREFIX);
        }
        TEXTMETRIC tm;
        GetTextMetrics(hdc, &tm);
        y += h + tm.tmHeight / 2;
    };
    block(topic.title);
    SelectObject(hdc, TextFont());
    for (const std::string& p : topic.paragraphs) block(p);
    SelectObject(hdc, old);
    DeleteObject(bold);
    return y + kTextInset;
}

int LineHeight(HWND hwnd) {
    HDC hdc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(hdc, TextFont());
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    return std::max<int>(1, tm.tmHeight);
}

// How far the text can scroll in the view.
int ScrollLimit(HWND view) {
    HelpFile file;
    const HelpTopic* topic = nullptr;
    if (!CurrentTopic(&file, &topic)) return 0;
    RECT rc;
    GetClientRect(view, &rc);
    HDC hdc = GetDC(view);
    const int height = LayOut(hdc, *topic, rc.right, 0, false);
    ReleaseDC(view, hdc);
    return std::max(0, height - rc.bottom);
}

void ScrollTo(HWND view, int pos) {
    PlatformState& p = P();
    pos = std::clamp(pos, 0, ScrollLimit(view));
    if (pos == p.helpScroll) return;
    p.helpScroll = pos;
    InvalidateRect(view, nullptr, TRUE);
    if (HWND bar = GetDlgItem(GetParent(view), kScrollId)) SetScrollPos(bar, SB_CTL, pos, TRUE);
}

// Sets the scroll bar's range to the text's length and puts it at the top.
void ResetScrollBar(HWND help) {
    HWND bar = GetDlgItem(help, kScrollId);
    if (!bar) return;
    const int limit = ScrollLimit(GetDlgItem(help, kViewId));
    SetScrollRange(bar, SB_CTL, 0, std::max(1, limit), FALSE);
    SetScrollPos(bar, SB_CTL, 0, TRUE);
    EnableWindow(bar, limit > 0);
}

// The text view: white, with the topic drawn at the scroll position; it takes
// the keys that scroll and those that close the window.
LRESULT ViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        HelpFile file;
        const HelpTopic* topic = nullptr;
        if (CurrentTopic(&file, &topic)) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            SetBkMode(hdc, TRANSPARENT);
            SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
            LayOut(hdc, *topic, rc.right, P().helpScroll, true);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_KEYDOWN: {
        const int line = LineHeight(hwnd);
        RECT rc;
        GetClientRect(hwnd, &rc);
        const int page = std::max(line, rc.bottom - line);
        const int pos = P().helpScroll;
        switch (wParam) {
        case VK_UP: ScrollTo(hwnd, pos - line); break;
        case VK_DOWN: ScrollTo(hwnd, pos + line); break;
        case VK_PRIOR: ScrollTo(hwnd, pos - page); break;
        case VK_NEXT: ScrollTo(hwnd, pos + page); break;
        case VK_HOME: ScrollTo(hwnd, 0); break;
        case VK_END: ScrollTo(hwnd, 1 << 30); break;
        case VK_ESCAPE:
        case VK_RETURN: PostMessage(GetParent(hwnd), WM_COMMAND, IDCANCEL, 0); break;
        case VK_TAB: SetFocus(GetDlgItem(GetParent(hwnd), IDCANCEL)); break;
        }
        return 0;
    }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void LayOutChildren(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    const int bottom = rc.bottom - kMargin - kButtonHeight - kMargin;
    const int right = rc.right - kMargin;
    MoveWindow(GetDlgItem(hwnd, kViewId), kMargin + 2, kMargin + 2, right - kScrollWidth - kMargin - 4,
               bottom - kMargin - 4, TRUE);
    MoveWindow(GetDlgItem(hwnd, kScrollId), right - kScrollWidth, kMargin, kScrollWidth, bottom - kMargin, TRUE);
    MoveWindow(GetDlgItem(hwnd, IDCANCEL), right - kButtonWidth, rc.bottom - kMargin - kButtonHeight, kButtonWidth,
               kButtonHeight, TRUE);
}

// The help window: grey, the text view in a sunken frame, its scroll bar and Close.
LRESULT HelpProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    PlatformState& p = P();
    switch (msg) {
    case WM_CREATE: {
        HINSTANCE instance = p.instance;
        CreateWindow(kViewClass, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 1, 1, hwnd, HMENU(kViewId),
                     instance, nullptr);
        CreateWindow("SCROLLBAR", nullptr, WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 1, 1, hwnd, HMENU(kScrollId),
                     instance, nullptr);
        HWND close = CreateWindow("BUTTON", "Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 1,
                                  1, hwnd, HMENU(IDCANCEL), instance, nullptr);
        SendMessage(close, WM_SETFONT, (WPARAM)TextFont(), 0);
        LayOutChildren(hwnd);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (HWND view = GetDlgItem(hwnd, kViewId)) {
            RECT r;
            GetWindowRect(view, &r);
            POINT corner{r.left, r.top};
            ScreenToClient(hwnd, &corner);
            RECT frame{SHORT(corner.x - 2), SHORT(corner.y - 2), SHORT(corner.x + r.right - r.left + 2),
                       SHORT(corner.y + r.bottom - r.top + 2)};
            DrawEdge(hdc, &frame, EDGE_SUNKEN, BF_RECT);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFOCUS: SetFocus(GetDlgItem(hwnd, kViewId)); return 0;
    case WM_VSCROLL: {
        HWND view = GetDlgItem(hwnd, kViewId);
        const int line = LineHeight(view);
        RECT rc;
        GetClientRect(view, &rc);
        const int page = std::max(line, rc.bottom - line);
        switch (wParam) {
        case SB_LINEUP: ScrollTo(view, p.helpScroll - line); break;
        case SB_LINEDOWN: ScrollTo(view, p.helpScroll + line); break;
        case SB_PAGEUP: ScrollTo(view, p.helpScroll - page); break;
        case SB_PAGEDOWN: ScrollTo(view, p.helpScroll + page); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollTo(view, SHORT(LOWORD(lParam))); break;
        case SB_TOP: ScrollTo(view, 0); break;
        case SB_BOTTOM: ScrollTo(view, 1 << 30); break;
        }
        return 0;
    }
    case WM_COMMAND:
        if (wParam == IDCANCEL) DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        if (p.helpWindow == hwnd) {
            p.helpWindow = nullptr;
            p.helpOpener = nullptr;
        }
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void RegisterHelpClasses() {
    WNDCLASS wc{};
    wc.lpfnWndProc = HelpProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
    wc.lpszClassName = kHelpClass;
    RegisterSystemClass(&wc);  // FALSE when it is already there
    wc.lpfnWndProc = ViewProc;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = kViewClass;
    RegisterSystemClass(&wc);
}

// The caption: the file's title, else the file's name and "Help".
std::string Caption(const HelpFile& file, const std::string& name) {
    return file.title.empty() ? name + " Help" : file.title;
}

BOOL ShowTopic(HWND opener, const std::string& name, uint32_t context) {
    PlatformState& p = P();
    HelpFile file;
    if (!LoadHelpFile(name, &file)) {
        const std::string text = "Cannot open the help file " + name + ".";
        MessageBox(opener, text.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!file.Find(context)) {
        const std::string text = "The help file " + name + " has no topic " + std::to_string(context) + ".";
        MessageBox(opener, text.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    p.helpFile = name;
    p.helpContext = context;
    p.helpScroll = 0;
    p.helpOpener = opener;

    HWND help = p.helpWindow;
    if (!help || !IsWindow(help)) {
        RegisterHelpClasses();
        const Surface& s = p.display.screen;
        const int width = std::clamp(s.width * 3 / 5, std::min(s.width, 320), 480);
        const int height = std::clamp(s.height * 3 / 5, std::min(s.height, 220), 400);
        // Owned by the opener's top-level window (a dialog's control opens it
        // for the dialog), so that it stays above it and gives it back the
        // activation when it closes.
        HWND owner = opener;
        for (WindowObject* o = GetWindowObject(owner); o && o->parent; o = GetWindowObject(owner)) owner = o->parent;
        help = CreateWindow(kHelpClass, Caption(file, name).c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME,
                            SHORT((s.width - width) / 2), SHORT((s.height - height) / 2), SHORT(width), SHORT(height),
                            owner, nullptr, p.instance, nullptr);
        if (!help) return FALSE;
        p.helpWindow = help;
    } else {
        SetWindowText(help, Caption(file, name).c_str());
        InvalidateRect(GetDlgItem(help, kViewId), nullptr, TRUE);
    }
    ResetScrollBar(help);
    ShowWindow(help, SW_SHOW);
    SetActiveWindow(help);
    SetFocus(GetDlgItem(help, kViewId));
    return TRUE;
}

}  // namespace

}  // namespace lv::platform

using namespace lv::platform;

BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data) {
    if (!IsWindow(hwnd) || !helpFile) return FALSE;
    PlatformState& p = P();
    switch (command) {
    case HELP_CONTEXT: return ShowTopic(hwnd, BaseName(helpFile), data);
    case HELP_QUIT:
        // Only the window that opened the help window closes it.
        if (p.helpWindow && p.helpOpener == hwnd) DestroyWindow(p.helpWindow);
        return TRUE;
    default: return FALSE;
    }
}
