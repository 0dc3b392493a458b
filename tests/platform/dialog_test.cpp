// The dialog manager as a conformance suite would test it: dialogs made from
// binary templates in memory, driven by the offscreen backend's scripted keys,
// with small control classes of the test's own that answer WM_GETDLGCODE the
// way edits, labels and buttons do and note what happens to them.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_template_builder.h"
#include "host/quit_signals.h"
#include "internal.h"
#include "support/lvtest.h"
#include "winapi.h"

namespace {

using dlgtest::TemplateBuilder;

// What the test controls and dialog procedures saw.
std::vector<int> g_focusLog;        // ids of controls as they got the focus
std::vector<int> g_commands;        // WM_COMMAND ids the dialog procedure got
std::vector<std::string> g_typed;   // characters the test edit received, per edit id
std::vector<int> g_selectAll;       // ids of edits told to select their whole text
std::vector<std::pair<int, int>> g_styles;  // BM_SETSTYLE: (id, style)

LRESULT TestButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const DWORD type = DWORD(GetWindowLong(hwnd, GWL_STYLE)) & 0x0F;
    switch (msg) {
    case WM_GETDLGCODE:
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) return DLGC_BUTTON;
        return DLGC_BUTTON | (type == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_SETSTYLE:
        g_styles.push_back({GetDlgCtrlID(hwnd), int(wParam)});
        SetWindowLong(hwnd, GWL_STYLE, LONG((DWORD(GetWindowLong(hwnd, GWL_STYLE)) & ~0x0Fu) | (wParam & 0x0F)));
        return 0;
    case WM_SETFOCUS: g_focusLog.push_back(GetDlgCtrlID(hwnd)); return 0;
    case WM_KEYUP:
        if (wParam != VK_SPACE) return 0;
        [[fallthrough]];
    case WM_LBUTTONUP:
        SendMessage(GetParent(hwnd), WM_COMMAND, WPARAM(GetDlgCtrlID(hwnd)), MAKELPARAM(hwnd, BN_CLICKED));
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT TestEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFOCUS: g_focusLog.push_back(GetDlgCtrlID(hwnd)); return 0;
    case EM_SETSEL:
        if (LOWORD(lParam) == 0 && HIWORD(lParam) == 0xFFFF) g_selectAll.push_back(GetDlgCtrlID(hwnd));
        return 0;
    case WM_CHAR: g_typed.push_back(std::to_string(GetDlgCtrlID(hwnd)) + ":" + char(wParam)); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT TestLabelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GETDLGCODE) return DLGC_STATIC;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, msg, wParam, lParam); }

// How the test dialog procedure behaves.
struct Behaviour {
    BOOL initResult = TRUE;
    std::vector<int> endOn{IDOK, IDCANCEL};  // commands that end the dialog with their id
    bool endInInit = false;
    bool destroyInInit = false;
    bool quitInInit = false;
    int nestedOn = 0;         // a command that runs a nested dialog owned by this one
    HWND owner = nullptr;     // looked at while the dialog runs
};
Behaviour g_behave;
WPARAM g_initWParam = 0;
LPARAM g_initLParam = 0;
BOOL g_ownerEnabledInside = TRUE;
int g_nestedResult = 0;
BOOL g_outerEnabledInNested = TRUE;
std::vector<uint8_t> g_nestedTemplate;
LRESULT g_defId = 0;

BOOL NestedProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_COMMAND) {
        g_outerEnabledInNested = IsWindowEnabled(GetWindow(dialog, GW_OWNER));
        EndDialog(dialog, 100 + wParam);
        return TRUE;
    }
    return FALSE;
}

BOOL TestDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        g_initWParam = wParam;
        g_initLParam = lParam;
        g_defId = SendMessage(dialog, DM_GETDEFID, 0, 0);
        if (g_behave.endInInit) EndDialog(dialog, 42);
        if (g_behave.destroyInInit) DestroyWindow(dialog);
        if (g_behave.quitInInit) PostQuitMessage(7);
        return g_behave.initResult;
    case WM_COMMAND:
        g_commands.push_back(int(wParam));
        if (g_behave.owner) g_ownerEnabledInside = IsWindowEnabled(g_behave.owner);
        if (g_behave.nestedOn && int(wParam) == g_behave.nestedOn) {
            g_nestedResult = DialogBoxIndirectParam(lvtest::Instance(), g_nestedTemplate.data(),
                                                    DWORD(g_nestedTemplate.size()), dialog, NestedProc, 0);
            return TRUE;
        }
        for (int id : g_behave.endOn)
            if (id == int(wParam)) EndDialog(dialog, id);
        return TRUE;
    default: return FALSE;
    }
}

