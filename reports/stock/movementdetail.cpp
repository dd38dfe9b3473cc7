#include "reports/stock/movementdetail.h"

#include <QCheckBox>
#include <QLabel>
#include <iterator>

#include "bills/framework/billkind.h"
#include "bills/framework/window/viewer/billviewer.h"
#include "common/msgbox.h"
#include "common/rowreader.h"
#include "common/stock/kindtraits.h"
#include "common/stock/stockledger.h"
#include "common/stock/stockmovement.h"
#include "common/stock/unitfactors.h"
#include "reports/frame/reportformat.h"
#include "reports/frame/resultwindow.h"
#include "reports/stock/dateslices.h"
#include "reports/stock/summarysupport.h"

namespace stockreport {

using kv::Decimal;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportRow;

namespace {

// The columns before the sides; the bill id first, where openBillOfRow reads it.
enum DetailColumn {
    kDetailBill,
    kDetailDate,
    kDetailBillNo,
    kDetailKind,
    kDetailNumber,
    kDetailName,
    kDetailModel,
    kDetailMemo,
    kDetailLeadCount
};
static_assert(int{kDetailBill} == int{kBillIdColumn});

// A side's columns in boxes, and in the item's unit.
enum BoxesSideColumn {
    kSideBoxes,
    kSidePieces,
    kSideArea,
    kSideAreaPrice,
    kSideBoxesAmount,
    kBoxesSideWidth
};
enum QuantitySideColumn { kSideUnit, kSideQty, kSideQtyPrice, kSideQtyAmount, kQuantitySideWidth };

// The sides 入库 and 出库 after the lead, in boxes and in the item's unit.
enum BoxesDetailColumn {
    kDetailBoxesIn = int{kDetailLeadCount},
    kDetailBoxesOut = kDetailBoxesIn + kBoxesSideWidth,
    kDetailBoxesCount = kDetailBoxesOut + kBoxesSideWidth
};
enum QuantityDetailColumn {
    kDetailQtyIn = int{kDetailLeadCount},
    kDetailQtyOut = kDetailQtyIn + kQuantitySideWidth,
    kDetailQtyCount = kDetailQtyOut + kQuantitySideWidth
};

// The heading texts of the criteria window, in the order its panel adds them.
enum DetailHeading { kHeadFrom, kHeadTo, kHeadItem, kHeadStock, kHeadPlace };

// A side's columns: how many, their captions, and the first whose zeros are blanked (from the side's
// first column).
struct Side {
    int width;
    const char* const* captions;
    int blankFrom;
};
constexpr const char* kBoxCaptions[] = {"箱数", "件数", "平方", "单价", "金额"};
constexpr const char* kQuantityCaptions[] = {"计量单位", "数量", "单价", "金额"};
static_assert(int(std::size(kBoxCaptions)) == kBoxesSideWidth &&
              int(std::size(kQuantityCaptions)) == kQuantitySideWidth);

Side sideOf(DetailMeasures m) {
    return m == DetailMeasures::Boxes ? Side{kBoxesSideWidth, kBoxCaptions, kSideBoxes}
                                      : Side{kQuantitySideWidth, kQuantityCaptions, kSideQty};
}
// The first column of 入库 (the same on both measures) and of 出库, and the row's width.
constexpr int kIn = kDetailBoxesIn;
static_assert(int{kDetailBoxesIn} == int{kDetailQtyIn});
int outOf(DetailMeasures m) {
    if (m == DetailMeasures::Boxes) return kDetailBoxesOut;
    return kDetailQtyOut;
}
int columnsOf(DetailMeasures m) {
    if (m == DetailMeasures::Boxes) return kDetailBoxesCount;
    return kDetailQtyCount;
}

QMap<int, QString> formatsOf(DetailMeasures measures, Figures f) {
    const QString count = QStringLiteral("#,###"), money = QStringLiteral("#,###.##");
    const QString qty = reportframe::quantityFormat(f.qtyDecimals),
                  price = reportframe::priceFormat(f.priceDecimals);
    QMap<int, QString> m;
    for (const int base : {kIn, outOf(measures)}) {
        if (measures == DetailMeasures::Boxes) {
            m.insert(base + kSideBoxes, count);
            m.insert(base + kSidePieces, count);
            m.insert(base + kSideArea, qty);
            m.insert(base + kSideAreaPrice, price);
            m.insert(base + kSideBoxesAmount, money);
        } else {
            m.insert(base + kSideQty, qty);
            m.insert(base + kSideQtyPrice, price);
            m.insert(base + kSideQtyAmount, money);
        }
    }
    return m;
}

QString cellOf(const Decimal& d) { return d.isZero() ? QString() : d.toString(); }

// The columns a side's line reads, after the ones every line has, as placed on the leg `d`.
QString measureColumns(DetailMeasures m, const kv::StockMovement::Leg& d) {
    if (m == DetailMeasures::Boxes)
        return QStringLiteral("%1 AS q, %2 AS z, %3 AS w, coalesce(b.fprice, 0) AS pr, %4 AS m")
            .arg(d.placed(QStringLiteral("fqty")), d.placed(QStringLiteral("fzs")),
                 d.placed(QStringLiteral("fweight")), d.placed(QStringLiteral("famount")));
    return QStringLiteral(
               "%1 AS q2, %2 AS m, coalesce(b.funitid, 0) AS u, coalesce(c.fUnitId, 0) AS du, "
               "coalesce(du.fName, c.fUnit) AS un")
        .arg(d.typedQuantity(), d.placed(QStringLiteral("famount")));
}
QString measureNames(DetailMeasures m) {
    return m == DetailMeasures::Boxes ? QStringLiteral("q, z, w, pr, m") : QStringLiteral("q2, m, u, du, un");
}
QString measureJoins(DetailMeasures m) {
    return m == DetailMeasures::Boxes
               ? QString()
               : QStringLiteral(" LEFT JOIN tblMeasureUnit du ON du.fitemid = c.fUnitId");
}

// Each side of the movements over the bill tables with its own conditions and values, as the
// movement view places them: the page and the total need neither the view's names nor its sort.
struct Leg {
    kv::StockMovement::Leg def;
    QString where;
    kv::Params p;
};

std::vector<Leg> legsFor(kv::Database& db, const MovementDetail& m, const Criteria& c,
                         const QList<int>& kinds) {
    kv::MovementFilter filter;
    filter.items = {c.range(Criterion::Item).from, c.range(Criterion::Item).to,
                    !c.check(Criterion::ItemExact)};
    filter.stocks = {c.range(Criterion::Stock).from, c.range(Criterion::Stock).to,
                     !c.check(Criterion::StockExact)};
    // the raw-material detail has no location range
    const reportframe::CodeRange places =
        c.has(Criterion::Place) ? c.range(Criterion::Place) : reportframe::CodeRange{};
    filter.places = {places.from, places.to, true};
    filter.itemType = m.itemType;
    QStringList marks;
    for (int i = 0; i < kinds.size(); ++i) marks << QStringLiteral("?");
    std::vector<Leg> legs;
    for (const kv::StockMovement::Leg& d : kv::StockMovement::legs()) {
        if (d.fixedKind != 0 && !kinds.contains(d.fixedKind)) continue;
        Leg l{d, {}, {c.dateFrom, c.dateTo}};  // the days first: a slice of the total puts its own there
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
        l.where += teamCondition(db, QStringLiteral("a.finterid"), c.range(Criterion::Team),
                                 c.check(Criterion::NoTeam), l.p);
        // a sales summary row drills into the bills of its customer and salesman alone
        if (c.has(Criterion::Customer))
            l.where += billFieldCondition(QStringLiteral("a.finterid"), QStringLiteral("fcustomerid"), 1,
                                          c.range(Criterion::Customer).from, l.p);
        if (c.has(Criterion::Salesman))
            l.where += billFieldCondition(QStringLiteral("a.finterid"), QStringLiteral("femperid"), 9,
                                          c.range(Criterion::Salesman).from, l.p);
        // a purchase summary's row: the bills of its supplier, or of the run's supplier range
        l.where += supplierCondition(db, QStringLiteral("a.fsupplyid"), c.range(Criterion::Supplier),
                                     c.check(Criterion::SupplierExact), l.p);
        if (c.status == 1) l.where += QStringLiteral(" AND a.fstatus = 1");
        // a requisition summary's row: the bills of its department, as the summary groups them
        if (c.check(Criterion::DeptExact)) {
            l.where += QStringLiteral(
                " AND coalesce((SELECT dp.fNumber FROM tblItem dp WHERE dp.fitemid = a.fdeptid AND "
                "dp.fitemclassid = 5), '') = ?");
            l.p.push_back(c.range(Criterion::Dept).from.trimmed());
        }
        legs.push_back(l);
    }
    return legs;
}

// The lines of a detail as rows, and their total.
class DetailReader {
public:
    DetailReader(kv::Database& db, const MovementDetail& m, std::vector<Leg> legs, Figures f)
        : measures_(m.measures),
          legs_(std::move(legs)),
          join_(db.pick(QStringLiteral("CROSS JOIN"), QStringLiteral("JOIN"))),
          captions_(kv::StockLedger::kindCaptions(db)),
          transfer_(kv::StockLedger::transferCaption()),
          f_(f) {
        if (measures_ == DetailMeasures::Quantity) units_ = kv::UnitFactors::read(db);
    }

