/*
 * Turns a user's query choices into SQL text with bound parameters. Each condition begins with "
 * AND ", so it can only follow an existing WHERE term, and its values must be bound in the order
 * of its question marks. Column names and operators are pasted into the text, so they come from
 * fixed lists or pass kv::isPlainIdentifier first, while typed values are bound. Bad input comes
 * back as ok = false with a message, and the caller has to check that before using sql or params.
 * Criteria rows also go to one line of text and back.
 */
#include "bills/framework/querycondition.h"

#include "bills/framework/periodlock.h"
#include "common/rows.h"
#include "common/sqltext.h"
#include "common/textcheck.h"

namespace bills {

namespace {

// The one join word read as AND; any other non-empty join cell counts as OR.
const QString kAnd = QStringLiteral("与");

struct Comparison {
    const char* word;
    const char* op;  // operator shown in the hidden cell
};

// The fixed map of words to comparisons, per field type.
const QList<Comparison>& comparisons(int numType) {
    static const QList<Comparison> number = {{"大于", ">"}, {"大于等于", ">="}, {"等于", "="},
                                             {"小于", "<"}, {"小于等于", "<="}, {"不等于", "<>"}};
    // The trimmed operator also selects the branch in ConditionBuilder::build, which compares it
    // with the exact spelling "is not  null", two inner spaces included. A respelled entry here
    // would fall through to the branch that binds a value.
    static const QList<Comparison> text = {{"等于", "="},          {"包含", "Like"},
                                           {"不包含", "Not like"}, {"不等于", "<>"},
                                           {"为空", "Is null"},    {"不为空", " is not  null"},
                                           {"大于等于", ">="},     {"小于等于", "<="}};
    static const QList<Comparison> date = {{"等于", "="},      {"不等于", "<>"}, {"大于", ">"},
                                           {"大于等于", ">="}, {"小于", "<"},    {"小于等于", "<="}};
    static const QList<Comparison> none;
    switch (numType) {
        case 1:
            return number;
        case 2:
            return text;
        case 3:
            return date;
        default:
            return none;
    }
}

// The SQL operator of a word; empty when the word is not in the map.
QString sqlOperator(int numType, const QString& word) {
    const QString w = word.trimmed();
    for (const Comparison& c : comparisons(numType))
        if (w == QString::fromUtf8(c.word)) return QString::fromLatin1(c.op).trimmed();
    return {};
}

// Tries the layouts in turn, and the whole text must fit one: 2024-3-5 fails the first and matches
// the second, while a date followed by a time matches none. Empty text gives nullopt.
std::optional<QDate> parseDate(const QString& text) {
    const QString t = text.trimmed();
    for (const char* f : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    return std::nullopt;
}

}  // namespace

// Columns count from 1, and a cell holding only blanks counts as filled.
bool CriteriaRow::isEmpty(int lastCol) const {
    for (int c = 1; c <= lastCol; ++c)
        if (!at(c).isEmpty()) return false;
    return true;
}

QStringList comparisonWords(int numType) {
    QStringList l;
    for (const Comparison& c : comparisons(numType)) l << QString::fromUtf8(c.word);
    return l;
}

// Runs in the same order as comparisonWords, so an index into one list fits the other. The
// operators come untrimmed, as the cell shows them.
QStringList comparisonOperators(int numType) {
    QStringList l;
    for (const Comparison& c : comparisons(numType)) l << QString::fromLatin1(c.op);
    return l;
}

// The LEFT JOIN keeps fields that have no item class; their classKind reads as 0.
QList<QueryField> loadQueryFields(kv::Database& db, int kind) {
    kv::Rows q = db.exec(
        QStringLiteral(
            "SELECT a.fTitleName, a.fFieldName, a.fNumType, a.fItemClassId, a.fNumberName, b.fItemType "
            "FROM tblFindInfoEntry2 a LEFT JOIN tblItemClass b ON a.fItemClassId = b.fitemclassid "
            "WHERE a.fTypeId = ? ORDER BY a.fEntryId"),
        {kind});
    QList<QueryField> out;
    while (q.next()) {
        QueryField f;
        f.caption = q.value(0).toString().trimmed();
        f.fieldName = q.value(1).toString().trimmed();
        f.numType = q.value(2).toInt();
        f.classId = q.value(3).toInt();
        f.numberName = q.value(4).toInt();
        f.classKind = q.value(5).toString().trimmed().toInt();
        // build writes fieldName straight into its SQL and relies on this check.
        if (f.caption.isEmpty() || !kv::isPlainIdentifier(f.fieldName)) continue;
        if (f.numType < 1 || f.numType > 3) continue;
        out << f;
        // The limit counts the fields kept, not the rows read.
        if (out.size() == 50) break;
    }
    return out;
}

// The first match wins, whatever its case. The pointer leads into fields_, so it must not outlive
// that list.
const QueryField* ConditionBuilder::field(const QString& fieldName) const {
    const QString n = fieldName.trimmed();
    for (const QueryField& f : fields_)
        if (f.fieldName.compare(n, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

// The typed text is filled in last, so a "%1" inside it stays as typed.
QString ConditionBuilder::unknownFieldText(int row, const QString& name) {
    return QStringLiteral("查询条件第%1行的字段“%2”不是本单据的查询字段，请重新选择！").arg(row).arg(name);
}
QString ConditionBuilder::unknownWordText(int row, const QString& word) {
    return QStringLiteral("查询条件第%1行的比较关系“%2”无效，请重新选择！").arg(row).arg(word);
}
QString ConditionBuilder::badNumberText(int row, const QString& value) {
    return QStringLiteral("查询条件第%1行的数值“%2”不是数字！").arg(row).arg(value);
}
QString ConditionBuilder::controlCharsText(int row) {
    return kv::controlCharsText(QStringLiteral("查询条件第%1行的数值").arg(row));
}
QString ConditionBuilder::badDateText(int row, const QString& value) {
    return QStringLiteral("查询条件第%1行的数值“%2”不是日期！").arg(row).arg(value);
}

// Reads the join from column 1, the caption from 2, the field name from 3, the comparison word
// from 5 and the value from 7. Conditions are chained without inner brackets, so SQL precedence
// applies: a, OR b, AND c gives " AND (a OR b AND c)", which means a OR (b AND c). The first bad
// row ends the work; params may then already hold values of earlier rows.
ConditionSql ConditionBuilder::build(const QList<CriteriaRow>& rows) const {
    ConditionSql out;
    QString body;
    QList<TextTerm> terms;
    bool onlyAnd = true;
    for (int i = 0; i < rows.size(); ++i) {
        const CriteriaRow& r = rows[i];
        const int rowNo = i + 1;
        const QString join = r.at(1).trimmed();
        // Incomplete rows are skipped, not refused. The first row needs no join word.
        if ((i > 0 && join.isEmpty()) || r.at(2).trimmed().isEmpty() || r.at(5).trimmed().isEmpty()) continue;
        const QueryField* f = field(r.at(3));
        if (!f) {
            out.ok = false;
            out.error =
                unknownFieldText(rowNo, r.at(3).trimmed().isEmpty() ? r.at(2).trimmed() : r.at(3).trimmed());
            return out;
        }
        const QString word = r.at(5).trimmed();
        const QString op = sqlOperator(f->numType, word);
        if (op.isEmpty()) {
            out.ok = false;
            out.error = unknownWordText(rowNo, word);
            return out;
        }
        QString cond;
        const QString& col = f->fieldName;  // checked plain identifier
        const QString value = r.at(7);
        if (kv::hasControlChars(value)) {
            out.ok = false;
            out.error = controlCharsText(rowNo);
            return out;
        }
        if (f->numType == 1) {
            kv::Decimal d;
            // An empty number is accepted and binds a default Decimal; an empty date, by contrast,
            // is refused below.
            if (!value.trimmed().isEmpty() && !kv::Decimal::tryParse(value.trimmed(), &d)) {
                out.ok = false;
                out.error = badNumberText(rowNo, value);
                return out;
            }
            cond = QStringLiteral("%1 %2 CAST(? AS NUMERIC(18,6))").arg(col, op);
            out.params.emplace_back(d);
        } else if (f->numType == 3) {
            const std::optional<QDate> d = parseDate(value);
            if (!d) {
                out.ok = false;
                out.error = badDateText(rowNo, value);
                return out;
            }
            cond = QStringLiteral("%1 %2 ?").arg(col, op);
            out.params.emplace_back(*d);
        } else if (op == QLatin1String("Like") || op == QLatin1String("Not like")) {
            // Both sides are lowered so that case does not matter, and the ESCAPE character
            // belongs to kv::likeEscaped. A NULL column satisfies neither LIKE nor NOT LIKE, so
            // such bills are missing from both.
            cond = QStringLiteral("lower(CAST(%1 AS TEXT)) %2 lower(?) ESCAPE '\\'")
                       .arg(col, op == QLatin1String("Like") ? QStringLiteral("LIKE")
                                                             : QStringLiteral("NOT LIKE"));
            out.params.emplace_back(QStringLiteral("%") + kv::likeEscaped(value) + QStringLiteral("%"));
            // Only positive matches on a non-empty value become terms; an excluded text says
            // nothing about what a found row contains.
            if (op == QLatin1String("Like") && !value.isEmpty())
                terms << TextTerm{col, true, out.params.back()};
        } else if (op == QLatin1String("Is null")) {
            cond = col + QStringLiteral(" IS NULL");
        } else if (op == QLatin1String("is not  null")) {
            cond = col + QStringLiteral(" IS NOT NULL");
        } else {
            cond = QStringLiteral("%1 %2 ?").arg(col, op);
            out.params.emplace_back(value);
            if (op == QLatin1String("=") && !value.isEmpty()) terms << TextTerm{col, false, value};
        }
        // The first condition used drops its join word, even when rows before it were skipped.
        if (body.isEmpty()) {
            body = cond;
        } else {
            onlyAnd = onlyAnd && join == kAnd;
            body += (join == kAnd ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + cond;
        }
    }
    // Without the brackets, an OR among the rows would let bills past the conditions that stand
    // before this one.
    if (!body.isEmpty()) out.sql = QStringLiteral(" AND (") + body + QStringLiteral(")");
    // With ANDs alone, each term must hold for every row found. A single OR lets a row match
    // without a given term, so then none are handed out.
    if (onlyAnd) out.textTerms = terms;
    return out;
}

// Choice values not tested here add no condition. A status other than 0, 1 or NULL is found by
// neither audit choice, whereas any non-zero fcancellation counts as voided.
ConditionSql buildMainCondition(kv::Database& db, const StateChoices& c, const QDate& today) {
    ConditionSql out;
    // The open upper end takes in the whole last day even if fdate carries a time.
    auto range = [&](const QDate& from, const QDate& to) {  // [from, to)
        out.sql += QStringLiteral(" AND fdate >= ? AND fdate < ?");
        out.params.emplace_back(from);
        out.params.emplace_back(to);
    };
    switch (c.period) {
        case PeriodChoice::Today:
            range(today, today.addDays(1));
            break;
        case PeriodChoice::Month: {
            const QDate first(today.year(), today.month(), 1);
            // For 15 December 2024 this runs from 1 December up to, but not including, 1 January
            // 2025.
            range(first, first.addMonths(1));
            break;
        }
        case PeriodChoice::Year:
            range(QDate(today.year(), 1, 1), QDate(today.year() + 1, 1, 1));
            break;
        case PeriodChoice::CurrentPeriod: {
            const std::optional<CurrentPeriod> p = currentPeriod(db);
            if (!p || !p->end.isValid()) {
                out.ok = false;
                out.error = noCurrentPeriodText();
                return out;
            }
            // The period's end is its last day, so the day after it becomes the open bound.
            range(p->start, p->end.addDays(1));
            break;
        }
        case PeriodChoice::All:
            break;
    }
    // Each state compared in a form the planner estimates from the column's statistics, a NULL read as
    // 0: it guessed a coalesce() at a few bills of a year's thousands, and sorted every line of the year.
    if (c.audit == 1) out.sql += QStringLiteral(" AND fstatus = 1");
    if (c.audit == 2) out.sql += QStringLiteral(" AND (fstatus = 0 OR fstatus IS NULL)");
    if (c.voided == 1) out.sql += QStringLiteral(" AND fcancellation <> 0");
    if (c.voided == 2) out.sql += QStringLiteral(" AND (fcancellation = 0 OR fcancellation IS NULL)");
    if (c.red == 0) out.sql += QStringLiteral(" AND (frob = 0 OR frob IS NULL)");
    if (c.red == 1) out.sql += QStringLiteral(" AND frob = 1");
    return out;
}

// Compares two columns with each other, so nothing is bound. The first option with this code
// decides; an unknown code or an option without an operator adds no condition.
ConditionSql buildChoiceCondition(const QueryChoice& choice, int code) {
    static const QStringList ops = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                    QStringLiteral("<="), QStringLiteral(">"),  QStringLiteral(">=")};
    ConditionSql out;
    for (const ChoiceOption& o : choice.options) {
        if (o.code != code) continue;
        if (o.op.isEmpty()) return out;
        if (!ops.contains(o.op) || !kv::isPlainIdentifier(o.leftField) ||
            !kv::isPlainIdentifier(o.rightField)) {
            out.ok = false;
            out.error = QStringLiteral("%1的条件无效!").arg(choice.label);
            return out;
        }
        out.sql = QStringLiteral(" AND %1 %2 %3").arg(o.leftField, o.op, o.rightField);
        return out;
    }
    return out;
}

// Drops only the empty rows at the end. Those in between stay, so the row numbers in messages
// still fit. With no filled row, last stays -1 and the result is empty.
QList<CriteriaRow> trimmedRows(const QList<CriteriaRow>& rows) {
    qsizetype last = -1;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!rows[i].isEmpty()) last = i;
    return rows.mid(0, last + 1);
}

// The separator stands before each cell, so a row splits into nine parts: an empty one at index 0,
// then columns 1 to 8 at their own numbers.
QString criteriaToText(const QList<CriteriaRow>& rows) {
    QStringList out;
    for (const CriteriaRow& r : trimmedRows(rows)) {
        QString s;
        for (int c = 1; c <= 8; ++c) s += QStringLiteral(",G,") + r.at(c);
        out << s;
    }
    return out.join(QStringLiteral(",A,U,"));
}

QList<CriteriaRow> criteriaFromText(const QString& text) {
    QList<CriteriaRow> rows;
    // Splitting an empty text would yield one empty piece, and so one blank row instead of none.
    if (text.isEmpty()) return rows;
    for (const QString& piece : text.split(QStringLiteral(",A,U,"))) {
        CriteriaRow r;
        const QStringList parts = piece.split(QStringLiteral(",G,"));
        // A piece with too few parts still adds a blank row, which keeps later rows in place.
        if (parts.size() >= 9)
            for (int c = 1; c <= 8; ++c) r.at(c) = parts[c];
        rows << r;
    }
    return rows;
}

}  // namespace bills