constexpr int kEdit1 = 101, kEdit2 = 102, kEdit3 = 103, kLabel = 104, kApply = 7;

class DialogTest : public ::testing::Test {
protected:
    void Start(const std::string& script, bool truecolor = false) {
        lvtest::PlatformOptions o;
        o.width = 320;
        o.height = 240;
        o.truecolor = truecolor;
        o.script = script;
        o.timeLimitMs = 600000;
        lvtest::StartPlatform(o);
        started_ = true;
        Register("TestButton", TestButtonProc, RGB(192, 192, 192));
        Register("TestEdit", TestEditProc, RGB(255, 255, 255));
        Register("TestLabel", TestLabelProc, RGB(192, 192, 192));
        Register("Owner", OwnerProc, RGB(0, 0, 128));
        g_focusLog.clear();
        g_commands.clear();
        g_typed.clear();
        g_selectAll.clear();
        g_styles.clear();
        g_behave = Behaviour{};
        g_ownerEnabledInside = TRUE;
        g_nestedResult = 0;
    }
    void TearDown() override {
        if (started_) lvtest::StopPlatform();
    }
    static void Register(const char* name, WNDPROC proc, COLORREF color) {
        WNDCLASS wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = lvtest::Instance();
        wc.hbrBackground = CreateSolidBrush(color);
        wc.lpszClassName = name;
        RegisterClass(&wc);
    }
    HWND MakeOwner() {
        HWND owner = CreateWindow("Owner", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                                  lvtest::Instance(), nullptr);
        Pump();
        return owner;
    }
    static void Pump() {
        MSG m;
        for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    // A dialog of three edits, a label and three buttons: the label names the
    // second edit, the second edit is disabled, OK is the default.
    static TemplateBuilder Form() {
        TemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 10, 10, 150, 90, "Form");
        t.Item("TestEdit", "", kEdit1, WS_VISIBLE | WS_TABSTOP | WS_GROUP, 60, 4, 80, 12);
        t.Item("TestLabel", "&Name:", kLabel, WS_VISIBLE | WS_GROUP, 4, 20, 50, 12);
        t.Item("TestEdit", "", kEdit2, WS_VISIBLE | WS_TABSTOP | WS_DISABLED, 60, 20, 80, 12);
        t.Item("TestEdit", "", kEdit3, WS_VISIBLE | WS_TABSTOP, 60, 36, 80, 12);
        t.Item("TestButton", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 4, 70, 40, 14);
        t.Item("TestButton", "&Apply", kApply, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 54, 70, 40, 14);
        t.Item("TestButton", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 104, 70, 40, 14);
        return t;
    }
    static int Run(const std::vector<uint8_t>& bytes, HWND owner, LPARAM param = 0) {
        return DialogBoxIndirectParam(lvtest::Instance(), bytes.data(), DWORD(bytes.size()), owner, TestDlgProc, param);
    }
    bool started_ = false;
};

TEST_F(DialogTest, InitDialogNamesTheFirstTabStopAndTheFocusGoesToTheFirstEnabledOne) {
    Start("10 key Escape\n");
    HWND owner = MakeOwner();
    // The first edit disabled: the focus skips it to the third edit.
    std::vector<uint8_t> bytes = Form().Disable(0).Bytes();
    EXPECT_EQ(Run(bytes, owner, 0x12345), IDCANCEL);
    EXPECT_EQ(g_initLParam, 0x12345);
    EXPECT_NE(g_initWParam, 0);
    ASSERT_FALSE(g_focusLog.empty());
    EXPECT_EQ(g_focusLog.front(), kEdit3);
    // An edit that takes the focus from the dialog has its whole text selected.
    EXPECT_EQ(g_selectAll, std::vector<int>{kEdit3});
}

