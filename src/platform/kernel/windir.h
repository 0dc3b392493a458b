// Where the "Windows directory" is: the folder that holds the profile files
// named without a directory, such as control.ini.
#pragma once

#include <string>

namespace lv::platform {

// The Windows directory as the environment gives it: LUMIVAR_WINDIR when set
// and not empty, else $XDG_CONFIG_HOME/lumivar (when that is an absolute path),
// else ~/.config/lumivar. Empty when no home directory can be found. The folder
// need not exist.
std::string WindowsDirectory();

// The Windows directory in force: the one the runtime settled at start-up, or
// WindowsDirectory() when the platform has not set one.
std::string CurrentWindowsDirectory();

}  // namespace lv::platform
