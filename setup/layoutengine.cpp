/*
 * Loads the form layout of a bill kind from tblBillInfo and tblBillInfoEntry into a LayoutDesign,
 * lets it be extended and reordered, and saves it together with new table columns and a rebuilt
 * view. A save checks and normalises copies of the fields, composes its statements up front and
 * then runs them in one transaction. The design carries the layout rows as text from the load; the
 * save compares them with the tables again and refuses when they differ. After a successful save
 * the design takes over what was written, so it can be edited and saved again without a reload.
 */
#include "setup/layoutengine.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlRecord>
#include <algorithm>

#include "bills/framework/layoutprofile.h"
#include "common/cancel.h"
#include "common/rows.h"

namespace vusksetup {

namespace {

// The order is a contract: headerFieldOf reads the values by position 0 to 12, and
// layoutRowStatements binds its values in the same order after fTypeId. A change here must be made
// in both, and in the number of placeholders.
const char* const kHeaderColumns =
    "fIndex, FCaption, fFieldName, FCanNull, FFieldType, fItemClassId, fLeft, fTop, fWidth, fTabIndex, "
    "fSystemType, fIsInsert, fIsVisible";
// Read by position in lineColumnOf and bound in the same order in layoutRowStatements. Two names
// are easily mixed up: fType at position 3 is the data type, FFieldType at position 9 the look-up
// kind.
const char* const kLineColumns =
    "fCol, FCaption, FFieldName, fType, fNumberDec, fIsMultiRows, FFormula, fIsSum, fIsRed, FFieldType, "
    "fColId, "
    "fCanNull, fIsLock, fWidth, fSystemType, fSystemTypeId, fIsInsert, fIsVisible";

// An integer as the bill windows read it: NULL, empty or no number gives `def`.
int intOf(const QVariant& v, int def) {
    if (v.isNull()) return def;
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return def;
    bool ok = false;
    const int i = t.toInt(&ok);
    if (ok) return i;
    // Takes a whole number that arrives with decimals, such as "3.000000", and cuts a fraction
    // off: "12.7" gives 12.
    const double d = t.toDouble(&ok);
    return ok ? int(d) : def;
}
// Only the value 1 sets the flag; 2 or -1 gives 0, and `def` counts only for NULL, empty or
// non-numeric values.
int flagOf(const QVariant& v, int def) { return intOf(v, def) == 1 ? 1 : 0; }

// The rows of one kind's layout table, each as one text, sorted: what the lost-update check compares.
QStringList rowTexts(kv::Database& db, const char* columns, const char* table, int kind,
                     QList<QVariantList>* rows = nullptr) {
    QStringList out;
    // The query has no ORDER BY, so `rows` gets the records in whatever order the database returns
    // them; load() sorts them itself.
    kv::Rows q = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE fTypeId = ?")
                             .arg(QLatin1String(columns), QLatin1String(table)),
                         {kind});
    const int n = q.record().count();
    while (q.next()) {
        QStringList cells;
        QVariantList row;
        for (int c = 0; c < n; ++c) {
            const QVariant v = q.value(c);
            // NULL gets its own mark so that it differs from an empty text: a change from NULL to
            // '' must show up as a change of the row.
            cells << (v.isNull() ? QStringLiteral("\x01") : v.toString());
            row << v;
        }
        // The separator keeps cell borders visible: "1","23" and "12","3" would otherwise give the
        // same text.
        out << cells.join(u'\x1f');
        if (rows) *rows << row;
    }
    // Sorting makes the comparison independent of the order in which the rows arrive.
    out.sort();
    return out;
}

QStringList storedRows(kv::Database& db, int kind, QList<QVariantList>* header = nullptr,
                       QList<QVariantList>* lines = nullptr) {
    QStringList out = rowTexts(db, kHeaderColumns, "tblBillInfo", kind, header);
    // Marks where the header rows end, so a header row can never be compared with a line row.
    out << QStringLiteral("\x02");
    out += rowTexts(db, kLineColumns, "tblBillInfoEntry", kind, lines);
    return out;
}

// A tblBillInfo row (kHeaderColumns) as the designer edits it.
DesignHeaderField headerFieldOf(const QVariantList& r) {
    DesignHeaderField f;
    f.index = intOf(r[0], 0);
    f.caption = r[1].toString();
    f.fieldName = r[2].toString().trimmed();
    f.canNull = flagOf(r[3], 0);
    f.lookupKind = intOf(r[4], 0);
    f.classId = intOf(r[5], 0);
    f.left = intOf(r[6], 0);
    f.top = intOf(r[7], 0);
    f.width = intOf(r[8], 0);
    f.tabIndex = intOf(r[9], 0);
    f.systemType = intOf(r[10], 0);
    // Kept as the stored number, unlike the line column's fIsInsert, which becomes 0 or 1.
    f.isInsert = intOf(r[11], 0);
    f.isVisible = flagOf(r[12], 0);
    return f;
}

// A tblBillInfoEntry row (kLineColumns) as the designer edits it.
DesignLineColumn lineColumnOf(const QVariantList& r) {
    DesignLineColumn c;
    c.caption = r[1].toString();
    c.fieldName = r[2].toString().trimmed();
    c.dataType = intOf(r[3], 0);
    c.numberDec = intOf(r[4], 0);
    c.multiRows = flagOf(r[5], 0);
    c.formula = r[6].toString();
    c.isSum = flagOf(r[7], 0);
    c.isRed = flagOf(r[8], 0);
    c.lookupKind = intOf(r[9], 0);
    c.classId = intOf(r[10], 0);
    // An unset fCanNull means that the line column may be empty, while for a header field it means
    // that it may not.
    c.canNull = flagOf(r[11], 1);
    c.isLock = flagOf(r[12], 0);
    c.width = r[13].toDouble();
    c.systemType = intOf(r[14], 0);
    c.role = intOf(r[15], 0);
    c.isInsert = flagOf(r[16], 0);
    // Any number but 0 makes the column visible, and so does NULL; the other flags need exactly 1.
    // A stored -1 therefore gives visible 1 but lock 0.
    c.isVisible = intOf(r[17], 1) != 0 ? 1 : 0;
    c.storedCol = intOf(r[0], 0);
    return c;
}

QSet<QString> columnNames(kv::Database& db, const QString& table) {
    QSet<QString> out;
    // A profile without a line table gives an empty name and so an empty set, without a query.
    if (table.isEmpty()) return out;
    for (const auto& [name, type] : tableColumnTypes(db, table)) out.insert(name);
    return out;
}

// What a column holds, as far as a layout cares.
enum class TypeClass { Number, Text, Date, Other };

// Sorts by parts of the type name, so lengths and engine spellings do not matter: VARCHAR(50) is
// Text, TIMESTAMP WITHOUT TIME ZONE is Date, BIGINT is Number and BYTEA is Other. The normalise
// functions accept an existing column of class Other for every field type.
TypeClass classOf(const QString& sqlType) {
    const QString t = sqlType.toUpper();
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) ||
        t.contains(QLatin1String("CLOB")))
        return TypeClass::Text;
    if (t.startsWith(QLatin1String("DATE")) || t.startsWith(QLatin1String("TIME"))) return TypeClass::Date;
    for (const char* n : {"NUM", "DEC", "INT", "REAL", "DOUBLE", "FLOAT"})
        if (t.contains(QLatin1String(n))) return TypeClass::Number;
    return TypeClass::Other;
}

