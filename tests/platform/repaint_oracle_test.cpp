// The window manager against an oracle, as compositors and window systems are
// tested: seeded random sequences of window operations (top-level, owned and
// child windows made, shown, hidden, moved, resized, lowered, raised,
// destroyed and activated; controls changed and typed into; dialogs, message
// boxes, help windows and combo drop-downs opened and closed; carets left to
// blink; text scrolled), and after every step the screen must equal the same
// windows painted afresh from the bottom onto a sentinel colour, pixel for
// pixel, with no sentinel left. A failure names its seed and the shortest
// sequence of steps that still fails.
//
// LUMIVAR_ORACLE_SEEDS (how many seeds), LUMIVAR_ORACLE_FIRST_SEED and
// LUMIVAR_ORACLE_STEPS (steps per seed) choose the run; tools/window-oracle.sh
// runs a longer one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

#include "dialog_template_builder.h"
#include "host/offscreen/png_writer.h"
#include "internal.h"
#include "support/lvtest.h"
#include "user/dialog_private.h"
#include "winapi.h"

namespace {

using lv::platform::P;

// ---------------------------------------------------------------------------
// Steps

enum class Op : uint8_t {
    CreateTop,      // a top-level window, owned or not, shown or not
    CreateChild,    // a plain child window of the test's classes
    CreateControl,  // a control of the platform's classes
    Show,
    Hide,
    Move,
    Resize,
    Lower,
    Raise,
    Destroy,
    Activate,
    Focus,
    Enable,
    Invalidate,
    DrawNow,        // the window draws itself at once through GetDC
    SetText,
    Check,
    Type,           // keys into an edit: the caret moves
    Scroll,         // a list, a scroll bar or the help text
    DropCombo,
    CloseCombo,
    Dialog,         // a modal dialog, whose loop runs the steps after it
    MessageBox,
    EndModal,       // ends the innermost dialog or message box
    Help,
    CloseHelp,
    Wait,           // time passes: carets blink
    Count
};

const char* kOpNames[] = {"CreateTop", "CreateChild", "CreateControl", "Show",      "Hide",      "Move",
                          "Resize",    "Lower",       "Raise",         "Destroy",   "Activate",  "Focus",
                          "Enable",    "Invalidate",  "DrawNow",       "SetText",   "Check",     "Type",
                          "Scroll",    "DropCombo",   "CloseCombo",    "Dialog",    "MessageBox", "EndModal",
                          "Help",      "CloseHelp",   "Wait"};
static_assert(sizeof kOpNames / sizeof kOpNames[0] == size_t(Op::Count));

// How often each operation is drawn, in the order above.
constexpr int kWeights[] = {7, 5, 6, 5, 5, 5, 3, 3, 2, 3, 4, 3, 2, 3, 2, 2, 2, 3, 2, 2, 1, 2, 2, 4, 2, 1, 1};
static_assert(sizeof kWeights / sizeof kWeights[0] == size_t(Op::Count));

// A step: an operation and numbers that choose among the windows alive when it
// runs (modulo their count), so that any part of a sequence is a sequence.
struct Step {
    Op op;
    uint32_t a, b, c, d;
};

std::vector<Step> MakeSteps(uint32_t seed, int count) {
    std::mt19937 engine(seed);
    auto rng = [&engine] { return uint32_t(engine()); };
    std::discrete_distribution<int> pick(std::begin(kWeights), std::end(kWeights));
    std::vector<Step> steps;
    // Every sequence starts with a few windows to work on.
    for (int i = 0; i < 3; ++i) steps.push_back(Step{Op::CreateTop, rng(), rng(), rng(), rng()});
    while (int(steps.size()) < count) steps.push_back(Step{Op(pick(engine)), rng(), rng(), rng(), rng()});
    return steps;
}

std::string Describe(const Step& s) {
    char line[128];
    std::snprintf(line, sizeof line, "%s %u %u %u %u", kOpNames[size_t(s.op)], s.a, s.b, s.c, s.d);
    return line;
}

// ---------------------------------------------------------------------------
// The world the steps act on

struct World {
    const std::vector<Step>* steps = nullptr;
    size_t next = 0;
    size_t last = 0;              // the step run last
    std::vector<HWND> windows;    // every window the steps made, top-level, child and control
    std::vector<HWND> modal;      // the dialogs and message boxes running, innermost last
    int modalCalls = 0;           // DialogBox and MessageBox calls under way
    UINT timer = 0;
    bool checking = false;
    bool failed = false;
    bool done = false;
    size_t failedStep = 0;
    std::string why;
    bool palette = false;
};
World* g_world = nullptr;

constexpr uint32_t kTrueSentinel = 0x123456;  // no window paints this colour
constexpr uint32_t kPaletteSentinel = 100;    // an entry no palette was realised into

const COLORREF kColors[] = {RGB(255, 0, 0),     RGB(0, 128, 0),   RGB(0, 0, 255),  RGB(255, 255, 0),
                            RGB(128, 0, 128), RGB(0, 128, 128), RGB(255, 255, 255)};
constexpr int kClasses = 7;

std::vector<HWND> Alive(bool topLevel, bool children) {
    std::vector<HWND> out;
    for (HWND h : g_world->windows) {
        if (!IsWindow(h)) continue;
        const bool child = (GetWindowLong(h, GWL_STYLE) & WS_CHILD) != 0;
        if ((child && children) || (!child && topLevel)) out.push_back(h);
    }
    return out;
}

HWND Choose(const std::vector<HWND>& from, uint32_t n) { return from.empty() ? nullptr : from[n % from.size()]; }

bool ClassIs(HWND hwnd, const char* name) {
    lv::platform::WindowObject* w = lv::platform::GetWindowObject(hwnd);
    return w && w->cls && strcasecmp(w->cls->name.c_str(), name) == 0;
}

std::vector<HWND> Controls(const char* cls) {
    std::vector<HWND> out;
    P().windows.ForEach([&](uintptr_t value, const lv::platform::WindowObject& w) {
        if (w.cls && strcasecmp(w.cls->name.c_str(), cls) == 0) out.push_back(lv::platform::MakeHandle<HWND>(value));
    });
    std::sort(out.begin(), out.end(), [](HWND a, HWND b) { return a.value < b.value; });
    return out;
}

// What a window of the test's classes paints: its colour, a frame, its text on
// an opaque background, a focus rectangle (which inverts what is under it), a
// row of pixels, a blit from a bitmap and a small DIB, so that every kind of
// drawing call runs through the clip.
void DrawContent(HWND hwnd, HDC hdc) {
    RECT c;
    GetClientRect(hwnd, &c);
    const int kind = GetWindowWord(hwnd, 0);
    HBRUSH face = CreateSolidBrush(kColors[kind % kClasses]);
    FillRect(hdc, &c, face);
    DeleteObject(face);
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    Rectangle(hdc, 1, 1, c.right - 1, c.bottom - 1);
    SelectObject(hdc, oldBrush);
    char text[64];
    const int n = GetWindowText(hwnd, text, sizeof text);
    SetBkMode(hdc, OPAQUE);
    SetBkColor(hdc, RGB(255, 255, 192));
    SetTextColor(hdc, RGB(0, 0, 0));
    TextOut(hdc, 3, 3, text, n);
    RECT focus{4, 18, SHORT(c.right - 4), SHORT(c.bottom - 4)};
    DrawFocusRect(hdc, &focus);
    for (int x = 0; x < c.right; x += 3) SetPixel(hdc, x, c.bottom - 3, RGB(0, 0, 0));
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP bmp = CreateCompatibleBitmap(hdc, 12, 12);
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    RECT all{0, 0, 12, 12};
    FillRect(mem, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    RECT inner{3, 3, 9, 9};
    FillRect(mem, &inner, (HBRUSH)GetStockObject(WHITE_BRUSH));
    BitBlt(hdc, c.right - 16, 4, 12, 12, mem, 0, 0, SRCCOPY);
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = 8;
    info.h.biHeight = 8;
    info.h.biPlanes = 1;
    info.h.biBitCount = 1;
    info.colors[1] = RGBQUAD{255, 0, 255, 0};
    const uint8_t bits[32] = {0xAA, 0, 0, 0, 0x55, 0, 0, 0, 0xAA, 0, 0, 0, 0x55, 0, 0, 0,
                              0xAA, 0, 0, 0, 0x55, 0, 0, 0, 0xAA, 0, 0, 0, 0x55, 0, 0, 0};
    SetDIBitsToDevice(hdc, 4, c.bottom - 14, 8, 8, 0, 0, 0, 8, bits, reinterpret_cast<BITMAPINFO*>(&info),
                      DIB_RGB_COLORS);
}

LRESULT OracleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        // Odd classes leave their background to the erase; even ones paint it all.
        if (hdc && GetWindowWord(hwnd, 0) % 2 == 0) DrawContent(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETTEXT: {
        // The text shows in the client area too.
        const LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

BOOL OracleDlgProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        g_world->modal.push_back(dialog);
        if (HWND combo = GetDlgItem(dialog, 300))
            for (const char* item : {"*.LMV, *.BMP", "*.LMV", "*.BMP"}) SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)item);
        return TRUE;
    case WM_COMMAND:
        // The dialogs end only when a step ends them.
        return TRUE;
    default: return FALSE;
    }
}

