#include "bills/framework/savesteps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bills/framework/billstate.h"
#include "bills/framework/periodlock.h"
#include "common/counters.h"
#include "common/testsupport/kvtest.h"

using bills::BillHeaderInput;
using bills::BillLineInput;
using bills::ColumnValue;
using kv::Decimal;

namespace {

constexpr int kSupplier = 9001;
constexpr int kStock = 9101;
constexpr int kItem = 9201;
constexpr int kOrder = 700;

BillHeaderInput head(QDate date = QDate(2026, 1, 10)) {
    BillHeaderInput h;
    h.date = date;
    h.fields << ColumnValue{"fstockid1", kStock} << ColumnValue{"fsupplyid", kSupplier};
    return h;
}

BillLineInput line(const char* qty, const char* amount, qint64 entry = 0) {
    BillLineInput l;
    l.entryId = entry;
    l.columns << ColumnValue{"fitemid", kItem} << ColumnValue{"fqty2", Decimal::parse(qty)}
              << ColumnValue{"fzs", Decimal::parse(qty)} << ColumnValue{"famount", Decimal::parse(amount)};
    return l;
}

// A line taken from the purchase order's first line.
BillLineInput orderLine(const char* qty, const char* amount) {
    BillLineInput l = line(qty, amount);
    l.columns << ColumnValue{"fAInterId", kOrder} << ColumnValue{"fAEntryId", 1};
    return l;
}

// The refusals that need no database come before the transaction, in this order.
TEST(SaveInputCheck, RefusalsBeforeTheTransactionNeedNoDatabase) {
    const bills::BillKindDef& receipt = *bills::billKind(bills::kPurchaseReceipt);
    const bills::BillKindDef& payment = *bills::billKind(bills::kPayment);
    bills::SaveContext plain, typed;
    typed.typedNumbers = true;
    BillLineInput overflowing = line("1", "1");
    overflowing.columns << ColumnValue{"fprice", Decimal::parse("999999999999")};
    overflowing.columns[1].second = Decimal::parse("999999999999");
    const Decimal big = Decimal::parse("999999999999");
    BillLineInput half = line("1", "1");
    half.columns[3].second = big;
    struct Case {
        const char* what;
        const bills::BillKindDef& kind;
        const bills::SaveContext& ctx;
        BillHeaderInput header;
        QList<BillLineInput> lines;
        QString refusal;
    } cases[] = {
        {"no lines", receipt, plain, head(), {}, "请录入明细!"},
        {"a money bill without amount", payment, plain, head(), {}, "请录入金额!"},
        {"no typed number", receipt, typed, head(), {line("1", "1")}, "请输入单据编号!"},
        {"no typed number comes before the date",
         receipt,
         typed,
         head(QDate()),
         {line("1", "1")},
         "请输入单据编号!"},
        {"an invalid date", receipt, plain, head(QDate()), {line("1", "1")}, bills::invalidDateText()},
        {"a measure times a price that does not fit",
         receipt,
         plain,
         head(),
         {overflowing},
         Decimal::overflowText()},
        {"lines whose sum does not fit", receipt, plain, head(), QList<BillLineInput>(2, half),
         Decimal::overflowText()},
        {"a line that fits", receipt, plain, head(), {line("2", "3"), line("1", "1")}, QString()},
    };
    for (const Case& c : cases) {
        const bills::CheckedInput checked = bills::checkInput(c.kind, c.ctx, true, c.header, c.lines);
        EXPECT_EQ(checked.refusal, c.refusal) << c.what;
        EXPECT_TRUE(c.refusal.isEmpty() || checked.lines.isEmpty()) << c.what;
    }
    const bills::CheckedInput ok =
        bills::checkInput(receipt, plain, true, head(), {line("2", "3"), line("1", "1")});
    ASSERT_EQ(ok.lines.size(), 2);
    EXPECT_EQ(ok.total, Decimal(4));
    EXPECT_EQ(ok.lines[0].effect.stock.m.qty2, Decimal(2));
    EXPECT_EQ(ok.lines[0].effect.stock.itemId, kItem);
}

class SaveStepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        db.exec(
            "INSERT INTO tblSupply (fitemid, fnumber, fname, famount, fInitAmount) VALUES (?, 'S', 'S', 0, "
            "0)",
            {kSupplier});
        addOrder(1);
        ctx.userId = 1;
    }
    void TearDown() override {
        db.close();
        set.reset();
    }
    void addOrder(int status) {
        db.exec(
            "INSERT INTO ICOrderBill (finterid, fbillno, ftrantype, fstatus, fcancellation, fsupplyid) "
            "VALUES (?, "
            "'PO1', ?, ?, 0, ?)",
            {kOrder, bills::kPurchaseOrder, status, kSupplier});
        db.exec("INSERT INTO ICOrderBillEntry (finterid, fentryid, forderid, fitemid) VALUES (?, 1, 1, ?)",
                {kOrder, kItem});
    }
    const bills::BillKindDef& receipt() const { return *bills::billKind(bills::kPurchaseReceipt); }
    bills::SaveInput prepare(bool isNew, qint64 id, const BillHeaderInput& h,
                             const QList<BillLineInput>& lines) {
        return bills::prepareSave(db, receipt(), ctx, isNew, id, h, lines, false);
    }
    Decimal stock() {
        return db.scalarDecimal("SELECT coalesce(sum(fqty2), 0) FROM tblTimeStock WHERE fitemid = ?",
                                {kItem});
    }
    Decimal supplier() {
        return db.scalarDecimal("SELECT famount FROM tblSupply WHERE fitemid = ?", {kSupplier});
    }
    int counter() {
        return db.scalar("SELECT coalesce(max(fBillNo), 0) FROM tblMaxBillNo WHERE fTypeId = 2").toInt();
    }

    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    bills::SaveContext ctx;
};

