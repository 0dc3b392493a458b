// Scene files: a scene record followed by a bitmap file that becomes the sprite.
#pragma once

#include "scene/scene.h"
#include "winapi.h"

BOOL LoadSceneFile(HWND hwnd, LPCSTR path);
HBITMAP CreateSpriteFromDib(HGLOBAL hDib, HPALETTE* palette);

#define SCENEFILE_RECORD_SIZE 49

// The 49 bytes of a scene file's record, as LoadSceneFile reads them back.
void PackSceneHeader(BYTE* lpOut, const SCENEHEADER* header);
