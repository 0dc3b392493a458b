// What the parts of the dialog manager share: the state of a dialog window,
// the description of a dialog to create in pixels, and the helpers that move
// the focus the way the dialog keyboard does.
#pragma once

#include <string>
#include <vector>

#include "internal.h"

namespace lv::platform {

// The state of one dialog window, held by its WindowObject.
struct DialogData {
    DLGPROC proc = nullptr;
    HFONT font = nullptr;         // the dialog's font, as WM_SETFONT gave it
    HBRUSH face = nullptr;        // the grey background brush, owned by the dialog
    WORD defId = IDOK;            // the default push button's id (DM_GETDEFID)
    HWND shownDefault = nullptr;  // the push button that wears the default look now
    bool modal = false;           // a DialogBox runs its loop
    bool focusing = false;        // the dialog manager is moving the focus itself
    bool ended = false;           // EndDialog was called
    int result = 0;               // the value given to EndDialog
};

// A control to create, in pixels relative to the dialog's client area.
struct DialogItemLayout {
    std::string className;
    std::string text;
    DWORD style = 0;
    WORD id = 0;
    Rect rect{};
};

// A dialog to create: its client area in pixels (relative to the owner's client
// area, or the screen), its frame style and caption, its font and its controls.
struct DialogLayout {
    DWORD style = 0;
    std::string caption;
    Rect client{};
    bool screenRelative = false;  // client is in screen pixels (DS_ABSALIGN, or placed by the caller)
    HFONT font = nullptr;         // null: the system font
    std::vector<DialogItemLayout> items;
};

// The dialog manager's state of a window; null for a window that is no dialog.
DialogData* DialogOf(HWND hwnd);

// Creates the dialog, runs WM_INITDIALOG and its modal loop, and destroys it;
// the value given to EndDialog, or -1 when the dialog cannot be made.
int RunDialog(HINSTANCE instance, const DialogLayout& layout, HWND owner, DLGPROC proc, LPARAM param);

// What a control says it wants from the dialog keyboard (WM_GETDLGCODE).
UINT DialogCode(HWND control, const MSG* msg = nullptr);

// Whether a control can take the focus by the keyboard: visible by its own style
// (the dialog itself may still be hidden) and enabled.
bool CanTakeFocus(HWND control);

// Moves the focus to a control as the dialog keyboard does: an edit control gets
// its whole text selected, and the default look follows push buttons.
void FocusDialogControl(HWND dialog, HWND control, bool selectAll);

// Gives the default look to the focused push button, or else to the default
// button, taking it from the one that wore it.
void UpdateDefaultLook(HWND dialog);

}  // namespace lv::platform
