/*
 * Answers which bill kinds have a trait and which keep their bills in a given table, by scanning
 * constant tables filled from include files at compile time. The SQL builders all take a trait's
 * kinds through numberList, and each puts its own text in place of an empty list. A third table
 * maps traits to names, which expand needs to resolve the tokens of a script. Nothing changes at
 * run time, so the calls need no order.
 */
#include "common/stock/kindtraits.h"

#include <QRegularExpression>
#include <algorithm>

#include "common/database.h"

namespace kv {

namespace {

// One trait per row: a kind with several traits takes several rows.
struct KindWithTrait {
    int kind;
    KindTrait trait;
};
constexpr KindWithTrait kKindTraits[] = {
#include "kinds/kindtraits.inc"
};

struct KindTablesRow {
    int kind;
    const char* header;
    const char* lines;  // empty: the kind has no lines
};
constexpr KindTablesRow kKindTables[] = {
#include "kinds/kindtables.inc"
};

// The kinds whose table `pick` gives is `table`, ascending (the rows are by number).
QList<int> kindsIn(const QString& table, const char* KindTablesRow::*pick) {
    QList<int> out;
    // Without this, an empty name would match each row whose `lines` is empty and return the kinds
    // that have no lines.
    if (table.isEmpty()) return out;
    for (const KindTablesRow& r : kKindTables)
        if (table.compare(QLatin1String(r.*pick), Qt::CaseInsensitive) == 0) out << r.kind;
    return out;
}

struct TraitName {
    KindTrait trait;
    const char* name;
};
// A trait without a row here has no name: nameOf returns an empty string for it and expand throws
// on its token.
constexpr TraitName kTraitNames[] = {
    {KindTrait::Opening, "opening"},
    {KindTrait::Produced, "produced"},
    {KindTrait::FromSupplier, "fromSupplier"},
    {KindTrait::Sold, "sold"},
    {KindTrait::ToProduction, "toProduction"},
    {KindTrait::Counted, "counted"},
    {KindTrait::AmountOnly, "amountOnly"},
    {KindTrait::SupplierOrder, "supplierOrder"},
    {KindTrait::CustomerOrder, "customerOrder"},
};

QString numberList(KindTrait t) {
    QStringList out;
    for (int k : KindTraits::kindsWith(t)) out << QString::number(k);
    return out.join(u',');
}

}  // namespace

QList<int> KindTraits::kindsWith(KindTrait t) {
    QList<int> out;
    for (const KindWithTrait& k : kKindTraits)
        if (k.trait == t && !out.contains(k.kind)) out << k.kind;
    // The sort gives the ascending order the header promises, whatever the order of the rows.
    std::sort(out.begin(), out.end());
    return out;
}

bool KindTraits::has(int kind, KindTrait t) {
    for (const KindWithTrait& k : kKindTraits)
        if (k.kind == kind && k.trait == t) return true;
    return false;
}

QString KindTraits::in(KindTrait t, const QString& column) {
    const QString list = numberList(t);
    // PostgreSQL rejects "IN ()", so an empty list becomes a constant condition.
    if (list.isEmpty()) return QStringLiteral("1 = 0");
    return QStringLiteral("%1 IN (%2)").arg(column, list);
}

QString KindTraits::notIn(KindTrait t, const QString& column) {
    const QString list = numberList(t);
    // Nothing is excluded, so rows with a NULL column pass too, which NOT IN over a real list
    // would drop.
    if (list.isEmpty()) return QStringLiteral("1 = 1");
    return QStringLiteral("%1 NOT IN (%2)").arg(column, list);
}

QString KindTraits::nameOf(KindTrait t) {
    for (const TraitName& n : kTraitNames)
        if (n.trait == t) return QLatin1String(n.name);
    return {};
}

// The match is exact, letter case included. On false `t` keeps its value, and it may be null when
// only the answer matters.
bool KindTraits::named(const QString& name, KindTrait* t) {
    for (const TraitName& n : kTraitNames)
        if (name == QLatin1String(n.name)) {
            if (t) *t = n.trait;
            return true;
        }
    return false;
}

QString KindTraits::expand(const QString& sql) {
    static const QRegularExpression token(QStringLiteral("\\{kinds:([A-Za-z]+)\\}"));
    QString out;
    qsizetype from = 0;
    for (auto it = token.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        KindTrait trait{};
        if (!named(name, &trait))
            throw DbError(DbErrorKind::Statement, QStringLiteral("unknown kind trait %1").arg(name));
        const QString list = numberList(trait);
        // Copies the text between the previous token and this one. With kinds 3 and 7 sold, "k IN
        // ({kinds:sold})" becomes "k IN (3,7)".
        out += sql.mid(from, m.capturedStart() - from);
        // no kind of the trait: a list no kind number is in
        out += list.isEmpty() ? QStringLiteral("NULL") : list;
        from = m.capturedEnd();
    }
    // A match ends past position 0, so 0 here means there was no token.
    if (from == 0) return sql;
    out += sql.mid(from);
    return out;
}

QList<int> KindTables::withHeader(const QString& table) { return kindsIn(table, &KindTablesRow::header); }

QList<int> KindTables::withLines(const QString& table) { return kindsIn(table, &KindTablesRow::lines); }

}  // namespace kv
