// The LISTBOX control as a conformance suite would test it: order, selection
// and its notifications, the keyboard, the mouse, the scroll bar that appears
// when the items overflow, and LB_DIR over a folder tree the test makes.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "lists_fixture.h"

namespace {

using liststest::ListsTest;
using liststest::Notes;

// Drives list boxes through messages and simulated input, then compares their contents, selection,
// first visible row and notifications with fixed expectations. List creates the control and
// measures the row height, which the mouse and drawing tests turn into click and pixel positions,
// so it has to run before they use that height. Input helpers from the base class pump the queue
// after each event, and the parent window records what the list reports. The folder test instead
// builds a small tree on disk and reads it through a drive path.
class ListBoxTest : public ListsTest {
protected:
    // A list 120 pixels wide showing a whole number of rows.
    HWND List(DWORD style, int rows = 5) {
        // The row height is known only to a list box itself, so a throwaway one is asked first and
        // the real one is sized as an exact multiple of the answer.
        HWND probe = Control("ListBox", 0, 99, 0, 0, 10, 10);
        itemHeight_ = int(SendMessage(probe, LB_GETITEMHEIGHT, 0, 0));
        DestroyWindow(probe);
        return Control("ListBox", style, 7, 10, 10, 120, rows * itemHeight_);
    }
    // The two-digit numbers keep text order and number order the same: "item09" comes before
    // "item10".
    static void Fill(HWND list, int n) {
        for (int i = 0; i < n; ++i) {
            char s[16];
            snprintf(s, sizeof s, "item%02d", i);
            SendMessage(list, LB_ADDSTRING, 0, (LPARAM)s);
        }
    }
    // Drive Z: stands for the root of the host's file system, so "/tmp/a" becomes "Z:\tmp\a".
    static std::string DosPath(const std::string& host) {
        std::string dos = "Z:" + host;
        std::replace(dos.begin(), dos.end(), '/', '\\');
        return dos;
    }
    // Zero until List has been called.
    int itemHeight_ = 0;
};

TEST_F(ListBoxTest, SortedListsKeepCaseInsensitiveOrderAndPlainOnesKeepTheirs) {
    HWND sorted = List(LBS_SORT);
    for (const char* s : {"banana", "Apple", "cherry", "apple pie", "Zed", "b"})
        SendMessage(sorted, LB_ADDSTRING, 0, (LPARAM)s);
    // "Apple" comes before "apple pie" because, with case ignored, it is a prefix of it; a
    // comparison by byte value would have put "Zed" before "apple pie".
    EXPECT_EQ(All(sorted), (std::vector<std::string>{"Apple", "apple pie", "b", "banana", "cherry", "Zed"}));
    // LB_ADDSTRING answers with the place the string took.
    EXPECT_EQ(SendMessage(sorted, LB_ADDSTRING, 0, (LPARAM) "BAN"), 3);

    HWND plain = List(0);
    for (const char* s : {"one", "two", "three"}) SendMessage(plain, LB_ADDSTRING, 0, (LPARAM)s);
    EXPECT_EQ(SendMessage(plain, LB_INSERTSTRING, 1, (LPARAM) "one and a half"), 1);
    // Index -1 means the end: four strings are there, so the new one gets index 4. An index past
    // the end, as on the next line, is refused and not moved to the end.
    EXPECT_EQ(SendMessage(plain, LB_INSERTSTRING, WPARAM(-1), (LPARAM) "last"), 4);
    EXPECT_EQ(SendMessage(plain, LB_INSERTSTRING, 9, (LPARAM) "nowhere"), LB_ERR);
    EXPECT_EQ(All(plain), (std::vector<std::string>{"one", "one and a half", "two", "three", "last"}));
    // The answer is the number of strings left, not the index removed. With four left, index 4 on
    // the next line is just past the end.
    EXPECT_EQ(SendMessage(plain, LB_DELETESTRING, 0, 0), 4);
    EXPECT_EQ(SendMessage(plain, LB_DELETESTRING, 4, 0), LB_ERR);
    EXPECT_EQ(SendMessage(plain, LB_GETTEXTLEN, 7, 0), LB_ERR);
    EXPECT_EQ(SendMessage(plain, LB_RESETCONTENT, 0, 0), LB_OKAY);
    EXPECT_EQ(SendMessage(plain, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ListBoxTest, TenThousandSortedAdditionsEndInOrder) {
    HWND list = List(LBS_SORT | WS_VSCROLL);
    // A fixed shuffle of 10,000 names.
    for (int i = 0; i < 10000; ++i) {
        char s[16];
        // 7919 and 10000 share no factor, so i * 7919 modulo 10000 gives each number from 0 to
        // 9999 once. The largest product, about 79 million, fits an int. The mixed "F" and "f"
        // would split the list in two if case counted.
        snprintf(s, sizeof s, "%s%05d", (i & 1) ? "F" : "f", (i * 7919) % 10000);
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM)s);
    }
    ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 10000);
    // Adding 100000 and dropping the first digit pads the number to five places: 997 becomes
    // "100997", then "00997". The first letter of the item is dropped because its case depends on
    // the shuffle.
    for (int i = 0; i < 10000; i += 997) EXPECT_EQ(Text(list, i).substr(1), std::to_string(100000 + i).substr(1));
    SendMessage(list, LB_SETCURSEL, 9999, 0);
    // Selecting the last item scrolls just far enough to show it: five rows starting at 9995 end
    // at 9999.
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 9995);
}

