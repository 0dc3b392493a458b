// The caret: one for the program, a block of inverted pixels in its window's
// client area, blinking on a timer of that window. Inverting twice gives the
// pixels back, so the caret is taken off by drawing it again; on the palette
// screen the inversion flips the index, which the static colours are laid out
// to survive (white becomes black, the dialog grey a dark grey).
#include "user/controls/controls.h"

namespace lv::platform {

namespace {

// The caret's blink timer, an identifier no window procedure sees: the timer
// carries its own procedure, which DispatchMessage calls instead of the window's.
constexpr UINT kBlinkTimer = 0xCA7E;

struct Caret {
    HWND owner = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    int hidden = 1;          // HideCaret minus ShowCaret calls; drawn only at 0
    bool on = false;         // its pixels are inverted on the screen now
    bool heldForPaint = false;
    bool showPending = false;  // shown while its window could not show it: it comes on at the window's paint
};

Caret g_caret;
UINT g_blinkTime = 530;

bool Alive() {
    if (g_caret.owner && !IsWindow(g_caret.owner)) g_caret = Caret{};
    return g_caret.owner != nullptr;
}

// Inverts the caret's block through a DC of its window, so the window's clip holds.
void Invert() {
    HDC hdc = GetDC(g_caret.owner);
    if (!hdc) return;
    BitBlt(hdc, g_caret.x, g_caret.y, g_caret.width, g_caret.height, nullptr, 0, 0, DSTINVERT);
    ReleaseDC(g_caret.owner, hdc);
}

void Draw(bool on) {
    if (!Alive() || g_caret.on == on) return;
    if (on && (!IsWindowVisible(g_caret.owner) || g_caret.hidden > 0)) return;
    Invert();
    g_caret.on = on;
}

void Blink(HWND, UINT, UINT, DWORD) {
    if (!Alive()) return;
    Draw(!g_caret.on);
}

// Shows the caret at once and starts the blink again from there. A window not
// on the screen yet (a dialog's field focused before the dialog shows) shows it
// when it is first painted.
void RestartBlink() {
    if (!Alive()) return;
    SetTimer(g_caret.owner, kBlinkTimer, g_blinkTime, Blink);
    Draw(true);
    g_caret.showPending = !g_caret.on;
}

}  // namespace

void CaretBeforePaint(HWND hwnd) {
    if (!Alive() || !g_caret.on) return;
    if (g_caret.owner != hwnd) {
        // Another window painting over the caret (a group box above its edit,
        // say) would leave it inverted on the new pixels: it comes off too.
        WindowObject* w = GetWindowObject(hwnd);
        if (!w || (w->update.Empty() && !w->framePending)) return;
        const Rect c = ClientScreenRect(g_caret.owner), wc = ClientScreenRect(hwnd);
        const Rect caret{c.left + g_caret.x, c.top + g_caret.y, c.left + g_caret.x + g_caret.width,
                         c.top + g_caret.y + g_caret.height};
        Region paint = w->update;
        paint.Offset(wc.left, wc.top);
        if (w->framePending) paint.Add(WindowScreenRect(hwnd));
        paint.Intersect(caret);
        if (paint.Empty()) return;
    }
    Draw(false);
    g_caret.heldForPaint = true;
}

void CaretAfterPaint(HWND hwnd) {
    if (!Alive()) return;
    if (hwnd == g_caret.owner && g_caret.showPending && g_caret.hidden == 0) {
        // The caret shown before its window was on the screen shows now, and blinks from here.
        g_caret.heldForPaint = false;
        RestartBlink();
        return;
    }
    if (!g_caret.heldForPaint) return;
    g_caret.heldForPaint = false;
    Draw(true);
}

bool CaretTakeOff() {
    if (!Alive() || !g_caret.on) return false;
    Draw(false);
    return true;
}

void CaretPutBack() { Draw(true); }

void ResetCaret() {
    g_caret = Caret{};
    g_blinkTime = 530;
}

}  // namespace lv::platform

using namespace lv::platform;

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    if (!IsWindow(hwnd) || width < 0 || height < 0) return FALSE;
    DestroyCaret();
    g_caret = Caret{};
    g_caret.owner = hwnd;
    // A width or height of 0 takes the system's: one border wide, a line high.
    g_caret.width = width ? width : GetSystemMetrics(SM_CXBORDER);
    g_caret.height = height ? height : 16;
    return TRUE;
}

void DestroyCaret(void) {
    if (!Alive()) return;
    Draw(false);
    KillTimer(g_caret.owner, kBlinkTimer);
    g_caret = Caret{};
}

void ShowCaret(HWND hwnd) {
    if (!Alive() || (hwnd && hwnd != g_caret.owner) || g_caret.hidden == 0) return;
    if (--g_caret.hidden == 0) RestartBlink();
}

void HideCaret(HWND hwnd) {
    if (!Alive() || (hwnd && hwnd != g_caret.owner)) return;
    Draw(false);
    g_caret.showPending = false;
    ++g_caret.hidden;
    if (g_caret.hidden == 1) KillTimer(g_caret.owner, kBlinkTimer);
}

void SetCaretPos(int x, int y) {
    if (!Alive()) return;
    if (g_caret.x == x && g_caret.y == y) return;
    Draw(false);
    g_caret.x = x;
    g_caret.y = y;
    // A caret that moves shows at once at its new place.
    if (g_caret.hidden == 0) RestartBlink();
}

void GetCaretPos(LPPOINT point) {
    if (!point) return;
    Alive();
    point->x = SHORT(g_caret.x);
    point->y = SHORT(g_caret.y);
}

void SetCaretBlinkTime(UINT milliseconds) {
    if (milliseconds == 0) return;
    g_blinkTime = milliseconds;
    if (Alive() && g_caret.hidden == 0) SetTimer(g_caret.owner, kBlinkTimer, g_blinkTime, Blink);
}

UINT GetCaretBlinkTime(void) { return g_blinkTime; }
