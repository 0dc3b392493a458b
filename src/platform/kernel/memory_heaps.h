// The global and local heaps: blocks behind typed handles, and every live
// block by start address. Part of the platform's state.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

#include "handles.h"
#include "kernel/memory.h"

namespace lv::platform {

// Blocks of this size and more come straight from the kernel as a mapping of
// their own: their pages are zero without a pass over them, are made in huge
// pages where the system allows (a few page faults instead of one every 4
// KiB: a 16 MiB bitmap file read into a block), and go back to the system
// as soon as the block is freed.
inline constexpr size_t kMappedBlock = size_t(2) << 20;
inline constexpr size_t kHugePage = size_t(2) << 20;

// Frees a block's bytes: mapped (length not 0) or from the C heap.
struct FreeBytes {
    size_t mappedLength = 0;
    void operator()(uint8_t* p) const {
        if (mappedLength)
            munmap(p, mappedLength);
        else
            std::free(p);
    }
};

// size zero bytes, at a huge-page boundary; null when the system has no room.
inline uint8_t* MapZeroBytes(size_t size, size_t* length) {
    const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* p = mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    // Trim the mapping to a whole number of huge pages on a huge-page boundary.
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) munmap(p, aligned - start);
    const uintptr_t end = start + rounded + kHugePage;
    if (end > aligned + rounded) munmap(reinterpret_cast<void*>(aligned + rounded), end - (aligned + rounded));
    madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
    *length = rounded;
    return reinterpret_cast<uint8_t*>(aligned);
}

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
        if (size >= kMappedBlock) {
            size_t length = 0;
            uint8_t* bytes = MapZeroBytes(size, &length);
            if (!bytes) return 0;
            block->bytes = std::unique_ptr<uint8_t, FreeBytes>(bytes, FreeBytes{length});
        } else {
            block->bytes.reset(static_cast<uint8_t*>(std::calloc(size, 1)));
        }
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
