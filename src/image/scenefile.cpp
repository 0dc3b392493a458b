// Scene files: a 49-byte scene record followed by a complete bitmap file. The
// bitmap becomes the sprite (a screen-format bitmap and, when it has a colour
// table, a palette); the record replaces the scene once everything has loaded.
#include "image/scenefile.h"

#include <cstring>

#include "image/dib.h"
#include "palette/sprite.h"
#include "scene/scene.h"

HBITMAP CreateSpriteFromDib(HGLOBAL hMem, HPALETTE* palette)
{
    if (hMem == 0)
        return 0;
    BYTE* lpDib = (BYTE*)GlobalLock(hMem);
    if (lpDib == 0)
        return 0;
    BYTE* lpBits = DibBitsPointer(lpDib);
    HDC hdc = GetDC(0);
    if (hdc == 0) {
        GlobalUnlock(hMem);
        return 0;
    }
    *palette = CreatePaletteFromDib(hMem, 0);
    HPALETTE hOldPal = 0;
    if (*palette != 0) {
        hOldPal = SelectPalette(hdc, *palette, FALSE);
        RealizePalette(hdc);
    }
    HBITMAP hBitmap = CreateDIBitmap(hdc, (const BITMAPINFOHEADER*)lpDib, CBM_INIT, lpBits,
                                     (const BITMAPINFO*)lpDib, DIB_RGB_COLORS);
    if (*palette != 0)
        SelectPalette(hdc, hOldPal, FALSE);
    if (hBitmap == 0 && *palette != 0) {
        DeleteObject(*palette);
        *palette = 0;
    }
    ReleaseDC(0, hdc);
    GlobalUnlock(hMem);
    return hBitmap;
}

BOOL LoadSceneFile(HWND hwnd, LPCSTR path)
{
    (void)hwnd;
    OFSTRUCT of;
    HFILE file = OpenFile(path, &of, OF_READ);
    if (file == HFILE_ERROR)
        return FALSE;

    BYTE record[sizeof(SCENEHEADER)];
    if (_lread(file, record, sizeof record) != sizeof record || record[0] != 0x4C || record[1] != 0x4D) {
        _lclose(file);
        return FALSE;
    }
    SCENEHEADER header;
    memcpy(&header, record, sizeof header);

    HGLOBAL hMem = ReadDibFile(file);
    _lclose(file);
    if (hMem == 0)
        return FALSE;

    HPALETTE hPal = 0;
    HBITMAP hBitmap = CreateSpriteFromDib(hMem, &hPal);
    if (hBitmap == 0) {
        GlobalFree(hMem);
        return FALSE;
    }
    SetSpriteBitmap(hBitmap);
    SetSpritePalette(hPal);
    SetSpritePalReserved(0);
    GlobalFree(hMem);
    SetSceneHeader(&header);
    return TRUE;
}
