#pragma once

#include "common/msgbox.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/resultwindow.h"
#include "reports/testsupport/reportfixture.h"

// The profile edition's account set: 2024 in calendar periods; P1, P2 profiles (finished goods, 型号
// XC-01/XC-02, 壁厚 1.2/1.4, colour K1 on each of their lines), B1 a billet (raw material in 千克,
// no colour); warehouses W1 01, W2 02. Bills (pieces/weight/amount; billets quantity/amount; the
// salesman after the customer):
//
//   G1 01-05 完工入库 W1 D01   P1 100/250/5000                audited
//   CG1 01-08 采购入库 W1 S01  B1 1000/18000, P2 20/60/1200    audited
//   LL1 01-12 领料 W1 D01      B1 400/7200                     audited
//   SO1 01-15 销售订单 C01     P1 50/125/2500 due 02-28       audited
//   X1 01-20 销售出库 W1 C01 E01 P1 30/75/1500 (of SO1)        audited
//   SO2 02-01 销售订单 C02     P1 10/25/500 due 02-10          audited
//   T1 02-03 调拨 into W2      P1 20/50/1000                   audited
//   PO1 02-05 采购订单 S01 E01 B1 800/14400, P2 30/90/1800      audited
//   G2 02-06 完工入库 W1 D02   P2 40/120/2400                  audited
//   X2 02-10 销售出库 W2 C02 E02 P1 10/25/500 (of SO2)          audited
//   X3 02-12 销售出库 W1 C01 E01 P2 15/45/900                   not audited
//   LL2 02-15 领料 W1 D02      B1 200/3600                     audited
//   LL3 02-16 领料 W1 D02      P2 5/15/300                     audited
//   O1 02-18 其它出库 W1       P2 5/15/300                     void
//   CG2 02-20 采购入库 W1 S01  B1 500/9000 (of PO1's B1 line)   audited
//
// Current stock then: P1 W1 50/125/2500, P1 W2 10/25/500, P2 W1 40/120/2400, B1 W1 900/16200.
namespace reporttest {

class ProfileFixture : public ReportFixture {
protected:
    int w1 = 0, w2 = 0, c01 = 0, e01 = 0, d01 = 0;
    int p1 = 0, p2 = 0, b1 = 0, k1 = 0, kg = 0, s01 = 0, c02 = 0, e02 = 0, d02 = 0;
    // The orders and their first lines (fentryid 1; PO1's P2 line is 2).
    qint64 so1 = 0, so2 = 0, po1 = 0;

    void SetUp() override {
        openAccountSet();
        makeProfileBaseData();
        makeProfileBills();
    }

    void makeProfileBaseData() {
        kg = 901;
        db.exec(
            "INSERT INTO tblMeasureUnit (fitemid, fNumber, fName, fXS, fisDefault) VALUES (901, '01', "
            "'千克', 1, 1)");
        kv::basedata::BaseDataStore store(db);
        w1 = store.addDetail(4, QStringLiteral("01"), QStringLiteral("W1"));
        w2 = store.addDetail(4, QStringLiteral("02"), QStringLiteral("W2"));
        auto profile = [&](const char* code, const char* name, const char* model, const char* wall) {
            return store.addDetail(3, QString::fromLatin1(code), QString::fromUtf8(name),
                                   {{QStringLiteral("ftype"), 1},
                                    {QStringLiteral("fModel"), QString::fromLatin1(model)},
                                    {QStringLiteral("fB"), QString::fromLatin1(wall)},
                                    {QStringLiteral("fUnit"), QStringLiteral("支")}});
        };
        p1 = profile("P1", "型材甲", "XC-01", "1.2");
        p2 = profile("P2", "型材乙", "XC-02", "1.4");
        b1 = store.addDetail(3, QStringLiteral("B1"), QStringLiteral("铝棒"),
                             {{QStringLiteral("ftype"), 2},
                              {QStringLiteral("fModel"), QStringLiteral("φ178")},
                              {QStringLiteral("fUnit"), QStringLiteral("千克")}});
        db.exec("UPDATE ICItem SET fUnitId = ? WHERE fitemid = ?", {kg, b1});
        k1 = store.addDetail(11, QStringLiteral("K1"), QStringLiteral("银白"));
        s01 = store.addDetail(2, QStringLiteral("S01"), QStringLiteral("供应商甲"));
        c01 = store.addDetail(1, QStringLiteral("C01"), QStringLiteral("客户甲"));
        c02 = store.addDetail(1, QStringLiteral("C02"), QStringLiteral("客户乙"));
        e01 = store.addDetail(9, QStringLiteral("E01"), QStringLiteral("张三"));
        e02 = store.addDetail(9, QStringLiteral("E02"), QStringLiteral("李四"));
        d01 = store.addDetail(5, QStringLiteral("D01"), QStringLiteral("一车间"));
        d02 = store.addDetail(5, QStringLiteral("D02"), QStringLiteral("二车间"));
    }

