#pragma once

namespace kv {

// Keeps memory a run frees in the process for the next run instead of handing it back to the kernel.
// Call once, first thing in main().
void keepFreedMemory();

}  // namespace kv
