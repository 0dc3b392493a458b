#include "host/offscreen/script.h"

#include <cctype>
#include <charconv>
#include <sstream>
#include <string_view>

#include "winapi.h"

namespace lv::host {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Splits off the first blank-separated word.
std::string_view NextWord(std::string_view* rest) {
    std::string_view s = Trim(*rest);
    size_t end = 0;
    while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end]))) ++end;
    std::string_view word = s.substr(0, end);
    *rest = s.substr(end);
    return word;
}

// Drops a comment: from a '#' that begins a word to the end of the line.
std::string_view StripComment(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(s[i - 1])))) return s.substr(0, i);
    return s;
}

template <class T>
bool Number(std::string_view s, T* out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    return ec == std::errc() && end == s.data() + s.size();
}

// The key that types a character on a US keyboard, and whether Shift is held.
void KeyForChar(unsigned char c, uint16_t* vk, bool* shift) {
    *shift = false;
    if (c >= 'a' && c <= 'z') {
        *vk = uint16_t(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
        *vk = c;
        *shift = true;
    } else if (c >= '0' && c <= '9') {
        *vk = c;
    } else if (c == ' ') {
        *vk = VK_SPACE;
    } else {
        static const std::string_view kShifted = ")!@#$%^&*(";
        size_t d = kShifted.find(char(c));
        if (d != std::string_view::npos) {
            *vk = uint16_t('0' + d);
            *shift = true;
        } else {
            *vk = 0;  // punctuation keys have no code of their own here
        }
    }
}

void AddKey(ScriptEvent* e, uint16_t vk, uint8_t ch, bool shift, bool alt) {
    InputEvent down;
    down.type = InputEvent::Type::KeyDown;
    down.vk = vk;
    down.ch = ch;
    down.shift = shift;
    down.alt = alt;
    InputEvent up = down;
    up.type = InputEvent::Type::KeyUp;
    e->input.push_back(down);
    e->input.push_back(up);
}

// "Enter", "Escape", "a", "F1", "Alt+X", "Shift+Tab" ...
bool ParseKey(std::string_view name, ScriptEvent* e, std::string* why) {
    bool alt = false, shift = false;
    for (;;) {
        std::string lower = Lower(name);
        if (lower.rfind("alt+", 0) == 0 && name.size() > 4) {
            alt = true;
            name.remove_prefix(4);
        } else if (lower.rfind("shift+", 0) == 0 && name.size() > 6) {
            shift = true;
            name.remove_prefix(6);
        } else {
            break;
        }
    }
    std::string lower = Lower(name);
    struct Named {
        const char* name;
        uint16_t vk;
        uint8_t ch;
    };
    static const Named kNamed[] = {
        {"enter", VK_RETURN, '\r'}, {"return", VK_RETURN, '\r'}, {"escape", VK_ESCAPE, 27}, {"esc", VK_ESCAPE, 27},
        {"tab", VK_TAB, '\t'},      {"space", VK_SPACE, ' '},    {"backspace", VK_BACK, 8}, {"delete", VK_DELETE, 0},
        {"left", VK_LEFT, 0},       {"right", VK_RIGHT, 0},      {"up", VK_UP, 0},          {"down", VK_DOWN, 0},
    };
    for (const Named& n : kNamed)
        if (lower == n.name) {
            AddKey(e, n.vk, alt ? 0 : n.ch, shift, alt);
            return true;
        }
    if (lower.size() >= 2 && lower[0] == 'f') {
        int f = 0;
        if (Number(std::string_view(lower).substr(1), &f) && f >= 1 && f <= 12) {
            AddKey(e, uint16_t(VK_F1 + f - 1), 0, shift, alt);
            return true;
        }
    }
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        unsigned char c = static_cast<unsigned char>(name[0]);
        uint16_t vk = uint16_t(std::toupper(c));
        uint8_t ch = std::isalpha(c) ? uint8_t(shift ? std::toupper(c) : std::tolower(c)) : c;
        AddKey(e, vk, ch, shift, alt);
        return true;
    }
    *why = "unknown key '" + std::string(name) +
           "' (keys: Enter, Escape, Tab, Space, Backspace, Delete, arrows, F1-F12, letters, digits, "
           "with Alt+ or Shift+)";
    return false;
}

}  // namespace