    // `n` data rows from `offset` on (all that are left for -1); each side's sums added to `sums` (in,
    // then out: boxes, pieces, m² and amount, or quantity and amount) when given
    QList<ReportRow> read(kv::Database& db, int offset, int n, const reportframe::CancelFlag* cancel,
                          Decimal* sums) const {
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
        const int columns = columnsOf(measures_);
        while (q.next()) {
            if (cancel && *cancel) return QList<ReportRow>{};
            ReportRow row;
            row.cells = QStringList(columns);
            const int kind = int(q.integer(3));
            row.cells[kDetailBill] = q.text(0);
            row.cells[kDetailDate] = q.dateText(1);
            row.cells[kDetailBillNo] = q.text(2);
            row.cells[kDetailKind] = captions_.value(kind, transfer_);
            row.cells[kDetailNumber] = q.text(4);
            row.cells[kDetailName] = q.text(5);
            row.cells[kDetailModel] = q.text(6);
            row.cells[kDetailMemo] = q.text(7);
            const bool out = q.integer(8) < 0;
            const int base = out ? outOf(measures_) : kIn;
            if (measures_ == DetailMeasures::Boxes)
                putBoxes(q, kind, row.cells, base, sums ? sums + (out ? 4 : 0) : nullptr);
            else
                putQuantity(q, row.cells, base, sums ? sums + (out ? 2 : 0) : nullptr);
            rows << row;
        }
        return rows;
    }

