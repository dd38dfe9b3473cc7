#include "bills/framework/billsave.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <thread>

#include "bills/framework/billnumbering.h"
#include "bills/framework/billstate.h"
#include "bills/framework/periodlock.h"
#include "common/cancel.h"
#include "common/procregistry.h"
#include "common/stock/stockprocs.h"
#include "common/testsupport/kvtest.h"
#include "common/textcheck.h"

using bills::BillHeaderInput;
using bills::BillLineInput;
using bills::BillSaveService;
using kv::Decimal;

namespace {

constexpr int kSupplierA = 9001;
constexpr int kSupplierB = 9002;
constexpr int kCustomer = 9051;
constexpr int kStockA = 9101;
constexpr int kStockB = 9102;
constexpr int kItem = 9201;

class BillSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        for (int s : {kSupplierA, kSupplierB})
            db.exec(
                "INSERT INTO tblSupply (fitemid, fnumber, fname, famount, fInitAmount) VALUES (?, ?, ?, 0, "
                "0)",
                {s, QString::number(s), QString::number(s)});
        db.exec(
            "INSERT INTO tblOrganization (fitemid, fnumber, fname, famount, fInitAmount) VALUES (?, 'C1', "
            "'C1', 0, 0)",
            {kCustomer});
        ctx.userId = 1;
    }
    void TearDown() override {
        db.close();
        set.reset();
    }

    static BillHeaderInput head(int stock, int partnerColumnValue, const char* partnerField = "fsupplyid",
                                QDate date = QDate(2026, 1, 10)) {
        BillHeaderInput h;
        h.date = date;
        h.fields << bills::ColumnValue{"fstockid1", stock}
                 << bills::ColumnValue{partnerField, partnerColumnValue};
        return h;
    }
    static BillLineInput line(const char* qty, const char* amount, qint64 entry = 0) {
        BillLineInput l;
        l.entryId = entry;
        l.columns << bills::ColumnValue{"fitemid", kItem} << bills::ColumnValue{"fqty2", Decimal::parse(qty)}
                  << bills::ColumnValue{"fzs", Decimal::parse(qty)}
                  << bills::ColumnValue{"famount", Decimal::parse(amount)};
        return l;
    }
    Decimal stock(int stockId) {
        return db.scalarDecimal("SELECT sum(fqty2) FROM tblTimeStock WHERE fstockid = ? AND fitemid = ?",
                                {stockId, kItem});
    }
    Decimal supplier(int id) {
        return db.scalarDecimal("SELECT famount FROM tblSupply WHERE fitemid = ?", {id});
    }
    // A refused save left nothing: no transaction open, no bill or line, no stock, balance or number.
    void expectNothingStored() {
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 0);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbillentry").toInt(), 0);
        EXPECT_TRUE(stock(kStockA).isZero());
        EXPECT_TRUE(supplier(kSupplierA).isZero());
        EXPECT_EQ(db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 2").toInt(), 0);
    }
    BillSaveService service(int kind = 2) { return BillSaveService(db, *bills::billKind(kind), ctx); }

    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    bills::SaveContext ctx;
};

// The unique index on the number is told by its name, which no language of the server's messages
// changes; the quotes round it are the translation's own (PostgreSQL's French writes « »).
TEST(DuplicateNumber, IsToldByTheIndexNameInEveryLanguageOfTheServer) {
    struct Case {
        const char* text;
        const char* code;
        bool duplicate;
    } cases[] = {
        {"ERROR:  duplicate key value violates unique constraint \"ux_icstockbill_billno\"", "23505", true},
        {"错误:  重复键违反唯一约束\"ux_icstockbill_billno\"", "23505", true},
        {"ERREUR:  la valeur d'une clé dupliquée rompt la contrainte unique « ux_icstockbill_billno »",
         "23505", true},
        {"UNIQUE constraint failed: icstockbill.fbillno", "2067", true},
        // another index, another table, another refusal
        {"ERROR:  duplicate key value violates unique constraint \"icstockbill_pkey\"", "23505", false},
        {"ERROR:  duplicate key value violates unique constraint \"ux_icorderbill_billno\"", "23505", false},
        {"ERROR:  duplicate key value violates unique constraint \"ux_icstockbill_billno2\"", "23505", false},
        {"ERROR:  null value in column \"fbillno\" of relation \"ux_icstockbill_billno\"", "23502", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const kv::DbError e(kv::DbErrorKind::Statement, QString::fromUtf8(c.text),
                            QString::fromLatin1(c.code));
        EXPECT_EQ(bills::isDuplicateNumber(e, QStringLiteral("ICStockBill")), c.duplicate);
    }
}

TEST_F(BillSaveTest, NewReceiptStoresNumberStockBalanceAndTotal) {
    auto r = service().insert(head(kStockA, kSupplierA), {line("32", "576"), line("0.5", "0.01")});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.billNo, "CGRK2026010001");
    EXPECT_EQ(stock(kStockA), Decimal::parse("32.5"));
    EXPECT_EQ(supplier(kSupplierA), Decimal::parse("576.01"));
    EXPECT_EQ(db.scalarDecimal("SELECT fAllAmount FROM icstockbill WHERE finterid = ?", {qlonglong(r.id)}),
              Decimal::parse("576.01"));
    EXPECT_EQ(db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {qlonglong(r.id)}).toString(),
              r.billNo);
}

