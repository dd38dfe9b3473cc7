#include "common/columnformula.h"

#include <gtest/gtest.h>

#include <QHash>

#include "common/testsupport/kvtest.h"

using kv::ColumnFormula;
using kv::Decimal;

namespace {

// A grid of 30 columns: fields f0..f29, role r on column r.
kv::ColumnResolver resolver() {
    kv::ColumnResolver r;
    r.byLetter = [](int n) { return n >= 1 && n <= 30 ? n - 1 : -1; };
    r.byField = [](const QString& f) {
        bool ok = false;
        int n = f.startsWith(QLatin1Char('f')) ? f.mid(1).toInt(&ok) : -1;
        return ok && n < 30 ? n : -1;
    };
    r.byRole = [](int role) { return role < 30 ? role : -1; };
    return r;
}

}  // namespace

TEST(ColumnFormula, FinishedGoodsLineComputesPiecesAreaAndAmount) {
    // boxes col 5, pieces/box col 28, loose col 17: pieces = 3*10+2 = 32; area = 32*0.36; amount = area*50
    QHash<int, Decimal> row{
        {5, Decimal(3)}, {28, Decimal(10)}, {17, Decimal(2)}, {29, Decimal::parse("0.36")}, {6, Decimal(50)}};
    auto cell = [&](int c) { return row.value(c); };
    ColumnFormula pieces, area, amount;
    ASSERT_TRUE(pieces.parse("{role:5}*{f28}+{role:17}", resolver()));
    row[16] = *pieces.evaluate(cell);
    EXPECT_EQ(row[16], Decimal(32));
    ASSERT_TRUE(area.parse("Q#*AD#", resolver()));  // Q = column 17 (0-based 16), AD = column 30 (0-based 29)
    row[13] = *area.evaluate(cell);
    EXPECT_EQ(row[13].toString(), "11.52");
    ASSERT_TRUE(amount.parse("N#*G#", resolver()));
    EXPECT_EQ(amount.evaluate(cell)->toString(2), "576.00");
    EXPECT_EQ(amount.dependencies(), (QList<int>{13, 6}));
}

TEST(ColumnFormula, BadFormulasAreRefused) {
    for (const char* bad : {"H#*", "{nosuch}*2", "ZZ#+1", "system(1)", "{role:99}", "(A#"}) {
        ColumnFormula f;
        QString err;
        EXPECT_FALSE(f.parse(QString::fromLatin1(bad), resolver(), &err)) << bad;
        EXPECT_FALSE(err.isEmpty());
        EXPECT_FALSE(f.evaluate([](int) { return Decimal(1); }).has_value());
    }
}

// A result too large to store is told apart from one that cannot be computed.
TEST(ColumnFormula, AResultTooLargeToStoreIsOverflow) {
    ColumnFormula f;
    ASSERT_TRUE(f.parse("A#*B#", resolver()));
    const auto big = f.evaluate([](int) { return Decimal::parse("1000000000"); });
    ASSERT_TRUE(big.has_value());
    EXPECT_TRUE(big->isOverflow());
    const auto edge = f.evaluate([](int c) { return c == 0 ? Decimal::parse("123456789012") : Decimal(1); });
    ASSERT_TRUE(edge.has_value());
    EXPECT_EQ(edge->toString(), "123456789012");
}

TEST(ColumnFormula, DivisionByZeroGivesNoValue) {
    ColumnFormula f;
    ASSERT_TRUE(f.parse("A#/B#", resolver()));
    EXPECT_FALSE(f.evaluate([](int c) { return c == 0 ? Decimal(600) : Decimal(); }).has_value());
    auto price = f.evaluate([](int c) { return c == 0 ? Decimal(600) : Decimal::parse("11.52"); });
    ASSERT_TRUE(price);
    EXPECT_EQ(price->toString(), "52.083333");
}

TEST(ColumnFormula, IfChoosesByItsCondition) {
    // the discounted amount with tax: factor x amount when the factor is above 0, else the amount
    ColumnFormula f;
    ASSERT_TRUE(f.parse("if(D#>0,D#*T#,T#)", resolver()));
    EXPECT_EQ(f.dependencies(), (QList<int>{3, 19}));
    struct Case {
        const char* factor;
        const char* expected;
    };
    for (const Case& c :
         {Case{"0.95", "656.64"}, Case{"1", "691.2"}, Case{"0", "691.2"}, Case{"-1", "691.2"}}) {
        const Decimal factor = Decimal::parse(QString::fromLatin1(c.factor));
        EXPECT_EQ(
            f.evaluate([&](int col) { return col == 3 ? factor : Decimal::parse("691.2"); })->toString(),
            QString::fromLatin1(c.expected))
            << c.factor;
    }
    ColumnFormula nested;
    QString error;
    ASSERT_TRUE(nested.parse("IF ({role:2} >= 2, if(A#<1, 10, 20), 30) + 1", resolver(), &error))
        << error.toStdString();
    EXPECT_EQ(nested.evaluate([](int c) { return c == 2 ? Decimal(2) : Decimal(5); })->toString(), "21");
    EXPECT_EQ(nested.evaluate([](int c) { return c == 2 ? Decimal(1) : Decimal(5); })->toString(), "31");
    // other words stay refused
    for (const char* bad : {"iff(A#)", "if A#", "sin(A#)", "if(A#,1)"}) {
        ColumnFormula b;
        EXPECT_FALSE(b.parse(QString::fromLatin1(bad), resolver())) << bad;
    }
}
