/*
 * Reads the environment afresh on each call and keeps no result; the path held in the platform
 * state, once it is not empty, bypasses that lookup.
 */
#include "kernel/windir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "internal.h"

namespace lv::platform {

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string HomeDirectory() {
    std::string home = Env("HOME");
    if (!home.empty() && home[0] == '/') return home;
    // The entry belongs to the C library and a later lookup may overwrite it, so the path is
    // returned as a copy.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
    return {};
}

}  // namespace

std::string WindowsDirectory() {
    if (std::string dir = Env("LUMIVAR_WINDIR"); !dir.empty()) return dir;
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    if (std::string xdg = Env("XDG_CONFIG_HOME"); !xdg.empty() && xdg[0] == '/') return xdg + "/lumivar";
    std::string home = HomeDirectory();
    if (home.empty()) return {};
    // A home of "/" thus gives "/.config/lumivar", without a doubled slash.
    if (home.back() != '/') home += '/';
    return home + ".config/lumivar";
}

std::string CurrentWindowsDirectory() {
    const std::string& set = P().windowsDir;
    return set.empty() ? WindowsDirectory() : set;
}

}  // namespace lv::platform
