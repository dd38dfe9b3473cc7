#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "bills/framework/headervalue.h"
#include "bills/framework/window/billfindwindow.h"
#include "bills/framework/window/billresultwindow.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/negativestockwindow.h"
#include "bills/framework/window/testsupport/billtest.h"

// The demo account set as the requisition and transfer examples need it: 原料仓 (02) holds the raw
// material R (02.001) with quantity 100 worth 500, 次品仓 (03) the finished-goods item F (01.001, 10
// pieces a box, 0.36 m² a piece) with 5 boxes, 50 pieces, 18 m² and 900; 成品仓 (01) holds nothing.
// Negative stock allowed after confirmation; the administrator logged in, period January 2026.
class StockBillFixture : public billtest::BillKindTest {
public:
    static constexpr int kFinishedStore = 1, kMaterialStore = 2, kSecondsStore = 3, kF = 12, kR = 15;

    StockBillFixture() : BillKindTest(bills::kRequisition) {}
    void SetUp() override {
        BillKindTest::SetUp();
        db.exec("UPDATE ICItem SET fzsper = 10, fzlper = 0.36 WHERE fitemid = 12");
        receive(kMaterialStore, {raw("100", "500")});
        receive(kSecondsStore, {finished("5", "50", "18", "900")});
        db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 42");
    }

    // Lines as the save stores them: F by boxes, pieces, m² and amount, R by quantity and amount.
    static bills::BillLineInput finished(const char* boxes, const char* pieces, const char* area,
                                         const char* amount, const QString& batch = {}) {
        return billtest::finishedLine(kF, boxes, pieces, area, amount, batch);
    }
    static bills::BillLineInput raw(const char* qty, const char* amount, const QString& batch = {}) {
        bills::BillLineInput l;
        l.columns << bills::ColumnValue{"fitemid", kR} << bills::ColumnValue{"fbatchno", batch}
                  << bills::ColumnValue{"fqty2", kv::Decimal::parse(qty)}
                  << bills::ColumnValue{"famount", kv::Decimal::parse(amount)};
        return l;
    }
    // A red bill's line: its measures and amount stored negated.
    static bills::BillLineInput red(bills::BillLineInput l) {
        for (bills::ColumnValue& c : l.columns)
            if (c.second.v.metaType() == QMetaType::fromType<kv::Decimal>())
                c.second = kv::Value(-c.second.v.value<kv::Decimal>());
        return l;
    }
    // A requisition's header (its warehouse) or a transfer's (receiving, then giving warehouse).
    static bills::BillHeaderInput header(int stockId1, int stockId2 = -1, bool red = false) {
        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 5);
        h.red = red;
        h.fields << bills::ColumnValue{"fstockid1", stockId1};
        if (stockId2 >= 0) h.fields << bills::ColumnValue{"fstockid2", stockId2};
        return h;
    }
    bills::BillSaveService service(int kind) {
        return bills::BillSaveService(db, *bills::billKind(kind), ctx);
    }
    bills::BillStateService states(int kind) {
        return bills::BillStateService(db, *bills::billKind(kind), 1);
    }

    using BillKindTest::header;

    // A measure of an item's current stock in a warehouse; NULL (no row) reads as 0.
    kv::Decimal stock(int itemId, const char* measure, int stockId) {
        return billtest::stockOf(db, stockId, itemId, measure);
    }
    int stockRows(int itemId, int stockId) {
        return db
            .scalar("SELECT count(*) FROM tblTimeStock WHERE fstockid = ? AND fitemid = ?", {stockId, itemId})
            .toInt();
    }
    int billsOf(int kind) {
        return db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = ?", {kind}).toInt();
    }
    qint64 lastBill(int kind) {
        return db.scalar("SELECT max(finterid) FROM icstockbill WHERE ftrantype = ?", {kind}).toLongLong();
    }
};

using billtest::NegativeStockAnswer;
