// Where keyboard and mouse input goes, as a conformance suite would test it:
// keys to the focus, else to the active window as system keys, else nowhere; a
// disabled window, or one inside a disabled window, gets nothing, also of the
// input queued for it before it was disabled; a system-modal window keeps the
// activation when the host's focus goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal.h"
#include "support/lvtest.h"
#include "winapi.h"

namespace {

using lv::host::InputEvent;

struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
};
std::vector<Seen> g_seen;

bool IsInput(UINT msg) {
    return (msg >= WM_KEYDOWN && msg <= WM_SYSCHAR) || (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK);
}

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (IsInput(msg)) g_seen.push_back({hwnd, msg, wParam});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The input messages each window got, in order, as "window:message:wParam".
std::vector<std::string> Log(const std::vector<std::pair<HWND, const char*>>& names) {
    std::vector<std::string> out;
    for (const Seen& s : g_seen) {
        std::string who = "?";
        for (const auto& [hwnd, name] : names)
            if (hwnd == s.hwnd) who = name;
        const char* what = s.msg == WM_KEYDOWN      ? "down"
                           : s.msg == WM_KEYUP      ? "up"
                           : s.msg == WM_CHAR       ? "char"
                           : s.msg == WM_SYSKEYDOWN ? "sysdown"
                           : s.msg == WM_SYSKEYUP   ? "sysup"
                           : s.msg == WM_SYSCHAR    ? "syschar"
                                                    : "mouse";
        out.push_back(who + ":" + what + (s.msg == WM_CHAR || s.msg == WM_SYSCHAR ? ":" + std::string(1, char(s.wParam)) : ""));
    }
    return out;
}

class InputRouting : public ::testing::Test {
protected:
    void SetUp() override {
        lvtest::PlatformOptions o;
        o.width = 200;
        o.height = 150;
        o.truecolor = true;
        lvtest::StartPlatform(o);
        WNDCLASS wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = lvtest::Instance();
        wc.hbrBackground = CreateSolidBrush(RGB(255, 255, 255));
        wc.lpszClassName = "Plain";
        ASSERT_TRUE(RegisterClass(&wc));
        // Two top-level windows side by side, each with a child that can hold the focus.
        left_ = Make(nullptr, 0, 0, 100, 100);
        leftChild_ = Make(left_, 10, 10, 50, 50);
        right_ = Make(nullptr, 100, 0, 100, 100);
        rightChild_ = Make(right_, 10, 10, 50, 50);
        Pump();
        g_seen.clear();
    }
    void TearDown() override { lvtest::StopPlatform(); }

