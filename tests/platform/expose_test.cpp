// What a window change uncovers, and where drawing may land: every drawing
// call stays inside its window's visible region (not its bounding box); the
// queue alone orders painting, a parent's erase before its children's paint;
// update regions travel with their window; lowering, hiding and moving
// uncover what lies beneath, the desktop included; saved pixels never bring
// back what changed under them. The screen runs in true colour so that pixels
// read back as the RGB colours the windows paint.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gdi_fixture.h"

namespace {

struct Seen {
    HWND hwnd;
    UINT msg;
};
std::vector<Seen> g_log;
COLORREF g_paintColor = RGB(0, 255, 0);  // what the "State" class paints

LRESULT LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT || msg == WM_ERASEBKGND || msg == WM_NCPAINT) g_log.push_back({hwnd, msg});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Paints its client area in g_paintColor: its look is state the test changes.
LRESULT StateProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        g_log.push_back({hwnd, msg});
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT c;
        GetClientRect(hwnd, &c);
        HBRUSH brush = CreateSolidBrush(g_paintColor);
        FillRect(hdc, &c, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0x000000;

class ExposeTest : public gditest::GdiTest {
protected:
    void SetUp() override {
        lvtest::PlatformOptions o;
        o.width = 200;
        o.height = 150;
        o.truecolor = true;
        o.stepRate = 1000;
        lvtest::StartPlatform(o);
        started_ = true;
        const char* names[] = {"Red", "Green", "Blue", "White"};
        const COLORREF colors[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
        for (int i = 0; i < 4; ++i) {
            WNDCLASS wc{};
            wc.lpfnWndProc = LoggingProc;
            wc.hInstance = lvtest::Instance();
            wc.hbrBackground = CreateSolidBrush(colors[i]);
            wc.lpszClassName = names[i];
            ASSERT_TRUE(RegisterClass(&wc));
        }
        WNDCLASS wc{};
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = LoggingProc;
        wc.hInstance = lvtest::Instance();
        wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 255));
        wc.lpszClassName = "Saving";
        ASSERT_TRUE(RegisterClass(&wc));
        wc.style = 0;
        wc.lpfnWndProc = StateProc;
        wc.lpszClassName = "State";
        ASSERT_TRUE(RegisterClass(&wc));
        g_log.clear();
        g_paintColor = RGB(0, 255, 0);
    }

    static HWND Popup(const char* cls, int x, int y, int w, int h, DWORD style = 0, HWND owner = nullptr) {
        return CreateWindow(cls, "popup", WS_POPUP | WS_VISIBLE | style, SHORT(x), SHORT(y), SHORT(w), SHORT(h), owner,
                            nullptr, lvtest::Instance(), nullptr);
    }
    static HWND Child(const char* cls, HWND parent, int x, int y, int w, int h, DWORD style = 0) {
        return CreateWindow(cls, "child", WS_CHILD | WS_VISIBLE | style, SHORT(x), SHORT(y), SHORT(w), SHORT(h), parent,
                            (HMENU)1, lvtest::Instance(), nullptr);
    }
    static void Pump() {
        MSG m;
        for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    static std::vector<uint32_t> Screen() {
        std::vector<uint32_t> out;
        const auto& s = Disp().screen;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) out.push_back(ScreenValue(x, y));
        return out;
    }
    // The position in the log of a window's first message of a kind after from; -1 if none.
    static long Position(HWND hwnd, UINT msg, size_t from = 0) {
        for (size_t i = from; i < g_log.size(); ++i)
            if (g_log[i].hwnd == hwnd && g_log[i].msg == msg) return long(i);
        return -1;
    }
};