bool isLookup(int lookupKind) { return lookupKind == 1 || lookupKind == 2; }
// 5 is not among the accepted types; normaliseLines refuses a column without a class that has any
// type outside this list.
bool knownType(int dataType) {
    return dataType == 1 || dataType == 2 || dataType == 3 || dataType == 4 || dataType == 6 || dataType == 7;
}

// Serves both the ADD COLUMN of a new field and the check of a loaded one. The check compares type
// classes only, so a text column of another width still matches.
QString headerType(const bills::LayoutProfile& p, const DesignHeaderField& f) {
    return isLookup(f.lookupKind) ? QStringLiteral("NUMERIC(18,6)")
                                  : QStringLiteral("VARCHAR(%1)").arg(p.textWidth);
}

QString lineType(const bills::LayoutProfile& p, const DesignLineColumn& c) {
    // The look-up kind goes before the data type: a look-up with data type 3 is still stored as a
    // number.
    if (isLookup(c.lookupKind)) return QStringLiteral("NUMERIC(18,6)");
    switch (c.dataType) {
        case 3:
            return QStringLiteral("VARCHAR(%1)").arg(p.textWidth);
        case 6:
            return QStringLiteral("DATE");
        default:
            return QStringLiteral("NUMERIC(18,6)");
    }
}

// A statement of the save, composed before the transaction.
struct Statement {
    // Must begin with its SQL verb, because runStatements chooses the database call by the INSERT
    // prefix.
    QString sql;
    kv::Params params;
};

// A headerIndex is the field's own index and a lineColumn its position counted from 1; 0 means
// that the refusal does not point at such a place.
LayoutSaveResult refuse(const QString& text, int headerIndex = 0, int lineColumn = 0) {
    LayoutSaveResult r;
    r.message = text;
    r.headerIndex = headerIndex;
    r.lineColumn = lineColumn;
    return r;
}

// 55P03 is PostgreSQL's code for a lock that could not be obtained. The message text is looked at
// as well, for an error that carries neither that code nor the Busy kind.
bool isLockFailure(const kv::DbError& e) {
    return e.kind() == kv::DbErrorKind::Busy || e.code() == QLatin1String("55P03") ||
           e.text().contains(QLatin1String("lock timeout"));
}

