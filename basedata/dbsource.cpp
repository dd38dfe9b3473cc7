/*
 * Resolves a lease in the order fixed, shared, private, so a fixed connection wins over any
 * connection string.
 */
#include "basedata/dbsource.h"

#include "common/connection.h"

namespace kv::basedata {

DbSource::Lease::~Lease() {
    if (closeShared_) closeDB();
}

DbSource::Lease DbSource::lease() const {
    Lease l;
    if (fixed_) {
        l.db_ = fixed_;
        return l;
    }
    if (uri_.isEmpty() || uri_ == connectionString()) {
        // Read before the opening, which would otherwise make it true each time.
        const bool wasOpen = isDBOpen();
        openDBOrThrow();
        l.db_ = &sharedDB();
        l.closeShared_ = !wasOpen;
        return l;
    }
    l.own_ = std::make_unique<Database>(Database::open(uri_));
    l.db_ = l.own_.get();
    return l;
}

}  // namespace kv::basedata
