#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "common/database.h"

namespace bills {

// The bill families whose windows the layout designer reshapes. Each keeps its bills in tables of
// its own and has one view per kind, generated from the kind's layout rows.
enum class LayoutFamily { Stock, Order, Notice, Invoice, Money };

// What the generation of a kind's view and its column descriptions needs to know of its family.
struct LayoutProfile {
    int kind = 0;
    LayoutFamily family = LayoutFamily::Stock;
    QString view;         // the kind's view, the one name its library, templates and designer use
    QString headerTable;  // the family's tables; user fields become their columns
    QString lineTable;    // empty for money bills, which have no lines
    int textWidth = 200;  // VARCHAR width of a text user field
    bool hasLines() const { return !lineTable.isEmpty(); }
};

// The profile of a kind the designer can reshape; nullptr for any other kind.
const LayoutProfile* layoutProfile(int kind);
// Every kind with a profile, ascending.
QList<int> layoutProfileKinds();

// A header field or a line column as the view and the descriptions read it.
struct ViewField {
    QString fieldName;  // trimmed
    QString caption;
    int lookupKind = 0;   // FFieldType: 1 accounting item, 2 base data (tblSubType)
    int classId = 0;      // fItemClassId / fColId; 0 none
    QVariant classTable;  // tblItemClass.fItemTable of the class; null when the class has no row
    int dataType = 0;     // fType of a line column
    bool stored = true;   // a line column: fIsInsert 1; header fields are always stored
    int systemType = 0;   // line columns: the view lists them by fSystemType desc,
    int role = 0;         // then fSystemTypeId, then position
    int col = 0;
};

// A kind's layout as the generation reads it: header fields by index, line columns by position.
struct KindLayout {
    QList<ViewField> header;
    QList<ViewField> lines;
};

// One row of tblViewDesc.
struct ViewDescription {
    QString fieldName;
    QString description;
    int fieldType = 0;  // 1: a stored line column of data type 1 or 2 without a class
    bool operator==(const ViewDescription&) const = default;
};

// A code or name column of the view that a look-up field gives: coalesce(table.recordColumn, '') of the
// record whose fitemid the header's or the line's idField holds; the view's column idField is
// coalesce(owner.idField, 0).
struct LookupColumn {
    QString column;  // fsupplyidName, fitemidNumber
    bool onLines = false;
    QString idField;       // fsupplyid, fitemid
    QString table;         // the records' table: tblSupply, icitem, tblSubType
    QString recordColumn;  // fNumber or fName
};

// What a kind's layout generates: the statement that creates its view, the descriptions of the
// view's columns (the family's fixed rows first) and its look-ups' code and name columns.
struct KindOutputs {
    QString createView;
    QList<ViewDescription> descriptions;
    QList<LookupColumn> lookups;
};

// Reads the kind's layout rows with the tables of their classes. Throws DbError.
KindLayout readKindLayout(kv::Database& db, int kind);

// The view and descriptions of `layout` for `kind`. Field and table names are checked plain
// identifiers ("无效的字段名: ..."); a field named like a column the view already has is left out.
// Reads only what tables exist. Throws DbError.
KindOutputs generateKindOutputs(kv::Database& db, int kind, const KindLayout& layout);

// Rewrites the kind's tblViewDesc rows from its layout rows, in the caller's transaction when one
// is open. Throws DbError.
void writeViewDescriptions(kv::Database& db, int kind);

}  // namespace bills
