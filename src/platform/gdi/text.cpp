// Text: colours and background mode of a DC, drawing a line of text, text
// formatted in a rectangle, and measuring it. Glyphs are 1-bit masks from the
// font module; they reach the surface only through DrawMask.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "font/font.h"
#include "gdi_private.h"

namespace lv::platform {

namespace gdi {

// Draws and measures text with the font, colours and background mode held in the DC. ExtTextOut
// and DrawText convert their coordinates to device pixels and pass runs to DrawRun, which paints
// the background and then sends glyphs and lines through DrawMask. DrawText first removes the &
// prefixes and splits the result into lines, so later indices refer to the shown text and not to
// the caller's. Drawing and measuring share the same per-character advance, which keeps measured
// extents and pen positions in step.
void DrawMask(const DcObject& dc, Surface& s, int x, int y, int width, int height,
              const uint8_t* mask, const Rect& limit, uint32_t value) {
    const Rect cell = Intersect(Rect{x, y, x + width, y + height}, limit);
    if (RectEmpty(cell)) return;
    ForEachClipped(dc, cell, [&](const Rect& area) {
        bool drew = false;
        for (int py = area.top; py < area.bottom; ++py) {
            // The mask has one byte per pixel and width bytes per row. Rows and columns count from
            // the unclipped x and y, so clipping hides part of a glyph without shifting it.
            const uint8_t* row = mask + size_t(py - y) * size_t(width);
            for (int px = area.left; px < area.right; ++px) {
                if (!row[px - x]) continue;
                WritePixel(s, px, py, value);
                drew = true;
            }
        }
        // An area where no mask pixel was set, such as the blank corner of a glyph, is not marked
        // dirty.
        if (drew && DrawsOnScreen(dc)) P().display.MarkDirty(area);
    });
}

namespace {

// Lets callers without a clip rectangle use the same Intersect path: any rectangle within these
// bounds comes out unchanged.
constexpr Rect kNoLimit{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};

// Bold is made by drawing the glyph twice, one pixel apart, so each bold character needs one more
// pixel.
int Advance(const FontObject& f, uint8_t c) {
    return font::GlyphAt(f.emPixels, c).advance + (f.bold ? 1 : 0);
}

int RunWidth(const FontObject& f, const char* text, size_t count) {
    int width = 0;
    for (size_t i = 0; i < count; ++i) width += Advance(f, uint8_t(text[i]));
    return width;
}

// A solid one-pixel-high line as a mask, for underlines.
void DrawLine(const DcObject& dc, Surface& s, int x, int y, int width, const Rect& limit, uint32_t value) {
    // A negative width would turn into a huge size_t in the allocation below.
    if (width <= 0) return;
    std::vector<uint8_t> ones(size_t(width), 1);
    DrawMask(dc, s, x, y, width, 1, ones.data(), limit, value);
}

// Draws a run of characters with its cell's top-left corner at device (x, y):
// the background first when opaque, then the glyphs, then the underlines
// (the whole run for an underlined font, else only the character at
// underlineAt, an index into the run, when it is not -1).
void DrawRun(const DcObject& dc, Surface& s, int x, int y, const char* text, size_t count,
             const Rect& limit, long underlineAt) {
    const FontObject& f = DcFont(dc);
    const font::Metrics& m = font::MetricsAt(f.emPixels);
    int width = RunWidth(f, text, count);
    // The background of the whole run is filled before any glyph. Filling it per character would
    // erase parts of a glyph that reach into the next cell.
    if (dc.bkMode == OPAQUE) {
        const uint32_t back = ResolveColor(dc, dc.bkColor);
        ForEachClipped(dc, Intersect(Rect{x, y, x + width, y + m.height}, limit), [&](const Rect& cell) {
            FillSurface(s, cell, back);
            if (DrawsOnScreen(dc)) P().display.MarkDirty(cell);
        });
    }
    uint32_t ink = ResolveColor(dc, dc.textColor);
    int baseline = y + m.ascent;
    int pen = x;
    for (size_t i = 0; i < count; ++i) {
        uint8_t c = uint8_t(text[i]);
        const font::Glyph& g = font::GlyphAt(f.emPixels, c);
        // A character with an empty mask draws nothing but still moves the pen.
        if (!g.mask.empty()) {
            // g.top counts upwards from the baseline. With y = 100, an ascent of 12 and g.top = 9,
            // the baseline is 112 and the mask starts at row 103.
            DrawMask(dc, s, pen + g.left, baseline - g.top, g.width, g.height, g.mask.data(), limit, ink);
            if (f.bold)
                DrawMask(dc, s, pen + g.left + 1, baseline - g.top, g.width, g.height, g.mask.data(), limit, ink);
        }
        int advance = Advance(f, c);
        if (long(i) == underlineAt) DrawLine(dc, s, pen, baseline + 1, advance, limit, ink);
        pen += advance;
    }
    if (f.logFont.lfUnderline) DrawLine(dc, s, x, baseline + 1, width, limit, ink);
    // The strike-out line sits a third of the ascent above the baseline: 4 pixels for an ascent of
    // 12.
    if (f.logFont.lfStrikeOut) DrawLine(dc, s, x, baseline - m.ascent / 3, width, limit, ink);
}

// A text with its & prefixes resolved: what is shown, and which shown
// character is underlined (-1 for none).
struct Shown {
    std::string text;
    long underline = -1;
};

// For example "A&&B &Cd" becomes "A&B Cd" with underline 4, the index of C in the shown text.
// Without prefixes the text is copied unchanged.
Shown ResolvePrefixes(const char* text, size_t count, bool prefixes) {
    Shown out;
    out.text.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (prefixes && text[i] == '&') {
            if (i + 1 >= count) break;  // a lone & at the end shows nothing
            ++i;
            // A later prefix replaces an earlier one, so at most one character is underlined. A
            // doubled & leaves the index alone.
            if (text[i] != '&') out.underline = long(out.text.size());
        }
        out.text += text[i];
    }
    return out;
}

struct Line {
    size_t begin = 0, end = 0;  // shown characters [begin, end)
    // Measured after push has dropped trailing carriage returns, so they do not shift centred or
    // right-aligned text.
    int width = 0;
};

// Splits the shown text into lines: at line feeds (a carriage return before
// one is dropped) and, with word breaks, before a word that would pass the
// width. A word wider than the whole width keeps a line of its own.
std::vector<Line> BreakLines(const FontObject& f, const std::string& t, bool singleLine, bool wordBreak,
                             int maxWidth) {
    std::vector<Line> lines;
    auto width = [&](size_t b, size_t e) { return RunWidth(f, t.data() + b, e - b); };
    auto push = [&](size_t b, size_t e) {
        while (e > b && (t[e - 1] == '\r')) --e;
        lines.push_back(Line{b, e, width(b, e)});
    };
    // Line feeds do not split here; they stay in the run as ordinary characters.
    if (singleLine) {
        push(0, t.size());
        return lines;
    }
    size_t start = 0;
    // Each turn yields at least one line, even for an empty stretch: "a\n" gives two lines, the
    // second empty, and empty text gives one.
    while (true) {
        size_t nl = t.find('\n', start);
        size_t stop = nl == std::string::npos ? t.size() : nl;
        if (!wordBreak) {
            push(start, stop);
        } else {
            size_t b = start;
            while (true) {
                // Take words while they fit; always take at least one.
                size_t e = b, best = b;
                while (e < stop) {
                    size_t wordEnd = e;
                    while (wordEnd < stop && t[wordEnd] == ' ') ++wordEnd;
                    while (wordEnd < stop && t[wordEnd] != ' ') ++wordEnd;
                    // The test on best accepts the first word whatever its width, which guarantees
                    // progress. With 10-pixel characters and a width of 50, "aa bb cc" becomes "aa
                    // bb" (exactly 50) and "cc".
                    if (best > b && width(b, wordEnd) > maxWidth) break;
                    best = e = wordEnd;
                }
                size_t lineEnd = best;
                while (lineEnd > b && t[lineEnd - 1] == ' ') --lineEnd;
                push(b, lineEnd);
                // Spaces at a break belong to neither line, and spaces at the end of a paragraph
                // do not start another one.
                b = best;
                while (b < stop && t[b] == ' ') ++b;
                if (b >= stop) break;
            }
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// A negative count means a zero-terminated string. Null text counts as empty whatever the count
// says.
size_t CountOf(LPCSTR text, int count) {
    if (!text) return 0;
    if (count < 0) return std::strlen(text);
    return size_t(count);
}

}  // namespace

}  // namespace gdi

}  // namespace lv::platform

using namespace lv::platform;
using namespace lv::platform::gdi;

// The colour is stored as given and resolved to a pixel value at each draw. Failure returns
// 0x80000000, which cannot be confused with black, 0.
COLORREF SetTextColor(HDC hdc, COLORREF color) {
    DcObject* dc = GetDc(hdc);
    if (!dc) return 0x80000000u;
    COLORREF previous = dc->textColor;
    dc->textColor = color;
    return previous;
}

COLORREF GetTextColor(HDC hdc) {
    const DcObject* dc = GetDc(hdc);
    return dc ? dc->textColor : 0;
}

// This colour fills both the cells of opaque runs and the ETO_OPAQUE rectangle.
COLORREF SetBkColor(HDC hdc, COLORREF color) {
    DcObject* dc = GetDc(hdc);
    if (!dc) return 0x80000000u;
    COLORREF previous = dc->bkColor;
    dc->bkColor = color;
    return previous;
}

COLORREF GetBkColor(HDC hdc) {
    const DcObject* dc = GetDc(hdc);
    return dc ? dc->bkColor : 0;
}

int SetBkMode(HDC hdc, int mode) {
    DcObject* dc = GetDc(hdc);
    // Both accepted modes are nonzero, so a result of 0 always means failure.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int previous = dc->bkMode;
    dc->bkMode = mode;
    return previous;
}

int GetBkMode(HDC hdc) {
    const DcObject* dc = GetDc(hdc);
    return dc ? dc->bkMode : 0;
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count, const SHORT*) {
    DcObject* dc = GetDc(hdc);
    // Null text is allowed with a count of 0, so a caller can fill a rectangle with ETO_OPAQUE and
    // draw no text.
    if (!dc || (count > 0 && !text)) return FALSE;
    Surface* s = TargetSurface(*dc);
    if (!s) return FALSE;
    Rect limit = kNoLimit;
    if (rect) {
        Rect r = ToDevice(*dc, rect->left, rect->top, rect->right, rect->bottom);
        // This fill does not depend on bkMode and must precede the run, which it would otherwise
        // cover.
        if (options & ETO_OPAQUE) {
            const uint32_t back = ResolveColor(*dc, dc->bkColor);
            ForEachClipped(*dc, r, [&](const Rect& c) {
                FillSurface(*s, c, back);
                if (DrawsOnScreen(*dc)) P().display.MarkDirty(c);
            });
        }
        if (options & ETO_CLIPPED) limit = r;
    }
    // The point is converted as an empty rectangle, of which only the top-left corner is used.
    Rect origin = ToDevice(*dc, x, y, x, y);
    DrawRun(*dc, *s, origin.left, origin.top, text, count, limit, -1);
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
    // Checked before the cast, which would turn -1 into more than four billion characters.
    if (count < 0) return FALSE;
    return ExtTextOut(hdc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
    DcObject* dc = GetDc(hdc);
    if (!dc || !rect) return 0;
    size_t n = CountOf(text, count);
    const FontObject& f = DcFont(*dc);
    const font::Metrics& m = font::MetricsAt(f.emPixels);
    // Prefixes go before the lines are broken, so a removed & takes up no width.
    Shown shown = ResolvePrefixes(text, n, !(format & DT_NOPREFIX));
    bool single = format & DT_SINGLELINE;
    int boxWidth = int(rect->right) - int(rect->left);
    std::vector<Line> lines = BreakLines(f, shown.text, single, format & DT_WORDBREAK, boxWidth);
    int lineHeight = m.height;
    int total = lineHeight * int(lines.size());

    // Measuring needs no surface and draws nothing. The top-left corner stays, while right and
    // bottom are clamped to 16 bits: left 100 plus a width of 40000 gives 32767.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines) widest = std::max(widest, l.width);
        rect->right = SHORT(std::clamp(int(rect->left) + widest, -32768, 32767));
        rect->bottom = SHORT(std::clamp(int(rect->top) + total, -32768, 32767));
        return total;
    }

    Surface* s = TargetSurface(*dc);
    if (!s) return 0;
    Rect box = ToDevice(*dc, rect->left, rect->top, rect->right, rect->bottom);
    Rect limit = (format & DT_NOCLIP) ? kNoLimit : box;
    int y = box.top;
    // Vertical placement applies to single-line text only. A 14-pixel line in a 20-pixel box
    // starts 3 pixels down; if DT_BOTTOM is set too, it overrides this.
    if (single && (format & DT_VCENTER)) y = box.top + (box.bottom - box.top - lineHeight) / 2;
    if (single && (format & DT_BOTTOM)) y = box.bottom - lineHeight;
    for (const Line& l : lines) {
        int x = box.left;
        if (format & DT_CENTER) x = box.left + (box.right - box.left - l.width) / 2;
        else if (format & DT_RIGHT) x = box.right - l.width;
        long underline = -1;
        // Turns the index into the whole shown text into one within this line: index 7 in a line
        // covering 5 to 9 becomes 2. Other lines keep -1.
        if (shown.underline >= long(l.begin) && shown.underline < long(l.end)) underline = shown.underline - long(l.begin);
        DrawRun(*dc, *s, x, y, shown.text.data() + l.begin, l.end - l.begin, limit, underline);
        y += lineHeight;
    }
    return total;
}

// Measures the text as one line, with & counted as an ordinary character. A count of 0 still gives
// the font's height.
BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, LPSIZE size) {
    const DcObject* dc = GetDc(hdc);
    if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
    const FontObject& f = DcFont(*dc);
    size->cx = SHORT(std::min(RunWidth(f, text, size_t(count)), 32767));
    size->cy = SHORT(font::MetricsAt(f.emPixels).height);
    return TRUE;
}

DWORD GetTextExtent(HDC hdc, LPCSTR text, int count) {
    SIZE size{};
    if (!GetTextExtentPoint(hdc, text, count, &size)) return 0;
    // Width goes in the low word and height in the high word: 120 by 16 gives 0x00100078.
    return DWORD(MAKELONG(size.cx, size.cy));
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm) {
    const DcObject* dc = GetDc(hdc);
    if (!dc || !tm) return FALSE;
    const FontObject& f = DcFont(*dc);
    const font::Metrics& m = font::MetricsAt(f.emPixels);
    // The same extra pixel that Advance adds for bold, so the reported widths agree with drawn
    // text.
    int extra = f.bold ? 1 : 0;
    *tm = TEXTMETRIC{};
    tm->tmHeight = SHORT(m.height);
    tm->tmAscent = SHORT(m.ascent);
    tm->tmDescent = SHORT(m.descent);
    tm->tmInternalLeading = SHORT(m.internalLeading);
    tm->tmExternalLeading = SHORT(m.externalLeading);
    tm->tmAveCharWidth = SHORT(m.aveCharWidth + extra);
    tm->tmMaxCharWidth = SHORT(m.maxCharWidth + extra);
    tm->tmWeight = f.bold ? FW_BOLD : FW_NORMAL;
    tm->tmItalic = f.logFont.lfItalic;
    tm->tmUnderlined = f.logFont.lfUnderline;
    tm->tmStruckOut = f.logFont.lfStrikeOut;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x80;
    tm->tmBreakChar = 0x20;
    tm->tmPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    tm->tmCharSet = ANSI_CHARSET;
    tm->tmOverhang = SHORT(extra);
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    return TRUE;
}