TEST_F(BillSaveTest, ChangingSupplierWarehouseAndLinesMovesEverything) {
    auto r = service().insert(head(kStockA, kSupplierA), {line("1", "10"), line("2", "20"), line("3", "30")});
    ASSERT_TRUE(r.ok);
    // line 2 removed, one row added
    auto u = service().update(r.id, head(kStockB, kSupplierB),
                              {line("1", "10", 1), line("3", "30", 3), line("4", "40")});
    ASSERT_TRUE(u.ok) << u.message.toStdString();
    EXPECT_TRUE(stock(kStockA).isZero());
    EXPECT_EQ(stock(kStockB), Decimal(8));
    EXPECT_TRUE(supplier(kSupplierA).isZero());
    EXPECT_EQ(supplier(kSupplierB), Decimal(80));
    EXPECT_EQ(db.scalarDecimal("SELECT fAllAmount FROM icstockbill WHERE finterid = ?", {qlonglong(r.id)}),
              Decimal(80));
    kv::Rows q =
        db.exec("SELECT fentryid, forderid FROM icstockbillentry WHERE finterid = ? ORDER BY forderid",
                {qlonglong(r.id)});
    QList<QPair<int, int>> rows;
    while (q.next()) rows << qMakePair(q.value(0).toInt(), q.value(1).toInt());
    EXPECT_EQ(rows, (QList<QPair<int, int>>{{1, 1}, {3, 2}, {4, 3}}));
}

TEST_F(BillSaveTest, RefusalsLeaveNothingBehind) {
    struct Case {
        BillHeaderInput h;
        QList<BillLineInput> lines;
        const char* text;
    } cases[] = {
        {head(kStockA, kSupplierA, "fsupplyid", QDate(2025, 12, 31)),
         {line("1", "1")},
         "不能保存以前期间的单据!"},
        {head(kStockA, kSupplierA), {}, "请录入明细!"},
    };
    for (const auto& c : cases) {
        auto r = service().insert(c.h, c.lines);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, QString::fromUtf8(c.text));
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 2").toInt(), 0);
}

// A failed save gives its number back. On SQLite the identifier is drawn inside the save's transaction
// and comes back with it; on PostgreSQL, where it is drawn before, it stays spent once the save's
// COMMIT has gone (here with the refused line), as the bill might then be stored under it.
TEST_F(BillSaveTest, FailedSaveSpendsNothing) {
    BillLineInput bad = line("1", "1");
    bad.columns << bills::ColumnValue{"fnosuchcolumn", 1};
    auto r = service().insert(head(kStockA, kSupplierA), {bad});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 0);
    EXPECT_TRUE(stock(kStockA).isZero());
    EXPECT_TRUE(supplier(kSupplierA).isZero());
    EXPECT_EQ(db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 2").toInt(), 0);
    auto ok = service().insert(head(kStockA, kSupplierA), {line("1", "1")});
    ASSERT_TRUE(ok.ok);
    EXPECT_EQ(ok.billNo, "CGRK2026010001");  // the number came back
    const int id = kvtest::onPostgres() ? 2 : 1;
    EXPECT_EQ(ok.id, id);
    EXPECT_EQ(db.scalar("SELECT fmaxnum FROM tblMaxNum WHERE lower(ftablename) = 'icstockbill'").toInt(), id);
}

// The header with its number is the save's last write: when that statement fails (a column the table
// lacks, a kind without a number rule) nothing of the save stays, and the number is not spent.
TEST_F(BillSaveTest, AFailedNumberedHeaderLeavesNothing) {
    struct Case {
        const char* what;
        const char* headerColumn;
        bool withoutRule;
        QString message;  // empty: the engine's own
    } cases[] = {
        {"a column the header lacks", "fnosuchcolumn", false, QString()},
        {"no number rule", nullptr, true, bills::BillNumbering::noRuleText(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BillHeaderInput h = head(kStockA, kSupplierA);
        if (c.headerColumn) h.fields << bills::ColumnValue{c.headerColumn, 1};
        if (c.withoutRule) db.exec("UPDATE tblMaxBillNo SET fTypeId = 902 WHERE fTypeId = 2");
        const auto r = service().insert(h, {line("3", "30")});
        if (c.withoutRule) db.exec("UPDATE tblMaxBillNo SET fTypeId = 2 WHERE fTypeId = 902");
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(r.message, c.message);
        }
        expectNothingStored();
    }
    auto ok = service().insert(head(kStockA, kSupplierA), {line("1", "1")});
    ASSERT_TRUE(ok.ok) << ok.message.toStdString();
    EXPECT_EQ(ok.billNo, "CGRK2026010001");
}

// A save that meets a full disk says so in the system's words and leaves nothing: no bill, stock,
// balance or number; once there is room again the same save stores the bill under the first number.
// SQLite's file may not grow for real (the connection's page limit); the server raises its own code.
TEST_F(BillSaveTest, ASaveOnAFullDiskSaysSoAndLeavesNothing) {
    const bool pg = kvtest::onPostgres();
    // more lines than the pages the file has left room for
    QList<BillLineInput> lines;
    for (int i = 0; i < 400; ++i) lines << line("1", "2");
    if (pg) {
        db.exec(
            "CREATE FUNCTION t_full() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'could not extend file' "
            "USING ERRCODE = 'disk_full'; END $$ LANGUAGE plpgsql");
        db.exec("CREATE TRIGGER t_full BEFORE INSERT ON icstockbillentry EXECUTE FUNCTION t_full()");
    } else {
        db.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(db.scalar("PRAGMA page_count").toInt()));
    }
    const auto r = service().insert(head(kStockA, kSupplierA), lines);
    if (pg)
        db.exec("DROP TRIGGER t_full ON icstockbillentry");
    else
        db.exec("PRAGMA max_page_count = 1073741823");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, kv::diskFullText());
    expectNothingStored();
    const auto ok = service().insert(head(kStockA, kSupplierA), lines);
    ASSERT_TRUE(ok.ok) << ok.message.toStdString();
    EXPECT_EQ(ok.billNo, "CGRK2026010001");
    EXPECT_EQ(stock(kStockA), Decimal(400));
    EXPECT_EQ(supplier(kSupplierA), Decimal(800));
}

