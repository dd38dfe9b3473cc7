#pragma once

#include "reports/testsupport/reportfixture.h"

// The account set every stock-report test starts from: 2024 in calendar periods, January closed by
// the period closing, two finished goods (10 pieces a box, 0.36 m² a piece) in two warehouses, and
// these bills saved, audited and voided through the bill services (figures: boxes/pieces/m²/amount):
//
//   G1 2024-01-05 完工入库 W1 team D01      A1  10/100/36/1800           audited
//   X1 2024-01-20 销售出库 W1 C01, E01      A1  3/30/10.8/540 (756 incl. tax)  audited
//   -- January closed
//   T1 2024-02-10 调拨 into W2 from W1      A1  2/20/7.2/360             audited
//   P1 2024-02-15 盘点 W2                   A1  +1/+10/+3.6/+180         audited
//   G2 2024-02-18 完工入库 W1 D01           A10 5/50/18/990              audited
//   X2 2024-02-20 销售出库 W2 C01, E01      A1  2/20/7.2/360 (504)       not audited
//   V1 2024-02-22 其它出库 W1               A1  1/10/3.6/180             void
//
// Current stock then: A1 W1 5/50/18/900, A1 W2 1/10/3.6/180, A10 W1 5/50/18/990.
namespace reporttest {

class StockReportFixture : public ReportFixture {
protected:
    // Base-data ids.
    int w1 = 0, w2 = 0, a1 = 0, a10 = 0, d01 = 0, c01 = 0, e01 = 0;
    // Bill ids.
    qint64 g1 = 0, x1 = 0, t1 = 0, p1 = 0, g2 = 0, x2 = 0, v1 = 0;

    void SetUp() override {
        openAccountSet();
        makeBaseData();
        makeBills();
    }

    void makeBaseData() {
        kv::basedata::BaseDataStore store(db);
        w1 = store.addDetail(4, QStringLiteral("01"), QStringLiteral("W1"));
        w2 = store.addDetail(4, QStringLiteral("02"), QStringLiteral("W2"));
        const kv::basedata::FieldValues floor{{QStringLiteral("ftype"), 1},
                                              {QStringLiteral("fModel"), QStringLiteral("1218*197*12")},
                                              {QStringLiteral("fUnit"), QStringLiteral("平方米")},
                                              {QStringLiteral("fzsper"), QStringLiteral("10")},
                                              {QStringLiteral("fzlper"), QStringLiteral("0.36")}};
        a1 = store.addDetail(3, QStringLiteral("A1"), QStringLiteral("橡木地板"), floor);
        a10 = store.addDetail(3, QStringLiteral("A10"), QStringLiteral("胡桃木地板"), floor);
        d01 = store.addDetail(5, QStringLiteral("D01"), QStringLiteral("一班"));
        c01 = store.addDetail(1, QStringLiteral("C01"), QStringLiteral("客户甲"));
        e01 = store.addDetail(9, QStringLiteral("E01"), QStringLiteral("张三"));
    }

    struct Line {
        int item;
        const char* boxes;
        const char* pieces;
        const char* area;
        const char* amount;
        const char* taxAmount = nullptr;
    };

    qint64 save(int kind, const QDate& date, const QList<bills::ColumnValue>& header, const Line& l) {
        const kv::Decimal area = kv::Decimal::parse(QString::fromLatin1(l.area));
        const kv::Decimal amount = kv::Decimal::parse(QString::fromLatin1(l.amount));
        QList<bills::ColumnValue> line{
            {QStringLiteral("fitemid"), l.item},
            {QStringLiteral("fqty"), kv::Decimal::parse(QString::fromLatin1(l.boxes))},
            {QStringLiteral("fzs"), kv::Decimal::parse(QString::fromLatin1(l.pieces))},
            {QStringLiteral("fweight"), area},
            {QStringLiteral("fprice"), area.isZero() ? kv::Decimal() : amount / area},
            {QStringLiteral("famount"), amount}};
        if (l.taxAmount) {
            const kv::Decimal tax = kv::Decimal::parse(QString::fromLatin1(l.taxAmount));
            line << bills::ColumnValue{QStringLiteral("famountTax"), tax}
                 << bills::ColumnValue{QStringLiteral("famountTaxZK"), tax};
        }
        return saveLines(kind, date, header, {line});
    }

