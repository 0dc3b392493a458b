// The program's start-up: reads the host settings and the command line, brings
// the platform up on the chosen backend, calls the saver's WinMain and shuts down.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "internal.h"

namespace lv::platform {

namespace {

// The command line as WinMain sees it: the words after the program's name.
std::string JoinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

// The words a screen saver daemon passes: draw into its window, at its size.
bool ReadEmbedding(int argc, char** argv, host::Settings* s, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a(argv[i]);
        if (a == "-root" || a == "--root") {
            s->embedded = true;
        } else if (a == "-window-id" || a == "--window-id") {
            if (i + 1 >= argc) {
                *error = "-window-id needs a window id, such as 0x2a00007";
                return false;
            }
            std::string_view id(argv[++i]);
            int base = 10;
            if (id.size() > 2 && id[0] == '0' && (id[1] == 'x' || id[1] == 'X')) {
                id.remove_prefix(2);
                base = 16;
            }
            unsigned long value = 0;
            auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), value, base);
            if (ec != std::errc() || end != id.data() + id.size() || value == 0) {
                *error = std::string("-window-id '") + argv[i] + "' is not a window id";
                return false;
            }
            s->embedded = true;
            s->windowId = value;
        }
    }
    if (!s->configure && !s->embedded) {
        if (const char* v = std::getenv("XSCREENSAVER_WINDOW")) {
            unsigned long value = std::strtoul(v, nullptr, 0);
            if (value != 0) {
                s->embedded = true;
                s->windowId = value;
            }
        }
    }
    return true;
}

// The recording words, --record OUT.gif and --record-fps N, taken out of the
// words that WinMain sees.
bool ReadRecording(std::vector<char*>* words, host::Settings* s, std::string* error) {
    std::vector<char*> rest;
    for (size_t i = 0; i < words->size(); ++i) {
        std::string_view a((*words)[i]);
        if (a != "--record" && a != "--record-fps") {
            rest.push_back((*words)[i]);
            continue;
        }
        if (i + 1 >= words->size()) {
            *error = std::string(a) + (a == "--record" ? " needs a GIF file name" : " needs frames per second");
            return false;
        }
        std::string_view v((*words)[++i]);
        if (a == "--record") {
            s->record = v;
        } else {
            int fps = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), fps);
            if (ec != std::errc() || end != v.data() + v.size() || fps < 1 || fps > 50) {
                *error = "--record-fps '" + std::string(v) + "' is not understood: expected frames per second, 1 to 50";
                return false;
            }
            s->recordFps = fps;
        }
    }
    *words = rest;
    return true;
}

}  // namespace

// Reads the settings, starts the platform, runs WinMain and shuts down; the
// result is the process's exit code.
int RunProgram(int argc, char** argv) {
    host::Settings settings;
    std::string error;
    if (!ReadSettings(&settings, &error)) {
        std::fprintf(stderr, "lumivar: %s\n", error.c_str());
        return 2;
    }
    std::vector<char*> words(argv, argv + argc);
    if (!ReadRecording(&words, &settings, &error)) {
        std::fprintf(stderr, "lumivar: %s\n", error.c_str());
        return 2;
    }
    argc = int(words.size());
    argv = words.data();
    std::string cmdLine = JoinArguments(argc, argv);
    settings.configure = cmdLine.size() >= 2 && (cmdLine[0] == '/' || cmdLine[0] == '-') && cmdLine[1] == 'c';
    if (!ReadEmbedding(argc, argv, &settings, &error)) {
        std::fprintf(stderr, "lumivar: %s\n", error.c_str());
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
    return code;
}

}  // namespace lv::platform

int main(int argc, char** argv) { return lv::platform::RunProgram(argc, argv); }
