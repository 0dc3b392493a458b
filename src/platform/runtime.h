// Start-up of the program as a whole.
#pragma once

namespace lv::platform {

// Reads the settings and the command line, starts the platform, runs WinMain and
// shuts down; the result is the process's exit code.
int RunProgram(int argc, char** argv);

}  // namespace lv::platform
