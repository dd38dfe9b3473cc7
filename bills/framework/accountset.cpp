#include "bills/framework/accountset.h"

#include "bills/framework/billview.h"
#include "bills/framework/layoutprofile.h"
#include "bills/framework/partnermove.h"

namespace bills {

void buildAccountSet(kv::Database& db, kv::AccountTemplate t) {
    kv::Transaction tx(db);
    kv::buildAccountSchema(db, t);
    // The bill views and their column descriptions come from the layout rows just seeded, by the
    // generation the layout designer's save runs, so the two never disagree.
    for (int kind : layoutProfileKinds()) {
        writeViewDescriptions(db, kind);
        createBillView(db, kind);
    }
    // the moves of the partners' balances, from each kind's partner definition
    PartnerMove::createView(db);
    tx.commit();
}

bool buildSqliteAccountSet(const QString& path, kv::AccountTemplate t, QString* error) {
    return kv::buildSqliteAccountSet(path, t, &buildAccountSet, error);
}

}  // namespace bills
