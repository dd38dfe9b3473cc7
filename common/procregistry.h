#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

#include "common/database.h"

namespace kv {

// The account set's stored procedures (sp_QT_*), as C++ functions called by name.
struct ProcResult {
    int ret = 0;      // -1: refused or failed; the transaction was rolled back
    QVariantMap out;  // output parameters
    QString message;  // text for the caller to show on refusal
};

// A procedure returns -1 with a message to refuse; it may throw DbError on a database failure.
using ProcFunction =
    std::function<int(Database& db, const QVariantMap& in, QVariantMap& out, QString& message)>;

class ProcRegistry {
public:
    static void add(const QString& name, ProcFunction fn);
    static bool has(const QString& name);
    // Runs the procedure in one transaction of its own: committed when it returns anything but -1,
    // rolled back otherwise (and on a database error, whose text becomes the message). A deadlock or
    // a serialization failure runs it again, a few times, then refuses with busyText().
    // `beforeCommit`, when given, runs just before the commit; a DbError it throws (a stop the user
    // asked for) rolls the procedure back as a failure does.
    static ProcResult call(Database& db, const QString& name, const QVariantMap& in = {},
                           const std::function<void()>& beforeCommit = {});
};

}  // namespace kv
