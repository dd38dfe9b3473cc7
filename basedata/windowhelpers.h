#pragma once

#include <QPushButton>
#include <QString>

#include "basedatastore.h"
#include "dbsource.h"
#include "msgbox.h"

namespace kv::basedata {

// A button that Enter in a text field does not press.
inline QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Runs one operation on a leased connection; a refusal or database error is shown.
template <typename F>
bool guarded(const DbSource& source, F&& f) {
    try {
        DbSource::Lease lease = source.lease();
        BaseDataStore store(lease.db());
        f(store);
        return true;
    } catch (const BaseDataError& e) {
        msgBox(e.text(), QMessageBox::Warning);
    } catch (const DbError& e) {
        msgBox(e.text(), QMessageBox::Critical);
    }
    return false;
}

}  // namespace kv::basedata
