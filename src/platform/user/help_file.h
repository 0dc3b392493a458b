// The help files that WinHelp shows: plain text carried as resources of the
// program, one topic after another.
//
//   ; a line starting with a semicolon is a comment
//   .title Lumivar Help            the help window's caption
//   .topic 18 Setting up Lumivar   a topic: its context number and its title
//   Text of the topic. Lines that follow each other form one paragraph,
//   which the help window wraps to its width; a blank line ends it.
//
// Text before the first topic belongs to no topic and is an error, as is a
// topic line without a number or a number given twice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lv::platform {

struct HelpTopic {
    uint32_t context = 0;
    std::string title;
    std::vector<std::string> paragraphs;
};

struct HelpFile {
    std::string title;
    std::vector<HelpTopic> topics;

    const HelpTopic* Find(uint32_t context) const;
};

// Reads a help file's text; false with the line and the reason when it is malformed.
bool ParseHelpFile(std::string_view text, HelpFile* file, std::string* error);

}  // namespace lv::platform
