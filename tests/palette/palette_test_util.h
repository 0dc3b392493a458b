// Helpers for the palette tests: palettes made to order and the virtual clock.
#pragma once

#include <vector>

#include "winapi.h"

// A palette of n entries, entry i being (i, 255 - i, i / 2) with the given flags.
inline HPALETTE MakePalette(int n, BYTE flags) {
    HGLOBAL hMem = GlobalAlloc(GHND, LOGPALETTE_SIZE(n));
    LOGPALETTE* lp = (LOGPALETTE*)GlobalLock(hMem);
    lp->palVersion = 0x300;
    lp->palNumEntries = (WORD)n;
    for (int i = 0; i < n; i++) lp->palPalEntry[i] = PALETTEENTRY{(BYTE)i, (BYTE)(255 - i), (BYTE)(i / 2), flags};
    HPALETTE hPal = CreatePalette(lp);
    GlobalUnlock(hMem);
    GlobalFree(hMem);
    return hPal;
}

inline std::vector<PALETTEENTRY> Entries(HPALETTE hPal) {
    WORD n = 0;
    GetObject(hPal, sizeof n, &n);
    std::vector<PALETTEENTRY> e(n);
    if (n) GetPaletteEntries(hPal, 0, n, e.data());
    return e;
}

inline bool Same(const PALETTEENTRY& a, const PALETTEENTRY& b) {
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue && a.peFlags == b.peFlags;
}

// The offscreen clock moves on by a microsecond at every reading: reads until
// the tick count shows t, which leaves the next 999 readings at t as well.
inline void AdvanceTo(DWORD t) {
    while (GetTickCount() != t) {
    }
}
