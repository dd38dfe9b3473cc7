#include "reports/rawmaterial/rawdetail.h"

#include "bills/framework/billkind.h"
#include "common/stock/stockbalance.h"
#include "reports/frame/reportprint.h"
#include "reports/testsupport/rawmaterialfixture.h"
#include "reports/testsupport/reportrows.h"

using namespace yclreport;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportResult;
using reportframe::ReportRow;

class RawDetailTest : public reporttest::RawMaterialFixture {
protected:
    Criteria february(QList<int> kinds = {2, 4, 5, 7, 8, 6, 1, 3, 9}, int status = 2) {
        Criteria c;
        c.dateFrom = QDate(2024, 2, 1);
        c.dateTo = QDate(2024, 2, 29);
        c.kinds = kinds;
        c.status = status;
        return c;
    }
    QList<ReportRow> rows(const Criteria& c) {
        reportframe::CancelFlag cancel{false};
        return rawMovementDetailRows(db, c, Figures{2, 2}, cancel).rows;
    }
    // bill id, date, kind caption, then 入库 and 出库 (unit/quantity/price/amount)
    static QString line(const ReportRow& r) {
        return QStringList{r.cells[0], r.cells[1], r.cells[3], r.cells.mid(8, 4).join(u'/'),
                           r.cells.mid(12, 4).join(u'/')}
            .join(u'|');
    }
};

// February, every kind, audited or not: each raw-material line on its side in the item's unit, the
// void requisition nowhere, the amount adjustment with its amount alone, and the totals with their
// average prices, which equal the month's change of current stock.
TEST_F(RawDetailTest, FebruaryOnBothSides) {
    const QList<ReportRow> r = rows(february());
    const QString kinds = db.scalar("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = 9").toString();
    const QString in = db.scalar("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = 2").toString();
    const QString req = db.scalar("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = 4").toString();
    const QString adj = db.scalar("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = 6").toString();
    auto id = [](qint64 v) { return QString::number(v); };
    const QStringList expected{id(cg2) + "|2024-02-06|" + in + "|千克/40/6/240|///",
                               id(db1) + "|2024-02-10|" + kinds + "|千克/20/5/100|///",
                               id(db1) + "|2024-02-10|调拨单|///|千克/20/5/100",
                               id(ll2) + "|2024-02-14|" + req + "|///|千克/50/5/250",
                               id(aj1) + "|2024-02-20|" + adj + "|张///20|///",
                               id(cg3) + "|2024-02-25|" + in + "|张/10/2/20|///",
                               "|合计||/70/5.43/380|/70/5/350"};
    ASSERT_EQ(r.size(), expected.size());
    for (int i = 0; i < r.size(); ++i) EXPECT_EQ(line(r[i]), expected[i]) << i;
    EXPECT_EQ(r.last().kind, reportframe::RowKind::Total);
}

// The state, the kind boxes and the code ranges choose the lines; the totals follow them.
TEST_F(RawDetailTest, CriteriaChooseTheLines) {
    struct Case {
        const char* name;
        Criteria c;
        QList<qint64> bills;  // the data rows' bills in order
        const char* total;    // the total row's 入库 and 出库
    };
    Criteria audited = february({2, 4, 5, 7, 8, 6, 1, 3, 9}, 1);
    Criteria transfer = february({9});
    Criteria w2 = february();
    w2.setRange(Criterion::Stock, {QStringLiteral("02"), QStringLiteral("02")});
    Criteria r2only = february();
    r2only.setRange(Criterion::Item, {QStringLiteral("R2"), QString()});
    Criteria none = february({});
    Criteria inverted = february();
    inverted.dateFrom = QDate(2024, 3, 1);
    const QList<Case> cases{
        {"audited", audited, {cg2, db1, db1, ll2, aj1}, "/60/6/360|/70/5/350"},
        {"transfer", transfer, {db1, db1}, "/20/5/100|/20/5/100"},
        {"warehouse 02", w2, {db1}, "/20/5/100|///"},
        {"from R2", r2only, {aj1, cg3}, "/10/4/40|///"},
        {"no kind", none, {}, ""},
        {"inverted", inverted, {}, ""},
    };
    for (const Case& k : cases) {
        const QList<ReportRow> r = rows(k.c);
        QList<qint64> bills;
        for (const ReportRow& row : r)
            if (row.kind != reportframe::RowKind::Total) bills << row.cells[0].toLongLong();
        EXPECT_EQ(bills, k.bills) << k.name;
        if (k.bills.isEmpty()) {
            EXPECT_TRUE(r.isEmpty()) << k.name;
            continue;
        }
        ASSERT_EQ(r.last().kind, reportframe::RowKind::Total) << k.name;
        EXPECT_EQ(r.last().cells.mid(8, 4).join(u'/') + u'|' + r.last().cells.mid(12, 4).join(u'/'),
                  QString::fromUtf8(k.total))
            << k.name;
    }
}

