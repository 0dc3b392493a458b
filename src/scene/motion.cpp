// The sprite's motion: one draw per move with the scene's raster operation, the
// trail erased in the first copy mode, a fixed step, and a bounce (with an
// optional short tone) at the screen edges. Positions and steps are 16-bit and
// wrap as such.
#include "scene/motion.h"

#include "palette/sprite.h"
#include "scene/scene.h"
#include "shell/shell.h"

SHORT xSprite, ySprite;       // centre of the sprite
SHORT dxSprite, dySprite;     // step per move
SHORT cxSprite, cySprite;     // size of the drawn rectangle
SHORT xPrev = -1, yPrev = -1; // centre last drawn; negative: nothing to erase yet
DWORD dwSpriteRop;
SHORT fBeep;

void SetMovePace(void)
{
    SHORT s = GetSceneSpeed();

    // Speeds beyond 0..255 can only come from a scene file: they are taken as
    // the nearest end of that range.
    if (s >= 255)
        nStepsPerMove = 1;
    else if (s <= 0)
        nStepsPerMove = 0;
    else
        nStepsPerMove = (SHORT)(255 - s);
    nStepsPerMove = (SHORT)(nStepsPerMove * 4);
    nMoveCounter = 3;
}

void LatchBeepFlag(void) { fBeep = GetSceneBeep(); }

void StartMotion(void)
{
    SCENEGEOMETRY geo;

    GetSceneGeometry(&geo);
    dwSpriteRop = GetSceneRopCode();
    cxSprite = geo.cx;
    cySprite = geo.cy;
    dxSprite = geo.dx;
    dySprite = geo.dy;
    xSprite = geo.x;
    ySprite = geo.y;

    // Start inside the screen; a sprite too large for it ends up at the far side.
    SHORT hx = (SHORT)(cxSprite / 2);
    SHORT hy = (SHORT)(cySprite / 2);
    if (xSprite <= hx)
        xSprite = (SHORT)(hx + 1);
    if ((SHORT)(xSprite + hx) >= cxScreen)
        xSprite = (SHORT)(cxScreen - hx - 1);
    if (ySprite <= hy)
        ySprite = (SHORT)(hy + 1);
    if ((SHORT)(ySprite + hy) >= cyScreen)
        ySprite = (SHORT)(cyScreen - hy - 1);

    StartColorTimer();
    SetMovePace();
    LatchBeepFlag();
}

void BounceBeep(void)
{
    DWORD t0 = GetTickCount();
    UINT hz = (UINT)(110 * (RandomBelow(8) + 1));

    StartTone(hz);
    // Hold the tone for 10 ms. The elapsed time is taken modulo 2^32, so the
    // wait ends also when the tick count wraps, or jumps past the wrap, meanwhile.
    while ((DWORD)(GetTickCount() - t0) < 10)
        ;
    StopTone();
}

// Draws the sprite with its top-left corner at (left, top). The sprite is its
// bitmap, cut at the bitmap's own size: a scene file may give a rectangle
// larger than the bitmap it carries, and the bitmap is never read beyond its
// bounds. The rest of the rectangle counts as black, so the raster operations
// that make black of a black source (the copy and the erase) paint it black,
// and the exclusive-or leaves it alone. Without a bitmap the whole rectangle is
// that black rest.
static void DrawSprite(HDC hdc, SHORT left, SHORT top)
{
    BITMAP bm;
    HBITMAP hSprite = GetSpriteBitmap();
    SHORT cxBits = 0, cyBits = 0;

    if (cxSprite <= 0 || cySprite <= 0)
        return;
    if (hSprite && GetObject(hSprite, sizeof(BITMAP), &bm)) {
        cxBits = bm.bmWidth < cxSprite ? bm.bmWidth : cxSprite;
        cyBits = bm.bmHeight < cySprite ? bm.bmHeight : cySprite;
    }

    if (cxBits > 0 && cyBits > 0) {
        HDC hdcMem = CreateCompatibleDC(hdc);
        HGDIOBJ hOldBitmap = SelectObject(hdcMem, hSprite);
        BitBlt(hdc, left, top, cxBits, cyBits, hdcMem, 0, 0, dwSpriteRop);
        SelectObject(hdcMem, hOldBitmap);
        DeleteDC(hdcMem);
    } else {
        cxBits = 0;
        cyBits = 0;
    }

    if ((cxBits < cxSprite || cyBits < cySprite) && (dwSpriteRop == SRCCOPY || dwSpriteRop == SRCERASE)) {
        HGDIOBJ hOldBrush = SelectObject(hdc, GetStockObject(BLACK_BRUSH));
        if (cxBits < cxSprite)
            Rectangle(hdc, left + cxBits, top, left + cxSprite, top + cySprite);
        if (cyBits < cySprite && cxBits > 0)
            Rectangle(hdc, left, top + cyBits, left + cxBits, top + cySprite);
        SelectObject(hdc, hOldBrush);
    }
}

void MoveSprite(HWND hwnd)
{
    SHORT hx = (SHORT)(cxSprite / 2);
    SHORT hy = (SHORT)(cySprite / 2);
    HDC hdc = GetDC(hwnd);

    DrawSprite(hdc, (SHORT)(xSprite - hx), (SHORT)(ySprite - hy));

    // In the first copy mode, paint black what is left of the previous image
    // outside the new one: a band above or below, then one beside.
    if (GetSceneRop() == 0 && xPrev >= 0) {
        SHORT pl = (SHORT)(xPrev - hx), pt = (SHORT)(yPrev - hy);
        SHORT nl = (SHORT)(xSprite - hx), nt = (SHORT)(ySprite - hy);
        SHORT row;
        HGDIOBJ hOldBrush = SelectObject(hdc, GetStockObject(BLACK_BRUSH));

        if (nt > pt) {
            Rectangle(hdc, pl, pt, (SHORT)(pl + cxSprite), nt);
            row = nt;
        } else {
            Rectangle(hdc, pl, (SHORT)(nt + cySprite), (SHORT)(pl + cxSprite), (SHORT)(pt + cySprite));
            row = pt;
        }
        if (nl > pl)
            Rectangle(hdc, pl, row, nl, (SHORT)(row + cySprite));
        else
            Rectangle(hdc, (SHORT)(nl + cxSprite), row, (SHORT)(pl + cxSprite), (SHORT)(row + cySprite));
        SelectObject(hdc, hOldBrush);
    }

    xPrev = xSprite;
    yPrev = ySprite;
    xSprite = (SHORT)(xSprite + dxSprite);
    ySprite = (SHORT)(ySprite + dySprite);

    if ((SHORT)(xSprite + hx) >= cxScreen || (SHORT)(xSprite - hx) <= 0) {
        dxSprite = (SHORT)-dxSprite;
        if (fBeep)
            BounceBeep();
    }
    if ((SHORT)(ySprite + hy) >= cyScreen || (SHORT)(ySprite - hy) <= 0) {
        dySprite = (SHORT)-dySprite;
        if (fBeep)
            BounceBeep();
    }
    ReleaseDC(hwnd, hdc);
}
