/*
 * Builds the window layout of a kind from database rows and answers look-ups on it. load() first
 * gathers the user's hidden field names, then the header fields, then the line columns, and throws
 * at the first row that is not valid. The line columns go through a list of their own before they
 * are placed by number, so gaps in the numbering become blank columns and the role map ends up
 * matching the final places.
 */
#include "bills/framework/billlayout.h"

#include <QSet>
#include <QSqlRecord>

#include "common/rows.h"

namespace bills {

namespace {

// Goes by name because the queries select *, so the order of the table's columns does not matter.
QVariant field(const kv::Rows& q, const char* name) {
    return q.value(q.record().indexOf(QLatin1String(name)));
}
// `def` stands for null, blank and text that is no number. "3.7" fails as an integer, is read
// again as a double and gives 3.
int intOf(const kv::Rows& q, const char* name, int def) {
    const QVariant v = field(q, name);
    if (v.isNull() || v.toString().trimmed().isEmpty()) return def;
    bool ok = false;
    const int i = v.toString().trimmed().toInt(&ok);
    if (ok) return i;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? int(d) : def;
}
QString textOf(const kv::Rows& q, const char* name) { return field(q, name).toString().trimmed(); }

}  // namespace

// Base 26 without a zero, hence the col - 1 in both steps: 28 gives "B" and leaves 1, which gives
// "A", so "AB". A number of 0 or less gives an empty string.
QString BillLayout::letters(int col) {
    QString s;
    while (col > 0) {
        const int r = (col - 1) % 26;
        s.prepend(QChar(u'A' + r));
        col = (col - 1) / 26;
    }
    return s;
}

// The first match wins. Columns without a name are passed over, so an empty name finds nothing.
int BillLayout::fieldColumn(const QString& f) const {
    for (const LineColumnDef& c : columns)
        if (!c.fieldName.isEmpty() && c.fieldName.compare(f.trimmed(), Qt::CaseInsensitive) == 0)
            return c.col;
    return 0;
}

const HeaderFieldDef* BillLayout::headerField(int index) const {
    for (const HeaderFieldDef& h : header)
        if (h.index == index) return &h;
    return nullptr;
}

BillLayout BillLayout::load(kv::Database& db, int kind, int userId, bool isAdmin) {
    BillLayout l;
    // Names are trimmed and in lower case, as they are compared below. For an administrator the
    // set stays empty, so no column is marked as hidden by the user.
    QSet<QString> hidden;
    if (!isAdmin) {
        kv::Rows h = db.exec(
            QStringLiteral("SELECT fFieldName FROM tblEntryVisible WHERE fTypeId = ? AND fBillTypeId = 1 "
                           "AND fUserId = ?"),
            {kind, userId});
        while (h.next()) hidden.insert(h.value(0).toString().trimmed().toLower());
    }

    kv::Rows q =
        db.exec(QStringLiteral("SELECT * FROM tblBillInfo WHERE fTypeId = ? ORDER BY fIndex"), {kind});
    QSet<int> seen;
    while (q.next()) {
        HeaderFieldDef h;
        h.index = intOf(q, "fIndex", 0);
        // A blank fIndex reads as 0 and is refused here too. Two rows with one index are refused
        // because headerField() would find only the first.
        if (h.index < 1 || h.index > kMaxHeaderIndex || seen.contains(h.index))
            throw kv::DbError(kv::DbErrorKind::Statement,
                              QStringLiteral("表头字段序号无效：%1").arg(h.index));
        seen.insert(h.index);
        h.visible = intOf(q, "fIsVisible", 0) == 1;
        h.caption = field(q, "fcaption").toString();
        h.left = intOf(q, "fLeft", 0);
        h.top = intOf(q, "fTop", 0);
        h.width = intOf(q, "fWidth", 0);
        h.tabIndex = intOf(q, "fTabIndex", 0);
        h.fieldName = textOf(q, "fFieldName");
        h.itemClassId = intOf(q, "fItemClassId", 0);
        h.fieldType = intOf(q, "fFieldType", 0);
        h.canNull = intOf(q, "fCanNull", 0) == 1;
        // An empty name passes; any other has to be a plain identifier.
        if (!h.fieldName.isEmpty() && !kv::isPlainIdentifier(h.fieldName))
            throw kv::DbError(kv::DbErrorKind::Statement,
                              QStringLiteral("无效的字段名: %1").arg(h.fieldName));
        l.header << h;
    }

    QList<LineColumnDef> rows;
    int n = 0;
    kv::Rows c =
        db.exec(QStringLiteral("SELECT * FROM tblBillInfoEntry WHERE fTypeId = ? ORDER BY fCol"), {kind});
    while (c.next()) {
        LineColumnDef d;
        d.col = intOf(c, "fCol", 0);
        if (d.col < 1)
            throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("表体列号无效：%1").arg(d.col));
        d.caption = field(c, "fcaption").toString();
        d.width = field(c, "fWidth").toDouble();
        d.visible = intOf(c, "fIsVisible", 1) != 0;
        d.fieldName = textOf(c, "fFieldName");
        d.fieldType = intOf(c, "fFieldType", 0);
        d.isSum = intOf(c, "fIsSum", 0) == 1;
        d.isRed = intOf(c, "fIsRed", 0) == 1;
        d.canNull = intOf(c, "fCanNull", 1) == 1;
        d.type = intOf(c, "fType", 0);
        d.multiRows = intOf(c, "fIsMultiRows", 0) == 1;
        // Held to 0 to 6 decimals whatever the row says.
        d.numberDec = qBound(0, intOf(c, "fNumberDec", 0), 6);
        d.colId = intOf(c, "fColId", 0);
        d.isLock = intOf(c, "fIsLock", 0) == 1;
        d.formula = textOf(c, "FFormula");
        d.isInsert = textOf(c, "fIsInsert") == QLatin1String("1");
        d.role = intOf(c, "fSystemTypeId", 0);
        d.userHidden = !d.fieldName.isEmpty() && hidden.contains(d.fieldName.toLower());
        // Names are checked only for columns that are stored in the line table.
        if (d.isInsert && !kv::isPlainIdentifier(d.fieldName))
            throw kv::DbError(kv::DbErrorKind::Statement,
                              QStringLiteral("无效的字段名: %1").arg(d.fieldName));
        rows << d;
        // Each row adds one and then lifts n to its column number: columns 1, 2 and 5 give n = 1,
        // 2 and 5. So n is not below any d.col, and the placing below stays inside the list.
        ++n;
        n = qMax(n, d.col);
    }
    l.columns.resize(n);
    // Numbers the gaps too: in the example columns 3 and 4 are blank but know their place.
    for (int i = 0; i < n; ++i) l.columns[i].col = i + 1;
    for (const LineColumnDef& d : rows) {
        // When two rows share a number, the later one takes the place.
        l.columns[d.col - 1] = d;
        // A role outside these ranges stays on the column but is not entered in the map, so
        // roleColumn() gives 0 for it.
        const bool known = (d.role >= 1 && d.role <= 17) || (d.role >= 30 && d.role <= 38) ||
                           (d.role >= 39 && d.role <= 43) || (d.role >= 1000 && d.role <= 1007);
        if (known) l.setRole(d.role, d.col);
    }
    return l;
}

}  // namespace bills
