/*
 * Checks a piece of SQL condition text against allow lists, without running or rewriting it.
 * tokenize cuts the text into typed tokens and refuses whatever it cannot classify; checkCondition
 * then walks the tokens once, tracking the parenthesis depth and judging each word by whether '('
 * follows it. The word lists are built on first use, are not changed afterwards and hold lower
 * case, which is why tokenize lowers words before they are looked up. A refusal at either stage
 * leaves ok false and a reason in why.
 */
#include "common/sqlcondition.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>

namespace kv {

namespace {

// A character sequence that fits none of these kinds is refused during tokenizing, so later code
// needs no "unknown" case.
enum class Tok { Word, QuotedName, String, Number, Operator, Open, Close, Comma };

// String and number tokens keep their source text, a string with its quotes; a quoted name is
// stored without them.
struct Token {
    Tok kind;
    QString text;  // a word in lower case
    // Index of the token's first character in the source, an opening quote included.
    // checkCondition uses it to get back the original letter case and to cut off the leading AND.
    int start = 0;
};

// Plain ASCII ranges rather than QChar::isLetter, so a letter of another script cannot start a
// word; outside quotes it ends as a refused character.
bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isWordChar(QChar c) { return isAsciiLetter(c) || isDigit(c) || c == u'_'; }
// Characters that have no place in a condition, inside a literal or out.
bool isControl(QChar c) {
    return (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c.unicode() == 0x7f;
}

// Words that may stand without a following '(' and are not reported as columns.
const QSet<QString>& keywords() {
    static const QSet<QString> k = {QStringLiteral("and"),  QStringLiteral("or"),      QStringLiteral("not"),
                                    QStringLiteral("in"),   QStringLiteral("is"),      QStringLiteral("null"),
                                    QStringLiteral("like"), QStringLiteral("between"), QStringLiteral("true"),
                                    QStringLiteral("false")};
    return k;
}

// Words before '(' other than function names.
const QSet<QString>& groupingWords() {
    // IS, NULL, TRUE and FALSE are absent, so "null (" is refused like an unknown function.
    static const QSet<QString> k = {QStringLiteral("and"), QStringLiteral("or"),      QStringLiteral("not"),
                                    QStringLiteral("in"),  QStringLiteral("between"), QStringLiteral("like")};
    return k;
}

// Functions both engines have, which read their arguments and nothing else.
const QSet<QString>& functions() {
    // Looked up just for a word directly before '('. Without the parenthesis "length" is taken as
    // a column name.
    static const QSet<QString> f = {
        QStringLiteral("lower"),  QStringLiteral("upper"),  QStringLiteral("trim"),
        QStringLiteral("ltrim"),  QStringLiteral("rtrim"),  QStringLiteral("length"),
        QStringLiteral("abs"),    QStringLiteral("round"),  QStringLiteral("coalesce"),
        QStringLiteral("nullif"), QStringLiteral("substr"), QStringLiteral("replace")};
    return f;
}

// Words of either engine that start a statement or a clause, or read the session: never a column name.
const QSet<QString>& reserved() {
    // Needed for words that act without parentheses, such as current_user; a call like "exists ("
    // already fails because it is in neither list of words allowed before '('. Quoted names are
    // not looked up here, so "order" in double quotes passes as a column.
    static const QSet<QString> r = [] {
        const QString words = QStringLiteral(
            "select insert update delete drop alter create exec execute union intersect except truncate into "
            "grant revoke declare merge copy attach detach pragma vacuum commit rollback begin end savepoint "
            "release from where having order group limit offset set reset show values returning with as case "
            "when then else cast collate exists any all some array row table do call listen notify load lock "
            "analyze analyse explain fetch for on using join natural cross inner outer left right full "
            "window "
            "over filter within default distinct only lateral raise escape glob match regexp isnull notnull "
            "similar ilike overlaps current_user current_role session_user system_user user current_date "
            "current_time current_timestamp localtime localtimestamp current_catalog current_schema prepare "
            "deallocate checkpoint cluster comment discard import reindex refresh security transaction");
        const QStringList list = words.split(u' ', Qt::SkipEmptyParts);
        return QSet<QString>(list.begin(), list.end());
    }();
    return r;
}

// With "<" ahead of "<=", the text "<=" would split into two tokens. '!' and '|' have no entry of
// their own, so they pass just as part of "!=" and "||".
const QStringList& operators() {
    // longest first
    static const QStringList ops = {QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<="),
                                    QStringLiteral(">="), QStringLiteral("||"), QStringLiteral("="),
                                    QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("+"),
                                    QStringLiteral("-"),  QStringLiteral("*"),  QStringLiteral("/"),
                                    QStringLiteral("%")};
    return ops;
}

// One leading character and up to 62 more: a name of 63 letters passes, one of 64 does not.
bool isPlainName(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re.match(s).hasMatch();
}

// Splits `t` into tokens; false with `why` at the first thing neither allowed nor safely readable.
bool tokenize(const QString& t, QList<Token>* out, QString* why) {
    // Sets the reason and yields false, so each exit below is a single return. Tokens gathered
    // before a refusal stay in `out`; the caller must look at the result first.
    auto refuse = [&](const QString& text) {
        *why = text;
        return false;
    };
    // The loop header does not advance i; each branch has to move it past what it read, or the
    // loop would not end.
    for (int i = 0; i < t.size();) {
        const QChar c = t[i];
        if (isControl(c)) return refuse(QStringLiteral("含有控制字符"));
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            ++i;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            // a doubled quote stands for itself; a backslash could be an escape to one engine
            int j = i + 1;
            QString body;
            for (;; ++j) {
                if (j >= t.size()) return refuse(QStringLiteral("引号不配对"));
                if (isControl(t[j])) return refuse(QStringLiteral("含有控制字符"));
                if (t[j] == u'\\') return refuse(QStringLiteral("不能含有反斜杠"));
                // For 'it''s' the quote at index 3 is followed by another, so one quote joins body
                // and j skips to the s. The quote at index 6 has no partner and closes the
                // literal, and i goes on at 7.
                if (t[j] == c) {
                    if (j + 1 < t.size() && t[j + 1] == c) {
                        body += c;
                        ++j;
                        continue;
                    }
                    break;
                }
                body += t[j];
            }
            if (c == u'"') {
                if (!isPlainName(body)) return refuse(QStringLiteral("字段名称无效：") + body);
                out->append({Tok::QuotedName, body.toLower(), i});
            } else {
                // The literal is kept as written, doubled quotes included; body serves quoted
                // names.
                out->append({Tok::String, t.mid(i, j + 1 - i), i});
            }
            i = j + 1;
            continue;
        }
        if (isAsciiLetter(c) || c == u'_') {
            int j = i;
            while (j < t.size() && isWordChar(t[j])) ++j;
            // A quote or '&' touching a word would make it a string prefix, as in E'..' or U&'..',
            // where other escape rules apply. "like 'a'" passes because of the space.
            if (j < t.size() && (t[j] == u'\'' || t[j] == u'"' || t[j] == u'&'))
                return refuse(QStringLiteral("不能使用带前缀的字符串"));
            out->append({Tok::Word, t.mid(i, j - i).toLower(), i});
            i = j;
            continue;
        }
        if (isDigit(c)) {
            int j = i;
            while (j < t.size() && isDigit(t[j])) ++j;
            // A digit is required on both sides of the point: 1.5 is read, "1." is refused here,
            // and ".5" fails earlier because '.' starts no token.
            if (j < t.size() && t[j] == u'.') {
                ++j;
                if (j >= t.size() || !isDigit(t[j])) return refuse(QStringLiteral("数字格式不正确"));
                while (j < t.size() && isDigit(t[j])) ++j;
            }
            if (j < t.size() && (t[j] == u'e' || t[j] == u'E')) {
                // k looks ahead past the exponent's sign; j follows once a digit is found. "2e-3"
                // becomes one number, "2e" is refused.
                int k = j + 1;
                if (k < t.size() && (t[k] == u'+' || t[k] == u'-')) ++k;
                if (k >= t.size() || !isDigit(t[k])) return refuse(QStringLiteral("数字格式不正确"));
                while (k < t.size() && isDigit(t[k])) ++k;
                j = k;
            }
            // Without this test "12abc" would fall into a number and a word, and "1.2.3" would get
            // a less fitting reason.
            if (j < t.size() && (isWordChar(t[j]) || t[j] == u'.' || t[j] == u'$'))
                return refuse(QStringLiteral("数字格式不正确"));
            out->append({Tok::Number, t.mid(i, j - i), i});
            i = j;
            continue;
        }
        if (c == u'(' || c == u')' || c == u',') {
            out->append({c == u'(' ? Tok::Open : c == u')' ? Tok::Close : Tok::Comma, QString(c), i});
            ++i;
            continue;
        }
        if (c == u';') return refuse(QStringLiteral("不能含有分号"));
        // Has to come before the operator loop, since '-' and '/' are operators and "--" would
        // pass as two of them. "a - -1", with a space, is still read as two minus signs.
        if ((c == u'-' && i + 1 < t.size() && t[i + 1] == u'-') ||
            (c == u'/' && i + 1 < t.size() && t[i + 1] == u'*'))
            return refuse(QStringLiteral("不能含有注释"));
        // A colon is no operator and would be refused below anyway; this gives the clearer reason.
        if (c == u':' && i + 1 < t.size() && t[i + 1] == u':')
            return refuse(QStringLiteral("不能使用类型转换"));
        bool matched = false;
        for (const QString& op : operators()) {
            if (QStringView(t).mid(i).startsWith(op)) {
                out->append({Tok::Operator, op, i});
                i += op.size();
                matched = true;
                break;
            }
        }
        if (!matched) return refuse(QStringLiteral("不能含有“%1”").arg(c));
    }
    return true;
}

}  // namespace

// Empty or blank text is accepted and yields an empty condition. Columns found before a refusal
// remain in the result, so ok has to be read first.
ConditionCheck checkCondition(const QString& text) {
    ConditionCheck r;
    QList<Token> tokens;
    if (!tokenize(text, &tokens, &r.why)) return r;
    int first = 0;
    // One leading AND is skipped: "AND a = 1" gives the condition "a = 1". AND with nothing after
    // it is refused rather than treated as empty.
    if (!tokens.isEmpty() && tokens[0].kind == Tok::Word && tokens[0].text == QLatin1String("and")) {
        if (tokens.size() == 1) {
            r.why = QStringLiteral("AND 之后没有条件");
            return r;
        }
        first = 1;
    }
    auto addColumn = [&](const QString& name) {
        // The first spelling wins: "Name = 1 or name = 2" reports just Name.
        if (!r.columns.contains(name, Qt::CaseInsensitive)) r.columns << name;
    };
    int depth = 0;
    for (int i = first; i < tokens.size(); ++i) {
        const Token& k = tokens[i];
        // Looks at tokens, not characters, so "lower (x)" and "lower(x)" are judged alike.
        const bool beforeOpen = i + 1 < tokens.size() && tokens[i + 1].kind == Tok::Open;
        switch (k.kind) {
            case Tok::Open:
                ++depth;
                break;
            case Tok::Close:
                // Tested at each ')', because a final count alone would accept "a = 1) or (b = 2",
                // which closes a group it never opened.
                if (--depth < 0) {
                    r.why = QStringLiteral("括号不配对");
                    return r;
                }
                break;
            case Tok::Comma:
                // "a in (1, 2)" has its comma at depth 1 and passes; "a = 1, b = 2" has it at
                // depth 0.
                if (depth == 0) {
                    r.why = QStringLiteral("只能是一个条件");
                    return r;
                }
                break;
            case Tok::Word:
                if (beforeOpen) {
                    if (!functions().contains(k.text) && !groupingWords().contains(k.text)) {
                        r.why = QStringLiteral("不能使用函数 %1").arg(k.text);
                        return r;
                    }
                } else if (!keywords().contains(k.text) &&
                           (reserved().contains(k.text) || !isPlainName(k.text))) {
                    r.why = QStringLiteral("不能使用 %1").arg(k.text);
                    return r;
                } else if (!keywords().contains(k.text)) {
                    // k.text is in lower case, so the name is cut from the source. Lowering ASCII
                    // keeps the length, which makes the token's size valid there.
                    addColumn(text.mid(k.start, k.text.size()));
                }
                break;
            case Tok::QuotedName:
                // The function list is matched against unquoted words, so a quoted name is not
                // accepted as a call even if it spells "lower".
                if (beforeOpen) {
                    r.why = QStringLiteral("不能使用函数 %1").arg(k.text);
                    return r;
                }
                addColumn(k.text);
                break;
            case Tok::String:
            case Tok::Number:
            case Tok::Operator:
                break;
        }
    }
    // A surplus ')' has returned already; what arrives here is an unclosed '('.
    if (depth != 0) {
        r.why = QStringLiteral("括号不配对");
        return r;
    }
    r.ok = true;
    // No tokens left means no start index to cut from, hence the empty string.
    r.condition = first < tokens.size() ? text.mid(tokens[first].start).trimmed() : QString();
    return r;
}

}  // namespace kv
