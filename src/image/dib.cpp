// Bitmap files: reading a BMP file into a packed DIB held in one global block,
// making a palette from its colour table, and showing it as the still image.
//
// A packed DIB is the file less its 14-byte file header: the info header, the
// colour table and the pixel bits, one after the other. Every block handed out
// by ReadDibFile has passed DibIsSound, so the accessors below may take its
// sizes and offsets as given.
#include "image/dib.h"

#include "scene/scene.h"
#include "shell/shell.h"

HGLOBAL hDib = 0;        // the still image's packed DIB
HPALETTE hDibPal = 0;    // the still image's palette, from its colour table
// The colours a still image in direct colour is shown with: it has no colour
// table, so hDibPal is null and nothing rotates.
HPALETTE hDibHalftonePal = 0;

// Offsets of the info header fields the saver reads.
#define DIB_SIZE 0
#define DIB_WIDTH 4
#define DIB_HEIGHT 8
#define DIB_BITCOUNT 14
#define DIB_COMPRESSION 16
#define DIB_CLRUSED 32

#define DIB_MIN_HEADER 40     // the only header the saver reads: BITMAPINFOHEADER
#define DIB_MASKS_END 52      // three colour masks sit at offsets 40 to 51
#define DIB_ALPHA_MASK_END 56 // and an alpha mask at 52 to 55
#define DIB_MAX_ROWS 0x7FFF   // rows are painted as a signed 16-bit count
#define FILE_PIECE 0x7FFF     // largest single read

static WORD wImageCheck = IMGCHK_OK;   // the check that refused the last file
static DWORD dwImageCheckOffset = 0;   // where in the file it looked

static const char* const ImageCheckTexts[IMGCHK_COUNT] = {
    "the file is taken",
    "the file cannot be opened",
    "the file is shorter than the 49-byte scene record",
    "the scene record does not start with the signature \"LM\"",
    "the bitmap is shorter than its 14-byte file header",
    "the bitmap file header does not start with the signature \"BM\"",
    "there is not enough memory for the bitmap",
    "the bitmap cannot be read to its end",
    "the bitmap is shorter than a 40-byte BITMAPINFOHEADER",
    "the info header's size (biSize) is below 40 or reaches beyond the file",
    "the colour count (biClrUsed) is above 65535",
    "the colour table is too large for a palette",
    "the colour table or colour masks reach the end of the file: no pixel bits follow",
    "the width (biWidth) is negative",
    "the height (biHeight) has more than 32767 rows",
    "the file ends before all the rows that the info header announces",
    "no screen bitmap can be made from the pixels (an unsupported bit depth or compression)",
};

void SetImageCheck(WORD wCheck, DWORD dwOffset)
{
    wImageCheck = wCheck;
    dwImageCheckOffset = dwOffset;
}

WORD GetImageCheck(DWORD* lpdwOffset)
{
    if (lpdwOffset != 0)
        *lpdwOffset = dwImageCheckOffset;
    return wImageCheck;
}

LPCSTR ImageCheckText(WORD wCheck)
{
    if (wCheck >= IMGCHK_COUNT)
        return "unknown check";
    return ImageCheckTexts[wCheck];
}

static BOOL DibRefuse(WORD wCheck, DWORD dwOffset)
{
    SetImageCheck(wCheck, dwOffset);
    return FALSE;
}

static WORD ReadWordAt(const BYTE* p)
{
    return (WORD)(p[0] | (p[1] << 8));
}

