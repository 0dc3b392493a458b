// Typed handle tables over one 16-bit handle space.
//
// Every object handed out through the flat API lives in a table of its kind,
// and the API passes only its handle: a 16-bit value drawn from one space that
// all kinds share, so that any handle fits in a word of a message. The space
// records which kind owns each value; a value of another kind or of a freed
// object finds nothing. A freed value is not handed out again until the counter
// has gone once round the whole space, so a stale handle is refused instead of
// reaching a newer object.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "winapi.h"

namespace lv::platform {

enum class HandleKind : uint8_t {
    None = 0,
    Window,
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

// The 16-bit values of every handle and the kind and table slot each belongs to.
class HandleSpace {
public:
    // A fresh value for a slot of a table of this kind; 0 when the space is full.
    uint16_t Allocate(HandleKind kind, uint32_t slot);
    // Gives a value back; it is handed out again only after the counter wraps.
    void Release(uint16_t value);
    // The slot behind a value of this kind; false for any other value.
    bool Lookup(uint32_t value, HandleKind kind, uint32_t* slot) const {
        if (value == 0 || value > 0xFFFF || kind == HandleKind::None || entries_[value].kind != kind) return false;
        *slot = entries_[value].slot;
        return true;
    }
    // The kind that owns a value (None when free).
    HandleKind KindOf(uint32_t value) const { return value <= 0xFFFF ? entries_[value].kind : HandleKind::None; }
    size_t Used() const { return used_; }

private:
    struct Entry {
        HandleKind kind = HandleKind::None;
        uint32_t slot = 0;
    };
    std::array<Entry, 0x10000> entries_{};
    uint32_t next_ = 1;
    size_t used_ = 0;
};

// The space every table draws from (made at first use).
HandleSpace& CreateHandleSpace();
extern HandleSpace* g_handleSpace;
inline HandleSpace& Handles() { return g_handleSpace ? *g_handleSpace : CreateHandleSpace(); }
inline HandleKind KindOfHandle(uintptr_t value) { return Handles().KindOf(uint32_t(value > 0xFFFF ? 0 : value)); }

template <class T>
class HandleTable {
public:
    explicit HandleTable(HandleKind kind) : kind_(kind) {}
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;
    ~HandleTable() { Clear(); }

    // Stores the object and returns its new handle value (0 when the space is full).
    uintptr_t Add(std::unique_ptr<T> object) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<uint32_t>(slots_.size());
            slots_.push_back(Slot{});
        }
        uint16_t value = Handles().Allocate(kind_, index);
        if (value == 0) {
            free_.push_back(index);
            return 0;
        }
        slots_[index] = Slot{std::move(object), value};
        return value;
    }

    // The object behind a handle value, or null when it is not a live handle of this table.
    T* Get(uintptr_t value) const {
        uint32_t index;
        if (value > 0xFFFF || !Handles().Lookup(uint32_t(value), kind_, &index) || index >= slots_.size())
            return nullptr;
        return slots_[index].object.get();
    }

    // Frees the object behind the handle; false when it was not a live handle.
    bool Remove(uintptr_t value) {
        uint32_t index;
        if (value > 0xFFFF || !Handles().Lookup(uint32_t(value), kind_, &index) || index >= slots_.size())
            return false;
        Handles().Release(uint16_t(value));
        std::unique_ptr<T> doomed = std::move(slots_[index].object);
        slots_[index].value = 0;
        free_.push_back(index);
        return true;
    }

    // Frees the handle and hands its object back to the caller (to be reused);
    // null when it was not a live handle.
    std::unique_ptr<T> Take(uintptr_t value) {
        uint32_t index;
        if (value > 0xFFFF || !Handles().Lookup(uint32_t(value), kind_, &index) || index >= slots_.size())
            return nullptr;
        Handles().Release(uint16_t(value));
        std::unique_ptr<T> object = std::move(slots_[index].object);
        slots_[index].value = 0;
        free_.push_back(index);
        return object;
    }

    // Calls fn(handle, object) for every live object.
    template <class Fn>
    void ForEach(Fn fn) const {
        for (const Slot& s : slots_)
            if (s.object) fn(uintptr_t(s.value), *s.object);
    }

    size_t Count() const {
        size_t n = 0;
        for (const Slot& s : slots_) n += s.object ? 1 : 0;
        return n;
    }

    void Clear() {
        for (Slot& s : slots_)
            if (s.object) Handles().Release(s.value);
        slots_.clear();
        free_.clear();
    }

private:
    struct Slot {
        std::unique_ptr<T> object;
        uint16_t value = 0;
    };

    HandleKind kind_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

// Conversions between handle values and the API's handle types.
template <class H>
inline uintptr_t HandleValue(H handle) { return uintptr_t(handle.value); }
template <class H>
inline H MakeHandle(uintptr_t value) { return value <= 0xFFFF ? H(int(value)) : H(); }

}  // namespace lv::platform
