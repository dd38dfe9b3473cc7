/*
 * Gives query tests a small set of known rows: a view over purchase receipts, the list columns and
 * query fields that describe it, and users in overlapping groups. SetUp builds these anew for each
 * test; the test then logs in with loginAs, gives rights with grant and writes bills with receipt.
 * Receipts go straight into the tables and are posted through billtest::postStoredBills, so they
 * take effect without the save service.
 */
#pragma once

#include <gtest/gtest.h>

#include "bills/framework/billkind.h"
#include "bills/framework/posting.h"
#include "bills/framework/testsupport/storedposting.h"
#include "common/session.h"
#include "common/testsupport/kvtest.h"

// A demo account set with purchase receipts of several operators, a test view over the stock
// bills, its result-list columns and its query fields.
class QueryFixture : public ::testing::Test {
protected:
    // SetUp writes a row for the supplier only; the warehouse and the item serve as bare ids in
    // the bills.
    static constexpr int kSupplier = 9001;
    static constexpr int kStock = 9101;
    static constexpr int kItem = 9201;

    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        savedSession = kv::session();
        db.exec(
            "INSERT INTO tblSupply (fitemid, fnumber, fname, famount, fInitAmount) VALUES (?, 'S-T', "
            "'测试供应商', 0, 0)",
            {kSupplier});
        // One row per bill line: a receipt with three quantities appears three times, its header
        // fields repeated.
        db.exec(
            "CREATE VIEW vQueryTest AS SELECT b.finterid, b.fbillno, b.fdate, b.fstatus, b.fcancellation, "
            "b.frob, "
            "b.foperator, b.fsupplyid, e.fentryid, e.forderid, e.fitemid, e.fqty2, e.famount, e.fmemory "
            "FROM icstockbill b JOIN icstockbillentry e ON e.finterid = b.finterid WHERE b.ftrantype = 2");
        // the test's own list columns and query fields replace whatever the account set brings
        db.exec("DELETE FROM tblFindInfoEntry WHERE ftypeid = 2");
        db.exec("DELETE FROM tblFindInfoEntry2 WHERE fTypeId = 2");
        // A copy, so pointing it at the test view leaves the shared definition as it is.
        kind = *bills::billKind(bills::kPurchaseReceipt);
        kind.view = QStringLiteral("vQueryTest");
        // Field, title, alignment, format and merge flag. The third entry, fqty2, becomes row 3
        // with format #,###.##, fIsSum 1 and fIsMerge 0; the two header fields merge, the line
        // fields do not.
        const char* cols[][5] = {{"fbillno", "单据编号", "1", "", "1"},
                                 {"fdate", "日期", "4", "", "1"},
                                 {"fqty2", "数量", "7", "#,###.##", "0"},
                                 {"famount", "金额", "7", "#,###.##", "0"},
                                 {"fmemory", "备注", "1", "", "0"}};
        int n = 0;
        for (const auto& c : cols) {
            ++n;
            const bool sum = QString::fromUtf8(c[0]) == QLatin1String("famount") ||
                             QString::fromUtf8(c[0]) == QLatin1String("fqty2");
            db.exec(
                "INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, "
                "fDataFormat, "
                "fIsShow, fIsSum, fIsMerge, fIsDefault) VALUES (2, ?, ?, ?, ?, ?, 1, ?, ?, 1)",
                {n, c[0], c[1], c[2], c[3], sum ? 1 : 0, QString::fromUtf8(c[4]).toInt()});
        }
        // Field, title and fNumType: here 1 goes with the quantity, 2 with the texts and 3 with
        // the date.
        const char* fields[][3] = {{"fbillno", "单据编号", "2"},
                                   {"fqty2", "数量", "1"},
                                   {"fdate", "日期", "3"},
                                   {"fmemory", "备注", "2"}};
        // Restarted because entry numbers count from 1 in this table too.
        n = 0;
        for (const auto& f : fields) {
            ++n;
            db.exec(
                "INSERT INTO tblFindInfoEntry2 (fTypeId, fEntryId, fFieldName, fTitleName, fNumType, "
                "fItemClassId, "
                "fNumberName, fIsDefault) VALUES (2, ?, ?, ?, ?, 0, 0, 1)",
                {n, f[0], f[1], QString::fromUtf8(f[2]).toInt()});
        }
        // users 2 and 3 share group 10; user 4 shares only group 1 with them; user 5 is in group 11
        for (int u = 2; u <= 5; ++u) {
            db.exec("INSERT INTO tblUser (fuserid, fusername, fusertype, fType) VALUES (?, ?, 0, 1)",
                    {u, QStringLiteral("用户%1").arg(u)});
            db.exec("INSERT INTO tblUserGroupRelation (fUserId, fGroupId) VALUES (?, 1)", {u});
        }
        db.exec("INSERT INTO tblUserGroup (fGroupId, fGroupName) VALUES (10, '仓库组'), (11, '销售组')");
        db.exec("INSERT INTO tblUserGroupRelation (fUserId, fGroupId) VALUES (2, 10), (3, 10), (5, 11)");
    }

    void TearDown() override {
        kv::session() = savedSession;
        db.close();
        set.reset();
    }

    // Sets three fields and keeps the rest of the session; admin is false when left out, so a
    // login does not inherit it from the one before.
    void loginAs(int userId, int userType, bool admin = false) {
        kv::session().userId = userId;
        kv::session().userType = userType;
        kv::session().isAdmin = admin;
    }
    // The code must equal fNumber in full; a code that matches no privilege inserts nothing and
    // raises no error.
    void grant(int userId, const char* code) {
        db.exec(
            "INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeId) SELECT ?, fitemid FROM "
            "tblSystemPrivillenge "
            "WHERE fNumber = ?",
            {userId, code});
    }

    // A purchase receipt saved with its effects, one line per quantity given.
    qint64 receipt(int op, const QList<const char*>& qtys, const QString& memo = {},
                   const QDate& date = QDate(2026, 1, 5)) {
        // The first receipt of a test gets id 101, number CG101 and fBillNumber 0101, padded to
        // four digits.
        const qint64 id = ++lastId;
        kv::Transaction tx(db);
        // Year and period are fixed at 2026 and 1, whatever date is passed.
        db.exec(
            "INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fdate, fyear, fperiod, ftrantype, "
            "frob, fstatus, "
            "fcancellation, fstockid1, fsupplyid, fOperator) VALUES (?, ?, ?, ?, 2026, 1, 2, 0, 0, 0, ?, ?, "
            "?)",
            {qlonglong(id), QStringLiteral("CG%1").arg(id), QStringLiteral("%1").arg(id, 4, 10, QChar(u'0')),
             date, kStock, kSupplier, op});
        int entry = 0;
        for (const char* q : qtys) {
            ++entry;
            // A quantity of 25 is stored as fqty2 25, fzs 25 and famount 2.5, while fqty and
            // fweight are 0.
            db.exec(
                "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fqty2, fzs, "
                "fweight, "
                "famount, fmemory) VALUES (?, ?, ?, ?, 0, round(?, 6), round(?, 6), 0, round(?, 6), ?)",
                {qlonglong(id), entry, entry, kItem, kv::Decimal::parse(q), kv::Decimal::parse(q),
                 kv::Decimal::parse(q) * kv::Decimal::parse("0.1"), memo});
        }
        // Posting reads the rows back from the database, so it has to follow the inserts, inside
        // the same transaction. A refusal is reported as a test failure but does not stop the
        // commit.
        auto r = billtest::postStoredBills(db, kind, {id}, +1, true);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        tx.commit();
        return id;
    }

    int count(const char* sql, const kv::Params& p = {}) { return db.scalar(sql, p).toInt(); }

    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    bills::BillKindDef kind;
    kv::Session savedSession;
    qint64 lastId = 100;
};
