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

#include "billfindwindow.h"
#include "billheader.h"
#include "billresultwindow.h"
#include "billsave.h"
#include "billstate.h"
#include "billwindow.h"
#include "headedit.h"
#include "kvtest.h"
#include "negativestockwindow.h"
#include "session.h"

// The demo account set as the requisition and transfer examples need it: 原料仓 (02) holds the raw
// material R (02.001) with quantity 100 worth 500, 次品仓 (03) the finished-goods item F (01.001, 10
// pieces a box, 0.36 m² a piece) with 5 boxes, 50 pieces, 18 m² and 900; 成品仓 (01) holds nothing.
// Negative stock allowed after confirmation; the administrator logged in, period January 2026.
class StockBillFixture : public ::testing::Test {
public:
    static constexpr int kFinishedStore = 1, kMaterialStore = 2, kSecondsStore = 3, kF = 12, kR = 15;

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
        useKind(bills::kRequisition);
        settings.periodStartDate = QStringLiteral("2026-01-01");
        settings.db = &db;
        ctx.userId = 1;
        ctx.currentYear = 2026;
        ctx.currentPeriod = 1;
        receive(kMaterialStore, {raw("100", "500")});
        receive(kSecondsStore, {finished("5", "50", "18", "900")});
        db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 42");
    }
    void TearDown() override {
        bills::NegativeStockWindow::testHook() = nullptr;
        db.close();
        set.reset();
    }

    // The kind the windows and services of the test work on.
    void useKind(int kind) {
        settings.kind = *bills::billKind(kind);
        settings.billCaption = settings.kind.caption;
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
    // Goods into a warehouse through a purchase receipt.
    void receive(int warehouse, const QList<bills::BillLineInput>& lines) {
        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 2);
        h.fields << bills::ColumnValue{"fsupplyid", 30} << bills::ColumnValue{"fstockid1", warehouse};
        const bills::SaveResult in =
            bills::BillSaveService(db, *bills::billKind(bills::kPurchaseReceipt), ctx).insert(h, lines);
        ASSERT_TRUE(in.ok) << in.message.toStdString();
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
    // The captions of the line grid's hidden layout columns; the totals grid hides the same.
    static QStringList hiddenColumns(bills::BillWindow& w) {
        QStringList out;
        for (int c = 1; c <= w.layout().layoutColumns(); ++c) {
            const bool hidden = w.grid()->isColumnHidden(c - 1);
            EXPECT_EQ(w.totalsGrid()->isColumnHidden(c - 1), hidden) << c;
            if (hidden) out << w.layout().column(c)->caption;
        }
        return out;
    }

    // A measure of an item's current stock in a warehouse; NULL (no row) reads as 0.
    kv::Decimal stock(int itemId, const char* measure, int stockId) {
        return db.scalarDecimal(
            QStringLiteral("SELECT sum(%1) FROM tblTimeStock WHERE fstockid = ? AND fitemid = ?")
                .arg(measure),
            {stockId, itemId});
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
    int cancelled(qint64 id) {
        return db.scalar("SELECT fcancellation FROM icstockbill WHERE finterid = ?", {qlonglong(id)}).toInt();
    }
    // A user of the account set with an item-type restriction (-1: NULL) and every right of `letter`.
    void addUser(int id, int itemType, const QString& letter) {
        db.exec(
            "INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype, fmemory, fdeleted, fType, "
            "fitemtype) VALUES (?, ?, '', 1, '', 0, 0, ?)",
            {id, QStringLiteral("用户%1").arg(id), itemType < 0 ? QVariant() : QVariant(itemType)});
        db.exec(
            "INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeId) SELECT ?, fitemid FROM "
            "tblSystemPrivillenge WHERE fNumber LIKE ?",
            {id, letter + QStringLiteral("%")});
    }
    static void loginAs(int userId, bool admin) {
        kv::session().userId = userId;
        kv::session().isAdmin = admin;
    }
    // Lists the bill in the result list with every state and period, selected.
    static bills::BillResultWindow* listBill(bills::BillFindWindow& find, qint64 id) {
        find.clearCriteria();
        find.periodBox()->setCurrentIndex(4);  // 全部
        find.voidBox()->setCurrentIndex(2);    // void bills listed too
        EXPECT_TRUE(find.runQuery());
        bills::BillResultWindow* list = find.resultWindow();
        list->show();
        list->grid()->clearSelection();
        for (int r = 0; r < list->model()->rowCount(); ++r)
            if (const bills::ResultLine* l = list->model()->line(r); l && l->billId == id)
                list->grid()->selectionModel()->select(
                    list->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        EXPECT_EQ(list->selectedBillIds(), QList<qint64>{id});
        return list;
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
            hidden.clear();
            for (int r = 1; r <= w.list()->rowCount(); ++r) {
                QStringList cells;
                for (int c = 1; c <= 13; ++c) cells << w.text(r, c);
                rows << cells;
            }
            for (int c = 1; c <= 13; ++c)
                if (w.list()->isColumnHidden(c - 1)) hidden << c;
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
    QList<int> hidden;  // the window's hidden columns, 1-based
};
