// MessageBox as a conformance suite would test it: its size follows its text,
// its buttons follow its type, and Enter, Escape, mnemonics and clicks give
// the ids the period's programs expect.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dialog_template_builder.h"
#include "host/offscreen/png_writer.h"
#include "internal.h"
#include "support/golden.h"
#include "support/lvtest.h"
#include "winapi.h"

namespace {

struct Seen {
    HWND box = nullptr;
    RECT window{};
    RECT text{};
    std::vector<int> buttons;  // ids from left to right
    std::vector<RECT> buttonRects;
    HWND focus = nullptr;
    BOOL ownerEnabled = TRUE;
};
Seen g_seen;
HWND g_owner = nullptr;
// What the timer does once it has looked at the box: 0 nothing, -1 click the
// first button, else end the box with that value.
int g_then = 0;

void Look(HWND, UINT, UINT, DWORD) {
    KillTimer(g_owner, 1);
    HWND box = GetActiveWindow();
    g_seen = Seen{};
    g_seen.box = box;
    GetWindowRect(box, &g_seen.window);
    g_seen.focus = GetFocus();
    g_seen.ownerEnabled = IsWindowEnabled(g_owner);
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(c, &r);
        const int id = GetDlgCtrlID(c);
        if (id >= IDOK && id <= IDNO) {
            g_seen.buttons.push_back(id);
            g_seen.buttonRects.push_back(r);
        } else if (GetWindowTextLength(c) > 0) {
            g_seen.text = r;
        }
    }
    if (g_then == -1 && !g_seen.buttonRects.empty()) {
        // A real click in the middle of the first button.
        const RECT& r = g_seen.buttonRects.front();
        lv::host::InputEvent e;
        e.x = (r.left + r.right) / 2;
        e.y = (r.top + r.bottom) / 2;
        e.type = lv::host::InputEvent::Type::MouseMove;
        lv::platform::TranslateHostEvent(e);
        e.type = lv::host::InputEvent::Type::ButtonDown;
        lv::platform::TranslateHostEvent(e);
        e.type = lv::host::InputEvent::Type::ButtonUp;
        lv::platform::TranslateHostEvent(e);
    } else if (g_then > 0) {
        EndDialog(box, g_then);
    }
}

