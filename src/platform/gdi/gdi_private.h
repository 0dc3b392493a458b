// What the GDI files share among themselves: the stock objects, the colour
// matching state and small helpers over DCs and surfaces.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "internal.h"

namespace lv::platform::gdi {

// The stock objects, created by InitGdi and never freed before ShutdownGdi.
struct StockObjects {
    std::array<HBRUSH, 6> brushes{};  // WHITE_BRUSH .. NULL_BRUSH
    std::array<HPEN, 3> pens{};       // WHITE_PEN .. NULL_PEN
    HFONT systemFont = nullptr;
    HFONT ansiVarFont = nullptr;      // ANSI_VAR_FONT
    HFONT guiFont = nullptr;          // DEFAULT_GUI_FONT, the dialogs' font
    HPALETTE defaultPalette = nullptr;
    HBITMAP bitmap = nullptr;         // the 1x1 bitmap every memory DC starts with
};

// State of the GDI beyond what PlatformState holds.
struct GdiState {
    StockObjects stock;
    // Hardware entries handed to a PC_RESERVED logical entry by the last
    // realisation: only these may be changed by palette animation, and no
    // other logical entry shares them.
    std::array<bool, 256> reservedEntry{};
    // Bumped whenever the hardware palette or the entries in use change, so
    // that cached colour matches can tell they are stale.
    uint32_t paletteGeneration = 1;
    // The entries of the foreground palette as they were realised: realising
    // it again unchanged would give the same result, so it is skipped.
    std::vector<PALETTEENTRY> realisedEntries;
    // Brushes and pens deleted while a DC still held them.
    std::vector<uintptr_t> pendingBrushes;
    std::vector<uintptr_t> pendingPens;
};

GdiState& G();
void ResetGdiState();

// ---------------------------------------------------------------------------
// Colours

// 0x00RRGGBB from a COLORREF's red, green and blue (COLORREF is 0x00BBGGRR).
inline uint32_t RgbOf(COLORREF c) {
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
inline uint32_t RgbOf(const PALETTEENTRY& e) {
    return (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
}
inline COLORREF ColorRefOf(uint32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The hardware entry nearest to a colour among the static colours and the
// entries in use (palette mode).
uint8_t NearestEntry(uint32_t rgb);
// Marks the hardware palette as changed for colour matching.
void PaletteStateChanged();

// The hardware entry that draws logical entry i of a palette: its entry in the
// last realisation when the palette is the realised one, else the hardware
// entry nearest to its colour.
uint32_t LogicalEntryPixel(const PaletteObject& pal, bool realised, size_t i);

// Maps the colours of a DIB drawn through a DC to pixel values. In palette
// mode a colour goes to the nearest entry of the palette selected in the DC
// and from there to the hardware entry that entry was realised on, so that
// pixels follow that palette when it is animated, also where a colour equals
// a static one. With only the default palette selected a colour takes the
// nearest hardware colour. In true-colour mode colours stay as they are.
// Valid while the DC's palette is neither changed nor realised again.
class DibColorMap {
public:
    struct Entry {
        int r, g, b;
        uint8_t pixel;
    };

    explicit DibColorMap(const DcObject& dc);
    // The pixel value of a colour (0x00RRGGBB).
    uint32_t Map(uint32_t rgb);
    // The same, remembering the answers: for the many colours of direct-colour rows.
    uint32_t MapCached(uint32_t rgb);
    // Whether direct colours are to be diffused onto the selected palette's
    // entries (HALFTONE mode on the palette display with a palette selected).
    bool Halftone() const { return halftone_; }
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    uint8_t Search(uint32_t rgb) const;

    static constexpr int kCacheBits = 12;
    static constexpr size_t kCacheSize = size_t(1) << kCacheBits;
    struct CacheSlot {
        uint32_t rgb = 0;
        bool valid = false;
        uint8_t pixel = 0;
    };
    bool truecolor_ = false;
    bool halftone_ = false;
    std::vector<Entry> entries_;
    std::unique_ptr<CacheSlot[]> cache_;
};

// The static colours at hardware entries 0-9 and 246-255.
extern const std::array<uint32_t, 20> kStaticColors;
inline int StaticEntry(int i) { return i < 10 ? i : 236 + i; }

// Converts a screen-format pixel value to 0x00RRGGBB.
inline uint32_t PixelToRgb(uint32_t value) {
    const Display& d = P().display;
    return d.truecolor ? (value & 0xFFFFFF) : d.hardware[value & 0xFF];
}

// ---------------------------------------------------------------------------
// DCs and surfaces

DcObject* GetDc(HDC hdc);
// The surface a DC draws on (the screen, or the bitmap of a memory DC).
Surface* TargetSurface(const DcObject& dc);
inline bool DrawsOnScreen(const DcObject& dc) { return dc.kind != DcKind::Memory; }
// The part of the target surface a DC may draw on, in surface pixels.
Rect DeviceClip(const DcObject& dc);
// A window DC is about to draw on a device rectangle: pixels saved under
// windows above its window are stale there, even where they hide the drawing.
void NoteWindowDrawing(const DcObject& dc, const Rect& r);

// Calls fn with each part of a device rectangle that the DC's clip lets
// through: for a window DC each rectangle of its clip region (its visible
// region, cut by the paint's update region in a paint), else the surface.
// Every drawing call reaches its surface through here; the region's bounds
// only turn away at once what lies outside it.
template <class Fn>
void ForEachClipped(const DcObject& dc, const Rect& r, Fn fn) {
    if (dc.kind == DcKind::Window && !P().savedBits.empty()) NoteWindowDrawing(dc, r);
    Rect b = Intersect(r, DeviceClip(dc));
    if (RectEmpty(b)) return;
    if (dc.kind != DcKind::Window) {
        fn(b);
        return;
    }
    for (const Rect& c : dc.clipRects) {
        Rect piece = Intersect(b, c);
        if (!RectEmpty(piece)) fn(piece);
    }
}

// A rectangle in a DC's logical coordinates moved to surface pixels, with the
// arithmetic kept in range.
Rect ToDevice(const DcObject& dc, int64_t left, int64_t top, int64_t right, int64_t bottom);

// Frees a bitmap, brush, pen or palette deleted while selected, once no DC holds it.
void ReleaseIfPending(HGDIOBJ obj);
// Drops what a DC holds before the DC goes away.
void DetachDcObjects(DcObject& dc);

// Reads and writes pixels of a surface in its own format.
inline uint32_t ReadPixel(const Surface& s, int x, int y) {
    if (s.bytesPerPixel == 1) return s.Row(y)[x];
    uint32_t v;
    __builtin_memcpy(&v, s.Row(y) + size_t(x) * 4, 4);
    return v;
}
inline void WritePixel(Surface& s, int x, int y, uint32_t v) {
    if (s.bytesPerPixel == 1) {
        s.Row(y)[x] = uint8_t(v);
    } else {
        __builtin_memcpy(s.Row(y) + size_t(x) * 4, &v, 4);
    }
}
// Fills a rectangle (already clipped to the surface) with a pixel value.
void FillSurface(Surface& s, const Rect& r, uint32_t value);

// Gives a surface of the screen's format the size, zero-filled (black); false
// for a size out of range or when memory runs out.
bool AllocateSurface(Surface* s, int64_t width, int64_t height);
HBITMAP AddBitmap(std::unique_ptr<BitmapObject> bitmap);

// The largest surface the platform allocates, in bytes: enough for the largest
// screen (8192x8192 in true colour), and a bound on what a small hostile bitmap
// file can make the program allocate.
constexpr uint64_t kMaxSurfaceBytes = uint64_t(256) << 20;

// ---------------------------------------------------------------------------
// Text

// The font a DC draws with (the stock system font when its own is gone).
const FontObject& DcFont(const DcObject& dc);
// Creates the stock fonts.
void CreateStockFonts();
// Writes value through a 1-bit mask (one byte per pixel, 1 = ink) whose top-left
// corner lies at device pixel (x, y), cut by the DC's clip and by limit (device
// pixels). Every glyph reaches the surface through here.
void DrawMask(const DcObject& dc, Surface& s, int x, int y, int width, int height,
              const uint8_t* mask, const Rect& limit, uint32_t value);

}  // namespace lv::platform::gdi
