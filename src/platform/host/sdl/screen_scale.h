// How many host pixels stand for one pixel of the emulated screen. Run mode and a
// daemon's window divide the host area by a whole factor (LUMIVAR_SCALE, or
// auto: as much as leaves at least 720 rows), so that a sprite of a few dozen
// pixels stays visible on a large screen; an ordinary window (configure mode,
// -window) is the emulated screen multiplied by such a factor.
#pragma once

namespace lv::host::sdl {

// The rows that auto keeps at least, where the host area has them.
constexpr int kAutoMinimumRows = 720;

// The factor auto picks for a host area of this height: the largest whole one
// that leaves at least kAutoMinimumRows rows, and 1 for a smaller area.
int AutoScale(int hostHeight);

// The emulated screen for a host area of width x height, at a factor (the
// setting; 0 is auto), and the factor used: the host size divided by it,
// rounded down. The factor is lowered where the screen would be less than
// one pixel, so that any area has a screen.
struct ScaledScreen {
    int width = 0, height = 0, factor = 1;
};
ScaledScreen DivideHostArea(int width, int height, int scale);

// The factor of an ordinary window holding an emulated screen of screenWidth x
// screenHeight: the setting when given (not 0); auto is the factor run mode
// would use on a display of displayHeight rows, lowered until the window fits
// the display's usable area (usableWidth x usableHeight), and at least 1.
int WindowScale(int screenWidth, int screenHeight, int scale, int displayHeight, int usableWidth, int usableHeight);

}  // namespace lv::host::sdl
