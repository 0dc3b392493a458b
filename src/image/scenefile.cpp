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
    // A bitmap in direct colour has no palette of its own: on a palette
    // display it is made with the halftone palette fitted to it, realised here
    // and then deleted. Its colours stay in the hardware palette, where no
    // other palette is realised while the sprite moves, and the sprite has no
    // palette to animate, so they never change.
    HPALETTE hHalftone = *palette == 0 ? CreateHalftonePaletteFromDib(hMem) : 0;
    HPALETTE hSelect = *palette != 0 ? *palette : hHalftone;
    HPALETTE hOldPal = 0;
    int nOldMode = 0;
    if (hSelect != 0) {
        hOldPal = SelectPalette(hdc, hSelect, FALSE);
        RealizePalette(hdc);
    }
    if (hHalftone != 0)
        nOldMode = SetStretchBltMode(hdc, HALFTONE);
    HBITMAP hBitmap = CreateDIBitmap(hdc, (const BITMAPINFOHEADER*)lpDib, CBM_INIT, lpBits,
                                     (const BITMAPINFO*)lpDib, DIB_RGB_COLORS);
    if (nOldMode != 0)
        SetStretchBltMode(hdc, nOldMode);
    if (hSelect != 0)
        SelectPalette(hdc, hOldPal, FALSE);
    if (hHalftone != 0)
        DeleteObject(hHalftone);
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
    if (file == HFILE_ERROR) {
        SetImageCheck(IMGCHK_OPEN, 0);
        return FALSE;
    }

    BYTE record[sizeof(SCENEHEADER)];
    UINT cbRecord = _lread(file, record, sizeof record);
    if (cbRecord != sizeof record || record[0] != 0x4C || record[1] != 0x4D) {
        if (cbRecord == (UINT)HFILE_ERROR)
            SetImageCheck(IMGCHK_READ, 0);
        else if (cbRecord != sizeof record)
            SetImageCheck(IMGCHK_SCENE_SHORT, cbRecord);
        else
            SetImageCheck(IMGCHK_SCENE_MAGIC, 0);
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
        SetImageCheck(IMGCHK_SPRITE, sizeof(SCENEHEADER) + BITMAPFILEHEADER_SIZE);
        GlobalFree(hMem);
        return FALSE;
    }
    SetSpriteBitmap(hBitmap);
    SetSpritePalette(hPal);
    SetSpritePalReserved(0);
    GlobalFree(hMem);
    SetSceneHeader(&header);
    SetImageCheck(IMGCHK_OK, 0);
    return TRUE;
}

static BYTE* PutWord(BYTE* p, WORD w)
{
    *p++ = LOBYTE(w);
    *p++ = (BYTE)(w >> 8);
    return p;
}

// The inverse of the loader's copy: the record's fields one by one, low byte
// first, in the order of the file layout.
void PackSceneHeader(BYTE* lpOut, const SCENEHEADER* header)
{
    BYTE* p = lpOut;
    p = PutWord(p, header->wMagic);
    p = PutWord(p, header->fKeepPlacement);
    p = PutWord(p, (WORD)header->wp.length);
    p = PutWord(p, (WORD)header->wp.flags);
    p = PutWord(p, (WORD)header->wp.showCmd);
    p = PutWord(p, (WORD)header->wp.ptMinPosition.x);
    p = PutWord(p, (WORD)header->wp.ptMinPosition.y);
    p = PutWord(p, (WORD)header->wp.ptMaxPosition.x);
    p = PutWord(p, (WORD)header->wp.ptMaxPosition.y);
    p = PutWord(p, (WORD)header->wp.rcNormalPosition.left);
    p = PutWord(p, (WORD)header->wp.rcNormalPosition.top);
    p = PutWord(p, (WORD)header->wp.rcNormalPosition.right);
    p = PutWord(p, (WORD)header->wp.rcNormalPosition.bottom);
    p = PutWord(p, (WORD)header->cx);
    p = PutWord(p, (WORD)header->cy);
    p = PutWord(p, (WORD)header->dx);
    p = PutWord(p, (WORD)header->dy);
    p = PutWord(p, (WORD)header->x);
    p = PutWord(p, (WORD)header->y);
    p = PutWord(p, (WORD)header->nPoints);
    p = PutWord(p, LOWORD(header->dwInterval));
    p = PutWord(p, HIWORD(header->dwInterval));
    p = PutWord(p, (WORD)header->nSpeed);
    p = PutWord(p, (WORD)header->nRop);
    *p = header->bBeep;
}
