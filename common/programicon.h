#pragma once

#include <QIcon>

namespace kv {

// The product's own icon, which every window of both programs carries.
QIcon programIcon();

}  // namespace kv
