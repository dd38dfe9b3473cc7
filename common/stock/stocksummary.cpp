/*
 * Composes the SQL text of two reporting views and creates them in the database. Small helpers
 * return SQL fragments that assume fixed aliases (c for ICItem, cur for the current period), and
 * the two statement builders paste them into their SELECTs. Both builders read movements through
 * StockMovement::viewName(), and create() runs their text.
 */
#include "common/stock/stocksummary.h"

#include "common/stock/stockmovement.h"

namespace kv {

namespace {

// Lists show an amount adjustment's amount alone (the movement detail does the same).
constexpr int kAmountAdjustment = 6;

// The one quantity of a row: pieces of finished goods, the quantity fqty2 otherwise; and its unit.
QString quantityOf(const QString& row) {
    // The caller's FROM must join ICItem as c. With row "s" this gives CASE WHEN c.ftype = 1 THEN
    // s.fzs ELSE s.fqty2 END.
    return QStringLiteral("CASE WHEN c.ftype = 1 THEN %1.fzs ELSE %1.fqty2 END").arg(row);
}
QString unitOf(const QString& unitColumn) {
    // A missing unit also becomes 0, so rows without a unit group together instead of under NULL.
    return QStringLiteral("CASE WHEN c.ftype = 1 THEN 0 ELSE coalesce(%1, 0) END").arg(unitColumn);
}

// The current period's row of tblPeriod (tblSystemInfo rows 4 and 5).
QString currentPeriod() {
    // fValue is text, so the period's numbers are cast to text for the comparison; a value such as
    // "03" would not match period 3. Without a match cur has no row, and the parts joined to it
    // return nothing.
    return QStringLiteral(
        "(SELECT cp.fYear, cp.fPeriod, cp.fStartDate FROM tblPeriod cp "
        "JOIN tblSystemInfo y ON y.fTypeId = 4 AND trim(y.fValue) = CAST(cp.fYear AS VARCHAR(10)) "
        "JOIN tblSystemInfo m ON m.fTypeId = 5 AND trim(m.fValue) = CAST(cp.fPeriod AS VARCHAR(10)) "
        "WHERE cp.fTypeId = 1) cur");
}

}  // namespace

QString StockSummaryViews::billSumStatement() {
    auto side = [](const char* sign, const char* measure, bool alsoAdjustments) {
        const QString kind =
            alsoAdjustments ? QString() : QStringLiteral(" AND v.fTrantype <> %1").arg(kAmountAdjustment);
        // For side("1", "fqty", false) the condition reads v.fside = 1 AND v.fTrantype <> 6. ELSE
        // 0 makes a day with issues only show 0 received, not NULL.
        return QStringLiteral("round(sum(CASE WHEN v.fside = %1%2 THEN v.%3 ELSE 0 END), 6)")
            .arg(QLatin1String(sign), kind, QLatin1String(measure));
    };
    return QStringLiteral(
               "CREATE VIEW vGBillSum1 AS SELECT v.fdate, v.fitemid, v.fitemidNumber AS fItemNumber, "
               "v.fitemidName AS fItemName, v.fmodel AS fModel, %1 AS fInQty, %2 AS fInZS, %3 AS fInWeight, "
               "%4 AS fInAmount, %5 AS fOutQty, %6 AS fOutZS, %7 AS fOutWeight, %8 AS fOutAmount "
               "FROM %9 v GROUP BY v.fdate, v.fitemid, v.fitemidNumber, v.fitemidName, v.fmodel")
        .arg(side("1", "fqty", false), side("1", "fzs", false), side("1", "fweight", false),
             side("1", "famount", true), side("-1", "fqty", false), side("-1", "fzs", false),
             side("-1", "fweight", false), side("-1", "famount", true), StockMovement::viewName());
}

QString StockSummaryViews::goodsSumStatement() {
    const QString movements = StockMovement::viewName();
    // stored openings of the periods up to the current one
    const QString stored =
        QStringLiteral(
            "SELECT s.fstockid AS fstockid1, 1 AS ftype, s.fyear AS fyear, s.fperiod AS fperiod, "
            "s.fitemid AS fitemid, %1 AS fUnitid, %2 AS fqty, s.famount AS famount, p.fStartDate AS fdate "
            "FROM tblStockBal s JOIN ICItem c ON c.fitemid = s.fitemid "
            "JOIN tblPeriod p ON p.fTypeId = 1 AND p.fYear = s.fyear AND p.fPeriod = s.fperiod "
            "WHERE s.fTypeId = 1")
            .arg(unitOf(QStringLiteral("s.funitid")), quantityOf(QStringLiteral("s")));
    // the movements in the period whose range holds their day
    const QString moved =
        QStringLiteral(
            "SELECT v.fstockid, CASE WHEN v.fside = 1 THEN 2 ELSE 3 END, p.fYear, p.fPeriod, v.fitemid, %1, "
            "%2, v.famount, v.fdate FROM %3 v JOIN ICItem c ON c.fitemid = v.fitemid "
            "JOIN tblPeriod p ON p.fTypeId = 1 AND p.fStartDate <= v.fdate AND p.fEndDate >= v.fdate")
            .arg(unitOf(QStringLiteral("v.funitid")), quantityOf(QStringLiteral("v")), movements);
    // a period after the current one has no stored opening: the current one's and the movements
    // from its first day to the day before the period's
    const QString carriedStored =
        QStringLiteral(
            "SELECT s.fstockid, 1, p.fYear, p.fPeriod, s.fitemid, %1, %2, s.famount, p.fStartDate "
            "FROM %3 JOIN tblStockBal s ON s.fTypeId = 1 AND s.fyear = cur.fYear AND s.fperiod = cur.fPeriod "
            "JOIN ICItem c ON c.fitemid = s.fitemid "
            "JOIN tblPeriod p ON p.fTypeId = 1 AND p.fStartDate > cur.fStartDate")
            .arg(unitOf(QStringLiteral("s.funitid")), quantityOf(QStringLiteral("s")), currentPeriod());
    // Multiplying by fside turns issues negative: a stored opening of 100, a receipt of 30 and an
    // issue of 8 give rows 100, 30 and -8, summing to 122. The end is exclusive because a movement
    // on the period's first day belongs to that period's own movements. One movement yields a row
    // for each later period that starts after its day.
    const QString carriedMoved =
        QStringLiteral(
            "SELECT v.fstockid, 1, p.fYear, p.fPeriod, v.fitemid, %1, v.fside * %2, v.fside * v.famount, "
            "p.fStartDate FROM %3 JOIN tblPeriod p ON p.fTypeId = 1 AND p.fStartDate > cur.fStartDate "
            "JOIN %4 v ON v.fdate >= cur.fStartDate AND v.fdate < p.fStartDate "
            "JOIN ICItem c ON c.fitemid = v.fitemid")
            .arg(unitOf(QStringLiteral("v.funitid")), quantityOf(QStringLiteral("v")), currentPeriod(),
                 movements);
    // The parts must keep the same column order, as the view takes its names from the first. UNION
    // ALL keeps equal rows; UNION would merge two identical receipts of one day.
    return QStringLiteral("CREATE VIEW vGoodsSum AS ") + stored + QStringLiteral(" UNION ALL ") + moved +
           QStringLiteral(" UNION ALL ") + carriedStored + QStringLiteral(" UNION ALL ") + carriedMoved;
}

void StockSummaryViews::create(Database& db) {
    JoiningTransaction tx(db);
    // CREATE VIEW fails on an existing name, so both go first.
    db.exec(QStringLiteral("DROP VIEW IF EXISTS vGBillSum1"));
    db.exec(QStringLiteral("DROP VIEW IF EXISTS vGoodsSum"));
    // PostgreSQL resolves the tables and views named here at creation, so the movement view must
    // already exist.
    db.exec(billSumStatement());
    db.exec(goodsSumStatement());
    tx.commit();
}

}  // namespace kv