    // the total row of the sums `read` adds
    ReportRow total(const Decimal* sums) const {
        ReportRow total = reportframe::totalRow(columnsOf(measures_));
        for (int side = 0; side < 2; ++side) {
            const int base = side == 0 ? kIn : outOf(measures_);
            if (measures_ == DetailMeasures::Boxes) {
                const Decimal* m = sums + 4 * side;
                total.cells[base + kSideBoxes] = m[0].toString();
                total.cells[base + kSidePieces] = m[1].toString();
                total.cells[base + kSideArea] = m[2].toString();
                total.cells[base + kSideAreaPrice] = reportframe::unitPriceText(m[3], m[2], f_.priceDecimals);
                total.cells[base + kSideBoxesAmount] = m[3].toString();
            } else {
                const Decimal& qty = sums[2 * side];
                const Decimal& amount = sums[2 * side + 1];
                total.cells[base + kSideQty] = cellOf(qty);
                total.cells[base + kSideQtyPrice] = reportframe::unitPriceText(amount, qty, f_.priceDecimals);
                total.cells[base + kSideQtyAmount] = cellOf(amount);
            }
        }
        return total;
    }

    // The number of lines and each side's boxes, pieces, m² and amount into `sums`, from one aggregate
    // statement over the bill tables.
    qint64 countAndSum(kv::Database& db, Decimal* sums) const {
        kv::Params p;
        kv::RowReader agg(db, totalSql(db.engine(), {}, {}, p), p);
        if (!agg.next()) return 0;
        const qint64 count = agg.integer(0);
        for (int i = 0; i < 8 && count > 0; ++i)
            sums[i] = db.engine() == kv::Engine::SQLite ? Decimal::fromUnits(agg.integer(i + 1))
                                                        : agg.decimal(i + 1);
        return count;
    }

