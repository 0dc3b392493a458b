// GlobalAlloc and friends, LocalAlloc and friends.
#include "kernel/memory.h"

#include <cstdlib>
#include <map>
#include <memory>

#include "handles.h"
#include "internal.h"
#include "kernel/memory_heaps.h"
#include "winapi.h"

namespace lv::platform {
namespace {

// The heaps live in the platform's state; they are made here when memory is
// asked for before start-up (the kernel services need no screen).
MemoryHeaps& Heaps() {
    PlatformState& p = P();
    if (!p.memory) p.memory = std::make_unique<MemoryHeaps>();
    return *p.memory;
}

Heap& GlobalHeap() { return Heaps().global; }
Heap& LocalHeap() { return Heaps().local; }

}  // namespace

// Blocks do not overlap, so the last one starting at or below p is the sole candidate. upper_bound
// finds the first start past p, and one step back gives that candidate. With a block at 0x1000 of
// size 0x20, 0x101F is inside (offset 0x1F) and 0x1020 is not.
bool FindMemoryBlock(const void* p, const uint8_t** blockStart, size_t* blockSize) {
    const auto& blocks = Heaps().blocks;
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    auto it = blocks.upper_bound(a);
    // Covers an empty map too, where stepping back from begin would be undefined.
    if (it == blocks.begin()) return false;
    --it;
    if (a - it->first >= it->second) return false;
    if (blockStart) *blockStart = reinterpret_cast<const uint8_t*>(it->first);
    if (blockSize) *blockSize = it->second;
    return true;
}

void FreeAllMemory() {
    // Looks at the state directly, since Heaps() would make the heaps just to clear them.
    if (!g_platformState || !g_platformState->memory) return;
    GlobalHeap().Clear();
    LocalHeap().Clear();
}

}  // namespace lv::platform

using namespace lv::platform;

HGLOBAL GlobalAlloc(UINT, DWORD bytes) { return MakeHandle<HGLOBAL>(GlobalHeap().Alloc(bytes)); }
LPVOID GlobalLock(HGLOBAL mem) { return GlobalHeap().Lock(HandleValue(mem)); }
// TRUE means the block is still locked, so the unlock that drops the count to zero returns FALSE,
// as does an unknown handle.
BOOL GlobalUnlock(HGLOBAL mem) { return GlobalHeap().Unlock(HandleValue(mem)) ? TRUE : FALSE; }
// Null reports success; a failed free hands the handle back.
HGLOBAL GlobalFree(HGLOBAL mem) { return GlobalHeap().Free(HandleValue(mem)) ? nullptr : mem; }
DWORD GlobalSize(HGLOBAL mem) { return DWORD(GlobalHeap().Size(HandleValue(mem))); }

HLOCAL LocalAlloc(UINT, UINT bytes) { return MakeHandle<HLOCAL>(LocalHeap().Alloc(bytes)); }
LPVOID LocalLock(HLOCAL mem) { return LocalHeap().Lock(HandleValue(mem)); }
BOOL LocalUnlock(HLOCAL mem) { return LocalHeap().Unlock(HandleValue(mem)) ? TRUE : FALSE; }
HLOCAL LocalFree(HLOCAL mem) { return LocalHeap().Free(HandleValue(mem)) ? nullptr : mem; }
