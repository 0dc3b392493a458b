// The STATIC, BUTTON and EDIT classes as a conformance suite would test them,
// on a plain parent window that records the commands its controls send: check
// boxes that do or do not toggle themselves, push buttons that act only on a
// release over them, the edit field's limit, masking, width, keys, mouse,
// notifications and selection, disabled controls, colours asked of the parent,
// and a stored picture of them all. The screen runs in true colour so that
// pixels read back as RGB colours, but for the picture, which is taken on the
// palette screen as the dialogs show on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gdi_fixture.h"
#include "host/offscreen/png_writer.h"
#include "support/golden.h"
#include "user/controls/controls.h"

namespace {

struct Command {
    WORD id;
    WORD code;
    HWND from;
};
std::vector<Command> g_commands;
HBRUSH g_ctlColorBrush = nullptr;  // what the parent answers WM_CTLCOLOR with, when set

LRESULT PanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) g_commands.push_back({wParam, HIWORD(lParam), HWND(int(LOWORD(lParam)))});
    if (msg == WM_CTLCOLOR && g_ctlColorBrush) return LRESULT(WORD(g_ctlColorBrush));
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

int CountCodes(WORD id, WORD code) {
    int n = 0;
    for (const Command& c : g_commands) n += c.id == id && c.code == code;
    return n;
}

constexpr uint32_t kGrey = 0xC0C0C0, kWhite = 0xFFFFFF, kBlack = 0x000000, kDarkGrey = 0x808080;

class ControlsTest : public gditest::GdiTest {
protected:
    void SetUp() override {}
    void StartOn(bool truecolor, int width = 240, int height = 160) {
        lvtest::PlatformOptions o;
        o.width = width;
        o.height = height;
        o.truecolor = truecolor;
        lvtest::StartPlatform(o);
        started_ = true;
        WNDCLASS wc{};
        wc.lpfnWndProc = PanelProc;
        wc.hInstance = lvtest::Instance();
        wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
        wc.lpszClassName = "Panel";
        ASSERT_TRUE(RegisterClass(&wc));
        panel_ = CreateWindow("Panel", "", WS_POPUP | WS_VISIBLE, 0, 0, SHORT(width), SHORT(height), nullptr, nullptr,
                              lvtest::Instance(), nullptr);
        ASSERT_TRUE(panel_);
        g_commands.clear();
        g_ctlColorBrush = nullptr;
        Pump();
    }
    HWND Make(const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h) {
        HWND hwnd = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, SHORT(x), SHORT(y), SHORT(w), SHORT(h), panel_,
                                 (HMENU)id, lvtest::Instance(), nullptr);
        EXPECT_TRUE(hwnd) << cls;
        Pump();
        return hwnd;
    }
    static void Pump() {
        MSG m;
        for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    static void Mouse(lv::host::InputEvent::Type type, int x, int y) {
        lv::host::InputEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        lv::platform::TranslateHostEvent(e);
        Pump();
    }
    static void Press(int x, int y) { Mouse(lv::host::InputEvent::Type::ButtonDown, x, y); }
    static void MoveTo(int x, int y) { Mouse(lv::host::InputEvent::Type::MouseMove, x, y); }
    static void Release(int x, int y) { Mouse(lv::host::InputEvent::Type::ButtonUp, x, y); }
    static void Click(int x, int y) {
        Press(x, y);
        Release(x, y);
    }
    static void Key(WORD vk, bool down, bool shift = false, uint8_t ch = 0) {
        lv::host::InputEvent e;
        e.type = down ? lv::host::InputEvent::Type::KeyDown : lv::host::InputEvent::Type::KeyUp;
        e.vk = vk;
        e.ch = ch;
        e.shift = shift;
        lv::platform::TranslateHostEvent(e);
        Pump();
    }
    static void Tap(WORD vk, bool shift = false, uint8_t ch = 0) {
        Key(vk, true, shift, ch);
        Key(vk, false, shift);
    }
    static void Type(const std::string& text) {
        for (char c : text) {
            lv::host::InputEvent e;
            e.type = lv::host::InputEvent::Type::Char;
            e.ch = uint8_t(c);
            lv::platform::TranslateHostEvent(e);
            Pump();
        }
    }
    static std::string Text(HWND hwnd) {
        char buffer[256];
        int n = GetWindowText(hwnd, buffer, sizeof buffer);
        return std::string(buffer, size_t(std::max(n, 0)));
    }
    static std::pair<int, int> Selection(HWND edit) {
        LONG sel = SendMessage(edit, EM_GETSEL, 0, 0);
        return {LOWORD(sel), HIWORD(sel)};
    }
    // How many pixels of a screen rectangle have a colour.
    static int CountColor(int left, int top, int right, int bottom, uint32_t color) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += ScreenValue(x, y) == color;
        return n;
    }
    // The pixel width of a text in the controls' font.
    static int TextWidth(const char* text) {
        HDC hdc = GetDC(nullptr);
        SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
        SIZE size{};
        GetTextExtentPoint(hdc, text, int(std::strlen(text)), &size);
        ReleaseDC(nullptr, hdc);
        return size.cx;
    }

    HWND panel_ = nullptr;
};

