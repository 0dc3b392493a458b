// Which hardware palette entries each tile of the 8-bit screen uses, so that a
// palette change finds the pixels it recolours without reading the screen.
//
// A tile's set of entries is worked out from its pixels only when a palette
// change asks for it and something was drawn in the tile since it was last
// worked out; drawing itself costs nothing here but marking the tiles it
// touched. Testing every tile against the changed entries is 32 bytes a tile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/host.h"

namespace lv::platform {

// A set of the 256 palette entries, one bit each.
struct EntrySet {
    std::array<uint64_t, 4> bits{};

    void Add(unsigned entry) { bits[(entry >> 6) & 3] |= uint64_t(1) << (entry & 63); }
    bool Has(unsigned entry) const { return (bits[(entry >> 6) & 3] >> (entry & 63)) & 1; }
    bool Empty() const { return (bits[0] | bits[1] | bits[2] | bits[3]) == 0; }
    bool Meets(const EntrySet& o) const {
        return ((bits[0] & o.bits[0]) | (bits[1] & o.bits[1]) | (bits[2] & o.bits[2]) | (bits[3] & o.bits[3])) != 0;
    }
};

// The entries whose colours differ between two 256-entry palettes.
EntrySet ChangedEntries(const uint32_t* before, const uint32_t* after);

class EntryTiles {
public:
    static constexpr int kTile = 64;  // pixels a side

    // Covers a screen of this size; every tile is to be worked out afresh.
    void Reset(int width, int height);
    bool Covers(int width, int height) const { return width == width_ && height == height_; }
    // Pixels inside r may have changed.
    void MarkDrawn(const host::Rect& r);

    // The parts of an 8-bit screen to show again after the entries in changed
    // took new colours, and after drawing in the rectangles drawn: every tile
    // that uses a changed entry or meets a drawn rectangle, as rectangles that
    // do not overlap (runs of tiles along a row, joined with the same run of
    // the rows below), clipped to the screen. Works out the sets of the tiles
    // drawn in since the last time that need it.
    void Collect(const uint8_t* pixels, size_t pitch, const EntrySet& changed, const host::Rect* drawn,
                 size_t drawnCount, std::vector<host::Rect>* out);

    // The set of a tile, worked out now if needed (for tests).
    const EntrySet& TileSet(const uint8_t* pixels, size_t pitch, int tx, int ty);
    int TilesAcross() const { return across_; }
    int TilesDown() const { return down_; }

private:
    void Scan(const uint8_t* pixels, size_t pitch, size_t index, int tx, int ty);

    int width_ = 0, height_ = 0;
    int across_ = 0, down_ = 0;
    std::vector<EntrySet> sets_;    // per tile, row by row
    std::vector<uint8_t> stale_;    // per tile: drawn in since its set was worked out
    std::vector<uint8_t> wanted_;   // per tile, during Collect
};

}  // namespace lv::platform
