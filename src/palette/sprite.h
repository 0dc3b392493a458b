// The sprite's bitmap and palette, the random palette and its timed animation.
#pragma once

#include "winapi.h"

BOOL HasPalette256(void);
void FillRandomColors(PALETTEENTRY* entries, SHORT count);
HPALETTE CreateRandomPalette(void);
HPALETTE CopyPaletteWithFlags(HPALETTE hPal, BYTE flags);
WORD GetPaletteSize(HPALETTE hPal);
void MakeRandomSpritePalette(void);
void AnimateSpriteColors(void);
void StartColorTimer(void);
void ColorStep(HWND hwnd);
void SetSpriteBitmap(HBITMAP hBitmap);
void SetSpritePalette(HPALETTE hPal);
void SetSpritePalReserved(WORD fReserved);
HBITMAP GetSpriteBitmap(void);
HPALETTE GetSpritePalette(void);
void DeleteSpriteBitmap(void);
void DeleteSpritePalette(void);
void DeleteSpriteObjects(void);

// Timer state, readable for tests.
extern DWORD dwColorInterval;
extern DWORD dwColorTick;
extern WORD fSpritePalReserved;
