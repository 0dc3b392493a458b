// The LISTBOX control: a column of strings with one selected, kept in order
// without regard to case with LBS_SORT. Only the rows in view are drawn, so a
// list of many thousands of items costs no more to show than a short one; a
// vertical scroll bar (a SCROLLBAR child) appears when the items overflow.
// The keyboard moves the selection (arrows, pages, Home, End, and a typed
// letter jumps to the next item that starts with it); a click selects, a drag
// follows the cursor, a double click is reported. With LBS_NOTIFY the parent
// hears of each change the user makes (LBN_SELCHANGE) and of double clicks
// (LBN_DBLCLK); changes made by messages are not reported.
#include <algorithm>
#include <cstring>

#include "user/controls/lists.h"

namespace lv::platform {

namespace {

constexpr char kClass[] = "ListBox";
constexpr WORD kScrollId = 0xFFFE;
constexpr UINT kDragTimer = 1;   // scrolls while a drag holds the cursor above or below the list
constexpr UINT kDragDelay = 60;

struct ListBoxData {
    std::vector<std::string> items;
    int sel = -1;           // the selected item, -1 for none
    int top = 0;            // the first item in view
    int itemHeight = 1;
    HFONT font = nullptr;
    HWND scroll = nullptr;  // the vertical scroll bar, with WS_VSCROLL
    bool scrollShown = false;
    bool dragging = false;  // the button went down in the list and is held
    int dragY = 0;          // its last place, for the drag timer
    HWND combo = nullptr;   // a combo box's drop-down list: the combo box it serves
};

ControlTable<ListBoxData> Table() { return {}; }

DWORD StyleOf(HWND hwnd) { return DWORD(GetWindowLong(hwnd, GWL_STYLE)); }

int ClientHeight(HWND hwnd) {
    RECT c;
    GetClientRect(hwnd, &c);
    return c.bottom;
}

// The rows that fit, at least one.
int PageRows(HWND hwnd, const ListBoxData& d) { return std::max(1, ClientHeight(hwnd) / d.itemHeight); }

int Count(const ListBoxData& d) { return int(d.items.size()); }

int MaxTop(HWND hwnd, const ListBoxData& d) { return std::max(0, Count(d) - PageRows(hwnd, d)); }

// Where the text of the rows ends: before the scroll bar when it shows.
int TextRight(HWND hwnd, const ListBoxData& d) {
    RECT c;
    GetClientRect(hwnd, &c);
    return d.scrollShown ? std::max(0, c.right - GetSystemMetrics(SM_CXVSCROLL)) : c.right;
}

// Shows or hides the scroll bar as the items overflow or fit, and sets its range.
void UpdateScrollBar(HWND hwnd) {
    ListBoxData* d = Table().Get(hwnd);
    if (!d || !d->scroll) return;
    const int maxTop = MaxTop(hwnd, *d);
    const bool want = maxTop > 0;
    HWND bar = d->scroll;
    if (want) {
        // Drawn with the next paint, so that filling a list in a loop draws the bar once.
        SetScrollRange(bar, SB_CTL, 0, std::min(maxTop, 0x7FFF), FALSE);
        SetScrollPos(bar, SB_CTL, std::min(d->top, 0x7FFF), FALSE);
        if (d->scrollShown) InvalidateRect(bar, nullptr, FALSE);
    }
    if (want != d->scrollShown) {
        d->scrollShown = want;
        RECT c;
        GetClientRect(hwnd, &c);
        const int w = GetSystemMetrics(SM_CXVSCROLL);
        MoveWindow(bar, c.right - w, 0, w, c.bottom, FALSE);
        ShowWindow(bar, want ? SW_SHOW : SW_HIDE);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

void Redraw(HWND hwnd) {
    if (IsWindowVisible(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
}

void SetTop(HWND hwnd, int top) {
    ListBoxData* d = Table().Get(hwnd);
    if (!d) return;
    top = std::clamp(top, 0, MaxTop(hwnd, *d));
    if (top == d->top) return;
    d->top = top;
    Redraw(hwnd);
    UpdateScrollBar(hwnd);
}

// Scrolls the least that brings an item into view.
void ShowItem(HWND hwnd, int index) {
    ListBoxData* d = Table().Get(hwnd);
    if (!d || index < 0) return;
    const int rows = PageRows(hwnd, *d);
    if (index < d->top)
        SetTop(hwnd, index);
    else if (index >= d->top + rows)
        SetTop(hwnd, index - rows + 1);
}

// Tells whoever listens that the user changed the selection or double-clicked.
void NotifyUser(HWND hwnd, WORD code) {
    ListBoxData* d = Table().Get(hwnd);
    if (!d) return;
    if (d->combo) {
        NotifyWindow(d->combo, hwnd, code);
        return;
    }
    if (StyleOf(hwnd) & LBS_NOTIFY) NotifyWindow(GetParent(hwnd), hwnd, code);
}

// Selects an item as the user does: scrolled into view and, when it changed, reported.
void UserSelect(HWND hwnd, int index) {
    ListBoxData* d = Table().Get(hwnd);
    if (!d || Count(*d) == 0) return;
    index = std::clamp(index, 0, Count(*d) - 1);
    ShowItem(hwnd, index);
    if ((d = Table().Get(hwnd)) == nullptr || index == d->sel) return;
    d->sel = index;
    Redraw(hwnd);
    NotifyUser(hwnd, LBN_SELCHANGE);
}

// Where a new string goes: its sorted place, or the end.
int SortedPlace(const ListBoxData& d, const std::string& s) {
    auto at = std::upper_bound(d.items.begin(), d.items.end(), s,
                               [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
    return int(at - d.items.begin());
}

// After items came or went: the top and the scroll bar follow, the list is drawn again.
void ItemsChanged(HWND hwnd) {
    ListBoxData* d = Table().Get(hwnd);
    if (!d) return;
    d->top = std::clamp(d->top, 0, MaxTop(hwnd, *d));
    Redraw(hwnd);
    UpdateScrollBar(hwnd);
}

LRESULT Insert(HWND hwnd, int index, LPCSTR text, bool sorted) {
    ListBoxData* d = Table().Get(hwnd);
    if (!d) return LB_ERR;
    if (Count(*d) >= 0x7FFE) return LB_ERRSPACE;
    std::string s = text ? text : "";
    if (sorted)
        index = SortedPlace(*d, s);
    else if (index < 0 || index > Count(*d))
        index = index < 0 ? Count(*d) : -1;
    if (index < 0) return LB_ERR;
    d->items.insert(d->items.begin() + index, std::move(s));
    if (d->sel >= index) ++d->sel;
    ItemsChanged(hwnd);
    return index;
}

// Adds many strings at once (LB_DIR), keeping the list's order.
LRESULT AddMany(HWND hwnd, std::vector<std::string> names) {
    ListBoxData* d = Table().Get(hwnd);
    if (!d) return LB_ERR;
    const size_t room = size_t(0x7FFE) - std::min<size_t>(d->items.size(), 0x7FFE);
    if (names.size() > room) names.resize(room);
    if (names.empty()) return Count(*d) - 1;
    auto less = [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; };
    int last;
    if (StyleOf(hwnd) & LBS_SORT) {
        std::stable_sort(names.begin(), names.end(), less);
        const std::string selected = d->sel >= 0 ? d->items[size_t(d->sel)] : std::string();
        const size_t before = d->items.size();
        for (auto& n : names) d->items.push_back(std::move(n));
        std::inplace_merge(d->items.begin(), d->items.begin() + long(before), d->items.end(), less);
        last = Count(*d) - 1;
        if (d->sel >= 0) {
            // The selected item keeps its selection at its new place.
            auto range = std::equal_range(d->items.begin(), d->items.end(), selected, less);
            d->sel = int(range.first - d->items.begin());
        }
    } else {
        for (auto& n : names) d->items.push_back(std::move(n));
        last = Count(*d) - 1;
    }
    ItemsChanged(hwnd);
    return last;
}

// The first item from after 'start' on (wrapping round) whose text begins with
// the prefix, or equals it; LB_ERR when none does.
int Find(const ListBoxData& d, int start, LPCSTR text, bool exact) {
    const int n = Count(d);
    if (n == 0 || !text) return LB_ERR;
    const std::string want(text);
    if (start < -1 || start >= n) start = -1;
    for (int k = 1; k <= n; ++k) {
        const int i = (start + k) % n;
        const std::string& s = d.items[size_t(i)];
        if (exact ? CompareNoCase(s, want) == 0
                  : (s.size() >= want.size() && CompareNoCase(s.substr(0, want.size()), want) == 0))
            return i;
    }
    return LB_ERR;
}

int ItemAt(const ListBoxData& d, int y) {
    if (y < 0) return d.top - 1;
    return d.top + y / d.itemHeight;
}

void Paint(HWND hwnd, HDC hdc) {
    ListBoxData* d = Table().Get(hwnd);
    if (!d) return;
    RECT c;
    GetClientRect(hwnd, &c);
    const int right = TextRight(hwnd, *d);
    HBRUSH back = ListControlColors(hwnd, hdc, CTLCOLOR_LISTBOX);
    const COLORREF text = IsWindowEnabled(hwnd) ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
    const COLORREF paper = GetBkColor(hdc);
    HGDIOBJ oldFont = SelectObject(hdc, ListControlFont(d->font));
    const int rows = PageRows(hwnd, *d) + 1;
    const bool focused = GetFocus() == hwnd;
    int y = 0;
    for (int i = d->top; i < Count(*d) && i < d->top + rows; ++i, y += d->itemHeight) {
        RECT row{0, SHORT(y), SHORT(right), SHORT(y + d->itemHeight)};
        const bool selected = i == d->sel;
        SetTextColor(hdc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        SetBkColor(hdc, selected ? GetSysColor(COLOR_HIGHLIGHT) : paper);
        const std::string& s = d->items[size_t(i)];
        ExtTextOut(hdc, 2, y, ETO_OPAQUE | ETO_CLIPPED, &row, s.c_str(), UINT(std::min<size_t>(s.size(), 0xFFFF)), nullptr);
        if (selected && focused && !d->combo) DrawFocusRect(hdc, &row);
    }
    RECT rest{0, SHORT(y), SHORT(right), c.bottom};
    FillRect(hdc, &rest, back);
    // With no item selected the focus shows on the first row in view.
    if (GetFocus() == hwnd && d->sel < 0 && !d->combo) {
        RECT row{0, 0, SHORT(right), SHORT(d->itemHeight)};
        DrawFocusRect(hdc, &row);
    }
    SelectObject(hdc, oldFont);
}

void Key(HWND hwnd, WPARAM vk) {
    ListBoxData* d = Table().Get(hwnd);
    if (!d || Count(*d) == 0) return;
    const int rows = PageRows(hwnd, *d);
    const int cur = d->sel;
    int next;
    switch (vk) {
    case VK_UP: next = cur < 0 ? d->top : cur - 1; break;
    case VK_DOWN: next = cur < 0 ? d->top : cur + 1; break;
    case VK_PRIOR: next = cur < 0 ? d->top : cur - (rows - 1 > 0 ? rows - 1 : 1); break;
    case VK_NEXT: next = cur < 0 ? d->top : cur + (rows - 1 > 0 ? rows - 1 : 1); break;
    case VK_HOME: next = 0; break;
    case VK_END: next = Count(*d) - 1; break;
    default: return;
    }
    UserSelect(hwnd, next);
}

void Char(HWND hwnd, WPARAM ch) {
    ListBoxData* d = Table().Get(hwnd);
    if (!d || ch < 0x20) return;
    const char prefix[2] = {char(ch), 0};
    const int found = Find(*d, d->sel, prefix, false);
    if (found != LB_ERR) UserSelect(hwnd, found);
}

void DragTo(HWND hwnd, int y) {
    ListBoxData* d = Table().Get(hwnd);
    if (!d || Count(*d) == 0) return;
    d->dragY = y;
    const int h = ClientHeight(hwnd);
    // Above or below the list the drag scrolls it, one row at each step.
    if (y < 0 || y >= h) {
        const int index = y < 0 ? d->top - 1 : d->top + PageRows(hwnd, *d);
        UserSelect(hwnd, index);
        if (IsWindow(hwnd)) SetTimer(hwnd, kDragTimer, kDragDelay, nullptr);
        return;
    }
    KillTimer(hwnd, kDragTimer);
    const int index = ItemAt(*d, y);
    if (index < Count(*d)) UserSelect(hwnd, index);
}

void Press(HWND hwnd, int y, bool twice) {
    ListBoxData* d = Table().Get(hwnd);
    if (!d) return;
    if (!d->combo) {
        SetFocus(hwnd);
        if ((d = Table().Get(hwnd)) == nullptr) return;
    }
    const int index = ItemAt(*d, y);
    if (index < 0 || index >= Count(*d)) return;
    d->dragging = true;
    SetCapture(hwnd);
    UserSelect(hwnd, index);
    if (twice && IsWindow(hwnd)) {
        d = Table().Get(hwnd);
        if (d && d->sel == index) NotifyUser(hwnd, LBN_DBLCLK);
    }
}

void Release(HWND hwnd, int y) {
    ListBoxData* d = Table().Get(hwnd);
    if (!d) return;
    const bool was = d->dragging;
    d->dragging = false;
    KillTimer(hwnd, kDragTimer);
    if (GetCapture() == hwnd) ReleaseCapture();
    // A drop-down list chooses the item the button comes up over.
    if (was && d->combo && y >= 0 && y < ClientHeight(hwnd)) NotifyUser(hwnd, kListChosen);
}

void Layout(HWND hwnd) {
    ListBoxData* d = Table().Get(hwnd);
    if (!d) return;
    d->itemHeight = ListFontHeight(d->font);
    if (d->scroll) {
        RECT c;
        GetClientRect(hwnd, &c);
        const int w = GetSystemMetrics(SM_CXVSCROLL);
        MoveWindow(d->scroll, c.right - w, 0, w, c.bottom, FALSE);
    }
    ItemsChanged(hwnd);
}

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        ListBoxData* d = Table().Make(hwnd);
        d->itemHeight = ListFontHeight(nullptr);
        if (StyleOf(hwnd) & WS_VSCROLL) {
            HWND bar = CreateWindow("ScrollBar", "", WS_CHILD | SBS_VERT, 0, 0, 0, 0, hwnd, (HMENU)kScrollId,
                                    HINSTANCE(int(GetWindowWord(hwnd, GWW_HINSTANCE))), nullptr);
            if ((d = Table().Get(hwnd))) d->scroll = bar;
        }
        Layout(hwnd);
        return 0;
    }
    case WM_NCDESTROY: Table().Forget(hwnd); return 0;
    case WM_SIZE: Layout(hwnd); return 0;
    case WM_SETFONT: {
        if (ListBoxData* d = Table().Get(hwnd)) d->font = HFONT(int(wParam));
        Layout(hwnd);
        if (LOWORD(lParam)) Redraw(hwnd);
        return 0;
    }
    case WM_GETFONT: {
        ListBoxData* d = Table().Get(hwnd);
        return d ? WORD(d->font) : 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (hdc) Paint(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;  // the paint covers everything
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: Key(hwnd, wParam); return 0;
    case WM_CHAR: Char(hwnd, wParam); return 0;
    case WM_LBUTTONDOWN: Press(hwnd, SHORT(HIWORD(lParam)), false); return 0;
    case WM_LBUTTONDBLCLK: Press(hwnd, SHORT(HIWORD(lParam)), true); return 0;
    case WM_MOUSEMOVE: {
        ListBoxData* d = Table().Get(hwnd);
        if (!d) return 0;
        const int y = SHORT(HIWORD(lParam));
        if (d->dragging && GetCapture() == hwnd) {
            DragTo(hwnd, y);
        } else if (d->combo && y >= 0 && y < ClientHeight(hwnd)) {
            // A drop-down list follows the cursor before any button goes down.
            const int index = ItemAt(*d, y);
            if (index < Count(*d)) UserSelect(hwnd, index);
        }
        return 0;
    }
    case WM_LBUTTONUP: Release(hwnd, SHORT(HIWORD(lParam))); return 0;
    case WM_CANCELMODE: {
        if (ListBoxData* d = Table().Get(hwnd)) d->dragging = false;
        KillTimer(hwnd, kDragTimer);
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    }
    case WM_TIMER:
        if (ListBoxData* d = Table().Get(hwnd); d && wParam == kDragTimer && d->dragging) DragTo(hwnd, d->dragY);
        else KillTimer(hwnd, kDragTimer);
        return 0;
    case WM_MOUSEACTIVATE:
        // A drop-down list leaves the activation where it is.
        if (ListBoxData* d = Table().Get(hwnd); d && d->combo) return 3;
        break;
    case WM_VSCROLL: {
        ListBoxData* d = Table().Get(hwnd);
        if (!d) return 0;
        const int rows = PageRows(hwnd, *d);
        switch (wParam) {
        case SB_LINEUP: SetTop(hwnd, d->top - 1); break;
        case SB_LINEDOWN: SetTop(hwnd, d->top + 1); break;
        case SB_PAGEUP: SetTop(hwnd, d->top - std::max(1, rows - 1)); break;
        case SB_PAGEDOWN: SetTop(hwnd, d->top + std::max(1, rows - 1)); break;
        case SB_TOP: SetTop(hwnd, 0); break;
        case SB_BOTTOM: SetTop(hwnd, MaxTop(hwnd, *d)); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: SetTop(hwnd, SHORT(LOWORD(lParam))); break;
        default: break;
        }
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        Redraw(hwnd);
        if (!(StyleOf(hwnd) & LBS_NOTIFY)) return 0;
        NotifyWindow(GetParent(hwnd), hwnd, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    }
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_SETCURSOR:
        if (SHORT(LOWORD(lParam)) == HTCLIENT) {
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
            return TRUE;
        }
        break;

    case LB_ADDSTRING: return Insert(hwnd, -1, (LPCSTR)lParam, (StyleOf(hwnd) & LBS_SORT) != 0);
    case LB_INSERTSTRING: return Insert(hwnd, SHORT(wParam), (LPCSTR)lParam, false);
    case LB_DELETESTRING: {
        ListBoxData* d = Table().Get(hwnd);
        const int i = SHORT(wParam);
        if (!d || i < 0 || i >= Count(*d)) return LB_ERR;
        d->items.erase(d->items.begin() + i);
        if (d->sel == i) d->sel = -1;
        else if (d->sel > i) --d->sel;
        ItemsChanged(hwnd);
        d = Table().Get(hwnd);
        return d ? Count(*d) : LB_ERR;
    }
    case LB_RESETCONTENT: {
        ListBoxData* d = Table().Get(hwnd);
        if (!d) return LB_ERR;
        d->items.clear();
        d->sel = -1;
        d->top = 0;
        ItemsChanged(hwnd);
        return LB_OKAY;
    }
    case LB_SETCURSEL: {
        ListBoxData* d = Table().Get(hwnd);
        const int i = SHORT(wParam);
        if (!d) return LB_ERR;
        if (i < 0 || i >= Count(*d)) {
            // -1 (or any index outside the list) clears the selection.
            if (d->sel != -1) Redraw(hwnd);
            d->sel = -1;
            return LB_ERR;
        }
        if (d->sel != i) Redraw(hwnd);
        d->sel = i;
        ShowItem(hwnd, i);
        return i;
    }
    case LB_GETCURSEL: {
        ListBoxData* d = Table().Get(hwnd);
        return d ? d->sel : LB_ERR;
    }
    case LB_SETSEL: return LB_ERR;  // multiple selection is not offered
    case LB_GETSEL: {
        ListBoxData* d = Table().Get(hwnd);
        const int i = SHORT(wParam);
        if (!d || i < 0 || i >= Count(*d)) return LB_ERR;
        return i == d->sel ? 1 : 0;
    }
    case LB_GETTEXT: {
        // The buffer must hold LB_GETTEXTLEN characters and the terminating zero.
        ListBoxData* d = Table().Get(hwnd);
        const int i = SHORT(wParam);
        char* out = (LPSTR)lParam;
        if (!d || !out || i < 0 || i >= Count(*d)) return LB_ERR;
        const std::string& s = d->items[size_t(i)];
        std::memcpy(out, s.c_str(), s.size() + 1);
        return LRESULT(s.size());
    }
    case LB_GETTEXTLEN: {
        ListBoxData* d = Table().Get(hwnd);
        const int i = SHORT(wParam);
        if (!d || i < 0 || i >= Count(*d)) return LB_ERR;
        return LRESULT(d->items[size_t(i)].size());
    }
    case LB_GETCOUNT: {
        ListBoxData* d = Table().Get(hwnd);
        return d ? Count(*d) : LB_ERR;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
        ListBoxData* d = Table().Get(hwnd);
        return d ? Find(*d, SHORT(wParam), (LPCSTR)lParam, msg == LB_FINDSTRINGEXACT) : LB_ERR;
    }
    case LB_SELECTSTRING: {
        ListBoxData* d = Table().Get(hwnd);
        if (!d) return LB_ERR;
        const int found = Find(*d, SHORT(wParam), (LPCSTR)lParam, false);
        if (found != LB_ERR) SendMessage(hwnd, LB_SETCURSEL, WPARAM(found), 0);
        return found;
    }
    case LB_DIR: {
        LPCSTR pathPattern = (LPCSTR)lParam;
        std::vector<std::string> names;
        if (!pathPattern || !ListDosDirectory(pathPattern, wParam, &names)) return LB_ERR;
        return AddMany(hwnd, std::move(names));
    }
    case LB_GETTOPINDEX: {
        ListBoxData* d = Table().Get(hwnd);
        return d ? d->top : LB_ERR;
    }
    case LB_SETTOPINDEX: {
        ListBoxData* d = Table().Get(hwnd);
        const int i = SHORT(wParam);
        if (!d || i < 0 || i >= std::max(1, Count(*d))) return LB_ERR;
        SetTop(hwnd, i);
        return LB_OKAY;
    }
    case LB_GETITEMHEIGHT: {
        ListBoxData* d = Table().Get(hwnd);
        return d ? d->itemHeight : LB_ERR;
    }
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterListBoxClass() {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ListBoxProc;
    wc.lpszClassName = kClass;
    RegisterSystemClass(&wc);
}

void MakeDropDownList(HWND list, HWND combo) {
    if (ListBoxData* d = Table().Get(list)) d->combo = combo;
}

}  // namespace lv::platform
