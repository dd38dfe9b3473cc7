/*
 * Produces three stock reports from one set of functions, with InOutKind choosing between a single
 * day, a range of days and a stock period up to a day. inOutFind builds the criteria window,
 * inOutReport describes the grid, and its query calls inOutRows, which gets the balances from
 * StockBalance and adds a total row. In the daily and date range reports a row also leads to the
 * movement detail: drillRow reads the item code and warehouse id that inOutRows left in the cells
 * and passes them to drillFromSummary. The inoutcol positions must therefore agree between rows,
 * columns and drill.
 */
#include "reports/stock/inoutreport.h"

#include <QLabel>
#include <QLineEdit>

#include "common/inifile.h"
#include "common/stock/kindtraits.h"
#include "common/stock/stockbalance.h"
#include "common/stock/stockeffect.h"
#include "reports/frame/resultwindow.h"
#include "reports/stock/detailreport.h"
#include "reports/stock/summarysupport.h"

namespace stockreport {

using kv::Decimal;
using kv::StockBalance;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportColumn;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;
using namespace inoutcol;

namespace {

// The older summary keeps its four code boxes here: R01, R02 the item codes, R03 the highest and
// R04 the lowest warehouse code.
const QString kRangeSection = QStringLiteral("ReportA07");

// The heading texts of the criteria window: the days, then the ranges in the order its panel adds them.
enum InOutHeading { kHeadFrom, kHeadTo, kHeadItem, kHeadStock };

// The four quantities of a row in order: opening, receipts, issues, closing.
constexpr InOutColumn kStages[] = {kOpening, kIn, kOut, kClosing};

// Gives "#,###.###" for 3 decimals and "#,###" for 0 or fewer, so that no bare decimal point is
// left at the end.
QString quantityFormatOf(int decimals) {
    return decimals > 0 ? QStringLiteral("#,###.") + QString(decimals, u'#') : QStringLiteral("#,###");
}

ReportColumn col(const QString& caption, int width, Qt::Alignment align, const QString& format = {},
                 bool hidden = false) {
    return ReportColumn{caption, width, align, format, hidden};
}

// The kind boxes of the movement detail that make a row's figures: receipts and issues, and
// transfers and stocktaking when the run counted them.
QList<int> drillKinds(const Criteria& c) {
    using kv::StockEffect;
    QList<int> kinds;
    auto add = [&kinds](StockEffect::Kind k) {
        // The list is comma-separated text. Skipping empty parts matters because toInt() would
        // turn an empty part into kind 0.
        for (const QString& n : StockEffect::kindList(k).split(u',', Qt::SkipEmptyParts))
            if (!kv::KindTraits::has(n.toInt(), kv::KindTrait::Opening)) kinds << n.toInt();
    };
    add(StockEffect::Kind::Receipt);
    add(StockEffect::Kind::Issue);
    // These are the two checks that inOutRows passes to StockBalance, so the drill lists transfers
    // and stocktaking just when the row's figures include them.
    if (c.check(Criterion::Transfers)) add(StockEffect::Kind::Transfer);
    if (c.check(Criterion::Adjustments)) add(StockEffect::Kind::Adjust);
    return kinds;
}

// A row's drill: the item's lines of the run's days, at the row's warehouse on a row per warehouse.
void drillRow(reportframe::ReportResultWindow& w, int row) {
    // In the reports that have a drill this cell holds the item code. The total row leaves it
    // empty, so a drill on that row ends at the next line.
    const QString item = w.model()->stored(row, kKey).trimmed();
    if (item.isEmpty() || item == QLatin1String("合计")) return;
    const Criteria& c = w.context().criteria;
    DetailDrill d;
    d.from = c.dateFrom;
    d.to = c.dateTo;
    // DetailDrill's prefixes stays false, so the detail shows this very code and not longer ones
    // that begin with it.
    d.itemNumber = item;
    d.kinds = drillKinds(c);
    // Without a row per warehouse the id cell is empty, and toInt() makes it 0, which
    // drillFromSummary takes as every warehouse.
    drillFromSummary(w, d, w.model()->stored(row, kStockId).trimmed().toInt());
}

}  // namespace

// Works in three steps: it settles the days for the kind of report, has StockBalance compute the
// quantities, then filters the rows and sums those that remain. The figures and the total come
// from the same loop, so the total covers just the rows shown.
ReportResult inOutRows(kv::Database& db, InOutKind kind, const Criteria& c, Figures f,
                       const reportframe::CancelFlag& cancel) {
    const bool perStock = c.check(Criterion::PerStock);
    QDate from = c.dateFrom, to = c.dateTo;
    QString period;
    if (kind == InOutKind::Daily) {
        to = from;
    } else if (kind == InOutKind::Period) {
        // The chosen day fixes both ends: the range runs from the start of the period it falls in
        // through the day itself. If that period starts on 1 August, 18 August gives 1 to 18
        // August. The label has the form 2005-8, without a leading zero.
        const kv::PeriodRange p = StockBalance::periodOf(db, c.dateFrom);
        period = QStringLiteral("%1-%2").arg(p.ref.year).arg(p.ref.period);
        from = p.start;
        to = c.dateFrom;
    }
    kv::MovementFilter filter;
    const reportframe::CodeRange items = c.range(Criterion::Item), stocks = c.range(Criterion::Stock);
    filter.items = {items.from, items.to, true};
    filter.stocks = {stocks.from, stocks.to, true};
    StockBalance::Kinds kinds;
    kinds.transfers = c.check(Criterion::Transfers);
    kinds.adjustments = c.check(Criterion::Adjustments);
    const std::vector<StockBalance::QuantityRow> rows = StockBalance::quantities(
        db, from, to, filter, perStock ? StockBalance::Group::ItemStock : StockBalance::Group::Item, kinds);
    // Cancelling is looked at once, after the query; what follows works on rows already in memory.
    if (cancel) return {};

    ReportResult r;
    Decimal sums[4];
    for (const StockBalance::QuantityRow& q : rows) {
        // The test on the kind is needed because only the Period window has the Locked box.
        // Without it the other two reports would drop every locked item.
        if (kind == InOutKind::Period && !c.check(Criterion::Locked) && q.item.locked) continue;
        // Both sides must be zero: an item with 5 received and 5 issued has moved and stays,
        // though its balance is unchanged.
        if (c.check(Criterion::NoMovement) && q.in.isZero() && q.out.isZero()) continue;
        if (c.check(Criterion::ZeroBalance) && q.closing().isZero()) continue;
        ReportRow g;
        g.cells = QStringList(kCount);
        // The hidden key is the period in the Period report and the item code in the other two,
        // where drillRow relies on it.
        g.cells[kKey] = kind == InOutKind::Period ? period : q.item.number;
        if (kind == InOutKind::Daily) g.cells[kDay] = from.toString(Qt::ISODate);
        if (kind == InOutKind::Period) g.cells[kDay] = period;
        if (perStock) {
            g.cells[kStock] = q.stockName;
            g.cells[kStockId] = QString::number(q.stockId);
        }
        g.cells[kNumber] = q.item.number;
        g.cells[kName] = q.item.name;
        g.cells[kModel] = q.item.model;
        const Decimal figures[4] = {q.opening, q.in, q.out, q.closing()};
        for (int i = 0; i < 4; ++i) {
            // Quantities are written and summed without rounding here; the number of decimals
            // shown comes from the column format set in inOutReport.
            g.cells[kStages[i]] = figures[i].toString();
            sums[i] += figures[i];
        }
        g.cells[kUnit] = q.unitName;
        g.cells[kMin] = q.item.minQty.toString();
        g.cells[kMax] = q.item.maxQty.toString();
        r.rows << g;
    }
    // With no rows there is no total row either, so an empty result stays empty.
    if (r.rows.isEmpty()) return r;
    ReportRow total;
    total.kind = reportframe::RowKind::Total;
    total.cells = QStringList(kCount);
    // The label goes into the day column, since the key column before it is hidden. Unit, minimum
    // and maximum stay empty on this row.
    total.cells[kDay] = QStringLiteral("合计");
    for (int i = 0; i < 4; ++i) total.cells[kStages[i]] = sums[i].toString();
    r.rows << total;
    return r;
}

ReportDef inOutReport(InOutKind kind, Figures f) {
    ReportDef d;
    const bool period = kind == InOutKind::Period;
    switch (kind) {
        case InOutKind::Daily:
            d.windowName = QStringLiteral("frmInOutDailyReportResult");
            d.caption = QStringLiteral("收发存日报表");
            d.lockKey = QStringLiteral("ReportA4");
            d.reportId = 66;
            d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_Q);
            d.drillKey = QKeySequence(Qt::CTRL | Qt::Key_R);
            // Whether rows are per warehouse is known only from the criteria of a run, so the id
            // is chosen then: 67 with warehouses, 66 without.
            d.reportIdFor = [](const Criteria& c) { return c.check(Criterion::PerStock) ? 67 : 66; };
            // header items 2 to 4 the day and the two ranges
            d.headerTexts = [](const QStringList& h) {
                reportframe::HeaderTexts t;
                // The heading texts are picked by InOutHeading position. value() gives an empty
                // text for a position the list does not have, where indexing would be out of
                // bounds.
                t.appended.insert(2, u' ' + h.value(kHeadFrom));
                t.appended.insert(3, u' ' + h.value(kHeadItem));
                t.appended.insert(4, u' ' + h.value(kHeadStock));
                return t;
            };
            break;
        case InOutKind::DateRange:
            d.windowName = QStringLiteral("frmInOutDateReportResult");
            d.caption = QStringLiteral("收发存时间段报表");
            d.lockKey = QStringLiteral("ReportA10");
            d.reportId = 70;
            d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
            d.reportIdFor = [](const Criteria& c) { return c.check(Criterion::PerStock) ? 71 : 70; };
            break;
        case InOutKind::Period:
            d.windowName = QStringLiteral("frmInOutSumReportResult");
            d.caption = QStringLiteral("收发存汇总表");
            d.lockKey = QStringLiteral("ReportA5");
            d.reportId = 133;
            d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_Q);
            break;
    }
    d.widthKey = d.windowName;
    d.printing = period ? reportframe::Printing::Grid : reportframe::Printing::Engine;
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight;
    const QString qty = quantityFormatOf(f.qtyDecimals);
    const QString first = period ? QStringLiteral("期间") : QStringLiteral("日期");
    const QStringList stages = period ? QStringList{"上期结存", "本期收入", "本期发出", "期末结存"}
                                      : QStringList{"昨日结存", "今日收入", "今日发出", "今日结存"};
    // The order must follow the inoutcol positions used in inOutRows: key, day, warehouse, code,
    // name and model, then the four stages, unit, minimum, maximum and the hidden warehouse id.
    // The first two share a caption, but only the second is visible.
    d.columns << col(first, 900, left, {}, true) << col(first, 1000, left)
              << col(QStringLiteral("仓库名称"), 1200, left) << col(QStringLiteral("物料代码"), 1200, left)
              << col(QStringLiteral("物料名称"), 1500, left) << col(QStringLiteral("规格型号"), 1300, left);
    for (const QString& s : stages) d.columns << col(s, 1100, right, qty);
    d.columns << col(QStringLiteral("默认计量单位"), 1200, left)
              << col(QStringLiteral("最低库存"), 1000, right, qty)
              << col(QStringLiteral("最高库存"), 1000, right, qty) << col(QString(), 600, left, {}, true);
    d.blankZerosFrom = kOpening;
    // The warehouse column is hidden rather than left out, so every other column keeps its
    // position in both layouts.
    d.hiddenFor = [](const Criteria& c) {
        return c.check(Criterion::PerStock) ? QList<int>{} : QList<int>{kStock};
    };
    d.toolbar = auditToolbar();
    // Period rows hold the period where drillRow expects an item code, so that report gets no
    // drill.
    if (!period) {
        d.drillCaption = QStringLiteral("关联报表查看");
        d.drillMenu = QStringLiteral("关联报表(&R)");
        d.drill = drillRow;
    }
    // Kind and figures are captured by value because the query runs after this function has
    // returned.
    d.query = [kind, f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return inOutRows(db, kind, c, f, cancel);
    };
    return d;
}

