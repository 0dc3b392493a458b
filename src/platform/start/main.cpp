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

namespace {

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// True when nothing names a display to show the saver on.
bool NoDisplayNamed(const host::Settings& settings) {
    return settings.display.empty() && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("SDL_VIDEODRIVER");
}

}  // namespace

// Reads the settings, starts the platform, runs WinMain and shuts down; the
// result is the process's exit code.
int RunProgram(int argc, char** argv) {
    // Before anything opens, so that a signal in the first moments also ends the run cleanly.
    host::InstallQuitSignals();
    host::Settings settings;
    // The environment first, so that the command line's words win over it; but
    // help and version are answered even when a setting is wrong.
    std::string settingsError, error;
    const bool settingsRead = ReadSettings(&settings, &settingsError);
    std::string cmdLine;
    switch (ReadCommandLine(argc, argv, &settings, &cmdLine, &error)) {
    case CommandLineAction::Run: break;
    case CommandLineAction::Help: std::fputs(Usage().c_str(), stdout); return 0;
    case CommandLineAction::Version: std::fputs(VersionLine().c_str(), stdout); return 0;
    case CommandLineAction::Error: std::fprintf(stderr, "lumivar: %s\n", error.c_str()); return 2;
    }
    if (!settingsRead) {
        std::fprintf(stderr, "lumivar: %s\n", settingsError.c_str());
        return 2;
    }
    // The recording may come from the command line: it must be a file that can be made, or the run would
    // block on a FIFO or fail only once a display is open.
    if (!settings.record.empty() && (!host::CheckOutputPath(settings.record, &error) ||
                                      !host::CheckOutputCanBeMade(settings.record, &error))) {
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
        // Where no display is named at all, running without one may be what was wanted; where one was
        // named and failed, the reason is the whole story.
        if (NoDisplayNamed(settings))
            std::fprintf(stderr,
                         "lumivar: cannot open a display (%s); to run without one, set LUMIVAR_BACKEND=offscreen\n",
                         error.c_str());
        else
            std::fprintf(stderr, "lumivar: %s\n", error.c_str());
        return 1;
    }
    const int code = WinMain(P().instance, nullptr, cmdLine.data(), SW_SHOWNORMAL);
    Shutdown();
    // A run whose recording could not be written to its end says so in its exit code.
    return host::ExitCodeAfterRecording(code);
}

}  // namespace lv::platform

int main(int argc, char** argv) { return lv::platform::RunProgram(argc, argv); }
