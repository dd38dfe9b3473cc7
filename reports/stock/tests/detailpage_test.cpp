#include <QDir>
#include <QRandomGenerator>
#include <QThread>
#include <atomic>
#include <functional>
#include <tuple>

#include "common/rowreader.h"
#include "reports/stock/dateslices.h"
#include "reports/stock/detailreport.h"
#include "reports/testsupport/stockreportfixture.h"

using reportframe::Criterion;

using namespace stockreport;

namespace {

// Bills of every stock kind written straight into the bill tables over February to April (the report
// reads the tables, not the stock), with red and negative lines, void and unaudited bills, two
// warehouses, locations, a raw material and sales issues of two customers.
class DetailPageTest : public reporttest::StockReportFixture {
protected:
    void SetUp() override {
        openAccountSet();
        makeBaseData();
        kv::basedata::BaseDataStore store(db);
        raw =
            store.addDetail(3, QStringLiteral("R1"), QStringLiteral("原料"), {{QStringLiteral("ftype"), 2}});
        l1 = store.addDetail(10, QStringLiteral("L1"), QStringLiteral("库位一"));
        l2 = store.addDetail(10, QStringLiteral("L2"), QStringLiteral("库位二"));
        c02 = store.addDetail(1, QStringLiteral("C02"), QStringLiteral("客户乙"));
        QRandomGenerator rnd(61u);
        const int kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        const int items[] = {a1, a10, raw};
        for (int b = 0; b < 160; ++b) {
            const int id = 1000 + b;
            const int kind = kinds[rnd.bounded(9)];
            const QDate date = QDate(2024, 2, 1).addDays(rnd.bounded(75));  // to mid-April
            const int stock1 = rnd.bounded(2) ? w1 : w2;
            const int customer = kind == 3 ? (rnd.bounded(2) ? c01 : c02) : 0;
            db.exec(
                "INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype, frob, fstatus, fcancellation, "
                "fstockid1, fstockid2, fcustomerid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {id, QStringLiteral("P%1").arg(id), date, kind, rnd.bounded(6) == 0 ? 1 : 0,
                 rnd.bounded(4) == 0 ? 0 : 1, rnd.bounded(10) == 0 ? 1 : 0, stock1,
                 kind == 9 ? (stock1 == w1 ? w2 : w1) : 0, customer});
            const int lines = 1 + rnd.bounded(4);
            for (int l = 1; l <= lines; ++l) {
                // lines of stocktaking and adjustments and of red bills may be negative
                const int sign = rnd.bounded(3) == 0 ? -1 : 1;
                const int boxes = sign * (1 + rnd.bounded(9));
                const kv::Decimal pieces(boxes * 10);
                const kv::Decimal area = pieces * kv::Decimal::parse(QStringLiteral("0.36"));
                const kv::Decimal price(40 + rnd.bounded(30));
                const int place = rnd.bounded(3) == 0 ? 0 : (rnd.bounded(2) ? l1 : l2);
                db.exec(
                    "INSERT INTO icstockbillentry (finterid, fentryid, fitemid, fstockplaceid, fqty, fqty2, "
                    "fzs, fweight, fprice, famount, fmemory) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {id, l, items[rnd.bounded(3)], place, kv::Decimal(boxes),
                     kv::Decimal(rnd.bounded(2) ? -boxes : 0), pieces, area, price,
                     rnd.bounded(5) == 0 ? -(area * price) : area * price, QStringLiteral("备注%1").arg(l)});
            }
        }
    }

    // The movement lines written out by hand over the bill tables: a receipt, the received side of
    // a transfer, stocktaking and adjustment lines whose sign says so (a raw material's stocktaking
    // by its typed quantity, else its amount) are received, the rest issued with their values
    // negated; the issued side of a transfer is a line of kind 10 at fstockid2. Each line with the
    // codes the filters compare.
    static QString handLines() {
        const QString flip = QStringLiteral(
            "((a.ftrantype = 5 AND CASE WHEN c.ftype = 2 AND b.fqty2 <> 0 THEN b.fqty2 WHEN c.ftype = 2 THEN "
            "b.famount ELSE b.fzs END < 0) OR (a.ftrantype = 6 AND b.famount < 0))");
        auto side = [&](bool issued) {
            const QString k = issued ? QStringLiteral("10") : QStringLiteral("a.ftrantype");
            const QString s = issued ? QStringLiteral("-1")
                                     : QStringLiteral(
                                           "CASE WHEN a.ftrantype IN (3, 4, 8) OR %1 THEN -1 "
                                           "ELSE 1 END")
                                           .arg(flip);
            const QString sign =
                issued ? QStringLiteral("1") : QStringLiteral("CASE WHEN %1 THEN -1 ELSE 1 END").arg(flip);
            return QStringLiteral(
                       "SELECT a.finterid, a.fdate, %1 AS k, a.fstatus, i.fNumber AS num, b.fentryid AS e, "
                       "st.fNumber AS stock, pl.fNumber AS place, cu.fNumber AS customer, %2 AS s, "
                       "%3 * b.fqty AS q, %3 * b.fzs AS z, %3 * b.fweight AS w, b.fprice AS pr, "
                       "%3 * b.famount AS m FROM icstockbill a JOIN icstockbillentry b ON b.finterid = "
                       "a.finterid JOIN tblItem i ON i.fitemid = b.fitemid JOIN ICItem c ON c.fitemid = "
                       "b.fitemid LEFT JOIN tblItem st ON st.fitemid = a.%4 LEFT JOIN tblItem pl ON "
                       "pl.fitemid = b.fstockplaceid LEFT JOIN tblItem cu ON cu.fitemid = a.fcustomerid "
                       "WHERE a.fcancellation = 0 AND a.ftrantype %5")
                .arg(k, s, sign, issued ? QStringLiteral("fstockid2") : QStringLiteral("fstockid1"),
                     issued ? QStringLiteral("= 9") : QStringLiteral("BETWEEN 1 AND 9"));
        };
        return side(false) + QStringLiteral(" UNION ALL ") + side(true);
    }

    // The hand lines of the days that meet `where`, in the report's order, as "bill date item |
    // boxes/pieces/m²/price/amount" on their side (an amount adjustment its amount alone), and the
    // total of each side's boxes, pieces, m² and amount.
    std::pair<QStringList, QString> byHand(const QString& where, kv::Params p,
                                           const QDate& from = QDate(2024, 2, 10),
                                           const QDate& to = QDate(2024, 3, 31)) {
        p.insert(p.begin(), {from, to});
        kv::RowReader q(db,
                        QStringLiteral("SELECT finterid, fdate, k, num, s, q, z, w, pr, m FROM (%1) h WHERE "
                                       "fdate >= ? AND fdate <= ? AND %2 ORDER BY fdate, k, finterid, num, e")
                            .arg(handLines(), where),
                        p);
        QStringList rows;
        kv::Decimal sums[8];
        while (q.next()) {
            const bool out = q.integer(4) < 0;
            const bool amountOnly = q.integer(2) == 6;
            kv::Decimal* side = sums + (out ? 4 : 0);
            QStringList cells;
            for (int i = 5; i <= 9; ++i) {
                const kv::Decimal v = q.decimal(i);
                cells << (amountOnly && i < 9 ? QString() : v.toString());
                if (i == 9)
                    side[3] += v;
                else if (i < 8 && !amountOnly)
                    side[i - 5] += v;
            }
            rows << QStringLiteral("%1 %2 %3 %4 | %5")
                        .arg(q.text(0), q.dateText(1), q.text(3), out ? "出" : "入", cells.join(u'/'));
        }
        QStringList total;
        for (const kv::Decimal& d : sums) total << d.toString();
        return {rows, QStringLiteral("%1: ").arg(rows.size()) + total.join(u'/')};
    }

    // A bill of `kind` on `day` with one line per (item, boxes, amount); pieces are ten a box.
    void addBill(int id, const QDate& day, int kind, bool red,
                 const QList<std::tuple<int, int, kv::Decimal>>& lines) {
        db.exec(
            "INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype, frob, fstatus, fcancellation, "
            "fstockid1, fstockid2) VALUES (?, ?, ?, ?, ?, 1, 0, ?, ?)",
            {id, QStringLiteral("S%1").arg(id), day, kind, red ? 1 : 0, w1, kind == 9 ? w2 : 0});
        int entry = 0;
        for (const auto& [item, boxes, amount] : lines)
            db.exec(
                "INSERT INTO icstockbillentry (finterid, fentryid, fitemid, fqty, fqty2, fzs, fweight, "
                "fprice, "
                "famount) VALUES (?, ?, ?, ?, ?, ?, ?, 40, ?)",
                {id, ++entry, item, kv::Decimal(boxes), kv::Decimal(boxes * 3), kv::Decimal(boxes * 10),
                 kv::Decimal(boxes * 10) * kv::Decimal::parse(QStringLiteral("0.36")), amount});
    }

    static QString rowText(const reportframe::ReportRow& r) {
        const bool out = !r.cells[13].isEmpty() || !r.cells[17].isEmpty();
        const int base = out ? 13 : 8;
        return QStringLiteral("%1 %2 %3 %4 | %5")
            .arg(r.cells[0], r.cells[1], r.cells[4], out ? "出" : "入", r.cells.mid(base, 5).join(u'/'));
    }
    static QString totalText(const reportframe::ReportRow& t, qsizetype rows) {
        QStringList cells;
        for (int base : {8, 13})
            for (int c : {0, 1, 2, 4}) cells << kv::Decimal::parse(t.cells[base + c]).toString();
        return QStringLiteral("%1: ").arg(rows) + cells.join(u'/');
    }

    int raw = 0, l1 = 0, l2 = 0, c02 = 0;
};

