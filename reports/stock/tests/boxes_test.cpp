#include <QStringList>

#include "reports/stock/balancereport.h"
#include "reports/stock/currentstock.h"
#include "reports/stock/ledgerreport.h"
#include "reports/testsupport/stockreportfixture.h"

using reportframe::Criterion;

using namespace stockreport;

namespace {

// Boxes and pieces of a group of cells ("boxes/pieces"), an empty cell read as 0.
QString boxesAndPieces(const QStringList& cells, int base) {
    auto number = [&](int c) { return kv::Decimal::parse(cells.value(c)).toString(); };
    return number(base) + u'/' + number(base + 1);
}

kv::Decimal boxesOf(const QStringList& cells, int c) { return kv::Decimal::parse(cells.value(c)); }

}  // namespace

// Boxes are a measure of their own: a partial box (pieces that are no whole number of boxes) is
// posted as typed. Every report shows the posted boxes, so that each row adds up and the ledger,
// the balance summary and current stock agree on the same day.
class PostedBoxesTest : public reporttest::StockReportFixture {
protected:
    // X0: five loose pieces of an opened box sold from W1 in January, before the closing. A1 in W1
    // then holds 7 boxes and 65 pieces, which no whole-box count of the pieces gives (6).
    void moreJanuaryBills() override {
        using V = kv::Value;
        x0 = save(3, QDate(2024, 1, 25),
                  {{QStringLiteral("fstockid1"), V(w1)},
                   {QStringLiteral("fcustomerid"), V(c01)},
                   {QStringLiteral("fEmperId"), V(e01)}},
                  {a1, "0", "5", "1.8", "90", "126"});
        run(3, bills::BillOp::Audit, x0);
    }

    qint64 x0 = 0;
    const Figures figures{2, 2};
};

TEST_F(PostedBoxesTest, LedgerSummaryAndCurrentStockAgree) {
    const struct {
        QDate from, to;
        bool perStock;  // A1 in W1 alone
        // A1's boxes/pieces: opening, receipts, issues, closing
        const char *opening, *in, *out, *closing;
    } cases[] = {
        // G1 in; X1 and the partial box X0 out
        {{2024, 1, 1}, {2024, 1, 31}, false, "0/0", "10/100", "3/35", "7/65"},
        // across the closing: T1 on both sides, P1 in, X2 out
        {{2024, 1, 10}, {2024, 2, 29}, false, "10/100", "3/30", "7/75", "6/55"},
        // from January's stored closing
        {{2024, 2, 1}, {2024, 2, 29}, false, "7/65", "3/30", "4/40", "6/55"},
        {{2024, 2, 1}, {2024, 2, 29}, true, "7/65", "0/0", "2/20", "5/45"},
        {{2024, 2, 11}, {2024, 2, 29}, true, "5/45", "0/0", "0/0", "5/45"},
    };
    for (const auto& c : cases) {
        const QString label = c.from.toString(Qt::ISODate) + (c.perStock ? QStringLiteral(" W1") : QString());

        // the balance summary's row of A1
        reportframe::Criteria crit;
        crit.dateFrom = c.from;
        crit.dateTo = c.to;
        crit.setCheck(Criterion::PerStock, c.perStock);
        reportframe::CancelFlag cancel{false};
        const reportframe::ReportResult summary = balanceSummaryRows(db, crit, figures, cancel);
        QStringList row;
        for (const reportframe::ReportRow& r : summary.rows)
            if (r.kind == reportframe::RowKind::Data && r.cells[balancecol::kNumber] == QLatin1String("A1") &&
                (!c.perStock || r.cells[balancecol::kStock] == QLatin1String("W1")))
                row = r.cells;
        ASSERT_FALSE(row.isEmpty()) << label.toStdString();
        EXPECT_EQ(
            QStringList({boxesAndPieces(row, balancecol::kOpening), boxesAndPieces(row, balancecol::kIn),
                         boxesAndPieces(row, balancecol::kOut), boxesAndPieces(row, balancecol::kClosing)}),
            QStringList({QString::fromLatin1(c.opening), QString::fromLatin1(c.in),
                         QString::fromLatin1(c.out), QString::fromLatin1(c.closing)}))
            << label.toStdString();
        EXPECT_EQ(boxesOf(row, balancecol::kOpening) + boxesOf(row, balancecol::kIn) -
                      boxesOf(row, balancecol::kOut),
                  boxesOf(row, balancecol::kClosing))
            << label.toStdString();

        // the ledger of A1 over the same days: its opening, totals and running boxes
        kv::MovementFilter places;
        if (c.perStock) places.stocks = {QStringLiteral("01"), QStringLiteral("01"), false};
        const QList<reportframe::ReportRow> ledger = ledgerPage(db, c.from, c.to, a1, places, figures).rows;
        ASSERT_GE(ledger.size(), 2) << label.toStdString();
        const QStringList& opening = ledger.first().cells;
        const QStringList& totals = ledger.last().cells;
        const QStringList& last = ledger[ledger.size() - 2].cells;  // the last movement (or the opening)
        EXPECT_EQ(boxesAndPieces(opening, 16), QString::fromLatin1(c.opening)) << label.toStdString();
        EXPECT_EQ(boxesAndPieces(totals, 6), QString::fromLatin1(c.in)) << label.toStdString();
        EXPECT_EQ(boxesAndPieces(totals, 11), QString::fromLatin1(c.out)) << label.toStdString();
        EXPECT_EQ(boxesAndPieces(totals, 16), QString::fromLatin1(c.closing)) << label.toStdString();
        EXPECT_EQ(boxesAndPieces(last, 16), boxesAndPieces(totals, 16)) << label.toStdString();

        // current stock, on the last day of the bills
        if (c.to != QDate(2024, 2, 29)) continue;
        const reportframe::ReportResult stock =
            currentStockRows(db, StockKind::Finished, reportframe::Criteria{}, figures, cancel);
        kv::Decimal boxes, pieces;
        for (const reportframe::ReportRow& r : stock.rows)
            if (r.cells[3] == QLatin1String("A1") && (!c.perStock || r.cells[1] == QLatin1String("W1"))) {
                boxes += boxesOf(r.texts(), 11);
                pieces += boxesOf(r.texts(), 12);
            }
        EXPECT_EQ(boxes.toString() + u'/' + pieces.toString(), QString::fromLatin1(c.closing))
            << label.toStdString();
    }
}
