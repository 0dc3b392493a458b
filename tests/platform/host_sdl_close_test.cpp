// The SDL backend closing on an X display while an X request of the run comes
// back as an error. Left to Xlib's default handler, such an error calls exit()
// from inside SDL_Quit, and the exit handlers then close SDL a second time on a
// half-closed display: a saver ended by SIGTERM just as its window went died of
// a segmentation fault now and then. Closing must end nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/host.h"
#include "support/lvtest.h"

// Xlib's macros (None, Bool, Status) last, after every header they would break.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

// In a child process, since the X error handlers are the whole process's:
// opens the backend in an ordinary window, puts a request that the X server
// will refuse (an event to a window that does not exist) into the output
// buffer of SDL's connection, and closes: the request goes with Close's first
// flush and its error comes back while the backend closes. The child's exit
// status: 0 when Close came back, 10 or 11 for a step that failed, anything
// else for what the error did to it.
int OpenSendBadRequestAndClose() {
    pid_t child = fork();
    if (child == 0) {
        lv::host::Settings settings;
        settings.windowed = true;
        settings.width = 160;
        settings.height = 120;
        settings.screenSet = true;
        auto backend = lv::host::CreateSdlBackend(settings);
        std::string error;
        if (!backend->Open(&error)) _exit(10);
        SDL_Window* window = SDL_GetWindowFromID(1);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) _exit(11);
        Display* dpy = info.info.x11.display;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.format = 32;
        event.xclient.window = 0x1fffffe;
        XSendEvent(dpy, 0x1fffffe, False, NoEventMask, &event);
        backend->Close();
        backend.reset();
        _exit(0);
    }
    return child < 0 ? -1 : lvtest::WaitLumivar(child, 30000);
}

TEST(SdlBackendClose, AnXErrorThatArrivesWhileClosingEndsNothing) {
    if (!lvtest::DisplayReachable()) GTEST_SKIP() << "no X display reachable (set DISPLAY, e.g. under Xvfb)";
    // SDL on X11, whatever else the environment offers.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
    for (int run = 0; run < 3; ++run) EXPECT_EQ(OpenSendBadRequestAndClose(), 0) << "run " << run;
}

}  // namespace
