// MessageBox: a dialog built in code around its text, with the icon its type
// names at the left, the text word-wrapped to its right, and a centred row of
// buttons under them; the dialog is sized to what it holds and centred on the
// screen. MessageBeep.
#include <algorithm>
#include <cstring>
#include <vector>

#include "user/dialog_private.h"

namespace lv::platform {

namespace {

struct ButtonKind {
    WORD id;
    const char* text;
};

constexpr ButtonKind kOk{IDOK, "OK"}, kCancel{IDCANCEL, "Cancel"}, kAbort{IDABORT, "&Abort"},
    kRetry{IDRETRY, "&Retry"}, kIgnore{IDIGNORE, "&Ignore"}, kYes{IDYES, "&Yes"}, kNo{IDNO, "&No"};

std::vector<ButtonKind> ButtonsOf(UINT type) {
    switch (type & 0x000F) {
    case MB_OKCANCEL: return {kOk, kCancel};
    case MB_ABORTRETRYIGNORE: return {kAbort, kRetry, kIgnore};
    case MB_YESNOCANCEL: return {kYes, kNo, kCancel};
    case MB_YESNO: return {kYes, kNo};
    case MB_RETRYCANCEL: return {kRetry, kCancel};
    default: return {kOk};
    }
}

LPCSTR IconOf(UINT type) {
    switch (type & 0x00F0) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
    }
}

constexpr WORD kIconId = 0xFFF0;
constexpr WORD kTextId = 0xFFF1;
constexpr int kIconSize = 32;

// The message box's dialog procedure. WM_INITDIALOG's lParam is the box's type.
BOOL MessageBoxProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        const UINT type = UINT(LOWORD(lParam));
        if (LPCSTR icon = IconOf(type)) SendDlgItemMessage(dialog, kIconId, STM_SETICON, (WPARAM)LoadIcon(nullptr, icon), 0);
        // The default button takes the focus.
        const std::vector<ButtonKind> buttons = ButtonsOf(type);
        const size_t def = std::min<size_t>((type & 0x0F00) >> 8, buttons.size() - 1);
        if (HWND b = GetDlgItem(dialog, buttons[def].id)) SetFocus(b);
        return FALSE;
    }
    case WM_COMMAND:
        if (wParam == IDCANCEL && !GetDlgItem(dialog, IDCANCEL)) {
            // Escape or Close: a box with only OK ends with OK; a Yes/No question waits for its answer.
            HWND ok = GetDlgItem(dialog, IDOK);
            if (ok && !GetDlgItem(dialog, IDNO) && !GetDlgItem(dialog, IDRETRY)) EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (GetDlgItem(dialog, wParam)) EndDialog(dialog, wParam);
        return TRUE;
    default: return FALSE;
    }
}

// The size of a text drawn in a font, word-wrapped to a width.
Rect MeasureText(HFONT font, const char* text, int maxWidth, UINT format) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    RECT rc{0, 0, SHORT(maxWidth), 0};
    DrawText(dc, text, -1, &rc, format | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return Rect{0, 0, rc.right, rc.bottom};
}

}  // namespace

}  // namespace lv::platform

using namespace lv::platform;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (!P().host) return 0;
    HFONT font = HFONT(GetStockObject(DEFAULT_GUI_FONT));
    int bx = 0, by = 0;
    if (!FontBaseUnits(font, &bx, &by)) return 0;
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    const int margin = bx * 2, gap = by;
    const bool hasIcon = IconOf(type) != nullptr;

    DialogLayout layout;
    layout.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    layout.caption = caption ? caption : "Error";
    layout.font = font;
    layout.screenRelative = true;

    // The text, word-wrapped at about two thirds of the screen.
    const int maxText = std::max(bx * 10, std::min(sw * 2 / 3, 400));
    const UINT format = DT_WORDBREAK | DT_NOPREFIX | DT_LEFT;
    const Rect t = MeasureText(font, text ? text : "", maxText, format);
    const int textLeft = margin + (hasIcon ? kIconSize + margin : 0);
    int textTop = gap;
    const int textHeight = std::max(t.bottom, by);
    if (hasIcon && textHeight < kIconSize) textTop += (kIconSize - textHeight) / 2;
    const int bodyBottom = std::max(textTop + textHeight, hasIcon ? gap + kIconSize : 0);

    // The buttons: as wide as their widest text needs, 40 by 14 dialog units at least.
    const std::vector<ButtonKind> kinds = ButtonsOf(type);
    int bw = 40 * bx / 4;
    for (const ButtonKind& k : kinds) bw = std::max(bw, int(MeasureText(font, k.text, sw, DT_SINGLELINE).right) + 2 * bx);
    const int bh = 14 * by / 8, bgap = 6 * bx / 4;
    const int rowWidth = int(kinds.size()) * bw + (int(kinds.size()) - 1) * bgap;
    const int captionWidth = MeasureText(font, layout.caption.c_str(), sw, DT_SINGLELINE | DT_NOPREFIX).right + 3 * by;

    const int width = std::max({textLeft + t.right + margin, rowWidth + 2 * margin, captionWidth});
    const int rowTop = bodyBottom + gap;
    const int height = rowTop + bh + gap * 3 / 4;
    const Rect in = FrameInsets(layout.style);
    const int left = (sw - width - in.left - in.right) / 2 + in.left;
    const int top = (sh - height - in.top - in.bottom) / 2 + in.top;
    layout.client = Rect{left, top, left + width, top + height};

    if (hasIcon)
        layout.items.push_back({"Static", "", WS_VISIBLE | SS_ICON, kIconId, Rect{margin, gap, margin + kIconSize, gap + kIconSize}});
    layout.items.push_back({"Static", text ? text : "", WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX, kTextId,
                          Rect{textLeft, textTop, textLeft + t.right, textTop + textHeight}});
    const size_t def = std::min<size_t>((type & 0x0F00) >> 8, kinds.size() - 1);
    int x = (width - rowWidth) / 2;
    for (size_t i = 0; i < kinds.size(); ++i) {
        DWORD style = WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        layout.items.push_back({"Button", kinds[i].text, style, kinds[i].id, Rect{x, rowTop, x + bw, rowTop + bh}});
        x += bw + bgap;
    }
    const int result = RunDialog(nullptr, layout, owner, MessageBoxProc, LPARAM(LONG(type)));
    return result < 0 ? 0 : result;
}

void MessageBeep(UINT) {
    // The beep of a message box is left silent: the program has only the one tone
    // of its speaker, which the saver's scenes own.
}
