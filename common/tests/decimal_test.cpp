/*
 * Pins down the arithmetic of kv::Decimal: signed values with six decimal places and at most
 * twelve whole digits. Text goes in through parse or tryParse and is checked mostly by its printed
 * form, so parsing, rounding and printing are tested together. Results that need more than six
 * places round half away from zero. Whatever passes the range becomes a single overflow value,
 * which the last test follows through each operation. The tests share no state and can run in any
 * order.
 */
#include "common/decimal.h"

#include <gtest/gtest.h>

#include "common/testsupport/kvtest.h"

using kv::Decimal;

// Surrounding spaces, a plus sign and trailing zeros are accepted but not printed back. A seventh
// decimal is rounded, not refused: 0.0000005 becomes 0.000001, while 0.0000004 becomes 0.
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
        // ASSERT stops the test here, since comparing d after a failed parse would say nothing
        // useful.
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
    // A thousand additions let any tiny error per step pile up; in binary floating point 0.01 has
    // no exact form, so the sum could miss 10.
    for (int i = 0; i < 1000; ++i) cents += Decimal::parse("0.01");
    EXPECT_EQ(cents, Decimal(10));
}

TEST(Decimal, MultipliesAndDividesWithHalfAwayRounding) {
    // 32 pieces * 0.36 m2 = 11.52; 11.52 m2 * 50 = 576
    EXPECT_EQ((Decimal(32) * Decimal::parse("0.36")).toString(), "11.52");
    // With a places argument the text is padded to that width, 576.00; without one, trailing zeros
    // are dropped.
    EXPECT_EQ((Decimal::parse("11.52") * Decimal(50)).toString(2), "576.00");
    EXPECT_EQ((Decimal(1) / Decimal(3)).toString(), "0.333333");
    EXPECT_EQ((Decimal(2) / Decimal(3)).toString(), "0.666667");
    EXPECT_EQ((Decimal(-2) / Decimal(3)).toString(), "-0.666667");
    // Dividing by zero yields zero, not overflow, so callers get no signal from the result itself.
    EXPECT_EQ((Decimal(5) / Decimal()).toString(), "0");
    EXPECT_EQ(Decimal::parse("2.345").rounded(2).toString(), "2.35");
    EXPECT_EQ(Decimal::parse("-2.345").rounded(2).toString(), "-2.35");
    // Rounding to two places leaves nothing, and the minus sign must go too, or "-0.00" would be
    // shown.
    EXPECT_EQ(Decimal::parse("-0.004").toString(2), "0.00");
}

// The largest figure held, shown with fewer places, rounds to 10^12: a figure, never the overflow
// (which a value rounded for arithmetic still is).
TEST(Decimal, TheLargestFigureShowsRoundedAsAFigure) {
    const Decimal max = Decimal::parse("999999999999.999999");
    EXPECT_EQ(max.toString(2), "1000000000000.00");
    EXPECT_EQ((-max).toString(0), "-1000000000000");
    // The third decimal is 4, so this one rounds down and keeps twelve whole digits.
    EXPECT_EQ(Decimal::parse("999999999999.994999").toString(2), "999999999999.99");
    EXPECT_TRUE(max.rounded(2).isOverflow());
}

TEST(Decimal, FloorOfNegativeGoesDown) {
    EXPECT_EQ(Decimal::parse("3.2").floorInt(), 3);
    // Cutting off the fraction would give -3; floor must go to the next lower whole number.
    EXPECT_EQ(Decimal::parse("-3.2").floorInt(), -4);
    EXPECT_EQ(Decimal::parse("-3").floorInt(), -3);
}

