#pragma once

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "bills/framework/headervalue.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/negativestockwindow.h"
#include "bills/framework/window/testsupport/billtest.h"

// The demo account set as the other issue's examples need it: 成品仓 (01) holds the finished-goods
// item F (01.001, 10 pieces a box, 0.36 m² a piece) with 32 boxes, 320 pieces, 115.20 m² and 5760,
// and the raw material R (02.001) with quantity 100 and amount 500; negative stock allowed after
// confirmation; the administrator logged in, period January 2026.
class OtherIssueFixture : public billtest::BillKindTest {
public:
    static constexpr int kFinishedStore = 1, kMaterialStore = 2, kF = 12, kR = 15;

    OtherIssueFixture() : BillKindTest(bills::kOtherIssue) {}
    void SetUp() override {
        BillKindTest::SetUp();
        db.exec("UPDATE ICItem SET fzsper = 10, fzlper = 0.36 WHERE fitemid = 12");
        receive(kFinishedStore, {finished("32", "320", "115.2", "5760"), raw("100", "500")});
        db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 42");
    }

    // Lines as the save stores them: F by boxes, pieces, m² and amount, R by quantity and amount.
    static bills::BillLineInput finished(const char* boxes, const char* pieces, const char* area,
                                         const char* amount, const QString& batch = {}) {
        return billtest::finishedLine(kF, boxes, pieces, area, amount, batch);
    }
    static bills::BillLineInput raw(const char* qty, const char* amount) {
        bills::BillLineInput l;
        l.columns << bills::ColumnValue{"fitemid", kR} << bills::ColumnValue{"fqty2", kv::Decimal::parse(qty)}
                  << bills::ColumnValue{"famount", kv::Decimal::parse(amount)};
        return l;
    }
    // The issue of the examples, on 5 January 2026 from 成品仓: F 2 boxes and 5 loose pieces at 50 a
    // square metre, R 40 at 5.
    void enterExample(bills::BillWindow& w) {
        w.dateField()->setDate(QDate(2026, 1, 5));
        ASSERT_TRUE(header(w, 1, "01"));
        ASSERT_TRUE(type(w, 1, col(w, bills::RoleItem), "01.001"));
        type(w, 1, col(w, bills::RoleBoxes), "2");
        type(w, 1, col(w, bills::RoleLoosePieces), "5");
        type(w, 1, col(w, bills::RoleUnitPrice), "50");
        ASSERT_TRUE(type(w, 2, col(w, bills::RoleItem), "02.001"));
        type(w, 2, col(w, bills::RoleQuantity), "40");
        type(w, 2, col(w, bills::RoleUnitPrice), "5");
    }
    // The same issue as the window stores it.
    static QList<bills::BillLineInput> exampleLines() {
        return {finished("2", "25", "9", "450"), raw("40", "200")};
    }
    static bills::BillHeaderInput exampleHeader(int warehouse = kFinishedStore) {
        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 5);
        h.fields << bills::ColumnValue{"fstockid1", warehouse};
        return h;
    }
    bills::BillSaveService service() {
        return bills::BillSaveService(db, *bills::billKind(bills::kOtherIssue), ctx);
    }
    bills::BillStateService states() { return bills::BillStateService(db, settings.kind, 1); }

    kv::Decimal stock(int itemId, const char* measure, int stockId = kFinishedStore) {
        return billtest::stockOf(db, stockId, itemId, measure);
    }
    int issues() { return db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 8").toInt(); }
    // F as received (boxes, pieces, m², amount) and R (quantity, amount).
    void expectStockAsReceived() {
        EXPECT_EQ(stock(kF, "fqty"), kv::Decimal(32));
        EXPECT_EQ(stock(kF, "fzs"), kv::Decimal(320));
        EXPECT_EQ(stock(kF, "fweight"), kv::Decimal::parse("115.2"));
        EXPECT_EQ(stock(kF, "famount"), kv::Decimal(5760));
        EXPECT_EQ(stock(kR, "fqty2"), kv::Decimal(100));
        EXPECT_EQ(stock(kR, "famount"), kv::Decimal(500));
    }
    // F after the example issue.
    void expectFinishedAfterExample() {
        EXPECT_EQ(stock(kF, "fqty"), kv::Decimal(30));
        EXPECT_EQ(stock(kF, "fzs"), kv::Decimal(295));
        EXPECT_EQ(stock(kF, "fweight"), kv::Decimal::parse("106.2"));
        EXPECT_EQ(stock(kF, "famount"), kv::Decimal(5310));
    }
};

using billtest::NegativeStockAnswer;