void RegisterClasses() {
    const char* names[kClasses] = {"Red", "Green", "Blue", "Yellow", "Purple", "Teal", "White"};
    for (int i = 0; i < kClasses; ++i) {
        WNDCLASS wc{};
        // Some keep the pixels under them while shown.
        wc.style = i % 3 == 2 ? CS_SAVEBITS : 0;
        wc.lpfnWndProc = OracleProc;
        wc.cbWndExtra = 2;
        wc.hInstance = lvtest::Instance();
        wc.hbrBackground = CreateSolidBrush(kColors[i]);
        wc.lpszClassName = names[i];
        RegisterClass(&wc);
    }
}

const char* ClassName(uint32_t n) {
    static const char* names[kClasses] = {"Red", "Green", "Blue", "Yellow", "Purple", "Teal", "White"};
    return names[n % kClasses];
}

// ---------------------------------------------------------------------------
// The oracle

void DrainPaints() {
    MSG m;
    for (int i = 0; i < 10000 && PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) DispatchMessage(&m);
}

void FillSentinel() {
    lv::platform::Surface& s = P().display.screen;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            if (s.bytesPerPixel == 1)
                s.Row(y)[x] = uint8_t(kPaletteSentinel);
            else
                std::memcpy(s.Row(y) + size_t(x) * 4, &kTrueSentinel, 4);
        }
}

