#include "bills/framework/billquery.h"

#include <QElapsedTimer>
#include <QSqlField>
#include <QSqlRecord>

#include "bills/framework/layoutprofile.h"
#include "common/readonlyrun.h"
#include "common/rights.h"
#include "common/rows.h"
#include "common/session.h"
#include "common/sqlcondition.h"

namespace bills {

Viewer Viewer::fromSession() {
    const kv::Session& s = kv::session();
    return Viewer{s.userId, s.isAdmin, s.userType};
}

QString QueryResult::countText() const {
    QString t = QStringLiteral("共计:%1张单据,%2条信息(取数时间%3秒)")
                    .arg(billCount)
                    .arg(lineCount)
                    .arg(QString::number(double(elapsedMs) / 1000.0, 'f', 3));
    if (truncated) t += QStringLiteral("，") + BillQuery::truncatedText(0);
    return t;
}

QString BillQuery::truncatedText(int cap) {
    if (cap <= 0) return QStringLiteral("结果超过上限，只列出前面完整的单据，请缩小查询范围！");
    return QStringLiteral("查询结果超过%1条信息，只列出前面完整的单据，请缩小查询范围！").arg(cap);
}

BillQuery::BillQuery(kv::Database& db, const BillKindDef& kind, Viewer viewer)
    : db_(db), kind_(kind), viewer_(viewer) {}

QString BillQuery::visibilityClause(const Viewer& v, kv::Params* params) {
    if (v.isAdmin) return {};
    if (v.userType == 2) {
        params->emplace_back(v.userId);
        params->emplace_back(v.userId);
        return QStringLiteral(
            " AND (foperator IN (SELECT fUserId FROM tblUserGroupRelation WHERE fGroupId IN "
            "(SELECT fGroupId FROM tblUserGroupRelation WHERE fUserId = ?) AND fGroupId <> 1) OR foperator = "
            "?)");
    }
    if (v.userType == 3) {
        params->emplace_back(v.userId);
        return QStringLiteral(" AND foperator = ?");
    }
    return {};
}

BillQuery::Sql& BillQuery::Sql::operator+=(const Sql& other) {
    text += other.text;
    values.insert(values.end(), other.values.begin(), other.values.end());
    return *this;
}

const QStringList& BillQuery::postgresSettings() {
    static const QStringList settings = {
        // PostgreSQL compiles a statement whose estimate passes a threshold, as that of a walk that ends
        // at the cap can (tens of milliseconds spent for nothing)
        QStringLiteral("SET LOCAL jit = off"),
        // the sort of the bills' lines up to the cap in memory: the default 4 MB wrote a year's 20,000
        // lines to disk; memory is taken only as the rows need it
        QStringLiteral("SET LOCAL work_mem = '32MB'"),
    };
    return settings;
}

QString BillQuery::statement(const ConditionSql& criteria, const ConditionSql& main,
                             kv::Params* params) const {
    return statement(columns(), kv::fixedQueryCondition(db_, viewer_.userId, kind_.kind), criteria, main,
                     params);
}

// A look-up's criterion read through its records' table as well, so that the bills or lines are found
// from the few records it names: the view joins the records to every line outside of any index and
// could only test the criterion on each line of the range. Implied by the criterion (a row that meets
// it names one of those records: its value is never met by the empty text of a row without one), so
// the rows stay those of the criterion alone.
BillQuery::LookupCondition BillQuery::throughRecords(kv::Engine engine, const LookupColumn& l,
                                                     const TextTerm& t, const QString& lineTable) {
    const QString records =
        t.contains
            ? QStringLiteral("SELECT fitemid FROM %1 WHERE lower(CAST(%2 AS TEXT)) LIKE lower(?) ESCAPE '\\'")
                  .arg(l.table, l.recordColumn)
            : QStringLiteral("SELECT fitemid FROM %1 WHERE %2 = ?").arg(l.table, l.recordColumn);
    LookupCondition c;
    c.onLines = l.onLines;
    const bool pg = engine == kv::Engine::PostgreSQL;
    if (!t.contains && l.onLines && !lineTable.isEmpty() &&
        l.idField.compare(QLatin1String("fitemid"), Qt::CaseInsensitive) == 0) {
        // the bills of the item's lines, by the lines' index of items
        c.onView = {pg ? QStringLiteral(" AND finterid = ANY(ARRAY(SELECT e.finterid FROM (%1) i CROSS JOIN "
                                        "LATERAL (SELECT finterid FROM %2 e WHERE e.fitemid = i.fitemid "
                                        "OFFSET 0) e))")
                             .arg(records, lineTable)
                       : QStringLiteral(" AND finterid IN (SELECT finterid FROM %1 WHERE fitemid IN (%2))")
                             .arg(lineTable, records),
                    {t.value}};
        return c;
    }
    // PostgreSQL would join a subquery's records above the view's own joins, after every line was
    // joined: it stays a condition of the header or the line, an array of the few records a header's
    // equality names (which the planner counts), a hashed set otherwise
    QString form = QStringLiteral(" AND %1 IN (%2)");
    if (pg)
        form = !t.contains && !l.onLines ? QStringLiteral(" AND %1 = ANY(ARRAY(%2))")
                                         : QStringLiteral(" AND (%1 IN (%2)) IS TRUE");
    c.onView = {form.arg(l.idField, records), {t.value}};
    // the view's column is coalesce(owner.idField, 0)
    if (!l.onLines)
        c.onHeader = {form.arg(QStringLiteral("coalesce(%1, 0)").arg(l.idField), records), {t.value}};
    return c;
}

bool BillQuery::generatedView() const {
    const LayoutProfile* profile = layoutProfile(kind_.kind);
    return profile && profile->view.compare(kind_.view, Qt::CaseInsensitive) == 0 &&
           profile->headerTable.compare(kind_.headerTable, Qt::CaseInsensitive) == 0 &&
           profile->lineTable.compare(kind_.lineTable, Qt::CaseInsensitive) == 0;
}

QList<BillQuery::LookupCondition> BillQuery::lookupConditions(const ConditionSql& criteria) const {
    if (criteria.textTerms.isEmpty() || !generatedView()) return {};
    const QList<LookupColumn> lookups =
        generateKindOutputs(db_, kind_.kind, readKindLayout(db_, kind_.kind)).lookups;
    QList<LookupCondition> out;
    for (const TextTerm& t : criteria.textTerms)
        for (const LookupColumn& l : lookups) {
            if (l.column.compare(t.fieldName, Qt::CaseInsensitive) != 0) continue;
            if (kv::isPlainIdentifier(l.table) && kv::isPlainIdentifier(l.idField) &&
                kv::isPlainIdentifier(l.recordColumn))
                out << throughRecords(db_.engine(), l, t, kind_.lineTable);
            break;
        }
    return out;
}

BillQuery::Conditions BillQuery::conditions(const QString& fixed, const ConditionSql& criteria,
                                            const ConditionSql& main) const {
    Conditions c;
    c.visibility.text = visibilityClause(viewer_, &c.visibility.values);
    if (!fixed.isEmpty()) c.onView.text = QStringLiteral(" AND (") + fixed + QStringLiteral(")");
    c.onView += Sql(criteria.sql, criteria.params);
    for (const LookupCondition& l : lookupConditions(criteria)) {
        c.throughRecords += l.onView;
        c.onHeaders += l.onHeader;
        c.lookups = true;
        c.lineLookups = c.lineLookups || l.onLines;
    }
    c.main = Sql(main.sql, main.params);
    if (!pickerFilter_.trimmed().isEmpty()) {
        QString cond;
        if (!kv::isSingleCondition(pickerFilter_, &cond))
            throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("引用条件无效：") + pickerFilter_);
        if (!cond.isEmpty()) c.picker.text = QStringLiteral(" AND (") + cond + QStringLiteral(")");
    }
    return c;
}

