// The global and local heaps: blocks behind typed handles, and every live
// block by start address. Part of the platform's state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

#include "handles.h"
#include "kernel/memory.h"

namespace lv::platform {

struct FreeBytes {
    void operator()(uint8_t* p) const { std::free(p); }
};

struct MemoryBlock {
    std::unique_ptr<uint8_t, FreeBytes> bytes;
    size_t size = 0;
    unsigned lockCount = 0;
};

class Heap {
public:
    Heap(HandleKind kind, std::map<uintptr_t, size_t>& blocks) : table_(kind), blocks_(blocks) {}

    uintptr_t Alloc(size_t size) {
        if (size == 0 || size > kMaxMemoryBlock) return 0;
        auto block = std::make_unique<MemoryBlock>();
        block->bytes.reset(static_cast<uint8_t*>(std::calloc(size, 1)));
        if (!block->bytes) return 0;
        block->size = size;
        uint8_t* start = block->bytes.get();
        uintptr_t h = table_.Add(std::move(block));
        if (h) blocks_[reinterpret_cast<uintptr_t>(start)] = size;
        return h;
    }

    void* Lock(uintptr_t h) {
        MemoryBlock* b = table_.Get(h);
        if (!b) return nullptr;
        if (b->lockCount < 0xFF) ++b->lockCount;
        return b->bytes.get();
    }

    // True while the block stays locked.
    bool Unlock(uintptr_t h) {
        MemoryBlock* b = table_.Get(h);
        if (!b) return false;
        if (b->lockCount > 0) --b->lockCount;
        return b->lockCount > 0;
    }

    bool Free(uintptr_t h) {
        MemoryBlock* b = table_.Get(h);
        if (!b) return false;
        blocks_.erase(reinterpret_cast<uintptr_t>(b->bytes.get()));
        return table_.Remove(h);
    }

    size_t Size(uintptr_t h) const {
        const MemoryBlock* b = table_.Get(h);
        return b ? b->size : 0;
    }

    void Clear() {
        table_.ForEach([this](uintptr_t, const MemoryBlock& b) { blocks_.erase(reinterpret_cast<uintptr_t>(b.bytes.get())); });
        table_.Clear();
    }

private:
    HandleTable<MemoryBlock> table_;
    std::map<uintptr_t, size_t>& blocks_;  // shared by both heaps
};

// Both heaps and the start addresses of their blocks.
struct MemoryHeaps {
    std::map<uintptr_t, size_t> blocks;   // every live block of both heaps, for FindMemoryBlock
    Heap global{HandleKind::Global, blocks};
    Heap local{HandleKind::Local, blocks};
};

}  // namespace lv::platform