    static HWND Make(HWND parent, int x, int y, int w, int h) {
        return CreateWindow("Plain", "", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, SHORT(x), SHORT(y), SHORT(w),
                            SHORT(h), parent, nullptr, lvtest::Instance(), nullptr);
    }
    static void Pump() {
        MSG m;
        for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    // A letter's key pressed and released, as a host reports it: the key, the
    // character it typed, the key's release.
    static void Key(char letter) {
        InputEvent e;
        e.type = InputEvent::Type::KeyDown;
        e.vk = uint16_t(letter - 'a' + 'A');
        lv::platform::TranslateHostEvent(e);
        InputEvent ch;
        ch.type = InputEvent::Type::Char;
        ch.ch = uint8_t(letter);
        lv::platform::TranslateHostEvent(ch);
        e.type = InputEvent::Type::KeyUp;
        lv::platform::TranslateHostEvent(e);
    }
    // Enter, whose character TranslateMessage makes from the key.
    static void Enter() {
        InputEvent e;
        e.type = InputEvent::Type::KeyDown;
        e.vk = VK_RETURN;
        e.ch = '\r';
        lv::platform::TranslateHostEvent(e);
        e.type = InputEvent::Type::KeyUp;
        e.ch = 0;
        lv::platform::TranslateHostEvent(e);
    }
    static void Host(InputEvent::Type type, int x = 0, int y = 0) {
        InputEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        lv::platform::TranslateHostEvent(e);
    }
    std::vector<std::string> Seen() const {
        return Log({{left_, "left"}, {leftChild_, "leftChild"}, {right_, "right"}, {rightChild_, "rightChild"}});
    }

    HWND left_ = nullptr, leftChild_ = nullptr, right_ = nullptr, rightChild_ = nullptr;
};

TEST_F(InputRouting, KeysGoToTheFocusElseToTheActiveWindowAsSystemKeysElseNowhere) {
    using V = std::vector<std::string>;
    // With the focus in a child, the child gets the key and its character.
    SetFocus(leftChild_);
    Key('a');
    Pump();
    EXPECT_EQ(Seen(), (V{"leftChild:down", "leftChild:char:a", "leftChild:up"}));

    // No focus: the active window gets system keys.
    g_seen.clear();
    SetFocus(nullptr);
    ASSERT_EQ(GetActiveWindow(), left_);
    Key('b');
    Pump();
    EXPECT_EQ(Seen(), (V{"left:sysdown", "left:syschar:b", "left:sysup"}));

    // A disabled active window gets none, and no other window does either.
    g_seen.clear();
    EnableWindow(left_, FALSE);
    Key('c');
    Pump();
    EXPECT_EQ(Seen(), V{});

    // The program has lost the focus: nothing is active and keys go nowhere.
    EnableWindow(left_, TRUE);
    SetFocus(rightChild_);
    Host(InputEvent::Type::FocusLost);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    g_seen.clear();
    Key('d');
    Pump();
    EXPECT_EQ(Seen(), V{});
}

TEST_F(InputRouting, ASystemModalWindowKeepsTheActivationWhenTheHostsFocusGoes) {
    using V = std::vector<std::string>;
    // The host keeps the keyboard grabbed for a system-modal window: losing the
    // host's focus deactivates nothing, and keys still reach the focus.
    SetFocus(rightChild_);
    SetSysModalWindow(right_);
    Host(InputEvent::Type::FocusLost);
    EXPECT_EQ(GetActiveWindow(), right_);
    EXPECT_EQ(GetFocus(), rightChild_);
    Key('a');
    Pump();
    EXPECT_EQ(Seen(), (V{"rightChild:down", "rightChild:char:a", "rightChild:up"}));

    // Disabled (it owns a modal dialog that has not taken the activation), it gets no keys.
    g_seen.clear();
    SetFocus(nullptr);
    EnableWindow(right_, FALSE);
    Key('b');
    Pump();
    EXPECT_EQ(Seen(), V{});

    // Without it, the host's focus leaving deactivates the program again.
    EnableWindow(right_, TRUE);
    SetSysModalWindow(nullptr);
    Host(InputEvent::Type::FocusLost);
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(InputRouting, InputQueuedForAWindowDisabledBeforeItIsTakenOut) {
    using V = std::vector<std::string>;
    SetFocus(leftChild_);
    // Keys and a click wait in the queue for the left window's child...
    Key('a');
    Host(InputEvent::Type::ButtonDown, 30, 30);
    Host(InputEvent::Type::ButtonUp, 30, 30);
    Key('b');
    // ...which is disabled, as a modal dialog's owner is, before they are taken
    // out; the focus has gone to the right window's child.
    EnableWindow(left_, FALSE);
    SetFocus(rightChild_);
    g_seen.clear();
    Pump();
    // The keys go where the keyboard is now; the clicks are dropped.
    EXPECT_EQ(Seen(), (V{"rightChild:down", "rightChild:char:a", "rightChild:up", "rightChild:down",
                         "rightChild:char:b", "rightChild:up"}));

    // With nowhere for the keyboard to go, a queued key goes nowhere.
    EnableWindow(left_, TRUE);
    SetFocus(leftChild_);
    Key('c');
    EnableWindow(left_, FALSE);
    SetFocus(nullptr);
    EnableWindow(right_, FALSE);
    g_seen.clear();
    Pump();
    EXPECT_EQ(Seen(), V{});
}

TEST_F(InputRouting, TheCharacterOfAKeyThatDisabledItsWindowIsDropped) {
    // The key is handled first (it opens a modal dialog, say, disabling its
    // window); the character it typed, whether the host sent it or
    // TranslateMessage made it, goes nowhere else.
    for (bool letter : {true, false}) {
        SCOPED_TRACE(letter ? "a letter" : "Enter");
        EnableWindow(left_, TRUE);
        SetFocus(leftChild_);
        if (letter)
            Key('a');
        else
            Enter();
        MSG m;
        ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
        ASSERT_EQ(m.message, WM_KEYDOWN);
        TranslateMessage(&m);
        EnableWindow(left_, FALSE);
        SetFocus(rightChild_);
        g_seen.clear();
        Pump();
        EXPECT_EQ(Seen(), (std::vector<std::string>{"rightChild:up"}));
    }
}

TEST_F(InputRouting, ADisabledWindowGetsNoMouseInput) {
    EnableWindow(leftChild_, FALSE);
    Host(InputEvent::Type::MouseMove, 30, 30);  // over the disabled child: its parent gets it
    EnableWindow(right_, FALSE);
    Host(InputEvent::Type::MouseMove, 130, 30);  // over the disabled window's enabled child
    Host(InputEvent::Type::ButtonDown, 130, 30);
    SetCapture(rightChild_);                     // capture held by a window inside a disabled one
    Host(InputEvent::Type::MouseMove, 20, 20);
    Pump();
    EXPECT_EQ(Seen(), std::vector<std::string>{"left:mouse"});
}

}  // namespace
