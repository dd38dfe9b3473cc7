/*
 * Computes customer and supplier balances, statements and ledgers. Balances come straight from the
 * partner table's current amount. Statement and ledger take the partners in range as the output
 * order, collect openings and moves in maps by partner id, and join them in memory; moves are read
 * for all partners of the type, and those outside the range drop out because only listed partners
 * are walked. The bill kind's balance sign decides on which side a move counts.
 */
#include "reports/trade/partnerreports.h"

#include <map>

#include "bills/framework/billkind.h"
#include "common/rows.h"
#include "common/stock/partneropening.h"
#include "common/stock/stockmovement.h"
#include "reports/trade/tradesupport.h"

namespace tradereport {

using kv::Decimal;
using kv::PartnerOpening;

namespace {

// Raises the balance: a kind whose bills add to it when saved.
bool raises(int tranType) {
    // A kind that is not registered, or whose sign is 0, counts as lowering; only a positive sign
    // raises.
    const bills::BillKindDef* k = bills::billKind(tranType);
    return k && k->balanceSign > 0;
}

struct Partner {
    int id = 0;
    QString number;
    QString name;
};

// The range condition brings its own leading AND or is empty, hence the constant 1 = 1 before it.
// The order set here is the partner order of both the statement and the ledger.
std::vector<Partner> partnersIn(kv::Database& db, int type, const PartnerRange& r) {
    kv::Params params;
    const QString cond = partnerRangeCondition(db, r, QStringLiteral("p"), params);
    kv::Rows q =
        db.exec(QStringLiteral("SELECT p.fitemid, coalesce(p.fNumber, ''), coalesce(p.fName, '') FROM %1 p "
                               "WHERE 1 = 1%2 ORDER BY %3")
                    .arg(PartnerOpening::partnerTable(type), cond,
                         db.pick(QStringLiteral("p.fNumber"), QStringLiteral("p.fNumber COLLATE \"C\""))),
                params);
    std::vector<Partner> out;
    while (q.next()) out.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

}  // namespace

QString partnerRangeCondition(kv::Database& db, const PartnerRange& r, const QString& alias,
                              kv::Params& params) {
    return codeRangeCondition(db, alias + QStringLiteral(".fNumber"), {r.from, r.to}, params);
}

// A null balance counts as 0 and leaves the partner out, just like a stored 0.
std::vector<BalanceRow> partnerBalances(kv::Database& db, int type, const PartnerRange& r) {
    kv::Params params;
    const QString cond = partnerRangeCondition(db, r, QStringLiteral("p"), params);
    kv::Rows q = db.execWhole(
        QStringLiteral(
            "SELECT p.fitemid, coalesce(p.fNumber, ''), coalesce(p.fName, ''), coalesce(p.famount, 0) "
            "FROM %1 p WHERE coalesce(p.famount, 0) <> 0%2 ORDER BY %3")
            .arg(PartnerOpening::partnerTable(type), cond,
                 db.pick(QStringLiteral("p.fNumber"), QStringLiteral("p.fNumber COLLATE \"C\""))),
        params);
    std::vector<BalanceRow> out;
    while (q.next())
        out.push_back(
            {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), kv::decimalAt(q, 3)});
    return out;
}

std::vector<StatementRow> partnerStatement(kv::Database& db, int type, const PartnerRange& r,
                                           const QDate& from, const QDate& to) {
    const std::vector<Partner> partners = partnersIn(db, type, r);
    const std::map<int, Decimal> opening = PartnerOpening::at(db, type, from);
    std::map<int, std::pair<Decimal, Decimal>> moved;  // raised, lowered
    // Grouped by kind as well as partner, because the side is decided per kind after reading. Both
    // dates are included.
    kv::Rows q =
        db.execWhole(QStringLiteral("SELECT fpartnerid, ftrantype, round(sum(famount), 6) FROM %1 WHERE "
                                    "fpartnertype = ? AND fdate >= ? AND fdate <= ? GROUP BY fpartnerid, "
                                    "ftrantype")
                         .arg(PartnerOpening::viewName()),
                     {type, from, to});
    while (q.next()) {
        auto& m = moved[q.value(0).toInt()];
        const Decimal amount = kv::decimalAt(q, 2);
        // Amounts carry the sign of their effect on the balance, so subtracting turns a lowering
        // into a positive figure. A kind with bills of -300 and a red one of +50 arrives as -250
        // and adds 250 to the lowered side, leaving the raised side alone.
        if (raises(q.value(1).toInt()))
            m.first += amount;
        else
            m.second -= amount;
    }
    std::vector<StatementRow> out;
    for (const Partner& p : partners) {
        StatementRow s;
        s.partnerId = p.id;
        s.number = p.number;
        s.name = p.name;
        // A partner missing from either map keeps zeros, so having only an opening or only moves
        // is enough.
        if (auto it = opening.find(p.id); it != opening.end()) s.opening = it->second;
        if (auto it = moved.find(p.id); it != moved.end()) {
            s.raised = it->second.first;
            s.lowered = it->second.second;
        }
        // Moves that cancel out still show: opening 0, raised 100 and lowered 100 close at 0, yet
        // the partner stays.
        if (s.opening.isZero() && s.raised.isZero() && s.lowered.isZero() && s.closing().isZero()) continue;
        out.push_back(s);
    }
    return out;
}

std::vector<LedgerRow> partnerLedger(kv::Database& db, int type, const PartnerRange& r, const QDate& from,
                                     const QDate& to) {
    const std::vector<Partner> partners = partnersIn(db, type, r);
    const std::map<int, Decimal> opening = PartnerOpening::at(db, type, from);
    // Each partner's bills keep the order in which the query delivers them, so date and number
    // order survive the regrouping.
    std::map<int, std::vector<LedgerRow>> moves;
    // The left join keeps bills whose kind has no caption record, with an empty caption; otherwise
    // fNewBillName wins over the default name. finterid settles the order of bills with equal date
    // and number.
    kv::Rows q =
        db.exec(QStringLiteral("SELECT v.fpartnerid, v.finterid, v.ftrantype, coalesce(n.fNewBillName, "
                               "n.fDefaultBillName, ''), coalesce(v.fbillno, ''), v.fdate, v.famount, "
                               "coalesce(v.fmemory, '') FROM %1 v LEFT JOIN tblMaxBillNo n ON n.fTypeId = "
                               "v.ftrantype WHERE v.fpartnertype = ? AND v.fdate >= ? AND v.fdate <= ? "
                               "ORDER BY v.fpartnerid, v.fdate, %2, v.finterid")
                    .arg(PartnerOpening::viewName(),
                         db.pick(QStringLiteral("v.fbillno"), QStringLiteral("v.fbillno COLLATE \"C\""))),
                {type, from, to});
    while (q.next()) {
        LedgerRow l;
        l.partnerId = q.value(0).toInt();
        l.interId = q.value(1).toLongLong();
        l.tranType = q.value(2).toInt();
        l.exp = q.value(3).toString();
        l.billNo = q.value(4).toString();
        l.date = kv::dateFromDb(q.value(5));
        const Decimal amount = kv::decimalAt(q, 6);
        l.kind = raises(l.tranType) ? kLedgerRaises : kLedgerLowers;
        // Same sign rule as in the statement: a lowering bill of -300 is listed as 300, and a red
        // one of +50 as -50.
        l.amount = l.kind == kLedgerRaises ? amount : -amount;
        l.memory = q.value(7).toString();
        moves[l.partnerId].push_back(l);
    }
    std::vector<LedgerRow> out;
    for (const Partner& p : partners) {
        const auto o = opening.find(p.id);
        const auto m = moves.find(p.id);
        const Decimal start = o == opening.end() ? Decimal() : o->second;
        // A zero opening drops the partner only when there are no moves; with moves, an opening
        // row of 0 is written so that the bills have a starting figure. From 100, a raise of 50
        // and a lowering of 30 lead to 120.
        if (start.isZero() && m == moves.end()) continue;
        LedgerRow head;
        head.partnerId = p.id;
        head.name = p.name;
        head.kind = kLedgerOpening;
        head.exp = QStringLiteral("期初余额");
        head.amount = start;
        out.push_back(head);
        if (m == moves.end()) continue;
        // Works on a copy, since the partner's name is not part of the moves query and is filled
        // in here.
        for (LedgerRow l : m->second) {
            l.name = p.name;
            out.push_back(l);
        }
    }
    return out;
}

}  // namespace tradereport