    // The aggregate of countAndSum over the days `from` to `to` of the criteria's range (invalid: the
    // whole range), without the names (the item kind places stocktaking lines; a join, as PostgreSQL
    // prices a subquery per line as if it ran on each). On SQLite its columns are whole numbers.
    QString totalSql(kv::Engine engine, const QDate& from, const QDate& to, kv::Params& p) const {
        const bool sqlite = engine == kv::Engine::SQLite;
        QStringList sumSql;
        for (const char* side : {"a.s >= 0", "a.s < 0"})
            for (const char* m : {"a.q", "a.z", "a.w", "a.m"}) {
                const QString measure = QString::fromLatin1(m);
                const QString when = measure == QLatin1String("a.m")
                                         ? QLatin1String(side)
                                         : QStringLiteral("%1 AND a.k <> 6").arg(QLatin1String(side));
                // SQLite holds the figures as doubles: summed as whole millionths, which is exact (and
                // converted on the lines of the side alone)
                sumSql << QStringLiteral("sum(CASE WHEN %1 THEN %2 END)")
                              .arg(when,
                                   sqlite
                                       ? QStringLiteral("CAST(round(%1 * 1000000) AS INTEGER)").arg(measure)
                                       : measure);
            }
        QStringList totalParts;
        for (const Leg& l : legs_) {
            const kv::StockMovement::Leg& d = l.def;
            totalParts << QStringLiteral(
                              "SELECT %1 AS k, %2 AS s, %3 AS q, %4 AS z, %5 AS w, %6 AS m FROM icstockbill "
                              "a %7 icstockbillentry b ON b.finterid = a.finterid LEFT JOIN ICItem c ON "
                              "c.fitemid = b.fitemid")
                                  .arg(d.kind, d.side, d.placed(QStringLiteral("fqty")),
                                       d.placed(QStringLiteral("fzs")), d.placed(QStringLiteral("fweight")),
                                       d.placed(QStringLiteral("famount")), join_) +
                              l.where;
            const size_t first = p.size();
            p.insert(p.end(), l.p.begin(), l.p.end());
            // the leg's first two values are the range's days
            if (from.isValid()) p[first] = from;
            if (to.isValid()) p[first + 1] = to;
        }
        return QStringLiteral("SELECT count(*), %1 FROM (%2) a")
            .arg(sumSql.join(QStringLiteral(", ")), totalParts.join(QStringLiteral(" UNION ALL ")));
    }

private:
    // boxes, pieces, m², price and amount; an amount adjustment shows its amount alone
    static void putBoxes(kv::RowReader& q, int kind, QStringList& cells, int base, Decimal* side) {
        const Decimal amount = q.decimal(13);
        cells[base + kSideBoxesAmount] = amount.toString();
        if (side) side[3] += amount;
        if (kv::KindTraits::has(kind, kv::KindTrait::AmountOnly)) return;
        // the query's boxes, pieces, m² and price stand in the side's order
        for (int m = kSideBoxes; m <= kSideAreaPrice; ++m) {
            const Decimal v = q.decimal(9 + m);
            cells[base + m] = v.toString();
            if (side && m < kSideAreaPrice) side[m] += v;
        }
    }
    // the unit, the quantity in it, the price over it and the amount
    void putQuantity(kv::RowReader& q, QStringList& cells, int base, Decimal* side) const {
        const Decimal qty = units_.inDefault(q.decimal(9), int(q.integer(11)), int(q.integer(12)), q.text(4));
        const Decimal amount = q.decimal(10);
        cells[base + kSideUnit] = q.text(13);
        cells[base + kSideQty] = cellOf(qty);
        cells[base + kSideQtyPrice] = reportframe::unitPriceText(amount, qty, f_.priceDecimals);
        cells[base + kSideQtyAmount] = cellOf(amount);
        if (!side) return;
        side[0] += qty;
        side[1] += amount;
    }

