// Windows, the message queue and the cursor, as the API promises them.
#include <gtest/gtest.h>

#include <vector>

#include "support/lvtest.h"
#include "winapi.h"

namespace {

// Drives the windowing API through window creation, stale handles, activation, message order,
// painting, cursor calls and the tick count. RecordingProc logs every message it receives in
// g_seen, and the tests read that log after creating, showing or pumping a window. Each WindowTest
// case runs on its own platform, started before the class is registered and stopped afterwards.
// The wrap-around case starts its own platform because it needs a chosen starting tick.
struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Seen> g_seen;
// RecordingProc's answer to WM_CREATE. Zero lets creation go on and -1 refuses it, so a test must
// set it before MakePopup, which sends the message before returning.
LRESULT g_createResult = 0;

// Logs before handling, so messages sent from inside DefWindowProc land after the one that caused
// them.
LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back({hwnd, msg, wParam, lParam});
    if (msg == WM_CREATE) return g_createResult;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Searches everything since the last clear, whichever window received it.
bool SawMessage(UINT msg) {
    for (const Seen& s : g_seen)
        if (s.msg == msg) return true;
    return false;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        lvtest::StartPlatform({320, 200});
        instance = lvtest::Instance();
        WNDCLASS wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        // The erase test relies on this black brush to see its white pixel wiped.
        wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
        wc.lpszClassName = "Test.Window";
        ASSERT_TRUE(RegisterClass(&wc));
        // These globals outlive a test; a leftover -1 would refuse the next test's windows.
        g_seen.clear();
        g_createResult = 0;
    }
    void TearDown() override { lvtest::StopPlatform(); }

    // The class is looked up in another case than it was registered in, so each window made here
    // depends on case-blind matching. Without WS_VISIBLE the window starts hidden.
    HWND MakePopup(SHORT x, SHORT y, SHORT w, SHORT h) {
        return CreateWindow("test.window", nullptr, WS_POPUP, x, y, w, h, 0, 0, instance, nullptr);
    }

    HINSTANCE instance = nullptr;
};

TEST_F(WindowTest, CreateWindowSendsCreateBeforeItReturns) {
    HWND hwnd = MakePopup(0, 0, 320, 200);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.front().msg, WM_CREATE);
    EXPECT_EQ(g_seen.front().hwnd, hwnd);
    RECT r;
    GetWindowRect(hwnd, &r);
    // GetWindowRect gives edges, not sizes; right equals the width only because the window starts
    // at 0.
    EXPECT_EQ(r.right, 320);
    EXPECT_EQ(r.bottom, 200);
    // The class name matches without regard to case; a second registration is refused.
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "TEST.WINDOW";
    EXPECT_FALSE(RegisterClass(&wc));
}

TEST_F(WindowTest, CreateRefusedByTheWindowGivesNoWindow) {
    g_createResult = -1;
    EXPECT_EQ(MakePopup(0, 0, 10, 10), nullptr);
    // The window already existed when it refused WM_CREATE, so it is still torn down with
    // WM_DESTROY.
    EXPECT_TRUE(SawMessage(WM_DESTROY));
}

TEST_F(WindowTest, DefaultPlacementOfAPopupIsEmptyAtTheOrigin) {
    HWND hwnd = MakePopup(CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(r.bottom, 0);
}

TEST_F(WindowTest, InstanceRoundTripsThroughGetWindowWord) {
    HWND hwnd = MakePopup(0, 0, 10, 10);
    EXPECT_EQ((HINSTANCE)GetWindowWord(hwnd, GWW_HINSTANCE), instance);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 200);
}

TEST_F(WindowTest, StaleAndWrongTypedHandlesAreRefused) {
    HWND hwnd = MakePopup(0, 0, 10, 10);
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
    EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
    // A window reusing the slot does not answer to the old handle.
    HWND again = MakePopup(0, 0, 10, 10);
    EXPECT_NE(again, hwnd);
    EXPECT_FALSE(IsWindow(hwnd));
    // A brush is not a window, nor is a made-up value.
    EXPECT_FALSE(IsWindow((HWND)GetStockObject(BLACK_BRUSH)));
    EXPECT_FALSE(IsWindow((HWND)0x2345));
    EXPECT_FALSE(IsWindow(nullptr));
}

