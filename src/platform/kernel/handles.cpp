// The one 16-bit handle space shared by every kind of handle.
#include "handles.h"

namespace lv::platform {

uint16_t HandleSpace::Allocate(HandleKind kind, uint32_t slot) {
    if (kind == HandleKind::None || used_ >= entries_.size() - 1) return 0;
    // The next free value after the last one given, so that a freed value
    // comes back only when the counter has gone round.
    for (;;) {
        uint32_t value = next_;
        next_ = next_ == 0xFFFF ? 1 : next_ + 1;
        if (entries_[value].kind == HandleKind::None) {
            entries_[value] = Entry{kind, slot};
            ++used_;
            return static_cast<uint16_t>(value);
        }
    }
}

void HandleSpace::Release(uint16_t value) {
    if (value == 0 || entries_[value].kind == HandleKind::None) return;
    entries_[value] = Entry{};
    --used_;
}

HandleSpace* g_handleSpace = nullptr;

HandleSpace& CreateHandleSpace() {
    // Never destroyed: tables that outlive others at exit still give their values back.
    static HandleSpace* space = new HandleSpace;
    g_handleSpace = space;
    return *space;
}

}  // namespace lv::platform
