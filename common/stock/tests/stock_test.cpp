#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "common/procregistry.h"
#include "common/stock/tests/stockfixture.h"
#include "common/testsupport/storedstock.h"

using kv::Decimal;
using kv::StockEffect;
using stocktest::StockFixture;

namespace {

kv::StockBillLine lineOf(int item, int qty, int qty2, int zs, int weight, int amount) {
    kv::StockBillLine l;
    l.itemId = item;
    l.batchNo = QStringLiteral("");
    l.m = {Decimal(qty), Decimal(qty2), Decimal(zs), Decimal(weight), Decimal(amount)};
    return l;
}

QString measures(const kv::StockMeasures& m) {
    return QStringList{m.qty.toString(), m.qty2.toString(), m.zs.toString(), m.weight.toString(),
                       m.amount.toString()}
        .join(u' ');
}

}  // namespace

// The effect of each kind on one line of 1 box, 2 quantity, 3 pieces, 4 m2 and amount 5.
TEST(StockEffectKinds, EachKindMovesStockItsOwnWay) {
    struct Case {
        int kind;
        QString at1;  // change at fstockid1 (warehouse 1)
        QString at2;  // change at fstockid2 (warehouse 2), empty when untouched
    };
    const Case cases[] = {
        {0, "1 2 3 4 5", ""},      {1, "1 2 3 4 5", ""},
        {2, "1 2 3 4 5", ""},      {7, "1 2 3 4 5", ""},
        {3, "-1 -2 -3 -4 -5", ""}, {4, "-1 -2 -3 -4 -5", ""},
        {8, "-1 -2 -3 -4 -5", ""}, {9, "1 2 3 4 5", "-1 -2 -3 -4 -5"},
        {5, "1 0 3 4 5", ""},      {6, "1 0 3 4 5", ""},
    };
    for (const Case& c : cases) {
        const kv::StockDeltas d = StockEffect::linesFor({1, c.kind, 1, 2}, {lineOf(7, 1, 2, 3, 4, 5)});
        kv::StockKey k1{1, 7, 0, QStringLiteral(""), 0, 0, 0};
        kv::StockKey k2{2, 7, 0, QStringLiteral(""), 0, 0, 0};
        ASSERT_TRUE(d.count(k1)) << "kind " << c.kind;
        EXPECT_EQ(measures(d.at(k1).m), c.at1) << "kind " << c.kind;
        if (c.at2.isEmpty())
            EXPECT_EQ(d.size(), 1u) << "kind " << c.kind;
        else
            EXPECT_EQ(measures(d.at(k2).m), c.at2) << "kind " << c.kind;
    }
    for (int kind : {10, 11, 12, 13, 14, 15, 16, 17})
        EXPECT_TRUE(StockEffect::linesFor({1, kind, 1, 2}, {lineOf(7, 1, 2, 3, 4, 5)}).empty()) << kind;
}

TEST(StockEffectKinds, RedLinesNeedNoSpecialCaseAndSameKeyLinesAreSummed) {
    // A red receipt stores negative values: it lowers stock like an issue of the same size.
    const kv::StockDeltas red = StockEffect::linesFor({1, 2, 3, 0}, {lineOf(5, -2, -2, -2, -2, -20)});
    const kv::StockDeltas issue = StockEffect::linesFor({2, 8, 3, 0}, {lineOf(5, 2, 2, 2, 2, 20)});
    EXPECT_EQ(measures(red.begin()->second.m), measures(issue.begin()->second.m));
    const kv::StockDeltas two =
        StockEffect::linesFor({3, 1, 3, 0}, {lineOf(5, 1, 1, 1, 1, 10), lineOf(5, 2, 2, 2, 2, 5)});
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(measures(two.begin()->second.m), "3 3 3 3 15");
}

// Stock holds a line's quantity in the base unit: times its unit's factor, as it is without a unit,
// so that lines of one stock line in two units add up; a unit without a factor stops the posting.
TEST(StockEffectKinds, QuantitiesMoveInTheBaseUnit) {
    kv::StockBillLine kilos = lineOf(5, 0, 2500, 0, 0, 5000), tons = lineOf(5, 0, 1, 0, 0, 2000),
                      loose = lineOf(5, 0, 7, 0, 0, 10);
    kilos.unitId = 1;
    kilos.unitFactor = Decimal(1);
    tons.unitId = 2;
    tons.unitFactor = Decimal(1000);
    const kv::StockDeltas d = StockEffect::linesFor({1, 2, 3, 0}, {kilos, tons, loose});
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(measures(d.begin()->second.m), "0 3507 0 0 7010");
    EXPECT_EQ(measures(StockEffect::linesFor({2, 8, 3, 0}, {tons}).begin()->second.m), "0 -1000 0 0 -2000");

    kv::StockBillLine gone = tons;
    gone.unitId = 77;
    gone.unitFactor = Decimal();
    try {
        StockEffect::linesFor({3, 2, 3, 0}, {gone});
        ADD_FAILURE() << "a unit without a factor";
    } catch (const kv::DbError& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("物料[5]的计量单位[(编号77)]没有换算系数,无法换算为默认计量单位!"));
    }
    // a kind that moves no stock, or a line without a quantity, needs no factor
    EXPECT_TRUE(StockEffect::linesFor({4, 11, 3, 0}, {gone}).empty());
    gone.m.qty2 = Decimal();
    EXPECT_EQ(measures(StockEffect::linesFor({5, 2, 3, 0}, {gone}).begin()->second.m), "0 0 0 0 2000");
}

