// The platform's control classes (STATIC, BUTTON, EDIT) and what they share:
// their state hung from the window, colours asked of the parent, the font,
// notifications and the caret's paint hooks.
#pragma once

#include <memory>

#include "internal.h"

namespace lv::platform {

// Registers STATIC, BUTTON and EDIT as system classes (start-up).
void RegisterControlClasses();
void RegisterStaticClass();
void RegisterButtonClass();
void RegisterEditClass();

// DefWindowProc's answer to WM_CTLCOLOR: sets the DC's text and background
// colours for the kind of control and returns the brush for its background.
LRESULT DefCtlColor(HDC hdc, int type);

// The state of a control window, made on first use; null when hwnd is no window.
template <class T>
T* ControlOf(HWND hwnd) {
    WindowObject* w = GetWindowObject(hwnd);
    if (!w) return nullptr;
    if (!w->control) w->control = std::make_unique<T>();
    return dynamic_cast<T*>(w->control.get());
}
// Frees a control's state (WM_NCDESTROY).
void ForgetControl(HWND hwnd);

// Asks the parent for the control's colours (WM_CTLCOLOR) and returns the
// background brush it gives, or the default one for the kind.
HBRUSH ControlColors(HWND hwnd, HDC hdc, int type);
// The font a control draws with: the one WM_SETFONT gave it, else the dialogs' stock font.
HFONT ControlFont(HFONT chosen);
// Sends WM_COMMAND with a notification code to the control's parent.
void NotifyParent(HWND hwnd, WORD code);
// WM_SETCURSOR of a control: its shape over the client area, else the default handling.
LRESULT ControlCursor(HWND hwnd, LPARAM lParam, LPCSTR shape);
// Has the control painted again (when the queue next paints).
void Repaint(HWND hwnd);
// The height of a font's character cell, in pixels.
int FontHeight(HFONT font);

// Called with every block of edit text just before it is freed, after it was
// wiped; for tests that check nothing typed stays in freed memory. Null: none.
extern void (*g_editFreeHook)(const char* block, size_t size);

// The caret around painting (user/caret.cpp): hidden while a window paints over it, shown after.
void CaretBeforePaint(HWND hwnd);
void CaretAfterPaint(HWND hwnd);
// Forgets the caret without drawing (shutdown).
void ResetCaret();
// Takes the caret's pixels off the screen for a moment, its blink untouched:
// true when it was on. CaretPutBack draws it again.
bool CaretTakeOff();
void CaretPutBack();

}  // namespace lv::platform
