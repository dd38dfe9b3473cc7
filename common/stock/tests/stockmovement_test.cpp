#include "common/stock/stockmovement.h"

#include <gtest/gtest.h>

#include "common/rows.h"
#include "common/stock/stockledger.h"
#include "common/stock/tests/stockfixture.h"
#include "common/testsupport/storedstock.h"

using kv::Decimal;
using kv::StockOpening;
using stocktest::StockFixture;

namespace {

constexpr int kW1 = 9001, kW2 = 9002, kItem = 9101, kItem2 = 9102, kPlace = 9201;

class MovementTest : public StockFixture {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        for (const auto& [id, cls, code] :
             {std::tuple{kW1, 4, "Q01"}, std::tuple{kW2, 4, "Q02"}, std::tuple{kItem, 3, "QA1"},
              std::tuple{kItem2, 3, "QA10"}, std::tuple{kPlace, 10, "QK1"}})
            db.exec("INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid) VALUES (?, ?, ?, ?)",
                    {id, QString::fromLatin1(code), QString::fromLatin1(code), cls});
        for (int item : {kItem, kItem2})
            db.exec("INSERT INTO ICItem (fitemid, fnumber, fname, ftype, fzsper) VALUES (?, 'x', 'x', 1, 10)",
                    {item});
    }

    // The view's rows of a bill: "kind side stock: qty qty2 zs weight amount @price".
    QStringList placed(int bill) {
        QStringList out;
        kv::Rows q = db.exec(
            "SELECT fTrantype, fside, fstockid, fqty, fqty2, fzs, fweight, famount, fprice FROM "
            "vGoodsInOutDetail WHERE finterid = ? ORDER BY fTrantype",
            {bill});
        while (q.next()) {
            QStringList m;
            for (int c = 3; c < 8; ++c) m << kv::decimalAt(q, c).toString();
            out << QStringLiteral("%1 %2 %3: %4 @%5")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toInt())
                       .arg(q.value(2).toInt() == kW1 ? "W1" : "W2")
                       .arg(m.join(u' '), kv::decimalAt(q, 8).toString());
        }
        return out;
    }

    // fside times the placed measures, per warehouse: the bill's effect on stock as the view gives it.
    std::map<int, QString> viewEffect(int bill) {
        std::map<int, kv::StockMeasures> sums;
        kv::Rows q = db.exec(
            "SELECT fstockid, fside * fqty, fside * fqty2, fside * fzs, fside * fweight, fside * famount "
            "FROM vGoodsInOutDetail WHERE finterid = ?",
            {bill});
        while (q.next())
            sums[q.value(0).toInt()] += {kv::decimalAt(q, 1), kv::decimalAt(q, 2), kv::decimalAt(q, 3),
                                         kv::decimalAt(q, 4), kv::decimalAt(q, 5)};
        std::map<int, QString> out;
        for (const auto& [stock, m] : sums)
            out[stock] = QStringList{m.qty.toString(), m.qty2.toString(), m.zs.toString(),
                                     m.weight.toString(), m.amount.toString()}
                             .join(u' ');
        return out;
    }
    std::map<int, QString> effectOf(int bill) {
        std::map<int, QString> out;
        for (const auto& [key, d] : kvtest::storedStockDeltas(db, bill))
            out[key.stockId] = QStringList{d.m.qty.toString(), d.m.qty2.toString(), d.m.zs.toString(),
                                           d.m.weight.toString(), d.m.amount.toString()}
                                   .join(u' ');
        return out;
    }

    static QString text(const kv::StockMeasures& m) {
        return QStringList{m.qty.toString(), m.zs.toString(), m.weight.toString(), m.amount.toString()}.join(
            u'/');
    }
    // The opening of item kItem at `day` summed over warehouses ("boxes/pieces/m²/amount"), or
    // "none" when there is no row.
    QString openingAt(const QDate& day, const kv::MovementFilter& f = {}) {
        kv::MovementFilter filter = f;
        filter.itemId = kItem;
        const auto rows = StockOpening::at(db, day, filter, StockOpening::Group::Item);
        if (rows.empty()) return QStringLiteral("none");
        return text(rows.front().m);
    }
};

}  // namespace

