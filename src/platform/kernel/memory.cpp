// GlobalAlloc and friends, LocalAlloc and friends.
#include "kernel/memory.h"

#include <cstdlib>
#include <map>
#include <memory>

#include "handles.h"
#include "winapi.h"

namespace lv::platform {
namespace {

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
    explicit Heap(HandleKind kind) : table_(kind) {}

    uintptr_t Alloc(size_t size) {
        if (size == 0 || size > kMaxMemoryBlock) return 0;
        auto block = std::make_unique<MemoryBlock>();
        block->bytes.reset(static_cast<uint8_t*>(std::calloc(size, 1)));
        if (!block->bytes) return 0;
        block->size = size;
        uint8_t* start = block->bytes.get();
        uintptr_t h = table_.Add(std::move(block));
        if (h) Blocks()[reinterpret_cast<uintptr_t>(start)] = size;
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
        Blocks().erase(reinterpret_cast<uintptr_t>(b->bytes.get()));
        return table_.Remove(h);
    }

    size_t Size(uintptr_t h) const {
        const MemoryBlock* b = table_.Get(h);
        return b ? b->size : 0;
    }

    void Clear() {
        table_.ForEach([](uintptr_t, const MemoryBlock& b) { Blocks().erase(reinterpret_cast<uintptr_t>(b.bytes.get())); });
        table_.Clear();
    }

    // Every live block of both heaps by start address, for FindMemoryBlock.
    static std::map<uintptr_t, size_t>& Blocks() {
        static std::map<uintptr_t, size_t> blocks;
        return blocks;
    }

private:
    HandleTable<MemoryBlock> table_;
};

Heap& GlobalHeap() {
    static Heap heap(HandleKind::Global);
    return heap;
}

Heap& LocalHeap() {
    static Heap heap(HandleKind::Local);
    return heap;
}

}  // namespace

bool FindMemoryBlock(const void* p, const uint8_t** blockStart, size_t* blockSize) {
    const auto& blocks = Heap::Blocks();
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    auto it = blocks.upper_bound(a);
    if (it == blocks.begin()) return false;
    --it;
    if (a - it->first >= it->second) return false;
    if (blockStart) *blockStart = reinterpret_cast<const uint8_t*>(it->first);
    if (blockSize) *blockSize = it->second;
    return true;
}

void FreeAllMemory() {
    GlobalHeap().Clear();
    LocalHeap().Clear();
}

}  // namespace lv::platform

using namespace lv::platform;

HGLOBAL GlobalAlloc(UINT, DWORD bytes) { return MakeHandle<HGLOBAL>(GlobalHeap().Alloc(bytes)); }
LPVOID GlobalLock(HGLOBAL mem) { return GlobalHeap().Lock(HandleValue(mem)); }
BOOL GlobalUnlock(HGLOBAL mem) { return GlobalHeap().Unlock(HandleValue(mem)) ? TRUE : FALSE; }
HGLOBAL GlobalFree(HGLOBAL mem) { return GlobalHeap().Free(HandleValue(mem)) ? nullptr : mem; }
DWORD GlobalSize(HGLOBAL mem) { return DWORD(GlobalHeap().Size(HandleValue(mem))); }

HLOCAL LocalAlloc(UINT, UINT bytes) { return MakeHandle<HLOCAL>(LocalHeap().Alloc(bytes)); }
LPVOID LocalLock(HLOCAL mem) { return LocalHeap().Lock(HandleValue(mem)); }
BOOL LocalUnlock(HLOCAL mem) { return LocalHeap().Unlock(HandleValue(mem)) ? TRUE : FALSE; }
HLOCAL LocalFree(HLOCAL mem) { return LocalHeap().Free(HandleValue(mem)) ? nullptr : mem; }