// A window whose visible region is no rectangle: a captioned window with a
// child it clips, cut through the middle by a window above it and at a
// corner by another. Each drawing call, given the whole window to draw on,
// changes pixels inside the visible region only, and changes some.
TEST_F(ExposeTest, EveryDrawingCallStaysInsideTheVisibleRegion) {
    HWND w = Popup("White", 10, 10, 180, 130, WS_CAPTION | WS_BORDER | WS_CLIPCHILDREN);
    HWND child = Child("Red", w, 110, 60, 40, 30);
    HWND strip = Popup("Blue", 80, 0, 30, 150);
    HWND corner = Popup("Green", 0, 100, 40, 50);
    Pump();
    const lv::platform::Rect client = lv::platform::ClientScreenRect(w);
    const lv::platform::Rect whole = lv::platform::WindowScreenRect(w);
    const lv::platform::Rect covers[] = {lv::platform::WindowScreenRect(strip), lv::platform::WindowScreenRect(corner)};
    const lv::platform::Rect childRect = lv::platform::WindowScreenRect(child);
    auto inside = [&](const lv::platform::Rect& r, int x, int y) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    // What the window may draw on, worked out apart from the window manager.
    auto allowed = [&](int x, int y, bool frame) {
        if (!inside(frame ? whole : client, x, y)) return false;
        for (const auto& c : covers)
            if (inside(c, x, y)) return false;
        return frame || !inside(childRect, x, y);
    };

    HICON icon = LoadIcon(nullptr, IDI_HAND);
    struct DibInfo {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = 32;
    info.h.biHeight = 32;
    info.h.biPlanes = 1;
    info.h.biBitCount = 1;
    info.colors[0] = RGBQUAD{0, 0, 255, 0};
    info.colors[1] = RGBQUAD{255, 0, 255, 0};
    std::vector<uint8_t> bits(32 * 4, 0x5A);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 150);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    RECT all{0, 0, 200, 150};
    FillRect(memory, &all, (HBRUSH)GetStockObject(GRAY_BRUSH));
    const std::string wide(60, 'W');

    struct Case {
        const char* name;
        bool frame;  // draws on the whole window (its frame too)
        std::function<void(HDC)> draw;
    };
    const RECT across{-20, -20, 220, 170};
    const RECT band{-20, 20, 220, 90};
    const Case cases[] = {
        {"FillRect", false, [&](HDC dc) { FillRect(dc, &across, (HBRUSH)GetStockObject(BLACK_BRUSH)); }},
        {"FrameRect", false, [&](HDC dc) { FrameRect(dc, &band, (HBRUSH)GetStockObject(BLACK_BRUSH)); }},
        {"Rectangle", false,
         [&](HDC dc) {
             SelectObject(dc, GetStockObject(GRAY_BRUSH));
             Rectangle(dc, -5, 10, 200, 100);
         }},
        {"DrawFocusRect", false, [&](HDC dc) { DrawFocusRect(dc, &band); }},
        {"DrawEdge", false, [&](HDC dc) {
             RECT r = band;
             DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
         }},
        {"TextOut glyphs", false,
         [&](HDC dc) {
             SetBkMode(dc, TRANSPARENT);
             TextOut(dc, -10, 40, wide.c_str(), int(wide.size()));
         }},
        {"TextOut opaque background", false,
         [&](HDC dc) {
             SetBkMode(dc, OPAQUE);
             SetBkColor(dc, RGB(255, 255, 0));
             TextOut(dc, -10, 40, wide.c_str(), int(wide.size()));
         }},
        {"ExtTextOut opaque rectangle", false,
         [&](HDC dc) { ExtTextOut(dc, 0, 40, ETO_OPAQUE, &band, "x", 1, nullptr); }},
        {"DrawText opaque", false,
         [&](HDC dc) {
             SetBkMode(dc, OPAQUE);
             RECT r = band;
             DrawText(dc, wide.c_str(), -1, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
         }},
        {"SetPixel", false,
         [&](HDC dc) {
             for (int x = -10; x < 200; ++x) SetPixel(dc, x, 50, RGB(255, 0, 255));
         }},
        {"BitBlt copy", false, [&](HDC dc) { BitBlt(dc, -20, -20, 240, 190, memory, 0, 0, SRCCOPY); }},
        {"BitBlt invert", false, [&](HDC dc) { BitBlt(dc, -20, -20, 240, 190, nullptr, 0, 0, DSTINVERT); }},
        {"SetDIBitsToDevice", false,
         [&](HDC dc) {
             for (int x = -16; x < 200; x += 32)
                 SetDIBitsToDevice(dc, x, 30, 32, 32, 0, 0, 0, 32, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                                   DIB_RGB_COLORS);
         }},
        {"DrawIcon", false,
         [&](HDC dc) {
             for (int x = -16; x < 200; x += 24) DrawIcon(dc, x, 20, icon);
         }},
        {"caption text", true,
         [&](HDC dc) {
             SetBkMode(dc, OPAQUE);
             TextOut(dc, -10, 2, wide.c_str(), int(wide.size()));
         }},
    };
    for (const Case& c : cases) {
        Pump();
        const std::vector<uint32_t> before = Screen();
        HDC dc = c.frame ? GetWindowDC(w) : GetDC(w);
        c.draw(dc);
        ReleaseDC(w, dc);
        const std::vector<uint32_t> after = Screen();
        int changed = 0, outside = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                if (before[size_t(y * 200 + x)] == after[size_t(y * 200 + x)]) continue;
                ++changed;
                if (!allowed(x, y, c.frame)) ++outside;
            }
        EXPECT_GT(changed, 0) << c.name;
        EXPECT_EQ(outside, 0) << c.name << " drew outside the visible region";
        InvalidateRect(w, nullptr, TRUE);
    }

    // The frame as the activation draws it, and the caption in it.
    Pump();
    std::vector<uint32_t> before = Screen();
    SendMessage(w, WM_NCACTIVATE, TRUE, 0);
    std::vector<uint32_t> after = Screen();
    int changed = 0, outside = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            if (before[size_t(y * 200 + x)] != after[size_t(y * 200 + x)]) {
                ++changed;
                outside += !allowed(x, y, true) || inside(client, x, y);
            }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(outside, 0) << "the frame drew outside its visible part";

    // A paint draws only on what was invalid, of what is visible.
    RECT part{0, 0, 200, 30};
    InvalidateRect(w, &part, FALSE);
    before = Screen();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    FillRect(dc, &across, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EndPaint(w, &ps);
    after = Screen();
    changed = outside = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            if (before[size_t(y * 200 + x)] != after[size_t(y * 200 + x)]) {
                ++changed;
                outside += !allowed(x, y, false) || y >= client.top + 30;
            }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(outside, 0) << "the paint drew outside its update region";

    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

TEST_F(ExposeTest, AParentErasesBeforeItsChildPaints) {
    HWND parent = Popup("White", 0, 0, 120, 100);
    HWND child = Child("Red", parent, 20, 20, 40, 40);
    Pump();

    // Invalidated child first, parent after: the queue still erases the parent first.
    g_log.clear();
    InvalidateRect(child, nullptr, TRUE);
    InvalidateRect(parent, nullptr, TRUE);
    Pump();
    EXPECT_GE(Position(parent, WM_ERASEBKGND), 0);
    EXPECT_LT(Position(parent, WM_ERASEBKGND), Position(child, WM_PAINT));
    EXPECT_EQ(ScreenValue(30, 30), kRed);

    // UpdateWindow on the child while its parent has an erase pending: the parent goes first.
    g_log.clear();
    InvalidateRect(parent, nullptr, TRUE);
    UpdateWindow(child);
    EXPECT_GE(Position(parent, WM_ERASEBKGND), 0);
    EXPECT_LT(Position(parent, WM_ERASEBKGND), Position(child, WM_PAINT));
    EXPECT_EQ(ScreenValue(30, 30), kRed);
    EXPECT_EQ(ScreenValue(5, 5), kWhite);

    // A control that must look different is painted by the queue, after its
    // parent's pending erase: a check box checked while the parent waits to erase.
    HWND box = CreateWindow("BUTTON", "&Check", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 20, 70, 80, 16, parent, (HMENU)2,
                            lvtest::Instance(), nullptr);
    Pump();
    InvalidateRect(parent, nullptr, TRUE);
    SendMessage(box, BM_SETCHECK, 1, 0);
    SetFocus(box);
    Pump();
    EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), 1);
    // The X in the square survived the erase: its centre is black on white.
    EXPECT_EQ(ScreenValue(20 + 6, 70 + 7), kBlack);
}

