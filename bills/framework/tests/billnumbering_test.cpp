/*
 * Checks how bill numbers are made: the pattern filled with date and sequence, the counter row of
 * a kind in tblMaxBillNo, and the freed numbers in tblBillNoAdd. The fill tests need no database.
 * The fixture tests mostly set a rule, release or draw numbers, then read both tables back to see
 * what changed. draw runs inside a transaction here, so its changes to both tables are kept or
 * undone together. The last test lets several connections draw at once.
 */
#include "bills/framework/billnumbering.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <thread>

#include "common/testsupport/kvtest.h"

using bills::BillNumbering;

TEST(BillNumberingFill, PatternsAndDigits) {
    // sequence goes in as given: fill does no padding, so "7" stays one digit. For 5 March 2007
    // the pattern 月-月序号 gives 03-037, as each 月 is replaced, and 0 year digits make 年 vanish.
    struct Case {
        const char* pattern;
        int yearDigits;
        const char* sequence;
        const char* expected;
    } cases[] = {
        {"CG年月序号", 4, "0042", "CG2007030042"}, {"CG年月序号", 2, "0042", "CG07030042"},
        {"CG年月序号", 0, "0042", "CG030042"},     {"月-月序号", 4, "7", "03-037"},
        {"X日序号", 4, "001", "X05001"},           {"NO序号", 4, "1000", "NO1000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BillNumbering::fill(QString::fromUtf8(c.pattern), QDate(2007, 3, 5), c.yearDigits,
                                      QString::fromUtf8(c.sequence)),
                  QString::fromUtf8(c.expected))
            << c.pattern << " " << c.yearDigits;
    EXPECT_EQ(BillNumbering::pad(1000, 3), "1000");
    EXPECT_EQ(BillNumbering::pad(7, 4), "0007");
    // repad drops leading zeros before it pads: 07 becomes 0007 at width 4, and 00012345 becomes
    // 12345, longer than the width but whole.
    EXPECT_EQ(BillNumbering::repad("07", 4), "0007");
    EXPECT_EQ(BillNumbering::repad("00012345", 4), "12345");
}

// The longest number a pattern gives: 序号 grown past its length (a number is never cut) to the counter's
// most digits, 年 at four, 月 and 日 at two; a fill at the counter's largest value gives exactly that many
// characters.
TEST(BillNumberingFill, TheLongestNumberOfAPattern) {
    // CG年月序号 comes to 2 + 4 + 2 + 10 = 18, the counter's largest value 2147483647 having 10
    // digits. NO序号 with length 12 comes to 2 + 12 = 14, because there the padding is longer than
    // the counter.
    struct Case {
        const char* pattern;
        int length;
        int longest;
    } cases[] = {
        {"CG年月序号", 4, 18}, {"CG年月日序号", 4, 20}, {"月-月序号", 3, 15},
        {"NO序号", 12, 14},    {"序号-序号", 4, 21},    {"QQ年", 4, 6},
    };
    for (const Case& c : cases) {
        const QString pattern = QString::fromUtf8(c.pattern);
        EXPECT_EQ(BillNumbering::longestNumber(pattern, c.length), c.longest) << c.pattern;
        const QString largest =
            BillNumbering::fill(pattern, QDate(2026, 12, 31), 4,
                                BillNumbering::pad(std::numeric_limits<qint32>::max(), c.length));
        // toUcs4 counts characters, where the size of the QString itself would count UTF-16 units.
        EXPECT_EQ(largest.toUcs4().size(), c.longest) << c.pattern;
    }
}

class NumberingTest : public kvtest::DbTest {
protected:
    // An UPDATE, so the kind must already have its row. last is the number given out last: the
    // next draw without reuse gives last + 1. A null yearDigits is stored as NULL.
    void setRule(int kind, const char* pattern, int last, int length, QVariant yearDigits) {
        db.exec(
            "UPDATE tblMaxBillNo SET fPreLetter = ?, fBillNo = ?, fLength = ?, fYLength = ? WHERE fTypeId = "
            "?",
            {QString::fromUtf8(pattern), last, length, yearDigits, kind});
    }
    int lastNo(int kind) {
        return db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = ?", {kind}).toInt();
    }
    int freedCount(int kind) {
        return db.scalar("SELECT count(*) FROM tblBillNoAdd WHERE fTypeId = ?", {kind}).toInt();
    }
};

TEST_F(NumberingTest, DrawAdvancesTheKindsNumber) {
    setRule(2, "CG年月序号", 41, 4, 4);
    auto p = BillNumbering::preview(db, 2, QDate(2007, 3, 5), false);
    EXPECT_EQ(p.billNo, "CG2007030042");
    EXPECT_EQ(lastNo(2), 41);  // a preview reads only
    kv::Transaction tx(db);
    auto n = BillNumbering::draw(db, 2, QDate(2007, 3, 5), false);
    tx.commit();
    EXPECT_EQ(n.billNo, "CG2007030042");
    EXPECT_EQ(n.sequence, "0042");
    EXPECT_EQ(lastNo(2), 42);
}

