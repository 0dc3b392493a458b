/*
 * Turns script text into ScriptEvents, one for each line that is neither blank nor a comment.
 * ParseScript reads the time and the verb, then branches on the verb; key and text lines go
 * through AddKey, which builds the down, character and up sequence. The pointer position is
 * carried from line to line, because a click names only its button and lands where the last move
 * left the pointer. The first bad line ends the parse, and events read before it stay in the
 * caller's vector.
 */
#include "host/offscreen/script.h"

#include <cctype>
#include <charconv>
#include <sstream>
#include <string_view>

#include "host/keys.h"
#include "host/printable.h"

namespace lv::host {

namespace {

// The cast matters: std::tolower is undefined for negative values, which bytes above 0x7F would be
// where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The result is a view into the caller's characters, so it lasts only as long as they do.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Splits off the first blank-separated word.
std::string_view NextWord(std::string_view* rest) {
    // With nothing left the word comes back empty, which is how callers notice a missing argument.
    // From "move 10 20" it takes "move" and leaves " 10 20", the blank still in front; the text
    // event depends on that blank.
    std::string_view s = Trim(*rest);
    size_t end = 0;
    while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end]))) ++end;
    std::string_view word = s.substr(0, end);
    *rest = s.substr(end);
    return word;
}

// Drops a comment: from a '#' that begins a word to the end of the line.
std::string_view StripComment(std::string_view s) {
    // "left #note" becomes "left ", while "a#b" is kept whole because its '#' does not begin a
    // word.
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(s[i - 1])))) return s.substr(0, i);
    return s;
}

template <class T>
bool Number(std::string_view s, T* out) {
    if (s.empty()) return false;
    // from_chars skips no blanks and reports overflow through ec. The end check refuses trailing
    // characters: "12x" fails even though 12 has already been stored in *out.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    return ec == std::errc() && end == s.data() + s.size();
}

// The key that types a character on a US keyboard, and whether Shift is held;
// 0 for characters typed some other way (the character still arrives as text).
void KeyForChar(unsigned char c, uint16_t* key, bool* shift) {
    // A symbol's position is the digit it shares a key with: '@' is at index 2, so it becomes key
    // '2' with Shift.
    static constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
    *shift = false;
    *key = 0;
    // Letter keys are numbered by their capital's ASCII code, so 'a' and 'A' give the same key and
    // differ only in Shift.
    if (c >= 'a' && c <= 'z') {
        *key = uint16_t(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
        *key = c;
        *shift = true;
    } else if (c >= '0' && c <= '9') {
        *key = c;
    } else if (c == ' ') {
        *key = vk::Space;
    } else if (size_t d = kShiftedDigits.find(char(c)); d != std::string_view::npos) {
        *key = uint16_t('0' + d);
        *shift = true;
    }
}

// The character a key types on a US keyboard, as text; 0 if none.
uint8_t TextOfKey(uint16_t key, bool shift) {
    static constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
    if (key >= 'A' && key <= 'Z') return uint8_t(shift ? key : key - 'A' + 'a');
    // The same table read the other way: key '5' with Shift picks index 5, which is '%'.
    if (key >= '0' && key <= '9') return uint8_t(shift ? kShiftedDigits[key - '0'] : key);
    if (key == vk::Space) return ' ';
    return 0;
}

// A key pressed and released as a keyboard delivers it: the key going down with the
// character it types by itself, the character it types as text, the key coming up.
void AddKey(ScriptEvent* e, uint16_t key, uint8_t text, bool shift, bool ctrl, bool alt) {
    InputEvent down;
    down.type = InputEvent::Type::KeyDown;
    down.vk = key;
    down.ch = KeyCharacter(key, shift, ctrl, alt);
    down.shift = shift;
    down.ctrl = ctrl;
    down.alt = alt;
    // Copied before the character is cleared, so the key coming up reports the same key and
    // modifiers as the key going down.
    InputEvent up = down;
    up.type = InputEvent::Type::KeyUp;
    up.ch = 0;
    e->input.push_back(down);
    if (text) {
        InputEvent ch;
        ch.type = InputEvent::Type::Char;
        ch.ch = text;
        e->input.push_back(ch);
    }
    e->input.push_back(up);
}

// "Enter", "Escape", "a", "F1", "Alt+X", "Shift+Tab", "Ctrl+C" ...
bool ParseKey(std::string_view name, ScriptEvent* e, std::string* why) {
    bool alt = false, shift = false, ctrl = false;
    // Takes modifiers off the front in any order until none is left: "Ctrl+Shift+a" sets both
    // flags and leaves "a". The size checks keep a bare "Alt+" from shrinking to an empty name; it
    // goes to the key lookup as it stands.
    for (;;) {
        std::string lower = Lower(name);
        if (lower.rfind("alt+", 0) == 0 && name.size() > 4) {
            alt = true;
            name.remove_prefix(4);
        } else if (lower.rfind("shift+", 0) == 0 && name.size() > 6) {
            shift = true;
            name.remove_prefix(6);
        } else if (lower.rfind("ctrl+", 0) == 0 && name.size() > 5) {
            ctrl = true;
            name.remove_prefix(5);
        } else {
            break;
        }
    }
    const uint16_t key = KeyFromName(name);
    if (!key) {
        *why = "unknown key '" + Printable(name) + "' (keys: " + KeyNamesHelp() + ")";
        return false;
    }
    // A command key (Ctrl or Alt held) types no text.
    AddKey(e, key, (ctrl || alt) ? 0 : TextOfKey(key, shift), shift, ctrl, alt);
    return true;
}

bool ParseButton(std::string_view word, MouseButton* button) {
    const std::string b = Lower(word);
    if (b == "left") *button = MouseButton::Left;
    else if (b == "right") *button = MouseButton::Right;
    else if (b == "middle") *button = MouseButton::Middle;
    else return false;
    return true;
}

}  // namespace

