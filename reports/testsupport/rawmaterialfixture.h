#pragma once

#include "reports/testsupport/reportfixture.h"

// The account set of the raw-material report tests: 2024 in calendar periods, January closed by the
// period closing, two raw materials R1 (千克) and R2 (张), warehouses W1 01 and W2 02, suppliers
// S01 and S02, departments D01 and D02, and these bills saved through the bill services, audited
// unless said (quantity / amount):
//
//   CG1 2024-01-08 采购入库 W1 S01        R1 100 at 5 = 500, R2 50 at 2 = 100
//   LL1 2024-01-20 领料 W1 D01            R1 30 / 150
//   PO1 2024-01-25 采购订单 S01           R1 200 at 6 = 1200
//   -- January closed
//   CG2 2024-02-06 采购入库 W1 S01        R1 40 at 6 = 240, from PO1
//   DB1 2024-02-10 调拨 into W2 from W1   R1 20 / 100
//   LL2 2024-02-14 领料 W1 D02            R1 50 / 250
//   AJ1 2024-02-20 金额调整 W1            R2 amount +20
//   LL3 2024-02-22 领料 W1 D02            R1 10 / 50, void
//   CG3 2024-02-25 采购入库 W1 S02        R2 10 at 2 = 20, not audited
//
// Current stock then: R1 W1 40 / 240, R1 W2 20 / 100, R2 W1 60 / 140.
namespace reporttest {

class RawMaterialFixture : public ReportFixture {
protected:
    int w1 = 0, w2 = 0, d01 = 0;
    int kg = 0, sheet = 0;  // units
    int r1 = 0, r2 = 0, s01 = 0, s02 = 0, d02 = 0;
    qint64 cg1 = 0, ll1 = 0, po1 = 0, cg2 = 0, db1 = 0, ll2 = 0, aj1 = 0, ll3 = 0, cg3 = 0;

    void SetUp() override {
        openAccountSet();
        makeRawBaseData();
        makeRawBills();
    }

    // The report windows' environment, with the raw-material library's section for frozen columns.
    reportframe::ReportEnv rawEnv(bool picking = false) {
        reportframe::ReportEnv e = reportEnv(picking);
        e.values.lockSection = QStringLiteral("LockColsYCL");
        return e;
    }

    void makeRawBaseData() {
        kg = 901;
        sheet = 902;
        db.exec(
            "INSERT INTO tblMeasureUnit (fitemid, fNumber, fName, fXS, fisDefault) VALUES (901, '01', "
            "'千克', 1, "
            "1), (902, '02', '张', 1, 0)");
        kv::basedata::BaseDataStore store(db);
        w1 = store.addDetail(4, QStringLiteral("01"), QStringLiteral("W1"));
        w2 = store.addDetail(4, QStringLiteral("02"), QStringLiteral("W2"));
        r1 = store.addDetail(3, QStringLiteral("R1"), QStringLiteral("胶水"),
                             {{QStringLiteral("ftype"), 2},
                              {QStringLiteral("fModel"), QStringLiteral("25kg")},
                              {QStringLiteral("fUnit"), QStringLiteral("千克")}});
        r2 = store.addDetail(3, QStringLiteral("R2"), QStringLiteral("牛皮纸"),
                             {{QStringLiteral("ftype"), 2},
                              {QStringLiteral("fModel"), QStringLiteral("A4")},
                              {QStringLiteral("fUnit"), QStringLiteral("张")}});
        db.exec("UPDATE ICItem SET fUnitId = ? WHERE fitemid = ?", {kg, r1});
        db.exec("UPDATE ICItem SET fUnitId = ? WHERE fitemid = ?", {sheet, r2});
        s01 = store.addDetail(2, QStringLiteral("S01"), QStringLiteral("供应商甲"));
        s02 = store.addDetail(2, QStringLiteral("S02"), QStringLiteral("供应商乙"));
        d01 = store.addDetail(5, QStringLiteral("D01"), QStringLiteral("一车间"));
        d02 = store.addDetail(5, QStringLiteral("D02"), QStringLiteral("二车间"));
    }

