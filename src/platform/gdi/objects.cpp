// GDI objects: creating, selecting, inspecting and deleting them.
//
// An object that a DC still holds is not freed under it: DeleteObject returns
// TRUE at once but only marks it, and it is freed when the last DC holding it
// lets it go (another object selected in its place, or the DC released or
// deleted). A marked object can no longer be selected. Stock objects are never
// freed, and deleting them, deleting 0 or deleting twice does no harm.
#include <algorithm>
#include <cstring>
#include <new>

#include "gdi_private.h"

namespace lv::platform {

namespace gdi {

namespace {

// Looks each handle up in the table of its kind and keeps an object alive while a DC holds it.
// Bitmaps and palettes record their holders and a pending mark in the object itself; for brushes
// and pens the marks are lists in GdiState, and holders are found by scanning the DCs.
// DeleteObject frees or marks, and ReleaseIfPending finishes the job later. A caller must
// therefore take the old handle out of the DC before calling ReleaseIfPending, as SelectObject
// does.
template <class H>
bool HeldByDc(H handle, H DcObject::*member) {
    bool held = false;
    P().dcs.ForEach([&](uintptr_t, const DcObject& dc) { held = held || dc.*member == handle; });
    return held;
}

bool IsPending(const std::vector<uintptr_t>& list, uintptr_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

void Forget(std::vector<uintptr_t>& list, uintptr_t v) { list.erase(std::remove(list.begin(), list.end(), v), list.end()); }

// The display's foreground handle is cleared first, so that it never names a palette that has left
// the table.
void FreePalette(uintptr_t v) {
    if (HandleValue(P().display.foreground) == v) P().display.foreground = nullptr;
    P().palettes.Remove(v);
}

}  // namespace

// Does nothing unless the object is both marked and unheld, so it can be called for whatever was
// just deselected, including stock objects and handles no longer in a table.
void ReleaseIfPending(HGDIOBJ obj) {
    uintptr_t v = HandleValue(obj);
    PlatformState& p = P();
    switch (KindOfHandle(v)) {
    case HandleKind::Bitmap:
        if (BitmapObject* b = p.bitmaps.Get(v); b && b->pendingDelete && !b->selectedInto) p.bitmaps.Remove(v);
        break;
    case HandleKind::Palette:
        if (PaletteObject* pal = p.palettes.Get(v); pal && pal->pendingDelete && pal->selectedCount == 0)
            FreePalette(v);
        break;
    case HandleKind::Brush:
        if (IsPending(G().pendingBrushes, v) && !HeldByDc(MakeHandle<HBRUSH>(v), &DcObject::brush)) {
            // The value leaves the list together with the object; left behind, it would make
            // IsPending refuse any later brush that got the same handle value.
            Forget(G().pendingBrushes, v);
            p.brushes.Remove(v);
        }
        break;
    case HandleKind::Pen:
        if (IsPending(G().pendingPens, v) && !HeldByDc(MakeHandle<HPEN>(v), &DcObject::pen)) {
            Forget(G().pendingPens, v);
            p.pens.Remove(v);
        }
        break;
    default:
        break;
    }
}

bool AllocateSurface(Surface* s, int64_t width, int64_t height) {
    // The side limit also keeps width and height within the SHORT fields GetObject reports them
    // in.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return false;
    int bpp = P().display.truecolor ? 4 : 1;
    // The product is taken in 64 bits. In true colour 8192x8192x4 is exactly 256 MiB and passes;
    // one more column is refused.
    if (uint64_t(width) * uint64_t(height) * uint64_t(bpp) > kMaxSurfaceBytes) return false;
    try {
        s->Allocate(int(width), int(height), bpp);
    } catch (const std::bad_alloc&) {
        *s = Surface{};
        return false;
    }
    return true;
}

HBITMAP AddBitmap(std::unique_ptr<BitmapObject> bitmap) {
    return MakeHandle<HBITMAP>(P().bitmaps.Add(std::move(bitmap)));
}

}  // namespace gdi

}  // namespace lv::platform

using namespace lv::platform;
using namespace lv::platform::gdi;


// A brush index is used as the array position directly, a pen index after subtracting WHITE_PEN.
// An unknown index gives null.
HGDIOBJ GetStockObject(int index) {
    const StockObjects& s = G().stock;
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH) return s.brushes[size_t(index)];
    if (index >= WHITE_PEN && index <= NULL_PEN) return s.pens[size_t(index - WHITE_PEN)];
    if (index == SYSTEM_FONT) return s.systemFont;
    if (index == ANSI_VAR_FONT) return s.ansiVarFont;
    if (index == DEFAULT_GUI_FONT) return s.guiFont;
    if (index == DEFAULT_PALETTE) return s.defaultPalette;
    return nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto brush = std::make_unique<BrushObject>();
    brush->color = color;
    return MakeHandle<HBRUSH>(P().brushes.Add(std::move(brush)));
}