TEST_F(BillSaveTest, TypedNumbersAreCheckedAcrossStockKinds) {
    ctx.typedNumbers = true;
    auto a = service().insert(
        [] {
            auto h = head(kStockA, kSupplierA);
            h.typedBillNo = " X-1 ";
            return h;
        }(),
        {line("1", "1")});
    ASSERT_TRUE(a.ok) << a.message.toStdString();
    EXPECT_EQ(a.billNo, "X-1");
    auto h = head(kStockA, kCustomer, "fcustomerid");
    h.typedBillNo = "X-1";
    auto dup = service(3).insert(h, {line("1", "1")}, true);
    EXPECT_EQ(dup.message, QStringLiteral("单据编号不能重复!"));
    h.typedBillNo = "";
    EXPECT_EQ(service(3).insert(h, {line("1", "1")}).message, QStringLiteral("请输入单据编号!"));
    // as long as the column holds, counted in characters, and no longer
    h.typedBillNo = QString(51, QChar(0x53F7));
    EXPECT_EQ(service(3).insert(h, {line("1", "1")}, true).message,
              QStringLiteral("单据编号的长度不能超过50个字符!"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 1);
    h.typedBillNo = QString(50, QChar(0x53F7));
    const auto longest = service(3).insert(h, {line("1", "1")}, true);
    ASSERT_TRUE(longest.ok) << longest.message.toStdString();
    EXPECT_EQ(longest.billNo, h.typedBillNo);
}

TEST_F(BillSaveTest, IssueAsksBeforeNegativeStockAndRefusesWhenSwitchedOff) {
    ASSERT_TRUE(service().insert(head(kStockA, kSupplierA), {line("5", "50")}).ok);
    auto issue = head(kStockA, kCustomer, "fcustomerid");
    // the customer's balance moves by the discounted amounts with tax, not by the amounts
    auto issued = [](const char* qty, const char* amount, const char* discounted) {
        BillLineInput l = line(qty, amount);
        l.columns << bills::ColumnValue{"famountTaxZK", Decimal::parse(discounted)};
        return l;
    };
    auto asked = service(3).insert(issue, {issued("8", "80", "88.92")});
    EXPECT_TRUE(asked.needsConfirmation);
    ASSERT_EQ(asked.negativeLines.size(), 1);
    EXPECT_EQ(asked.negativeLines[0].qty2, Decimal(-3));
    EXPECT_EQ(asked.negativeLines[0].zs, Decimal(-3));
    EXPECT_EQ(stock(kStockA), Decimal(5));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 3").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 3").toInt(), 0);
    auto done = service(3).insert(issue, {issued("8", "80", "88.92")}, true);
    ASSERT_TRUE(done.ok) << done.message.toStdString();
    EXPECT_TRUE(done.negativeLines.isEmpty());
    EXPECT_EQ(stock(kStockA), Decimal(-3));
    EXPECT_EQ(db.scalarDecimal("SELECT famount FROM tblOrganization WHERE fitemid = ?", {kCustomer}),
              Decimal::parse("88.92"));
    EXPECT_EQ(db.scalarDecimal("SELECT fAllAmount FROM icstockbill WHERE finterid = ?", {qlonglong(done.id)}),
              Decimal(80));

    db.exec("UPDATE tblSystemInfo SET fValue = '1' WHERE fTypeId = 42");
    auto refused = service(3).insert(issue, {issued("1", "1", "1")}, true);
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.needsConfirmation);
    ASSERT_EQ(refused.negativeLines.size(), 1);
    EXPECT_EQ(refused.negativeLines[0].qty2, Decimal(-4));
    EXPECT_EQ(stock(kStockA), Decimal(-3));
}