TEST_F(ListBoxTest, SelectionByMessagesIsNotReported) {
    // LBS_NOTIFY is set so that the silence checked at the end comes from the messages themselves
    // and not from a missing style.
    HWND list = List(LBS_NOTIFY);
    for (const char* s : {"Alpha", "beta", "Bravo", "gamma"}) SendMessage(list, LB_ADDSTRING, 0, (LPARAM)s);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessage(list, LB_GETSEL, 2, 0), 1);
    EXPECT_EQ(SendMessage(list, LB_GETSEL, 1, 0), 0);
    // Index -1 clears the selection, and LB_ERR is its normal answer, so the next line is what
    // shows that it worked.
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, WPARAM(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
    // Prefixes match without regard to case, searching after the start and round again.
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, WPARAM(-1), (LPARAM) "B"), 1);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, 1, (LPARAM) "b"), 2);
    // The search starts at "gamma", after index 2, wraps round to "Alpha" and stops at "beta",
    // index 1. The start item itself would be tried last.
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, 2, (LPARAM) "b"), 1);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, WPARAM(-1), (LPARAM) "delta"), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, WPARAM(-1), (LPARAM) "BRAVO"), 2);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, WPARAM(-1), (LPARAM) "Brav"), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_SELECTSTRING, WPARAM(-1), (LPARAM) "GAM"), 3);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3);
    // Deleting items before the selection keeps it on its item; deleting it clears it.
    SendMessage(list, LB_DELETESTRING, 0, 0);
    // "gamma" was selected at 3 and moves to 2 when "Alpha" goes, so the selected index moves with
    // it. The next deletion then hits the selected item.
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    SendMessage(list, LB_DELETESTRING, 2, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
    // The queue is emptied first, so a notification that had been posted would be recorded too.
    Pump();
    EXPECT_TRUE(Codes(list).empty());
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndKeepItInView) {
    HWND list = List(LBS_NOTIFY | WS_VSCROLL, 5);
    Fill(list, 20);
    SetFocus(list);
    Pump();
    struct Case {
        WORD vk;
        int sel;  // after the key
        int top;  // first row in view after it
    };
    // The cases run in order, each starting from the state the one before left. A page moves by
    // four rows, one less than the view holds: from 1, VK_NEXT goes to 5 with row 1 on top, then
    // to 9 with row 5 on top.
    const Case cases[] = {
        {VK_DOWN, 0, 0},     // nothing selected: the first row in view
        {VK_DOWN, 1, 0},  {VK_NEXT, 5, 1},  {VK_NEXT, 9, 5},   {VK_UP, 8, 5},
        {VK_PRIOR, 4, 4}, {VK_END, 19, 15}, {VK_DOWN, 19, 15}, {VK_HOME, 0, 0}, {VK_UP, 0, 0},
    };
    // Starting last at -1, for no selection, makes the first key count as a change. The table
    // gives eight changes in ten keys; the second VK_DOWN at the end and the VK_UP at the top
    // change nothing.
    int changes = 0, last = -1;
    for (const Case& c : cases) {
        Key(c.vk);
        if (c.sel != last) ++changes;
        last = c.sel;
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), c.sel) << "key " << c.vk;
        EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), c.top) << "key " << c.vk;
    }
    // One LBN_SELCHANGE for each key that changed the selection, none for the others.
    EXPECT_EQ(CountCode(list, LBN_SELCHANGE), changes);
    EXPECT_EQ(CountCode(list, LBN_SETFOCUS), 1);
    // These flags tell a dialog to leave arrows and characters to the list; without them the
    // arrows would move the focus between controls.
    EXPECT_EQ(SendMessage(list, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(ListBoxTest, ATypedLetterJumpsToTheNextItemStartingWithIt) {
    HWND list = List(LBS_SORT | LBS_NOTIFY);
    // Sorted, the list is apple, Banana, bilberry, blueberry, cherry, so the words in b sit at 1
    // to 3, and each typed b moves on by one before going round.
    for (const char* s : {"apple", "Banana", "blueberry", "cherry", "bilberry"}) SendMessage(list, LB_ADDSTRING, 0, (LPARAM)s);
    SetFocus(list);
    Pump();
    Type('b');
    EXPECT_EQ(Text(list, int(SendMessage(list, LB_GETCURSEL, 0, 0))), "Banana");
    Type('B');
    EXPECT_EQ(Text(list, int(SendMessage(list, LB_GETCURSEL, 0, 0))), "bilberry");
    Type('b');
    Type('b');
    EXPECT_EQ(Text(list, int(SendMessage(list, LB_GETCURSEL, 0, 0))), "Banana");  // round again
    Type('x');
    EXPECT_EQ(Text(list, int(SendMessage(list, LB_GETCURSEL, 0, 0))), "Banana");
    // Four letters moved the selection; the x matched nothing and reported nothing.
    EXPECT_EQ(CountCode(list, LBN_SELCHANGE), 4);
}

TEST_F(ListBoxTest, ClicksSelectDoubleClicksAreReportedAndDragsFollow) {
    HWND list = List(LBS_NOTIFY | WS_VSCROLL, 5);
    Fill(list, 20);
    const int h = itemHeight_;
    POINT p = At(list, 20, 2 * h + h / 2);
    Click(p.x, p.y);
    EXPECT_EQ(GetFocus(), list);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    Click(p.x, p.y, 2);
    // The second click falls on the row already selected, so it adds LBN_DBLCLK but no further
    // LBN_SELCHANGE.
    EXPECT_EQ(Codes(list), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_DBLCLK}));

    // A drag from row 0 to row 3 selects along the way and ends on row 3.
    Notes().clear();
    POINT a = At(list, 20, h / 2), b = At(list, 20, 3 * h + h / 2);
    Mouse(lv::host::InputEvent::Type::ButtonDown, a.x, a.y);
    Mouse(lv::host::InputEvent::Type::MouseMove, a.x, a.y + h);
    Mouse(lv::host::InputEvent::Type::MouseMove, b.x, b.y);
    Mouse(lv::host::InputEvent::Type::ButtonUp, b.x, b.y);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3);
    // The press selects row 0, the first move row 1 and the second row 3. Row 2 is jumped over and
    // not reported, since only the positions the mouse stops at count.
    EXPECT_EQ(CountCode(list, LBN_SELCHANGE), 3);
    // Dragging below the list scrolls it.
    Mouse(lv::host::InputEvent::Type::ButtonDown, b.x, b.y);
    Mouse(lv::host::InputEvent::Type::MouseMove, b.x, b.y + 3 * h);
    Mouse(lv::host::InputEvent::Type::ButtonUp, b.x, b.y + 3 * h);
    // The pointer is where row 6 would be, but a single move goes only to the row just below the
    // view: rows 0 to 4 were showing, so row 5 is selected and the top becomes 1.
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 5);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1);
    // The list must give up the mouse on release, or later clicks elsewhere would still go to it.
    EXPECT_EQ(GetCapture(), HWND());

    // Without LBS_NOTIFY the parent hears nothing, but the click still selects.
    HWND quiet = Control("ListBox", 0, 8, 150, 10, 100, 5 * h);
    Fill(quiet, 3);
    Notes().clear();
    POINT q = At(quiet, 10, h + 1);
    Click(q.x, q.y);
    Click(q.x, q.y, 2);
    EXPECT_EQ(SendMessage(quiet, LB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(Codes(quiet).empty());
}

TEST_F(ListBoxTest, TheScrollBarAppearsWhenItemsOverflowAndScrollsTheList) {
    HWND list = List(WS_VSCROLL, 5);
    Fill(list, 5);
    Pump();
    // The bar is a child window that exists from the start and is hidden while the items fit; five
    // items fill five rows exactly.
    HWND bar = GetWindow(list, GW_CHILD);
    ASSERT_TRUE(bar);
    EXPECT_FALSE(IsWindowVisible(bar));
    SendMessage(list, LB_ADDSTRING, 0, (LPARAM) "item05");
    Pump();
    EXPECT_TRUE(IsWindowVisible(bar));
    int lo = -1, hi = -1;
    GetScrollRange(bar, SB_CTL, &lo, &hi);
    EXPECT_EQ(lo, 0);
    // The top of the range is the highest first row: six items less five rows in view.
    EXPECT_EQ(hi, 1);
    RECT r;
    GetWindowRect(bar, &r);
    Click(r.left + 4, r.bottom - 4);  // the down arrow
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 1);
    SendMessage(list, LB_DELETESTRING, 0, 0);
    Pump();
    EXPECT_FALSE(IsWindowVisible(bar));
    // With five items left they fit again, so the list has to go back from row 1 to row 0 as the
    // bar disappears.
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
}

