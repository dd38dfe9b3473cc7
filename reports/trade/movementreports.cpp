/*
 * Builds four movement summaries from one parameterised query over vTradeMovement; specOf supplies
 * each one's filter, second grouping and measures. summarise runs the query and returns rows keyed
 * by lower-case field name, and the report picks its cells from them by configured column, so
 * measure names, row keys and the field list must agree. The criteria window and the report share
 * the keys First and Second as well as the order in which the ranges are added, since heading
 * texts are fetched by position. Columns are read when a report is built, rows at each query.
 */
#include "reports/trade/movementreports.h"

#include "common/database.h"
#include "common/rowreader.h"
#include "common/stock/kindtraits.h"
#include "common/stock/stockbalance.h"
#include "reports/frame/configuredcolumns.h"
#include "reports/stock/summarysupport.h"
#include "reports/trade/tradesupport.h"
#include "ui/twips.h"

namespace tradereport {

using kv::Decimal;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;

namespace {

// The summary's item id before its configured columns.
enum SummaryColumn { kSummaryItemId, kSummaryFirstConfigured };

// The heading texts of the summary panels: their two ranges, in the order they are added.
enum SummaryHeading { kFirstHeading = reportframe::kFirstRangeHeading, kSecondHeading };

// What one summary groups and adds up over vTradeMovement (alias m).
struct SumSpec {
    // Stands first in the WHERE clause without brackets, with the date and code conditions ANDed
    // behind it; a top-level OR in here would let movements slip past them.
    QString where;            // the movements it counts
    // summarise and movementSummaryFields treat anything other than "fdept" as the colour
    // grouping.
    QString second;           // the group it splits an item by: "fdept" or "fsb"
    // Each name is both a column of the view and a key of SummaryRow::values. With inItemUnit,
    // fqty must come first, because the conversion works on the first measure.
    QStringList sums;         // the measures it adds up
    bool inItemUnit = false;  // fqty is a quantity in the line's unit, shown in the item's
};

// Selects movements by a trait of their kind instead of listing kind numbers. A value without a
// case yields an empty spec, which leaves no valid WHERE clause, so a new summary needs its case
// here first.
SumSpec specOf(MovementSummary s) {
    auto in = [](kv::KindTrait t) { return kv::KindTraits::in(t, QStringLiteral("m.fTrantype")); };
    switch (s) {
        case MovementSummary::BilletOut:
            return {QStringLiteral("m.fItemType = 2 AND ") + in(kv::KindTrait::ToProduction),
                    QStringLiteral("fdept"),
                    {QStringLiteral("fqty"), QStringLiteral("famount")},
                    true};
        case MovementSummary::RawOut:
            return {QStringLiteral("m.fItemType = 1 AND ") + in(kv::KindTrait::ToProduction),
                    QStringLiteral("fdept"),
                    {QStringLiteral("fqty"), QStringLiteral("fweight"), QStringLiteral("famount")}};
        case MovementSummary::RawIn:
            return {QStringLiteral("m.fItemType = 1 AND ") + in(kv::KindTrait::Produced),
                    QStringLiteral("fdept"),
                    {QStringLiteral("fqty"), QStringLiteral("fweight"), QStringLiteral("famount")}};
        // No direction is filtered: the paired measures keep the two sides apart, so both are
        // summed from the same movements.
        case MovementSummary::ProfileInOut:
            // amount adjustments move neither pieces nor weight
            return {QStringLiteral("m.fItemType = 1 AND ") +
                        kv::KindTraits::notIn(kv::KindTrait::AmountOnly, QStringLiteral("m.fTrantype")),
                    QStringLiteral("fsb"),
                    {QStringLiteral("fqty1"), QStringLiteral("fweight1"), QStringLiteral("fqty2"),
                     QStringLiteral("fweight2")}};
    }
    return {};
}

// Null codes sort as empty text, so their place does not depend on how the database engine orders
// nulls.
QString ordered(kv::Database& db, const QString& column) {
    return codeOrder(db, QStringLiteral("coalesce(%1, '')").arg(column));
}

// Lets SQL add up the measures per group, and per line unit where units matter, then converts the
// quantities and folds the units of one item and second group into a single row.
std::vector<SummaryRow> summarise(kv::Database& db, MovementSummary s, const SummaryCriteria& c) {
    const SumSpec spec = specOf(s);
    const bool byDept = spec.second == QLatin1String("fdept");
    const QString id = byDept ? QStringLiteral("m.fdeptid") : QStringLiteral("m.fsb");
    const QString number = byDept ? QStringLiteral("m.fDeptIdNumber") : QStringLiteral("m.fsbNumber");
    const QString name = byDept ? QStringLiteral("m.fdeptidname") : QStringLiteral("m.fsbname");
    // The upper bound is the day after `to`, compared with <, so a movement stamped with a time on
    // the last day still counts: to = 31 March becomes fdate < 1 April. Later values must be
    // appended in the order in which their placeholders appear in `where`.
    kv::Params params{c.from, c.to.addDays(1)};
    QString where = spec.where + QStringLiteral(" AND m.fdate >= ? AND m.fdate < ?");
    where += codeRangeCondition(db, QStringLiteral("m.fItemIdNumber"), c.first, params);
    where += codeRangeCondition(db, number, c.second, params);
    QStringList sums;
    for (const QString& m : spec.sums) sums << QStringLiteral("sum(m.%1)").arg(m);
    // Without conversion a constant 0 fills the unit's place, so the measures start at result
    // column 10 in all four summaries, and lines in different units do not split a group.
    const QString unit = spec.inItemUnit ? QStringLiteral("m.funitid") : QStringLiteral("0 AS funitid");
    const QString byUnit = spec.inItemUnit ? QStringLiteral(", m.funitid") : QString();
    // These are result columns 0 to 8, read by index below: item id 0, item texts 1 to 4, the
    // item's own unit 5, and the second group's id, code and name 6 to 8. Inserting a column
    // shifts every index after it.
    const QString groups =
        QStringLiteral(
            "m.fitemid, m.fItemIdNumber, m.fItemIdName, m.fnumber1, m.fmodel, c.fUnitId, %1, %2, %3")
            .arg(id, number, name);
    // The order keeps rows of one item and group adjacent, which the merging below depends on; the
    // ids after the codes separate entries that share a code. The left join keeps movements whose
    // item has no ICItem record. All texts go in through a single arg call, so a percent sign in
    // one of them is not taken for a placeholder.
    kv::RowReader q(
        db,
        QStringLiteral("SELECT %1, %2, %3 FROM vTradeMovement m LEFT JOIN ICItem c ON c.fitemid = m.fitemid "
                       "WHERE %4 GROUP BY %1%8 ORDER BY %5, m.fitemid, %6, %7%8")
            .arg(groups, unit, sums.join(QStringLiteral(", ")), where,
                 ordered(db, QStringLiteral("m.fItemIdNumber")), ordered(db, number), id, byUnit),
        params);
    const std::optional<kv::UnitFactors> units =
        spec.inItemUnit ? std::optional<kv::UnitFactors>(kv::UnitFactors::read(db)) : std::nullopt;
    std::vector<SummaryRow> out;
    std::vector<std::vector<Decimal>> totals;
    // No group is open yet. A first row with -1 for both ids would be taken for a repeat and reach
    // totals.back() while it is empty, so -1 must not occur as a pair of real ids.
    qint64 lastItem = -1, lastSecond = -1;
    while (q.next()) {
        const qint64 item = q.integer(0), second = q.integer(6);
        std::vector<Decimal> v;
        for (int i = 0; i < spec.sums.size(); ++i) v.push_back(q.decimal(10 + i));
        if (units) {
            int failed = 0;
            // Converts from the line's unit (column 9) to the item's unit (column 5); only the
            // quantity depends on the unit, the amount stays as summed.
            const std::optional<Decimal> qty =
                units->toDefault(v[0], int(q.integer(9)), int(q.integer(5)), &failed);
            // A missing factor ends the whole summary with an error naming the item and the unit,
            // rather than returning a total that lacks this quantity.
            if (!qty)
                throw kv::DbError(kv::DbErrorKind::Statement,
                                  kv::UnitFactors::missingFactorText(q.text(1), units->name(failed)));
            v[0] = *qty;
        }
        // Comparing with the previous row is enough because of the query's order. If one unit
        // converts to 120 and the next to 30, the group ends with 150 and its amounts are added
        // likewise; the texts stay those of its first row.
        if (item == lastItem && second == lastSecond) {
            // the same item and group in another unit
            for (size_t i = 0; i < v.size(); ++i) totals.back()[i] += v[i];
            continue;
        }
        SummaryRow r;
        r.itemId = int(item);
        // The keys must be spelled as in movementSummaryFields: QHash compares case, and a key
        // that is not found just gives an empty cell.
        r.values.insert(QStringLiteral("fitemidnumber"), q.text(1));
        r.values.insert(QStringLiteral("fitemidname"), q.text(2));
        r.values.insert(QStringLiteral("fnumber1"), q.text(3));
        r.values.insert(QStringLiteral("fmodel"), q.text(4));
        const QString prefix = byDept ? QStringLiteral("fdeptid") : QStringLiteral("fsb");
        r.values.insert(prefix + QStringLiteral("number"), q.text(7));
        r.values.insert(byDept ? QStringLiteral("fdeptidname") : QStringLiteral("fsbname"), q.text(8));
        out.push_back(r);
        totals.push_back(v);
        lastItem = item;
        lastSecond = second;
    }
    // Totals turn into text only after the last row, since a group can grow until the next one
    // begins.
    for (size_t r = 0; r < out.size(); ++r)
        for (int i = 0; i < spec.sums.size(); ++i)
            out[r].values.insert(spec.sums[i], totals[r][size_t(i)].toString());
    return out;
}

struct SummaryNames {
    const char* find;
    const char* result;
    const char* caption;
    const char* firstLabel;
    // Passed to addCodeRange with the label: 3 for item codes; secondClass is 5 for departments
    // and 11 for colours.
    int firstClass;
    const char* secondLabel;
    int secondClass;
    // Prefixes of the heading line, which is plainly concatenated; the spaces inside these texts
    // are what separates its parts.
    const char* firstTip;
    const char* secondTip;
};

SummaryNames namesOf(MovementSummary s) {
    switch (s) {
        case MovementSummary::BilletOut:
            return {"frmLBFInd4",  "frmLBResult4", "铝棒出库汇总表", "铝棒代码：", 3, "部门代码：", 5,
                    "铝棒代码： ", "  部门代码: "};
        case MovementSummary::RawOut:
            return {"frmscFInd4",  "frmscResult4", "素材出库汇总表", "产品代码：", 3, "部门代码：", 5,
                    "产品代码： ", "  部门代码: "};
        case MovementSummary::RawIn:
            return {"frmSCFInd3",  "frmSCResult3", "素材入库汇总表", "素材代码：", 3, "部门代码：", 5,
                    "产品编码： ", "  部门代码： "};
        case MovementSummary::ProfileInOut:
            return {"frmXCFind1", "frmXCResult1", "型材收发汇总表", "产品代码：", 3, "色别代码：",
                    11,           "产品代码： ",  "  色别代码: "};
    }
    return {};
}

SummaryCriteria summaryCriteria(const Criteria& c) {
    SummaryCriteria s;
    s.from = c.dateFrom;
    s.to = c.dateTo;
    s.first = c.range(Criterion::First);
    s.second = c.range(Criterion::Second);
    return s;
}

}  // namespace

// The number selects the stored column configuration and is also the report's id, so it must match
// the configured result list.
int movementSummaryId(MovementSummary s) {
    switch (s) {
        case MovementSummary::BilletOut:
            return 618;
        case MovementSummary::RawOut:
            return 608;
        case MovementSummary::RawIn:
            return 607;
        case MovementSummary::ProfileInOut:
            return 609;
    }
    return 0;
}

// Lists item texts, group texts, then measures; billets give eight fields, ending in fqty and
// famount. Group and measures follow specOf, but the text keys are spelled again in summarise and
// must be changed in both places.
QStringList movementSummaryFields(MovementSummary s) {
    QStringList f{QStringLiteral("fitemidnumber"), QStringLiteral("fitemidname"), QStringLiteral("fnumber1"),
                  QStringLiteral("fmodel")};
    if (specOf(s).second == QLatin1String("fdept"))
        f << QStringLiteral("fdeptidnumber") << QStringLiteral("fdeptidname");
    else
        f << QStringLiteral("fsbnumber") << QStringLiteral("fsbname");
    return f + specOf(s).sums;
}

std::vector<SummaryRow> sp_QT_LBoutSum(kv::Database& db, const SummaryCriteria& c) {
    return summarise(db, MovementSummary::BilletOut, c);
}
std::vector<SummaryRow> sp_QT_scoutSum(kv::Database& db, const SummaryCriteria& c) {
    return summarise(db, MovementSummary::RawOut, c);
}
std::vector<SummaryRow> sp_QT_SCInSum(kv::Database& db, const SummaryCriteria& c) {
    return summarise(db, MovementSummary::RawIn, c);
}
std::vector<SummaryRow> sp_QT_xcInOutSum(kv::Database& db, const SummaryCriteria& c) {
    return summarise(db, MovementSummary::ProfileInOut, c);
}
std::vector<SummaryRow> movementSums(kv::Database& db, MovementSummary s, const SummaryCriteria& c) {
    return summarise(db, s, c);
}

// The columns are fixed here for the life of the definition; a configuration changed later shows
// only in a report built afterwards.
ReportDef movementSummaryReport(kv::Database& db, MovementSummary s) {
    const SummaryNames n = namesOf(s);
    const reportframe::ConfiguredColumns cols =
        reportframe::configuredColumns(db, movementSummaryId(s), movementSummaryFields(s));
    ReportDef d;
    d.windowName = QString::fromLatin1(n.result);
    d.caption = QString::fromUtf8(n.caption);
    d.reportId = movementSummaryId(s);
    d.widthKey = QStringLiteral("R") + d.windowName;
    d.printing = reportframe::Printing::Engine;
    d.subHeading = true;
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    d.columns << reportframe::ReportColumn{QString(), 900, Qt::AlignLeft, {}, true};
    d.columns << cols.columns;
    // The item id occupies grid column 0, so configured positions move up by one: configured
    // column 6 is grid column 7.
    for (int c : cols.summed) d.totalColumns << kSummaryFirstConfigured + c;
    d.totalCaptionColumn = kSummaryFirstConfigured + cols.firstUnsummed();
    d.toolbar = stockreport::filterToolbar();
    // header items 2 to 4: the two ranges and the dates
    d.headerTexts = [](const QStringList& h) {
        return appendedFrom2({h.value(kFirstHeading), h.value(kSecondHeading), dateRangeText(h)});
    };
    // Runs after this function has returned, so the summary and its columns are captured by value.
    d.query = [s, cols](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        ReportResult r;
        r.subHeading = cols.tip();
        for (const SummaryRow& row : movementSums(db, s, summaryCriteria(c))) {
            // The SQL has finished by the time this is tested; a cancelled run gives an empty
            // result, not a partial one.
            if (cancel) return ReportResult{};
            ReportRow g;
            g.cells = QStringList(kSummaryFirstConfigured);
            g.cells[kSummaryItemId] = QString::number(row.itemId);
            for (const QString& f : cols.fields) g.cells << row.values.value(f);
            r.rows << g;
        }
        QList<int> merged;
        for (int m : cols.merged) merged << kSummaryFirstConfigured + m;
        // Needs the complete rows in item order; the item id is handed over as the key for telling
        // a repeat.
        reportframe::blankRepeatedMerges(r.rows, merged, kSummaryItemId);
        return r;
    };
    return d;
}

reportframe::FindDef movementSummaryFind(MovementSummary s) {
    const SummaryNames n = namesOf(s);
    reportframe::FindDef d;
    d.tab = QStringLiteral("条件");
    d.windowName = QString::fromLatin1(n.find);
    d.caption = QString::fromUtf8(n.caption);
    d.size = QSize(6360, 3225) / kvui::kTwipsPerPixel;
    // The order of the two code ranges fixes kFirstHeading and kSecondHeading; swapping the calls
    // would swap the texts in the heading. The dates default to the current month so far: on 18
    // May, 1 May to 18 May.
    d.build = [n](reportframe::CriteriaPanel& p) {
        const QDate today = QDate::currentDate();
        p.addCodeRange(Criterion::First, QString::fromUtf8(n.firstLabel), n.firstClass);
        p.addCodeRange(Criterion::Second, QString::fromUtf8(n.secondLabel), n.secondClass);
        p.addDateRange(QStringLiteral("日   期："), QDate(today.year(), today.month(), 1), today);
    };
    d.validate = dateRangeRefusal;
    d.headingLine = [n](const Criteria&, const QStringList& h) {
        return QString::fromUtf8(n.firstTip) + h.value(kFirstHeading) + QString::fromUtf8(n.secondTip) +
               h.value(kSecondHeading) + QStringLiteral("  日期： ") + dateRangeText(h);
    };
    d.filterModal = false;
    return d;
}

reportframe::ReportFindWindow* makeMovementSummaryWindow(const reportframe::ReportEnv& env, MovementSummary s,
                                                         QWidget* parent) {
    // The definition is finished inside withDb before the window exists, and is then moved into
    // it.
    ReportDef report =
        reportframe::withDb(env, [&](kv::Database& db) { return movementSummaryReport(db, s); });
    return new reportframe::ReportFindWindow(env, movementSummaryFind(s), std::move(report), parent);
}

}  // namespace tradereport
