// Device contexts: window and screen DCs, memory DCs, their capabilities.
#include <algorithm>

#include "gdi_private.h"

namespace lv::platform {

namespace gdi {

DcObject* GetDc(HDC hdc) { return P().dcs.Get(HandleValue(hdc)); }

Surface* TargetSurface(const DcObject& dc) {
    if (dc.kind != DcKind::Memory) return &P().display.screen;
    BitmapObject* b = P().bitmaps.Get(HandleValue(dc.bitmap));
    return b ? &b->surface : nullptr;
}

Rect DeviceClip(const DcObject& dc) {
    const Surface* s = TargetSurface(dc);
    if (!s) return Rect{};
    if (dc.kind == DcKind::Window) {
        // The window manager keeps a window DC's origin and clip up to date with the windows.
        RefreshWindowDc(const_cast<DcObject&>(dc));
        return Intersect(dc.clip, s->Bounds());
    }
    return s->Bounds();
}

void NoteWindowDrawing(const DcObject& dc, const Rect& r) {
    if (!GetWindowObject(dc.hwnd)) return;
    // The window's own area, where its drawing changes what it shows, seen or not.
    const Rect own = dc.clientArea ? ClientScreenRect(dc.hwnd) : WindowScreenRect(dc.hwnd);
    SavedBitsChangedUnder(dc.hwnd, Intersect(r, own));
}

Rect ToDevice(const DcObject& dc, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    static constexpr int64_t kLimit = int64_t(1) << 30;
    // A window that moved since the DC was made draws at its new place.
    if (dc.kind == DcKind::Window) RefreshWindowDc(const_cast<DcObject&>(dc));
    auto fit = [](int64_t v) { return int(std::clamp(v, -kLimit, kLimit)); };
    return Rect{fit(left + dc.originX), fit(top + dc.originY), fit(right + dc.originX),
                fit(bottom + dc.originY)};
}

void DetachDcObjects(DcObject& dc) {
    if (dc.kind == DcKind::Memory) {
        BitmapObject* b = P().bitmaps.Get(HandleValue(dc.bitmap));
        if (b && dc.bitmap != G().stock.bitmap) b->selectedInto = nullptr;
    }
    if (PaletteObject* pal = P().palettes.Get(HandleValue(dc.palette)))
        pal->selectedCount = std::max(pal->selectedCount - 1, 0);
    HGDIOBJ held[] = {dc.bitmap, dc.brush, dc.pen, dc.palette};
    dc.bitmap = nullptr;
    dc.brush = nullptr;
    dc.pen = nullptr;
    dc.palette = nullptr;
    dc.font = nullptr;
    for (HGDIOBJ obj : held) ReleaseIfPending(obj);
}

namespace {

// A DC object in its first state, reused from those released when there is one.
std::unique_ptr<DcObject> NewDcObject() {
    auto& spare = P().spareDcs;
    if (spare.empty()) return std::make_unique<DcObject>();
    std::unique_ptr<DcObject> dc = std::move(spare.back());
    spare.pop_back();
    // Back to a fresh DC, keeping the capacity of its lists.
    std::vector<Rect> clipRects = std::move(dc->clipRects), paintRects = std::move(dc->paintRects);
    *dc = DcObject{};
    clipRects.clear();
    paintRects.clear();
    dc->clipRects = std::move(clipRects);
    dc->paintRects = std::move(paintRects);
    return dc;
}

void FreeDc(HDC hdc) {
    std::unique_ptr<DcObject> dc = P().dcs.Take(HandleValue(hdc));
    auto& spare = P().spareDcs;
    if (dc && spare.size() < 8) spare.push_back(std::move(dc));
}

HDC AddDc(std::unique_ptr<DcObject> dc) {
    const StockObjects& s = G().stock;
    dc->brush = s.brushes[WHITE_BRUSH];
    dc->pen = s.pens[BLACK_PEN - WHITE_PEN];
    dc->font = s.systemFont;
    dc->palette = s.defaultPalette;
    if (PaletteObject* pal = P().palettes.Get(HandleValue(dc->palette))) ++pal->selectedCount;
    return MakeHandle<HDC>(P().dcs.Add(std::move(dc)));
}

}  // namespace

}  // namespace gdi

}  // namespace lv::platform

using namespace lv::platform;
using namespace lv::platform::gdi;


namespace {
HDC WindowDc(HWND hwnd, bool clientArea) {
    std::unique_ptr<DcObject> dc = NewDcObject();
    if (!hwnd) {
        dc->kind = DcKind::Screen;
        dc->clip = P().display.screen.Bounds();
        return AddDc(std::move(dc));
    }
    dc->kind = DcKind::Window;
    dc->hwnd = hwnd;
    dc->clientArea = clientArea;
    // Origin and clip come from the window manager.
    if (!RefreshWindowDc(*dc)) return nullptr;
    return AddDc(std::move(dc));
}
}  // namespace

HDC GetDC(HWND hwnd) { return WindowDc(hwnd, true); }

HDC GetWindowDC(HWND hwnd) { return WindowDc(hwnd, false); }

int ReleaseDC(HWND hwnd, HDC hdc) {
    DcObject* dc = GetDc(hdc);
    if (!dc || dc->kind == DcKind::Memory || dc->hwnd != hwnd) return 0;
    DetachDcObjects(*dc);
    FreeDc(hdc);
    return 1;
}

HDC CreateCompatibleDC(HDC hdc) {
    if (HandleValue(hdc) != 0 && !GetDc(hdc)) return nullptr;
    std::unique_ptr<DcObject> dc = NewDcObject();
    dc->kind = DcKind::Memory;
    dc->bitmap = G().stock.bitmap;
    dc->clip = Rect{0, 0, 1, 1};
    return AddDc(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
    DcObject* dc = GetDc(hdc);
    // Window and screen DCs go back through ReleaseDC.
    if (!dc || dc->kind != DcKind::Memory) return FALSE;
    DetachDcObjects(*dc);
    FreeDc(hdc);
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    if (!GetDc(hdc)) return 0;
    const Display& d = P().display;
    switch (index) {
    case HORZRES: return d.screen.width;
    case VERTRES: return d.screen.height;
    case BITSPIXEL: return d.truecolor ? 24 : 8;
    case PLANES: return 1;
    case NUMCOLORS: return d.truecolor ? -1 : 20;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_DIBTODEV | (d.truecolor ? 0 : RC_PALETTE);
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return d.truecolor ? 0 : 256;
    case NUMRESERVED: return 20;
    case COLORRES: return d.truecolor ? 24 : 18;
    default: return 0;
    }
}

BOOL LPtoDP(HDC hdc, LPPOINT points, int count) {
    if (!GetDc(hdc) || count < 0 || (count > 0 && !points)) return FALSE;
    return TRUE;  // the mapping is always the identity
}