    // A side's rows in the report's order; `limit` (a bound value) keeps the first ones.
    QString legRows(const Leg& l, bool limit) const {
        const kv::StockMovement::Leg& d = l.def;
        return QStringLiteral(
                   "SELECT a.finterid, a.fdate, a.fbillno, %1 AS k, it.fNumber AS num, it.fName AS nm, "
                   "c.fModel AS md, b.fmemory AS mo, %2 AS s, %3, b.fentryid AS e FROM icstockbill a %4 "
                   "icstockbillentry b ON b.finterid = a.finterid LEFT JOIN tblItem it ON it.fitemid = "
                   "b.fitemid LEFT JOIN ICItem c ON c.fitemid = b.fitemid%5")
                   .arg(d.kind, d.side, measureColumns(measures_, d), join_, measureJoins(measures_)) +
               l.where +
               (limit ? QStringLiteral(
                            " ORDER BY a.fdate, a.ftrantype, a.finterid, it.fNumber, b.fentryid LIMIT ?")
                      : QString());
    }
    // the sides merged in the report's order: by day, then kind, bill, item code and line
    QString pageSql(int offset, int n, kv::Params& params) const {
        QStringList parts;
        for (const Leg& l : legs_) {
            params.insert(params.end(), l.p.begin(), l.p.end());
            if (n >= 0) {
                parts << QStringLiteral("SELECT * FROM (%1) x").arg(legRows(l, true));
                params.push_back(offset + n);
            } else {
                parts << legRows(l, false);
            }
        }
        return QStringLiteral(
                   "SELECT finterid, fdate, fbillno, k, num, nm, md, mo, s, %1 FROM (%2) y "
                   "ORDER BY fdate, k, finterid, num, e")
            .arg(measureNames(measures_), parts.join(QStringLiteral(" UNION ALL ")));
    }

    DetailMeasures measures_;
    std::vector<Leg> legs_;
    QString join_;
    QMap<int, QString> captions_;
    QString transfer_;
    Figures f_;
    kv::UnitFactors units_;
};

reportframe::ReportColumn col(const char* caption, int width, Qt::Alignment align, bool hidden = false) {
    return reportframe::ReportColumn{QString::fromUtf8(caption), width, align, QString(), hidden};
}

}  // namespace

reportframe::ReportResult detailRows(const MovementDetail& m, kv::Database& db, const Criteria& c, Figures f,
                                     const reportframe::CancelFlag& cancel, int firstRows) {
    reportframe::ReportResult r;
    r.formats = formatsOf(m.measures, f);
    QList<int> kinds;
    for (int k : c.kinds) {
        kinds << k;
        if (kv::StockEffect::kindOf(k) == kv::StockEffect::Kind::Transfer)
            kinds << kv::StockMovement::kTransferIssue;
    }
    if (kinds.isEmpty()) return r;  // no kind ticked: nothing matches
    std::vector<Leg> legs = legsFor(db, m, c, kinds);
    if (legs.empty()) return r;
    auto reader = std::make_shared<const DetailReader>(db, m, std::move(legs), f);

    Decimal sums[8];
    if (firstRows < 0 || m.measures == DetailMeasures::Quantity) {
        // every row at once: the totals are summed from the decimals read
        r.rows = reader->read(db, 0, -1, &cancel, sums);
        if (cancel) return {};
        if (!r.rows.isEmpty()) r.rows << reader->total(sums);
        return r;
    }

    qint64 count = 0;
    if (DateSlicedSum::applies(db, c.dateFrom, c.dateTo)) {
        // the total summed in day slices on connections of their own while the page is read on this one
        DateSlicedSum total(
            db.spec(), c.dateFrom, c.dateTo, 9,
            [reader](const QDate& from, const QDate& to, kv::Params& p) {
                return reader->totalSql(kv::Engine::SQLite, from, to, p);
            },
            cancel);
        r.rows = reader->read(db, 0, firstRows, &cancel, nullptr);
        const std::optional<std::vector<qint64>> columns = total.result();
        if (!columns || cancel) return {};
        count = (*columns)[0];
        if (count == 0) {
            r.rows.clear();
            return r;
        }
        for (int i = 0; i < 8; ++i) sums[i] = Decimal::fromUnits((*columns)[size_t(i) + 1]);
    } else {
        count = reader->countAndSum(db, sums);
        if (count == 0) return r;
        if (cancel) return {};
        r.rows = reader->read(db, 0, firstRows, &cancel, nullptr);
        if (cancel) return {};
    }
    r.unread = int(qMax<qint64>(0, count - r.rows.size()));
    if (r.unread > 0)
        r.more = [reader](kv::Database& db, int offset, int n) {
            return reader->read(db, offset, n, nullptr, nullptr);
        };
    r.rows << reader->total(sums);
    return r;
}

reportframe::ReportDef detailReport(const MovementDetail& m, Figures f) {
    reportframe::ReportDef d;
    d.windowName = QStringLiteral("frmGoodsInOutDetailResult");
    d.caption = QStringLiteral("收发明细表");
    d.widthKey = m.widthKey;
    d.lockKey = QStringLiteral("ReportA2");
    d.reportId = m.reportId;
    d.templateTable = m.templates;
    d.printing = reportframe::Printing::Engine;
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
    d.columns << col("", 900, left, true) << col("日期", 900, centre) << col("单据编号", 900, left)
              << col("单据类型", 900, centre) << col("物料代码", 1305, left) << col("物料名称", 1515, left)
              << col("规格型号", 1590, left) << col("备注", 900, left);
    const QMap<int, QString> formats = formatsOf(m.measures, f);
    const Side side = sideOf(m.measures);
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < side.width; ++k) {
            const char* c = side.captions[k];
            reportframe::ReportColumn rc = col(c, 900, qstrcmp(c, "计量单位") == 0 ? left : right);
            rc.format = formats.value(int(d.columns.size()));
            d.columns << rc;
        }
    reportframe::setGroupedHeader(d, kIn, side.width, {QStringLiteral("入库"), QStringLiteral("出库")});
    d.blankZerosFrom = kIn + side.blankFrom;
    d.toolbar = filterToolbar();
    d.drillCaption = QStringLiteral("关联单据查看");
    d.drillKey = QKeySequence(Qt::CTRL | Qt::Key_S);
    d.drillMenu = QStringLiteral("关联单据(&B)");
    d.drill = openBillOfRow;
    d.closeKey = m.closeKey;
    d.query = [m, f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return detailRows(m, db, c, f, cancel);
    };
    // the summaries' drills narrow the lines to a row's item, warehouse, team, partner or department
    d.drillCriteria = {Criterion::ItemExact, Criterion::StockExact,    Criterion::Team,
                       Criterion::NoTeam,    Criterion::Customer,      Criterion::Salesman,
                       Criterion::Supplier,  Criterion::SupplierExact, Criterion::Dept,
                       Criterion::DeptExact};
    return d;
}

