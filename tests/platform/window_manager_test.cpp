// The window manager as a conformance suite would test it: handles and far
// pointers in messages, the window tree's painting and clipping, hit-testing,
// z-order, activation and focus, capture, timers, double-clicks and
// re-entrant destruction. The screen runs in true colour so that pixels read
// back as the RGB colours the windows paint.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gdi_fixture.h"

namespace {

struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Seen> g_seen;
// What a window does on a message, for the re-entrancy cases.
enum class Misbehave { None, DestroyOnDestroy, DestroyOnActivate, DestroyOwnerOnCreate };
Misbehave g_misbehave = Misbehave::None;
LPVOID g_createParams = nullptr;
std::string g_textInCreate;

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back({hwnd, msg, wParam, lParam});
    switch (msg) {
    case WM_CREATE: {
        auto* cs = (LPCREATESTRUCT)lParam;
        g_createParams = cs ? cs->lpCreateParams : nullptr;
        g_textInCreate = (cs && cs->lpszName) ? cs->lpszName : "";
        break;
    }
    case WM_DESTROY:
        if (g_misbehave == Misbehave::DestroyOnDestroy) DestroyWindow(hwnd);
        break;
    case WM_ACTIVATE:
        if (g_misbehave == Misbehave::DestroyOnActivate && wParam != WA_INACTIVE) {
            g_misbehave = Misbehave::None;
            DestroyWindow(hwnd);
            return 0;
        }
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

int Count(HWND hwnd, UINT msg) {
    int n = 0;
    for (const Seen& s : g_seen) n += s.hwnd == hwnd && s.msg == msg;
    return n;
}

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00, kWhite = 0xFFFFFF;

class WindowManagerTest : public gditest::GdiTest {
protected:
    void SetUp() override {
        lvtest::PlatformOptions o;
        o.width = 200;
        o.height = 150;
        o.truecolor = true;
        o.stepRate = 1000;
        lvtest::StartPlatform(o);
        started_ = true;
        const char* names[] = {"Red", "Green", "Blue", "Yellow", "White"};
        const COLORREF colors[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255)};
        for (int i = 0; i < 5; ++i) {
            WNDCLASS wc{};
            wc.style = i == 4 ? CS_DBLCLKS : 0;
            wc.lpfnWndProc = Proc;
            wc.cbWndExtra = 6;
            wc.hInstance = lvtest::Instance();
            wc.hbrBackground = CreateSolidBrush(colors[i]);
            wc.lpszClassName = names[i];
            ASSERT_TRUE(RegisterClass(&wc));
        }
        g_seen.clear();
        g_misbehave = Misbehave::None;
    }

    HWND Popup(const char* cls, int x, int y, int w, int h, HWND owner = nullptr, DWORD style = 0) {
        return CreateWindow(cls, "popup", WS_POPUP | WS_VISIBLE | style, SHORT(x), SHORT(y), SHORT(w), SHORT(h), owner,
                            nullptr, lvtest::Instance(), nullptr);
    }
    HWND Child(const char* cls, HWND parent, int id, int x, int y, int w, int h, DWORD style = 0) {
        return CreateWindow(cls, "child", WS_CHILD | WS_VISIBLE | style, SHORT(x), SHORT(y), SHORT(w), SHORT(h), parent,
                            (HMENU)id, lvtest::Instance(), nullptr);
    }
    // Hands out and dispatches everything queued, paints included.
    static void Pump() {
        MSG m;
        for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    static void Input(lv::host::InputEvent::Type type, int x, int y, int clicks = 1) {
        lv::host::InputEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        e.clicks = uint8_t(clicks);
        lv::platform::TranslateHostEvent(e);
    }
    // A press and release; clicks is the host's count of quick presses in a row.
    static void Click(int x, int y, int clicks = 1) {
        Input(lv::host::InputEvent::Type::ButtonDown, x, y, clicks);
        Input(lv::host::InputEvent::Type::ButtonUp, x, y, clicks);
    }
};

TEST_F(WindowManagerTest, HandlesTravelInWordsAndStaleOnesAreRefused) {
    HWND hwnd = Popup("Red", 0, 0, 10, 10);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // A handle goes into a WPARAM and the low word of an LPARAM and comes back whole.
    WPARAM w = (WPARAM)brush;
    LPARAM l = MAKELPARAM(hwnd, 7);
    EXPECT_EQ((HBRUSH)w, brush);
    EXPECT_EQ((HWND)LOWORD(l), hwnd);
    EXPECT_EQ(HIWORD(l), 7);
    // One space for every kind: a brush's value is no window, and no two objects share a value.
    EXPECT_FALSE(IsWindow((HWND)(WORD)brush));
    EXPECT_NE(WORD(hwnd), WORD(brush));
    // A destroyed window's value is refused, and is not handed out again at once.
    ASSERT_TRUE(DestroyWindow(hwnd));
    EXPECT_FALSE(IsWindow(hwnd));
    HWND again = Popup("Red", 0, 0, 10, 10);
    EXPECT_NE(again, hwnd);
    EXPECT_FALSE(IsWindow(hwnd));
    DeleteObject(brush);
}

TEST_F(WindowManagerTest, PointersTravelInLParamForTheLengthOfTheSend) {
    int param = 42;
    HWND hwnd = CreateWindow("Red", "Caption text", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, lvtest::Instance(), &param);
    ASSERT_TRUE(hwnd);
    // WM_CREATE carried a CREATESTRUCT whose fields were readable inside the call.
    EXPECT_EQ(g_createParams, &param);
    EXPECT_EQ(g_textInCreate, "Caption text");

    char buf[8];
    EXPECT_EQ(SendMessage(hwnd, WM_GETTEXT, sizeof buf, (LPARAM)(LPSTR)buf), 7);
    EXPECT_STREQ(buf, "Caption");  // cut to the buffer, always terminated
    EXPECT_EQ(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0), 12);
    SetWindowText(hwnd, "New");
    char whole[32];
    EXPECT_EQ(GetWindowText(hwnd, whole, sizeof whole), 3);
    EXPECT_STREQ(whole, "New");

    // After the send that carried it, the token no longer reaches the buffer.
    LPARAM token = (LPARAM)(LPSTR)buf;
    SendMessage(hwnd, WM_GETTEXTLENGTH, 0, token);
    EXPECT_EQ((LPSTR)token, nullptr);
    EXPECT_EQ(SendMessage(hwnd, WM_GETTEXT, sizeof buf, token), 0);
    // A null pointer is the token 0.
    EXPECT_EQ(LONG((LPARAM)(LPSTR) nullptr), 0);
}

TEST_F(WindowManagerTest, WindowExtraBytesAreBoundedByTheClass) {
    HWND hwnd = Popup("Red", 0, 0, 10, 10);
    EXPECT_EQ(SetWindowWord(hwnd, 0, 0x1234), 0);
    EXPECT_EQ(GetWindowWord(hwnd, 0), 0x1234);
    EXPECT_EQ(SetWindowLong(hwnd, 2, 0x11223344), 0);
    EXPECT_EQ(GetWindowLong(hwnd, 2), 0x11223344);
    EXPECT_EQ(GetWindowWord(hwnd, 0), 0x1234);
    // Past the class's six bytes nothing is read or written.
    EXPECT_EQ(SetWindowLong(hwnd, 4, 1), 0);
    EXPECT_EQ(GetWindowLong(hwnd, 4), 0);
    EXPECT_EQ(GetWindowWord(hwnd, 5), 0);
    EXPECT_EQ(DWORD(GetWindowLong(hwnd, GWL_STYLE)) & WS_POPUP, DWORD(WS_POPUP));
    EXPECT_EQ((HINSTANCE)GetWindowWord(hwnd, GWW_HINSTANCE), lvtest::Instance());
}

TEST_F(WindowManagerTest, OverlappingSiblingsAndAnOwnedPopupPaintInOrderAndClip) {
    HWND parent = Popup("White", 10, 10, 100, 80);
    HWND top = Child("Red", parent, 1, 10, 10, 40, 40);      // first child: on top
    HWND below = Child("Green", parent, 2, 30, 30, 40, 40);  // overlaps the first
    HWND popup = Popup("Blue", 60, 60, 50, 40, parent);      // owned, above its owner
    Pump();
    // Parents paint before their children.
    std::vector<HWND> order;
    for (const Seen& s : g_seen)
        if (s.msg == WM_ERASEBKGND) order.push_back(s.hwnd);
    ASSERT_GE(order.size(), 4u);
    auto pos = [&](HWND h) { return std::find(order.begin(), order.end(), h) - order.begin(); };
    EXPECT_LT(pos(parent), pos(top));
    EXPECT_LT(pos(parent), pos(below));

    EXPECT_EQ(ScreenValue(15, 15), kWhite);   // parent's own client area
    EXPECT_EQ(ScreenValue(25, 25), kRed);     // the first child
    EXPECT_EQ(ScreenValue(45, 45), kRed);     // the overlap: the first child is on top
    EXPECT_EQ(ScreenValue(65, 45), kGreen);   // the second child alone
    EXPECT_EQ(ScreenValue(75, 75), kBlue);    // the owned popup over the parent's children
    EXPECT_EQ(ScreenValue(105, 95), kBlue);   // and beyond the owner

    // Drawing through the lower child's DC stays out of the child above and the popup.
    HDC hdc = GetDC(below);
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    HGDIOBJ old = SelectObject(hdc, yellow);
    Rectangle(hdc, -50, -50, 100, 100);
    SelectObject(hdc, old);
    ReleaseDC(below, hdc);
    DeleteObject(yellow);
    EXPECT_EQ(ScreenValue(45, 45), kRed);
    EXPECT_EQ(ScreenValue(65, 55), kYellow);
    EXPECT_EQ(ScreenValue(75, 75), kBlue);
    EXPECT_EQ(ScreenValue(15, 15), kWhite);  // nor outside the child
    (void)popup;
}

TEST_F(WindowManagerTest, InvalidatingAParentRepaintsTheChildrenItDrawsOver) {
    HWND parent = Popup("White", 0, 0, 100, 100);
    HWND child = Child("Red", parent, 1, 20, 20, 30, 30);
    Pump();
    g_seen.clear();
    InvalidateRect(parent, nullptr, TRUE);
    Pump();
    EXPECT_EQ(Count(parent, WM_PAINT), 1);
    EXPECT_EQ(Count(child, WM_PAINT), 1);
    EXPECT_EQ(ScreenValue(30, 30), kRed);
    EXPECT_EQ(ScreenValue(10, 10), kWhite);

    // A parent that clips its children leaves them alone.
    HWND clipping = Popup("White", 100, 0, 100, 100, nullptr, WS_CLIPCHILDREN);
    HWND inner = Child("Red", clipping, 1, 20, 20, 30, 30);
    Pump();
    g_seen.clear();
    InvalidateRect(clipping, nullptr, TRUE);
    Pump();
    EXPECT_EQ(Count(clipping, WM_PAINT), 1);
    EXPECT_EQ(Count(inner, WM_PAINT), 0);
    EXPECT_EQ(ScreenValue(130, 30), kRed);

    // Part of a window: GetUpdateRect reports it in client coordinates, ValidateRect takes it back.
    RECT part{5, 6, 15, 16};
    InvalidateRect(parent, &part, FALSE);
    RECT got;
    EXPECT_TRUE(GetUpdateRect(parent, &got, FALSE));
    EXPECT_EQ(got.left, 5);
    EXPECT_EQ(got.bottom, 16);
    ValidateRect(parent, nullptr);
    EXPECT_FALSE(GetUpdateRect(parent, &got, FALSE));
}

TEST_F(WindowManagerTest, ClicksGoToTheDeepestEnabledWindow) {
    HWND parent = Popup("White", 0, 0, 100, 100);
    HWND child = Child("Red", parent, 1, 10, 10, 50, 50);
    HWND grandchild = Child("Green", child, 2, 5, 5, 10, 10);
    HWND disabled = Child("Blue", parent, 3, 70, 70, 20, 20, WS_DISABLED);
    Pump();
    struct Case {
        int x, y;
        HWND expected;
        int cx, cy;  // the click in the receiver's client coordinates
    } cases[] = {
        {30, 30, child, 20, 20},
        {17, 17, grandchild, 2, 2},
        {5, 5, parent, 5, 5},
        {75, 75, parent, 75, 75},  // a disabled child's click goes to its parent
    };
    for (const Case& c : cases) {
        g_seen.clear();
        Click(c.x, c.y);
        Pump();
        bool found = false;
        for (const Seen& s : g_seen)
            if (s.msg == WM_LBUTTONDOWN) {
                EXPECT_EQ(s.hwnd, c.expected) << c.x << "," << c.y;
                EXPECT_EQ(SHORT(LOWORD(s.lParam)), c.cx);
                EXPECT_EQ(SHORT(HIWORD(s.lParam)), c.cy);
                found = true;
            }
        EXPECT_TRUE(found) << c.x << "," << c.y;
    }
    // A disabled top-level window (under a modal dialog) gets no clicks at all.
    EnableWindow(parent, FALSE);
    g_seen.clear();
    Click(30, 30);
    Pump();
    for (const Seen& s : g_seen) EXPECT_NE(s.msg, WM_LBUTTONDOWN);
    (void)disabled;
}

TEST_F(WindowManagerTest, OwnedPopupsStayAboveTheirOwnerAndActivationOrder) {
    HWND owner = Popup("White", 0, 0, 100, 100);
    HWND owned = Popup("Red", 20, 20, 40, 40, owner);
    HWND other = Popup("Green", 50, 50, 100, 80);
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(GetWindow(other, GW_HWNDFIRST), other);
    g_seen.clear();
    // Activating the owner brings its popup up with it, above it.
    SetActiveWindow(owner);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetWindow(owner, GW_HWNDFIRST), owned);
    EXPECT_EQ(GetWindow(owned, GW_HWNDNEXT), owner);
    EXPECT_EQ(GetWindow(owner, GW_HWNDNEXT), other);
    // The window losing the activation hears first; each names the other.
    std::vector<std::pair<HWND, UINT>> seq;
    for (const Seen& s : g_seen)
        if (s.msg == WM_ACTIVATE || s.msg == WM_NCACTIVATE) seq.push_back({s.hwnd, s.msg});
    std::vector<std::pair<HWND, UINT>> want{
        {other, WM_NCACTIVATE}, {other, WM_ACTIVATE}, {owner, WM_NCACTIVATE}, {owner, WM_ACTIVATE}};
    EXPECT_EQ(seq, want);
    for (const Seen& s : g_seen)
        if (s.msg == WM_ACTIVATE) {
            EXPECT_EQ((HWND)LOWORD(s.lParam), s.hwnd == owner ? other : owner);
        }
    // A click on the other window activates it.
    Click(140, 120);
    Pump();
    EXPECT_EQ(GetActiveWindow(), other);
}

