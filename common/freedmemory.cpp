#include "common/freedmemory.h"

// <cstdlib> brings in the C library's feature header, which is what defines __GLIBC__.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kv {

void keepFreedMemory() {
#if defined(__GLIBC__)
    // A report or a save frees tens of megabytes of rows and statements at its end. With glibc's default
    // thresholds that memory goes back to the kernel (trimmed from the heap, or unmapped when it was a
    // large block) and the next run faults every page in again, which costs more than the query itself on
    // a quick report. Large blocks stay on the heap and the heap keeps up to this much free at its top.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

}  // namespace kv