uint32_t Pixel(const lv::platform::Surface& s, int x, int y) {
    if (s.bytesPerPixel == 1) return s.Row(y)[x];
    uint32_t v;
    std::memcpy(&v, s.Row(y) + size_t(x) * 4, 4);
    return v;
}

// Paints every window afresh from the bottom onto the sentinel colour and
// compares with what the screen showed; the screen is left as painted, the
// saved pixels and the caret as they were. Empty when they agree.
std::string CompareWithFreshRepaint() {
    lv::platform::PlatformState& p = P();
    DrainPaints();
    HideCaret(nullptr);
    const lv::platform::Surface shown = p.display.screen;
    const std::vector<lv::platform::SavedBits> saved = p.savedBits;
    FillSentinel();
    lv::platform::Region all;
    all.Add(p.display.screen.Bounds());
    if (p.desktop) lv::platform::InvalidateScreenArea(p.desktop, all, true, true);
    for (HWND h : std::vector<HWND>(p.zorder))
        if (IsWindowVisible(h)) lv::platform::InvalidateScreenArea(h, all, true, true);
    DrainPaints();
    p.savedBits = saved;
    const lv::platform::Surface fresh = p.display.screen;
    const uint32_t sentinel = fresh.bytesPerPixel == 1 ? kPaletteSentinel : kTrueSentinel;
    long differ = 0, unpainted = 0;
    int fx = -1, fy = -1;
    lv::platform::Rect box{};
    for (int y = 0; y < fresh.height; ++y)
        for (int x = 0; x < fresh.width; ++x) {
            const uint32_t a = Pixel(shown, x, y), b = Pixel(fresh, x, y);
            if (b == sentinel) ++unpainted;
            if (a == b) continue;
            if (differ++ == 0) fx = x, fy = y;
            box = lv::platform::Union(box, lv::platform::Rect{x, y, x + 1, y + 1});
        }
    ShowCaret(nullptr);
    if (!differ && !unpainted) return {};
    static bool pictured = false;
    if (const char* dir = std::getenv("LUMIVAR_ORACLE_PICTURES"); dir && !pictured) {
        // The two pictures of the first failure, to look at.
        pictured = true;
        for (const auto& [name, surface] : {std::pair{"shown", &shown}, std::pair{"fresh", &fresh}}) {
            lv::host::Frame f;
            f.width = surface->width;
            f.height = surface->height;
            f.indexed = surface->bytesPerPixel == 1;
            f.pixels = surface->bits.data();
            f.pitch = surface->pitch;
            f.palette = p.display.hardware.data();
            std::string error;
            lv::host::WritePng(f, std::string(dir) + "/" + name + ".png", &error);
        }
    }
    std::ostringstream out;
    if (differ)
        out << differ << " pixels differ from a fresh repaint, first at (" << fx << ", " << fy << ") where the screen has 0x"
            << std::hex << Pixel(shown, fx, fy) << " and the repaint 0x" << Pixel(fresh, fx, fy) << std::dec << ", within ("
            << box.left << ", " << box.top << ")-(" << box.right << ", " << box.bottom << ")";
    if (unpainted) out << (differ ? "; " : "") << unpainted << " pixels painted by no window";
    return out.str();
}