TEST_F(WindowManagerTest, FocusMessagesNameTheOtherWindowAndFocusComesBack) {
    HWND dialog = Popup("White", 0, 0, 100, 100);
    HWND first = Child("Red", dialog, 1, 0, 0, 10, 10);
    HWND second = Child("Green", dialog, 2, 20, 0, 10, 10);
    SetFocus(first);
    g_seen.clear();
    EXPECT_EQ(SetFocus(second), first);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].hwnd, first);
    EXPECT_EQ(g_seen[0].msg, WM_KILLFOCUS);
    EXPECT_EQ((HWND)g_seen[0].wParam, second);
    EXPECT_EQ(g_seen[1].hwnd, second);
    EXPECT_EQ(g_seen[1].msg, WM_SETFOCUS);
    EXPECT_EQ((HWND)g_seen[1].wParam, first);

    // Another window takes the activation and the focus; the dialog gets its own focus back.
    HWND other = Popup("Blue", 120, 0, 50, 50);
    EXPECT_EQ(GetFocus(), other);
    SetActiveWindow(dialog);
    EXPECT_EQ(GetFocus(), second);

    // Hidden parents hide their children; a disabled window takes no focus.
    ShowWindow(dialog, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(second));
    EXPECT_NE(GetFocus(), second);
    EnableWindow(first, FALSE);
    EXPECT_FALSE(SetFocus(first));
}