// What another session cannot lock now (PostgreSQL; SQLite holds the whole file for one writer).
enum Held { Guard, OwnHeader, SourceHeader, Stock, Partner, Counter, IdCounter };

std::set<Held> heldNow(kv::Database& other, qint64 own) {
    auto held = [&](const QString& sql, const kv::Params& p) {
        try {
            other.select(sql + QStringLiteral(" FOR UPDATE NOWAIT"), p);
            return false;
        } catch (const kv::DbError&) {
            return true;
        }
    };
    std::set<Held> out;
    if (held("SELECT fTypeId FROM tblSystemInfo WHERE fTypeId = 4", {})) out.insert(Guard);
    if (own && held("SELECT finterid FROM icstockbill WHERE finterid = ?", {qlonglong(own)}))
        out.insert(OwnHeader);
    if (held("SELECT finterid FROM ICOrderBill WHERE finterid = ?", {kOrder})) out.insert(SourceHeader);
    if (held("SELECT fitemid FROM tblTimeStock WHERE fitemid = ?", {kItem})) out.insert(Stock);
    if (held("SELECT fitemid FROM tblSupply WHERE fitemid = ?", {kSupplier})) out.insert(Partner);
    if (held("SELECT fTypeId FROM tblMaxBillNo WHERE fTypeId = 2", {})) out.insert(Counter);
    if (held("SELECT fmaxnum FROM tblMaxNum WHERE lower(ftablename) = lower(?)",
             {bills::billKind(bills::kPurchaseReceipt)->idCounter}))
        out.insert(IdCounter);
    return out;
}

