// The sprite's motion: drawing at its position, erasing the trail, advancing
// and bouncing off the screen edges.
#pragma once

#include "winapi.h"

void StartMotion(void);
void MoveSprite(HWND hwnd);
void SetMovePace(void);
void LatchBeepFlag(void);
void BounceBeep(void);

// The live motion state, readable for tests and benchmarks.
extern SHORT xSprite, ySprite, dxSprite, dySprite, cxSprite, cySprite, xPrev, yPrev;
extern DWORD dwSpriteRop;
extern SHORT fBeep;
