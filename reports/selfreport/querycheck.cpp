#include "reports/selfreport/querycheck.h"

namespace selfreport {

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c.unicode() > 0x7f; }
bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// Reads one statement text; tokens after the first ";" make it more than one statement.
class Scanner {
public:
    Scanner(const QString& t, kv::Engine e) : t_(t), pg_(e == kv::Engine::PostgreSQL) {}

    QueryCheck run() {
        QueryCheck r;
        r.refusal = singleQueryText();
        const int n = int(t_.size());
        int end = -1;  // position of the first ";"
        bool any = false;
        for (int i = 0; i < n;) {
            const QChar c = t_[i];
            if (isSpace(c)) {
                ++i;
                continue;
            }
            if (c == u'-' && at(i + 1) == u'-') {
                while (i < n && t_[i] != u'\n') ++i;
                continue;
            }
            if (c == u'/' && at(i + 1) == u'*') {
                if (!skipBlockComment(&i)) return r;
                continue;
            }
            // anything else is a token of a statement
            if (end >= 0) return r;  // more after the first ";"
            if (c == u';') {
                if (!any) return r;
                end = i;
                ++i;
                continue;
            }
            // a statement that is not one query is that, whatever else it holds
            if (!any && !isWordChar(c)) return r;
            if (c == u'\'') {
                const bool escapes = pg_ && i > 0 && (t_[i - 1] == u'e' || t_[i - 1] == u'E') &&
                                     (i < 2 || !isWordChar(t_[i - 2]));
                if (!skipQuoted(&i, u'\'', escapes)) return r;
            } else if (c == u'"') {
                const int start = i;
                if (!skipQuoted(&i, u'"', false)) return r;
                // U&"..." spells a name with escapes, which the checks below could not read
                if (pg_ && start >= 2 && t_[start - 1] == u'&' &&
                    (t_[start - 2] == u'u' || t_[start - 2] == u'U'))
                    return refuse(r);
                if (outOfReach(t_.mid(start + 1, i - start - 2)
                                   .replace(QStringLiteral("\"\""), QStringLiteral("\"")),
                               true))
                    return refuse(r);
            } else if (!pg_ && c == u'`') {
                if (!skipQuoted(&i, u'`', false)) return r;
            } else if (!pg_ && c == u'[') {
                const int close = int(t_.indexOf(u']', i + 1));
                if (close < 0) return r;
                i = close + 1;
            } else if (pg_ && c == u'$' && (i == 0 || !isWordChar(t_[i - 1])) && dollarTag(i) > 0) {
                if (!skipDollarQuote(&i)) return r;
            } else if (isWordChar(c)) {
                const int start = i;
                while (i < n && (isWordChar(t_[i]) || t_[i] == u'$')) ++i;
                const QString word = t_.mid(start, i - start);
                if (!any && !isQueryWord(word)) return r;
                if (outOfReach(word, false)) return refuse(r);
            } else {
                ++i;
            }
            any = true;
        }
        if (!any) return r;
        r.ok = true;
        r.refusal.clear();
        r.statement = (end >= 0 ? t_.left(end) : t_).trimmed();
        return r;
    }

private:
    static bool isQueryWord(const QString& word) {
        return word.compare(QLatin1String("select"), Qt::CaseInsensitive) == 0 ||
               word.compare(QLatin1String("with"), Qt::CaseInsensitive) == 0;
    }

    QChar at(int i) const { return i < t_.size() ? t_[i] : QChar(); }

    // INTO makes a query create a table; on PostgreSQL set_config changes settings (the role among them)
    // and the others run a statement given as text, where no check reaches.
    bool outOfReach(const QString& name, bool quoted) const {
        static const QStringList pgNames{QStringLiteral("set_config"),
                                         QStringLiteral("query_to_xml"),
                                         QStringLiteral("query_to_xmlschema"),
                                         QStringLiteral("query_to_xml_and_xmlschema"),
                                         QStringLiteral("ts_stat"),
                                         QStringLiteral("ts_rewrite")};
        if (!quoted && name.compare(QLatin1String("into"), Qt::CaseInsensitive) == 0) return true;
        return pg_ && pgNames.contains(name, Qt::CaseInsensitive);
    }

    QueryCheck refuse(QueryCheck r) const {
        r.ok = false;
        r.refusal = readOnlyText();
        return r;
    }

    // A quoted text whose quote is written twice inside it; `escapes`: a backslash takes the next
    // character (PostgreSQL's E'' strings). False when it is not closed.
    bool skipQuoted(int* i, QChar quote, bool escapes) {
        for (int j = *i + 1; j < t_.size(); ++j) {
            if (escapes && t_[j] == u'\\') {
                ++j;
                continue;
            }
            if (t_[j] == quote) {
                if (at(j + 1) == quote) {
                    ++j;
                    continue;
                }
                *i = j + 1;
                return true;
            }
        }
        return false;
    }

    // PostgreSQL nests block comments; SQLite ends one at the first "*/". False when not closed.
    bool skipBlockComment(int* i) {
        int depth = 1;
        for (int j = *i + 2; j + 1 < t_.size(); ++j) {
            if (t_[j] == u'*' && t_[j + 1] == u'/') {
                if (--depth == 0) {
                    *i = j + 2;
                    return true;
                }
                ++j;
            } else if (pg_ && t_[j] == u'/' && t_[j + 1] == u'*') {
                ++depth;
                ++j;
            }
        }
        return false;
    }

    // Length of a dollar-quote tag ($$ or $name$) at `i`, 0 when there is none.
    int dollarTag(int i) const {
        int j = i + 1;
        if (j < t_.size() && (t_[j].isDigit())) return 0;  // $1 is a parameter
        while (j < t_.size() && t_[j] != u'$' && isWordChar(t_[j])) ++j;
        return j < t_.size() && t_[j] == u'$' ? j - i + 1 : 0;
    }

    bool skipDollarQuote(int* i) {
        const int len = dollarTag(*i);
        const QString tag = t_.mid(*i, len);
        const int close = int(t_.indexOf(tag, *i + len));
        if (close < 0) return false;
        *i = close + len;
        return true;
    }

    const QString& t_;
    bool pg_;
};

}  // namespace

QString singleQueryText() { return QStringLiteral("SQL语句只能是一条查询语句!"); }

QString readOnlyText() { return QStringLiteral("SQL语句只能读取本账套的数据!"); }

QueryCheck checkQuery(const QString& text, kv::Engine engine) { return Scanner(text, engine).run(); }

namespace {

QString checkedOrThrow(const QString& text, kv::Engine engine) {
    const QueryCheck check = checkQuery(text, engine);
    if (!check.ok) throw kv::DbError(kv::DbErrorKind::Statement, check.refusal);
    return check.statement;
}

}  // namespace

CheckedQuery::CheckedQuery(kv::Database& db, const QString& text, const QueryLimits& limits)
    : db_(db),
      statement_(checkedOrThrow(text, db.engine())),
      scope_(db,
             kv::ReadOnlyRun::Options{limits.timeLimitSeconds, true, limits.cancel, limits.maxValueBytes}) {}

kv::Rows& CheckedQuery::run(const QList<QPair<QString, kv::Value>>& values) {
    q_ = db_.execNamed(statement_, values);
    return q_;
}

}  // namespace selfreport