// A batch number is keyed as it is stored. One the engines cannot keep as typed (a leading U+FEFF, a lone
// surrogate) is stored in its storable form, and a red receipt that would take its stock below zero is
// refused as one of a plain batch is, leaving nothing; quotes, backslashes, a tab, braces, U+2028 and an
// emoji are stored as typed. Voiding, re-enabling and deleting the bills then move that one stock row:
// after every step each key stands once, no emptied row is left, and stock equals its rebuild.
TEST_F(BillSaveTest, ABatchNumberIsKeyedAsItIsStored) {
    const QList<QString> batches = {
        QStringLiteral("N1"),
        QChar(0xFEFF) + QStringLiteral("N2"),
        QChar(0xD800) + QStringLiteral("N3"),
        QStringLiteral("N4") + QChar(0xDC00),
        QStringLiteral("q\"b\\c\t{d}\u2028批次") + QString::fromUtf8("\xF0\x9F\x98\x80"),
    };
    auto batchLine = [](const char* qty, const char* amount, const QString& batch) {
        BillLineInput l = line(qty, amount);
        l.columns << bills::ColumnValue{"fbatchno", batch};
        return l;
    };
    BillHeaderInput redHead = head(kStockA, kSupplierA);
    redHead.red = true;
    auto batchStock = [&](const QString& batch) {
        return db.scalarDecimal("SELECT sum(fqty2) FROM tblTimeStock WHERE fitemid = ? AND fbatchno = ?",
                                {kItem, batch});
    };
    kv::registerStockProcedures();
    auto expectStockAsRebuilt = [&](const char* step) {
        SCOPED_TRACE(step);
        auto rows = [&](size_t* count) {
            std::map<QString, QString> out;
            *count = 0;
            for (const QVariantList& r : db.select(
                     "SELECT fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, fqty, fqty2, fzs, "
                     "fweight, famount FROM tblTimeStock")) {
                QStringList key, m;
                for (int c = 0; c < 7; ++c) key << r[c].toString();
                for (int c = 7; c < 12; ++c) m << kv::decimalOf(r[c]).toString();
                out[key.join(u'/')] = m.join(u' ');
                ++*count;
            }
            return out;
        };
        size_t posted = 0, rebuilt = 0;
        const auto before = rows(&posted);
        EXPECT_EQ(posted, before.size()) << "a key stands twice";
        for (const auto& [key, m] : before) EXPECT_NE(m, "0 0 0 0 0") << "emptied row left";
        ASSERT_EQ(kv::ProcRegistry::call(db, "sp_QT_adjustTimeStock").ret, 1);
        EXPECT_EQ(rows(&rebuilt), before);
        EXPECT_EQ(rebuilt, posted);
    };

    db.exec("UPDATE tblSystemInfo SET fValue = '1' WHERE fTypeId = 42");
    QList<qint64> receipts;
    for (const QString& batch : batches) {
        SCOPED_TRACE(receipts.size());
        const QString stored = kv::storableText(batch);
        const auto r = service().insert(head(kStockA, kSupplierA), {batchLine("1", "10", batch)});
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        receipts << r.id;
        EXPECT_EQ(db.scalar("SELECT fbatchno FROM icstockbillentry WHERE finterid = ?", {qlonglong(r.id)})
                      .toString(),
                  stored);
        const int bills = db.scalar("SELECT count(*) FROM icstockbill").toInt();
        const auto refused = service().insert(redHead, {batchLine("-5", "-50", batch)});
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.message, bills::Posting::negativeStockRefusal());
        EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), bills);
        EXPECT_EQ(batchStock(stored), Decimal(1));
        EXPECT_EQ(supplier(kSupplierA), Decimal(10 * int(receipts.size())));
    }
    expectStockAsRebuilt("receipts");

    // negative stock allowed: the red receipts go in, and their state changes move the same rows
    db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 42");
    QList<qint64> reds;
    for (const QString& batch : batches) {
        const auto r = service().insert(redHead, {batchLine("-5", "-50", batch)}, true);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        reds << r.id;
        EXPECT_EQ(batchStock(kv::storableText(batch)), Decimal(-4));
    }
    expectStockAsRebuilt("red receipts");
    bills::BillStateService states(db, *bills::billKind(2), 1);
    const struct {
        bills::BillOp op;
        const QList<qint64>& ids;
        int left;  // each batch's stock afterwards
        const char* step;
    } steps[] = {{bills::BillOp::Void, reds, 1, "voided"},
                 {bills::BillOp::Reenable, reds, -4, "re-enabled"},
                 {bills::BillOp::Delete, reds, 1, "deleted"},
                 {bills::BillOp::Void, receipts, 0, "receipts voided"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        const auto done = states.run(s.op, s.ids, true);
        ASSERT_TRUE(done.ok) << done.message.toStdString();
        for (const QString& batch : batches) EXPECT_EQ(batchStock(kv::storableText(batch)), Decimal(s.left));
        expectStockAsRebuilt(s.step);
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblTimeStock WHERE fitemid = ?", {kItem}).toInt(), 0);
    EXPECT_TRUE(supplier(kSupplierA).isZero());
}

TEST_F(BillSaveTest, ChangedBillIsRefusedWhenAuditedOrVoid) {
    auto r = service().insert(head(kStockA, kSupplierA), {line("1", "1")});
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(bills::BillStateService(db, *bills::billKind(2), 1).run(bills::BillOp::Audit, {r.id}).ok);
    EXPECT_EQ(service().update(r.id, head(kStockA, kSupplierA), {line("2", "2", 1)}).message,
              QStringLiteral("该单据已经审核,不能修改,操作不成功"));
    ASSERT_TRUE(bills::BillStateService(db, *bills::billKind(2), 1).run(bills::BillOp::UndoAudit, {r.id}).ok);
    ASSERT_TRUE(bills::BillStateService(db, *bills::billKind(2), 1).run(bills::BillOp::Void, {r.id}).ok);
    EXPECT_EQ(service().update(r.id, head(kStockA, kSupplierA), {line("2", "2", 1)}).message,
              QStringLiteral("该单据已经作废,不能修改,操作不成功！"));
    EXPECT_TRUE(stock(kStockA).isZero());
}

// A window that loaded the bill before another session changed it may carry line identifiers that are
// gone or given twice: every line is still stored, each under its own identifier.
TEST_F(BillSaveTest, StaleLineIdentifiersNeverCollide) {
    auto r = service().insert(head(kStockA, kSupplierA), {line("1", "1"), line("2", "2")});
    ASSERT_TRUE(r.ok);
    auto u = service().update(r.id, head(kStockA, kSupplierA),
                              {line("4", "4", 3), line("8", "8"), line("16", "16", 3), line("32", "32", 1)});
    ASSERT_TRUE(u.ok) << u.message.toStdString();
    QList<int> entries;
    for (const QVariantList& row :
         db.select("SELECT fentryid FROM icstockbillentry WHERE finterid = ? ORDER BY "
                   "forderid",
                   {qlonglong(r.id)}))
        entries << row[0].toInt();
    EXPECT_EQ(entries, (QList<int>{3, 4, 5, 1}));
    EXPECT_EQ(stock(kStockA), Decimal(60));
    EXPECT_EQ(supplier(kSupplierA), Decimal(60));
}

// A service set up while January was current (as a window opened then) saves after another session
// closed January: what the bill stores comes from the range holding its date, read inside the save.
TEST_F(BillSaveTest, PeriodComesFromTheBillsDateNotFromTheCallersContext) {
    BillSaveService opened = service();  // its context still says 2026/1
    {
        kv::registerStockProcedures();
        kv::Database other = set->open();
        const kv::ProcResult closed = kv::ProcRegistry::call(other, "sp_QT_closeStock");
        ASSERT_EQ(closed.ret, 1) << closed.message.toStdString();
    }
    auto stamp = [&](qint64 id) {
        kv::Rows q = db.exec("SELECT fyear, fperiod FROM icstockbill WHERE finterid = ?", {qlonglong(id)});
        return q.next() ? QStringLiteral("%1/%2").arg(q.value(0).toInt()).arg(q.value(1).toInt()) : QString();
    };
    auto feb = opened.insert(head(kStockA, kSupplierA, "fsupplyid", QDate(2026, 2, 5)), {line("1", "1")});
    ASSERT_TRUE(feb.ok) << feb.message.toStdString();
    EXPECT_EQ(stamp(feb.id), "2026/2");
    auto jan = opened.insert(head(kStockA, kSupplierA, "fsupplyid", QDate(2026, 1, 20)), {line("1", "1")});
    EXPECT_FALSE(jan.ok);
    EXPECT_EQ(jan.message, QStringLiteral("不能保存以前期间的单据!"));
    // a later period's date is stamped with that period, also when a change moves the date
    auto apr = opened.insert(head(kStockA, kSupplierA, "fsupplyid", QDate(2026, 4, 3)), {line("1", "1")});
    ASSERT_TRUE(apr.ok) << apr.message.toStdString();
    EXPECT_EQ(stamp(apr.id), "2026/4");
    ASSERT_TRUE(
        opened.update(apr.id, head(kStockA, kSupplierA, "fsupplyid", QDate(2026, 3, 9)), {line("1", "1", 1)})
            .ok);
    EXPECT_EQ(stamp(apr.id), "2026/3");
    // a change into the closed period is refused and leaves the bill as it was
    EXPECT_EQ(
        opened.update(apr.id, head(kStockA, kSupplierA, "fsupplyid", QDate(2026, 1, 9)), {line("2", "2", 1)})
            .message,
        QStringLiteral("不能保存以前期间的单据!"));
    EXPECT_EQ(stamp(apr.id), "2026/3");
    EXPECT_EQ(stock(kStockA), Decimal(2));
    // an order (no period lock) also takes the period of its date
    BillHeaderInput order;
    order.date = QDate(2026, 6, 30);
    order.fields << bills::ColumnValue{"fsupplyid", kSupplierA};
    auto o = service(bills::kPurchaseOrder).insert(order, {line("1", "1")});
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    kv::Rows q = db.exec("SELECT fyear, fperiod FROM icorderbill WHERE finterid = ?", {qlonglong(o.id)});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toInt(), 6);
}