reportframe::FindDef detailFind(const MovementDetail& m, const reportframe::ReportEnv& env) {
    reportframe::FindDef d;
    d.windowName = QStringLiteral("frmGoodsInOutDetailFind");
    d.tab = QStringLiteral("条件");
    d.caption = QStringLiteral("收发明细表");
    d.build = [m, env](reportframe::CriteriaPanel& p) {
        const QDate today = QDate::currentDate();
        p.addDateRange(QStringLiteral("日  期："),
                       m.firstDay.isValid() ? m.firstDay : QDate(today.year(), today.month(), 1), today);
        p.addCodeRange(Criterion::Item, QStringLiteral("物料代码："), 3);
        p.addCodeRange(Criterion::Stock, QStringLiteral("仓库代码："), 4);
        if (m.places) p.addCodeRange(Criterion::Place, QStringLiteral("库位代码："), 10);
        p.addKinds(m.kindBoxes, 3);
        p.addStatus();
        // the kinds' own captions; a box whose kind has none keeps its built-in one
        try {
            reportframe::withDb(env, [&](kv::Database& db) {
                const QMap<int, QString> captions = kv::StockLedger::kindCaptions(db);
                for (auto it = captions.cbegin(); it != captions.cend(); ++it) {
                    QCheckBox* box = p.kindBox(it.key());
                    if (box && !it.value().trimmed().isEmpty()) box->setText(it.value().trimmed());
                }
            });
        } catch (const kv::DbError& e) {
            kv::msgBox(e.text(), QMessageBox::Critical);
        }
    };
    if (m.refuseReversed)
        d.validate = [](const Criteria& c) {
            return c.dateFrom > c.dateTo ? QStringLiteral("起始日期应小于或等于截止日期!") : QString();
        };
    const bool places = m.places;
    d.headingLine = [places](const Criteria&, const QStringList& h) {
        QString line = QStringLiteral("起始日期: ") + h.value(kHeadFrom) + QStringLiteral("  截止日期: ") +
                       h.value(kHeadTo) + QStringLiteral(" 物料代码:") + h.value(kHeadItem) +
                       QStringLiteral("\r\n 仓库代码：") + h.value(kHeadStock);
        if (places) line += QStringLiteral("  库位代码：") + h.value(kHeadPlace);
        return line;
    };
    d.filterModal = false;
    return d;
}

