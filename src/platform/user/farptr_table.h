// The far-pointer token table: slots taken round-robin, each token naming a
// slot and the generation of its use. Part of the platform's state.
#pragma once

#include <cstdint>
#include <vector>

#include "winapi.h"

namespace lv::platform {

struct FarPointerSlot {
    const void* pointer = nullptr;
    uint32_t token = 0;
    bool held = false;  // a running send carries it
};

struct FarPointerTable {
    static constexpr uint32_t kSlots = 1024;

    std::vector<FarPointerSlot> slots = std::vector<FarPointerSlot>(kSlots);
    uint32_t next = 0;
    uint32_t generation = 1;

    FarPointerSlot* Find(LONG token) {
        uint32_t t = static_cast<uint32_t>(token);
        if (!(t & 0x80000000u)) return nullptr;
        FarPointerSlot& s = slots[(t & 0xFFFF) % kSlots];
        return (s.token == t && s.pointer) ? &s : nullptr;
    }
};

}  // namespace lv::platform