// A save that another program keeps from the file (its write lock) waits for it within the wait one
// statement promises: let go within it, the bill is stored; held longer, the save is refused with the
// busy text after that one wait (not after one wait per attempt) and leaves no bill, stock, balance or
// number. A server session waits for a row as long as it is held.
TEST_F(BillSaveTest, ASaveKeptFromTheFileGivesUpWithinTheWaitOfOneStatement) {
    if (kvtest::onPostgres()) GTEST_SKIP() << "the server waits for a lock as long as it is held";
    using Clock = std::chrono::steady_clock;
    constexpr int kWaitMs = 1000;
    struct Case {
        const char* what;
        int holdMs;
        QString refusal;
    } cases[] = {
        {"let go within the wait", 300, {}},
        {"held past the wait", 3500, kv::busyText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int stored = db.scalar("SELECT count(*) FROM icstockbill").toInt();
        const Decimal before = stock(kStockA);
        std::thread holder = kvtest::holdWrites(*set, c.holdMs);
        const auto started = Clock::now();
        bills::SaveResult r;
        {
            const kv::BusyWaitLimit wait(db, kWaitMs);
            r = service().insert(head(kStockA, kSupplierA), {line("2", "20")});
        }
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
        holder.join();
        EXPECT_EQ(r.message, c.refusal);
        EXPECT_EQ(r.ok, c.refusal.isEmpty());
        EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), stored + (r.ok ? 1 : 0));
        EXPECT_EQ(stock(kStockA), before + (r.ok ? Decimal(2) : Decimal()));
        if (r.ok) {
            EXPECT_GE(waited, c.holdMs - 50);
            EXPECT_EQ(r.billNo, "CGRK2026010001");
        } else {
            EXPECT_GE(waited, kWaitMs - 50);
            // one wait and the moment a loaded machine adds, far from one wait per attempt
            EXPECT_LT(waited, kWaitMs + 2500);
            EXPECT_EQ(db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 2").toInt(), 1);
        }
    }
}

