#pragma once

#include <QSet>
#include <QString>
#include <vector>

#include "common/database.h"

namespace kv {

// The key by which base-data codes are compared: the code with the case of every letter folded (Unicode
// simple case folding, one character for one), so that "ＡＢＣ" and "ａｂｃ", "ÄÖB" and "äöb", "ΣΑΒ" and
// "σαβ" share a key as "AB-1" and "ab-1" do. The engines' lower() is no such rule: SQLite's folds ASCII
// letters only, PostgreSQL's follows the database's locale. Stored beside the code in fNumberKey of
// tblItem and tblSubType by every write of a code; a code written without it leaves no key (the account
// set's triggers clear it), and the next sign-in writes it.
QString codeKey(const QString& code);

// An account set clears a key that a change of its code left as it was (an earlier release writes codes
// without their keys), so a code changed into one of the same key has its key written again after the
// change: true for such a change from `stored` to `typed`.
inline bool keyWrittenAgain(const QString& stored, const QString& typed) {
    return stored != typed && codeKey(stored) == codeKey(typed);
}

// The rows that a typed code names whatever the case of its letters, the exact code first (the order of
// the rest as read). `select` is a statement that ends in a condition "%1", where the key's condition on
// `keyColumn` goes; `params` bind its other marks, all before it. Rows written without their key (by a
// script, or by an earlier release since the account set was brought up to date) are found by their
// code. `numberColumn`: where a row holds its code.
// The key's index is the one a look-up should take, whatever the statistics say: a statement names its
// class as a filter the indexes cannot take ("fitemclassid + 0 = ?"), since statistics gathered while a
// class was empty make an index led by the class look as cheap, and reading it reads the class whole.
// On PostgreSQL the statement is planned for its values each time (plan_cache_mode force_custom_plan
// around it, sent with it): a plan kept from when the table was small would read it whole.
std::vector<QVariantList> rowsOfCode(Database& db, const QString& select, const QString& keyColumn,
                                     const Params& params, const QString& code, int numberColumn);

using Statements = std::vector<std::pair<QString, Params>>;

// The same for many codes at once: the rows whose codes have the key of one of `codes`, in no order.
// `select` ends in "%1" as above. `before` runs first in the same round trip (a lock), its rows dropped.
// Each key is a look-up of the key's index, whatever the statistics say (selectPlannedEachTime by
// indexes): a few hundred keys priced by the statistics of a class of some ten thousand records plan a
// read of the whole table, which grows with it.
std::vector<QVariantList> rowsOfCodes(Database& db, const QString& select, const QString& keyColumn,
                                      const Params& params, const QStringList& codes, int numberColumn,
                                      const Statements& before = {});

// rowsOfCodes in two steps, for a caller that sends its statements in one round trip with others
// (selectPlannedEachTime by indexes): its statements, then, of what they read, the rows it returns.
class CodesRead {
public:
    CodesRead(const QString& select, const QString& keyColumn, const Params& params, const QStringList& codes,
              int numberColumn);
    // None when there are no codes.
    const Statements& statements() const { return statements_; }
    // `read`: the rows of the first of those statements; the others follow it.
    std::vector<QVariantList> rows(std::vector<std::vector<QVariantList>>::iterator read) const;

private:
    QSet<QString> keys_;
    Statements statements_;
    int numberColumn_;
};

// How selectPlannedEachTime has PostgreSQL plan its statements: for their values; or for their values
// and by the indexes their conditions can take, never by reading a table whole.
enum class PlannedBy { Values, Indexes };

// Reads statements' rows whole, kept prepared and on PostgreSQL planned for their values, as above, in
// one round trip (SQLite, which keeps no statistics of an account set, plans each once).
std::vector<std::vector<QVariantList>> selectPlannedEachTime(Database& db, const Statements& statements,
                                                             PlannedBy by = PlannedBy::Values);
std::vector<QVariantList> selectPlannedEachTime(Database& db, const QString& sql, const Params& params);

}  // namespace kv