TEST_F(NumberingTest, NullYearDigitsGiveTwoAndLongNumbersAreNotCut) {
    setRule(2, "CG年序号", 999, 3, QVariant());
    kv::Transaction tx(db);
    auto n = BillNumbering::draw(db, 2, QDate(2026, 1, 9), false);
    tx.commit();
    // NULL year digits shorten 2026 to 26, and 999 + 1 outgrows length 3 but stays whole as 1000.
    EXPECT_EQ(n.billNo, "CG261000");
}

TEST_F(NumberingTest, ReuseTakesTheLowestFreedNumberOfItsKindOnly) {
    setRule(2, "CG序号", 10, 4, 4);
    BillNumbering::release(db, 2, "0007");
    BillNumbering::release(db, 2, "03");  // freed with another width: re-padded when reused
    BillNumbering::release(db, 3, "0001");
    BillNumbering::release(db, 2, "");
    BillNumbering::release(db, 2, "0000");
    // The empty and the all-zero number are not kept, and 0001 belongs to kind 3.
    EXPECT_EQ(freedCount(2), 2);
    // Lowest by value, not as text: "0007" sorts before "03", yet 3 is taken.
    EXPECT_EQ(BillNumbering::preview(db, 2, QDate(2026, 1, 1), true).billNo, "CG0003");
    kv::Transaction tx(db);
    auto n = BillNumbering::draw(db, 2, QDate(2026, 1, 1), true);
    tx.commit();
    EXPECT_EQ(n.sequence, "0003");
    EXPECT_TRUE(n.reused);
    // A reused number leaves the counter alone and uses up its freed row.
    EXPECT_EQ(lastNo(2), 10);
    EXPECT_EQ(freedCount(2), 1);
    EXPECT_EQ(freedCount(3), 1);
}

TEST_F(NumberingTest, WithoutReuseAFreedCopyOfTheNewNumberIsRemoved) {
    setRule(2, "CG序号", 10, 4, 4);
    BillNumbering::release(db, 2, "0011");
    BillNumbering::release(db, 2, "0005");
    kv::Transaction tx(db);
    auto n = BillNumbering::draw(db, 2, QDate(2026, 1, 1), false);
    tx.commit();
    EXPECT_EQ(n.sequence, "0011");
    // 0011 came from the counter, so its freed copy has to go, or a later draw with reuse would
    // give it out again. 0005 stays.
    EXPECT_EQ(freedCount(2), 1);
}

TEST_F(NumberingTest, ARolledBackSaveGivesTheNumberBack) {
    setRule(2, "CG序号", 10, 4, 4);
    BillNumbering::release(db, 2, "0004");
    {
        // Never committed, so leaving the block rolls back. The first draw takes the freed 0004,
        // the second moves the counter to 11, and both must be undone.
        kv::Transaction tx(db);
        BillNumbering::draw(db, 2, QDate(2026, 1, 1), true);
        BillNumbering::draw(db, 2, QDate(2026, 1, 1), false);
    }
    EXPECT_EQ(lastNo(2), 10);
    EXPECT_EQ(freedCount(2), 1);
}

// fbillno as the schema declares it, read on either engine: 50 characters in every header table; none
// for a kind without one.
TEST_F(NumberingTest, TheNumberWidthIsReadFromTheSchema) {
    for (int kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16})
        EXPECT_EQ(BillNumbering::numberWidth(db, kind), 50) << kind;
    EXPECT_EQ(BillNumbering::numberWidth(db, 999), 0);
}

TEST_F(NumberingTest, KindWithoutRuleHasNoNumber) {
    db.exec("DELETE FROM tblMaxBillNo WHERE fTypeId = 2");
    // A missing rule gives an empty preview, while draw throws instead of returning an empty
    // number.
    EXPECT_EQ(BillNumbering::preview(db, 2, QDate(2026, 1, 1), false).billNo, "");
    kv::Transaction tx(db);
    EXPECT_THROW(BillNumbering::draw(db, 2, QDate(2026, 1, 1), false), kv::DbError);
}

TEST(NumberingConcurrency, TwoSessionsNeverShareANumber) {
    kvtest::AccountSet set;
    {
        kv::Database db = set.open();
        // Frees 0100 to 1000 in steps of 100. Each thread asks for reuse in 8 of its 15 draws, 32
        // in all, so the ten freed numbers run out and the threads compete for the counter too.
        for (int i = 1; i <= 10; ++i) BillNumbering::release(db, 2, BillNumbering::pad(i * 100, 4));
    }
    constexpr int kThreads = 4;
    constexpr int kEach = 15;
    // Sized before the threads start: each thread appends to its own inner vector, so no lock is
    // needed.
    std::vector<std::vector<QString>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, since the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            kv::Database db = set.open();
            for (int i = 0; i < kEach; ++i) {
                kv::Transaction tx(db);
                got[t].push_back(BillNumbering::draw(db, 2, QDate(2026, 1, 1), i % 2 == 0).billNo);
                tx.commit();
            }
        });
    }
    for (auto& th : threads) th.join();
    std::set<QString> all;
    for (const auto& v : got) all.insert(v.begin(), v.end());
    // The set merges equal numbers, so a single shared one would leave fewer than 4 * 15 = 60.
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));
}