// Each step of the save, run as production runs it, takes its locks when the lock order says and not
// before: the period guard, the bill's own header, the source headers, stock, the partner, the number
// last, with the COMMIT. A new bill on PostgreSQL whose posting lowers no stock commits with its
// posting, so no step runs after it; one that lowers stock (a red receipt) and a change commit with
// their header.
TEST_F(SaveStepsTest, StepsTakeTheLocksInTheirOrder) {
    const bills::SaveResult first =
        bills::BillSaveService(db, receipt(), ctx).insert(head(), {line("5", "50")});
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    const bool pg = kvtest::onPostgres();
    kv::Database other = set->open();
    using Steps = std::vector<std::pair<std::string, std::set<Held>>>;
    struct Case {
        const char* what;
        bool isNew, red;
        QList<BillLineInput> lines;
        const char* billNo;
    };
    const Case cases[] = {
        {"changed bill", false, false, {line("5", "50", 1), orderLine("2", "20")}, "CGRK2026010001"},
        {"new bill", true, false, {line("5", "50"), orderLine("2", "20")}, "CGRK2026010002"},
        {"new bill lowering stock", true, true, {line("-1", "-10")}, "CGRK2026010003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::set<Held> own = c.isNew ? std::set<Held>{} : std::set<Held>{OwnHeader};
        const bool sourced = c.lines.size() > 1;
        auto with = [&](std::set<Held> more) {
            more.insert(Guard);
            more.insert(own.begin(), own.end());
            if (sourced && more.count(Stock)) more.insert(SourceHeader);
            return more;
        };
        const std::set<Held> source = sourced ? std::set<Held>{SourceHeader} : std::set<Held>{};
        Steps expected{{"placeNewLinesAndReadPeriod", {Guard}},
                       {"holdStoredHeader", with({})},
                       {"checkNumber", with({})},
                       {"readStoredLines", with({})},
                       {"checkLines", with(source)},
                       {"changedHeader", with(source)}};
        // committed with the posting: nothing held, no step after it
        if (c.isNew && !c.red && pg) {
            expected.push_back({"postEffectsAndCommit", {}});
        } else {
            expected.push_back({"postEffects", with({Stock, Partner})});
            expected.push_back({"changedLines", with({Stock, Partner})});
            expected.push_back({"writeNumberedHeaderAndCommit", {}});
        }
        BillHeaderInput h = head();
        h.red = c.red;
        bills::SaveInput in = prepare(c.isNew, c.isNew ? 0 : first.id, h, c.lines);
        ASSERT_TRUE(in.checked.refusal.isEmpty());
        Steps seen;
        kv::JoiningTransaction tx(db);
        const bills::SaveResult saved =
            bills::saveInTransaction(db, receipt(), ctx, in, tx, [&](const char* step) {
                seen.push_back({step, pg ? heldNow(other, first.id) : std::set<Held>{}});
            });
        ASSERT_TRUE(saved.ok) << saved.message.toStdString();
        EXPECT_FALSE(db.inTransaction());
        ASSERT_EQ(seen.size(), expected.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].first, expected[i].first);
            if (pg) {
                EXPECT_EQ(seen[i].second, expected[i].second) << "after " << seen[i].first;
            }
        }
        EXPECT_EQ(saved.billNo, c.billNo);
    }
    EXPECT_EQ(db.scalarDecimal("SELECT fInQty FROM ICOrderBillEntry WHERE finterid = ?", {kOrder}),
              Decimal(4));
    EXPECT_EQ(stock(), Decimal(13));
    EXPECT_EQ(supplier(), Decimal(130));
}

// A line refused at the source check stops the save before any effect, line or header is written, and
// the rollback leaves nothing.
TEST_F(SaveStepsTest, RefusedLineLeavesNothingBehind) {
    db.exec("UPDATE ICOrderBill SET fstatus = 0 WHERE finterid = ?", {kOrder});
    const BillHeaderInput h = head();
    const QList<BillLineInput> lines{line("5", "50"), orderLine("2", "20")};
    bills::SaveInput in = prepare(true, 0, h, lines);
    ASSERT_TRUE(in.checked.refusal.isEmpty());
    {
        kv::JoiningTransaction tx(db);
        bills::SaveAttempt save(db, receipt(), ctx, in);
        ASSERT_EQ(save.placeNewLinesAndReadPeriod(), QString());
        EXPECT_EQ(save.checkLines(), QStringLiteral("第2行引用的源单据PO1未审核或已作废,操作不成功！"));
        // nothing of the effects, the header or the number yet
        EXPECT_EQ(stock(), Decimal());
        EXPECT_EQ(supplier(), Decimal());
        EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 0);
        EXPECT_EQ(counter(), 0);
    }  // rolled back
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbillentry").toInt(), 0);
    EXPECT_EQ(
        db.scalarDecimal("SELECT coalesce(fInQty, 0) FROM ICOrderBillEntry WHERE finterid = ?", {kOrder}),
        Decimal());
    // the service gives the same refusal and the number stays unspent
    const bills::SaveResult r = bills::BillSaveService(db, receipt(), ctx).insert(h, lines);
    EXPECT_EQ(r.message, QStringLiteral("第2行引用的源单据PO1未审核或已作废,操作不成功！"));
    EXPECT_EQ(counter(), 0);
}

