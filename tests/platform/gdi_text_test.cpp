// Fonts and text: metrics of the pinned face, drawing through the DC's origin
// and clip in both display modes, DrawText's formatting and & prefixes.
#include <string>

#include "font/font.h"
#include "gdi_fixture.h"

namespace {

using gditest::GdiTest;

// Draws through the GDI calls on the emulated screen and reads the result back pixel by pixel with
// ScreenValue. Expected positions mostly come from measurements taken on the same DC, so they hold
// whatever shapes the glyphs have. Clear gives a known background, Count then checks exact numbers
// of pixels, and InkBox gives the extent of everything that differs from that background.
class TextTest : public GdiTest {
protected:
    // Counts the screen pixels of a value inside a rectangle.
    static int Count(uint32_t value, int left, int top, int right, int bottom) {
        // The rectangle is half-open, so Count(0, 3, 3, 11, 7) looks at 8 x 4 pixels and leaves
        // out column 11 and row 7.
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += ScreenValue(x, y) == value ? 1 : 0;
        return n;
    }
    // The bounding box of the pixels that are not the value, over the whole screen.
    static RECT InkBox(uint32_t background) {
        const auto& s = Disp().screen;
        // The box starts inside out so that the first differing pixel sets all four sides. A
        // screen with no such pixel returns it unchanged, with left and top at the screen size and
        // right and bottom at 0.
        RECT r{SHORT(s.width), SHORT(s.height), 0, 0};
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                if (ScreenValue(x, y) != background) {
                    r.left = std::min<SHORT>(r.left, SHORT(x));
                    r.top = std::min<SHORT>(r.top, SHORT(y));
                    // One is added because right and bottom are exclusive: a lone pixel at (5, 6)
                    // gives {5, 6, 6, 7}.
                    r.right = std::max<SHORT>(r.right, SHORT(x + 1));
                    r.bottom = std::max<SHORT>(r.bottom, SHORT(y + 1));
                }
        return r;
    }
    HDC ScreenDc() { return GetDC(nullptr); }
    void Clear(HDC dc, COLORREF c) {
        // The size is read at each call, so Clear still covers the whole screen after a test
        // restarts the platform with another one.
        RECT all{0, 0, SHORT(Disp().screen.width), SHORT(Disp().screen.height)};
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &all, b);
        // FillRect takes the brush as an argument and never selects it into the DC, so it can be
        // deleted at once.
        DeleteObject(b);
    }
};

// The face is looked for at the first text, not at start-up: a run that
// shows none never starts fontconfig or FreeType.
TEST_F(TextTest, TheFaceIsOpenedAtTheFirstTextNotAtStartUp) {
    HDC dc = ScreenDc();
    Clear(dc, RGB(0, 0, 0));
    HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    // Clear and CreateFont have both run by now, so this requires that making a font object does
    // not look for the face.
    EXPECT_FALSE(lv::platform::font::FaceLookedFor());
    HGDIOBJ old = SelectObject(dc, font);
    TextOut(dc, 2, 2, "Aa", 2);
    // SelectObject and TextOut both lie between the two checks, so the test leaves open which of
    // them triggers the lookup.
    EXPECT_TRUE(lv::platform::font::FaceLookedFor());
    EXPECT_FALSE(lv::platform::font::FacePath().empty());
    // The old font goes back first so that the DC does not hold the font being deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
}

TEST_F(TextTest, DialogFontMetrics) {
    HDC dc = ScreenDc();
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    // The 8-point face at 96 dpi: an 11-pixel em in a cell of about 13.
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_GE(tm.tmHeight, 12);
    EXPECT_LE(tm.tmHeight, 14);
    // The leading is what the cell has beyond the 11-pixel em, so a height of 13 must give exactly
    // 2, though the height itself may vary from 12 to 14.
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 11);
    EXPECT_GE(tm.tmAveCharWidth, 4);
    EXPECT_LE(tm.tmAveCharWidth, 7);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    // The low word is the average character width and the high word the height. The height must
    // equal that of DEFAULT_GUI_FONT, which ties dialog layout to the same face.
    DWORD units = GetDialogBaseUnits();
    EXPECT_GE(LOWORD(units), 5);
    EXPECT_LE(LOWORD(units), 7);
    EXPECT_EQ(HIWORD(units), WORD(tm.tmHeight));

    // Extents: the sum of the advances, the cell height, both forms agreeing.
    SIZE one, two;
    // The two pieces join to the nine characters of "Password:". Their widths add up to the whole
    // only if nothing, such as kerning, depends on the neighbouring character across the split.
    ASSERT_TRUE(GetTextExtentPoint(dc, "Pass", 4, &one));
    ASSERT_TRUE(GetTextExtentPoint(dc, "word:", 5, &two));
    DWORD whole = GetTextExtent(dc, "Password:", 9);
    EXPECT_EQ(LOWORD(whole), WORD(one.cx + two.cx));
    EXPECT_EQ(HIWORD(whole), WORD(tm.tmHeight));
    EXPECT_EQ(LOWORD(GetTextExtent(dc, "", 0)), 0);
    // A count of zero is valid and measures zero wide, but a negative count must fail.
    EXPECT_FALSE(GetTextExtentPoint(dc, "x", -1, &one));
    ReleaseDC(nullptr, dc);
}