TEST(Decimal, FromVariantReadsEveryStoredForm) {
    EXPECT_EQ(Decimal::fromVariant(QVariant()), Decimal());
    EXPECT_EQ(Decimal::fromVariant(QVariant(QString())), Decimal());
    // As a double the sum is 0.30000000000000004; rounding to six places on the way in brings it
    // back to exactly 0.3.
    EXPECT_EQ(Decimal::fromVariant(QVariant(0.1 + 0.2)), Decimal::parse("0.3"));
    EXPECT_EQ(Decimal::fromVariant(QVariant(qlonglong(7))), Decimal(7));
    EXPECT_EQ(Decimal::fromVariant(QVariant(QStringLiteral("1.250000"))), Decimal::parse("1.25"));
}

// Values hold what numeric(18,6) holds. A result that does not fit is the overflow value, never a
// wrapped or cut number, and it stays overflow through further arithmetic.
TEST(Decimal, OverflowIsDetectedNeverWrapped) {
    const Decimal max = Decimal::parse("999999999999.999999");
    ASSERT_FALSE(max.isOverflow());
    EXPECT_EQ(max.toString(), "999999999999.999999");
    const Decimal nine = Decimal(int64_t(9000000000000LL));  // 9e12: more than 12 whole digits
    // Several cases land exactly on 10^12, the first whole number out of range: the product 10^6 *
    // 10^6, the quotient 10^6 / 10^-6, and 999999999999.9999 rounded to no places. The last case
    // would be 0 if computed as plain numbers, which proves that neither subtraction nor
    // multiplication by zero clears an overflow.
    struct Case {
        const char* what;
        Decimal value;
    } overflowing[] = {
        {"9e12 whole", nine},
        {"9e12 parsed", Decimal::parse("9000000000000")},
        {"max + tiny", max + Decimal::parse("0.000001")},
        {"-max - tiny", -max - Decimal::parse("0.000001")},
        {"sum of halves", Decimal::parse("600000000000") + Decimal::parse("600000000000")},
        {"product", Decimal::parse("1000000") * Decimal::parse("1000000")},
        {"quotient", Decimal::parse("1000000") / Decimal::parse("0.000001")},
        {"double", Decimal::fromDouble(1.5e12)},
        {"stored text", Decimal::fromVariant(QVariant(QStringLiteral("1200000000000.5")))},
        {"stored float", Decimal::fromVariant(QVariant(-1.2e12))},
        {"rounded up past max", Decimal::parse("999999999999.9999").rounded(0)},
        {"overflow stays", (nine - nine) * Decimal(0)},
    };
    for (const Case& c : overflowing) {
        EXPECT_TRUE(c.value.isOverflow()) << c.what << " gave " << c.value.toString().toStdString();
        EXPECT_EQ(c.value.toString(), QStringLiteral("溢出")) << c.what;
        // Overflow carries no sign, even when it was reached from below, as with -max - tiny or
        // -1.2e12.
        EXPECT_FALSE(c.value.isNegative()) << c.what;
    }
    Decimal running;
    // The fifth addition reaches 10^12 and overflows; the other five must leave it so.
    for (int i = 0; i < 10; ++i) running += Decimal::parse("200000000000");
    EXPECT_TRUE(running.isOverflow());
    // typed numbers: too large is told apart from not a number
    Decimal d;
    EXPECT_FALSE(Decimal::tryParse("9000000000000", &d));
    EXPECT_TRUE(Decimal::isTooLarge("9000000000000"));
    // The whole part fits, but the seventh decimal rounds the value away from zero to -10^12.
    EXPECT_TRUE(Decimal::isTooLarge("-999999999999.9999995"));
    EXPECT_FALSE(Decimal::isTooLarge("abc"));
    EXPECT_TRUE(Decimal::tryParse("-999999999999.999999", &d));
    EXPECT_EQ(d, -max);
    // large values that fit stay exact
    EXPECT_EQ((Decimal::parse("500000000000") + Decimal::parse("499999999999.999999")), max);
    // Counted in millionths the factors are about 10^12 each, so their raw product, near 10^24,
    // exceeds 64 bits although the result fits.
    EXPECT_EQ((Decimal::parse("999999.999999") * Decimal::parse("1000000")).toString(),
              QStringLiteral("999999999999"));
}
