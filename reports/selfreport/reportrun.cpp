/*
 * Turns a stored report and the user's key values into a statement with bound parameters, runs it
 * read-only and fills a report template with the rows. planReport loads the definition and binds
 * the values, through bindKeys for a query or procedureParams for a parameter list. loadTemplate
 * has to come before fetchReport, because fetchReport maps the result's columns to the template's
 * fields. One lexer and one longest-first matcher serve the key listing, the bound query and the
 * neutral statement, so these agree on where a key counts. The run limits are shared by the whole
 * process and read once at the start of each fetch.
 */
#include "reports/selfreport/reportrun.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <memory>

#include "common/textcheck.h"
#include "reportengine/recordfetch.h"
#include "reportengine/report.h"
#include "reports/selfreport/querycheck.h"
#include "reports/selfreport/selfreportstore.h"

namespace selfreport {

namespace {

// Keys longest first, so a key that begins another never takes the longer one's place.
template <class T>
QList<const T*> longestFirst(const QList<T>& keys, QString T::*field) {
    // Holds pointers into `keys`, so that list must outlive the result and stay unchanged. Empty
    // keys are dropped: one would match at every position and splitKeys would then advance by zero
    // characters without end.
    QList<const T*> out;
    for (const T& k : keys)
        if (!(k.*field).isEmpty()) out << &k;
    // The stable sort keeps the caller's order among keys of equal length, so of two identical
    // keys the first one listed is used.
    std::stable_sort(out.begin(), out.end(),
                     [field](const T* a, const T* b) { return (a->*field).size() > (b->*field).size(); });
    return out;
}

// The first hit is the longest one only because `sorted` comes from longestFirst. The comparison
// is case-sensitive.
template <class T>
const T* keyAt(const QString& text, qsizetype i, const QList<const T*>& sorted, QString T::*field) {
    for (const T* k : sorted)
        if (QStringView(text).mid(i).startsWith(k->*field)) return k;
    return nullptr;
}

// Splits a query into pieces: plain text, single-quoted literals (content unescaped) and text that
// keys never touch (comments, quoted names).
struct Piece {
    enum Kind { Plain, Literal, Opaque } kind;
    QString text;
};

// Walks the text once and cuts it so that joining the pieces, with literals quoted again, gives
// the same text back. For example, a = 'x''y' -- KEY becomes Plain "a = ", Literal "x'y", Plain "
// " and Opaque "-- KEY".
QList<Piece> lexQuery(const QString& s) {
    QList<Piece> out;
    QString plain;
    auto flush = [&] {
        if (!plain.isEmpty()) out << Piece{Piece::Plain, plain};
        plain.clear();
    };
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c == u'\'') {
            QString lit;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s[j] == u'\'') {
                    // A doubled quote is one quote inside the literal, not its end: 'it''s' yields
                    // it's, and quoted() doubles it again on output.
                    if (j + 1 < n && s[j + 1] == u'\'') {
                        lit += u'\'';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                lit += s[j++];
            }
            if (!closed) {  // left as it stands; the check refuses it
                plain += s.mid(i);
                break;
            }
            flush();
            out << Piece{Piece::Literal, lit};
            i = j;
        } else if (c == u'"' || c == u'[' || c == u'`') {
            // A bracket closes with its counterpart, the other two with themselves, and an
            // unclosed name runs to the end of the text. A name such as "a""b" comes out as two
            // neighbouring opaque pieces, which join to the same text.
            const QChar close = c == u'[' ? u']' : c;
            qsizetype j = s.indexOf(close, i + 1);
            j = j < 0 ? n : j + 1;
            flush();
            out << Piece{Piece::Opaque, s.mid(i, j - i)};
            i = j;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            // The line break is left for the next piece, so the comment still ends where it did
            // when the pieces are joined.
            qsizetype j = s.indexOf(u'\n', i);
            j = j < 0 ? n : j;
            flush();
            out << Piece{Piece::Opaque, s.mid(i, j - i)};
            i = j;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            qsizetype j = s.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            flush();
            out << Piece{Piece::Opaque, s.mid(i, j - i)};
            i = j;
        } else {
            plain += c;
            ++i;
        }
    }
    // Emits the last plain run, including the text of an unclosed literal.
    flush();
    return out;
}

