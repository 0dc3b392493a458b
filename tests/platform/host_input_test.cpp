// The host's input as the platform receives it: the shared key table, text in the
// program's character set, the offscreen script's events, the wait with a deadline,
// and how the platform turns characters, double clicks and a close into messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "host/keys.h"
#include "host/offscreen/script.h"
#include "support/lvtest.h"
#include "winapi.h"

namespace {

using lv::host::InputEvent;
using T = lv::host::InputEvent::Type;

// Looks each name up through KeyFromName. Case doesn't matter ("escape", "TAB"), but the whole
// name must match: "Enterprise" finds nothing although it begins with "Enter", and "F01" is not
// F1. An unknown or empty name gives 0, which stands for no key.
TEST(HostKeys, NamesFindTheirKeys) {
    const struct {
        const char* name;
        uint16_t vk;
    } cases[] = {
        {"Enter", VK_RETURN}, {"escape", VK_ESCAPE}, {"TAB", VK_TAB},       {"PageUp", VK_PRIOR},
        {"pagedown", VK_NEXT}, {"Home", VK_HOME},    {"End", VK_END},       {"Insert", VK_INSERT},
        {"F1", VK_F1},        {"f12", VK_F1 + 11},   {"a", 'A'},            {"Z", 'Z'},
        {"7", '7'},           {"F13", 0},            {"F0", 0},             {"F01", 0},
        {"?", 0},             {"Enterprise", 0},     {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(lv::host::KeyFromName(c.name), c.vk) << c.name;
}

// With Ctrl alone a letter gives its place in the alphabet, whatever Shift says: C is 3 and Z is
// 26. With Alt alone a letter or digit gives itself, and there Shift picks the case, so X gives
// 'x' or 'X'. A result of 0 means the key types nothing by itself.
TEST(HostKeys, KeysTypeControlCharactersAndMnemonicsByThemselves) {
    const struct {
        uint16_t vk;
        bool shift, ctrl, alt;
        uint8_t ch;
    } cases[] = {
        {VK_RETURN, false, false, false, '\r'}, {VK_ESCAPE, false, false, false, 0x1B},
        {VK_TAB, true, false, false, '\t'},     {VK_BACK, false, false, false, '\b'},
        {'A', false, false, false, 0},          // printable characters come as text
        {'C', false, true, false, 3},           {'Z', true, true, false, 26},
        {'X', false, false, true, 'x'},         {'X', true, false, true, 'X'},
        {'4', false, false, true, '4'},         {VK_F1, false, false, true, 0},
        {'C', false, true, true, 0},            // Ctrl+Alt is a layout's third level, not a command
        {VK_RETURN, false, false, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lv::host::KeyCharacter(c.vk, c.shift, c.ctrl, c.alt), c.ch)
            << c.vk << " shift " << c.shift << " ctrl " << c.ctrl << " alt " << c.alt;
}

// What can't be converted vanishes without a substitute, and decoding picks up again at the next
// good byte: in "a\xE2\x82" "b" the unfinished sequence goes but the b after it stays. The
// literals are split before "b" because a hex escape would otherwise take the b as another digit.
TEST(HostKeys, Utf8TextBecomesWindows1252AndTheRestIsDropped) {
    const struct {
        const char* utf8;
        const char* cp1252;
    } cases[] = {
        {"abc XYZ 09", "abc XYZ 09"},
        {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},        // é
        {"\xC3\xBF\xC2\xA0", "\xFF\xA0"},          // ÿ, no-break space
        {"\xE2\x82\xAC\xC5\x93\xE2\x80\x94", "\x80\x9C\x97"},  // euro sign, oe, em dash
        {"a\xE6\x97\xA5" "b", "ab"},               // a character outside the set
        {"a\xF0\x9F\x98\x80" "b", "ab"},           // outside the basic plane
        {"a\xC2\x81" "b", "ab"},                   // a C1 control
        {"a\tb\x01\x7F", "ab"},                    // control characters come from keys, not text
        {"a\xC0\xAF" "b", "ab"},                   // overlong
        {"a\xED\xA0\x80" "b", "ab"},               // a surrogate
        {"a\xC3", "a"},                            // cut short at the end
        {"a\xE2\x82" "b", "ab"},                   // cut short in the middle
        {"\x80\xBF" "a\xFF", "a"},                 // stray continuation and impossible bytes
    };
    for (const auto& c : cases) EXPECT_EQ(lv::host::Utf8ToWindows1252(c.utf8), c.cp1252) << c.utf8;
}

// Hands back the input of the first script event only, so callers pass a single line. A failed
// parse is reported here without stopping the caller; the empty vector then trips the caller's
// size assertion before anything is indexed.
std::vector<InputEvent> Parse(const std::string& line) {
    std::vector<lv::host::ScriptEvent> events;
    std::string error;
    EXPECT_TRUE(lv::host::ParseScript(line, 640, 480, &events, &error)) << error;
    return events.empty() ? std::vector<InputEvent>{} : events[0].input;
}

TEST(HostScript, KeysDeliverWhatAKeyboardDelivers) {
    auto a = Parse("0 key Shift+a\n");
    // Three events and not five: the Shift in "Shift+a" shows up only in the resulting character,
    // with no key events of its own. The key press carries 0 and the 'A' follows as a separate
    // Char.
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].type, T::KeyDown);
    EXPECT_EQ(a[0].vk, 'A');
    EXPECT_EQ(a[0].ch, 0);
    EXPECT_EQ(a[1].type, T::Char);
    EXPECT_EQ(a[1].ch, 'A');
    EXPECT_EQ(a[2].type, T::KeyUp);

    auto c = Parse("0 key Ctrl+c\n");
    // A control character travels in the ch of the key press itself, so no Char event stands
    // between press and release.
    ASSERT_EQ(c.size(), 2u);
    EXPECT_TRUE(c[0].ctrl);
    EXPECT_EQ(c[0].vk, 'C');
    EXPECT_EQ(c[0].ch, 3);
    EXPECT_EQ(c[1].type, T::KeyUp);

    auto enter = Parse("0 key Enter\n");
    ASSERT_EQ(enter.size(), 2u);
    EXPECT_EQ(enter[0].ch, '\r');

    auto text = Parse("0 text \xC3\xA9!\n");
    // Two characters at three events each (press, Char, release), so index 1 is the Char of the
    // first and index 3 the press of the second. The "!" is pressed as Shift+1, its place on a US
    // keyboard.
    ASSERT_EQ(text.size(), 6u);
    EXPECT_EQ(text[1].type, T::Char);
    EXPECT_EQ(text[1].ch, 0xE9);
    EXPECT_EQ(text[3].vk, '1');
    EXPECT_TRUE(text[3].shift);
    EXPECT_EQ(text[4].ch, '!');
}

TEST(HostScript, DoubleClickAndClose) {
    auto d = Parse("0 dblclick right\n");
    // Press, release, press, release. The clicks count on the press is what tells the second one,
    // with 2, from an ordinary click.
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].type, T::ButtonDown);
    EXPECT_EQ(d[0].clicks, 1);
    EXPECT_EQ(d[2].type, T::ButtonDown);
    EXPECT_EQ(d[2].clicks, 2);
    EXPECT_EQ(d[2].button, lv::host::MouseButton::Right);
    EXPECT_EQ(d[3].type, T::ButtonUp);

