#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "basedata/basedatastore.h"
#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "common/connection.h"
#include "common/session.h"
#include "common/stock/partneropening.h"
#include "common/stock/stockprocs.h"
#include "common/testsupport/kvtest.h"

// The account set of the receivables tests: 2024 in calendar periods; customers C01 (opening 1000),
// C02 and C03 (0), supplier S01 (500); these bills, all audited:
//
//   XS1 2024-01-10 sales issue C01       300 (the discounted amounts with tax)
//   CG1 2024-01-15 purchase receipt S01  1200
//   SK1 2024-01-20 money receipt C01     800
//   -- January closed
//   FK1 2024-02-03 payment S01           700
//   XS2 2024-02-05 sales issue C02       450
//   XS3 2024-02-08 sales issue C01       200
//   SK2 2024-02-12 red money receipt C01 50
//   SK3 2024-02-15 money receipt C02     450
//   XS4 2024-02-18 sales issue C01       999, void
//   CG2 2024-02-25 red purchase receipt S01 100
namespace tradetest {

class TradeFixture : public ::testing::Test {
protected:
    int w1 = 0, a1 = 0, c01 = 0, c02 = 0, c03 = 0, s01 = 0;
    qint64 xs1 = 0, cg1 = 0, sk1 = 0, fk1 = 0, xs2 = 0, xs3 = 0, sk2 = 0, sk3 = 0, xs4 = 0, cg2 = 0;

    void SetUp() override {
        kv::registerStockProcedures();
        savedSession = kv::session();
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Empty);
        db = set->open();
        kv::setConnectionString(set->uri());
        kv::setConnectionPassword(set->password());
        startIn2024();
        login();
        makeBaseData();
        makeBills();
    }

    void TearDown() override {
        kv::closeDB();
        kv::setConnectionString(QString());
        kv::clearConnectionPassword();
        kv::session() = savedSession;
        db.close();
        set.reset();
    }

    void startIn2024() {
        db.exec(
            "INSERT INTO tblSystemInfo (fTypeId, fName, fValue, fDescription) VALUES (1, '账套启用年份', "
            "'2024', '账套启用年份')");
        for (const auto& [row, value] : {std::pair{2, "1"}, {4, "2024"}, {5, "1"}})
            db.exec("UPDATE tblSystemInfo SET fValue = ? WHERE fTypeId = ?",
                    {QString::fromLatin1(value), row});
        for (int m = 1; m <= 12; ++m) {
            const QDate first(2024, m, 1);
            db.exec(
                "INSERT INTO tblPeriod (fYear, fPeriod, fStartDate, fEndDate, fTypeId) VALUES (?, ?, ?, ?, "
                "1)",
                {2024, m, first, first.addMonths(1).addDays(-1)});
        }
    }

    void login() {
        kv::Session& s = kv::session();
        s.connectionString = set->uri();
        s.userId = 1;
        s.userName = QStringLiteral("管理员");
        s.isAdmin = true;
        s.currentYear = 2024;
        s.currentPeriod = 1;
        s.appPath = dataDir.path();
        kv::publishSession(s);
    }

    void makeBaseData() {
        kv::basedata::BaseDataStore store(db);
        w1 = store.addDetail(4, QStringLiteral("01"), QStringLiteral("W1"));
        a1 = store.addDetail(3, QStringLiteral("A1"), QStringLiteral("铝棒"),
                             {{QStringLiteral("ftype"), 2}, {QStringLiteral("fUnit"), QStringLiteral("kg")}});
        c01 = store.addDetail(1, QStringLiteral("C01"), QStringLiteral("客户甲"));
        c02 = store.addDetail(1, QStringLiteral("C02"), QStringLiteral("客户乙"));
        c03 = store.addDetail(1, QStringLiteral("C03"), QStringLiteral("客户丙"));
        s01 = store.addDetail(2, QStringLiteral("S01"), QStringLiteral("供应商甲"));
        // the opening balances as the opening-balance window keeps them
        db.exec("UPDATE tblOrganization SET fInitAmount = 1000, famount = 1000 WHERE fitemid = ?", {c01});
        db.exec("UPDATE tblSupply SET fInitAmount = 500, famount = 500 WHERE fitemid = ?", {s01});
        db.exec("INSERT INTO tblcustbal (fyear, fperiod, fcustid, famount) VALUES (2024, 1, ?, 1000)", {c01});
        db.exec("INSERT INTO tblsuppbal (fyear, fperiod, fsupplyid, famount) VALUES (2024, 1, ?, 500)",
                {s01});
    }

    bills::SaveContext context() const {
        bills::SaveContext ctx;
        ctx.userId = 1;
        ctx.currentYear = kv::session().currentYear;
        ctx.currentPeriod = kv::session().currentPeriod;
        return ctx;
    }

