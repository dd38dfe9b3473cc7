#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

#include "basedata/basedatatypes.h"
#include "basedata/importplan.h"
#include "basedata/recordsearch.h"

namespace kv::basedata {

// The classes of base data and the fields of their tables: what a class is, which fields it has, how
// their columns store values, and a field's value checked by its rules as it is stored.
class ClassFields : public RecordSearch {
public:
    using RecordSearch::RecordSearch;

    QList<ClassInfo> classes();
    std::optional<ClassInfo> classInfo(int classId);
    // Fields of a tree class beyond the code and the name, in field order (visible ones).
    QList<FieldInfo> fields(int classId);
    // The class-table values of a detail, by field.
    FieldValues values(int itemId);
    // The columns of a table by lower-case name.
    QHash<QString, ColumnSpec> columnSpecs(const QString& table);
    // Ids of the records a linked field can name by `name`: details of a tree class (link kind
    // "0") or entries of a list class ("1"); measuring units ("2") by their code.
    QList<int> idsByName(const QString& linkType, int classId, const QString& name);

protected:
    ClassInfo treeClass(int classId);
    QList<QPair<QString, QVariant>> columnValues(int classId, const FieldValues& values, bool forInsert);
    // A field's value as stored, checked by the field's rules; typed values pass without a round
    // trip through text.
    QVariant storedValue(int classId, const FieldInfo& f, const QVariant& v, ImportPlan* plan = nullptr);
    // The placeholder a value is written by (a decimal rounded to the six stored decimals).
    static QString valueMark(const QVariant& v);

private:
    QHash<QString, QHash<QString, ColumnSpec>> specs_;
};

}  // namespace kv::basedata
