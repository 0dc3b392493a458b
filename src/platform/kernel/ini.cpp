/*
 * Keeps an INI text whole and edits it in place, so that lines an edit does not touch keep their
 * exact bytes. Parse cuts the text into a table of line offsets, kinds and names when Lines is
 * first called, and the name lists, Set and the deletions work from it; Find scans the text by
 * itself. An edit changes the text and marks the table stale, to be rebuilt at the next Lines
 * call. Views handed out point into the document and last only until the next edit.
 */
#include "kernel/ini.h"

#include <algorithm>

#include "kernel/dospath.h"

namespace lv::platform::ini {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

Document::Document(std::string text) : text_(std::move(text)) {}

const std::vector<Document::Line>& Document::Lines() const {
    if (!parsed_) Parse();
    return lines_;
}

void Document::Parse() const {
    lines_.clear();
    parsed_ = true;
    int section = -1;
    size_t pos = 0;
    while (pos < text_.size()) {
        Line line;
        line.begin = pos;
        size_t nl = text_.find('\n', pos);
        if (nl == std::string::npos) {
            // Equal offsets mark a last line with no line ending; Set relies on this.
            line.contentEnd = line.end = text_.size();
        } else {
            line.end = nl + 1;
            // For "a=1\r\n" at offset 0, nl is 4, so contentEnd is 3 and end is 5.
            line.contentEnd = (nl > pos && text_[nl - 1] == '\r') ? nl - 1 : nl;
        }
        std::string_view content(text_.data() + line.begin, line.contentEnd - line.begin);
        std::string_view t = Trim(content);
        if (t.empty()) {
            line.kind = Kind::Blank;
        } else if (t.front() == ';') {
            line.kind = Kind::Comment;
        } else if (t.front() == '[' && t.find(']') != std::string_view::npos) {
            line.kind = Kind::Section;
            line.name = Trim(t.substr(1, t.find(']') - 1));
            section = int(lines_.size());
        } else if (size_t eq = content.find('='); eq != std::string_view::npos && !Trim(content.substr(0, eq)).empty()) {
            line.kind = Kind::Entry;
            line.name = Trim(content.substr(0, eq));
            // The offset counts from the start of the text: for "k = v" at offset 10, eq is 2 and
            // the value begins at 13.
            line.valueBegin = line.begin + eq + 1;
        } else {
            line.kind = Kind::Other;
        }
        // A header does not belong to itself, so whoever removes a section must match its header
        // by name.
        line.section = line.kind == Kind::Section ? -1 : section;
        lines_.push_back(line);
        pos = line.end;
    }
}

std::string_view Document::LineEnding() const {
    size_t nl = text_.find('\n');
    if (nl != std::string::npos && nl > 0 && text_[nl - 1] == '\r') return "\r\n";
    return "\n";
}

std::string_view Document::ValueOf(const Line& line) const {
    return Trim(std::string_view(text_.data() + line.valueBegin, line.contentEnd - line.valueBegin));
}

// Reads lines_ directly, so the table must be current. Comparing names, not indexes, makes
// repeated headers of one name act as one section.
bool Document::InSection(const Line& line, std::string_view section) const {
    return line.section >= 0 && EqualsIgnoreCase(lines_[size_t(line.section)].name, Trim(section));
}

// Reads the text line by line, as Parse does, without building the line table:
// a lookup in a large file costs one pass and no memory of its own.
std::optional<std::string_view> Document::Find(std::string_view section, std::string_view key) const {
    key = Trim(key);
    section = Trim(section);
    bool inSection = false;  // under a header of that name
    size_t pos = 0;
    while (pos < text_.size()) {
        const size_t nl = text_.find('\n', pos);
        size_t contentEnd, end;
        if (nl == std::string::npos) {
            contentEnd = end = text_.size();
        } else {
            end = nl + 1;
            contentEnd = (nl > pos && text_[nl - 1] == '\r') ? nl - 1 : nl;
        }
        const std::string_view content(text_.data() + pos, contentEnd - pos);
        const std::string_view t = Trim(content);
        if (!t.empty() && t.front() != ';') {
            if (t.front() == '[' && t.find(']') != std::string_view::npos) {
                // Every header sets the flag anew, so a section that is opened again further down
                // is searched too, and the first match in file order wins.
                inSection = EqualsIgnoreCase(Trim(t.substr(1, t.find(']') - 1)), section);
            } else if (inSection) {
                const size_t eq = content.find('=');
                if (eq != std::string_view::npos) {
                    const std::string_view name = Trim(content.substr(0, eq));
                    if (!name.empty() && EqualsIgnoreCase(name, key)) return Trim(content.substr(eq + 1));
                }
            }
        }
        pos = end;
    }
    return std::nullopt;
}

std::vector<std::string_view> Document::SectionNames() const {
    std::vector<std::string_view> names;
    for (const Line& line : Lines()) {
        if (line.kind != Kind::Section) continue;
        bool seen = std::any_of(names.begin(), names.end(),
                                [&](std::string_view n) { return EqualsIgnoreCase(n, line.name); });
        if (!seen) names.push_back(line.name);
    }
    return names;
}

std::vector<std::string_view> Document::KeyNames(std::string_view section) const {
    std::vector<std::string_view> names;
    for (const Line& line : Lines()) {
        if (line.kind != Kind::Entry || !InSection(line, section)) continue;
        bool seen = std::any_of(names.begin(), names.end(),
                                [&](std::string_view n) { return EqualsIgnoreCase(n, line.name); });
        if (!seen) names.push_back(line.name);
    }
    return names;
}

void Document::Replace(size_t begin, size_t end, std::string_view with) {
    text_.replace(begin, end - begin, with);
    parsed_ = false;
}

// Returns true only when the text changed. Only the first matching entry is rewritten, the same
// one Find reads.
bool Document::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string_view trimmedKey = Trim(key);
    for (const Line& line : Lines()) {
        if (line.kind == Kind::Entry && InSection(line, section) && EqualsIgnoreCase(line.name, trimmedKey)) {
            // Keep everything up to and including the '=' and the blanks after
            // it, and the line ending.
            size_t from = line.valueBegin;
            while (from < line.contentEnd && (text_[from] == ' ' || text_[from] == '\t')) ++from;
            // Blanks at the end belong to the old value, so setting "v" over "k=v " is a change.
            std::string_view old(text_.data() + from, line.contentEnd - from);
            if (old == value) return false;
            Replace(from, line.contentEnd, value);
            return true;
        }
    }

