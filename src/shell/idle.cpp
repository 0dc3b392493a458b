// The display state machine: one step of drawing or animation whenever the
// message loop finds the queue empty. The sprite's pace is counted in steps.
#include "image/dib.h"
#include "palette/rotate.h"
#include "palette/sprite.h"
#include "scene/fractal.h"
#include "scene/motion.h"
#include "shell/shell.h"

static SHORT nState;
SHORT nMoveCounter;
SHORT nStepsPerMove;

void SetDisplayState(SHORT n) { nState = n; }

SHORT GetDisplayState(void) { return nState; }

void IdleStep(HWND hwnd)
{
    SHORT nNext = GetDisplayState();

    switch (nNext) {
    case STATE_BUILD:
        MakeRandomSpritePalette();
        BuildSprite(hwnd);
        StartMotion();
        // The fractal was drawn on the screen to be captured; the next paint
        // erases it before the first move draws the sprite.
        InvalidateRect(hwnd, 0, TRUE);
        nNext = STATE_MOVE;
        break;

    case STATE_COLOR:
        ColorStep(hwnd);
        if (nStepsPerMove != 0) {
            nMoveCounter = (SHORT)(nMoveCounter + 1);
            if (nMoveCounter == nStepsPerMove) {
                nMoveCounter = 3;
                nNext = STATE_MOVE;
            }
        }
        break;

    case STATE_MOVE:
        ColorStep(hwnd);
        MoveSprite(hwnd);
        nNext = STATE_COLOR;
        break;

    case STATE_SHOWDIB:
        ShowDibImage(hwnd);
        nNext = STATE_ROTATE;
        break;

    case STATE_ROTATE:
        RotateDibPaletteIfDue(hwnd);
        break;

    default:
        break;
    }
    SetDisplayState(nNext);
}
