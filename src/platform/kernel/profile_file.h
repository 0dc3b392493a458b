// Reading and replacing a profile file on the host.
#pragma once

#include <sys/types.h>

#include <string>

namespace lv::platform {

// Larger profile files are not read, and never rewritten.
inline constexpr size_t kMaxProfileBytes = 16u << 20;

// The host path of a profile file: a name without a directory lives in the
// Windows directory, any other name is a DOS path. False when there is no such
// place (no Windows directory, an unmapped drive, an empty name).
bool ProfilePath(const char* name, std::string* hostPath);

struct ProfileText {
    enum class State { Missing, Read, Unusable };
    State state = State::Missing;
    std::string text;
    mode_t mode = 0600;   // permission bits of the file read
    uid_t uid = 0;
    gid_t gid = 0;
};

// Reads a profile file whole. Missing: no file there. Unusable: not a regular
// file, larger than the cap, or unreadable.
ProfileText ReadProfileText(const std::string& hostPath);

// Replaces the file with new text in one rename: the text goes to a new file
// in the same directory, which is flushed to disk and then renamed over the
// old one. The new file gets the old file's permission bits and owner, or mode
// 0600 when there was no file; a missing Windows directory is created (0700).
// On failure the old file is untouched and nothing is left behind.
bool ReplaceProfileText(const std::string& hostPath, const ProfileText& old, const std::string& text);

}  // namespace lv::platform