void Verify() {
    World& w = *g_world;
    w.checking = true;
    std::string why = CompareWithFreshRepaint();
    w.checking = false;
    if (!why.empty() && !w.failed) {
        w.failed = true;
        w.failedStep = w.last;
        w.why = why;
    }
}

// ---------------------------------------------------------------------------
// Running the steps

// The dialogs and message boxes running: a message box is found when its loop first ticks.
void SyncModals() {
    World& w = *g_world;
    std::erase_if(w.modal, [](HWND h) { return !IsWindow(h); });
    if (int(w.modal.size()) >= w.modalCalls) return;
    for (auto it = P().zorder.rbegin(); it != P().zorder.rend(); ++it) {
        lv::platform::DialogData* d = lv::platform::DialogOf(*it);
        if (d && d->modal && !d->ended && std::find(w.modal.begin(), w.modal.end(), *it) == w.modal.end()) {
            w.modal.push_back(*it);
            return;
        }
    }
}

SHORT Coord(uint32_t n, int range, int from = 0) { return SHORT(from + int(n % uint32_t(range))); }

void Execute(const Step& s);

// Prints the windows as they stand before a step (LUMIVAR_ORACLE_TRACE).
void TraceWindows(const std::string& step) {
    std::fprintf(stderr, "before %s:\n", step.c_str());
    auto line = [](HWND h, int depth) {
        lv::platform::WindowObject* o = lv::platform::GetWindowObject(h);
        const lv::platform::Rect r = lv::platform::WindowScreenRect(h);
        const lv::platform::Rect u = o->update.Bounds();
        std::fprintf(stderr, "%*s%04x %s '%s' (%d,%d)-(%d,%d)%s%s owner %04x update (%d,%d)-(%d,%d)\n", depth * 2 + 2, "",
                     unsigned(h.value), o->cls->name.c_str(), o->text.c_str(), r.left, r.top, r.right, r.bottom,
                     (o->style & WS_VISIBLE) ? " visible" : "", (o->style & WS_CLIPCHILDREN) ? " clipchildren" : "",
                     unsigned(o->owner.value), u.left, u.top, u.right, u.bottom);
    };
    std::function<void(HWND, int)> tree = [&](HWND h, int depth) {
        line(h, depth);
        for (HWND c : lv::platform::GetWindowObject(h)->children) tree(c, depth + 1);
    };
    for (HWND h : P().zorder) tree(h, 0);
}

void Tick(HWND, UINT, UINT, DWORD) {
    World& w = *g_world;
    if (w.checking) return;
    SyncModals();
    if (w.failed || w.next >= w.steps->size()) {
        // Wind down: the innermost dialog ends on each tick until none runs.
        if (!w.modal.empty())
            EndDialog(w.modal.back(), IDCANCEL);
        else if (w.modalCalls == 0)
            w.done = true;
        return;
    }
    w.last = w.next++;
    const Step& s = (*w.steps)[w.last];
    if (std::getenv("LUMIVAR_ORACLE_TRACE")) TraceWindows(Describe(s));
    Execute(s);
    if (std::getenv("LUMIVAR_ORACLE_TRACE")) TraceWindows("the check after " + Describe(s));
    if (!w.failed) Verify();
}

