// The SCROLLBAR control: the range and position calls, and what the parent
// hears when the user clicks an arrow or the track, holds an arrow down, drags
// the thumb or uses the keyboard.
#include "lists_fixture.h"

namespace {

using liststest::ListsTest;
using liststest::Notes;
using T = lv::host::InputEvent::Type;

class ScrollBarTest : public ListsTest {
protected:
    // A vertical bar 16 x 160 at (50, 20) with range 0..100 at position 0: arrows
    // of 16 pixels, a 16-pixel thumb travelling 112 pixels of track.
    HWND Bar(DWORD style = SBS_VERT) {
        HWND bar = Control("ScrollBar", style, 5, 50, 20, (style & SBS_VERT) ? 16 : 160, (style & SBS_VERT) ? 160 : 16);
        SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
        SetScrollPos(bar, SB_CTL, 0, TRUE);
        Pump();
        Notes().clear();
        return bar;
    }
    // What the parent heard: code and position of each scroll message.
    static std::vector<std::pair<int, int>> Heard(UINT msg, HWND bar) {
        std::vector<std::pair<int, int>> out;
        for (const liststest::Note& n : Notes())
            if (n.msg == msg && n.high == WORD(bar)) out.emplace_back(int(n.wParam), SHORT(n.low));
        return out;
    }
};

TEST_F(ScrollBarTest, PositionStaysWithinTheRange) {
    HWND bar = Bar();
    int lo = -1, hi = -1;
    GetScrollRange(bar, SB_CTL, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 40, TRUE), 0);
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 500, TRUE), 40);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 100);
    SetScrollPos(bar, SB_CTL, -3, FALSE);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
    SetScrollPos(bar, SB_CTL, 80, FALSE);
    SetScrollRange(bar, SB_CTL, 10, 50, TRUE);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50);
    // A window that is no scroll bar has none of these.
    EXPECT_EQ(GetScrollPos(parent_, SB_CTL), 0);
    EXPECT_EQ(SetScrollPos(parent_, SB_VERT, 3, FALSE), 0);
}

TEST_F(ScrollBarTest, ArrowsAndTrackSendTheirCodes) {
    HWND bar = Bar();
    SetScrollPos(bar, SB_CTL, 50, TRUE);
    Pump();
    RECT r;
    GetWindowRect(bar, &r);
    // The thumb of position 50 lies at 16 + 56 = 72 .. 88.
    struct Case {
        int y;
        int code;
    };
    const Case cases[] = {{4, SB_LINEUP}, {155, SB_LINEDOWN}, {30, SB_PAGEUP}, {120, SB_PAGEDOWN}};
    for (const Case& c : cases) {
        Notes().clear();
        Click(r.left + 8, r.top + c.y);
        EXPECT_EQ(Heard(WM_VSCROLL, bar), (std::vector<std::pair<int, int>>{{c.code, 0}, {SB_ENDSCROLL, 0}})) << c.y;
    }
    // A horizontal bar sends WM_HSCROLL.
    HWND h = Bar(SBS_HORZ);
    GetWindowRect(h, &r);
    Click(r.right - 4, r.top + 8);
    EXPECT_EQ(Heard(WM_HSCROLL, h), (std::vector<std::pair<int, int>>{{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));
    EXPECT_TRUE(Heard(WM_VSCROLL, h).empty());
}

TEST_F(ScrollBarTest, AnArrowHeldDownRepeatsUntilReleased) {
    HWND bar = Bar();
    RECT r;
    GetWindowRect(bar, &r);
    Mouse(T::ButtonDown, r.left + 8, r.bottom - 4);
    // The repeat timer fires on the virtual clock: first after 400 ms, then every 50 ms.
    MSG m;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 560) {
        if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }
    Mouse(T::ButtonUp, r.left + 8, r.bottom - 4);
    const auto heard = Heard(WM_VSCROLL, bar);
    int lines = 0;
    for (const auto& h : heard) lines += h.first == SB_LINEDOWN;
    EXPECT_GE(lines, 3);  // the press, then repeats at 400, 450, 500 ms ...
    EXPECT_LE(lines, 5);
    EXPECT_EQ(heard.back().first, SB_ENDSCROLL);
    // Nothing more once the button is up.
    Notes().clear();
    const DWORD after = GetTickCount();
    while (GetTickCount() - after < 200)
        if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    EXPECT_TRUE(Heard(WM_VSCROLL, bar).empty());
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksThenSetsThePosition) {
    HWND bar = Bar();
    RECT r;
    GetWindowRect(bar, &r);
    const int x = r.left + 8;
    Mouse(T::ButtonDown, x, r.top + 20);  // on the thumb, 4 pixels into it
    Mouse(T::MouseMove, x, r.top + 20 + 56);   // half of the 112-pixel travel
    Mouse(T::MouseMove, x, r.top + 20 + 500);  // far past the end: the last position
    Mouse(T::ButtonUp, x, r.top + 20 + 500);
    EXPECT_EQ(Heard(WM_VSCROLL, bar), (std::vector<std::pair<int, int>>{
                                          {SB_THUMBTRACK, 50}, {SB_THUMBTRACK, 100}, {SB_THUMBPOSITION, 100}, {SB_ENDSCROLL, 0}}));
    // The bar does not move itself: the parent sets the position.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
}

TEST_F(ScrollBarTest, KeysOfAFocusedBarSendTheirCodes) {
    HWND bar = Bar(SBS_VERT | WS_TABSTOP);
    SetFocus(bar);
    Pump();
    for (WORD vk : {VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_HOME, VK_END, VK_LEFT}) Key(vk);
    std::vector<int> codes;
    for (const auto& h : Heard(WM_VSCROLL, bar))
        if (h.first != SB_ENDSCROLL) codes.push_back(h.first);
    EXPECT_EQ(codes, (std::vector<int>{SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_TOP, SB_BOTTOM}));
}

}  // namespace
