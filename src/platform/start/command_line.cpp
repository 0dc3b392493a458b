#include "command_line.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <vector>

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
    const char* also;       // further spellings, exactly as typed and listed in the usage; or null
    const char* value;      // the name of its value, or null when it takes none
    bool toWinMain;         // the word and its value stay on WinMain's command line
    const char* help;
    // Applies the option; false with a reason. Sets *action for options that end the run.
    bool (*apply)(std::string_view value, host::Settings* s, CommandLineAction* action, std::string* error);
};

constexpr Option kOptions[] = {
    {"-root", nullptr, nullptr, true,
     "draw into the root window (or XSCREENSAVER_WINDOW)",
     [](std::string_view, host::Settings* s, CommandLineAction*, std::string*) {
         s->embedded = true;
         return true;
     }},
    {"-window-id", nullptr, "ID", true, "draw into the X window ID (decimal or 0x hexadecimal)",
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
    {"-window", nullptr, nullptr, false,
     "run in an ordinary window that can be resized",
     [](std::string_view, host::Settings* s, CommandLineAction*, std::string*) {
         s->windowed = true;
         return true;
     }},
    {"-display", nullptr, "DPY", false, "the X display to use, instead of DISPLAY",
     [](std::string_view v, host::Settings* s, CommandLineAction*, std::string* error) {
         if (v.empty()) {
             *error = "-display needs a display name, such as :0";
             return false;
         }
         s->display = v;
         return true;
     }},
    {"-fps", nullptr, nullptr, false, "show the frame rate and the load in a corner",
     [](std::string_view, host::Settings* s, CommandLineAction*, std::string*) {
         s->showFps = true;
         return true;
     }},
    {"-image", nullptr, "FILE", false,
     "show this .bmp or .lmv file (.random.: the random scene)",
     [](std::string_view v, host::Settings* s, CommandLineAction*, std::string* error) {
         return ChooseImage(v, s, error);
     }},
    {"-record", nullptr, "FILE.gif", false, "record the run as an animated GIF",
     [](std::string_view v, host::Settings* s, CommandLineAction*, std::string* error) {
         if (v.empty()) {
             *error = "-record needs a GIF file name";
             return false;
         }
         s->record = v;
         return true;
     }},
    {"-record-fps", nullptr, "N", false, "frames per second of the recording, 1 to 50",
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
    {"-help", "-h -?", nullptr, false, "print this text and end",
     [](std::string_view, host::Settings*, CommandLineAction* action, std::string*) {
         *action = CommandLineAction::Help;
         return true;
     }},
    {"-version", nullptr, nullptr, false, "print the version and end",
     [](std::string_view, host::Settings*, CommandLineAction* action, std::string*) {
         *action = CommandLineAction::Version;
         return true;
     }},
};

// True when word is one of the space-separated spellings in list.
bool Listed(const char* list, std::string_view word) {
    if (!list) return false;
    std::string_view rest(list);
    while (!rest.empty()) {
        const size_t space = rest.find(' ');
        if (rest.substr(0, space) == word) return true;
        if (space == std::string_view::npos) break;
        rest.remove_prefix(space + 1);
    }
    return false;
}

const Option* FindOption(std::string_view word) {
    for (const Option& o : kOptions)
        if (Listed(o.also, word)) return &o;
    if (word.size() > 2 && word[0] == '-' && word[1] == '-') word.remove_prefix(1);
    for (const Option& o : kOptions)
        if (word == o.name) return &o;
    return nullptr;
}

// The saver's own switches: "/c" or "-c" as the first two characters is
// configure mode (WinMain looks at nothing after the "c", so "/c:1234" is one
// too), "/s" or "-s" run mode.
enum class Switch { None, Configure, Run };

Switch SaverSwitch(std::string_view word) {
    if (word.size() >= 2 && (word[0] == '/' || word[0] == '-') && word[1] == 'c') return Switch::Configure;
    if (word == "/s" || word == "-s") return Switch::Run;
    return Switch::None;
}

// Edits (insertions, deletions, substitutions, swaps of neighbours) from a to b.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A hint for a word nobody knows, or "" when there is none to give.
std::string Hint(std::string_view word) {
    const std::string lower = Lower(word);
    auto endsWith = [&lower](std::string_view tail) {
        return lower.size() > tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
    };
    const std::string shown = host::Printable(word);
    if (endsWith(".bmp") || endsWith(".dib") || endsWith(".lmv"))
        return "to show this file, use --image " + shown;
    if (endsWith(".gif")) return "to record the run into this file, use --record " + shown;
    if (endsWith(".png") || endsWith(".jpg") || endsWith(".jpeg"))
        return "lumivar shows .bmp and .lmv files (--image FILE); lumivar-scene still makes one from a picture";
    if (!word.empty() && word[0] == '/') {
        if (lower.size() >= 2 && (lower[1] == 'c' || lower[1] == 's') && word[1] != lower[1])
            return "the saver's switches are lower case: /c or -c for its settings, /s or -s to run it";
        return "the saver's own switches are /c or -c (its settings) and /s or -s (run it)";
    }
    if (word == "-C" || word == "-S")
        return "the saver's switches are lower case: /c or -c for its settings, /s or -s to run it";
    // A misspelt option: the nearest name within an edit or two.
    if (word.size() >= 2 && word[0] == '-') {
        std::string_view bare = word.substr(word[1] == '-' ? 2 : 1);
        const size_t eq = bare.find('=');
        bare = bare.substr(0, eq);
        if (bare.size() >= 3) {
            const size_t limit = bare.size() <= 4 ? 1 : 2;
            const Option* best = nullptr;
            size_t bestDistance = limit + 1;
            for (const Option& o : kOptions) {
                const size_t distance = EditDistance(Lower(bare), std::string_view(o.name).substr(1));
                if (distance < bestDistance) {
                    best = &o;
                    bestDistance = distance;
                }
            }
            if (best) return std::string("did you mean -") + best->name + "?";
        }
    }
    return "";
}

}  // namespace

std::string UnknownWordMessage(std::string_view word) {
    std::string message = "'" + host::Printable(word) + "' is not an option";
    const std::string hint = Hint(word);
    if (!hint.empty()) message += "; " + hint;
    return message + " (see lumivar --help)";
}

CommandLineAction ReadCommandLine(int argc, char** argv, host::Settings* s, std::string* cmdLine,
                                  std::string* error) {
    CommandLineAction action = CommandLineAction::Run;
    cmdLine->clear();
    auto keep = [cmdLine](std::string_view word) {
        if (!cmdLine->empty()) *cmdLine += ' ';
        *cmdLine += word;
    };
    // The first word of each kind, as typed, for the message when two disagree.
    std::string configureWord, runWord, daemonWord, windowWord;
    auto remember = [](std::string* slot, std::string_view word) {
        if (slot->empty()) *slot = host::Printable(word);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view typed = argv[i];
        if (const Switch sw = SaverSwitch(typed); sw != Switch::None) {
            remember(sw == Switch::Configure ? &configureWord : &runWord, typed);
            keep(typed);
            continue;
        }
        // --name=value is --name value.
        std::string_view name = typed, attached;
        bool hasAttached = false;
        if (typed.size() > 2 && typed.substr(0, 2) == "--") {
            if (const size_t eq = typed.find('='); eq != std::string_view::npos) {
                name = typed.substr(0, eq);
                attached = typed.substr(eq + 1);
                hasAttached = true;
            }
        }
        const Option* o = FindOption(name);
        if (!o) {
            *error = UnknownWordMessage(typed);
            return CommandLineAction::Error;
        }
        if (hasAttached && !o->value) {
            *error = host::Printable(name) + " takes no value, but was given '" + host::Printable(attached) + "'";
            return CommandLineAction::Error;
        }
        if (o->toWinMain) keep(typed);
        std::string_view value = attached;
        if (o->value && !hasAttached) {
            if (i + 1 >= argc) {
                *error = host::Printable(typed) + " needs " + o->value + " after it";
                return CommandLineAction::Error;
            }
            value = argv[++i];
            if (o->toWinMain) keep(value);
        }
        if (!o->apply(value, s, &action, error)) {
            // Name the option as it was typed, with one dash or two.
            const std::string_view canonical(o->name);
            if (std::string_view(*error).substr(0, canonical.size()) == canonical && name != canonical)
                *error = host::Printable(name) + error->substr(canonical.size());
            return CommandLineAction::Error;
        }
        if (o->toWinMain) remember(&daemonWord, name);
        if (std::string_view(o->name) == "-window") remember(&windowWord, name);
        // Help and version are answered at once, whatever else the line holds.
        if (action != CommandLineAction::Run) return action;
    }
    // One mode, one place to draw: words that ask for two are refused rather than one of them ignored.
    if (!configureWord.empty() && (!runWord.empty() || !daemonWord.empty())) {
        *error = "'" + configureWord + "' (the settings) and '" + (runWord.empty() ? daemonWord : runWord) +
                 "' (a run) cannot go together";
        return CommandLineAction::Error;
    }
    if (!windowWord.empty() && !daemonWord.empty()) {
        *error = "'" + windowWord + "' (a window of its own) and '" + daemonWord +
                 "' (another program's window) cannot go together";
        return CommandLineAction::Error;
    }
    // Configure mode is "/c" or "-c" as the first two characters of WinMain's line.
    s->configure = cmdLine->size() >= 2 && ((*cmdLine)[0] == '/' || (*cmdLine)[0] == '-') && (*cmdLine)[1] == 'c';
    // A daemon that runs the saver without a word hands its window over in the environment.
    if (!s->configure && !s->embedded && !s->windowed) {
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
        "usage: lumivar [/s | -s | /c | -c] [options]\n"
        "A palette-animation screen saver. With no word, or /s, it runs full-screen until\n"
        "a key, a mouse button or a mouse move; /c (or -c) shows its settings.\n"
        "\noptions (-name and --name are the same; --name=VALUE too):\n";
    for (const Option& o : kOptions) {
        std::string left = std::string("  -") + o.name;
        if (o.value) left += std::string(" ") + o.value;
        if (o.also) {
            left += ", ";
            for (char c : std::string_view(o.also)) left += c == ' ' ? std::string(", ") : std::string(1, c);
        }
        if (left.size() < 22) left.resize(22, ' ');
        else left += "  ";
        text += left + o.help + "\n";
    }
    text += "\nThe host's settings are LUMIVAR_ environment variables, such as LUMIVAR_SCALE\n"
            "and LUMIVAR_SCREEN; see lumivar(6).\n";
    return text;
}

std::string VersionLine() { return std::string("lumivar ") + LUMIVAR_VERSION + "\n"; }

}  // namespace lv::platform
