#pragma once

#include <QDate>
#include <QString>
#include <map>

#include "common/database.h"
#include "common/stock/stockprocs.h"

namespace kv {

// Partner balances at a day, as the stock openings are: the stored openings (tblcustbal /
// tblsuppbal) of the latest period that has them, at or before the day, plus the partner moves
// (the view vPartnerMove, which the bill framework generates from the kinds' records) from that
// period's start to the day before. A period's openings count as stored when its marker row
// (partner id 0, amount 0) is there; closing writes them, reopening deletes them. The start
// period's openings are the partners' own opening balances (fInitAmount).
class PartnerOpening {
public:
    static constexpr int kCustomer = 1;  // fpartnertype of the moves
    static constexpr int kSupplier = 2;
    static QString viewName() { return QStringLiteral("vPartnerMove"); }
    // tblOrganization / tblSupply
    static QString partnerTable(int type);

    struct Basis {
        bool stored = false;  // false: the opening balances fInitAmount
        PeriodRef period;     // whose stored openings count
        QDate from;           // the moves from this day ...
        QDate toExclusive;    // ... to the day before this one
    };
    static Basis basisFor(Database& db, int type, const QDate& day);

    // A statement of (fpartnerid, famount): the opening of every partner of the side that has a
    // stored opening or a move before the day; its values are appended to `params`.
    static QString openingSql(Database& db, int type, const QDate& day, Params& params);
    // The opening per partner at a day, in one statement. Throws DbError.
    static std::map<int, Decimal> at(Database& db, int type, const QDate& day);

    // Inside closing: the openings of period `next` (starting on `nextStart`), every partner whose
    // opening is not 0, and the markers.
    static void store(Database& db, PeriodRef next, const QDate& nextStart);
    // Inside reopening: the stored openings and markers of the period that is left.
    static void remove(Database& db, PeriodRef p);
};

}  // namespace kv
