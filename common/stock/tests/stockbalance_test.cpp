#include "common/stock/stockbalance.h"

#include <gtest/gtest.h>

#include "common/stock/tests/stockfixture.h"

using kv::Decimal;
using kv::StockBalance;
using stocktest::StockFixture;

namespace {

constexpr int kW1 = 9001, kW2 = 9002, kItem = 9101, kItem2 = 9102, kRaw = 9103;
constexpr int kTon = 9301, kKilo = 9302, kBag = 9303, kBox = 9304;

class BalanceTest : public StockFixture {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        for (const auto& [id, cls, code, name] :
             {std::tuple{kW1, 4, "Q01", "一号仓"}, std::tuple{kW2, 4, "Q02", "二号仓"},
              std::tuple{kItem, 3, "QA1", "Oak 地板"}, std::tuple{kItem2, 3, "QA10", "橡木%地板"},
              std::tuple{kRaw, 3, "QR1", "胶水"}})
            db.exec("INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid) VALUES (?, ?, ?, ?)",
                    {id, QString::fromLatin1(code), QString::fromUtf8(name), cls});
        for (int item : {kItem, kItem2})
            db.exec("INSERT INTO ICItem (fitemid, fnumber, fname, ftype, fzsper) VALUES (?, 'x', 'x', 1, 10)",
                    {item});
        db.exec(
            "INSERT INTO tblMeasureUnit (fitemid, fNumber, fName, fXS) VALUES (?, 'Q1', '吨', 1000), (?, "
            "'Q2', "
            "'千克', 1), (?, 'Q3', '袋', 0), (?, 'Q4', '箱子', 25)",
            {kTon, kKilo, kBag, kBox});
        db.exec(
            "INSERT INTO ICItem (fitemid, fnumber, fname, ftype, fzsper, fUnitId, fMinQty, fMaxQty) VALUES "
            "(?, "
            "'x', 'x', 2, 0, ?, 100, 5000)",
            {kRaw, kKilo});
    }

    // The item's rows of a range "opening|in|out|closing" in pieces (by warehouse when asked).
    QStringList pieces(const QDate& from, const QDate& to,
                       StockBalance::Group g = StockBalance::Group::Item) {
        QStringList out;
        for (const StockBalance::Row& r :
             StockBalance::dailyInOut(db, from, to, g, {"QA1", "QA1", false}, {}))
            out << QStringLiteral("%1%2|%3|%4|%5")
                       .arg(r.subtotal ? QStringLiteral("小计 ") : QString())
                       .arg(r.opening.zs.toString(), r.in.zs.toString(), r.out.zs.toString(),
                            r.closing().zs.toString());
        return out;
    }

    void close() {
        kv::Transaction tx(db);
        QString message;
        ASSERT_EQ(kv::PeriodClosing::close(db, &message), 1) << message.toStdString();
        tx.commit();
    }

    static QString all(const kv::StockMeasures& m) {
        return QStringList{m.qty.toString(), m.qty2.toString(), m.zs.toString(), m.weight.toString(),
                           m.amount.toString()}
            .join(u'/');
    }
};

}  // namespace