// Text and key occurrences of one piece, longest key first, one pass.
template <class T>
QList<std::pair<QString, const T*>> splitKeys(const QString& text, const QList<const T*>& sorted,
                                              QString T::*field) {
    // Each pair is either a text run with a null key or a key with an empty text. "%KEY%" gives
    // ("%", null), ("", KEY), ("%", null); an empty text gives an empty list.
    QList<std::pair<QString, const T*>> out;
    QString run;
    qsizetype i = 0;
    while (i < text.size()) {
        if (const T* k = keyAt(text, i, sorted, field)) {
            if (!run.isEmpty()) out << std::pair<QString, const T*>(run, nullptr);
            run.clear();
            out << std::pair<QString, const T*>(QString(), k);
            // Jumping over the whole key keeps matches from overlapping.
            i += (k->*field).size();
        } else {
            run += text[i++];
        }
    }
    if (!run.isEmpty()) out << std::pair<QString, const T*>(run, nullptr);
    return out;
}

// The inverse of the lexer's unescaping: O'Neil becomes 'O''Neil'.
QString quoted(QString s) {
    return QLatin1Char('\'') + s.replace(u'\'', QStringLiteral("''")) + QLatin1Char('\'');
}

// Accepts an optional sign and plain digits with at most one point, so "5." and ".5" pass while
// "1e5", "1,000" and an empty text do not.
bool isNumber(const QString& v) {
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return re.match(v.trimmed()).hasMatch();
}

// A number within a 64-bit integer's range, as the engines compare numbers with their columns.
bool fitsInt64(const QString& v) {
    bool whole = false;
    v.trimmed().toLongLong(&whole);
    if (whole) return true;
    const QString t = v.trimmed();
    const qsizetype dot = t.indexOf(u'.');
    if (dot < 0) return false;  // an integer toLongLong refused is too long
    bool ok = false;
    const double d = t.toDouble(&ok);
    // 9.2e18 lies a little below 2^63 (about 9.223e18), which leaves room for the rounding of a
    // double. Whole numbers were already tested exactly above, so 9223372036854775807 still
    // passes.
    return ok && std::abs(d) < 9.2e18;
}

kv::Value typedValue(const KeyValue& k) {
    switch (k.fieldType) {
        case ReportKey::Number: {
            // A number, not a text, so it compares with integer and decimal columns alike on both engines.
            const QString t = k.value.trimmed().isEmpty() ? QStringLiteral("0") : k.value.trimmed();
            bool whole = false;
            const qlonglong n = t.toLongLong(&whole);
            return whole ? kv::Value(n) : kv::Value(t.toDouble());
        }
        case ReportKey::Date: {
            const QDate d = QDate::fromString(k.value.trimmed(), Qt::ISODate);
            // checkValues does not look at dates, so a text that is no ISO date reaches the
            // database as typed.
            return d.isValid() ? kv::Value(d) : kv::Value(k.value);
        }
        default:
            return kv::Value(k.value);
    }
}

QString parameterText(const QString& what, const QString& item) {
    return QStringLiteral("参数“%1”%2").arg(item, what);
}

}  // namespace

// Collects the addresses of the keys found, then walks `keys` again, so a key that occurs several
// times is returned once and the order is that of the list, not of the text. Without `sqlText` the
// whole text is one plain piece and quotes or comment marks in it mean nothing.
QList<ReportKey> keysInText(const QString& text, const QList<ReportKey>& keys, bool sqlText) {
    const auto sorted = longestFirst(keys, &ReportKey::key);
    QSet<const ReportKey*> found;
    const QList<Piece> pieces = sqlText ? lexQuery(text) : QList<Piece>{Piece{Piece::Plain, text}};
    for (const Piece& p : pieces) {
        if (p.kind == Piece::Opaque) continue;
        for (const auto& [run, k] : splitKeys(p.text, sorted, &ReportKey::key))
            if (k) found.insert(k);
    }
    QList<ReportKey> out;
    for (const ReportKey& k : keys)
        if (found.contains(&k)) out << k;
    return out;
}