// The first page, the total row and the pages read on demand equal the hand lines for each filter.
TEST_F(DetailPageTest, PageAndTotalEqualTheBillTables) {
    struct Case {
        const char* name;
        std::function<void(reportframe::Criteria&)> criteria;
        QString where;
        kv::Params params;
    };
    const QList<int> all{1, 3, 5, 7, 8, 6, 2, 4, 9};
    const QList<Case> cases{
        {"every kind and state", [](reportframe::Criteria&) {}, QStringLiteral("1 = 1"), {}},
        {"audited", [](reportframe::Criteria& c) { c.status = 1; }, QStringLiteral("fstatus = 1"), {}},
        {"transfers", [](reportframe::Criteria& c) { c.kinds = {9}; }, QStringLiteral("k IN (9, 10)"), {}},
        {"stocktaking and adjustments",
         [](reportframe::Criteria& c) {
             c.kinds = {5, 6};
         },
         QStringLiteral("k IN (5, 6)"),
         {}},
        {"item codes from A1",
         [](reportframe::Criteria& c) {
             c.setRange(Criterion::Item, {"A1", "A1"});
         },
         QStringLiteral("num IN ('A1', 'A10')"),
         {}},
        {"item A1 exactly",
         [](reportframe::Criteria& c) {
             c.setRange(Criterion::Item, {"A1", "A1"});
             c.setCheck(Criterion::ItemExact, true);
         },
         QStringLiteral("num = 'A1'"),
         {}},
        {"warehouse 02, receipts and issues",
         [](reportframe::Criteria& c) {
             c.setRange(Criterion::Stock, {"02", "02"});
             c.kinds = {2, 3, 9};
         },
         QStringLiteral("stock = '02' AND k IN (2, 3, 9, 10)"),
         {}},
        {"location L2",
         [](reportframe::Criteria& c) {
             c.setRange(Criterion::Place, {"L2", ""});
         },
         QStringLiteral("place >= 'L2'"),
         {}},
        {"customer C02",
         [](reportframe::Criteria& c) {
             c.setRange(Criterion::Customer, {"C02", "C02"});
         },
         QStringLiteral("customer = ?"),
         {QStringLiteral("C02")}},
    };
    const Figures f{2, 2};
    const reportframe::CancelFlag cancel{false};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        reportframe::Criteria c;
        c.dateFrom = QDate(2024, 2, 10);
        c.dateTo = QDate(2024, 3, 31);
        c.kinds = all;
        k.criteria(c);
        const auto [hand, handTotal] = byHand(k.where, k.params);
        ASSERT_GT(hand.size(), 6);
        const reportframe::ReportResult r = movementDetailRows(db, c, f, cancel, 4);
        ASSERT_EQ(r.rows.size(), 5);
        ASSERT_EQ(r.rows.last().kind, reportframe::RowKind::Total);
        EXPECT_EQ(totalText(r.rows.last(), r.rows.size() - 1 + r.unread), handTotal);
        QStringList shown;
        for (qsizetype i = 0; i < 4; ++i) shown << rowText(r.rows[i]);
        ASSERT_TRUE(r.more);
        for (const reportframe::ReportRow& row : r.more(db, 4, -1)) shown << rowText(row);
        EXPECT_EQ(shown, hand);
        QStringList middle;
        for (const reportframe::ReportRow& row : r.more(db, 5, 3)) middle << rowText(row);
        EXPECT_EQ(middle, hand.mid(5, 3));
        // every row at once, the total summed from them
        const reportframe::ReportResult whole = movementDetailRows(db, c, f, cancel, -1);
        EXPECT_EQ(totalText(whole.rows.last(), whole.rows.size() - 1), handTotal);
    }
}

