// The caret: inverted pixels in its window that blink on the virtual clock,
// come off while the window paints and when the caret is hidden or destroyed,
// and stay visible on the palette screen.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi_fixture.h"

namespace {

// A pixel of the screen: a hardware index, or 0x00RRGGBB.
uint32_t Pixel(int x, int y) {
    const auto& s = lv::platform::P().display.screen;
    if (s.bytesPerPixel == 1) return s.Row(y)[x];
    uint32_t v;
    std::memcpy(&v, s.Row(y) + size_t(x) * 4, 4);
    return v;
}

bool g_checkInPaint = false;
uint32_t g_pixelInPaint = 0;

LRESULT WhiteProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT && g_checkInPaint) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        // What lies under the caret while the window paints.
        g_pixelInPaint = Pixel(12, 12);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class CaretTest : public gditest::GdiTest {
protected:
    void SetUp() override {}
    void StartOn(bool truecolor) {
        Start(100, 60, truecolor);
        WNDCLASS wc{};
        wc.lpfnWndProc = WhiteProc;
        wc.hInstance = lvtest::Instance();
        wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = "White";
        ASSERT_TRUE(RegisterClass(&wc));
        hwnd_ = CreateWindow("White", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr, nullptr, lvtest::Instance(),
                             nullptr);
        ASSERT_TRUE(hwnd_);
        g_checkInPaint = false;
        Pump();
    }
    static void Pump() {
        MSG m;
        for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessage(&m);
    }
    // Moves the virtual clock on and hands out what fell due.
    static void Advance(DWORD ms) {
        lv::platform::P().host->WaitUntil(GetTickCount() + ms);
        Pump();
    }
    HWND hwnd_ = nullptr;
};

TEST_F(CaretTest, BlinksOnTheVirtualClockAndGoesWhenHidden) {
    StartOn(true);
    EXPECT_EQ(GetCaretBlinkTime(), 530u);
    ASSERT_TRUE(CreateCaret(hwnd_, nullptr, 2, 10));
    SetCaretPos(10, 10);
    EXPECT_EQ(ScreenValue(10, 10), 0xFFFFFFu);  // a new caret is hidden
    ShowCaret(hwnd_);
    EXPECT_EQ(ScreenValue(10, 10), 0u);
    EXPECT_EQ(ScreenValue(11, 19), 0u);
    EXPECT_EQ(ScreenValue(12, 10), 0xFFFFFFu);
    EXPECT_EQ(ScreenValue(10, 20), 0xFFFFFFu);
    // Off after one blink time, on again after the next.
    Advance(540);
    EXPECT_EQ(ScreenValue(10, 10), 0xFFFFFFu);
    Advance(540);
    EXPECT_EQ(ScreenValue(10, 10), 0u);
    // Moving it takes it off its old place and shows it at the new one.
    SetCaretPos(30, 20);
    EXPECT_EQ(ScreenValue(10, 10), 0xFFFFFFu);
    EXPECT_EQ(ScreenValue(30, 20), 0u);
    POINT at;
    GetCaretPos(&at);
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(at.y, 20);
    // Hidden, it stays off however long it waits.
    HideCaret(hwnd_);
    EXPECT_EQ(ScreenValue(30, 20), 0xFFFFFFu);
    Advance(600);
    Advance(600);
    EXPECT_EQ(ScreenValue(30, 20), 0xFFFFFFu);
    ShowCaret(hwnd_);
    EXPECT_EQ(ScreenValue(30, 20), 0u);
    DestroyCaret();
    EXPECT_EQ(ScreenValue(30, 20), 0xFFFFFFu);
    Advance(600);
    EXPECT_EQ(ScreenValue(30, 20), 0xFFFFFFu);
}

TEST_F(CaretTest, BlinkTimeCanChange) {
    StartOn(true);
    SetCaretBlinkTime(100);
    EXPECT_EQ(GetCaretBlinkTime(), 100u);
    CreateCaret(hwnd_, nullptr, 1, 8);
    ShowCaret(hwnd_);
    EXPECT_EQ(ScreenValue(0, 0), 0u);
    Advance(110);
    EXPECT_EQ(ScreenValue(0, 0), 0xFFFFFFu);
    DestroyCaret();
}

TEST_F(CaretTest, ComesOffWhileItsWindowPaints) {
    StartOn(true);
    CreateCaret(hwnd_, nullptr, 4, 4);
    SetCaretPos(10, 10);
    ShowCaret(hwnd_);
    ASSERT_EQ(ScreenValue(12, 12), 0u);
    g_checkInPaint = true;
    InvalidateRect(hwnd_, nullptr, TRUE);
    UpdateWindow(hwnd_);
    EXPECT_EQ(g_pixelInPaint, 0xFFFFFFu);
    EXPECT_EQ(ScreenValue(12, 12), 0u);  // and back on after EndPaint
    // Destroying the window takes the caret with it; the calls after do nothing.
    DestroyWindow(hwnd_);
    ShowCaret(nullptr);
    SetCaretPos(1, 1);
    DestroyCaret();
}

TEST_F(CaretTest, ShownBeforeItsWindowIsOnTheScreenItComesOnWithTheFirstPaint) {
    // As a dialog's field gets the focus, and shows its caret, before the dialog shows.
    StartOn(true);
    HWND later = CreateWindow("White", "", WS_POPUP, 50, 0, 50, 60, nullptr, nullptr, lvtest::Instance(), nullptr);
    ASSERT_TRUE(later);
    CreateCaret(later, nullptr, 2, 10);
    SetCaretPos(10, 10);
    ShowCaret(later);
    EXPECT_EQ(ScreenValue(60, 10), 0xFFFFFFu);  // the window under it is another's
    // Shown and painted: the caret is on at once, before any blink.
    ShowWindow(later, SW_SHOW);
    Pump();
    EXPECT_EQ(ScreenValue(60, 10), 0u);
    EXPECT_EQ(ScreenValue(61, 19), 0u);
    // And it blinks from there: off after one blink time, on after the next.
    Advance(540);
    EXPECT_EQ(ScreenValue(60, 10), 0xFFFFFFu);
    Advance(540);
    EXPECT_EQ(ScreenValue(60, 10), 0u);
    // A caret hidden before the window shows stays off.
    HideCaret(later);
    ShowWindow(later, SW_HIDE);
    ShowWindow(later, SW_SHOW);
    Pump();
    EXPECT_EQ(ScreenValue(60, 10), 0xFFFFFFu);
    DestroyCaret();
}

TEST_F(CaretTest, InvertsTheIndexOnThePaletteScreen) {
    StartOn(false);
    const uint32_t white = ScreenValue(10, 10);
    CreateCaret(hwnd_, nullptr, 1, 5);
    SetCaretPos(10, 10);
    ShowCaret(hwnd_);
    // The inverted index is another colour, and inverting it again gives white back.
    EXPECT_EQ(ScreenValue(10, 10), white ^ 0xFFu);
    EXPECT_NE(Disp().hardware[ScreenValue(10, 10)], Disp().hardware[white]);
    HideCaret(hwnd_);
    EXPECT_EQ(ScreenValue(10, 10), white);
    DestroyCaret();
}

}  // namespace
