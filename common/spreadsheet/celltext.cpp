/*
 * Turns a double into plain decimal text, leaving infinities and NaN to Qt's wording.
 */
#include "common/spreadsheet/celltext.h"

#include <cmath>

namespace kv::sheetcells {

QString numberText(double v) {
    if (!std::isfinite(v)) return QString::number(v);
    if (std::floor(v) == v && std::fabs(v) < 1e15) return QString::number(qint64(v));
    QString s = QString::number(v, 'g', 15);
    // 0.00001 arrives as "1e-05"; fixed notation and trimming give "0.00001".
    if (s.contains(u'e')) {
        s = QString::number(v, 'f', 15);
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    return s;
}

}  // namespace kv::sheetcells
