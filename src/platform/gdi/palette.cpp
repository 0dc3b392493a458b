// Logical palettes, their realisation on the hardware palette and palette
// animation.
#include <algorithm>
#include <cstring>

#include "gdi_private.h"
#include "kernel/memory.h"

namespace lv::platform {

using namespace gdi;

namespace {

// Maps logical palettes onto the 256 entries of the hardware palette. CreatePalette copies the
// caller's entries into an object behind a handle, and SelectPalette only attaches that object to
// a DC. RealizePalette then makes it the foreground palette and, on an indexed display, assigns
// hardware entries. AnimatePalette relies on what that step leaves behind: the palette's map and
// the shared reservedEntry flags decide which hardware entries it may recolour. The calls
// therefore take effect on screen in the order create, select, realise, animate.
constexpr int kFirstFree = 10;
constexpr int kLastFree = 245;

// Foreground realisation: hands the free hardware entries out afresh in the
// order of the logical entries and records the logical-to-hardware map.
void RealizeForeground(PaletteObject& pal) {
    Display& d = P().display;
    GdiState& g = G();
    // Work happens on a copy, so the comparison at the end can tell whether any hardware colour
    // really changed.
    std::array<uint32_t, 256> hardware = d.hardware;
    std::array<bool, 256> inUse{};
    std::array<bool, 256> reserved{};
    // Entries a non-reserved logical entry may share: the static colours and
    // the entries already given to non-reserved logical entries.
    std::vector<int> shareable;
    for (int i = 0; i < 20; ++i) {
        inUse[StaticEntry(i)] = true;
        shareable.push_back(StaticEntry(i));
    }
    // The static colours come first in the list, so a matching static entry is preferred and no
    // free entry is spent on it.
    auto exact = [&](uint32_t rgb) -> int {
        for (int e : shareable)
            if (hardware[e] == rgb) return e;
        return -1;
    };
    // Squared RGB distance is at most 3 * 255 * 255 = 195075, well below the starting value. On a
    // tie the lowest hardware entry wins.
    auto nearest = [&](uint32_t rgb) -> int {
        int best = 1 << 30, bestEntry = 0;
        for (int e : shareable) {
            uint32_t c = hardware[e];
            int dr = int(c >> 16 & 0xFF) - int(rgb >> 16 & 0xFF);
            int dg = int(c >> 8 & 0xFF) - int(rgb >> 8 & 0xFF);
            int db = int(c & 0xFF) - int(rgb & 0xFF);
            int dist = dr * dr + dg * dg + db * db;
            if (dist < best || (dist == best && e < bestEntry)) {
                best = dist;
                bestEntry = e;
            }
        }
        return bestEntry;
    };

    int next = kFirstFree;
    pal.map.assign(pal.entries.size(), 0);
    for (size_t i = 0; i < pal.entries.size(); ++i) {
        const PALETTEENTRY& e = pal.entries[i];
        uint32_t rgb = RgbOf(e);
        if (e.peFlags & PC_EXPLICIT) {
            pal.map[i] = e.peRed;  // the low byte of the entry names the hardware entry
            continue;
        }
        int entry = -1;
        // Both flags skip the search for an equal colour, but only a reserved entry stays out of
        // the shareable list. Otherwise animating it would also recolour the logical entries
        // sharing it.
        bool own = (e.peFlags & (PC_RESERVED | PC_NOCOLLAPSE)) != 0;
        if (!own) entry = exact(rgb);
        if (entry < 0 && next <= kLastFree) {
            entry = next++;
            hardware[entry] = rgb;
            inUse[entry] = true;
            if (e.peFlags & PC_RESERVED)
                reserved[entry] = true;
            else
                shareable.push_back(entry);
        }
        // With entries 10 to 245 used up, even a reserved entry falls back to a shared one. For
        // 256 different colours, none of them static, the first 236 get their own entry and the
        // last 20 the nearest.
        if (entry < 0) entry = nearest(rgb);
        pal.map[i] = uint8_t(entry);
    }
    if (hardware != d.hardware) d.paletteChanged = true;
    d.hardware = hardware;
    d.inUse = inUse;
    g.reservedEntry = reserved;
    PaletteStateChanged();
}

// The comparison is bytewise and so includes peFlags: a changed flag counts as a changed palette.
bool SameEntries(const std::vector<PALETTEENTRY>& a, const std::vector<PALETTEENTRY>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(PALETTEENTRY)) == 0;
}

}  // namespace

}  // namespace lv::platform

using namespace lv::platform;
using namespace lv::platform::gdi;

