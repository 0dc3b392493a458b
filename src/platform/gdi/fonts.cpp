// Fonts as GDI objects. Every logical font is drawn with the one sans-serif
// face of the font module; a LOGFONT chooses its size, weight and underline.
// Bold is simulated as the period's GDI did: each glyph drawn twice, one pixel
// apart, one pixel wider.
#include <algorithm>
#include <cstring>

#include "font/font.h"
#include "gdi_private.h"

namespace lv::platform {

namespace gdi {

namespace {

// The em height in pixels that a LOGFONT height asks for: a negative height is
// the em itself, a positive one the whole cell, 0 the 8-point default at 96 dpi.
int EmPixels(SHORT height) {
    if (height < 0) return std::clamp(-int(height), 1, 255);
    if (height == 0) return 11;
    int em = int(height);
    // The cell is the em plus the internal leading; shrink until it fits.
    while (em > 1 && font::MetricsAt(em).height > height) --em;
    return std::clamp(em, 1, 255);
}

HFONT AddFont(const LOGFONT& lf, bool stock) {
    auto f = std::make_unique<FontObject>();
    f->logFont = lf;
    f->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    f->emPixels = EmPixels(lf.lfHeight);
    f->bold = lf.lfWeight >= 600;
    f->stock = stock;
    return MakeHandle<HFONT>(P().fonts.Add(std::move(f)));
}

LOGFONT StockLogFont(SHORT height, SHORT weight, const char* face) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

}  // namespace

void CreateStockFonts() {
    StockObjects& s = G().stock;
    s.systemFont = AddFont(StockLogFont(-13, FW_BOLD, "System"), true);
    s.ansiVarFont = AddFont(StockLogFont(-11, FW_NORMAL, "MS Sans Serif"), true);
    s.guiFont = AddFont(StockLogFont(-11, FW_NORMAL, "MS Sans Serif"), true);
}

const FontObject& DcFont(const DcObject& dc) {
    if (const FontObject* f = P().fonts.Get(HandleValue(dc.font))) return *f;
    static const FontObject fallback{};
    return fallback;
}

}  // namespace gdi

bool FontBaseUnits(HFONT hfont, int* cx, int* cy) {
    const FontObject* f = P().fonts.Get(HandleValue(hfont));
    if (!f) return false;
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int width = 0;
    for (const char* p = kLetters; *p; ++p) width += font::GlyphAt(f->emPixels, uint8_t(*p)).advance + (f->bold ? 1 : 0);
    *cx = (width + 26) / 52;
    *cy = font::MetricsAt(f->emPixels).height;
    return true;
}

}  // namespace lv::platform

using namespace lv::platform;
using namespace lv::platform::gdi;

HFONT CreateFontIndirect(const LOGFONT* logFont) {
    if (!logFont) return nullptr;
    return AddFont(*logFont, false);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                 BYTE quality, BYTE pitchAndFamily, LPCSTR faceName) {
    LOGFONT lf{};
    lf.lfHeight = SHORT(height);
    lf.lfWidth = SHORT(width);
    lf.lfEscapement = SHORT(escapement);
    lf.lfOrientation = SHORT(orientation);
    lf.lfWeight = SHORT(weight);
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

DWORD GetDialogBaseUnits(void) {
    int cx = 0, cy = 0;
    FontBaseUnits(G().stock.guiFont, &cx, &cy);
    return DWORD(MAKELONG(cx, cy));
}
