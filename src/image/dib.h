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
HGLOBAL ReadDibFileByName(LPCSTR path);
BOOL LoadDibImage(LPCSTR path);
void PaintDib(HDC hdc, HGLOBAL hDib, HPALETTE hPal);
void ShowDibImage(HWND hwnd);
void FreeDibImage(void);

// The still image, readable for tests.
extern HGLOBAL hDib;
extern HPALETTE hDibPal;
