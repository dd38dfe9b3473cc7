#include "reports/stock/detailreport.h"

#include <QCheckBox>
#include <QLabel>
#include <QSqlQuery>

#include "bills/framework/viewer/billviewer.h"
#include "common/msgbox.h"
#include "common/rowreader.h"
#include "common/stock/stockledger.h"
#include "common/stock/stockmovement.h"
#include "reports/frame/reportformat.h"
#include "reports/frame/resultwindow.h"
#include "reports/stock/summarysupport.h"

namespace stockreport {

using reportframe::Criteria;
using reportframe::ReportColumn;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;

namespace {

constexpr int kColumns = 18;
constexpr int kIn = 8;    // 入库: boxes, pieces, m², price, amount
constexpr int kOut = 13;  // 出库: the same

// The kind boxes in their rows of three: the kind each adds, and its built-in caption.
const QList<QPair<int, QString>>& kindBoxes() {
    static const QList<QPair<int, QString>> boxes{
        {1, QStringLiteral("完工入库单")}, {3, QStringLiteral("销售出库单")},
        {5, QStringLiteral("盘点单")},     {7, QStringLiteral("其它入库单")},
        {8, QStringLiteral("其它出库单")}, {6, QStringLiteral("金额调整单")},
        {2, QStringLiteral("采购入库单")}, {4, QStringLiteral("生产领料单")},
        {9, QStringLiteral("仓库调拨单")}};
    return boxes;
}

QMap<int, QString> formatsOf(Figures f) {
    const QString count = QStringLiteral("#,###"), money = QStringLiteral("#,###.##");
    QMap<int, QString> m;
    for (int base : {kIn, kOut}) {
        m.insert(base, count);
        m.insert(base + 1, count);
        m.insert(base + 2, reportframe::quantityFormat(f.qtyDecimals));
        m.insert(base + 3, reportframe::priceFormat(f.priceDecimals));
        m.insert(base + 4, money);
    }
    return m;
}

ReportColumn col(const char* caption, int width, Qt::Alignment align, bool hidden = false) {
    return ReportColumn{QString::fromUtf8(caption), width, align, QString(), hidden};
}

}  // namespace

ReportResult movementDetailRows(kv::Database& db, const Criteria& c, Figures f,
                                const reportframe::CancelFlag& cancel, int firstRows) {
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
    filter.places = {c.range(QStringLiteral("place")).from, c.range(QStringLiteral("place")).to, true};
    const QMap<int, QString> captions = kv::StockLedger::kindCaptions(db);
    QStringList marks;
    for (int i = 0; i < kinds.size(); ++i) marks << QStringLiteral("?");

    // Each side of the movements over the bill tables with its own conditions and values, as the
    // movement view places them: the page and the total need neither the view's names nor its sort.
    struct Leg {
        kv::StockMovement::Leg def;
        QString where;
        kv::Params p;
    };
    const bool sqlite = db.engine() == kv::Engine::SQLite;
    std::vector<Leg> legs;
    for (const kv::StockMovement::Leg& d : kv::StockMovement::legs()) {
        if (d.fixedKind != 0 && !kinds.contains(d.fixedKind)) continue;
        Leg l{d, {}, {c.dateFrom, c.dateTo}};
        l.where = QStringLiteral(" WHERE a.fcancellation = 0 AND %1 AND a.fdate >= ? AND a.fdate <= ?")
                      .arg(d.bills);
        if (d.fixedKind == 0) {
            l.where += QStringLiteral(" AND a.ftrantype IN (%1)").arg(marks.join(u','));
            for (int k : kinds) l.p.push_back(k);
        }
        l.where += kv::movementCondition(db, filter, QStringLiteral("b.fitemid"),
                                         QStringLiteral("coalesce(%1, 0)").arg(d.stock),
                                         QStringLiteral("coalesce(b.fstockplaceid, 0)"), l.p);
        // a summary row of finished-goods receipts by team drills into its team's bills alone
        l.where += teamCondition(db, QStringLiteral("a.finterid"), c.range(QStringLiteral("team")),
                                 c.checks.value(QStringLiteral("noTeam")), l.p);
        // a sales summary row drills into the bills of its customer and salesman alone
        if (c.ranges.contains(QStringLiteral("customer")))
            l.where += billFieldCondition(QStringLiteral("a.finterid"), QStringLiteral("fcustomerid"), 1,
                                          c.range(QStringLiteral("customer")).from, l.p);
        if (c.ranges.contains(QStringLiteral("salesman")))
            l.where += billFieldCondition(QStringLiteral("a.finterid"), QStringLiteral("femperid"), 9,
                                          c.range(QStringLiteral("salesman")).from, l.p);
        if (c.status == 1) l.where += QStringLiteral(" AND a.fstatus = 1");
        legs.push_back(l);
    }
    if (legs.empty()) return r;
    const QString join = db.pick(QStringLiteral("CROSS JOIN"), QStringLiteral("JOIN"));

    // A side's rows in the report's order; `limit` (a bound value) keeps the first ones.
    auto legRows = [join](const Leg& l, bool limit) {
        const kv::StockMovement::Leg& d = l.def;
        return QStringLiteral(
                   "SELECT a.finterid, a.fdate, a.fbillno, %1 AS k, it.fNumber AS num, it.fName AS nm, "
                   "c.fModel AS md, b.fmemory AS mo, %2 AS s, %3 AS q, %4 AS z, %5 AS w, coalesce(b.fprice, "
                   "0) "
                   "AS pr, %6 AS m, b.fentryid AS e FROM icstockbill a %7 icstockbillentry b ON b.finterid = "
                   "a.finterid LEFT JOIN tblItem it ON it.fitemid = b.fitemid LEFT JOIN ICItem c ON "
                   "c.fitemid "
                   "= b.fitemid")
                   .arg(d.kind, d.side, d.placed(QStringLiteral("fqty")), d.placed(QStringLiteral("fzs")),
                        d.placed(QStringLiteral("fweight")), d.placed(QStringLiteral("famount")), join) +
               l.where +
               (limit ? QStringLiteral(
                            " ORDER BY a.fdate, a.ftrantype, a.finterid, it.fNumber, b.fentryid LIMIT ?")
                      : QString());
    };
    // the sides merged in the report's order: by day, then kind, bill, item code and line
    auto pageSql = [legs, legRows](int offset, int n, kv::Params& params) {
        QStringList parts;
        for (const Leg& l : legs) {
            params.insert(params.end(), l.p.begin(), l.p.end());
            if (n >= 0) {
                parts << QStringLiteral("SELECT * FROM (%1) x").arg(legRows(l, true));
                params.push_back(offset + n);
            } else {
                parts << legRows(l, false);
            }
        }
        return QStringLiteral(
                   "SELECT finterid, fdate, fbillno, k, num, nm, md, mo, s, q, z, w, pr, m, e FROM (%1) y "
                   "ORDER BY fdate, k, finterid, num, e")
            .arg(parts.join(QStringLiteral(" UNION ALL ")));
    };
    const QString transfer = kv::StockLedger::transferCaption();
    // `n` data rows from `offset` on (all that are left for -1); each side's boxes, pieces, m² and amount
    // added to `sums` (in, then out) when given
    auto read = [pageSql, captions, transfer](kv::Database& db, int offset, int n,
                                              const reportframe::CancelFlag* cancel, kv::Decimal* sums) {
        kv::Params params;
        QString statement = pageSql(offset, n, params);
        if (n >= 0) {
            statement += QStringLiteral(" LIMIT ? OFFSET ?");
            params.push_back(n);
            params.push_back(offset);
        } else if (offset > 0) {
            statement += db.pick(QStringLiteral(" LIMIT -1 OFFSET ?"), QStringLiteral(" OFFSET ?"));
            params.push_back(offset);
        }
        QList<ReportRow> rows;
        kv::RowReader q(db, statement, params);
        while (q.next()) {
            if (cancel && *cancel) return QList<ReportRow>{};
            ReportRow row;
            row.cells = QStringList(kColumns);
            const int kind = int(q.integer(3));
            row.cells[0] = q.text(0);
            row.cells[1] = q.dateText(1);
            row.cells[2] = q.text(2);
            row.cells[3] = captions.value(kind, transfer);
            for (int col = 4; col <= 7; ++col) row.cells[col] = q.text(col);
            const bool out = q.integer(8) < 0;
            const int base = out ? kOut : kIn;
            kv::Decimal* side = sums ? sums + (out ? 4 : 0) : nullptr;
            const kv::Decimal amount = q.decimal(13);
            row.cells[base + 4] = amount.toString();
            if (side) side[3] += amount;
            // an amount adjustment shows its amount alone
            if (kind != 6) {
                for (int m = 0; m < 4; ++m) {
                    const kv::Decimal v = q.decimal(9 + m);
                    row.cells[base + m] = v.toString();
                    if (side && m < 3) side[m] += v;
                }
            }
            rows << row;
        }
        return rows;
    };
    // the total row: each side's boxes, pieces, m², price over the m² and amount
    auto totalOf = [&](const kv::Decimal* sums) {
        ReportRow total = reportframe::totalRow(kColumns);
        for (int side = 0; side < 2; ++side) {
            const int base = side == 0 ? kIn : kOut;
            const kv::Decimal* m = sums + 4 * side;
            total.cells[base] = m[0].toString();
            total.cells[base + 1] = m[1].toString();
            total.cells[base + 2] = m[2].toString();
            total.cells[base + 3] = reportframe::unitPriceText(m[3], m[2], f.priceDecimals);
            total.cells[base + 4] = m[3].toString();
        }
        return total;
    };

    kv::Decimal sums[8];
    if (firstRows < 0) {
        // every row at once: the totals are summed from the decimals read
        r.rows = read(db, 0, -1, &cancel, sums);
        if (cancel) return {};
        if (!r.rows.isEmpty()) r.rows << totalOf(sums);
        return r;
    }

    // the total row from one aggregate statement over the bill tables, without the names (the item
    // kind places stocktaking lines; a join, as PostgreSQL prices a subquery per line as if it ran on each)
    auto sum = [&](const QString& x) {
        // SQLite holds the figures as doubles: summed as whole millionths, which is exact
        return sqlite ? QStringLiteral("sum(CAST(round(%1 * 1000000) AS INTEGER))").arg(x)
                      : QStringLiteral("sum(%1)").arg(x);
    };
    QStringList sumSql;
    for (const char* side : {"a.s >= 0", "a.s < 0"})
        for (const char* m : {"a.q", "a.z", "a.w", "a.m"}) {
            const QString measure = QString::fromLatin1(m);
            const QString when = measure == QLatin1String("a.m")
                                     ? QLatin1String(side)
                                     : QStringLiteral("%1 AND a.k <> 6").arg(QLatin1String(side));
            sumSql << sum(QStringLiteral("CASE WHEN %1 THEN %2 END").arg(when, measure));
        }
    QStringList totalParts;
    kv::Params p;
    for (const Leg& l : legs) {
        const kv::StockMovement::Leg& d = l.def;
        totalParts << QStringLiteral(
                          "SELECT %1 AS k, %2 AS s, %3 AS q, %4 AS z, %5 AS w, %6 AS m FROM icstockbill a "
                          "%7 icstockbillentry b ON b.finterid = a.finterid LEFT JOIN ICItem c ON c.fitemid "
                          "= b.fitemid")
                              .arg(d.kind, d.side, d.placed(QStringLiteral("fqty")),
                                   d.placed(QStringLiteral("fzs")), d.placed(QStringLiteral("fweight")),
                                   d.placed(QStringLiteral("famount")), join) +
                          l.where;
        p.insert(p.end(), l.p.begin(), l.p.end());
    }
    kv::RowReader agg(
        db,
        QStringLiteral("SELECT count(*), %1 FROM (%2) a")
            .arg(sumSql.join(QStringLiteral(", ")), totalParts.join(QStringLiteral(" UNION ALL "))),
        p);
    if (!agg.next()) return r;
    const qint64 count = agg.integer(0);
    if (count == 0) return r;
    for (int i = 0; i < 8; ++i)
        sums[i] = sqlite ? kv::Decimal::fromUnits(agg.integer(i + 1)) : agg.decimal(i + 1);
    if (cancel) return {};

    r.rows = read(db, 0, firstRows, &cancel, nullptr);
    if (cancel) return {};
    r.unread = int(qMax<qint64>(0, count - r.rows.size()));
    if (r.unread > 0)
        r.more = [read](kv::Database& db, int offset, int n) {
            return read(db, offset, n, nullptr, nullptr);
        };
    r.rows << totalOf(sums);
    return r;
}

ReportDef movementDetailReport(Figures f) {
    ReportDef d;
    d.windowName = QStringLiteral("frmGoodsInOutDetailResult");
    d.caption = QStringLiteral("收发明细表");
    d.widthKey = d.windowName;
    d.lockKey = QStringLiteral("ReportA2");
    d.reportId = 63;
    d.printing = reportframe::Printing::Engine;
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
    d.columns << col("", 900, left, true) << col("日期", 900, centre) << col("单据编号", 900, left)
              << col("单据类型", 900, centre) << col("物料代码", 1305, left) << col("物料名称", 1515, left)
              << col("规格型号", 1590, left) << col("备注", 900, left);
    const QMap<int, QString> formats = formatsOf(f);
    for (int i = 0; i < 2; ++i)
        for (const char* c : {"箱数", "件数", "平方", "单价", "金额"}) {
            ReportColumn rc = col(c, 900, right);
            rc.format = formats.value(int(d.columns.size()));
            d.columns << rc;
        }
    reportframe::setGroupedHeader(d, kIn, 5, {QStringLiteral("入库"), QStringLiteral("出库")});
    d.blankZerosFrom = kIn;
    d.toolbar = filterToolbar();
    d.drillCaption = QStringLiteral("关联单据查看");
    d.drillKey = QKeySequence(Qt::CTRL | Qt::Key_S);
    d.drillMenu = QStringLiteral("关联单据(&B)");
    d.drill = openBillOfRow;
    d.query = [f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return movementDetailRows(db, c, f, cancel);
    };
    return d;
}

reportframe::FindDef movementDetailFind(const reportframe::ReportEnv& env) {
    reportframe::FindDef d;
    d.windowName = QStringLiteral("frmGoodsInOutDetailFind");
    d.caption = QStringLiteral("收发明细表");
    d.build = [env](reportframe::CriteriaPanel& p) {
        p.addDateRange(QStringLiteral("日  期："), QDate(2005, 8, 22), QDate::currentDate());
        p.addCodeRange(QStringLiteral("item"), QStringLiteral("物料代码："), 3);
        p.addCodeRange(QStringLiteral("stock"), QStringLiteral("仓库代码："), 4);
        p.addCodeRange(QStringLiteral("place"), QStringLiteral("库位代码："), 10);
        p.addKinds(kindBoxes(), 3);
        p.addStatus();
        // the kinds' own captions; a box whose kind has none keeps its built-in one
        try {
            reportframe::withDb(env, [&](kv::Database& db) {
                QSqlQuery q =
                    db.exec(QStringLiteral("SELECT fTypeId, fNewBillName FROM tblMaxBillNo WHERE fTypeId "
                                           "BETWEEN 1 AND 9 ORDER BY fTypeId"));
                while (q.next()) {
                    QCheckBox* box = p.kindBox(q.value(0).toInt());
                    const QString caption = q.value(1).toString().trimmed();
                    if (box && !caption.isEmpty()) box->setText(caption);
                }
            });
        } catch (const kv::DbError& e) {
            kv::msgBox(e.text(), QMessageBox::Critical);
        }
    };
    d.headingLine = [](const Criteria&, const QStringList& h) {
        return QStringLiteral("起始日期: ") + h.value(0) + QStringLiteral("  截止日期: ") + h.value(1) +
               QStringLiteral(" 物料代码:") + h.value(2) + QStringLiteral("\r\n 仓库代码：") + h.value(3) +
               QStringLiteral("  库位代码：") + h.value(4);
    };
    d.filterModal = false;
    return d;
}

reportframe::ReportFindWindow* makeMovementDetailWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    return new reportframe::ReportFindWindow(env, movementDetailFind(env), movementDetailReport(f), parent);
}

