/*
 * Turns a column formula into a muParser expression and computes it for one row after another.
 * parse rewrites each reference into a variable c0, c1 and so on, numbered by its place in
 * columns_, and binds those variables to the doubles in Impl::values. evaluate then only refills
 * the doubles and runs the parsed expression again, so it needs a successful parse first, and
 * columns_ and values must keep the same length and order.
 */
#include "common/columnformula.h"

#include <muParser.h>

#include <cmath>
#include <vector>

namespace kv {

namespace {
// if(condition, then, else): a condition other than 0 takes `then`.
mu::value_type ifThenElse(mu::value_type c, mu::value_type a, mu::value_type b) { return c != 0 ? a : b; }
}  // namespace

// Held by pointer, so moving a ColumnFormula leaves the doubles where they are and the addresses
// given to the parser stay good.
struct ColumnFormula::Impl {
    mu::Parser parser;
    std::vector<double> values;  // one per dependency; muparser keeps pointers to them
    bool valid = false;
};

ColumnFormula::ColumnFormula() : d_(std::make_unique<Impl>()) {}
ColumnFormula::~ColumnFormula() = default;
ColumnFormula::ColumnFormula(ColumnFormula&&) noexcept = default;
ColumnFormula& ColumnFormula::operator=(ColumnFormula&&) noexcept = default;

bool ColumnFormula::isValid() const { return d_ && d_->valid; }

bool ColumnFormula::parse(const QString& textIn, const ColumnResolver& resolve, QString* error) {
    d_ = std::make_unique<Impl>();
    text_ = textIn.trimmed();
    columns_.clear();
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        d_->valid = false;
        return false;
    };
    // Replace every reference by a variable c<n>, n the index into columns_.
    QString expr;
    // A column named twice keeps one variable: H#*J#+H# becomes c0*c1+c0, with two entries in
    // columns_.
    auto varFor = [&](int column) {
        qsizetype at = columns_.indexOf(column);
        if (at < 0) {
            columns_ << column;
            at = columns_.size() - 1;
        }
        return QStringLiteral("c%1").arg(at);
    };
    const QString& t = text_;
    for (qsizetype i = 0; i < t.size();) {
        const QChar c = t[i];
        if (c == u'{') {
            const qsizetype end = t.indexOf(u'}', i);
            if (end < 0) return fail(QStringLiteral("公式缺少 }"));
            const QString ref = t.mid(i + 1, end - i - 1).trimmed();
            int column = -1;
            if (ref.startsWith(QLatin1String("role:"), Qt::CaseInsensitive)) {
                bool ok = false;
                const int role = ref.mid(5).trimmed().toInt(&ok);
                if (ok && resolve.byRole) column = resolve.byRole(role);
            } else if (resolve.byField) {
                column = resolve.byField(ref);
            }
            if (column < 0) return fail(QStringLiteral("公式中的列不存在: %1").arg(ref));
            expr += varFor(column);
            i = end + 1;
            continue;
        }
        // Letters count in base 26 without a zero, A as 1: AA# gives 1*26+1 = 27. A run of
        // capitals without # is no reference and falls through, so that IF( still reaches the test
        // below.
        if (c.isUpper() && c.unicode() < 128) {
            qsizetype j = i;
            int letters = 0;
            while (j < t.size() && t[j].isUpper() && t[j].unicode() < 128) {
                letters = letters * 26 + (t[j].unicode() - u'A' + 1);
                ++j;
            }
            if (j < t.size() && t[j] == u'#') {
                const int column = resolve.byLetter ? resolve.byLetter(letters) : -1;
                if (column < 0) return fail(QStringLiteral("公式中的列不存在: %1").arg(t.mid(i, j - i)));
                expr += varFor(column);
                i = j + 1;
                continue;
            }
        }
        // The parser knows the function as lower-case "if", so the case is folded and spaces
        // before the bracket are dropped: "IF (" goes on as "if(", its bracket copied in the next
        // round.
        if (c.toLower() == u'i' && i + 1 < t.size() && t[i + 1].toLower() == u'f') {
            qsizetype j = i + 2;
            while (j < t.size() && t[j].isSpace()) ++j;
            if (j < t.size() && t[j] == u'(') {
                expr += QStringLiteral("if");
                i = j;
                continue;
            }
        }
        // only references, numbers, operators and if(...)
        if (c.isLetter()) return fail(QStringLiteral("公式无效: %1").arg(t));
        expr += c;
        ++i;
    }
    // Sized before any address is taken: growing the vector later would leave the parser with
    // dangling pointers.
    d_->values.assign(size_t(columns_.size()), 0.0);
    try {
        for (qsizetype k = 0; k < columns_.size(); ++k)
            d_->parser.DefineVar(QStringLiteral("c%1").arg(k).toStdString(), &d_->values[size_t(k)]);
        d_->parser.DefineFun("if", ifThenElse);
        d_->parser.SetExpr(expr.toStdString());
        d_->parser.Eval();  // parses now, so a broken formula is refused here
    } catch (const mu::Parser::exception_type& e) {
        return fail(QStringLiteral("公式无效: %1").arg(QString::fromStdString(e.GetMsg())));
    }
    d_->valid = true;
    return true;
}

// Although const, each call writes the shared values before it runs the parser, so two threads
// must not evaluate one object at once.
std::optional<kv::Decimal> ColumnFormula::evaluate(const std::function<kv::Decimal(int column)>& cell) const {
    if (!isValid()) return std::nullopt;
    for (qsizetype k = 0; k < columns_.size(); ++k) d_->values[size_t(k)] = cell(columns_[k]).toDouble();
    double v;
    try {
        v = d_->parser.Eval();
    } catch (const mu::Parser::exception_type&) {
        return std::nullopt;
    }
    // In floating point a division by zero can come back as infinity or NaN instead of an
    // exception.
    if (!std::isfinite(v)) return std::nullopt;
    return kv::Decimal::fromDouble(v);  // overflow beyond the stored range
}

}  // namespace kv