// The rebuild and the closing refuse to sum a line whose unit has no factor, and change nothing.
TEST_F(StockFixture, RebuildAndClosingRefuseALineWhoseUnitHasNoFactor) {
    line(bill(2, QDate(2026, 1, 5), 1), 1, "0", "10", "0", "0", "100");
    ASSERT_EQ(kv::ProcRegistry::call(db, "sp_QT_adjustTimeStock").ret, 1);
    const auto before = rows("tblTimeStock");
    const int gone = bill(2, QDate(2026, 1, 6), 1);
    line(gone, 1, "0", "3", "0", "0", "30");
    db.exec("UPDATE icstockbillentry SET funitid = 77 WHERE finterid = ?", {gone});
    const QString refusal = QStringLiteral("物料[%1]的计量单位[(编号77)]没有换算系数,无法换算为默认计量单位!")
                                .arg(db.scalar("SELECT fNumber FROM tblItem WHERE fitemid = 1").toString());
    for (const char* proc : {"sp_QT_adjustTimeStock", "sp_QT_closeStock"}) {
        const kv::ProcResult r = kv::ProcRegistry::call(db, QString::fromLatin1(proc));
        EXPECT_EQ(r.ret, -1) << proc;
        EXPECT_EQ(r.message, refusal) << proc;
    }
    EXPECT_EQ(rows("tblTimeStock"), before);
    EXPECT_EQ(sysValue(5), "1");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblStockBal WHERE fTypeId = 2").toInt(), 0);
}

TEST_F(StockFixture, ApplyingDeltasRemovesARowOnlyWhenAllFiveMeasuresAreZero) {
    const int in = bill(2, QDate(2026, 1, 5), 1);
    line(in, 1, "2", "3", "4", "5", "60");
    const int out = bill(3, QDate(2026, 1, 6), 1);
    line(out, 1, "2", "3", "4", "5", "50");  // leaves only an amount of 10
    kv::Transaction tx(db);
    kvtest::postStoredStock(db, in, +1);
    kvtest::postStoredStock(db, out, +1);
    EXPECT_EQ(rows("tblTimeStock"), (std::map<QString, QString>{{"1/1/", "0 0 0 0 10"}}));
    // Deleting the receipt reverses it: the row stays because the amount is not zero.
    kvtest::postStoredStock(db, in, -1);
    EXPECT_EQ(rows("tblTimeStock"), (std::map<QString, QString>{{"1/1/", "-2 -3 -4 -5 -50"}}));
    kvtest::postStoredStock(db, out, -1);
    EXPECT_TRUE(rows("tblTimeStock").empty());
    tx.commit();
}

// The rows a posting empties go whatever their batch number holds, and only they: a row of another
// batch, even one that holds nothing, stays.
TEST_F(StockFixture, EmptiedRowsGoWhateverTheirBatchNumberHolds) {
    const QStringList batches{"", "a\"b", "c\\d", "e,f", "{g}", "批次 1", "NULL"};
    auto delta = [](const QString& batch, const char* qty) {
        kv::StockDelta d;
        d.key = {1, 1, 0, batch, 0, 0, 0};
        d.m = {Decimal(), Decimal::parse(qty), Decimal(), Decimal(), Decimal()};
        return d;
    };
    kv::Transaction tx(db);
    kv::StockDeltas in, out;
    for (const QString& b : batches) {
        in[delta(b, "5").key] = delta(b, "5");
        out[delta(b, "-5").key] = delta(b, "-5");
    }
    out.erase(delta("e,f", "-5").key);
    kv::StockEffect::apply(db, in);
    // a row of a batch the posting does not touch, left with nothing by some older write
    db.exec(
        "INSERT INTO tblTimeStock (fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, funitid, fqty, "
        "fqty2, fzs, fweight, famount) VALUES (1, 1, 0, 'untouched', 0, 0, 0, 0, 0, 0, 0, 0, 0)");
    kv::StockEffect::apply(db, out);
    EXPECT_EQ(rows("tblTimeStock"),
              (std::map<QString, QString>{{"1/1/e,f", "0 5 0 0 0"}, {"1/1/untouched", "0 0 0 0 0"}}));
    tx.commit();
}

namespace {

// A stock line of its own per i, in two warehouses and batches that need quoting.
kv::StockKey manyKey(int i) {
    static const QStringList batches{"", "a\"b", "c\\d", "e,f", "{g}", "批次 1", "it's", "tab\there"};
    return {1 + i % 2, 10000 + i, 0, batches[i % batches.size()], 0, 0, 0};
}

kv::StockDeltas manyDeltas(int rows, const std::function<const char*(int)>& qty2,
                           const std::function<kv::StockKey(int)>& key = manyKey) {
    kv::StockDeltas out;
    for (int i = 0; i < rows; ++i) {
        kv::StockDelta d;
        d.key = key(i);
        d.m = {Decimal(), Decimal::parse(qty2(i)), Decimal(), Decimal(), Decimal()};
        out[d.key] = d;
    }
    return out;
}

QString keyText(const kv::StockKey& k) {
    return QStringLiteral("%1/%2/%3").arg(k.stockId).arg(k.itemId).arg(k.batchNo);
}

}  // namespace