// Stand-ins for the platform's own static and button controls, for a build that
// does not have them; where the platform registers them, these are not needed.
LRESULT StandInButton(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const DWORD type = DWORD(GetWindowLong(hwnd, GWL_STYLE)) & 0x0F;
    switch (msg) {
    case WM_GETDLGCODE: return DLGC_BUTTON | (type == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_SETSTYLE:
        SetWindowLong(hwnd, GWL_STYLE, LONG((DWORD(GetWindowLong(hwnd, GWL_STYLE)) & ~0x0Fu) | (wParam & 0x0F)));
        return 0;
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_LBUTTONUP:
        SendMessage(GetParent(hwnd), WM_COMMAND, WPARAM(GetDlgCtrlID(hwnd)), MAKELPARAM(hwnd, BN_CLICKED));
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT StandInStatic(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GETDLGCODE) return DLGC_STATIC;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, msg, wParam, lParam); }

class MessageBoxTest : public ::testing::Test {
protected:
    void Start(const std::string& script) {
        lvtest::PlatformOptions o;
        o.width = 640;
        o.height = 480;
        o.script = script;
        lvtest::StartPlatform(o);
        started_ = true;
        Register("Button", StandInButton);
        Register("Static", StandInStatic);
        Register("Owner", OwnerProc);
        g_owner = CreateWindow("Owner", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                               lvtest::Instance(), nullptr);
        g_seen = Seen{};
        g_then = 0;
    }
    void Stop() {
        if (started_) lvtest::StopPlatform();
        started_ = false;
    }
    void TearDown() override { Stop(); }
    static void Register(const char* name, WNDPROC proc) {
        WNDCLASS wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = name;
        RegisterClass(&wc);  // FALSE where the platform has the class already
    }
    // Runs a message box that the timer looks at (and maybe ends) once it is up.
    static int Box(const char* text, const char* caption, UINT type, int then) {
        g_then = then;
        SetTimer(g_owner, 1, 5, Look);
        return MessageBox(g_owner, text, caption, type);
    }
    bool started_ = false;
};

TEST_F(MessageBoxTest, KeysGiveTheIdsOfTheButtons) {
    struct Case {
        const char* name;
        UINT type;
        const char* script;
        int result;
    } cases[] = {
        {"OK: Enter", MB_OK, "50 key Enter\n", IDOK},
        {"OK: Escape ends it with OK", MB_OK, "50 key Escape\n", IDOK},
        {"OK Cancel: Escape", MB_OKCANCEL, "50 key Escape\n", IDCANCEL},
        {"OK Cancel, second default: Enter", MB_OKCANCEL | MB_DEFBUTTON2, "50 key Enter\n", IDCANCEL},
        {"Yes No: Escape does nothing", MB_YESNO, "50 key Escape\n60 key Enter\n", IDYES},
        {"Yes No, second default: Enter", MB_YESNO | MB_DEFBUTTON2, "50 key Enter\n", IDNO},
        {"Yes No Cancel: Escape", MB_YESNOCANCEL, "50 key Escape\n", IDCANCEL},
        {"Abort Retry Ignore: Alt+I", MB_ABORTRETRYIGNORE, "50 key Alt+I\n", IDIGNORE},
        {"Abort Retry Ignore: a plain R on a button", MB_ABORTRETRYIGNORE, "50 text r\n", IDRETRY},
        {"Retry Cancel: Tab then Enter", MB_RETRYCANCEL, "50 key Tab\n60 key Enter\n", IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.script);
        EXPECT_EQ(Box("Question?", "Test", c.type | MB_ICONQUESTION, 0), c.result);
        EXPECT_TRUE(IsWindowEnabled(g_owner));
        EXPECT_EQ(GetActiveWindow(), g_owner);
        Stop();
    }
}

TEST_F(MessageBoxTest, ButtonsFollowTheTypeInACentredRow) {
    struct Case {
        UINT type;
        std::vector<int> ids;
    } cases[] = {
        {MB_OK, {IDOK}},
        {MB_OKCANCEL, {IDOK, IDCANCEL}},
        {MB_YESNO, {IDYES, IDNO}},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids.size());
        Start("");
        EXPECT_EQ(Box("Some text", "Caption", c.type, 77), 77);
        EXPECT_EQ(g_seen.buttons, c.ids);
        EXPECT_FALSE(g_seen.ownerEnabled);
        // One row, centred under the text within the box.
        const RECT& first = g_seen.buttonRects.front();
        const RECT& last = g_seen.buttonRects.back();
        for (const RECT& r : g_seen.buttonRects) EXPECT_EQ(r.top, first.top);
        EXPECT_GE(first.top, g_seen.text.bottom);
        const int leftGap = first.left - g_seen.window.left, rightGap = g_seen.window.right - last.right;
        EXPECT_LE(std::abs(leftGap - rightGap), 1);
        // The box is centred on the screen.
        EXPECT_LE(std::abs((g_seen.window.left + g_seen.window.right) - 640), 1);
        EXPECT_LE(std::abs((g_seen.window.top + g_seen.window.bottom) - 480), 1);
        Stop();
    }
}

TEST_F(MessageBoxTest, TheBoxIsSizedToItsText) {
    Start("");
    Box("Short.", "Caption", MB_OK | MB_ICONHAND, 1);
    const Seen small = g_seen;
    Box("A much longer line of text that takes a good deal more room across than the short one does.", "Caption",
        MB_OK | MB_ICONHAND, 1);
    const Seen wide = g_seen;
    std::string many;
    for (int i = 0; i < 30; ++i) many += "word after word ";
    Box(many.c_str(), "Caption", MB_OK | MB_ICONHAND, 1);
    const Seen tall = g_seen;

    const int smallW = small.window.right - small.window.left, wideW = wide.window.right - wide.window.left;
    const int tallW = tall.window.right - tall.window.left;
    EXPECT_GT(wideW, smallW);
    EXPECT_EQ(wide.window.bottom - wide.window.top, small.window.bottom - small.window.top);
    // A text too long for one line wraps at no more than 400 pixels and makes the box taller.
    EXPECT_LE(tall.text.right - tall.text.left, 400);
    EXPECT_LE(tallW, 400 + 32 + 80);
    EXPECT_GT(tall.window.bottom - tall.window.top, small.window.bottom - small.window.top + 20);
    // The text stands right of the icon.
    EXPECT_GE(small.text.left - small.window.left, 32);
}

TEST_F(MessageBoxTest, AClickOnAButtonGivesItsId) {
    Start("");
    EXPECT_EQ(Box("Click me", "Caption", MB_YESNO, -1), IDYES);
    EXPECT_EQ(GetActiveWindow(), g_owner);
}

