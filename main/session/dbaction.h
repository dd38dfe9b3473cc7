#pragma once

#include "common/connection.h"
#include "common/msgbox.h"

namespace vusk {

// Runs `fn` on the shared connection, opened for it and closed after it. A failed open has
// already been shown; a database error is shown with its own text. False in both cases.
template <typename Fn>
bool withDB(Fn fn) {
    if (!kv::openDB(0)) return false;
    kv::DBScope scope;
    try {
        fn(kv::sharedDB());
        return true;
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return false;
    }
}

}  // namespace vusk