TEST_F(WindowManagerTest, CaptureTakesTheMouseOutsideTheWindow) {
    HWND parent = Popup("White", 0, 0, 150, 100);
    HWND child = Child("Red", parent, 1, 10, 10, 20, 20);
    Pump();
    EXPECT_EQ(SetCapture(child), nullptr);
    EXPECT_EQ(GetCapture(), child);
    g_seen.clear();
    Input(lv::host::InputEvent::Type::MouseMove, 100, 5);
    Pump();
    ASSERT_EQ(Count(child, WM_MOUSEMOVE), 1);
    for (const Seen& s : g_seen)
        if (s.msg == WM_MOUSEMOVE) {
            EXPECT_EQ(SHORT(LOWORD(s.lParam)), 90);
            EXPECT_EQ(SHORT(HIWORD(s.lParam)), -5);
        }
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    g_seen.clear();
    Input(lv::host::InputEvent::Type::MouseMove, 101, 5);
    Pump();
    EXPECT_EQ(Count(child, WM_MOUSEMOVE), 0);
    EXPECT_EQ(Count(parent, WM_MOUSEMOVE), 1);
}

TEST_F(WindowManagerTest, TimersTickUntilKilled) {
    HWND hwnd = Popup("Red", 0, 0, 10, 10);
    Pump();
    ASSERT_TRUE(SetTimer(hwnd, 7, 50, nullptr));
    const DWORD start = GetTickCount();
    int ticks = 0;
    MSG m;
    while (GetTickCount() - start < 275) {
        if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_TIMER) {
                EXPECT_EQ(m.hwnd, hwnd);
                EXPECT_EQ(m.wParam, 7);
                ++ticks;
            }
            DispatchMessage(&m);
        }
    }
    EXPECT_GE(ticks, 4);
    EXPECT_LE(ticks, 6);
    EXPECT_TRUE(KillTimer(hwnd, 7));
    EXPECT_FALSE(KillTimer(hwnd, 7));
    const DWORD after = GetTickCount();
    while (GetTickCount() - after < 200)
        if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            EXPECT_NE(m.message, WM_TIMER);
        }
}

