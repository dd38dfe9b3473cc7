#include "reports/frame/reportdef.h"
#include "reports/testsupport/reportrows.h"
#include "reports/trade/movementreports.h"
#include "reports/trade/profilebalance.h"
#include "reports/trade/tests/movementfixture.h"

using namespace tradereport;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportRow;
using reportframe::RowKind;

namespace {

QStringList joined(const QList<ReportRow>& rows, int from, int to) {
    QStringList out;
    for (const ReportRow& r : rows) out << reporttest::rowCells(r, from, to, u'/');
    return out;
}

}  // namespace

class MovementTest : public reporttest::MovementFixture {
protected:
    // The rows of a balance report as its window shows them (zeros blank, total row).
    QList<ReportRow> balance(BalanceKind k, const QDate& from, const QDate& to, const QString& itemFrom = {},
                             const QString& itemTo = {}) {
        const reportframe::ReportDef def = balanceReport(k);
        Criteria c;
        c.dateFrom = from;
        c.dateTo = to;
        c.setRange(Criterion::Item, {itemFrom, itemTo});
        return reporttest::finishedRun(db, def, c).rows;
    }
    // code | opening | in | out | closing, pieces/weight
    static QString figures(const ReportRow& r) {
        return r.cells[1] + QStringLiteral(" | ") + r.cells.mid(5, 2).join(u'/') + QStringLiteral(" | ") +
               r.cells.mid(7, 2).join(u'/') + QStringLiteral(" | ") + r.cells.mid(9, 2).join(u'/') +
               QStringLiteral(" | ") + r.cells.mid(11, 2).join(u'/');
    }
    QList<ReportRow> summary(MovementSummary s, const QDate& from, const QDate& to,
                             const QString& secondFrom = {}, const QString& secondTo = {}) {
        const reportframe::ReportDef def = movementSummaryReport(db, s);
        Criteria c;
        c.dateFrom = from;
        c.dateTo = to;
        c.setRange(Criterion::Second, {secondFrom, secondTo});
        return reporttest::finishedRun(db, def, c).rows;
    }
    // Received and issued pieces/weight of an item's movement lines, as the detail total shows them.
    QString drillTotals(BalanceKind k, const QString& item, const QDate& from, const QDate& to) {
        const QList<ReportRow> rows = movementDetailGridRows(k, movementLines(db, k, item, from, to));
        if (rows.isEmpty()) return QStringLiteral("0/0 | 0/0");
        const ReportRow& t = rows.last();
        const int f = k == BalanceKind::RawProfile ? 11 : 10;
        auto n = [&](int c) { return kv::Decimal::parse(t.cells[f + c]).toString(); };
        return n(0) + u'/' + n(1) + QStringLiteral(" | ") + n(2) + u'/' + n(3);
    }
};

// 型材收发存报表 and 素材收发存报表 of February: the opening is January's stored closing, a transfer
// is received and issued, the unaudited sale counts, the void issue does not; the closing total
// equals current stock; zero cells are blank.
TEST_F(MovementTest, BalanceOfFebruaryOnTheStoredOpening) {
    for (BalanceKind k : {BalanceKind::Profile, BalanceKind::RawProfile}) {
        const QList<ReportRow> r = balance(k, {2024, 2, 1}, {2024, 2, 29});
        ASSERT_EQ(r.size(), 3);
        EXPECT_EQ(figures(r[0]), QStringLiteral("P1 | 70/175 | 20/50 | 30/75 | 60/150"));
        EXPECT_EQ(figures(r[1]), QStringLiteral("P2 | 20/60 | 40/120 | 20/60 | 40/120"));
        EXPECT_EQ(r[2].kind, RowKind::Total);
        EXPECT_EQ(figures(r[2]), QStringLiteral("合计 | 90/235 | 60/170 | 50/135 | 100/270"));
        EXPECT_EQ(r[0].cells.mid(2, 3), (QStringList{"XC-01", "型材甲", "1.2"}));
        const QVariantList stock = db.select(
            "SELECT sum(t.fzs), sum(t.fweight) FROM tblTimeStock t JOIN ICItem c ON c.fitemid = t.fitemid "
            "WHERE c.ftype = 1")[0];
        EXPECT_EQ(kv::Decimal::fromVariant(stock[0]).toString() + u'/' +
                      kv::Decimal::fromVariant(stock[1]).toString(),
                  r[2].cells.mid(11, 2).join(u'/'));
    }
    // from the 10th of January: G1 before it, X1 and the transfer after
    const QList<ReportRow> r = balance(BalanceKind::Profile, {2024, 1, 10}, {2024, 2, 29}, "P1", "P1");
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(figures(r[0]), QStringLiteral("P1 | 100/250 | 20/50 | 60/150 | 60/150"));
    // zero cells blank: P2 from the 1st of January opens with nothing
    const QList<ReportRow> j = balance(BalanceKind::Profile, {2024, 1, 1}, {2024, 1, 31}, "P2", "P2");
    ASSERT_EQ(j.size(), 2);
    EXPECT_EQ(figures(j[0]), QStringLiteral("P2 | / | 20/60 | / | 20/60"));
}