// Each kind's side and placed values, with the price kept; the view's effect equals the stock effect.
TEST_F(MovementTest, PlacementByKindAndSign) {
    struct Case {
        int kind;
        int rob;
        const char *qty, *zs, *weight, *amount;
        QStringList rows;  // as placed() gives them
    };
    const Case cases[] = {
        {0, 0, "1", "10", "3.6", "50", {"0 1 W1: 1 2 10 3.6 50 @5"}},
        {1, 0, "1", "10", "3.6", "50", {"1 1 W1: 1 2 10 3.6 50 @5"}},
        {2, 0, "1", "10", "3.6", "50", {"2 1 W1: 1 2 10 3.6 50 @5"}},
        {7, 0, "1", "10", "3.6", "50", {"7 1 W1: 1 2 10 3.6 50 @5"}},
        // a red receipt keeps its sign on the receipt side, a red issue on the issue side
        {2, 1, "-1", "-10", "-3.6", "-50", {"2 1 W1: -1 2 -10 -3.6 -50 @5"}},
        {3, 0, "1", "10", "3.6", "50", {"3 -1 W1: 1 2 10 3.6 50 @5"}},
        {4, 0, "1", "10", "3.6", "50", {"4 -1 W1: 1 2 10 3.6 50 @5"}},
        {8, 0, "1", "10", "3.6", "50", {"8 -1 W1: 1 2 10 3.6 50 @5"}},
        {3, 1, "-1", "-10", "-3.6", "-50", {"3 -1 W1: -1 2 -10 -3.6 -50 @5"}},
        // a transfer twice: received at fstockid1 (W1), issued at fstockid2 (W2)
        {9, 0, "1", "10", "3.6", "50", {"9 1 W1: 1 2 10 3.6 50 @5", "10 -1 W2: 1 2 10 3.6 50 @5"}},
        // stocktaking by the sign of its pieces, negated on the issue side; fqty2 never moves
        {5, 0, "1", "10", "3.6", "50", {"5 1 W1: 1 0 10 3.6 50 @5"}},
        {5, 0, "-1", "-10", "-3.6", "-50", {"5 -1 W1: 1 0 10 3.6 50 @5"}},
        {5, 0, "-1", "0", "0", "0", {"5 1 W1: -1 0 0 0 0 @5"}},
        {5, 0, "1", "-10", "3.6", "-50", {"5 -1 W1: -1 0 10 -3.6 50 @5"}},
        // the amount adjustment by the sign of its amount, with any stored measure
        {6, 0, "0", "0", "0", "50", {"6 1 W1: 0 0 0 0 50 @5"}},
        {6, 0, "0", "0", "0", "-50", {"6 -1 W1: 0 0 0 0 50 @5"}},
        {6, 0, "1", "10", "3.6", "-50", {"6 -1 W1: -1 0 -10 -3.6 50 @5"}},
    };
    for (const Case& c : cases) {
        const int b = bill(c.kind, QDate(2026, 1, 10), kW1, kW2, 1, 0, c.rob);
        line(b, kItem, c.qty, "2", c.zs, c.weight, c.amount);
        db.exec("UPDATE icstockbillentry SET fprice = 5 WHERE finterid = ?", {b});
        EXPECT_EQ(placed(b), c.rows) << "kind " << c.kind << " " << c.zs << " " << c.amount;
        EXPECT_EQ(viewEffect(b), effectOf(b)) << "kind " << c.kind;
    }
    // void bills and kinds without a stock effect are listed nowhere
    const int v = bill(3, QDate(2026, 1, 10), kW1, 0, 0, 1);
    line(v, kItem, "1", "1", "1", "1", "1");
    const int w = bill(8, QDate(2026, 1, 10), kW1, 0, 0, -1);
    line(w, kItem, "1", "1", "1", "1", "1");
    const int o = bill(17, QDate(2026, 1, 10), kW1);
    line(o, kItem, "1", "1", "1", "1", "1");
    for (int id : {v, w, o}) EXPECT_TRUE(placed(id).isEmpty()) << id;
}

