#pragma once

#include <QString>

namespace kv {
class Database;
}

namespace bills {

// The partner moves (vPartnerMove, named by kv::PartnerOpening::viewName): one row per non-void bill
// of a kind that moves a partner's balance, generated from the kinds' records so that posting,
// closing and the receivable reports read one definition. Columns: fpartnertype (1 customer,
// 2 supplier), fpartnerid, ftrantype, finterid, fdate, fbillno, famount (what the bill adds to the
// balance: a kind's sign applied, a red money bill the other way, a red stock bill by its stored
// negative amounts) and fmemory (a money bill's note).
class PartnerMove {
public:
    static QString viewStatement(kv::Database& db);
    // Drops and creates the view (in the caller's transaction when one is open). Throws DbError.
    static void createView(kv::Database& db);
};

}  // namespace bills