// A save that starts while another session is closing the period waits for the closing and then goes
// by the new period: a bill dated in the closed period is refused, a later one stored in its own.
TEST_F(BillSaveTest, SaveDuringAClosingWaitsAndGoesByTheNewPeriod) {
    kv::registerStockProcedures();
    kv::Database closer = set->open();
    std::optional<kv::Transaction> closing(std::in_place, closer);
    QString message;
    ASSERT_EQ(kv::PeriodClosing::close(closer, &message), 1) << message.toStdString();
    bills::SaveResult jan, feb;
    std::thread saver([&] {
        kv::Database own = set->open();
        jan = BillSaveService(own, *bills::billKind(2), ctx)
                  .insert(head(kStockA, kSupplierA, "fsupplyid", QDate(2026, 1, 20)), {line("1", "1")});
        feb = BillSaveService(own, *bills::billKind(2), ctx)
                  .insert(head(kStockA, kSupplierA, "fsupplyid", QDate(2026, 2, 3)), {line("1", "1")});
    });
    // the save waits for the closing's rows (SQLite: for the file's lock, seen nowhere else)
    if (kvtest::onPostgres()) {
        EXPECT_TRUE(kvtest::seenWaiting(db));
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    closing->commit();
    saver.join();
    EXPECT_FALSE(jan.ok);
    EXPECT_EQ(jan.message, QStringLiteral("不能保存以前期间的单据!"));
    ASSERT_TRUE(feb.ok) << feb.message.toStdString();
    EXPECT_EQ(db.scalar("SELECT fperiod FROM icstockbill WHERE finterid = ?", {qlonglong(feb.id)}).toInt(),
              2);
}

// A closing and a save take the period rows in one order, whatever order a scan of the table meets them
// in: the closing waits for the save or the save for the closing, and neither meets a deadlock. The rows
// are laid out so that a scan meets row 5 first, and a later version of row 4 lands before it while the
// closing waits; the save then waits longer than the closing before it looks for a deadlock.
TEST_F(BillSaveTest, AClosingAndASaveTakeThePeriodRowsInOneOrder) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "one writer at a time holds a SQLite file";
    kv::registerStockProcedures();
    db.exec("CREATE TABLE kvtest_keep AS SELECT * FROM tblSystemInfo");
    db.exec("DELETE FROM tblSystemInfo");
    db.exec("VACUUM tblSystemInfo");
    db.exec("INSERT INTO tblSystemInfo (fTypeId, fName, fValue) VALUES (9999, 'gap', '')");
    db.exec("INSERT INTO tblSystemInfo SELECT * FROM kvtest_keep WHERE fTypeId = 5");
    db.exec("INSERT INTO tblSystemInfo SELECT * FROM kvtest_keep WHERE fTypeId NOT IN (4, 5)");
    db.exec("INSERT INTO tblSystemInfo SELECT * FROM kvtest_keep WHERE fTypeId = 4");
    db.exec("DROP TABLE kvtest_keep");
    db.exec("DELETE FROM tblSystemInfo WHERE fTypeId = 9999");
    db.exec("VACUUM tblSystemInfo");
    auto waiting = [&](int n) {
        for (int i = 0; i < 400; ++i) {
            if (kvtest::lockWaiters(db) >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    kv::Database holder = set->open();
    holder.begin();
    holder.exec("SELECT fValue FROM tblSystemInfo WHERE fTypeId = 5 FOR UPDATE");
    kv::ProcResult closed;
    std::thread closing([&] {
        kv::Database own = set->open();
        closed = kv::ProcRegistry::call(own, "sp_QT_closeStock");
    });
    ASSERT_TRUE(waiting(1));
    {
        kv::Database mover = set->open();
        mover.exec("SET lock_timeout = 300");
        try {
            mover.exec("UPDATE tblSystemInfo SET fValue = fValue WHERE fTypeId = 4");
        } catch (const kv::DbError&) {
            // the closing holds row 4 already
        }
    }
    bills::SaveResult saved;
    std::thread saver([&] {
        kv::Database own = set->open();
        own.exec("SET deadlock_timeout = 10000");
        saved = BillSaveService(own, *bills::billKind(2), ctx)
                    .insert(head(kStockA, kSupplierA, "fsupplyid", QDate(2026, 2, 3)), {line("1", "1")});
    });
    EXPECT_TRUE(waiting(2));
    holder.rollback();
    closing.join();
    saver.join();
    EXPECT_EQ(closed.ret, 1) << closed.message.toStdString();
    EXPECT_EQ(closed.message, QStringLiteral("结账成功"));
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_EQ(db.scalar("SELECT fperiod FROM icstockbill WHERE finterid = ?", {qlonglong(saved.id)}).toInt(),
              2);
}

// Dates that no period holds, and no date at all, are refused with their own texts on every kind.
TEST_F(BillSaveTest, DatesOutsideThePeriodsOrInvalidAreRefused) {
    struct Case {
        int kind;
        QDate date;
        QString text;  // empty: saved
    } cases[] = {
        {2, QDate(), bills::invalidDateText()},
        {2, QDate(2077, 1, 5), bills::dateOutsidePeriodsText()},
        {2, QDate(9999, 12, 31), bills::dateOutsidePeriodsText()},
        {2, QDate(2025, 12, 31), QStringLiteral("不能保存以前期间的单据!")},
        {bills::kPurchaseOrder, QDate(), bills::invalidDateText()},
        {bills::kPurchaseOrder, QDate(2077, 1, 5), QString()},
    };
    for (const Case& c : cases) {
        auto r = service(c.kind).insert(head(kStockA, kSupplierA, "fsupplyid", c.date), {line("1", "1")});
        EXPECT_EQ(r.ok, c.text.isEmpty()) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(r.message, c.text) << c.date.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 0);
    EXPECT_TRUE(stock(kStockA).isZero());
}

// Quantities and amounts whose sums do not fit what the engine keeps (numeric(18,6) on PostgreSQL, 9
// whole digits on SQLite) refuse the save with the system's text on both engines: nothing stored, no
// wrapped (negative) stock, no engine message.
TEST_F(BillSaveTest, OverflowingValuesRefuseTheSave) {
    const bool pg = kvtest::onPostgres();
    // the engine's figure: 12 whole digits on PostgreSQL, 9 on SQLite
    auto n = [&](const char* server) {
        const QString t = QString::fromLatin1(server);
        return Decimal::parse(pg ? t : t.left(t.size() - 3));
    };
    const QString engineText = pg ? Decimal::overflowText() : kv::embeddedOverflowText();
    ASSERT_TRUE(service()
                    .insert(head(kStockB, kSupplierB),
                            {line(pg ? "900000000000" : "900000000", pg ? "900000000000" : "900000000")})
                    .ok);
    auto big = [](Decimal qty, Decimal amount) {
        BillLineInput l;
        l.columns << bills::ColumnValue{"fitemid", kItem} << bills::ColumnValue{"fqty2", qty}
                  << bills::ColumnValue{"famount", amount};
        return l;
    };
    const Decimal nine = Decimal(int64_t(9000000000000LL));
    const Decimal sixHundred = n("600000000000");
    struct Case {
        const char* what;
        int stock;
        int supplier;
        QList<BillLineInput> lines;
        QString text;
    } cases[] = {
        {"two lines of 9e12",
         kStockA,
         kSupplierA,
         {big(nine, nine), big(nine, nine)},
         Decimal::overflowText()},
        {"two lines whose sum is past the limit",
         kStockA,
         kSupplierA,
         {big(sixHundred, 1), big(sixHundred, 1)},
         engineText},
        {"amounts whose sum is past the limit",
         kStockA,
         kSupplierA,
         {big(1, sixHundred), big(1, sixHundred)},
         engineText},
        {"stock already near the limit", kStockB, kSupplierA, {big(n("200000000000"), 1)}, engineText},
        {"balance already near the limit", kStockA, kSupplierB, {big(1, n("200000000000"))}, engineText},
    };
    for (const Case& c : cases) {
        auto r = service().insert(head(c.stock, c.supplier), c.lines);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.message, c.text) << c.what;
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 1);
    EXPECT_TRUE(stock(kStockA).isZero());
    EXPECT_EQ(stock(kStockB), n("900000000000"));
    EXPECT_TRUE(supplier(kSupplierA).isZero());
    EXPECT_EQ(supplier(kSupplierB), n("900000000000"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblTimeStock WHERE fqty2 < 0 OR famount < 0").toInt(), 0);
}

// A line whose amount cannot be computed (measure x price beyond numeric(18,6)) is never stored with
// whatever amount came with it: every kind with lines refuses it and writes nothing.
TEST_F(BillSaveTest, LinesWhoseComputedFiguresOverflowAreRefusedInEveryKind) {
    const Decimal billion = Decimal::parse("1000000000");
    auto with = [](QList<bills::ColumnValue> cols) {
        BillLineInput l;
        l.columns << bills::ColumnValue{"fitemid", kItem} << cols;
        return l;
    };
    struct Case {
        const char* what;
        BillLineInput line;
    } cases[] = {
        {"quantity x price", with({{"fqty2", billion}, {"fprice", billion}, {"famount", Decimal()}})},
        {"square metres x price with tax",
         with({{"fweight", billion}, {"fTaxPrice", billion}, {"famountTax", Decimal()}})},
        {"discount x amount with tax",
         with({{"fqty2", Decimal(1)}, {"fdiscount", billion}, {"famountTax", billion}})},
        {"a figure that overflowed already", with({{"fqty2", Decimal(1)}, {"famount", Decimal::overflow()}})},
    };
    int kinds = 0;
    for (const bills::BillKindDef& k : bills::allBillKinds()) {
        if (bills::isHeaderOnly(k)) continue;
        ++kinds;
        const int before = db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(k.headerTable)).toInt();
        for (const Case& c : cases) {
            const auto r = service(k.kind).insert(head(kStockA, kSupplierA), {line("1", "1"), c.line});
            EXPECT_FALSE(r.ok) << k.kind << " " << c.what;
            EXPECT_EQ(r.message, Decimal::overflowText()) << k.kind << " " << c.what;
        }
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(k.headerTable)).toInt(), before)
            << k.kind;
    }
    EXPECT_GT(kinds, 10);
    EXPECT_TRUE(stock(kStockA).isZero());
    EXPECT_TRUE(supplier(kSupplierA).isZero());
    // the same figures within range are stored as given
    const auto ok = service().insert(
        head(kStockA, kSupplierA),
        {with({{"fqty2", Decimal(1000)}, {"fprice", Decimal(1000)}, {"famount", Decimal(1000000)}})});
    EXPECT_TRUE(ok.ok) << ok.message.toStdString();
}

}  // namespace