QString BillQuery::statement(const QList<ResultColumn>& cols, const QString& fixed,
                             const ConditionSql& criteria, const ConditionSql& main,
                             kv::Params* params) const {
    if (!kv::isPlainIdentifier(kind_.view))
        throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("单据视图名称无效：") + kind_.view);
    const Conditions c = conditions(fixed, criteria, main);
    const QString columns = selectList(cols);
    const Sql s = kind_.lineTable.isEmpty() ? plainStatement(columns, c, QStringLiteral("fdate, finterid"))
                                            : linesStatement(columns, c);
    params->insert(params->end(), s.values.begin(), s.values.end());
    return s.text;
}

namespace {
// The list's order of a kind's lines: by bill, then as the bill orders them.
const QString kLineOrder = QStringLiteral("finterid, forderid, fentryid");
}  // namespace

BillQuery::Sql BillQuery::limit() const { return QStringLiteral(" LIMIT %1").arg(cap_ + 1); }

BillQuery::Sql BillQuery::plainStatement(const QString& columns, const Conditions& c,
                                         const QString& order) const {
    return QStringLiteral("SELECT %1 FROM %2 WHERE 1=1").arg(columns, kind_.view) + c.where() +
           QStringLiteral(" ORDER BY ") + order + limit();
}

// The list of a kind with lines, in the order of its bills and their lines.
BillQuery::Sql BillQuery::linesStatement(const QString& columns, const Conditions& c) const {
    const bool pg = db_.engine() == kv::Engine::PostgreSQL;
    // A look-up's criterion on the lines (on a header, on SQLite) finds the few records it names first,
    // and the rows from them: read in one pass and sorted, they cost what they hold.
    if (c.lineLookups || (c.lookups && !pg)) return plainStatement(columns, c, kLineOrder);
    // Otherwise the bills are taken in their order up to the cap's lines before any line is joined to
    // its records or sorted: a plan that sorted every line of a long range first would cost seconds,
    // whatever the engine guessed of how many there are.
    if (pg) return firstBillsThenLines(columns, c);
    if (kv::isPlainIdentifier(kind_.headerTable)) return billsWalkedOnSqlite(columns, c);
    return plainStatement(columns, c, kLineOrder);
}

