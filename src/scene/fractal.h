// The fractal sprite: a chaos game over the carpet's eight maps, warped and
// mirrored four ways, drawn in eight colours and captured as the sprite bitmap.
#pragma once

#include "winapi.h"

void BuildSprite(HWND hwnd);
HBITMAP CreateFractalSprite(HDC hdc, HPALETTE hPal);
void PlotFractal(HDC hdc, SHORT left, SHORT top, SHORT right, SHORT bottom, SHORT nPoints,
                 const COLORREF* rgColors);
