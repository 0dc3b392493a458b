/*
 * Caches, for each square tile of an 8-bit screen, the set of pixel values found in it, and turns
 * a palette change into rectangles to show again. Reset sizes the per-tile arrays and comes first;
 * MarkDrawn then only sets stale bytes, and Collect or TileSet rescans a stale tile once its set
 * is needed. Drawing that goes unmarked leaves an outdated set in use, because nothing here checks
 * the cache against the pixels.
 */
#include "gdi/entry_tiles.h"

#include <algorithm>
#include <cstring>

namespace lv::platform {

// The top byte is masked off, so 0x01102030 and 0x00102030 count as the same colour.
EntrySet ChangedEntries(const uint32_t* before, const uint32_t* after) {
    EntrySet s;
    for (unsigned i = 0; i < 256; ++i)
        if (((before[i] ^ after[i]) & 0xFFFFFFu) != 0) s.Add(i);
    return s;
}

void EntryTiles::Reset(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // Rounds up so that a partial tile at the edge counts: a height of 480 gives 8 rows, the last
    // 32 pixels high.
    across_ = (width_ + kTile - 1) / kTile;
    down_ = (height_ + kTile - 1) / kTile;
    const size_t n = size_t(across_) * size_t(down_);
    sets_.assign(n, EntrySet{});
    // Every tile starts stale, so the empty sets above are never taken as results.
    stale_.assign(n, 1);
    wanted_.assign(n, 0);
}

void EntryTiles::MarkDrawn(const host::Rect& r) {
    const int left = std::max(r.left, 0), top = std::max(r.top, 0);
    const int right = std::min(r.right, width_), bottom = std::min(r.bottom, height_);
    if (right <= left || bottom <= top) return;
    // The right and bottom edges are exclusive, hence the - 1: a rectangle from 64 to 128 touches
    // tile 1 only.
    for (int ty = top / kTile; ty <= (bottom - 1) / kTile; ++ty)
        std::memset(&stale_[size_t(ty) * size_t(across_) + size_t(left / kTile)], 1,
                    size_t((right - 1) / kTile - left / kTile + 1));
}

void EntryTiles::Scan(const uint8_t* pixels, size_t pitch, size_t index, int tx, int ty) {
    const int x0 = tx * kTile, y0 = ty * kTile;
    const int w = std::min(kTile, width_ - x0), h = std::min(kTile, height_ - y0);
    uint8_t seen[256] = {};
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = pixels + size_t(y0 + y) * pitch + size_t(x0);
        // Most rows of most tiles are one colour (the background): checked
        // eight pixels at a time before each pixel is looked at.
        const uint8_t first = row[0];
        // The multiplication repeats the byte eight times: 0x2A becomes 0x2A2A2A2A2A2A2A2A.
        const uint64_t pattern = uint64_t(first) * 0x0101010101010101u;
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            uint64_t v;
            std::memcpy(&v, row + x, 8);
            if (v != pattern) break;
        }
        while (x < w && row[x] == first) ++x;
        // The skipped run held only this value; the loop below records the rest of the row.
        seen[first] = 1;
        for (; x < w; ++x) seen[row[x]] = 1;
    }
    EntrySet s;
    for (unsigned i = 0; i < 256; ++i)
        if (seen[i]) s.Add(i);
    sets_[index] = s;
    stale_[index] = 0;
}

const EntrySet& EntryTiles::TileSet(const uint8_t* pixels, size_t pitch, int tx, int ty) {
    const size_t i = size_t(ty) * size_t(across_) + size_t(tx);
    if (stale_[i]) Scan(pixels, pitch, i, tx, ty);
    return sets_[i];
}

void EntryTiles::Collect(const uint8_t* pixels, size_t pitch, const EntrySet& changed, const host::Rect* drawn,
                         size_t drawnCount, std::vector<host::Rect>* out) {
    out->clear();
    if (across_ == 0 || down_ == 0) return;
    std::fill(wanted_.begin(), wanted_.end(), uint8_t(0));
    for (size_t k = 0; k < drawnCount; ++k) {
        const host::Rect& r = drawn[k];
        const int left = std::max(r.left, 0), top = std::max(r.top, 0);
        const int right = std::min(r.right, width_), bottom = std::min(r.bottom, height_);
        if (right <= left || bottom <= top) continue;
        for (int ty = top / kTile; ty <= (bottom - 1) / kTile; ++ty)
            std::memset(&wanted_[size_t(ty) * size_t(across_) + size_t(left / kTile)], 1,
                        size_t((right - 1) / kTile - left / kTile + 1));
    }
    if (!changed.Empty()) {
        size_t i = 0;
        for (int ty = 0; ty < down_; ++ty)
            for (int tx = 0; tx < across_; ++tx, ++i) {
                // A tile already wanted is not scanned and stays stale for a later call.
                if (wanted_[i]) continue;
                if (stale_[i]) Scan(pixels, pitch, i, tx, ty);
                if (sets_[i].Meets(changed)) wanted_[i] = 1;
            }
    }
    // Runs of wanted tiles along each row; a run the same as one of the row
    // above, directly below it, lengthens that rectangle instead.
    std::vector<size_t> above, here;
    // Both lists hold indices into out, not pointers, since push_back may move its elements. They
    // run left to right, so a only moves forward.
    for (int ty = 0; ty < down_; ++ty) {
        const int top = ty * kTile, bottom = std::min(top + kTile, height_);
        here.clear();
        size_t a = 0;
        const uint8_t* row = &wanted_[size_t(ty) * size_t(across_)];
        for (int tx = 0; tx < across_;) {
            if (!row[tx]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end < across_ && row[end]) ++end;
            const int left = tx * kTile, right = std::min(end * kTile, width_);
            while (a < above.size() && (*out)[above[a]].left < left) ++a;
            if (a < above.size() && (*out)[above[a]].left == left && (*out)[above[a]].right == right) {
                (*out)[above[a]].bottom = bottom;
                // Passing the index on lets a third row lengthen the same rectangle.
                here.push_back(above[a]);
            } else {
                out->push_back(host::Rect{left, top, right, bottom});
                here.push_back(out->size() - 1);
            }
            tx = end;
        }
        // A row without runs leaves above empty, so rectangles never join across a gap.
        above.swap(here);
    }
}

}  // namespace lv::platform
