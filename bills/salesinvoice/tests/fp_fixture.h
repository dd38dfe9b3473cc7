/*
 * Prepares two audited sales orders and replaces the interactive choice of source lines, so that
 * invoice tests can run without a user. SetUp stores and audits the orders through the same save
 * and state services that the tests obtain from service() and state(), and keeps their ids in
 * order and orderD. A test then saves header and line inputs directly, or opens window() after
 * picks() has fixed what the source commands will receive. The readers at the end query the
 * database, so they show what was really stored.
 */
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include "bills/framework/billquery.h"
#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "bills/framework/billview.h"
#include "bills/framework/codecheck.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/testsupport/billtest.h"
#include "bills/salesinvoice/clsfp.h"
#include "common/msgbox.h"
#include "common/rows.h"

// The demo account set as the invoice's examples need it: the finished good T (01.001), the raw
// materials R (02.001) and P (02.002), customers C (01.001) and D (01.002); an audited sales order of
// C (T 5 boxes / 18 m² at 50, 58.5 with tax; R 6 at 25, 29.25 with tax; rate 0.17) and one of D (R 2);
// the invoice counter at 41.
class SalesInvoiceFixture : public billtest::BillKindTest {
public:
    // Database ids of the demo items and customers, not their codes; they have to match the rows
    // of the demo account set.
    static constexpr int kT = 12, kR = 15, kP = 16, kC = 21, kD = 22;

