#include "host/sdl/x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace lv::host::sdl {

void AskForFullScreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* dpy = info.info.x11.display;
    char stateName[] = "_NET_WM_STATE";
    char fullName[] = "_NET_WM_STATE_FULLSCREEN";
    char* names[] = {stateName, fullName};
    Atom atoms[2] = {};
    if (!XInternAtoms(dpy, names, 2, False, atoms)) return;
    // The request of the window-manager specification: a client message to the root window.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = info.info.x11.window;
    e.xclient.message_type = atoms[0];
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // add the state
    e.xclient.data.l[1] = long(atoms[1]);
    e.xclient.data.l[3] = 1;  // from an application
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
    XFlush(dpy);
}

}  // namespace lv::host::sdl