// The captions, before anything else; texts must fit their columns on both engines.
std::optional<LayoutSaveResult> checkCaptions(const LayoutDesign& design) {
    // Counts code points, not UTF-16 units: a character outside the basic plane is 1 here but 2 in
    // QString::size().
    auto length = [](const QString& t) { return int(t.toUcs4().size()); };
    for (const DesignHeaderField& h : design.header) {
        if (h.caption.trimmed().isEmpty()) return refuse(LayoutEngine::missingCaptionText(), h.index);
        // Measured trimmed, because normaliseHeader stores header captions trimmed.
        if (length(h.caption.trimmed()) > LayoutEngine::kCaptionLength)
            return refuse(LayoutEngine::captionTooLongText(), h.index);
    }
    for (qsizetype j = 0; j < design.lines.size(); ++j) {
        // Measured with its blanks, because a line caption is stored as typed; it may also be
        // empty, which a header caption may not.
        if (length(design.lines[j].caption) > LayoutEngine::kCaptionLength)
            return refuse(LayoutEngine::captionTooLongText(), 0, int(j + 1));
        if (length(design.lines[j].formula) > LayoutEngine::kFormulaLength)
            return refuse(LayoutEngine::formulaTooLongText(), 0, int(j + 1));
    }
    return std::nullopt;
}

// The family's tables and the classes' tables as they are when the save starts.
struct TablesNow {
    QHash<QString, QString> headerTypes, lineTypes;  // column name, lower case -> SQL type
    // Class id to table name, kept as a QVariant so that a NULL table reaches the view generator
    // as NULL.
    QHash<int, QVariant> classTables;
};

TablesNow readTablesNow(kv::Database& db, const bills::LayoutProfile& p) {
    TablesNow now;
    // Read again for each save rather than taken from the design, whose column names date from its
    // last load or save.
    for (const auto& [name, type] : tableColumnTypes(db, p.headerTable)) now.headerTypes.insert(name, type);
    if (p.hasLines())
        for (const auto& [name, type] : tableColumnTypes(db, p.lineTable)) now.lineTypes.insert(name, type);
    kv::Rows q = db.exec(QStringLiteral("SELECT fitemclassid, fItemTable FROM tblItemClass"));
    while (q.next()) now.classTables.insert(q.value(0).toInt(), q.value(1));
    return now;
}

// Trims the header fields, drops a stray class and sorts them by index; refuses a field whose index,
// name, class or type the tables cannot take. Fields above `lastLoaded` are new: their columns are
// added, so only the loaded ones must match the table.
std::optional<LayoutSaveResult> normaliseHeader(QList<DesignHeaderField>& header, int lastLoaded,
                                                const bills::LayoutProfile& p,
                                                const QHash<QString, QString>& headerTypes) {
    QSet<int> indexes;
    for (DesignHeaderField& h : header) {
        const QString caption = h.caption.trimmed();
        h.caption = caption;
        h.fieldName = h.fieldName.trimmed();
        // The index identifies a field in refusals and decides whether it is new, so it must be
        // positive and unique: with 1, 2, 2 the third field is refused.
        if (h.index < 1 || indexes.contains(h.index))
            return refuse(QStringLiteral("表头字段序号无效：%1").arg(h.index), h.index);
        indexes.insert(h.index);
        if (!kv::isPlainIdentifier(h.fieldName))
            return refuse(QStringLiteral("无效的字段名: %1").arg(h.fieldName), h.index);
        // A class left over from an earlier look-up choice would otherwise be stored with a plain
        // field.
        if (h.lookupKind == 0) h.classId = 0;
        if (isLookup(h.lookupKind) && h.classId == 0)
            return refuse(caption + LayoutEngine::missingClassText(), h.index);
        // With 12 as the highest loaded index, field 13 is new and tableChangeStatements adds its
        // column.
        const bool added = h.index > lastLoaded;
        const auto have = headerTypes.constFind(h.fieldName.toLower());
        if (!added && have != headerTypes.constEnd() && classOf(*have) != classOf(headerType(p, h)) &&
            classOf(*have) != TypeClass::Other)
            return refuse(caption + LayoutEngine::typeMismatchText(), h.index);
    }
    // The indexes are unique by now, so a plain sort gives one definite order.
    std::sort(header.begin(), header.end(),
              [](const DesignHeaderField& a, const DesignHeaderField& b) { return a.index < b.index; });
    return std::nullopt;
}

