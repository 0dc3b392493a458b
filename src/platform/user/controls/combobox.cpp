// The COMBOBOX control, in its drop-down list form: a selection field with a
// button beside it, and a list box that drops down under it as a popup. The
// list keeps the items; the combo box passes its CB_ messages on to it. Closed,
// the arrow keys change the selection in place; Alt+Down or F4 (or a click)
// drops the list, where the keys move the selection, Enter or a click chooses
// and Escape closes it again with the selection it had. The parent hears of
// every change of the selection with CBN_SELCHANGE, as it happens. The other
// two forms (CBS_SIMPLE, CBS_DROPDOWN) are offered in this same form: the
// field takes no typing.
#include <algorithm>
#include <cstring>

#include "user/controls/lists.h"

namespace lv::platform {

namespace {

constexpr char kClass[] = "ComboBox";
constexpr WORD kListId = 1000;

struct ComboData {
    HWND list = nullptr;     // the drop-down list, a popup owned by the combo's top-level window
    HFONT font = nullptr;
    int fieldHeight = 0;
    int dropHeight = 0;      // the most the dropped list may be high: the height the control was made with
    bool dropped = false;
    int cur = -1;            // the selection: what the field shows and the parent last heard of or set;
                             // while the list shows, its own selection may run ahead of it
};

ControlTable<ComboData> Table() { return {}; }

HWND ListOf(HWND hwnd) {
    ComboData* d = Table().Get(hwnd);
    return d ? d->list : nullptr;
}

int ListSel(HWND hwnd) {
    HWND list = ListOf(hwnd);
    return list ? int(SendMessage(list, LB_GETCURSEL, 0, 0)) : -1;
}

void Redraw(HWND hwnd) {
    if (IsWindowVisible(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
}

// Takes the list's selection as the combo box's own, and reports it when it changed.
void Commit(HWND hwnd) {
    ComboData* d = Table().Get(hwnd);
    if (!d) return;
    const int sel = ListSel(hwnd);
    if (sel == d->cur) return;
    d->cur = sel;
    Redraw(hwnd);
    NotifyWindow(GetParent(hwnd), hwnd, CBN_SELCHANGE);
}

void Drop(HWND hwnd) {
    ComboData* d = Table().Get(hwnd);
    if (!d || d->dropped || !d->list) return;
    NotifyWindow(GetParent(hwnd), hwnd, CBN_DROPDOWN);
    if (!(d = Table().Get(hwnd)) || !IsWindow(d->list)) return;
    d->dropped = true;
    Rect r = WindowScreenRect(hwnd);
    const int itemHeight = std::max(1, int(SendMessage(d->list, LB_GETITEMHEIGHT, 0, 0)));
    const int count = std::max(1, int(SendMessage(d->list, LB_GETCOUNT, 0, 0)));
    // Whole items inside the border: as many as there are, as many as the height
    // the control was made with holds, at least one.
    auto rowsIn = [itemHeight](int height) { return std::max(1, (height - 2) / itemHeight); };
    int rows = std::min(count, rowsIn(d->dropHeight));
    const int screenH = GetSystemMetrics(SM_CYSCREEN);
    int y = r.bottom;
    if (y + rows * itemHeight + 2 > screenH && r.top - (rows * itemHeight + 2) >= 0) y = r.top - (rows * itemHeight + 2);
    rows = std::min(rows, rowsIn(screenH - y));
    const int height = rows * itemHeight + 2;
    SetWindowPos(d->list, HWND_TOP, r.left, y, r.right - r.left, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    if ((d = Table().Get(hwnd)) == nullptr) return;
    SendMessage(d->list, LB_SETCURSEL, WPARAM(SHORT(d->cur)), 0);
    Redraw(hwnd);
}

// Closes the list; with keep the selection shown in it stays, else the one before comes back.
void CloseUp(HWND hwnd, bool keep) {
    ComboData* d = Table().Get(hwnd);
    if (!d || !d->dropped) return;
    d->dropped = false;
    if (IsWindow(d->list)) {
        if (!keep) SendMessage(d->list, LB_SETCURSEL, WPARAM(SHORT(d->cur)), 0);
        SetWindowPos(d->list, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Redraw(hwnd);
    if (keep) Commit(hwnd);
    NotifyWindow(GetParent(hwnd), hwnd, CBN_CLOSEUP);
}

// Moves the selection by the keyboard, whether the list shows or not.
void MoveSelection(HWND hwnd, int to) {
    HWND list = ListOf(hwnd);
    if (!list) return;
    const int count = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    if (count <= 0) return;
    SendMessage(list, LB_SETCURSEL, WPARAM(std::clamp(to, 0, count - 1)), 0);
    Commit(hwnd);
}

void Key(HWND hwnd, WPARAM vk, bool alt) {
    ComboData* d = Table().Get(hwnd);
    if (!d) return;
    if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
        if (d->dropped)
            CloseUp(hwnd, true);
        else
            Drop(hwnd);
        return;
    }
    if (alt) return;
    const int sel = ListSel(hwnd);
    const int itemHeight = std::max(1, int(SendMessage(d->list, LB_GETITEMHEIGHT, 0, 0)));
    RECT lc{};
    GetClientRect(d->list, &lc);
    const int page = d->dropped ? std::max(1, lc.bottom / itemHeight - 1) : 1;
    switch (vk) {
    case VK_UP:
    case VK_LEFT: MoveSelection(hwnd, sel < 0 ? 0 : sel - 1); break;
    case VK_DOWN:
    case VK_RIGHT: MoveSelection(hwnd, sel + 1); break;
    case VK_PRIOR: MoveSelection(hwnd, sel < 0 ? 0 : sel - page); break;
    case VK_NEXT: MoveSelection(hwnd, sel < 0 ? 0 : sel + page); break;
    case VK_HOME: MoveSelection(hwnd, 0); break;
    case VK_END: MoveSelection(hwnd, 0x7FFF); break;
    case VK_RETURN: CloseUp(hwnd, true); break;
    case VK_ESCAPE: CloseUp(hwnd, false); break;
    default: break;
    }
}

void Char(HWND hwnd, WPARAM ch) {
    HWND list = ListOf(hwnd);
    if (!list || ch < 0x20) return;
    const char prefix[2] = {char(ch), 0};
    const int found = int(SendMessage(list, LB_FINDSTRING, WPARAM(SHORT(ListSel(hwnd))), (LPARAM)prefix));
    if (found >= 0) MoveSelection(hwnd, found);
}

void Paint(HWND hwnd, HDC hdc) {
    ComboData* d = Table().Get(hwnd);
    if (!d) return;
    RECT c;
    GetClientRect(hwnd, &c);
    HBRUSH back = ListControlColors(hwnd, hdc, CTLCOLOR_LISTBOX);
    const COLORREF text = IsWindowEnabled(hwnd) ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
    const COLORREF paper = GetBkColor(hdc);
    // A black frame round the field and the button.
    FillColor(hdc, c, GetSysColor(COLOR_WINDOWFRAME));
    const int bw = std::min<int>(GetSystemMetrics(SM_CXVSCROLL), c.right);
    RECT button{SHORT(c.right - bw), 0, c.right, c.bottom};
    RECT field{1, 1, SHORT(c.right - bw), SHORT(c.bottom - 1)};
    FillRect(hdc, &field, back);
    DrawButtonFace(hdc, button, d->dropped);
    DrawArrowGlyph(hdc, button, 1, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));

    const int sel = d->cur;
    if (sel < 0 || !d->list) return;
    const int len = int(SendMessage(d->list, LB_GETTEXTLEN, WPARAM(sel), 0));
    if (len < 0) return;
    std::string s(size_t(len) + 1, '\0');
    SendMessage(d->list, LB_GETTEXT, WPARAM(sel), (LPARAM)s.data());
    s.resize(size_t(len));
    const bool focused = GetFocus() == hwnd && !d->dropped;
    RECT inner{SHORT(field.left + 1), SHORT(field.top + 1), SHORT(field.right - 1), SHORT(field.bottom - 1)};
    HGDIOBJ oldFont = SelectObject(hdc, ListControlFont(d->font));
    SetTextColor(hdc, focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
    SetBkColor(hdc, focused ? GetSysColor(COLOR_HIGHLIGHT) : paper);
    const int textY = inner.top + std::max(0, (inner.bottom - inner.top - ListFontHeight(d->font)) / 2);
    ExtTextOut(hdc, inner.left + 2, textY, ETO_OPAQUE | ETO_CLIPPED, &inner, s.c_str(), UINT(s.size()), nullptr);
    if (focused) DrawFocusRect(hdc, &inner);
    SelectObject(hdc, oldFont);
}

// Sizes the field to its font. The height the control was made with (its
// template's) is kept as the most the dropped list may take: the field is
// sized to whichever font the dialog gives it, and the list then shows whole
// items up to that height whatever the font.
void Layout(HWND hwnd, bool fromTemplate) {
    ComboData* d = Table().Get(hwnd);
    if (!d) return;
    RECT r;
    GetWindowRect(hwnd, &r);
    const int total = r.bottom - r.top;
    d->fieldHeight = ListFontHeight(d->font) + 8;
    if (fromTemplate) d->dropHeight = total;
    if (d->list) SendMessage(d->list, WM_SETFONT, WPARAM(d->font), 0);
    POINT at{r.left, r.top};
    if (HWND parent = GetParent(hwnd); parent && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) ScreenToClient(parent, &at);
    if (total != d->fieldHeight) MoveWindow(hwnd, at.x, at.y, r.right - r.left, d->fieldHeight, TRUE);
}

LRESULT ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        ComboData* d = Table().Make(hwnd);
        const DWORD style = DWORD(GetWindowLong(hwnd, GWL_STYLE));
        // The list belongs to the combo's top-level window, so that it shows above it.
        HWND top = hwnd;
        while (GetWindowLong(top, GWL_STYLE) & WS_CHILD) top = GetParent(top);
        HWND list = CreateWindow("ListBox", "", WS_POPUP | WS_BORDER | WS_VSCROLL | ((style & CBS_SORT) ? LBS_SORT : 0),
                                 0, 0, 1, 1, top, (HMENU)kListId, HINSTANCE(int(GetWindowWord(hwnd, GWW_HINSTANCE))), nullptr);
        if (!(d = Table().Get(hwnd))) return -1;
        if (!list) return -1;
        d->list = list;
        MakeDropDownList(list, hwnd);
        Layout(hwnd, true);
        return 0;
    }
    case WM_DESTROY:
        if (HWND list = ListOf(hwnd)) DestroyWindow(list);
        return 0;
    case WM_NCDESTROY: Table().Forget(hwnd); return 0;
    case WM_SETFONT:
        if (ComboData* d = Table().Get(hwnd)) d->font = HFONT(int(wParam));
        Layout(hwnd, false);
        if (LOWORD(lParam)) Redraw(hwnd);
        return 0;
    case WM_GETFONT: {
        ComboData* d = Table().Get(hwnd);
        return d ? WORD(d->font) : 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (hdc) Paint(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: {
        // While the list shows, Enter and Escape are the list's, not the dialog's.
        ComboData* d = Table().Get(hwnd);
        return DLGC_WANTARROWS | DLGC_WANTCHARS | ((d && d->dropped) ? DLGC_WANTMESSAGE : 0);
    }
    case WM_KEYDOWN: Key(hwnd, wParam, false); return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_DOWN || wParam == VK_UP) {
            Key(hwnd, wParam, true);
            return 0;
        }
        break;
    case WM_CHAR: Char(hwnd, wParam); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        ComboData* d = Table().Get(hwnd);
        if (!d || GetFocus() != hwnd) return 0;
        if (d->dropped)
            CloseUp(hwnd, true);
        else
            Drop(hwnd);
        return 0;
    }
    case WM_SETFOCUS:
        Redraw(hwnd);
        NotifyWindow(GetParent(hwnd), hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        CloseUp(hwnd, false);
        Redraw(hwnd);
        NotifyWindow(GetParent(hwnd), hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_COMMAND:
        // From the drop-down list: a button released over an item chooses it.
        if (HWND(int(LOWORD(lParam))) == ListOf(hwnd) && HIWORD(lParam) == kListChosen) CloseUp(hwnd, true);
        return 0;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        // The field's text: the selected item.
        HWND list = ListOf(hwnd);
        ComboData* d = Table().Get(hwnd);
        const int sel = d ? d->cur : -1;
        const int len = (list && sel >= 0) ? int(SendMessage(list, LB_GETTEXTLEN, WPARAM(sel), 0)) : 0;
        if (msg == WM_GETTEXTLENGTH) return std::max(len, 0);
        char* out = (LPSTR)lParam;
        if (!out || wParam == 0) return 0;
        std::string s(size_t(std::max(len, 0)) + 1, '\0');
        if (len > 0) SendMessage(list, LB_GETTEXT, WPARAM(sel), (LPARAM)s.data());
        const size_t n = std::min<size_t>(size_t(std::max(len, 0)), size_t(wParam) - 1);
        std::memcpy(out, s.data(), n);
        out[n] = '\0';
        return LRESULT(n);
    }
    case WM_SETCURSOR:
        if (SHORT(LOWORD(lParam)) == HTCLIENT) {
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
            return TRUE;
        }
        break;

    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_DELETESTRING:
    case CB_DIR:
    case CB_GETCOUNT:
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN:
    case CB_RESETCONTENT:
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING:
    case CB_SETCURSEL: {
        HWND list = ListOf(hwnd);
        if (!list) return CB_ERR;
        UINT lb = 0;
        switch (msg) {
        case CB_ADDSTRING: lb = LB_ADDSTRING; break;
        case CB_INSERTSTRING: lb = LB_INSERTSTRING; break;
        case CB_DELETESTRING: lb = LB_DELETESTRING; break;
        case CB_DIR: lb = LB_DIR; break;
        case CB_GETCOUNT: lb = LB_GETCOUNT; break;
        case CB_GETLBTEXT: lb = LB_GETTEXT; break;
        case CB_GETLBTEXTLEN: lb = LB_GETTEXTLEN; break;
        case CB_RESETCONTENT: lb = LB_RESETCONTENT; break;
        case CB_FINDSTRING: lb = LB_FINDSTRING; break;
        case CB_FINDSTRINGEXACT: lb = LB_FINDSTRINGEXACT; break;
        case CB_SELECTSTRING: lb = LB_SELECTSTRING; break;
        default: lb = LB_SETCURSEL; break;
        }
        const bool changes = lb != LB_GETCOUNT && lb != LB_GETTEXT && lb != LB_GETTEXTLEN && lb != LB_FINDSTRING &&
                             lb != LB_FINDSTRINGEXACT;
        const LRESULT r = SendMessage(list, lb, wParam, lParam);
        // Changes by message are not reported: what the list now holds is what the parent knows.
        if (ComboData* d = Table().Get(hwnd); d && changes) {
            d->cur = ListSel(hwnd);
            Redraw(hwnd);
        }
        return r;
    }
    case CB_GETCURSEL: {
        ComboData* d = Table().Get(hwnd);
        return d ? d->cur : CB_ERR;
    }
    case CB_SHOWDROPDOWN:
        if (wParam)
            Drop(hwnd);
        else
            CloseUp(hwnd, true);
        return TRUE;
    case CB_GETDROPPEDSTATE: {
        ComboData* d = Table().Get(hwnd);
        return (d && d->dropped) ? TRUE : FALSE;
    }
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterComboBoxClass() {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ComboProc;
    wc.lpszClassName = kClass;
    RegisterSystemClass(&wc);
}

}  // namespace lv::platform
