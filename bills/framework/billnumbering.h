#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "common/database.h"

namespace bills {

// A kind's numbering rule (tblMaxBillNo).
struct NumberRule {
    int kind = 0;
    QString pattern;     // fixed text with the tokens 年 月 日 序号
    qint64 lastNo = 0;   // last sequence number given
    int length = 4;      // sequence digits
    int yearDigits = 2;  // NULL reads as 2
    QString caption;     // fNewBillName, else fDefaultBillName
};

struct BillNumber {
    QString billNo;    // fbillno
    QString sequence;  // fBillNumber: the sequence part with its leading zeros
    bool reused = false;
    bool carried = false;  // a bill carries it already: the pattern, without 序号, gives no other
};

class BillNumbering {
public:
    static std::optional<NumberRule> rule(kv::Database& db, int kind);

    // "CG年月序号", 2007-03-05, 4 year digits, "0042" -> "CG2007030042". Year digits 0 drop the year.
    static QString fill(const QString& pattern, const QDate& date, int yearDigits, const QString& sequence);
    // Only a pattern with 序号 gives more than one number for a date.
    static bool hasSequence(const QString& pattern);
    // Zero-padded to `length` digits; longer numbers are not cut.
    static QString pad(qint64 n, int length);
    // A sequence text re-padded to the kind's length ("7" -> "0007").
    static QString repad(const QString& sequence, int length);

    // The most digits the counter gives: fBillNo is INTEGER, at most 2147483647 on PostgreSQL (and in
    // the numbering window).
    static constexpr int kCounterDigits = 10;
    // The longest number `pattern` can give, in characters: 年 at the year's four digits, 月 and 日 at
    // two, 序号 at `length` digits or, as a number grown past its length is not cut, at the counter's
    // most digits.
    static int longestNumber(const QString& pattern, int length);
    // The width of fbillno in the kind's header table, as the schema declares it; 0 when it has none.
    static int numberWidth(kv::Database& db, int kind);
    // The statement numberWidth reads, to go with other reads of `headerTable`, and the width its rows
    // give.
    static std::pair<QString, kv::Params> numberWidthRead(kv::Database& db, const QString& headerTable);
    static int numberWidthOf(kv::Database& db, const std::vector<QVariantList>& rows);
    // The refusal of a kind's pattern (its 前缀) whose longest number fbillno cannot hold; empty when
    // every number it gives fits.
    static QString patternRefusal(kv::Database& db, int kind, const QString& pattern, int length);
    static QString longPatternText(int longest, int width);
    // The refusal of a save whose number, drawn or renumbered by a pattern set outside the numbering
    // window, fbillno cannot hold; nothing is stored.
    static QString longNumberText(int width);

    // What a new bill would get, for display; reads only. Empty when the kind has no rule. Like the
    // draw it passes numbers bills already carry.
    static BillNumber preview(kv::Database& db, int kind, const QDate& date, bool reuseFreed);
    // The number of a bill that keeps its sequence (a changed bill whose date moved).
    static QString numberFor(kv::Database& db, int kind, const QDate& date, const QString& sequence);
    // A stored bill changed to `date`: it keeps the number it carries (typed or drawn) while the date
    // stays in its numbering period, where the pattern's 年 月 日 read the same; moved out of it, its
    // sequence takes the new date's parts. Without a sequence or a rule it keeps its number.
    static QString numberOnDateChange(kv::Database& db, int kind, const QString& stored,
                                      const QString& sequence, const QDate& storedDate, const QDate& date);

    // Inside the bill's transaction: takes the lowest freed sequence of the kind when reuse is on
    // (its row is removed), else advances the kind's last number. A rollback gives it back.
    // A number a bill of the kind's header table already carries (typed, of any kind sharing the
    // table's unique index) is passed: the next free one is given and the last number set to it; a
    // freed number so carried stays freed. A pattern without 序号 gives its one number even when a bill
    // carries it (`carried`). Throws DbError when the kind has no rule.
    static BillNumber draw(kv::Database& db, int kind, const QDate& date, bool reuseFreed);

    // PostgreSQL: the table expressions with which a new bill's last statement draws its number while
    // it writes its header, so that the number's rows stay locked only from that statement to the
    // commit and a failed save gives the number back. With `reuseFreed` the lowest freed number no
    // other session holds is taken and removed (every freed copy of it); only when there is none does
    // the kind's last number advance, and a freed copy of the number so given is removed with it. As
    // in draw(), numbers bills carry are passed, in the same statement; a pattern without 序号 whose one
    // number a bill carries fails the number's expression with the text of duplicateNumberText(true), a
    // number longer than `width` (fbillno's; 0: none) with longNumberText(width). A number stored by a
    // session that commits after the statement began is met by the header's unique index.
    struct DrawSql {
        QString with;       // table expressions for a WITH clause, without the keyword
        kv::Params params;  // their parameters, in order
        QString billNo;     // expression of the number (NULL when the kind has no rule)
        QString sequence;   // expression of its sequence part
    };
    static DrawSql drawSql(int kind, const QDate& date, bool reuseFreed, int width);
    static QString noRuleText(int kind);

    // Keeps a deleted bill's sequence for reuse within its kind; empty or zero sequences are not kept.
    static void release(kv::Database& db, int kind, const QString& sequence);
    // The sequences of several bills, in one statement.
    static void release(kv::Database& db, int kind, const QStringList& sequences);
};

}  // namespace bills