reportframe::ReportResultWindow* openDetailDrill(const reportframe::ReportEnv& env, const DetailDrill& d,
                                                 QWidget* parent, bool modal) {
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    Criteria c;
    c.dateFrom = d.from;
    c.dateTo = d.to;
    for (const auto& box : kindBoxes())
        if (d.kinds.isEmpty() || d.kinds.contains(box.first)) c.kinds << box.first;
    c.status = d.status;
    c.ranges.insert(QStringLiteral("item"), {d.itemNumber.trimmed(), d.itemNumber.trimmed()});
    c.checks.insert(QStringLiteral("itemExact"), !d.prefixes);
    if (!d.stockNumber.trimmed().isEmpty()) {
        c.ranges.insert(QStringLiteral("stock"), {d.stockNumber.trimmed(), d.stockNumber.trimmed()});
        c.checks.insert(QStringLiteral("stockExact"), true);
    }
    c.ranges.insert(QStringLiteral("team"), d.team);
    c.checks.insert(QStringLiteral("noTeam"), d.noTeam);
    if (d.customer) c.ranges.insert(QStringLiteral("customer"), {*d.customer, *d.customer});
    if (d.salesman) c.ranges.insert(QStringLiteral("salesman"), {*d.salesman, *d.salesman});
    auto* w = new reportframe::ReportResultWindow(env, movementDetailReport(f), parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setDrillMode(1);
    w->context().criteria = c;
    if (!w->runJob([c, f](kv::Database& db, const reportframe::CancelFlag& cancel) {
            return movementDetailRows(db, c, f, cancel);
        })) {
        delete w;
        return nullptr;
    }
    w->headingLine()->setText(d.tip);
    if (modal) {
        w->exec();  // deletes the window when it closes
        return nullptr;
    }
    w->show();
    return w;
}

void drillFromSummary(reportframe::ReportResultWindow& summary, DetailDrill d, int stockId) {
    if (stockId != 0) {
        try {
            d.stockNumber = reportframe::withDb(summary.env(), [&](kv::Database& db) {
                return db.scalar(QStringLiteral("SELECT fNumber FROM tblItem WHERE fitemid = ?"), {stockId})
                    .toString();
            });
        } catch (const kv::DbError& e) {
            kv::msgBox(e.text(), QMessageBox::Critical);
            return;
        }
        if (d.stockNumber.isEmpty()) return;
    }
    QWidget* owner = summary.parentWidget() ? summary.parentWidget()->parentWidget() : nullptr;
    openDetailDrill(summary.env(), d, owner);
}

void openBillOfRow(reportframe::ReportResultWindow& w, int row) {
    bool ok = false;
    const qint64 id = w.model()->stored(row, 0).trimmed().toLongLong(&ok);
    if (!ok || id == 0) return;
    bills::BillViewer::showBill(id, bills::BillViewer::Mode::Report, &w, w.env().db);
}

}  // namespace stockreport
