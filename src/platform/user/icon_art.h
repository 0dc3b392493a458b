// The drawings of the system icons, as rows of characters (see icon_art.cpp).
#pragma once

namespace lv::platform {

constexpr int kIconSize = 32;

extern const char* const kStopIcon[kIconSize];
extern const char* const kExclamationIcon[kIconSize];
extern const char* const kInformationIcon[kIconSize];
extern const char* const kQuestionIcon[kIconSize];
extern const char* const kApplicationIcon[kIconSize];

}  // namespace lv::platform