// The ledger reads one item's lines item first, placed exactly as the movement view places them, in
// the view's order, with and without a location filter.
TEST_F(MovementTest, LedgerLinesAreTheViewsLines) {
    const struct {
        int kind, rob;
        const char *qty, *zs, *amount;
    } lines[] = {{2, 0, "1", "10", "50"},    {3, 1, "-1", "-10", "-50"}, {9, 0, "1", "10", "50"},
                 {5, 0, "-1", "-10", "-50"}, {5, 0, "1", "10", "50"},    {6, 0, "0", "0", "-50"},
                 {8, 0, "2", "20", "90"},    {4, 0, "1", "10", "30"}};
    int day = 0;
    for (const auto& l : lines) {
        const int b = bill(l.kind, QDate(2026, 1, 10 + (day++ % 3)), kW1, kW2, 1, 0, l.rob);
        line(b, kItem, l.qty, "2", l.zs, "3.6", l.amount, QString(), day % 2 ? kPlace : 0);
        line(b, kItem2, l.qty, "2", l.zs, "3.6", l.amount);
    }
    const int v = bill(3, QDate(2026, 1, 11), kW1, 0, 1, 1);
    line(v, kItem, "1", "1", "1", "1", "1");
    const QMap<int, QString> captions = kv::StockLedger::kindCaptions(db);
    auto text = [](const kv::StockMeasures& m) {
        return QStringList{m.qty.toString(), m.qty2.toString(), m.zs.toString(), m.weight.toString(),
                           m.amount.toString()}
            .join(u' ');
    };
    for (const kv::CodeBounds& stocks : {kv::CodeBounds{}, kv::CodeBounds{"Q02", "Q02", false}}) {
        kv::MovementFilter f;
        f.stocks = stocks;
        std::vector<kv::StockLedger::Row> rows;
        kv::StockLedger::movements(db, QDate(2026, 1, 1), QDate(2026, 1, 31), kItem, f, rows);
        QStringList got, want;
        for (const auto& r : rows)
            got << QStringLiteral("%1 %2 %3 %4 in %5 out %6 %7")
                       .arg(r.interId)
                       .arg(r.date.toString(Qt::ISODate), r.transType, r.exp, text(r.in), text(r.out))
                       .arg(r.unitId);
        kv::Params p{kItem};
        kv::Rows q = db.exec(
            QStringLiteral(
                "SELECT v.finterid, v.fdate, v.fTrantype, v.fStockIdName, v.fside, v.fqty, v.fqty2, "
                "v.fzs, v.fweight, v.famount, v.funitid FROM vGoodsInOutDetail v WHERE v.fitemid = ?") +
                kv::movementCondition(db, f, QString(), QStringLiteral("v.fstockid"),
                                      QStringLiteral("v.fstockplaceid"), p) +
                QStringLiteral(" ORDER BY v.fdate, v.fTrantype, v.finterid, v.fentryid"),
            p);
        while (q.next()) {
            const kv::StockMeasures m{kv::decimalAt(q, 5), kv::decimalAt(q, 6), kv::decimalAt(q, 7),
                                      kv::decimalAt(q, 8), kv::decimalAt(q, 9)};
            const bool out = q.value(4).toInt() < 0;
            want << QStringLiteral("%1 %2 %3 %4 in %5 out %6 %7")
                        .arg(q.value(0).toInt())
                        .arg(kv::dateFromDb(q.value(1)).toString(Qt::ISODate),
                             captions.value(q.value(2).toInt(), kv::StockLedger::transferCaption()),
                             q.value(3).toString(), text(out ? kv::StockMeasures{} : m),
                             text(out ? m : kv::StockMeasures{}))
                        .arg(q.value(10).toInt());
        }
        EXPECT_EQ(got, want) << stocks.from.toStdString();
        EXPECT_GE(got.size(), stocks.isOpen() ? 9 : 1);
    }
}