// Periods that run from the 26th: period 1 of 2026 begins on 2025-12-26, a bill of 01-27 belongs to
// period 2. The opening of a day is its period's stored opening and the period's earlier bills.
TEST_F(BalanceTest, PeriodsFromThe26th) {
    db.exec("DELETE FROM tblPeriod");
    for (int p = 1; p <= 12; ++p)
        db.exec(
            "INSERT INTO tblPeriod (fYear, fPeriod, fStartDate, fEndDate, fTypeId) VALUES (2026, ?, ?, ?, 1)",
            {p, QDate(2025, 12, 26).addMonths(p - 1), QDate(2026, 1, 25).addMonths(p - 1)});
    opening(2026, 1, kW1, kItem, "1", "0", "10", "3.6", "100");
    line(bill(2, QDate(2025, 12, 28), kW1), kItem, "0", "0", "5", "0", "0");
    line(bill(3, QDate(2026, 1, 20), kW1), kItem, "0", "0", "3", "0", "0");
    const int jan27 = bill(2, QDate(2026, 1, 27), kW1);
    line(jan27, kItem, "0", "0", "4", "0", "0");
    close();  // period 1 (to 01-25): period 2 opens with 10 + 5 - 3

    const struct {
        QDate from, to;
        const char* expected;
    } cases[] = {
        {QDate(2025, 12, 26), QDate(2025, 12, 26), "10|0|0|10"},  // the January wrap: period 1's first day
        {QDate(2025, 12, 28), QDate(2025, 12, 28), "10|5|0|15"},
        {QDate(2026, 1, 20), QDate(2026, 1, 20), "15|0|3|12"},
        {QDate(2026, 1, 26), QDate(2026, 1, 26), "12|0|0|12"},  // a period's first day: its stored opening
        {QDate(2026, 1, 27), QDate(2026, 1, 27), "12|4|0|16"},
        {QDate(2026, 2, 3), QDate(2026, 2, 3), "16|0|0|16"},   // the bill of 01-27 is in period 2's opening
        {QDate(2026, 1, 1), QDate(2026, 1, 31), "15|4|3|16"},  // a range across two periods
    };
    for (const auto& c : cases)
        EXPECT_EQ(pieces(c.from, c.to), QStringList{QString::fromLatin1(c.expected)})
            << c.from.toString(Qt::ISODate).toStdString();

    // the stored opening counts, not the history: period 1's lines deleted after the closing
    db.exec("DELETE FROM icstockbillentry WHERE finterid <> ?", {jan27});
    EXPECT_EQ(pieces(QDate(2026, 1, 27), QDate(2026, 1, 27)), QStringList{"12|4|0|16"});

    // the period of a day, for the older summary
    EXPECT_EQ(StockBalance::periodOf(db, QDate(2026, 1, 27)).ref, (kv::PeriodRef{2026, 2}));
    EXPECT_EQ(StockBalance::periodOf(db, QDate(2026, 1, 27)).start, QDate(2026, 1, 26));
    EXPECT_EQ(StockBalance::periodOf(db, QDate(2025, 12, 30)).ref, (kv::PeriodRef{2026, 1}));
    try {
        StockBalance::periodOf(db, QDate(2024, 1, 1));
        ADD_FAILURE() << "a day without a period";
    } catch (const kv::DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("日期2024-01-01不在期间表中!"));
    }
}

