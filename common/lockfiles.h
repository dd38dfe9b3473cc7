#pragma once

#include <QLockFile>

namespace kv {

// Removes the file of `lock` when it names no holder (empty or unreadable: its maker was killed between
// creating it and writing its holder into it) and no live process holds it, so the next tryLock takes it
// at once, where QLockFile would wait for it to grow stale or, without a stale time, refuse it for ever.
// True when it was removed.
bool removedHolderlessLock(const QLockFile& lock);

}  // namespace kv
