#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace kv {
class Database;
}

namespace vusk {

// One stock bill of the unaudited list: its id, kind, the kind's name (tblMaxBillNo, empty when the
// kind has no row there), number and date.
struct UncheckedBill {
    qint64 id = 0;
    int kind = 0;
    QString kindName;
    QString billNo;
    QDate date;
};

// The stock bills of the calendar month holding `today` (not the accounting period) that are neither
// audited nor void; opening data (kind 0) is never listed.
QList<UncheckedBill> readUncheckedBills(kv::Database& db, const QDate& today);

}  // namespace vusk
