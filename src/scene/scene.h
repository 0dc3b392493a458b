// The scene record: the parameters of the moving-sprite scene, laid out exactly
// as the first 49 bytes of a scene file, and the program's random numbers.
#pragma once

#include <bit>
#include <cstddef>

#include "winapi.h"

static_assert(std::endian::native == std::endian::little,
              "the scene record is little-endian in memory and in files");

#pragma pack(push, 1)
struct SCENEHEADER {
    WORD wMagic;           // 0x4D4C, the bytes "LM", in files
    WORD fKeepPlacement;
    WINDOWPLACEMENT wp;
    SHORT cx, cy;          // sprite size
    SHORT dx, dy;          // step per move
    SHORT x, y;            // start position of the centre
    SHORT nPoints;         // fractal iterations
    DWORD dwInterval;      // ms between colour changes or palette rotations
    SHORT nSpeed;          // 0 to 255
    SHORT nRop;            // index into RopTable
    BYTE bBeep;            // non-zero: tone on every bounce
};
struct SCENEGEOMETRY {
    SHORT cx, cy, dx, dy, x, y, nPoints;
};
#pragma pack(pop)

static_assert(sizeof(SCENEHEADER) == 49, "the scene record is 49 bytes");
static_assert(offsetof(SCENEHEADER, wp) == 4);
static_assert(offsetof(SCENEHEADER, cx) == 26);
static_assert(offsetof(SCENEHEADER, nPoints) == 38);
static_assert(offsetof(SCENEHEADER, dwInterval) == 40);
static_assert(offsetof(SCENEHEADER, nSpeed) == 44);
static_assert(offsetof(SCENEHEADER, nRop) == 46);
static_assert(offsetof(SCENEHEADER, bBeep) == 48);
static_assert(sizeof(SCENEGEOMETRY) == 14);

#define SCENE_MAGIC 0x4D4C

extern const DWORD RopTable[4];

void SetDefaultScene(void);
void GetSceneHeader(SCENEHEADER* out);
void SetSceneHeader(const SCENEHEADER* in);
void GetScenePlacement(WINDOWPLACEMENT* out);
void SetScenePlacement(const WINDOWPLACEMENT* in);
void GetSceneGeometry(SCENEGEOMETRY* out);
void SetSceneGeometry(const SCENEGEOMETRY* in);
SHORT GetSceneRop(void);
void SetSceneRop(SHORT nRop);
DWORD GetSceneRopCode(void);
SHORT GetSceneBeep(void);
void SetSceneBeep(WORD value);
SHORT GetSceneSpeed(void);
void SetSceneSpeed(SHORT nSpeed);
DWORD GetSceneInterval(void);
void SetSceneInterval(DWORD dwInterval);

// The 15-bit generator (0 to 32767) that every random choice draws from.
void SeedRandomGenerator(WORD seed);
SHORT NextRandom(void);
SHORT RandomBelow(SHORT n);