TEST_F(ExposeTest, DrawingTheFrameOnActivationLeavesItsPendingPaint) {
    HWND a = Popup("White", 0, 0, 100, 80, WS_CAPTION);
    HWND b = Popup("Green", 120, 0, 60, 60);
    Pump();
    // The caption's text changed: the frame waits to be drawn; the activation draws it at once.
    SetWindowText(a, "New");
    g_log.clear();
    SetActiveWindow(b);
    SetActiveWindow(a);
    // The queue still paints it.
    Pump();
    EXPECT_GE(Position(a, WM_NCPAINT), 0);
}

TEST_F(ExposeTest, UpdateRegionsTravelWithTheirWindow) {
    HWND parent = Popup("White", 0, 0, 100, 100);
    HWND child = Child("Red", parent, 10, 10, 40, 40);
    Pump();
    RECT part{5, 6, 15, 16};
    InvalidateRect(child, &part, TRUE);
    // Moved without a redraw, the child's update region is where it was in the child.
    SetWindowPos(parent, nullptr, 60, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    RECT got;
    ASSERT_TRUE(GetUpdateRect(child, &got, FALSE));
    EXPECT_EQ(got.left, 5);
    EXPECT_EQ(got.top, 6);
    EXPECT_EQ(got.right, 15);
    EXPECT_EQ(got.bottom, 16);
    // And it paints there, at the child's new place.
    g_log.clear();
    Pump();
    EXPECT_GE(Position(child, WM_PAINT), 0);
    EXPECT_EQ(ScreenValue(60 + 10 + 7, 40 + 10 + 8), kRed);
}

TEST_F(ExposeTest, LoweringHidingAndMovingUncoverWhatLiesBeneath) {
    HWND under = Popup("Red", 10, 10, 100, 80);
    HWND over = Popup("Blue", 50, 40, 100, 80);
    Pump();
    EXPECT_EQ(ScreenValue(70, 60), kBlue);
    // Lowered, it shows the window that was under it where they overlap.
    SetWindowPos(over, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Pump();
    EXPECT_EQ(ScreenValue(70, 60), kRed);
    EXPECT_EQ(ScreenValue(130, 100), kBlue);
    // Hidden, it gives back the desktop (black here).
    ShowWindow(over, SW_HIDE);
    Pump();
    EXPECT_EQ(ScreenValue(130, 100), kBlack);
    EXPECT_EQ(ScreenValue(70, 60), kRed);
    // Moved, it leaves the desktop where it was.
    SetWindowPos(under, nullptr, 100, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    EXPECT_EQ(ScreenValue(20, 20), kBlack);
    EXPECT_EQ(ScreenValue(150, 100), kRed);
    // A child moved within its parent uncovers the parent.
    HWND parent = Popup("White", 0, 0, 90, 60);
    HWND child = Child("Green", parent, 5, 5, 20, 20);
    Pump();
    EXPECT_EQ(ScreenValue(10, 10), kGreen);
    SetWindowPos(child, nullptr, 50, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    EXPECT_EQ(ScreenValue(10, 10), kWhite);
    EXPECT_EQ(ScreenValue(55, 35), kGreen);
}

TEST_F(ExposeTest, SavedPixelsNeverBringBackWhatChangedUnderThem) {
    HWND under = Popup("State", 0, 0, 120, 100);
    Pump();
    EXPECT_EQ(ScreenValue(60, 50), kGreen);

    // Nothing changed under it: its pixels come back, and the window under paints nothing.
    HWND saving = Popup("Saving", 40, 30, 60, 50);
    Pump();
    EXPECT_EQ(ScreenValue(60, 50), kBlue);
    g_log.clear();
    ShowWindow(saving, SW_HIDE);
    Pump();
    EXPECT_EQ(ScreenValue(60, 50), kGreen);
    EXPECT_EQ(Position(under, WM_PAINT), -1);

    // The window under it changed its look while covered: it paints anew there.
    ShowWindow(saving, SW_SHOW);
    Pump();
    g_paintColor = RGB(255, 0, 0);
    InvalidateRect(under, nullptr, TRUE);
    Pump();
    EXPECT_EQ(ScreenValue(60, 50), kBlue);
    EXPECT_EQ(ScreenValue(10, 10), kRed);
    ShowWindow(saving, SW_HIDE);
    Pump();
    EXPECT_EQ(ScreenValue(60, 50), kRed);

    // A window that was under it went away while covered: what was under that shows.
    HWND middle = Popup("White", 50, 40, 30, 30);
    ShowWindow(saving, SW_SHOW);
    Pump();
    DestroyWindow(middle);
    ShowWindow(saving, SW_HIDE);
    Pump();
    EXPECT_EQ(ScreenValue(60, 50), kRed);
}

}  // namespace
