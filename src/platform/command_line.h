// The words of the command line that belong to the host rather than to the
// saver: a screen saver daemon's window, help and version. They are found in one
// table, so that further host options are one entry each. The daemon's words
// still reach WinMain's command line, where they select run mode; the others
// (help, version, recording) are the host's alone.
#pragma once

#include <string>

#include "host/host.h"

namespace lv::platform {

enum class CommandLineAction { Run, Help, Version, Error };

// Reads the host's words from argv and XSCREENSAVER_WINDOW into settings, and
// gives back in cmdLine what WinMain sees: every other word, and the daemon's
// words, which select run mode there. Sets settings->configure from that line.
// Help and Version ask the caller to print Usage() or the version and end.
CommandLineAction ReadCommandLine(int argc, char** argv, host::Settings* settings, std::string* cmdLine,
                                  std::string* error);

// The usage text, listing the host's options.
std::string Usage();

// The program's name and version, one line.
std::string VersionLine();

}  // namespace lv::platform
