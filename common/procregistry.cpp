#include "common/procregistry.h"

#include <QHash>

namespace kv {

namespace {
QHash<QString, ProcFunction>& registry() {
    static QHash<QString, ProcFunction> r;
    return r;
}
}  // namespace

void ProcRegistry::add(const QString& name, ProcFunction fn) {
    registry().insert(name.toLower(), std::move(fn));
}

bool ProcRegistry::has(const QString& name) { return registry().contains(name.toLower()); }

ProcResult ProcRegistry::call(Database& db, const QString& name, const QVariantMap& in) {
    ProcResult r;
    auto it = registry().constFind(name.toLower());
    if (it == registry().constEnd()) {
        r.ret = -1;
        r.message = QStringLiteral("存储过程不存在: %1").arg(name);
        return r;
    }
    try {
        Transaction tx(db);
        r.ret = (*it)(db, in, r.out, r.message);
        if (r.ret == -1) return r;  // the guard rolls back
        tx.commit();
    } catch (const DbError& e) {
        r.ret = -1;
        r.out.clear();
        r.message = e.text();
    }
    return r;
}

}  // namespace kv