// The kind's layout rows and descriptions removed, and its header and line rows written anew; a line
// column is stored at its grid position.
std::vector<Statement> layoutRowStatements(int kind, const QList<DesignHeaderField>& header,
                                           const QList<DesignLineColumn>& lines) {
    std::vector<Statement> out;
    // The deletes come first, because the layout is replaced as a whole: a field removed from the
    // design disappears simply by not being inserted again.
    out.push_back({QStringLiteral("DELETE FROM tblBillInfo WHERE fTypeId = ?"), {kind}});
    out.push_back({QStringLiteral("DELETE FROM tblBillInfoEntry WHERE fTypeId = ?"), {kind}});
    out.push_back({QStringLiteral("DELETE FROM tblViewDesc WHERE fTypeId = ?"), {kind}});
    for (const DesignHeaderField& h : header)
        out.push_back(
            {QStringLiteral("INSERT INTO tblBillInfo (fTypeId, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                            "?, ?, ?, ?)")
                 .arg(QLatin1String(kHeaderColumns)),
             {kind, h.index, h.caption, h.fieldName, h.canNull, h.lookupKind, h.classId, h.left, h.top,
              h.width, h.tabIndex, h.systemType, h.isInsert, h.isVisible}});
    // The position counts, not storedCol: when the second of three columns is removed, the third
    // is stored as fCol 2.
    for (qsizetype j = 0; j < lines.size(); ++j) {
        const DesignLineColumn& c = lines[j];
        out.push_back(
            {QStringLiteral("INSERT INTO tblBillInfoEntry (fTypeId, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                 .arg(QLatin1String(kLineColumns)),
             {kind, int(j + 1), c.caption, c.fieldName, c.dataType, c.numberDec, c.multiRows, c.formula,
              c.isSum, c.isRed, c.lookupKind, c.classId, c.canNull, c.isLock, c.width, c.systemType, c.role,
              c.isInsert, c.isVisible}});
    }
    return out;
}

// The layout as the view generator reads it: what the rows above store, each look-up with its
// class's table.
bills::KindLayout viewLayout(const QList<DesignHeaderField>& header, const QList<DesignLineColumn>& lines,
                             const QHash<int, QVariant>& classTables) {
    bills::KindLayout layout;
    for (const DesignHeaderField& h : header) {
        bills::ViewField f;
        f.fieldName = h.fieldName;
        f.caption = h.caption;
        f.lookupKind = h.lookupKind;
        f.classId = h.classId;
        // An id missing from tblItemClass, such as 0 for a plain field, gives a null table.
        f.classTable = classTables.value(h.classId, QVariant());
        layout.header << f;
    }
    for (qsizetype j = 0; j < lines.size(); ++j) {
        const DesignLineColumn& c = lines[j];
        bills::ViewField f;
        f.fieldName = c.fieldName;
        f.caption = c.caption;
        f.lookupKind = c.lookupKind;
        f.classId = c.classId;
        f.classTable = classTables.value(c.classId, QVariant());
        f.dataType = c.dataType;
        f.stored = c.isInsert == 1;
        f.systemType = c.systemType;
        f.role = c.role;
        // The same number layoutRowStatements stores as fCol; the two must stay in step for the
        // view to agree with the rows.
        f.col = int(j + 1);
        layout.lines << f;
    }
    return layout;
}

std::vector<Statement> descriptionStatements(int kind, const bills::KindOutputs& outputs) {
    std::vector<Statement> out;
    // These rows refill what layoutRowStatements deletes from tblViewDesc, so they have to run
    // after it.
    for (const bills::ViewDescription& v : outputs.descriptions)
        out.push_back({QStringLiteral("INSERT INTO tblViewDesc (fTypeId, fFieldName, FFieldDesc, fFieldType) "
                                      "VALUES (?, ?, ?, ?)"),
                       {kind, v.fieldName, v.description, v.fieldType}});
    return out;
}

// A column in the family's tables for every field and column new in this design.
std::vector<Statement> tableChangeStatements(const bills::LayoutProfile& p, int lastLoaded,
                                             const QList<DesignHeaderField>& header,
                                             const QList<DesignLineColumn>& lines) {
    std::vector<Statement> out;
    // Names and types are put into the text because DDL takes no bound parameters; the normalise
    // functions have checked each new name with isPlainIdentifier. Columns are only added: a field
    // removed from the design leaves its column and data in the table.
    for (const DesignHeaderField& h : header)
        if (h.index > lastLoaded)
            out.push_back({QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                               .arg(p.headerTable, h.fieldName, headerType(p, h)),
                           {}});
    if (p.hasLines())
        for (const DesignLineColumn& c : lines)
            if (c.newColumnNo > 0)
                out.push_back({QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                   .arg(p.lineTable, c.fieldName, lineType(p, c)),
                               {}});
    return out;
}

std::vector<Statement> viewRebuildStatements(const bills::LayoutProfile& p,
                                             const bills::KindOutputs& outputs) {
    std::vector<Statement> out;
    // The old view is dropped before the new one is created under the same name; both happen
    // inside the save's transaction.
    out.push_back({QStringLiteral("DROP VIEW IF EXISTS %1").arg(p.view), {}});
    out.push_back({outputs.createView, {}});
    // SQLite takes a view whose body names a missing column; reading it once finds out
    out.push_back({QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(p.view), {}});
    return out;
}

// Every statement of the save, in the order they run: the rows, the descriptions, the table changes,
// the view rebuild. Throws DbError when the view cannot be composed.
std::vector<Statement> composeStatements(kv::Database& db, const bills::LayoutProfile& p, int lastLoaded,
                                         const QList<DesignHeaderField>& header,
                                         const QList<DesignLineColumn>& lines,
                                         const QHash<int, QVariant>& classTables) {
    std::vector<Statement> out = layoutRowStatements(p.kind, header, lines);
    // Generated from the normalised lists, not from the tables, so the view can be composed before
    // a row has been written.
    const bills::KindOutputs outputs =
        bills::generateKindOutputs(db, p.kind, viewLayout(header, lines, classTables));
    // The new view may name columns that the ALTER statements add, so the table changes have to
    // come before the rebuild.
    for (std::vector<Statement> part :
         {descriptionStatements(p.kind, outputs), tableChangeStatements(p, lastLoaded, header, lines),
          viewRebuildStatements(p, outputs)})
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The transaction of the save: the layout rows must still be those loaded (`loadedRows`), then every
// statement runs and `stored` gets the rows as written. `last` names a statement that failed.
// Throws DbError.
LayoutSaveResult runStatements(kv::Database& db, int lockTimeoutMs, int kind, const QStringList& loadedRows,
                               const std::vector<Statement>& statements, QStringList* stored, QString* last) {
    LayoutSaveResult r;
    kv::Transaction tx(db);
    if (db.engine() != kv::Engine::SQLite) {
        // SET LOCAL ends with the transaction, so the connection's own timeout comes back by
        // itself. The lower bound of 1 matters because 0 would switch the timeout off in
        // PostgreSQL.
        db.exec(QStringLiteral("SET LOCAL lock_timeout = %1").arg(qMax(1, lockTimeoutMs)));
        // one layout save of a kind at a time, so the check below sees the rows it replaces
        db.exec(QStringLiteral("LOCK TABLE tblBillInfo, tblBillInfoEntry IN SHARE ROW EXCLUSIVE MODE"));
    }
    // Compared after the lock is taken, so no other save can come between this check and the
    // deletes. On a difference nothing has been written yet.
    if (storedRows(db, kind) != loadedRows) {
        r.message = LayoutEngine::staleText();
        return r;
    }
    for (const Statement& s : statements) {
        *last = s.sql;
        if (s.sql.startsWith(QLatin1String("INSERT")))
            db.execAffected(s.sql, s.params);
        else
            db.exec(s.sql, s.params);
    }
    // Cleared so that a failure while reading back or committing is not blamed on the last
    // statement. The rows are read before the commit, when they are exactly what this save wrote.
    last->clear();
    *stored = storedRows(db, kind);
    tx.commit();
    r.ok = true;
    return r;
}

// Runs the statements in one transaction under a lock timeout (on SQLite a shorter wait for the
// file's lock stands in for it, for these statements only). A failure rolls back and says why; a lock
// held elsewhere is lockedText().
LayoutSaveResult runInOneTransaction(kv::Database& db, int lockTimeoutMs, int kind,
                                     const QStringList& loadedRows, const std::vector<Statement>& statements,
                                     QStringList* stored) {
    LayoutSaveResult r;
    QString last;
    {
        // The block around it ends the shorter wait before the function goes on to
        // forgetStatements().
        const kv::BusyWaitLimit wait(db, lockTimeoutMs);
        try {
            r = runStatements(db, lockTimeoutMs, kind, loadedRows, statements, stored, &last);
        } catch (const kv::DbError& e) {
            // The Transaction object is already destroyed when control gets here, so the
            // transaction may be over; a rollback is tried only if one is still open.
            if (db.inTransaction()) {
                try {
                    // An error from the rollback is swallowed so that the first error, the one
                    // that explains the failure, is reported.
                    db.rollback();
                } catch (...) {
                }
            }
            if (isLockFailure(e)) {
                r.message = LayoutEngine::lockedText();
            } else {
                // Only failures other than locks carry the statement in `detail`; it is empty when
                // no statement was running.
                r.message = e.text();
                r.detail = last;
            }
        }
    }
    // Runs after success, refusal and failure alike.
    db.forgetStatements();
    return r;
}

}  // namespace

QList<QPair<QString, QString>> tableColumnTypes(kv::Database& db, const QString& table) {
    QList<QPair<QString, QString>> out;
    // A name that is no plain identifier gives an empty list, just as a table that does not exist
    // does.
    if (!kv::isPlainIdentifier(table)) return out;
    if (db.engine() == kv::Engine::SQLite) {
        kv::Rows q =
            db.exec(QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"), {table});
        while (q.next()) {
            QString type = q.value(1).toString().toUpper();
            // Makes the spelling uniform: "numeric(18, 6)" becomes NUMERIC(18,6), the form the
            // other branch composes from precision and scale.
            type.remove(u' ');
            out << qMakePair(q.value(0).toString().toLower(), type);
        }
        return out;
    }
    // lower(?) is needed because PostgreSQL stores unquoted names in lower case, and
    // current_schema() keeps out tables of the same name in other schemas.
    kv::Rows q = db.exec(
        QStringLiteral(
            "SELECT column_name, data_type, character_maximum_length, numeric_precision, numeric_scale "
            "FROM information_schema.columns WHERE table_schema = current_schema() AND table_name = "
            "lower(?) ORDER BY ordinal_position"),
        {table});
    while (q.next()) {
        const QString data = q.value(1).toString().toLower();
        QString type;
        // Puts length or precision back into the type: "character varying" with length 50 becomes
        // VARCHAR(50). Other types keep their long name in upper case, which classOf can read.
        if (data == QLatin1String("character varying"))
            type = q.value(2).isNull() ? QStringLiteral("VARCHAR")
                                       : QStringLiteral("VARCHAR(%1)").arg(q.value(2).toInt());
        else if (data == QLatin1String("numeric"))
            type = q.value(3).isNull()
                       ? QStringLiteral("NUMERIC")
                       : QStringLiteral("NUMERIC(%1,%2)").arg(q.value(3).toInt()).arg(q.value(4).toInt());
        else
            type = data.toUpper();
        out << qMakePair(q.value(0).toString().toLower(), type);
    }
    return out;
}

// ---- the design -----------------------------------------------------------------------------

QString LayoutDesign::freeName(const QString& prefix, int from, const QSet<QString>& tableColumns) const {
    // The table's columns count as taken too, since a column stays in the table after its field
    // has left the design, and adding it again would fail.
    QSet<QString> taken = tableColumns;
    for (const DesignHeaderField& h : header) taken.insert(h.fieldName.trimmed().toLower());
    for (const DesignLineColumn& c : lines) taken.insert(c.fieldName.trimmed().toLower());
    // Ends because the set is finite. With letter X, from 13 and fMainSelfAX13 taken, the result
    // is fMainSelfAX14, so the number in a name can differ from the field's index.
    for (int n = from;; ++n) {
        const QString name = prefix + letter_ + QString::number(n);
        if (!taken.contains(name.toLower())) return name;
    }
}

DesignHeaderField& LayoutDesign::addHeaderField() {
    DesignHeaderField f;
    // The counter only moves forward, so a field added and then removed does not free its index,
    // and a new index lies above lastLoadedIndex_.
    f.index = nextHeaderIndex_++;
    f.caption = QStringLiteral("自定义项目:");
    f.fieldName = freeName(QStringLiteral("fMainSelfA"), f.index, headerColumns_);
    f.left = 200;
    f.top = 800;
    f.width = 1755;
    f.tabIndex = f.index - 1;
    f.isInsert = 1;
    f.isVisible = 1;
    header << f;
    // The reference points into the header list and holds only until that list changes.
    return header.last();
}

DesignLineColumn* LayoutDesign::addLineColumn() {
    // A kind without a line table has no line columns; callers must expect null.
    if (!hasLines_) return nullptr;
    DesignLineColumn c;
    // A number above 0 marks the column as new: normaliseLines skips the comparison with the
    // table, and the save adds the column.
    c.newColumnNo = nextEntryNo_++;
    c.caption = QStringLiteral("自定义分录");
    c.fieldName = freeName(QStringLiteral("fEntrySelfB"), c.newColumnNo, lineColumns_);
    // Type 3 is text, so without a look-up the new column becomes a VARCHAR of the profile's
    // width.
    c.dataType = 3;
    c.width = 10;
    c.isInsert = 1;
    c.isVisible = 1;
    lines << c;
    return &lines.last();
}

bool LayoutDesign::moveLineColumn(int column, int step) {
    // Columns count from 1. Moving column 1 left gives b = -1, which the next line refuses along
    // with steps other than -1 and 1.
    const int a = column - 1, b = a + step;
    if ((step != -1 && step != 1) || a < 0 || a >= lines.size() || b < 0 || b >= lines.size()) return false;
    std::swap(lines[a], lines[b]);
    // Swaps the widths back, so a width belongs to the position and not to the column: A (10) and
    // B (20) become B (10) and A (20).
    std::swap(lines[a].width, lines[b].width);
    return true;
}

// ---- loading --------------------------------------------------------------------------------

std::optional<LayoutDesign> LayoutEngine::load(int kind, const QString& viewName, const QString& fieldLetter,
                                               QString* refusal) {
    auto refused = [&](const QString& text) -> std::optional<LayoutDesign> {
        if (refusal) *refusal = text;
        return std::nullopt;
    };
    const bills::LayoutProfile* p = bills::layoutProfile(kind);
    if (!p) return refused(QStringLiteral("不是可以自定义格式的单据类型：%1").arg(kind));
    // The caller's view name only has to match the kind's profile, in any case; the design keeps
    // the profile's spelling.
    if (viewName.trimmed().compare(p->view, Qt::CaseInsensitive) != 0)
        return refused(QStringLiteral("无效的视图名: %1").arg(viewName.trimmed()));
    // The letters become part of new column names, so only one to four ASCII letters are accepted.
    static const QRegularExpression letters(QStringLiteral("^[A-Za-z]{1,4}$"));
    const QString letter = fieldLetter.trimmed();
    if (!letters.match(letter).hasMatch())
        return refused(QStringLiteral("无效的字段名: fMainSelfA%1").arg(letter));

    LayoutDesign d;
    d.kind_ = kind;
    d.view_ = p->view;
    d.letter_ = letter;
    d.hasLines_ = p->hasLines();
    QList<QVariantList> head, lines;
    // The comparison texts and the fields come from the same queries, so the later stale check
    // covers exactly the rows the design was built from. A DbError here goes to the caller, unlike
    // in save().
    d.storedRows_ = storedRows(db_, kind, &head, &lines);
    if (const QString why = readHeaderFields(d, head); !why.isEmpty()) return refused(why);
    readLineColumns(d, lines);
    d.headerColumns_ = columnNames(db_, p->headerTable);
    d.lineColumns_ = columnNames(db_, p->lineTable);
    return d;
}

QString LayoutEngine::readHeaderFields(LayoutDesign& d, QList<QVariantList> rows) {
    std::sort(rows.begin(), rows.end(),
              [](const QVariantList& a, const QVariantList& b) { return intOf(a[0], 0) < intOf(b[0], 0); });
    QSet<int> seen;
    for (const QVariantList& r : rows) {
        const DesignHeaderField f = headerFieldOf(r);
        // A NULL index reads as 0 and is refused as well; save() relies on unique indexes from 1
        // up.
        if (f.index < 1 || seen.contains(f.index)) return QStringLiteral("表头字段序号无效：%1").arg(f.index);
        seen.insert(f.index);
        d.header << f;
        // The rows are sorted, so after the loop this is the highest index.
        d.lastLoadedIndex_ = f.index;
    }
    d.nextHeaderIndex_ = d.lastLoadedIndex_ + 1;
    return {};
}

void LayoutEngine::readLineColumns(LayoutDesign& d, QList<QVariantList> rows) {
    // A stable sort keeps the query's order among equal fCol values. Duplicates are accepted here
    // because a save numbers the columns anew by position.
    std::stable_sort(rows.begin(), rows.end(), [](const QVariantList& a, const QVariantList& b) {
        return intOf(a[0], 0) < intOf(b[0], 0);
    });
    // With no rows the first new column gets number 2; with fCol 1, 2 and 5 it gets 6.
    int lastCol = 1;
    for (const QVariantList& r : rows) {
        DesignLineColumn c = lineColumnOf(r);
        // Remembered apart from the editable values, so that normaliseLines can restore isInsert
        // for a role column.
        c.loadedInsert_ = c.isInsert;
        c.loadedRole_ = c.role;
        d.lines << c;
        lastCol = intOf(r[0], 0);
    }
    d.nextEntryNo_ = lastCol + 1;
}

// ---- saving ---------------------------------------------------------------------------------

QString LayoutEngine::missingCaptionText() { return QStringLiteral("项目名称不能为空!"); }
QString LayoutEngine::captionTooLongText() {
    return QStringLiteral("项目名称不能超过%1个字符！").arg(kCaptionLength);
}
QString LayoutEngine::formulaTooLongText() {
    return QStringLiteral("公式不能超过%1个字符！").arg(kFormulaLength);
}
// This text and the next three, up to notInTableText(), are put behind the caption of the field
// they refuse.
QString LayoutEngine::missingClassText() { return QStringLiteral("请选择核算项目或基础资料类别！"); }
QString LayoutEngine::unknownTypeText() { return QStringLiteral("请选择数据类型！"); }
QString LayoutEngine::typeMismatchText() { return QStringLiteral("的类型与表中已有的列不符，不能保存！"); }
QString LayoutEngine::notInTableText() { return QStringLiteral("在表中没有对应的列，不能插入到表中！"); }
QString LayoutEngine::staleText() { return QStringLiteral("单据格式已被其他用户修改，请重新打开后再保存！"); }
QString LayoutEngine::lockedText() { return QStringLiteral("单据正在被其他用户使用，请稍后再保存！"); }

LayoutSaveResult LayoutEngine::save(LayoutDesign& design) {
    const bills::LayoutProfile* p = bills::layoutProfile(design.kind_);
    if (!p || p->view.compare(design.view_, Qt::CaseInsensitive) != 0)
        return refuse(QStringLiteral("不是可以自定义格式的单据类型：%1").arg(design.kind_));
    if (std::optional<LayoutSaveResult> refusal = checkCaptions(design)) return *refusal;

    // what is written, normalised and checked against the tables as they are now, then composed
    QList<DesignHeaderField> header = design.header;
    QList<DesignLineColumn> lines = design.lines;
    std::vector<Statement> statements;
    // Covers only the reads and the composing, before the transaction; runInOneTransaction handles
    // its own database errors.
    try {
        const TablesNow now = readTablesNow(db_, *p);
        if (std::optional<LayoutSaveResult> refusal =
                normaliseHeader(header, design.lastLoadedIndex_, *p, now.headerTypes))
            return *refusal;
        if (std::optional<LayoutSaveResult> refusal = normaliseLines(lines, *p, now.lineTypes))
            return *refusal;
        statements = composeStatements(db_, *p, design.lastLoadedIndex_, header, lines, now.classTables);
    } catch (const kv::DbError& e) {
        return refuse(e.text());
    }

    QStringList stored;
    // storedRows_ holds the rows as of the last load or successful save, which is what the stale
    // check must compare with.
    const LayoutSaveResult r =
        runInOneTransaction(db_, lockTimeoutMs_, design.kind_, design.storedRows_, statements, &stored);
    if (r.ok) takeWhatWasStored(design, header, lines, stored, *p);
    return r;
}

std::optional<LayoutSaveResult> LayoutEngine::normaliseLines(QList<DesignLineColumn>& lines,
                                                             const bills::LayoutProfile& p,
                                                             const QHash<QString, QString>& lineTypes) {
    for (qsizetype j = 0; j < lines.size(); ++j) {
        DesignLineColumn& c = lines[j];
        const int col = int(j + 1);
        // The trimmed caption is used only in messages; the column keeps its caption as typed.
        const QString caption = c.caption.trimmed();
        c.fieldName = c.fieldName.trimmed();
        // the bill windows store a role column of the framework exactly as loaded
        if (c.loadedInsert_ >= 0 && c.loadedRole_ >= 1 && c.loadedRole_ <= 20) c.isInsert = c.loadedInsert_;
        if (c.lookupKind == 0) c.classId = 0;
        const bool added = c.newColumnNo > 0;
        const bool stored = c.isInsert == 1;
        // A column that is neither stored nor new needs nothing in the line table, so the checks
        // below do not apply to it.
        if (!stored && !added) continue;
        if (!kv::isPlainIdentifier(c.fieldName))
            return refuse(QStringLiteral("无效的字段名: %1").arg(c.fieldName), 0, col);
        if (isLookup(c.lookupKind) && c.classId == 0) return refuse(caption + missingClassText(), 0, col);
        // The data type matters only without a class, since a look-up is stored as a number
        // whatever its type: type 5 passes with a class and is refused without one.
        if (c.classId == 0 && !knownType(c.dataType)) return refuse(caption + unknownTypeText(), 0, col);
        // A new column is not in the table yet, so there is nothing to compare it with.
        if (added) continue;
        const auto have = lineTypes.constFind(c.fieldName.toLower());
        if (have == lineTypes.constEnd()) return refuse(caption + notInTableText(), 0, col);
        // Compares classes, not full types: a NUMERIC(18,6) column takes any numeric data type but
        // not text.
        if (classOf(*have) != classOf(lineType(p, c)) && classOf(*have) != TypeClass::Other)
            return refuse(caption + typeMismatchText(), 0, col);
    }
    return std::nullopt;
}

void LayoutEngine::takeWhatWasStored(LayoutDesign& design, const QList<DesignHeaderField>& header,
                                     QList<DesignLineColumn> lines, const QStringList& stored,
                                     const bills::LayoutProfile& p) {
    design.header = header;
    for (DesignLineColumn& c : lines) {
        // The column now exists in the table; if the mark stayed, the next save would try to add
        // it again.
        c.newColumnNo = 0;
        c.loadedInsert_ = c.isInsert;
        c.loadedRole_ = c.role;
    }
    design.lines = lines;
    // These are the rows just written, so the next save of this design passes the stale check
    // unless someone else has changed them.
    design.storedRows_ = stored;
    // Counted anew from 0, because removing the highest field lowers the maximum.
    design.lastLoadedIndex_ = 0;
    for (const DesignHeaderField& h : header)
        design.lastLoadedIndex_ = qMax(design.lastLoadedIndex_, h.index);
    // The next index never goes back: with 12 removed from 1 to 12, the last loaded index is 11
    // but the next field still gets 13.
    design.nextHeaderIndex_ = qMax(design.nextHeaderIndex_, design.lastLoadedIndex_ + 1);
    // Read again so that freeName also sees the columns this save has added.
    design.headerColumns_ = columnNames(db_, p.headerTable);
    design.lineColumns_ = columnNames(db_, p.lineTable);
}

}  // namespace vusksetup
