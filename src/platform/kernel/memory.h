// Global and local memory blocks behind typed handles.
//
// GlobalAlloc and LocalAlloc hand out handles (never pointers, fixed blocks
// included); GlobalLock and LocalLock give the block's bytes. A block never
// moves while it lives, locked or not, and its bytes are zero when it is made.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lv::platform {

// Requests above this size fail.
inline constexpr size_t kMaxMemoryBlock = size_t(256) << 20;

// The block that holds p (at any offset, locked or not): its first byte and its
// size. False when p lies in no live global or local block.
bool FindMemoryBlock(const void* p, const uint8_t** blockStart, size_t* blockSize);

// Frees every block (at shutdown).
void FreeAllMemory();

}  // namespace lv::platform
