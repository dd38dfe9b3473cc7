/*
 * Compares the stock of items, or of their batches, with the minimum and maximum set for them and
 * lists what is short or in excess. Two routes lead to noticeRows: the criteria window, through
 * the query stored by noticeReport, and the bar above the result grid, through
 * NoticeBar::runQuery. The first asks per item or per batch, the second always per item with its
 * own choice of short, excess and normal rows. On both routes a stock line without a quantity
 * raises an error before a row is read.
 */
#include "reports/stock/stocknotice.h"

#include <QCheckBox>
#include <QLabel>
#include <optional>

#include "common/rows.h"
#include "common/stock/stockbalance.h"
#include "common/stock/stockmovement.h"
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

// The first column is hidden and stays empty.
enum NoticeColumn {
    // These values index both the cells of a row and the report's columns, so the order here must
    // match the order in which noticeReport appends its columns.
    kKey,
    kNumber,
    kName,
    kModel,
    kBatch,
    kMin,
    kMax,
    kStock,
    kExcess,
    kShort,
    kUnit,
    kColumns
};

// The heading texts: the (absent) days, then the item range.
enum NoticeHeading { kHeadFrom, kHeadTo, kHeadItem };

ReportColumn col(const QString& caption, int width, Qt::Alignment align, const QString& format = {},
                 bool hidden = false) {
    return ReportColumn{caption, width, align, format, hidden};
}

// Keeps NULL apart from zero: with stock 5, a maximum of 0 gives an excess of 5, while a NULL
// maximum gives none.
std::optional<Decimal> optionalAt(const kv::Rows& q, int i) {
    if (q.value(i).isNull()) return std::nullopt;
    return kv::decimalAt(q, i);
}

// Ties go to the even digit, so with no decimals 2.5 becomes 2 and 3.5 becomes 4. An absent value
// becomes an empty text, not 0.
QString rounded(const std::optional<Decimal>& d, int decimals) {
    return d ? reportframe::roundHalfEven(*d, decimals).toString() : QString();
}

// A stock line whose quantity cannot be brought into its item's unit stops the report by name.
void refuseUnconvertible(kv::Database& db, const kv::MovementFilter& filter) {
    kv::Params p;
    // The item condition is appended straight to the WHERE clause and adds its values to p, so the
    // same p must go to execWhole with the finished text.
    const QString sql =
        QStringLiteral(
            "SELECT n.funitid, n.fItemUnitId, i.fNumber FROM vGNoticeStock n JOIN tblItem i ON i.fitemid = "
            "n.fitemid WHERE n.fQty IS NULL") +
        kv::movementCondition(db, filter, QStringLiteral("n.fitemid"), QString(), QString(), p);
    kv::Rows q = db.execWhole(sql, p);
    // Only the first line found is reported; no line at all means the report may go on.
    if (!q.next()) return;
    const int unit = q.value(0).toInt(), itemUnit = q.value(1).toInt();
    const QString item = q.value(2).toString();
    q.finish();
    const kv::UnitFactors units = kv::UnitFactors::read(db);
    // The conversion is run just to learn which unit fails, and its result is dropped. Starting
    // from the line's own unit gives the message a name even if toDefault leaves the variable
    // alone.
    int failed = unit;
    units.toDefault(Decimal(1), unit, itemUnit, &failed);
    throw kv::DbError(kv::DbErrorKind::Statement,
                      kv::UnitFactors::missingFactorText(item, units.name(failed)));
}

}  // namespace

