#include "host/sdl/x11_display.h"

#include <X11/Xlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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

// Opens the display with stderr sent to a file in memory: a server that refuses
// the connection sends its reason, which the X library writes to stderr, around
// the program's own message. The reason is kept for that message instead.
Display* OpenKeepingWhatIsSaid(const char* name, std::string* said) {
    const int sink = memfd_create("lumivar-x11-probe", MFD_CLOEXEC);
    const int saved = sink >= 0 ? dup(STDERR_FILENO) : -1;
    if (sink < 0 || saved < 0) {
        if (sink >= 0) close(sink);
        return XOpenDisplay(name);
    }
    std::fflush(stderr);
    dup2(sink, STDERR_FILENO);
    Display* d = XOpenDisplay(name);
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    char text[512];
    const ssize_t n = pread(sink, text, sizeof text, 0);
    close(sink);
    // One line: what the library said, its line breaks and trailing blanks folded.
    for (ssize_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            if (!said->empty() && said->back() != ' ') *said += ' ';
        } else {
            *said += c;
        }
    }
    while (!said->empty() && said->back() == ' ') said->pop_back();
    return d;
}

// Why a connection to a display that Xlib could not open failed, as far as can be
// told from outside: a name that is no display, a local server that is not
// there, one that refused the connection, or a remote one that did not answer.
std::string WhyNot(const std::string& name, const std::string& said) {
    const size_t colon = name.rfind(':');
    const std::string_view number =
        colon == std::string::npos ? std::string_view() : std::string_view(name).substr(colon + 1);
    const std::string_view display = number.substr(0, number.find('.'));
    if (colon == std::string::npos || !AllDigits(display))
        return "it is not an X display name (such as :0 or host:0)";
    if (!said.empty()) return "the X server refused the connection: " + Printable(said);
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

bool X11DisplayProbe::Open(const std::string& name, std::string* error) {
    Close();
    const std::string effective = EffectiveDisplayName(name);
    if (effective.empty()) {
        *error = "no X display is named (DISPLAY is not set)";
        return false;
    }
    std::string said;
    display_ = OpenKeepingWhatIsSaid(effective.c_str(), &said);
    if (display_) return true;
    *error = "cannot open the X display '" + Printable(effective) + "': " + WhyNot(effective, said);
    return false;
}

void X11DisplayProbe::Close() {
    if (!display_) return;
    XCloseDisplay(static_cast<Display*>(display_));
    display_ = nullptr;
}

}  // namespace lv::host::sdl