// A line in another unit is shown in the item's unit; a unit without a factor refuses the run.
TEST_F(RawDetailTest, QuantitiesInTheItemsUnit) {
    db.exec(
        "INSERT INTO tblMeasureUnit (fitemid, fNumber, fName, fXS, fisDefault) VALUES (903, '03', '吨', "
        "1000, 0)");
    db.exec("UPDATE tblMeasureUnit SET fXS = 1 WHERE fitemid = ?", {kg});
    db.exec("UPDATE icstockbillentry SET funitid = 903, fqty2 = 0.04 WHERE finterid = ?", {cg2});
    QList<ReportRow> r = rows(february({2}));
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].cells.mid(8, 4).join(u'/'), QStringLiteral("千克/40/6/240"));
    db.exec("UPDATE tblMeasureUnit SET fXS = 0 WHERE fitemid = 903");
    reportframe::CancelFlag cancel{false};
    try {
        rawMovementDetailRows(db, february({2}), Figures{2, 2}, cancel);
        ADD_FAILURE() << "no refusal";
    } catch (const kv::DbError& e) {
        EXPECT_EQ(e.text(), kv::UnitFactors::missingFactorText(QStringLiteral("R1"), QStringLiteral("吨")));
    }
}

// The record prints from tblReportPrintYCL under id 2, with its own width and lock keys.
TEST_F(RawDetailTest, RecordOfTheReport) {
    const reportframe::ReportDef d = rawMovementDetailReport(Figures{2, 2});
    EXPECT_EQ(d.reportId, 2);
    EXPECT_EQ(d.templateTable, kvreport::TemplateTable::ReportYCL);
    EXPECT_EQ(d.widthKey, QStringLiteral("frmGoodsInOutDetailResultYCL"));
    EXPECT_EQ(d.lockKey, QStringLiteral("ReportA2"));
    // the transfer's box without a caption of its kind
    EXPECT_EQ(rawMovementDetail().kindBoxes.last(),
              qMakePair(int(bills::kTransfer), QStringLiteral("仓库调拨单")));
    QString error;
    auto report = reporttest::preparedTemplate(db, kvreport::TemplateTable::ReportYCL, 2, &error);
    ASSERT_NE(report, nullptr) << error.toStdString();
    int visible = 0;
    for (const auto& c : d.columns) visible += c.hidden ? 0 : 1;
    EXPECT_EQ(report->fieldCount(), visible);
}

// A raw-material stocktaking line moves no quantity: it takes its side from the sign of its typed
// quantity, the amount's when that is 0, and shows its amount alone on that side.
TEST_F(RawDetailTest, StocktakingSidesByTypedQuantity) {
    using V = kv::Value;
    const QDate day(2024, 2, 27);
    struct Case {
        const char* qty;
        const char* amount;
        const char* in;  // 入库, then 出库 (unit/quantity/price/amount)
        const char* out;
    };
    const QList<Case> cases{
        {"-5", "-10", "///", "千克///10"},
        {"0", "10", "千克///10", "///"},
        {"5", "10", "千克///10", "///"},
    };
    for (const Case& k : cases) {
        const qint64 pd =
            saveRaw(5, day, {{QStringLiteral("fstockid1"), V(w1)}}, {{r1, k.qty, "2", k.amount}});
        ASSERT_GT(pd, 0) << k.qty;
        const QList<ReportRow> r = rows(february({5}));
        ASSERT_EQ(r.size(), 2) << k.qty;
        EXPECT_EQ(r[0].cells.mid(8, 4).join(u'/'), QString::fromUtf8(k.in)) << k.qty;
        EXPECT_EQ(r[0].cells.mid(12, 4).join(u'/'), QString::fromUtf8(k.out)) << k.qty;
        removeBill(pd);
    }
}