TEST_F(ControlsTest, CheckBoxReportsTheClickWhileTheAutomaticOneTogglesItself) {
    StartOn(true);
    HWND plain = Make("BUTTON", "Plain", BS_CHECKBOX | WS_TABSTOP, 10, 10, 10, 100, 16);
    HWND automatic = Make("button", "Auto", BS_AUTOCHECKBOX | WS_TABSTOP, 11, 10, 30, 100, 16);
    Click(15, 18);
    Click(15, 38);
    EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(automatic, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(CountCodes(10, BN_CLICKED), 1);
    EXPECT_EQ(CountCodes(11, BN_CLICKED), 1);
    EXPECT_EQ(GetFocus(), automatic);  // a click gives a tab stop the focus

    // The owner checks the plain box itself; that sends nothing.
    SendMessage(plain, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(CountCodes(10, BN_CLICKED), 1);
    // The X shows in the square: black pixels inside it.
    EXPECT_GT(CountColor(11, 14, 22, 25, kBlack), 10);

    // Space on the focused automatic box turns it back over.
    Tap(VK_SPACE, false, ' ');
    EXPECT_EQ(SendMessage(automatic, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(CountCodes(11, BN_CLICKED), 2);
    EXPECT_EQ(SendMessage(automatic, WM_GETDLGCODE, 0, 0), DLGC_BUTTON);
}

TEST_F(ControlsTest, PushButtonClicksOnlyWhenReleasedOverIt) {
    struct Path {
        const char* name;
        std::vector<std::pair<int, int>> moves;  // mouse positions while held
        int clicks;
    };
    const Path paths[] = {
        {"press and release", {}, 1},
        {"press, move off, release", {{150, 100}}, 0},
        {"press, move off and back, release", {{150, 100}, {40, 20}}, 1},
    };
    StartOn(true);
    HWND button = Make("BUTTON", "OK", BS_PUSHBUTTON, 1, 10, 10, 60, 24);
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        g_commands.clear();
        Press(30, 20);
        EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
        EXPECT_EQ(GetCapture(), button);
        int x = 30, y = 20;
        for (auto [mx, my] : path.moves) {
            MoveTo(mx, my);
            x = mx;
            y = my;
            const bool over = mx >= 10 && mx < 70 && my >= 10 && my < 34;
            EXPECT_EQ((SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0, over);
        }
        Release(x, y);
        EXPECT_EQ(CountCodes(1, BN_CLICKED), path.clicks);
        EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
        EXPECT_FALSE(GetCapture());
    }
    // Push buttons take the focus when clicked, without WS_TABSTOP.
    EXPECT_EQ(GetFocus(), button);
}

TEST_F(ControlsTest, SpaceOnAFocusedButtonPressesItAndClicksOnRelease) {
    StartOn(true);
    HWND button = Make("BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 2, 10, 10, 60, 24);
    SetFocus(button);
    EXPECT_NE(SendMessage(button, BM_GETSTATE, 0, 0) & BST_FOCUS, 0);
    Key(VK_SPACE, true, false, ' ');
    EXPECT_NE(SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    EXPECT_EQ(CountCodes(2, BN_CLICKED), 0);
    // Pressed, the shadow runs along the top: grey where the face was white.
    EXPECT_EQ(ScreenValue(30, 11), kDarkGrey);
    Key(VK_SPACE, false);
    EXPECT_EQ(CountCodes(2, BN_CLICKED), 1);
    EXPECT_EQ(ScreenValue(30, 11), kWhite);

    // The default style moves with BM_SETSTYLE, and the dialog code with it.
    EXPECT_EQ(SendMessage(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    SendMessage(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessage(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    Pump();
    EXPECT_EQ(ScreenValue(30, 11), kBlack);  // the heavier border
    SendMessage(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    Pump();
    EXPECT_EQ(ScreenValue(30, 11), kWhite);
}

TEST_F(ControlsTest, GroupBoxNeitherHidesNorTakesTheClicksOfWhatItSurrounds) {
    StartOn(true);
    // Listed first, the box is above the check box in the window order.
    HWND group = Make("BUTTON", "Group", BS_GROUPBOX, 5, 5, 5, 150, 60);
    HWND box = Make("BUTTON", "Inside", BS_AUTOCHECKBOX | WS_TABSTOP, 6, 15, 25, 100, 16);
    ASSERT_EQ(GetWindow(panel_, GW_CHILD), group);
    Click(20, 33);
    EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(CountCodes(6, BN_CLICKED), 1);
    EXPECT_EQ(CountCodes(5, BN_CLICKED), 0);
    EXPECT_GT(CountColor(16, 27, 27, 38, kBlack), 10);  // the X shows
    // The frame's left side and the white square are both there.
    EXPECT_EQ(ScreenValue(5, 40), kBlack);
    EXPECT_EQ(ScreenValue(16, 28), kWhite);
    EXPECT_NE(GetFocus(), group);
}

TEST_F(ControlsTest, DialogCodesOfEachKind) {
    StartOn(true);
    struct Case {
        const char* cls;
        DWORD style;
        LRESULT code;
    };
    const Case cases[] = {
        {"STATIC", SS_LEFT, DLGC_STATIC},
        {"STATIC", SS_ICON, DLGC_STATIC},
        {"BUTTON", BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {"BUTTON", BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {"BUTTON", BS_CHECKBOX, DLGC_BUTTON},
        {"BUTTON", BS_AUTOCHECKBOX, DLGC_BUTTON},
        {"BUTTON", BS_GROUPBOX, DLGC_STATIC},
        {"EDIT", WS_BORDER, DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS},
    };
    for (const Case& c : cases) {
        HWND hwnd = Make(c.cls, "", c.style, 5, 0, 0, 20, 20);
        EXPECT_EQ(SendMessage(hwnd, WM_GETDLGCODE, 0, 0), c.code) << c.cls << " " << c.style;
        DestroyWindow(hwnd);
    }
}

TEST_F(ControlsTest, EditTakesNoMoreThanItsLimit) {
    StartOn(true);
    HWND edit = Make("EDIT", "", WS_BORDER | ES_AUTOHSCROLL, 7, 10, 10, 100, 20);
    SendMessage(edit, EM_LIMITTEXT, 20, 0);
    SetFocus(edit);
    Type("abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ(Text(edit), "abcdefghijklmnopqrst");
    EXPECT_EQ(CountCodes(7, EN_CHANGE), 20);
    EXPECT_EQ(CountCodes(7, EN_MAXTEXT), 5);
    EXPECT_EQ(SendMessage(edit, EM_LINELENGTH, 0, 0), 20);
    // Limit 0 is the default of 30000.
    SendMessage(edit, EM_LIMITTEXT, 0, 0);
    Type("z");
    EXPECT_EQ(GetWindowTextLength(edit), 21);
}

TEST_F(ControlsTest, FieldWithoutAutoScrollRefusesWhatDoesNotFit) {
    StartOn(true);
    HWND fixed = Make("EDIT", "", WS_BORDER, 7, 10, 10, 50, 20);
    HWND scrolling = Make("EDIT", "", WS_BORDER | ES_AUTOHSCROLL, 8, 10, 40, 50, 20);
    SetFocus(fixed);
    Type(std::string(20, 'W'));
    const std::string kept = Text(fixed);
    EXPECT_GT(kept.size(), 0u);
    EXPECT_LT(kept.size(), 20u);
    // What it kept fits the area inside the border, and one more would not.
    EXPECT_LE(TextWidth(kept.c_str()), 50 - 2 * 3);
    EXPECT_GT(TextWidth((kept + "W").c_str()), 50 - 2 * 3 - 1);
    EXPECT_EQ(CountCodes(7, EN_MAXTEXT), int(20 - kept.size()));

    SetFocus(scrolling);
    Type(std::string(20, 'W'));
    EXPECT_EQ(Text(scrolling), std::string(20, 'W'));
    // Scrolled to keep the caret in view: the caret stays inside the field.
    POINT caret;
    GetCaretPos(&caret);
    EXPECT_GE(caret.x, 0);
    EXPECT_LT(caret.x, 50);
}

TEST_F(ControlsTest, PasswordFieldDrawsMasksAndNoLetters) {
    StartOn(true);
    HWND password = Make("EDIT", "", WS_BORDER | ES_PASSWORD, 1, 10, 10, 80, 20);
    Make("EDIT", "*****", WS_BORDER, 2, 10, 40, 80, 20);
    HWND letters = Make("EDIT", "", WS_BORDER, 3, 10, 70, 80, 20);
    SetWindowText(password, "WWWWW");
    SetWindowText(letters, "WWWWW");
    Pump();
    EXPECT_EQ(Text(password), "WWWWW");  // the text itself is kept
    EXPECT_EQ(SendMessage(password, EM_GETPASSWORDCHAR, 0, 0), '*');
    auto same = [](int y0, int y1) {
        for (int y = 0; y < 20; ++y)
            for (int x = 10; x < 90; ++x)
                if (ScreenValue(x, y0 + y) != ScreenValue(x, y1 + y)) return false;
        return true;
    };
    EXPECT_TRUE(same(10, 40));
    EXPECT_FALSE(same(10, 70));
    // Another mask character, then none.
    SendMessage(password, EM_SETPASSWORDCHAR, '#', 0);
    Pump();
    EXPECT_FALSE(same(10, 40));
    SendMessage(password, EM_SETPASSWORDCHAR, 0, 0);
    Pump();
    EXPECT_TRUE(same(10, 70));
}

TEST_F(ControlsTest, NotificationsComeInOrder) {
    StartOn(true);
    HWND edit = Make("EDIT", "", WS_BORDER | ES_AUTOHSCROLL, 9, 10, 10, 100, 20);
    HWND other = Make("BUTTON", "Other", BS_PUSHBUTTON, 1, 10, 40, 60, 20);
    g_commands.clear();
    SetFocus(edit);
    Type("ab");
    EXPECT_TRUE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    SetWindowText(edit, "xyz");
    EXPECT_FALSE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    SetFocus(other);
    std::vector<WORD> codes;
    for (const Command& c : g_commands)
        if (c.id == 9 && c.code != EN_UPDATE) {
            codes.push_back(c.code);
            EXPECT_EQ(c.from, edit);
        }
    EXPECT_EQ(codes, (std::vector<WORD>{EN_SETFOCUS, EN_CHANGE, EN_CHANGE, EN_CHANGE, EN_KILLFOCUS}));
}

TEST_F(ControlsTest, KeysMoveSelectAndDelete) {
    struct Case {
        const char* name;
        const char* text;
        WORD selStart, selEnd;
        std::vector<std::pair<WORD, bool>> keys;  // key, shift held
        std::string typed;
        const char* result;
        int caret;
    };
    const Case cases[] = {
        {"Shift+Home selects to the start, typing replaces it", "hello", 5, 5, {{VK_HOME, true}}, "x", "x", 1},
        {"Backspace deletes before the caret", "hello", 5, 5, {{VK_BACK, false}}, "", "hell", 4},
        {"Delete deletes after the caret", "hello", 0, 0, {{VK_DELETE, false}}, "", "ello", 0},
        {"Backspace deletes a selection", "hello", 1, 4, {{VK_BACK, false}}, "", "ho", 1},
        {"Left and Right move the caret", "hello", 5, 5, {{VK_LEFT, false}, {VK_LEFT, false}, {VK_RIGHT, false}}, "-",
         "hell-o", 5},
        {"Shift+Left selects, Delete removes it", "hello", 5, 5, {{VK_LEFT, true}, {VK_LEFT, true}, {VK_DELETE, false}},
         "", "hel", 3},
        {"Home then Shift+End selects all", "hello", 2, 2, {{VK_HOME, false}, {VK_END, true}}, "ab", "ab", 2},
        {"Backspace at the start does nothing", "hello", 0, 0, {{VK_BACK, false}}, "", "hello", 0},
    };
    StartOn(true);
    HWND edit = Make("EDIT", "", WS_BORDER | ES_AUTOHSCROLL, 4, 10, 10, 150, 20);
    SetFocus(edit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWindowText(edit, c.text);
        SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(c.selStart, c.selEnd));
        for (auto [vk, shift] : c.keys) Tap(vk, shift, vk == VK_BACK ? '\b' : 0);
        Type(c.typed);
        EXPECT_EQ(Text(edit), c.result);
        EXPECT_EQ(Selection(edit), std::make_pair(c.caret, c.caret));
    }
    // EM_SETSEL with -1 as the end selects to the end; EM_REPLACESEL puts text there.
    SetWindowText(edit, "abcdef");
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(2, -1));
    EXPECT_EQ(Selection(edit), std::make_pair(2, 6));
    SendMessage(edit, EM_REPLACESEL, 0, (LPARAM)(LPCSTR) "XY");
    EXPECT_EQ(Text(edit), "abXY");
    EXPECT_EQ(SendMessage(edit, EM_LINELENGTH, 0, 0), 4);
}

TEST_F(ControlsTest, CaseStylesConvertWhatIsTypedAndSet) {
    struct Case {
        DWORD style;
        const char* typed;
        const char* set;
        const char* typedResult;
        const char* setResult;
    };
    const Case cases[] = {
        {ES_UPPERCASE, "aBc1", "mIxEd", "ABC1", "MIXED"},
        {ES_LOWERCASE, "aBc1", "mIxEd", "abc1", "mixed"},
        {0, "aBc1", "mIxEd", "aBc1", "mIxEd"},
    };
    StartOn(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        HWND edit = Make("EDIT", "", WS_BORDER | ES_AUTOHSCROLL | c.style, 4, 10, 10, 150, 20);
        SetFocus(edit);
        Type(c.typed);
        EXPECT_EQ(Text(edit), c.typedResult);
        SetWindowText(edit, c.set);
        EXPECT_EQ(Text(edit), c.setResult);
        DestroyWindow(edit);
    }
}

TEST_F(ControlsTest, EditShowsTheIBeamAndKeepsItsFont) {
    StartOn(true);
    HWND edit = Make("EDIT", "", WS_BORDER, 4, 10, 10, 150, 20);
    SendMessage(edit, WM_SETCURSOR, (WPARAM)edit, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(SetCursor(LoadCursor(nullptr, IDC_ARROW)), LoadCursor(nullptr, IDC_IBEAM));
    EXPECT_FALSE(SendMessage(edit, WM_GETFONT, 0, 0));  // the stock dialog font
    HFONT font = CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "Sans");
    SendMessage(edit, WM_SETFONT, (WPARAM)font, TRUE);
    EXPECT_EQ(HFONT(int(SendMessage(edit, WM_GETFONT, 0, 0))), font);
    // The caret takes the height of the new font's line.
    SetFocus(edit);
    SetWindowText(edit, "W");
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(1, 1));
    POINT caret;
    GetCaretPos(&caret);
    HDC hdc = GetDC(nullptr);
    SelectObject(hdc, font);
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    SIZE w;
    GetTextExtentPoint(hdc, "W", 1, &w);
    ReleaseDC(nullptr, hdc);
    EXPECT_EQ(caret.x, 3 + w.cx);
    EXPECT_EQ(caret.y, 2 + std::max(0, (16 - tm.tmHeight) / 2));
    DestroyWindow(edit);
    DeleteObject(font);
}

// Every block of text the field lets go of, as it stood just before it was freed.
std::vector<std::string> g_freedBlocks;
void RecordFreedBlock(const char* block, size_t size) { g_freedBlocks.emplace_back(block, size); }

TEST_F(ControlsTest, TypedTextIsWipedBeforeItsMemoryIsFreed) {
    StartOn(true);
    g_freedBlocks.clear();
    lv::platform::g_editFreeHook = RecordFreedBlock;
    HWND edit = Make("EDIT", "", WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL, 4, 10, 10, 150, 20);
    SetFocus(edit);
    // Enough to make the buffer grow more than once, then replaced, then destroyed.
    Type("correct horse battery staple");
    SetWindowText(edit, "x");
    DestroyWindow(edit);
    lv::platform::g_editFreeHook = nullptr;
    ASSERT_GE(g_freedBlocks.size(), 2u);
    for (const std::string& block : g_freedBlocks) EXPECT_EQ(block, std::string(block.size(), '\0'));
}

TEST_F(ControlsTest, ClickPlacesTheCaretAndDragSelects) {
    StartOn(true);
    HWND edit = Make("EDIT", "", WS_BORDER | ES_AUTOHSCROLL, 4, 10, 10, 150, 20);
    SetWindowText(edit, "abcdef");
    // The text starts three pixels in: the 2-pixel sunken edge and a margin.
    const int left = 10 + 3;
    const int atC = left + TextWidth("abc");
    Click(atC + 1, 20);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Selection(edit), std::make_pair(3, 3));
    POINT caret;
    GetCaretPos(&caret);
    EXPECT_EQ(caret.x, 3 + TextWidth("abc"));
    // Near the end of a character, the boundary after it.
    Click(left + TextWidth("a") - 1, 20);
    EXPECT_EQ(Selection(edit), std::make_pair(1, 1));
    // A drag from the start past the end selects everything.
    Press(left, 20);
    MoveTo(150, 20);
    Release(150, 20);
    EXPECT_EQ(Selection(edit), std::make_pair(0, 6));
    // The selection shows in the highlight colour while the field has the focus.
    EXPECT_GT(CountColor(left, 12, left + TextWidth("abcdef"), 28, 0x000080), 20);
}

TEST_F(ControlsTest, DisabledControlsAreGreyAndTakeNoInput) {
    StartOn(true);
    HWND edit = Make("EDIT", "text", WS_BORDER | WS_DISABLED, 1, 10, 10, 80, 20);
    HWND button = Make("BUTTON", "Push", BS_PUSHBUTTON | WS_DISABLED, 2, 10, 40, 60, 24);
    HWND label = Make("STATIC", "Label", SS_LEFT | WS_DISABLED, 3, 10, 70, 60, 16);
    Click(30, 20);
    Click(30, 50);
    Type("x");
    EXPECT_NE(GetFocus(), edit);
    EXPECT_EQ(Text(edit), "text");
    EXPECT_EQ(CountCodes(2, BN_CLICKED), 0);
    // Grey faces, grey text, nothing black inside the borders.
    EXPECT_EQ(ScreenValue(60, 20), kGrey);
    EXPECT_EQ(CountColor(13, 13, 87, 27, kBlack), 0);
    EXPECT_GT(CountColor(13, 13, 87, 27, kDarkGrey), 5);
    EXPECT_EQ(CountColor(12, 42, 68, 62, kBlack), 0);
    EXPECT_EQ(CountColor(10, 70, 70, 86, kBlack), 0);
    EXPECT_GT(CountColor(10, 70, 70, 86, kDarkGrey), 5);
    // Enabled again, the field is white with black text and takes the click.
    EnableWindow(edit, TRUE);
    EnableWindow(label, TRUE);
    Pump();
    EXPECT_EQ(ScreenValue(60, 20), kWhite);
    EXPECT_GT(CountColor(10, 70, 70, 86, kBlack), 5);
    Click(30, 20);
    EXPECT_EQ(GetFocus(), edit);
    (void)button;
}

TEST_F(ControlsTest, ColoursComeFromTheParent) {
    StartOn(true);
    // The default answer: white for edits, the grey face for the others.
    HDC hdc = GetDC(panel_);
    EXPECT_EQ(LOWORD(DefWindowProc(panel_, WM_CTLCOLOR, (WPARAM)hdc, MAKELPARAM(0, CTLCOLOR_EDIT))),
              WORD(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(LOWORD(DefWindowProc(panel_, WM_CTLCOLOR, (WPARAM)hdc, MAKELPARAM(0, CTLCOLOR_STATIC))),
              WORD(GetStockObject(LTGRAY_BRUSH)));
    EXPECT_EQ(GetTextColor(hdc), GetSysColor(COLOR_WINDOWTEXT));
    ReleaseDC(panel_, hdc);
    // A parent that answers with a brush of its own paints the control's background.
    g_ctlColorBrush = CreateSolidBrush(RGB(255, 255, 0));
    Make("STATIC", "", SS_LEFT, 1, 10, 10, 30, 10);
    EXPECT_EQ(ScreenValue(20, 15), 0xFFFF00u);
    g_ctlColorBrush = nullptr;
}

TEST_F(ControlsTest, IconStaticTakesItsIconByMessage) {
    StartOn(true);
    HWND icon = Make("STATIC", "", SS_ICON, 113, 10, 10, 32, 32);
    EXPECT_FALSE(SendMessage(icon, STM_GETICON, 0, 0));
    EXPECT_EQ(CountColor(10, 10, 42, 42, kGrey), 32 * 32);
    HICON stop = LoadIcon(nullptr, IDI_HAND);
    EXPECT_FALSE(SendMessage(icon, STM_SETICON, (WPARAM)stop, 0));
    EXPECT_EQ(HICON(int(SendMessage(icon, STM_GETICON, 0, 0))), stop);
    Pump();
    EXPECT_LT(CountColor(10, 10, 42, 42, kGrey), 32 * 32 - 100);
    HICON warn = LoadIcon(nullptr, IDI_EXCLAMATION);
    EXPECT_EQ(HICON(int(SendMessage(icon, STM_SETICON, (WPARAM)warn, 0))), stop);
    // A click on a static goes nowhere.
    g_commands.clear();
    Click(20, 20);
    EXPECT_TRUE(g_commands.empty());
}

// The period look, compared with a stored picture (checked by eye before it
// was stored). LUMIVAR_UPDATE_GOLDEN=1 writes it again after a deliberate change.
TEST_F(ControlsTest, LooksAsStored) {
    StartOn(false, 260, 120);
    Make("BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 1, 8, 8, 60, 23);
    HWND cancel = Make("BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 2, 8, 36, 60, 23);
    Make("BUTTON", "&Help", BS_PUSHBUTTON | WS_TABSTOP, 998, 8, 64, 60, 23);
    // The group box first, above the check boxes inside it, as dialog templates list them.
    Make("BUTTON", "Options", BS_GROUPBOX, 12, 78, 2, 150, 56);
    HWND checked = Make("BUTTON", "&Password protected", BS_CHECKBOX | WS_TABSTOP, 10, 86, 16, 130, 16);
    Make("BUTTON", "&Random image", BS_AUTOCHECKBOX | WS_TABSTOP, 11, 86, 36, 130, 16);
    Make("EDIT", "Sky.bmp", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 20, 78, 64, 80, 20);
    HWND password = Make("EDIT", "", WS_BORDER | WS_TABSTOP | ES_PASSWORD, 21, 166, 64, 80, 20);
    Make("EDIT", "Disabled", WS_BORDER | WS_DISABLED, 22, 78, 90, 80, 20);
    Make("STATIC", "&New Password:", SS_LEFT, 23, 166, 92, 90, 16);
    SendMessage(checked, BM_SETCHECK, BST_CHECKED, 0);
    SetWindowText(password, "secret");
    SetFocus(cancel);
    Pump();

    std::string dir = lvtest::MakeTempDir();
    std::string path = dir + "/controls.png";
    std::string error;
    ASSERT_TRUE(lv::host::WritePng(lv::platform::CurrentFrame(false), path, &error)) << error;
    std::string golden = std::string(LUMIVAR_SOURCE_DIR) + "/tests/platform/golden/controls.png";
    lvtest::ExpectSameAsGolden(path, golden);
}

}  // namespace
