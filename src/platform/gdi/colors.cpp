// Colour matching: the nearest hardware entry to a colour, and the pixel value
// that draws a COLORREF in a DC.
#include <algorithm>
#include <cmath>
#include <memory>

#include "gdi/color_matcher.h"
#include "gdi_private.h"

namespace lv::platform {

namespace gdi {

namespace {

// Made at start-up or at first use, and kept across restarts: its caches
// check the palette generation, which keeps counting.
ColorMatcher& TheMatcher() {
    PlatformState& p = P();
    if (!p.colorMatcher) p.colorMatcher = std::make_unique<ColorMatcher>();
    return *p.colorMatcher;
}

}  // namespace

uint8_t NearestEntry(uint32_t rgb) { return TheMatcher().Find(rgb); }

uint32_t LogicalEntryPixel(const PaletteObject& pal, bool realised, size_t i) {
    if (realised && i < pal.map.size()) return pal.map[i];
    return NearestEntry(RgbOf(pal.entries[i]));
}

DibColorMap::DibColorMap(const DcObject& dc) {
    const Display& d = P().display;
    truecolor_ = d.truecolor;
    if (truecolor_) return;
    const PaletteObject* pal = P().palettes.Get(HandleValue(dc.palette));
    // With the default palette selected the colours fall back to the nearest
    // hardware colour.
    if (!pal || pal->stock) return;
    const bool realised = HandleValue(dc.palette) == HandleValue(d.foreground);
    for (size_t i = 0; i < pal->entries.size(); ++i) {
        const PALETTEENTRY& e = pal->entries[i];
        // An explicit entry names a hardware entry: its colour means nothing.
        if (e.peFlags & PC_EXPLICIT) continue;
        entries_.push_back(Entry{e.peRed, e.peGreen, e.peBlue, uint8_t(LogicalEntryPixel(*pal, realised, i))});
    }
    halftone_ = dc.stretchMode == HALFTONE && !entries_.empty();
}

uint32_t DibColorMap::Map(uint32_t rgb) {
    rgb &= 0xFFFFFF;
    if (truecolor_) return rgb;
    if (entries_.empty()) return NearestEntry(rgb);
    return Search(rgb);
}

uint32_t DibColorMap::MapCached(uint32_t rgb) {
    rgb &= 0xFFFFFF;
    if (truecolor_) return rgb;
    if (entries_.empty()) return NearestEntry(rgb);  // cached by colour already
    if (!cache_) cache_ = std::make_unique<CacheSlot[]>(kCacheSize);
    CacheSlot& slot = cache_[(rgb * 2654435761u) >> (32 - kCacheBits)];
    if (slot.valid && slot.rgb == rgb) return slot.pixel;
    const uint8_t pixel = Search(rgb);
    slot = CacheSlot{rgb, true, pixel};
    return pixel;
}

uint8_t DibColorMap::Search(uint32_t rgb) const {
    const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
    // The nearest logical entry; of equally near ones, the first.
    int best = 1 << 30;
    uint8_t pixel = 0;
    for (const Entry& e : entries_) {
        int dr = e.r - r, dg = e.g - g, db = e.b - b;
        int dist = dr * dr + dg * dg + db * db;
        if (dist < best) {
            best = dist;
            pixel = e.pixel;
            if (dist == 0) break;
        }
    }
    return pixel;
}

void PaletteStateChanged() {
    if (++G().paletteGeneration == 0) G().paletteGeneration = 1;
}

}  // namespace gdi

uint32_t ResolveColor(const DcObject& dc, COLORREF color) {
    const Display& d = P().display;
    if ((color >> 24) == 0x01) {
        const PaletteObject* pal = P().palettes.Get(HandleValue(dc.palette));
        if (!pal) pal = P().palettes.Get(HandleValue(gdi::G().stock.defaultPalette));
        if (!pal || pal->entries.empty()) return 0;
        size_t i = color & 0xFFFF;
        if (i >= pal->entries.size()) i = 0;
        if (d.truecolor) return gdi::RgbOf(pal->entries[i]);
        bool realised = pal->stock || HandleValue(dc.palette) == HandleValue(d.foreground);
        return gdi::LogicalEntryPixel(*pal, realised, i);
    }
    uint32_t rgb = gdi::RgbOf(color);
    return d.truecolor ? rgb : gdi::NearestEntry(rgb);
}

}  // namespace lv::platform
