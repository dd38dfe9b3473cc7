#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <vector>

#include "common/decimal.h"

namespace kv {

// One bound value. Decimals, dates and times are written the way each engine stores them.
struct Value {
    QVariant v;
    Value() = default;
    Value(int x) : v(x) {}
    Value(long x) : v(qlonglong(x)) {}
    Value(long long x) : v(qlonglong(x)) {}
    Value(bool x) : v(x ? 1 : 0) {}
    Value(double x) : v(x) {}
    Value(const char* s) : v(QString::fromUtf8(s)) {}
    Value(const QString& s) : v(s) {}
    Value(Decimal d) : v(QVariant::fromValue(d)) {}
    Value(const QDate& d) : v(d) {}
    Value(const QDateTime& t) : v(t) {}
    Value(const QVariant& x) : v(x) {}
    static Value null() { return Value(QVariant()); }
};
using Params = std::vector<Value>;

}  // namespace kv