    // A stock bill of one line of A1 at W1; `partnerAmount` the issue's discounted amount with tax.
    qint64 stockBill(int kind, const QDate& date, int partner, const char* amount, bool red = false,
                     bool audited = true) {
        const bills::BillKindDef& def = *bills::billKind(kind);
        bills::BillHeaderInput h;
        h.date = date;
        h.red = red;
        h.fields << bills::ColumnValue{QStringLiteral("fstockid1"), w1}
                 << bills::ColumnValue{def.partnerField, partner};
        const kv::Decimal sign = red ? kv::Decimal(-1) : kv::Decimal(1);
        const kv::Decimal value = kv::Decimal::parse(QString::fromLatin1(amount)) * sign;
        bills::BillLineInput l;
        l.columns << bills::ColumnValue{QStringLiteral("fitemid"), a1}
                  << bills::ColumnValue{QStringLiteral("fqty2"), kv::Decimal(10) * sign};
        if (kind == bills::kSalesIssue) {
            // the cost differs from what the customer owes
            l.columns << bills::ColumnValue{QStringLiteral("famount"), kv::Decimal(7) * sign}
                      << bills::ColumnValue{QStringLiteral("famountTaxZK"), value};
        } else {
            l.columns << bills::ColumnValue{QStringLiteral("famount"), value};
        }
        const bills::SaveResult r = bills::BillSaveService(db, def, context()).insert(h, {l}, true);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        if (audited) audit(kind, r.id);
        return r.id;
    }

    qint64 moneyBill(int kind, const QDate& date, int partner, const char* amount, bool red = false,
                     const QString& memo = {}) {
        const bills::BillKindDef& def = *bills::billKind(kind);
        bills::BillHeaderInput h;
        h.date = date;
        h.red = red;
        h.fields << bills::ColumnValue{def.partnerField, partner}
                 << bills::ColumnValue{QStringLiteral("famount"),
                                       kv::Decimal::parse(QString::fromLatin1(amount))}
                 << bills::ColumnValue{QStringLiteral("fMemory"), memo};
        const bills::SaveResult r = bills::BillSaveService(db, def, context()).insert(h, {});
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        audit(kind, r.id);
        return r.id;
    }

    void audit(int kind, qint64 id) {
        const bills::OpResult r =
            bills::BillStateService(db, *bills::billKind(kind), 1).run(bills::BillOp::Audit, {id});
        EXPECT_TRUE(r.ok) << r.message.toStdString();
    }

    void closePeriod() {
        QString message;
        ASSERT_EQ(kv::PeriodClosing::close(db, &message), 1) << message.toStdString();
        const kv::PeriodRef cur = kv::StockPeriods::readCurrent(db);
        kv::session().currentYear = cur.year;
        kv::session().currentPeriod = cur.period;
        kv::publishSystemSetup(kv::session());
    }

    void reopenPeriod() {
        QString message;
        ASSERT_EQ(kv::PeriodClosing::reopen(db, &message), 1) << message.toStdString();
        const kv::PeriodRef cur = kv::StockPeriods::readCurrent(db);
        kv::session().currentYear = cur.year;
        kv::session().currentPeriod = cur.period;
    }

    void makeBills() {
        using namespace bills;
        xs1 = stockBill(kSalesIssue, QDate(2024, 1, 10), c01, "300");
        cg1 = stockBill(kPurchaseReceipt, QDate(2024, 1, 15), s01, "1200");
        sk1 = moneyBill(kMoneyReceipt, QDate(2024, 1, 20), c01, "800", false, QStringLiteral("一月货款"));
        closePeriod();
        fk1 = moneyBill(kPayment, QDate(2024, 2, 3), s01, "700");
        xs2 = stockBill(kSalesIssue, QDate(2024, 2, 5), c02, "450");
        xs3 = stockBill(kSalesIssue, QDate(2024, 2, 8), c01, "200");
        sk2 = moneyBill(kMoneyReceipt, QDate(2024, 2, 12), c01, "50", true, QStringLiteral("退回"));
        sk3 = moneyBill(kMoneyReceipt, QDate(2024, 2, 15), c02, "450");
        xs4 = stockBill(kSalesIssue, QDate(2024, 2, 18), c01, "999", false, false);
        const OpResult v = BillStateService(db, *billKind(kSalesIssue), 1).run(BillOp::Void, {xs4});
        EXPECT_TRUE(v.ok) << v.message.toStdString();
        cg2 = stockBill(kPurchaseReceipt, QDate(2024, 2, 25), s01, "100", true);
    }

    kv::Decimal balance(int type, int partner) {
        return db.scalarDecimal(QStringLiteral("SELECT famount FROM %1 WHERE fitemid = ?")
                                    .arg(kv::PartnerOpening::partnerTable(type)),
                                {partner});
    }

    // The text of a PDF as pdftotext reads it.
    static QString pdfText(const QString& path) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
        return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    }
    QString scratch(const QString& name) const { return dataDir.filePath(name); }

    QTemporaryDir dataDir;
    kv::Session savedSession;
    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
};

}  // namespace tradetest
