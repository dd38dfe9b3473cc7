#pragma once

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

#include "billsave.h"
#include "billstate.h"
#include "billwindow.h"
#include "headedit.h"
#include "kvtest.h"
#include "session.h"

// The demo account set as the adjustment's examples need it: 成品仓 (01) holds the finished-goods
// item F (01.001, purchase price 45) with 10 boxes, 100 pieces, 24 m² and an amount of 2000; the
// administrator logged in, period January 2026.
class AmountAdjustFixture : public ::testing::Test {
public:
    static constexpr int kFinishedStore = 1, kF = 12;

    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        kv::Session& s = kv::session();
        s = kv::Session{};
        s.userId = 1;
        s.userName = QStringLiteral("管理员");
        s.isAdmin = true;
        s.currentYear = 2026;
        s.currentPeriod = 1;
        s.qtyDecimals = 2;
        settings.kind = *bills::billKind(bills::kAmountAdjust);
        settings.billCaption = settings.kind.caption;
        settings.periodStartDate = QStringLiteral("2026-01-01");
        settings.db = &db;
        ctx.userId = 1;
        ctx.currentYear = 2026;
        ctx.currentPeriod = 1;
        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 2);
        h.fields << bills::ColumnValue{"fsupplyid", 30} << bills::ColumnValue{"fstockid1", kFinishedStore};
        bills::BillLineInput l;
        l.columns << bills::ColumnValue{"fitemid", kF} << bills::ColumnValue{"fqty", kv::Decimal(10)}
                  << bills::ColumnValue{"fzs", kv::Decimal(100)}
                  << bills::ColumnValue{"fweight", kv::Decimal(24)}
                  << bills::ColumnValue{"famount", kv::Decimal(2000)};
        const bills::SaveResult in =
            bills::BillSaveService(db, *bills::billKind(bills::kPurchaseReceipt), ctx).insert(h, {l});
        ASSERT_TRUE(in.ok) << in.message.toStdString();
    }
    void TearDown() override {
        db.close();
        set.reset();
    }

    std::unique_ptr<bills::BillWindow> window(qint64 billId = 0) {
        auto w = std::make_unique<bills::BillWindow>(settings);
        bills::BillWindowRequest r;
        if (billId) {
            r.windowMode = 1;
            r.billId = billId;
            r.navigationIds = {QString::number(billId)};
        }
        w->open(r);
        w->afterSaveNew = 1;
        w->show();
        return w;
    }
    // Types a code into a header field and leaves it.
    static bool header(bills::BillWindow& w, int index, const QString& code) {
        bills::HeadEdit* f = w.headerField(index);
        f->edit()->clear();
        QTest::keyClicks(f->edit(), code);
        return w.validateHeadField(f);
    }
    static int col(bills::BillWindow& w, int role) { return w.layout().roleColumn(role); }
    // Types a text into a cell and moves one cell right. False when the text or the move was refused.
    static bool type(bills::BillWindow& w, int row, int c, const QString& text) {
        auto* m = w.gridModel();
        w.grid()->setCurrentIndex(m->index(row - 1, c - 1));
        if (!m->setData(m->index(row - 1, c - 1), text, Qt::EditRole)) return false;
        w.grid()->setCurrentIndex(m->index(row - 1, c));
        return w.grid()->currentIndex() == m->index(row - 1, c);
    }
    static QString shown(bills::BillWindow& w, int row, int role) {
        return w.lines().displayText(row, col(w, role));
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

    kv::Decimal stock(const char* measure) {
        return db.scalarDecimal(
            QStringLiteral("SELECT sum(%1) FROM tblTimeStock WHERE fstockid = ? AND fitemid = ?")
                .arg(measure),
            {kFinishedStore, kF});
    }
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

    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    bills::LibrarySettings settings;
    bills::SaveContext ctx;
};