TEST_F(TextTest, FontObjects) {
    HFONT bold = CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    LOGFONT lf{};
    lf.lfHeight = 13;  // a positive height is the whole cell
    HFONT cell = CreateFontIndirect(&lf);
    ASSERT_TRUE(bold && cell);
    HDC dc = ScreenDc();
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(old, GetStockObject(SYSTEM_FONT)) << "a DC starts with the system font";
    // Measured before the bold font is selected, as the baseline for it. Two characters, each one
    // pixel wider in bold, give the + 2 below.
    DWORD normalWidth = LOWORD(GetTextExtent(dc, "OK", 2));
    SelectObject(dc, bold);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    EXPECT_EQ(tm.tmOverhang, 1);
    EXPECT_EQ(LOWORD(GetTextExtent(dc, "OK", 2)), normalWidth + 2) << "bold is one pixel wider per character";
    SelectObject(dc, cell);
    GetTextMetrics(dc, &tm);
    // Only an upper bound: the face has to fit in the 13-pixel cell but may come out smaller.
    EXPECT_LE(tm.tmHeight, 13);
    // A selected font is not freed under the DC; the stock ones never are.
    EXPECT_TRUE(DeleteObject(cell));
    EXPECT_TRUE(GetTextMetrics(dc, &tm));
    SelectObject(dc, old);
    // Deleting a stock object reports success yet does nothing, which the next line shows by
    // selecting the same font again.
    EXPECT_TRUE(DeleteObject(GetStockObject(DEFAULT_GUI_FONT)));
    EXPECT_NE(SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT)), nullptr);
    EXPECT_EQ(CreateFontIndirect(nullptr), nullptr);
    LOGFONT back{};
    EXPECT_EQ(GetObject(bold, sizeof back, &back), int(sizeof back));
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_EQ(back.lfHeight, -11);
    EXPECT_STREQ(back.lfFaceName, "MS Sans Serif");
    // Bold left the DC when the cell font was selected, so here the deletion takes effect at once
    // and GetObject on the old handle copies 0 bytes.
    EXPECT_TRUE(DeleteObject(bold));
    EXPECT_EQ(GetObject(bold, sizeof back, &back), 0);
    ReleaseDC(nullptr, dc);
}

TEST_F(TextTest, TextOutOpaqueAndTransparentInBothModes) {
    for (bool truecolor : {false, true}) {
        SCOPED_TRACE(truecolor ? "truecolor" : "palette");
        // The platform is restarted inside the test, once per display mode. The DC and its
        // settings belong to one run, so they are set up again after Start, and the last run is
        // left to the fixture's own TearDown.
        TearDown();
        Start(64, 48, truecolor);
        // ScreenValue gives palette indices in palette mode and 0xRRGGBB in truecolor, so each
        // expected colour has two forms. Only black is 0 in both.
        uint32_t grey = truecolor ? 0xC0C0C0 : 7, black = 0, white = truecolor ? 0xFFFFFF : 255;
        uint32_t red = truecolor ? 0xFF0000 : 249;
        HDC dc = ScreenDc();
        Clear(dc, RGB(192, 192, 192));
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        // SetBkMode returns the previous mode, so this also checks that a new DC starts out
        // opaque.
        EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
        SetTextColor(dc, RGB(255, 0, 0));
        ASSERT_TRUE(TextOut(dc, 2, 2, "Hi", 2));
        RECT ink = InkBox(grey);
        SIZE size;
        GetTextExtentPoint(dc, "Hi", 2, &size);
        EXPECT_GE(ink.left, 2);
        EXPECT_LE(ink.right, 2 + size.cx);
        EXPECT_GE(ink.top, 2);
        EXPECT_LE(ink.bottom, 2 + size.cy);
        // The four bounds above would also hold for the inside-out box of a blank screen, so this
        // count proves that something was drawn.
        EXPECT_GT(Count(red, 0, 0, 64, 48), 10);
        EXPECT_EQ(Count(red, 0, 0, 64, 48) + Count(grey, 0, 0, 64, 48), 64 * 48) << "no smoothing: only ink and face";

        Clear(dc, RGB(192, 192, 192));
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, RGB(255, 255, 255));
        SetTextColor(dc, RGB(0, 0, 0));
        // The size measured for the first "Hi" still applies, since the string and the selected
        // font are the same.
        TextOut(dc, 10, 20, "Hi", 2);
        // The whole cell is painted: background where there is no ink.
        EXPECT_EQ(Count(white, 10, 20, 10 + size.cx, 20 + size.cy) + Count(black, 10, 20, 10 + size.cx, 20 + size.cy),
                  size.cx * size.cy);
        EXPECT_EQ(Count(grey, 0, 0, 64, 48), 64 * 48 - size.cx * size.cy);
        ReleaseDC(nullptr, dc);
    }
}