TEST_F(DialogTest, InitDialogReturningFalseLeavesTheFocusToTheProcedure) {
    Start("10 key Escape\n");
    g_behave.initResult = FALSE;
    HWND owner = MakeOwner();
    EXPECT_EQ(Run(Form().Bytes(), owner), IDCANCEL);
    // Nobody focused a control in WM_INITDIALOG; when the dialog became active,
    // the first tab stop got the focus.
    ASSERT_FALSE(g_focusLog.empty());
    EXPECT_EQ(g_focusLog.front(), kEdit1);
}

TEST_F(DialogTest, TabAndShiftTabWrapAroundTheEnabledTabStops) {
    Start("10 key Tab\n20 key Tab\n30 key Tab\n40 key Tab\n50 key Tab\n60 key Shift+Tab\n70 key Shift+Tab\n80 key Escape\n");
    HWND owner = MakeOwner();
    EXPECT_EQ(Run(Form().Bytes(), owner), IDCANCEL);
    // edit 1, edit 3 (edit 2 is disabled), OK, Apply, Cancel, back to edit 1; then back twice.
    const std::vector<int> expected{kEdit1, kEdit3, IDOK, kApply, IDCANCEL, kEdit1, IDCANCEL, kApply};
    EXPECT_EQ(g_focusLog, expected);
}

TEST_F(DialogTest, ArrowsMoveWithinAGroupOnly) {
    // From OK, Right goes to Apply and Cancel and wraps to OK within the buttons' group.
    Start("10 key Tab\n20 key Tab\n30 key Right\n40 key Right\n50 key Right\n60 key Left\n70 key Escape\n");
    HWND owner = MakeOwner();
    EXPECT_EQ(Run(Form().Bytes(), owner), IDCANCEL);
    const std::vector<int> expected{kEdit1, kEdit3, IDOK, kApply, IDCANCEL, IDOK, IDCANCEL};
    EXPECT_EQ(g_focusLog, expected);
}

