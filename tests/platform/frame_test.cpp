// The frame the platform draws: the caption's text in the active and inactive
// colours, the system-menu box and its hit-test code, and the system menu,
// whose Close sends SC_CLOSE once and which Escape or a click elsewhere
// closes without a command. The screen runs in true colour so that pixels read
// back as RGB.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gdi_fixture.h"
#include "host/offscreen/png_writer.h"

namespace {

std::vector<std::pair<HWND, WPARAM>> g_commands;  // the WM_SYSCOMMANDs each window received

LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SYSCOMMAND) {
        g_commands.push_back({hwnd, wParam});
        return 0;  // heard, not acted on: the window stays
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

uint32_t Rgb(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); }

constexpr DWORD kDialogStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

class FrameTest : public gditest::GdiTest {
protected:
    void SetUp() override {
        lvtest::PlatformOptions o;
        o.width = 320;
        o.height = 200;
        o.truecolor = true;
        o.stepRate = 1000;
        lvtest::StartPlatform(o);
        started_ = true;
        WNDCLASS wc{};
        wc.lpfnWndProc = FrameProc;
        wc.hInstance = lvtest::Instance();
        wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
        wc.lpszClassName = "FrameTest";
        ASSERT_TRUE(RegisterClass(&wc));
        g_commands.clear();
    }

