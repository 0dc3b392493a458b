// The system icons that LoadIcon gives, behind their own handle table. Part of
// the platform's state.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kernel/handles.h"
#include "icon_art.h"
#include "winapi.h"

namespace lv::platform {

// An icon as one 1-bit mask per colour it uses; pixels in no mask are transparent.
struct IconObject {
    struct Layer {
        COLORREF color;
        std::array<uint8_t, kIconSize * kIconSize> mask{};
    };
    std::vector<Layer> layers;
};

struct SystemIcons {
    HandleTable<IconObject> table{HandleKind::Icon};
    std::array<uintptr_t, 5> handles{};  // hand, question, exclamation, asterisk, application
};

}  // namespace lv::platform
