#include "common/freedmemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define KV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ASAN 1
#endif
#endif

// Runs in a process of its own: an earlier large free would have raised glibc's sliding mmap threshold
// and kept the block on the heap even without the setting.
TEST(FreedMemory, AFreedLargeBlockStaysOnTheHeap) {
#if defined(KV_ASAN)
    GTEST_SKIP() << "AddressSanitizer replaces malloc: glibc's thresholds and counters do not apply";
#elif !defined(__GLIBC__)
    GTEST_SKIP() << "glibc's allocator only";
#else
    kv::keepFreedMemory();
    constexpr size_t kBlock = 8 * 1024 * 1024;  // far above glibc's default mmap threshold of 128 KiB
    const struct mallinfo2 before = mallinfo2();
    char* volatile block = static_cast<char*>(std::malloc(kBlock));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBlock);
    const struct mallinfo2 held = mallinfo2();
    std::free(block);
    const struct mallinfo2 after = mallinfo2();
    // not a mapping of its own that the free hands back to the kernel ...
    EXPECT_EQ(held.hblkhd, before.hblkhd);
    // ... but heap memory that stays with the process, free for the next run
    EXPECT_GE(after.fordblks, before.fordblks + kBlock);
    EXPECT_GE(after.arena, before.arena + kBlock);
#endif
}
