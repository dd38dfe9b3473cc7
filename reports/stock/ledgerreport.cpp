#include "reports/stock/ledgerreport.h"

#include <QSqlQuery>

#include "common/msgbox.h"
#include "common/rowreader.h"
#include "reports/frame/reportformat.h"
#include "reports/frame/resultwindow.h"
#include "reports/stock/detailreport.h"
#include "reports/stock/summarysupport.h"

namespace stockreport {

using kv::Decimal;
using kv::StockLedger;
using reportframe::Criteria;
using reportframe::ReportColumn;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;

namespace {

constexpr int kColumns = 22;
constexpr int kIn = 6, kOut = 11, kBalance = 16;  // each: boxes, pieces, m², price, amount
constexpr int kMemo = 21;

ReportColumn col(const char* caption, int width, Qt::Alignment align, const QString& format = {},
                 bool hidden = false) {
    return ReportColumn{QString::fromUtf8(caption), width, align, format, hidden};
}

// A value's cell: empty for 0.
QString cellOf(const Decimal& d) { return d.isZero() ? QString() : d.toString(); }

// A group's five cells: the posted boxes, pieces, m², the price per m² (when neither m² nor amount is 0) and
// the amount; cells that are 0 stay empty.
void putGroup(QStringList& cells, int base, const kv::StockMeasures& m, int priceDecimals) {
    cells[base] = cellOf(m.qty);
    cells[base + 1] = cellOf(m.zs);
    cells[base + 2] = cellOf(m.weight);
    if (!m.weight.isZero() && !m.amount.isZero())
        if (const auto price = reportframe::divideHalfEven(m.amount, m.weight, priceDecimals))
            cells[base + 3] = cellOf(*price);
    cells[base + 4] = cellOf(m.amount);
}

kv::MovementFilter filterOf(const Criteria& c) {
    kv::MovementFilter f;
    f.items = {c.range(QStringLiteral("item")).from, c.range(QStringLiteral("item")).to, false};
    f.stocks = {c.range(QStringLiteral("stock")).from, c.range(QStringLiteral("stock")).to, false};
    f.places = {c.range(QStringLiteral("place")).from, c.range(QStringLiteral("place")).to, false};
    return f;
}

// The ledger grid of both windows.
ReportDef ledgerGrid(Figures f) {
    ReportDef d;
    d.caption = QStringLiteral("库存台账");
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
    d.columns << col("finterid", 900, left, {}, true) << col("fitemid", 900, left, {}, true)
              << col("日期", 1000, centre) << col("单据类型", 1000, left) << col("单据编号", 1300, left)
              << col("摘要", 1200, left);
    for (int g = 0; g < 3; ++g) {
        d.columns << col("箱数", 900, right, QStringLiteral("#,###"))
                  << col("片数", 900, right, QStringLiteral("#,###"))
                  << col("平方", 900, right, reportframe::quantityFormat(f.qtyDecimals))
                  << col("单价", 900, right, reportframe::priceFormat(f.priceDecimals))
                  << col("金额", 1100, right, QStringLiteral("#,###.##"));
    }
    d.columns << col("备注", 1200, right);
    d.headerRows = 2;
    for (int c : {0, 1, 2, 3, 4, 5, kMemo})
        d.header << reportframe::HeaderCell{0, c, 2, 1, d.columns[c].caption};
    d.header << reportframe::HeaderCell{0, kIn, 1, 5, QStringLiteral("收入")}
             << reportframe::HeaderCell{0, kOut, 1, 5, QStringLiteral("发出")}
             << reportframe::HeaderCell{0, kBalance, 1, 5, QStringLiteral("结余")};
    for (int c = kIn; c < kMemo; ++c) d.header << reportframe::HeaderCell{1, c, 1, 1, d.columns[c].caption};
    d.subHeading = true;
    d.drillCaption = QStringLiteral("关联报表查看");
    d.drillKey = QKeySequence(Qt::CTRL | Qt::Key_R);
    d.drillMenu = QStringLiteral("关联报表(&V)");
    d.drill = openBillOfRow;
    return d;
}

}  // namespace

QList<ReportRow> ledgerRows(const std::vector<StockLedger::Row>& rows, int itemId, int priceDecimals) {
    QList<ReportRow> out;
    out.reserve(qsizetype(rows.size()));
    const QString item = QString::number(itemId);
    kv::StockMeasures balance, in, issued;
    for (const StockLedger::Row& r : rows) {
        ReportRow g;
        g.cells = QStringList(kColumns);
        g.cells[0] = QString::number(r.interId);
        g.cells[1] = item;
        g.cells[2] = kv::isoDateText(r.date);
        g.cells[3] = r.transType;
        g.cells[4] = r.billNo;
        g.cells[5] = r.exp;
        switch (r.type) {
            case StockLedger::Row::Opening:
                balance = r.opening;
                in = issued = {};
                putGroup(g.cells, kBalance, balance, priceDecimals);
                g.kind = reportframe::RowKind::Subtotal;
                break;
            case StockLedger::Row::Movement:
                balance += r.in;
                balance += -r.out;
                in += r.in;
                issued += r.out;
                putGroup(g.cells, kIn, r.in, priceDecimals);
                putGroup(g.cells, kOut, r.out, priceDecimals);
                putGroup(g.cells, kBalance, balance, priceDecimals);
                g.cells[kMemo] = r.memory;
                break;
            case StockLedger::Row::Totals:
                putGroup(g.cells, kIn, in, priceDecimals);
                putGroup(g.cells, kOut, issued, priceDecimals);
                putGroup(g.cells, kBalance, balance, priceDecimals);
                g.kind = reportframe::RowKind::Total;
                break;
            default:
                break;
        }
        out << g;
    }
    return out;
}

std::pair<QDate, QDate> ledgerDays(kv::Database& db, const QDate& fromMonth, const QDate& toMonth) {
    const auto first = kv::StockPeriods::range(db, {fromMonth.year(), fromMonth.month()});
    const auto last = kv::StockPeriods::range(db, {toMonth.year(), toMonth.month()});
    const QDate from = first ? first->start : QDate(fromMonth.year(), fromMonth.month(), 1);
    const QDate to = last ? last->end : QDate(toMonth.year(), toMonth.month(), 1).addMonths(1).addDays(-1);
    return {from, to};
}

ReportResult ledgerPage(kv::Database& db, const QDate& from, const QDate& to, int itemId,
                        const kv::MovementFilter& locations, Figures f) {
    ReportResult r;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT i.fNumber, i.fName, c.fModel FROM ICItem c JOIN tblItem i ON "
                               "i.fitemid = c.fitemid WHERE c.fitemid = ?"),
                {itemId});
    if (q.next())
        r.subHeading = QStringLiteral("物料代码：") + q.value(0).toString() + QStringLiteral("，物料名称：") +
                       q.value(1).toString() + QStringLiteral("，规格型号：") + q.value(2).toString();
    r.rows = ledgerRows(StockLedger::deskTop(db, from, to, itemId, locations), itemId, f.priceDecimals);
    return r;
}

