/*
 * Builds one view as a UNION ALL of a SELECT per bill kind and replaces it in the database.
 * createView runs the text from viewStatement, which asks leg for each kind's SELECT and skips
 * empty ones. UNION ALL matches columns by position, so both SELECT forms in leg and the fallback
 * must keep the same eight columns in the same order. Which tables and columns exist is read while
 * the text is built, so a later change there shows only after the view is created again.
 */
#include "bills/framework/partnermove.h"

#include <QStringList>

#include "bills/framework/billkind.h"
#include "common/database.h"
#include "common/stock/partneropening.h"

namespace bills {

namespace {

// The leg of one kind, or empty when its bills move no partner balance.
QString leg(kv::Database& db, const BillKindDef& k) {
    if (k.partner == Partner::None || k.balanceSign == 0 || !kv::isPlainIdentifier(k.partnerField) ||
        !db.hasTable(k.headerTable))
        return {};
    const int type =
        k.partner == Partner::Customer ? kv::PartnerOpening::kCustomer : kv::PartnerOpening::kSupplier;
    const QString sign = k.balanceSign > 0 ? QString() : QStringLiteral("-");
    const QString partner = QStringLiteral("coalesce(a.%1, 0)").arg(k.partnerField);
    // A bill whose partner is null or 0 gives no row, just as Posting::effectsOf moves no balance
    // for it.
    QString where = QStringLiteral("coalesce(a.fcancellation, 0) = 0 AND %1 <> 0").arg(partner);
    // Without this filter, kinds sharing a header table would each list the others' bills under
    // their own number.
    if (sharesHeaderTable(k)) where += QStringLiteral(" AND a.ftrantype = %1").arg(k.kind);
    const bool memo = db.columnsOf(k.headerTable).contains(QStringLiteral("fmemory"));
    const QString head = QStringLiteral(
                             "SELECT %1 AS fpartnertype, %2 AS fpartnerid, %3 AS ftrantype, "
                             "a.finterid, a.fdate, a.fbillno, ")
                             .arg(type)
                             .arg(partner)
                             .arg(k.kind);
    // With a negative balanceSign, a red bill of 100 gives -(-100) = 100 and an ordinary one -100.
    if (isHeaderOnly(k)) {
        // a money bill keeps its amount as typed; red moves the balance the other way
        return head + QStringLiteral(
                          "%1(CASE WHEN coalesce(a.frob, 0) = 1 THEN -coalesce(a.famount, 0) ELSE "
                          "coalesce(a.famount, 0) END) AS famount, %2 AS fmemory FROM %3 a WHERE %4")
                          .arg(sign, memo ? QStringLiteral("a.fMemory") : QStringLiteral("NULL"),
                               k.headerTable, where);
    }
    QString field = QStringLiteral("famount");
    // The column set is searched in lower case; a missing or unusable field falls back to famount.
    if (kv::isPlainIdentifier(k.partnerAmountField) &&
        db.columnsOf(k.lineTable).contains(k.partnerAmountField.toLower()))
        field = k.partnerAmountField;
    // A bill without lines sums to null, so coalesce keeps its row with amount 0.
    return head + QStringLiteral(
                      "%1coalesce((SELECT round(sum(l.%2), 6) FROM %3 l WHERE l.finterid = a.finterid), 0) "
                      "AS famount, CAST(NULL AS VARCHAR(255)) AS fmemory FROM %4 a WHERE %5")
                      .arg(sign, field, k.lineTable, k.headerTable, where);
}

}  // namespace

QString PartnerMove::viewStatement(kv::Database& db) {
    QStringList legs;
    for (const BillKindDef& k : allBillKinds())
        if (const QString l = leg(db, k); !l.isEmpty()) legs << l;
    // With no legs, a SELECT that returns no rows still gives the view its columns.
    if (legs.isEmpty())
        legs << QStringLiteral(
            "SELECT 0 AS fpartnertype, 0 AS fpartnerid, 0 AS ftrantype, 0 AS finterid, CAST(NULL AS DATE) AS "
            "fdate, CAST(NULL AS VARCHAR(50)) AS fbillno, CAST(0 AS NUMERIC(18,6)) AS famount, CAST(NULL AS "
            "VARCHAR(255)) AS fmemory WHERE 1 = 0");
    return QStringLiteral("CREATE VIEW %1 AS ").arg(kv::PartnerOpening::viewName()) +
           legs.join(QStringLiteral(" UNION ALL "));
}

void PartnerMove::createView(kv::Database& db) {
    kv::JoiningTransaction tx(db);
    db.exec(QStringLiteral("DROP VIEW IF EXISTS %1").arg(kv::PartnerOpening::viewName()));
    db.exec(viewStatement(db));
    tx.commit();
}

}  // namespace bills
