// The fractal sprite of the random scene.
//
// A chaos game runs over the eight maps of the Sierpinski carpet on the square
// 0..3; each point (u, v) is warped to (t, w) with t = v*u/3 and
// w = sqrt(9 - u*u), then mirrored four ways about the centre of the target
// rectangle. The running values are kept as 32-bit floats: each is computed in
// double from the stored floats and rounded when it is stored, so that the
// pixels that land on the edges of the rectangle are the same on every machine.
#include "scene/fractal.h"

#include <cmath>

#include "palette/sprite.h"
#include "scene/scene.h"
#include "shell/shell.h"

// The carpet's 3 x 3 grid without its centre cell: the digits added after
// dividing by 3.
static const BYTE CarpetMaps[8][2] = {
    {0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}, {2, 1}, {1, 2}, {2, 2},
};

// Truncates toward zero to a 16-bit pixel coordinate.
static SHORT PixelCoord(double value) { return (SHORT)(LONG)value; }

void PlotFractal(HDC hdc, SHORT left, SHORT top, SHORT right, SHORT bottom, SHORT nPoints,
                 const COLORREF* rgColors)
{
    float sx = (float)((double)(SHORT)(right - left) / 6.0);
    float sy = (float)((double)(SHORT)(bottom - top) / 6.0);
    float u = 0.0f;
    float v = 0.0f;
    POINT pts[4];

    for (SHORT i = 0; i < nPoints; i++) {
        int k = NextRandom() % 8;

        u = (float)((double)u / 3.0 + CarpetMaps[k][0]);
        v = (float)((double)v / 3.0 + CarpetMaps[k][1]);
        float w = (float)std::sqrt(9.0 - (double)u * (double)u);
        float t = (float)((double)v * (double)u / 3.0);

        SHORT xl = PixelCoord((double)left + (3.0 - (double)t) * (double)sx);
        SHORT xr = PixelCoord((double)left + (3.0 + (double)t) * (double)sx);
        SHORT yt = PixelCoord((double)top + (3.0 - (double)w) * (double)sy);
        SHORT yb = PixelCoord((double)top + (3.0 + (double)w) * (double)sy);
        pts[0].x = xl; pts[0].y = yt;
        pts[1].x = xl; pts[1].y = yb;
        pts[2].x = xr; pts[2].y = yt;
        pts[3].x = xr; pts[3].y = yb;

        LPtoDP(hdc, pts, 4);
        for (int j = 0; j < 4; j++)
            SetPixel(hdc, pts[j].x, pts[j].y, rgColors[k]);
    }
}

HBITMAP CreateFractalSprite(HDC hdc, HPALETTE hPal)
{
    SCENEGEOMETRY geo;
    COLORREF rgColors[8];

    // The saver runs with the cursor hidden; show the hourglass while plotting.
    HCURSOR hOldCursor = SetCursor(LoadCursor(0, IDC_WAIT));
    ShowCursor(TRUE);

    GetSceneGeometry(&geo);
    SHORT left = (SHORT)((cxScreen - geo.cx) / 2);
    SHORT top = (SHORT)((cyScreen - geo.cy) / 2);
    SHORT right = (SHORT)(left + geo.cx);
    SHORT bottom = (SHORT)(top + geo.cy);

    for (int i = 0; i < 8; i++) {
        if (hPal) {
            rgColors[i] = PALETTEINDEX(i + RandomBelow(236) + 10);
        } else {
            BYTE r = (BYTE)RandomBelow(255);
            BYTE g = (BYTE)RandomBelow(255);
            BYTE b = (BYTE)RandomBelow(255);
            rgColors[i] = RGB(r, g, b);
        }
    }

    PlotFractal(hdc, left, top, right, bottom, geo.nPoints, rgColors);

    // Capture the rectangle, fractal on black, into a bitmap of the screen's format.
    HDC hdcMem = CreateCompatibleDC(hdc);
    HBITMAP hBitmap = CreateCompatibleBitmap(hdc, geo.cx, geo.cy);
    HGDIOBJ hOldBitmap = SelectObject(hdcMem, hBitmap);
    BitBlt(hdcMem, 0, 0, geo.cx, geo.cy, hdc, left, top, SRCCOPY);
    SelectObject(hdcMem, hOldBitmap);
    DeleteDC(hdcMem);

    SetCursor(hOldCursor);
    ShowCursor(FALSE);
    return hBitmap;
}

void BuildSprite(HWND hwnd)
{
    HPALETTE hOldPal = 0;

    DeleteSpriteBitmap();
    HDC hdc = GetDC(hwnd);
    HPALETTE hSpritePal = GetSpritePalette();
    if (hSpritePal) {
        hOldPal = SelectPalette(hdc, hSpritePal, FALSE);
        RealizePalette(hdc);
    }
    SetSpriteBitmap(CreateFractalSprite(hdc, hSpritePal));
    if (hOldPal)
        SelectPalette(hdc, hOldPal, FALSE);
    ReleaseDC(hwnd, hdc);
}