ReportResult stockLedgerRun(kv::Database& db, const Criteria& c, Figures f,
                            const reportframe::CancelFlag& cancel) {
    const auto [from, to] = ledgerDays(db, c.dateFrom, c.dateTo);
    const kv::MovementFilter filter = filterOf(c);
    const std::vector<int> items =
        StockLedger::itemInfo(db, from, to, filter, c.checks.value(QStringLiteral("noMovement")),
                              c.checks.value(QStringLiteral("zeroBalance")));
    ReportResult r;
    if (items.empty()) {
        r.refusal = QStringLiteral("没有符合条件的数据!");
        return r;
    }
    if (cancel) return {};
    r = ledgerPage(db, from, to, items.front(), filter, f);
    for (int id : items) r.pageKeys << QString::number(id);
    return r;
}

ReportResult stockLedgerPage(kv::Database& db, const Criteria& c, const QString& key, Figures f) {
    const auto [from, to] = ledgerDays(db, c.dateFrom, c.dateTo);
    return ledgerPage(db, from, to, key.toInt(), filterOf(c), f);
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

ReportDef stockLedgerReport(Figures f) {
    ReportDef d = ledgerGrid(f);
    d.windowName = QStringLiteral("frmGoodsDetailByItemResult");
    d.widthKey = QStringLiteral("R") + d.windowName;
    d.lockKey = QStringLiteral("ReportA100");
    d.reportId = 74;
    d.printing = reportframe::Printing::Engine;
    d.subHeadingItem = 4;
    d.toolbar = pagedLedgerToolbar();
    d.query = [f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return stockLedgerRun(db, c, f, cancel);
    };
    d.pageQuery = [f](kv::Database& db, const Criteria& c, const QString& key,
                      const reportframe::CancelFlag&) { return stockLedgerPage(db, c, key, f); };
    d.pickPage = [](reportframe::ReportResultWindow& w) -> std::optional<QString> {
        try {
            const std::optional<QString> code = reportframe::pickRecord(w.env(), 3, false);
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

reportframe::FindDef stockLedgerFind() {
    reportframe::FindDef d;
    d.windowName = QStringLiteral("frmGoodsDetailByItemFind");
    d.caption = QStringLiteral("库存台账");
    d.build = [](reportframe::CriteriaPanel& p) {
        const QDate today = QDate::currentDate();
        p.addDateRange(QStringLiteral("起始日期:"), today.addMonths(-1), today, QStringLiteral("yyyy-MM"));
        p.addCodeRange(QStringLiteral("item"), QStringLiteral("物料代码:"), 3);
        p.addCodeRange(QStringLiteral("stock"), QStringLiteral("仓库代码:"), 4);
        p.addCodeRange(QStringLiteral("place"), QStringLiteral("库    位:"), 10);
        p.addCheck(QStringLiteral("noMovement"), QStringLiteral("本期未发生不显示"));
        p.addCheck(QStringLiteral("zeroBalance"), QStringLiteral("余额为零不显示"));
    };
    // the pickers show months: they are compared as months
    d.validate = monthOrderRefusal;
    d.headingLine = [](const Criteria&, const QStringList& h) {
        return QStringLiteral("仓库代码:") + h.value(3) + QStringLiteral("\r\n库位代码:") + h.value(4);
    };
    d.filterModal = false;
    return d;
}

reportframe::ReportFindWindow* makeStockLedgerWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    return new reportframe::ReportFindWindow(env, stockLedgerFind(), stockLedgerReport(f), parent);
}

ReportDef itemLedgerReport(Figures f) {
    ReportDef d = ledgerGrid(f);
    d.windowName = QStringLiteral("frmGoodsDetailByItemResultA");
    d.widthKey = QStringLiteral("R") + d.windowName;
    d.keepWidths = false;
    d.lockCommand = true;
    d.printing = reportframe::Printing::None;
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    d.toolbar = {{QStringLiteral("Exit"), QStringLiteral("关闭")}};
    return d;
}

std::function<QDate()>& ledgerToday() {
    static std::function<QDate()> today = [] { return QDate::currentDate(); };
    return today;
}

reportframe::ReportResultWindow* openItemLedger(reportframe::ReportResultWindow& stock, int itemId) {
    // the ledger's own right, as its entry checks it
    if (!reportframe::hasRight(stock.env(), "R12")) return nullptr;
    const Figures f{stock.env().values.qtyDecimals, stock.env().values.priceDecimals};
    auto* w = stock.findChild<reportframe::ReportResultWindow*>(QStringLiteral("frmGoodsDetailByItemResultA"),
                                                                Qt::FindDirectChildrenOnly);
    if (!w) {
        w = new reportframe::ReportResultWindow(stock.env(), itemLedgerReport(f), &stock);
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    // the month that ends today; a shorter month ends the range back on its last day
    const QDate to = ledgerToday()();
    const QDate from = to.addMonths(-1);
    if (!w->runJob([from, to, itemId, f](kv::Database& db, const reportframe::CancelFlag&) {
            return ledgerPage(db, from, to, itemId, {}, f);
        }))
        return nullptr;
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void installStockLedgerDrill() {
    stockLedgerDrill() = [](reportframe::ReportResultWindow& w, int itemId) { openItemLedger(w, itemId); };
}

}  // namespace stockreport