void RunModal(const Step& s, bool messageBox) {
    World& w = *g_world;
    std::vector<HWND> owners;
    for (HWND h : Alive(true, false))
        if (IsWindowVisible(h) && IsWindowEnabled(h)) owners.push_back(h);
    for (HWND h : w.modal)
        if (IsWindow(h) && IsWindowEnabled(h)) owners.push_back(h);
    HWND owner = (s.b % 4 == 0) ? nullptr : Choose(owners, s.c);
    ++w.modalCalls;
    if (messageBox) {
        static const UINT kinds[] = {MB_OK | MB_ICONHAND, MB_OKCANCEL | MB_ICONEXCLAMATION, MB_YESNO | MB_ICONQUESTION, MB_OK};
        MessageBox(owner, "The value is not correct.\n\nCheck it and try again.", "Oracle", kinds[s.d % 4]);
    } else {
        static const char* names[] = {"SetupDlg", "ChgPassDlg", "GetPassDlg", "BadPassDlg", nullptr};
        const char* name = names[s.d % 5];
        if (name) {
            DialogBox(lvtest::Instance(), name, owner, OracleDlgProc);
        } else {
            // A dialog of the test's own, with a drop-down list, placed on the screen.
            dlgtest::TemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_ABSALIGN,
                                       Coord(s.a, 60), Coord(s.a >> 8, 60), 140, 80, "Pick");
            t.Item("COMBOBOX", "", 300, WS_VISIBLE | CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 8, 8, 90, 60)
                .Item("EDIT", "text", 301, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 8, 28, 90, 12)
                .Item("BUTTON", "&Random", 302, WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 8, 46, 60, 12)
                .Item("BUTTON", "OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 100, 8, 36, 14)
                .Item("BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 100, 26, 36, 14);
            const std::vector<uint8_t> bytes = t.Bytes();
            DialogBoxIndirectParam(lvtest::Instance(), bytes.data(), DWORD(bytes.size()), owner, OracleDlgProc, 0);
        }
    }
    --w.modalCalls;
    std::erase_if(w.modal, [](HWND h) { return !IsWindow(h); });
}

void Execute(const Step& s) {
    World& w = *g_world;
    const std::vector<HWND> tops = Alive(true, false);
    const std::vector<HWND> all = Alive(true, true);
    HWND any = Choose(all, s.a);
    HWND top = Choose(tops, s.a);
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    switch (s.op) {
    case Op::CreateTop: {
        static const DWORD frames[] = {WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, WS_BORDER, 0,
                                       WS_CAPTION | WS_SYSMENU | WS_DLGFRAME};
        DWORD style = WS_POPUP | frames[s.b % 4];
        if (s.b % 5 == 1) style |= WS_CLIPCHILDREN;
        if (s.b % 7 != 3) style |= WS_VISIBLE;
        HWND owner = (s.c % 3 == 0) ? Choose(tops, s.c >> 4) : nullptr;
        const char* cls = ClassName(s.d);
        HWND h = CreateWindow(cls, ("Top " + std::to_string(w.windows.size())).c_str(), style, Coord(s.c >> 8, sw - 40, -20),
                              Coord(s.c >> 16, sh - 40, -20), Coord(s.d >> 8, 160, 30), Coord(s.d >> 16, 120, 24), owner,
                              nullptr, lvtest::Instance(), nullptr);
        if (h) {
            SetWindowWord(h, 0, WORD(s.d % kClasses));
            w.windows.push_back(h);
        }
        break;
    }
    case Op::CreateChild: {
        if (!any) break;
        RECT c;
        GetClientRect(any, &c);
        DWORD style = WS_CHILD | WS_VISIBLE | (s.b % 4 == 0 ? WS_BORDER : 0) | (s.b % 6 == 1 ? WS_CLIPCHILDREN : 0);
        HWND h = CreateWindow(ClassName(s.d), ("Child " + std::to_string(w.windows.size())).c_str(), style,
                              Coord(s.c, std::max<int>(c.right, 1) + 10, -10), Coord(s.c >> 12, std::max<int>(c.bottom, 1) + 10, -10),
                              Coord(s.d >> 8, 90, 10), Coord(s.d >> 16, 70, 10), any, HMENU(int(100 + w.windows.size())),
                              lvtest::Instance(), nullptr);
        if (h) {
            SetWindowWord(h, 0, WORD(s.d % kClasses));
            w.windows.push_back(h);
        }
        break;
    }
    case Op::CreateControl: {
        if (!top) break;
        RECT c;
        GetClientRect(top, &c);
        struct Kind {
            const char* cls;
            const char* text;
            DWORD style;
            int w, h;
        };
        static const Kind kinds[] = {
            {"BUTTON", "&Push", BS_PUSHBUTTON | WS_TABSTOP, 60, 22},
            {"BUTTON", "&Check me", BS_AUTOCHECKBOX | WS_TABSTOP, 80, 16},
            {"BUTTON", "Group", BS_GROUPBOX, 110, 60},
            {"EDIT", "typed", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 80, 20},
            {"STATIC", "A label that wraps over lines", SS_LEFT, 70, 30},
            {"STATIC", "", SS_ICON, 32, 32},
            {"LISTBOX", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 80, 50},
            {"COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 90, 70},
            {"SCROLLBAR", "", SBS_HORZ, 80, 16},
        };
        const Kind& k = kinds[s.b % (sizeof kinds / sizeof kinds[0])];
        HWND h = CreateWindow(k.cls, k.text, WS_CHILD | WS_VISIBLE | k.style, Coord(s.c, std::max<int>(c.right - 20, 1)),
                              Coord(s.c >> 12, std::max<int>(c.bottom - 10, 1)), SHORT(k.w), SHORT(k.h), top,
                              HMENU(int(100 + w.windows.size())), lvtest::Instance(), nullptr);
        if (!h) break;
        w.windows.push_back(h);
        if (ClassIs(h, "ListBox") || ClassIs(h, "ComboBox")) {
            const bool combo = ClassIs(h, "ComboBox");
            for (int i = 0; i < 8; ++i) {
                const std::string item = "Item " + std::to_string(i);
                SendMessage(h, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, (LPARAM)item.c_str());
            }
        }
        if (ClassIs(h, "ScrollBar")) SetScrollRange(h, SB_CTL, 0, 10, TRUE);
        if (ClassIs(h, "Static") && (k.style & 0x0F) == SS_ICON)
            SendMessage(h, STM_SETICON, (WPARAM)LoadIcon(nullptr, IDI_EXCLAMATION), 0);
        break;
    }
    case Op::Show:
        if (any) ShowWindow(any, SW_SHOW);
        break;
    case Op::Hide:
        if (any) ShowWindow(any, SW_HIDE);
        break;
    case Op::Move:
        if (any) {
            const bool child = GetWindowLong(any, GWL_STYLE) & WS_CHILD;
            SetWindowPos(any, nullptr, Coord(s.b, child ? 120 : sw - 40, -20), Coord(s.c, child ? 90 : sh - 40, -20), 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    case Op::Resize:
        if (any) SetWindowPos(any, nullptr, 0, 0, Coord(s.b, 170, 8), Coord(s.c, 130, 8), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    case Op::Lower:
        if (any) SetWindowPos(any, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        break;
    case Op::Raise:
        if (any) SetWindowPos(any, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        break;
    case Op::Destroy:
        // The running dialogs end by EndModal; their owners may go, and take them along.
        if (any) DestroyWindow(any);
        break;
    case Op::Activate:
        if (top) SetActiveWindow(top);
        break;
    case Op::Focus:
        if (any) SetFocus(any);
        break;
    case Op::Enable:
        if (any && (GetWindowLong(any, GWL_STYLE) & WS_CHILD)) EnableWindow(any, s.b % 2);
        break;
    case Op::Invalidate:
        if (any) {
            RECT r{Coord(s.b, 100, -10), Coord(s.b >> 8, 80, -10), 0, 0};
            r.right = SHORT(r.left + Coord(s.c, 120));
            r.bottom = SHORT(r.top + Coord(s.c >> 8, 90));
            InvalidateRect(any, s.d % 3 == 0 ? nullptr : &r, s.d % 2);
        }
        break;
    case Op::DrawNow: {
        // Only the test's windows that paint their content: what they draw at
        // once through GetDC is what they paint. A window that does not clip
        // its children would draw over them, as it should: not these.
        bool paints = false;
        for (const char* n : {"Red", "Blue", "Purple", "White"}) paints = paints || ClassIs(any, n);
        if (!paints || (!(GetWindowLong(any, GWL_STYLE) & WS_CLIPCHILDREN) && GetWindow(any, GW_CHILD))) break;
        // Nor under a group box or around one (clipping children leaves a
        // transparent one out): it would draw over the box, as it should.
        for (HWND x = any; x && (GetWindowLong(x, GWL_STYLE) & WS_CHILD); x = GetParent(x))
            for (HWND above = GetWindow(x, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
                if (lv::platform::GetWindowObject(above)->transparent) paints = false;
        for (HWND c = GetWindow(any, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (lv::platform::GetWindowObject(c)->transparent) paints = false;
        if (!paints) break;
        HDC hdc = GetDC(any);
        DrawContent(any, hdc);
        ReleaseDC(any, hdc);
        break;
    }
    case Op::SetText:
        if (any && !ClassIs(any, "ComboBox") && !ClassIs(any, "ListBox") && !ClassIs(any, "ScrollBar"))
            SetWindowText(any, ("Text " + std::to_string(s.b % 1000)).c_str());
        break;
    case Op::Check: {
        std::vector<HWND> boxes = Controls("Button");
        if (HWND b = Choose(boxes, s.a)) SendMessage(b, BM_SETCHECK, s.b % 2, 0);
        break;
    }
    case Op::Type: {
        std::vector<HWND> edits = Controls("Edit");
        HWND e = Choose(edits, s.a);
        if (!e) break;
        SetFocus(e);
        if (!IsWindow(e)) break;
        static const WPARAM keys[] = {VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_BACK};
        if (s.b % 3 == 0)
            SendMessage(e, WM_KEYDOWN, keys[s.c % 5], 0);
        else
            SendMessage(e, WM_CHAR, WPARAM('a' + s.c % 26), 0);
        break;
    }
    case Op::Scroll: {
        if (s.b % 3 == 0 && P().helpWindow) {
            static const WPARAM codes[] = {SB_PAGEDOWN, SB_LINEDOWN, SB_PAGEUP, SB_BOTTOM, SB_TOP};
            SendMessage(P().helpWindow, WM_VSCROLL, codes[s.c % 5], 0);
        } else if (s.b % 3 == 1) {
            if (HWND list = Choose(Controls("ListBox"), s.a)) SendMessage(list, LB_SETTOPINDEX, s.c % 8, 0);
        } else {
            if (HWND bar = Choose(Controls("ScrollBar"), s.a)) SetScrollPos(bar, SB_CTL, int(s.c % 11), TRUE);
        }
        break;
    }
    case Op::DropCombo:
        if (HWND combo = Choose(Controls("ComboBox"), s.a)) SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
        break;
    case Op::CloseCombo:
        if (HWND combo = Choose(Controls("ComboBox"), s.a)) SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
        break;
    case Op::Dialog: RunModal(s, false); break;
    case Op::MessageBox: RunModal(s, true); break;
    case Op::EndModal:
        SyncModals();
        if (!w.modal.empty()) EndDialog(w.modal.back(), IDCANCEL);
        break;
    case Op::Help: {
        HWND opener = any;
        if (s.b % 2 == 0 && !w.modal.empty()) opener = w.modal.back();
        if (opener)
            WinHelp(opener, s.c % 2 ? "LUMI.HLP" : "CONTROL.HLP", HELP_CONTEXT, s.c % 2 ? 18 : 9000);
        break;
    }
    case Op::CloseHelp:
        if (HWND help = P().helpWindow) {
            if (s.b % 2)
                SendMessage(help, WM_COMMAND, IDCANCEL, 0);
            else
                WinHelp(P().helpOpener, "LUMI.HLP", HELP_QUIT, 0);
        }
        break;
    case Op::Wait:
        // The next step comes later: a caret blinks in between.
        KillTimer(nullptr, w.timer);
        w.timer = SetTimer(nullptr, 0, 400 + s.b % 700, Tick);
        return;
    case Op::Count: break;
    }
    // Back to a step a millisecond.
    if (w.timer) {
        KillTimer(nullptr, w.timer);
        w.timer = SetTimer(nullptr, 0, 1, Tick);
    }
}

struct Outcome {
    bool failed = false;
    size_t step = 0;
    std::string why;
};

// Runs a sequence on a fresh platform; palette chooses the 8-bit screen.
Outcome RunSteps(const std::vector<Step>& steps, bool palette) {
    lvtest::PlatformOptions o;
    o.width = 400;
    o.height = 300;
    o.truecolor = !palette;
    o.stepRate = 0;
    o.timeLimitMs = 4000000;
    lvtest::StartPlatform(o);
    RegisterClasses();
    World world;
    world.steps = &steps;
    world.palette = palette;
    g_world = &world;
    world.timer = SetTimer(nullptr, 0, 1, Tick);
    MSG m;
    for (long guard = 0; !world.done && guard < 1000000; ++guard) {
        if (!GetMessage(&m, nullptr, 0, 0)) break;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (!world.failed) Verify();
    g_world = nullptr;
    lvtest::StopPlatform();
    return Outcome{world.failed, world.failedStep, world.why};
}

// The shortest sequence found that still fails: the steps after the failure
// cut off, then pieces of ever smaller size taken out while it still fails.
std::vector<Step> Shrink(std::vector<Step> steps, bool palette, Outcome* outcome) {
    steps.resize(std::min(steps.size(), outcome->step + 1));
    int runs = 0;
    for (size_t chunk = std::max<size_t>(steps.size() / 2, 1); chunk >= 1 && runs < 600;) {
        bool cut = false;
        for (size_t at = 0; at < steps.size() && runs < 600;) {
            std::vector<Step> fewer(steps.begin(), steps.begin() + long(at));
            fewer.insert(fewer.end(), steps.begin() + long(std::min(at + chunk, steps.size())), steps.end());
            ++runs;
            Outcome o = RunSteps(fewer, palette);
            if (o.failed) {
                fewer.resize(std::min(fewer.size(), o.step + 1));
                steps = fewer;
                *outcome = o;
                cut = true;
            } else {
                at += chunk;
            }
        }
        if (!cut) {
            if (chunk == 1) break;
            chunk /= 2;
        }
    }
    return steps;
}

long EnvNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::strtol(v, nullptr, 10) : fallback;
}

// Steps as Describe writes them, one a line, a step number before them or not.
std::vector<Step> ReadSteps(const std::string& path) {
    std::vector<Step> steps;
    std::istringstream in(lvtest::ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        if (!name.empty() && name.back() == '.') words >> name;
        for (size_t i = 0; i < size_t(Op::Count); ++i) {
            Step step{Op(i), 0, 0, 0, 0};
            if (name == kOpNames[i] && (words >> step.a >> step.b >> step.c >> step.d)) steps.push_back(step);
        }
    }
    return steps;
}

TEST(RepaintOracle, RandomWindowOperationsLeaveTheScreenAsAFreshRepaintWould) {
    if (const char* replay = std::getenv("LUMIVAR_ORACLE_REPLAY")) {
        // A sequence a failure printed, run again as it stands.
        const bool palette = EnvNumber("LUMIVAR_ORACLE_PALETTE", 0) != 0;
        const Outcome outcome = RunSteps(ReadSteps(replay), palette);
        EXPECT_FALSE(outcome.failed) << outcome.why << " after step " << outcome.step + 1;
        return;
    }
    const long seeds = EnvNumber("LUMIVAR_ORACLE_SEEDS", 40);
    const long first = EnvNumber("LUMIVAR_ORACLE_FIRST_SEED", 1);
    const int steps = int(EnvNumber("LUMIVAR_ORACLE_STEPS", 40));
    for (long seed = first; seed < first + seeds; ++seed) {
        // Odd seeds on the 256-colour screen, even ones in true colour.
        const bool palette = seed % 2 == 1;
        const std::vector<Step> sequence = MakeSteps(uint32_t(seed), steps);
        Outcome outcome = RunSteps(sequence, palette);
        if (!outcome.failed) continue;
        if (std::getenv("LUMIVAR_ORACLE_TRACE"))
            std::fprintf(stderr, "seed %ld fails after step %zu: %s\n", seed, outcome.step + 1, outcome.why.c_str());
        const std::vector<Step> shortest = Shrink(sequence, palette, &outcome);
        std::ostringstream report;
        report << "seed " << seed << (palette ? " (256 colours)" : " (true colour)") << ": " << outcome.why
               << "\nafter step " << outcome.step + 1 << " of the shortest failing sequence (" << shortest.size()
               << " steps):\n";
        for (size_t i = 0; i < shortest.size(); ++i) report << "  " << i + 1 << ". " << Describe(shortest[i]) << "\n";
        ADD_FAILURE() << report.str();
        return;
    }
}

}  // namespace
