/*
 * A process-wide table of callables under text keys, so one module can run another's function by
 * name; entries must be added before call() or has() can find them.
 */
#include "main/shell/libraryregistry.h"

#include <QHash>
#include <exception>

#include "common/database.h"
#include "common/msgbox.h"

namespace vusk {

namespace {
QHash<QString, EntryPoint>& entries() {
    static QHash<QString, EntryPoint> e;
    return e;
}
// "VuskReport" and "report3" give "VuskReport.report3"; lookups are case-sensitive.
QString keyOf(const QString& library, const QString& method) { return library + u'.' + method; }
}  // namespace

void LibraryRegistry::add(const QString& library, const QString& method, EntryPoint fn) {
    // A second add under the same key replaces the earlier function.
    entries().insert(keyOf(library, method), std::move(fn));
}

void LibraryRegistry::remove(const QString& library, const QString& method) {
    entries().remove(keyOf(library, method));
}

bool LibraryRegistry::has(const QString& library, const QString& method) {
    return entries().contains(keyOf(library, method));
}

bool LibraryRegistry::call(const LibraryCall& c) {
    auto it = entries().constFind(keyOf(c.library, c.method));
    if (it == entries().constEnd()) return false;
    const EntryPoint fn = *it;  // the entry may re-register while it runs
    try {
        fn(c);
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
    } catch (const std::exception& e) {
        kv::msgBox(QString::fromUtf8(e.what()), QMessageBox::Critical);
    }
    // True means an entry was found, even if it threw and only a message was shown.
    return true;
}

void LibraryRegistry::clear() { entries().clear(); }

}  // namespace vusk