// Openings at the edges of the periods: the start of the account set, within January, the last
// day of January, the stored February opening and the days after it.
TEST_F(MovementTest, OpeningsAtPeriodEdges) {
    const struct {
        QDate from;
        const char* p1;
    } cases[] = {{{2024, 1, 1}, "/"},       {{2024, 1, 5}, "/"},      {{2024, 1, 6}, "100/250"},
                 {{2024, 1, 31}, "70/175"}, {{2024, 2, 1}, "70/175"}, {{2024, 2, 4}, "70/175"},
                 {{2024, 2, 11}, "60/150"}, {{2024, 2, 29}, "60/150"}};
    for (const auto& c : cases) {
        const QList<ReportRow> r = balance(BalanceKind::Profile, c.from, {2024, 2, 29}, "P1", "P1");
        ASSERT_FALSE(r.isEmpty()) << c.from.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(r[0].cells.mid(5, 2).join(u'/'), QString::fromLatin1(c.p1))
            << c.from.toString(Qt::ISODate).toStdString();
    }
    // the stored opening wins over the history it was made from
    db.exec(
        "UPDATE tblStockBal SET fzs = fzs + 1 WHERE fitemid = ? AND fyear = 2024 AND fperiod = 2 AND fTypeId "
        "= 1",
        {p1});
    EXPECT_EQ(balance(BalanceKind::Profile, {2024, 2, 1}, {2024, 2, 29}, "P1", "P1")[0].cells[5],
              QStringLiteral("71"));
}

// The drill of P1 (profiles) and of P2 (raw profiles): the lines by day and type, their totals the row.
TEST_F(MovementTest, DrillListsTheLinesBehindARow) {
    const QList<ReportRow> xc = movementDetailGridRows(
        BalanceKind::Profile, movementLines(db, BalanceKind::Profile, "P1", {2024, 2, 1}, {2024, 2, 29}));
    // type name, day, bill, in pieces/weight, out pieces/weight
    QStringList lines;
    for (const ReportRow& r : xc)
        lines << QStringList{r.cells[2], r.cells[3], r.cells.mid(10, 4).join(u'/')}.join(u' ');
    EXPECT_EQ(lines, (QStringList{"其它入库 2024-02-03 20/50/0/0", "其它出库 2024-02-03 0/0/20/50",
                                  "销售出库 2024-02-10 0/0/10/25", "合计  20/50/30/75"}));
    EXPECT_EQ(xc[0].cells.mid(5, 4), (QStringList{"P1", "XC-01", "型材甲", "1.2"}));
    EXPECT_EQ(xc.last().kind, RowKind::Total);
    // 合计 stands in the first column shown (the type code before it is hidden)
    EXPECT_EQ(xc.last().cells[2], QStringLiteral("合计"));
    EXPECT_EQ(xc.last().cells[1], QString());

    const QList<ReportRow> sc =
        movementDetailGridRows(BalanceKind::RawProfile,
                               movementLines(db, BalanceKind::RawProfile, "P2", {2024, 2, 1}, {2024, 2, 29}));
    lines.clear();
    for (const ReportRow& r : sc)
        lines << QStringList{r.cells[2], r.cells[3], r.cells[5], r.cells.mid(11, 4).join(u'/')}.join(u' ');
    EXPECT_EQ(lines, (QStringList{"入库单 2024-02-06 二车间 40/120/0/0", "出库单 2024-02-12  0/0/15/45",
                                  "出库单 2024-02-16 二车间 0/0/5/15", "合计   40/120/20/60"}));
    // a code with a quote is a value; an item without lines gives no rows
    EXPECT_TRUE(
        movementLines(db, BalanceKind::Profile, "P1' OR '1'='1", {2024, 1, 1}, {2024, 12, 31}).empty());
}