    // A profile line: pieces, weight and amount, colour K1.
    QList<bills::ColumnValue> profileLine(int item, const char* pieces, const char* weight,
                                          const char* amount) {
        const kv::Decimal w = kv::Decimal::parse(QString::fromLatin1(weight));
        const kv::Decimal a = kv::Decimal::parse(QString::fromLatin1(amount));
        return {{QStringLiteral("fitemid"), item},
                {QStringLiteral("fzs"), kv::Decimal::parse(QString::fromLatin1(pieces))},
                {QStringLiteral("fweight"), w},
                {QStringLiteral("fprice"), a / w},
                {QStringLiteral("famount"), a},
                {QStringLiteral("fsb"), k1}};
    }
    QList<bills::ColumnValue> billetLine(const char* qty, const char* amount) {
        const kv::Decimal q = kv::Decimal::parse(QString::fromLatin1(qty));
        const kv::Decimal a = kv::Decimal::parse(QString::fromLatin1(amount));
        return {{QStringLiteral("fitemid"), b1},
                {QStringLiteral("fqty2"), q},
                {QStringLiteral("funitid"), kg},
                {QStringLiteral("fprice"), a / q},
                {QStringLiteral("famount"), a}};
    }

    // Criteria of the days from `from` to `to`, audited bills only with status 1.
    static reportframe::Criteria days(const QDate& from, const QDate& to, int status = 10) {
        reportframe::Criteria c;
        c.dateFrom = from;
        c.dateTo = to;
        c.status = status;
        return c;
    }

