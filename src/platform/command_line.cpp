#include "command_line.h"

#include <charconv>
#include <cstdlib>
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

struct Option {
    const char* name;       // the single-dash spelling; the double-dash one is accepted too
    const char* value;      // the name of its value, or null when it takes none
    const char* help;
    // Applies the option; false with a reason. Sets *action for options that end the run.
    bool (*apply)(std::string_view value, host::Settings* s, CommandLineAction* action, std::string* error);
};

constexpr Option kOptions[] = {
    {"-root", nullptr, "draw into the root window (or XSCREENSAVER_WINDOW), as a screen saver daemon asks",
     [](std::string_view, host::Settings* s, CommandLineAction*, std::string*) {
         s->embedded = true;
         return true;
     }},
    {"-window-id", "ID", "draw into the X window ID (decimal or 0x hexadecimal)",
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
    {"-help", nullptr, "print this text and end",
     [](std::string_view, host::Settings*, CommandLineAction* action, std::string*) {
         *action = CommandLineAction::Help;
         return true;
     }},
    {"-version", nullptr, "print the version and end",
     [](std::string_view, host::Settings*, CommandLineAction* action, std::string*) {
         *action = CommandLineAction::Version;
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

CommandLineAction ReadCommandLine(int argc, char** argv, host::Settings* s, std::string* error) {
    CommandLineAction action = CommandLineAction::Run;
    for (int i = 1; i < argc; ++i) {
        const Option* o = FindOption(argv[i]);
        if (!o) continue;  // the saver's own word
        std::string_view value;
        if (o->value) {
            if (i + 1 >= argc) {
                *error = std::string(o->name) + " needs " + o->value + " after it";
                return CommandLineAction::Error;
            }
            value = argv[++i];
        }
        if (!o->apply(value, s, &action, error)) return CommandLineAction::Error;
        // Help and version are answered at once, whatever else the line holds.
        if (action != CommandLineAction::Run) return action;
    }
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