TEST_F(DialogTest, EnterPressesTheDefaultOrTheFocusedPushButtonAndEscapeIsCancel) {
    struct Case {
        const char* name;
        std::string script;
        bool disableOk;
        int result;
        std::vector<int> commands;
    } cases[] = {
        {"enter in an edit is the default button", "10 key Enter\n", false, IDOK, {IDOK}},
        {"enter on a push button is that button", "10 key Shift+Tab\n20 key Enter\n", false, IDCANCEL, {IDCANCEL}},
        {"enter on another push button", "10 key Shift+Tab\n20 key Shift+Tab\n30 key Enter\n40 key Escape\n", false,
         IDCANCEL, {kApply, IDCANCEL}},
        {"a disabled default button ignores enter", "10 key Enter\n20 key Escape\n", true, IDCANCEL, {IDCANCEL}},
        {"escape is command 2", "10 key Escape\n", false, IDCANCEL, {IDCANCEL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.script);
        HWND owner = MakeOwner();
        TemplateBuilder t = Form();
        if (c.disableOk) t.Disable(4);
        EXPECT_EQ(Run(t.Bytes(), owner), c.result);
        EXPECT_EQ(g_commands, c.commands);
        lvtest::StopPlatform();
        started_ = false;
    }
}

TEST_F(DialogTest, EscapeSendsCancelEvenWithoutACancelButton) {
    Start("10 key Escape\n20 key Escape\n30 key Enter\n");
    HWND owner = MakeOwner();
    g_behave.endOn = {IDOK};
    TemplateBuilder t(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 8, 16, 100, 40, "Notice");
    t.Item("TestButton", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 30, 20, 40, 14);
    EXPECT_EQ(Run(t.Bytes(), owner), IDOK);
    EXPECT_EQ(g_commands, (std::vector<int>{IDCANCEL, IDCANCEL, IDOK}));
}

TEST_F(DialogTest, CloseAndAltF4ArriveAsCancel) {
    Start("10 close\n20 key Alt+F4\n30 key Enter\n");
    HWND owner = MakeOwner();
    g_behave.endOn = {IDOK};
    EXPECT_EQ(Run(Form().Bytes(), owner), IDOK);
    EXPECT_EQ(g_commands, (std::vector<int>{IDCANCEL, IDCANCEL, IDOK}));
}

TEST_F(DialogTest, MnemonicsFocusTheLabelledControlOrPressTheButton) {
    // Alt+N: the label passes the focus on, but the edit after it is disabled, so
    // the next tab stop gets it. Alt+A presses Apply. A plain letter types into an
    // edit; on a push button, which wants no characters, it is a mnemonic.
    Start("10 key Alt+N\n20 key Alt+A\n30 text a\n40 key Tab\n50 key Tab\n60 text a\n70 key Escape\n");
    HWND owner = MakeOwner();
    EXPECT_EQ(Run(Form().Bytes(), owner), IDCANCEL);
    EXPECT_EQ(g_focusLog, (std::vector<int>{kEdit1, kEdit3, IDOK, kApply}));
    EXPECT_EQ(g_commands, (std::vector<int>{kApply, kApply, IDCANCEL}));
    EXPECT_EQ(g_typed, std::vector<std::string>{"103:a"});
}

TEST_F(DialogTest, TheOwnerIsDisabledWhileTheDialogRunsAndGetsTheActivationBack) {
    Start("10 key Escape\n");
    HWND owner = MakeOwner();
    ASSERT_EQ(GetActiveWindow(), owner);
    g_behave.owner = owner;
    EXPECT_EQ(Run(Form().Bytes(), owner), IDCANCEL);
    EXPECT_FALSE(g_ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(lv::platform::P().modalDepth, 0);
}

TEST_F(DialogTest, ANestedDialogDisablesTheOuterOneUntilItEnds) {
    // Apply opens a notice owned by the dialog; Escape reaches the notice, not the dialog.
    Start("10 key Alt+A\n20 key Escape\n30 key Escape\n");
    HWND owner = MakeOwner();
    g_behave.nestedOn = kApply;
    TemplateBuilder notice(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 20, 20, 80, 40, "Notice");
    notice.Item("TestButton", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 20, 20, 40, 14);
    g_nestedTemplate = notice.Bytes();
    EXPECT_EQ(Run(Form().Bytes(), owner), IDCANCEL);
    EXPECT_EQ(g_nestedResult, 100 + IDCANCEL);
    EXPECT_FALSE(g_outerEnabledInNested);
    EXPECT_EQ(g_commands, (std::vector<int>{kApply, IDCANCEL}));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(DialogTest, EndingOrDestroyingInsideInitDialog) {
    struct Case {
        const char* name;
        bool end, destroy;
        int result;
    } cases[] = {{"EndDialog", true, false, 42}, {"DestroyWindow", false, true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start("");
        HWND owner = MakeOwner();
        g_behave.endInInit = c.end;
        g_behave.destroyInInit = c.destroy;
        EXPECT_EQ(Run(Form().Bytes(), owner), c.result);
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_EQ(GetActiveWindow(), owner);
        // Nothing of the dialog is left.
        EXPECT_EQ(GetWindow(owner, GW_HWNDFIRST), owner);
        lvtest::StopPlatform();
        started_ = false;
    }
}

TEST_F(DialogTest, AQuitMessageEndsTheDialogAndIsPostedAgain) {
    Start("");
    HWND owner = MakeOwner();
    g_behave.quitInInit = true;
    EXPECT_EQ(Run(Form().Bytes(), owner), IDCANCEL);
    // The quit message comes after whatever was posted before it.
    MSG m{};
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) && m.message != WM_QUIT) DispatchMessage(&m);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7);
}

TEST_F(DialogTest, DefIdComesFromTheTemplateAndFollowsTheFocusedPushButton) {
    Start("10 key Shift+Tab\n20 key Tab\n30 key Escape\n");
    HWND owner = MakeOwner();
    EXPECT_EQ(Run(Form().Bytes(), owner), IDCANCEL);
    EXPECT_EQ(g_defId, MAKELONG(IDOK, DC_HASDEFID));
    // Cancel took the default look while it had the focus; OK got it back when
    // the focus went on to an edit.
    const std::vector<std::pair<int, int>> expected{
        {IDOK, BS_PUSHBUTTON}, {IDCANCEL, BS_DEFPUSHBUTTON}, {IDCANCEL, BS_PUSHBUTTON}, {IDOK, BS_DEFPUSHBUTTON}};
    EXPECT_EQ(g_styles, expected);

    // Without a default push button in the template, IDOK is the default.
    TemplateBuilder plain(WS_POPUP | DS_SETFONT, 0, 0, 50, 20, "");
    plain.Item("TestButton", "Go", 9, WS_VISIBLE | WS_TABSTOP, 0, 0, 40, 14);
    g_behave.endInInit = true;
    EXPECT_EQ(Run(plain.Bytes(), owner), 42);
    EXPECT_EQ(g_defId, MAKELONG(IDOK, DC_HASDEFID));
}

TEST_F(DialogTest, ControlsArePlacedInDialogUnitsFromTheOwnersClientArea) {
    Start("");
    HWND owner = CreateWindow("Owner", "owner", WS_POPUP | WS_VISIBLE | WS_BORDER, 20, 10, 200, 150, nullptr,
                              nullptr, lvtest::Instance(), nullptr);
    int bx = 0, by = 0;
    ASSERT_TRUE(lv::platform::FontBaseUnits(HFONT(GetStockObject(DEFAULT_GUI_FONT)), &bx, &by));
    static RECT client, edit, button;
    static HWND seenOwner;
    struct Probe {
        static BOOL Proc(HWND dialog, UINT msg, WPARAM, LPARAM) {
            if (msg != WM_INITDIALOG) return FALSE;
            POINT origin{0, 0};
            ClientToScreen(dialog, &origin);
            GetClientRect(dialog, &client);
            OffsetBy(&client, origin);
            GetWindowRect(GetDlgItem(dialog, kEdit1), &edit);
            GetWindowRect(GetDlgItem(dialog, IDOK), &button);
            seenOwner = GetWindow(dialog, GW_OWNER);
            EndDialog(dialog, 1);
            return TRUE;
        }
        static void OffsetBy(RECT* r, POINT p) {
            r->left = SHORT(r->left + p.x), r->right = SHORT(r->right + p.x);
            r->top = SHORT(r->top + p.y), r->bottom = SHORT(r->bottom + p.y);
        }
    };
    std::vector<uint8_t> bytes = Form().Bytes();
    ASSERT_EQ(DialogBoxIndirectParam(nullptr, bytes.data(), DWORD(bytes.size()), owner, Probe::Proc, 0), 1);
    EXPECT_EQ(seenOwner, owner);
    // The owner's client area starts inside its one-pixel border at (21, 11).
    const int ox = 21 + 10 * bx / 4, oy = 11 + 10 * by / 8;
    EXPECT_EQ(client.left, ox);
    EXPECT_EQ(client.top, oy);
    EXPECT_EQ(client.right - client.left, 150 * bx / 4);
    EXPECT_EQ(client.bottom - client.top, 90 * by / 8);
    EXPECT_EQ(edit.left, ox + 60 * bx / 4);
    EXPECT_EQ(edit.top, oy + 4 * by / 8);
    EXPECT_EQ(edit.right - edit.left, 80 * bx / 4);
    EXPECT_EQ(button.top, oy + 70 * by / 8);
    EXPECT_EQ(button.bottom - button.top, 14 * by / 8);

    // A dialog placed past the screen's edge is moved onto it.
    TemplateBuilder far(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_ABSALIGN, 600, 400, 100, 50, "Far");
    far.Item("TestEdit", "", kEdit1, WS_VISIBLE | WS_TABSTOP, 0, 0, 40, 12);
    far.Item("TestButton", "OK", IDOK, WS_VISIBLE, 0, 20, 40, 14);
    bytes = far.Bytes();
    ASSERT_EQ(DialogBoxIndirectParam(nullptr, bytes.data(), DWORD(bytes.size()), owner, Probe::Proc, 0), 1);
    // The modal frame is four pixels wide around the client area.
    EXPECT_LE(client.right + 4, 320);
    EXPECT_LE(client.bottom + 4, 240);
    EXPECT_GT(client.left, 0);
}

TEST_F(DialogTest, ThePixelsUnderTheDialogAreRestoredWhenItCloses) {
    Start("10 key Escape\n", true);
    HWND owner = MakeOwner();
    // Something drawn on the owner that its painting would not give back.
    HDC dc = GetDC(owner);
    for (int x = 0; x < 320; x += 3) SetPixel(dc, x, (x * 7) % 240, RGB(255, 255, 0));
    ReleaseDC(owner, dc);
    static std::vector<uint8_t> before;
    before = lv::platform::P().display.screen.bits;
    static bool drawnOver = false;
    struct Probe {
        static BOOL Proc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
            if (msg == WM_COMMAND) {
                // By the time a key arrives the dialog has painted itself over the owner.
                drawnOver = lv::platform::P().display.screen.bits != before;
                EndDialog(dialog, int(wParam));
                return TRUE;
            }
            (void)lParam;
            return FALSE;
        }
    };
    std::vector<uint8_t> bytes = Form().Bytes();
    ASSERT_EQ(DialogBoxIndirectParam(nullptr, bytes.data(), DWORD(bytes.size()), owner, Probe::Proc, 0), IDCANCEL);
    EXPECT_TRUE(drawnOver);
    EXPECT_TRUE(lv::platform::P().display.screen.bits == before);
}

