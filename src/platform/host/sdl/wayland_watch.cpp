#include "host/sdl/wayland_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>
#include <wayland-client-core.h>

#include <cstring>

#include "host/sdl/x11_watch.h"

namespace lv::host::sdl {

void EndIfWaylandLost(SDL_Window* window) {
    if (!window) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return;
    if (!info.info.wl.display || wl_display_get_error(info.info.wl.display) == 0) return;
    // Nothing more is said to the compositor: closing the window, its surfaces
    // and the display would only fail, or wait on a connection that is gone.
    static const char kLine[] = "lumivar: the connection to the Wayland compositor was lost; ending\n";
    ssize_t ignored = write(STDERR_FILENO, kLine, std::strlen(kLine));
    (void)ignored;
    _exit(kDisplayLostExitCode);
}

}  // namespace lv::host::sdl