// The first refused value ends the check. Control characters are tested for every field type, the
// number rules for number keys only.
void checkValues(const QList<KeyValue>& values) {
    for (const KeyValue& k : values) {
        if (kv::hasControlChars(k.value)) throw Refused(kv::controlCharsText(k.name));
        if (k.fieldType != ReportKey::Number || k.value.trimmed().isEmpty()) continue;
        // Has to precede the range check: fitsInt64 also returns false for "abc", which would then
        // be reported as out of range.
        if (!isNumber(k.value)) throw Refused(k.name + QStringLiteral("必须是数字!"));
        if (!fitsInt64(k.value)) throw Refused(k.name + QStringLiteral("的数值超出范围!"));
    }
}

// Each occurrence of a key gets a parameter of its own, so a key used twice is bound twice. x =
// KEY AND n LIKE '%KEY%' becomes x = :kvKey0 AND n LIKE ('%' || :kvKey1 || '%').
BoundStatement bindKeys(const QString& text, const QList<KeyValue>& values) {
    checkValues(values);
    const auto sorted = longestFirst(values, &KeyValue::key);
    BoundStatement out;
    auto param = [&](const KeyValue* k) {
        // The number is the count of values so far, so the name has to be made before the value is
        // appended.
        const QString name = QStringLiteral(":kvKey%1").arg(out.values.size());
        out.values << qMakePair(name, typedValue(*k));
        return name;
    };
    for (const Piece& p : lexQuery(text)) {
        if (p.kind == Piece::Opaque) {
            out.sql += p.text;
            continue;
        }
        const auto parts = splitKeys(p.text, sorted, &KeyValue::key);
        if (p.kind == Piece::Plain) {
            for (const auto& [run, k] : parts) out.sql += k ? param(k) : run;
            continue;
        }
        const bool anyKey = std::any_of(parts.begin(), parts.end(), [](const auto& x) { return x.second; });
        if (!anyKey) {
            // Also takes the empty literal '', whose `parts` is empty; the branches below can
            // therefore rely on at least one part.
            out.sql += quoted(p.text);
        } else if (parts.size() == 1) {
            // The literal's quotes are dropped with it, because a placeholder inside quotes would
            // be plain text to the database.
            out.sql += param(parts.first().second);
        } else {
            QStringList terms;
            for (const auto& [run, k] : parts) terms << (k ? param(k) : quoted(run));
            // The parentheses keep the concatenation one operand, whatever operator stands next to
            // the literal.
            out.sql += QLatin1Char('(') + terms.join(QStringLiteral(" || ")) + QLatin1Char(')');
        }
    }
    return out;
}