// A posting that empties more rows than one statement's expression may hold removes them all, and every
// row it leaves with something stays.
TEST_F(StockFixture, EmptiedRowsGoAtAnyCountAndOnlyThey) {
    constexpr int kRows = 1500;
    kv::Transaction tx(db);
    StockEffect::apply(db, manyDeltas(kRows, [](int) { return "5"; }));
    const auto after = StockEffect::apply(db, manyDeltas(kRows, [](int i) { return i % 97 ? "-5" : "-4"; }));
    EXPECT_EQ(after.size(), size_t(kRows));
    std::map<QString, QString> kept;
    for (int i = 0; i < kRows; i += 97) kept[keyText(manyKey(i))] = "0 1 0 0 0";
    EXPECT_EQ(rows("tblTimeStock", "fitemid >= 10000"), kept);
    tx.commit();
}

// On PostgreSQL current stock keeps room on its pages: a posting that changes some of the rows of full
// pages puts each row's new version on the row's own page, so that neither index takes an entry for it
// (a heap-only update), as this transaction's own counts of the table say.
TEST_F(StockFixture, APostingChangesCurrentStockOnTheRowsOwnPagesOnPostgres) {
    if (db.engine() != kv::Engine::PostgreSQL) GTEST_SKIP() << "SQLite changes a row where it stands";
    constexpr int kRows = 3000, kEvery = 10;
    StockEffect::apply(db, manyDeltas(kRows, [](int) { return "5"; }));
    kv::StockDeltas some;
    for (const auto& [key, d] : manyDeltas(kRows, [](int) { return "-1"; }))
        if ((key.itemId - 10000) % kEvery == 0) some[key] = d;
    kv::Transaction tx(db);
    StockEffect::apply(db, some);
    const kv::Params table{QStringLiteral("tbltimestock")};
    const int updated =
        db.scalar("SELECT pg_stat_get_xact_tuples_updated(CAST(CAST(? AS text) AS regclass))", table).toInt();
    const int inPlace =
        db.scalar("SELECT pg_stat_get_xact_tuples_hot_updated(CAST(CAST(? AS text) AS regclass))", table)
            .toInt();
    EXPECT_EQ(updated, kRows / kEvery);
    EXPECT_GE(inPlace, updated * 95 / 100) << inPlace << " of " << updated;
    tx.commit();
}

// The removal as a posting sends it before it has read what its upserts left: every key it touched, of
// rows left empty, rows still holding something and keys without a row. Only the empty rows go, and an
// empty row of a key not given stays.
TEST_F(StockFixture, EmptiedRemovalOfEveryTouchedKeyRemovesOnlyTheEmptyRows) {
    constexpr int kRows = 1200;
    kv::Transaction tx(db);
    StockEffect::apply(db, manyDeltas(kRows + 1, [](int) { return "5"; }));
    // every third row holds its quantity, the others were emptied by some earlier write
    db.exec("UPDATE tblTimeStock SET fqty2 = 0 WHERE fitemid >= 10000 AND fitemid % 3 <> 0");
    std::vector<kv::StockKey> keys;
    for (int i = 0; i < kRows + 300; ++i)
        if (i != kRows) keys.push_back(manyKey(i));
    for (const auto& [sql, params] : StockEffect::emptiedRemoval(db.engine(), keys))
        db.execAffected(sql, params);
    std::map<QString, QString> kept;
    for (int i = 0; i < kRows; ++i)
        if ((10000 + i) % 3 == 0) kept[keyText(manyKey(i))] = "0 5 0 0 0";
    kept[keyText(manyKey(kRows))] = (10000 + kRows) % 3 ? "0 0 0 0 0" : "0 5 0 0 0";
    EXPECT_EQ(rows("tblTimeStock", "fitemid >= 10000"), kept);
    EXPECT_TRUE(StockEffect::emptiedRemoval(db.engine(), {}).empty());
    tx.commit();
}