reportframe::FindDef inOutFind(InOutKind kind, const reportframe::ReportEnv& env) {
    reportframe::FindDef d;
    // Read once and copied into build, so both ends of a date range start on the same day even
    // around midnight.
    const QDate today = QDate::currentDate();
    switch (kind) {
        case InOutKind::Daily:
            d.windowName = QStringLiteral("frmInOutDailyReportFind");
            d.tab = QStringLiteral("条件");
            d.caption = QStringLiteral("收发存日报表");
            d.headingLine = [](const Criteria&, const QStringList& h) {
                return QStringLiteral("日期: ") + h.value(kHeadFrom) + QStringLiteral("\r\n物料代码:") +
                       h.value(kHeadItem) + QStringLiteral("  仓库代码:") + h.value(kHeadStock);
            };
            break;
        case InOutKind::DateRange:
            d.windowName = QStringLiteral("frmInOUtDateReportFind");
            d.tab = QStringLiteral("条件");
            d.caption = QStringLiteral("收发存时间段报表");
            d.validate = [](const Criteria& c) {
                // Equal days pass and give a report of one day. An empty text stands for accepted
                // criteria.
                return c.dateFrom > c.dateTo ? QStringLiteral("起始日期应小于或等于截止日期!") : QString();
            };
            d.headingLine = [](const Criteria&, const QStringList& h) {
                return QStringLiteral("起始日期： ") + h.value(kHeadFrom) + QStringLiteral(" 截止日期：") +
                       h.value(kHeadTo) + QStringLiteral("\r\n物料代码:") + h.value(kHeadItem) +
                       QStringLiteral("  仓库代码:") + h.value(kHeadStock);
            };
            break;
        case InOutKind::Period:
            d.windowName = QStringLiteral("frmInOutSumReportFind");
            d.caption = QStringLiteral("收发存汇总表");
            break;
    }
    // The lambda copies env, which is a reference here, because the panel is built after this
    // function has returned.
    d.build = [kind, env, today](reportframe::CriteriaPanel& p) {
        if (kind == InOutKind::DateRange) p.addDateRange(QStringLiteral("日 期："), today, today);
        // Items are added before warehouses to match kHeadItem and kHeadStock, by which the
        // heading texts are read. Changing the order would swap the two ranges in the headings.
        auto* items = p.addCodeRange(Criterion::Item, QStringLiteral("物料代码："), 3);
        auto* stocks = p.addCodeRange(Criterion::Stock, QStringLiteral("仓库代码："), 4);
        p.addCheck(Criterion::PerStock, QStringLiteral("按仓库汇总"));
        p.addCheck(Criterion::Transfers, QStringLiteral("包含仓库调拨单"));
        p.addCheck(Criterion::Adjustments, QStringLiteral("包含库存盘点单据"));
        if (kind == InOutKind::Period) {
            p.addCheck(Criterion::Locked, QStringLiteral("包含禁用物料"), true);
            p.addCheck(Criterion::NoMovement, QStringLiteral("本期未发生不显示"));
            p.addCheck(Criterion::ZeroBalance, QStringLiteral("余额为零不显示"));
            // the codes last typed, as they were typed
            const kv::IniFile ini(env.values.settingsFile());
            items->box(0)->setText(ini.read(kRangeSection, QStringLiteral("R01")));
            items->box(1)->setText(ini.read(kRangeSection, QStringLiteral("R02")));
            // The warehouse pair is stored the other way round from the item pair: R03 belongs to
            // the upper box and R04 to the lower. onUnload writes it the same way, and changing
            // one side alone would reverse the range at the next opening.
            stocks->box(1)->setText(ini.read(kRangeSection, QStringLiteral("R03")));
            stocks->box(0)->setText(ini.read(kRangeSection, QStringLiteral("R04")));
        } else {
            p.addCheck(Criterion::NoMovement, QStringLiteral("当日未发生不显示"));
            p.addCheck(Criterion::ZeroBalance, QStringLiteral("结余为零不显示"));
        }
        if (kind != InOutKind::DateRange) p.addDay(QStringLiteral("日期："), today);
    };
    // The counterpart of the reading in build. Only the Period window remembers its codes; the
    // other two neither read nor write them.
    if (kind == InOutKind::Period)
        d.onUnload = [env](reportframe::CriteriaPanel& p) {
            kv::IniFile ini(env.values.settingsFile());
            reportframe::CodeRangeBox* items = p.codeRange(Criterion::Item);
            reportframe::CodeRangeBox* stocks = p.codeRange(Criterion::Stock);
            ini.write(kRangeSection, QStringLiteral("R01"), items->box(0)->text());
            ini.write(kRangeSection, QStringLiteral("R02"), items->box(1)->text());
            ini.write(kRangeSection, QStringLiteral("R03"), stocks->box(1)->text());
            ini.write(kRangeSection, QStringLiteral("R04"), stocks->box(0)->text());
        };
    return d;
}

reportframe::ReportFindWindow* makeInOutWindow(const reportframe::ReportEnv& env, InOutKind kind,
                                               QWidget* parent) {
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    auto* w = new reportframe::ReportFindWindow(env, inOutFind(kind, env), inOutReport(kind, f), parent);
    // 刷新 and 审核 do nothing in these windows
    w->resultWindow()->onRefresh = nullptr;
    // inOutFind sets no headingLine for the Period report, so the line would have no text of its
    // own to show.
    if (kind == InOutKind::Period) w->resultWindow()->headingLine()->hide();
    return w;
}

}  // namespace stockreport
