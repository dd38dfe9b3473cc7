#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "basedata/basedatatypes.h"
#include "basedata/classfields.h"
#include "common/codekey.h"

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
    // Where a code goes: its group by the head of the code (the exact head, else the only one whatever the
    // case of its letters). Throws BaseDataError when no group or several groups have that head.
    Placement place(int classId, const QString& number, int selfId);
    enum class HeadFound { One, None, Several };
    // place() without its refusals: `p` is set when One.
    HeadFound findHead(int classId, const QString& number, int selfId, Placement* p);
    // Holds a code of a class until the transaction ends, so that no other session places a code that
    // differs from it only in case meanwhile (the unique index sees exact codes only); sessions writing
    // other codes of the class go on. `drawnId`, given (and 0) only by a write that opened the transaction
    // itself and sent nothing in it yet, receives on PostgreSQL the id of the record it adds, drawn and
    // committed ahead of its BEGIN in the same round trip (ItemCounter::idDrawnAtOnce); else it stays 0.
    void holdCode(int classId, const QString& number, int* drawnId = nullptr);
    // The statements that hold every code of a class until the transaction ends (an import's set of
    // rows), to send before the reads of its codes; none on SQLite, whose writer holds the file.
    kv::Statements classHold(int classId) const;
    // The stored code of the class that `number` equals whatever the case of its letters (the exact one
    // first), the record `selfId` left out; empty when there is none.
    QString takenCode(int classId, const QString& number, int selfId);
    // The records placed under a group of the class.
    int memberCount(int classId, int groupId);
    // `ownCode`: the code the record `selfId` has now, which it may keep; `drawnId` as holdCode's.
    void checkCode(int classId, const QString& number, const QString& name, int selfId,
                   const QString& ownCode = QString(), int* drawnId = nullptr);
    // Why a code cannot be a code at all, empty when it can.
    static QString codeFormatError(const QString& number);
    // The record's row of the tree, under the id `drawn` for it (0: drawn now).
    int insertTreeRow(int classId, const QString& number, const QString& name, const Placement& p,
                      bool isDetail, int drawn = 0);
    void insertClassRow(const ClassInfo& c, int id, const QString& number, const QString& name,
                        const FieldValues& values);

private:
    QStringList columnsOf(const QString& table);
};

}  // namespace kv::basedata
