#pragma once

#include <QList>
#include <QString>

#include "bills/framework/querycondition.h"
#include "common/database.h"

namespace bills {

enum class SchemeRemoval { Removed, Default, Missing };

struct Scheme {
    qint64 id = 0;
    QString name;
    bool isDefault = false;
};

// Named criteria schemes of one kind (tblproject, tblprojectEntry), shared by every user of the
// account set. Identifiers come from the counter 'tblproject'.
class SchemeStore {
public:
    SchemeStore(kv::Database& db, int kind) : db_(db), kind_(QString::number(kind)) {}

    // The kind's schemes, the default first; creates the empty default scheme when there is none,
    // once however many windows list the kind at the same time.
    QList<Scheme> list();
    // Saves rows 1 to the last holding data (blank rows in between included) under `name`.
    qint64 save(const QString& name, const QList<CriteriaRow>& rows, bool isDefault = false);
    // The rows of a scheme of this kind, at their row numbers (cells 9 and 10 empty).
    QList<CriteriaRow> load(qint64 id);
    // Deletes the scheme and its rows; a default scheme (created or named so) stays, and a scheme
    // another window deleted meanwhile is reported missing.
    SchemeRemoval remove(qint64 id);

    static QString defaultName() { return QStringLiteral("默认方案"); }

    // The report windows keep each user's last criteria in tblprojectEntry under user id + this base,
    // with the list number as type; scheme ids never fall in that range, so neither overwrites the other.
    static constexpr qint64 kLastCriteriaBase = 5000;
    static constexpr qint64 kLastCriteriaUsers = 30000;

private:
    kv::Database& db_;
    QString kind_;
};

}  // namespace bills
