#include "host/sdl/x11_display.h"

#include <X11/Xlib.h>
#include <sys/stat.h>

#include <string_view>

#include "host/printable.h"

namespace lv::host::sdl {

namespace {

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Why a connection to a display that Xlib could not open failed, as far as can be
// told from outside: a name that is no display, a local server that is not
// there, one that refused the connection, or a remote one that did not answer.
std::string WhyNot(const std::string& name) {
    const size_t colon = name.rfind(':');
    const std::string_view number =
        colon == std::string::npos ? std::string_view() : std::string_view(name).substr(colon + 1);
    const std::string_view display = number.substr(0, number.find('.'));
    if (colon == std::string::npos || !AllDigits(display))
        return "it is not an X display name (such as :0 or host:0)";
    const std::string host = name.substr(0, colon);
    if (host.empty() || host == "unix") {
        const std::string socket = "/tmp/.X11-unix/X" + std::string(display);
        struct stat st {};
        if (stat(socket.c_str(), &st) != 0) return "no X server is running there (there is no " + socket + ")";
        return "the X server refused the connection (it may not let this user in: see xauth(1) and XAUTHORITY)";
    }
    return "no X server answered there, or it refused the connection";
}

}  // namespace

std::string EffectiveDisplayName(const std::string& name) {
    const char* effective = XDisplayName(name.empty() ? nullptr : name.c_str());
    return effective ? effective : "";
}

bool CheckX11Display(const std::string& name, std::string* error) {
    const std::string effective = EffectiveDisplayName(name);
    if (effective.empty()) {
        *error = "no X display is named (DISPLAY is not set)";
        return false;
    }
    Display* d = XOpenDisplay(effective.c_str());
    if (d) {
        XCloseDisplay(d);
        return true;
    }
    *error = "cannot open the X display '" + Printable(effective) + "': " + WhyNot(effective);
    return false;
}

}  // namespace lv::host::sdl
