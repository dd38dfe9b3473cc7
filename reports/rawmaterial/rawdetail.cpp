#include "reports/rawmaterial/rawdetail.h"

#include <QCheckBox>
#include <QLabel>

#include "common/msgbox.h"
#include "common/rowreader.h"
#include "common/stock/stockbalance.h"
#include "common/stock/stockledger.h"
#include "common/stock/stockmovement.h"
#include "reports/frame/reportformat.h"
#include "reports/frame/resultwindow.h"
#include "reports/rawmaterial/purchasesummary.h"
#include "reports/stock/detailreport.h"
#include "reports/stock/summarysupport.h"

namespace yclreport {

using kv::Decimal;
using reportframe::Criteria;
using reportframe::ReportColumn;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;

namespace {

constexpr int kColumns = 16;
constexpr int kIn = 8;    // 入库: unit, quantity, price, amount
constexpr int kOut = 12;  // 出库: the same

// The kind boxes in their rows of three: the kind each adds, and its built-in caption.
const QList<QPair<int, QString>>& kindBoxes() {
    static const QList<QPair<int, QString>> boxes{
        {2, QStringLiteral("采购入库单")}, {4, QStringLiteral("生产领料单")},
        {5, QStringLiteral("盘点单")},     {7, QStringLiteral("其它入库单")},
        {8, QStringLiteral("其它出库单")}, {6, QStringLiteral("金额调整单")},
        {1, QStringLiteral("完工入库单")}, {3, QStringLiteral("销售出库单")},
        {9, QStringLiteral("仓库调拨单")}};
    return boxes;
}

QMap<int, QString> formatsOf(Figures f) {
    QMap<int, QString> m;
    for (int base : {kIn, kOut}) {
        m.insert(base + 1, reportframe::quantityFormat(f.qtyDecimals));
        m.insert(base + 2, reportframe::priceFormat(f.priceDecimals));
        m.insert(base + 3, QStringLiteral("#,###.##"));
    }
    return m;
}

QString cellOf(const Decimal& d) { return d.isZero() ? QString() : d.toString(); }

ReportColumn col(const char* caption, int width, Qt::Alignment align, bool hidden = false) {
    return ReportColumn{QString::fromUtf8(caption), width, align, QString(), hidden};
}

}  // namespace

ReportResult rawMovementDetailRows(kv::Database& db, const Criteria& c, Figures f,
                                   const reportframe::CancelFlag& cancel) {
    ReportResult r;
    r.formats = formatsOf(f);
    QList<int> kinds;
    for (int k : c.kinds) {
        kinds << k;
        if (k == 9) kinds << kv::StockMovement::kTransferIssue;
    }
    if (kinds.isEmpty()) return r;  // no kind ticked: nothing matches

    kv::MovementFilter filter;
    filter.items = {c.range(QStringLiteral("item")).from, c.range(QStringLiteral("item")).to,
                    !c.checks.value(QStringLiteral("itemExact"))};
    filter.stocks = {c.range(QStringLiteral("stock")).from, c.range(QStringLiteral("stock")).to,
                     !c.checks.value(QStringLiteral("stockExact"))};
    filter.itemType = 2;
    kv::Params p{c.dateFrom, c.dateTo};
    QStringList marks;
    for (int k : kinds) {
        marks << QStringLiteral("?");
        p.push_back(k);
    }
    QString sql =
        QStringLiteral(
            "SELECT a.finterid, a.fdate, a.fbillno, a.fTrantype, a.fitemidNumber, a.fitemidName, a.fmodel, "
            "a.fmemory, a.fside, a.fqty2, a.famount, a.funitid, coalesce(c.fUnitId, 0), "
            "coalesce(u.fName, c.fUnit) FROM %1 a LEFT JOIN ICItem c ON c.fitemid = a.fitemid "
            "LEFT JOIN tblMeasureUnit u ON u.fitemid = c.fUnitId "
            "WHERE a.fdate >= ? AND a.fdate <= ? AND a.fTrantype IN (%2)")
            .arg(kv::StockMovement::viewName(), marks.join(u','));
    sql += kv::movementCondition(db, filter, QStringLiteral("a.fitemid"), QStringLiteral("a.fstockid"),
                                 QStringLiteral("a.fstockplaceid"), p);
    // a purchase summary's row: the bills of its supplier, or of the run's supplier range
    const QString supplier =
        supplierCondition(db, QStringLiteral("h.fsupplyid"), c.range(QStringLiteral("supplier")),
                          c.checks.value(QStringLiteral("supplierExact")), p);
    if (!supplier.isEmpty())
        sql += QStringLiteral(" AND a.finterid IN (SELECT h.finterid FROM icstockbill h WHERE 1 = 1") +
               supplier + u')';
    if (c.status == 1) sql += QStringLiteral(" AND a.fstatus = 1");
    if (c.checks.value(QStringLiteral("deptExact"))) {
        sql += QStringLiteral(" AND %1 = ?").arg(rawDepartmentCode(QStringLiteral("a")));
        p.push_back(c.range(QStringLiteral("dept")).from.trimmed());
    }
    sql +=
        QStringLiteral(" ORDER BY a.fdate, a.fTrantype, a.finterid, a.fbillno, a.fitemidNumber, a.fentryid");

    const QMap<int, QString> captions = kv::StockLedger::kindCaptions(db);
    const kv::UnitFactors units = kv::UnitFactors::read(db);
    Decimal sums[4];  // quantity and amount received, then issued
    kv::RowReader q(db, sql, p);
    while (q.next()) {
        if (cancel) return {};
        ReportRow row;
        row.cells = QStringList(kColumns);
        const int kind = int(q.integer(3));
        row.cells[0] = q.text(0);
        row.cells[1] = q.dateText(1);
        row.cells[2] = q.text(2);
        row.cells[3] = captions.value(kind, kv::StockLedger::transferCaption());
        for (int i = 4; i <= 7; ++i) row.cells[i] = q.text(i);
        const bool out = q.integer(8) < 0;
        const int base = out ? kOut : kIn;
        // the view gives stocktaking and amount adjustments no quantity: they move the amount alone
        const Decimal qty = units.inDefault(q.decimal(9), int(q.integer(11)), int(q.integer(12)), q.text(4));
        const Decimal amount = q.decimal(10);
        row.cells[base] = q.text(13);
        row.cells[base + 1] = cellOf(qty);
        row.cells[base + 2] = reportframe::unitPriceText(amount, qty, f.priceDecimals);
        row.cells[base + 3] = cellOf(amount);
        sums[out ? 2 : 0] += qty;
        sums[out ? 3 : 1] += amount;
        r.rows << row;
    }
    if (r.rows.isEmpty()) return r;
    ReportRow total = reportframe::totalRow(kColumns);
    for (int side = 0; side < 2; ++side) {
        const int base = side == 0 ? kIn : kOut;
        const Decimal& qty = sums[2 * side];
        const Decimal& amount = sums[2 * side + 1];
        total.cells[base + 1] = cellOf(qty);
        total.cells[base + 2] = reportframe::unitPriceText(amount, qty, f.priceDecimals);
        total.cells[base + 3] = cellOf(amount);
    }
    r.rows << total;
    return r;
}

ReportDef rawMovementDetailReport(Figures f) {
    ReportDef d;
    d.windowName = QStringLiteral("frmGoodsInOutDetailResult");
    d.caption = QStringLiteral("收发明细表");
    d.widthKey = d.windowName + QStringLiteral("YCL");
    d.lockKey = QStringLiteral("ReportA2");
    d.reportId = 2;
    d.templateTable = kvreport::TemplateTable::ReportYCL;
    d.printing = reportframe::Printing::Engine;
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
    d.columns << col("", 900, left, true) << col("日期", 900, centre) << col("单据编号", 900, left)
              << col("单据类型", 900, centre) << col("物料代码", 1305, left) << col("物料名称", 1515, left)
              << col("规格型号", 1590, left) << col("备注", 900, left);
    const QMap<int, QString> formats = formatsOf(f);
    for (int i = 0; i < 2; ++i)
        for (const char* c : {"计量单位", "数量", "单价", "金额"}) {
            ReportColumn rc = col(c, 900, qstrcmp(c, "计量单位") == 0 ? left : right);
            rc.format = formats.value(int(d.columns.size()));
            d.columns << rc;
        }
    reportframe::setGroupedHeader(d, kIn, 4, {QStringLiteral("入库"), QStringLiteral("出库")});
    d.blankZerosFrom = kIn + 1;
    d.toolbar = stockreport::filterToolbar();
    d.drillCaption = QStringLiteral("关联单据查看");
    d.drillKey = QKeySequence(Qt::CTRL | Qt::Key_S);
    d.drillMenu = QStringLiteral("关联单据(&B)");
    d.drill = stockreport::openBillOfRow;
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    d.query = [f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return rawMovementDetailRows(db, c, f, cancel);
    };
    return d;
}

reportframe::FindDef rawMovementDetailFind(const reportframe::ReportEnv& env) {
    reportframe::FindDef d;
    d.windowName = QStringLiteral("frmGoodsInOutDetailFind");
    d.caption = QStringLiteral("收发明细表");
    d.build = [env](reportframe::CriteriaPanel& p) {
        const QDate today = QDate::currentDate();
        p.addDateRange(QStringLiteral("日  期："), QDate(today.year(), today.month(), 1), today);
        p.addCodeRange(QStringLiteral("item"), QStringLiteral("物料代码："), 3);
        p.addCodeRange(QStringLiteral("stock"), QStringLiteral("仓库代码："), 4);
        p.addKinds(kindBoxes(), 3);
        p.addStatus();
        // the kinds' own captions; a box whose kind has none keeps its built-in one
        try {
            reportframe::withDb(env, [&](kv::Database& db) {
                const QMap<int, QString> captions = kv::StockLedger::kindCaptions(db);
                for (auto it = captions.cbegin(); it != captions.cend(); ++it) {
                    QCheckBox* box = it.key() <= 9 ? p.kindBox(it.key()) : nullptr;
                    if (box && !it.value().trimmed().isEmpty()) box->setText(it.value().trimmed());
                }
            });
        } catch (const kv::DbError& e) {
            kv::msgBox(e.text(), QMessageBox::Critical);
        }
    };
    d.validate = [](const Criteria& c) {
        return c.dateFrom > c.dateTo ? QStringLiteral("起始日期应小于或等于截止日期!") : QString();
    };
    d.headingLine = [](const Criteria&, const QStringList& h) {
        return QStringLiteral("起始日期: ") + h.value(0) + QStringLiteral("  截止日期: ") + h.value(1) +
               QStringLiteral(" 物料代码:") + h.value(2) + QStringLiteral("\r\n 仓库代码：") + h.value(3);
    };
    d.filterModal = false;
    return d;
}

reportframe::ReportFindWindow* makeRawMovementDetailWindow(const reportframe::ReportEnv& env,
                                                           QWidget* parent) {
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    return new reportframe::ReportFindWindow(env, rawMovementDetailFind(env), rawMovementDetailReport(f),
                                             parent);
}

reportframe::ReportResultWindow* openRawDetailDrill(const reportframe::ReportEnv& env, const Criteria& c,
                                                    const QString& tip, QWidget* parent, bool modal) {
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    auto* w = new reportframe::ReportResultWindow(env, rawMovementDetailReport(f), parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setDrillMode(1);
    w->context().criteria = c;
    if (!w->runJob([c, f](kv::Database& db, const reportframe::CancelFlag& cancel) {
            return rawMovementDetailRows(db, c, f, cancel);
        })) {
        delete w;
        return nullptr;
    }
    w->headingLine()->setText(tip);
    if (modal) {
        w->exec();  // deletes the window when it closes
        return nullptr;
    }
    w->show();
    return w;
}

QString rawDepartmentCode(const QString& row) {
    return QStringLiteral(
               "coalesce((SELECT dp.fNumber FROM tblItem dp WHERE dp.fitemid = %1.fdeptid AND "
               "dp.fitemclassid "
               "= 5), '')")
        .arg(row);
}

}  // namespace yclreport
