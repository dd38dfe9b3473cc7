#pragma once

#include <QString>

namespace kv {

// Salted slow hash of a user password (libsodium's crypto_pwhash_str). The empty password
// stays empty: an empty stored value means "no password set yet".
QString hashPassword(const QString& plain);
// True when `plain` matches `stored`; an empty stored value matches only the empty text.
bool verifyPassword(const QString& plain, const QString& stored);

// The test fixtures hash at the library's minimum cost so that many logins stay fast; the programs never
// call this, and nothing in the environment changes the cost they use. A stored hash records its own cost,
// so verification is the same either way.
void usePasswordTestCost(bool on);

}  // namespace kv
