/*
 * Builds the ledger grid, its queries and its windows from a LedgerSettings. A first run goes
 * through ledgerRun, which looks up the items that match the criteria, reads the first one's page
 * and hands the item ids back as page keys; later pages come from ledgerCriteriaPage, which works
 * out the periods and filter again from the criteria. Both end in ledgerItemPage, as does the
 * drill of openDrillLedger: it takes the lines from the settings' callback and has ledgerGridRows
 * turn them into cells. ledgerGrid and ledgerGridRows both place columns by ledgerLayout, which
 * keeps headings and figures aligned.
 */
#include "reports/stock/ledgershape.h"

#include <QHash>

#include "common/msgbox.h"
#include "common/rowreader.h"
#include "common/rows.h"
#include "reports/frame/reportformat.h"
#include "reports/frame/resultwindow.h"
#include "reports/stock/detailreport.h"
#include "reports/stock/summarysupport.h"

namespace stockreport {

using kv::Decimal;
using kv::StockLedger;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportColumn;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;

namespace {

ReportColumn col(const char* caption, int width, Qt::Alignment align, const QString& format = {},
                 bool hidden = false) {
    return ReportColumn{QString::fromUtf8(caption), width, align, format, hidden};
}

// The columns before the groups: the bill id (where openBillOfRow reads it) and the item id hidden,
// then 计量单位 with unitColumn alone.
enum LedgerLeadColumn {
    kLedgerBill,
    kLedgerItem,
    kLedgerDate,
    kLedgerKind,
    kLedgerBillNo,
    kLedgerExp,
    kLedgerLeadCount,
    // The unit starts where the lead without it ends, so the other lead columns keep their numbers
    // whether or not it is shown.
    kLedgerUnit = kLedgerLeadCount,
    kLedgerUnitLeadCount
};
// Moving the bill id column stops the build here instead of letting the drill read another cell as
// a bill id.
static_assert(int{kLedgerBill} == int{kBillIdColumn});

// The groups 收入, 发出 and 结余 in order, the memo after them.
enum LedgerGroup { kLedgerIn, kLedgerOut, kLedgerBalance, kLedgerGroupCount };

// Where the groups stand: after the lead, each as wide as the settings' measures.
struct LedgerLayout {
    // With a lead of 6 and five measures the groups start at columns 6, 11 and 16, the memo is
    // column 21 and the grid has 22 columns. A unit column moves each start one to the right.
    int lead, width;
    int group(LedgerGroup g) const { return lead + width * g; }
    int memo() const { return group(kLedgerGroupCount); }
    int count() const { return memo() + 1; }
};
LedgerLayout ledgerLayout(const LedgerSettings& s) {
    return {s.unitColumn ? kLedgerUnitLeadCount : kLedgerLeadCount, int(s.measures.size())};
}

// The heading texts of the criteria window, in the order its panel adds them.
enum LedgerHeading { kHeadFrom, kHeadTo, kHeadItem, kHeadStock, kHeadPlace };

// The null string leaves the cell blank, so a zero and a figure that was never written look alike
// in the grid.
QString cellOf(const Decimal& d) { return d.isZero() ? QString() : d.toString(); }

Decimal measureOf(const kv::StockMeasures& m, LedgerMeasure which) {
    switch (which) {
        case LedgerMeasure::Boxes:
            return m.qty;
        case LedgerMeasure::Pieces:
            return m.zs;
        case LedgerMeasure::SquareMetres:
            return m.weight;
        case LedgerMeasure::Quantity:
            return m.qty2;
        case LedgerMeasure::Amount:
            return m.amount;
        case LedgerMeasure::Price:
            // A price is not a field of the measures: putGroup works it out. The zero returned for
            // it here means that a price listed right after another price stays empty.
            break;
    }
    return {};
}

// A group's cells from `base` on; cells that are 0 stay empty.
void putGroup(const LedgerSettings& s, QStringList& cells, int base, const kv::StockMeasures& m,
              int priceDecimals) {
    for (size_t i = 0; i < s.measures.size(); ++i) {
        if (s.measures[i] != LedgerMeasure::Price) {
            cells[base + int(i)] = cellOf(measureOf(m, s.measures[i]));
            continue;
        }
        // The divisor is the measure listed just before the price, so a price in first place has
        // none and stays empty. An amount of 1 over 8 m² is 0.125, which at two decimals becomes
        // 0.12 because halves go to the even digit.
        const Decimal per = i > 0 ? measureOf(m, s.measures[i - 1]) : Decimal();
        if (!per.isZero() && !m.amount.isZero())
            if (const auto price = reportframe::divideHalfEven(m.amount, per, priceDecimals))
                cells[base + int(i)] = cellOf(*price);
    }
}

ReportColumn measureColumn(LedgerMeasure m, Figures f) {
    const Qt::Alignment right = Qt::AlignRight;
    switch (m) {
        case LedgerMeasure::Boxes:
            return col("箱数", 900, right, QStringLiteral("#,###"));
        case LedgerMeasure::Pieces:
            return col("片数", 900, right, QStringLiteral("#,###"));
        case LedgerMeasure::SquareMetres:
            return col("平方", 900, right, reportframe::quantityFormat(f.qtyDecimals));
        case LedgerMeasure::Quantity:
            return col("数量", 1000, right, reportframe::quantityFormat(f.qtyDecimals));
        case LedgerMeasure::Price:
            return col("单价", 900, right, reportframe::priceFormat(f.priceDecimals));
        case LedgerMeasure::Amount:
            // Amount leaves the switch for the return below, so the function gives a column on
            // every path.
            break;
    }
    return col("金额", 1100, right, QStringLiteral("#,###.##"));
}

kv::MovementFilter filterOf(const LedgerSettings& s, const Criteria& c) {
    kv::MovementFilter f;
    f.items = {c.range(Criterion::Item).from, c.range(Criterion::Item).to, false};
    f.stocks = {c.range(Criterion::Stock).from, c.range(Criterion::Stock).to, false};
    // Without a place range the places keep their default; ledgerFind leaves the range out of the
    // criteria window under the same setting.
    if (s.placeRange) f.places = {c.range(Criterion::Place).from, c.range(Criterion::Place).to, false};
    f.itemType = s.itemType;
    return f;
}

// The ledger grid of both windows.
ReportDef ledgerGrid(const LedgerSettings& s, Figures f) {
    ReportDef d;
    d.caption = QStringLiteral("库存台账");
    const Qt::Alignment left = Qt::AlignLeft, centre = Qt::AlignHCenter;
    d.columns << col("finterid", 900, left, {}, true) << col("fitemid", 900, left, {}, true)
              << col("日期", 1000, centre) << col("单据类型", 1000, left) << col("单据编号", 1300, left)
              << col("摘要", 1200, left);
    if (s.unitColumn) d.columns << col("计量单位", 900, left);
    // Group by group, then measure by measure: LedgerLayout counts on this order, and putGroup
    // writes its cells by the same index.
    for (int g = 0; g < kLedgerGroupCount; ++g)
        for (LedgerMeasure m : s.measures) d.columns << measureColumn(m, f);
    d.columns << col("备注", 1200, s.memoAlignment);
    const LedgerLayout l = ledgerLayout(s);
    const int memo = l.memo();
    d.headerRows = 2;
    // A header cell is given as row, column, rows spanned, columns spanned and text. The lead
    // columns and the memo span both header rows; a group's title spans its measures, whose own
    // captions go in the second row.
    for (int c = 0; c < l.lead; ++c) d.header << reportframe::HeaderCell{0, c, 2, 1, d.columns[c].caption};
    d.header << reportframe::HeaderCell{0, memo, 2, 1, d.columns[memo].caption};
    d.header << reportframe::HeaderCell{0, l.group(kLedgerIn), 1, l.width, QStringLiteral("收入")}
             << reportframe::HeaderCell{0, l.group(kLedgerOut), 1, l.width, QStringLiteral("发出")}
             << reportframe::HeaderCell{0, l.group(kLedgerBalance), 1, l.width, QStringLiteral("结余")};
    for (int c = l.lead; c < memo; ++c) d.header << reportframe::HeaderCell{1, c, 1, 1, d.columns[c].caption};
    d.subHeading = true;
    d.drillCaption = QStringLiteral("关联报表查看");
    d.drillKey = QKeySequence(Qt::CTRL | Qt::Key_R);
    d.drillMenu = QStringLiteral("关联报表(&V)");
    d.drill = openBillOfRow;
    return d;
}

LedgerItem itemLine(kv::Database& db, int itemId) {
    LedgerItem item;
    // The id stands in as the number, so a caller still has something to name an item by when the
    // query finds no row; found then stays false.
    item.number = QString::number(itemId);
    // kept prepared: every page reads it
    const auto rows =
        db.select(QStringLiteral("SELECT i.fNumber, i.fName, c.fModel, coalesce(u.fName, c.fUnit), "
                                 "coalesce(c.fUnitId, 0) FROM ICItem c JOIN tblItem i ON i.fitemid = "
                                 "c.fitemid LEFT JOIN tblMeasureUnit u ON u.fitemid = c.fUnitId WHERE "
                                 "c.fitemid = ?"),
                  {itemId});
    // The item must be in both ICItem and tblItem to give a row, but a missing unit does not drop
    // it: the unit's text falls back to fUnit, and a null unit id becomes 0.
    if (rows.empty()) return item;
    const QVariantList& v = rows.front();
    return {true, v[0].toString(), v[1].toString(), v[2].toString(), v[3].toString(), v[4].toInt()};
}

}  // namespace

QList<ReportRow> ledgerGridRows(const LedgerSettings& s, const std::vector<LedgerLine>& lines, int itemId,
                                const QString& unit, int priceDecimals) {
    const LedgerLayout layout = ledgerLayout(s);
    QList<ReportRow> rows;
    rows.reserve(qsizetype(lines.size()));
    const QString item = QString::number(itemId);
    // lines of one day share the day's text
    QDate day;
    QString dayText;
    for (const LedgerLine& l : lines) {
        ReportRow g;
        // All cells exist from the start, so the indexed writes below stay in range and a column
        // that is not written remains blank.
        g.cells = QStringList(layout.count());
        g.cells[kLedgerBill] = QString::number(l.interId);
        g.cells[kLedgerItem] = item;
        // The null check forces the first conversion: a first line without a date equals the
        // default day and would otherwise skip it.
        if (l.date != day || dayText.isNull()) {
            day = l.date;
            dayText = kv::isoDateText(l.date);
        }
        g.cells[kLedgerDate] = dayText;
        g.cells[kLedgerKind] = l.transType;
        g.cells[kLedgerBillNo] = l.billNo;
        g.cells[kLedgerExp] = l.exp;
        if (s.unitColumn) g.cells[kLedgerUnit] = unit;
        // An opening row shows only its balance, whatever its line holds as received and issued.
        if (l.type != StockLedger::Row::Opening) {
            putGroup(s, g.cells, layout.group(kLedgerIn), l.in, priceDecimals);
            putGroup(s, g.cells, layout.group(kLedgerOut), l.out, priceDecimals);
        }
        putGroup(s, g.cells, layout.group(kLedgerBalance), l.balance, priceDecimals);
        if (l.type == StockLedger::Row::Movement) g.cells[layout.memo()] = l.memory;
        if (l.type == StockLedger::Row::Opening) g.kind = reportframe::RowKind::Subtotal;
        if (l.type == StockLedger::Row::Totals) g.kind = reportframe::RowKind::Total;
        rows << g;
    }
    return rows;
}

std::pair<QDate, QDate> ledgerDays(kv::Database& db, const QDate& fromMonth, const QDate& toMonth) {
    // Each end is looked up by itself, so one can come from a stored period and the other from the
    // calendar.
    const auto first = kv::StockPeriods::range(db, {fromMonth.year(), fromMonth.month()});
    const auto last = kv::StockPeriods::range(db, {toMonth.year(), toMonth.month()});
    const QDate from = first ? first->start : QDate(fromMonth.year(), fromMonth.month(), 1);
    // The first of the month plus a month, less a day, is the month's last day: February 2024 goes
    // to 1 March and back to 29 February.
    const QDate to = last ? last->end : QDate(toMonth.year(), toMonth.month(), 1).addMonths(1).addDays(-1);
    return {from, to};
}

LedgerPeriods monthPeriods(kv::Database& db, const QDate& fromMonth, const QDate& toMonth) {
    // The query and the hash key count months as year * 12 + month, so monthIndex has to give the
    // same number. February 2024 is 24290 and January 2025 is 24301, which keeps the months in
    // order across the end of a year.
    const int first = monthIndex(fromMonth), last = monthIndex(toMonth);
    QHash<int, std::pair<QDate, QDate>> stored;
    kv::Rows q = db.exec(
        QStringLiteral("SELECT fYear, fPeriod, fStartDate, fEndDate FROM tblPeriod WHERE fTypeId = 1 AND "
                       "fYear * 12 + fPeriod >= ? AND fYear * 12 + fPeriod <= ?"),
        {first, last});
    while (q.next()) {
        const QDate from = kv::dateFromDb(q.value(2)), to = kv::dateFromDb(q.value(3));
        // A row without two valid dates is not stored, so its month falls back to its calendar
        // days in the loop below, as a month without a row does.
        if (from.isValid() && to.isValid())
            stored.insert(q.value(0).toInt() * 12 + q.value(1).toInt(), {from, to});
    }
    LedgerPeriods out;
    // Starting on the 1st keeps addMonths from clamping the day. The list comes out in month order
    // without gaps, and is empty when the first month is after the last.
    for (QDate m(fromMonth.year(), fromMonth.month(), 1); monthIndex(m) <= last; m = m.addMonths(1))
        out.push_back(stored.value(monthIndex(m), {m, m.addMonths(1).addDays(-1)}));
    return out;
}

ReportResult ledgerItemPage(kv::Database& db, const LedgerSettings& s, const LedgerPeriods& periods,
                            int itemId, const kv::MovementFilter& filter, Figures f) {
    ReportResult r;
    const LedgerItem item = itemLine(db, itemId);
    // Only the heading depends on the item being found; the lines are read either way.
    if (item.found)
        r.subHeading = QStringLiteral("物料代码：") + item.number + QStringLiteral("，物料名称：") +
                       item.name + QStringLiteral("，规格型号：") + item.model;
    else if (s.goneItemClearsHeading)
        r.subHeading = QStringLiteral("");
    // The callback gets the item too, so a library can convert to its default unit. The unit's
    // name reaches the grid only with unitColumn.
    r.rows =
        ledgerGridRows(s, s.lines(db, periods, itemId, filter, item), itemId, item.unitName, f.priceDecimals);
    return r;
}

ReportResult ledgerRun(kv::Database& db, const LedgerSettings& s, const Criteria& c, Figures f,
                       const reportframe::CancelFlag& cancel) {
    // The item lookup takes the whole span of days, even when the page itself is split into period
    // blocks.
    const auto [from, to] = ledgerDays(db, c.dateFrom, c.dateTo);
    const kv::MovementFilter filter = filterOf(s, c);
    const std::vector<int> items = StockLedger::itemInfo(db, from, to, filter, c.check(Criterion::NoMovement),
                                                         c.check(Criterion::ZeroBalance));
    ReportResult r;
    // This has to come before items.front(), which needs at least one item.
    if (items.empty()) {
        r.refusal = QStringLiteral("没有符合条件的数据!");
        return r;
    }
    // The flag is looked at between the item lookup and the page read. A cancelled run returns a
    // result with neither rows nor a refusal.
    if (cancel) return {};
    const LedgerPeriods periods =
        s.periodBlocks ? monthPeriods(db, c.dateFrom, c.dateTo) : LedgerPeriods{{from, to}};
    r = ledgerItemPage(db, s, periods, items.front(), filter, f);
    // ledgerItemPage replaces the whole result, so the keys are added after it. They keep the
    // order of the items, which makes the first key the page just read.
    for (int id : items) r.pageKeys << QString::number(id);
    return r;
}

ReportResult ledgerCriteriaPage(kv::Database& db, const LedgerSettings& s, const Criteria& c,
                                const QString& key, Figures f) {
    LedgerPeriods periods;
    // The periods are chosen as in ledgerRun, so that a later page covers the same days as the
    // first. A change to the choice has to be made in both places.
    if (s.periodBlocks) {
        periods = monthPeriods(db, c.dateFrom, c.dateTo);
    } else {
        const auto [from, to] = ledgerDays(db, c.dateFrom, c.dateTo);
        periods = {{from, to}};
    }
    // The key is an item id as text; text that is not a number becomes 0.
    return ledgerItemPage(db, s, periods, key.toInt(), filterOf(s, c), f);
}

QList<reportframe::ToolButton> pagedLedgerToolbar() {
    return {{QStringLiteral("Filter"), QStringLiteral("过滤")},
            {},
            {QStringLiteral("Skip"), QStringLiteral("跳转")},
            {},
            {QStringLiteral("First"), QStringLiteral("首页")},
            {QStringLiteral("Back"), QStringLiteral("后退")},
            {QStringLiteral("Next"), QStringLiteral("前进")},
            {QStringLiteral("End"), QStringLiteral("末页")},
            {},
            {QStringLiteral("Preview"), QStringLiteral("预览")},
            {QStringLiteral("Print"), QStringLiteral("打印")},
            {},
            {QStringLiteral("Exit"), QStringLiteral("关闭")}};
}

ReportDef pagedLedgerReport(const LedgerSettings& s, Figures f) {
    ReportDef d = ledgerGrid(s, f);
    d.windowName = QStringLiteral("frmGoodsDetailByItemResult");
    // drillLedgerReport spells this key out again to borrow the widths, so a new window name or
    // prefix has to be changed there too.
    d.widthKey = QStringLiteral("R") + d.windowName + s.widthKeySuffix;
    d.lockKey = QStringLiteral("ReportA100");
    d.reportId = s.reportId;
    d.templateTable = s.templateTable;
    d.printing = reportframe::Printing::Engine;
    d.subHeadingItem = 4;
    d.closeKey = s.ledgerCloseKey;
    d.toolbar = pagedLedgerToolbar();
    // Settings and figures are captured by value, so the definition stays usable after the
    // arguments of this call are gone.
    d.query = [s, f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return ledgerRun(db, s, c, f, cancel);
    };
    d.pageQuery = [s, f](kv::Database& db, const Criteria& c, const QString& key,
                         const reportframe::CancelFlag&) { return ledgerCriteriaPage(db, s, c, key, f); };
    // 跳转: an item by its code
    d.pickPage = [](reportframe::ReportResultWindow& w) -> std::optional<QString> {
        try {
            const std::optional<QString> code = reportframe::pickRecord(w.env(), 3, false);
            // No code, a blank one or a database error gives nullopt, the last after its message.
            // A picked code still has to be turned into the item id, because that is what page
            // keys hold.
            if (!code || code->trimmed().isEmpty()) return std::nullopt;
            return reportframe::withDb(w.env(), [&](kv::Database& db) {
                return db
                    .scalar(
                        QStringLiteral("SELECT fitemid FROM tblItem WHERE fitemclassid = 3 AND fisDetail = 1 "
                                       "AND fNumber = ?"),
                        {code->trimmed()})
                    .toString();
            });
        } catch (const kv::DbError& e) {
            kv::msgBox(e.text(), QMessageBox::Warning);
            return std::nullopt;
        }
    };
    return d;
}

reportframe::FindDef ledgerFind(const LedgerSettings& s) {
    reportframe::FindDef d;
    d.windowName = QStringLiteral("frmGoodsDetailByItemFind");
    d.tab = QStringLiteral("条件");
    d.caption = QStringLiteral("库存台账");
    const bool places = s.placeRange;
    d.build = [places](reportframe::CriteriaPanel& p) {
        const QDate today = QDate::currentDate();
        p.lastDateCaption = QStringLiteral("截止日期:");
        // The order of these ranges is the order of LedgerHeading, so the two have to change
        // together. The place range comes last, so leaving it out does not shift the headings
        // before it.
        p.addDateRange(QStringLiteral("起始日期:"), today.addMonths(-1), today, QStringLiteral("yyyy-MM"));
        p.addCodeRange(Criterion::Item, QStringLiteral("物料代码:"), 3);
        p.addCodeRange(Criterion::Stock, QStringLiteral("仓库代码:"), 4);
        if (places) p.addCodeRange(Criterion::Place, QStringLiteral("库    位:"), 10);
        p.addCheck(Criterion::NoMovement, QStringLiteral("本期未发生不显示"));
        p.addCheck(Criterion::ZeroBalance, QStringLiteral("余额为零不显示"));
    };
    // the pickers show months: they are compared as months
    d.validate = monthOrderRefusal;
    // The texts are picked by position; value() gives an empty text for a position the list does
    // not have.
    d.headingLine = [places](const Criteria&, const QStringList& h) {
        const QString stocks = QStringLiteral("仓库代码:") + h.value(kHeadStock) + QStringLiteral("\r\n");
        return places ? stocks + QStringLiteral("库位代码:") + h.value(kHeadPlace) : stocks;
    };
    d.filterModal = false;
    return d;
}

ReportDef drillLedgerReport(const LedgerSettings& s, Figures f) {
    // The definition sets no query: openDrillLedger reads the rows and hands them to the window
    // through runJob.
    ReportDef d = ledgerGrid(s, f);
    d.windowName = QStringLiteral("frmGoodsDetailByItemResultA");
    d.widthKey = QStringLiteral("R") + d.windowName + s.widthKeySuffix;
    // it opens with the widths the user gave the ledger window, and keeps none of its own
    if (s.drillTakesLedgerWidths)
        d.userWidthKey = QStringLiteral("RfrmGoodsDetailByItemResult") + s.widthKeySuffix;
    d.keepWidths = false;
    d.lockCommand = true;
    d.printing = reportframe::Printing::None;
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    d.toolbar = {{QStringLiteral("Exit"), QStringLiteral("关闭")}};
    return d;
}

reportframe::ReportResultWindow* openDrillLedger(const LedgerSettings& s,
                                                 reportframe::ReportResultWindow& stock, int itemId,
                                                 const std::function<QDate()>& today) {
    // the ledger's own right, as its entry checks it
    if (!reportframe::hasRight(stock.env(), s.drillRight)) return nullptr;
    const Figures f{stock.env().values.qtyDecimals, stock.env().values.priceDecimals};
    // The name repeats the windowName of drillLedgerReport and must stay equal to it. A ledger
    // found under this stock window is refilled, so a second drill does not open another one.
    auto* w = stock.findChild<reportframe::ReportResultWindow*>(QStringLiteral("frmGoodsDetailByItemResultA"),
                                                                Qt::FindDirectChildrenOnly);
    if (!w) {
        // The stock window is the parent and owns the ledger. Closing the ledger deletes it, so
        // the next drill builds a new one.
        w = new reportframe::ReportResultWindow(s.drillEnv ? s.drillEnv(stock.env()) : stock.env(),
                                                drillLedgerReport(s, f), &stock);
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    // the same day a month back; a shorter month ends the range back on its last day
    const QDate to = today();
    // From 31 March this goes back to the last day of February. The days are used as they are,
    // without ledgerDays, and form one period whatever periodBlocks says.
    const QDate from = to.addMonths(-1);
    // The job works on copies of the values it needs and a default filter in place of criteria.
    // When it does not succeed the function returns before show(), so a window just created does
    // not appear without its rows.
    if (!w->runJob([s, from, to, itemId, f](kv::Database& db, const reportframe::CancelFlag&) {
            return ledgerItemPage(db, s, {{from, to}}, itemId, {}, f);
        }))
        return nullptr;
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

}  // namespace stockreport
