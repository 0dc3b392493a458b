// The far-pointer token table. A token is a 32-bit value naming a slot and the
// generation of its use: bit 31 set, bits 16-30 the generation, bits 0-15 the
// slot. Slots are taken round-robin; one that a running send holds is never
// taken, so its token stays valid to the end of that send.
#include "user/farptr.h"

#include <memory>

#include "internal.h"
#include "user/farptr_table.h"

namespace lv::platform {

namespace {

// The table lives in the platform's state; it is made here at first use when
// the platform has not been started (tests of the message plumbing alone).
FarPointerTable& Table() {
    PlatformState& p = P();
    if (!p.farPointers) p.farPointers = std::make_unique<FarPointerTable>();
    return *p.farPointers;
}

}  // namespace

FarPointerScope::FarPointerScope(LONG token) : token_(token) {
    if (FarPointerSlot* s = Table().Find(token); s && !s->held) {
        s->held = true;
        owner_ = true;
    }
}

FarPointerScope::~FarPointerScope() {
    if (!owner_) return;
    if (FarPointerSlot* s = Table().Find(token_)) *s = FarPointerSlot{};
}

void ForgetFarPointers() {
    FarPointerTable& t = Table();
    for (FarPointerSlot& s : t.slots) s = FarPointerSlot{};
    t.next = 0;
}

}  // namespace lv::platform

using namespace lv::platform;

LONG LvFarPointerToken(const void* pointer) {
    if (!pointer) return 0;
    FarPointerTable& t = Table();
    for (uint32_t tries = 0; tries < FarPointerTable::kSlots; ++tries) {
        uint32_t index = t.next;
        t.next = (t.next + 1) % FarPointerTable::kSlots;
        FarPointerSlot& s = t.slots[index];
        if (s.held) continue;
        t.generation = (t.generation + 1) & 0x7FFF;
        if (t.generation == 0) t.generation = 1;
        s = FarPointerSlot{pointer, 0x80000000u | (t.generation << 16) | index, false};
        return static_cast<LONG>(s.token);
    }
    return 0;  // every slot is held by a running send
}

void* LvFarPointerTarget(LONG token) {
    FarPointerSlot* s = Table().Find(token);
    return s ? const_cast<void*>(s->pointer) : nullptr;
}