// Every drill adds up to its row, whatever the kinds behind it: a transfer, stocktaking gains and
// losses, an other receipt, and a void bill that counts nowhere.
TEST_F(MovementTest, EveryDrillSumsToItsRow) {
    using V = kv::Value;
    const QString stock1 = QStringLiteral("fstockid1");
    const qint64 gain = audited(5, {2024, 2, 21}, {{stock1, V(w1)}}, {profileLine(p2, "3", "9", "180")});
    const qint64 loss = audited(5, {2024, 2, 22}, {{stock1, V(w2)}}, {profileLine(p1, "-2", "-5", "-100")});
    audited(7, {2024, 2, 23}, {{stock1, V(w1)}}, {profileLine(p2, "2", "6", "120")});
    const qint64 gone = saveLines(7, {2024, 2, 25}, {{stock1, V(w1)}}, {profileLine(p1, "9", "9", "9")});
    run(7, bills::BillOp::Void, gone);
    ASSERT_NE(gain, 0);
    ASSERT_NE(loss, 0);
    for (BalanceKind k : {BalanceKind::Profile, BalanceKind::RawProfile})
        for (const QDate& from : {QDate(2024, 1, 1), QDate(2024, 2, 1), QDate(2024, 2, 22)}) {
            const QList<ReportRow> rows = balance(k, from, {2024, 2, 29});
            ASSERT_GE(rows.size(), 2);
            for (const ReportRow& r : rows) {
                if (r.kind != RowKind::Data) continue;
                auto n = [&](int c) { return kv::Decimal::parse(r.cells[c]).toString(); };
                EXPECT_EQ(drillTotals(k, r.cells[1], from, {2024, 2, 29}),
                          n(7) + u'/' + n(8) + QStringLiteral(" | ") + n(9) + u'/' + n(10))
                    << r.cells[1].toStdString() << " from " << from.toString(Qt::ISODate).toStdString();
            }
        }
    // the loss is issued, the gain received, each with its own figures
    const QList<ReportRow> p1Lines = movementDetailGridRows(
        BalanceKind::Profile, movementLines(db, BalanceKind::Profile, "P1", {2024, 2, 22}, {2024, 2, 29}));
    ASSERT_EQ(p1Lines.size(), 2);
    EXPECT_EQ(p1Lines[0].cells[2] + u' ' + p1Lines[0].cells.mid(10, 4).join(u'/'),
              QStringLiteral("其它出库 0/0/2/5"));
}

