// The profile functions of the flat API: named values in sections of
// profile files such as control.ini.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "internal.h"
#include "kernel/dospath.h"
#include "kernel/ini.h"
#include "kernel/profile_file.h"
#include "winapi.h"

namespace lv::platform {
namespace {

// Copies text as a string, cut to what the buffer holds with its terminator.
int CopyString(std::string_view text, char* buffer, int size) {
    text = text.substr(0, text.find('\0'));
    size_t n = std::min(text.size(), size_t(size) - 1);
    std::memmove(buffer, text.data(), n);
    buffer[n] = '\0';
    return int(n);
}

// Copies names as a list: each name ends with a zero byte and one more zero
// ends the list. A list that does not fit is cut to size - 2 bytes and ended
// with two zero bytes.
int CopyList(const std::vector<std::string_view>& names, char* buffer, int size) {
    std::string list;
    for (std::string_view n : names) {
        list.append(n.substr(0, n.find('\0')));
        list.push_back('\0');
    }
    size_t room = size_t(size);
    if (list.size() + 1 <= room) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return int(list.size());
    }
    if (room < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), room - 2);
    buffer[room - 2] = buffer[room - 1] = '\0';
    return int(room - 2);
}

// The profile's text when it can be read; empty for a missing or unusable file.
ini::Document LoadDocument(const char* file) {
    std::string path;
    if (!ProfilePath(file, &path)) return ini::Document();
    ProfileText t = ReadProfileText(path);
    if (t.state != ProfileText::State::Read) return ini::Document();
    return ini::Document(std::move(t.text));
}

// The number at the start of a value: blanks, an optional '-', decimal digits.
// Digits beyond what 32 bits hold wrap around; no digits give 0.
UINT ParseProfileInt(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && s[i] == '-') {
        negative = true;
        ++i;
    }
    uint32_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) value = value * 10u + uint32_t(s[i] - '0');
    if (negative) value = 0u - value;
    return UINT(value & 0xFFFF);
}

// A value given for this run in place of the file's: the profile named by
// its file name alone, in the Windows directory.
const std::string* Override(const char* file, const char* section, const char* key) {
    if (!file || !section || !key) return nullptr;
    for (const auto& o : P().settings.profileOverrides)
        if (EqualsIgnoreCase(file, o.file) && EqualsIgnoreCase(section, o.section) && EqualsIgnoreCase(key, o.key))
            return &o.value;
    return nullptr;
}

}  // namespace
}  // namespace lv::platform

using namespace lv::platform;

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size, LPCSTR file) {
    if (!buffer || size <= 0) return 0;
    ini::Document doc = LoadDocument(file);
    if (!section) return CopyList(doc.SectionNames(), buffer, size);
    if (!key) return CopyList(doc.KeyNames(section), buffer, size);
    if (const std::string* given = Override(file, section, key)) return CopyString(*given, buffer, size);
    if (auto value = doc.Find(section, key)) return CopyString(*value, buffer, size);
    return CopyString(def ? def : "", buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
    if (!section || !key) return UINT(def);
    if (const std::string* given = Override(file, section, key)) return ParseProfileInt(*given);
    ini::Document doc = LoadDocument(file);
    if (auto value = doc.Find(section, key)) return ParseProfileInt(value->substr(0, value->find('\0')));
    return UINT(def);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (!section || !ini::Document::ValidSectionName(section)) return FALSE;
    if (key && !ini::Document::ValidKeyName(key)) return FALSE;
    if (key && value && !ini::Document::ValidValue(value)) return FALSE;

    std::string path;
    if (!ProfilePath(file, &path)) return FALSE;
    ProfileText old = ReadProfileText(path);
    if (old.state == ProfileText::State::Unusable) return FALSE;

    ini::Document doc(old.text);
    bool changed = !key ? doc.DeleteSection(section) : !value ? doc.DeleteKey(section, key) : doc.Set(section, key, value);
    if (!changed) return TRUE;
    return ReplaceProfileText(path, old, doc.Text()) ? TRUE : FALSE;
}
