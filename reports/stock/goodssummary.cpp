/*
 * Sums goods movements per period, item and warehouse and lays them out as opening, receipts,
 * issues and closing. goodsSumRows reads grouped sums from the database, folds them into Line
 * records and writes one row per Line that is not all zero. goodsSumReport describes the grid and
 * runs goodsSumRows as its query, and goodsSumFind describes the criteria window that supplies the
 * periods and item codes. The column enum ties the two halves together: cells are filled by its
 * positions, and the report must add its columns in the same order.
 */
#include "reports/stock/goodssummary.h"

#include <QHash>
#include <QPointer>
#include <QSpinBox>
#include <memory>
#include <optional>
#include <vector>

#include "common/rows.h"
#include "common/stock/stockbalance.h"
#include "common/stock/stockmovement.h"
#include "common/stock/stockprocs.h"
#include "reports/frame/reportformat.h"
#include "reports/stock/summarysupport.h"

namespace stockreport {

using kv::Decimal;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportColumn;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;

namespace {

// A stage's columns: opening, receipts, issues and closing alike.
enum StageColumn { kStageQty, kStagePrice, kStageAmount, kStageWidth };
// The first column is hidden and stays empty.
enum GoodsSumColumn {
    kKey,
    kYear,
    kPeriod,
    kNumber,
    kName,
    kModel,
    kStock,
    kUnit,
    kOpening,
    kIn = kOpening + kStageWidth,
    kOut = kIn + kStageWidth,
    kClosing = kOut + kStageWidth,
    kColumns = kClosing + kStageWidth
};
constexpr int kAmountDecimals = 2;

ReportColumn col(const char* caption, int width, Qt::Alignment align, const QString& format = {},
                 bool hidden = false) {
    return ReportColumn{QString::fromUtf8(caption), width, align, format, hidden};
}

// One line: a period, an item and a warehouse, with its opening, receipts and issues (quantity in
// the item's unit, amount).
struct Line {
    int year = 0, period = 0;
    QString item, name, model, stock, unit;
    // Indexed by stage: 0 opening, 1 receipts, 2 issues. Closing is not stored but worked out when
    // the row is written.
    Decimal qty[3], amount[3];
    // Amounts count too, so a line whose quantities are all 0 but which has an amount keeps its
    // row.
    bool isZero() const {
        for (int i = 0; i < 3; ++i)
            if (!qty[i].isZero() || !amount[i].isZero()) return false;
        return true;
    }
};

// Quantity, price and amount from column `base` on: the quantity to the quantity decimals, the
// amount to cents, the price over the quantity to the price decimals (empty over 0).
void putStage(QStringList& cells, int base, const Decimal& qty, const Decimal& amount, Figures f) {
    cells[base + kStageQty] = reportframe::roundHalfEven(qty, f.qtyDecimals).toString();
    // The price comes from the unrounded quantity and amount, so it can differ from dividing the
    // two cells shown: a quantity of 0.004 at 2 decimals is rounded to zero yet still has a price.
    if (const auto price = reportframe::divideHalfEven(amount, qty, f.priceDecimals))
        cells[base + kStagePrice] = kv::keptText(*price, qMax(0, f.priceDecimals));
    cells[base + kStageAmount] = reportframe::roundHalfEven(amount, kAmountDecimals).toString();
}

// Makes periods comparable as one number: period 12 of 2005 gives 200512, which is below 200601
// for period 1 of 2006. The SQL in goodsSumRows builds the same key from fyear and fperiod, so the
// two must change together.
int periodKey(int year, int period) { return year * 100 + period; }

}  // namespace

ReportResult goodsSumRows(kv::Database& db, const Criteria& c, Figures f,
                          const reportframe::CancelFlag& cancel) {
    ReportResult r;
    kv::MovementFilter filter;
    filter.items = {c.range(Criterion::Item).from, c.range(Criterion::Item).to, true};
    // Parameters are matched by position, so p has to grow in the order in which the question
    // marks join the SQL: the two period keys, the two days, then those of movementCondition.
    kv::Params p{periodKey(c.yearFrom, c.periodFrom), periodKey(c.yearTo, c.periodTo)};
    // The loop below reads these columns by number: 4 is the stage, 5 the movement's unit, 6 and 7
    // the sums, 12 the item's unit. A column put in the middle shifts them all. The left joins
    // keep movements whose item or warehouse record is absent.
    QString sql = QStringLiteral(
        "SELECT a.fyear, a.fperiod, a.fitemid, a.fstockid1, a.ftype, coalesce(a.fUnitid, 0), "
        "round(sum(a.fqty), 6), "
        "round(sum(a.famount), 6), i.fNumber, i.fName, c.fModel, c.ftype, coalesce(c.fUnitId, 0), "
        "coalesce(u.fName, c.fUnit), s.fName FROM vGoodsSum a "
        "LEFT JOIN tblItem i ON i.fitemid = a.fitemid LEFT JOIN ICItem c ON c.fitemid = a.fitemid "
        "LEFT JOIN tblMeasureUnit u ON u.fitemid = c.fUnitId LEFT JOIN tblItem s ON s.fitemid = a.fstockid1 "
        "WHERE a.fyear * 100 + a.fperiod >= ? AND a.fyear * 100 + a.fperiod <= ?");
    // the days of the periods, so that only the movements of those days are read
    const auto first = kv::StockPeriods::range(db, {c.yearFrom, c.periodFrom});
    const auto last = kv::StockPeriods::range(db, {c.yearTo, c.periodTo});
    // The period condition holds either way; if one of the periods has no known range, only the
    // narrowing by day is left out.
    if (first && last) {
        sql += QStringLiteral(" AND a.fdate >= ? AND a.fdate <= ?");
        p.push_back(first->start);
        p.push_back(last->end);
    }
    sql += kv::movementCondition(db, filter, QStringLiteral("a.fitemid"), QString(), QString(), p);
    // The movement's unit is part of the grouping because quantities in different units cannot be
    // added before conversion. One stage of a line can therefore arrive as several rows.
    sql += QStringLiteral(
        " GROUP BY a.fyear, a.fperiod, a.fitemid, a.fstockid1, a.ftype, coalesce(a.fUnitid, 0), i.fNumber, "
        "i.fName, c.fModel, c.ftype, c.fUnitId, u.fName, c.fUnit, s.fNumber, s.fName");
    // This order is also the order of the report, since Lines are appended as they are first met.
    // The ids after the codes keep two items or warehouses with equal codes from mixing.
    sql +=
        db.pick(QStringLiteral(" ORDER BY a.fyear, a.fperiod, i.fNumber, a.fitemid, s.fNumber, a.fstockid1"),
                QStringLiteral(" ORDER BY a.fyear, a.fperiod, i.fNumber COLLATE \"C\", a.fitemid, "
                               "s.fNumber COLLATE \"C\", a.fstockid1"));

    const kv::UnitFactors units = kv::UnitFactors::read(db);
    std::vector<Line> lines;
    QHash<QString, size_t> index;
    kv::Rows q = db.execWhole(sql, p);
    while (q.next()) {
        if (cancel) return {};
        // The slashes keep ids apart: item 1 in warehouse 12 and item 11 in warehouse 2 would
        // otherwise both end in 112.
        const QString key = QStringLiteral("%1/%2/%3/%4")
                                .arg(q.value(0).toInt())
                                .arg(q.value(1).toInt())
                                .arg(q.value(2).toInt())
                                .arg(q.value(3).toInt());
        auto it = index.constFind(key);
        if (it == index.cend()) {
            Line l;
            l.year = q.value(0).toInt();
            l.period = q.value(1).toInt();
            l.item = q.value(8).toString();
            l.name = q.value(9).toString();
            l.model = q.value(10).toString();
            l.unit = q.value(11).toInt() == 1 ? QStringLiteral("片") : q.value(13).toString();
            l.stock = q.value(14).toString();
            // The index holds positions rather than pointers, because push_back may move the
            // Lines; the reference below is taken after it for the same reason.
            it = index.insert(key, lines.size());
            lines.push_back(l);
        }
        Line& l = lines[*it];
        const int stage = q.value(4).toInt() - 1;
        // Stages 1 to 3 become 0 to 2. A row of another stage is skipped after its Line was
        // created, but a Line with nothing else stays zero and is dropped below.
        if (stage < 0 || stage > 2) continue;
        int failed = 0;
        const std::optional<Decimal> qty =
            units.toDefault(kv::decimalAt(q, 6), q.value(5).toInt(), q.value(12).toInt(), &failed);
        // One quantity without a conversion factor ends the whole run with an error naming the
        // item and the unit, instead of giving a sum that lacks it.
        if (!qty)
            throw kv::DbError(kv::DbErrorKind::Statement,
                              kv::UnitFactors::missingFactorText(l.item, units.name(failed)));
        l.qty[stage] += *qty;
        l.amount[stage] += kv::decimalAt(q, 7);
    }
    for (const Line& l : lines) {
        if (l.isZero()) continue;
        ReportRow row;
        row.cells = QStringList(kColumns);
        row.cells[kYear] = QString::number(l.year);
        row.cells[kPeriod] = QString::number(l.period);
        row.cells[kNumber] = l.item;
        row.cells[kName] = l.name;
        row.cells[kModel] = l.model;
        row.cells[kStock] = l.stock;
        row.cells[kUnit] = l.unit;
        putStage(row.cells, kOpening, l.qty[0], l.amount[0], f);
        putStage(row.cells, kIn, l.qty[1], l.amount[1], f);
        putStage(row.cells, kOut, l.qty[2], l.amount[2], f);
        // Closing is worked out from unrounded figures and rounded once, so a row need not add up
        // as shown: at 0 decimals, opening 0.4 and receipts 0.4 show as 0 and 0, closing 0.8 as 1.
        putStage(row.cells, kClosing, l.qty[0] + l.qty[1] - l.qty[2], l.amount[0] + l.amount[1] - l.amount[2],
                 f);
        r.rows << row;
    }
    return r;
}

ReportDef goodsSumReport(Figures f) {
    ReportDef d;
    d.windowName = QStringLiteral("frmGoodsSumResult");
    d.caption = QStringLiteral("存货收发汇总表");
    d.widthKey = d.windowName;
    d.lockKey = QStringLiteral("ReportA3");
    d.reportId = 101;
    d.printing = reportframe::Printing::Grid;
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
    // Eight columns here and four stages of three below make the 20 of kColumns, in the order of
    // GoodsSumColumn.
    d.columns << col("", 900, left, {}, true) << col("年份", 900, centre) << col("期间", 900, centre)
              << col("存货代码", 1305, left) << col("存货名称", 1515, left) << col("规格型号", 1590, left)
              << col("仓库", 900, left) << col("基本计量单位", 900, centre);
    for (int stage = 0; stage < 4; ++stage)
        d.columns << col("数量", 900, right, reportframe::quantityFormat(f.qtyDecimals))
                  << col("单价", 900, right, reportframe::priceFormat(f.priceDecimals))
                  << col("金额", 900, right, QStringLiteral("#,###0.00"));
    reportframe::setGroupedHeader(d, kOpening, kStageWidth,
                                  {QStringLiteral("期初结存"), QStringLiteral("本期收入"),
                                   QStringLiteral("本期发出"), QStringLiteral("期末结存")});
    d.blankZerosFrom = kUnit;
    d.toolbar = filterToolbar();
    d.query = [f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return goodsSumRows(db, c, f, cancel);
    };
    return d;
}

reportframe::FindDef goodsSumFind(const reportframe::ReportEnv& env) {
    reportframe::FindDef d;
    d.windowName = QStringLiteral("frmGoodsSumFind");
    d.caption = QStringLiteral("收发汇总表");
    // Lets validate reach the panel that build receives later. Both lambdas share this one holder,
    // and the QPointer inside turns null when the panel is destroyed, which skips the check of the
    // boxes.
    auto panel = std::make_shared<QPointer<reportframe::CriteriaPanel>>();
    const reportframe::LibraryValues values = env.values;
    d.build = [panel, values](reportframe::CriteriaPanel& p) {
        *panel = &p;
        reportframe::CodeRangeBox* items = p.addCodeRange(Criterion::Item, QStringLiteral("物料代码"), 3);
        p.addMonthRange(QStringLiteral("期间"), values.currentYear, values.currentPeriod);
        // the code range is kept from one opening to the next, the periods start at the current one
        auto* kept = new KeptSettings(values.settingsFile(), QStringLiteral("ReportA05"), &p);
        kept->bind(items->box(0), QStringLiteral("R01"));
        kept->bind(items->box(1), QStringLiteral("R02"));
    };
    d.validate = [panel](const Criteria& c) {
        if (*panel)
            for (int i = 0; i < 4; ++i) {
                const QSpinBox* box = (*panel)->month(i);
                // The boxes' text is examined because the Criteria carry only numbers, in which an
                // empty or half-typed entry no longer shows.
                if (box && (!box->hasAcceptableInput() || box->text().trimmed().isEmpty()))
                    return QStringLiteral("年份和期间必须是整数!");
            }
        if (periodKey(c.yearFrom, c.periodFrom) > periodKey(c.yearTo, c.periodTo))
            return QStringLiteral("请按从小到大的顺序输入！");
        return QString();
    };
    d.refusalIcon = QMessageBox::Critical;
    d.filterModal = false;
    return d;
}

reportframe::ReportFindWindow* makeGoodsSumWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    return new reportframe::ReportFindWindow(env, goodsSumFind(env), goodsSumReport(f), parent);
}

}  // namespace stockreport
