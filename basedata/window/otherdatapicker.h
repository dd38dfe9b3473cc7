#pragma once

#include <QString>
#include <QVariant>

#include "basedata/basedatastore.h"

namespace kv::basedata {

// User-defined lists (list classes, entries in tblSubType): maintained by showOtherData,
// one entry picked by pickOtherData. Picked values as BaseDataPicker.
class OtherDataPicker {
public:
    QVariant RightText;
    QString PickedKey;
    QString PickedText;
    QString PickedName;

    // Maintains every list; checks the right "Z20" itself.
    void showOtherData(const QString& connectionString, const QString& accessCode, int* unread = nullptr);
    // Picks one entry of list `listId` (mode 1). True when picked.
    bool pickOtherData(int mode, int listId, const QString& connectionString, const QString& accessCode,
                       int* unread = nullptr);

    void setDatabase(Database* db) { db_ = db; }

private:
    Database* db_ = nullptr;
};

// The class definitions: lists the classes with their fields, adds and removes list classes,
// renames classes.
class BaseDataCustomizer {
public:
    QString ConnectionString;
    void showCustomizer(const QString& accessCode, int* unread = nullptr);
    void setDatabase(Database* db) { db_ = db; }

private:
    Database* db_ = nullptr;
};

}  // namespace kv::basedata
