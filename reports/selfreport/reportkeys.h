#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "common/database.h"

namespace selfreport {

// A named parameter shared by every user-defined report (tblReportKey).
struct ReportKey {
    enum Kind { Typed = 0, ItemClass = 1, OtherData = 2 };
    enum FieldType { Number = 1, Text = 3, Date = 6 };
    int id = 0;
    QString key;   // the text a report statement names
    QString name;  // the criterion's caption
    int kind = Typed;
    int classId = 0;  // kinds 1 and 2: tblItemClass.fitemclassid
    int fieldType = Text;
    int numberName = 0;  // kinds 1 and 2: 1 the picked code, 2 the picked name
};

// The labels the windows show.
QString kindLabel(int kind);              // 手工录入, 核算项目, 基础资料
QString fieldTypeLabel(int fieldType);    // 数字型, 字符串, 日期型
QString numberNameLabel(int numberName);  // 代码, 名称

struct KeyListRow {
    ReportKey key;
    QString className;  // fItemName of its class, empty when none
};

struct KeyClass {
    int id = 0;
    QString name;
};

// tblReportKey. Writes are for administrators only and each is one statement or transaction.
class ReportKeyStore {
public:
    explicit ReportKeyStore(kv::Database& db) : db_(db) {}

    QList<KeyListRow> list();  // in noid order
    std::optional<ReportKey> load(int id);
    // The classes offered for keys of kind 1 (fItemType "0") or 2 (fItemType "1"), by class id.
    QList<KeyClass> classes(int kind);

    // The values a save stores: texts trimmed; kinds 1 and 2 store data type 3 and code (1) unless
    // the name (2) was chosen; kind 0 stores class 0 and choice 0.
    static ReportKey normalized(const ReportKey& k);
    // Throws selfreport::Refused ("请输入关键字!", "请输入关键字名称!", "关键字已经存在!", ...) or
    // kv::DbError. insert returns the new id; update changes key k.id in place.
    int insert(const ReportKey& k);
    void update(const ReportKey& k);
    void remove(int id);

private:
    void check(const ReportKey& k, int exceptId);
    kv::Database& db_;
};

}  // namespace selfreport