// The total of a long range, summed in day slices on SQLite, equals the lines one by one: lines on
// the first and last day of every slice and just outside the range, red bills, both sides of a
// transfer, stocktaking by pieces and a raw material's by its typed quantity, amount adjustments.
TEST_F(DetailPageTest, TotalOverDaySlicesEqualsTheLines) {
    const QDate from(2024, 2, 1), to(2024, 4, 15);
    ASSERT_EQ(DateSlicedSum::applies(db, from, to), db.engine() == kv::Engine::SQLite);
    const auto slices = DateSlicedSum::slicesOf(from, to, DateSlicedSum::kSlices);
    ASSERT_GT(slices.size(), size_t(4));
    QList<QDate> days{from.addDays(-1), to.addDays(1)};
    for (const auto& [first, last] : slices) days << first << last;
    int id = 5000;
    for (const QDate& day : days) {
        addBill(++id, day, 1, true, {{a1, -2, kv::Decimal(-80)}});
        addBill(++id, day, 9, false,
                {{a1, 3, kv::Decimal(120)}, {a10, 1, kv::Decimal::parse(QStringLiteral("40.5"))}});
        addBill(++id, day, 5, false,
                {{a1, -4, kv::Decimal(-160)}, {raw, 5, kv::Decimal(0)}, {raw, -1, kv::Decimal(9)}});
        addBill(++id, day, 6, false,
                {{a10, 0, kv::Decimal::parse(QStringLiteral("-12.345678"))},
                 {a1, 0, kv::Decimal::parse(QStringLiteral("7.000001"))}});
    }
    const Figures f{2, 2};
    const reportframe::CancelFlag cancel{false};
    const struct {
        const char* name;
        QList<int> kinds;
        QString where;
    } cases[] = {
        {"every kind", {1, 3, 5, 7, 8, 6, 2, 4, 9}, QStringLiteral("1 = 1")},
        {"transfers", {9}, QStringLiteral("k IN (9, 10)")},
        {"stocktaking and adjustments", {5, 6}, QStringLiteral("k IN (5, 6)")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        reportframe::Criteria c;
        c.dateFrom = from;
        c.dateTo = to;
        c.kinds = k.kinds;
        const auto [hand, handTotal] = byHand(k.where, {}, from, to);
        ASSERT_GT(hand.size(), 20);
        const reportframe::ReportResult r = movementDetailRows(db, c, f, cancel, 4);
        ASSERT_EQ(r.rows.size(), 5);
        EXPECT_EQ(totalText(r.rows.last(), r.rows.size() - 1 + r.unread), handTotal);
        QStringList shown;
        for (qsizetype i = 0; i < 4; ++i) shown << rowText(r.rows[i]);
        EXPECT_EQ(shown, hand.mid(0, 4));
        const reportframe::ReportResult whole = movementDetailRows(db, c, f, cancel, -1);
        EXPECT_EQ(whole.rows.last().cells, r.rows.last().cells);
    }
}

// Inside a transaction of its own caller the total holds what that transaction wrote.
TEST_F(DetailPageTest, TotalInsideATransactionHoldsItsWrites) {
    const QDate from(2024, 2, 1), to(2024, 4, 15);
    reportframe::Criteria c;
    c.dateFrom = from;
    c.dateTo = to;
    c.kinds = {1};
    const reportframe::CancelFlag cancel{false};
    const QString before = movementDetailRows(db, c, Figures{2, 2}, cancel, 4).rows.last().cells[12];
    kv::Transaction tx(db);
    addBill(6000, QDate(2024, 3, 1), 1, false, {{a1, 1, kv::Decimal(1000000)}});
    const QString inside = movementDetailRows(db, c, Figures{2, 2}, cancel, 4).rows.last().cells[12];
    EXPECT_EQ(kv::Decimal::parse(inside) - kv::Decimal::parse(before), kv::Decimal(1000000));
}

// The threads of the slices end with the run: when it completes, when the user cancels (the slices not
// begun are left out) and when a slice fails.
TEST_F(DetailPageTest, DaySlicesLeaveNoThreadBehind) {
    auto threads = [] {
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    // a joined thread's entry leaves /proc a moment after the join returns: wait for the count a while
    auto threadsAfter = [&](qsizetype expected) {
        for (int i = 0; i < 400 && threads() != expected; ++i) QThread::msleep(5);
        return threads();
    };
    const qsizetype before = threads();
    const QDate from(2024, 2, 1), to(2024, 4, 15);
    reportframe::Criteria c;
    c.dateFrom = from;
    c.dateTo = to;
    c.kinds = {1, 3, 5, 7, 8, 6, 2, 4, 9};
    const reportframe::CancelFlag cancelled{true};
    const reportframe::ReportResult none = movementDetailRows(db, c, Figures{2, 2}, cancelled, 4);
    EXPECT_TRUE(none.rows.isEmpty());
    EXPECT_FALSE(none.more);
    EXPECT_EQ(threadsAfter(before), before);
    if (db.engine() != kv::Engine::SQLite) return;  // PostgreSQL keeps one statement

    const QString bills =
        QStringLiteral("SELECT count(*), sum(finterid) FROM icstockbill WHERE fdate >= ? AND fdate <= ?");
    const auto one = db.select(bills, {from, to});
    std::atomic_int begun{0};
    reportframe::CancelFlag cancel{false};
    auto statement = [&](int cancelAt) {
        return [&, cancelAt](const QDate& a, const QDate& b, kv::Params& p) {
            if (++begun == cancelAt) cancel = true;
            p = {a, b};
            return bills;
        };
    };
    {
        DateSlicedSum sum(db.spec(), from, to, 2, statement(0), cancel, 3, 10);
        const std::optional<std::vector<qint64>> all = sum.result();
        ASSERT_TRUE(all);
        EXPECT_EQ((*all)[0], one[0][0].toLongLong());
        EXPECT_EQ((*all)[1], one[0][1].toLongLong());
        EXPECT_EQ(begun, 10);
    }
    EXPECT_EQ(threadsAfter(before), before);

    begun = 0;
    {
        DateSlicedSum sum(db.spec(), from, to, 2, statement(2), cancel, 2, 10);
        EXPECT_FALSE(sum.result());
        EXPECT_LT(begun, 10);
    }
    EXPECT_EQ(threadsAfter(before), before);

    cancel = false;
    {
        DateSlicedSum sum(
            db.spec(), from, to, 2,
            [](const QDate& a, const QDate&, kv::Params&) {
                return a.day() == 1 ? QStringLiteral("SELECT nosuchcolumn FROM icstockbill")
                                    : QStringLiteral("SELECT 1, 2");
            },
            cancel, 3, 10);
        EXPECT_THROW(sum.result(), kv::DbError);
    }
    EXPECT_EQ(threadsAfter(before), before);
}

}  // namespace
