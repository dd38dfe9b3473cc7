#include "common/pgwire.h"

#include <QDate>
#include <QDateTime>
#include <charconv>
#include <cstring>

#include "common/textcheck.h"

namespace kv::dbdetail {

namespace {

// A bound value as the text PostgreSQL reads for it; nullopt for SQL NULL. Values of the kinds
// toDbValue makes only (a kind it does not make gives false in `known`).
std::optional<QByteArray> pgText(const QVariant& v, bool* known) {
    *known = true;
    if (!v.isValid() || v.isNull()) return std::nullopt;
    switch (v.metaType().id()) {
        case QMetaType::QString: {
            const QString* t = static_cast<const QString*>(v.constData());
            if (t->isNull()) return std::nullopt;  // Qt binds a null text as NULL
            return t->toUtf8();
        }
        case QMetaType::Int:
        case QMetaType::LongLong:
            return QByteArray::number(v.toLongLong());
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return QByteArray::number(v.toULongLong());
        case QMetaType::Double:
            return v.toString().toUtf8();
        default:
            *known = false;
            return std::nullopt;
    }
}

// The text of a value of the common kinds, appended to `out` as pgText(toDbValue(v)) writes it;
// false, nothing appended, for any other kind (or NULL), which takes that path. Throws DbError
// (Overflow) for a decimal too big, as toDbValue does.
bool appendPgText(const QVariant& v, TextBuffer& out) {
    constexpr size_t kNumber = 32;  // room for any whole number or decimal
    auto whole = [&](auto x) {
        char* at = out.room(kNumber);
        out.used(size_t(std::to_chars(at, at + kNumber, x).ptr - at));
    };
    const QMetaType type = v.metaType();
    if (type == QMetaType::fromType<Decimal>()) {
        const Decimal d = *static_cast<const Decimal*>(v.constData());
        if (d.isOverflow()) throw DbError(DbErrorKind::Overflow, Decimal::overflowText());
        static_assert(Decimal::kMaxChars <= kNumber);
        out.used(size_t(d.toChars(out.room(kNumber))));
        return true;
    }
    switch (type.id()) {
        case QMetaType::Int:
            whole(*static_cast<const int*>(v.constData()));
            return true;
        case QMetaType::LongLong:
            whole(*static_cast<const qlonglong*>(v.constData()));
            return true;
        case QMetaType::Bool:
            out.append(*static_cast<const bool*>(v.constData()) ? "1" : "0", 1);
            return true;
        case QMetaType::QString: {
            const QString* t = static_cast<const QString*>(v.constData());
            if (t->isNull()) return false;
            // ASCII as it is; other text through Qt's UTF-8
            const QChar* c = t->constData();
            const size_t n = size_t(t->size());
            char* at = out.room(n);
            for (size_t i = 0; i < n; ++i) {
                if (c[i].unicode() >= 0x80) {
                    const QByteArray utf8 = storableText(*t).toUtf8();  // as toDbValue binds it
                    out.append(utf8.constData(), size_t(utf8.size()));
                    return true;
                }
                at[i] = char(c[i].unicode());
            }
            out.used(n);
            return true;
        }
        case QMetaType::QDate: {
            const QDate d = *static_cast<const QDate*>(v.constData());
            int y = 0, m = 0, day = 0;
            if (!d.isValid()) return false;
            d.getDate(&y, &m, &day);
            if (y < 1 || y > 9999) return false;
            const char text[] = {char('0' + y / 1000),
                                 char('0' + y / 100 % 10),
                                 char('0' + y / 10 % 10),
                                 char('0' + y % 10),
                                 '-',
                                 char('0' + m / 10),
                                 char('0' + m % 10),
                                 '-',
                                 char('0' + day / 10),
                                 char('0' + day % 10)};
            out.append(text, sizeof text);
            return true;
        }
        default:
            return false;
    }
}

// A value of type T, or T's NULL.
template <class T>
QVariant typed(bool null, T value) {
    return null ? QVariant(QMetaType::fromType<T>()) : QVariant::fromValue(value);
}

// A number as the server writes it, read without Qt's general parser when it is plain digits (what
// std::from_chars reads exactly as Qt does); anything else, as Qt reads it.
template <class T, class Slow>
T numberOf(QByteArrayView bytes, Slow slow) {
    if (!bytes.isEmpty() && bytes.back() >= '0' && bytes.back() <= '9') {
        T x{};
        const auto r = std::from_chars(bytes.data(), bytes.data() + bytes.size(), x);
        if (r.ec == std::errc() && r.ptr == bytes.data() + bytes.size()) return x;
    }
    return slow(bytes);
}

}  // namespace

QByteArray numberedMarks(const QString& sql, size_t count) {
    QString out;
    out.reserve(sql.size() + 16);
    size_t n = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            out += u'$' + QString::number(++n);
            continue;
        }
        out += c;
    }
    return n == count ? out.toUtf8() : QByteArray();
}