// The summaries: billet issues in 千克 per department (the repeated billet blank), one department;
// raw-profile issues and receipts; profile receipts and issues per colour.
TEST_F(MovementTest, MovementSummaries) {
    QList<ReportRow> r = summary(MovementSummary::BilletOut, {2024, 1, 1}, {2024, 2, 29});
    EXPECT_EQ(joined(r, 1, 5),
              (QStringList{"B1/铝棒/一车间/400/7200", "//二车间/200/3600", "合计///600/10800"}));
    r = summary(MovementSummary::BilletOut, {2024, 1, 1}, {2024, 2, 29}, "D02", "D02");
    EXPECT_EQ(joined(r, 1, 5), (QStringList{"B1/铝棒/二车间/200/3600", "合计///200/3600"}));

    r = summary(MovementSummary::RawOut, {2024, 2, 1}, {2024, 2, 29});
    EXPECT_EQ(joined(r, 1, 8), (QStringList{"P2/XC-02/型材乙/1.4/二车间/5/15/300", "合计/////5/15/300"}));
    r = summary(MovementSummary::RawIn, {2024, 1, 1}, {2024, 2, 29});
    EXPECT_EQ(joined(r, 1, 8),
              (QStringList{"P1/XC-01/型材甲/1.2/一车间/100/250/5000",
                           "P2/XC-02/型材乙/1.4/二车间/40/120/2400", "合计/////140/370/7400"}));
    r = summary(MovementSummary::ProfileInOut, {2024, 2, 1}, {2024, 2, 29});
    EXPECT_EQ(joined(r, 1, 7), (QStringList{"P1/型材甲/银白/20/50/30/75", "P2/型材乙/银白/40/120/20/60",
                                            "合计///60/170/50/135"}));
    // the colour range, by code
    EXPECT_TRUE(summary(MovementSummary::ProfileInOut, {2024, 2, 1}, {2024, 2, 29}, "K2", "K9").isEmpty());
    // a bound takes the codes that contain it too; quotes and wildcards are plain characters
    EXPECT_EQ(summary(MovementSummary::RawIn, {2024, 1, 1}, {2024, 2, 29}, "02", "02").size(), 2);
    for (const char* odd : {"D0'2", "D%", "D_2"})
        EXPECT_TRUE(summary(MovementSummary::RawIn, {2024, 1, 1}, {2024, 2, 29}, odd, odd).isEmpty()) << odd;
}

// A configured field the rows do not carry is left out and named above the grid; the others keep
// their totals.
TEST_F(MovementTest, AnUnknownConfiguredFieldIsLeftOut) {
    db.exec("UPDATE tblFindInfoEntry SET fFieldName = 'fnosuch' WHERE ftypeid = 607 AND fEntryid = 4");
    const reportframe::ReportDef def = movementSummaryReport(db, MovementSummary::RawIn);
    Criteria c;
    c.dateFrom = {2024, 1, 1};
    c.dateTo = {2024, 2, 29};
    reportframe::CancelFlag cancel{false};
    reportframe::ReportResult r = def.query(db, c, cancel);
    reportframe::finishRows(def, r.rows);
    EXPECT_EQ(r.subHeading, QStringLiteral("以下字段不在查询结果中，未显示：fnosuch"));
    EXPECT_EQ(def.columns.size(), 8);
    EXPECT_EQ(joined(r.rows, 1, 7),
              (QStringList{"P1/XC-01/型材甲/一车间/100/250/5000", "P2/XC-02/型材乙/二车间/40/120/2400",
                           "合计////140/370/7400"}));
}

// The columns follow the result list: a gap in the entry numbers, the code moved last, a summed
// column first; totals stay under their own columns and 合计 stands in the first unsummed one.
TEST_F(MovementTest, ConfiguredColumnsWithAGapAndMovedColumns) {
    const struct {
        const char* sql;
        QStringList expected;  // the visible cells of the total row, by column
    } cases[] = {
        {"DELETE FROM tblFindInfoEntry WHERE ftypeid = 609 AND fEntryid = 2",
         {"合计", "", "60", "170", "50", "135"}},
        {"UPDATE tblFindInfoEntry SET fEntryid = 20 WHERE ftypeid = 609 AND fEntryid = 1",
         {"合计", "", "60", "170", "50", "135"}},
        {"UPDATE tblFindInfoEntry SET fEntryid = 0 WHERE ftypeid = 609 AND fEntryid = 4",
         {"60", "合计", "", "", "170", "50"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        kv::Transaction tx(db);
        db.exec(QString::fromLatin1(c.sql));
        const QList<ReportRow> r = summary(MovementSummary::ProfileInOut, {2024, 2, 1}, {2024, 2, 29});
        ASSERT_EQ(r.size(), 3);
        EXPECT_EQ(r.last().cells.mid(1, 6), c.expected);
    }
}