// The engine finds each row of the removal by its key through an index even when its statistics are
// stale and say the table is nearly empty or hardly any row holds nothing (as after many postings since
// the last ANALYZE): no pass over the whole table, which made voiding many bills take the square of
// their rows.
TEST_F(StockFixture, EmptiedRemovalFindsEachRowByItsKeyWhateverTheStatisticsSay) {
    constexpr int kRows = 1500;
    // 30 items in 50 batches each
    auto key = [](int i) { return kv::StockKey{1, 10000 + i % 30, 0, QString::number(i / 30), 0, 0, 0}; };
    StockEffect::apply(db, manyDeltas(
                               kRows, [](int) { return "5"; }, key));
    std::vector<kv::StockKey> keys;
    for (int i = 0; i < kRows; i += 3) keys.push_back(key(i));
    const auto removal = StockEffect::emptiedRemoval(db.engine(), keys);
    ASSERT_FALSE(removal.empty());
    // statistics taken while every row held something (SQLite's: while the table held one row), then
    // the rows of the given keys emptied
    const char* const emptied =
        "UPDATE tblTimeStock SET fqty2 = 0 WHERE fitemid >= 10000 AND fitemid % 3 = 1";
    QString plan;
    if (db.engine() == kv::Engine::SQLite) {
        db.exec("ANALYZE");
        db.exec("DELETE FROM sqlite_stat1 WHERE tbl = 'tblTimeStock'");
        db.exec(
            "INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES ('tblTimeStock', 'ux_tblTimeStock_line', "
            "'1 1 1 1 1 1 1 1'), ('tblTimeStock', 'ix_tblTimeStock_item', '1 1')");
        db.exec("ANALYZE sqlite_schema");  // loads the statistics just written
        db.exec(emptied);
        for (const auto& [sql, params] : removal)
            for (const QVariantList& r : db.select("EXPLAIN QUERY PLAN " + sql, params))
                plan += r.back().toString() + u'\n';
        EXPECT_TRUE(
            plan.contains("SEARCH tblTimeStock USING INDEX ux_tblTimeStock_line (fstockid=? AND "
                          "fitemid=? AND fstockplaceid=? AND fbatchno=? AND fsb=? AND fsf=? AND fdj=?)"))
            << plan.toStdString();
        EXPECT_FALSE(plan.contains("SCAN")) << plan.toStdString();
    } else {
        // the plan kept for a statement run many times, made without the values
        db.exec("ANALYZE tblTimeStock");
        db.exec(emptied);
        ASSERT_EQ(removal.size(), 1u);
        QString sql = removal[0].first;
        QStringList literals, types;
        for (const kv::Value& v : removal[0].second) {
            sql.replace(sql.indexOf(u'?'), 1, QStringLiteral("$%1").arg(literals.size() + 1));
            literals << u'\'' + v.v.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
            types << QStringLiteral("text");
        }
        db.exec("SET plan_cache_mode = force_generic_plan");
        db.exec(QStringLiteral("PREPARE removal (%1) AS %2").arg(types.join(u','), sql));
        for (const QVariantList& r :
             db.select(QStringLiteral("EXPLAIN EXECUTE removal (%1)").arg(literals.join(u','))))
            plan += r[0].toString() + u'\n';
        db.exec("DEALLOCATE removal");
        db.exec("RESET plan_cache_mode");
        EXPECT_TRUE(plan.contains("Tid Scan on tbltimestock")) << plan.toStdString();
        EXPECT_FALSE(plan.contains("Seq Scan on tbltimestock")) << plan.toStdString();
    }
    for (const auto& [sql, params] : removal) db.execAffected(sql, params);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblTimeStock WHERE fitemid >= 10000").toInt(),
              kRows - int(keys.size()));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblTimeStock WHERE fitemid >= 10000 AND fqty2 = 0").toInt(), 0);
}

// A save sends the removal for the few keys of its bill, in the statement it keeps prepared: the engine
// plans it once and keeps that plan whatever the number of keys, instead of planning it again at every
// save (which cost a receipt of 20 lines more than its own writes took on the server).
TEST_F(StockFixture, EmptiedRemovalKeepsOnePlanWhateverTheNumberOfKeys) {
    if (db.engine() != kv::Engine::PostgreSQL) GTEST_SKIP() << "SQLite plans a kept statement once";
    constexpr int kRows = 1500;
    StockEffect::apply(db, manyDeltas(kRows, [](int) { return "5"; }));
    db.exec("ANALYZE tblTimeStock");
    kv::Transaction tx(db);
    for (int run = 0; run < 12; ++run) {
        std::vector<kv::StockKey> keys;
        for (int i = 0; i <= run % 3; ++i) keys.push_back(manyKey(run * 7 + i));
        db.selectEach(StockEffect::emptiedRemoval(db.engine(), keys));
    }
    const std::vector<QVariantList> plans = db.select(
        "SELECT generic_plans, custom_plans FROM pg_prepared_statements WHERE statement LIKE "
        "'DELETE FROM tblTimeStock WHERE ctid%'");
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_GE(plans[0][0].toInt(), 6) << "custom plans: " << plans[0][1].toInt();
    tx.commit();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblTimeStock WHERE fitemid >= 10000").toInt(), kRows);
}

