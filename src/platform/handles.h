// Typed handle tables: every object handed out through the flat API lives in
// one of these, and the API passes only the encoded handle value.
//
// A handle value packs the table's kind (bits 24-31), a generation counter
// (bits 16-23) and the slot index plus one (bits 0-15). Zero is never a valid
// handle. A value of another kind, of a freed slot, or of a slot reused since
// (the generation no longer matches) finds nothing, so a stale or wrong-typed
// handle is refused instead of dereferenced.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace lv::platform {

enum class HandleKind : uint8_t {
    Window = 1,
    Dc,
    Bitmap,
    Brush,
    Pen,
    Palette,
    Font,
    Cursor,
    Icon,
    Global,
    Local,
    Instance,
    Resource,
};

inline HandleKind KindOfHandle(uintptr_t value) { return static_cast<HandleKind>((value >> 24) & 0xFF); }

template <class T>
class HandleTable {
public:
    explicit HandleTable(HandleKind kind) : kind_(kind) {}

    // Stores the object and returns its new handle value (0 when the table is full).
    uintptr_t Add(std::unique_ptr<T> object) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= 0xFFFF) return 0;
            index = static_cast<uint32_t>(slots_.size());
            slots_.push_back(Slot{});
        }
        Slot& slot = slots_[index];
        slot.object = std::move(object);
        return Encode(index, slot.generation);
    }

    // The object behind a handle value, or null when it is not a live handle of this table.
    T* Get(uintptr_t value) const {
        const Slot* slot = Find(value);
        return slot ? slot->object.get() : nullptr;
    }

    // Frees the object behind the handle; false when it was not a live handle.
    bool Remove(uintptr_t value) {
        Slot* slot = const_cast<Slot*>(Find(value));
        if (!slot) return false;
        std::unique_ptr<T> doomed = std::move(slot->object);
        slot->generation = static_cast<uint8_t>(slot->generation + 1);
        free_.push_back(static_cast<uint32_t>(slot - slots_.data()));
        return true;
    }

    // Calls fn(handle, object) for every live object.
    template <class Fn>
    void ForEach(Fn fn) const {
        for (uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].object) fn(Encode(i, slots_[i].generation), *slots_[i].object);
    }

    size_t Count() const {
        size_t n = 0;
        for (const Slot& s : slots_) n += s.object ? 1 : 0;
        return n;
    }

    void Clear() {
        slots_.clear();
        free_.clear();
    }

private:
    struct Slot {
        std::unique_ptr<T> object;
        uint8_t generation = 1;
    };

    uintptr_t Encode(uint32_t index, uint8_t generation) const {
        return (uintptr_t(kind_) << 24) | (uintptr_t(generation) << 16) | uintptr_t(index + 1);
    }

    const Slot* Find(uintptr_t value) const {
        if (value == 0 || value > 0xFFFFFFFFu || KindOfHandle(value) != kind_) return nullptr;
        uint32_t index = static_cast<uint32_t>(value & 0xFFFF);
        if (index == 0 || index > slots_.size()) return nullptr;
        const Slot& slot = slots_[index - 1];
        if (!slot.object || slot.generation != ((value >> 16) & 0xFF)) return nullptr;
        return &slot;
    }

    HandleKind kind_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

// Conversions between handle values and the API's opaque handle types.
template <class H>
inline uintptr_t HandleValue(H handle) { return reinterpret_cast<uintptr_t>(handle); }
template <class H>
inline H MakeHandle(uintptr_t value) { return reinterpret_cast<H>(value); }

}  // namespace lv::platform
