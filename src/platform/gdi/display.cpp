// The emulated display: the screen surface, the hardware palette, the dirty
// list and the frames handed to the host for presentation.
#include <algorithm>
#include <cstring>

#include "gdi_private.h"

namespace lv::platform {

namespace {
// Past this many rectangles the dirty list collapses into its bounding box.
constexpr size_t kMaxDirtyRects = 16;
}  // namespace

void Display::MarkDirty(const Rect& r) {
    Rect c = Intersect(r, screen.Bounds());
    if (RectEmpty(c)) return;
    dirtyBounds = Union(dirtyBounds, c);
    for (const Rect& d : dirty)
        if (d.left <= c.left && d.top <= c.top && d.right >= c.right && d.bottom >= c.bottom) return;
    dirty.push_back(c);
    if (dirty.size() > kMaxDirtyRects) {
        dirty.clear();
        dirty.push_back(dirtyBounds);
    }
}

namespace {

// Adds r to a list of rectangles that do not overlap, as the parts of r that
// no rectangle of the list already covers.
void AddUncovered(std::vector<Rect>* list, const Rect& r) {
    std::vector<Rect> pieces{r}, next;
    const size_t existing = list->size();
    for (size_t i = 0; i < existing && !pieces.empty(); ++i) {
        const Rect o = (*list)[i];
        next.clear();
        for (const Rect& p : pieces) {
            Rect c = Intersect(p, o);
            if (RectEmpty(c)) {
                next.push_back(p);
                continue;
            }
            // What is left of p around c: the bands above and below, then left and right.
            if (p.top < c.top) next.push_back(Rect{p.left, p.top, p.right, c.top});
            if (c.bottom < p.bottom) next.push_back(Rect{p.left, c.bottom, p.right, p.bottom});
            if (p.left < c.left) next.push_back(Rect{p.left, c.top, c.left, c.bottom});
            if (c.right < p.right) next.push_back(Rect{c.right, c.top, p.right, c.bottom});
        }
        pieces.swap(next);
    }
    list->insert(list->end(), pieces.begin(), pieces.end());
}

}  // namespace

host::Frame CurrentFrame(bool withDirty) {
    Display& d = P().display;
    host::Frame f;
    f.width = d.screen.width;
    f.height = d.screen.height;
    f.indexed = !d.truecolor;
    f.pixels = d.screen.bits.data();
    f.pitch = d.screen.pitch;
    f.palette = d.hardware.data();
    f.full = true;
    if (!withDirty || !d.presented) return f;
    f.full = false;
    d.frameRects.clear();
    EntrySet changed;
    if (!d.truecolor && d.paletteChanged) changed = ChangedEntries(d.shownPalette.data(), d.hardware.data());
    if (!changed.Empty()) {
        // A palette change: the tiles that use a changed entry, with those drawn in.
        if (!d.entryTiles.Covers(f.width, f.height)) d.entryTiles.Reset(f.width, f.height);
        for (const Rect& r : d.dirty) d.entryTiles.MarkDrawn(r);
        d.entryTiles.Collect(f.pixels, f.pitch, changed, d.dirty.data(), d.dirty.size(), &d.frameRects);
    } else {
        for (const Rect& r : d.dirty) AddUncovered(&d.frameRects, r);
    }
    f.dirty = d.frameRects.data();
    f.dirtyCount = d.frameRects.size();
    return f;
}

bool ScreenChanged() {
    const Display& d = P().display;
    return !d.presented || d.paletteChanged || !d.dirty.empty();
}

void ClearDirty() {
    Display& d = P().display;
    if (!d.truecolor) {
        // The tiles drawn in must have their entries worked out again when a
        // palette change next asks for them.
        if (!d.entryTiles.Covers(d.screen.width, d.screen.height))
            d.entryTiles.Reset(d.screen.width, d.screen.height);
        else
            for (const Rect& r : d.dirty) d.entryTiles.MarkDrawn(r);
    }
    d.shownPalette = d.hardware;
    d.presented = true;
    d.dirty.clear();
    d.dirtyBounds = Rect{};
    d.paletteChanged = false;
    d.frameRects.clear();
}

void FillScreenRect(const Rect& r, HBRUSH brush) {
    Display& d = P().display;
    const BrushObject* b = P().brushes.Get(HandleValue(brush));
    if (!b || b->hollow) return;
    Rect c = Intersect(r, d.screen.Bounds());
    if (RectEmpty(c)) return;
    DcObject screenDc;
    screenDc.palette = gdi::G().stock.defaultPalette;
    gdi::FillSurface(d.screen, c, ResolveColor(screenDc, b->color));
    d.MarkDirty(c);
}

namespace {

// Whether a row of n pixels of bpp bytes holds one value; the value in *value.
bool UniformRow(const uint8_t* row, int n, int bpp, uint32_t* value) {
    if (bpp == 1) {
        *value = row[0];
        for (int x = 1; x < n; ++x)
            if (row[x] != row[0]) return false;
        return true;
    }
    std::memcpy(value, row, 4);
    return std::memcmp(row, row + 4, size_t(n - 1) * 4) == 0;  // each pixel equals the one before it
}

}  // namespace

void SaveScreenBits(const Rect& r, SavedScreenBits* out) {
    if (!out) return;
    const Surface& s = P().display.screen;
    *out = SavedScreenBits{};
    out->width = std::max(r.right - r.left, 0);
    out->height = std::max(r.bottom - r.top, 0);
    out->bytesPerPixel = s.bytesPerPixel;
    const Rect c = Intersect(r, s.Bounds());
    if (RectEmpty(c)) return;
    out->area = c;
    const int bpp = s.bytesPerPixel;
    const size_t rows = size_t(c.bottom - c.top), rowBytes = size_t(c.right - c.left) * size_t(bpp);
    out->rowValue.assign(rows, 0);
    out->rowStart.assign(rows, SavedScreenBits::kUniformRow);
    // Rows of one value first, so that the rest take exactly the room they need.
    size_t varied = 0;
    for (size_t i = 0; i < rows; ++i) {
        uint32_t v = 0;
        if (UniformRow(s.Row(c.top + int(i)) + size_t(c.left) * size_t(bpp), c.right - c.left, bpp, &v))
            out->rowValue[i] = v;
        else
            out->rowStart[i] = varied++ * rowBytes;
    }
    out->bytes.resize(varied * rowBytes);
    for (size_t i = 0; i < rows; ++i)
        if (out->rowStart[i] != SavedScreenBits::kUniformRow)
            std::memcpy(out->bytes.data() + out->rowStart[i], s.Row(c.top + int(i)) + size_t(c.left) * size_t(bpp),
                        rowBytes);
}

void RestoreScreenBits(const Rect& r, const SavedScreenBits& saved) {
    Display& d = P().display;
    Surface& s = d.screen;
    if (saved.bytesPerPixel != s.bytesPerPixel) return;
    Rect within{r.left, r.top, r.left + saved.width, r.top + saved.height};
    Rect c = Intersect(Intersect(Intersect(r, within), s.Bounds()), saved.area);
    if (RectEmpty(c)) return;
    const int bpp = s.bytesPerPixel;
    const size_t savedRowBytes = size_t(saved.area.right - saved.area.left) * size_t(bpp);
    const size_t skip = size_t(c.left - saved.area.left) * size_t(bpp);
    const size_t rowBytes = size_t(c.right - c.left) * size_t(bpp);
    for (int y = c.top; y < c.bottom; ++y) {
        const size_t i = size_t(y - saved.area.top);
        uint8_t* row = s.Row(y) + size_t(c.left) * size_t(bpp);
        const size_t start = saved.rowStart[i];
        if (start == SavedScreenBits::kUniformRow) {
            if (bpp == 1) {
                std::memset(row, int(saved.rowValue[i]), rowBytes);
            } else {
                for (int x = 0; x < c.right - c.left; ++x) std::memcpy(row + size_t(x) * 4, &saved.rowValue[i], 4);
            }
        } else if (start + savedRowBytes <= saved.bytes.size()) {
            std::memcpy(row, saved.bytes.data() + start + skip, rowBytes);
        }
    }
    d.MarkDirty(c);
}

}  // namespace lv::platform
