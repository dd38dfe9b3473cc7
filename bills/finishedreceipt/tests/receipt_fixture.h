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

// The demo account set as the receipts' examples need it: the finished good F (01.001) with 8 pieces a
// box and 0.5 m² a piece, the raw material R (02.001); warehouses 成品仓 (01), 次品仓 (03); no stock;
// negative stock allowed after confirmation; the administrator logged in, period January 2026.
class ReceiptFixture : public ::testing::Test {
public:
    static constexpr int kFinishedStore = 1, kSecondsStore = 3, kF = 12, kR = 15;

    explicit ReceiptFixture(int kind) : kind_(kind) {}

    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        db.exec("UPDATE ICItem SET fzsper = 8, fzlper = 0.5 WHERE fitemid = 12");
        loginAs(1, true);
        kv::Session& s = kv::session();
        s.userName = QStringLiteral("管理员");
        s.currentYear = 2026;
        s.currentPeriod = 1;
        s.qtyDecimals = 2;
        s.isUpdateBillNo = 0;
        s.isAddDelNumber = 0;
        settings.kind = *bills::billKind(kind_);
        settings.billCaption = settings.kind.caption;
        settings.periodStartDate = QStringLiteral("2026-01-01");
        settings.db = &db;
        ctx.userId = 1;
        ctx.currentYear = 2026;
        ctx.currentPeriod = 1;
        db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 42");
    }
    void TearDown() override {
        bills::NegativeStockWindow::testHook() = nullptr;
        db.close();
        set.reset();
    }

    static void loginAs(int userId, bool admin) {
        kv::session().userId = userId;
        kv::session().isAdmin = admin;
    }
    // A user with an item-type restriction (-1: NULL) and every right of the letters given.
    void addUser(int id, int itemType, const QString& letters) {
        db.exec(
            "INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype, fmemory, fdeleted, fType, "
            "fitemtype) VALUES (?, ?, '', 1, '', 0, 0, ?)",
            {id, QStringLiteral("用户%1").arg(id), itemType < 0 ? QVariant() : QVariant(itemType)});
        for (const QChar letter : letters)
            db.exec(
                "INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeId) SELECT ?, fitemid FROM "
                "tblSystemPrivillenge WHERE fNumber LIKE ?",
                {id, QString(letter) + QLatin1Char('%')});
    }

    // Lines as the save stores them: F by boxes, pieces, m² and amount, R by quantity and amount.
    static bills::BillLineInput finished(const char* boxes, const char* pieces, const char* area,
                                         const char* price, const char* amount) {
        bills::BillLineInput l;
        l.columns << bills::ColumnValue{"fitemid", kF}
                  << bills::ColumnValue{"fqty", kv::Decimal::parse(boxes)}
                  << bills::ColumnValue{"fzs", kv::Decimal::parse(pieces)}
                  << bills::ColumnValue{"fweight", kv::Decimal::parse(area)}
                  << bills::ColumnValue{"fprice", kv::Decimal::parse(price)}
                  << bills::ColumnValue{"famount", kv::Decimal::parse(amount)};
        return l;
    }
    static bills::BillLineInput raw(const char* qty, const char* price, const char* amount) {
        bills::BillLineInput l;
        l.columns << bills::ColumnValue{"fitemid", kR} << bills::ColumnValue{"fqty2", kv::Decimal::parse(qty)}
                  << bills::ColumnValue{"fprice", kv::Decimal::parse(price)}
                  << bills::ColumnValue{"famount", kv::Decimal::parse(amount)};
        return l;
    }
    static bills::BillHeaderInput headerAt(int warehouse, QDate date = QDate(2026, 1, 5), bool red = false) {
        bills::BillHeaderInput h;
        h.date = date;
        h.red = red;
        h.fields << bills::ColumnValue{"fstockid1", warehouse};
        return h;
    }
    bills::BillSaveService service(int kind = -1) {
        return bills::BillSaveService(db, *bills::billKind(kind < 0 ? kind_ : kind), ctx);
    }
    bills::BillStateService states() { return bills::BillStateService(db, settings.kind, 1); }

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
    static QString shown(bills::BillWindow& w, int row, int role) {
        return w.lines().displayText(row, col(w, role));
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

    kv::Decimal stock(int itemId, const char* measure, int stockId = kFinishedStore) {
        return db.scalarDecimal(
            QStringLiteral("SELECT sum(%1) FROM tblTimeStock WHERE fstockid = ? AND fitemid = ?")
                .arg(measure),
            {stockId, itemId});
    }
    // Boxes, pieces, m², quantity and amount of an item at a warehouse, as text ("0" when no row).
    QStringList measures(int itemId, int stockId = kFinishedStore) {
        QStringList out;
        for (const char* m : {"fqty", "fzs", "fweight", "fqty2", "famount"})
            out << stock(itemId, m, stockId).toString();
        return out;
    }
    int stockRows() { return db.scalar("SELECT count(*) FROM tblTimeStock").toInt(); }
    int bills() { return db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = ?", {kind_}).toInt(); }
    qint64 lastBill() {
        return db.scalar("SELECT max(finterid) FROM icstockbill WHERE ftrantype = ?", {kind_}).toLongLong();
    }
    QString billNo(qint64 id) {
        return db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {qlonglong(id)}).toString();
    }
    // A stored line value of the bill's first line.
    kv::Decimal stored(qint64 id, const char* column) {
        return db.scalarDecimal(QStringLiteral("SELECT %1 FROM icstockbillentry WHERE finterid = ? AND "
                                               "fentryid = (SELECT min(fentryid) FROM icstockbillentry "
                                               "WHERE finterid = ?)")
                                    .arg(column),
                                {qlonglong(id), qlonglong(id)});
    }

    int kind_;
    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    bills::LibrarySettings settings;
    bills::SaveContext ctx;
};

// Answers the negative-stock window as a user would.
struct NegativeStockAnswer {
    explicit NegativeStockAnswer(bool goOn) {
        bills::NegativeStockWindow::testHook() = [this, goOn](bills::NegativeStockWindow& w) {
            ++shown;
            continueOffered = w.continueButton()->isVisibleTo(&w) && w.continueButton()->isEnabled();
            (goOn ? w.continueButton() : w.closeButton())->click();
        };
    }
    ~NegativeStockAnswer() { bills::NegativeStockWindow::testHook() = nullptr; }
    NegativeStockAnswer(const NegativeStockAnswer&) = delete;
    NegativeStockAnswer& operator=(const NegativeStockAnswer&) = delete;

    int shown = 0;
    bool continueOffered = false;
};
