#include "decimal.h"

#include <gtest/gtest.h>

#include "kvtest.h"

using kv::Decimal;

TEST(Decimal, ParsesAndPrintsExactly) {
    struct Case {
        const char* in;
        const char* canonical;
    } cases[] = {
        {"0", "0"},
        {"1", "1"},
        {"-1.5", "-1.5"},
        {"0.1", "0.1"},
        {"  12.340 ", "12.34"},
        {"+3", "3"},
        {"0.0000005", "0.000001"},
        {"-0.0000005", "-0.000001"},
        {"0.0000004", "0"},
        {"123456789012.123456", "123456789012.123456"},
    };
    for (const auto& c : cases) {
        Decimal d;
        ASSERT_TRUE(Decimal::tryParse(QString::fromLatin1(c.in), &d)) << c.in;
        EXPECT_EQ(d.toString(), QString::fromLatin1(c.canonical)) << c.in;
    }
}

TEST(Decimal, RefusesWhatIsNotANumber) {
    for (const char* bad : {"", "abc", "1.2.3", "1e5", "--1", ".", "12a"}) {
        Decimal d;
        EXPECT_FALSE(Decimal::tryParse(QString::fromLatin1(bad), &d)) << bad;
    }
}

TEST(Decimal, SumsWithoutBinaryError) {
    Decimal s = Decimal::parse("0.1") + Decimal::parse("0.2") - Decimal::parse("0.3");
    EXPECT_TRUE(s.isZero());
    Decimal cents;
    for (int i = 0; i < 1000; ++i) cents += Decimal::parse("0.01");
    EXPECT_EQ(cents, Decimal(10));
}

TEST(Decimal, MultipliesAndDividesWithHalfAwayRounding) {
    // 32 pieces * 0.36 m2 = 11.52; 11.52 m2 * 50 = 576
    EXPECT_EQ((Decimal(32) * Decimal::parse("0.36")).toString(), "11.52");
    EXPECT_EQ((Decimal::parse("11.52") * Decimal(50)).toString(2), "576.00");
    EXPECT_EQ((Decimal(1) / Decimal(3)).toString(), "0.333333");
    EXPECT_EQ((Decimal(2) / Decimal(3)).toString(), "0.666667");
    EXPECT_EQ((Decimal(-2) / Decimal(3)).toString(), "-0.666667");
    EXPECT_EQ((Decimal(5) / Decimal()).toString(), "0");
    EXPECT_EQ(Decimal::parse("2.345").rounded(2).toString(), "2.35");
    EXPECT_EQ(Decimal::parse("-2.345").rounded(2).toString(), "-2.35");
    EXPECT_EQ(Decimal::parse("-0.004").toString(2), "0.00");
}

TEST(Decimal, FloorOfNegativeGoesDown) {
    EXPECT_EQ(Decimal::parse("3.2").floorInt(), 3);
    EXPECT_EQ(Decimal::parse("-3.2").floorInt(), -4);
    EXPECT_EQ(Decimal::parse("-3").floorInt(), -3);
}

TEST(Decimal, FromVariantReadsEveryStoredForm) {
    EXPECT_EQ(Decimal::fromVariant(QVariant()), Decimal());
    EXPECT_EQ(Decimal::fromVariant(QVariant(QString())), Decimal());
    EXPECT_EQ(Decimal::fromVariant(QVariant(0.1 + 0.2)), Decimal::parse("0.3"));
    EXPECT_EQ(Decimal::fromVariant(QVariant(qlonglong(7))), Decimal(7));
    EXPECT_EQ(Decimal::fromVariant(QVariant(QStringLiteral("1.250000"))), Decimal::parse("1.25"));
}