    auto c = Parse("0 close\n");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].type, T::Close);

    std::vector<lv::host::ScriptEvent> events;
    std::string error;
    // One line for each way to be refused: a key without a name, a missing button, an argument too
    // many, an unknown modifier and an unknown command.
    for (const char* bad : {"0 key Ctrl+?\n", "0 dblclick\n", "0 close now\n", "0 key Hyper+A\n", "0 repaint\n"}) {
        EXPECT_FALSE(lv::host::ParseScript(bad, 640, 480, &events, &error)) << bad;
        events.clear();
    }
}

// Writes the script to a file in a temporary directory, since the settings take a path and not the
// text. An empty script leaves the path unset.
lv::host::Settings OffscreenSettings(const std::string& script) {
    lv::host::Settings s;
    s.backend = "offscreen";
    s.stepRate = 0;
    s.ticksSet = true;
    // This start lies 256 ticks before the 32-bit counter wraps, so a wait of 300 already crosses
    // it and ends at 44.
    s.startTicks = 0xFFFFFF00u;  // the deadline arithmetic must survive the wrap
    if (!script.empty()) {
        s.script = lvtest::MakeTempDir() + "/script";
        lvtest::WriteFile(s.script, script);
    }
    return s;
}

TEST(HostWait, OffscreenWaitMovesTheClockToTheDeadlineOrTheNextEvent) {
    auto backend = lv::host::CreateOffscreenBackend(OffscreenSettings("1000 key a\n"));
    std::string error;
    ASSERT_TRUE(backend->Open(&error)) << error;
    const uint32_t start = backend->Ticks();

    backend->WaitUntil(start + 300);  // nothing due before the deadline
    // The cast keeps the difference in 32 bits, so it comes out as 300 even though the clock now
    // reads less than start.
    EXPECT_EQ(uint32_t(backend->Ticks() - start), 300u);
    InputEvent e;
    EXPECT_FALSE(backend->PollEvent(&e));

    backend->WaitUntil(start + 5000);  // the key comes first
    EXPECT_EQ(uint32_t(backend->Ticks() - start), 1000u);
    ASSERT_TRUE(backend->PollEvent(&e));
    EXPECT_EQ(e.type, T::KeyDown);

    // A deadline already passed returns at once, with the clock where it was.
    const uint32_t now = backend->Ticks();
    // Compared as a plain unsigned distance, this deadline would seem almost 2^32 ticks ahead; the
    // wait has to see it as 50 ticks past.
    backend->WaitUntil(now - 50);
    // One tick of slack is allowed. A clock that had gone backwards would fail too, as the
    // unsigned difference would become huge.
    EXPECT_LE(uint32_t(backend->Ticks() - now), 1u);
    backend->Close();
}

