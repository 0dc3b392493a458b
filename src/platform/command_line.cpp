#include "command_line.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "host/printable.h"

#ifndef LUMIVAR_VERSION
#define LUMIVAR_VERSION "unknown"
#endif

namespace lv::platform {

namespace {

// Reads a window id, decimal or 0x hexadecimal; false when it is not one.
bool WindowId(std::string_view text, unsigned long* value) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value, base);
    return ec == std::errc() && end == text.data() + text.size() && *value != 0;
}

// The image or scene file of --image, for this run: the file's folder becomes a
// drive of its own, so that the name the saver reads is "Y:\NAME.BMP" and no dot
// in a folder's name is taken for the start of the extension; the saver's
// ImageFile setting reads as that name. ".random." asks for the random scene.
bool ChooseImage(std::string_view v, host::Settings* s, std::string* error) {
    std::string value;
    if (v == ".random.") {
        value = ".random.";
    } else {
        namespace fs = std::filesystem;
        if (v.empty()) {
            *error = "-image needs a file name";
            return false;
        }
        std::error_code ec;
        fs::path path = fs::absolute(fs::path(std::string(v)), ec).lexically_normal();
        struct stat st {};
        if (ec || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            *error = "-image '" + host::Printable(v) + "' is not a file that can be read";
            return false;
        }
        const std::string name = path.filename().string();
        // The saver keeps 79 characters of the name, drive and backslash included.
        if (name.size() > 76 || name.find('\\') != std::string::npos) {
            *error = "-image '" + host::Printable(v) + "': the file's name must be at most 76 characters, without a backslash";
            return false;
        }
        // The first drive letter from Y: down that LUMIVAR_DRIVE_ leaves free.
        char drive = 0;
        for (char d = 'Y'; d >= 'A' && !drive; --d) {
            const std::string var = std::string("LUMIVAR_DRIVE_") + d;
            if (!std::getenv(var.c_str())) drive = d;
        }
        if (!drive) {
            *error = "-image needs a drive letter that no LUMIVAR_DRIVE_ variable takes";
            return false;
        }
        s->extraDrive = drive;
        s->extraDriveFolder = path.parent_path().string();
        value = std::string(1, drive) + ":\\" + name;
    }
    std::erase_if(s->profileOverrides, [](const host::Settings::ProfileOverride& o) { return o.key == "ImageFile"; });
    s->profileOverrides.push_back({"control.ini", "ScreenSaver.Lumivar", "ImageFile", value});
    return true;
}

struct Option {
    const char* name;       // the single-dash spelling; the double-dash one is accepted too
    const char* value;      // the name of its value, or null when it takes none
    bool hostOnly;          // the word and its value are taken out of WinMain's command line
    const char* help;
    // Applies the option; false with a reason. Sets *action for options that end the run.
    bool (*apply)(std::string_view value, host::Settings* s, CommandLineAction* action, std::string* error);
};

constexpr Option kOptions[] = {
    {"-root", nullptr, false, "draw into the root window (or XSCREENSAVER_WINDOW), as a screen saver daemon asks",
     [](std::string_view, host::Settings* s, CommandLineAction*, std::string*) {
         s->embedded = true;
         return true;
     }},
    {"-window-id", "ID", false, "draw into the X window ID (decimal or 0x hexadecimal)",
     [](std::string_view v, host::Settings* s, CommandLineAction*, std::string* error) {
         unsigned long id = 0;
         if (!WindowId(v, &id)) {
             *error = "-window-id '" + host::Printable(v) + "' is not a window id";
             return false;
         }
         s->embedded = true;
         s->windowId = id;
         return true;
     }},
    {"-image", "FILE", true, "show this .bmp or .lmv file (or .random.: the random scene) instead of the chosen one",
     [](std::string_view v, host::Settings* s, CommandLineAction*, std::string* error) {
         return ChooseImage(v, s, error);
     }},
    {"-help", nullptr, true, "print this text and end",
     [](std::string_view, host::Settings*, CommandLineAction* action, std::string*) {
         *action = CommandLineAction::Help;
         return true;
     }},
    {"-version", nullptr, true, "print the version and end",
     [](std::string_view, host::Settings*, CommandLineAction* action, std::string*) {
         *action = CommandLineAction::Version;
         return true;
     }},
    {"-record", "FILE.gif", true, "record the run as an animated GIF (also LUMIVAR_RECORD)",
     [](std::string_view v, host::Settings* s, CommandLineAction*, std::string* error) {
         if (v.empty()) {
             *error = "-record needs a GIF file name";
             return false;
         }
         s->record = v;
         return true;
     }},
    {"-record-fps", "N", true, "frames per second of the recording, 1 to 50 (also LUMIVAR_RECORD_FPS)",
     [](std::string_view v, host::Settings* s, CommandLineAction*, std::string* error) {
         int fps = 0;
         auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), fps);
         if (ec != std::errc() || end != v.data() + v.size() || fps < 1 || fps > 50) {
             *error = "-record-fps '" + host::Printable(v) + "' is not understood: expected frames per second, 1 to 50";
             return false;
         }
         s->recordFps = fps;
         return true;
     }},
};

