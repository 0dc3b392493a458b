// A fixture for tests of the saver's modules: the real platform on the offscreen
// backend, the screen size that WinMain would read, and the saver window made
// as WinMain makes it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "shell/shell.h"
#include "support/lvtest.h"
#include "winapi.h"

class SaverTest : public ::testing::Test {
protected:
    void TearDown() override { Stop(); }

    // Starts the platform (again, when it runs) and reads the screen size into
    // cxScreen, cyScreen.
    void Start(lvtest::PlatformOptions options = {}) {
        Stop();
        started = true;
        if (options.windowsDir.empty()) options.windowsDir = lvtest::MakeTempDir();
        windowsDir = options.windowsDir;
        lvtest::StartPlatform(options);
        cxScreen = (SHORT)GetSystemMetrics(SM_CXSCREEN);
        cyScreen = (SHORT)GetSystemMetrics(SM_CYSCREEN);
    }

    // Registers the saver's class and creates its window in the current mode
    // (fConfigure), covering the screen in run mode; then handles what the
    // creation queued, painting the window black.
    HWND CreateSaverWindow() {
        hwnd = lvtest::CreateSaverWindow();
        return hwnd;
    }

    // Dispatches every queued message (paints included) except WM_DESTROY and
    // WM_QUIT, which stay for the test to look at.
    void Pump() {
        MSG msg;
        for (int guard = 0; guard < 1000; guard++) {
            if (PeekMessage(&msg, 0, WM_DESTROY, WM_DESTROY, PM_NOREMOVE)) return;
            if (!PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE) || msg.message == WM_QUIT) return;
            PeekMessage(&msg, 0, 0, 0, PM_REMOVE);
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    // Writes control.ini in the Windows directory.
    void WriteControlIni(const std::string& text) { lvtest::WriteFile(windowsDir + "/control.ini", text); }

    // The colour of a screen pixel.
    static COLORREF ScreenPixel(int x, int y) {
        HDC hdc = GetDC(0);
        COLORREF c = GetPixel(hdc, x, y);
        ReleaseDC(0, hdc);
        return c;
    }

    // Counts the pixels of a screen rectangle that are not black.
    static int CountLit(int left, int top, int right, int bottom) {
        HDC hdc = GetDC(0);
        int n = 0;
        for (int y = top; y < bottom; y++)
            for (int x = left; x < right; x++)
                if (GetPixel(hdc, x, y) != RGB(0, 0, 0)) n++;
        ReleaseDC(0, hdc);
        return n;
    }

    void Stop() {
        if (started) lvtest::StopPlatform();
        started = false;
    }

    std::string windowsDir;
    HWND hwnd = 0;
    bool started = false;
};
