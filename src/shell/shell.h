// The saver shell: entry point, saver window procedure and display state machine.
#pragma once

#include "winapi.h"

// Display states
#define STATE_IDLE 0
#define STATE_BUILD 1
#define STATE_COLOR 2
#define STATE_MOVE 3
#define STATE_SHOWDIB 4
#define STATE_ROTATE 5

// The saver window's class, which is also the program's section in control.ini.
extern const char szAppName[];  // "ScreenSaver.Lumivar"

extern WORD fConfigure;  // 1 in configure mode
extern SHORT cxScreen;   // screen size in pixels, read once at start
extern SHORT cyScreen;

void SeedRandom(void);

LRESULT SCREENSAVERPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
SHORT LoadSceneForRun(HWND hwnd);
void EndDisplay(void);

void IdleStep(HWND hwnd);
void SetDisplayState(SHORT n);
SHORT GetDisplayState(void);

// The move pace, counted in idle steps (set by SetMovePace, counted by IdleStep).
extern SHORT nMoveCounter;
extern SHORT nStepsPerMove;