// Records what the test window receives.
std::vector<MSG> g_got;

// Keeps only the messages the tests compare; the rest, such as those of creating and showing the
// window, go to DefWindowProc. WM_SYSCOMMAND is swallowed and posts the quit that ends RunLoop, so
// a script has to finish with a close.
LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_KEYDOWN: case WM_KEYUP:
    case WM_CHAR: case WM_SYSCOMMAND:
        g_got.push_back(MSG{hwnd, msg, wParam, lParam, 0, {}});
        if (msg == WM_SYSCOMMAND) PostQuitMessage(0);
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Returns null when the class can't be registered, which the callers assert against. The window
// covers the whole 320x200 screen that both callers set up, so a click lands in it wherever the
// pointer is.
HWND MakeWindow(UINT style) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = lvtest::Instance();
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "Input.Test";
    if (!RegisterClass(&wc)) return nullptr;
    HWND hwnd = CreateWindow("Input.Test", nullptr, WS_POPUP, 0, 0, 320, 200, 0, 0, wc.hInstance, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    return hwnd;
}

// Clears the record at the start and not at the end, so a test can still look into g_got for
// parameters after the loop has returned the message numbers.
std::vector<UINT> RunLoop() {
    g_got.clear();
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    std::vector<UINT> seen;
    for (const MSG& m : g_got) seen.push_back(m.message);
    return seen;
}

TEST(HostMessages, CharactersDoubleClicksAndCloseBecomeMessages) {
    lvtest::PlatformOptions o;
    o.width = 320;
    o.height = 200;
    o.script = "10 dblclick left\n20 text \xC3\xA9\n30 key Ctrl+C\n40 close\n";
    lvtest::StartPlatform(o);
    ASSERT_NE(MakeWindow(CS_DBLCLKS), nullptr);
    const std::vector<UINT> seen = RunLoop();
    // Four messages from the double click, three from the text, three from Ctrl+C and one from the
    // close, in script order.
    const std::vector<UINT> expected = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                        WM_KEYDOWN,     WM_CHAR,      WM_KEYUP,         WM_KEYDOWN,
                                        WM_CHAR,        WM_KEYUP,     WM_SYSCOMMAND};
    EXPECT_EQ(seen, expected);
    // Asserted, not just expected, because the fixed indices below would run past the end of a
    // shorter record.
    ASSERT_EQ(g_got.size(), expected.size());
    EXPECT_EQ(g_got[5].wParam, 0xE9);        // the character as typed, in the program's set
    EXPECT_EQ(g_got[8].wParam, 3);           // Ctrl+C
    EXPECT_EQ(g_got[10].wParam, SC_CLOSE);   // the host's close button
    lvtest::StopPlatform();
}

// Same script step as above, but the class lacks CS_DBLCLKS, so the second press arrives as
// another WM_LBUTTONDOWN.
TEST(HostMessages, WithoutDoubleClickStyleTheSecondClickIsAPress) {
    lvtest::PlatformOptions o;
    o.width = 320;
    o.height = 200;
    o.script = "10 dblclick left\n40 close\n";
    lvtest::StartPlatform(o);
    ASSERT_NE(MakeWindow(0), nullptr);
    const std::vector<UINT> expected = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_SYSCOMMAND};
    EXPECT_EQ(RunLoop(), expected);
    lvtest::StopPlatform();
}

// Runs in a child process, because the platform itself is to end it with status 0. Status 7 would
// mean that GetMessage had returned a quit message to the program instead.
TEST(HostMessagesDeathTest, ACloseWithNoWindowEndsTheProgram) {
    EXPECT_EXIT(
        {
            lvtest::PlatformOptions o;
            o.script = "10 close\n";
            lvtest::StartPlatform(o);
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0)) {
            }
            std::exit(7);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