// The DC is only checked for existence: the pixel format comes from the display, not from the DC.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    if (!GetDc(hdc)) return nullptr;
    auto bitmap = std::make_unique<BitmapObject>();
    // The contents are undefined; fresh surfaces are zero, which is black in both modes.
    if (!AllocateSurface(&bitmap->surface, width, height)) return nullptr;
    return AddBitmap(std::move(bitmap));
}

// Returns the object that was selected before, or null with the DC unchanged when the handle is
// unknown, marked for deletion or not allowed in this DC.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    DcObject* dc = GetDc(hdc);
    if (!dc) return nullptr;
    PlatformState& p = P();
    uintptr_t v = HandleValue(obj);
    switch (KindOfHandle(v)) {
    case HandleKind::Bitmap: {
        BitmapObject* b = p.bitmaps.Get(v);
        if (!b || b->pendingDelete || dc->kind != DcKind::Memory) return nullptr;
        HBITMAP handle = MakeHandle<HBITMAP>(v);
        HBITMAP previous = dc->bitmap;
        // Selecting the current bitmap again must succeed; without this return the check below
        // would find it already selected and refuse it.
        if (handle == previous) return previous;
        bool stock = handle == G().stock.bitmap;
        if (!stock && b->selectedInto) return nullptr;  // a bitmap lives in one DC at a time
        // The stock bitmap may sit in many memory DCs at once, so no owner is recorded for it.
        if (!stock) b->selectedInto = hdc;
        dc->bitmap = handle;
        // The clip follows the new surface, since the old bitmap may have been larger.
        dc->clip = b->surface.Bounds();
        // The old bitmap's owner is cleared before ReleaseIfPending, which leaves a bitmap alone
        // while selectedInto is set.
        if (BitmapObject* old = p.bitmaps.Get(HandleValue(previous)); old && previous != G().stock.bitmap)
            old->selectedInto = nullptr;
        ReleaseIfPending(previous);
        return previous;
    }
    case HandleKind::Brush: {
        if (!p.brushes.Get(v) || IsPending(G().pendingBrushes, v)) return nullptr;
        HBRUSH previous = dc->brush;
        dc->brush = MakeHandle<HBRUSH>(v);
        // Runs after the DC has its new brush, because HeldByDc would otherwise still find the old
        // one here. Reselecting the same brush is harmless: a marked one was refused above.
        ReleaseIfPending(previous);
        return previous;
    }
    case HandleKind::Pen: {
        if (!p.pens.Get(v) || IsPending(G().pendingPens, v)) return nullptr;
        HPEN previous = dc->pen;
        dc->pen = MakeHandle<HPEN>(v);
        ReleaseIfPending(previous);
        return previous;
    }
    case HandleKind::Font: {
        if (!p.fonts.Get(v)) return nullptr;
        HFONT previous = dc->font;
        dc->font = MakeHandle<HFONT>(v);
        return previous;
    }
    default:
        return nullptr;  // palettes go through SelectPalette
    }
}