    struct RawLine {
        int item;
        const char* qty;  // nullptr: none (an amount adjustment)
        const char* price;
        const char* amount;
        QList<bills::ColumnValue> more{};
    };

    qint64 saveRaw(int kind, const QDate& date, const QList<bills::ColumnValue>& header,
                   const QList<RawLine>& lines) {
        QList<QList<bills::ColumnValue>> in;
        for (const RawLine& l : lines) {
            QList<bills::ColumnValue> line{
                {QStringLiteral("fitemid"), l.item},
                {QStringLiteral("famount"), kv::Decimal::parse(QString::fromLatin1(l.amount))}};
            if (l.qty) {
                const int unit = l.item == r1 ? kg : sheet;
                line << bills::ColumnValue{QStringLiteral("fqty2"),
                                           kv::Decimal::parse(QString::fromLatin1(l.qty))}
                     << bills::ColumnValue{QStringLiteral("funitid"), unit}
                     << bills::ColumnValue{QStringLiteral("fprice"),
                                           kv::Decimal::parse(QString::fromLatin1(l.price))};
            }
            in << (line << l.more);
        }
        return saveLines(kind, date, header, in);
    }

    void makeRawBills() {
        using bills::BillOp;
        using V = kv::Value;
        const QString stock1 = QStringLiteral("fstockid1"), stock2 = QStringLiteral("fstockid2");
        const QString supplier = QStringLiteral("fsupplyid"), dept = QStringLiteral("fdeptid");

        cg1 = saveRaw(2, QDate(2024, 1, 8), {{stock1, V(w1)}, {supplier, V(s01)}},
                      {{r1, "100", "5", "500"}, {r2, "50", "2", "100"}});
        run(2, BillOp::Audit, cg1);
        ll1 = saveRaw(4, QDate(2024, 1, 20), {{stock1, V(w1)}, {dept, V(d01)}}, {{r1, "30", "5", "150"}});
        run(4, BillOp::Audit, ll1);
        po1 = saveRaw(11, QDate(2024, 1, 25), {{supplier, V(s01)}}, {{r1, "200", "6", "1200"}});
        run(11, BillOp::Audit, po1);
        closePeriod();

        const qint64 poLine =
            db.scalar("SELECT fentryid FROM ICOrderBillEntry WHERE finterid = ?", {po1}).toLongLong();
        cg2 = saveRaw(2, QDate(2024, 2, 6), {{stock1, V(w1)}, {supplier, V(s01)}},
                      {{r1,
                        "40",
                        "6",
                        "240",
                        {{QStringLiteral("fAInterId"), V(po1)}, {QStringLiteral("fAEntryId"), V(poLine)}}}});
        run(2, BillOp::Audit, cg2);
        db1 = saveRaw(9, QDate(2024, 2, 10), {{stock1, V(w2)}, {stock2, V(w1)}}, {{r1, "20", "5", "100"}});
        run(9, BillOp::Audit, db1);
        ll2 = saveRaw(4, QDate(2024, 2, 14), {{stock1, V(w1)}, {dept, V(d02)}}, {{r1, "50", "5", "250"}});
        run(4, BillOp::Audit, ll2);
        aj1 = saveRaw(6, QDate(2024, 2, 20), {{stock1, V(w1)}}, {{r2, nullptr, nullptr, "20"}});
        run(6, BillOp::Audit, aj1);
        ll3 = saveRaw(4, QDate(2024, 2, 22), {{stock1, V(w1)}, {dept, V(d02)}}, {{r1, "10", "5", "50"}});
        run(4, BillOp::Void, ll3);
        cg3 = saveRaw(2, QDate(2024, 2, 25), {{stock1, V(w1)}, {supplier, V(s02)}}, {{r2, "10", "2", "20"}});
    }
};

}  // namespace reporttest