    // A stock line written straight into the bill tables: boxes, pieces, m², amount and the
    // quantity fqty2 in the unit `unit` (a tblMeasureUnit id).
    struct TableLine {
        int item;
        const char* boxes;
        const char* pieces;
        const char* area = "0";
        const char* amount = "0";
        const char* qty2 = "0";
        int unit = 0;
    };
    static QList<bills::ColumnValue> tableColumns(const TableLine& l) {
        auto d = [](const char* t) { return kv::Decimal::parse(QString::fromLatin1(t)); };
        return {{QStringLiteral("fitemid"), l.item},     {QStringLiteral("funitid"), l.unit},
                {QStringLiteral("fqty"), d(l.boxes)},    {QStringLiteral("fqty2"), d(l.qty2)},
                {QStringLiteral("fzs"), d(l.pieces)},    {QStringLiteral("fweight"), d(l.area)},
                {QStringLiteral("famount"), d(l.amount)}};
    }

    // A bill of `kind` at W1 written straight into the bill tables, past the bill services (the
    // summaries read the tables): numbered `prefix` and its id (from 9001), in state `status`, with
    // the header columns `more` and its lines' columns; its id.
    qint64 writeBill(int kind, const char* prefix, const QDate& date, int status,
                     const QList<bills::ColumnValue>& more, const QList<QList<bills::ColumnValue>>& lines,
                     int rob = 0, int cancelled = 0) {
        const qint64 id = 9000 + ++written;
        QList<bills::ColumnValue> header{
            {QStringLiteral("finterid"), id},
            {QStringLiteral("fbillno"), QString::fromLatin1(prefix) + QString::number(id)},
            {QStringLiteral("fdate"), date},
            {QStringLiteral("fyear"), date.year()},
            {QStringLiteral("fperiod"), date.month()},
            {QStringLiteral("ftrantype"), kind},
            {QStringLiteral("frob"), rob},
            {QStringLiteral("fstatus"), status},
            {QStringLiteral("fcancellation"), cancelled},
            {QStringLiteral("fstockid1"), w1},
            {QStringLiteral("fstockid2"), 0}};
        insertRow(QStringLiteral("icstockbill"), header << more);
        int entry = 0;
        for (const QList<bills::ColumnValue>& l : lines) {
            ++entry;
            insertRow(QStringLiteral("icstockbillentry"),
                      QList<bills::ColumnValue>{{QStringLiteral("finterid"), id},
                                                {QStringLiteral("fentryid"), entry},
                                                {QStringLiteral("forderid"), entry}}
                          << l);
        }
        return id;
    }
    void insertRow(const QString& table, const QList<bills::ColumnValue>& row) {
        QStringList names, marks;
        kv::Params values;
        for (const bills::ColumnValue& c : row) {
            names << c.first;
            marks << QStringLiteral("?");
            values.push_back(c.second);
        }
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                values);
    }
    int written = 0;

    // Bills a test adds to January before it is closed.
    virtual void moreJanuaryBills() {}

    void makeBills() {
        using bills::BillOp;
        using V = kv::Value;
        ensureHeaderColumn(QStringLiteral("fDeptId"));
        ensureHeaderColumn(QStringLiteral("fEmperId"));
        const QString stock1 = QStringLiteral("fstockid1"), stock2 = QStringLiteral("fstockid2");
        const QString dept = QStringLiteral("fDeptId"), customer = QStringLiteral("fcustomerid"),
                      emp = QStringLiteral("fEmperId");

        g1 = save(1, QDate(2024, 1, 5), {{stock1, V(w1)}, {dept, V(d01)}}, {a1, "10", "100", "36", "1800"});
        run(1, BillOp::Audit, g1);
        x1 = save(3, QDate(2024, 1, 20), {{stock1, V(w1)}, {customer, V(c01)}, {emp, V(e01)}},
                  {a1, "3", "30", "10.8", "540", "756"});
        run(3, BillOp::Audit, x1);
        moreJanuaryBills();
        closePeriod();

        t1 = save(9, QDate(2024, 2, 10), {{stock1, V(w2)}, {stock2, V(w1)}}, {a1, "2", "20", "7.2", "360"});
        run(9, BillOp::Audit, t1);
        p1 = save(5, QDate(2024, 2, 15), {{stock1, V(w2)}}, {a1, "1", "10", "3.6", "180"});
        run(5, BillOp::Audit, p1);
        g2 = save(1, QDate(2024, 2, 18), {{stock1, V(w1)}, {dept, V(d01)}}, {a10, "5", "50", "18", "990"});
        run(1, BillOp::Audit, g2);
        x2 = save(3, QDate(2024, 2, 20), {{stock1, V(w2)}, {customer, V(c01)}, {emp, V(e01)}},
                  {a1, "2", "20", "7.2", "360", "504"});
        v1 = save(8, QDate(2024, 2, 22), {{stock1, V(w1)}}, {a1, "1", "10", "3.6", "180"});
        run(8, BillOp::Void, v1);
    }
};

}  // namespace reporttest
