/*
 * Builds the SQL of the trade movement views and recreates them in the database. vTradeMovement
 * reads the stock movement view and adds names and quantities split by side; the others select
 * from vTradeMovement, each with the condition filterOf() gives. names() fixes the order that
 * create() relies on, with the base view first.
 */
#include "common/stock/trademovements.h"

#include "common/stock/kindtraits.h"
#include "common/stock/stockmovement.h"

namespace kv {

namespace {

// The lines of one view over vTradeMovement.
QString filterOf(const QString& view) {
    const QString kind = QStringLiteral("fTrantype");
    // Amount-only kinds are left out here, so every filter built on this lists goods that moved.
    const QString goods =
        QStringLiteral("fItemType = 1 AND ") + KindTraits::notIn(KindTrait::AmountOnly, kind);
    // The sold kinds alone decide here, so neither the side nor the amount-only kinds need a test.
    if (view == QLatin1String("vGXCProductOut"))
        return QStringLiteral("fItemType = 1 AND ") + KindTraits::in(KindTrait::Sold, kind);
    if (view == QLatin1String("vGXCOtherIn"))
        return goods + QStringLiteral(" AND fside = 1 AND ") +
               KindTraits::notIn(KindTrait::FromSupplier, kind);
    if (view == QLatin1String("vGXCOtherOut"))
        return goods + QStringLiteral(" AND fside = -1 AND ") + KindTraits::notIn(KindTrait::Sold, kind);
    if (view == QLatin1String("vSCIn")) return goods + QStringLiteral(" AND fside = 1");
    // Reached by vSCout, and by any name not matched above.
    return goods + QStringLiteral(" AND fside = -1");
}

}  // namespace

QStringList TradeMovementViews::names() {
    return {QStringLiteral("vTradeMovement"), QStringLiteral("vGXCProductOut"), QStringLiteral("vGXCOtherIn"),
            QStringLiteral("vGXCOtherOut"),   QStringLiteral("vSCIn"),          QStringLiteral("vSCout")};
}

QString TradeMovementViews::statement(const QString& view) {
    if (view == QLatin1String("vTradeMovement")) {
        // A finished goods line with 10 pieces and fqty2 2 counts as 10; another item's line
        // counts as 2.
        const QString qty = QStringLiteral("CASE WHEN v.fItemType = 1 THEN v.fzs ELSE v.fqty2 END");
        // The view's own fqty2 is the issued quantity, not the source's fqty2: a receipt of 10
        // pieces gives fqty1 10 and fqty2 0. The left joins keep lines whose item, department or
        // colour has no row.
        return QStringLiteral(
                   "CREATE VIEW vTradeMovement AS SELECT v.finterid, v.fentryid, v.fbillno, v.fdate, "
                   "v.fTrantype, v.fside, v.fitemid, v.fitemidNumber AS fItemIdNumber, "
                   "v.fitemidName AS fItemIdName, v.fmodel AS fnumber1, c.fB AS fmodel, v.fItemType, "
                   "v.fdeptid, d.fNumber AS fDeptIdNumber, d.fName AS fdeptidname, v.fsb, "
                   "k.fNumber AS fsbNumber, k.fName AS fsbname, v.funitid, %1 AS fqty, v.fweight, v.famount, "
                   "CASE WHEN v.fside = 1 THEN %1 ELSE 0 END AS fqty1, "
                   "CASE WHEN v.fside = 1 THEN v.fweight ELSE 0 END AS fweight1, "
                   "CASE WHEN v.fside = -1 THEN %1 ELSE 0 END AS fqty2, "
                   "CASE WHEN v.fside = -1 THEN v.fweight ELSE 0 END AS fweight2, "
                   "CAST(NULL AS NUMERIC(18,6)) AS flength, 0 AS fcancellation "
                   "FROM %2 v LEFT JOIN ICItem c ON c.fitemid = v.fitemid "
                   "LEFT JOIN tblItem d ON d.fitemid = v.fdeptid LEFT JOIN tblItem k ON k.fitemid = v.fsb")
            .arg(qty, StockMovement::viewName());
    }
    const QString extra = view == QLatin1String("vSCIn")
                              ? QStringLiteral(", fqty AS forderqty, flength AS fentrySelfBZ22")
                              : QString();
    // PostgreSQL expands the * when the view is created, so a column added to vTradeMovement shows
    // up here only after the views are created again.
    return QStringLiteral("CREATE VIEW %1 AS SELECT *%2 FROM vTradeMovement WHERE %3")
        .arg(view, extra, filterOf(view));
}

void TradeMovementViews::create(Database& db) {
    JoiningTransaction tx(db);
    QStringList all = names();
    // Dependent views go first: PostgreSQL refuses to drop a view that others still read.
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        db.exec(QStringLiteral("DROP VIEW IF EXISTS %1").arg(*it));
    for (const QString& v : all) db.exec(statement(v));
    tx.commit();
}

}  // namespace kv