// PostgreSQL: the bills of the first lines by their numbers alone, then the lines of the bills from the
// first to the last of them: conditions on the header's key, whatever the plan.
BillQuery::Sql BillQuery::firstBillsThenLines(const QString& columns, const Conditions& c) const {
    return QStringLiteral("WITH k AS MATERIALIZED (") + firstBills(c) + limit() +
           QStringLiteral(
               ") SELECT %1 FROM %2 WHERE finterid >= (SELECT min(finterid) FROM k) AND finterid "
               "<= (SELECT max(finterid) FROM k)")
               .arg(columns, kind_.view) +
           c.where() + QStringLiteral(" ORDER BY ") + kLineOrder + limit();
}

// The ids of the bills of the list's first lines, a bill's once for each of its lines, in their order.
// The kind's own view reads its bills' headers straight: they are walked in their order (those of a
// header's look-up alone, read through its records there), each with its lines, and the walk ends at
// the cap's lines. Without a condition on the view the lines are counted on their table alone: each line
// of a bill is a row of the view, so the bills counted so hold the cap's rows.
BillQuery::Sql BillQuery::firstBills(const Conditions& c) const {
    if (!generatedView() || !kv::isPlainIdentifier(kind_.headerTable))
        return QStringLiteral("SELECT finterid FROM %1 WHERE 1=1").arg(kind_.view) + c.where() +
               QStringLiteral(" ORDER BY finterid");
    const Sql bills = QStringLiteral("SELECT finterid FROM %1 WHERE ftrantype = %2")
                          .arg(kind_.headerTable)
                          .arg(kind_.kind) +
                      c.visibility + c.main + c.onHeaders + QStringLiteral(" ORDER BY finterid OFFSET 0");
    const Sql onView = c.onView + c.picker;
    const bool linesAlone = onView.text.isEmpty() && kv::isPlainIdentifier(kind_.lineTable);
    const Sql lines = QStringLiteral("SELECT 1 FROM %1 WHERE finterid = h.finterid")
                          .arg(linesAlone ? kind_.lineTable : kind_.view) +
                      onView + QStringLiteral(" OFFSET 0");
    return QStringLiteral("SELECT h.finterid FROM (") + bills + QStringLiteral(") h CROSS JOIN LATERAL (") +
           lines + QStringLiteral(") l ORDER BY h.finterid");
}

// SQLite, which keeps no statistics, would take the bills of the range by their date and sort every
// line of them before the first cap are known: the bills are walked in their order first (the header
// table outermost, by its key), up to the cap's lines, and the list reads only their lines.
BillQuery::Sql BillQuery::billsWalkedOnSqlite(const QString& columns, const Conditions& c) const {
    const Sql where = c.where();
    return QStringLiteral(
               "SELECT %1 FROM %2 WHERE finterid IN (SELECT h.finterid FROM %3 h CROSS JOIN (SELECT finterid "
               "FROM %2 WHERE 1=1")
               .arg(columns, kind_.view, kind_.headerTable) +
           where + QStringLiteral(") v WHERE v.finterid = h.finterid ORDER BY h.finterid") + limit() +
           QStringLiteral(")") + where + QStringLiteral(" ORDER BY ") + kLineOrder + limit();
}