bool ParseScript(const std::string& text, int width, int height, std::vector<ScriptEvent>* events,
                 std::string* error) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Until the first move, clicks land in the middle: 320,240 on a 640x480 screen.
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
        if (!Number(msWord, &e.ms)) return fail("'" + Printable(msWord) + "' is not a time in milliseconds");
        // Equal times are accepted, and such events keep the order of their lines.
        if (!events->empty() && e.ms < events->back().ms)
            return fail("time " + std::to_string(e.ms) + " comes before the time of line " +
                        std::to_string(events->back().line) + "; events must be in order of time");
        std::string verb = Lower(NextWord(&rest));
        if (verb == "text") {
            // The rest of the line is typed as it stands (one blank after the word is the separator).
            std::string_view s = rest;
            // Only one blank is dropped, so "5 text  hi" with two blanks types " hi". Blanks at
            // the line's end are already gone, since the whole line was trimmed.
            if (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
            if (s.empty()) return fail("text needs something to type");
            // The text is UTF-8; characters outside the program's character set are dropped.
            for (char c : Utf8ToWindows1252(s)) {
                uint16_t key;
                bool shift;
                // A '.' has no key in KeyForChar, so its down and up events carry key 0 and the
                // Char event brings the character.
                KeyForChar(static_cast<unsigned char>(c), &key, &shift);
                AddKey(&e, key, static_cast<uint8_t>(c), shift, false, false);
            }
        } else if (verb == "snapshot" || verb == "repaint") {
            // All that remains is the path, so file names may contain blanks.
            std::string_view path = Trim(rest);
            if (path.empty()) return fail(verb + " needs a file name");
            e.snapshot = true;
            e.repainted = verb == "repaint";
            e.path = std::string(path);
        } else {
            // Comments are cut only for these verbs; in text, snapshot and repaint lines a '#'
            // belongs to the text or the file name.
            std::string_view args = StripComment(rest);
            if (verb == "move") {
                int x = 0, y = 0;
                std::string_view xs = NextWord(&args), ys = NextWord(&args);
                if (!Number(xs, &x) || !Number(ys, &y) || !Trim(args).empty())
                    return fail("move needs two whole numbers, X and Y");
                // Coordinates count from 0, so on a screen 640 wide X may be 0 to 639.
                if (x < 0 || y < 0 || x >= width || y >= height)
                    return fail("move " + std::to_string(x) + " " + std::to_string(y) + " lies outside the " +
                                std::to_string(width) + "x" + std::to_string(height) + " screen");
                InputEvent m;
                m.type = InputEvent::Type::MouseMove;
                // Remembered for the clicks on later lines, which have no coordinates of their
                // own.
                m.x = cursorX = x;
                m.y = cursorY = y;
                e.input.push_back(m);
            } else if (verb == "click" || verb == "dblclick") {
                InputEvent down;
                if (!ParseButton(NextWord(&args), &down.button) || !Trim(args).empty())
                    return fail(verb + " needs one button: left, right or middle");
                down.type = InputEvent::Type::ButtonDown;
                down.x = cursorX;
                down.y = cursorY;
                InputEvent up = down;
                up.type = InputEvent::Type::ButtonUp;
                e.input.push_back(down);
                e.input.push_back(up);
                if (verb == "dblclick") {
                    // A double click is down, up, down, up, and only the second down carries the
                    // count of 2.
                    down.clicks = 2;
                    e.input.push_back(down);
                    e.input.push_back(up);
                }
            } else if (verb == "key") {
                std::string_view name = NextWord(&args);
                if (name.empty() || !Trim(args).empty()) return fail("key needs one key name");
                std::string why;
                if (!ParseKey(name, &e, &why)) return fail(why);
            } else if (verb == "close") {
                if (!Trim(args).empty()) return fail("close takes nothing more");
                InputEvent c;
                c.type = InputEvent::Type::Close;
                e.input.push_back(c);
            } else if (verb == "deactivate" || verb == "activate") {
                if (!Trim(args).empty()) return fail(verb + " takes nothing more");
                InputEvent f;
                f.type = verb == "deactivate" ? InputEvent::Type::FocusLost : InputEvent::Type::FocusGained;
                e.input.push_back(f);
            } else if (verb.empty()) {
                return fail("an event must follow the time");
            } else {
                return fail("unknown event '" + Printable(verb) +
                            "' (events: move, click, dblclick, key, text, deactivate, activate, close, snapshot, repaint)");
            }
        }
        // Reached only when the line parsed completely, so a failing line adds no partial event.
        events->push_back(std::move(e));
    }
    return true;
}

}  // namespace lv::host
