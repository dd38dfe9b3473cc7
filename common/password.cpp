/*
 * Turns passwords into self-describing libsodium hash strings and checks them, each on a temporary
 * UTF-8 copy; only hashing reads the process-wide cost switch.
 */
#include "common/password.h"

#include <sodium.h>

#include <QByteArray>
#include <atomic>

namespace kv {

namespace {
std::atomic<bool> g_testCost{false};

void limits(unsigned long long* ops, size_t* mem) {
    if (g_testCost) {
        *ops = crypto_pwhash_OPSLIMIT_MIN;
        *mem = crypto_pwhash_MEMLIMIT_MIN;
    } else {
        *ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
        *mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    }
}
}  // namespace

void usePasswordTestCost(bool on) { g_testCost = on; }

QString hashPassword(const QString& plain) {
    if (plain.isEmpty()) return {};
    // Returns 1 when already initialised, so repeated calls are fine and only a negative value is
    // failure.
    if (sodium_init() < 0) return {};
    QByteArray pw = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    unsigned long long ops;
    size_t mem;
    limits(&ops, &mem);
    int rc = crypto_pwhash_str(out, pw.constData(), pw.size(), ops, mem);
    // Wiped before rc is tested, so the failure return leaves no UTF-8 copy either.
    sodium_memzero(pw.data(), pw.size());
    if (rc != 0) return {};
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& plain, const QString& stored) {
    if (stored.isEmpty()) return plain.isEmpty();
    if (plain.isEmpty()) return false;
    if (sodium_init() < 0) return false;
    QByteArray pw = plain.toUtf8();
    // The hash string is ASCII, so Latin-1 restores the bytes hashPassword stored, NUL-terminated
    // as the verifier needs.
    QByteArray st = stored.toLatin1();
    int rc = crypto_pwhash_str_verify(st.constData(), pw.constData(), pw.size());
    sodium_memzero(pw.data(), pw.size());
    return rc == 0;
}

}  // namespace kv
