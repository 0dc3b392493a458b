// Bringing the GDI up on the host's screen and tearing it down again.
#include "gdi_private.h"

namespace lv::platform {

namespace gdi {

// Builds the GDI's starting state on the host's screen and empties it again. InitGdi runs
// ShutdownGdi, takes the screen mode, allocates the screen, loads the static colours and then
// creates the stock objects. That order matters because the stock bitmap's pixel size follows the
// display mode set just before. The handles land in the GdiState behind G(), which ShutdownGdi
// resets after clearing the object tables.
const std::array<uint32_t, 20> kStaticColors = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
    0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
    0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

namespace {
// Made at start-up or at first use, and kept across restarts (see ResetGdiState).
GdiState& State() {
    PlatformState& p = P();
    if (!p.gdi) p.gdi = std::make_unique<GdiState>();
    return *p.gdi;
}

// The stock flag is what makes DeleteObject return TRUE for such an object and leave it in its
// table.
template <class Obj, class H>
H AddStock(HandleTable<Obj>& table, Obj obj) {
    obj.stock = true;
    return MakeHandle<H>(table.Add(std::make_unique<Obj>(std::move(obj))));
}

void CreateStockObjects() {
    PlatformState& p = P();
    StockObjects& s = G().stock;
    const COLORREF brushColors[5] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                     RGB(64, 64, 64), RGB(0, 0, 0)};
    for (int i = 0; i < 5; ++i) s.brushes[i] = AddStock<BrushObject, HBRUSH>(p.brushes, BrushObject{brushColors[i]});
    s.brushes[NULL_BRUSH] = AddStock<BrushObject, HBRUSH>(p.brushes, BrushObject{0, true});
    // Pens are stored by their distance from WHITE_PEN, the same offset GetStockObject subtracts.
    s.pens[WHITE_PEN - WHITE_PEN] = AddStock<PenObject, HPEN>(p.pens, PenObject{RGB(255, 255, 255)});
    s.pens[BLACK_PEN - WHITE_PEN] = AddStock<PenObject, HPEN>(p.pens, PenObject{RGB(0, 0, 0)});
    s.pens[NULL_PEN - WHITE_PEN] = AddStock<PenObject, HPEN>(p.pens, PenObject{0, true});
    CreateStockFonts();

    PaletteObject pal;
    for (size_t i = 0; i < kStaticColors.size(); ++i) {
        uint32_t c = kStaticColors[i];
        pal.entries.push_back(PALETTEENTRY{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0});
        // Logical entries 0-9 map to the same hardware entries and 10-19 to 246-255, so entry 10
        // gives 236 + 10 = 246.
        pal.map.push_back(uint8_t(StaticEntry(int(i))));
    }
    s.defaultPalette = AddStock<PaletteObject, HPALETTE>(p.palettes, std::move(pal));

    // This bitmap gets no stock flag: SelectObject and DeleteObject recognise it by comparing
    // handles with G().stock.bitmap.
    auto bitmap = std::make_unique<BitmapObject>();
    bitmap->surface.Allocate(1, 1, p.display.truecolor ? 4 : 1);
    s.bitmap = MakeHandle<HBITMAP>(p.bitmaps.Add(std::move(bitmap)));
}
}  // namespace

GdiState& G() { return State(); }
void ResetGdiState() {
    // The generation keeps counting across resets so that no cached colour
    // match from an earlier start-up looks current.
    uint32_t generation = State().paletteGeneration;
    State() = GdiState{};
    State().paletteGeneration = generation;
    PaletteStateChanged();
}

}  // namespace gdi

void InitGdi() {
    PlatformState& p = P();
    // Clears what an earlier start left, so calling InitGdi again does not pile up a second set of
    // stock objects.
    ShutdownGdi();

    Display& d = p.display;
    host::ScreenMode mode = p.host->Screen();
    d.truecolor = mode.truecolor;
    d.screen.Allocate(mode.width, mode.height, d.truecolor ? 4 : 1);
    d.hardware.fill(0);
    d.inUse.fill(false);
    // The other 236 hardware entries stay black and not in use.
    for (int i = 0; i < 20; ++i) {
        d.hardware[gdi::StaticEntry(i)] = gdi::kStaticColors[i];
        d.inUse[gdi::StaticEntry(i)] = true;
    }
    d.paletteChanged = true;
    gdi::PaletteStateChanged();
    gdi::CreateStockObjects();
}

void ShutdownGdi() {
    PlatformState& p = P();
    p.dcs.Clear();
    p.bitmaps.Clear();
    p.brushes.Clear();
    p.pens.Clear();
    p.palettes.Clear();
    p.fonts.Clear();
    p.display = Display{};
    gdi::ResetGdiState();
}

}  // namespace lv::platform