TEST_F(WindowTest, ShowingActivatesAndPaintsAfterQueuedMessages) {
    HWND hwnd = MakePopup(0, 0, 320, 200);
    // Drops the creation messages; what follows is sent by ShowWindow itself, before any peek.
    g_seen.clear();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    EXPECT_TRUE(SawMessage(WM_ACTIVATEAPP));
    EXPECT_TRUE(SawMessage(WM_ACTIVATE));
    EXPECT_EQ(GetActiveWindow(), hwnd);
    EXPECT_EQ(GetFocus(), hwnd);

    PostMessage(hwnd, WM_USER + 1, 7, 9);
    MSG msg;
    // Posted and input messages first: the user message and the mouse move of
    // the window appearing under the cursor, in the order they came.
    std::vector<UINT> order;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        order.push_back(msg.message);
        DispatchMessage(&msg);
        // WM_PAINT keeps coming while a window stays invalid, so this bound ends the loop instead
        // of letting it hang.
        if (order.size() > 10) break;
    }
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], WM_MOUSEMOVE);
    EXPECT_EQ(order[1], WM_USER + 1);
    EXPECT_EQ(order[2], WM_PAINT);
    // The paint erased the window with the class brush and validated it.
    EXPECT_TRUE(SawMessage(WM_ERASEBKGND));
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, InvalidateWithEraseClearsToTheClassBrush) {
    HWND hwnd = MakePopup(0, 0, 320, 200);
    ShowWindow(hwnd, SW_SHOW);
    // Uses up the first paint now, so that only the InvalidateRect below can account for the pixel
    // turning black.
    UpdateWindow(hwnd);
    HDC hdc = GetDC(hwnd);
    SetPixel(hdc, 5, 5, RGB(255, 255, 255));
    ASSERT_EQ(GetPixel(hdc, 5, 5), RGB(255, 255, 255));
    InvalidateRect(hwnd, nullptr, TRUE);
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    EXPECT_EQ(GetPixel(hdc, 5, 5), RGB(0, 0, 0));
    ReleaseDC(hwnd, hdc);
}

TEST_F(WindowTest, QuitComesAfterPostedMessagesWithItsCode) {
    HWND hwnd = MakePopup(0, 0, 10, 10);
    // Quit is requested first yet delivered second: WM_QUIT waits until the posted messages are
    // gone, and comes only once.
    PostQuitMessage(5);
    PostMessage(hwnd, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 5);
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, PeekWithoutRemoveLeavesTheMessage) {
    HWND hwnd = MakePopup(0, 0, 10, 10);
    PostMessage(hwnd, WM_USER, 1, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    // An empty queue here shows that the earlier look did not leave a second copy.
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, TranslateMessageMakesTheCharacterComeNext) {
    HWND hwnd = MakePopup(0, 0, 10, 10);
    // The low word is a repeat count of 1 and the high word carries the character, giving
    // 0x00610001. The WM_CHAR expected below is that 'a', not the key code 'A'.
    MSG key{hwnd, WM_KEYDOWN, 'A', 1 | ('a' << 16), 0, {}};
    // Already waiting when the key is translated, yet WM_CHAR must overtake it.
    PostMessage(hwnd, WM_USER, 0, 0);
    EXPECT_TRUE(TranslateMessage(&key));
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CHAR);
    EXPECT_EQ(msg.wParam, 'a');
    MSG release{hwnd, WM_KEYUP, 'A', 1, 0, {}};
    EXPECT_FALSE(TranslateMessage(&release));
}

TEST_F(WindowTest, CursorCounterAndShape) {
    // ShowCursor returns the new count, which starts at 0.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(ShowCursor(TRUE), 1);
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    HCURSOR wait = LoadCursor(0, IDC_WAIT);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(wait, nullptr);
    EXPECT_NE(arrow, wait);
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(SetCursor(nullptr), wait);
    POINT pt;
    GetCursorPos(&pt);
    // With no input yet, the cursor sits mid-screen: 320/2 and 200/2.
    EXPECT_EQ(pt.x, 160);
    EXPECT_EQ(pt.y, 100);
}

TEST_F(WindowTest, SetCursorMessageComesWithMouseInput) {
    HWND hwnd = MakePopup(0, 0, 320, 200);
    ShowWindow(hwnd, SW_SHOW);
    g_seen.clear();
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    ASSERT_GE(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].msg, WM_SETCURSOR);
    EXPECT_EQ(LOWORD(g_seen[0].lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(g_seen[0].lParam), WM_MOUSEMOVE);
    EXPECT_EQ(g_seen[1].msg, WM_MOUSEMOVE);
    // Client coordinates equal screen ones here, as the window has no frame and lies at the
    // origin.
    EXPECT_EQ(LOWORD(g_seen[1].lParam), 160);
    EXPECT_EQ(HIWORD(g_seen[1].lParam), 100);
}

TEST_F(WindowTest, TickCountMovesOnWhilePolled) {
    DWORD start = GetTickCount();
    DWORD now = start;
    // No messages are peeked, so reading the clock must itself move it; the loop count prevents a
    // hang.
    for (int i = 0; i < 100000 && now - start < 10; ++i) now = GetTickCount();
    EXPECT_GE(now - start, 10u);
}

TEST(WindowTicks, TickCountWrapsPastTwoToThe32) {
    // The clock starts 16 ms before the wrap. Twenty steps of 2 ms add 40, taking 0xFFFFFFF0 to
    // about 0x18.
    lvtest::StartPlatform({64, 64, false, 0xFFFFFFF0u});
    DWORD start = GetTickCount();
    EXPECT_GE(start, 0xFFFFFFF0u);
    MSG msg;
    for (int i = 0; i < 20; ++i) PeekMessage(&msg, 0, 0, 0, PM_REMOVE);  // 2 ms per idle step
    DWORD now = GetTickCount();
    EXPECT_LT(now, 0x100u);
    // Unsigned subtraction stays right across the wrap: 0x18 - 0xFFFFFFF0 is 40.
    EXPECT_GE(DWORD(now - start), 40u);
    lvtest::StopPlatform();
}

}  // namespace