QVariant pgValue(const PGresult* r, int row, int column) {
    const bool null = PQgetisnull(r, row, column);
    const QByteArrayView bytes(PQgetvalue(r, row, column), PQgetlength(r, row, column));
    switch (PQftype(r, column)) {  // the type oids of pg_type
        case 16:
            return typed(null, !bytes.isEmpty() && bytes.front() == 't');
        case 20:
            return typed(null, numberOf<qlonglong>(bytes, [](QByteArrayView b) { return b.toLongLong(); }));
        case 21:
        case 23:
            return typed(null, numberOf<int>(bytes, [](QByteArrayView b) { return b.toInt(); }));
        case 26:
            return typed(null, bytes.toUInt());
        case 1700: {
            // exactly, as select() reads it
            Decimal d;
            if (!null && Decimal::tryParseExact(bytes.data(), bytes.size(), &d))
                return QVariant::fromValue(d);
            return typed(null, bytes.toDouble());
        }
        case 700:
        case 701:
            return typed(null, numberOf<double>(bytes, [](QByteArrayView b) { return b.toDouble(); }));
        case 1082:
            return typed(null, QDate::fromString(QString::fromLatin1(bytes), Qt::ISODate));
        case 1114:
            return typed(null, QDateTime::fromString(QString::fromLatin1(bytes), Qt::ISODate));
        case 1184:
            return typed(null, QDateTime::fromString(QString::fromLatin1(bytes), Qt::ISODate).toLocalTime());
        default:
            return typed(null, QString::fromUtf8(bytes));
    }
}

bool succeeded(const PGresult* r) {
    const ExecStatusType s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_SINGLE_TUPLE;
}

QSqlError pgError(PGconn* conn, const PGresult* r) {
    const char* text = r ? PQresultErrorMessage(r) : nullptr;
    if (!text || !*text) text = PQerrorMessage(conn);
    const QString code = QString::fromLatin1(r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr);
    QString message = QString::fromUtf8(text);
    if (!code.isEmpty()) message += u'(' + code + u')';
    return QSqlError(QStringLiteral("QPSQL: Unable to create query"), message, QSqlError::StatementError,
                     code);
}

std::optional<PgParams> PgParams::of(const Database& db, const Params& params) {
    checkBoundText(params);
    PgParams p;
    p.bytes.room(params.size() * 12);
    // offsets first: the buffer may move while it grows
    std::vector<ptrdiff_t> at;
    at.reserve(params.size());
    for (const Value& v : params) {
        const ptrdiff_t start = ptrdiff_t(p.bytes.size());
        if (v.v.isValid() && !v.v.isNull() && appendPgText(v.v, p.bytes)) {
            p.bytes.append("", 1);
            at.push_back(start);
            continue;
        }
        bool known = false;
        const std::optional<QByteArray> text = pgText(db.toDbValue(v), &known);
        if (!known) return std::nullopt;
        if (!text) {
            at.push_back(-1);
            continue;
        }
        p.bytes.append(text->constData(), size_t(text->size()) + 1);
        at.push_back(start);
    }
    p.values.reserve(params.size());
    const char* texts = p.bytes.data();
    for (const ptrdiff_t a : at) p.values.push_back(a < 0 ? nullptr : texts + a);
    return std::optional<PgParams>(std::move(p));
}

}  // namespace kv::dbdetail