    HWND Dialog(const char* caption, int x, int y, DWORD style = kDialogStyle) {
        HWND hwnd = CreateWindow("FrameTest", caption, style, SHORT(x), SHORT(y), 200, 100, nullptr, nullptr,
                                 lvtest::Instance(), nullptr);
        Pump();
        return hwnd;
    }
    static void Pump() {
        MSG m;
        for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    static void Mouse(lv::host::InputEvent::Type type, int x, int y, int clicks = 1) {
        lv::host::InputEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        e.clicks = uint8_t(clicks);
        lv::platform::TranslateHostEvent(e);
    }
    static void Click(int x, int y, int clicks = 1) {
        Mouse(lv::host::InputEvent::Type::ButtonDown, x, y, clicks);
        Mouse(lv::host::InputEvent::Type::ButtonUp, x, y, clicks);
    }
    static void Key(UINT vk, bool alt = false) {
        lv::host::InputEvent e;
        e.type = lv::host::InputEvent::Type::KeyDown;
        e.vk = uint16_t(vk);
        e.alt = alt;
        lv::platform::TranslateHostEvent(e);
        e.type = lv::host::InputEvent::Type::KeyUp;
        lv::platform::TranslateHostEvent(e);
    }
    // The caption bar of a window in screen pixels.
    static RECT CaptionBar(HWND hwnd) {
        RECT w, c;
        GetWindowRect(hwnd, &w);
        GetClientRect(hwnd, &c);
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        return RECT{origin.x, SHORT(origin.y - (GetSystemMetrics(SM_CYCAPTION) - 1)), SHORT(origin.x + c.right),
                    SHORT(origin.y - 1)};
    }
    // Pixels of a colour within a screen rectangle, and the leftmost and rightmost columns they occupy.
    static int CountColor(const RECT& r, uint32_t rgb, int* minX = nullptr, int* maxX = nullptr) {
        int n = 0, lo = 1 << 30, hi = -1;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if ((ScreenValue(x, y) & 0xFFFFFF) == rgb) {
                    ++n;
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
        if (minX) *minX = lo;
        if (maxX) *maxX = hi;
        return n;
    }
    int CloseCommands(HWND hwnd) const {
        int n = 0;
        for (auto& [h, w] : g_commands) n += h == hwnd && (w & 0xFFF0) == SC_CLOSE;
        return n;
    }
};

TEST_F(FrameTest, CaptionTextIsCentredInTheActiveAndInactiveColours) {
    HWND back = Dialog("Back", 10, 10);
    HWND front = Dialog("Front window", 110, 90);
    ASSERT_EQ(GetActiveWindow(), front);
    struct Case {
        HWND hwnd;
        int bar, text;
    } cases[] = {{front, COLOR_ACTIVECAPTION, COLOR_CAPTIONTEXT}, {back, COLOR_INACTIVECAPTION, COLOR_INACTIVECAPTIONTEXT}};
    for (const Case& c : cases) {
        RECT bar = CaptionBar(c.hwnd);
        RECT text = bar;
        text.left = SHORT(bar.left + (bar.bottom - bar.top) + 1);  // past the system-menu box
        int lo = 0, hi = 0;
        const int ink = CountColor(text, Rgb(GetSysColor(c.text)), &lo, &hi);
        const int paper = CountColor(text, Rgb(GetSysColor(c.bar)));
        EXPECT_GT(ink, 20) << "caption text of " << (c.hwnd == front ? "the active" : "the inactive") << " window";
        EXPECT_GT(paper, ink);
        if (c.hwnd == front) {
            // Centred in what the box leaves of the bar.
            const int centre = (text.left + text.right) / 2;
            EXPECT_LE(std::abs((lo + hi) / 2 - centre), 2) << lo << ".." << hi;
        }
    }
    // Activation swaps the colours: the back window's caption text turns to the active colour.
    SetActiveWindow(back);
    Pump();
    RECT bar = CaptionBar(back);
    bar.left = SHORT(bar.left + (bar.bottom - bar.top) + 1);
    EXPECT_GT(CountColor(bar, Rgb(GetSysColor(COLOR_CAPTIONTEXT))), 20);
    EXPECT_GT(CountColor(bar, Rgb(GetSysColor(COLOR_ACTIVECAPTION))), 100);
}

TEST_F(FrameTest, TheSystemMenuBoxHasItsOwnHitTestCode) {
    HWND withBox = Dialog("Box", 10, 10);
    HWND without = Dialog("No box", 10, 110, kDialogStyle & ~WS_SYSMENU);
    for (HWND hwnd : {withBox, without}) {
        RECT bar = CaptionBar(hwnd);
        const int y = (bar.top + bar.bottom) / 2;
        EXPECT_EQ(SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(bar.left + 5, y)), hwnd == withBox ? HTSYSMENU : HTCAPTION);
        EXPECT_EQ(SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(bar.left + 60, y)), HTCAPTION);
        EXPECT_EQ(SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(bar.left + 60, bar.bottom + 10)), HTCLIENT);
    }
    // The box is drawn: its grey face beside the caption's colour.
    RECT bar = CaptionBar(withBox);
    RECT box{bar.left, bar.top, SHORT(bar.left + (bar.bottom - bar.top)), bar.bottom};
    EXPECT_GT(CountColor(box, Rgb(GetSysColor(COLOR_BTNFACE))), 100);
    EXPECT_GT(CountColor(box, Rgb(GetSysColor(COLOR_BTNHIGHLIGHT))), 5);
}

