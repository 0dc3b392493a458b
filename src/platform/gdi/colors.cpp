// Colour matching: the nearest hardware entry to a colour, and the pixel value
// that draws a COLORREF in a DC.
#include <algorithm>
#include <cmath>
#include <memory>

#include "gdi_private.h"

namespace lv::platform {

namespace gdi {

namespace {

// Finds the nearest entry among the static colours and the entries in use.
// The colour cube is cut into 32 x 32 x 32 cells; the first search in a cell
// lists the entries that can be nearest to any colour in it (those within the
// distance of the entry nearest to the cell's centre plus a cell diagonal),
// and every search in the cell then scans only that short list. Exact answers
// are cached by colour as well. Both are rebuilt when the palette changes.
class Matcher {
public:
    uint8_t Find(uint32_t rgb) {
        Refresh();
        uint32_t key = rgb & 0xFFFFFF;
        CacheSlot& slot = cache_[(key * 2654435761u) >> (32 - kCacheBits)];
        if (slot.generation == generation_ && slot.key == key) return slot.entry;
        uint8_t e = Search(key);
        slot = CacheSlot{key, generation_, e};
        return e;
    }

private:
    static constexpr int kCacheBits = 16;
    static constexpr int kCellBits = 3;  // 8 levels of each component per cell
    static constexpr int kCells = 1 << (3 * (8 - kCellBits));
    struct Candidate {
        int r, g, b;
        int entry;
    };
    struct CacheSlot {
        uint32_t key = 0;
        uint32_t generation = 0;
        uint8_t entry = 0;
    };
    struct Cell {
        uint32_t generation = 0;
        uint32_t offset = 0;
        uint16_t count = 0;
    };

    void Refresh() {
        uint32_t gen = G().paletteGeneration;
        if (gen == generation_ && !candidates_.empty()) return;
        generation_ = gen;
        const Display& d = P().display;
        candidates_.clear();
        for (int i = 0; i < 256; ++i) {
            if (!d.inUse[size_t(i)]) continue;
            uint32_t c = d.hardware[size_t(i)];
            candidates_.push_back(Candidate{int(c >> 16) & 0xFF, int(c >> 8) & 0xFF, int(c) & 0xFF, i});
        }
        pool_.clear();
    }

    const Cell& CellOf(int r, int g, int b) {
        int cr = r >> kCellBits, cg = g >> kCellBits, cb = b >> kCellBits;
        Cell& cell = cells_[size_t((cr << (2 * (8 - kCellBits))) | (cg << (8 - kCellBits)) | cb)];
        if (cell.generation == generation_) return cell;
        constexpr double kHalf = ((1 << kCellBits) - 1) / 2.0;
        const double centre[3] = {(cr << kCellBits) + kHalf, (cg << kCellBits) + kHalf, (cb << kCellBits) + kHalf};
        auto dist = [&](const Candidate& c) {
            double dr = c.r - centre[0], dg = c.g - centre[1], db = c.b - centre[2];
            return dr * dr + dg * dg + db * db;
        };
        double nearest = 1e18;
        for (const Candidate& c : candidates_) nearest = std::min(nearest, dist(c));
        const double reach = std::sqrt(nearest) + 2 * std::sqrt(3.0) * kHalf;
        const double limit = reach * reach + 1e-6;
        cell.generation = generation_;
        cell.offset = uint32_t(pool_.size());
        for (const Candidate& c : candidates_)
            if (dist(c) <= limit) pool_.push_back(c);
        cell.count = uint16_t(pool_.size() - cell.offset);
        return cell;
    }

    uint8_t Search(uint32_t rgb) {
        const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
        const Cell& cell = CellOf(r, g, b);
        int best = 1 << 30, bestEntry = 0;
        for (uint32_t i = cell.offset; i < cell.offset + cell.count; ++i) {
            const Candidate& c = pool_[i];
            int dr = c.r - r, dg = c.g - g, db = c.b - b;
            int dist = dr * dr + dg * dg + db * db;
            if (dist < best || (dist == best && c.entry < bestEntry)) {
                best = dist;
                bestEntry = c.entry;
            }
        }
        return uint8_t(bestEntry);
    }

    std::vector<Candidate> candidates_;
    std::vector<Candidate> pool_;
    uint32_t generation_ = 0;
    std::unique_ptr<CacheSlot[]> cache_ = std::make_unique<CacheSlot[]>(size_t(1) << kCacheBits);
    std::unique_ptr<Cell[]> cells_ = std::make_unique<Cell[]>(kCells);
};

Matcher& TheMatcher() {
    static Matcher matcher;
    return matcher;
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
