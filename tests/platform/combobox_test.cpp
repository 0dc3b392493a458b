// The COMBOBOX control in its drop-down list form: its CB_ messages, the
// selection changed by the keyboard while closed, and the drop-down list
// opened, moved through, chosen from and closed by keys and clicks, with
// CBN_SELCHANGE on every change the user makes.
#include <cstdlib>
#include <string>

#include "host/offscreen/png_writer.h"
#include "support/golden.h"
#include "lists_fixture.h"

namespace {

using liststest::ListsTest;
using liststest::Notes;

class ComboBoxTest : public ListsTest {
protected:
    HWND Combo(DWORD style = CBS_DROPDOWNLIST) {
        HWND combo = Control("ComboBox", style | WS_TABSTOP, 9, 20, 20, 140, 120);
        for (const char* s : {"*.LMV, *.BMP", "*.LMV", "*.BMP", "All files"}) SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)s);
        Pump();
        Notes().clear();
        return combo;
    }
    static int Sel(HWND combo) { return int(SendMessage(combo, CB_GETCURSEL, 0, 0)); }
    static bool Dropped(HWND combo) { return SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }
    // The drop-down list: the visible popup owned by the parent that is a list box.
    HWND DropList() {
        for (HWND h = GetWindow(parent_, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT))
            if (h != parent_ && GetWindow(h, GW_OWNER) == parent_ && IsWindowVisible(h)) return h;
        return nullptr;
    }
};

TEST_F(ComboBoxTest, MessagesReachTheItemsWithoutNotifying) {
    HWND combo = Combo();
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(Sel(combo), CB_ERR);
    EXPECT_EQ(GetWindowTextLength(combo), 0);
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 2, 0), 2);
    char text[32] = "";
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 1, (LPARAM)text), 5);
    EXPECT_STREQ(text, "*.LMV");
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, 3, 0), 9);
    EXPECT_EQ(GetWindowText(combo, text, sizeof text), 5);
    EXPECT_STREQ(text, "*.BMP");
    // The field's text is cut to the buffer given.
    char small[4];
    EXPECT_EQ(GetWindowText(combo, small, sizeof small), 3);
    EXPECT_STREQ(small, "*.B");
    EXPECT_EQ(SendMessage(combo, CB_FINDSTRING, WPARAM(-1), (LPARAM) "all"), 3);
    EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, WPARAM(-1), (LPARAM) "*.lmv"), 0);
    EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(Sel(combo), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_INSERTSTRING, 0, (LPARAM) "first"), 0);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(Codes(combo).empty());
    // The field is one line high; the rest of the height was for the list.
    RECT r;
    GetWindowRect(combo, &r);
    EXPECT_LT(r.bottom - r.top, 40);
}

TEST_F(ComboBoxTest, ArrowKeysChangeTheSelectionWhileClosed) {
    HWND combo = Combo();
    SetFocus(combo);
    Pump();
    struct Case {
        WORD vk;
        int sel;
    };
    const Case cases[] = {{VK_DOWN, 0}, {VK_DOWN, 1}, {VK_RIGHT, 2}, {VK_UP, 1}, {VK_END, 3}, {VK_DOWN, 3}, {VK_HOME, 0}, {VK_LEFT, 0}};
    for (const Case& c : cases) {
        Key(c.vk);
        EXPECT_EQ(Sel(combo), c.sel) << c.vk;
        EXPECT_FALSE(Dropped(combo));
    }
    EXPECT_EQ(CountCode(combo, CBN_SELCHANGE), 6);
    Type('a');
    EXPECT_EQ(Sel(combo), 3);
    EXPECT_EQ(CountCode(combo, CBN_SELCHANGE), 7);
    EXPECT_EQ(CountCode(combo, CBN_SETFOCUS), 1);
}

TEST_F(ComboBoxTest, TheDropDownOpensMovesChoosesAndCancelsByKeys) {
    HWND combo = Combo();
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    SetFocus(combo);
    Pump();
    Notes().clear();
    struct Case {
        WORD vk;
        bool alt;
        bool dropped;  // after the key
        int sel;
    };
    const Case cases[] = {
        {VK_DOWN, true, true, 1},     // Alt+Down opens
        {VK_DOWN, false, true, 2},    // moves in the list
        {VK_RETURN, false, false, 2}, // Enter keeps it
        {VK_F4, false, true, 2},      // F4 opens
        {VK_UP, false, true, 1},
        {VK_UP, false, true, 0},
        {VK_ESCAPE, false, false, 0}, // Escape closes; the keys' changes were already made
        {VK_F4, false, true, 0},
        {VK_F4, false, false, 0},     // and F4 closes
    };
    for (const Case& c : cases) {
        Key(c.vk, c.alt);
        EXPECT_EQ(Dropped(combo), c.dropped) << c.vk;
        EXPECT_EQ(Sel(combo), c.sel) << c.vk;
        EXPECT_EQ(DropList() != nullptr, c.dropped) << c.vk;
    }
    EXPECT_EQ(Codes(combo), (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP, CBN_DROPDOWN, CBN_SELCHANGE,
                                              CBN_SELCHANGE, CBN_CLOSEUP, CBN_DROPDOWN, CBN_CLOSEUP}));
    // The drop-down never took the focus or the activation.
    EXPECT_EQ(GetFocus(), combo);
    EXPECT_EQ(GetActiveWindow(), parent_);
    // While it shows, the combo box wants Enter and Escape for itself.
    EXPECT_FALSE(SendMessage(combo, WM_GETDLGCODE, 0, 0) & DLGC_WANTMESSAGE);
    Key(VK_F4);
    EXPECT_TRUE(SendMessage(combo, WM_GETDLGCODE, 0, 0) & DLGC_WANTMESSAGE);
}