LRESULT TextWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(hwnd, msg, wp, lp); }

TEST_F(TextTest, TextGoesThroughTheDcOriginAndClip) {
    WNDCLASS wc{};
    wc.lpfnWndProc = TextWndProc;
    wc.lpszClassName = "TextTestWindow";
    ASSERT_TRUE(RegisterClass(&wc));
    // The window covers columns 10 to 39 and rows 8 to 27 of the screen, which is where the limits
    // 40 and 28 below come from.
    HWND hwnd = CreateWindow("TextTestWindow", "", WS_POPUP | WS_VISIBLE, 10, 8, 30, 20, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    HDC dc = GetDC(hwnd);
    HDC screen = ScreenDc();
    // Clearing through the screen DC after the window is shown makes its area grey too, so
    // whatever InkBox finds afterwards comes from the TextOut.
    Clear(screen, RGB(192, 192, 192));
    SetBkMode(dc, OPAQUE);
    // An opaque black background makes the whole text cell count as ink, so the box ends exactly
    // at the clip and not at the first stroke of a glyph.
    SetBkColor(dc, RGB(0, 0, 0));
    // Client (-3, -2) is screen (7, 6), above and to the left of the window, so the box can start
    // at (10, 8) only if the clip cuts the text. The bottom is merely bounded, as one line need
    // not reach row 28.
    TextOut(dc, -3, -2, "WWWWWWWWWWWW", 12);
    RECT ink = InkBox(7);
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.top, 8);
    EXPECT_EQ(ink.right, 40);
    EXPECT_LE(ink.bottom, 28);
    ReleaseDC(hwnd, dc);
    ReleaseDC(nullptr, screen);
}

