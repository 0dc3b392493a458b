// Bitmap files: reading them into packed DIBs, their palettes, and the still image.
#pragma once

#include "winapi.h"

HGLOBAL ReadDibFile(HFILE file);
BOOL ReadFileHuge(HFILE file, BYTE* destination, DWORD count);
WORD CountDibColors(const BYTE* lpDib);
WORD DibColorTableSize(const BYTE* lpDib);
BYTE* DibBitsPointer(BYTE* lpDib);
LONG DibRowCount(const BYTE* lpDib);
// TRUE when a packed DIB of cbDib bytes can be read and painted without any
// read beyond it; ReadDibFile refuses every block that fails it.
BOOL DibIsSound(const BYTE* lpDib, DWORD cbDib);
HPALETTE CreatePaletteFromDib(HGLOBAL hDib, BYTE flags);
// The palette a packed DIB without a colour table (direct colour) is shown
// with on a palette display: the platform's halftone palette fitted to its
// pixels. Null for a DIB with a colour table, which has a palette of its own.
HPALETTE CreateHalftonePaletteFromDib(HGLOBAL hDib);

// Which check refused the last bitmap or scene file, and the byte of the file
// (or, for DibIsSound alone, of the packed DIB) at which it looked. Every
// reader sets it: IMGCHK_OK when the file was taken.
#define IMGCHK_OK 0
#define IMGCHK_OPEN 1           // the file cannot be opened
#define IMGCHK_SCENE_SHORT 2    // shorter than the 49-byte scene record
#define IMGCHK_SCENE_MAGIC 3    // the scene record does not start with "LM"
#define IMGCHK_FILE_SHORT 4     // shorter than the 14-byte bitmap file header
#define IMGCHK_FILE_MAGIC 5     // the bitmap file header does not start with "BM"
#define IMGCHK_NO_MEMORY 6      // no block for the bitmap
#define IMGCHK_READ 7           // the bitmap could not be read
#define IMGCHK_INFO_SHORT 8     // shorter than a 40-byte info header
#define IMGCHK_INFO_SIZE 9      // biSize below 40 or beyond the file
#define IMGCHK_CLR_USED 10      // biClrUsed above 65535
#define IMGCHK_TABLE_SIZE 11    // a colour table too large for a palette
#define IMGCHK_NO_BITS 12       // colour table or masks reach the end: no pixel bits
#define IMGCHK_WIDTH 13         // a negative width
#define IMGCHK_HEIGHT 14        // more than 32767 rows
#define IMGCHK_ROWS 15          // the file ends before the rows the header announces
#define IMGCHK_SPRITE 16        // no screen bitmap can be made from the pixels
#define IMGCHK_COUNT 17

void SetImageCheck(WORD wCheck, DWORD dwOffset);
WORD GetImageCheck(DWORD* lpdwOffset);
// A sentence for a check, for people: "the file ends before ...".
LPCSTR ImageCheckText(WORD wCheck);

// Writing the formats the readers above take back. The 14-byte file header of
// a packed DIB of cbDib bytes whose palette interval is dwInterval; the
// bitmap's pixels start where DibBitsPointer puts them.
void PackDibFileHeader(BYTE* lpOut, const BYTE* lpDib, DWORD cbDib, DWORD dwInterval);
HGLOBAL ReadDibFileByName(LPCSTR path);
BOOL LoadDibImage(LPCSTR path);
void PaintDib(HDC hdc, HGLOBAL hDib, HPALETTE hPal);
void ShowDibImage(HWND hwnd);
void FreeDibImage(void);

// The still image, readable for tests.
extern HGLOBAL hDib;
extern HPALETTE hDibPal;
extern HPALETTE hDibHalftonePal;