    SalesInvoiceFixture() : BillKindTest(bills::kSalesInvoice) {}
    void SetUp() override {
        BillKindTest::SetUp();
        // Saved before the first assertion, so that TearDown has the real picker to put back even
        // when SetUp stops early.
        savedPicker = salesinvoice::sourceLinePicker();
        db.exec("UPDATE tblMaxBillNo SET fBillNo = 41 WHERE fTypeId = 16");

        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 3);
        h.fields << bills::ColumnValue{"fcustomerid", kC};
        bills::BillLineInput t, r;
        // T's amounts follow the weight, not the boxes or pieces: 18 x 50 = 900 and 18 x 58.5 =
        // 1053, where 58.5 is 50 x 1.17.
        t.columns << bills::ColumnValue{"fitemid", kT} << bills::ColumnValue{"fqty", kv::Decimal(5)}
                  << bills::ColumnValue{"fzs", kv::Decimal(50)}
                  << bills::ColumnValue{"fweight", kv::Decimal(18)}
                  << bills::ColumnValue{"fprice", kv::Decimal(50)}
                  << bills::ColumnValue{"fTaxPrice", kv::Decimal::parse("58.5")}
                  << bills::ColumnValue{"fTaxRate", kv::Decimal::parse("0.17")}
                  << bills::ColumnValue{"famount", kv::Decimal(900)}
                  << bills::ColumnValue{"famountTax", kv::Decimal(1053)};
        // R is measured in fqty2 alone: 6 x 25 = 150 and 6 x 29.25 = 175.5.
        r.columns << bills::ColumnValue{"fitemid", kR} << bills::ColumnValue{"fqty2", kv::Decimal(6)}
                  << bills::ColumnValue{"fprice", kv::Decimal(25)}
                  << bills::ColumnValue{"fTaxPrice", kv::Decimal::parse("29.25")}
                  << bills::ColumnValue{"fTaxRate", kv::Decimal::parse("0.17")}
                  << bills::ColumnValue{"famount", kv::Decimal(150)}
                  << bills::ColumnValue{"famountTax", kv::Decimal::parse("175.5")};
        const bills::SaveResult o = service(bills::kSalesOrder).insert(h, {t, r});
        // A failed assertion leaves SetUp at once; GoogleTest then skips the test body but still
        // calls TearDown.
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        order = o.id;
        orderNo = o.billNo;
        // Auditing needs the id that insert returned, so it can't come before the save.
        ASSERT_TRUE(state(bills::kSalesOrder).run(bills::BillOp::Audit, {order}).ok);
        bills::BillHeaderInput hd;
        hd.date = QDate(2026, 1, 3);
        hd.fields << bills::ColumnValue{"fcustomerid", kD};
        bills::BillLineInput rd;
        // D's line gives just item, quantity and tax price; a test that needs amounts should use
        // C's order.
        rd.columns << bills::ColumnValue{"fitemid", kR} << bills::ColumnValue{"fqty2", kv::Decimal(2)}
                   << bills::ColumnValue{"fTaxPrice", kv::Decimal(30)};
        const bills::SaveResult od = service(bills::kSalesOrder).insert(hd, {rd});
        ASSERT_TRUE(od.ok) << od.message.toStdString();
        orderD = od.id;
        ASSERT_TRUE(state(bills::kSalesOrder).run(bills::BillOp::Audit, {orderD}).ok);
    }
    void TearDown() override {
        // The picker lives outside the fixture, so a lambda left here would go on answering in
        // later tests of the same process.
        salesinvoice::sourceLinePicker() = savedPicker;
        BillKindTest::TearDown();
    }

    // The kind defaults to the invoice, which is why SetUp names the sales order explicitly. It
    // must be one that billKind() knows, as the result is dereferenced.
    bills::BillSaveService service(int kind = bills::kSalesInvoice) {
        return bills::BillSaveService(db, *bills::billKind(kind), ctx);
    }
    bills::BillStateService state(int kind = bills::kSalesInvoice) {
        return bills::BillStateService(db, *bills::billKind(kind), 1);
    }

    // A window of the invoice library, with its source commands.
    std::unique_ptr<bills::BillWindow> window(qint64 billId = 0) {
        return billtest::openWindow(
            settings, billId, [this](bills::BillWindow& w) { salesinvoice::addSourceCommands(w, settings); });
    }
    // The source commands pick these lines of one bill.
    void picks(qint64 bill, const QString& lines) {
        // The lambda holds copies of bill and lines because it runs after picks() has returned.
        salesinvoice::sourceLinePicker() = [bill, lines](bills::LibrarySettings&, int, QString* ids,
                                                         QString* lineIds) {
            QStringList b;
            // The two lists run in parallel, so the bill id is repeated once per line: bill 7 with
            // lines "1,2" gives ids "7,7" and lineIds "1,2".
            for (qsizetype i = 0; i < lines.split(u',').size(); ++i) b << QString::number(bill);
            *ids = b.join(u',');
            *lineIds = lines;
        };
    }

    // Everything an invoice must leave as it is: current stock, the partners' balances and the
    // running totals of order and notice lines.
    QString ledger() {
        // One text snapshot of five queries: a test takes it before and after an action and
        // compares the strings. Each query sorts by its key columns, as otherwise a mere change of
        // row order could look like a changed balance.
        return kvtest::rowsText(
            db,
            {"SELECT fstockid, fitemid, fbatchno, fqty, fqty2, fzs, fweight, famount FROM tblTimeStock "
             "ORDER BY 1, 2, 3",
             "SELECT fitemid, famount FROM tblOrganization ORDER BY 1",
             "SELECT fitemid, famount FROM tblSupply ORDER BY 1",
             "SELECT finterid, fentryid, fNoticeQty, fOutQty, fInQty, fInZS FROM icorderbillentry ORDER BY "
             "1, 2",
             "SELECT finterid, fentryid, fOutQty FROM ICNoticeBillentry ORDER BY 1, 2"});
    }
    // Counts the whole table, including rows that stored() wrote.
    int invoices() { return db.scalar("SELECT count(*) FROM ICSale").toInt(); }
    int counter() { return db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 16").toInt(); }
    // Takes the highest id, not the latest insert: once stored() has used 900, an invoice saved
    // under a lower id is not found here.
    qint64 lastInvoice() { return db.scalar("SELECT max(finterid) FROM ICSale").toLongLong(); }
    // An invoice of C stored directly in a state, for the state actions.
    qint64 stored(const QDate& date, int status, int cancelled,
                  const QString& sequence = QStringLiteral("0090")) {
        // Each call takes the next id, and the bill number is derived from it: XSFP-900, then
        // XSFP-901. The sequence stays "0090" unless the caller passes another.
        const qint64 id = nextStored++;
        // Written with plain SQL past the save service, so a test can start from any mix of status
        // and cancellation. The checker follows the status: 1 when it is nonzero, otherwise 0.
        db.exec(
            "INSERT INTO ICSale (finterid, fbillno, fBillNumber, fdate, ftrantype, frob, fstatus, fchecker, "
            "fcancellation, fOperator, fcustomerid) VALUES (?, ?, ?, ?, 16, 0, ?, ?, ?, 1, ?)",
            {qlonglong(id), QStringLiteral("XSFP-%1").arg(id), sequence, date, status, status ? 1 : 0,
             cancelled, kC});
        // A single line of R, quantity 3 and 30 with tax, the same figures as rawLine() gives by
        // default.
        db.exec(
            "INSERT INTO ICSaleentry (finterid, fentryid, forderid, fitemid, fqty2, famountTax) VALUES (?, "
            "1, "
            "1, ?, 3, 30)",
            {qlonglong(id), kR});
        return id;
    }
    static bills::BillHeaderInput invoiceHeader(const QDate& date, int customer = kC) {
        bills::BillHeaderInput h;
        h.date = date;
        h.fields << bills::ColumnValue{"fcustomerid", customer};
        return h;
    }
    // The amount with tax is derived from the quantity at a fixed price of 10, so the two always
    // agree: 3 gives 30.
    static bills::BillLineInput rawLine(const kv::Decimal& qty = kv::Decimal(3)) {
        bills::BillLineInput l;
        l.columns << bills::ColumnValue{"fitemid", kR} << bills::ColumnValue{"fqty2", qty}
                  << bills::ColumnValue{"fTaxPrice", kv::Decimal(10)}
                  << bills::ColumnValue{"famountTax", qty * kv::Decimal(10)};
        return l;
    }

    // Ids of the orders of C and D; they stay 0 if SetUp stops before the save succeeds.
    qint64 order = 0, orderD = 0;
    qint64 nextStored = 900;
    QString orderNo;
    std::function<void(bills::LibrarySettings&, int, QString*, QString*)> savedPicker;
};
