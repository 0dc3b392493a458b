// A platform on the offscreen backend with one parent window that records the
// notifications its controls send (WM_COMMAND, WM_VSCROLL, WM_HSCROLL), and
// helpers that click, type and pump messages as a user would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi_fixture.h"

namespace liststest {

// Gives list tests an offscreen platform, a parent window that keeps the notifications it
// receives, and helpers that act as the user. SetUp starts the platform, creates the parent and
// empties the shared record. After that, input helpers turn each action into host events and pump
// the queue, so its effects can be checked as soon as they return. Codes and CountCode then pick
// one control's notifications out of the record.
struct Note {
    UINT msg;
    WPARAM wParam;
    WORD low;   // LOWORD(lParam)
    WORD high;  // HIWORD(lParam)
};

// Being inline, the function has one static vector for the whole program. It outlives each test,
// so what one test leaves would be seen by the next if it were not cleared.
inline std::vector<Note>& Notes() {
    static std::vector<Note> notes;
    return notes;
}

// For WM_COMMAND the low word of lParam holds the control's handle and the high word the
// notification code, which is how Codes reads the notes.
inline LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND || msg == WM_VSCROLL || msg == WM_HSCROLL)
        Notes().push_back(Note{msg, wParam, LOWORD(lParam), HIWORD(lParam)});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class ListsTest : public gditest::GdiTest {
protected:
    void SetUp() override {
        lvtest::PlatformOptions o;
        o.width = 320;
        o.height = 240;
        o.truecolor = true;
        lvtest::StartPlatform(o);
        // Set before the first ASSERT, which returns from SetUp at once when it fails, so the flag
        // already tells that the platform is running.
        started_ = true;
        WNDCLASS wc{};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = lvtest::Instance();
        wc.hbrBackground = CreateSolidBrush(RGB(192, 192, 192));
        wc.lpszClassName = "ListsParent";
        ASSERT_TRUE(RegisterClass(&wc));
        parent_ = CreateWindow("ListsParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                               lvtest::Instance(), nullptr);
        ASSERT_TRUE(parent_);
        Notes().clear();
    }

    // For a child window the menu argument carries the control's id, hence the cast.
    HWND Control(const char* cls, DWORD style, int id, int x, int y, int w, int h) {
        return CreateWindow(cls, "", WS_CHILD | WS_VISIBLE | style, SHORT(x), SHORT(y), SHORT(w), SHORT(h), parent_,
                            (HMENU)id, lvtest::Instance(), nullptr);
    }

    static void Pump() {
        MSG m;
        // PeekMessage does not wait, so the loop ends once the queue is empty. The limit of 5000
        // ends it too if handling messages keeps producing new ones.
        for (int i = 0; i < 5000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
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
        Pump();
    }
    // A click at a screen point; clicks 2 makes it the second of a double click.
    static void Click(int x, int y, int clicks = 1) {
        Mouse(lv::host::InputEvent::Type::ButtonDown, x, y, clicks);
        Mouse(lv::host::InputEvent::Type::ButtonUp, x, y, clicks);
    }
    // Down and up are both handed over before the queue is pumped, so the window handles the press
    // when the release has already been given to the platform.
    static void Key(WORD vk, bool alt = false, char ch = 0) {
        lv::host::InputEvent e;
        e.type = lv::host::InputEvent::Type::KeyDown;
        e.vk = vk;
        e.ch = uint8_t(ch);
        e.alt = alt;
        lv::platform::TranslateHostEvent(e);
        e.type = lv::host::InputEvent::Type::KeyUp;
        lv::platform::TranslateHostEvent(e);
        Pump();
    }
    // Sends a character event alone, with no key press or release around it.
    static void Type(char ch) {
        lv::host::InputEvent e;
        e.type = lv::host::InputEvent::Type::Char;
        e.ch = uint8_t(ch);
        lv::platform::TranslateHostEvent(e);
        Pump();
    }
    // The notification codes of WM_COMMAND from a control, in order.
    static std::vector<int> Codes(HWND control) {
        std::vector<int> codes;
        // Notes hold just the low 16 bits of a handle, so the control's handle is cut to a WORD
        // before the two are compared.
        for (const Note& n : Notes())
            if (n.msg == WM_COMMAND && n.low == WORD(control)) codes.push_back(n.high);
        return codes;
    }
    static int CountCode(HWND control, int code) {
        int n = 0;
        for (int c : Codes(control)) n += c == code;
        return n;
    }
    static std::string Text(HWND list, int i) {
        // A negative length is the answer for a bad index. It has to be caught here, since cast to
        // size_t it would ask for a huge string.
        LRESULT len = SendMessage(list, LB_GETTEXTLEN, WPARAM(i), 0);
        if (len < 0) return "<err>";
        // One extra byte takes the terminator that LB_GETTEXT writes; the resize afterwards drops
        // it, so the result compares equal to a plain string.
        std::string s(size_t(len) + 1, '\0');
        SendMessage(list, LB_GETTEXT, WPARAM(i), (LPARAM)s.data());
        s.resize(size_t(len));
        return s;
    }
    static std::vector<std::string> All(HWND list) {
        std::vector<std::string> out;
        const int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) out.push_back(Text(list, i));
        return out;
    }
    // The screen point at the middle of a client point of a window.
    static POINT At(HWND hwnd, int x, int y) {
        POINT p{SHORT(x), SHORT(y)};
        ClientToScreen(hwnd, &p);
        return p;
    }

    HWND parent_ = nullptr;
};

}  // namespace liststest
