#pragma once

#include "common/stock/partneropening.h"
#include "reports/testsupport/reportfixture.h"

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
namespace reporttest {

class TradeFixture : public ReportFixture {
protected:
    int w1 = 0, a1 = 0, c01 = 0, c02 = 0, c03 = 0, s01 = 0;
    qint64 xs1 = 0, cg1 = 0, sk1 = 0, fk1 = 0, xs2 = 0, xs3 = 0, sk2 = 0, sk3 = 0, xs4 = 0, cg2 = 0;

    void SetUp() override {
        // the months of 2024 alone, the session's decimals as they are
        openAccountSet({2024, false});
        makeBaseData();
        makeBills();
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
        const bills::SaveResult r = bills::BillSaveService(db, def, saveContext()).insert(h, {l}, true);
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
        const bills::SaveResult r = bills::BillSaveService(db, def, saveContext()).insert(h, {});
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        audit(kind, r.id);
        return r.id;
    }

    void audit(int kind, qint64 id) { run(kind, bills::BillOp::Audit, id); }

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
        run(kSalesIssue, BillOp::Void, xs4);
        cg2 = stockBill(kPurchaseReceipt, QDate(2024, 2, 25), s01, "100", true);
    }

    kv::Decimal balance(int type, int partner) {
        return db.scalarDecimal(QStringLiteral("SELECT famount FROM %1 WHERE fitemid = ?")
                                    .arg(kv::PartnerOpening::partnerTable(type)),
                                {partner});
    }
};

}  // namespace reporttest