ReportResult noticeRows(kv::Database& db, const Criteria& c, NoticeQuery query, Figures f,
                        const reportframe::CancelFlag& cancel) {
    ReportResult r;
    kv::MovementFilter filter;
    filter.items = {c.range(Criterion::Item).from, c.range(Criterion::Item).to, true};
    // Must come before the main query, so that the error replaces the whole report instead of
    // leaving a list with doubtful quantities.
    refuseUnconvertible(db, filter);
    const bool batches = query == NoticeQuery::PerBatch;
    kv::Params p;
    // The item query selects an empty text in place of the batch number, which keeps the later
    // columns at the same positions for both views. The condition 1 = 1 gives the appended item
    // range something to follow.
    QString sql = QStringLiteral(
                      "SELECT fItemNumber, fItemName, fmodel, %1, fMinQty, fMaxQty, fQty, fUnit FROM %2 "
                      "WHERE 1 = 1")
                      .arg(batches ? QStringLiteral("fBatchno") : QStringLiteral("''"),
                           batches ? QStringLiteral("vGNoticeBatchno") : QStringLiteral("vGNotice"));
    sql += kv::movementCondition(db, filter, QStringLiteral("fitemid"), QString(), QString(), p);
    const QString collate = db.pick(QString(), QStringLiteral(" COLLATE \"C\""));
    // The item id separates items that share a number, so the batches of one item stay together.
    sql += QStringLiteral(" ORDER BY fItemNumber%1, fitemid").arg(collate);
    if (batches) sql += QStringLiteral(", fBatchno") + collate;

    // The bar's query ignores this check, as its three own checks choose the rows.
    const bool onlyOff = query != NoticeQuery::Result && c.check(Criterion::OnlyOff);
    Decimal stock, excess, shortage;
    kv::Rows q = db.execWhole(sql, p);
    while (q.next()) {
        // A cancelled run gives back an empty result, dropping the rows gathered so far.
        if (cancel) return {};
        const std::optional<Decimal> min = optionalAt(q, 4), max = optionalAt(q, 5), qty = optionalAt(q, 6);
        // a value that is not there makes its comparison false
        const bool isShort = qty && min && *qty < *min;
        const bool isExcess = qty && max && *qty > *max;
        // Normal needs both limits. With stock 15, minimum 10 and no maximum, a row is neither
        // short, excess nor normal, so the bar's query leaves it out even with all three checks
        // set.
        const bool isNormal = qty && min && max && !isShort && !isExcess;
        if (onlyOff && !isShort && !isExcess) continue;
        // A row stays if one of its states is checked; with no check set, the result is empty.
        if (query == NoticeQuery::Result &&
            !((c.check(Criterion::Short) && isShort) || (c.check(Criterion::Excess) && isExcess) ||
              (c.check(Criterion::Normal) && isNormal)))
            continue;
        ReportRow row;
        row.cells = QStringList(kColumns);
        row.cells[kNumber] = q.value(0).toString();
        row.cells[kName] = q.value(1).toString();
        row.cells[kModel] = q.value(2).toString();
        row.cells[kBatch] = q.value(3).toString();
        row.cells[kMin] = rounded(min, f.qtyDecimals);
        row.cells[kMax] = rounded(max, f.qtyDecimals);
        row.cells[kStock] = rounded(qty, f.qtyDecimals);
        // The difference uses the unrounded figures: at two decimals, stock 12.345 against a
        // maximum of 10 shows 12.34 in stock but 2.345 in excess.
        if (isExcess) row.cells[kExcess] = (*qty - *max).toString();
        if (isShort) row.cells[kShort] = (*min - *qty).toString();
        row.cells[kUnit] = q.value(7).toString();
        // The totals add up the cell texts, so the stock total equals the sum of the rounded
        // figures in the rows.
        stock += Decimal::parse(row.cells[kStock]);
        excess += Decimal::parse(row.cells[kExcess]);
        shortage += Decimal::parse(row.cells[kShort]);
        r.rows << row;
    }
    // Without rows there is no total row either.
    if (r.rows.isEmpty()) return r;
    ReportRow total = reportframe::totalRow(kColumns);
    total.cells[kStock] = stock.toString();
    // Outside the bar's query the totals of excess and shortage stay empty, though they were
    // summed.
    if (query == NoticeQuery::Result) {
        total.cells[kExcess] = excess.toString();
        total.cells[kShort] = shortage.toString();
    }
    r.rows << total;
    return r;
}

