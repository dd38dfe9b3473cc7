#pragma once

#include <QString>

namespace kv::sheetcells {

// A number as a plain decimal: no exponent, no trailing zeros, at most 15 significant digits.
QString numberText(double v);

}  // namespace kv::sheetcells
