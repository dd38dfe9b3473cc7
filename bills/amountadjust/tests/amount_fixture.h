#pragma once

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/testsupport/billtest.h"

// The demo account set as the adjustment's examples need it: 成品仓 (01) holds the finished-goods
// item F (01.001, purchase price 45) with 10 boxes, 100 pieces, 24 m² and an amount of 2000; the
// administrator logged in, period January 2026.
class AmountAdjustFixture : public billtest::BillKindTest {
public:
    static constexpr int kFinishedStore = 1, kF = 12;

    AmountAdjustFixture() : BillKindTest(bills::kAmountAdjust) {}
    void SetUp() override {
        BillKindTest::SetUp();
        bills::BillLineInput l;
        l.columns << bills::ColumnValue{"fitemid", kF} << bills::ColumnValue{"fqty", kv::Decimal(10)}
                  << bills::ColumnValue{"fzs", kv::Decimal(100)}
                  << bills::ColumnValue{"fweight", kv::Decimal(24)}
                  << bills::ColumnValue{"famount", kv::Decimal(2000)};
        receive(kFinishedStore, {l});
    }

    // Types a text into a cell and moves one cell right. False when the text or the move was refused.
    static bool type(bills::BillWindow& w, int row, int c, const QString& text) {
        return billtest::typeCellChecked(w, row, c, text);
    }
    // An adjustment of F at 成品仓 on 5 January 2026: the amount, and boxes when given.
    void enterLine(bills::BillWindow& w, const QString& amount, const QString& boxes = {}) {
        w.dateField()->setDate(QDate(2026, 1, 5));
        ASSERT_TRUE(header(w, 1, "01"));
        ASSERT_TRUE(type(w, 1, col(w, bills::RoleItem), "01.001"));
        if (!boxes.isEmpty()) {
            ASSERT_TRUE(type(w, 1, col(w, bills::RoleBoxes), boxes));
        }
        ASSERT_TRUE(type(w, 1, col(w, bills::RoleAmount), amount));
    }
    static bills::BillHeaderInput exampleHeader(bool red = false) {
        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 5);
        h.red = red;
        h.fields << bills::ColumnValue{"fstockid1", kFinishedStore};
        return h;
    }
    static QList<bills::BillLineInput> amountLine(const char* amount) {
        bills::BillLineInput l;
        l.columns << bills::ColumnValue{"fitemid", kF}
                  << bills::ColumnValue{"famount", kv::Decimal::parse(amount)};
        return {l};
    }
    bills::BillSaveService service() {
        return bills::BillSaveService(db, *bills::billKind(bills::kAmountAdjust), ctx);
    }
    bills::BillStateService states() { return bills::BillStateService(db, settings.kind, 1); }

    kv::Decimal stock(const char* measure) { return billtest::stockOf(db, kFinishedStore, kF, measure); }
    int adjustments() { return db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 6").toInt(); }
    qint64 lastBill() {
        return db.scalar("SELECT max(finterid) FROM icstockbill WHERE ftrantype = 6").toLongLong();
    }
    // F as received.
    void expectStockAsReceived() {
        EXPECT_EQ(stock("fqty"), kv::Decimal(10));
        EXPECT_EQ(stock("fzs"), kv::Decimal(100));
        EXPECT_EQ(stock("fweight"), kv::Decimal(24));
        EXPECT_EQ(stock("famount"), kv::Decimal(2000));
    }
};