QString BillQuery::selectList(const QList<ResultColumn>& cols) const {
    // the list reads the ids, number and state of each line and the columns it shows, nothing more: on
    // PostgreSQL every column read costs on every row
    const QStringList& inView = db_.columnsOf(kind_.view);
    if (inView.isEmpty()) return QStringLiteral("*");
    QStringList names = {QStringLiteral("finterid"), QStringLiteral("fentryid"), QStringLiteral("fbillno"),
                         QStringLiteral("fstatus")};
    for (const ResultColumn& c : cols) names << c.fieldName;
    QStringList wanted;
    for (const QString& n : names) {
        const QString name = n.trimmed().toLower();
        if (kv::isPlainIdentifier(name) && inView.contains(name) && !wanted.contains(name)) wanted << name;
    }
    return wanted.isEmpty() ? QStringLiteral("*") : wanted.join(QStringLiteral(", "));
}

QList<ResultColumn> BillQuery::columns() const {
    QSet<QString> hidden;
    if (!viewer_.isAdmin) {
        kv::Rows h = db_.exec(
            QStringLiteral("SELECT fFieldName FROM tblEntryVisible WHERE fTypeId = ? AND fBillTypeId = 2 "
                           "AND fUserId = ?"),
            {kind_.kind, viewer_.userId});
        while (h.next()) hidden.insert(h.value(0).toString().trimmed().toLower());
    }
    kv::Rows q =
        db_.exec(QStringLiteral("SELECT fFieldName, fTitleName, fAlign, fDataFormat, fIsMerge, fIsSum "
                                "FROM tblFindInfoEntry WHERE ftypeid = ? ORDER BY fEntryid"),
                 {kind_.kind});
    QList<ResultColumn> cols;
    int merged = 0;
    while (q.next()) {
        ResultColumn c;
        c.fieldName = q.value(0).toString().trimmed();
        c.title = q.value(1).toString();
        bool ok = false;
        c.align = q.value(2).toString().trimmed().toInt(&ok);
        if (!ok) c.align = 1;
        c.format = q.value(3).toString().trimmed();
        if (q.value(4).toInt() == 1) ++merged;
        c.sum = q.value(5).toInt() == 1;
        c.hidden = hidden.contains(c.fieldName.toLower());
        cols << c;
    }
    // the first columns, as many as are flagged, are the bill-level ones
    for (int i = 0; i < merged && i < cols.size(); ++i) cols[i].merge = true;
    return cols;
}

namespace {
// A summed cell: numbers as they are, number texts parsed, anything else 0.
kv::Decimal numericValue(const QVariant& v) {
    switch (v.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return kv::Decimal::fromVariant(v);
        case QMetaType::QString: {
            kv::Decimal d;
            return kv::Decimal::tryParse(v.toString().trimmed(), &d) ? d : kv::Decimal();
        }
        default:
            return v.metaType() == QMetaType::fromType<kv::Decimal>() ? v.value<kv::Decimal>()
                                                                      : kv::Decimal();
    }
}
}  // namespace

// A fixed condition that names a column the view lacks would fail with the engine's text: it is tried
// alone first, and the query never runs without it.
void BillQuery::tryFixedCondition(const QString& fixed) const {
    // SQLite would read a quoted name it does not know as a text
    const QStringList viewColumns = db_.columnsOf(kind_.view);
    for (const QString& c : kv::checkCondition(fixed).columns)
        if (!viewColumns.contains(c.toLower()))
            throw kv::DbError(kv::DbErrorKind::Statement, kv::fixedConditionFailedText());
    try {
        db_.exec(QStringLiteral("SELECT * FROM %1 WHERE 1=0 AND (%2)").arg(kind_.view, fixed));
    } catch (const kv::DbError& e) {
        if (e.kind() != kv::DbErrorKind::Statement) throw;
        throw kv::DbError(kv::DbErrorKind::Statement, kv::fixedConditionFailedText());
    }
}

namespace {

// Past the cap the lines are cut before the bill the cap would split; true when cut.
bool cutBeforeSplitBill(QList<ResultLine>& lines, qsizetype cap) {
    if (lines.size() <= cap) return false;
    const qint64 split = lines[cap].billId;
    qsizetype keep = cap;
    while (keep > 0 && lines[keep - 1].billId == split) --keep;
    if (keep == 0) keep = cap;  // one bill alone exceeds the cap
    lines.resize(keep);
    return true;
}

}  // namespace

