#pragma once

#include <QList>
#include <QString>

#include "common/database.h"

namespace vusk {

struct BillKind {
    int typeId = 0;
    QString name;  // fNewBillName
};

struct UserChoice {
    int id = 0;
    QString name;
};

// One column of a kind's bill window (list 1) or result list (list 2).
struct ColumnRow {
    QString fieldName;
    QString caption;
    int list = 1;  // fBillTypeId
    bool hidden = false;
    QString listText() const { return list == 1 ? QStringLiteral("编辑窗体") : QStringLiteral("结果窗体"); }
};

// The kinds of the hidden-columns window and of the query-condition window.
QList<int> entryVisibleKinds();
QList<int> findSeekKinds();

// Per-user settings that administrators keep: hidden bill columns and fixed query conditions.
class ColumnStore {
public:
    explicit ColumnStore(kv::Database& db) : db_(db) {}

    // Bill kinds of `kinds` that have a tblMaxBillNo row, by kind.
    QList<BillKind> billKinds(const QList<int>& kinds);
    // Every user who is not an administrator, disabled ones included, by name.
    QList<UserChoice> ordinaryUsers();

    // The kind's line columns then its result-list columns, with the user's hidden marks. The layout
    // tables come with the bill layouts; without them the list is empty.
    QList<ColumnRow> columns(int typeId, int userId);
    // Replaces the user's rows of the kind by the hidden columns, in one transaction.
    void saveColumns(int typeId, int userId, const QList<ColumnRow>& rows);

    QString condition(int typeId, int userId);
    // False with `message` when the text is not one valid condition or names a column the kind's list
    // view (tblFindInfo.fView) lacks; nothing is written then.
    bool saveCondition(int typeId, int userId, const QString& text, QString* message);

private:
    kv::Database& db_;
};

}  // namespace vusk
