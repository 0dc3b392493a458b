// The program's start-up: reads the host settings and the command line, brings
// the platform up on the chosen backend, calls the saver's WinMain and shuts down.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "command_line.h"
#include "host/host_files.h"
#include "host/quit_signals.h"
#include "host/record.h"
#include "internal.h"

namespace lv::platform {

// Reads the settings, starts the platform, runs WinMain and shuts down; the
// result is the process's exit code.
int RunProgram(int argc, char** argv) {
    // Before anything opens, so that a signal in the first moments also ends the run cleanly.
    host::InstallQuitSignals();
    host::Settings settings;
    std::string error;
    if (!ReadSettings(&settings, &error)) {
        std::fprintf(stderr, "lumivar: %s\n", error.c_str());
        return 2;
    }
    std::string cmdLine;
    switch (ReadCommandLine(argc, argv, &settings, &cmdLine, &error)) {
    case CommandLineAction::Run: break;
    case CommandLineAction::Help: std::fputs(Usage().c_str(), stdout); return 0;
    case CommandLineAction::Version: std::fputs(VersionLine().c_str(), stdout); return 0;
    case CommandLineAction::Error: std::fprintf(stderr, "lumivar: %s\n", error.c_str()); return 2;
    }
    // The recording may come from the command line: it must be a file too, or the run would block on a FIFO.
    if (!settings.record.empty() && !host::CheckOutputPath(settings.record, &error)) {
        std::fprintf(stderr, "lumivar: --record: %s\n", error.c_str());
        return 2;
    }

    const bool offscreen = settings.backend == "offscreen";
    std::unique_ptr<host::Backend> backend =
        offscreen ? host::CreateOffscreenBackend(settings) : host::CreateSdlBackend(settings);
    if (!Startup(settings, std::move(backend), &error)) {
        if (offscreen) {
            std::fprintf(stderr, "lumivar: %s\n", error.c_str());
            return 2;
        }
        std::fprintf(stderr,
                     "lumivar: cannot open a display (%s); to run without one, set LUMIVAR_BACKEND=offscreen\n",
                     error.c_str());
        return 1;
    }
    const int code = WinMain(P().instance, nullptr, cmdLine.data(), SW_SHOWNORMAL);
    Shutdown();
    // A run whose recording could not be written to its end says so in its exit code.
    return host::ExitCodeAfterRecording(code);
}

}  // namespace lv::platform

int main(int argc, char** argv) { return lv::platform::RunProgram(argc, argv); }
