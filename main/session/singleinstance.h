#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace vusk {

// Holds the program's lock in the data folder for as long as it runs.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockPath);
    // False when another running instance holds the lock.
    bool acquired() const { return acquired_; }

private:
    std::unique_ptr<QLockFile> lock_;
    bool acquired_ = false;
};

}  // namespace vusk
