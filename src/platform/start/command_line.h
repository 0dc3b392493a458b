// The program's command line. The saver's own switches (/c, -c, /s, -s) and a
// screen saver daemon's words (-root, -window-id ID) reach WinMain's command
// line, where they select the mode; the host's options (a window, a display,
// the frame-rate overlay, an image, a recording, help and version) are taken
// out. Any other word is refused before a display is opened. The options are
// found in one table, so that a further option is one entry.
#pragma once

#include <string>
#include <string_view>

#include "host/host.h"

namespace lv::platform {

enum class CommandLineAction { Run, Help, Version, Error };

// Reads the words of argv and XSCREENSAVER_WINDOW into settings, and gives back
// in cmdLine what WinMain sees: the saver's switches and the daemon's words, as
// typed. Sets settings->configure from that line. Help and Version ask the
// caller to print Usage() or the version and end; Error leaves a one-line
// reason, naming the word as typed, in error.
CommandLineAction ReadCommandLine(int argc, char** argv, host::Settings* settings, std::string* cmdLine,
                                  std::string* error);

// What to tell about a word that is neither the saver's nor an option: the
// word, and a hint where it looks like a picture, a misspelt option or a switch
// in the wrong case.
std::string UnknownWordMessage(std::string_view word);

// The usage text: the saver's switches and the host's options.
std::string Usage();

// The program's name and version, one line.
std::string VersionLine();

}  // namespace lv::platform