TEST_F(ListBoxTest, TheSelectedRowIsDrawnInTheHighlightColours) {
    HWND list = List(0, 5);
    Fill(list, 3);
    SendMessage(list, LB_SETCURSEL, 1, 0);
    Pump();
    // Column 110 of 120 is meant to lie to the right of the short text, so the pixel shows the
    // row's background.
    POINT p = At(list, 110, itemHeight_ + itemHeight_ / 2);
    EXPECT_EQ(ScreenValue(p.x, p.y), 0x000080u);  // the highlight, navy
    POINT q = At(list, 110, itemHeight_ / 2);
    EXPECT_EQ(ScreenValue(q.x, q.y), 0xFFFFFFu);
    // Some pixel of the selected row's text is in the highlight text colour, white.
    bool white = false;
    for (int x = 2; x < 60 && !white; ++x)
        for (int y = 0; y < itemHeight_ && !white; ++y) {
            POINT t = At(list, x, itemHeight_ + y);
            white = ScreenValue(t.x, t.y) == 0xFFFFFFu;
        }
    EXPECT_TRUE(white);
}

TEST_F(ListBoxTest, DirListsMatchingFilesFoldersAndDrivesWithoutRegardToCase) {
    const std::string root = lvtest::MakeTempDir();
    ASSERT_EQ(mkdir((root + "/Pics").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/Pics/Old").c_str(), 0755), 0);
    for (const char* f : {"/Pics/sky.BMP", "/Pics/sea.bmp", "/Pics/notes.txt", "/Pics/star.lmv", "/Pics/.hidden.bmp"})
        std::ofstream(root + f) << "x";
    const std::string pics = DosPath(root + "/PICS");  // the case of the folder's name does not matter

    HWND list = List(LBS_SORT);
    // Two files match and the answer is 1, the index of the last one and not a count.
    // ".hidden.bmp" fits the pattern too but is left out.
    EXPECT_EQ(SendMessage(list, LB_DIR, 0, (LPARAM)(pics + "\\*.bmp").c_str()), 1);
    EXPECT_EQ(All(list), (std::vector<std::string>{"sea.bmp", "sky.BMP"}));

    SendMessage(list, LB_RESETCONTENT, 0, 0);
    // Patterns are separated by semicolons and apply to files only: "[Old]" matches neither, yet
    // it is listed because DDL_DIRECTORY asks for folders.
    SendMessage(list, LB_DIR, DDL_DIRECTORY, (LPARAM)(pics + "\\*.BMP;*.lmv").c_str());
    EXPECT_EQ(All(list), (std::vector<std::string>{"[..]", "[Old]", "sea.bmp", "sky.BMP", "star.lmv"}));

    SendMessage(list, LB_RESETCONTENT, 0, 0);
    // DDL_EXCLUSIVE leaves out the ordinary files, which would otherwise be listed beside the
    // folders and drives.
    SendMessage(list, LB_DIR, DDL_DIRECTORY | DDL_DRIVES | DDL_EXCLUSIVE, (LPARAM)(pics + "\\*.*").c_str());
    EXPECT_EQ(All(list), (std::vector<std::string>{"[-z-]", "[..]", "[Old]"}));

    // The root of a drive has no "[..]".
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    SendMessage(list, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE, (LPARAM) "Z:\\*.*");
    EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, WPARAM(-1), (LPARAM) "[..]"), LB_ERR);
    EXPECT_NE(SendMessage(list, LB_FINDSTRINGEXACT, WPARAM(-1), (LPARAM) "[tmp]"), LB_ERR);

    // A folder that is not there, or a drive with no mapping, is an error that adds nothing.
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(list, LB_DIR, 0, (LPARAM)(pics + "\\nothing\\*.*").c_str()), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_DIR, 0, (LPARAM) "Q:\\*.*"), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
}

}  // namespace
