/*
 * Parses help text in one pass over its lines into topics that are then looked up by context
 * number. Each line is trimmed, then tried as a comment, a directive, a blank and last as
 * paragraph text. Text goes to the topic added last, and a flag carries over whether its last
 * paragraph is still open.
 */
#include "user/help_file.h"

#include <charconv>

namespace lv::platform {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

// The pointer leads into the topics vector, so adding a topic can invalidate it.
const HelpTopic* HelpFile::Find(uint32_t context) const {
    for (const HelpTopic& t : topics)
        if (t.context == context) return &t;
    return nullptr;
}

// On failure the file keeps what was read before the bad line; error is written only then.
bool ParseHelpFile(std::string_view text, HelpFile* file, std::string* error) {
    *file = HelpFile{};
    bool paragraphOpen = false;
    int number = 0;
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (!text.empty()) {
        ++number;
        const size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        // Leaves paragraphOpen alone, so a paragraph continues across a comment.
        if (StartsWith(line, ";")) continue;
        if (StartsWith(line, ".title")) {
            file->title = std::string(Trim(line.substr(6)));
            continue;
        }
        if (StartsWith(line, ".topic")) {
            std::string_view rest = Trim(line.substr(6));
            uint32_t context = 0;
            auto [after, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), context);
            // "18" and "18 Setup" pass; "18x" and a number too big for 32 bits are refused.
            if (ec != std::errc() || (after != rest.data() + rest.size() && *after != ' ' && *after != '\t'))
                return fail("a topic needs its context number");
            if (file->Find(context)) return fail("topic " + std::to_string(context) + " is given twice");
            HelpTopic topic;
            topic.context = context;
            topic.title = std::string(Trim(rest.substr(size_t(after - rest.data()))));
            file->topics.push_back(std::move(topic));
            // Without this, the new topic's first text line would call back() on its empty
            // paragraph list.
            paragraphOpen = false;
            continue;
        }
        if (line.empty()) {
            paragraphOpen = false;
            continue;
        }
        if (file->topics.empty()) return fail("text before the first topic");
        auto& paragraphs = file->topics.back().paragraphs;
        if (paragraphOpen) {
            paragraphs.back() += ' ';
            paragraphs.back() += line;
        } else {
            paragraphs.emplace_back(line);
            paragraphOpen = true;
        }
    }
    return true;
}

}  // namespace lv::platform
