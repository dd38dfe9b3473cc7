#include "main/session/singleinstance.h"

#include "common/lockfiles.h"

namespace vusk {

SingleInstance::SingleInstance(const QString& lockPath) : lock_(std::make_unique<QLockFile>(lockPath)) {
    lock_->setStaleLockTime(0);  // a lock left by a crashed process is reclaimed by its dead pid
    acquired_ = lock_->tryLock(0);
    // a file left empty by a kill names no pid to find dead, and would refuse every start
    if (!acquired_ && lock_->error() == QLockFile::LockFailedError && kv::removedHolderlessLock(*lock_))
        acquired_ = lock_->tryLock(0);
}

}  // namespace vusk