// With KEY holding abc, the list "KEY&&1,5&&2" gives :strSql0 as the text abc and :strSql1 as the
// decimal 5.
BoundStatement procedureParams(const QString& list, const QList<KeyValue>& values) {
    checkValues(values);
    BoundStatement out;
    // Splitting an empty text still yields one empty item, which would be refused for its missing
    // "&&".
    if (list.trimmed().isEmpty()) return out;
    const auto sorted = longestFirst(values, &KeyValue::key);
    // The list is split before keys are replaced, so a comma or "&&" inside a user's value cannot
    // add an item or change a type code.
    const QStringList items = list.split(QLatin1Char(','));
    for (qsizetype pos = 0; pos < items.size(); ++pos) {
        const QString& item = items[pos];
        const qsizetype amp = item.indexOf(QStringLiteral("&&"));
        if (amp < 0) throw Refused(parameterText(QStringLiteral("缺少类型(&&)!"), item));
        QString value;
        for (const auto& [run, k] : splitKeys(item.left(amp), sorted, &KeyValue::key))
            value +=
                k ? (k->fieldType == ReportKey::Number && k->value.trimmed().isEmpty() ? QStringLiteral("0")
                                                                                       : k->value)
                  : run;
        const QString code = item.mid(amp + 2);
        // Numbered by position, not by the values bound so far: "a&&9,b&&1" binds only :strSql1,
        // and the statement's names still fit their items.
        const QString name = QStringLiteral(":strSql%1").arg(pos);
        if (code == QLatin1String("1")) {
            if (value.size() > 500)
                throw Refused(parameterText(QStringLiteral("不能超过500个字符!"), value.left(20)));
            out.values << qMakePair(name, kv::Value(value));
        } else if (code == QLatin1String("2")) {
            // Text that is no number goes as it is, for the database to convert or refuse.
            out.values << qMakePair(
                name, isNumber(value) ? kv::Value(kv::Decimal::parse(value.trimmed())) : kv::Value(value));
        } else if (code == QLatin1String("3")) {
            // Tries an ISO date and time, then the form with a space, then a date alone as the
            // start of that day. A value that none of them reads is bound as text.
            QDateTime t = QDateTime::fromString(value.trimmed(), Qt::ISODate);
            if (!t.isValid())
                t = QDateTime::fromString(value.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!t.isValid()) t = QDate::fromString(value.trimmed(), Qt::ISODate).startOfDay();
            out.values << qMakePair(name, t.isValid() ? kv::Value(t) : kv::Value(value));
        }
    }
    return out;
}

