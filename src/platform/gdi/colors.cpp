// Colour matching: the nearest hardware entry to a colour, and the pixel value
// that draws a COLORREF in a DC.
#include <algorithm>
#include <memory>

#include "gdi_private.h"

namespace lv::platform {

namespace gdi {

namespace {

// The entries a colour may match, sorted by green so that a search can start
// near the colour's green and stop once green alone is farther than the best.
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
    static constexpr int kCacheBits = 14;
    struct Candidate {
        int r, g, b;
        int entry;
    };
    struct CacheSlot {
        uint32_t key = 0;
        uint32_t generation = 0;
        uint8_t entry = 0;
    };

    void Refresh() {
        uint32_t gen = G().paletteGeneration;
        if (gen == generation_ && !candidates_.empty()) return;
        generation_ = gen;
        const Display& d = P().display;
        candidates_.clear();
        for (int i = 0; i < 256; ++i) {
            if (!d.inUse[i]) continue;
            uint32_t c = d.hardware[i];
            candidates_.push_back(Candidate{int(c >> 16) & 0xFF, int(c >> 8) & 0xFF, int(c) & 0xFF, i});
        }
        std::stable_sort(candidates_.begin(), candidates_.end(),
                         [](const Candidate& a, const Candidate& b) { return a.g < b.g; });
    }

    uint8_t Search(uint32_t rgb) const {
        const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
        auto start = std::lower_bound(candidates_.begin(), candidates_.end(), g,
                                      [](const Candidate& c, int v) { return c.g < v; });
        int best = 1 << 30, bestEntry = 0;
        auto consider = [&](const Candidate& c) {
            int dr = c.r - r, dg = c.g - g, db = c.b - b;
            int dist = dr * dr + dg * dg + db * db;
            if (dist < best || (dist == best && c.entry < bestEntry)) {
                best = dist;
                bestEntry = c.entry;
            }
        };
        for (auto it = start; it != candidates_.end(); ++it) {
            int dg = it->g - g;
            if (dg * dg > best) break;
            consider(*it);
        }
        for (auto it = start; it != candidates_.begin();) {
            --it;
            int dg = g - it->g;
            if (dg * dg > best) break;
            consider(*it);
        }
        return uint8_t(bestEntry);
    }

    std::vector<Candidate> candidates_;
    uint32_t generation_ = 0;
    std::unique_ptr<CacheSlot[]> cache_ = std::make_unique<CacheSlot[]>(size_t(1) << kCacheBits);
};

Matcher& TheMatcher() {
    static Matcher matcher;
    return matcher;
}

}  // namespace

uint8_t NearestEntry(uint32_t rgb) { return TheMatcher().Find(rgb); }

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
        if (realised && i < pal->map.size()) return pal->map[i];
        return gdi::NearestEntry(gdi::RgbOf(pal->entries[i]));
    }
    uint32_t rgb = gdi::RgbOf(color);
    return d.truecolor ? rgb : gdi::NearestEntry(rgb);
}

}  // namespace lv::platform
