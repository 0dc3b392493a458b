// The nearest hardware entry to a colour, with its caches. Part of the
// platform's state.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "gdi/gdi_private.h"

namespace lv::platform::gdi {

// Finds the nearest entry among the static colours and the entries in use.
// The colour cube is cut into 32 x 32 x 32 cells; the first search in a cell
// lists the entries that can be nearest to any colour in it (those within the
// distance of the entry nearest to the cell's centre plus a cell diagonal),
// and every search in the cell then scans only that short list. Exact answers
// are cached by colour as well. Both are rebuilt when the palette changes.
class ColorMatcher {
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

}  // namespace lv::platform::gdi
