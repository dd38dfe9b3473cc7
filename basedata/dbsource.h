#pragma once

#include <QString>
#include <memory>

#include "common/database.h"

namespace kv::basedata {

// Where the windows of this library get a connection for one operation: a connection the
// caller handed over, the program's shared connection (closed again only when opened here),
// or a private one for another connection string. Nothing is held while a window waits.
class DbSource {
public:
    DbSource() = default;
    DbSource(Database* fixed, const QString& uri) : fixed_(fixed), uri_(uri) {}

    class Lease {
    public:
        Lease(Lease&&) = default;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();
        Database& db() { return *db_; }

    private:
        friend class DbSource;
        Lease() = default;
        Database* db_ = nullptr;
        std::unique_ptr<Database> own_;
        bool closeShared_ = false;
    };

    // Throws DbError when the connection cannot be opened.
    Lease lease() const;

private:
    Database* fixed_ = nullptr;
    QString uri_;
};

}  // namespace kv::basedata