// A query goes through bindKeys with sample values, so the statement checked has the same shape as
// the one that will run; its placeholders are then written out as constants. For a text key,
// '%KEY%' ends up as ('%' || '' || '%').
QString neutralStatement(const QString& text, bool query, const QList<ReportKey>& keys,
                         const QString& parameterList) {
    // Never NULL where a value is known: the planner drops a strict function's call on a NULL argument, and
    // with it the check of the function.
    const QString today = quoted(QDate::currentDate().toString(Qt::ISODate));
    QHash<QString, QString> literals;
    BoundStatement b;
    if (query) {
        QList<KeyValue> sample;
        for (const ReportKey& k : keys)
            sample << KeyValue{k.key, k.name, k.fieldType,
                               k.fieldType == ReportKey::Number ? QStringLiteral("0")
                               : k.fieldType == ReportKey::Date ? QDate::currentDate().toString(Qt::ISODate)
                                                                : QString()};
        b = bindKeys(text, sample);
        for (const auto& [name, value] : b.values) {
            const int type = value.v.metaType().id();
            literals.insert(name, type == QMetaType::LongLong || type == QMetaType::Double
                                      ? value.v.toString()
                                  : type == QMetaType::QDate ? today
                                                             : quoted(value.v.toString()));
        }
    } else {
        // each parameter of the list by its type code, whatever its value holds
        b.sql = text;
        const QStringList items = parameterList.split(u',');
        // Positions and codes are read as in procedureParams, so the names agree. An item without
        // "&&" is not refused here; its parameter gets no literal and turns into NULL below.
        for (qsizetype pos = 0; pos < items.size() && !parameterList.trimmed().isEmpty(); ++pos) {
            const qsizetype amp = items[pos].indexOf(QStringLiteral("&&"));
            const QString code = amp < 0 ? QString() : items[pos].mid(amp + 2);
            const QString name = QStringLiteral(":strSql%1").arg(pos);
            if (code == QLatin1String("1")) literals.insert(name, QStringLiteral("''"));
            if (code == QLatin1String("2")) literals.insert(name, QStringLiteral("0"));
            if (code == QLatin1String("3")) literals.insert(name, today);
        }
    }
    const QString sql = b.sql;
    // Takes all digits of a name, so :kvKey12 is never read as :kvKey1 followed by a 2.
    static const QRegularExpression param(QStringLiteral(":(kvKey|strSql)[0-9]+"));
    QString out;
    // The statement is lexed again so that text which merely looks like a placeholder inside a
    // literal, comment or quoted name stays as it is.
    for (const Piece& p : lexQuery(sql)) {
        if (p.kind != Piece::Plain) {
            out += p.kind == Piece::Literal ? quoted(p.text) : p.text;
            continue;
        }
        qsizetype at = 0;
        for (auto it = param.globalMatch(p.text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out +=
                p.text.mid(at, m.capturedStart() - at) + literals.value(m.captured(), QStringLiteral("NULL"));
            at = m.capturedEnd();
        }
        out += p.text.mid(at);
    }
    return out;
}

QList<ReportKey> allKeys(kv::Database& db) {
    QList<ReportKey> out;
    for (const QVariantList& r : db.select(QStringLiteral(
             "SELECT noid, fKey, fKeyName, fTypeId, fitemclassid, fFieldType, fNumberName FROM tblReportKey "
             "ORDER BY noid"))) {
        ReportKey k;
        k.id = r[0].toInt();
        k.key = r[1].toString();
        k.name = r[2].toString();
        k.kind = r[3].toInt();
        k.classId = r[4].toInt();
        k.fieldType = r[5].toInt();
        k.numberName = r[6].toInt();
        out << k;
    }
    return out;
}

namespace {

// Each limit is atomic by itself, but the set is not: a reader during setRunLimits may see one new
// and one old value.
std::atomic<int> g_timeLimit{kv::ReadOnlyRun::kTimeLimitSeconds};
std::atomic<qint64> g_maxValues{RunLimits().maxValues};

QString cancelledText() { return QStringLiteral("查询已取消!"); }

// The failures of a run as the user is told them.
kv::DbError userError(const kv::DbError& e, int seconds, const std::atomic_bool* cancel) {
    using kv::DbErrorKind;
    // These errors keep their kind and text. They are tested first, so no rule below can reword
    // them.
    if (e.kind() == DbErrorKind::ConnectionLost || e.kind() == DbErrorKind::OutcomeUnknown ||
        e.text() == kv::ReadOnlyRun::readerUnavailableText())
        return e;
    if (kv::ReadOnlyRun::refusedByScope(e))
        return kv::DbError(DbErrorKind::Statement, readOnlyText(), e.code());
    // A cancelled run and one that ran too long are both reported as stopped by a limit; only the
    // flag tells them apart.
    if (kv::ReadOnlyRun::stoppedByLimit(e))
        return kv::DbError(DbErrorKind::Statement,
                           cancel && cancel->load() ? cancelledText() : timeLimitText(seconds), e.code());
    if (e.kind() == DbErrorKind::Overflow) return kv::DbError(DbErrorKind::Statement, valueOutOfRangeText());
    // SQLite's SQLITE_TOOBIG: a value longer than the run allows
    if (e.code() == QLatin1String("18"))
        return kv::DbError(DbErrorKind::Statement, kv::resultTooLargeText(kv::resultByteLimit()), e.code());
    return e;
}

}  // namespace

void setRunLimits(const RunLimits& limits) {
    // Zero or negative limits are raised to 1. The byte limit is handed on as given.
    g_timeLimit = qMax(1, limits.timeLimitSeconds);
    g_maxValues = qMax<qint64>(1, limits.maxValues);
    kv::setResultByteLimit(limits.maxBytes);
}

RunLimits runLimits() { return RunLimits{g_timeLimit.load(), g_maxValues.load(), kv::resultByteLimit()}; }

QString timeLimitText(int seconds) {
    return QStringLiteral("查询超过%1秒,已停止!请缩小查询范围后再试。").arg(seconds);
}

QString tooManyRowsText(qint64 rows) {
    return QStringLiteral("查询结果超过%1行,无法显示!请缩小查询范围后再试。").arg(rows);
}

QString valueOutOfRangeText() { return QStringLiteral("查询中的数值超出了数据库允许的范围!"); }

// The `sql` field has two meanings: the query itself for a query report, the parameter list for a
// procedure report, whose statement is in `procContent`.
ReportRun planReport(kv::Database& db, int reportId, const QList<KeyValue>& values) {
    const std::optional<ReportDef> def = ReportStore(db).load(reportId);
    if (!def) throw Refused(QStringLiteral("报表已不存在!"));
    const bool query = def->type == ReportDef::Query;
    const BoundStatement bound = query ? bindKeys(def->sql, values) : procedureParams(def->sql, values);
    return ReportRun{query ? bound.sql : def->procContent, bound.values, def->module};
}

void loadTemplate(kvreport::Report& report, const QByteArray& module, const QString& reportName) {
    QString error;
    if (!report.loadFromBytes(module, &error)) throw Refused(QStringLiteral("模板文件格式不正确: ") + error);
    report.setTitle(reportName);
}

void fetchReport(kv::Database& db, const ReportRun& run, kvreport::Report& report,
                 const std::atomic_bool* cancel) {
    // One snapshot for the whole run, so the limit named in an error text is the one that was
    // applied.
    const RunLimits limits = runLimits();
    try {
        CheckedQuery cq(db, run.statement, {limits.timeLimitSeconds, cancel, limits.maxBytes});
        kv::Rows& q = cq.run(run.values);
        const QSqlRecord record = q.record();
        const QList<QPair<int, int>> pairs = kvreport::fieldColumns(report, record);
        // The value limit divided by the mapped fields: 5,000,000 values over 20 fields allow
        // 250,000 rows. The inner qMax prevents a division by zero when no field matches a column,
        // the outer one allows at least one row.
        const qint64 maxRows = qMax<qint64>(1, limits.maxValues / qMax<qsizetype>(1, pairs.size()));
        kv::ResultBudget bound(limits.maxBytes);
        // Captures this function's locals by reference, so the callback must be removed before the
        // function is left; both the catch block and the normal path do so.
        report.setFetchRecord([&](kvreport::Report& r) {
            qint64 rows = 0;
            while (q.next()) {
                if (cancel && cancel->load()) throw kv::DbError(kv::DbErrorKind::Statement, cancelledText());
                // Counts before comparing, so exactly maxRows rows are accepted and the next one
                // stops the run.
                if (++rows > maxRows) throw kv::DbError(kv::DbErrorKind::Statement, tooManyRowsText(maxRows));
                bound.chargeRow(q.query(), record.count());             // before its values are made
                r.addRecord(pairs, [&](int c) { return q.value(c); });  // a NULL leaves the field unset
            }
        });
        // Drops the records of an earlier run, so the new rows are not added to them.
        report.clearRecords();
        report.prepare();
    } catch (const kv::DbError& e) {
        // Rows read before the failure are thrown away, so a partial result is not left in the
        // report.
        report.setFetchRecord(nullptr);
        report.clearRecords();
        throw userError(e, limits.timeLimitSeconds, cancel);
    }
    // The rows stay with the report: a later fetch replays them instead of the finished query.
    report.setFetchRecord(nullptr);
    // Copied after the callback was cleared, so the copy carries no reference to the locals above.
    // The new callback shares ownership of it and can replay the rows as long as the report keeps
    // that callback.
    auto rows = std::make_shared<const kvreport::Report>(report);
    report.setFetchRecord([rows](kvreport::Report& r) {
        for (int i = 0; i < rows->recordCount(); ++i) {
            r.append();
            // Fields count from 1, records from 0.
            for (int f = 1; f <= rows->fieldCount(); ++f) r.setField(f, rows->value(i, f));
            r.post();
        }
    });
}

void prepareReport(kv::Database& db, int reportId, const QString& reportName, const QList<KeyValue>& values,
                   kvreport::Report& report) {
    // The cheap refusals come first: a missing report, a bad value or a bad template is reported
    // before the statement runs.
    const ReportRun run = planReport(db, reportId, values);
    loadTemplate(report, run.module, reportName);
    fetchReport(db, run, report);
}

}  // namespace selfreport
