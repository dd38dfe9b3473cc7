#pragma once

#include <QString>
#include <QVariant>

#include "basedata/basedatastore.h"

namespace kv {
class Database;
}

namespace kv::basedata {

// Maintains a base-data class (mode 0) or picks one record of it (mode 1).
// After a pick PickedKey holds the record's fitemid, PickedText its code and PickedName its
// name; an empty PickedKey means nothing was picked. A multiple item pick (MultiPick, class 3)
// leaves PickedKey "-1" and the chosen items in tblItemInput for this session
// (ItemInputBuffer::read).
class BaseDataPicker {
public:
    QVariant RightText;        // rights codes framed by commas (kept; pick windows offer no maintenance)
    QString ConnectionString;  // used when showBaseData gets an empty one
    QString PickedKey;
    QString PickedText;
    QString PickedName;
    int ClassId = 0;
    int ListOption = 0;
    bool MultiPick = false;  // a stock bill's line grid: several items with quantities
    int ItemType = 0;        // a pick of items lists only this item kind (ftype); 0: every kind

    // Returns true when a record was picked (mode 1). Mode 0 checks the right "Y<class>20"
    // itself. A wrong access code returns at once. A database failure while loading reaches
    // the caller as DbError.
    bool showBaseData(int classId, const QString& keyField, const QString& typedText,
                      const QString& connectionString, int mode, const QString& accessCode,
                      const QVariant& reserved0 = 0, const QVariant& reserved1 = QString(),
                      int* unread = nullptr);

    // Runs on a connection the caller holds (tests, windows in a transaction-free state).
    void setDatabase(Database* db) { db_ = db; }

private:
    Database* db_ = nullptr;
};

}  // namespace kv::basedata