static DWORD ReadDwordAt(const BYTE* p)
{
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

// Where the colour table starts, counted from the info header. For BI_BITFIELDS
// the three colour masks come first, for BI_ALPHABITFIELDS those and an alpha
// mask: directly after a 40-byte header, or inside a larger one.
static WORD DibColorTableOffset(const BYTE* lpDib)
{
    WORD cbHeader = LOWORD(ReadDwordAt(lpDib + DIB_SIZE));
    DWORD dwCompression = ReadDwordAt(lpDib + DIB_COMPRESSION);
    if (dwCompression == BI_BITFIELDS && cbHeader < DIB_MASKS_END)
        return DIB_MASKS_END;
    if (dwCompression == BI_ALPHABITFIELDS && cbHeader < DIB_ALPHA_MASK_END)
        return DIB_ALPHA_MASK_END;
    return cbHeader;
}

WORD CountDibColors(const BYTE* lpDib)
{
    DWORD dwClrUsed = ReadDwordAt(lpDib + DIB_CLRUSED);
    if (dwClrUsed != 0)
        return LOWORD(dwClrUsed);
    switch (ReadWordAt(lpDib + DIB_BITCOUNT)) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

WORD DibColorTableSize(const BYTE* lpDib)
{
    return (WORD)(4 * CountDibColors(lpDib));
}

BYTE* DibBitsPointer(BYTE* lpDib)
{
    return lpDib + DibColorTableOffset(lpDib) + DibColorTableSize(lpDib);
}

LONG DibRowCount(const BYTE* lpDib)
{
    return (LONG)ReadDwordAt(lpDib + DIB_HEIGHT);
}

// Whether a packed DIB of cbDib bytes can be used without any read beyond it:
// a full info header, a colour table and colour masks inside the block, pixel
// bits that start before its end, sizes
// that the saver's 16-bit fields hold, and for uncompressed formats every row
// that the header announces. Compressed bits are bounded by their decoder.
BOOL DibIsSound(const BYTE* lpDib, DWORD cbDib)
{
    if (lpDib == 0 || cbDib < DIB_MIN_HEADER)
        return DibRefuse(IMGCHK_INFO_SHORT, 0);
    DWORD cbHeader = ReadDwordAt(lpDib + DIB_SIZE);
    if (cbHeader < DIB_MIN_HEADER || cbHeader > 0xFFFF || cbHeader > cbDib)
        return DibRefuse(IMGCHK_INFO_SIZE, DIB_SIZE);

    // CountDibColors keeps the low 16 bits of biClrUsed; a larger count would
    // be read differently by the saver and by the decoder. The table's bytes,
    // and a LOGPALETTE of as many entries, must fit in 16 bits.
    if (ReadDwordAt(lpDib + DIB_CLRUSED) > 0xFFFF)
        return DibRefuse(IMGCHK_CLR_USED, DIB_CLRUSED);
    DWORD nColors = CountDibColors(lpDib);
    if (LOGPALETTE_SIZE(nColors) > 0xFFFF)
        return DibRefuse(IMGCHK_TABLE_SIZE, DIB_CLRUSED);

    // The bits must start inside the block: a pointer just past its end would
    // leave their reader nothing to bound the bits by.
    uint64_t cbBitsOffset = (uint64_t)DibColorTableOffset(lpDib) + 4 * (uint64_t)nColors;
    if (cbBitsOffset >= cbDib)
        return DibRefuse(IMGCHK_NO_BITS, DibColorTableOffset(lpDib));

    LONG nWidth = (LONG)ReadDwordAt(lpDib + DIB_WIDTH);
    int64_t nRows = (LONG)ReadDwordAt(lpDib + DIB_HEIGHT);
    if (nRows < 0)
        nRows = -nRows;
    if (nWidth < 0)
        return DibRefuse(IMGCHK_WIDTH, DIB_WIDTH);
    if (nRows > DIB_MAX_ROWS)
        return DibRefuse(IMGCHK_HEIGHT, DIB_HEIGHT);

    DWORD dwCompression = ReadDwordAt(lpDib + DIB_COMPRESSION);
    if (dwCompression == BI_RGB || dwCompression == BI_BITFIELDS || dwCompression == BI_ALPHABITFIELDS) {
        // Rows are padded to whole 32-bit words. Width, bit count and rows are
        // at most 2^31, 2^16 and 2^15, so the product stays far below 2^64.
        uint64_t cbRow = (((uint64_t)nWidth * ReadWordAt(lpDib + DIB_BITCOUNT) + 31) / 32) * 4;
        if (cbRow * (uint64_t)nRows > cbDib - cbBitsOffset)
            return DibRefuse(IMGCHK_ROWS, cbDib);
    }
    SetImageCheck(IMGCHK_OK, 0);
    return TRUE;
}

BOOL ReadFileHuge(HFILE file, BYTE* destination, DWORD count)
{
    while (count != 0) {
        UINT cbPiece = (UINT)(count < FILE_PIECE ? count : FILE_PIECE);
        if (_lread(file, destination, cbPiece) != cbPiece)
            return FALSE;
        count -= cbPiece;
        destination += cbPiece;
    }
    return TRUE;
}

HGLOBAL ReadDibFile(HFILE file)
{
    // The bytes from where the file stands to its end.
    LONG lStart = _llseek(file, 0, 1);
    LONG lEnd = _llseek(file, 0, 2);
    if (lStart < 0 || lEnd < 0 || _llseek(file, lStart, 0) != lStart) {
        SetImageCheck(IMGCHK_READ, 0);
        return 0;
    }
    LONG lRemaining = lEnd - lStart;

    BYTE header[BITMAPFILEHEADER_SIZE];
    if (_lread(file, header, BITMAPFILEHEADER_SIZE) != BITMAPFILEHEADER_SIZE) {
        SetImageCheck(IMGCHK_FILE_SHORT, (DWORD)lStart);
        return 0;
    }
    if (header[0] != 'B' || header[1] != 'M') {
        SetImageCheck(IMGCHK_FILE_MAGIC, (DWORD)lStart);
        return 0;
    }
    // The reserved words carry the palette's interval; it stands even when the
    // rest of the file fails.
    WORD wReserved1 = ReadWordAt(header + 6);
    WORD wReserved2 = ReadWordAt(header + 8);
    SetSceneInterval((DWORD)wReserved1 + 65536UL * wReserved2);

    DWORD dwDibStart = (DWORD)lStart + BITMAPFILEHEADER_SIZE;
    if (lRemaining < BITMAPFILEHEADER_SIZE) {
        SetImageCheck(IMGCHK_READ, dwDibStart);
        return 0;
    }
    DWORD cbDib = (DWORD)(lRemaining - BITMAPFILEHEADER_SIZE);
    if (cbDib < DIB_MIN_HEADER) {
        SetImageCheck(IMGCHK_INFO_SHORT, dwDibStart);
        return 0;
    }
    HGLOBAL hMem = GlobalAlloc(GHND, cbDib);
    if (hMem == 0) {
        SetImageCheck(IMGCHK_NO_MEMORY, dwDibStart);
        return 0;
    }
    BYTE* lpDib = (BYTE*)GlobalLock(hMem);
    BOOL fRead = lpDib != 0 && ReadFileHuge(file, lpDib, cbDib);
    if (!fRead)
        SetImageCheck(lpDib != 0 ? IMGCHK_READ : IMGCHK_NO_MEMORY, dwDibStart);
    else if (!DibIsSound(lpDib, cbDib)) {
        fRead = FALSE;
        SetImageCheck(wImageCheck, dwDibStart + dwImageCheckOffset);
    }
    if (lpDib != 0)
        GlobalUnlock(hMem);
    if (!fRead) {
        GlobalFree(hMem);
        return 0;
    }
    SetImageCheck(IMGCHK_OK, 0);
    return hMem;
}

HPALETTE CreatePaletteFromDib(HGLOBAL hMem, BYTE flags)
{
    if (hMem == 0)
        return 0;
    BYTE* lpDib = (BYTE*)GlobalLock(hMem);
    if (lpDib == 0)
        return 0;
    WORD nColors = CountDibColors(lpDib);
    if (nColors == 0) {
        GlobalUnlock(hMem);
        return 0;
    }
    HLOCAL hLogPal = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, (UINT)LOGPALETTE_SIZE(nColors));
    LOGPALETTE* lpLogPal = hLogPal ? (LOGPALETTE*)LocalLock(hLogPal) : 0;
    if (lpLogPal == 0) {
        if (hLogPal)
            LocalFree(hLogPal);
        GlobalUnlock(hMem);
        return 0;
    }
    lpLogPal->palVersion = 0x300;
    lpLogPal->palNumEntries = nColors;
    const BYTE* lpQuad = lpDib + DibColorTableOffset(lpDib);
    for (WORD i = 0; i < nColors; i++, lpQuad += 4) {
        lpLogPal->palPalEntry[i].peRed = lpQuad[2];
        lpLogPal->palPalEntry[i].peGreen = lpQuad[1];
        lpLogPal->palPalEntry[i].peBlue = lpQuad[0];
        lpLogPal->palPalEntry[i].peFlags = flags;
    }
    HPALETTE hPal = CreatePalette(lpLogPal);
    LocalUnlock(hLogPal);
    LocalFree(hLogPal);
    GlobalUnlock(hMem);
    return hPal;
}

HPALETTE CreateHalftonePaletteFromDib(HGLOBAL hMem)
{
    if (hMem == 0)
        return 0;
    BYTE* lpDib = (BYTE*)GlobalLock(hMem);
    if (lpDib == 0)
        return 0;
    HPALETTE hPal = 0;
    if (CountDibColors(lpDib) == 0)
        hPal = CreateDIBHalftonePalette((const BITMAPINFO*)lpDib, DibBitsPointer(lpDib), DIB_RGB_COLORS);
    GlobalUnlock(hMem);
    return hPal;
}

HGLOBAL ReadDibFileByName(LPCSTR path)
{
    OFSTRUCT of;
    HFILE file = OpenFile(path, &of, OF_READ);
    if (file == HFILE_ERROR) {
        SetImageCheck(IMGCHK_OPEN, 0);
        return 0;
    }
    HGLOBAL hMem = ReadDibFile(file);
    _lclose(file);
    return hMem;
}

BOOL LoadDibImage(LPCSTR path)
{
    hDib = ReadDibFileByName(path);
    BYTE flags = GetSceneInterval() != 0 ? PC_RESERVED : 0;
    hDibPal = CreatePaletteFromDib(hDib, flags);
    hDibHalftonePal = CreateHalftonePaletteFromDib(hDib);
    return hDib != 0;
}

static void PutWordAt(BYTE* p, WORD w)
{
    p[0] = LOBYTE(w);
    p[1] = (BYTE)(w >> 8);
}

static void PutDwordAt(BYTE* p, DWORD dw)
{
    PutWordAt(p, LOWORD(dw));
    PutWordAt(p + 2, HIWORD(dw));
}

// The inverse of the file header test in ReadDibFile: the signature, the whole
// file's size, the interval split over the two reserved words (low word
// first), and the offset of the pixel bits from the start of the file.
void PackDibFileHeader(BYTE* lpOut, const BYTE* lpDib, DWORD cbDib, DWORD dwInterval)
{
    lpOut[0] = 'B';
    lpOut[1] = 'M';
    PutDwordAt(lpOut + 2, cbDib + BITMAPFILEHEADER_SIZE);
    PutWordAt(lpOut + 6, LOWORD(dwInterval));
    PutWordAt(lpOut + 8, HIWORD(dwInterval));
    DWORD dwBits = (DWORD)DibColorTableOffset(lpDib) + DibColorTableSize(lpDib);
    PutDwordAt(lpOut + 10, BITMAPFILEHEADER_SIZE + dwBits);
}

void PaintDib(HDC hdc, HGLOBAL hMem, HPALETTE hPal)
{
    if (hMem == 0 || hPal == 0)
        return;
    BYTE* lpDib = (BYTE*)GlobalLock(hMem);
    if (lpDib == 0)
        return;
    BYTE* lpBits = DibBitsPointer(lpDib);
    HPALETTE hOldPal = SelectPalette(hdc, hPal, FALSE);
    RealizePalette(hdc);
    // Direct colours are spread over the palette's colours, which keeps the
    // picture's gradients smooth on a palette display.
    BOOL fDirect = CountDibColors(lpDib) == 0;
    int nOldMode = fDirect ? SetStretchBltMode(hdc, HALFTONE) : 0;
    // Rows count from the bottom: starting the source at rows - cyScreen puts
    // the image's top row at the top of the screen. A top-down image (negative
    // height) counts its source rows from the top, so it starts at row 0.
    SHORT nRows = (SHORT)LOWORD(DibRowCount(lpDib));
    int ySrc = nRows - cyScreen;
    if (nRows < 0) {
        nRows = (SHORT)-nRows;
        ySrc = 0;
    }
    SetDIBitsToDevice(hdc, 0, 0, cxScreen, cyScreen, 0, ySrc, 0, (UINT)nRows, lpBits, (const BITMAPINFO*)lpDib,
                      DIB_RGB_COLORS);
    if (nOldMode != 0)
        SetStretchBltMode(hdc, nOldMode);
    SelectPalette(hdc, hOldPal, FALSE);
    GlobalUnlock(hMem);
}

void ShowDibImage(HWND hwnd)
{
    HDC hdc = GetDC(hwnd);
    if (hdc == 0)
        return;
    PaintDib(hdc, hDib, hDibPal != 0 ? hDibPal : hDibHalftonePal);
    ReleaseDC(hwnd, hdc);
}

void FreeDibImage(void)
{
    if (hDib != 0) {
        GlobalFree(hDib);
        hDib = 0;
    }
    if (hDibPal != 0) {
        DeleteObject(hDibPal);
        hDibPal = 0;
    }
    if (hDibHalftonePal != 0) {
        DeleteObject(hDibHalftonePal);
        hDibHalftonePal = 0;
    }
}
