/*
 * Runs a report library's entry methods from a table of rows: a name finds the row, the access
 * code and the user's right are checked, and the row's factory then builds a window that is shown
 * in the row's own way. A table derived from another library's is adjusted by method name. The
 * entry object holds its table by reference, so the table must outlive it.
 */
#include "reports/frame/reportentry.h"

#include <algorithm>
#include <stdexcept>

#include "reports/frame/findwindow.h"

namespace reportframe {

namespace {

bool named(const EntryMethod& m, QLatin1String name) { return name == QLatin1String(m.name); }

}  // namespace

// The first match wins and letter case counts. The pointer goes into the row storage, so it must
// not be kept across insertBefore or remove.
const EntryMethod* EntryTable::find(const QString& name) const {
    for (const EntryMethod& m : rows_)
        if (name == QLatin1String(m.name)) return &m;
    return nullptr;
}

QStringList EntryTable::methods() const {
    QStringList names;
    for (const EntryMethod& m : rows_)
        if (!m.extra) names << QLatin1String(m.name);
    return names;
}

QStringList EntryTable::methodsWithWindows() const {
    QStringList names;
    for (const EntryMethod& m : rows_)
        if (m.make) names << QLatin1String(m.name);
    return names;
}

EntryMethod& EntryTable::row(const char* name) {
    const auto it = std::find_if(rows_.begin(), rows_.end(),
                                 [name](const EntryMethod& m) { return named(m, QLatin1String(name)); });
    if (it == rows_.end()) throw std::logic_error(std::string("no entry method ") + name);
    return *it;
}

void EntryTable::remove(const char* name) {
    std::erase_if(rows_, [name](const EntryMethod& m) { return named(m, QLatin1String(name)); });
}

// With the named row at index 2, the new row lands at 2 and the named one moves to 3. An unknown
// name throws in row before anything is inserted.
void EntryTable::insertBefore(const char* name, EntryMethod m) {
    rows_.insert(rows_.begin() + (&row(name) - rows_.data()), std::move(m));
}

ReportEntry::ReportEntry(const EntryTable& table, kv::Database* db) : table_(table) {
    env_.values = LibraryValues::read();
    env_.db = db;
}

bool ReportEntry::call(const QString& method, const QString& accessCode, const QVariantMap& args) {
    const EntryMethod* m = table_.find(method);
    if (!m) return false;
    if (m->code && !codeMatches(accessCode, m->code)) return false;
    if (m->keepsPath) animationPath_ = args.value(QStringLiteral("aviPath")).toString();
    // With the right tested first, a refusal is reported even when the method has no factory.
    if (!hasRight(env_, m->right) || !m->make) return false;
    // A copy, so that the common section set for this window does not carry over to later calls.
    ReportEnv env = env_;
    if (m->commonLockSection) env.values.lockSection = LibraryValues().lockSection;
    QDialog* w = m->make(env, parent);
    if (!w) return false;
    switch (m->shown) {
        case Shown::Modal:
            ReportFindWindow::showModal(qobject_cast<ReportFindWindow*>(w));
            break;
        case Shown::OwnLoop:
            w->exec();
            break;
        case Shown::ResultFirst:
            qobject_cast<ReportFindWindow*>(w)->resultWindow()->exec();
            break;
        case Shown::AsBuilt:
            break;
    }
    return false;
}

bool ReportEntry::openModal(const char* right, const std::function<ReportFindWindow*()>& make) {
    if (!hasRight(env_, right)) return false;
    if (ReportFindWindow* w = make()) ReportFindWindow::showModal(w);
    return false;
}

}  // namespace reportframe
