/*
 * Gives a stock test its own demo account set and writes bill headers, bill lines and opening
 * balances straight into its tables with SQL. A test calls bill() first, hands the id it returns
 * to line(), and reads the outcome through rows() or sysValue(). The helpers share one open
 * connection and the counters for bill ids and line numbers, which start afresh because GoogleTest
 * builds a new fixture object for each test.
 */
#pragma once

#include <QDate>
#include <map>

#include "common/rows.h"
#include "common/stock/stockeffect.h"
#include "common/stock/stockprocs.h"
#include "common/testsupport/kvtest.h"

namespace stocktest {

// A started demo account set (2026/1) with helpers to write stock bills directly.
class StockFixture : public ::testing::Test {
protected:
    // A derived fixture that overrides this must call it first, since db is not open before.
    void SetUp() override {
        kv::registerStockProcedures();
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
    }
    void TearDown() override {
        // The connection goes before the account set it was opened from.
        db.close();
        set.reset();
    }

    // Only updates the two settings rows: no period is closed and no balance carried over.
    void setCurrent(int year, int period) {
        db.exec("UPDATE tblSystemInfo SET fValue = ? WHERE fTypeId = 4", {QString::number(year)});
        db.exec("UPDATE tblSystemInfo SET fValue = ? WHERE fTypeId = 5", {QString::number(period)});
    }

    // A stock bill header; audited unless said otherwise.
    int bill(int kind, const QDate& date, int stock1, int stock2 = 0, int status = 1, int cancel = 0,
             int rob = 0) {
        const int id = ++lastId_;
        // Year and period come from the bill's date, not from setCurrent(): 2026-02-20 is stored
        // under period 2. Bill 7 gets the numbers T7 and 0007.
        db.exec(
            "INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fdate, fyear, fperiod, ftrantype, "
            "frob, "
            "fstatus, fcancellation, fstockid1, fstockid2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, QStringLiteral("T%1").arg(id), QStringLiteral("%1").arg(id, 4, 10, QChar('0')), date,
             date.year(), date.month(), kind, rob, status, cancel, stock1, stock2});
        return id;
    }

    // A line: boxes, quantity, pieces, square metres, amount (stored as given; red bills pass negatives).
    void line(int bill, int item, const char* qty, const char* qty2, const char* zs, const char* weight,
              const char* amount, const QString& batch = QStringLiteral(""), int place = 0) {
        // A bill not seen before starts at 0 in the map, so its first line is 1; lines of several
        // bills may be written in turn.
        const int entry = ++entries_[bill];
        db.exec(
            "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fstockplaceid, fbatchno, "
            "fsb, "
            "fsf, fdj, fqty, fqty2, fzs, fweight, famount) VALUES (?, ?, ?, ?, ?, ?, 0, 0, 0, round(?, 6), "
            "round(?, 6), round(?, 6), round(?, 6), round(?, 6))",
            {bill, entry, entry, item, place, batch, kv::Decimal::parse(qty), kv::Decimal::parse(qty2),
             kv::Decimal::parse(zs), kv::Decimal::parse(weight), kv::Decimal::parse(amount)});
    }

    void opening(int year, int period, int stock, int item, const char* qty, const char* qty2, const char* zs,
                 const char* weight, const char* amount) {
        // The row is for place 0 and no batch, and the period need not be the current one.
        db.exec(
            "INSERT INTO tblStockBal (fyear, fperiod, fTypeId, fstockid, fitemid, fstockplaceid, fbatchno, "
            "fsb, "
            "fsf, fdj, fqty, fqty2, fzs, fweight, famount) VALUES (?, ?, 1, ?, ?, 0, '', 0, 0, 0, round(?, "
            "6), "
            "round(?, 6), round(?, 6), round(?, 6), round(?, 6))",
            {year, period, stock, item, kv::Decimal::parse(qty), kv::Decimal::parse(qty2),
             kv::Decimal::parse(zs), kv::Decimal::parse(weight), kv::Decimal::parse(amount)});
    }

    // Rows of a stock table as "stock/item/batch -> qty qty2 zs weight amount" text, for exact comparison.
    std::map<QString, QString> rows(const QString& table, const QString& where = QString()) {
        std::map<QString, QString> out;
        // Table and condition go into the SQL as they are, so the caller does its own quoting.
        kv::Rows q = db.exec("SELECT fstockid, fitemid, fbatchno, fqty, fqty2, fzs, fweight, famount FROM " +
                             table + (where.isEmpty() ? QString() : " WHERE " + where));
        while (q.next()) {
            const QString key = QStringLiteral("%1/%2/%3")
                                    .arg(q.value(0).toInt())
                                    .arg(q.value(1).toInt())
                                    .arg(q.value(2).toString());
            QStringList m;
            for (int c = 3; c < 8; ++c) m << kv::decimalAt(q, c).toString();
            // Rows that differ only in place, colour or period share a key and the last one read
            // stays, in no fixed order; narrow such a table with `where`.
            out[key] = m.join(u' ');
        }
        return out;
    }

    QString sysValue(int typeId) {
        return db.scalar("SELECT fValue FROM tblSystemInfo WHERE fTypeId = ?", {typeId}).toString();
    }

    // Declared before db so that db, destroyed in reverse order, never outlives it.
    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;

private:
    int lastId_ = 0;
    std::map<int, int> entries_;
};

}  // namespace stocktest