TEST_F(TextTest, DrawTextFormats) {
    HDC dc = ScreenDc();
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    int h = tm.tmHeight;
    int wOk = LOWORD(GetTextExtent(dc, "OK", 2));
    const char* prompt = "The screen saver you are using is password protected.";
    // A -1 in lines or calcWidth means that value is not checked. An empty line counts, so "\n\n"
    // gives 3 lines, while "\r\n" is one break and gives 2. DT_SINGLELINE ignores breaks, and a
    // word wider than the box stays on one line and widens the rectangle.
    const struct { const char* text; UINT format; SHORT width; int lines; int calcWidth; } cases[] = {
        {"OK", DT_SINGLELINE, 100, 1, wOk},
        {"&OK", DT_SINGLELINE, 100, 1, wOk},                      // the & is not shown
        {"&OK", DT_SINGLELINE | DT_NOPREFIX, 100, 1, LOWORD(GetTextExtent(dc, "&OK", 3))},
        {"A&&B", DT_SINGLELINE, 100, 1, LOWORD(GetTextExtent(dc, "A&B", 3))},
        {"Incorrect password;\n\nCheck it.", 0, 200, 3, LOWORD(GetTextExtent(dc, "Incorrect password;", 19))},
        {"Incorrect password;\r\nCheck it.", 0, 200, 2, LOWORD(GetTextExtent(dc, "Incorrect password;", 19))},
        {"Line\nbreak", DT_SINGLELINE, 200, 1, -1},
        {prompt, DT_WORDBREAK, 120, -1, -1},
        {"Unbreakablewordthatiswide", DT_WORDBREAK, 20, 1, LOWORD(GetTextExtent(dc, "Unbreakablewordthatiswide", 25))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The rectangle starts with no height, so after DT_CALCRECT its bottom and right, less the
        // origin of 5, are the measured size.
        RECT r{5, 5, SHORT(5 + c.width), 5};
        int height = DrawText(dc, c.text, -1, &r, c.format | DT_CALCRECT);
        EXPECT_EQ(height, r.bottom - 5);
        if (c.lines > 0) {
            EXPECT_EQ(height, c.lines * h);
        }
        if (c.calcWidth >= 0) {
            EXPECT_EQ(r.right - 5, c.calcWidth);
        }
        if (c.format & DT_WORDBREAK) {
            // The unbreakable word may exceed its 20-pixel box, so its own width is the limit
            // there. For the prompt calcWidth is -1 and the limit is the box, 120.
            EXPECT_LE(r.right - 5, std::max<int>(c.width, c.calcWidth));
        }
    }
    // A long prompt wraps into several lines no wider than the box.
    RECT r{0, 0, 120, 0};
    EXPECT_GE(DrawText(dc, prompt, -1, &r, DT_WORDBREAK | DT_CALCRECT), 3 * h);
    EXPECT_LE(r.right, 120);
    ReleaseDC(nullptr, dc);
}

TEST_F(TextTest, DrawTextPlacesAndClips) {
    HDC dc = ScreenDc();
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    int w = LOWORD(GetTextExtent(dc, "OK", 2));
    int h = HIWORD(GetTextExtent(dc, "OK", 2));
    // The box runs from 4 to 44, 40 wide. With a text width of 16, centring gives 16 to 32 and
    // right alignment 28 to 44.
    const struct { UINT format; int left, right; } cases[] = {
        {DT_LEFT, 4, 4 + w},
        {DT_CENTER, 4 + (40 - w) / 2, 4 + (40 - w) / 2 + w},
        {DT_RIGHT, 44 - w, 44},
    };
    for (const auto& c : cases) {
        Clear(dc, RGB(192, 192, 192));
        RECT r{4, 4, 44, 24};
        DrawText(dc, "OK", -1, &r, c.format | DT_SINGLELINE | DT_VCENTER);
        RECT ink = InkBox(7);
        // The glyphs may leave blank columns inside their advance, so the ink must lie within the
        // expected span but need not fill it.
        EXPECT_GE(ink.left, c.left) << c.format;
        EXPECT_LE(ink.right, c.right) << c.format;
        EXPECT_GE(ink.top, 4 + (20 - h) / 2);
        EXPECT_LE(ink.bottom, 4 + (20 - h) / 2 + h);
    }
    // Clipped to the rectangle, unless DT_NOCLIP.
    Clear(dc, RGB(192, 192, 192));
    RECT small{4, 4, 10, 8};
    DrawText(dc, "WWW", -1, &small, DT_SINGLELINE);
    RECT ink = InkBox(7);
    EXPECT_GE(ink.left, 4);
    EXPECT_LE(ink.right, 10);
    EXPECT_LE(ink.bottom, 8);
    // The screen is not cleared in between. The clipped text ended at column 10 at the latest, so
    // ink beyond it can only come from this call.
    DrawText(dc, "WWW", -1, &small, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(InkBox(7).right, 10);
    // An & prefix underlines its letter on the line under the baseline.
    Clear(dc, RGB(192, 192, 192));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    RECT line{0, 0, 60, 20};
    DrawText(dc, "&Hell", -1, &line, DT_SINGLELINE);
    int wH = LOWORD(GetTextExtent(dc, "H", 1));
    // The underline spans the full advance of the H, not just its strokes. "Hell" has no
    // descenders, so any black in this row belongs to the underline.
    EXPECT_EQ(Count(0, 0, tm.tmAscent + 1, wH, tm.tmAscent + 2), wH);
    EXPECT_EQ(Count(0, wH, tm.tmAscent + 1, 60, tm.tmAscent + 2), 0);
    ReleaseDC(nullptr, dc);
}

TEST_F(TextTest, FillFrameAndFocusRect) {
    HDC dc = ScreenDc();
    Clear(dc, RGB(192, 192, 192));
    RECT r{2, 2, 12, 8};
    EXPECT_EQ(FrameRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH)), 1);
    // A frame of 10 x 6 has two rows of 10 and two columns of 4 between them, 28 pixels with each
    // corner counted once.
    EXPECT_EQ(Count(0, 0, 0, 64, 48), 2 * 10 + 2 * 4);
    EXPECT_EQ(Count(0, 3, 3, 11, 7), 0);
    Clear(dc, RGB(192, 192, 192));
    DrawFocusRect(dc, &r);
    // Half of the 28 frame pixels, starting with the corner at (2, 2). Inverting index 7 gives 255
    // - 7 = 248, and inverting again restores 7, which is why a second call erases the first.
    EXPECT_EQ(Count(248, 0, 0, 64, 48), 14) << "every other pixel of the frame, grey inverted to dark grey";
    EXPECT_EQ(ScreenValue(2, 2), 248u);
    EXPECT_EQ(ScreenValue(3, 2), 7u);
    DrawFocusRect(dc, &r);
    EXPECT_EQ(Count(7, 0, 0, 64, 48), 64 * 48) << "drawn twice it is gone";
    EXPECT_EQ(FillRect(dc, &r, nullptr), 0);
    ReleaseDC(nullptr, dc);
}