// Rebuild: opening balance of the current period plus every non-void bill from its start, every kind.
TEST_F(StockFixture, RebuildEqualsOpeningPlusPostedBillsOfEveryKind) {
    setCurrent(2026, 3);
    opening(2026, 3, 1, 1, "10", "100", "50", "20", "1000");
    const QDate d(2026, 3, 1);
    const int before = bill(2, QDate(2026, 2, 20), 1);  // in the opening balance already
    line(before, 1, "5", "5", "5", "5", "50");
    const int receipt = bill(2, d.addDays(1), 1);
    line(receipt, 1, "4", "40", "20", "8", "400");
    const int redReceipt = bill(2, d.addDays(2), 1, 0, 1, 0, 1);
    line(redReceipt, 1, "-1", "-10", "-5", "-2", "-100");
    const int sale = bill(3, d.addDays(4), 1);
    line(sale, 1, "2", "20", "10", "4", "200");
    const int voided = bill(7, d.addDays(5), 1, 0, 0, 1);
    line(voided, 1, "100", "100", "100", "100", "100");
    const int transfer = bill(9, d.addDays(6), 2, 1);  // from 1 to 2
    line(transfer, 1, "3", "30", "15", "6", "300");
    const int count = bill(5, d.addDays(7), 2);
    line(count, 1, "-1", "99", "-5", "-2", "-100");  // its quantity column never counts
    const int adjust = bill(6, d.addDays(8), 1);
    line(adjust, 1, "0", "0", "0", "0", "50");
    const int later = bill(1, QDate(2026, 4, 2), 1);  // a later period still counts
    line(later, 2, "1", "1", "1", "1", "10", "B1");
    const int requisition = bill(4, d.addDays(9), 1);
    line(requisition, 2, "1", "1", "1", "1", "10", "B1");
    const int other = bill(8, d.addDays(10), 3);
    line(other, 3, "1", "1", "1", "1", "5");
    const int outsourcing = bill(17, d.addDays(10), 1);
    line(outsourcing, 1, "9", "9", "9", "9", "9");
    const int openingData = bill(0, d, 1, 0, 0);
    line(openingData, 4, "1", "1", "1", "1", "1");
    db.exec("INSERT INTO tblTimeStock (fstockid, fitemid, fqty) VALUES (9, 9, 1)");  // stale row

    // Posted stock: the opening balance, then each bill as its save posts it (the void one saved, then
    // voided).
    db.exec("DELETE FROM tblTimeStock");
    {
        kv::Transaction tx(db);
        StockEffect::apply(db, kv::StockPeriods::openingBalance(db, {2026, 3}));
        for (int id : {receipt, redReceipt, sale, voided, transfer, count, adjust, later, requisition, other,
                       outsourcing, openingData})
            kvtest::postStoredStock(db, id, +1);
        kvtest::postStoredStock(db, voided, -1);
        tx.commit();
    }
    const auto posted = rows("tblTimeStock");
    const std::map<QString, QString> expected = {
        {"1/1/", "8 80 40 16 850"},
        {"2/1/", "2 30 10 4 200"},
        {"3/3/", "-1 -1 -1 -1 -5"},
        {"1/4/", "1 1 1 1 1"},
    };
    EXPECT_EQ(posted, expected);

    db.exec("INSERT INTO tblTimeStock (fstockid, fitemid, fqty) VALUES (9, 9, 1)");
    const kv::ProcResult r = kv::ProcRegistry::call(db, "sp_QT_adjustTimeStock");
    ASSERT_EQ(r.ret, 1) << r.message.toStdString();
    EXPECT_EQ(rows("tblTimeStock"), expected);
}

// Key columns a layout left empty are the warehouse, place and batch of nothing, one stock line with
// those written as 0 and ''; an empty measure moves nothing. The rebuild sums them as posting does.
TEST_F(StockFixture, RebuildCountsEmptyKeysAndMeasuresAsPostingDoes) {
    const int plain = bill(2, QDate(2026, 1, 5), 1);
    line(plain, 1, "1", "2", "3", "4", "50");
    const int empty = bill(2, QDate(2026, 1, 6), 1);
    line(empty, 1, "1", "2", "3", "4", "50");
    db.exec(
        "UPDATE icstockbillentry SET fstockplaceid = NULL, fbatchno = NULL, fsb = NULL, fsf = NULL, fdj = "
        "NULL, funitid = NULL, fqty = NULL WHERE finterid = ?",
        {empty});
    const int noWarehouse = bill(3, QDate(2026, 1, 7), 1);
    line(noWarehouse, 1, "0", "1", "0", "0", "10");
    db.exec("UPDATE icstockbill SET fstockid1 = NULL WHERE finterid = ?", {noWarehouse});
    const int transfer = bill(9, QDate(2026, 1, 8), 2, 1);
    line(transfer, 1, "1", "1", "1", "1", "5");
    db.exec("UPDATE icstockbill SET fstockid2 = NULL WHERE finterid = ?", {transfer});
    db.exec("UPDATE icstockbillentry SET fzs = NULL, fweight = NULL WHERE finterid = ?", {transfer});

    {
        kv::Transaction tx(db);
        for (int id : {plain, empty, noWarehouse, transfer}) kvtest::postStoredStock(db, id, +1);
        tx.commit();
    }
    const auto posted = rows("tblTimeStock");
    EXPECT_EQ(posted, (std::map<QString, QString>{
                          {"1/1/", "1 4 6 8 100"}, {"0/1/", "-1 -2 0 0 -15"}, {"2/1/", "1 1 0 0 5"}}));
    ASSERT_EQ(kv::ProcRegistry::call(db, "sp_QT_adjustTimeStock").ret, 1);
    EXPECT_EQ(rows("tblTimeStock"), posted);
}

TEST_F(StockFixture, RebuildWithoutBillsOrOpeningLeavesStockEmpty) {
    db.exec("INSERT INTO tblTimeStock (fstockid, fitemid, fqty) VALUES (1, 1, 5)");
    EXPECT_EQ(kv::ProcRegistry::call(db, "sp_QT_adjustTimeStock").ret, 1);
    EXPECT_TRUE(rows("tblTimeStock").empty());
}

