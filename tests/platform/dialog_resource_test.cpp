// The program's own dialog templates run by the dialog manager with the
// platform's controls: where each control lands in pixels, the focus order
// the keyboard walks, and typing into a password field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal.h"
#include "settings/dlgids.h"
#include "support/lvtest.h"
#include "winapi.h"

namespace {

struct Placed {
    int id;
    RECT rect;  // screen pixels
};
std::vector<Placed> g_placed;
POINT g_clientOrigin{};
std::vector<int> g_focusOrder;
std::vector<int> g_commands;
std::string g_typed;
HWND g_owner = nullptr;

BOOL ProbeProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        g_placed.clear();
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            Placed p{GetDlgCtrlID(c), {}};
            GetWindowRect(c, &p.rect);
            g_placed.push_back(p);
        }
        g_clientOrigin = POINT{0, 0};
        ClientToScreen(dialog, &g_clientOrigin);
        if (lParam == 1) EndDialog(dialog, 0);
        return TRUE;
    case WM_COMMAND:
        // The fields' focus and change notifications are not what these tests look at.
        if (HIWORD(lParam) != BN_CLICKED) return TRUE;
        g_commands.push_back(int(wParam));
        if (wParam == IDOK) {
            char buf[20];
            GetDlgItemText(dialog, IDC_PASSWORD, buf, int(sizeof buf));
            g_typed = buf;
        }
        if (wParam == IDOK || wParam == IDCANCEL) EndDialog(dialog, int(wParam));
        return TRUE;
    default: return FALSE;
    }
}

// Notes the focused control whenever it changes, while the dialog runs.
void WatchFocus(HWND, UINT, UINT, DWORD) {
    const int id = GetDlgCtrlID(GetFocus());
    if (g_focusOrder.empty() || g_focusOrder.back() != id) g_focusOrder.push_back(id);
}

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, msg, wParam, lParam); }

class DialogResourceTest : public ::testing::Test {
protected:
    void Start(const std::string& script) {
        lvtest::PlatformOptions o;
        o.script = script;
        lvtest::StartPlatform(o);
        started_ = true;
        WNDCLASS wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 0));
        wc.lpszClassName = "Owner";
        RegisterClass(&wc);
        g_owner = CreateWindow("Owner", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                               lvtest::Instance(), nullptr);
        g_placed.clear();
        g_focusOrder.clear();
        g_commands.clear();
        g_typed.clear();
    }
    void TearDown() override {
        if (started_) lvtest::StopPlatform();
    }
    static RECT At(int id) {
        for (const Placed& p : g_placed)
            if (p.id == id) return p.rect;
        ADD_FAILURE() << "no control " << id;
        return RECT{};
    }
    bool started_ = false;
};

TEST_F(DialogResourceTest, ControlsLandWhereTheirDialogUnitsSay) {
    Start("");
    int bx = 0, by = 0;
    HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    ASSERT_TRUE(lv::platform::FontBaseUnits(font, &bx, &by));
    DeleteObject(font);
    ASSERT_GT(bx, 0);
    ASSERT_GT(by, 0);
    struct Item {
        int id, x, y, cx, cy;
    };
    struct Case {
        const char* name;
        int x, y;
        std::vector<Item> items;
    } cases[] = {
        {"ChgPassDlg", 8, 16,
         {{IDC_OLDPASSWORD_LABEL, 4, 3, 80, 14}, {IDC_OLDPASSWORD, 84, 3, 80, 14},
          {IDC_NEWPASSWORD_LABEL, 4, 21, 80, 14}, {IDC_NEWPASSWORD, 84, 21, 80, 14},
          {IDC_RETYPEPASSWORD_LABEL, 4, 39, 80, 14}, {IDC_RETYPEPASSWORD, 84, 39, 80, 14},
          {IDOK, 4, 59, 40, 14}, {IDC_HELP, 64, 59, 40, 14}, {IDCANCEL, 124, 59, 40, 14}}},
        {"GetPassDlg", 90, 100,
         {{IDC_PASSWORD, 71, 45, 80, 14}, {IDOK, 31, 66, 40, 14}, {IDCANCEL, 111, 66, 40, 14},
          {IDC_GETPASS_ICON, 3, 3, 18, 20}}},
        {"BadPassDlg", 8, 16, {{IDOK, 70, 50, 40, 14}, {IDC_BADPASS_ICON, 3, 3, 18, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(DialogBoxParam(lvtest::Instance(), c.name, g_owner, ProbeProc, 1), 0);
        // The owner covers the screen from (0, 0), so the dialog's client area
        // starts at the template's place.
        EXPECT_EQ(g_clientOrigin.x, c.x * bx / 4);
        EXPECT_EQ(g_clientOrigin.y, c.y * by / 8);
        for (const Item& it : c.items) {
            SCOPED_TRACE(it.id);
            const RECT r = At(it.id);
            EXPECT_EQ(r.left - g_clientOrigin.x, it.x * bx / 4);
            EXPECT_EQ(r.top - g_clientOrigin.y, it.y * by / 8);
            EXPECT_EQ(r.right - r.left, it.cx * bx / 4);
            EXPECT_EQ(r.bottom - r.top, it.cy * by / 8);
        }
    }
}

TEST_F(DialogResourceTest, ChangePasswordFocusWalksTheRowsInOrder) {
    // Tab six times round the dialog and back once; then Alt+R, Alt+H, and Escape.
    std::string script;
    for (int i = 1; i <= 6; ++i) script += std::to_string(i * 50) + " key Tab\n";
    script += "350 key Shift+Tab\n400 key Alt+R\n450 key Alt+H\n500 key Escape\n";
    Start(script);
    SetTimer(g_owner, 1, 10, WatchFocus);
    EXPECT_EQ(DialogBox(lvtest::Instance(), "ChgPassDlg", g_owner, ProbeProc), IDCANCEL);
    const std::vector<int> expected{IDC_OLDPASSWORD, IDC_NEWPASSWORD, IDC_RETYPEPASSWORD, IDOK, IDC_HELP,
                                    IDCANCEL,        IDC_OLDPASSWORD, IDCANCEL,           IDC_RETYPEPASSWORD};
    EXPECT_EQ(g_focusOrder, expected);
    // Alt+H pressed Help without taking the focus from the field.
    EXPECT_EQ(g_commands, (std::vector<int>{IDC_HELP, IDCANCEL}));
}

TEST_F(DialogResourceTest, ThePromptTakesTypingInItsFieldAndEnterIsOk) {
    Start("50 text secret\n100 key Enter\n");
    EXPECT_EQ(DialogBox(lvtest::Instance(), "GetPassDlg", g_owner, ProbeProc), IDOK);
    EXPECT_EQ(g_typed, "secret");
    EXPECT_EQ(GetActiveWindow(), g_owner);
    EXPECT_TRUE(IsWindowEnabled(g_owner));
}

}  // namespace
