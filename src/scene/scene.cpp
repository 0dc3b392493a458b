// The scene record and the program's random numbers.
//
// The record is kept in exactly the layout of the first 49 bytes of a scene
// file, so that a loaded header can be copied in unchanged. Every other module
// reaches it through the accessors below.
#include "scene/scene.h"

#include <cstring>

// Raster operations indexed by the record's nRop. Index 0 and 2 are both a plain
// copy: the motion code erases the trail only for index 0.
const DWORD RopTable[4] = {
    SRCCOPY,    // 0: copy, trail erased
    SRCINVERT,  // 1: exclusive-or with the screen
    SRCCOPY,    // 2: copy, trail left behind
    SRCERASE,   // 3: source AND NOT screen
};

static SCENEHEADER scene;     // all zero at start
static DWORD dwRandomState;   // state of the random generator

void SetDefaultScene(void)
{
    scene.wp.length = sizeof(WINDOWPLACEMENT);
    scene.cx = (SHORT)(RandomBelow(50) + 1);
    scene.cy = (SHORT)(RandomBelow(scene.cx) + scene.cx / 2 + 1);
    scene.dx = (SHORT)(RandomBelow(scene.cx) + 1);
    scene.dy = (SHORT)(RandomBelow(scene.cy) + 1);
    scene.x = 0;
    scene.y = 0;
    scene.nPoints = (SHORT)(scene.cx * scene.cy);
    scene.dwInterval = 5000;
    scene.nSpeed = 255;
    scene.nRop = 1;
    scene.bBeep = 0;
}

void GetSceneHeader(SCENEHEADER* out) { memcpy(out, &scene, sizeof(SCENEHEADER)); }

void SetSceneHeader(const SCENEHEADER* in) { memcpy(&scene, in, sizeof(SCENEHEADER)); }

void GetScenePlacement(WINDOWPLACEMENT* out) { memcpy(out, &scene.wp, sizeof(WINDOWPLACEMENT)); }

void SetScenePlacement(const WINDOWPLACEMENT* in) { memcpy(&scene.wp, in, sizeof(WINDOWPLACEMENT)); }

void GetSceneGeometry(SCENEGEOMETRY* out)
{
    memcpy(out, reinterpret_cast<const BYTE*>(&scene) + offsetof(SCENEHEADER, cx), sizeof(SCENEGEOMETRY));
}

void SetSceneGeometry(const SCENEGEOMETRY* in)
{
    memcpy(reinterpret_cast<BYTE*>(&scene) + offsetof(SCENEHEADER, cx), in, sizeof(SCENEGEOMETRY));
}

SHORT GetSceneRop(void) { return scene.nRop; }

void SetSceneRop(SHORT nRop) { scene.nRop = nRop; }

// A scene file may carry any nRop; one outside the table draws with a plain
// copy and, not being 0, leaves its trail.
DWORD GetSceneRopCode(void)
{
    if (scene.nRop < 0 || scene.nRop > 3)
        return SRCCOPY;
    return RopTable[scene.nRop];
}

SHORT GetSceneBeep(void) { return (SHORT)(signed char)scene.bBeep; }

void SetSceneBeep(WORD value) { scene.bBeep = LOBYTE(value); }

SHORT GetSceneSpeed(void) { return scene.nSpeed; }

void SetSceneSpeed(SHORT nSpeed)
{
    if (nSpeed <= 0)
        nSpeed = 0;
    else if (nSpeed >= 255)
        nSpeed = 255;
    scene.nSpeed = nSpeed;
}

DWORD GetSceneInterval(void) { return scene.dwInterval; }

void SetSceneInterval(DWORD dwInterval) { scene.dwInterval = dwInterval; }

void SeedRandomGenerator(WORD seed) { dwRandomState = seed; }

// Linear congruential generator; each value is bits 16 to 30 of the new state.
SHORT NextRandom(void)
{
    dwRandomState = dwRandomState * 22695477UL + 1;
    return (SHORT)((dwRandomState >> 16) & 0x7FFF);
}

// A random number from 0 to n - 1, for n >= 1.
SHORT RandomBelow(SHORT n)
{
    LONG lProduct = (LONG)n * (LONG)NextRandom();
    return (SHORT)(lProduct / 32768L);
}
