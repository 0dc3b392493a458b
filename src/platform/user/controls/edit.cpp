// The EDIT class: a single-line field with a caret, a selection made with
// Shift and the arrows or by dragging the mouse, a limit on what is typed,
// masking for passwords and notifications to the parent on every change of
// text and of focus.
//
// The text never goes into the window's own text (which any caller may read
// and which is freed without being wiped): it lives in a buffer that is wiped
// whenever it is replaced or freed, since it may hold a password.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

#include "user/controls/controls.h"

namespace lv::platform {

namespace {

constexpr UINT kDefaultLimit = 30000;
constexpr int kMargin = 1;  // pixels between the border and the text

// Characters in a buffer that wipes every copy of them it lets go of.
class SecureText {
public:
    SecureText() = default;
    SecureText(const SecureText&) = delete;
    SecureText& operator=(const SecureText&) = delete;
    ~SecureText() { Release(); }

    size_t size() const { return size_; }
    const char* data() const { return data_ ? data_ : ""; }
    char operator[](size_t i) const { return data_[i]; }

    // Replaces [at, at + count) with n characters of text.
    void Replace(size_t at, size_t count, const char* text, size_t n) {
        at = std::min(at, size_);
        count = std::min(count, size_ - at);
        const size_t newSize = size_ - count + n;
        if (newSize + 1 > capacity_) Grow(std::max(newSize + 1, capacity_ * 2));
        std::memmove(data_ + at + n, data_ + at + count, size_ - at - count);
        if (n) std::memcpy(data_ + at, text, n);
        if (newSize < size_) explicit_bzero(data_ + newSize, size_ - newSize);
        size_ = newSize;
        data_[size_] = '\0';
    }
    void Assign(const char* text, size_t n) { Replace(0, size_, text, n); }
    void Clear() { Release(); }

private:
    void Grow(size_t capacity) {
        char* bigger = new char[capacity]();
        if (data_) {
            std::memcpy(bigger, data_, size_ + 1);
            explicit_bzero(data_, capacity_);
            delete[] data_;
        }
        data_ = bigger;
        capacity_ = capacity;
    }
    void Release() {
        if (data_) {
            explicit_bzero(data_, capacity_);
            delete[] data_;
        }
        data_ = nullptr;
        size_ = capacity_ = 0;
    }

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

struct EditState : ControlState {
    SecureText text;
    size_t anchor = 0;        // where the selection started
    size_t caret = 0;         // where it ends: the caret
    int scroll = 0;           // pixels of text scrolled off to the left
    UINT limit = kDefaultLimit;
    char passwordChar = 0;    // shown for every character when not 0
    bool modified = false;
    bool focused = false;
    bool tracking = false;    // the mouse is selecting
    bool sunken = false;      // the border drawn in the client area
    HFONT font = nullptr;
};

EditState* State(HWND hwnd) { return ControlOf<EditState>(hwnd); }
DWORD Style(HWND hwnd) { return DWORD(GetWindowLong(hwnd, GWL_STYLE)); }
size_t SelStart(const EditState& e) { return std::min(e.anchor, e.caret); }
size_t SelEnd(const EditState& e) { return std::max(e.anchor, e.caret); }

// The text as it shows: one mask character for each when it is a password.
std::string Shown(const EditState& e) {
    if (e.passwordChar) return std::string(e.text.size(), e.passwordChar);
    return std::string(e.text.data(), e.text.size());
}

// A short-lived DC with the field's font, for measuring.
class MeasureDc {
public:
    explicit MeasureDc(HWND hwnd, HFONT font) : hwnd_(hwnd), hdc_(GetDC(hwnd)) { old_ = SelectObject(hdc_, ControlFont(font)); }
    ~MeasureDc() {
        SelectObject(hdc_, old_);
        ReleaseDC(hwnd_, hdc_);
    }
    MeasureDc(const MeasureDc&) = delete;
    MeasureDc& operator=(const MeasureDc&) = delete;
    int Width(const std::string& s, size_t n) const {
        SIZE size{};
        GetTextExtentPoint(hdc_, s.data(), int(std::min(n, s.size())), &size);
        return size.cx;
    }

private:
    HWND hwnd_;
    HDC hdc_;
    HGDIOBJ old_;
};

// The area the text is drawn in, client coordinates.
RECT TextArea(HWND hwnd, const EditState& e) {
    RECT c;
    GetClientRect(hwnd, &c);
    const int in = (e.sunken ? 2 : 0) + kMargin;
    RECT r{SHORT(c.left + in), SHORT(c.top + (e.sunken ? 2 : 0)), SHORT(c.right - in), SHORT(c.bottom - (e.sunken ? 2 : 0))};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// The top of the text line, centred in the text area.
int TextTop(HWND hwnd, const EditState& e) {
    RECT a = TextArea(hwnd, e);
    return a.top + std::max(0, (a.bottom - a.top - FontHeight(e.font)) / 2);
}

// Keeps the caret in view when the field scrolls; a field that does not
// scroll always shows its text from the start.
void ScrollToCaret(HWND hwnd, EditState& e) {
    if (!(Style(hwnd) & ES_AUTOHSCROLL)) {
        e.scroll = 0;
        return;
    }
    RECT a = TextArea(hwnd, e);
    const int width = a.right - a.left;
    MeasureDc dc(hwnd, e.font);
    const std::string shown = Shown(e);
    const int x = dc.Width(shown, e.caret);
    if (x < e.scroll) e.scroll = std::max(0, x - width / 4);
    else if (x >= e.scroll + width) e.scroll = x - width + 1 + width / 4;
    // No blank space after the end of the text when it could show more of it.
    const int total = dc.Width(shown, shown.size());
    e.scroll = std::max(0, std::min(e.scroll, std::max(0, total - width + 1)));
}

void PlaceCaret(HWND hwnd, EditState& e) {
    if (!e.focused) return;
    MeasureDc dc(hwnd, e.font);
    RECT a = TextArea(hwnd, e);
    SetCaretPos(a.left + dc.Width(Shown(e), e.caret) - e.scroll, TextTop(hwnd, e));
}

void Paint(HWND hwnd, HDC hdc) {
    EditState* e = State(hwnd);
    if (!e) return;
    const bool enabled = IsWindowEnabled(hwnd);
    HBRUSH brush = ControlColors(hwnd, hdc, CTLCOLOR_EDIT);
    if (!enabled) {
        // A disabled field is grey, and so is its text.
        brush = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
        SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    }
    RECT c;
    GetClientRect(hwnd, &c);
    if (e->sunken) DrawEdge(hdc, &c, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(hdc, &c, brush);

    HGDIOBJ old = SelectObject(hdc, ControlFont(e->font));
    const std::string shown = Shown(*e);
    RECT a = TextArea(hwnd, *e);
    const int top = TextTop(hwnd, *e);
    const int x0 = a.left - e->scroll;
    SetBkMode(hdc, TRANSPARENT);
    ExtTextOut(hdc, x0, top, ETO_CLIPPED, &a, shown.data(), UINT(shown.size()), nullptr);
    const size_t s0 = SelStart(*e), s1 = SelEnd(*e);
    if (s1 > s0 && enabled && (e->focused || (Style(hwnd) & ES_NOHIDESEL))) {
        // The selection is drawn again over the text, inverted in the highlight colours.
        SIZE before{}, through{};
        GetTextExtentPoint(hdc, shown.data(), int(s0), &before);
        GetTextExtentPoint(hdc, shown.data(), int(s1), &through);
        RECT sel{SHORT(std::max<int>(x0 + before.cx, a.left)), SHORT(top),
                 SHORT(std::min<int>(x0 + through.cx, a.right)), SHORT(std::min<int>(top + FontHeight(e->font), a.bottom))};
        if (sel.right > sel.left) {
            SetBkMode(hdc, OPAQUE);
            SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            ExtTextOut(hdc, x0 + before.cx, top, ETO_OPAQUE | ETO_CLIPPED, &sel, shown.data() + s0, UINT(s1 - s0), nullptr);
        }
    }
    SelectObject(hdc, old);
}

// Shows a change of text, selection or scrolling, with the caret in its new place.
void Refresh(HWND hwnd) {
    EditState* e = State(hwnd);
    if (!e) return;
    ScrollToCaret(hwnd, *e);
    Repaint(hwnd);
    if ((e = State(hwnd))) PlaceCaret(hwnd, *e);
}

void SetSelection(HWND hwnd, size_t anchor, size_t caret) {
    EditState* e = State(hwnd);
    if (!e) return;
    e->anchor = std::min(anchor, e->text.size());
    e->caret = std::min(caret, e->text.size());
    Refresh(hwnd);
}

enum class Put { Refused, Unchanged, Changed };

// Puts text in place of the selection, as far as the limit lets it (and the
// width, for a field that does not scroll). Typing is all or nothing: a
// character that does not fit is refused and the text stays as it was.
Put ReplaceSelection(HWND hwnd, const char* text, size_t n, bool typing) {
    EditState* e = State(hwnd);
    if (!e) return Put::Unchanged;
    const DWORD style = Style(hwnd);
    std::string in(text, n);
    for (char& ch : in) {
        if (style & ES_UPPERCASE) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        if (style & ES_LOWERCASE) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    }
    const size_t s0 = SelStart(*e), s1 = SelEnd(*e);
    const size_t kept = e->text.size() - (s1 - s0);
    const size_t room = kept >= e->limit ? 0 : e->limit - kept;
    if (in.size() > room) in.resize(room);
    if (!(style & ES_AUTOHSCROLL) && !in.empty()) {
        // Only as many characters as the field shows in its width.
        RECT a = TextArea(hwnd, *e);
        MeasureDc dc(hwnd, e->font);
        const std::string shown = Shown(*e);
        const std::string head = shown.substr(0, s0), tail = shown.substr(s1);
        const int before = dc.Width(head, head.size());
        const int after = dc.Width(tail, tail.size());
        while (!in.empty()) {
            const std::string middle = e->passwordChar ? std::string(in.size(), e->passwordChar) : in;
            if (before + dc.Width(middle, middle.size()) + after <= a.right - a.left - 1) break;
            in.pop_back();
        }
    }
    const bool shortened = in.size() < n;
    if (typing && shortened) {
        explicit_bzero(in.data(), in.size());
        return Put::Refused;
    }
    if (in.empty() && s0 == s1) return shortened ? Put::Refused : Put::Unchanged;
    e->text.Replace(s0, s1 - s0, in.data(), in.size());
    e->anchor = e->caret = s0 + in.size();
    e->modified = true;
    explicit_bzero(in.data(), in.size());
    return shortened ? Put::Refused : Put::Changed;
}

// A change made by the user: announced, shown, then reported.
void Changed(HWND hwnd) {
    NotifyParent(hwnd, EN_UPDATE);
    if (!IsWindow(hwnd)) return;
    Refresh(hwnd);
    if (IsWindow(hwnd)) NotifyParent(hwnd, EN_CHANGE);
}

void Refuse(HWND hwnd) {
    MessageBeep(0);
    NotifyParent(hwnd, EN_MAXTEXT);
}

void TypeCharacter(HWND hwnd, char ch) {
    if (Style(hwnd) & ES_READONLY) return;
    if (ReplaceSelection(hwnd, &ch, 1, true) == Put::Refused) {
        // No room under the limit, or in the width: the character is refused.
        Refuse(hwnd);
        return;
    }
    Changed(hwnd);
}

void DeleteAround(HWND hwnd, bool forward) {
    EditState* e = State(hwnd);
    if (!e || (Style(hwnd) & ES_READONLY)) return;
    size_t s0 = SelStart(*e), s1 = SelEnd(*e);
    if (s0 == s1) {
        if (forward && s1 < e->text.size()) ++s1;
        else if (!forward && s0 > 0) --s0;
        else return;
    }
    e->text.Replace(s0, s1 - s0, "", 0);
    e->anchor = e->caret = s0;
    e->modified = true;
    Changed(hwnd);
}

// The character boundary nearest to a client x position.
size_t PositionAt(HWND hwnd, const EditState& e, int x) {
    RECT a = TextArea(hwnd, e);
    MeasureDc dc(hwnd, e.font);
    const std::string shown = Shown(e);
    const int target = x - a.left + e.scroll;
    int previous = 0;
    for (size_t i = 1; i <= shown.size(); ++i) {
        const int w = dc.Width(shown, i);
        if (target < w) return (target - previous < w - target) ? i - 1 : i;
        previous = w;
    }
    return shown.size();
}

void Key(HWND hwnd, WPARAM vk) {
    EditState* e = State(hwnd);
    if (!e) return;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    size_t to = e->caret;
    switch (vk) {
    case VK_HOME: to = 0; break;
    case VK_END: to = e->text.size(); break;
    case VK_LEFT:
        if (!shift && e->anchor != e->caret) to = SelStart(*e);
        else if (to > 0) --to;
        break;
    case VK_RIGHT:
        if (!shift && e->anchor != e->caret) to = SelEnd(*e);
        else if (to < e->text.size()) ++to;
        break;
    case VK_DELETE: DeleteAround(hwnd, true); return;
    default: return;
    }
    SetSelection(hwnd, shift ? e->anchor : to, to);
}

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    EditState* e = State(hwnd);
    if (!e) return 0;
    switch (msg) {
    case WM_CREATE: {
        const DWORD style = Style(hwnd);
        if (style & ES_PASSWORD) e->passwordChar = '*';
        if (style & WS_BORDER) {
            // The border is the sunken 3-D edge, drawn inside the window
            // rather than as the window manager's black line around it.
            e->sunken = true;
            SetWindowLong(hwnd, GWL_STYLE, LONG(style & ~WS_BORDER));
        }
        // The text given to CreateWindow moves into the field's own buffer.
        if (WindowObject* w = GetWindowObject(hwnd)) {
            e->text.Assign(w->text.data(), std::min<size_t>(w->text.size(), 0xFFFF));
            explicit_bzero(w->text.data(), w->text.size());
            w->text.clear();
            w->text.shrink_to_fit();
        }
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (hdc) Paint(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;  // the paint fills the background itself
    case WM_SETTEXT: {
        const char* text = (LPCSTR)lParam;
        const size_t n = text ? std::min<size_t>(std::strlen(text), 0xFFFF) : 0;
        std::string in(text ? text : "", n);
        const DWORD style = Style(hwnd);
        for (char& ch : in) {
            if (style & ES_UPPERCASE) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            if (style & ES_LOWERCASE) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        }
        e->text.Assign(in.data(), in.size());
        explicit_bzero(in.data(), in.size());
        e->anchor = e->caret = 0;
        e->scroll = 0;
        e->modified = false;
        Changed(hwnd);
        return TRUE;
    }
    case WM_GETTEXT: {
        char* out = (LPSTR)lParam;
        if (!out || wParam == 0) return 0;
        const size_t n = std::min<size_t>(e->text.size(), size_t(wParam) - 1);
        std::memcpy(out, e->text.data(), n);
        out[n] = '\0';
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: return LRESULT(std::min<size_t>(e->text.size(), 0x7FFF));
    case WM_ENABLE: Repaint(hwnd); return 0;
    case WM_SETFONT:
        e->font = HFONT(int(wParam));
        if (e->focused) {
            CreateCaret(hwnd, nullptr, 1, FontHeight(e->font));
            ShowCaret(hwnd);
        }
        if (LOWORD(lParam)) Refresh(hwnd);
        return 0;
    case WM_GETFONT: return LRESULT(WORD(e->font));
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFOCUS:
        e->focused = true;
        CreateCaret(hwnd, nullptr, 1, FontHeight(e->font));
        Refresh(hwnd);
        ShowCaret(hwnd);
        if (IsWindow(hwnd)) NotifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        e->focused = false;
        if (e->tracking) {
            e->tracking = false;
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        DestroyCaret();
        Repaint(hwnd);
        if (IsWindow(hwnd)) NotifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_CHAR: {
        const BYTE ch = BYTE(wParam);
        if (ch == '\b') DeleteAround(hwnd, false);
        else if (ch == 1) SetSelection(hwnd, 0, e->text.size());  // Ctrl+A
        else if (ch >= 0x20 && ch != 0x7F) TypeCharacter(hwnd, char(ch));
        return 0;
    }
    case WM_KEYDOWN: Key(hwnd, wParam); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!e->focused) {
            SetFocus(hwnd);
            if ((e = State(hwnd)) == nullptr || !e->focused) return 0;
        }
        const size_t at = PositionAt(hwnd, *e, SHORT(LOWORD(lParam)));
        e->tracking = true;
        SetCapture(hwnd);
        SetSelection(hwnd, (wParam & MK_SHIFT) ? e->anchor : at, at);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (e->tracking) SetSelection(hwnd, e->anchor, PositionAt(hwnd, *e, SHORT(LOWORD(lParam))));
        return 0;
    case WM_LBUTTONUP:
        if (e->tracking) {
            e->tracking = false;
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        return 0;
    case EM_GETSEL: return MAKELONG(WORD(SelStart(*e)), WORD(SelEnd(*e)));
    case EM_SETSEL: {
        // The start in the low word and the end in the high word; an end of
        // -1 (or past the text) is the end of the text, a start of -1 takes
        // the selection away and leaves the caret where it is.
        const WORD start = LOWORD(lParam), end = HIWORD(lParam);
        if (start == 0xFFFF) {
            SetSelection(hwnd, e->caret, e->caret);
            return TRUE;
        }
        const size_t n = e->text.size();
        const size_t s = std::min<size_t>(start, n);
        const size_t t = (end == 0xFFFF || end > n) ? n : end;
        SetSelection(hwnd, s, t);
        return TRUE;
    }
    case EM_REPLACESEL: {
        const char* text = (LPCSTR)lParam;
        if (!text) return 0;
        const Put put = ReplaceSelection(hwnd, text, std::min<size_t>(std::strlen(text), 0xFFFF), false);
        if (put != Put::Unchanged) Changed(hwnd);
        if (put == Put::Refused && IsWindow(hwnd)) NotifyParent(hwnd, EN_MAXTEXT);
        return 0;
    }
    case EM_GETMODIFY: return e->modified ? TRUE : FALSE;
    case EM_SETMODIFY: e->modified = wParam != 0; return 0;
    case EM_LINELENGTH:
        // A single line: its length, less the selection when asked about the
        // lines of the selection (-1).
        if (wParam == 0xFFFF) return LRESULT(e->text.size() - (SelEnd(*e) - SelStart(*e)));
        return LRESULT(e->text.size());
    case EM_LIMITTEXT: e->limit = wParam ? UINT(wParam) : kDefaultLimit; return 0;
    case EM_SETPASSWORDCHAR:
        e->passwordChar = char(BYTE(wParam));
        Refresh(hwnd);
        return 0;
    case EM_GETPASSWORDCHAR: return BYTE(e->passwordChar);
    case WM_SETCURSOR: return ControlCursor(hwnd, lParam, IDC_IBEAM);
    case WM_DESTROY:
        if (e->focused) DestroyCaret();
        return 0;
    case WM_NCDESTROY:
        if (GetCapture() == hwnd) ReleaseCapture();
        ForgetControl(hwnd);  // the buffer wipes itself as it goes
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterEditClass() {
    WNDCLASS wc{};
    wc.lpfnWndProc = EditProc;
    wc.lpszClassName = "EDIT";
    RegisterSystemClass(&wc);
}

}  // namespace lv::platform
