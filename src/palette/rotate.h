// Timed rotation of a still image's palette.
#pragma once

#include "winapi.h"

void RotatePalette(HWND hwnd, HPALETTE hPal, WORD first);
void RotateDibPaletteIfDue(HWND hwnd);

extern DWORD dwDibTick;