// The opening at a day at the edges of periods: the start, a closed period, the current one and
// a day later than it.
TEST_F(MovementTest, OpeningAtPeriodEdges) {
    opening(2026, 1, kW1, kItem, "1", "0", "10", "3.6", "100");
    const int jan5 = bill(1, QDate(2026, 1, 5), kW1);
    line(jan5, kItem, "2", "0", "20", "7.2", "200");
    const int jan31 = bill(3, QDate(2026, 1, 31), kW1);
    line(jan31, kItem, "1", "0", "10", "3.6", "100");
    {
        kv::Transaction tx(db);
        QString message;
        ASSERT_EQ(kv::PeriodClosing::close(db, &message), 1) << message.toStdString();
        tx.commit();
    }
    const int feb1 = bill(1, QDate(2026, 2, 1), kW2);
    line(feb1, kItem, "1", "0", "10", "3.6", "100");
    const int feb20 = bill(9, QDate(2026, 2, 20), kW2, kW1);
    line(feb20, kItem, "1", "0", "10", "3.6", "100");
    const int mar3 = bill(8, QDate(2026, 3, 3), kW2);
    line(mar3, kItem, "1", "0", "10", "3.6", "100");

    const struct {
        QDate day;
        const char* expected;
    } cases[] = {
        {QDate(2025, 12, 31), "none"},          // before the start
        {QDate(2026, 1, 1), "1/10/3.6/100"},    // the start period's stored opening
        {QDate(2026, 1, 31), "3/30/10.8/300"},  // + January up to the 30th
        {QDate(2026, 2, 1), "2/20/7.2/200"},    // February's stored opening (January's closing)
        {QDate(2026, 2, 2), "3/30/10.8/300"},   // + the 1st
        {QDate(2026, 2, 28), "3/30/10.8/300"},  // the transfer nets out
        {QDate(2026, 3, 4), "2/20/7.2/200"},    // later than the current period: from February on
        {QDate(2027, 6, 1), "2/20/7.2/200"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(openingAt(c.day), QString::fromLatin1(c.expected)) << c.day.toString().toStdString();

    // the stored opening counts, not the history: January's lines deleted after the closing
    db.exec("DELETE FROM icstockbillentry WHERE finterid IN (?, ?)", {jan5, jan31});
    EXPECT_EQ(openingAt(QDate(2026, 2, 1)), QStringLiteral("2/20/7.2/200"));
    EXPECT_EQ(openingAt(QDate(2026, 1, 31)), QStringLiteral("1/10/3.6/100"));

    // by warehouse and with a warehouse range
    const auto rows = StockOpening::at(db, QDate(2026, 2, 25), {}, StockOpening::Group::ItemStock);
    std::map<int, QString> byStock;
    for (const auto& r : rows) byStock[r.stockId] = text(r.m);
    EXPECT_EQ(byStock, (std::map<int, QString>{{kW1, "1/10/3.6/100"}, {kW2, "2/20/7.2/200"}}));
    kv::MovementFilter w2;
    w2.stocks = {QStringLiteral("Q02"), QStringLiteral("Q02"), false};
    EXPECT_EQ(openingAt(QDate(2026, 2, 25), w2), QStringLiteral("2/20/7.2/200"));
    EXPECT_EQ(openingAt(QDate(2026, 2, 1), w2), QStringLiteral("none"));
}

// A code bound compares codes character by character; with prefixes a bound takes in the codes
// that begin with it; '%' and '_' are plain characters.
TEST_F(MovementTest, CodeBoundsWithAndWithoutPrefixes) {
    db.exec(
        "INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid) VALUES (9103, 'QA%', 'x', 3), "
        "(9104, 'QA_2', 'x', 3), (9105, 'QB', 'x', 3)");
    for (int item : {9103, 9104, 9105})
        db.exec("INSERT INTO ICItem (fitemid, fnumber, fname, ftype) VALUES (?, 'x', 'x', 1)", {item});
    const struct {
        const char *from, *to;
        bool prefixes;
        std::vector<int> items;
    } cases[] = {
        {"", "", false, {9103, kItem, kItem2, 9104, 9105}},
        {"QA1", "QA1", false, {kItem}},
        {"QA1", "QA1", true, {kItem, kItem2}},
        {"", "QA", true, {9103, kItem, kItem2, 9104}},
        {"", "QA", false, {}},
        {"QA%", "QA%", true, {9103}},
        {"QA_", "QA_", true, {9104}},
        {"QA10", "", false, {kItem2, 9104, 9105}},
    };
    for (const auto& c : cases) {
        kv::MovementFilter f;
        f.items = {QString::fromLatin1(c.from), QString::fromLatin1(c.to), c.prefixes};
        kv::Params p;
        kv::Rows q = db.exec(QStringLiteral("SELECT c.fitemid FROM ICItem c JOIN tblItem i ON i.fitemid = "
                                            "c.fitemid WHERE c.fitemid > 9000") +
                                 kv::movementCondition(db, f, "c.fitemid", {}, {}, p) +
                                 db.pick(" ORDER BY i.fNumber", " ORDER BY i.fNumber COLLATE \"C\""),
                             p);
        std::vector<int> got;
        while (q.next()) got.push_back(q.value(0).toInt());
        EXPECT_EQ(got, c.items) << c.from << ".." << c.to << (c.prefixes ? " with prefixes" : "");
    }
}