    // The result window prints the texts with the user on its template and exports its grid.
    void expectPrintsAndExports(reportframe::ReportResultWindow* w, const QStringList& texts,
                                const kv::MsgBoxScript& box) {
        const QString pdf = scratch(QStringLiteral("report.pdf"));
        ASSERT_TRUE(w->printToPdf(pdf)) << box.last().toStdString();
        const QString text = pdfText(pdf);
        for (const QString& t : texts)
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("管理员")));
        EXPECT_TRUE(exportTo(w, QStringLiteral("report.xlsx")));
        EXPECT_EQ(box.last(), QStringLiteral("导出成功!"));
    }

    // A billet line of an order (orders keep no unit: the quantity is in the item's unit).
    QList<bills::ColumnValue> orderBilletLine(const char* qty, const char* amount) {
        const kv::Decimal q = kv::Decimal::parse(QString::fromLatin1(qty));
        const kv::Decimal a = kv::Decimal::parse(QString::fromLatin1(amount));
        return {{QStringLiteral("fitemid"), b1},
                {QStringLiteral("fqty2"), q},
                {QStringLiteral("fprice"), a / q},
                {QStringLiteral("famount"), a}};
    }
    // `line` taken from order line (order, entry).
    static QList<bills::ColumnValue> of(QList<bills::ColumnValue> line, qint64 order, int entry) {
        line << bills::ColumnValue{QStringLiteral("fAInterId"), order}
             << bills::ColumnValue{QStringLiteral("fAEntryId"), entry};
        return line;
    }

    // A bill of billets in tonnes (1 吨 = 1000 千克): a sales issue to C02 (kind 3) or a purchase
    // receipt from S01 (kind 2), audited.
    void billetsInTonnes(int kind, const QDate& d, const char* tonnes, const char* amount) {
        if (db.scalar("SELECT count(*) FROM tblMeasureUnit WHERE fitemid = 902").toInt() == 0)
            db.exec(
                "INSERT INTO tblMeasureUnit (fitemid, fNumber, fName, fXS, fisDefault) VALUES (902, '02', "
                "'吨', 1000, 0)");
        QList<bills::ColumnValue> line = billetLine(tonnes, amount);
        for (auto& v : line)
            if (v.first == QStringLiteral("funitid")) v.second = kv::Value(902);
        const QString partner = kind == 3 ? QStringLiteral("fcustomerid") : QStringLiteral("fsupplyid");
        audited(kind, d,
                {{QStringLiteral("fstockid1"), kv::Value(w1)}, {partner, kv::Value(kind == 3 ? c02 : s01)}},
                {line});
    }

    qint64 audited(int kind, const QDate& date, const QList<bills::ColumnValue>& header,
                   const QList<QList<bills::ColumnValue>>& lines) {
        const qint64 id = saveLines(kind, date, header, lines);
        run(kind, bills::BillOp::Audit, id);
        return id;
    }

    void makeProfileBills() {
        using V = kv::Value;
        ensureHeaderColumn(QStringLiteral("fDeptId"));
        ensureHeaderColumn(QStringLiteral("fEmperId"));
        const QString stock1 = QStringLiteral("fstockid1"), stock2 = QStringLiteral("fstockid2"),
                      dept = QStringLiteral("fDeptId"), customer = QStringLiteral("fcustomerid"),
                      emp = QStringLiteral("fEmperId"), supplier = QStringLiteral("fsupplyid");
        audited(1, {2024, 1, 5}, {{stock1, V(w1)}, {dept, V(d01)}}, {profileLine(p1, "100", "250", "5000")});
        audited(2, {2024, 1, 8}, {{stock1, V(w1)}, {supplier, V(s01)}},
                {billetLine("1000", "18000"), profileLine(p2, "20", "60", "1200")});
        audited(4, {2024, 1, 12}, {{stock1, V(w1)}, {dept, V(d01)}}, {billetLine("400", "7200")});
        const QString due = QStringLiteral("fdate1");
        auto dueOn = [&](QList<bills::ColumnValue> line, const QDate& d) {
            line << bills::ColumnValue{due, d};
            return line;
        };
        so1 = audited(12, {2024, 1, 15}, {{customer, V(c01)}},
                      {dueOn(profileLine(p1, "50", "125", "2500"), {2024, 2, 28})});
        audited(3, {2024, 1, 20}, {{stock1, V(w1)}, {customer, V(c01)}, {emp, V(e01)}},
                {of(profileLine(p1, "30", "75", "1500"), so1, 1)});
        so2 = audited(12, {2024, 2, 1}, {{customer, V(c02)}},
                      {dueOn(profileLine(p1, "10", "25", "500"), {2024, 2, 10})});
        audited(9, {2024, 2, 3}, {{stock1, V(w2)}, {stock2, V(w1)}}, {profileLine(p1, "20", "50", "1000")});
        po1 = audited(11, {2024, 2, 5}, {{supplier, V(s01)}, {QStringLiteral("fempid"), V(e01)}},
                      {orderBilletLine("800", "14400"), profileLine(p2, "30", "90", "1800")});
        audited(1, {2024, 2, 6}, {{stock1, V(w1)}, {dept, V(d02)}}, {profileLine(p2, "40", "120", "2400")});
        audited(3, {2024, 2, 10}, {{stock1, V(w2)}, {customer, V(c02)}, {emp, V(e02)}},
                {of(profileLine(p1, "10", "25", "500"), so2, 1)});
        saveLines(3, {2024, 2, 12}, {{stock1, V(w1)}, {customer, V(c01)}, {emp, V(e01)}},
                  {profileLine(p2, "15", "45", "900")});
        audited(4, {2024, 2, 15}, {{stock1, V(w1)}, {dept, V(d02)}}, {billetLine("200", "3600")});
        audited(4, {2024, 2, 16}, {{stock1, V(w1)}, {dept, V(d02)}}, {profileLine(p2, "5", "15", "300")});
        const qint64 o1 = saveLines(8, {2024, 2, 18}, {{stock1, V(w1)}}, {profileLine(p2, "5", "15", "300")});
        run(8, bills::BillOp::Void, o1);
        audited(2, {2024, 2, 20}, {{stock1, V(w1)}, {supplier, V(s01)}},
                {of(billetLine("500", "9000"), po1, 1)});
    }
};

}  // namespace reporttest