TEST_F(DialogTest, DialogItemTextAndMessages) {
    Start("");
    HWND owner = MakeOwner();
    static UINT copied = 0, copiedAll = 0, missing = 0;
    static std::string small, all;
    static LRESULT toMissing = 1;
    struct Probe {
        static BOOL Proc(HWND dialog, UINT msg, WPARAM, LPARAM) {
            if (msg != WM_INITDIALOG) return FALSE;
            SetDlgItemText(dialog, kEdit1, "abcdef");
            char buf[16];
            copied = GetDlgItemText(dialog, kEdit1, buf, 4);
            small = buf;
            copiedAll = GetDlgItemText(dialog, kEdit1, buf, int(sizeof buf));
            all = buf;
            std::strcpy(buf, "junk");
            missing = GetDlgItemText(dialog, 999, buf, int(sizeof buf));
            if (buf[0] != 0) missing = 99;
            toMissing = SendDlgItemMessage(dialog, 999, WM_GETTEXTLENGTH, 0, 0);
            EndDialog(dialog, 3);
            return TRUE;
        }
    };
    std::vector<uint8_t> bytes = Form().Bytes();
    ASSERT_EQ(DialogBoxIndirectParam(nullptr, bytes.data(), DWORD(bytes.size()), owner, Probe::Proc, 0), 3);
    EXPECT_EQ(copied, 3u);
    EXPECT_EQ(small, "abc");
    EXPECT_EQ(copiedAll, 6u);
    EXPECT_EQ(all, "abcdef");
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(toMissing, 0);
}

