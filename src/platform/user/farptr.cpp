// The far-pointer token table. A token is a 32-bit value naming a slot and the
// generation of its use: bit 31 set, bits 16-30 the generation, bits 0-15 the
// slot. Slots are taken round-robin; one that a running send holds is never
// taken, so its token stays valid to the end of that send.
#include "user/farptr.h"

#include <vector>

namespace lv::platform {

namespace {

constexpr uint32_t kSlots = 1024;

struct Slot {
    const void* pointer = nullptr;
    uint32_t token = 0;
    bool held = false;  // a running send carries it
};

struct FarPointers {
    std::vector<Slot> slots = std::vector<Slot>(kSlots);
    uint32_t next = 0;
    uint32_t generation = 1;

    Slot* Find(LONG token) {
        uint32_t t = static_cast<uint32_t>(token);
        if (!(t & 0x80000000u)) return nullptr;
        Slot& s = slots[(t & 0xFFFF) % kSlots];
        return (s.token == t && s.pointer) ? &s : nullptr;
    }
};

FarPointers& Table() {
    static FarPointers table;
    return table;
}

}  // namespace

FarPointerScope::FarPointerScope(LONG token) : token_(token) {
    if (Slot* s = Table().Find(token); s && !s->held) {
        s->held = true;
        owner_ = true;
    }
}

FarPointerScope::~FarPointerScope() {
    if (!owner_) return;
    if (Slot* s = Table().Find(token_)) *s = Slot{};
}

void ForgetFarPointers() {
    FarPointers& t = Table();
    for (Slot& s : t.slots) s = Slot{};
    t.next = 0;
}

}  // namespace lv::platform

using namespace lv::platform;

LONG LvFarPointerToken(const void* pointer) {
    if (!pointer) return 0;
    FarPointers& t = Table();
    for (uint32_t tries = 0; tries < kSlots; ++tries) {
        uint32_t index = t.next;
        t.next = (t.next + 1) % kSlots;
        Slot& s = t.slots[index];
        if (s.held) continue;
        t.generation = (t.generation + 1) & 0x7FFF;
        if (t.generation == 0) t.generation = 1;
        s = Slot{pointer, 0x80000000u | (t.generation << 16) | index, false};
        return static_cast<LONG>(s.token);
    }
    return 0;  // every slot is held by a running send
}

void* LvFarPointerTarget(LONG token) {
    Slot* s = Table().Find(token);
    return s ? const_cast<void*>(s->pointer) : nullptr;
}
