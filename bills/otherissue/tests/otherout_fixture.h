#pragma once

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "billheader.h"
#include "billsave.h"
#include "billstate.h"
#include "billwindow.h"
#include "headedit.h"
#include "kvtest.h"
#include "negativestockwindow.h"
#include "session.h"

// The demo account set as the other issue's examples need it: 成品仓 (01) holds the finished-goods
// item F (01.001, 10 pieces a box, 0.36 m² a piece) with 32 boxes, 320 pieces, 115.20 m² and 5760,
// and the raw material R (02.001) with quantity 100 and amount 500; negative stock allowed after
// confirmation; the administrator logged in, period January 2026.
class OtherIssueFixture : public ::testing::Test {
public:
    static constexpr int kFinishedStore = 1, kMaterialStore = 2, kF = 12, kR = 15;

    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        db.exec("UPDATE ICItem SET fzsper = 10, fzlper = 0.36 WHERE fitemid = 12");
        kv::Session& s = kv::session();
        s = kv::Session{};
        s.userId = 1;
        s.userName = QStringLiteral("管理员");
        s.isAdmin = true;
        s.currentYear = 2026;
        s.currentPeriod = 1;
        s.qtyDecimals = 2;
        settings.kind = *bills::billKind(bills::kOtherIssue);
        settings.billCaption = settings.kind.caption;
        settings.periodStartDate = QStringLiteral("2026-01-01");
        settings.db = &db;
        ctx.userId = 1;
        ctx.currentYear = 2026;
        ctx.currentPeriod = 1;
        receive(kFinishedStore, {finished("32", "320", "115.2", "5760"), raw("100", "500")});
        db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 42");
    }
    void TearDown() override {
        bills::NegativeStockWindow::testHook() = nullptr;
        db.close();
        set.reset();
    }

    // Lines as the save stores them: F by boxes, pieces, m² and amount, R by quantity and amount.
    static bills::BillLineInput finished(const char* boxes, const char* pieces, const char* area,
                                         const char* amount, const QString& batch = {}) {
        bills::BillLineInput l;
        l.columns << bills::ColumnValue{"fitemid", kF} << bills::ColumnValue{"fbatchno", batch}
                  << bills::ColumnValue{"fqty", kv::Decimal::parse(boxes)}
                  << bills::ColumnValue{"fzs", kv::Decimal::parse(pieces)}
                  << bills::ColumnValue{"fweight", kv::Decimal::parse(area)}
                  << bills::ColumnValue{"famount", kv::Decimal::parse(amount)};
        return l;
    }
    static bills::BillLineInput raw(const char* qty, const char* amount) {
        bills::BillLineInput l;
        l.columns << bills::ColumnValue{"fitemid", kR} << bills::ColumnValue{"fqty2", kv::Decimal::parse(qty)}
                  << bills::ColumnValue{"famount", kv::Decimal::parse(amount)};
        return l;
    }
    // Goods into a warehouse through a purchase receipt.
    void receive(int warehouse, const QList<bills::BillLineInput>& lines) {
        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 2);
        h.fields << bills::ColumnValue{"fsupplyid", 30} << bills::ColumnValue{"fstockid1", warehouse};
        const bills::SaveResult in =
            bills::BillSaveService(db, *bills::billKind(bills::kPurchaseReceipt), ctx).insert(h, lines);
        ASSERT_TRUE(in.ok) << in.message.toStdString();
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
    // Types a text into a cell and moves one cell right, as Tab does. False when the move was refused.
    static bool type(bills::BillWindow& w, int row, int c, const QString& text) {
        auto* m = w.gridModel();
        w.grid()->setCurrentIndex(m->index(row - 1, c - 1));
        m->setData(m->index(row - 1, c - 1), text, Qt::EditRole);
        w.grid()->setCurrentIndex(m->index(row - 1, c));
        return w.grid()->currentIndex() == m->index(row - 1, c);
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
        return db.scalarDecimal(
            QStringLiteral("SELECT sum(%1) FROM tblTimeStock WHERE fstockid = ? AND fitemid = ?")
                .arg(measure),
            {stockId, itemId});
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

    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    bills::LibrarySettings settings;
    bills::SaveContext ctx;
};

// Answers the negative-stock window as a user would and records what it showed.
struct NegativeStockAnswer {
    NegativeStockAnswer(kv::Database& db, bool goOn) {
        bills::NegativeStockWindow::testHook() = [this, &db, goOn](bills::NegativeStockWindow& w) {
            ++shown;
            continueOffered = w.continueButton()->isVisibleTo(&w) && w.continueButton()->isEnabled();
            transactionOpen = db.inTransaction();
            rows.clear();
            for (int r = 1; r <= w.list()->rowCount(); ++r) {
                QStringList cells;
                for (int c = 1; c <= 13; ++c) cells << w.text(r, c);
                rows << cells;
            }
            (goOn ? w.continueButton() : w.closeButton())->click();
        };
    }
    ~NegativeStockAnswer() { bills::NegativeStockWindow::testHook() = nullptr; }
    NegativeStockAnswer(const NegativeStockAnswer&) = delete;
    NegativeStockAnswer& operator=(const NegativeStockAnswer&) = delete;

    int shown = 0;
    bool continueOffered = false;
    bool transactionOpen = true;
    QList<QStringList> rows;
};