// TRUE means freed, marked for later or left in place; FALSE means that the handle is not in its
// table or is of no kind handled here.
BOOL DeleteObject(HGDIOBJ obj) {
    PlatformState& p = P();
    uintptr_t v = HandleValue(obj);
    switch (KindOfHandle(v)) {
    case HandleKind::Bitmap: {
        BitmapObject* b = p.bitmaps.Get(v);
        if (!b) return FALSE;
        // Tested by handle before selectedInto, which is never set for the stock bitmap.
        if (MakeHandle<HBITMAP>(v) == G().stock.bitmap) return TRUE;
        if (b->selectedInto) {
            b->pendingDelete = true;
            return TRUE;
        }
        p.bitmaps.Remove(v);
        return TRUE;
    }
    case HandleKind::Palette: {
        PaletteObject* pal = p.palettes.Get(v);
        if (!pal) return FALSE;
        if (pal->stock) return TRUE;
        // Palettes count their selections, so one held by two DCs is freed only after both let go.
        if (pal->selectedCount > 0) {
            pal->pendingDelete = true;
            return TRUE;
        }
        FreePalette(v);
        return TRUE;
    }
    case HandleKind::Brush: {
        BrushObject* b = p.brushes.Get(v);
        if (!b) return FALSE;
        // A second delete of a held brush stops here, so its value enters the pending list once.
        if (b->stock || IsPending(G().pendingBrushes, v)) return TRUE;
        if (HeldByDc(MakeHandle<HBRUSH>(v), &DcObject::brush)) {
            G().pendingBrushes.push_back(v);
            return TRUE;
        }
        p.brushes.Remove(v);
        return TRUE;
    }
    case HandleKind::Pen: {
        PenObject* pen = p.pens.Get(v);
        if (!pen) return FALSE;
        if (pen->stock || IsPending(G().pendingPens, v)) return TRUE;
        if (HeldByDc(MakeHandle<HPEN>(v), &DcObject::pen)) {
            G().pendingPens.push_back(v);
            return TRUE;
        }
        p.pens.Remove(v);
        return TRUE;
    }
    case HandleKind::Font: {
        FontObject* f = p.fonts.Get(v);
        if (!f) return FALSE;
        if (f->stock || HeldByDc(MakeHandle<HFONT>(v), &DcObject::font)) return TRUE;
        p.fonts.Remove(v);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// A null buffer asks for the size needed. Fonts and bitmaps copy as many bytes as fit and return
// that number; a palette yields its entry count as a WORD or nothing. Brushes and pens give 0.
int GetObject(HGDIOBJ obj, int size, LPVOID buffer) {
    PlatformState& p = P();
    uintptr_t v = HandleValue(obj);
    if (KindOfHandle(v) == HandleKind::Palette) {
        const PaletteObject* pal = p.palettes.Get(v);
        if (!pal) return 0;
        if (!buffer) return int(sizeof(WORD));
        if (size < int(sizeof(WORD))) return 0;
        // Capped at 65535, so that a larger count cannot wrap around in the WORD.
        WORD count = WORD(std::min<size_t>(pal->entries.size(), 0xFFFF));
        std::memcpy(buffer, &count, sizeof count);
        return int(sizeof(WORD));
    }
    if (KindOfHandle(v) == HandleKind::Font) {
        const FontObject* f = p.fonts.Get(v);
        if (!f) return 0;
        if (!buffer) return int(sizeof(LOGFONT));
        if (size <= 0) return 0;
        size_t n = std::min(size_t(size), sizeof(LOGFONT));
        std::memcpy(buffer, &f->logFont, n);
        return int(n);
    }
    if (KindOfHandle(v) == HandleKind::Bitmap) {
        const BitmapObject* b = p.bitmaps.Get(v);
        if (!b) return 0;
        if (!buffer) return int(sizeof(BITMAP));
        if (size <= 0) return 0;
        BITMAP bm{};
        bm.bmType = 0;
        bm.bmWidth = SHORT(b->surface.width);
        bm.bmHeight = SHORT(b->surface.height);
        bm.bmWidthBytes = SHORT(b->surface.pitch);
        bm.bmPlanes = 1;
        // One byte per pixel is reported as 8 bits and four as 32.
        bm.bmBitsPixel = BYTE(b->surface.bytesPerPixel * 8);
        bm.bmBits = nullptr;
        // A short buffer receives only the leading part of the structure, so the caller must go by
        // the returned length.
        size_t n = std::min(size_t(size), sizeof bm);
        std::memcpy(buffer, &bm, n);
        return int(n);
    }
    return 0;
}
