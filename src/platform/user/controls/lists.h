// The list controls of the platform: LISTBOX, COMBOBOX and SCROLLBAR, and what
// they share among themselves (their per-window state, colours, the arrow
// glyph, and the hooks by which a combo box drives its drop-down list).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "internal.h"

namespace lv::platform {

// Registers LISTBOX, COMBOBOX and SCROLLBAR as system classes (start-up).
void RegisterListClasses();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterScrollBarClass();

// The state a list control keeps for each of its windows, held by the window
// itself (its control slot), so that it goes with the window, also when the
// platform shuts down and forgets every window without a message. The table
// holds nothing of its own.
template <class T>
class ControlTable {
public:
    T* Get(HWND hwnd) {
        WindowObject* w = GetWindowObject(hwnd);
        Held* held = w ? dynamic_cast<Held*>(w->control.get()) : nullptr;
        return held ? &held->value : nullptr;
    }
    // The window's new state; null when the window is gone.
    T* Make(HWND hwnd) {
        WindowObject* w = GetWindowObject(hwnd);
        if (!w) return nullptr;
        auto held = std::make_unique<Held>();
        T* value = &held->value;
        w->control = std::move(held);
        return value;
    }
    void Forget(HWND hwnd) {
        WindowObject* w = GetWindowObject(hwnd);
        if (w && dynamic_cast<Held*>(w->control.get())) w->control.reset();
    }

private:
    struct Held final : ControlState {
        T value{};
    };
};

// The colours a control draws with, as its parent answers WM_CTLCOLOR for its
// kind; the default scheme when the parent answers with no brush.
HBRUSH ListControlColors(HWND hwnd, HDC hdc, int type);
// The font a control draws with: the one WM_SETFONT gave it, else the dialogs' stock font.
HFONT ListControlFont(HFONT chosen);
// The height of a line of text in a font, in pixels.
int ListFontHeight(HFONT font);
// Sends WM_COMMAND with a notification code to a window on behalf of a control.
void NotifyWindow(HWND target, HWND control, WORD code);
// Draws a solid triangle pointing up, down, left or right (0 to 3) centred in a rectangle.
void DrawArrowGlyph(HDC hdc, const RECT& r, int direction, COLORREF color);
// Draws a raised push-button face (or a pressed, flat one) filling a rectangle.
void DrawButtonFace(HDC hdc, const RECT& r, bool pressed);
// Fills a client rectangle with a colour.
void FillColor(HDC hdc, const RECT& r, COLORREF color);

// Case-insensitive order of list items: the letters A-Z and a-z compare equal.
int CompareNoCase(const std::string& a, const std::string& b);
// Whether a name matches a DOS wildcard pattern ('*' and '?'), without regard to case.
bool MatchWildcard(std::string_view name, std::string_view pattern);

// The entries of a DOS directory for LB_DIR and CB_DIR: files matching the
// pattern (several patterns may be separated by ';'), "[dir]" and "[..]" with
// DDL_DIRECTORY, "[-x-]" for every drive with DDL_DRIVES, only directories
// and drives with DDL_EXCLUSIVE. False when the directory cannot be read.
bool ListDosDirectory(std::string_view pathPattern, UINT attributes, std::vector<std::string>* out);
// The drive letters that exist: those mapped to host folders, and Z:.
std::vector<char> DosDrives();

// A list box made as a combo box's drop-down: it never takes the focus or the
// activation, tells the combo box of every change of its selection, and of a
// choice (a button released over an item) with kListChosen.
constexpr WORD kListChosen = 0x7F01;
void MakeDropDownList(HWND list, HWND combo);

}  // namespace lv::platform