// The numbered header goes with the commit of the save's own transaction: afterwards no row of the
// save is held and the bill is there for every session. Joined, the commit and the locks stay the
// caller's, and its rollback leaves nothing.
TEST_F(SaveStepsTest, TheNumberedHeaderCommitsOnlyTheSavesOwnTransaction) {
    const bool pg = kvtest::onPostgres();
    kv::Database other = set->open();
    const BillHeaderInput h = head();
    const QList<BillLineInput> lines{line("5", "50"), orderLine("2", "20")};
    auto saveWith = [&](kv::JoiningTransaction& tx, bills::SaveInput& in) {
        bills::SaveAttempt save(db, receipt(), ctx, in);
        EXPECT_EQ(save.placeNewLinesAndReadPeriod(), QString());
        EXPECT_EQ(save.holdStoredHeader(), QString());
        EXPECT_EQ(save.checkNumber(), QString());
        save.readStoredLines();
        EXPECT_EQ(save.checkLines(), QString());
        save.write(save.changedHeader());
        EXPECT_TRUE(save.postEffects().ok);
        save.write(save.changedLines());
        save.writeNumberedHeaderAndCommit(tx);
        return save.saved();
    };
    {
        bills::SaveInput in = prepare(true, 0, h, lines);
        kv::Transaction outer(db);
        kv::JoiningTransaction joined(db);
        EXPECT_EQ(saveWith(joined, in).billNo, "CGRK2026010001");
        EXPECT_TRUE(db.inTransaction());
        if (pg) {  // the stock row is new, not yet there for another session
            EXPECT_EQ(heldNow(other, 0), (std::set<Held>{Guard, SourceHeader, Partner, Counter}));
        }
    }  // the caller rolled back
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(stock(), Decimal());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbillentry").toInt(), 0);

    bills::SaveInput in = prepare(true, 0, h, lines);
    kv::JoiningTransaction tx(db);
    const bills::SaveResult saved = saveWith(tx, in);
    EXPECT_FALSE(db.inTransaction());
    if (pg) {
        EXPECT_EQ(heldNow(other, saved.id), std::set<Held>{});
    }
    EXPECT_EQ(saved.billNo, "CGRK2026010001");
    EXPECT_EQ(other.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {saved.id}).toString(),
              saved.billNo);
    EXPECT_EQ(other.scalar("SELECT count(*) FROM icstockbillentry WHERE finterid = ?", {saved.id}).toInt(),
              2);
    EXPECT_EQ(stock(), Decimal(7));
    EXPECT_EQ(supplier(), Decimal(70));
}