TEST_F(WindowManagerTest, OnlyTheMainLoopsIdlePeekMovesTime) {
    Popup("Red", 0, 0, 10, 10);
    Pump();
    MSG m;
    DWORD t0 = GetTickCount();
    for (int i = 0; i < 200; ++i) PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE);
    for (int i = 0; i < 200; ++i) PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_LT(GetTickCount() - t0, 5u);
    for (int i = 0; i < 200; ++i) PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
    EXPECT_GE(GetTickCount() - t0, 200u);  // one step of 1 ms each
}

TEST_F(WindowManagerTest, DoubleClicksOnlyForClassesThatAskAndOnlyOnTheSameWindow) {
    HWND plain = Popup("Red", 0, 0, 50, 50);
    HWND dbl = Popup("White", 60, 0, 50, 50);
    Pump();
    auto downs = [](HWND h) {
        std::vector<UINT> out;
        for (const Seen& s : g_seen)
            if (s.hwnd == h && (s.msg == WM_LBUTTONDOWN || s.msg == WM_LBUTTONDBLCLK)) out.push_back(s.msg);
        return out;
    };
    g_seen.clear();
    Click(10, 10, 1);
    Click(10, 10, 2);
    Pump();
    EXPECT_EQ(downs(plain), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
    g_seen.clear();
    Click(70, 10, 1);
    Click(71, 11, 2);
    Click(71, 11, 3);  // a third press starts over
    Click(71, 11, 4);
    Pump();
    EXPECT_EQ(downs(dbl), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
    g_seen.clear();
    Click(10, 10, 1);
    Click(70, 10, 2);  // the pair's first press was on another window
    Pump();
    EXPECT_EQ(downs(dbl), (std::vector<UINT>{WM_LBUTTONDOWN}));
}

TEST_F(WindowManagerTest, DestroyFromInsideWmDestroyHappensOnce) {
    HWND parent = Popup("White", 0, 0, 50, 50);
    HWND child = Child("Red", parent, 1, 0, 0, 10, 10);
    g_misbehave = Misbehave::DestroyOnDestroy;
    EXPECT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(Count(parent, WM_DESTROY), 1);
    EXPECT_EQ(Count(child, WM_DESTROY), 1);
    EXPECT_EQ(Count(parent, WM_NCDESTROY), 1);
    EXPECT_FALSE(DestroyWindow(parent));
}

TEST_F(WindowManagerTest, AWindowDestroyingItselfOnActivationIsNotUsedAfter) {
    HWND below = Popup("White", 0, 0, 50, 50);
    g_misbehave = Misbehave::DestroyOnActivate;
    HWND hwnd = CreateWindow("Red", nullptr, WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, lvtest::Instance(), nullptr);
    ASSERT_TRUE(hwnd);
    ShowWindow(hwnd, SW_SHOW);
    EXPECT_FALSE(IsWindow(hwnd));
    Pump();
    EXPECT_TRUE(IsWindow(below));
    EXPECT_EQ(Count(hwnd, WM_DESTROY), 1);
}

TEST_F(WindowManagerTest, DraggingTheCaptionMovesTheDialogAndItsFrameIsDrawn) {
    HWND dialog = CreateWindow("White", "Dialog", WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME, 20, 20, 100, 80,
                               nullptr, nullptr, lvtest::Instance(), nullptr);
    Pump();
    RECT w, c;
    GetWindowRect(dialog, &w);
    GetClientRect(dialog, &c);
    EXPECT_EQ(c.right, 100 - 2 * 4);
    EXPECT_EQ(c.bottom, 80 - 2 * 4 - 19);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    EXPECT_EQ(origin.x, 24);
    EXPECT_EQ(origin.y, 20 + 4 + 19);
    EXPECT_EQ(ScreenValue(20, 20), 0u);          // the frame's outer line
    EXPECT_EQ(ScreenValue(30, 30), 0x000080u);   // the active caption, left of its centred text
    EXPECT_EQ(ScreenValue(60, 60), kWhite);      // the client area
    // Press on the caption, move, let go.
    Input(lv::host::InputEvent::Type::ButtonDown, 60, 30);
    Input(lv::host::InputEvent::Type::MouseMove, 90, 50);
    Input(lv::host::InputEvent::Type::ButtonUp, 90, 50);
    Pump();
    GetWindowRect(dialog, &w);
    EXPECT_EQ(w.left, 50);
    EXPECT_EQ(w.top, 40);
    EXPECT_EQ(ScreenValue(60, 50), 0x000080u);
    EXPECT_EQ(ScreenValue(100, 100), kWhite);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowManagerTest, SystemClassesAreRegisteredAtStartUp) {
    static int registered = 0;
    lv::platform::AddSystemClassRegistrar([] {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "TESTCONTROL";
        if (lv::platform::RegisterSystemClass(&wc)) ++registered;
    });
    lvtest::StopPlatform();
    lvtest::StartPlatform({});
    EXPECT_EQ(registered, 1);
    HWND parent = CreateWindow("TestControl", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(IsWindow(parent));
}

}  // namespace