    const std::string eol(LineEnding());
    std::string entry = std::string(key) + "=" + std::string(value) + eol;

    // The first section of that name: the new entry goes after its last line that
    // is not blank and not a comment, so that blank lines and comments leading
    // into the next section stay with it.
    for (size_t i = 0; i < lines_.size(); ++i) {
        // The table is still current: the loop above built it and has replaced nothing.
        if (lines_[i].kind != Kind::Section || !EqualsIgnoreCase(lines_[i].name, Trim(section))) continue;
        size_t last = i;
        for (size_t j = i + 1; j < lines_.size() && lines_[j].kind != Kind::Section; ++j)
            if (lines_[j].kind == Kind::Entry || lines_[j].kind == Kind::Other) last = j;
        const Line& after = lines_[last];
        if (after.end == after.contentEnd) entry = eol + entry;  // the file's last line, without an ending
        Replace(after.end, after.end, entry);
        return true;
    }

    std::string added;
    // Without this the header would run on from an unfinished last line: "k=1" would become
    // "k=1[b]".
    if (!text_.empty() && text_.back() != '\n') added += eol;
    added += "[" + std::string(section) + "]" + eol + entry;
    Replace(text_.size(), text_.size(), added);
    return true;
}

template <class Pred>
bool Document::RemoveLines(Pred doomed) {
    // The kept lines go into a new string, since doomed reads names that belong to the current
    // text; text_ is replaced only after the last test.
    std::string out;
    bool changed = false;
    for (const Line& line : Lines()) {
        if (doomed(line)) {
            changed = true;
            continue;
        }
        out.append(text_, line.begin, line.end - line.begin);
    }
    if (!changed) return false;
    text_ = std::move(out);
    parsed_ = false;
    return true;
}

// Removes each duplicate too, in every section of that name, so that no later entry shows up once
// the first is gone.
bool Document::DeleteKey(std::string_view section, std::string_view key) {
    key = Trim(key);
    return RemoveLines([&](const Line& line) {
        return line.kind == Kind::Entry && InSection(line, section) && EqualsIgnoreCase(line.name, key);
    });
}

// Comments and blank lines under the header go as well, up to the next header, even those that
// lead into it.
bool Document::DeleteSection(std::string_view section) {
    return RemoveLines([&](const Line& line) {
        return line.kind == Kind::Section ? EqualsIgnoreCase(line.name, Trim(section)) : InSection(line, section);
    });
}

// Set writes names as given, so these checks must come first: a ']' would end the name early when
// the text is parsed again.
bool Document::ValidSectionName(std::string_view section) {
    return !HasLineBreak(section) && section.find(']') == std::string_view::npos &&
           section.find('\0') == std::string_view::npos;
}

// The parser trims a line before testing its first character, so ';' and '[' are looked for after
// leading blanks; an '=' would cut the key short.
bool Document::ValidKeyName(std::string_view key) {
    std::string_view t = Trim(key);
    return !t.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos && t.front() != ';' &&
           t.front() != '[' && key.find('\0') == std::string_view::npos;
}

// An '=' is allowed, because entries split at their first one: "k=a=b" has the value "a=b".
bool Document::ValidValue(std::string_view value) {
    return !HasLineBreak(value) && value.find('\0') == std::string_view::npos;
}

}  // namespace lv::platform::ini
