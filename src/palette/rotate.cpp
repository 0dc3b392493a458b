// Timed rotation of a still image's palette: every interval, the entries
// between the first and the last move one place toward the start, the first of
// them wrapping to the end, and the screen shows it at once through palette
// animation.
#include "palette/rotate.h"

#include "image/dib.h"
#include "palette/sprite.h"
#include "scene/scene.h"

DWORD dwDibTick;

void RotatePalette(HWND hwnd, HPALETTE hPal, WORD first)
{
    WORD n = GetPaletteSize(hPal);

    if ((DWORD)n <= 2 * (DWORD)first)
        return;
    HGLOBAL hMem = GlobalAlloc(GHND, (DWORD)n * sizeof(PALETTEENTRY));
    if (!hMem)
        return;
    PALETTEENTRY* pe = (PALETTEENTRY*)GlobalLock(hMem);
    if (!pe) {
        GlobalFree(hMem);
        return;
    }

    GetPaletteEntries(hPal, 0, n, pe);
    WORD last = (WORD)(n - first - 1);
    PALETTEENTRY kept = pe[first];
    for (WORD i = first; i < last; i++)
        pe[i] = pe[i + 1];
    pe[last] = kept;

    HDC hdc = GetDC(hwnd);
    HPALETTE hOldPal = SelectPalette(hdc, hPal, FALSE);
    AnimatePalette(hPal, 0, n, pe);
    if (hOldPal)
        SelectPalette(hdc, hOldPal, FALSE);
    ReleaseDC(hwnd, hdc);

    GlobalUnlock(hMem);
    GlobalFree(hMem);
}

void RotateDibPaletteIfDue(HWND hwnd)
{
    DWORD dwInterval = GetSceneInterval();

    if (dwInterval == 0 || !hDibPal)
        return;
    DWORD dwNow = GetTickCount();
    if ((DWORD)(dwNow - dwDibTick) <= dwInterval)
        return;
    dwDibTick = dwNow;
    RotatePalette(hwnd, hDibPal, 1);
}
