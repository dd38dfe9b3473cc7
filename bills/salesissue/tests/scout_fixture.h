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
#include "billview.h"
#include "billwindow.h"
#include "headedit.h"
#include "kvtest.h"
#include "negativestockwindow.h"
#include "session.h"

// The demo account set as the sales issue's examples need it: warehouse W (01, 成品仓) holds the
// finished-goods item T (01.001, 10 pieces a box, 0.36 m² a piece) with 10 boxes, 100 pieces, 36 m²
// and 1800, and the raw material R (02.001) with quantity 3 and amount 75; customers C (01.001) and
// D (01.002) at 0; the issue counter at 41; negative stock allowed after confirmation.
class SalesIssueFixture : public ::testing::Test {
public:
    static constexpr int kWarehouse = 1, kT = 12, kR = 15, kC = 21, kD = 22;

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
        settings.kind = *bills::billKind(bills::kSalesIssue);
        settings.billCaption = settings.kind.caption;
        settings.periodStartDate = QStringLiteral("2026-01-01");
        settings.db = &db;
        ctx.userId = 1;
        ctx.currentYear = 2026;
        ctx.currentPeriod = 1;
        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 2);
        h.fields << bills::ColumnValue{"fsupplyid", 30} << bills::ColumnValue{"fstockid1", kWarehouse};
        bills::BillLineInput t, r;
        t.columns << bills::ColumnValue{"fitemid", kT} << bills::ColumnValue{"fqty", kv::Decimal(10)}
                  << bills::ColumnValue{"fzs", kv::Decimal(100)}
                  << bills::ColumnValue{"fweight", kv::Decimal(36)}
                  << bills::ColumnValue{"famount", kv::Decimal(1800)};
        r.columns << bills::ColumnValue{"fitemid", kR} << bills::ColumnValue{"fqty2", kv::Decimal(3)}
                  << bills::ColumnValue{"famount", kv::Decimal(75)};
        const bills::SaveResult in =
            bills::BillSaveService(db, *bills::billKind(bills::kPurchaseReceipt), ctx).insert(h, {t, r});
        ASSERT_TRUE(in.ok) << in.message.toStdString();
        db.exec("UPDATE tblMaxBillNo SET fBillNo = 41 WHERE fTypeId = 3");
        db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 42");
    }
    void TearDown() override {
        bills::NegativeStockWindow::testHook() = nullptr;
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
    // Types a text into a cell and moves one cell right, as Tab does. False when the move was refused.
    static bool type(bills::BillWindow& w, int row, int c, const QString& text) {
        auto* m = w.gridModel();
        w.grid()->setCurrentIndex(m->index(row - 1, c - 1));
        m->setData(m->index(row - 1, c - 1), text, Qt::EditRole);
        w.grid()->setCurrentIndex(m->index(row - 1, c));
        return w.grid()->currentIndex() == m->index(row - 1, c);
    }
    // The issue of the examples: T 3 boxes and 2 pieces at 50, 60 with tax, discount 0.95; R 4 at 25,
    // 29 with tax; for customer C from W on 2026-01-09.
    void enterExample(bills::BillWindow& w) {
        w.dateField()->setDate(QDate(2026, 1, 9));
        ASSERT_TRUE(header(w, 1, "01.001"));
        ASSERT_TRUE(header(w, 4, "01"));
        ASSERT_TRUE(type(w, 1, col(w, bills::RoleItem), "01.001"));
        type(w, 1, col(w, bills::RoleBoxes), "3");
        type(w, 1, col(w, bills::RoleLoosePieces), "2");
        type(w, 1, col(w, bills::RoleUnitPrice), "50");
        type(w, 1, col(w, bills::RoleTaxPrice), "60");
        type(w, 1, col(w, bills::RoleDiscount), "0.95");
        ASSERT_TRUE(type(w, 2, col(w, bills::RoleItem), "02.001"));
        type(w, 2, col(w, bills::RoleQuantity), "4");
        type(w, 2, col(w, bills::RoleUnitPrice), "25");
        type(w, 2, col(w, bills::RoleTaxPrice), "29");
    }
    // The same issue as the window stores it.
    static QList<bills::BillLineInput> exampleLines() {
        using bills::ColumnValue;
        using kv::Decimal;
        bills::BillLineInput t, r;
        t.columns << ColumnValue{"fitemid", kT} << ColumnValue{"fqty", Decimal(3)}
                  << ColumnValue{"fzs", Decimal(32)} << ColumnValue{"fweight", Decimal::parse("11.52")}
                  << ColumnValue{"fprice", Decimal(50)} << ColumnValue{"fTaxPrice", Decimal(60)}
                  << ColumnValue{"famount", Decimal(576)}
                  << ColumnValue{"famountTax", Decimal::parse("691.2")}
                  << ColumnValue{"fTax", Decimal::parse("115.2")}
                  << ColumnValue{"fdiscount", Decimal::parse("0.95")}
                  << ColumnValue{"famountTaxZK", Decimal::parse("656.64")};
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

    kv::Decimal stock(int itemId, const char* measure, int stockId = kWarehouse) {
        return db.scalarDecimal(
            QStringLiteral("SELECT sum(%1) FROM tblTimeStock WHERE fstockid = ? AND fitemid = ?")
                .arg(measure),
            {stockId, itemId});
    }
    kv::Decimal customer(int id) {
        return db.scalarDecimal("SELECT famount FROM tblOrganization WHERE fitemid = ?", {id});
    }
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
        EXPECT_EQ(stock(kT, "fqty"), kv::Decimal(7));
        EXPECT_EQ(stock(kT, "fzs"), kv::Decimal(68));
        EXPECT_EQ(stock(kT, "fweight"), kv::Decimal::parse("24.48"));
        EXPECT_EQ(stock(kT, "famount"), kv::Decimal(1224));
        EXPECT_EQ(stock(kR, "fqty2"), kv::Decimal(-1));
        EXPECT_EQ(stock(kR, "famount"), kv::Decimal(-25));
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
            caption = w.windowTitle();
            rows.clear();
            for (int r = 1; r <= w.list()->rowCount(); ++r) {
                QStringList cells;
                for (int c = 1; c <= 13; ++c) cells << w.text(r, c);
                rows << cells;
            }
            shownColumns.clear();
            for (int c = 1; c <= 13; ++c)
                if (!w.list()->isColumnHidden(c - 1)) shownColumns << c;
            (goOn ? w.continueButton() : w.closeButton())->click();
        };
    }
    ~NegativeStockAnswer() { bills::NegativeStockWindow::testHook() = nullptr; }
    NegativeStockAnswer(const NegativeStockAnswer&) = delete;
    NegativeStockAnswer& operator=(const NegativeStockAnswer&) = delete;

    int shown = 0;
    bool continueOffered = false;
    bool transactionOpen = true;
    QString caption;
    QList<QStringList> rows;
    QList<int> shownColumns;
};