TEST(StockNotStarted, ProceduresRefuseAnAccountSetThatIsNotStarted) {
    kv::registerStockProcedures();
    kvtest::AccountSet set(kv::AccountTemplate::Empty);
    kv::Database db = set.open();
    db.exec("INSERT INTO tblTimeStock (fstockid, fitemid, fqty) VALUES (1, 1, 5)");
    EXPECT_EQ(kv::ProcRegistry::call(db, "sp_QT_adjustTimeStock").ret, -1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblTimeStock").toInt(), 1);
    const kv::ProcResult close = kv::ProcRegistry::call(db, "sp_QT_closeStock");
    EXPECT_EQ(close.ret, -1);
    EXPECT_EQ(close.out.value("intValue").toInt(), -1);
    EXPECT_EQ(close.message, QStringLiteral("当前账套未启用,不能结账!"));
    const kv::ProcResult reopen = kv::ProcRegistry::call(db, "sp_QT_uncloseStock");
    EXPECT_EQ(reopen.ret, -1);
    EXPECT_EQ(reopen.message, QStringLiteral("当前账套未启用,不能反结账!"));
    EXPECT_EQ(kv::ProcRegistry::call(db, "sp_QT_hsCB").ret, -1);
}

// Closing period 12 writes its closing balance and the opening of period 1 of the next year; reopening
// takes both away again.
TEST_F(StockFixture, ClosingDecemberOpensJanuaryAndReopeningStepsBack) {
    setCurrent(2026, 12);
    opening(2026, 12, 1, 1, "10", "10", "10", "10", "100");
    line(bill(2, QDate(2026, 11, 10), 1), 1, "100", "100", "100", "100", "100");  // earlier period
    line(bill(2, QDate(2026, 12, 5), 1), 1, "5", "5", "5", "5", "50");
    line(bill(3, QDate(2026, 12, 31), 1), 1, "3", "3", "3", "3", "30");
    line(bill(7, QDate(2026, 12, 21), 1, 0, 0, 1), 1, "7", "7", "7", "7", "7");  // void, not audited
    line(bill(0, QDate(2026, 12, 1), 1, 0, 0), 1, "1", "1", "1", "1", "1");      // opening data, not audited
    line(bill(2, QDate(2027, 1, 3), 1, 0, 0), 1, "2", "2", "2", "2", "20");      // next period, not audited

    const kv::ProcResult r = kv::ProcRegistry::call(db, "sp_QT_closeStock");
    ASSERT_EQ(r.ret, 1) << r.message.toStdString();
    EXPECT_EQ(r.out.value("intValue").toInt(), 1);
    EXPECT_EQ(r.out.value("strValue").toString(), QStringLiteral("结账成功"));
    const std::map<QString, QString> closing = {{"1/1/", "13 13 13 13 121"}};
    EXPECT_EQ(rows("tblStockBal", "fyear = 2026 AND fperiod = 12 AND fTypeId = 2"), closing);
    EXPECT_EQ(rows("tblStockBal", "fyear = 2027 AND fperiod = 1 AND fTypeId = 1"), closing);
    EXPECT_EQ(sysValue(4), "2027");
    EXPECT_EQ(sysValue(5), "1");

    // The rebuild after closing: the new opening balance plus the bills of the new period.
    ASSERT_EQ(kv::ProcRegistry::call(db, "sp_QT_adjustTimeStock").ret, 1);
    EXPECT_EQ(rows("tblTimeStock"), (std::map<QString, QString>{{"1/1/", "15 15 15 15 141"}}));

    const kv::ProcResult back = kv::ProcRegistry::call(db, "sp_QT_uncloseStock");
    ASSERT_EQ(back.ret, 1) << back.message.toStdString();
    EXPECT_EQ(back.out.value("strValue").toString(), QStringLiteral("反结账成功"));
    EXPECT_EQ(sysValue(4), "2026");
    EXPECT_EQ(sysValue(5), "12");
    EXPECT_TRUE(rows("tblStockBal", "fTypeId = 2").empty());
    EXPECT_TRUE(rows("tblStockBal", "fyear = 2027").empty());
    EXPECT_EQ(rows("tblStockBal", "fyear = 2026 AND fperiod = 12 AND fTypeId = 1"),
              (std::map<QString, QString>{{"1/1/", "10 10 10 10 100"}}));
}

TEST_F(StockFixture, ReopeningJanuaryGoesBackToDecemberOfThePreviousYear) {
    setCurrent(2027, 1);
    db.exec(
        "INSERT INTO tblStockBal (fyear, fperiod, fTypeId, fstockid, fitemid, fqty) VALUES (2026, 12, 2, 1, "
        "1, 4)");
    db.exec(
        "INSERT INTO tblStockBal (fyear, fperiod, fTypeId, fstockid, fitemid, fqty) VALUES (2027, 1, 1, 1, "
        "1, 4)");
    ASSERT_EQ(kv::ProcRegistry::call(db, "sp_QT_uncloseStock").ret, 1);
    EXPECT_EQ(sysValue(4), "2026");
    EXPECT_EQ(sysValue(5), "12");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblStockBal").toInt(), 0);
}

TEST_F(StockFixture, ClosingWithAnUnauditedBillIsRefusedAndChangesNothing) {
    setCurrent(2026, 12);
    opening(2026, 12, 1, 1, "10", "10", "10", "10", "100");
    line(bill(3, QDate(2026, 12, 9), 1, 0, 0), 1, "1", "1", "1", "1", "1");
    const kv::ProcResult r = kv::ProcRegistry::call(db, "sp_QT_closeStock");
    EXPECT_EQ(r.ret, -1);
    EXPECT_EQ(r.out.value("intValue").toInt(), -1);
    EXPECT_EQ(r.message, QStringLiteral("当前期间存在未审核的库存单据!"));
    EXPECT_EQ(r.out.value("strValue").toString(), QStringLiteral("当前期间存在未审核的库存单据!"));
    EXPECT_EQ(sysValue(4), "2026");
    EXPECT_EQ(sysValue(5), "12");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblStockBal").toInt(), 1);
}

TEST_F(StockFixture, ReopeningTheStartPeriodIsRefused) {
    const kv::ProcResult r = kv::ProcRegistry::call(db, "sp_QT_uncloseStock");
    EXPECT_EQ(r.ret, -1);
    EXPECT_EQ(r.message, QStringLiteral("当前期间是账套启用期间,不能反结账!"));
    EXPECT_EQ(sysValue(4), "2026");
    EXPECT_EQ(sysValue(5), "1");
}

// A second closing waits for the first: while one transaction holds the guard, another cannot run.
TEST_F(StockFixture, ClosingCannotRunTwiceAtOnce) {
    kv::Database other = set->open();
    if (kvtest::onPostgres())
        other.setStatementTimeout(1);
    else
        other.exec("PRAGMA busy_timeout = 200");
    {
        kv::Transaction first(db);
        kv::StockPeriods::lockForStockMaintenance(db);
        const kv::ProcResult r = kv::ProcRegistry::call(other, "sp_QT_closeStock");
        EXPECT_EQ(r.ret, -1);
        EXPECT_FALSE(r.message.isEmpty());
    }
    EXPECT_EQ(sysValue(5), "1");
    EXPECT_EQ(kv::ProcRegistry::call(other, "sp_QT_closeStock").ret, 1);
    EXPECT_EQ(sysValue(5), "2");
}

// Weighted average of item 1: (100 + 360) / (10 + 30) = 11.5 per unit of quantity.
TEST_F(StockFixture, CostingPricesThePeriodsIssuesAtTheWeightedAverage) {
    opening(2026, 1, 1, 1, "0", "10", "0", "0", "100");
    opening(2026, 1, 1, 2, "0", "3", "0", "0", "10");
    line(bill(2, QDate(2026, 1, 5), 1), 1, "0", "30", "0", "0", "360");
    const int sale = bill(3, QDate(2026, 1, 10), 1);
    line(sale, 1, "0", "8", "0", "0", "0");
    const int requisition = bill(4, QDate(2026, 1, 11), 1);
    line(requisition, 1, "0", "4", "0", "0", "999");
    const int redIssue = bill(8, QDate(2026, 1, 12), 1, 0, 1, 0, 1);
    line(redIssue, 1, "0", "-2", "0", "0", "0");
    const int future = bill(3, QDate(2026, 2, 1), 1);
    line(future, 1, "0", "1", "0", "0", "7");
    const int voided = bill(3, QDate(2026, 1, 13), 1, 0, 0, 1);
    line(voided, 1, "0", "1", "0", "0", "7");
    const int transfer = bill(9, QDate(2026, 1, 14), 2, 1);
    line(transfer, 1, "0", "5", "0", "0", "60");
    const int third = bill(8, QDate(2026, 1, 15), 1);
    line(third, 2, "0", "1", "0", "0", "0");  // 10 / 3
    // Finished goods (demo item 12) are priced by square metres: 450 / 10 = 45.
    opening(2026, 1, 1, 12, "5", "0", "50", "10", "450");
    const int floor = bill(3, QDate(2026, 1, 17), 1);
    line(floor, 12, "1", "0", "10", "2", "0");
    const int noStock = bill(8, QDate(2026, 1, 16), 1);
    line(noStock, 3, "0", "1", "0", "0", "5");
    ASSERT_EQ(kv::ProcRegistry::call(db, "sp_QT_adjustTimeStock").ret, 1);

    const kv::ProcResult r = kv::ProcRegistry::call(db, "sp_QT_hsCB");
    ASSERT_EQ(r.ret, 1) << r.message.toStdString();
    EXPECT_EQ(r.out.value("pricedLines").toInt(), 5);

    auto priced = [&](int id) {
        kv::Rows q = db.exec("SELECT fprice, famount FROM icstockbillentry WHERE finterid = ?", {id});
        q.next();
        return kv::decimalAt(q, 0).toString() + " " + kv::decimalAt(q, 1).toString();
    };
    EXPECT_EQ(priced(sale), "11.5 92");
    EXPECT_EQ(priced(requisition), "11.5 46");
    EXPECT_EQ(priced(redIssue), "11.5 -23");
    EXPECT_EQ(priced(third), "3.333333 3.333333");
    EXPECT_EQ(priced(floor), "45 90");
    EXPECT_EQ(priced(future), "0 7");
    EXPECT_EQ(priced(voided), "0 7");
    EXPECT_EQ(priced(transfer), "0 60");
    EXPECT_EQ(priced(noStock), "0 5");
    EXPECT_EQ(db.scalarDecimal("SELECT fAllAmount FROM icstockbill WHERE finterid = ?", {sale}).toString(),
              "92");

    // Current stock value follows: 100 + 360 - 92 - 46 + 23 - 60 (transferred out) - 7 (February) = 278.
    const auto stock = rows("tblTimeStock");
    EXPECT_EQ(stock.at("1/1/"), "0 24 0 0 278");
    EXPECT_EQ(stock.at("1/2/"), "0 2 0 0 6.666667");
    EXPECT_EQ(stock.at("1/12/"), "4 0 40 8 360");
    ASSERT_EQ(kv::ProcRegistry::call(db, "sp_QT_adjustTimeStock").ret, 1);
    EXPECT_EQ(rows("tblTimeStock"), stock);
}

namespace {

// Full stock rows (every key column) of a table, as text.
std::map<QString, QString> fullRows(kv::Database& db, const QString& table, const QString& where = {}) {
    std::map<QString, QString> out;
    for (const QVariantList& r : db.select(
             "SELECT fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, fqty, fqty2, fzs, fweight, "
             "famount FROM " +
             table + (where.isEmpty() ? QString() : " WHERE " + where))) {
        QStringList key, m;
        for (int c = 0; c < 7; ++c) key << r[c].toString();
        for (int c = 7; c < 12; ++c) m << kv::decimalOf(r[c]).toString();
        out[key.join(u'/')] = m.join(u' ');
    }
    return out;
}

std::map<QString, QString> asRows(const kv::StockDeltas& deltas) {
    std::map<QString, QString> out;
    for (const auto& [k, d] : deltas) {
        if (d.m.isZero()) continue;
        const QString key = QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
                                .arg(k.stockId)
                                .arg(k.itemId)
                                .arg(k.stockPlaceId)
                                .arg(k.batchNo)
                                .arg(k.sb)
                                .arg(k.sf)
                                .arg(k.dj);
        out[key] = QStringList{d.m.qty.toString(), d.m.qty2.toString(), d.m.zs.toString(),
                               d.m.weight.toString(), d.m.amount.toString()}
                       .join(u' ');
    }
    return out;
}

}  // namespace

// The rebuild and the closing sum the bills in the engine, with SQL made from the stock-effect
// definition: over many bills of every kind (red, void, before and after the period, six-decimal values,
// several stock keys) they give exactly what the effect gives line by line.
TEST_F(StockFixture, RebuildAndClosingSumInTheEngineExactlyAsTheEffectDoes) {
    std::mt19937 rng(4242);
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto value = [&] { return Decimal::fromUnits(int64_t(between(-2000000, 900000000)) * between(0, 1)); };
    setCurrent(2026, 3);
    // lines in units of factor 1, 1000 and 12 and without a unit; openings stored in the base unit or,
    // as written before, in a unit of their own
    db.exec(
        "INSERT INTO tblMeasureUnit (fitemid, fNumber, fName, fXS) VALUES (90, '90', '吨', 1000), "
        "(91, '91', '打', 12)");
    const int units[] = {0, 1, 90, 91};
    for (int i = 0; i < 12; ++i)
        db.exec(
            "INSERT INTO tblStockBal (fyear, fperiod, fTypeId, fstockid, fitemid, fstockplaceid, fbatchno, "
            "fsb, fsf, "
            "fdj, funitid, fqty, fqty2, fzs, fweight, famount) VALUES (2026, 3, 1, ?, ?, ?, ?, ?, 0, 0, ?, "
            "round(?, 6), round(?, "
            "6), round(?, 6), round(?, 6), round(?, 6)) ON CONFLICT DO NOTHING",
            {between(1, 3), between(1, 4), between(0, 1) * 60, between(0, 1) ? "B1" : "", between(0, 1),
             between(0, 1) * 90, value(), value(), value(), value(), value()});
    const int kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 11};
    {
        kv::Transaction tx(db);
        for (int b = 0; b < 250; ++b) {
            const int kind = kinds[between(0, 11)];
            const int id = bill(kind, QDate(2026, between(2, 4), between(1, 28)), between(1, 3),
                                between(1, 3), 1, between(0, 5) == 0 ? 1 : 0, between(0, 4) == 0 ? 1 : 0);
            for (int e = 1, n = between(1, 5); e <= n; ++e)
                db.exec(
                    "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fstockplaceid, "
                    "fbatchno, "
                    "fsb, fsf, fdj, funitid, fqty, fqty2, fzs, fweight, famount) VALUES (?, ?, ?, ?, ?, ?, "
                    "?, 0, ?, ?, "
                    "round(?, 6), round(?, 6), round(?, 6), round(?, 6), round(?, 6))",
                    {id, e, e, between(1, 4), between(0, 1) * 60, between(0, 1) ? "B1" : "", between(0, 1),
                     between(0, 1), units[between(0, 3)], value(), value(), value(), value(), value()});
        }
        tx.commit();
    }
    const kv::PeriodRef cur{2026, 3};
    const QDate start(2026, 3, 1);

    kv::StockDeltas rebuilt = kv::StockPeriods::openingBalance(db, cur);
    StockEffect::merge(rebuilt, kv::StockPeriods::billEffects(db, start, std::nullopt));
    ASSERT_EQ(kv::ProcRegistry::call(db, "sp_QT_adjustTimeStock").ret, 1);
    EXPECT_EQ(fullRows(db, "tblTimeStock"), asRows(rebuilt));
    EXPECT_GT(rebuilt.size(), 20u);

    kv::StockDeltas closing = kv::StockPeriods::openingBalance(db, cur);
    StockEffect::merge(closing, kv::StockPeriods::billEffects(db, start, QDate(2026, 4, 1)));
    const kv::ProcResult r = kv::ProcRegistry::call(db, "sp_QT_closeStock");
    ASSERT_EQ(r.ret, 1) << r.message.toStdString();
    EXPECT_EQ(fullRows(db, "tblStockBal", "fyear = 2026 AND fperiod = 3 AND fTypeId = 2"), asRows(closing));
    EXPECT_EQ(fullRows(db, "tblStockBal", "fyear = 2026 AND fperiod = 4 AND fTypeId = 1"), asRows(closing));
}