bool ParseScript(const std::string& text, int width, int height, std::vector<ScriptEvent>* events,
                 std::string* error) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    int cursorX = width / 2, cursorY = height / 2;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string_view line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        auto fail = [&](const std::string& why) {
            *error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        std::string_view rest = line;
        std::string_view msWord = NextWord(&rest);
        ScriptEvent e;
        e.line = lineNo;
        if (!Number(msWord, &e.ms)) return fail("'" + std::string(msWord) + "' is not a time in milliseconds");
        if (!events->empty() && e.ms < events->back().ms)
            return fail("time " + std::to_string(e.ms) + " comes before the time of line " +
                        std::to_string(events->back().line) + "; events must be in order of time");
        std::string verb = Lower(NextWord(&rest));
        if (verb == "text") {
            // The rest of the line is typed as it stands (one blank after the word is the separator).
            std::string_view s = rest;
            if (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
            if (s.empty()) return fail("text needs something to type");
            for (unsigned char c : s) {
                uint16_t vk;
                bool shift;
                KeyForChar(c, &vk, &shift);
                AddKey(&e, vk, c, shift, false);
            }
        } else if (verb == "snapshot") {
            std::string_view path = Trim(rest);
            if (path.empty()) return fail("snapshot needs a file name");
            e.snapshot = true;
            e.path = std::string(path);
        } else {
            std::string_view args = StripComment(rest);
            if (verb == "move") {
                int x = 0, y = 0;
                std::string_view xs = NextWord(&args), ys = NextWord(&args);
                if (!Number(xs, &x) || !Number(ys, &y) || !Trim(args).empty())
                    return fail("move needs two whole numbers, X and Y");
                if (x < 0 || y < 0 || x >= width || y >= height)
                    return fail("move " + std::to_string(x) + " " + std::to_string(y) + " lies outside the " +
                                std::to_string(width) + "x" + std::to_string(height) + " screen");
                InputEvent m;
                m.type = InputEvent::Type::MouseMove;
                m.x = cursorX = x;
                m.y = cursorY = y;
                e.input.push_back(m);
            } else if (verb == "click") {
                std::string b = Lower(NextWord(&args));
                if (!Trim(args).empty()) return fail("click takes one button");
                InputEvent down;
                if (b == "left")
                    down.button = MouseButton::Left;
                else if (b == "right")
                    down.button = MouseButton::Right;
                else if (b == "middle")
                    down.button = MouseButton::Middle;
                else
                    return fail("click needs left, right or middle");
                down.type = InputEvent::Type::ButtonDown;
                down.x = cursorX;
                down.y = cursorY;
                InputEvent up = down;
                up.type = InputEvent::Type::ButtonUp;
                e.input.push_back(down);
                e.input.push_back(up);
            } else if (verb == "key") {
                std::string_view name = NextWord(&args);
                if (name.empty() || !Trim(args).empty()) return fail("key needs one key name");
                std::string why;
                if (!ParseKey(name, &e, &why)) return fail(why);
            } else if (verb == "deactivate" || verb == "activate") {
                if (!Trim(args).empty()) return fail(verb + " takes nothing more");
                InputEvent f;
                f.type = verb == "deactivate" ? InputEvent::Type::FocusLost : InputEvent::Type::FocusGained;
                e.input.push_back(f);
            } else if (verb.empty()) {
                return fail("an event must follow the time");
            } else {
                return fail("unknown event '" + verb +
                            "' (events: move, click, key, text, deactivate, activate, snapshot)");
            }
        }
        events->push_back(std::move(e));
    }
    return true;
}

}  // namespace lv::host