QueryResult BillQuery::run(const ConditionSql& criteria, const ConditionSql& main) const {
    QElapsedTimer timer;
    timer.start();
    QueryResult r;
    // The fixed condition and a picker's filter are text from outside: whatever their check missed, the
    // list only reads.
    kv::ReadOnlyRun readOnly(db_);
    if (db_.engine() == kv::Engine::PostgreSQL)
        for (const QString& setting : postgresSettings()) db_.exec(setting);
    r.columns = columns();
    r.totals.resize(r.columns.size());
    const QString fixed = kv::fixedQueryCondition(db_, viewer_.userId, kind_.kind);
    kv::Params params;
    const QString sql = statement(r.columns, fixed, criteria, main, &params);
    if (!fixed.isEmpty()) tryFixedCondition(fixed);
    // figures as their exact text, read in one result
    kv::Rows q = db_.execWhole(sql, params);
    const QSqlRecord rec = q.record();
    const int iInter = rec.indexOf(QStringLiteral("finterid"));
    const int iEntry = rec.indexOf(QStringLiteral("fentryid"));
    const int iNo = rec.indexOf(QStringLiteral("fbillno"));
    const int iStatus = rec.indexOf(QStringLiteral("fstatus"));
    // where each column's value is read from, found once; values are read by position
    struct Source {
        int at = -1;
        bool figure = false;  // a column of numbers, which may come as their text
        bool merge = false;   // read on a bill's first line only
    };
    std::vector<Source> sources;
    sources.reserve(size_t(r.columns.size()));
    for (const ResultColumn& c : r.columns) {
        Source s;
        s.at = kv::isPlainIdentifier(c.fieldName) ? rec.indexOf(c.fieldName) : -1;
        s.figure = s.at >= 0 && rec.field(s.at).metaType().id() == QMetaType::Double;
        s.merge = c.merge;
        sources.push_back(s);
    }

    QList<ResultLine> lines;
    if (q.size() > 0) lines.reserve(q.size());
    qint64 previous = -1;
    while (q.next()) {
        ResultLine l;
        l.billId = iInter >= 0 ? q.value(iInter).toLongLong() : 0;
        l.entryId = iEntry >= 0 ? q.value(iEntry).toLongLong() : 0;
        // the cut below keeps whole bills, or the first lines of a bill alone: a first line stays first
        l.firstOfBill = l.billId != previous || lines.isEmpty();
        previous = l.billId;
        if (l.firstOfBill) {
            l.billNo = iNo >= 0 ? q.value(iNo).toString() : QString();
            l.status = iStatus >= 0 ? q.value(iStatus).toInt() : 0;
        } else {
            // the number and the state are the header's, the same on every line of a bill
            l.billNo = lines.constLast().billNo;
            l.status = lines.constLast().status;
        }
        l.values.reserve(r.columns.size());
        for (const Source& s : sources) {
            // the bill-level columns are empty on a bill's later lines
            if (s.at < 0 || (s.merge && !l.firstOfBill)) {
                l.values.emplaceBack();
                continue;
            }
            QVariant v = q.value(s.at);
            kv::Decimal d;
            if (s.figure && v.metaType().id() == QMetaType::QString &&
                kv::Decimal::tryParse(v.toString(), &d))
                v = QVariant::fromValue(d);
            l.values.append(std::move(v));
        }
        lines.append(std::move(l));
    }
    r.truncated = cutBeforeSplitBill(lines, cap_);
    QList<int> summed;
    for (int i = 0; i < r.columns.size(); ++i)
        if (r.columns[i].sum) summed << i;
    std::vector<kv::Decimal> sums(size_t(r.columns.size()));
    for (const ResultLine& l : std::as_const(lines)) {
        if (l.firstOfBill) {
            r.billIds << l.billId;
            ++r.billCount;
        }
        for (int i : summed) sums[size_t(i)] = sums[size_t(i)] + numericValue(l.values[i]);
    }
    r.lineCount = int(lines.size());
    if (!lines.isEmpty())
        for (int i : summed) r.totals[i] = sums[size_t(i)];
    r.lines = std::move(lines);
    r.elapsedMs = timer.elapsed();
    return r;
}

}  // namespace bills
