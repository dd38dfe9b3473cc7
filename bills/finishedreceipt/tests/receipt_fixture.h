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

// The demo account set as the receipts' examples need it: the finished good F (01.001) with 8 pieces a
// box and 0.5 m² a piece, the raw material R (02.001); warehouses 成品仓 (01), 次品仓 (03); no stock;
// negative stock allowed after confirmation; the administrator logged in, period January 2026.
class ReceiptFixture : public billtest::BillKindTest {
public:
    static constexpr int kFinishedStore = 1, kSecondsStore = 3, kF = 12, kR = 15;

    explicit ReceiptFixture(int kind) : BillKindTest(kind), kind_(kind) {}

    void SetUp() override {
        BillKindTest::SetUp();
        db.exec("UPDATE ICItem SET fzsper = 8, fzlper = 0.5 WHERE fitemid = 12");
        db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 42");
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

    kv::Decimal stock(int itemId, const char* measure, int stockId = kFinishedStore) {
        return billtest::stockOf(db, stockId, itemId, measure);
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
};
