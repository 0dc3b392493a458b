// Scene files: a scene record followed by a bitmap file that becomes the sprite.
#pragma once

#include "winapi.h"

BOOL LoadSceneFile(HWND hwnd, LPCSTR path);
HBITMAP CreateSpriteFromDib(HGLOBAL hDib, HPALETTE* palette);
