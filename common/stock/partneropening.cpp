/*
 * Works out partner balances at a day and stores them as a period's openings. basisFor chooses the
 * starting figures and the range of moves to add, openingSql turns that choice into one statement,
 * at reads it into a map, and store inserts its rows for the next period. Parameters are
 * positional, so they must be pushed in the order their placeholders appear in the final text. The
 * marker row of partner 0 ties the parts together: store writes it, basisFor looks for it, remove
 * deletes it.
 */
#include "common/stock/partneropening.h"

#include "common/rows.h"

namespace kv {

namespace {

struct Tables {
    QString balances;  // stored openings per period
    QString column;    // its partner column
};

// Any type other than kCustomer is taken as the supplier side, here and in partnerTable.
Tables tablesOf(int type) {
    if (type == PartnerOpening::kCustomer) return {QStringLiteral("tblcustbal"), QStringLiteral("fcustid")};
    return {QStringLiteral("tblsuppbal"), QStringLiteral("fsupplyid")};
}

}  // namespace

QString PartnerOpening::partnerTable(int type) {
    return type == kCustomer ? QStringLiteral("tblOrganization") : QStringLiteral("tblSupply");
}

PartnerOpening::Basis PartnerOpening::basisFor(Database& db, int type, const QDate& day) {
    Basis b;
    b.toExclusive = day;
    const PeriodRef start = StockPeriods::readStart(db);
    if (start.year == 0) {
        // not started: every move before the day
        b.from = QDate(1900, 1, 1);
        return b;
    }
    const auto first = StockPeriods::range(db, start);
    if (!first) throw DbError(DbErrorKind::Statement, QStringLiteral("启用期间不在期间表中!"));
    b.from = first->start;
    // At or before the start both ends are the start day, so the range is empty and the initial
    // amounts stand alone.
    if (day <= first->start) {
        b.toExclusive = first->start;
        return b;
    }
    const Tables t = tablesOf(type);
    // Looks for the marker rather than balances, so a period where every balance was 0 still
    // counts as stored. The start period is left out because its openings are the initial amounts.
    // A period starting on `day` itself qualifies, and then no moves are added.
    kv::Rows q = db.exec(
        QStringLiteral("SELECT b.fyear, b.fperiod, p.fStartDate FROM %1 b JOIN tblPeriod p ON p.fTypeId = 1 "
                       "AND p.fYear = b.fyear AND p.fPeriod = b.fperiod WHERE b.%2 = 0 AND p.fStartDate <= ? "
                       "AND p.fStartDate > ? ORDER BY p.fStartDate DESC LIMIT 1")
            .arg(t.balances, t.column),
        {day, first->start});
    if (q.next()) {
        b.stored = true;
        b.period = {q.value(0).toInt(), q.value(1).toInt()};
        b.from = dateFromDb(q.value(2));
    }
    return b;
}

QString PartnerOpening::openingSql(Database& db, int type, const QDate& day, Params& params) {
    const Basis b = basisFor(db, type, day);
    const Tables t = tablesOf(type);
    QString stored;
    if (b.stored) {
        stored = QStringLiteral(
                     "SELECT %1 AS fpartnerid, famount FROM %2 WHERE fyear = ? AND fperiod = ? AND "
                     "%1 <> 0")
                     .arg(t.column, t.balances);
        // Pushed before the two dates below, because the stored part stands first in the UNION
        // ALL.
        params.push_back(b.period.year);
        params.push_back(b.period.period);
    } else {
        // A partner without an initial amount counts as 0 and still gets a row.
        stored = QStringLiteral(
                     "SELECT fitemid AS fpartnerid, coalesce(fInitAmount, 0) AS famount FROM %1 WHERE "
                     "fitemid <> 0")
                     .arg(partnerTable(type));
    }
    const QString moved = QStringLiteral(
                              "SELECT fpartnerid, famount FROM %1 WHERE fpartnertype = %2 AND fdate >= ? "
                              "AND fdate < ?")
                              .arg(viewName())
                              .arg(type);
    params.push_back(b.from);
    params.push_back(b.toExclusive);
    // UNION ALL keeps equal rows: an opening of 100 and a move of 100 for one partner sum to 200,
    // where UNION would merge them into 100.
    return QStringLiteral(
               "SELECT x.fpartnerid, round(sum(x.famount), 6) AS famount FROM (%1 UNION ALL %2) x "
               "GROUP BY x.fpartnerid")
        .arg(stored, moved);
}

std::map<int, Decimal> PartnerOpening::at(Database& db, int type, const QDate& day) {
    Params params;
    const QString sql = openingSql(db, type, day, params);
    std::map<int, Decimal> out;
    kv::Rows q = db.exec(sql, params);
    while (q.next()) out[q.value(0).toInt()] = decimalAt(q, 1);
    return out;
}

void PartnerOpening::store(Database& db, PeriodRef next, const QDate& nextStart) {
    // an account set built before the moves were defined keeps closing; its openings stay those of
    // the start period plus the moves
    if (!db.hasTable(viewName())) return;
    for (int type : {kCustomer, kSupplier}) {
        const Tables t = tablesOf(type);
        // Must run before openingSql: a marker left from an earlier store would make basisFor pick
        // this same period, and the new openings would be read from the rows being replaced.
        db.execAffected(QStringLiteral("DELETE FROM %1 WHERE fyear = ? AND fperiod = ?").arg(t.balances),
                        {next.year, next.period});
        // Year and period come first, for the two CAST placeholders ahead of the inner statement;
        // openingSql appends its own after them.
        Params params{next.year, next.period};
        const QString opening = openingSql(db, type, nextStart, params);
        db.execAffected(
            QStringLiteral("INSERT INTO %1 (fyear, fperiod, %2, famount) SELECT CAST(? AS INTEGER), "
                           "CAST(? AS INTEGER), o.fpartnerid, o.famount FROM (%3) o WHERE o.famount <> 0")
                .arg(t.balances, t.column, opening),
            params);
        // Written even when no partner has a balance; without it basisFor would pass over this
        // period.
        db.execAffected(QStringLiteral("INSERT INTO %1 (fyear, fperiod, %2, famount) VALUES (?, ?, 0, 0)")
                            .arg(t.balances, t.column),
                        {next.year, next.period});
    }
}

// The marker goes with the balances, so basisFor falls back to an earlier stored period or to the
// initial amounts.
void PartnerOpening::remove(Database& db, PeriodRef p) {
    for (int type : {kCustomer, kSupplier})
        db.execAffected(
            QStringLiteral("DELETE FROM %1 WHERE fyear = ? AND fperiod = ?").arg(tablesOf(type).balances),
            {p.year, p.period});
}

}  // namespace kv