const Option* FindOption(std::string_view word) {
    if (word.size() > 2 && word[0] == '-' && word[1] == '-') word.remove_prefix(1);
    for (const Option& o : kOptions)
        if (word == o.name) return &o;
    return nullptr;
}

}  // namespace

CommandLineAction ReadCommandLine(int argc, char** argv, host::Settings* s, std::string* cmdLine,
                                  std::string* error) {
    CommandLineAction action = CommandLineAction::Run;
    cmdLine->clear();
    auto keep = [cmdLine](const char* word) {
        if (!cmdLine->empty()) *cmdLine += ' ';
        *cmdLine += word;
    };
    for (int i = 1; i < argc; ++i) {
        const char* typed = argv[i];
        const Option* o = FindOption(typed);
        if (!o) {
            keep(argv[i]);  // the saver's own word
            continue;
        }
        if (!o->hostOnly) keep(argv[i]);
        std::string_view value;
        if (o->value) {
            if (i + 1 >= argc) {
                *error = host::Printable(typed) + " needs " + o->value + " after it";
                return CommandLineAction::Error;
            }
            value = argv[++i];
            if (!o->hostOnly) keep(argv[i]);
        }
        if (!o->apply(value, s, &action, error)) {
            // Name the option as it was typed, with one dash or two.
            const std::string_view name(o->name);
            if (std::string_view(*error).substr(0, name.size()) == name && typed != name)
                *error = host::Printable(typed) + error->substr(name.size());
            return CommandLineAction::Error;
        }
        // Help and version are answered at once, whatever else the line holds.
        if (action != CommandLineAction::Run) return action;
    }
    // Configure mode is "/c" or "-c" as the first two characters of WinMain's line.
    s->configure = cmdLine->size() >= 2 && ((*cmdLine)[0] == '/' || (*cmdLine)[0] == '-') && (*cmdLine)[1] == 'c';
    // A daemon that runs the saver without a word hands its window over in the environment.
    if (!s->configure && !s->embedded) {
        if (const char* v = std::getenv("XSCREENSAVER_WINDOW"); v && *v) {
            unsigned long id = 0;
            if (!WindowId(v, &id)) {
                *error = "XSCREENSAVER_WINDOW='" + host::Printable(v) + "' is not a window id";
                return CommandLineAction::Error;
            }
            s->embedded = true;
            s->windowId = id;
        }
    }
    return action;
}

std::string Usage() {
    std::string text =
        "usage: lumivar [/s | /c | -c] [host options]\n"
        "A palette-animation screen saver. With no word it runs full-screen until a key,\n"
        "a mouse button or a mouse move; /c (or -c) is configure mode.\n"
        "\nhost options (-name and --name are the same):\n";
    for (const Option& o : kOptions) {
        std::string left = std::string("  -") + o.name;
        if (o.value) left += std::string(" ") + o.value;
        if (left.size() < 20) left.resize(20, ' ');
        text += left + "  " + o.help + "\n";
    }
    text += "\nHost settings are LUMIVAR_ environment variables; see lumivar(1).\n";
    return text;
}

std::string VersionLine() { return std::string("lumivar ") + LUMIVAR_VERSION + "\n"; }

}  // namespace lv::platform