reportframe::ReportResultWindow* openDetailWindow(const MovementDetail& m, const reportframe::ReportEnv& env,
                                                  const Criteria& c, QWidget* parent, bool modal) {
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    auto* w = new reportframe::ReportResultWindow(env, detailReport(m, f), parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setDrillMode(1);
    w->context().criteria = c;
    if (!w->runJob([m, c, f](kv::Database& db, const reportframe::CancelFlag& cancel) {
            return detailRows(m, db, c, f, cancel);
        })) {
        delete w;
        return nullptr;
    }
    w->headingLine()->setText(reportframe::headingOf(env, detailFind(m, env), c));
    if (modal) {
        w->exec();  // deletes the window when it closes
        return nullptr;
    }
    w->show();
    return w;
}

QList<QPair<int, QString>> kindBoxes(const QList<int>& kinds) {
    QList<QPair<int, QString>> boxes;
    for (int k : kinds) {
        const bills::BillKindDef* d = bills::billKind(k);
        // the stock lists give the transfer its whole name, where its bills are 调拨单
        boxes.append({k, k == bills::kTransfer ? QStringLiteral("仓库调拨单") : d ? d->caption : QString()});
    }
    return boxes;
}

QList<int> everyKind(const MovementDetail& m) {
    QList<int> kinds;
    for (const auto& box : m.kindBoxes) kinds << box.first;
    return kinds;
}

bool narrowToStock(const reportframe::ReportEnv& env, int stockId, Criteria& c) {
    QString stock;
    try {
        stock = reportframe::withDb(env, [&](kv::Database& db) {
            return db.scalar(QStringLiteral("SELECT fNumber FROM tblItem WHERE fitemid = ?"), {stockId})
                .toString();
        });
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return false;
    }
    if (stock.isEmpty()) return false;
    c.setRange(Criterion::Stock, {stock, stock});
    c.setCheck(Criterion::StockExact, true);
    return true;
}

void openBillOfRow(reportframe::ReportResultWindow& w, int row) {
    bool ok = false;
    const qint64 id = w.model()->stored(row, kBillIdColumn).trimmed().toLongLong(&ok);
    if (!ok || id == 0) return;
    bills::BillViewer::showBill(id, bills::BillViewer::Mode::Report, &w, w.env().db);
}

QString supplierCondition(kv::Database& db, const QString& column, const reportframe::CodeRange& r,
                          bool exact, kv::Params& params) {
    const QString from = r.from.trimmed(), to = r.to.trimmed();
    const QString suppliers =
        QStringLiteral(" AND %1 IN (SELECT fitemid FROM tblItem WHERE fitemclassid = 2%2)");
    if (exact) {
        if (from.isEmpty())
            return QStringLiteral(
                       " AND coalesce(%1, 0) NOT IN (SELECT fitemid FROM tblItem WHERE fitemclassid = 2)")
                .arg(column);
        params.push_back(from);
        return suppliers.arg(column, QStringLiteral(" AND fNumber = ?"));
    }
    QString parts;
    if (!from.isEmpty()) {
        parts +=
            QStringLiteral(" AND ") + kv::codeCompare(db, QStringLiteral("fNumber"), QStringLiteral(">="));
        params.push_back(from);
    }
    if (!to.isEmpty()) {
        parts +=
            QStringLiteral(" AND ") + kv::codeCompare(db, QStringLiteral("fNumber"), QStringLiteral("<="));
        params.push_back(to);
    }
    if (parts.isEmpty()) return {};
    return suppliers.arg(column, parts);
}

}  // namespace stockreport