TEST_F(ComboBoxTest, AClickDropsTheListAndAClickInItChooses) {
    HWND combo = Combo();
    RECT r;
    GetWindowRect(combo, &r);
    Click(r.right - 6, r.top + 5);
    EXPECT_EQ(GetFocus(), combo);
    ASSERT_TRUE(Dropped(combo));
    HWND list = DropList();
    ASSERT_TRUE(list);
    RECT lr;
    GetWindowRect(list, &lr);
    EXPECT_EQ(lr.top, r.bottom);  // right under the field, as wide as it
    EXPECT_EQ(lr.left, r.left);
    EXPECT_EQ(lr.right, r.right);
    const int h = int(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    // Moving over the list shows where a click would choose, but changes nothing yet.
    Mouse(lv::host::InputEvent::Type::MouseMove, lr.left + 10, lr.top + 1 + 2 * h + h / 2);
    EXPECT_EQ(Codes(combo), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN}));
    EXPECT_EQ(Sel(combo), CB_ERR);
    Click(lr.left + 10, lr.top + 1 + 2 * h + h / 2);
    EXPECT_FALSE(Dropped(combo));
    EXPECT_EQ(Sel(combo), 2);
    EXPECT_EQ(Codes(combo), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP}));
    EXPECT_EQ(GetFocus(), combo);
    EXPECT_EQ(GetActiveWindow(), parent_);

    // A click on the field again while it is down closes it without a change.
    Click(r.left + 6, r.top + 5);
    ASSERT_TRUE(Dropped(combo));
    Click(r.left + 6, r.top + 5);
    EXPECT_FALSE(Dropped(combo));
    EXPECT_EQ(Sel(combo), 2);
    EXPECT_EQ(CountCode(combo, CBN_SELCHANGE), 1);

    // Losing the focus closes it.
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(Dropped(combo));
    SetFocus(nullptr);
    EXPECT_FALSE(Dropped(combo));
    EXPECT_EQ(DropList(), HWND());
}

TEST_F(ComboBoxTest, DestroyingTheComboTakesItsListAlong) {
    HWND combo = Combo();
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list = DropList();
    ASSERT_TRUE(list);
    DestroyWindow(combo);
    EXPECT_FALSE(IsWindow(list));
    Pump();
}

}  // namespace

namespace {

// The period look of the list controls, compared with a stored picture (checked
// by eye before it was stored). LUMIVAR_UPDATE_GOLDEN=1 writes it again after a
// deliberate change.
TEST_F(ComboBoxTest, TheDroppedListShowsWholeItemsUpToTheHeightItWasMadeWith) {
    // The height of an item, from a combo box dropped once.
    HWND probe = Combo();
    SendMessage(probe, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_NE(DropList(), nullptr);
    const int ih = int(SendMessage(DropList(), LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(ih, 4);
    DestroyWindow(probe);
    struct Case {
        int items;
        int madeHeight;  // the height the combo box was made with, as a template gives it
        int rows;        // whole rows the dropped list shows, inside its border
    } cases[] = {
        {3, 3 * ih + 2, 3},           // room for three exactly: no scroll bar
        {3, 3 * ih + 1, 2},           // a pixel short: two whole rows and a scroll bar
        {3, 200, 3},                  // room to spare: as high as the items
        {4, 2 * ih + ih / 2 + 2, 2},  // never a row cut through
        {3, 4, 1},                    // at least one row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("items " + std::to_string(c.items) + ", made " + std::to_string(c.madeHeight) + " high");
        HWND combo = Control("ComboBox", CBS_DROPDOWNLIST, 8, 20, 20, 140, c.madeHeight);
        for (int i = 0; i < c.items; ++i) SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)("item " + std::to_string(i)).c_str());
        SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
        HWND list = DropList();
        ASSERT_NE(list, nullptr);
        RECT r;
        GetWindowRect(list, &r);
        EXPECT_EQ(r.bottom - r.top, c.rows * ih + 2);
        HWND bar = GetWindow(list, GW_CHILD);
        EXPECT_EQ(bar && IsWindowVisible(bar), c.rows < c.items);
        DestroyWindow(combo);
    }
}

TEST_F(ComboBoxTest, ListControlsLookAsStored) {
    HWND list = Control("ListBox", WS_BORDER | WS_VSCROLL | LBS_SORT, 3, 170, 20, 130, 90);
    for (const char* s : {"sky.bmp", "sea.bmp", "star.lmv", "orb.lmv", "rings.bmp", "dusk.bmp", "[..]", "[pics]", "zebra.bmp"})
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM)s);
    SendMessage(list, LB_SETCURSEL, 2, 0);
    HWND bar = Control("ScrollBar", SBS_HORZ, 4, 20, 200, 200, 16);
    SetScrollRange(bar, SB_CTL, 0, 10, FALSE);
    SetScrollPos(bar, SB_CTL, 3, TRUE);
    HWND combo = Combo();
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    HWND closed = Control("ComboBox", CBS_DROPDOWNLIST, 6, 170, 130, 130, 80);
    SendMessage(closed, CB_ADDSTRING, 0, (LPARAM) "z:");
    SendMessage(closed, CB_SETCURSEL, 0, 0);
    SetFocus(combo);
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();

    std::string path = lvtest::MakeTempDir() + "/lists.png";
    std::string error;
    ASSERT_TRUE(lv::host::WritePng(lv::platform::CurrentFrame(false), path, &error)) << error;
    std::string golden = std::string(LUMIVAR_SOURCE_DIR) + "/tests/platform/golden/lists.png";
    lvtest::ExpectSameAsGolden(path, golden);
}

}  // namespace
