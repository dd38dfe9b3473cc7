/*
 * Gives each criterion its text key, which the criteria panel uses as the object name of its range
 * and check widgets. The table is indexed by the enum's value, and a compile-time check of order
 * and length is what lets keyOf do without a search. everyCriterion walks the same table, so both
 * agree on the set.
 */
#include "reports/frame/criterion.h"

#include <iterator>

namespace reportframe {

namespace {

// The key points to a string literal in plain ASCII, so it needs no owner and converts with
// fromLatin1.
struct Named {
    Criterion c;
    const char* key;
};

// The one place a criterion's key is spelt.
constexpr Named kKeys[] = {
    {Criterion::Item, "item"},
    {Criterion::Stock, "stock"},
    {Criterion::Place, "place"},
    {Criterion::Team, "team"},
    {Criterion::Customer, "customer"},
    {Criterion::Salesman, "salesman"},
    {Criterion::Supplier, "supplier"},
    {Criterion::Dept, "dept"},
    {Criterion::Partner, "partner"},
    {Criterion::Colour, "colour"},
    {Criterion::First, "first"},
    {Criterion::Second, "second"},
    {Criterion::Die, "die"},
    {Criterion::Product, "product"},
    {Criterion::Maker, "maker"},
    {Criterion::ItemExact, "itemExact"},
    {Criterion::StockExact, "stockExact"},
    {Criterion::SupplierExact, "supplierExact"},
    {Criterion::DeptExact, "deptExact"},
    {Criterion::NoTeam, "noTeam"},
    {Criterion::ItemOnly, "itemOnly"},
    {Criterion::PerStock, "perStock"},
    {Criterion::NoMovement, "noMovement"},
    {Criterion::ZeroBalance, "zeroBalance"},
    {Criterion::Transfers, "transfers"},
    {Criterion::Adjustments, "adjustments"},
    {Criterion::Locked, "locked"},
    {Criterion::ByCustomer, "byCustomer"},
    {Criterion::Batch, "batch"},
    {Criterion::OnlyOff, "onlyOff"},
    {Criterion::Short, "short"},
    {Criterion::Excess, "excess"},
    {Criterion::Normal, "normal"},
    {Criterion::ShowAtStart, "chkTip"},
    {Criterion::UnreturnedOnly, "Check1"},
    {Criterion::DieMade, "chk0"},
    {Criterion::DieTrial, "chk1"},
    {Criterion::DieReturned, "chk2"},
    {Criterion::DieOut, "chk3"},
    {Criterion::DieScrapped, "chk4"},
    {Criterion::DieRepaired, "chk5"},
    {Criterion::DieRequested, "chk6"},
    {Criterion::DieReceived, "chk7"},
    {Criterion::DieStored, "chk8"},
};

// the table follows the enum, so a criterion's entry is at its value
constexpr bool inOrder() {
    // Were Stock listed first, index 0 would hold the value 1 and the build would stop.
    for (std::size_t i = 0; i < std::size(kKeys); ++i)
        if (static_cast<std::size_t>(kKeys[i].c) != i) return false;
    // DieStored stands for the end of the enum; a criterion added after it has to take its place
    // here and get its own entry.
    return static_cast<std::size_t>(Criterion::DieStored) + 1 == std::size(kKeys);
}
static_assert(inOrder(), "kKeys lists every criterion in the enum's order");

}  // namespace

// The index is not checked, so c must be a named criterion, not a number cast to one.
QString keyOf(Criterion c) { return QString::fromLatin1(kKeys[static_cast<std::size_t>(c)].key); }

QList<Criterion> everyCriterion() {
    QList<Criterion> out;
    for (const Named& n : kKeys) out << n.c;
    return out;
}

}  // namespace reportframe