// The effects step computes a change as its new lines less its stored ones, before anything is written.
TEST_F(SaveStepsTest, ChangeEffectsAreNewLessStored) {
    const bills::SaveResult first =
        bills::BillSaveService(db, receipt(), ctx).insert(head(), {line("5", "50"), line("1", "10")});
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    const BillHeaderInput h = head();
    const QList<BillLineInput> lines{line("3", "40", 1)};
    bills::SaveInput in = prepare(false, first.id, h, lines);
    kv::JoiningTransaction tx(db);
    bills::SaveAttempt save(db, receipt(), ctx, in);
    ASSERT_EQ(save.placeNewLinesAndReadPeriod(), QString());
    ASSERT_EQ(save.holdStoredHeader(), QString());
    ASSERT_EQ(save.checkNumber(), QString());
    save.readStoredLines();
    ASSERT_EQ(save.checkLines(), QString());
    const bills::BillEffects e = save.effects();
    ASSERT_EQ(e.stock.size(), size_t(1));
    EXPECT_EQ(e.stock.begin()->second.m.qty2, Decimal(-3));
    EXPECT_EQ(e.stock.begin()->second.m.amount, Decimal(-20));
    ASSERT_EQ(e.partners.size(), size_t(1));
    EXPECT_EQ(e.partners.at(kSupplier), Decimal(-20));
    EXPECT_EQ(stock(), Decimal(6));  // nothing written yet
}

// A new bill's lines take their items' default units and hold every unit they name from the first
// step on (a unit's change waits for the save); a unit that is gone refuses its line.
TEST_F(SaveStepsTest, NewBillHoldsItsLinesUnitsFromTheFirstStep) {
    constexpr int kKilo = 9301, kPair = 9302, kGone = 9399, kWeighed = 9202;
    db.exec(
        "INSERT INTO tblMeasureUnit (fitemid, fNumber, fName, fXS, fisDefault) VALUES (?, 'U1', 'U1', 1000, "
        "0)",
        {kKilo});
    db.exec(
        "INSERT INTO tblMeasureUnit (fitemid, fNumber, fName, fXS, fisDefault) VALUES (?, 'U2', 'U2', 2, 0)",
        {kPair});
    db.exec("INSERT INTO ICItem (fitemid, fnumber, fname, ftype, fUnitId) VALUES (?, 'W1', 'W1', 2, ?)",
            {kWeighed, kKilo});
    BillLineInput weighed = line("1", "1");
    weighed.columns[0].second = kWeighed;
    auto withUnit = [](int unit) {
        BillLineInput l = line("1", "1");
        l.columns << ColumnValue{"funitid", unit};
        return l;
    };
    kv::Database other = set->open();
    auto unitHeld = [&](int unit) {
        try {
            other.select("SELECT fitemid FROM tblMeasureUnit WHERE fitemid = ? FOR UPDATE NOWAIT", {unit});
            return false;
        } catch (const kv::DbError&) {
            return true;
        }
    };
    const BillHeaderInput h = head();
    struct Case {
        QList<BillLineInput> lines;
        QString refusal;
    } cases[] = {
        {{weighed, withUnit(kPair)}, QString()},
        {{withUnit(kGone), weighed}, QStringLiteral("第1行的计量单位已不存在，请重新选择计量单位！")}};
    for (const Case& c : cases) {
        bills::SaveInput in = prepare(true, 0, h, c.lines);
        kv::JoiningTransaction tx(db);
        bills::SaveAttempt save(db, receipt(), ctx, in);
        ASSERT_EQ(save.placeNewLinesAndReadPeriod(), QString());
        if (kvtest::onPostgres()) {
            EXPECT_TRUE(unitHeld(kKilo));
            EXPECT_EQ(unitHeld(kPair), c.refusal.isEmpty());
        }
        EXPECT_EQ(save.checkLines(), c.refusal);
        if (!c.refusal.isEmpty()) continue;  // rolled back
        ASSERT_EQ(save.lines().size(), 2);
        EXPECT_EQ(save.lines()[0].effect.stock.unitId, kKilo);
        EXPECT_EQ(save.lines()[0].effect.stock.unitFactor, Decimal(1000));
        EXPECT_EQ(save.lines()[1].effect.stock.unitFactor, Decimal(2));
    }
}

// A state change holds the bills of its kind that are still there, in identifier order.
TEST_F(SaveStepsTest, HoldHeadersReadsOnlyTheKindsBillsStillThere) {
    auto save = [&] {
        const bills::SaveResult r =
            bills::BillSaveService(db, receipt(), ctx).insert(head(), {line("1", "1")});
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.id;
    };
    const qint64 a = save();
    const qint64 b = save();
    // a bill of another kind in the same table
    const qint64 issue = b + 1;
    db.exec("INSERT INTO icstockbill (finterid, fbillno, ftrantype, fdate) VALUES (?, 'XS1', ?, ?)",
            {qlonglong(issue), bills::kSalesIssue, QDate(2026, 1, 10)});
    kv::JoiningTransaction tx(db);
    const QList<bills::HeldHeader> held =
        bills::Posting::holdHeaders(db, receipt(), {a, b, issue, issue + 1000});
    ASSERT_EQ(held.size(), 2);
    EXPECT_EQ(held[0].bill.id, a);
    EXPECT_EQ(held[1].bill.id, b);
    EXPECT_EQ(held[0].billNo, "CGRK2026010001");
    EXPECT_EQ(held[1].sequence, "0002");
    EXPECT_EQ(held[0].bill.stockId1, kStock);
    EXPECT_EQ(held[0].bill.partnerId, kSupplier);
    EXPECT_EQ(held[0].date, QDate(2026, 1, 10));
}

// On PostgreSQL a new bill's save takes two round trips when its posting lowers no stock: its
// identifier (committed at once) with the BEGIN and the reads; the lines, the posting, the header and
// the COMMIT. One that lowers stock reads what it left before the header goes with the COMMIT.
TEST_F(SaveStepsTest, ANewBillTakesTwoRoundTripsOnPostgresUnlessItLowersStock) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "SQLite has no round trips";
    bills::BillSaveService service(db, receipt(), ctx);
    // the first save leaves the connection with its statements prepared
    ASSERT_TRUE(service.insert(head(), {line("5", "50")}).ok);
    struct Case {
        const char* what;
        QList<BillLineInput> lines;
        quint64 trips;
        int lines_;
        Decimal stock;
    };
    const Case cases[] = {
        {"raises stock", {line("5", "50"), line("2", "20")}, 2, 2, Decimal(12)},
        {"lowers stock", {line("-3", "-30")}, 3, 1, Decimal(9)},
        {"raises again", {line("1", "10")}, 2, 1, Decimal(10)},
    };
    int n = 1;
    for (const Case& c : cases) {
        const quint64 before = db.roundTripCount();
        const bills::SaveResult r = service.insert(head(), c.lines);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.message.toStdString();
        EXPECT_EQ(db.roundTripCount() - before, c.trips) << c.what;
        EXPECT_FALSE(db.inTransaction()) << c.what;
        EXPECT_EQ(r.billNo, QStringLiteral("CGRK202601%1").arg(++n, 4, 10, QLatin1Char('0'))) << c.what;
        EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbillentry WHERE finterid = ?", {r.id}).toInt(),
                  c.lines_)
            << c.what;
        EXPECT_EQ(stock(), c.stock) << c.what;
    }
    EXPECT_EQ(supplier(), Decimal(100));
    EXPECT_EQ(counter(), 4);
}

// A receipt that brings a stock row below zero back to nothing removes the row, also where the
// posting goes with the header and the commit.
TEST_F(SaveStepsTest, AReceiptThatEmptiesAStockRowRemovesIt) {
    db.exec(
        "INSERT INTO tblTimeStock (fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, funitid, fqty, "
        "fqty2, fzs, fweight, famount) VALUES (?, ?, 0, '', 0, 0, 0, 0, 0, -5, -5, 0, -50)",
        {kStock, kItem});
    const bills::SaveResult r = bills::BillSaveService(db, receipt(), ctx).insert(head(), {line("5", "50")});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblTimeStock WHERE fitemid = ?", {kItem}).toInt(), 0);
    EXPECT_EQ(supplier(), Decimal(50));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbillentry WHERE finterid = ?", {r.id}).toInt(), 1);
}

// A write refused in the save's last round trip (the supplier's balance would no longer fit) leaves
// nothing: no header, no line, no stock, the number not taken.
TEST_F(SaveStepsTest, ARefusalInTheLastRoundTripLeavesNothing) {
    ASSERT_TRUE(bills::BillSaveService(db, receipt(), ctx).insert(head(), {line("5", "50")}).ok);
    // the largest balance each engine keeps exactly, less 10
    const bool pg = kvtest::onPostgres();
    const Decimal nearlyFull = Decimal::parse(pg ? "999999999990" : "999999990");
    db.exec("UPDATE tblSupply SET famount = ? WHERE fitemid = ?", {nearlyFull, kSupplier});
    const bills::SaveResult r = bills::BillSaveService(db, receipt(), ctx).insert(head(), {line("2", "20")});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, pg ? Decimal::overflowText() : kv::embeddedOverflowText());
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbillentry").toInt(), 1);
    EXPECT_EQ(stock(), Decimal(5));
    EXPECT_EQ(supplier(), nearlyFull);
    EXPECT_EQ(counter(), 1);
    db.exec("UPDATE tblSupply SET famount = 50 WHERE fitemid = ?", {kSupplier});
    const bills::SaveResult next =
        bills::BillSaveService(db, receipt(), ctx).insert(head(), {line("2", "20")});
    ASSERT_TRUE(next.ok) << next.message.toStdString();
    EXPECT_EQ(next.billNo, "CGRK2026010002");
}

// The identifier is drawn outside the save's transaction: while the save waits on the supplier's
// balance, no session is kept from drawing one. A save that then fails leaves its identifier spent
// (another was drawn since, so it is not given back) and nothing else.
TEST_F(SaveStepsTest, AFailedSaveLeavesItsIdentifierSpentAndNothingElse) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "one writer holds an SQLite file";
    const bills::SaveResult first =
        bills::BillSaveService(db, receipt(), ctx).insert(head(), {line("5", "50")});
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    kv::Database holder = set->open();
    holder.begin();
    holder.exec("SELECT famount FROM tblSupply WHERE fitemid = ? FOR UPDATE", {kSupplier});
    bills::SaveResult failed;
    std::thread saver([&] {
        kv::Database own = set->open();
        failed = bills::BillSaveService(own, receipt(), ctx).insert(head(), {line("7", "70")});
    });
    kv::Database other = set->open();
    QVariant pid;
    for (int i = 0; i < 500 && !pid.isValid(); ++i) {
        pid = other.scalar(
            "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND wait_event_type = "
            "'Lock'");
        if (!pid.isValid()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(pid.isValid());
    // drawn here only when no transaction holds the counter, else this would wait for the save
    const bool idCounterHeld = heldNow(other, 0).count(IdCounter) > 0;
    EXPECT_FALSE(idCounterHeld);
    const qint64 drawnSince =
        idCounterHeld ? 0 : kv::nextIdOf(other, receipt().idCounter, receipt().headerTable);
    if (pid.isValid()) {
        EXPECT_TRUE(other.scalar("SELECT pg_cancel_backend(?)", {pid.toInt()}).toBool());
    }
    saver.join();
    holder.rollback();
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(drawnSince, first.id + 2);  // first.id + 1 was the failed save's
    EXPECT_EQ(
        db.scalar("SELECT fmaxnum FROM tblMaxNum WHERE lower(ftablename) = lower(?)", {receipt().idCounter})
            .toLongLong(),
        drawnSince);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbillentry").toInt(), 1);
    EXPECT_EQ(stock(), Decimal(5));
    EXPECT_EQ(supplier(), Decimal(50));
    EXPECT_EQ(counter(), 1);
    const bills::SaveResult next =
        bills::BillSaveService(db, receipt(), ctx).insert(head(), {line("7", "70")});
    ASSERT_TRUE(next.ok) << next.message.toStdString();
    EXPECT_EQ(next.id, drawnSince + 1);
    EXPECT_EQ(next.billNo, "CGRK2026010002");
}

}  // namespace
