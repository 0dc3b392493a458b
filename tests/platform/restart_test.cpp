// The platform started again after a shutdown starts clean: windows, classes,
// DCs, GDI objects, memory blocks, open files, far-pointer tokens, timers, capture and the system
// menu of the first run are gone, and their handles reach nothing in the second.
// Under AddressSanitizer the shutdown also shows that nothing leaks.
#include <gtest/gtest.h>

#include <string>

#include "internal.h"
#include "support/lvtest.h"
#include "winapi.h"

namespace {

LRESULT RestartProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

bool RegisterRestartClass() {
    WNDCLASS wc{};
    wc.lpfnWndProc = RestartProc;
    wc.hInstance = lvtest::Instance();
    wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
    wc.lpszClassName = "Restart";
    return RegisterClass(&wc) != FALSE;
}

// What the first run leaves behind when it is shut down in the middle of things.
struct Leftovers {
    HWND window, child;
    HDC windowDc, memoryDc;
    HBITMAP bitmap;
    HBRUSH brush;

    HFONT font;
    HGLOBAL memory;
    HFILE file;
    LONG token;
    HICON icon;
};

TEST(Restart, ASecondStartAfterShutdownStartsClean) {
    const std::string dir = lvtest::MakeTempDir();
    lvtest::WriteFile(dir + "/data.bin", "0123456789");
    lvtest::PlatformOptions o;
    o.width = 160;
    o.height = 120;
    o.truecolor = true;

    lvtest::StartPlatform(o);
    ASSERT_TRUE(RegisterRestartClass());
    Leftovers l{};
    l.window = CreateWindow("Restart", "First", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 10, 10,
                            100, 80, nullptr, nullptr, lvtest::Instance(), nullptr);
    ASSERT_TRUE(l.window);
    l.child = CreateWindow("Restart", "", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, l.window, (HMENU)7, lvtest::Instance(),
                           nullptr);
    l.windowDc = GetDC(l.window);
    l.memoryDc = CreateCompatibleDC(l.windowDc);
    l.bitmap = CreateCompatibleBitmap(l.windowDc, 8, 8);
    SelectObject(l.memoryDc, l.bitmap);
    l.brush = CreateSolidBrush(RGB(1, 2, 3));
    l.font = CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "sans");
    SelectObject(l.windowDc, l.brush);
    l.memory = GlobalAlloc(GMEM_MOVEABLE, 100);
    ASSERT_TRUE(GlobalLock(l.memory));
    OFSTRUCT of{};
    l.file = OpenFile(("z:" + dir + "/data.bin").c_str(), &of, OF_READ);
    ASSERT_NE(l.file, HFILE_ERROR);
    static int target = 0;
    l.token = LvFarPointerToken(&target);
    ASSERT_EQ(LvFarPointerTarget(l.token), &target);
    l.icon = LoadIcon(nullptr, IDI_HAND);
    ASSERT_TRUE(l.icon);
    SetTimer(l.window, 1, 100, nullptr);
    ASSERT_TRUE(WinHelp(l.window, "LUMI.HLP", HELP_CONTEXT, 18));
    SetCapture(l.child);
    // The system menu is open as the platform goes down.
    lv::platform::OpenSystemMenu(l.window);
    ASSERT_TRUE(lv::platform::SystemMenuWindow());
    lvtest::StopPlatform();

    lvtest::StartPlatform(o);
    // Nothing of the first run is reachable.
    EXPECT_FALSE(IsWindow(l.window));
    EXPECT_FALSE(IsWindow(l.child));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(lv::platform::SystemMenuWindow(), nullptr);
    EXPECT_EQ(ReleaseDC(l.window, l.windowDc), 0);
    EXPECT_FALSE(DeleteDC(l.memoryDc));
    BITMAP bm;
    EXPECT_EQ(GetObject(l.bitmap, sizeof bm, &bm), 0);
    EXPECT_FALSE(DeleteObject(l.brush));
    EXPECT_FALSE(DeleteObject(l.font));
    EXPECT_EQ(GlobalLock(l.memory), nullptr);
    char byte = 0;
    EXPECT_EQ(_lread(l.file, &byte, 1), UINT(HFILE_ERROR));
    EXPECT_EQ(LvFarPointerTarget(l.token), nullptr);
    // The system icons are the program's, not the run's: the same handle serves.
    EXPECT_EQ(LoadIcon(nullptr, IDI_HAND), l.icon);
    const lv::platform::PlatformState& p = lv::platform::P();
    EXPECT_EQ(p.windows.Count(), 1u);  // the new run's desktop alone
    EXPECT_TRUE(IsWindow(p.desktop));
    EXPECT_EQ(p.helpWindow, nullptr);
    EXPECT_EQ(p.helpOpener, nullptr);
    EXPECT_TRUE(p.savedBits.empty());
    EXPECT_EQ(p.dcs.Count(), 0u);
    EXPECT_TRUE(p.timers.empty());
    EXPECT_TRUE(p.queue.empty());

    // The class can be registered again, and the new run works as the first did.
    ASSERT_TRUE(RegisterRestartClass());
    HWND again = CreateWindow("Restart", "Second", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 10,
                              10, 100, 80, nullptr, nullptr, lvtest::Instance(), nullptr);
    ASSERT_TRUE(again);
    EXPECT_NE(again, l.window) << "a value of the first run is not handed out again at once";
    EXPECT_FALSE(IsWindow(l.window));
    EXPECT_EQ(GetActiveWindow(), again);
    lv::platform::OpenSystemMenu(again);
    EXPECT_TRUE(lv::platform::SystemMenuWindow());
    HFILE file = OpenFile(("z:" + dir + "/data.bin").c_str(), &of, OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_NE(file, l.file) << "the first run's file number stays unused";
    EXPECT_EQ(_lread(file, &byte, 1), 1u);
    EXPECT_EQ(byte, '0');
    _lclose(file);
    // Tokens of the new run are new too: the first run's stays refused.
    LONG token = LvFarPointerToken(&byte);
    EXPECT_NE(token, l.token);
    EXPECT_EQ(LvFarPointerTarget(token), &byte);
    EXPECT_EQ(LvFarPointerTarget(l.token), nullptr);
    lvtest::StopPlatform();
}

}  // namespace
