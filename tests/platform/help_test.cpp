// Help: the help files' text form, the files the program carries, and the
// help window that WinHelp opens and HELP_QUIT closes.
#include <gtest/gtest.h>

#include <string>

#include "internal.h"
#include "support/lvtest.h"
#include "user/help_file.h"

namespace {

using lv::platform::HelpFile;
using lv::platform::ParseHelpFile;

TEST(HelpFile, TopicsTitlesAndParagraphs) {
    HelpFile file;
    std::string error;
    // The sample mixes line endings: the \r after "First" must not end up in the title. Adjacent
    // lines join with a space and a blank line starts a new paragraph, so topic 18 holds "One
    // two." and "Three". A topic may also come without a title, as 9000 does.
    ASSERT_TRUE(ParseHelpFile("; comment\n.title My Help\r\n.topic 18 First\nOne\ntwo.\n\nThree\n.topic 9000\nFour\n",
                              &file, &error))
        << error;
    EXPECT_EQ(file.title, "My Help");
    ASSERT_EQ(file.topics.size(), 2u);
    EXPECT_EQ(file.topics[0].context, 18u);
    EXPECT_EQ(file.topics[0].title, "First");
    EXPECT_EQ(file.topics[0].paragraphs, (std::vector<std::string>{"One two.", "Three"}));
    EXPECT_EQ(file.Find(9000)->paragraphs, std::vector<std::string>{"Four"});
    EXPECT_EQ(file.Find(7), nullptr);
}

TEST(HelpFile, MalformedFilesAreRefusedWithTheirLine) {
    // Line numbers in the messages start at 1. A number must be a whole word, so "12x" is refused
    // and not read as 12, and 99999999999 is refused because it exceeds the 4294967295 that 32
    // bits can hold.
    const struct { const char* text; const char* error; } cases[] = {
        {"Text first\n.topic 1 A\n", "line 1: text before the first topic"},
        {".topic 1 A\n.topic 1 B\n", "line 2: topic 1 is given twice"},
        {".topic A\n", "line 1: a topic needs its context number"},
        {".topic 12x Title\n", "line 1: a topic needs its context number"},
        {".topic 99999999999 Big\n", "line 1: a topic needs its context number"},
    };
    for (const auto& c : cases) {
        HelpFile file;
        std::string error;
        EXPECT_FALSE(ParseHelpFile(c.text, &file, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(HelpFile, TheProgramsHelpFilesHoldTheTopicsItsDialogsAskFor) {
    lvtest::StartPlatform();
    for (auto [name, context] : {std::pair{"LUMI.HLP", 18u}, std::pair{"control.hlp", 9000u}}) {
        HRSRC res = FindResource(lvtest::Instance(), name, RT_RCDATA);
        ASSERT_TRUE(res) << name;
        HGLOBAL data = LoadResource(lvtest::Instance(), res);
        const char* text = static_cast<const char*>(LockResource(data));
        HelpFile file;
        std::string error;
        // The length comes from SizeofResource because resource data need not end in a null
        // character.
        ASSERT_TRUE(ParseHelpFile(std::string_view(text, SizeofResource(lvtest::Instance(), res)), &file, &error))
            << name << ": " << error;
        ASSERT_NE(file.Find(context), nullptr) << name;
        EXPECT_GE(file.Find(context)->paragraphs.size(), 4u) << name;
        FreeResource(data);
    }
    lvtest::StopPlatform();
}

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, msg, wParam, lParam); }

// Gives each test a fresh platform and two visible top-level windows that do not overlap, so a
// test can tell the window that opened the help from one that did not. The class must be
// registered after the platform starts and before the windows are created. Pump handles whatever
// is queued and returns, where GetMessage would wait for more.
class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        lvtest::StartPlatform();
        WNDCLASS wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
        wc.lpszClassName = "Plain";
        RegisterClass(&wc);
        opener = CreateWindow("Plain", "Opener", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0, lvtest::Instance(), 0);
        other = CreateWindow("Plain", "Other", WS_POPUP | WS_VISIBLE, 0, 200, 200, 100, 0, 0, lvtest::Instance(), 0);
    }
    void TearDown() override { lvtest::StopPlatform(); }
    void Pump() {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    HWND opener = nullptr, other = nullptr;
};

TEST_F(HelpWindowTest, OpensOnTheTopicAndClosesOnlyForItsOpener) {
    // The full path here and the bare names elsewhere must both lead to the help files the program
    // carries, so the directory plays no part. Nor does case: CONTROL.HLP is stored as
    // control.hlp.
    ASSERT_TRUE(WinHelp(opener, "C:\\WINDOWS\\LUMI.HLP", HELP_CONTEXT, 18));
    HWND help = lv::platform::P().helpWindow;
    ASSERT_TRUE(IsWindow(help));
    EXPECT_TRUE(IsWindowVisible(help));
    EXPECT_EQ(GetActiveWindow(), help);
    char caption[64] = {};
    GetWindowText(help, caption, sizeof caption);
    EXPECT_STREQ(caption, "Lumivar Help");
    Pump();

    // A second topic reuses the window.
    ASSERT_TRUE(WinHelp(opener, "CONTROL.HLP", HELP_CONTEXT, 9000));
    // The same handle with a new caption shows that the second file was loaded into the existing
    // window.
    EXPECT_EQ(lv::platform::P().helpWindow, help);
    GetWindowText(help, caption, sizeof caption);
    EXPECT_STREQ(caption, "Screen Saver Password Help");

    // The call succeeds although it closes nothing, so callers cannot tell from the result whether
    // the help window went away.
    EXPECT_TRUE(WinHelp(other, "CONTROL.HLP", HELP_QUIT, 0));
    EXPECT_TRUE(IsWindow(help)) << "closed by a window that did not open it";
    EXPECT_TRUE(WinHelp(opener, "CONTROL.HLP", HELP_QUIT, 0));
    EXPECT_FALSE(IsWindow(help));
    EXPECT_TRUE(WinHelp(opener, "CONTROL.HLP", HELP_QUIT, 0)) << "nothing to close is no failure";
}

TEST_F(HelpWindowTest, EscapeClosesItAndTheKeysScrollIt) {
    ASSERT_TRUE(WinHelp(opener, "LUMI.HLP", HELP_CONTEXT, 18));
    HWND help = lv::platform::P().helpWindow;
    Pump();
    // The focus is on a child of the help window, so the keys are sent to that child and not to
    // the frame.
    HWND view = GetFocus();
    ASSERT_TRUE(IsChild(help, view));
    SendMessage(view, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_GT(lv::platform::P().helpScroll, 0) << "the long topic scrolls a page";
    // Home brings the position back to 0, so that the scroll seen after WM_VSCROLL below is the
    // scroll bar's doing alone.
    SendMessage(view, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(lv::platform::P().helpScroll, 0);
    // Its scroll bar moves it too, and follows the keys.
    HWND bar = GetDlgItem(help, 101);
    ASSERT_TRUE(IsWindow(bar));
    // The message uses the 16-bit layout, with the scroll code in wParam, and the position and the
    // bar's handle in the low and high words of lParam.
    SendMessage(help, WM_VSCROLL, SB_LINEDOWN, MAKELPARAM(0, WORD(bar)));
    EXPECT_GT(lv::platform::P().helpScroll, 0);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), lv::platform::P().helpScroll);
    SendMessage(view, WM_KEYDOWN, VK_ESCAPE, 0);
    // The queue is emptied before the check, so it holds whether the window closes at once or
    // through a posted message.
    Pump();
    EXPECT_FALSE(IsWindow(help));
}

TEST_F(HelpWindowTest, BelongsToTheOpenersWindowAndGivesItBackTheActivation) {
    // A dialog-like window owned by a hidden root, as configure mode's dialogs are.
    HWND root = CreateWindow("Plain", "Root", WS_POPUP, 0, 0, 10, 10, 0, 0, lvtest::Instance(), 0);
    HWND dialog = CreateWindow("Plain", "Dialog", WS_POPUP | WS_VISIBLE, 20, 20, 200, 120, root, 0, lvtest::Instance(), 0);
    HWND button = CreateWindow("BUTTON", "&Help", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, dialog, (HMENU)998,
                               lvtest::Instance(), 0);
    // Makes the dialog the active window before the help opens, as it is the one that must be
    // active again at the end.
    SetActiveWindow(dialog);
    Pump();
    // Opened from a control, it belongs to the control's window, not to the hidden root.
    ASSERT_TRUE(WinHelp(button, "LUMI.HLP", HELP_CONTEXT, 18));
    HWND help = lv::platform::P().helpWindow;
    // The search for an owner climbs from the button to its top-level window and stops there.
    // Going on to the dialog's own owner would tie the help to the hidden root.
    EXPECT_EQ(GetWindow(help, GW_OWNER), dialog);
    EXPECT_EQ(GetActiveWindow(), help);
    // The dialog raised stays under it.
    SetActiveWindow(dialog);
    // GW_HWNDPREV is the window directly above in the stacking order, so the help must stay on top
    // of its owner even when the owner is activated.
    EXPECT_EQ(GetWindow(dialog, GW_HWNDPREV), help);
    // Closed, it gives the activation back to that window.
    SetActiveWindow(help);
    SendMessage(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    EXPECT_FALSE(IsWindow(help));
    EXPECT_EQ(GetActiveWindow(), dialog);
}

TEST_F(HelpWindowTest, WrongCallsFail) {
    // Each call has one wrong argument and otherwise valid ones: a handle that is no window, a
    // null file name and an unknown command. Each failure therefore has a single cause.
    EXPECT_FALSE(WinHelp(HWND(0x1234), "LUMI.HLP", HELP_CONTEXT, 18));
    EXPECT_FALSE(WinHelp(opener, nullptr, HELP_CONTEXT, 18));
    EXPECT_FALSE(WinHelp(opener, "LUMI.HLP", 0x7777, 18));
}

}  // namespace
