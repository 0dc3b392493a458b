// The text of a profile file, read and edited in place.
//
// A profile file is lines of "[section]" headers, "key=value" entries,
// ";" comments, blank lines and anything else. Lookups match section and key
// names without regard to the case of A-Z and ignore blanks around names and
// values. Edits change only the lines they must: every other byte of the text,
// line endings included, stays as it was.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lv::platform::ini {

class Document {
public:
    explicit Document(std::string text = {});

    const std::string& Text() const { return text_; }

    // The value of the first entry of key in a section of that name, blanks
    // around it removed; nothing when there is none.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    // The names of the sections, and of the keys of a section, in file order,
    // each name once.
    std::vector<std::string_view> SectionNames() const;
    std::vector<std::string_view> KeyNames(std::string_view section) const;

    // Gives key the value: in place when the key exists (its first entry), else
    // as a new line after the last entry of the first section of that name, else
    // in a new section at the end. True when the text changed.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes every entry of key in sections of that name. True when the text changed.
    bool DeleteKey(std::string_view section, std::string_view key);
    // Removes every section of that name with all its lines. True when the text changed.
    bool DeleteSection(std::string_view section);

    // Whether names and a value can be written so that they read back the same.
    static bool ValidSectionName(std::string_view section);
    static bool ValidKeyName(std::string_view key);
    static bool ValidValue(std::string_view value);

private:
    enum class Kind { Blank, Comment, Section, Entry, Other };
    struct Line {
        size_t begin = 0;       // first byte
        size_t contentEnd = 0;  // end of the text, before the line ending
        size_t end = 0;         // after the line ending
        Kind kind = Kind::Other;
        std::string_view name;  // section or key name, trimmed
        size_t valueBegin = 0;  // entries: just after the '='
        int section = -1;       // index of the header line this line falls under
    };

    // The line table, built the first time an edit or a listing needs it;
    // lookups read the text directly and need none.
    const std::vector<Line>& Lines() const;
    void Parse() const;
    std::string_view LineEnding() const;
    std::string_view ValueOf(const Line& line) const;
    bool InSection(const Line& line, std::string_view section) const;
    void Replace(size_t begin, size_t end, std::string_view with);
    // Drops every line for which doomed(line) holds; false when none did.
    template <class Pred>
    bool RemoveLines(Pred doomed);

    std::string text_;
    mutable std::vector<Line> lines_;
    mutable bool parsed_ = false;
};

}  // namespace lv::platform::ini
