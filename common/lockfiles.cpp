#include "common/lockfiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>

namespace kv {

namespace {

// QLockFile creates its file and then, two calls later, takes a lock on it and writes its holder into it: a
// lock file that names no holder and is younger than this may be one still being made.
constexpr qint64 kUnwrittenLockMs = 250;

}  // namespace

// The file is removed only while this process holds the lock that every live holder keeps on its lock file,
// and only when the path still names the file found, so a holder that is alive, or a lock made meanwhile by
// a process that found the same file, stays.
bool removedHolderlessLock(const QLockFile& lock) {
    qint64 pid = 0;
    QString host, app;
    if (lock.getLockInfo(&pid, &host, &app)) return false;
    const QByteArray name = QFile::encodeName(lock.fileName());
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool removed = false;
    struct stat found = {}, named = {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &found) == 0 &&
        ::stat(name.constData(), &named) == 0 && found.st_dev == named.st_dev &&
        found.st_ino == named.st_ino && !lock.getLockInfo(&pid, &host, &app)) {
        const qint64 madeAt = qint64(found.st_mtim.tv_sec) * 1000 + found.st_mtim.tv_nsec / 1000000;
        const qint64 age = QDateTime::currentMSecsSinceEpoch() - madeAt;
        removed = age >= kUnwrittenLockMs && ::unlink(name.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

}  // namespace kv
