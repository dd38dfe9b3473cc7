/*
 * Puts a known stock into one warehouse and describes a single example issue in two forms: as
 * keystrokes in a window and as the values to be stored. enterExample() types the issue, while
 * exampleHeader() and exampleLines() give the same bill to the save service directly, so both
 * routes can be checked against the same figures. SetUp's receipt, the example lines and the two
 * stock expectations depend on each other's numbers; a change to one quantity or price has to be
 * carried through all of them.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "bills/framework/billview.h"
#include "bills/framework/headervalue.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/negativestockwindow.h"
#include "bills/framework/window/testsupport/billtest.h"

// The demo account set as the sales issue's examples need it: warehouse W (01, 成品仓) holds the
// finished-goods item T (01.001, 10 pieces a box, 0.36 m² a piece) with 10 boxes, 100 pieces, 36 m²
// and 1800, and the raw material R (02.001) with quantity 3 and amount 75; customers C (01.001) and
// D (01.002) at 0; the issue counter at 41; negative stock allowed after confirmation.
class SalesIssueFixture : public billtest::BillKindTest {
public:
    // Database ids of the demo rows; the codes typed into the window, such as 01.001, are separate
    // values for the same records.
    static constexpr int kWarehouse = 1, kT = 12, kR = 15, kC = 21, kD = 22;

    SalesIssueFixture() : BillKindTest(bills::kSalesIssue) {}
    void SetUp() override {
        BillKindTest::SetUp();
        // These factors must be set for the example to work out, since pieces and m² derive from
        // them: 10 boxes are 100 pieces, and 100 x 0.36 = 36 m².
        db.exec("UPDATE ICItem SET fzsper = 10, fzlper = 0.36 WHERE fitemid = 12");
        bills::BillLineInput t, r;
        // The amount puts T in stock at 50 per m² (1800 / 36), the same as the unit price of the
        // example issue.
        t.columns << bills::ColumnValue{"fitemid", kT} << bills::ColumnValue{"fqty", kv::Decimal(10)}
                  << bills::ColumnValue{"fzs", kv::Decimal(100)}
                  << bills::ColumnValue{"fweight", kv::Decimal(36)}
                  << bills::ColumnValue{"famount", kv::Decimal(1800)};
        // R comes in at 25 a unit, and its 3 units are fewer than the 4 the example issues, so
        // that issue drives the stock negative.
        r.columns << bills::ColumnValue{"fitemid", kR} << bills::ColumnValue{"fqty2", kv::Decimal(3)}
                  << bills::ColumnValue{"famount", kv::Decimal(75)};
        receive(kWarehouse, {t, r});
        // A fatal assertion inside receive() would end only that helper, so SetUp has to check for
        // it before going on.
        if (HasFatalFailure()) return;
        db.exec("UPDATE tblMaxBillNo SET fBillNo = 41 WHERE fTypeId = 3");
        // Permits negative stock after confirmation, which the example needs for R.
        db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 42");
    }

    // The issue of the examples: T 3 boxes and 2 pieces at 50, 60 with tax, discount 0.95; R 4 at 25,
    // 29 with tax; for customer C from W on 2026-01-09.
    void enterExample(bills::BillWindow& w) {
        // The assertions below return from this helper only, so a caller that depends on a
        // complete entry should check HasFatalFailure() afterwards.
        w.dateField()->setDate(QDate(2026, 1, 9));
        ASSERT_TRUE(header(w, 1, "01.001"));
        ASSERT_TRUE(header(w, 4, "01"));
        // Columns are looked up by role, which keeps the test independent of their position in the
        // table.
        ASSERT_TRUE(type(w, 1, col(w, bills::RoleItem), "01.001"));
        // Boxes and loose pieces are typed apart but stored as one piece count: 3 x 10 + 2 = 32.
        type(w, 1, col(w, bills::RoleBoxes), "3");
        type(w, 1, col(w, bills::RoleLoosePieces), "2");
        type(w, 1, col(w, bills::RoleUnitPrice), "50");
        type(w, 1, col(w, bills::RoleTaxPrice), "60");
        type(w, 1, col(w, bills::RoleDiscount), "0.95");
        ASSERT_TRUE(type(w, 2, col(w, bills::RoleItem), "02.001"));
        // No discount is typed for R; exampleLines() expects it to be stored as 1, meaning the
        // full price.
        type(w, 2, col(w, bills::RoleQuantity), "4");
        type(w, 2, col(w, bills::RoleUnitPrice), "25");
        type(w, 2, col(w, bills::RoleTaxPrice), "29");
    }
    // The same issue as the window stores it.
    static QList<bills::BillLineInput> exampleLines() {
        using bills::ColumnValue;
        using kv::Decimal;
        bills::BillLineInput t, r;
        // From 32 pieces come 32 x 0.36 = 11.52 m², then 11.52 x 50 = 576 and 11.52 x 60 = 691.2
        // with tax. The tax is the difference, 115.2, and the discounted total is 691.2 x 0.95 =
        // 656.64.
        t.columns << ColumnValue{"fitemid", kT} << ColumnValue{"fqty", Decimal(3)}
                  << ColumnValue{"fzs", Decimal(32)} << ColumnValue{"fweight", Decimal::parse("11.52")}
                  << ColumnValue{"fprice", Decimal(50)} << ColumnValue{"fTaxPrice", Decimal(60)}
                  << ColumnValue{"famount", Decimal(576)}
                  << ColumnValue{"famountTax", Decimal::parse("691.2")}
                  << ColumnValue{"fTax", Decimal::parse("115.2")}
                  << ColumnValue{"fdiscount", Decimal::parse("0.95")}
                  << ColumnValue{"famountTaxZK", Decimal::parse("656.64")};
        // R is priced by fqty2: 4 x 25 = 100, 4 x 29 = 116 and 16 tax; a discount of 1 leaves 116.
        r.columns << ColumnValue{"fitemid", kR} << ColumnValue{"fqty2", Decimal(4)}
                  << ColumnValue{"fprice", Decimal(25)} << ColumnValue{"fTaxPrice", Decimal(29)}
                  << ColumnValue{"famount", Decimal(100)} << ColumnValue{"famountTax", Decimal(116)}
                  << ColumnValue{"fTax", Decimal(16)} << ColumnValue{"fdiscount", Decimal(1)}
                  << ColumnValue{"famountTaxZK", Decimal(116)};
        return {t, r};
    }
    static bills::BillHeaderInput exampleHeader(int customer = kC) {
        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 9);
        h.fields << bills::ColumnValue{"fcustomerid", customer}
                 << bills::ColumnValue{"fstockid1", kWarehouse};
        return h;
    }
    bills::BillSaveService service(int kind = bills::kSalesIssue) {
        return bills::BillSaveService(db, *bills::billKind(kind), ctx);
    }

    // The measure is a stock column name: T is followed in fqty, fzs and fweight, R in fqty2.
    kv::Decimal stock(int itemId, const char* measure, int stockId = kWarehouse) {
        return billtest::stockOf(db, stockId, itemId, measure);
    }
    kv::Decimal customer(int id) {
        return db.scalarDecimal("SELECT famount FROM tblOrganization WHERE fitemid = ?", {id});
    }
    // The ftrantype filter keeps bills of other kinds in icstockbill out of the result, here and
    // in issues().
    qint64 lastBill() {
        return db.scalar("SELECT max(finterid) FROM icstockbill WHERE ftrantype = 3").toLongLong();
    }
    int issues() { return db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 3").toInt(); }
    // T as the receipt left it (boxes, pieces, m², amount) and R (quantity, amount).
    void expectStockAsReceived() {
        EXPECT_EQ(stock(kT, "fqty"), kv::Decimal(10));
        EXPECT_EQ(stock(kT, "fzs"), kv::Decimal(100));
        EXPECT_EQ(stock(kT, "fweight"), kv::Decimal(36));
        EXPECT_EQ(stock(kT, "famount"), kv::Decimal(1800));
        EXPECT_EQ(stock(kR, "fqty2"), kv::Decimal(3));
        EXPECT_EQ(stock(kR, "famount"), kv::Decimal(75));
    }
    // ... and after the example issue.
    void expectStockAfterExample() {
        // Only the 3 full boxes leave the box count, while the 2 loose pieces show in the pieces:
        // 100 - 32 = 68, not 70.
        EXPECT_EQ(stock(kT, "fqty"), kv::Decimal(7));
        EXPECT_EQ(stock(kT, "fzs"), kv::Decimal(68));
        // 36 - 11.52 = 24.48 m², and the amount falls by the untaxed 576, from 1800 to 1224; tax
        // and discount do not touch the stock value.
        EXPECT_EQ(stock(kT, "fweight"), kv::Decimal::parse("24.48"));
        EXPECT_EQ(stock(kT, "famount"), kv::Decimal(1224));
        // Issuing 4 of 3 leaves -1, and the amount goes below zero with it: 75 - 100 = -25.
        EXPECT_EQ(stock(kR, "fqty2"), kv::Decimal(-1));
        EXPECT_EQ(stock(kR, "famount"), kv::Decimal(-25));
    }
};

using billtest::NegativeStockAnswer;