// Per item a transfer is a receipt and an issue, so an item row equals the sum of its warehouse
// rows in every measure, and per warehouse the subtotal equals the item row; with every kind
// counted the closing is the stock at the end of the range.
TEST_F(BalanceTest, AnItemRowEqualsItsWarehouseRows) {
    opening(2026, 1, kW1, kItem, "3", "0", "30", "10.8", "300");
    line(bill(2, QDate(2026, 1, 3), kW1), kItem, "2", "0", "20", "7.2", "200");
    line(bill(9, QDate(2026, 1, 5), kW2, kW1), kItem, "4", "0", "40", "14.4", "400");  // into Q02 from Q01
    line(bill(5, QDate(2026, 1, 7), kW2), kItem, "-1", "0", "-10", "-3.6", "-100");
    line(bill(6, QDate(2026, 1, 8), kW1), kItem, "0", "0", "0", "0", "-25");
    line(bill(3, QDate(2026, 1, 9), kW2, 0, 1, 0, 1), kItem, "-1", "0", "-10", "-3.6", "-90");  // a red issue
    line(bill(3, QDate(2026, 1, 10), kW1, 0, 0, 1), kItem, "9", "0", "90", "1", "1");           // void
    line(bill(1, QDate(2026, 1, 2), kW1), kItem2, "1", "0", "10", "3.6", "50");

    for (const auto& kinds : {kv::BalanceKinds{true, true}, kv::BalanceKinds{false, false}}) {
        const auto byItem = StockBalance::sums(db, QDate(2026, 1, 2), QDate(2026, 1, 31), {},
                                               StockBalance::Group::Item, kinds);
        const auto byStock = StockBalance::sums(db, QDate(2026, 1, 2), QDate(2026, 1, 31), {},
                                                StockBalance::Group::ItemStock, kinds);
        std::map<int, StockBalance::Sum> summed;
        for (const auto& s : byStock) {
            StockBalance::Sum& t = summed[s.itemId];
            t.opening += s.opening;
            t.in += s.in;
            t.out += s.out;
        }
        std::map<int, QString> items, stocks;
        for (const auto& s : byItem)
            items[s.itemId] = all(s.opening) + " | " + all(s.in) + " | " + all(s.out);
        for (const auto& [id, s] : summed)
            stocks[id] = all(s.opening) + " | " + all(s.in) + " | " + all(s.out);
        EXPECT_EQ(items, stocks) << kinds.transfers;
    }

    // every kind counted: the transfer on both sides of the item, the red issue lowering the issues
    const auto rows = StockBalance::dailyInOut(db, QDate(2026, 1, 2), QDate(2026, 1, 31),
                                               StockBalance::Group::Item, {"QA1", "QA1", false}, {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(all(rows[0].opening), QStringLiteral("3/0/30/10.8/300"));
    EXPECT_EQ(all(rows[0].in), QStringLiteral("6/0/60/21.6/600"));
    EXPECT_EQ(all(rows[0].out), QStringLiteral("4/0/40/14.4/435"));  // 400 + 100 + 25 (by its sign) - 90
    EXPECT_EQ(all(rows[0].closing()), QStringLiteral("5/0/50/18/465"));
    const auto stock = kv::StockOpening::at(db, QDate(2026, 2, 1), {kItem, {}, {}, {}, false},
                                            kv::StockOpening::Group::Item);
    ASSERT_EQ(stock.size(), 1u);
    EXPECT_EQ(all(stock[0].m), all(rows[0].closing()));

    // per warehouse: Q01 and Q02, then the subtotal equal to the item row
    EXPECT_EQ(pieces(QDate(2026, 1, 2), QDate(2026, 1, 31), StockBalance::Group::ItemStock),
              (QStringList{"30|20|40|10", "0|40|0|40", "小计 30|60|40|50"}));
}

// Codes by their characters, a name part as plain text (letter case aside), rows by code.
TEST_F(BalanceTest, CodesAndNamePart) {
    line(bill(1, QDate(2026, 1, 2), kW1), kItem, "1", "0", "10", "3.6", "50");
    line(bill(1, QDate(2026, 1, 2), kW2), kItem2, "1", "0", "10", "3.6", "50");
    auto codes = [&](const kv::CodeBounds& items, const kv::CodeBounds& stocks, const QString& name) {
        QStringList out;
        for (const auto& r : StockBalance::dailyInOut(db, QDate(2026, 1, 1), QDate(2026, 1, 31),
                                                      StockBalance::Group::ItemStock, items, stocks, name))
            out << (r.subtotal ? QStringLiteral("小计") : r.stockNumber) + u' ' + r.item.number;
        return out;
    };
    EXPECT_EQ(codes({"QA1", "QA1", true}, {}, {}),
              (QStringList{"Q01 QA1", "小计 QA1", "Q02 QA10", "小计 QA10"}));
    EXPECT_EQ(codes({"QA1", "QA1", false}, {}, {}), (QStringList{"Q01 QA1", "小计 QA1"}));
    EXPECT_EQ(codes({"QA", "QA", true}, {"Q02", "", false}, {}), (QStringList{"Q02 QA10", "小计 QA10"}));
    EXPECT_EQ(codes({"QA", "QA", true}, {}, QStringLiteral("OAK")), (QStringList{"Q01 QA1", "小计 QA1"}));
    EXPECT_EQ(codes({"QA", "QA", true}, {}, QStringLiteral("%")), (QStringList{"Q02 QA10", "小计 QA10"}));
}

// The items and warehouses of the ids asked for, and of no other id, however the ids lie: a few
// apart, close together among records not asked for, many spread out, and a dense run beside a
// spread-out one.
TEST_F(BalanceTest, RecordsOfTheIdsAskedForOnly) {
    std::vector<int> evens, spread;
    for (int id = 9000; id < 10000; id += 2) evens.push_back(id);
    for (int k = 0; k < 600; ++k) spread.push_back(20000 + 7 * k);
    std::vector<int> mixed = evens;
    mixed.push_back(kRaw);
    mixed.insert(mixed.end(), spread.begin(), spread.begin() + 20);
    spread.push_back(kItem);
    const std::pair<std::vector<int>, QList<int>> cases[] = {{{kItem, kRaw}, {kItem, kRaw}},
                                                             {{kRaw, kW1, kRaw}, {kW1, kRaw}},
                                                             {spread, {kItem}},
                                                             {mixed, {kW2, kItem2, kRaw}},
                                                             {{}, {}}};
    for (const auto& [ids, found] : cases) {
        QList<int> items = StockBalance::items(db, ids).keys(), stocks = StockBalance::stocks(db, ids).keys();
        std::sort(items.begin(), items.end());
        std::sort(stocks.begin(), stocks.end());
        EXPECT_EQ(items, found) << ids.size();
        EXPECT_EQ(stocks, found) << ids.size();
    }
    EXPECT_EQ(StockBalance::items(db, {kRaw, kItem}).value(kRaw).number, QStringLiteral("QR1"));
    EXPECT_EQ(StockBalance::stocks(db, {kW1, kItem}).value(kW1), (QPair<QString, QString>{"Q01", "一号仓"}));
}

// A quantity into the item's default unit.
TEST_F(BalanceTest, UnitsAsATable) {
    const kv::UnitFactors u = kv::UnitFactors::read(db);
    const struct {
        const char* qty;
        int unit, defaultUnit;
        const char* expected;  // "" when a factor is missing
        int failed;
    } cases[] = {
        {"2", kTon, kKilo, "2000", 0},  // 2 吨 (1000) into 千克 (1)
        {"500", kKilo, kTon, "0.5", 0}, {"4", kBox, kKilo, "100", 0},
        {"7", 0, kKilo, "7", 0},       // a line without a unit
        {"7", kTon, 0, "7000", 0},     // an item without a default unit: the unit of factor 1
        {"7", kBag, kBag, "7", 0},     // the default unit itself, whatever its factor
        {"7", kBag, kKilo, "", kBag},  // a factor of 0
        {"7", 9399, kKilo, "", 9399},  // no such unit
        {"7", kTon, kBag, "", kBag},   // the default unit's factor is 0
    };
    for (const auto& c : cases) {
        int failed = 0;
        const auto v =
            u.toDefault(Decimal::parse(QString::fromLatin1(c.qty)), c.unit, c.defaultUnit, &failed);
        EXPECT_EQ(v ? v->toString() : QString(), QString::fromLatin1(c.expected)) << c.qty << " " << c.unit;
        EXPECT_EQ(failed, c.failed) << c.qty << " " << c.unit;
    }
    EXPECT_EQ(u.name(kTon), QStringLiteral("吨"));
    EXPECT_EQ(u.name(9399), QStringLiteral("(编号9399)"));

    // the report's quantity: 2 吨 and 300 千克 received, 0.5 吨 issued, in 千克
    const int in1 = bill(7, QDate(2026, 1, 5), kW1);
    line(in1, kRaw, "0", "2", "0", "0", "6000");
    db.exec("UPDATE icstockbillentry SET funitid = ? WHERE finterid = ?", {kTon, in1});
    const int in2 = bill(7, QDate(2026, 1, 6), kW1);
    line(in2, kRaw, "0", "300", "0", "0", "900");
    db.exec("UPDATE icstockbillentry SET funitid = ? WHERE finterid = ?", {kKilo, in2});
    const int out1 = bill(8, QDate(2026, 1, 7), kW1);
    line(out1, kRaw, "0", "0.5", "0", "0", "1500");
    db.exec("UPDATE icstockbillentry SET funitid = ? WHERE finterid = ?", {kTon, out1});
    kv::MovementFilter raw;
    raw.items = {"QR1", "QR1", false};
    auto quantity = [&](const QDate& from) {
        const auto rows =
            StockBalance::quantities(db, from, QDate(2026, 1, 31), raw, StockBalance::Group::Item, {});
        if (rows.size() != 1) return QStringLiteral("rows: %1").arg(rows.size());
        const auto& r = rows.front();
        return QStringList{r.opening.toString(),    r.in.toString(), r.out.toString(),
                           r.closing().toString(),  r.unitName,      r.item.minQty.toString(),
                           r.item.maxQty.toString()}
            .join(u'|');
    };
    EXPECT_EQ(quantity(QDate(2026, 1, 1)), QStringLiteral("0|2300|500|1800|千克|100|5000"));
    EXPECT_EQ(quantity(QDate(2026, 1, 7)), QStringLiteral("2300|0|500|1800|千克|100|5000"));

    // a line in a unit without a factor stops the run and names the item and the unit
    const int bad = bill(7, QDate(2026, 1, 8), kW1);
    line(bad, kRaw, "0", "3", "0", "0", "10");
    db.exec("UPDATE icstockbillentry SET funitid = ? WHERE finterid = ?", {kBag, bad});
    try {
        StockBalance::quantities(db, QDate(2026, 1, 1), QDate(2026, 1, 31), raw, StockBalance::Group::Item,
                                 {});
        ADD_FAILURE() << "a unit without a factor";
    } catch (const kv::DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("物料[QR1]的计量单位[袋]没有换算系数,无法换算为默认计量单位!"));
    }
}

// The one quantity with the options: stocktaking by the sign of its lines, an adjustment by its
// amount alone (no quantity), transfers on both sides; unticked they count nowhere in the range.
TEST_F(BalanceTest, TransfersAndStocktakingAsTicked) {
    line(bill(1, QDate(2026, 1, 2), kW1), kItem, "1", "0", "10", "3.6", "100");
    line(bill(5, QDate(2026, 1, 3), kW1), kItem, "0", "0", "3", "1.08", "30");
    line(bill(5, QDate(2026, 1, 4), kW1), kItem, "0", "0", "-2", "-0.72", "-20");
    line(bill(6, QDate(2026, 1, 5), kW1), kItem, "0", "0", "0", "0", "-50");
    line(bill(9, QDate(2026, 1, 6), kW2, kW1), kItem, "0", "0", "4", "1.44", "40");
    kv::MovementFilter f;
    f.items = {"QA1", "QA1", false};
    auto rows = [&](StockBalance::Group g, kv::BalanceKinds k) {
        QStringList out;
        for (const auto& r : StockBalance::quantities(db, QDate(2026, 1, 1), QDate(2026, 1, 31), f, g, k))
            out << QStringList{r.stockNumber,    r.opening.toString(),   r.in.toString(),
                               r.out.toString(), r.closing().toString(), r.unitName}
                       .join(u'|');
        return out;
    };
    EXPECT_EQ(rows(StockBalance::Group::Item, {true, true}), QStringList{"|0|17|6|11|片"});
    EXPECT_EQ(rows(StockBalance::Group::Item, {false, false}), QStringList{"|0|10|0|10|片"});
    EXPECT_EQ(rows(StockBalance::Group::ItemStock, {true, false}),
              (QStringList{"Q01|0|10|4|6|片", "Q02|0|4|0|4|片"}));
}
