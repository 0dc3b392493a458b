// The module's resources as parsed, with one handle per entry. Part of the
// platform's state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "handles.h"
#include "kernel/resource.h"

namespace lv::platform {

struct ModuleResources {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    bool parsed = false;
    std::vector<ResourceEntry> entries;
    // One handle per entry, made once, so that a handle stays the same for
    // the life of the program; the value stored is the entry's index.
    HandleTable<size_t> handles{HandleKind::Resource};
    std::vector<uintptr_t> handleOf;
};

}  // namespace lv::platform
