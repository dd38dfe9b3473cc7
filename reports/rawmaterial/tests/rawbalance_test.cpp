#include "reports/rawmaterial/rawbalance.h"

#include "reports/testsupport/rawmaterialfixture.h"

using namespace yclreport;
using namespace yclreport::rawbalancecol;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportRow;

class RawBalanceTest : public reporttest::RawMaterialFixture {
protected:
    QList<ReportRow> rows(const QDate& from, const QDate& to, bool perStock, bool noMovement = false,
                          bool zero = false) {
        Criteria c;
        c.dateFrom = from;
        c.dateTo = to;
        c.setCheck(Criterion::PerStock, perStock);
        c.setCheck(Criterion::NoMovement, noMovement);
        c.setCheck(Criterion::ZeroBalance, zero);
        reportframe::CancelFlag cancel{false};
        return rawBalanceRows(db, c, Figures{2, 2}, cancel).rows;
    }
    // warehouse, code, then opening | in | out | closing (quantity/price/amount)
    static QString line(const ReportRow& r) {
        QStringList groups;
        for (int base : {kOpening, kIn, kOut, kClosing}) groups << r.cells.mid(base, 3).join(u'/');
        return r.cells[kStock] + u'|' + r.cells[kNumber] + u'|' + groups.join(u'|');
    }
};

// February per item: the opening is January's closing, transfers count on both sides, the amount
// adjustment moves R2's amount alone, the unaudited receipt counts and the void requisition does not;
// the totals equal current stock.
TEST_F(RawBalanceTest, FebruaryPerItem) {
    const QList<ReportRow> r = rows(QDate(2024, 2, 1), QDate(2024, 2, 29), false);
    const QStringList expected{
        "|R1|70/5/350|60/5.67/340|70/5/350|60/5.67/340",
        "|R2|50/2/100|10/4/40|//|60/2.33/140",
        "|合计|120/3.75/450|70/5.43/380|70/5/350|120/4/480",
    };
    ASSERT_EQ(r.size(), expected.size());
    for (int i = 0; i < r.size(); ++i) EXPECT_EQ(line(r[i]), expected[i]) << i;
    EXPECT_EQ(r[0].cells[kUnit], QStringLiteral("千克"));
    EXPECT_EQ(r[0].cells[kDates], QStringLiteral("2024-02-01,2024-02-29"));
    EXPECT_EQ(r.last().kind, reportframe::RowKind::Total);
}

// By warehouse: a subtotal after each item's warehouses, the total over the warehouse rows only.
TEST_F(RawBalanceTest, FebruaryPerWarehouse) {
    const QList<ReportRow> r = rows(QDate(2024, 2, 1), QDate(2024, 2, 29), true);
    const QStringList expected{
        "W1|R1|70/5/350|40/6/240|70/5/350|40/6/240",
        "W2|R1|//|20/5/100|//|20/5/100",
        "|小计|70/5/350|60/5.67/340|70/5/350|60/5.67/340",
        "W1|R2|50/2/100|10/4/40|//|60/2.33/140",
        "|小计|50/2/100|10/4/40|//|60/2.33/140",
        "|合计|120/3.75/450|70/5.43/380|70/5/350|120/4/480",
    };
    ASSERT_EQ(r.size(), expected.size());
    for (int i = 0; i < r.size(); ++i) EXPECT_EQ(line(r[i]), expected[i]) << i;
    EXPECT_EQ(r[1].cells[kStockId], QString::number(w2));
    EXPECT_EQ(r[2].kind, reportframe::RowKind::Subtotal);
    EXPECT_EQ(r[2].cells[kItem], QString());  // a subtotal opens nothing
}

// 本期未发生不显示 keeps a row moved by its amount alone; the void requisition moves nothing.
TEST_F(RawBalanceTest, UnmovedRowsHideByQuantityAndAmount) {
    const QList<ReportRow> r = rows(QDate(2024, 2, 16), QDate(2024, 2, 24), false, true);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(line(r[0]), QStringLiteral("|R2|50/2/100|//20|//|50/2.4/120"));
}

// 结余为零不显示 hides a row only when its closing quantity and amount are both 0.
TEST_F(RawBalanceTest, ZeroClosingHidesOnlyWithoutAmount) {
    struct Case {
        const char* qty;
        const char* amount;
        bool shown;
    };
    const QList<Case> cases{{"0", "0", false}, {"0", "5", true}, {"3", "0", true}, {"3", "6", true}};
    for (const Case& k : cases) {
        kv::StockBalance::QuantityRow q;
        q.itemId = r1;
        q.item.number = QStringLiteral("R1");
        q.opening = kv::Decimal::parse(QString::fromLatin1(k.qty));
        q.openingAmount = kv::Decimal::parse(QString::fromLatin1(k.amount));
        RawBalanceOptions o;
        o.hideZero = true;
        const QList<ReportRow> r = rawBalanceGridRows({q}, QDate(2024, 2, 1), QDate(2024, 2, 29), o, 2);
        EXPECT_EQ(!r.isEmpty(), k.shown) << k.qty << " " << k.amount;
    }
}

// Openings at the edges: from the account set's first day there is none; from inside a period it is
// the period's stored opening plus the lines before the first day; each way R1 closes at its stock.
TEST_F(RawBalanceTest, OpeningsAtPeriodEdges) {
    struct Case {
        QDate from;
        const char* r1;
    };
    const QList<Case> cases{
        {QDate(2024, 1, 1), "|R1|//|160/5.25/840|100/5/500|60/5.67/340"},
        {QDate(2024, 2, 15), "|R1|60/5.67/340|//|//|60/5.67/340"},
        {QDate(2024, 3, 1), "|R1|60/5.67/340|//|//|60/5.67/340"},
    };
    for (const Case& k : cases) {
        const QList<ReportRow> r = rows(k.from, qMax(k.from, QDate(2024, 2, 29)), false);
        ASSERT_FALSE(r.isEmpty()) << k.from.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(line(r[0]), QString::fromUtf8(k.r1)) << k.from.toString(Qt::ISODate).toStdString();
    }
}
