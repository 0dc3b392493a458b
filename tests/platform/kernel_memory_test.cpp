// Global and local memory blocks: sizes, zeroed bytes, lock counts, block
// lookup by pointer and refusal of stale handles.
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/memory.h"
#include "winapi.h"

namespace {

TEST(MemoryTest, GlobalBlocksBeyond64KAreZeroedAndStayPut) {
    HGLOBAL h = GlobalAlloc(GHND, 200000);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 200000u);
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (size_t i : {size_t(0), size_t(65535), size_t(65536), size_t(199999)}) EXPECT_EQ(p[i], 0) << i;
    std::memset(p, 0xAB, 200000);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalLock(h), p);  // the same bytes on every lock
    EXPECT_EQ(p[150000], 0xAB);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

// Blocks from 2 MiB up are mappings of their own: zero, whole, found by any
// pointer into them, and as many as are asked for, freed and made again.
TEST(MemoryTest, LargeBlocksAreZeroWholeAndFoundByPointer) {
    for (DWORD size : {DWORD(2u << 20) - 1, DWORD(2u << 20), DWORD(16u << 20) + 4097}) {
        for (int round = 0; round < 2; ++round) {
            HGLOBAL h = GlobalAlloc(GHND, size);
            ASSERT_NE(h, nullptr) << size;
            EXPECT_EQ(GlobalSize(h), size);
            auto* p = static_cast<uint8_t*>(GlobalLock(h));
            ASSERT_NE(p, nullptr);
            for (size_t i : {size_t(0), size_t(4096), size_t(size / 2), size_t(size - 1)}) EXPECT_EQ(p[i], 0) << i;
            std::memset(p, 0x5A, size);
            const uint8_t* start = nullptr;
            size_t found = 0;
            ASSERT_TRUE(lv::platform::FindMemoryBlock(p + size - 1, &start, &found));
            EXPECT_EQ(start, p);
            EXPECT_EQ(found, size);
            EXPECT_FALSE(lv::platform::FindMemoryBlock(p + size, nullptr, nullptr));
            GlobalUnlock(h);
            EXPECT_EQ(GlobalFree(h), nullptr);
        }
    }
}

TEST(MemoryTest, LockCountsNest) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_NE(h, nullptr);
    GlobalLock(h);
    GlobalLock(h);
    EXPECT_TRUE(GlobalUnlock(h));   // still locked once
    EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
    EXPECT_FALSE(GlobalUnlock(h));  // harmless when not locked
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(MemoryTest, ImpossibleSizesFail) {
    EXPECT_EQ(GlobalAlloc(GHND, 0), nullptr);
    EXPECT_EQ(GlobalAlloc(GHND, (256u << 20) + 1), nullptr);
    EXPECT_EQ(GlobalAlloc(GHND, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(LocalAlloc(LPTR, 0), nullptr);
}

TEST(MemoryTest, StaleAndForeignHandlesAreRefused) {
    HGLOBAL h = GlobalAlloc(GHND, 64);
    ASSERT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalFree(h), h);            // freeing twice returns the handle
    EXPECT_EQ(GlobalFree(nullptr), nullptr);

    // A new block in the freed slot does not answer to the old handle.
    HGLOBAL again = GlobalAlloc(GHND, 64);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, h);
    EXPECT_EQ(GlobalLock(h), nullptr);

    // Local and global handles do not mix.
    HLOCAL l = LocalAlloc(LPTR, 32);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(GlobalLock(l), nullptr);
    EXPECT_EQ(LocalLock(again), nullptr);
    EXPECT_EQ(GlobalFree(l), l);
    EXPECT_NE(LocalLock(l), nullptr);
    EXPECT_EQ(LocalFree(l), nullptr);
    EXPECT_EQ(LocalFree(l), l);
    EXPECT_EQ(GlobalFree(again), nullptr);
}

TEST(MemoryTest, LocalBlocksAreHandlesNotPointers) {
    HLOCAL l = LocalAlloc(LPTR, 100);
    ASSERT_NE(l, nullptr);
    auto* p = static_cast<uint8_t*>(LocalLock(l));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(reinterpret_cast<uintptr_t>(p), uintptr_t(WORD(l)));
    EXPECT_EQ(p[99], 0);
    EXPECT_FALSE(LocalUnlock(l));
    EXPECT_EQ(LocalFree(l), nullptr);
}

TEST(MemoryTest, FindMemoryBlockBoundsAnyPointerInABlock) {
    HGLOBAL g = GlobalAlloc(GHND, 70000);
    HLOCAL l = LocalAlloc(LPTR, 10);
    auto* gp = static_cast<const uint8_t*>(GlobalLock(g));
    GlobalUnlock(g);  // unlocked blocks are found too
    auto* lp = static_cast<const uint8_t*>(LocalLock(l));

    const uint8_t* start = nullptr;
    size_t size = 0;
    ASSERT_TRUE(lv::platform::FindMemoryBlock(gp + 69999, &start, &size));
    EXPECT_EQ(start, gp);
    EXPECT_EQ(size, 70000u);
    ASSERT_TRUE(lv::platform::FindMemoryBlock(gp, &start, &size));
    EXPECT_EQ(start, gp);
    ASSERT_TRUE(lv::platform::FindMemoryBlock(lp + 5, &start, &size));
    EXPECT_EQ(start, lp);
    EXPECT_EQ(size, 10u);

    int onStack = 0;
    EXPECT_FALSE(lv::platform::FindMemoryBlock(&onStack, &start, &size));
    EXPECT_FALSE(lv::platform::FindMemoryBlock(nullptr, &start, &size));

    GlobalFree(g);
    EXPECT_FALSE(lv::platform::FindMemoryBlock(gp + 100, &start, &size));
    LocalFree(l);
    EXPECT_FALSE(lv::platform::FindMemoryBlock(lp, &start, &size));
}

}  // namespace
