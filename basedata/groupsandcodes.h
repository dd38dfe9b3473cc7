#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "basedata/basedatatypes.h"
#include "basedata/classfields.h"

namespace kv::basedata {

// The tree of a class: groups and details placed by their codes, one record to a code whatever the
// case of its letters; changing, locking and deleting them, and what keeps a record from going.
// Every write runs in one transaction (joining the caller's when one is open).
class GroupsAndCodes : public ClassFields {
public:
    using ClassFields::ClassFields;

    int addGroup(int classId, const QString& number, const QString& name);
    int addDetail(int classId, const QString& number, const QString& name, const FieldValues& values = {});
    // Changes code, name and (for a detail) the class-table fields given.
    void change(int itemId, const QString& number, const QString& name, const FieldValues& values = {});
    void setLocked(int itemId, bool locked);
    // Refuses a group with members and a record that bills, stock or balances use.
    void remove(int itemId);

    // Why a record may not be deleted: the caption of the first table that uses it, empty when none.
    QString usedBy(int itemId);
    // Later bill kinds add their tables here.
    static void addUsageTables(const QList<UsageTable>& tables);
    static QList<UsageTable> usageTables();

protected:
    struct Placement {
        int parentId = 0;
        int depth = 1;
        QString nbPrefix = QStringLiteral(".");
        QString shortNumber;
    };
    Placement place(int classId, const QString& number, int selfId);
    // Holds the codes of a class until the transaction ends, so that no other session places a code
    // that differs from one being checked only in case (the unique index sees exact codes only).
    void holdCodes(int classId);
    // `ownCode`: the code the record `selfId` has now, which it may keep.
    void checkCode(int classId, const QString& number, const QString& name, int selfId,
                   const QString& ownCode = QString());
    // Why a code cannot be a code at all, empty when it can.
    static QString codeFormatError(const QString& number);
    // The record's row of the tree, under the id drawn for it.
    int insertTreeRow(int classId, const QString& number, const QString& name, const Placement& p,
                      bool isDetail);
    void insertClassRow(const ClassInfo& c, int id, const QString& number, const QString& name,
                        const FieldValues& values);

private:
    QStringList columnsOf(const QString& table);
};

}  // namespace kv::basedata
