/*
 * Steps through a statement's rows and turns the current row's columns into text, numbers and
 * dates. Callers take column positions by name once, then call next() before reading each row. The
 * row is charged to the thread's ResultBudget inside next(), ahead of the getters that make values
 * from it.
 */
#include "common/rowreader.h"

#include <QSqlRecord>

#include "common/resultbound.h"

namespace kv {

// count_ is read from q_, so q_ must stay declared before it in the class.
RowReader::RowReader(Database& db, const QString& sql, const Params& params)
    : q_(db.execWhole(sql, params)), count_(q_.record().count()) {}

bool RowReader::next() {
    if (!q_.next()) return false;
    // The charge measures the row q_ now stands on, so it comes after the step; the end of the
    // rows charges nothing.
    if (ResultBudget* bound = ResultBudget::current()) bound->chargeRow(q_.query(), count_);
    return true;
}

int RowReader::columnOrNone(const QString& name) const { return q_.record().indexOf(name); }

int RowReader::column(const QString& name) const {
    const int i = columnOrNone(name);
    if (i < 0) throw DbError(DbErrorKind::Statement, QStringLiteral("the result has no column %1").arg(name));
    return i;
}

std::vector<int> RowReader::columns(std::initializer_list<const char*> names) const {
    // One record serves all the names. Positions come back in the order of `names`, and a missing
    // name throws, so a caller never gets a shorter list.
    const QSqlRecord rec = q_.record();
    std::vector<int> out;
    out.reserve(names.size());
    for (const char* n : names) {
        const int i = rec.indexOf(QLatin1String(n));
        if (i < 0)
            throw DbError(DbErrorKind::Statement,
                          QStringLiteral("the result has no column %1").arg(QLatin1String(n)));
        out.push_back(i);
    }
    return out;
}

QString RowReader::text(int i) const {
    const QVariant v = q_.value(i);
    return v.isNull() ? QString() : v.toString();
}

QString RowReader::number(int i) const {
    const QVariant v = q_.value(i);
    return v.isNull() ? QString() : Decimal::fromVariant(v).toString();
}

// `*value` is set for NULL too, so the empty text is what tells NULL from a stored 0.
QString RowReader::number(int i, Decimal* value) const {
    const QVariant v = q_.value(i);
    *value = Decimal::fromVariant(v);
    return v.isNull() ? QString() : value->toString();
}

QString RowReader::dateText(int i) const {
    const QVariant v = q_.value(i);
    if (v.isNull() || !v.isValid()) return {};
    if (v.metaType().id() == QMetaType::QString) {
        // SQLite's ISO text is its own day text when it is a valid day
        const QString t = v.toString().left(10);
        // -1 marks a character that is no digit: "2024-0x-01" gives month -1, which QDate::isValid
        // refuses.
        auto digits = [&](int from, int n) {
            int x = 0;
            for (int k = from; k < from + n; ++k) {
                const char16_t c = t[k].unicode();
                if (c < u'0' || c > u'9') return -1;
                x = x * 10 + (c - u'0');
            }
            return x;
        };
        if (t.size() == 10 && t[4] == u'-' && t[7] == u'-') {
            const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
            if (y > 0 && QDate::isValid(y, m, d)) return t;
        }
    }
    // Dates, timestamps and text that failed the check above end here; "2024-02-30" becomes an
    // invalid date and so empty text.
    return isoDateText(dateFromDb(v));
}

qint64 RowReader::integer(int i) const {
    const QVariant v = q_.value(i);
    if (v.isNull()) return 0;
    switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            return v.toLongLong();
        default:
            // A numeric's text or a double goes through Decimal and loses its fraction.
            return Decimal::fromVariant(v).truncated();
    }
}

QString isoDateText(const QDate& d) {
    if (!d.isValid()) return {};
    int y = d.year();
    const int m = d.month(), day = d.day();
    // Such years do not fit the four digits of the fixed buffer.
    if (y < 0 || y > 9999) return d.toString(Qt::ISODate);
    char16_t buf[10];
    // The year is filled from its last digit: 2024 puts 4 in buf[3], then 202 puts 2 in buf[2].
    buf[3] = char16_t(u'0' + y % 10);
    y /= 10;
    buf[2] = char16_t(u'0' + y % 10);
    y /= 10;
    buf[1] = char16_t(u'0' + y % 10);
    y /= 10;
    buf[0] = char16_t(u'0' + y % 10);
    buf[4] = u'-';
    buf[5] = char16_t(u'0' + m / 10);
    buf[6] = char16_t(u'0' + m % 10);
    buf[7] = u'-';
    buf[8] = char16_t(u'0' + day / 10);
    buf[9] = char16_t(u'0' + day % 10);
    // buf has no terminator, so the length is passed; the text is copied out before buf goes.
    return QString(reinterpret_cast<const QChar*>(buf), 10);
}

}  // namespace kv