TEST_F(MessageBoxTest, ANullCaptionIsErrorAndFailuresGiveZero) {
    Start("");
    static std::string caption;
    struct Probe {
        static void Look(HWND, UINT, UINT, DWORD) {
            KillTimer(g_owner, 1);
            char buf[32];
            GetWindowText(GetActiveWindow(), buf, int(sizeof buf));
            caption = buf;
            EndDialog(GetActiveWindow(), IDOK);
        }
    };
    SetTimer(g_owner, 1, 5, Probe::Look);
    EXPECT_EQ(MessageBox(g_owner, "text", nullptr, MB_OK), IDOK);
    EXPECT_EQ(caption, "Error");
    // An owner that is no window: no box.
    EXPECT_EQ(MessageBox(HWND(0x7FFF), "text", "x", MB_OK), 0);
}

// A dialog whose OK shows a message box owned by the dialog, as the Change
// Password dialog does for a wrong old password.
int g_boxResult = 0;
BOOL g_dialogEnabledInBox = TRUE;
HWND g_boxOwner = nullptr;

void LookFromBox(HWND, UINT, UINT, DWORD) {
    KillTimer(g_owner, 2);
    HWND box = GetActiveWindow();
    g_boxOwner = GetWindow(box, GW_OWNER);
    g_dialogEnabledInBox = IsWindowEnabled(g_boxOwner);
}

BOOL AskingProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (msg != WM_COMMAND) return FALSE;
    if (wParam == IDOK) {
        SetTimer(g_owner, 2, 5, LookFromBox);
        g_boxResult = MessageBox(dialog, "The old password is not correct.", "Change Password", MB_OK | MB_ICONHAND);
    } else if (wParam == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
    }
    return TRUE;
}

TEST_F(MessageBoxTest, ADialogShowsAMessageBoxAndGoesOnAfterIt) {
    // Enter opens the box, Enter closes it, Escape closes the dialog.
    Start("50 key Enter\n100 key Enter\n150 key Escape\n");
    dlgtest::TemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 8, 16, 120, 40,
                               "Change Password");
    t.Item("Button", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 20, 40, 14);
    t.Item("Button", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 60, 20, 40, 14);
    const std::vector<uint8_t> bytes = t.Bytes();
    EXPECT_EQ(DialogBoxIndirectParam(lvtest::Instance(), bytes.data(), DWORD(bytes.size()), g_owner, AskingProc, 0),
              IDCANCEL);
    EXPECT_EQ(g_boxResult, IDOK);
    EXPECT_NE(g_boxOwner, g_owner);
    EXPECT_NE(g_boxOwner, nullptr);
    EXPECT_FALSE(g_dialogEnabledInBox);
    EXPECT_TRUE(IsWindowEnabled(g_owner));
    EXPECT_EQ(GetActiveWindow(), g_owner);
}

// The picture of a stop message box's client area, in the pinned font.
std::string g_shot;
void Shoot(HWND, UINT, UINT, DWORD) {
    KillTimer(g_owner, 3);
    // Only the box's client area: its frame and caption are the window manager's.
    HWND box = GetActiveWindow();
    POINT origin{0, 0};
    ClientToScreen(box, &origin);
    RECT client;
    GetClientRect(box, &client);
    lv::host::Frame frame = lv::platform::CurrentFrame(false);
    ASSERT_TRUE(frame.indexed);
    frame.pixels += size_t(origin.y) * frame.pitch + size_t(origin.x);
    frame.width = client.right;
    frame.height = client.bottom;
    std::string error;
    EXPECT_TRUE(lv::host::WritePng(frame, g_shot, &error)) << error;
    EndDialog(box, IDOK);
}

TEST(MessageBoxPicture, LooksAsStored) {
    lvtest::PlatformOptions o;
    o.width = 400;
    o.height = 160;
    lvtest::StartPlatform(o);
    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hbrBackground = CreateSolidBrush(RGB(0, 128, 128));
    wc.lpszClassName = "Desktop";
    RegisterClass(&wc);
    g_owner = CreateWindow("Desktop", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 160, nullptr, nullptr,
                           lvtest::Instance(), nullptr);
    const std::string dir = lvtest::MakeTempDir();
    g_shot = dir + "/msgbox.png";
    SetTimer(g_owner, 3, 20, Shoot);
    EXPECT_EQ(MessageBox(g_owner, "The values for New Password and Retype New Password do not match.\n\nTry again.",
                         "Change Password", MB_OK | MB_ICONHAND),
              IDOK);
    lvtest::StopPlatform();
    lvtest::Picture shot;
    ASSERT_TRUE(lvtest::ReadPicture(g_shot, &shot));
    const std::string golden = std::string(LUMIVAR_SOURCE_DIR) + "/tests/platform/golden/msgbox_hand.png";
    lvtest::ExpectSameAsGolden(g_shot, golden);
}

}  // namespace