namespace {

TEST(BillSaveConcurrency, ConcurrentSavesNeverShareAnIdentifierOrNumber) {
    kvtest::AccountSet set(kv::AccountTemplate::Demo);
    {
        kv::Database db = set.open();
        db.exec(
            "INSERT INTO tblSupply (fitemid, fnumber, fname, famount, fInitAmount) VALUES (?, 'S', 'S', 0, "
            "0)",
            {kSupplierA});
    }
    constexpr int kThreads = 4;
    constexpr int kEach = 8;
    std::vector<std::vector<std::pair<qint64, QString>>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            kv::Database db = set.open();
            bills::SaveContext ctx;
            ctx.userId = 1;
            for (int i = 0; i < kEach; ++i) {
                BillHeaderInput h;
                h.date = QDate(2026, 1, 10);
                h.fields << bills::ColumnValue{"fstockid1", kStockA}
                         << bills::ColumnValue{"fsupplyid", kSupplierA};
                BillLineInput l;
                l.columns << bills::ColumnValue{"fitemid", kItem} << bills::ColumnValue{"fqty2", Decimal(1)}
                          << bills::ColumnValue{"famount", Decimal::parse("0.01")};
                auto r = BillSaveService(db, *bills::billKind(2), ctx).insert(h, {l});
                if (r.ok) got[t].emplace_back(r.id, r.billNo);
            }
        });
    }
    for (auto& th : threads) th.join();
    std::set<qint64> ids;
    std::set<QString> numbers;
    for (const auto& v : got)
        for (const auto& [id, no] : v) {
            ids.insert(id);
            numbers.insert(no);
        }
    EXPECT_EQ(ids.size(), size_t(kThreads * kEach));
    EXPECT_EQ(numbers.size(), size_t(kThreads * kEach));
    kv::Database db = set.open();
    EXPECT_EQ(db.scalarDecimal("SELECT sum(fqty2) FROM tblTimeStock WHERE fitemid = ?", {kItem}),
              Decimal(kThreads * kEach));
    EXPECT_EQ(db.scalarDecimal("SELECT famount FROM tblSupply WHERE fitemid = ?", {kSupplierA}),
              Decimal::parse("0.32"));
}

}  // namespace
