#include "querycheck.h"

#include <QSqlError>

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
        const int n = int(t_.size());
        int end = -1;  // position of the first ";"
        QString firstWord;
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
            if (c == u'\'') {
                const bool escapes = pg_ && i > 0 && (t_[i - 1] == u'e' || t_[i - 1] == u'E') &&
                                     (i < 2 || !isWordChar(t_[i - 2]));
                if (!skipQuoted(&i, u'\'', escapes)) return r;
            } else if (c == u'"') {
                if (!skipQuoted(&i, u'"', false)) return r;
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
                if (!any) firstWord = t_.mid(start, i - start).toLower();
            } else {
                ++i;
            }
            any = true;
        }
        if (firstWord != QLatin1String("select") && firstWord != QLatin1String("with")) return r;
        r.ok = true;
        r.statement = (end >= 0 ? t_.left(end) : t_).trimmed();
        return r;
    }

private:
    QChar at(int i) const { return i < t_.size() ? t_[i] : QChar(); }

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

QueryCheck checkQuery(const QString& text, kv::Engine engine) { return Scanner(text, engine).run(); }

namespace {

QString checkedOrThrow(const QString& text, kv::Engine engine) {
    const QueryCheck check = checkQuery(text, engine);
    if (!check.ok) throw kv::DbError(kv::DbErrorKind::Statement, singleQueryText());
    return check.statement;
}

}  // namespace

CheckedQuery::CheckedQuery(kv::Database& db, const QString& text)
    : statement_(checkedOrThrow(text, db.engine())), scope_(db), q_(db.handle()) {
    q_.setForwardOnly(true);
    if (!q_.prepare(statement_)) {
        const QSqlError e = q_.lastError();
        QString why = e.databaseText().trimmed();
        if (why.isEmpty()) why = e.text().trimmed();
        throw kv::DbError(kv::DbErrorKind::Statement, why, e.nativeErrorCode());
    }
}

}  // namespace selfreport
