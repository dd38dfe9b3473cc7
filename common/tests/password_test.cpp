#include "common/password.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <QRegularExpression>

#include "common/testsupport/kvtest.h"

namespace {

// The memory (KiB) and passes a stored hash records.
std::pair<qint64, qint64> costOf(const QString& stored) {
    const auto m = QRegularExpression(QStringLiteral("\\$m=(\\d+),t=(\\d+),")).match(stored);
    if (!m.hasMatch()) return {-1, -1};
    return {m.captured(1).toLongLong(), m.captured(2).toLongLong()};
}

}  // namespace

TEST(PasswordHash, TheEnvironmentCannotLowerTheProgramsCost) {
    const std::pair<qint64, qint64> production{qint64(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024),
                                               qint64(crypto_pwhash_OPSLIMIT_INTERACTIVE)};
    kv::usePasswordTestCost(false);
    qputenv("KV_PWHASH_FAST", "1");  // the variable that once lowered it
    const QString stored = kv::hashPassword(QStringLiteral("口令"));
    qunsetenv("KV_PWHASH_FAST");
    EXPECT_EQ(costOf(stored), production) << stored.toStdString();
    EXPECT_TRUE(kv::verifyPassword(QStringLiteral("口令"), stored));

    // the fixtures' cost, and a hash made under it still verifies when the program's cost is back
    kv::usePasswordTestCost(true);
    const QString cheap = kv::hashPassword(QStringLiteral("口令"));
    EXPECT_EQ(costOf(cheap), (std::pair<qint64, qint64>{qint64(crypto_pwhash_MEMLIMIT_MIN / 1024),
                                                        qint64(crypto_pwhash_OPSLIMIT_MIN)}));
    kv::usePasswordTestCost(false);
    EXPECT_TRUE(kv::verifyPassword(QStringLiteral("口令"), cheap));
    EXPECT_FALSE(kv::verifyPassword(QStringLiteral("口令 "), cheap));
    kv::usePasswordTestCost(true);
}
