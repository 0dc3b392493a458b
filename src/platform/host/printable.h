// Bytes from files and settings made safe to show in a one-line message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lv::host {

// The bytes as they may be shown on a terminal: valid UTF-8 text stays as it is,
// while NUL, other control characters, DEL and bytes that are not valid UTF-8 are
// written as \xHH, and a backslash as \\.
std::string Printable(std::string_view bytes);

}  // namespace lv::host