ReportDef noticeReport(Figures f, const QString& itemWord) {
    ReportDef d;
    d.windowName = QStringLiteral("frmNoticeResult");
    d.caption = QStringLiteral("存货存量比较表");
    d.printTitle = QStringLiteral("存量比较表");
    d.widthKey = d.windowName;
    d.lockKey = QStringLiteral("ReportA6");
    d.reportId = 64;
    d.printing = reportframe::Printing::Engine;
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight;
    const QString qty = reportframe::quantityFormat(f.qtyDecimals);
    // Appended in the order of NoticeColumn; a column moved here must move there too.
    d.columns << col(QString(), 900, left, {}, true) << col(itemWord + QStringLiteral("代码"), 1305, left)
              << col(itemWord + QStringLiteral("名称"), 1515, left)
              << col(QStringLiteral("规格型号"), 1590, left) << col(QStringLiteral("批次"), 900, left)
              << col(QStringLiteral("最低库存"), 900, right, qty)
              << col(QStringLiteral("最高库存"), 900, right, qty)
              << col(QStringLiteral("实存数量"), 900, right, qty)
              << col(QStringLiteral("超出"), 900, right, qty) << col(QStringLiteral("缺少"), 900, right, qty)
              << col(QStringLiteral("计量单位"), 900, left);
    d.blankZerosFrom = kMin;
    d.toolbar = filterToolbar();
    // The batch check decides the report id, the visibility of the batch column and the query
    // together, so these three must stay in step.
    d.reportIdFor = [](const Criteria& c) { return c.check(Criterion::Batch) ? 65 : 64; };
    d.hiddenFor = [](const Criteria& c) {
        return c.check(Criterion::Batch) ? QList<int>{} : QList<int>{kBatch};
    };
    d.query = [f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return noticeRows(db, c, c.check(Criterion::Batch) ? NoticeQuery::PerBatch : NoticeQuery::PerItem, f,
                          cancel);
    };
    return d;
}

reportframe::FindDef noticeFind(const reportframe::ReportEnv& env) {
    reportframe::FindDef d;
    d.windowName = QStringLiteral("frmNoticeFind");
    d.tab = QStringLiteral("条件");
    d.caption = QStringLiteral("物料存量比较表");
    // Copied out so that the build function holds its own text and does not depend on env still
    // existing when it runs.
    const QString file = env.values.settingsFile();
    d.build = [file](reportframe::CriteriaPanel& p) {
        p.toWord = QStringLiteral("至：");
        p.addCodeRange(Criterion::Item, QStringLiteral("物料代码："), 3);
        QCheckBox* batch = p.addCheck(Criterion::Batch, QStringLiteral("按批次查询"));
        QCheckBox* off = p.addCheck(Criterion::OnlyOff, QStringLiteral("只显示不足与超出物料"));
        auto* kept = new KeptSettings(file, QStringLiteral("ReportA02"), &p);
        kept->bind(batch, QStringLiteral("R03"));
        kept->bind(off, QStringLiteral("R04"));
    };
    d.headingLine = [](const Criteria&, const QStringList& h) {
        // Item is the third heading, index 2; value() gives an empty text if the list is shorter.
        return QStringLiteral("货品代码:") + h.value(kHeadItem);
    };
    return d;
}

NoticeBar::NoticeBar(reportframe::ReportResultWindow& w) : QWidget(&w), w_(w) {
    panel_ = startCriteriaBar(this, w.env());
    panel_->addCodeRange(Criterion::Item, w.env().values.itemWord + QStringLiteral("代码："), 3);
    panel_->addCheck(Criterion::Short, QStringLiteral("缺少"), true);
    panel_->addCheck(Criterion::Excess, QStringLiteral("超出"), true);
    panel_->addCheck(Criterion::Normal, QStringLiteral("正常"), true);
    finishCriteriaBar(this, &w, QStringLiteral("查询(&F)"), [this] { runQuery(); });
}

bool NoticeBar::runQuery() {
    const Criteria c = panel_->criteria();
    const QStringList h = panel_->headings();
    const Figures f{w_.env().values.qtyDecimals, w_.env().values.priceDecimals};
    // The criteria and figures are captured by value, so the job works on the state at the time of
    // the click.
    if (!w_.runJob([c, f](kv::Database& db, const reportframe::CancelFlag& cancel) {
            // An error thrown by noticeRows arises inside this job.
            return noticeRows(db, c, NoticeQuery::Result, f, cancel);
        }))
        return false;
    // Set only after a successful job, so a failed one leaves the kept criteria and the heading
    // line as they were. The batch column is hidden because this query fills it with empty text.
    w_.setRunShape(64, {kBatch});
    w_.context().keepRun(c, h);
    w_.headingLine()->setText(w_.env().values.itemWord + QStringLiteral("代码:") + h.value(kHeadItem));
    return true;
}

reportframe::ReportFindWindow* makeNoticeWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    auto* find =
        new reportframe::ReportFindWindow(env, noticeFind(env), noticeReport(f, env.values.itemWord), parent);
    reportframe::ReportResultWindow* w = find->resultWindow();
    // The bar is a child of the result window and keeps a reference to it, so it must not outlive
    // that window.
    placeAboveGrid(w, w->grid(), new NoticeBar(*w));
    return find;
}

}  // namespace stockreport