TEST_F(DialogTest, BadTemplatesAndMissingResourcesAreRefused) {
    Start("");
    HWND owner = MakeOwner();
    std::vector<uint8_t> bytes = Form().Bytes();
    // Cut short anywhere, the template is refused without running anything.
    for (size_t n : {size_t(0), size_t(10), bytes.size() / 2, bytes.size() - 1})
        EXPECT_EQ(DialogBoxIndirectParam(nullptr, bytes.data(), DWORD(n), owner, TestDlgProc, 0), -1) << n;
    // A control of a class nobody registered.
    TemplateBuilder t(WS_POPUP | DS_SETFONT, 0, 0, 50, 20, "");
    t.Item("NoSuchClass", "", 1, WS_VISIBLE, 0, 0, 10, 10);
    bytes = t.Bytes();
    EXPECT_EQ(Run(bytes, owner), -1);
    EXPECT_EQ(DialogBox(lvtest::Instance(), "NoSuchDialog", owner, TestDlgProc), -1);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetWindow(owner, GW_HWNDFIRST), owner);
}

TEST(DialogDeathTest, ASignalWhileADialogRunsEndsTheProgramCleanly) {
    // SIGTERM arrives while the dialog's own loop waits for input: the program
    // ends at once with exit code 0, through the platform's ordinary shutdown.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            lv::host::InstallQuitSignals();
            lvtest::PlatformOptions o;
            o.width = 160;
            o.height = 120;
            lvtest::StartPlatform(o);
            WNDCLASS wc{};
            wc.lpfnWndProc = TestEditProc;
            wc.lpszClassName = "TestEdit";
            RegisterClass(&wc);
            struct Probe {
                static BOOL Proc(HWND, UINT msg, WPARAM, LPARAM) {
                    if (msg == WM_INITDIALOG) std::raise(SIGTERM);
                    return FALSE;
                }
            };
            TemplateBuilder t(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 4, 4, 60, 30, "Ask");
            t.Item("TestEdit", "", kEdit1, WS_VISIBLE | WS_TABSTOP, 4, 4, 40, 12);
            std::vector<uint8_t> bytes = t.Bytes();
            DialogBoxIndirectParam(nullptr, bytes.data(), DWORD(bytes.size()), nullptr, Probe::Proc, 0);
            std::exit(5);  // not reached: the dialog never ends by itself
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