HPALETTE CreatePalette(const LOGPALETTE* logPalette) {
    if (!logPalette) return nullptr;
    // A description inside a memory block of the platform must fit in it.
    const uint8_t* start = nullptr;
    size_t blockSize = 0;
    bool inBlock = FindMemoryBlock(logPalette, &start, &blockSize);
    size_t readable = inBlock ? blockSize - size_t(reinterpret_cast<const uint8_t*>(logPalette) - start) : 0;
    // The header must fit before palVersion and palNumEntries are read. Only then can the count be
    // used to check the whole size.
    if (inBlock && readable < offsetof(LOGPALETTE, palPalEntry)) return nullptr;
    if (logPalette->palVersion != 0x300 || logPalette->palNumEntries == 0) return nullptr;
    if (inBlock && readable < LOGPALETTE_SIZE(logPalette->palNumEntries)) return nullptr;
    auto pal = std::make_unique<PaletteObject>();
    pal->entries.resize(logPalette->palNumEntries);
    std::memcpy(pal->entries.data(), logPalette->palPalEntry, pal->entries.size() * sizeof(PALETTEENTRY));
    return MakeHandle<HPALETTE>(P().palettes.Add(std::move(pal)));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL /*forceBackground: always foreground*/) {
    DcObject* dc = GetDc(hdc);
    PaletteObject* pal = P().palettes.Get(HandleValue(palette));
    if (!dc || !pal || pal->pendingDelete) return nullptr;
    HPALETTE previous = dc->palette;
    // Selecting the same palette again must not raise selectedCount, since the DC still holds it
    // only once.
    if (previous == palette) return previous;
    ++pal->selectedCount;
    dc->palette = palette;
    if (PaletteObject* old = P().palettes.Get(HandleValue(previous)))
        old->selectedCount = std::max(old->selectedCount - 1, 0);
    // This comes after the DC has let go of the old palette and its count has dropped.
    ReleaseIfPending(previous);
    return previous;
}

UINT RealizePalette(HDC hdc) {
    DcObject* dc = GetDc(hdc);
    if (!dc) return 0;
    PaletteObject* pal = P().palettes.Get(HandleValue(dc->palette));
    if (!pal) return 0;
    Display& d = P().display;
    // Must be read before d.foreground is overwritten on the next line.
    const bool wasForeground = HandleValue(d.foreground) == HandleValue(dc->palette);
    d.foreground = dc->palette;
    if (!d.truecolor) {
        if (pal->stock) {
            // The default palette holds only the static colours: realising it
            // gives every free entry back.
            for (int i = kFirstFree; i <= kLastFree; ++i) d.inUse[size_t(i)] = false;
            G().reservedEntry.fill(false);
            PaletteStateChanged();
        } else if (!(wasForeground && SameEntries(pal->entries, G().realisedEntries))) {
            RealizeForeground(*pal);
            G().realisedEntries = pal->entries;
        }
    }
    return UINT(std::min<size_t>(pal->entries.size(), 0xFFFF));
}

// A null buffer asks for the palette's size, whatever first and count are. Otherwise the count is
// cut at the end: 10 entries from index 250 of 256 copy 6.
UINT GetPaletteEntries(HPALETTE palette, UINT first, UINT count, PALETTEENTRY* entries) {
    const PaletteObject* pal = P().palettes.Get(HandleValue(palette));
    if (!pal) return 0;
    size_t size = pal->entries.size();
    if (!entries) return UINT(std::min<size_t>(size, 0xFFFF));
    if (first >= size) return 0;
    size_t n = std::min<size_t>(count, size - first);
    std::memcpy(entries, pal->entries.data() + first, n * sizeof(PALETTEENTRY));
    return UINT(n);
}

void AnimatePalette(HPALETTE palette, UINT first, UINT count, const PALETTEENTRY* entries) {
    PaletteObject* pal = P().palettes.Get(HandleValue(palette));
    if (!pal || !entries || first >= pal->entries.size()) return;
    Display& d = P().display;
    bool onScreen = !d.truecolor && HandleValue(d.foreground) == HandleValue(palette) && !pal->stock;
    size_t n = std::min<size_t>(count, pal->entries.size() - first);
    bool hardwareChanged = false;
    for (size_t k = 0; k < n; ++k) {
        size_t i = first + k;
        PALETTEENTRY& e = pal->entries[i];
        if (!(e.peFlags & PC_RESERVED)) continue;
        // Only the colour is taken over. The caller's flags are ignored, so the entry stays
        // reserved for the next animation.
        e.peRed = entries[k].peRed;
        e.peGreen = entries[k].peGreen;
        e.peBlue = entries[k].peBlue;
        // The logical colour is already updated here, so a palette that is not in the foreground
        // shows it once realised.
        if (!onScreen || i >= pal->map.size()) continue;
        uint8_t hw = pal->map[i];
        if (!G().reservedEntry[hw]) continue;  // this entry found no hardware entry of its own
        uint32_t rgb = RgbOf(e);
        if (d.hardware[hw] != rgb) {
            d.hardware[hw] = rgb;
            hardwareChanged = true;
        }
    }
    // One notification covers the whole batch, and none is sent when the colours written equal
    // those already there.
    if (hardwareChanged) {
        d.paletteChanged = true;
        PaletteStateChanged();
    }
}
