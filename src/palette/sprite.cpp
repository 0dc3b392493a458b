// The sprite's bitmap and palette, the random palette, and the colour animation
// that gives entries 10 to 245 of the sprite palette new random colours
// whenever the scene's interval has passed.
#include "palette/sprite.h"

#include "scene/scene.h"

#define ANIMATE_FIRST 10
#define ANIMATE_COUNT 236

static HBITMAP hSprite;
static HPALETTE hSpritePal;
WORD fSpritePalReserved;
DWORD dwColorInterval;
DWORD dwColorTick;

// Entries used by one colour change; fixed so that a change allocates nothing.
static PALETTEENTRY rgAnimate[ANIMATE_COUNT];

BOOL HasPalette256(void)
{
    HDC hdc = GetDC(0);
    int nSize;

    if (GetDeviceCaps(hdc, RASTERCAPS) & RC_PALETTE)
        nSize = GetDeviceCaps(hdc, SIZEPALETTE);
    else
        nSize = GetDeviceCaps(hdc, NUMCOLORS);
    ReleaseDC(0, hdc);
    return (SHORT)nSize == 256;
}

void FillRandomColors(PALETTEENTRY* entries, SHORT count)
{
    for (SHORT i = 0; i < count; i++) {
        entries[i].peRed = (BYTE)RandomBelow(255);
        entries[i].peGreen = (BYTE)RandomBelow(255);
        entries[i].peBlue = (BYTE)RandomBelow(255);
        entries[i].peFlags = PC_RESERVED;
    }
}

// Allocates a zeroed LOGPALETTE of n entries, locked; 0 when it cannot.
static HGLOBAL AllocLogPalette(WORD n, LOGPALETTE** ppPal)
{
    HGLOBAL hMem = GlobalAlloc(GHND, (DWORD)LOGPALETTE_SIZE(n));
    if (!hMem)
        return 0;
    *ppPal = (LOGPALETTE*)GlobalLock(hMem);
    if (!*ppPal) {
        GlobalFree(hMem);
        return 0;
    }
    (*ppPal)->palVersion = 0x300;
    (*ppPal)->palNumEntries = n;
    return hMem;
}

static void FreeLogPalette(HGLOBAL hMem)
{
    GlobalUnlock(hMem);
    GlobalFree(hMem);
}

HPALETTE CreateRandomPalette(void)
{
    LOGPALETTE* pPal;

    if (!HasPalette256())
        return 0;
    HGLOBAL hMem = AllocLogPalette(256, &pPal);
    if (!hMem)
        return 0;
    FillRandomColors(pPal->palPalEntry, 256);
    HPALETTE hPal = CreatePalette(pPal);
    FreeLogPalette(hMem);
    return hPal;
}

HPALETTE CopyPaletteWithFlags(HPALETTE hPal, BYTE flags)
{
    LOGPALETTE* pPal;

    if (!hPal)
        return 0;
    WORD n = GetPaletteSize(hPal);
    if (n == 0)
        return 0;
    HGLOBAL hMem = AllocLogPalette(n, &pPal);
    if (!hMem)
        return 0;
    GetPaletteEntries(hPal, 0, n, pPal->palPalEntry);
    for (WORD i = 0; i < n; i++)
        pPal->palPalEntry[i].peFlags = flags;
    HPALETTE hNew = CreatePalette(pPal);
    FreeLogPalette(hMem);
    return hNew;
}

WORD GetPaletteSize(HPALETTE hPal)
{
    WORD nEntries = 0;

    if (!hPal)
        return 0;
    if (!GetObject(hPal, sizeof(WORD), &nEntries))
        return 0;
    return nEntries;
}

void MakeRandomSpritePalette(void)
{
    DeleteSpritePalette();
    hSpritePal = CreateRandomPalette();
}

// New random colours for entries 10 to 245. A palette from a scene file may be
// shorter: only the entries it has are changed, and one of 10 entries or fewer
// changes nothing.
void AnimateSpriteColors(void)
{
    WORD n = GetPaletteSize(hSpritePal);

    FillRandomColors(rgAnimate, ANIMATE_COUNT);
    if (n <= ANIMATE_FIRST)
        return;
    WORD count = (WORD)(n - ANIMATE_FIRST);
    if (count > ANIMATE_COUNT)
        count = ANIMATE_COUNT;
    AnimatePalette(hSpritePal, ANIMATE_FIRST, count, rgAnimate);
}

void StartColorTimer(void)
{
    dwColorInterval = GetSceneInterval();
    dwColorTick = GetTickCount();
}

// A change is due once strictly more than the interval has passed; the
// difference is taken modulo 2^32, so the wrap of the tick count does no harm.
static BOOL ColorChangeDue(DWORD dwNow) { return (DWORD)(dwNow - dwColorTick) > dwColorInterval; }

void ColorStep(HWND hwnd)
{
    HPALETTE hOldPal = 0;
    DWORD dwNow = 0;
    BOOL fDue = FALSE;

    // The tick count is read once per step: the step that finds the change due
    // both converts the palette and animates it. Read twice, the due moment
    // could fall between the readings and the animation would hit the palette
    // before its conversion, where it changes nothing and restarts the timer.
    if (hSpritePal && dwColorInterval) {
        dwNow = GetTickCount();
        fDue = ColorChangeDue(dwNow);
    }

    // The first due change turns a palette with ordinary entries (from a scene
    // file) into one whose every entry can be animated.
    if (fDue && !fSpritePalReserved) {
        HPALETTE hOld = hSpritePal;
        hSpritePal = CopyPaletteWithFlags(hOld, PC_RESERVED);
        DeleteObject(hOld);
        fSpritePalReserved = 1;
    }

    HDC hdc = GetDC(hwnd);
    if (hSpritePal) {
        hOldPal = SelectPalette(hdc, hSpritePal, FALSE);
        RealizePalette(hdc);
    }

    if (hSpritePal && fDue) {
        dwColorTick = dwNow;
        AnimateSpriteColors();
    }

    if (hOldPal)
        SelectPalette(hdc, hOldPal, FALSE);
    ReleaseDC(hwnd, hdc);
}

void SetSpriteBitmap(HBITMAP hBitmap)
{
    DeleteSpriteBitmap();
    hSprite = hBitmap;
}

void SetSpritePalette(HPALETTE hPal)
{
    DeleteSpritePalette();
    hSpritePal = hPal;
}

void SetSpritePalReserved(WORD fReserved) { fSpritePalReserved = fReserved; }

HBITMAP GetSpriteBitmap(void) { return hSprite; }

HPALETTE GetSpritePalette(void) { return hSpritePal; }

void DeleteSpriteBitmap(void)
{
    if (hSprite) {
        DeleteObject(hSprite);
        hSprite = 0;
    }
}

void DeleteSpritePalette(void)
{
    if (hSpritePal) {
        DeleteObject(hSpritePal);
        hSpritePal = 0;
    }
}

void DeleteSpriteObjects(void)
{
    DeleteSpriteBitmap();
    DeleteSpritePalette();
}