// Every way the system menu is opened and used: Close is sent exactly once
// when chosen, and not at all when the menu is dismissed.
TEST_F(FrameTest, TheSystemMenuSendsCloseOnceOrNothing) {
    enum class Open { Click, AltSpace };
    enum class Use { ClickClose, DownEnter, LetterC, Escape, ClickElsewhere, DoubleClickBox };
    struct Case {
        const char* name;
        Open open;
        Use use;
        int closes;
    } cases[] = {
        {"click, click Close", Open::Click, Use::ClickClose, 1},
        {"Alt+Space, Down, Enter", Open::AltSpace, Use::DownEnter, 1},
        {"Alt+Space, C", Open::AltSpace, Use::LetterC, 1},
        {"click, Escape", Open::Click, Use::Escape, 0},
        {"Alt+Space, Escape", Open::AltSpace, Use::Escape, 0},
        {"click, click elsewhere", Open::Click, Use::ClickElsewhere, 0},
        {"double-click on the box", Open::Click, Use::DoubleClickBox, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_commands.clear();
        HWND hwnd = Dialog("Dialog", 40, 30);
        ASSERT_TRUE(hwnd);
        RECT bar = CaptionBar(hwnd);
        const int boxX = bar.left + 5, boxY = (bar.top + bar.bottom) / 2;
        if (c.open == Open::Click)
            Click(boxX, boxY);
        else
            Key(VK_SPACE, true);
        Pump();
        HWND menu = lv::platform::SystemMenuWindow();
        ASSERT_TRUE(menu);
        EXPECT_TRUE(IsWindowVisible(menu));
        EXPECT_EQ(GetActiveWindow(), hwnd) << "the owner stays active";
        RECT m;
        GetWindowRect(menu, &m);
        EXPECT_EQ(m.left, bar.left);
        EXPECT_EQ(m.top, bar.bottom);
        switch (c.use) {
        case Use::ClickClose:
            Mouse(lv::host::InputEvent::Type::MouseMove, m.left + 10, m.top + 6);
            Click(m.left + 10, m.top + 6);
            break;
        case Use::DownEnter:
            Key(VK_DOWN);
            Key(VK_RETURN);
            break;
        case Use::LetterC: {
            lv::host::InputEvent e;
            e.type = lv::host::InputEvent::Type::Char;
            e.ch = 'c';
            lv::platform::TranslateHostEvent(e);
            break;
        }
        case Use::Escape: Key(VK_ESCAPE); break;
        case Use::ClickElsewhere: Click(bar.left + 150, bar.bottom + 50); break;
        case Use::DoubleClickBox: Click(boxX, boxY, 2); break;
        }
        Pump();
        EXPECT_EQ(lv::platform::SystemMenuWindow(), nullptr);
        EXPECT_FALSE(IsWindow(menu));
        EXPECT_EQ(CloseCommands(hwnd), c.closes);
        EXPECT_EQ(GetCapture(), nullptr);
        DestroyWindow(hwnd);
        Pump();
    }
}

TEST_F(FrameTest, TheOpenMenuLooksLikeAPeriodMenu) {
    HWND hwnd = Dialog("Lumivar Setup", 40, 30);
    RECT bar = CaptionBar(hwnd);
    Click(bar.left + 5, (bar.top + bar.bottom) / 2);
    Pump();
    HWND menu = lv::platform::SystemMenuWindow();
    ASSERT_TRUE(menu);
    RECT m;
    GetWindowRect(menu, &m);
    // Before the pointer is on it the item is white with black text; under the pointer it is highlighted.
    RECT inside{SHORT(m.left + 1), SHORT(m.top + 1), SHORT(m.right - 1), SHORT(m.bottom - 1)};
    EXPECT_GT(CountColor(inside, Rgb(GetSysColor(COLOR_MENUTEXT))), 20);
    EXPECT_EQ(CountColor(inside, Rgb(GetSysColor(COLOR_HIGHLIGHT))), 0);
    EXPECT_EQ(ScreenValue(m.left, m.top) & 0xFFFFFF, 0u) << "a black frame";
    Mouse(lv::host::InputEvent::Type::MouseMove, m.left + 10, m.top + 6);
    Pump();
    EXPECT_GT(CountColor(inside, Rgb(GetSysColor(COLOR_HIGHLIGHT))), 100);
    EXPECT_GT(CountColor(inside, Rgb(GetSysColor(COLOR_HIGHLIGHTTEXT))), 20);
    // A picture to look at.
    // LUMIVAR_FRAME_PICTURE keeps it where it can be looked at after the run.
    const char* keep = std::getenv("LUMIVAR_FRAME_PICTURE");
    const std::string path = keep ? std::string(keep) : lvtest::MakeTempDir() + "/system_menu.png";
    std::string error;
    EXPECT_TRUE(lv::host::WritePng(lv::platform::CurrentFrame(false), path, &error)) << error;
    std::printf("system menu picture: %s\n", path.c_str());
    // Closing the menu puts back what it covered.
    Key(VK_ESCAPE);
    Pump();
    EXPECT_EQ(CountColor(inside, Rgb(GetSysColor(COLOR_HIGHLIGHT))), 0);
}

}  // namespace