TEST_F(TextTest, DrawEdgeBorders) {
    HDC dc = ScreenDc();
    // The colours are palette indices: 7 is the face grey, 0 black, 255 white and 248 dark grey.
    // BDR_SUNKENOUTER has no inner ring, so its inner columns keep the background 9.
    const struct { UINT edge; uint32_t outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight; } cases[] = {
        {EDGE_RAISED, 7, 0, 255, 248},
        {EDGE_SUNKEN, 248, 255, 0, 7},
        {BDR_SUNKENOUTER, 248, 255, 9, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        Clear(dc, RGB(166, 202, 240));  // static entry 9, none of the border colours
        RECT r{2, 2, 12, 10};
        EXPECT_TRUE(DrawEdge(dc, &r, c.edge, BF_RECT | BF_ADJUST));
        EXPECT_EQ(ScreenValue(2, 2), c.outerTopLeft);
        EXPECT_EQ(ScreenValue(2, 8), c.outerTopLeft);
        EXPECT_EQ(ScreenValue(11, 9), c.outerBottomRight);
        // The top-right corner belongs to the right side, so it takes the bottom-right colour
        // although it also lies on the top row.
        EXPECT_EQ(ScreenValue(11, 2), c.outerBottomRight);
        EXPECT_EQ(ScreenValue(3, 3), c.innerTopLeft);
        EXPECT_EQ(ScreenValue(10, 8), c.innerBottomRight);
        EXPECT_EQ(ScreenValue(6, 6), 9u) << "the middle is left alone";
        // An edge with an inner part is two pixels thick, so BF_ADJUST moves left from 2 to 4 and
        // bottom from 10 to 8. The outer-only edge gives 3 and 9.
        int borders = (c.edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) ? 2 : 1;
        EXPECT_EQ(r.left, 2 + borders);
        EXPECT_EQ(r.bottom, 10 - borders);
    }
    RECT r{0, 0, 6, 6};
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    // The last pass left dark grey at (2, 2), the first pixel inside the two-pixel border, so a 7
    // there shows that BF_MIDDLE filled it.
    EXPECT_EQ(ScreenValue(2, 2), 7u);
    EXPECT_EQ(r.right, 6) << "without BF_ADJUST the rectangle stays";
    ReleaseDC(nullptr, dc);
}

TEST(FontModuleTest, AnsiMapping) {
    using lv::platform::font::AnsiToUnicode;
    // Bytes 0x80 to 0x9F are where the Windows code page departs from Latin-1, so 0x80 becomes the
    // euro sign. 0x81 has no character there and maps to itself, as do ASCII and the bytes near
    // the top.
    const struct { uint8_t in; uint32_t out; } cases[] = {
        {'A', 'A'}, {0x80, 0x20AC}, {0x91, 0x2018}, {0x92, 0x2019}, {0x81, 0x81}, {0x9F, 0x178}, {0xE9, 0xE9}, {0xFF, 0xFF},
    };
    for (const auto& c : cases) EXPECT_EQ(AnsiToUnicode(c.in), c.out) << int(c.in);
}

TEST(FontModuleTest, PinnedFileIsChecked) {
    std::string why;
    EXPECT_TRUE(lv::platform::font::CheckFontFile(lvtest::TestFont(), &why)) << why;
    EXPECT_FALSE(lv::platform::font::CheckFontFile("/nonexistent/font.ttf", &why));
    // This path is meant as a file that exists but is no font. On a machine without it the call
    // must fail all the same.
    EXPECT_FALSE(lv::platform::font::CheckFontFile("/etc/hostname", &why));
}

TEST(FontModuleTest, BadFontSettingStopsTheProgram) {
    lvtest::RunResult r = lvtest::RunLumivar({}, {{"LUMIVAR_FONT", "/nonexistent/font.ttf"}});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("LUMIVAR_FONT"), std::string::npos) << r.err;
    // Exactly one newline means the error output is a single line, which must also name the
    // setting.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace
