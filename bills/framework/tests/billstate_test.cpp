/*
 * Runs the audit, undo-audit, void, re-enable and delete commands over stored purchase receipts
 * and compares what they leave in the bill, stock and supplier tables. A test first stores
 * receipts with the fixture's helpers, which write header and lines by SQL and post their effects
 * in the same transaction, then sends the ids through `run` and reads the tables back. Commands
 * build on one another's results: an audited bill has to be un-audited before it can be voided or
 * deleted, and a void one re-enabled first. Two tests run commands from other threads on
 * connections of their own; the rest stay on the fixture's connection.
 */
#include "bills/framework/billstate.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QSqlDriver>
#include <thread>

#include "bills/framework/billsave.h"
#include "bills/framework/periodlock.h"
#include "bills/framework/posting.h"
#include "bills/framework/testsupport/storedposting.h"
#include "common/testsupport/kvtest.h"

using bills::BillOp;
using bills::BillStateService;
using kv::Decimal;

namespace {

// Only the supplier gets a row inserted for it, in SetUp, because its balance is a column of that
// row. The stock and item ids serve just as keys in bill lines and stock rows.
constexpr int kSupplier = 9001;
constexpr int kStock = 9101;
constexpr int kItem = 9201;

// Holds one account set, one connection to it and the counter of bill ids. GoogleTest builds a new
// fixture for each test, so ids, stock and balance start afresh every time.
class BillStateTest : public ::testing::Test {
protected:
    // The supplier starts with a balance of 0, so `balance()` equals the sum of the receipts a
    // test has posted and not yet taken back.
    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        db.exec(
            "INSERT INTO tblSupply (fitemid, fnumber, fname, famount, fInitAmount) VALUES (?, 'S-T', "
            "'测试供应商', 0, 0)",
            {kSupplier});
    }
    // The connection closes before the account set it was opened from is released.
    void TearDown() override {
        db.close();
        set.reset();
    }

    // A purchase receipt as the save stores it: header, lines and its effects in one transaction.
    qint64 receipt(const QDate& date, const char* qty, const char* amount, bool red = false) {
        // Ids are handed out here and not by the database. The first bill gets 101, hence the
        // number CG101, which the expected refusal texts rebuild from the id.
        const qint64 id = ++lastId;
        kv::Transaction tx(db);
        header(id, date, red);
        // A red bill is stored with negative lines and posted in the same +1 direction as any
        // other, so the sign in the lines does the lowering: red "4", "40" is stored as -4 and
        // -40.
        const Decimal sign = red ? Decimal(-1) : Decimal(1);
        // The quantity goes into both fqty2 and fzs while fqty and fweight stay 0. A stock row can
        // therefore reach 0 in all its measures once the quantity and the amount are taken back.
        db.exec(
            "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fqty2, fzs, fweight, "
            "famount) "
            "VALUES (?, 1, 1, ?, 0, round(?, 6), round(?, 6), 0, round(?, 6))",
            {qlonglong(id), kItem, Decimal::parse(qty) * sign, Decimal::parse(qty) * sign,
             Decimal::parse(amount) * sign});
        auto r = billtest::postStoredBills(db, *bills::billKind(2), {id}, +1, true);
        // ASSERT_TRUE would not compile here, as it returns without a value from a function that
        // has to return the id. A failed posting is recorded and the test runs on.
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        tx.commit();
        return id;
    }

    // Year and period are written as 2026 and 1 whatever `date` says, so two bills that differ in
    // their date alone stay alike in these columns. The period lock test depends on that.
    void header(qint64 id, const QDate& date, bool red = false, int supplier = kSupplier) {
        // Id 101 becomes fbillno "CG101" and fBillNumber "0101", padded to four digits. Status and
        // cancellation start at 0: neither audited nor void.
        db.exec(
            "INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fdate, fyear, fperiod, ftrantype, "
            "frob, fstatus, "
            "fcancellation, fstockid1, fsupplyid) VALUES (?, ?, ?, ?, 2026, 1, 2, ?, 0, 0, ?, ?)",
            {qlonglong(id), QStringLiteral("CG%1").arg(id), QStringLiteral("%1").arg(id, 4, 10, QChar(u'0')),
             date, red ? 1 : 0, kStock, supplier});
    }

    // A receipt of `lines` lines of 2 at 10, each of an item of its own from `firstItem` on.
    qint64 receiptOfLines(int firstItem, int lines, int supplier = kSupplier) {
        // The 10 is the amount of a whole line, not a price per unit: ten lines add 20 to the
        // stock quantity and 100 to the supplier's balance.
        const qint64 id = ++lastId;
        kv::Transaction tx(db);
        header(id, QDate(2026, 1, 5), false, supplier);
        QStringList rows;
        kv::Params p;
        for (int l = 1; l <= lines; ++l) {
            rows << QStringLiteral("(?, ?, ?, ?, 0, 2, 2, 0, 10)");
            // Four values are bound per line, in the order of the question marks in `rows`; the
            // constant columns stand in the SQL as literals. A bill of 1100 lines binds 4400
            // values in the one INSERT.
            p.insert(p.end(), {qlonglong(id), l, l, firstItem + l - 1});
        }
        db.exec(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, "
                               "fqty2, fzs, fweight, famount) VALUES ") +
                    rows.join(u','),
                p);
        auto r = billtest::postStoredBills(db, *bills::billKind(2), {id}, +1, true);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        tx.commit();
        return id;
    }

    // Adds up the item's rows over all warehouses. When the item has no row left, SQL's sum is
    // NULL, and the tests count on that reading as zero.
    Decimal stockQty() {
        return db.scalarDecimal("SELECT sum(fqty2) FROM tblTimeStock WHERE fitemid = ?", {kItem});
    }
    Decimal stockAmount() {
        return db.scalarDecimal("SELECT sum(famount) FROM tblTimeStock WHERE fitemid = ?", {kItem});
    }
    Decimal balance() {
        return db.scalarDecimal("SELECT famount FROM tblSupply WHERE fitemid = ?", {kSupplier});
    }
    // `col` is put into the SQL as text because a column name cannot be bound; callers pass
    // literals. The result goes through toInt(), which also turns an invalid value into 0.
    int state(qint64 id, const char* col) {
        return db
            .scalar(QStringLiteral("SELECT %1 FROM icstockbill WHERE finterid = ?").arg(col), {qlonglong(id)})
            .toInt();
    }
    // Builds a new service for each command, so nothing but the database carries over from one to
    // the next. The 1 is the user whose id an audit leaves in fchecker. Without `confirmed`, a
    // command that would take stock below zero is not carried out.
    bills::OpResult run(BillOp op, QList<qint64> ids, bool confirmed = false) {
        return BillStateService(db, *bills::billKind(2), 1).run(op, ids, confirmed);
    }

    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    // Grows by one per bill, so bills made later have higher ids. Queries such as `finterid >= ?`
    // with the first marked id rely on this to pick out exactly the later bills.
    qint64 lastId = 100;
};

// The amounts 576.01 and 0.1 and the quantity 0.3 have no exact binary floating-point form, so
// sums kept in doubles could miss the exact comparison with 576.11 and 32.3.
TEST_F(BillStateTest, VoidThenReenableRestoresStockAndBalanceToTheCent) {
    const qint64 a = receipt(QDate(2026, 1, 5), "32", "576.01");
    const qint64 b = receipt(QDate(2026, 1, 6), "0.3", "0.1");
    EXPECT_EQ(stockQty(), Decimal::parse("32.3"));
    EXPECT_EQ(balance(), Decimal::parse("576.11"));

    ASSERT_TRUE(run(BillOp::Void, {a, b}).ok);
    EXPECT_TRUE(stockQty().isZero());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblTimeStock").toInt(), 0);  // all five measures 0: row gone
    EXPECT_TRUE(balance().isZero());
    EXPECT_EQ(state(a, "fcancellation"), 1);

    // Voiding has removed the stock row, so re-enabling has to create it again and not merely
    // update it.
    ASSERT_TRUE(run(BillOp::Reenable, {a, b}).ok);
    EXPECT_EQ(stockQty(), Decimal::parse("32.3"));
    EXPECT_EQ(stockAmount(), Decimal::parse("576.11"));
    EXPECT_EQ(balance(), Decimal::parse("576.11"));
    EXPECT_EQ(state(a, "fcancellation"), 0);
}

// The red receipt first lowers 10 to 6 and 100 to 60. Voiding it takes back -4 and -40, which
// raises stock to 10 and the balance to 100 again.
TEST_F(BillStateTest, RedBillVoidRaisesByTheAbsoluteValues) {
    receipt(QDate(2026, 1, 5), "10", "100");
    const qint64 red = receipt(QDate(2026, 1, 6), "4", "40", true);
    EXPECT_EQ(stockQty(), Decimal(6));
    EXPECT_EQ(balance(), Decimal(60));
    ASSERT_TRUE(run(BillOp::Void, {red}).ok);
    EXPECT_EQ(stockQty(), Decimal(10));
    EXPECT_EQ(balance(), Decimal(100));
}

TEST_F(BillStateTest, OneRefusedBillChangesNoneAndNamesIt) {
    const qint64 a = receipt(QDate(2026, 1, 5), "1", "1");
    const qint64 b = receipt(QDate(2026, 1, 5), "2", "2");
    const qint64 c = receipt(QDate(2026, 1, 5), "3", "3");
    // Only b, the middle bill, is audited. Audit, void and delete must therefore stumble on b
    // after a has passed, while undo audit and re-enable already fail on a, the first of the
    // three.
    ASSERT_TRUE(run(BillOp::Audit, {b}).ok);
    struct Case {
        BillOp op;
        QString text;
    } cases[] = {
        {BillOp::Delete, QStringLiteral("编号为:CG%1的单据已经审核!操作不成功").arg(b)},
        {BillOp::Void, QStringLiteral("编号为:CG%1的单据已经审核!操作不成功").arg(b)},
        {BillOp::Audit, QStringLiteral("编号为:CG%1的单据已经审核!操作不成功").arg(b)},
        {BillOp::UndoAudit, QStringLiteral("编号为:CG%1的单据未审核!操作不成功").arg(a)},
        {BillOp::Reenable, QStringLiteral("编号为:CG%1的单据未作废!操作不成功").arg(a)},
    };
    // The cases can share the same three bills because a refused command changes nothing. Had one
    // of them gone through, the next case would start from another state and its text would
    // differ.
    for (const auto& cs : cases) {
        auto r = run(cs.op, {a, b, c});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, cs.text);
    }
    // 1 + 2 + 3 = 6 in quantity and in amount: a and c, which alone would have passed some of
    // these commands, kept their effects too.
    EXPECT_EQ(stockQty(), Decimal(6));
    EXPECT_EQ(balance(), Decimal(6));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 3);
    EXPECT_EQ(state(a, "fstatus") + state(c, "fstatus"), 0);
}

// The refusal of a delete lacks the 已经 that those of audit and void have, so the three texts are
// compared separately and in full.
TEST_F(BillStateTest, VoidBillCanBeNeitherAuditedNorDeleted) {
    const qint64 a = receipt(QDate(2026, 1, 5), "1", "1");
    ASSERT_TRUE(run(BillOp::Void, {a}).ok);
    EXPECT_EQ(run(BillOp::Audit, {a}).message, QStringLiteral("编号为:CG%1的单据已经作废!操作不成功").arg(a));
    EXPECT_EQ(run(BillOp::Delete, {a}).message, QStringLiteral("编号为:CG%1的单据作废!操作不成功").arg(a));
    EXPECT_EQ(run(BillOp::Void, {a}).message, QStringLiteral("编号为:CG%1的单据已经作废!操作不成功").arg(a));
}

// Any non-zero fcancellation is void (a stored -1 included): refused where a void bill is, and
// re-enabled like one.
TEST_F(BillStateTest, AnyNonZeroCancellationReadsAsVoid) {
    const qint64 a = receipt(QDate(2026, 1, 5), "3", "30");
    ASSERT_TRUE(run(BillOp::Void, {a}).ok);
    // The bill is voided by the command first and only its mark is overwritten afterwards. Its
    // stock is thus really taken back, and re-enabling brings 0 up to 3; on a bill still posted it
    // would give 6.
    db.exec("UPDATE icstockbill SET fcancellation = -1 WHERE finterid = ?", {qlonglong(a)});
    EXPECT_EQ(run(BillOp::Audit, {a}).message, QStringLiteral("编号为:CG%1的单据已经作废!操作不成功").arg(a));
    EXPECT_EQ(run(BillOp::Void, {a}).message, QStringLiteral("编号为:CG%1的单据已经作废!操作不成功").arg(a));
    bills::SaveContext ctx;
    ctx.userId = 1;
    bills::BillHeaderInput h;
    h.date = QDate(2026, 1, 5);
    h.fields << bills::ColumnValue{"fsupplyid", kSupplier} << bills::ColumnValue{"fstockid1", kStock};
    bills::BillLineInput l;
    // The quantity 9 differs from the stored 3, so an update that slipped through would show in
    // the stock checks below.
    l.columns << bills::ColumnValue{"fitemid", kItem} << bills::ColumnValue{"fqty2", Decimal(9)};
    EXPECT_EQ(bills::BillSaveService(db, *bills::billKind(2), ctx).update(a, h, {l}).message,
              QStringLiteral("该单据已经作废,不能修改,操作不成功！"));
    ASSERT_TRUE(run(BillOp::Reenable, {a}).ok);
    EXPECT_EQ(state(a, "fcancellation"), 0);
    EXPECT_EQ(stockQty(), Decimal(3));
    EXPECT_EQ(stockAmount(), Decimal(30));
    // a bill of another kind in the shared header table is not this kind's to change
    EXPECT_EQ(bills::BillSaveService(db, *bills::billKind(3), ctx).update(a, h, {l}).message,
              QStringLiteral("数据读取错误!"));
    EXPECT_EQ(stockQty(), Decimal(3));
}

TEST_F(BillStateTest, AuditAndUndoAuditSetTheChecker) {
    const qint64 a = receipt(QDate(2026, 1, 5), "1", "1");
    ASSERT_TRUE(run(BillOp::Audit, {a}).ok);
    EXPECT_EQ(state(a, "fstatus"), 1);
    EXPECT_EQ(state(a, "fchecker"), 1);
    ASSERT_TRUE(run(BillOp::UndoAudit, {a}).ok);
    EXPECT_EQ(state(a, "fstatus"), 0);
    // `state()` gives 0 for an invalid value as well, so the presence of a value is checked apart
    // from its being 0.
    EXPECT_TRUE(db.scalar("SELECT fchecker FROM icstockbill WHERE finterid = ?", {qlonglong(a)}).isValid());
    EXPECT_EQ(state(a, "fchecker"), 0);
}

// The first day of the current period is open and the day before it is locked. Both headers carry
// year 2026 and period 1, so the date alone makes the difference.
TEST_F(BillStateTest, PeriodLockBoundary) {
    const qint64 first = receipt(QDate(2026, 1, 1), "1", "1");
    const qint64 before = receipt(QDate(2025, 12, 31), "1", "1");
    EXPECT_TRUE(run(BillOp::Audit, {first}).ok);
    // The audit has to be undone before the void that follows, since an audited bill refuses to be
    // voided.
    EXPECT_TRUE(run(BillOp::UndoAudit, {first}).ok);
    EXPECT_TRUE(run(BillOp::Void, {first}).ok);
    struct Case {
        BillOp op;
        const char* text;
    } cases[] = {
        {BillOp::Audit, "不能审核以前期间的单据，操作不成功！"},
        {BillOp::Void, "不能作废以前期间的单据，操作不成功！"},
        {BillOp::Delete, "不能删除以前期间的单据，操作不成功！"},
    };
    // The bill is neither audited nor void, so no refusal about its state can stand in for the one
    // about its period.
    for (const auto& c : cases) EXPECT_EQ(run(c.op, {before}).message, QString::fromUtf8(c.text));
}

// With the row of the current period gone there is no date to lock by. The command has to refuse
// and leave the bill as it was, not treat every date as open.
TEST_F(BillStateTest, MissingCurrentPeriodFailsClosed) {
    const qint64 a = receipt(QDate(2026, 1, 5), "1", "1");
    db.exec("DELETE FROM tblPeriod WHERE fYear = 2026 AND fPeriod = 1");
    auto r = run(BillOp::Void, {a});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, bills::noCurrentPeriodText());
    EXPECT_EQ(state(a, "fcancellation"), 0);
}

TEST_F(BillStateTest, DeleteTakesBackEffectsAndFreesTheNumber) {
    receipt(QDate(2026, 1, 5), "5", "50");
    const qint64 b = receipt(QDate(2026, 1, 5), "2", "20");
    ASSERT_TRUE(run(BillOp::Delete, {b}).ok);
    EXPECT_EQ(stockQty(), Decimal(5));
    EXPECT_EQ(balance(), Decimal(50));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbillentry WHERE finterid = ?", {qlonglong(b)}).toInt(),
              0);
    // The finterid column of tblBillNoAdd holds the freed bill number as text, not the bill's id:
    // b is 102 and the entry reads "0102".
    EXPECT_EQ(db.scalar("SELECT finterid FROM tblBillNoAdd WHERE fTypeId = 2").toString(),
              QStringLiteral("%1").arg(b, 4, 10, QChar(u'0')));
    // A second delete finds no header row and gets the read error, not a refusal that names a
    // bill.
    EXPECT_EQ(run(BillOp::Delete, {b}).message, QStringLiteral("数据读取错误！"));
}

// Bills whose lines empty more stock rows than one statement's expression may hold, one bill of many
// lines and many marked bills, are voided, re-enabled and deleted: the emptied rows go, the rows another
// bill keeps stay with its quantity.
TEST_F(BillStateTest, BillsThatEmptyOverAThousandRowsAreVoidedReenabledAndDeleted) {
    struct Case {
        int firstItem, bills, lines;
    };
    // The first case empties rows through one bill of 1100 lines, the second through 60 bills of
    // 20 lines, 1200 rows in all. Their item ranges start at 20000 and 30000 and do not overlap.
    for (const Case c : {Case{20000, 1, 1100}, Case{30000, 60, 20}}) {
        SCOPED_TRACE(QStringLiteral("%1 bills of %2 lines").arg(c.bills).arg(c.lines).toStdString());
        // The range is half open: 20000 up to but not including 21100 in the first case, matching
        // `>= ?` and `< ?` in the two queries.
        const kv::Params range{c.firstItem, c.firstItem + c.bills * c.lines};
        auto rowsLeft = [&] {
            return db.scalar("SELECT count(*) FROM tblTimeStock WHERE fitemid >= ? AND fitemid < ?", range)
                .toInt();
        };
        auto qtyLeft = [&] {
            return db.scalarDecimal("SELECT sum(fqty2) FROM tblTimeStock WHERE fitemid >= ? AND fitemid < ?",
                                    range);
        };
        // The unmarked receipt of the previous round leaves 100 on the supplier. Without this
        // reset the second round would find 200 where 100 is expected.
        db.exec("UPDATE tblSupply SET famount = 0 WHERE fitemid = ?", {kSupplier});
        receiptOfLines(c.firstItem, 10);  // not marked: its rows stay
        QList<qint64> marked;
        for (int b = 0; b < c.bills; ++b) marked << receiptOfLines(c.firstItem + b * c.lines, c.lines);
        // The unmarked receipt shares its ten items with the first marked bill and so adds no
        // rows: 1100 and not 1110. Those ten rows hold 4 each and fall to 2 when the marked bills
        // are voided.
        ASSERT_EQ(rowsLeft(), c.bills * c.lines);

        const auto voided = run(BillOp::Void, marked);
        ASSERT_TRUE(voided.ok) << voided.message.toStdString();
        EXPECT_EQ(rowsLeft(), 10);
        EXPECT_EQ(qtyLeft(), Decimal(20));
        EXPECT_EQ(balance(), Decimal(100));
        // Looks at the last marked bill, so that a command which marked only the beginning of a
        // long list would be noticed.
        EXPECT_EQ(state(marked.back(), "fcancellation"), 1);

        ASSERT_TRUE(run(BillOp::Reenable, marked).ok);
        EXPECT_EQ(rowsLeft(), c.bills * c.lines);
        // Two per line, with the ten unmarked lines counted in: 2 * (1100 + 10) = 2220 in the
        // first case and 2 * (1200 + 10) = 2420 in the second.
        EXPECT_EQ(qtyLeft(), Decimal(2 * (c.bills * c.lines + 10)));

        const auto deleted = run(BillOp::Delete, marked);
        ASSERT_TRUE(deleted.ok) << deleted.message.toStdString();
        EXPECT_EQ(rowsLeft(), 10);
        EXPECT_EQ(qtyLeft(), Decimal(20));
        EXPECT_EQ(balance(), Decimal(100));
        // The unmarked receipt was made before the marked ones and has a lower id, so this range
        // covers the marked bills alone.
        EXPECT_EQ(
            db.scalar("SELECT count(*) FROM icstockbill WHERE finterid >= ?", {qlonglong(marked[0])}).toInt(),
            0);
    }
}

// Every command over a list of bills binds as many values for 33,000 bills as for 20: the list goes to the
// engine as one value. Bound one by one they passed SQLite's default limit of values (which its own
// builds keep, 32766), and since SQLite looks a bound value up by its name, each statement cost the square
// of its bills.
TEST_F(BillStateTest, CommandsOverMoreBillsThanTheEngineTakesValuesBindAsManyAsOverFew) {
    if (db.engine() == kv::Engine::SQLite) {
        const QVariant h = db.handle().driver()->handle();
        // The driver hands its handle over inside a QVariant. The type name is checked first
        // because the cast below is valid only if the variant really holds a sqlite3 pointer.
        ASSERT_STREQ(h.typeName(), "sqlite3*");
        sqlite3_limit(*static_cast<sqlite3* const*>(h.constData()), SQLITE_LIMIT_VARIABLE_NUMBER, 32766);
    }
    // `count` receipts of one line of 1 at 10 on kItem, written by SQL and posted
    auto receipts = [&](int count) {
        // Takes a block of ids at once: with lastId at 100 and a count of 5 the bills are 101 to
        // 105, and lastId ends on the last of them.
        const qint64 first = lastId + 1;
        lastId += count;
        kv::Transaction tx(db);
        // Both forms number the bills from 0 to count - 1, but the count is the first bound value
        // in the SQLite text and the last in the PostgreSQL one. The parameter lists below differ
        // in order for that reason and have to change together with the texts.
        db.exec(
            db.pick(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE "
                                   "i + 1 < ?) INSERT INTO icstockbill (finterid, fbillno, fBillNumber, "
                                   "fdate, fyear, fperiod, ftrantype, frob, fstatus, fcancellation, "
                                   "fstockid1, fsupplyid) SELECT ? + i, 'CG' || (? + i), CAST(? + i AS "
                                   "TEXT), '2026-01-05', 2026, 1, 2, 0, 0, 0, ?, ? FROM n"),
                    QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fdate, fyear, "
                                   "fperiod, ftrantype, frob, fstatus, fcancellation, fstockid1, "
                                   "fsupplyid) SELECT ? + i, 'CG' || CAST(? + i AS VARCHAR), CAST(? + i AS "
                                   "VARCHAR), DATE '2026-01-05', 2026, 1, 2, 0, 0, 0, ?, ? FROM "
                                   "generate_series(0, ? - 1) i")),
            db.engine() == kv::Engine::SQLite
                ? kv::Params{count, qlonglong(first), qlonglong(first), qlonglong(first), kStock, kSupplier}
                : kv::Params{qlonglong(first), qlonglong(first), qlonglong(first), kStock, kSupplier, count});
        // Gives every header from `first` on its single line. The new bills have the highest ids,
        // so no earlier bill gets a second one.
        db.exec(
            "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fqty2, fzs, fweight, "
            "famount) SELECT finterid, 1, 1, ?, 0, 1, 1, 0, 10 FROM icstockbill WHERE finterid >= ?",
            {kItem, qlonglong(first)});
        QList<qint64> ids;
        for (qint64 id = first; id <= lastId; ++id) ids << id;
        const auto posted = billtest::postStoredBills(db, *bills::billKind(2), ids, +1, true);
        EXPECT_TRUE(posted.ok) << posted.message.toStdString();
        tx.commit();
        return ids;
    };
    // Taken before any bill of this test is deleted, so the final check can count the numbers
    // freed here whatever the table held before.
    const int freed = db.scalar("SELECT count(*) FROM tblBillNoAdd WHERE fTypeId = 2").toInt();
    // The order matters: the audit is undone before the void, and the void bill is re-enabled
    // before the delete. After a full run the bills are gone and stock and balance are back where
    // they were.
    const BillOp ops[] = {BillOp::Audit, BillOp::UndoAudit, BillOp::Void, BillOp::Reenable, BillOp::Delete};
    auto valuesOfEach = [&](const QList<qint64>& ids) {
        QList<quint64> bound;
        for (BillOp op : ops) {
            // valuesBound() is a running total, so the difference is read directly after the
            // command, before any query of the test could add to it.
            const quint64 before = db.valuesBound();
            const auto r = run(op, ids);
            EXPECT_TRUE(r.ok) << int(op) << ": " << r.message.toStdString();
            bound << db.valuesBound() - before;
        }
        return bound;
    };
    valuesOfEach(receipts(5));  // what the connection reads once of the tables
    const QList<quint64> few = valuesOfEach(receipts(20));
    EXPECT_TRUE(stockQty().isZero());
    EXPECT_TRUE(balance().isZero());

    // 33000 is above the limit of 32766 set at the start, so on SQLite a statement binding one
    // value per bill would fail outright and not merely count higher.
    const QList<qint64> many = receipts(33000);
    EXPECT_EQ(stockQty(), Decimal(33000));
    EXPECT_EQ(balance(), Decimal(330000));
    // The lists are compared command by command, so growth in one command cannot be hidden by a
    // saving in another.
    EXPECT_EQ(valuesOfEach(many), few);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill WHERE finterid >= ?", {qlonglong(many[0])}).toInt(),
              0);
    EXPECT_EQ(
        db.scalar("SELECT count(*) FROM icstockbillentry WHERE finterid >= ?", {qlonglong(many[0])}).toInt(),
        0);
    // Each deleted bill leaves one freed number: 5 + 20 + 33000 = 33025.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblBillNoAdd WHERE fTypeId = 2").toInt(), freed + 33025);
    EXPECT_TRUE(stockQty().isZero());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblTimeStock WHERE fitemid = ?", {kItem}).toInt(), 0);
    EXPECT_TRUE(balance().isZero());
}

// A command's statements grow not with the stock rows it empties: the rows left with nothing go in one
// statement. On PostgreSQL its round trips grow neither with them nor with the suppliers of its bills,
// whose balances travel with the stock upsert (SQLite runs a statement per balance, which costs no round
// trip). Current stock and each supplier's balance come out as the bills say after every command.
TEST_F(BillStateTest, ACommandsTripsGrowNeitherWithTheRowsItEmptiesNorWithItsSuppliers) {
    constexpr int kLines = 3;
    // Both counters move on after each set of receipts, so no two sets share an item or a supplier
    // and the checks of one set cannot pick up rows of another.
    int firstItem = 40000, firstSupplier = 9500;
    struct Marked {
        QList<qint64> ids;
        // Both ends are included, to suit BETWEEN: two bills of three lines from 40000 on cover
        // 40000 to 40005.
        kv::Params items, suppliers;  // the ranges of their ids
        Decimal balance;              // of each supplier, the bills posted
    };
    // `count` receipts of three lines of 2 at 10, each line on an item of its own, of one supplier or each
    // of a supplier of its own
    auto receipts = [&](int count, bool eachItsSupplier) {
        Marked m;
        const int suppliers = eachItsSupplier ? count : 1;
        m.items = {firstItem, firstItem + count * kLines - 1};
        m.suppliers = {firstSupplier, firstSupplier + suppliers - 1};
        // `count / suppliers` is the number of bills per supplier. Forty bills of one supplier
        // come to 10 * 3 * 40 = 1200; with a supplier each, every one stands at 30.
        m.balance = Decimal(10 * kLines * (count / suppliers));
        for (int s = 0; s < suppliers; ++s)
            db.exec(
                "INSERT INTO tblSupply (fitemid, fnumber, fname, famount, fInitAmount) VALUES (?, ?, ?, 0, "
                "0)",
                {firstSupplier + s, QStringLiteral("S-%1").arg(firstSupplier + s),
                 QStringLiteral("供应商%1").arg(firstSupplier + s)});
        for (int b = 0; b < count; ++b)
            m.ids << receiptOfLines(firstItem + b * kLines, kLines,
                                    firstSupplier + (eachItsSupplier ? b : 0));
        firstItem += count * kLines;
        firstSupplier += suppliers;
        return m;
    };
    const BillOp ops[] = {BillOp::Audit, BillOp::UndoAudit, BillOp::Void, BillOp::Reenable, BillOp::Delete};
    auto tripsOfEach = [&](const Marked& m) {
        const int n = int(m.ids.size());
        QList<quint64> trips;
        for (const BillOp op : ops) {
            SCOPED_TRACE(QStringLiteral("%1 bills, op %2").arg(n).arg(int(op)).toStdString());
            const quint64 before = db.roundTripCount();
            const auto r = run(op, m.ids);
            // Read before the checks below, whose own queries would otherwise count as trips of
            // the command.
            trips << db.roundTripCount() - before;
            EXPECT_TRUE(r.ok) << r.message.toStdString();
            // Audit, undo audit and re-enable leave the bills' effects in place; after void and
            // delete the stock rows must be gone and the balances 0.
            const bool posted = op != BillOp::Void && op != BillOp::Delete;
            EXPECT_EQ(
                db.scalar("SELECT count(*) FROM tblTimeStock WHERE fitemid BETWEEN ? AND ?", m.items).toInt(),
                posted ? n * kLines : 0);
            EXPECT_EQ(db.scalarDecimal("SELECT coalesce(sum(fqty2), 0) FROM tblTimeStock WHERE fitemid "
                                       "BETWEEN ? AND ?",
                                       m.items),
                      Decimal(posted ? 2 * n * kLines : 0));
            // Counts the suppliers whose balance is exactly right and expects the whole range, so
            // a single wrong balance makes the number fall short.
            EXPECT_EQ(
                db.scalar("SELECT count(*) FROM tblSupply WHERE fitemid BETWEEN ? AND ? AND famount = ?",
                          {m.suppliers[0], m.suppliers[1], posted ? m.balance : Decimal()})
                    .toInt(),
                m.suppliers[1].v.toInt() - m.suppliers[0].v.toInt() + 1);
        }
        return trips;
    };
    tripsOfEach(receipts(1, false));  // what the connection reads once of the tables
    for (const bool eachItsSupplier : {false, true}) {
        if (eachItsSupplier && !kvtest::onPostgres()) continue;
        SCOPED_TRACE(eachItsSupplier ? "each bill of a supplier of its own" : "one supplier");
        const QList<quint64> few = tripsOfEach(receipts(2, eachItsSupplier));
        // Two bills empty 6 stock rows and forty empty 120, yet the counts have to agree for each
        // of the five commands.
        EXPECT_EQ(tripsOfEach(receipts(40, eachItsSupplier)), few);
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill WHERE finterid > ?", {qlonglong(100)}).toInt(), 0);
}

TEST_F(BillStateTest, NegativeStockSwitchGovernsVoidingAReceipt) {
    const qint64 a = receipt(QDate(2026, 1, 5), "10", "100");
    // Stock drops to 3 while the bill still says 10, so taking it back would leave 3 - 10 = -7.
    db.exec("UPDATE tblTimeStock SET fqty2 = 3, fzs = 3");  // goods issued meanwhile

    // With the value '1' the void is refused outright; with '0', set further down, it asks and
    // goes through once confirmed.
    db.exec("UPDATE tblSystemInfo SET fValue = '1' WHERE fTypeId = 42");
    auto refused = run(BillOp::Void, {a});
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.needsConfirmation);
    EXPECT_EQ(refused.message,
              QStringLiteral("编号为:CG%1的单据").arg(a) + bills::Posting::negativeStockRefusal());
    EXPECT_EQ(state(a, "fcancellation"), 0);
    EXPECT_EQ(balance(), Decimal(100));

    db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 42");
    // Asking must come before any change is kept: the bill is still in force and stock still
    // stands at 3.
    auto asked = run(BillOp::Void, {a});
    EXPECT_TRUE(asked.needsConfirmation);
    EXPECT_EQ(state(a, "fcancellation"), 0);
    EXPECT_EQ(stockQty(), Decimal(3));

    // The same command with the answer given. Stock goes below zero to -7, and the supplier's
    // balance falls from 100 to 0 as in any void.
    ASSERT_TRUE(run(BillOp::Void, {a}, true).ok);
    EXPECT_EQ(stockQty(), Decimal(-7));
    EXPECT_TRUE(balance().isZero());
}

// Marked bills that lower one stock line together: the refusal (or the question) names the first of
// them in the list that lowers it, not a bill that moves another line, and nothing changes.
TEST_F(BillStateTest, NegativeStockOfSeveralMarkedBillsNamesTheFirstThatLowersTheLine) {
    const qint64 other = receiptOfLines(9300, 1);  // its own stock line, which stays positive
    const qint64 a = receipt(QDate(2026, 1, 5), "10", "100");
    const qint64 c = receipt(QDate(2026, 1, 5), "4", "40");
    db.exec("UPDATE tblTimeStock SET fqty2 = 3, fzs = 3 WHERE fitemid = ?", {kItem});  // issued meanwhile
    // A text copy of all stock rows, compared at the end to show that none of the four refused or
    // questioned commands touched one.
    const QString stock =
        kvtest::rowsText(db, {"SELECT fitemid, fqty2, famount FROM tblTimeStock ORDER BY fitemid"});
    struct Case {
        const char* value;  // the negative-stock switch
        bool asks;
        QString text;
    } cases[] = {
        {"1", false, bills::Posting::negativeStockRefusal()},
        {"0", true, bills::Posting::negativeStockQuestion()},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.value);
        db.exec("UPDATE tblSystemInfo SET fValue = ? WHERE fTypeId = 42", {QString::fromLatin1(cs.value)});
        for (const BillOp op : {BillOp::Void, BillOp::Delete}) {
            // The ids are passed with c before a, and the expected text names a, the one with the
            // lower id. The name does not follow the order of the call here, so keep the two
            // orders different.
            const auto r = run(op, {other, c, a});
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.needsConfirmation, cs.asks);
            EXPECT_EQ(r.message, QStringLiteral("编号为:CG%1的单据").arg(a) + cs.text);
            ASSERT_EQ(r.negativeLines.size(), 1);
            // The bills are judged by their sum: 3 - 10 - 4 = -11, reported as one negative line
            // and not one per bill.
            EXPECT_EQ(r.negativeLines[0].qty2, Decimal(-11));
        }
    }
    EXPECT_EQ(kvtest::rowsText(db, {"SELECT fitemid, fqty2, famount FROM tblTimeStock ORDER BY fitemid"}),
              stock);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill WHERE fcancellation = 0").toInt(), 3);
}

// Marked bills on one stock line, red ones among them, post their sum in one write: the line keeps
// what the others leave, is removed only when all five measures reach 0 (an amount left keeps it), and
// re-enabling the same bills gives back exactly what voiding took.
TEST_F(BillStateTest, MarkedBillsOnOneStockLinePostTheirSum) {
    const qint64 a = receipt(QDate(2026, 1, 5), "5", "50");
    const qint64 b = receipt(QDate(2026, 1, 5), "3", "30");
    const qint64 red = receipt(QDate(2026, 1, 6), "4", "40", true);
    // Has an amount but no quantity, so voiding it moves the amount alone. This is what lets a
    // stock row reach quantity 0 with 10 still on it.
    const qint64 amountOnly = receipt(QDate(2026, 1, 6), "0", "10");
    auto row = [&] {
        return kvtest::rowsText(
            db, {"SELECT fstockid, fitemid, fqty, fqty2, fzs, fweight, famount FROM tblTimeStock "
                 "ORDER BY fitemid, fstockid"});
    };
    const QString whole = row();
    // 5 + 3 - 4 + 0 = 4 in quantity and 50 + 30 - 40 + 10 = 50 in amount; every case starts from
    // these figures.
    ASSERT_EQ(stockQty(), Decimal(4));
    ASSERT_EQ(stockAmount(), Decimal(50));
    struct Case {
        QList<qint64> marked;
        int rows;  // stock lines of the item left
        const char *qty, *amount, *balance;
    } cases[] = {
        {{b, red}, 1, "5", "60", "60"},               // the red bill's void raises
        {{a, red, amountOnly}, 1, "3", "30", "30"},   // summed: -5 + 4 - 0, -50 + 40 - 10
        {{a, b, red}, 1, "0", "10", "10"},            // no quantity, an amount: kept
        {{a, b, red, amountOnly}, 0, "0", "0", "0"},  // all five 0: removed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marked.size());
        const auto voided = run(BillOp::Void, c.marked);
        ASSERT_TRUE(voided.ok) << voided.message.toStdString();
        EXPECT_EQ(db.scalar("SELECT count(*) FROM tblTimeStock WHERE fitemid = ?", {kItem}).toInt(), c.rows);
        EXPECT_EQ(stockQty(), Decimal::parse(c.qty));
        EXPECT_EQ(stockAmount(), Decimal::parse(c.amount));
        EXPECT_EQ(balance(), Decimal::parse(c.balance));
        const auto back = run(BillOp::Reenable, c.marked);
        ASSERT_TRUE(back.ok) << back.message.toStdString();
        // Compares warehouse, item and all five measures as text. In the last case the row had
        // been removed, so re-enabling must build an identical one; each round hands the next its
        // starting state this way.
        EXPECT_EQ(row(), whole);
        EXPECT_EQ(balance(), Decimal(50));
    }
    ASSERT_TRUE(run(BillOp::Delete, {amountOnly, red, b, a}).ok);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblTimeStock WHERE fitemid = ?", {kItem}).toInt(), 0);
    EXPECT_TRUE(balance().isZero());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 0);
}

// Another session audits one of the marked bills while the command is on its way: the command takes
// the bills' rows only after that session's commit, reads its change and refuses every marked bill,
// naming that one.
TEST_F(BillStateTest, AMarkedBillChangedByAnotherSessionMeanwhileRefusesThemAll) {
    const qint64 a = receipt(QDate(2026, 1, 5), "1", "10");
    const qint64 b = receipt(QDate(2026, 1, 5), "2", "20");
    const qint64 c = receipt(QDate(2026, 1, 5), "3", "30");
    for (const BillOp op : {BillOp::Audit, BillOp::Void, BillOp::Delete}) {
        SCOPED_TRACE(int(op));
        const QString before = kvtest::rowsText(
            db, {"SELECT finterid, fstatus, fcancellation FROM icstockbill ORDER BY finterid",
                 "SELECT fitemid, fqty2, famount FROM tblTimeStock ORDER BY fitemid",
                 "SELECT fitemid, famount FROM tblSupply ORDER BY fitemid"});
        kv::Database other = set->open();
        // The other session changes b and keeps its transaction open before the command's thread
        // starts, so the command cannot get to b first.
        kv::Transaction change(other);
        other.exec("UPDATE icstockbill SET fstatus = 1, fchecker = 1 WHERE finterid = ?", {qlonglong(b)});
        bills::OpResult r;
        std::thread command([&] {
            // The thread opens its own connection, since a Qt SQL connection belongs to the thread
            // that opened it.
            kv::Database own = set->open();
            r = BillStateService(own, *bills::billKind(2), 1).run(op, {a, b, c});
        });
        // On PostgreSQL the loop ends as soon as a session is seen waiting for a lock, or after
        // 500 * 10 ms = 5 s. Otherwise a fixed pause of 200 ms gives the command time to arrive.
        if (kvtest::onPostgres())
            for (int i = 0; i < 500 && kvtest::lockWaiters(db) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The commit has to come before the join: the command waits for this transaction, so
        // joining first would leave both waiting. After the join `r` can be read without a lock.
        change.commit();
        command.join();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, QStringLiteral("编号为:CG%1的单据已经审核!操作不成功").arg(b));
        // the other session's audit and nothing else
        other.exec("UPDATE icstockbill SET fstatus = 0, fchecker = 0 WHERE finterid = ?", {qlonglong(b)});
        // With b's audit reset just above, bills, stock and balances must read as before. The next
        // command of the loop then starts from the same state.
        EXPECT_EQ(kvtest::rowsText(
                      db, {"SELECT finterid, fstatus, fcancellation FROM icstockbill ORDER BY finterid",
                           "SELECT fitemid, fqty2, famount FROM tblTimeStock ORDER BY fitemid",
                           "SELECT fitemid, famount FROM tblSupply ORDER BY fitemid"}),
                  before);
    }
}

TEST_F(BillStateTest, ConcurrentVoidsOfOneBillChangeItOnce) {
    const qint64 a = receipt(QDate(2026, 1, 5), "10", "100");
    // Atomic because all four threads may add to it at the same time.
    std::atomic<int> succeeded{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            kv::Database own = set->open();
            // Passed as confirmed, so a void that comes too late fails because of the bill's state
            // and not because a question about negative stock went unanswered.
            if (BillStateService(own, *bills::billKind(2), 1).run(BillOp::Void, {a}, true).ok) ++succeeded;
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(succeeded.load(), 1);
    // A bill voided twice would leave stock at 10 - 20 = -10 and the balance at -100, so the zeros
    // show that the effects were taken back once.
    EXPECT_TRUE(stockQty().isZero());
    EXPECT_TRUE(balance().isZero());
}

}  // namespace
