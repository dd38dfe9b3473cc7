#include "main/session/singleinstance.h"

namespace vusk {

SingleInstance::SingleInstance(const QString& lockPath) : lock_(std::make_unique<QLockFile>(lockPath)) {
    lock_->setStaleLockTime(0);  // a lock left by a crashed process is reclaimed by its dead pid
    acquired_ = lock_->tryLock(0);
}

}  // namespace vusk
