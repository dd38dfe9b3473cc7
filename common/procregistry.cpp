/*
 * Keeps procedures in one process-wide table keyed by lower-cased name and runs them in a retried
 * transaction, reporting a DbError as ret -1.
 */
#include "common/procregistry.h"

#include <QHash>

namespace kv {

namespace {
QHash<QString, ProcFunction>& registry() {
    // Built on first use, so static initializers elsewhere can already call add().
    static QHash<QString, ProcFunction> r;
    return r;
}
}  // namespace

void ProcRegistry::add(const QString& name, ProcFunction fn) {
    registry().insert(name.toLower(), std::move(fn));
}

bool ProcRegistry::has(const QString& name) { return registry().contains(name.toLower()); }

ProcResult ProcRegistry::call(Database& db, const QString& name, const QVariantMap& in,
                              const std::function<void()>& beforeCommit) {
    ProcResult r;
    // The iterator is dereferenced again on each attempt, so a running procedure must not call
    // add().
    auto it = registry().constFind(name.toLower());
    if (it == registry().constEnd()) {
        r.ret = -1;
        r.message = QStringLiteral("存储过程不存在: %1").arg(name);
        return r;
    }
    try {
        // a deadlock or a serialization failure runs the procedure again whole, as a save does
        r = inRetriedTransaction(db, [&](JoiningTransaction& tx) {
            // Fresh for each attempt, so a rolled-back run leaves no outputs behind.
            ProcResult attempt;
            attempt.ret = (*it)(db, in, attempt.out, attempt.message);
            if (attempt.ret != -1) {  // else the guard rolls back
                if (beforeCommit) beforeCommit();
                tx.commit();
            }
            return attempt;
        });
    } catch (const DbError& e) {
        // After a throw r still holds ret 0, which would read as success.
        r.ret = -1;
        r.out.clear();
        r.message = e.text();
    }
    return r;
}

}  // namespace kv
