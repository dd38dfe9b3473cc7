#include <gtest/gtest.h>

#include <QMutex>
#include <atomic>
#include <chrono>
#include <clocale>
#include <functional>
#include <latch>
#include <limits>
#include <set>
#include <thread>

#include "common/cancel.h"
#include "common/catalog.h"
#include "common/counters.h"
#include "common/procregistry.h"
#include "common/readonlyrun.h"
#include "common/rowreader.h"
#include "common/rows.h"
#include "common/testsupport/kvtest.h"
#include "common/testsupport/pgrelay.h"
#include "common/testsupport/stderrcapture.h"
#include "common/textcheck.h"

using kv::Decimal;
using kvtest::DbTest;

TEST_F(DbTest, ExactDecimalSumIsZeroOnTheEngine) {
    db.exec("CREATE TABLE t_dec (id INTEGER, v NUMERIC(18,6))");
    db.exec("INSERT INTO t_dec VALUES (1, round(?, 6))", {Decimal::parse("0.1")});
    db.exec("INSERT INTO t_dec VALUES (2, round(?, 6))", {Decimal::parse("0.2")});
    db.exec("INSERT INTO t_dec VALUES (3, round(?, 6))", {-Decimal::parse("0.3")});
    Decimal sum = db.scalarDecimal("SELECT round(sum(v), 6) FROM t_dec");
    EXPECT_TRUE(sum.isZero()) << sum.toString().toStdString();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t_dec WHERE round(v, 6) = round(?, 6)", {Decimal::parse("0.2")})
                  .toInt(),
              1);
    // running balance updated in place stays exact
    db.exec("UPDATE t_dec SET v = round(v + ?, 6) WHERE id = 1", {Decimal::parse("0.2")});
    db.exec("UPDATE t_dec SET v = round(v - ?, 6) WHERE id = 1", {Decimal::parse("0.3")});
    EXPECT_TRUE(db.scalarDecimal("SELECT v FROM t_dec WHERE id = 1").isZero());
}

// Report rows are read by position: names resolve once, in any letter case, and a name the result
// lacks is refused. Decimals come exact: on PostgreSQL a numeric with more digits than a double holds
// keeps every digit, and a sum of such values stays exact.
TEST_F(DbTest, RowReaderReadsByPositionWithExactDecimals) {
    db.exec("CREATE TABLE t_rows (id INTEGER, code VARCHAR(10), v NUMERIC(18,6), d DATE)");
    const bool exact = db.engine() == kv::Engine::PostgreSQL;  // SQLite stores a double
    const char* big = exact ? "123456789012.345678" : "1234567.654321";
    db.exec("INSERT INTO t_rows VALUES (1, 'A1', round(?, 6), ?)", {Decimal::parse(big), QDate(2026, 3, 9)});
    db.exec("INSERT INTO t_rows VALUES (2, NULL, round(?, 6), NULL)", {Decimal::parse("0.000001")});
    kv::RowReader q(db, "SELECT id, code, v, d, v * 2 AS twice FROM t_rows ORDER BY id");
    EXPECT_EQ(q.column("ID"), 0);
    EXPECT_EQ(q.column("Twice"), 4);
    EXPECT_EQ(q.columnOrNone("fnone"), -1);
    EXPECT_THROW(q.column("fnone"), kv::DbError);
    EXPECT_EQ(q.columns({"v", "code"}), (std::vector<int>{2, 1}));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(0), 1);
    EXPECT_EQ(q.text(1), QStringLiteral("A1"));
    EXPECT_EQ(q.decimal(2).toString(), QString::fromLatin1(big));
    EXPECT_EQ(q.number(4), (Decimal::parse(big) + Decimal::parse(big)).toString());
    EXPECT_EQ(kv::isoDateText(q.date(3)), QStringLiteral("2026-03-09"));
    EXPECT_EQ(q.dateText(3), QStringLiteral("2026-03-09"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(1), QString());
    EXPECT_EQ(q.number(2), QStringLiteral("0.000001"));
    EXPECT_FALSE(q.date(3).isValid());
    EXPECT_EQ(kv::isoDateText(q.date(3)), QString());
    EXPECT_EQ(q.dateText(3), QString());
    EXPECT_FALSE(q.next());

    kv::RowReader sum(db, "SELECT count(*), round(sum(v), 6), sum(id) FROM t_rows");
    ASSERT_TRUE(sum.next());
    EXPECT_EQ(sum.integer(0), 2);
    EXPECT_EQ(sum.decimal(1), Decimal::parse(big) + Decimal::parse("0.000001"));
    EXPECT_EQ(sum.integer(2), 3);
    EXPECT_EQ(kv::isoDateText(QDate(812, 1, 2)), QStringLiteral("0812-01-02"));
}

TEST_F(DbTest, LargeAndSmallDecimalsRoundTrip) {
    db.exec("CREATE TABLE t_dec (v NUMERIC(18,6))");
    for (const char* s : {"123456789.123456", "-0.000001", "999999999.999999", "0.5"}) {
        db.exec("DELETE FROM t_dec");
        db.exec("INSERT INTO t_dec VALUES (round(?, 6))", {Decimal::parse(s)});
        EXPECT_EQ(db.scalarDecimal("SELECT v FROM t_dec").toString(), QString::fromLatin1(s));
    }
}

// A decimal that does not fit is never bound, and an engine's own overflow reaches the caller as the
// system's text.
TEST_F(DbTest, OverflowingDecimalsAreRefusedWithTheSystemsText) {
    db.exec("CREATE TABLE t_dec (v NUMERIC(18,6))");
    try {
        db.exec("INSERT INTO t_dec VALUES (round(?, 6))", {Decimal(int64_t(9000000000000LL))});
        FAIL() << "an overflow value was bound";
    } catch (const kv::DbError& e) {
        EXPECT_EQ(e.kind(), kv::DbErrorKind::Overflow);
        EXPECT_EQ(e.text(), Decimal::overflowText());
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t_dec").toInt(), 0);
    // the largest whole number each engine keeps exactly with six decimals
    db.exec("INSERT INTO t_dec VALUES (round(?, 6))",
            {Decimal::parse(kvtest::onPostgres() ? "999999999999" : "999999999")});
    if (kvtest::onPostgres()) {
        try {
            db.exec("UPDATE t_dec SET v = v * 2");
            FAIL() << "numeric(18,6) took 2e12";
        } catch (const kv::DbError& e) {
            EXPECT_EQ(e.kind(), kv::DbErrorKind::Overflow);
            EXPECT_EQ(e.text(), Decimal::overflowText());
        }
    } else {
        // SQLite keeps the float: reading it back as a written value refuses it
        kv::Rows q = db.exec("UPDATE t_dec SET v = v * 2 RETURNING v");
        ASSERT_TRUE(q.next());
        EXPECT_THROW(kv::writtenDecimalAt(q, 0), kv::DbError);
    }
}

// SQLite keeps figures as doubles: a figure past 9 whole digits is refused before it is bound and when
// a statement has written it, never stored rounded; within them it comes back to its last place.
TEST_F(DbTest, TheEmbeddedEngineStoresFiguresExactlyOrRefusesThem) {
    if (kvtest::onPostgres()) GTEST_SKIP() << "numeric(18,6) holds 12 whole digits";
    db.exec("CREATE TABLE t_dec (v NUMERIC(18,6))");
    for (const char* past : {"1000000000", "-1000000000", "123456789012.345678"}) {
        try {
            db.exec("INSERT INTO t_dec VALUES (round(?, 6))", {Decimal::parse(past)});
            ADD_FAILURE() << past << " was bound";
        } catch (const kv::DbError& e) {
            EXPECT_EQ(e.kind(), kv::DbErrorKind::Overflow);
            EXPECT_EQ(e.text(), kv::embeddedOverflowText());
        }
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t_dec").toInt(), 0);
    db.exec("INSERT INTO t_dec VALUES (round(?, 6))", {Decimal::parse("999999999.999999")});
    kv::Rows back = db.exec("SELECT v FROM t_dec");
    ASSERT_TRUE(back.next());
    EXPECT_EQ(kv::writtenDecimalAt(back, 0), Decimal::parse("999999999.999999"));
    back = kv::Rows();
    // a sum past the range is refused when read back as written, whether kept as a float or a whole
    // number
    for (const char* add : {"0.000001", "0.5"}) {
        kv::Rows q = db.exec("UPDATE t_dec SET v = round(v + ?, 6) RETURNING v", {Decimal::parse(add)});
        ASSERT_TRUE(q.next());
        try {
            kv::writtenDecimalAt(q, 0);
            ADD_FAILURE() << "a sum past 9 digits was taken";
        } catch (const kv::DbError& e) {
            EXPECT_EQ(e.text(), kv::embeddedOverflowText());
        }
        q = kv::Rows();
        db.exec("UPDATE t_dec SET v = round(?, 6)", {Decimal::parse("999999999.999999")});
    }
}

// A read stores nothing: a figure past what the embedded engine stores is bound as it is and compared,
// on every path that binds, while a statement that may store it (told by its head) still refuses it.
TEST_F(DbTest, AReadComparesAFigureTheEmbeddedEngineWouldNotStore) {
    db.exec("CREATE TABLE t_dec (id INTEGER, v NUMERIC(18,6))");
    db.exec("INSERT INTO t_dec VALUES (1, round(?, 6)), (2, round(?, 6))",
            {Decimal(5), Decimal::parse("-999999999.5")});
    const Decimal big = Decimal::parse("1000000000");
    EXPECT_EQ(db.select("SELECT id FROM t_dec WHERE v < ? ORDER BY id", {big}).size(), 2u);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t_dec WHERE v > ?", {-big}).toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t_dec WHERE v > ?", {big}).toInt(), 0);
    kv::Rows q = db.exec("  select count(*) FROM t_dec WHERE v BETWEEN ? AND ?",
                         {-Decimal::parse("123456789012.345678"), big});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    q = db.execNamed("WITH c AS (SELECT v FROM t_dec WHERE v < :big) SELECT count(*) FROM c",
                     {{":big", big}});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    q = kv::Rows();
    if (kvtest::onPostgres()) return;  // numeric(18,6) stores it
    for (const char* write :
         {"INSERT INTO t_dec VALUES (3, round(?, 6))",
          "WITH n AS (SELECT ? AS v) INSERT INTO t_dec SELECT 3, v FROM n",
          "INSERT INTO t_dec SELECT 3, v FROM t_dec WHERE v < ?", "UPDATE t_dec SET v = 0 WHERE v < ?"}) {
        for (const bool kept : {false, true}) {
            SCOPED_TRACE(std::string(write) + (kept ? " kept" : ""));
            try {
                if (kept)
                    db.execAffected(write, {big});
                else
                    db.exec(write, {big});
                ADD_FAILURE() << "bound in a write";
            } catch (const kv::DbError& e) {
                EXPECT_EQ(e.kind(), kv::DbErrorKind::Overflow);
                EXPECT_EQ(e.text(), kv::embeddedOverflowText());
            }
        }
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t_dec").toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t_dec WHERE v = 0").toInt(), 0);
}

// A transaction takes no statement after its COMMIT: a last statement sent after it would run on its
// own, outside any transaction.
TEST_F(DbTest, ATransactionTakesNoStatementAfterItsCommit) {
    db.exec("CREATE TABLE t_after (v INTEGER)");
    {
        kv::Transaction tx(db);
        tx.selectThenCommit("INSERT INTO t_after VALUES (?) RETURNING v", {1});
        EXPECT_TRUE(tx.committed());
        EXPECT_THROW(tx.selectThenCommit("INSERT INTO t_after VALUES (?) RETURNING v", {2}), kv::DbError);
        EXPECT_THROW(tx.selectEachThenCommit({{"INSERT INTO t_after VALUES (?)", {3}}}), kv::DbError);
        EXPECT_THROW(tx.commit(), kv::DbError);
    }
    {
        kv::JoiningTransaction tx(db);
        db.exec("INSERT INTO t_after VALUES (?)", {4});
        tx.commit();
        EXPECT_THROW(tx.selectThenCommit("INSERT INTO t_after VALUES (?) RETURNING v", {5}), kv::DbError);
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t_after").toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT sum(v) FROM t_after").toInt(), 5);
    // a statement refused before the COMMIT leaves the transaction to its rollback, and then none
    kv::Transaction tx(db);
    db.exec("INSERT INTO t_after VALUES (?)", {6});
    EXPECT_THROW(tx.selectThenCommit("INSERT INTO t_none VALUES (?) RETURNING v", {7}), kv::DbError);
    EXPECT_FALSE(tx.committed());
}

// The engines' limits reach the user in the system's own words, through the one place that turns a
// driver's error into a text; each case on the engines it applies to.
TEST_F(DbTest, EngineLimitsAreRefusedInTheSystemsText) {
    db.exec("CREATE TABLE t_limits (code VARCHAR(50))");
    struct Case {
        const char* name;
        bool sqlite, postgresql;
        std::function<void()> run;
        QString text;
    };
    const std::vector<Case> cases = {
        // SQLite stores a longer text whatever the width (the windows refuse it first)
        {"text longer than its column", false, true,
         [&] { db.execAffected("INSERT INTO t_limits VALUES (?)", {QString(51, u'x')}); },
         kv::textTooLongText()},
        {"text longer than its column, sent with the commit", false, true,
         [&] {
             kv::Transaction tx(db);
             tx.selectThenCommit("INSERT INTO t_limits VALUES (?) RETURNING code", {QString(101, u'x')});
         },
         kv::textTooLongText()},
        // PostgreSQL takes a pattern of any length
        {"LIKE pattern past the limit", true, false,
         [&] {
             db.scalar("SELECT CASE WHEN ? LIKE ? THEN 1 END", {"a", QString(20000, QChar(0x4E2D))});
         },
         kv::patternTooLongText()},
        {"value larger than the engine holds", true, true,
         [&] {
             db.scalar(kvtest::onPostgres() ? "SELECT length(repeat('x', 2000000000))"
                                            : "SELECT length(randomblob(2000000000))");
         },
         kv::valueTooBigText()},
    };
    for (const Case& c : cases) {
        if (!(kvtest::onPostgres() ? c.postgresql : c.sqlite)) continue;
        SCOPED_TRACE(c.name);
        try {
            c.run();
            ADD_FAILURE() << "ran past the engine's limit";
        } catch (const kv::DbError& e) {
            EXPECT_EQ(e.text(), c.text);
        }
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(db.scalar("SELECT count(*) FROM t_limits").toInt(), 0);
    }
}

// A lock another connection keeps past the wait and a disk with no room left reach the user in the
// system's own words, whatever the statement (a read too) and the language of the server's messages,
// and what failed leaves nothing behind. SQLite is held and filled for real; on PostgreSQL the server
// raises each condition with its own code.
TEST_F(DbTest, ALockKeptPastTheWaitAndAFullDiskAreToldInTheSystemsWords) {
    db.exec("CREATE TABLE t_refused (v TEXT)");
    struct Case {
        const char* name;
        bool sqlite, postgresql;
        std::function<void()> run;
        QString text;
    };
    // SQLite: another connection holds the file, readers shut out, longer than this one waits
    auto whileHeld = [&](const std::function<void()>& run) {
        kv::Database other = set->open();
        other.exec("BEGIN EXCLUSIVE");
        const kv::BusyWaitLimit wait(db, 200);
        try {
            run();
        } catch (...) {
            other.exec("ROLLBACK");
            throw;
        }
        other.exec("ROLLBACK");
    };
    // SQLite: the file may not grow past the pages it has (the connection's own limit)
    auto whileFull = [&](const std::function<void()>& run) {
        const int pages = db.scalar("PRAGMA page_count").toInt();
        db.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
        try {
            run();
        } catch (...) {
            db.exec("PRAGMA max_page_count = 1073741823");
            throw;
        }
        db.exec("PRAGMA max_page_count = 1073741823");
    };
    auto raised = [&](const char* code) {
        return [this, code] {
            db.exec(QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'refused' USING ERRCODE = '%1'; END $$")
                        .arg(QLatin1String(code)));
        };
    };
    const QString big = QString(300000, u'x');
    const std::vector<Case> cases = {
        {"a read of a held file", true, false,
         [&] { whileHeld([&] { db.scalar("SELECT count(*) FROM t_refused"); }); }, kv::busyText()},
        {"a write to a held file", true, false,
         [&] { whileHeld([&] { db.execAffected("INSERT INTO t_refused VALUES (?)", {"a"}); }); },
         kv::busyText()},
        {"a write to a full disk", true, false,
         [&] { whileFull([&] { db.execAffected("INSERT INTO t_refused VALUES (?)", {big}); }); },
         kv::diskFullText()},
        {"a transaction's write to a full disk", true, false,
         [&] {
             whileFull([&] {
                 kv::Transaction tx(db);
                 db.execAffected("INSERT INTO t_refused VALUES (?)", {"a"});
                 db.execAffected("INSERT INTO t_refused VALUES (?)", {big});
                 tx.commit();
             });
         },
         kv::diskFullText()},
        {"a deadlock", false, true, raised("40P01"), kv::busyText()},
        {"a serialization failure", false, true, raised("40001"), kv::busyText()},
        {"a full disk", false, true, raised("53100"), kv::diskFullText()},
    };
    for (const Case& c : cases) {
        if (!(kvtest::onPostgres() ? c.postgresql : c.sqlite)) continue;
        SCOPED_TRACE(c.name);
        try {
            c.run();
            ADD_FAILURE() << "ran as if nothing kept it";
        } catch (const kv::DbError& e) {
            EXPECT_EQ(e.text(), c.text);
        }
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(db.scalar("SELECT count(*) FROM t_refused").toInt(), 0);
    }
    // the connection goes on as before
    EXPECT_EQ(db.execAffected("INSERT INTO t_refused VALUES (?)", {big}), 1);
}

TEST_F(DbTest, RolledBackTransactionLeavesNothing) {
    {
        kv::Transaction tx(db);
        db.exec("INSERT INTO tblMaxNum (ftablename, fmaxnum) VALUES (?, ?)", {"ICStockBill", 5});
        db.exec("UPDATE tblSystemInfo SET fValue = ? WHERE fTypeId = 4", {"2030"});
        // no commit: the guard rolls back
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblMaxNum WHERE lower(ftablename) = 'icstockbill'").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT fValue FROM tblSystemInfo WHERE fTypeId = 4").toString(), "0");
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(DbTest, FailedStatementInsideTransactionRollsBackAll) {
    try {
        kv::Transaction tx(db);
        db.exec("INSERT INTO tblMaxNum (ftablename, fmaxnum) VALUES (?, ?)", {"tblMoney", 1});
        db.exec("INSERT INTO no_such_table VALUES (1)");
        tx.commit();
        FAIL() << "statement should have failed";
    } catch (const kv::DbError& e) {
        EXPECT_EQ(e.kind(), kv::DbErrorKind::Statement);
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblMaxNum WHERE lower(ftablename) = 'tblmoney'").toInt(), 0);
}

TEST_F(DbTest, BoundValuesNeverChangeTheStatement) {
    const QString evil = QStringLiteral("x'); DELETE FROM tblSystemInfo; --");
    db.exec("INSERT INTO tblMaxNum (ftablename, fmaxnum) VALUES (?, ?)", {evil, 1});
    EXPECT_EQ(db.scalar("SELECT ftablename FROM tblMaxNum WHERE ftablename = ?", {evil}).toString(), evil);
    EXPECT_GT(db.scalar("SELECT count(*) FROM tblSystemInfo").toInt(), 0);
}

// The PostgreSQL driver writes bound values into the statement, where a NUL would cut it; both engines
// refuse such a text alike, with a message a user can act on.
TEST_F(DbTest, BoundTextWithNulIsRefusedAlikeOnBothEngines) {
    db.exec("CREATE TABLE t_txt (v TEXT)");
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("'b");
    try {
        db.exec("INSERT INTO t_txt VALUES (?)", {nul});
        ADD_FAILURE() << "stored";
    } catch (const kv::DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("输入的内容中含有不允许的控制字符，请删除后重新输入！"));
    }
    EXPECT_THROW(db.scalar("SELECT count(*) FROM t_txt WHERE v = ?", {nul}), kv::DbError);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t_txt").toInt(), 0);
    // lines and tabs of a memo are text like any other
    db.exec("INSERT INTO t_txt VALUES (?)", {QStringLiteral("一\t二\r\n三")});
    EXPECT_EQ(db.scalar("SELECT v FROM t_txt").toString(), QStringLiteral("一\t二\r\n三"));
}

// A text is stored as kv::storableText gives it, which reads back unchanged on either engine, alone or
// with other statements, and finds its row: no leading U+FEFF, no lone surrogate, no U+FFFE or U+FFFF.
// Whatever a statement binds is stored in that form, so a key compared in memory in the storable form
// is the key stored. Everything else passes as typed.
TEST_F(DbTest, TextsAreStoredInTheirStorableFormWhichReadsBackUnchanged) {
    const QChar bom(0xFEFF), high(0xD800), low(0xDC00), fffe(0xFFFE), ffff(0xFFFF), fffd(0xFFFD);
    struct Case {
        QString typed;
        QString stored;
    };
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600, a valid pair
    const QList<Case> cases = {
        {bom + QStringLiteral("N2"), QStringLiteral("N2")},
        {QString(bom) + bom + bom + QStringLiteral("N"), QStringLiteral("N")},
        {QStringLiteral("A") + bom + QStringLiteral("B"), QStringLiteral("A") + bom + QStringLiteral("B")},
        {QString(bom), QStringLiteral("")},
        {high + QStringLiteral("N3"), fffd + QStringLiteral("N3")},
        {QStringLiteral("N4") + low, QStringLiteral("N4") + fffd},
        {QString(low) + high + QStringLiteral("x"), QString(fffd) + fffd + QStringLiteral("x")},
        {QString(high) + high + low, fffd + QString(high) + low},
        {QString(bom) + high + bom, fffd + QString(bom)},
        {fffe + QStringLiteral("N5"), fffd + QStringLiteral("N5")},
        {QStringLiteral("a") + ffff + fffe, QStringLiteral("a") + fffd + fffd},
        {emoji + QStringLiteral("x") + emoji, emoji + QStringLiteral("x") + emoji},
        {QStringLiteral("a\u2028b"), QStringLiteral("a\u2028b")},
        {QStringLiteral("q\"b\\c\t{d}'"), QStringLiteral("q\"b\\c\t{d}'")},
        {fffd + QStringLiteral("批次"), fffd + QStringLiteral("批次")},
    };
    db.exec("CREATE TABLE t_txt (k INTEGER, v VARCHAR(60))");
    for (int k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(k);
        const QString stored = kv::storableText(c.typed);
        EXPECT_EQ(stored, c.stored);
        EXPECT_FALSE(stored.isNull());
        EXPECT_EQ(kv::storableText(stored), stored);
        EXPECT_TRUE(kv::isStorableText(stored));
        EXPECT_EQ(kv::isStorableText(c.typed), c.typed == c.stored);
        db.exec("INSERT INTO t_txt VALUES (?, ?)", {k, c.typed});
        // the engine holds the storable form's very bytes
        const QString bytes = kvtest::onPostgres()
                                  ? "SELECT encode(convert_to(v, 'UTF8'), 'hex') FROM t_txt "
                                    "WHERE k = ?"
                                  : "SELECT lower(hex(CAST(v AS BLOB))) FROM t_txt WHERE k = ?";
        EXPECT_EQ(db.scalar(bytes, {k}).toString(), QString::fromLatin1(stored.toUtf8().toHex()));
        EXPECT_EQ(db.scalar("SELECT v FROM t_txt WHERE k = ?", {k}).toString(), stored);
        std::vector<std::vector<QVariantList>> together;
        {
            kv::Transaction tx(db);
            together = db.selectEach({{QStringLiteral("SELECT 1"), {}},
                                      {QStringLiteral("SELECT v FROM t_txt WHERE k = ?"), {k}},
                                      {QStringLiteral("SELECT count(*) FROM t_txt WHERE v = ?"), {c.typed}}});
            tx.commit();
        }
        EXPECT_EQ(together.at(1).at(0).at(0).toString(), stored);
        EXPECT_EQ(together.at(2).at(0).at(0).toInt(), 1);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM t_txt WHERE k = ? AND v = ?", {k, stored}).toInt(), 1);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM t_txt WHERE k = ? AND v = ?", {k, c.typed}).toInt(), 1);
    }
    EXPECT_TRUE(kv::storableText(QString()).isNull());
    // a field stored trimmed: neither trimming nor storing changes it any more
    EXPECT_EQ(kv::storableTrimmed(QString(bom) + QStringLiteral(" ") + bom + QStringLiteral(" A ")),
              QStringLiteral("A"));
    EXPECT_EQ(kv::storableTrimmed(QStringLiteral(" A") + bom + QStringLiteral(" ")),
              QStringLiteral("A") + bom);
}

TEST_F(DbTest, DatesAreStoredAsDays) {
    db.exec("INSERT INTO tblPeriod (fYear, fPeriod, fStartDate, fEndDate, fTypeId) VALUES (?, ?, ?, ?, 1)",
            {2008, 2, QDate(2008, 2, 1), QDate(2008, 2, 29)});
    EXPECT_EQ(
        db.scalar("SELECT fPeriod FROM tblPeriod WHERE fTypeId = 1 AND fStartDate <= ? AND fEndDate >= ?",
                  {QDate(2008, 2, 29), QDate(2008, 2, 29)})
            .toInt(),
        2);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblPeriod WHERE fStartDate <= ? AND fEndDate >= ?",
                        {QDate(2008, 3, 1), QDate(2008, 3, 1)})
                  .toInt(),
              0);
}

// A name may enter a statement only as a plain identifier: ASCII letters, digits and underscores, not
// starting with a digit, at most 63 characters (a final line feed is let through, as always).
TEST(PlainIdentifier, TakesOnlyPlainAsciiNames) {
    const std::vector<std::pair<QString, bool>> cases = {
        {"fqty", true},
        {"fTaxPrice", true},
        {"_a1", true},
        {QString(63, u'a'), true},
        {QString(64, u'a'), false},
        {"", false},
        {"1a", false},
        {"a-b", false},
        {"a b", false},
        {"a;b", false},
        {"\"a\"", false},
        {QStringLiteral("é"), false},
        {QStringLiteral("ａ"), false},
        {"abc\n", true},
        {"abc\n\n", false},
        {"\n", false},
        {"a\nb", false},
        {QString(63, u'a') + u'\n', true},
    };
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(kv::isPlainIdentifier(name), plain) << name.toStdString();
}

TEST_F(DbTest, HasTableIgnoresLetterCase) {
    EXPECT_TRUE(db.hasTable("tblsysteminfo"));
    EXPECT_TRUE(db.hasTable("TBLMAXNUM"));
    EXPECT_FALSE(db.hasTable("tblNothing"));
}

TEST(AccountTemplates, EmptyTemplateIsNotStartedAndDemoIs) {
    kvtest::AccountSet empty(kv::AccountTemplate::Empty);
    kv::Database e = empty.open();
    EXPECT_EQ(e.scalar("SELECT count(*) FROM tblSystemInfo WHERE fTypeId = 1").toInt(), 0);
    EXPECT_EQ(e.scalar("SELECT fValue FROM tblSystemInfo WHERE fTypeId = 4").toString(), "0");

    kvtest::AccountSet demo(kv::AccountTemplate::Demo);
    kv::Database d = demo.open();
    EXPECT_EQ(d.scalar("SELECT count(*) FROM tblSystemInfo WHERE fTypeId = 1").toInt(), 1);
    EXPECT_EQ(d.scalar("SELECT count(*) FROM tblPeriod WHERE fTypeId = 1").toInt(), 612);
}

TEST(AccountTemplates, SqliteTemplateFileIsBuiltAndOpens) {
    const QString path = kvtest::scratchDir() + "/built.kv";
    QString err;
    ASSERT_TRUE(kv::buildSqliteAccountSet(path, kv::AccountTemplate::Empty, &kv::buildAccountSchema, &err))
        << err.toStdString();
    kv::Database db = kv::Database::open("sqlite:" + path);
    EXPECT_TRUE(db.hasTable("tblMaxNum"));
    EXPECT_TRUE(db.hasTable("tblUser"));
    // never over an existing file
    EXPECT_FALSE(kv::buildSqliteAccountSet(path, kv::AccountTemplate::Empty, &kv::buildAccountSchema, &err));
    EXPECT_TRUE(db.hasTable("tblMaxNum"));
}

namespace {
int g_busyRuns = 0;
int g_registered = [] {
    kv::ProcRegistry::add(
        "sp_QT_testBump", [](kv::Database& db, const QVariantMap& in, QVariantMap& out, QString& msg) {
            db.exec("UPDATE tblSystemInfo SET fValue = ? WHERE fTypeId = 4", {in.value("year").toString()});
            if (in.value("refuse").toBool()) {
                msg = QStringLiteral("拒绝");
                return -1;
            }
            out["done"] = 1;
            return 0;
        });
    // meets a deadlock on its first `busy` runs, after a write and an output
    kv::ProcRegistry::add(
        "sp_QT_testBusy", [](kv::Database& db, const QVariantMap& in, QVariantMap& out, QString&) {
            const int run = ++g_busyRuns;
            db.exec("UPDATE tblSystemInfo SET fValue = ? WHERE fTypeId = 4", {QString::number(2000 + run)});
            out["run"] = run;
            if (run <= in.value("busy").toInt())
                throw kv::DbError(kv::DbErrorKind::Busy, "ERROR:  deadlock detected", "40P01");
            return 1;
        });
    return 0;
}();
}  // namespace

// A procedure that meets a deadlock or a serialization failure runs again whole; one that still meets
// it refuses with the system's own text, writes nothing and gives no outputs.
TEST_F(DbTest, ProceduresRunAgainAfterADeadlockAndThenRefuseInTheSystemsText) {
    db.exec("UPDATE tblSystemInfo SET fValue = '1999' WHERE fTypeId = 4");
    g_busyRuns = 0;
    auto r = kv::ProcRegistry::call(db, "sp_QT_testBusy", {{"busy", 2}});
    EXPECT_EQ(r.ret, 1) << r.message.toStdString();
    EXPECT_EQ(r.out.value("run").toInt(), 3);
    EXPECT_EQ(db.scalar("SELECT fValue FROM tblSystemInfo WHERE fTypeId = 4").toString(), "2003");

    g_busyRuns = 0;
    r = kv::ProcRegistry::call(db, "sp_QT_testBusy", {{"busy", 100}});
    EXPECT_EQ(r.ret, -1);
    EXPECT_EQ(r.message, kv::busyText());
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(g_busyRuns, kv::kTransactionAttempts);
    EXPECT_EQ(db.scalar("SELECT fValue FROM tblSystemInfo WHERE fTypeId = 4").toString(), "2003");
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(DbTest, ProceduresRunInOneTransaction) {
    auto r = kv::ProcRegistry::call(db, "SP_QT_TESTBUMP", {{"year", "2030"}});
    EXPECT_EQ(r.ret, 0);
    EXPECT_EQ(r.out.value("done").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT fValue FROM tblSystemInfo WHERE fTypeId = 4").toString(), "2030");

    r = kv::ProcRegistry::call(db, "sp_QT_testBump", {{"year", "2040"}, {"refuse", true}});
    EXPECT_EQ(r.ret, -1);
    EXPECT_EQ(r.message, QStringLiteral("拒绝"));
    EXPECT_EQ(db.scalar("SELECT fValue FROM tblSystemInfo WHERE fTypeId = 4").toString(), "2030");

    r = kv::ProcRegistry::call(db, "sp_QT_missing");
    EXPECT_EQ(r.ret, -1);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(DbTest, CountersAdvanceOnceAndStartAboveTheHighestInUse) {
    EXPECT_EQ(kv::nextId(db, "ICStockBill", 41), 42);
    EXPECT_EQ(kv::nextId(db, "icstockbill", 41), 43);  // one row whatever the letter case
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblMaxNum WHERE lower(ftablename) = 'icstockbill'").toInt(), 1);
    EXPECT_EQ(kv::nextId(db, "tblMoney"), 1);
    {
        kv::Transaction tx(db);
        EXPECT_EQ(kv::nextId(db, "tblMoney"), 2);
    }  // rolled back with the caller's transaction
    EXPECT_EQ(kv::nextId(db, "tblMoney"), 2);
}

TEST(Counters, ConcurrentSessionsNeverShareAnIdentifier) {
    kvtest::AccountSet set;
    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    std::vector<std::vector<qint64>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            kv::Database db = set.open();
            for (int i = 0; i < kEach; ++i) got[t].push_back(kv::nextId(db, "ICStockBill"));
        });
    }
    for (auto& th : threads) th.join();
    std::set<qint64> all;
    for (const auto& v : got) all.insert(v.begin(), v.end());
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));
    EXPECT_EQ(*all.rbegin(), kThreads * kEach);
}

// Two sessions that lock two rows in opposite order deadlock on PostgreSQL; the engine aborts one, and
// the retried transaction runs it again, so neither caller sees the deadlock. On SQLite a session that
// finds the file busy past its timeout is retried the same way.
TEST_F(DbTest, RetriedTransactionsOutlastDeadlocksAndBusyFiles) {
    db.exec("CREATE TABLE t_lock (id INTEGER PRIMARY KEY, v INTEGER)");
    db.exec("INSERT INTO t_lock VALUES (1, 0)");
    db.exec("INSERT INTO t_lock VALUES (2, 0)");
    std::atomic<int> attempts{0};
    // The threads are joined on every path and report what refused them, so a failure fails the test
    // with its message instead of aborting the whole binary.
    auto reported = [](const char* who, auto&& run) {
        try {
            run();
        } catch (const std::exception& e) {
            ADD_FAILURE() << who << ": " << e.what();
        }
    };
    if (kvtest::onPostgres()) {
        std::latch bothHoldOne(2);
        auto worker = [&](int first, int second) {
            bool arrived = false;
            reported("worker", [&] {
                kv::Database own = set->open();
                int mine = 0;
                kv::inRetriedTransaction(own, [&](kv::JoiningTransaction& tx) {
                    ++attempts;
                    own.execAffected("UPDATE t_lock SET v = v + 1 WHERE id = ?", {first});
                    if (++mine == 1) {
                        arrived = true;
                        bothHoldOne.arrive_and_wait();
                    }
                    own.execAffected("UPDATE t_lock SET v = v + 10 WHERE id = ?", {second});
                    tx.commit();
                });
            });
            // a worker refused before it held its row must not leave the other waiting for it
            if (!arrived) bothHoldOne.count_down();
        };
        { std::jthread a(worker, 1, 2), b(worker, 2, 1); }
        // one of the two ran again (under load a retry may meet the other's lock once more)
        EXPECT_GE(attempts.load(), 3);
    } else {
        kv::Database other = set->open();
        other.exec("PRAGMA busy_timeout = 50");
        std::atomic<bool> holding{false};
        std::jthread holder([&] {
            reported("holder", [&] {
                kv::Database own = set->open();
                // its hold is the pause below, not the disk's: a synced commit on a loaded machine can
                // outlast every retry of the other session
                own.exec("PRAGMA synchronous = OFF");
                kv::Transaction tx(own);
                own.execAffected("UPDATE t_lock SET v = v + 11 WHERE id = 1");
                holding = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                own.execAffected("UPDATE t_lock SET v = v + 11 WHERE id = 2");
                tx.commit();
            });
            holding = true;
        });
        while (!holding) std::this_thread::yield();
        const auto started = std::chrono::steady_clock::now();
        const auto waited = [&] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                         started);
        };
        const quint64 before = other.statementCount();
        // waits six times its own timeout: it got "database is locked" and ran again
        try {
            kv::inRetriedTransaction(other, [&](kv::JoiningTransaction& tx) {
                other.execAffected("UPDATE t_lock SET v = v + 11 WHERE id = 1");
                other.execAffected("UPDATE t_lock SET v = v + 11 WHERE id = 2");
                tx.commit();
            });
        } catch (const kv::DbError& e) {
            ADD_FAILURE() << "gave up after " << waited().count() << " ms: " << e.what();
        }
        EXPECT_GE(waited(), std::chrono::milliseconds(250));
        // its BEGIN, two updates and COMMIT, after at least one BEGIN refused
        EXPECT_GT(other.statementCount() - before, 4u);
        holder.join();
    }
    // every update landed exactly once
    EXPECT_EQ(db.scalar("SELECT v FROM t_lock WHERE id = 1").toInt(), kvtest::onPostgres() ? 11 : 22);
    EXPECT_EQ(db.scalar("SELECT v FROM t_lock WHERE id = 2").toInt(), kvtest::onPostgres() ? 11 : 22);
}

// A retried transaction waits for other connections within the wait one statement promises, all its
// attempts together: one kept from its end longer is refused in the system's words after that wait, not
// after one wait per attempt, whether another connection holds the file or a reader keeps its commit; one
// let go within the wait commits. SQLite: a server session waits for a row as long as it is held.
TEST_F(DbTest, ARetriedTransactionWaitsForOthersWithinTheWaitOfOneStatement) {
    if (kvtest::onPostgres()) GTEST_SKIP() << "the server waits for a lock as long as it is held";
    db.exec("CREATE TABLE t_wait (v INTEGER)");
    constexpr int kWaitMs = 1000;
    using Clock = std::chrono::steady_clock;
    struct Case {
        const char* name;
        // holds what the transaction needs until the returned call lets go
        std::function<std::function<void()>()> hold;
        QString refusal;
        int stored;
    };
    kv::Database other = set->open();
    const std::vector<Case> cases = {
        {"a writer that lets go within the wait",
         [&] {
             auto holder = std::make_shared<std::thread>(kvtest::holdWrites(*set, 300));
             return std::function<void()>([holder] { holder->join(); });
         },
         {},
         1},
        {"a writer that outlasts the wait",
         [&] {
             other.begin();
             return std::function<void()>([&] { other.rollback(); });
         },
         kv::busyText(), 0},
        {"a reader that outlasts the wait",
         [&] {
             other.exec("BEGIN");
             other.scalar("SELECT count(*) FROM t_wait");
             return std::function<void()>([&] { other.exec("ROLLBACK"); });
         },
         kv::busyText(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec("DELETE FROM t_wait");
        const std::function<void()> letGo = c.hold();
        QString refusal;
        const auto started = Clock::now();
        {
            const kv::BusyWaitLimit wait(db, kWaitMs);
            try {
                kv::inRetriedTransaction(db, [&](kv::JoiningTransaction& tx) {
                    db.execAffected("INSERT INTO t_wait VALUES (1)");
                    tx.commit();
                });
            } catch (const kv::DbError& e) {
                refusal = e.text();
            }
        }
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        letGo();
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(db.scalar("SELECT count(*) FROM t_wait").toInt(), c.stored);
        if (!c.refusal.isEmpty()) {
            EXPECT_GE(waited.count(), kWaitMs - 50);
            // one wait and the moment a loaded machine adds, far from one wait per attempt
            EXPECT_LT(waited.count(), kWaitMs + 2500);
        }
    }
}

// Statements kept prepared on a connection still run after another session changed the tables and views
// under them: the engine prepares them again (SQLite), or the connection does (PostgreSQL: a view whose
// column changed type), also inside a retried transaction.
TEST_F(DbTest, KeptStatementsOutliveSchemaChangesElsewhere) {
    db.exec("CREATE TABLE t_kept (id INTEGER, v INTEGER)");
    db.exec("INSERT INTO t_kept VALUES (1, 5)");
    db.exec("CREATE VIEW v_kept AS SELECT id, v FROM t_kept");
    auto row = [&](const char* sql) { return db.select(sql, {1}).at(0); };
    EXPECT_EQ(row("SELECT id, v FROM v_kept WHERE id = ?").at(1).toInt(), 5);
    EXPECT_EQ(row("SELECT * FROM t_kept WHERE id = ?").size(), 2);
    {
        kv::Database other = set->open();
        other.exec("ALTER TABLE t_kept ADD COLUMN w INTEGER");
        other.exec("DROP VIEW v_kept");
        other.exec("CREATE VIEW v_kept AS SELECT id, CAST(v AS VARCHAR(10)) AS v FROM t_kept");
    }
    EXPECT_EQ(row("SELECT * FROM t_kept WHERE id = ?").size(), 3);
    EXPECT_EQ(row("SELECT id, v FROM v_kept WHERE id = ?").at(1).toString(), "5");
    {
        kv::Database other = set->open();
        other.exec("DROP VIEW v_kept");
        other.exec("CREATE VIEW v_kept AS SELECT id, v + 1 AS v FROM t_kept");
    }
    const int v = kv::inRetriedTransaction(db, [&](kv::JoiningTransaction& tx) {
        const int n = row("SELECT id, v FROM v_kept WHERE id = ?").at(1).toInt();
        tx.commit();
        return n;
    });
    EXPECT_EQ(v, 6);
    EXPECT_EQ(db.execAffected("UPDATE t_kept SET v = ? WHERE id = ?", {6, 1}), 1);
    EXPECT_EQ(db.execAffected("UPDATE t_kept SET v = ? WHERE id = ?", {7, 2}), 0);
    EXPECT_EQ(db.scalar("SELECT v FROM t_kept WHERE id = ?", {1}).toInt(), 6);
}

// A last statement kept prepared for its commit, and statements sent together, run again when another
// session changed the type of what they return: the transaction runs once more.
TEST_F(DbTest, ALastStatementOutlivesASchemaChangeElsewhere) {
    db.exec("CREATE TABLE t_kept (id INTEGER, v INTEGER)");
    db.exec("INSERT INTO t_kept VALUES (1, 5)");
    const QString read = QStringLiteral("SELECT v FROM v_kept WHERE id = ?");
    struct Case {
        const char* how;
        std::function<QString(kv::JoiningTransaction&)> run;
    };
    const Case cases[] = {
        {"with its commit",
         [&](kv::JoiningTransaction& tx) { return tx.selectThenCommit(read, {1}).at(0).at(0).toString(); }},
        {"sent together",
         [&](kv::JoiningTransaction& tx) {
             const auto rows =
                 db.selectEach({{"SELECT count(*) FROM t_kept WHERE id = ?", {1}}, {read, {1}}});
             tx.commit();
             return rows.at(1).at(0).at(0).toString();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        db.exec("DROP VIEW IF EXISTS v_kept");
        db.exec("CREATE VIEW v_kept AS SELECT id, v FROM t_kept");
        auto last = [&] { return kv::inRetriedTransaction(db, c.run); };
        EXPECT_EQ(last(), "5");
        {
            kv::Database other = set->open();
            other.exec("DROP VIEW v_kept");
            other.exec("CREATE VIEW v_kept AS SELECT id, CAST(v + 1 AS VARCHAR(10)) || 'x' AS v FROM t_kept");
        }
        EXPECT_EQ(last(), "6x");
        EXPECT_FALSE(db.inTransaction());
    }
}

// The last statement of a transaction with its commit: the rows come back as select() gives them, the
// values bound mean what they mean through every other statement, and the transaction is over. Joined,
// the commit stays the caller's.
TEST_F(DbTest, StatementWithItsCommitReturnsItsRowsAndCommits) {
    db.exec(
        "CREATE TABLE t_last (id INTEGER PRIMARY KEY, n BIGINT, v NUMERIC(18,6), d DATE, t TIMESTAMP, "
        "code VARCHAR(40), note VARCHAR(40), flag INTEGER, f DOUBLE PRECISION)");
    const QString insert = QStringLiteral(
        "INSERT INTO t_last (id, n, v, d, t, code, note, flag, f) VALUES (?, ?, round(?, 6), ?, ?, ?, ?, ?, "
        "?) "
        "RETURNING id, n, v, d, t, code, note, flag, f");
    auto values = [](int id) {
        return kv::Params{id,
                          9007199254740993LL,
                          Decimal::parse("123456.654321"),
                          QDate(2026, 2, 28),
                          QDateTime(QDate(2026, 3, 1), QTime(8, 9, 10)),
                          QStringLiteral("甲'?\"--"),
                          QString(""),
                          true,
                          0.1 + 0.2};
    };
    std::vector<QVariantList> byQt;
    {
        kv::Transaction tx(db);
        byQt = db.select(insert, values(1));
        tx.commit();
    }
    std::vector<QVariantList> returned;
    {
        kv::Transaction tx(db);
        db.execAffected("INSERT INTO t_last (id, code) VALUES (?, ?)", {3, QString()});
        returned = tx.selectThenCommit(insert, values(2));
        EXPECT_FALSE(db.inTransaction());
    }  // nothing left to roll back
    ASSERT_EQ(returned.size(), 1u);
    ASSERT_EQ(byQt.size(), 1u);
    EXPECT_EQ(returned[0][0].toInt(), 2);
    for (int c = 1; c < byQt[0].size(); ++c) EXPECT_EQ(returned[0][c], byQt[0][c]) << "column " << c;
    kv::Database other = set->open();
    const QString read = QStringLiteral("SELECT n, v, d, t, code, note, flag, f FROM t_last WHERE id = ?");
    EXPECT_EQ(other.select(read, {2}), other.select(read, {1}));
    EXPECT_EQ(other.scalar("SELECT count(*) FROM t_last WHERE id = 3 AND code IS NULL").toInt(), 1);

    {
        kv::Transaction outer(db);
        kv::JoiningTransaction joined(db);
        EXPECT_EQ(joined.selectThenCommit(insert, values(4)).size(), 1u);
        EXPECT_TRUE(db.inTransaction());
    }  // the caller rolled back
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t_last").toInt(), 3);
}

// A last statement that fails throws what the same statement throws on its own, and with the rollback
// leaves nothing; so does a COMMIT that fails (a deferred unique constraint, PostgreSQL). The connection
// runs the next transaction as usual.
TEST_F(DbTest, StatementOrCommitThatFailsWithItsCommitLeavesNothing) {
    const bool pg = kvtest::onPostgres();
    db.exec("CREATE TABLE t_once (v INTEGER PRIMARY KEY)");
    db.exec(pg ? "CREATE TABLE t_later (v INTEGER, CONSTRAINT t_later_v UNIQUE (v) DEFERRABLE INITIALLY "
                 "DEFERRED)"
               : "CREATE TABLE t_later (v INTEGER)");
    db.exec("INSERT INTO t_once VALUES (1)");
    db.exec("INSERT INTO t_later VALUES (1)");
    struct Case {
        const char* what;
        const char* table;
        bool atCommit;
    };
    std::vector<Case> cases{{"statement", "t_once", false}};
    if (pg) cases.push_back({"commit", "t_later", true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString insert = QStringLiteral("INSERT INTO %1 VALUES (?) RETURNING v").arg(c.table);
        auto failed = [&](bool together) -> kv::DbError {
            try {
                kv::Transaction tx(db);
                db.execAffected("INSERT INTO t_once VALUES (?)", {7});
                if (together) {
                    tx.selectThenCommit(insert, {1});
                } else {
                    db.select(insert, {1});
                    tx.commit();
                }
            } catch (const kv::DbError& e) {
                return e;
            }
            return kv::DbError(kv::DbErrorKind::Unreachable, QStringLiteral("no failure"));
        };
        const kv::DbError alone = failed(false);
        const kv::DbError together = failed(true);
        EXPECT_EQ(together.kind(), kv::DbErrorKind::Statement);
        EXPECT_EQ(together.kind(), alone.kind());
        EXPECT_EQ(together.code(), alone.code());
        EXPECT_EQ(together.text(), alone.text());
        if (pg) {
            EXPECT_EQ(together.code(), QStringLiteral("23505"));
        }
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(db.scalar("SELECT count(*) FROM t_once").toInt(), 1);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(c.table)).toInt(), 1);
        kv::Transaction tx(db);
        EXPECT_EQ(tx.selectThenCommit("INSERT INTO t_once VALUES (?) RETURNING v", {8}).at(0).at(0).toInt(),
                  8);
        EXPECT_EQ(db.execAffected("DELETE FROM t_once WHERE v = ?", {8}), 1);
    }
}

// Statements sent together return what each returns alone, in their order, inside the caller's
// transaction (begun with them on PostgreSQL): another session sees nothing before the commit, and a
// rollback leaves nothing. A statement twice in one batch, and a batch sent again, run as the first.
TEST_F(DbTest, StatementsSentTogetherReturnWhatEachReturnsAlone) {
    db.exec(
        "CREATE TABLE t_each (id INTEGER PRIMARY KEY, n BIGINT, v NUMERIC(18,6), d DATE, code VARCHAR(40), "
        "f DOUBLE PRECISION)");
    const QString insert = QStringLiteral(
        "INSERT INTO t_each (id, n, v, d, code, f) VALUES (?, ?, round(?, 6), ?, ?, ?) RETURNING id, n, v, "
        "d, code, f");
    auto values = [](int id) {
        return kv::Params{id,
                          9007199254740993LL,
                          Decimal::parse("123456.654321"),
                          QDate(2026, 2, 28),
                          id % 2 ? QStringLiteral("甲'?\"--") : QString(),
                          0.1 + 0.2};
    };
    const QString read = QStringLiteral("SELECT id, n, v, d, code, f FROM t_each WHERE id >= ? ORDER BY id");
    std::vector<std::vector<QVariantList>> alone;
    {
        kv::Transaction tx(db);
        alone = {db.select(insert, values(1)), db.select(insert, values(2)), db.select(read, {1})};
        tx.commit();
    }
    kv::Database other = set->open();
    auto batch = [&](int from) {
        return db.selectEach({{insert, values(from)}, {insert, values(from + 1)}, {read, {from}}});
    };
    for (const int from : {11, 21}) {
        SCOPED_TRACE(from);
        kv::Transaction tx(db);
        const auto together = batch(from);
        EXPECT_EQ(other.scalar("SELECT count(*) FROM t_each WHERE id >= ?", {from}).toInt(), 0);
        tx.commit();
        ASSERT_EQ(together.size(), alone.size());
        for (size_t i = 0; i < alone.size(); ++i) {
            ASSERT_EQ(together[i].size(), alone[i].size()) << "statement " << i;
            for (size_t r = 0; r < alone[i].size(); ++r) {
                EXPECT_EQ(together[i][r][0].toInt(), alone[i][r][0].toInt() + from - 1);
                for (int c = 1; c < alone[i][r].size(); ++c)
                    EXPECT_EQ(together[i][r][c], alone[i][r][c]) << "statement " << i << " column " << c;
            }
        }
        EXPECT_EQ(other.scalar("SELECT count(*) FROM t_each WHERE id >= ?", {from}).toInt(), 2);
    }
    {
        kv::Transaction tx(db);
        batch(31);
    }  // rolled back
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t_each").toInt(), 6);
}

// Every kind of value bound reaches the engine as the same text whether its statement goes alone or
// with others (on PostgreSQL written by the connection itself): decimals in their canonical text,
// whole numbers, flags, texts, days, NULL.
TEST_F(DbTest, ValuesSentTogetherReachTheEngineAsTheSameText) {
    const bool pg = kvtest::onPostgres();
    struct Case {
        kv::Value value;
        const char* text;  // as PostgreSQL receives it; nullptr for NULL
    };
    const std::vector<Case> cases = {
        {Decimal(), "0"},
        {Decimal::parse("1.5"), "1.5"},
        {Decimal(100), "100"},
        {Decimal::parse("-0.000001"), "-0.000001"},
        {Decimal::parse("-123456.654321"), "-123456.654321"},
        // the largest figure each engine keeps
        {Decimal::fromUnits(pg ? Decimal::kMaxUnits : kv::kEmbeddedMaxUnits),
         pg ? "999999999999.999999" : "999999999.999999"},
        {Decimal::fromUnits(pg ? -Decimal::kMaxUnits : -kv::kEmbeddedMaxUnits),
         pg ? "-999999999999.999999" : "-999999999.999999"},
        {0, "0"},
        {-1, "-1"},
        {std::numeric_limits<int>::min(), "-2147483648"},
        {std::numeric_limits<long long>::max(), "9223372036854775807"},
        {std::numeric_limits<long long>::min(), "-9223372036854775808"},
        {true, "1"},
        {false, "0"},
        {QString(""), ""},
        {QString(), nullptr},
        {kv::Value::null(), nullptr},
        {QStringLiteral("甲'?\"--\\x"), "甲'?\"--\\x"},
        {QStringLiteral("A-7/b c"), "A-7/b c"},
        {QDate(2026, 2, 28), "2026-02-28"},
        {QDate(1, 1, 1), "0001-01-01"},
        {QDate(9999, 12, 31), "9999-12-31"},
        {QDate(), nullptr},
    };
    QStringList marks;
    kv::Params params;
    for (const Case& c : cases) {
        marks << QStringLiteral("CAST(? AS VARCHAR(60))");
        params.push_back(c.value);
    }
    const QString sql = QStringLiteral("SELECT ") + marks.join(QStringLiteral(", "));
    std::vector<QVariantList> alone, together;
    {
        kv::Transaction tx(db);
        alone = db.select(sql, params);
        together = db.selectEach({{QStringLiteral("SELECT 1"), {}}, {sql, params}}).at(1);
        tx.commit();
    }
    ASSERT_EQ(alone.size(), 1u);
    ASSERT_EQ(together.size(), 1u);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const QVariant& a = alone[0][int(i)];
        const QVariant& t = together[0][int(i)];
        EXPECT_EQ(t.isNull(), a.isNull());
        EXPECT_EQ(t.toString(), a.toString());
        if (!pg) continue;
        EXPECT_EQ(t.isNull(), cases[i].text == nullptr);
        if (cases[i].text) {
            EXPECT_EQ(t.toString(), QString::fromUtf8(cases[i].text));
        }
    }
}

// A statement that fails among others throws what it throws alone; those after it do not run, and the
// rollback leaves nothing of those before it, whether the batch opens the transaction or comes later.
// The connection runs the next transaction as usual.
TEST_F(DbTest, AStatementThatFailsAmongOthersThrowsAsAloneAndLeavesNothing) {
    db.exec("CREATE TABLE t_once (v INTEGER PRIMARY KEY)");
    db.exec("INSERT INTO t_once VALUES (1)");
    const QString insert = QStringLiteral("INSERT INTO t_once VALUES (?) RETURNING v");
    auto failed = [&](bool first, bool together) -> kv::DbError {
        try {
            kv::Transaction tx(db);
            if (!first) db.execAffected("INSERT INTO t_once VALUES (?)", {6});
            if (together) {
                db.selectEach({{insert, {7}}, {insert, {1}}, {insert, {8}}});
            } else {
                db.select(insert, {7});
                db.select(insert, {1});
            }
            tx.commit();
        } catch (const kv::DbError& e) {
            return e;
        }
        return kv::DbError(kv::DbErrorKind::Unreachable, QStringLiteral("no failure"));
    };
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "the transaction's first statements" : "after another statement");
        const kv::DbError alone = failed(first, false);
        const kv::DbError together = failed(first, true);
        EXPECT_EQ(together.kind(), kv::DbErrorKind::Statement);
        EXPECT_EQ(together.kind(), alone.kind());
        EXPECT_EQ(together.code(), alone.code());
        EXPECT_EQ(together.text(), alone.text());
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(db.scalar("SELECT count(*) FROM t_once").toInt(), 1);
        kv::Transaction tx(db);
        EXPECT_EQ(db.selectEach({{insert, {9}}}).at(0).at(0).at(0).toInt(), 9);
        tx.commit();
        EXPECT_EQ(db.execAffected("DELETE FROM t_once WHERE v = ?", {9}), 1);
    }
}

// A statement committed ahead of a transaction goes in the round trip of its BEGIN and stays whatever
// the transaction does: rolled back, or failing after it. Failing itself, it throws its own failure and
// nothing of it stays. It needs a transaction that has not begun on the server.
TEST_F(DbTest, AStatementCommittedAheadOfATransactionStaysWhateverTheTransactionDoes) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "SQLite's transaction takes its lock when it begins";
    db.exec("CREATE TABLE t_ahead (v INTEGER PRIMARY KEY)");
    const QString insert = QStringLiteral("INSERT INTO t_ahead VALUES (?) RETURNING v");
    const QString count = QStringLiteral("SELECT count(*) FROM t_ahead");
    kv::Database other = set->open();
    {
        kv::Transaction tx(db);
        std::vector<QVariantList> ahead;
        const quint64 trips = db.roundTripCount();
        const auto rows = db.selectEachAfterCommitted({insert, {1}}, &ahead, {{insert, {2}}, {count, {}}});
        EXPECT_EQ(db.roundTripCount() - trips, quint64(1));
        EXPECT_EQ(ahead.at(0).at(0).toInt(), 1);
        ASSERT_EQ(rows.size(), size_t(2));
        EXPECT_EQ(rows[0].at(0).at(0).toInt(), 2);
        EXPECT_EQ(rows[1].at(0).at(0).toInt(), 2);
        EXPECT_EQ(other.scalar(count).toInt(), 1);
        EXPECT_THROW(db.selectEachAfterCommitted({insert, {3}}, &ahead, {{insert, {4}}}), kv::DbError);
    }  // rolled back
    EXPECT_EQ(db.scalar(count).toInt(), 1);
    struct Case {
        const char* what;
        int ahead, inside;
        int kept;  // what stays of the statement ahead
    } cases[] = {{"the statement ahead fails", 1, 5, 0}, {"a statement after it fails", 6, 1, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QVariantList> ahead;
        try {
            kv::Transaction tx(db);
            db.selectEachAfterCommitted({insert, {c.ahead}}, &ahead, {{insert, {c.inside}}});
            tx.commit();
            ADD_FAILURE() << "no failure";
        } catch (const kv::DbError& e) {
            EXPECT_EQ(e.kind(), kv::DbErrorKind::Statement);
            EXPECT_EQ(e.code(), QStringLiteral("23505"));
        }
        EXPECT_EQ(ahead.empty() ? 0 : ahead.at(0).at(0).toInt(), c.kept);
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(db.scalar("SELECT count(*) FROM t_ahead WHERE v = ?", {c.inside}).toInt(), c.inside == 1);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM t_ahead WHERE v = ?", {c.ahead}).toInt(), 1);
    }
    kv::Transaction tx(db);
    EXPECT_EQ(db.selectEach({{insert, {7}}}).at(0).at(0).at(0).toInt(), 7);
    tx.commit();
    EXPECT_EQ(other.scalar(count).toInt(), 3);
}

// Lost connections (PostgreSQL): a backend ended from another session, as a server restart or a
// dropped network would.
class LostConnectionTest : public DbTest {
protected:
    void SetUp() override {
        if (!kvtest::onPostgres()) GTEST_SKIP() << "an SQLite file has no connection to lose";
        DbTest::SetUp();
        db.exec("CREATE TABLE t_lost (v INTEGER)");
        other = set->open();
    }
    void TearDown() override {
        other.close();
        DbTest::TearDown();
    }
    void killBackend() { kvtest::endOtherConnection(other); }
    int rows() { return other.scalar("SELECT count(*) FROM t_lost").toInt(); }
    kv::Database other;
};

// The statement that meets the lost connection says what became of it; the connection is opened
// again, so the statements after it run as usual.
TEST_F(LostConnectionTest, TheFirstStatementSaysWhatHappenedAndTheNextOnesRun) {
    struct Case {
        const char* name;
        std::function<void(kv::Database&)> run;
        kv::DbErrorKind kind;
    };
    const std::vector<Case> cases = {
        {"read", [](kv::Database& d) { d.scalar("SELECT count(*) FROM t_lost"); },
         kv::DbErrorKind::ConnectionLost},
        // a transaction's BEGIN goes with its first statement
        {"begin",
         [](kv::Database& d) {
             kv::Transaction tx(d);
             d.scalar("SELECT count(*) FROM t_lost");
         },
         kv::DbErrorKind::ConnectionLost},
        // a single write outside a transaction may have reached the server before it went
        {"write", [](kv::Database& d) { d.execAffected("INSERT INTO t_lost VALUES (9)"); },
         kv::DbErrorKind::OutcomeUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec("DELETE FROM t_lost");
        db.execAffected("INSERT INTO t_lost VALUES (1)");
        EXPECT_EQ(db.scalar("SELECT count(*) FROM t_lost").toInt(), 1);  // kept prepared
        killBackend();
        try {
            c.run(db);
            ADD_FAILURE() << "ran on a lost connection";
        } catch (const kv::DbError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_EQ(e.text(), c.kind == kv::DbErrorKind::ConnectionLost ? kv::connectionLostText()
                                                                          : kv::outcomeUnknownText());
        }
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(db.scalar("SELECT count(*) FROM t_lost").toInt(), 1);
        EXPECT_EQ(db.execAffected("INSERT INTO t_lost VALUES (2)"), 1);
        const int saved = kv::inRetriedTransaction(db, [&](kv::JoiningTransaction& tx) {
            const int n = db.execAffected("INSERT INTO t_lost VALUES (3)");
            tx.commit();
            return n;
        });
        EXPECT_EQ(saved, 1);
        EXPECT_EQ(rows(), 3);
    }
}

// Statements sent together that open a transaction on a connection found lost before anything went
// run on a new one: nothing of the transaction was lost.
TEST_F(LostConnectionTest, StatementsSentTogetherOpenTheirTransactionOnANewConnection) {
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t_lost").toInt(), 0);
    killBackend();
    kv::Transaction tx(db);
    const auto rows = db.selectEach(
        {{"INSERT INTO t_lost VALUES (?) RETURNING v", {4}}, {"SELECT count(*) FROM t_lost", {}}});
    EXPECT_EQ(rows.at(1).at(0).at(0).toInt(), 1);
    EXPECT_EQ(this->rows(), 0);
    tx.commit();
    EXPECT_EQ(this->rows(), 1);
}

// A transaction whose connection goes commits nothing, runs nothing more (not even on the new
// connection) and is not run again; lost at its COMMIT, the outcome is unknown and said so.
TEST_F(LostConnectionTest, ALostTransactionIsNotRunAgain) {
    struct Case {
        const char* where;
        bool statementAfterLoss;
        bool together;  // that statement sent as statements together are
        kv::DbErrorKind kind;
        QString text;
    };
    const std::vector<Case> cases = {
        {"a statement", true, false, kv::DbErrorKind::ConnectionLost, kv::connectionLostText()},
        {"statements sent together", true, true, kv::DbErrorKind::ConnectionLost, kv::connectionLostText()},
        {"the commit", false, false, kv::DbErrorKind::OutcomeUnknown, kv::outcomeUnknownText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        int runs = 0;
        try {
            kv::inRetriedTransaction(db, [&](kv::JoiningTransaction& tx) {
                ++runs;
                db.execAffected("INSERT INTO t_lost VALUES (1)");
                killBackend();
                if (c.statementAfterLoss) {
                    try {
                        if (c.together)
                            db.selectEach({{"INSERT INTO t_lost VALUES (?) RETURNING v", {2}},
                                           {"SELECT count(*) FROM t_lost", {}}});
                        else
                            db.execAffected("INSERT INTO t_lost VALUES (2)");
                        ADD_FAILURE() << "wrote on a lost connection";
                    } catch (const kv::DbError& e) {
                        EXPECT_EQ(e.kind(), kv::DbErrorKind::ConnectionLost);
                    }
                    // a caller that carries on writes nothing outside its transaction
                    EXPECT_THROW(db.execAffected("INSERT INTO t_lost VALUES (3)"), kv::DbError);
                    EXPECT_THROW(db.exec("INSERT INTO t_lost VALUES (4)"), kv::DbError);
                }
                tx.commit();
                return 0;
            });
            ADD_FAILURE() << "committed on a lost connection";
        } catch (const kv::DbError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_EQ(e.text(), c.text);
        }
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(rows(), 0);  // here the server never saw a COMMIT
        kv::Transaction tx(db);
        db.execAffected("INSERT INTO t_lost VALUES (5)");
        tx.commit();
        EXPECT_EQ(rows(), 1);
        db.execAffected("DELETE FROM t_lost");
    }
}

// A last statement sent with its commit on a connection that went commits nothing and says so; the
// connection is opened again for the next transaction.
TEST_F(LostConnectionTest, ALastStatementWithItsCommitOnALostConnectionCommitsNothing) {
    try {
        kv::Transaction tx(db);
        db.execAffected("INSERT INTO t_lost VALUES (1)");
        killBackend();
        tx.selectThenCommit("INSERT INTO t_lost VALUES (?) RETURNING v", {2});
        ADD_FAILURE() << "committed on a lost connection";
    } catch (const kv::DbError& e) {
        EXPECT_EQ(e.kind(), kv::DbErrorKind::ConnectionLost);
        EXPECT_EQ(e.text(), kv::connectionLostText());
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(rows(), 0);
    kv::Transaction tx(db);
    EXPECT_EQ(tx.selectThenCommit("INSERT INTO t_lost VALUES (?) RETURNING v", {3}).size(), 1u);
    EXPECT_EQ(rows(), 1);
}

// Statements sent with their commit: all of them and the COMMIT in one round trip; one the server refuses
// leaves the transaction, having run nothing after it, for the caller's rollback; on a connection that
// went nothing is committed and the caller is told.
TEST_F(LostConnectionTest, StatementsSentWithTheirCommitCommitAllOrNothing) {
    const std::vector<std::pair<QString, kv::Params>> good{
        {"INSERT INTO t_lost VALUES (?) RETURNING v", {1}},
        {"INSERT INTO t_lost VALUES (?) RETURNING v", {2}}};
    {
        kv::Transaction tx(db);
        db.execAffected("INSERT INTO t_lost VALUES (0)");
        const quint64 before = db.roundTripCount();
        const auto returned = tx.selectEachThenCommit(good);
        EXPECT_EQ(db.roundTripCount() - before, quint64(1));
        ASSERT_EQ(returned.size(), 2u);
        EXPECT_EQ(returned[1].at(0).at(0).toInt(), 2);
        EXPECT_FALSE(db.inTransaction());
    }
    EXPECT_EQ(rows(), 3);
    {
        kv::Transaction tx(db);
        db.execAffected("INSERT INTO t_lost VALUES (3)");
        EXPECT_THROW(
            tx.selectEachThenCommit({{"INSERT INTO t_lost VALUES (CAST(? AS INTEGER))", {QString("x")}},
                                     {"INSERT INTO t_lost VALUES (?)", {4}}}),
            kv::DbError);
        EXPECT_TRUE(db.inTransaction());
    }  // rolled back
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(rows(), 3);
    try {
        kv::Transaction tx(db);
        db.execAffected("INSERT INTO t_lost VALUES (5)");
        killBackend();
        tx.selectEachThenCommit(good);
        ADD_FAILURE() << "committed on a lost connection";
    } catch (const kv::DbError& e) {
        EXPECT_EQ(e.kind(), kv::DbErrorKind::ConnectionLost);
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(rows(), 3);
}

// A read-only run whose connection goes stays read-only: nothing runs on the new connection until it
// ends, so no statement of it can write there.
TEST_F(LostConnectionTest, AReadOnlyRunThatLostItsConnectionRunsNothingMore) {
    {
        kv::ReadOnlyRun readOnly(db);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM t_lost").toInt(), 0);
        killBackend();
        EXPECT_THROW(db.scalar("SELECT count(*) FROM t_lost"), kv::DbError);
        try {
            db.exec("INSERT INTO t_lost VALUES (1)");
            ADD_FAILURE() << "wrote after the read-only run lost its connection";
        } catch (const kv::DbError& e) {
            EXPECT_EQ(e.kind(), kv::DbErrorKind::ConnectionLost);
        }
    }
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(db.execAffected("INSERT INTO t_lost VALUES (2)"), 1);
    EXPECT_EQ(rows(), 1);
}

// What the server and Qt's driver say of a session the server ends reaches no output: the statement
// that meets the loss reports it, also where the client's messages are Chinese (a Chinese desktop), in
// which libpq would word its own texts. Warnings of anything else still do.
TEST_F(LostConnectionTest, AnEndedSessionWritesNothingToStderr) {
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    kvtest::PgRelay relay;
    const std::vector<Case> cases = {
        // the server's warning to each session as it ends them all (another server process crashed)
        {"the server's warning that it ends every session",
         [&] {
             db.exec(
                 "DO $$ BEGIN RAISE WARNING 'terminating connection because of crash of another server "
                 "process' USING ERRCODE = '57P02', DETAIL = 'The postmaster has commanded this server "
                 "process to roll back the current transaction and exit.', HINT = 'In a moment you "
                 "should be able to reconnect to the database and repeat your command.'; END $$");
         }},
        // a statement its caller still holds is freed after the server ended its session
        {"a statement held across the end of its session",
         [&] {
             std::optional<kv::Rows> held(db.exec("SELECT v FROM t_lost WHERE v >= ?", {0}));
             killBackend();
             held.reset();
         }},
        // the server ends a session just after it let the client in: the open opens it again
        {"a session ended as it was opened",
         [&] {
             relay.endNextSessionAtItsStart();
             kv::Database opened = kv::Database::open(relay.through(set->spec()), set->password());
             EXPECT_EQ(opened.scalar("SELECT count(*) FROM t_lost").toInt(), 0);
         }},
        // an administrator ends the session (pg_terminate_backend) while Qt's driver runs its opening
        // statements: its answer to the first and the server's last words come together
        {"a session ended while the driver runs its opening statements",
         [&] {
             relay.holdNextSessionUntilItEnds();
             std::thread opening([&] {
                 try {
                     kv::Database opened = kv::Database::open(relay.through(set->spec()), set->password());
                     opened.scalar("SELECT count(*) FROM t_lost");
                 } catch (const kv::DbError&) {
                     // whether the open came through is not what this looks at
                 }
             });
             QVariant pid;
             for (int i = 0; i < 500 && !pid.isValid(); ++i) {
                 pid = db.scalar(
                     "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
                     "pg_backend_pid() AND state = 'idle' AND query = 'SELECT version()'");
                 if (!pid.isValid()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
             }
             EXPECT_TRUE(pid.isValid()) << "the driver's first statement never ran";
             if (pid.isValid()) {
                 EXPECT_TRUE(db.scalar("SELECT pg_terminate_backend(?, 5000)", {pid.toInt()}).toBool());
             }
             opening.join();
         }},
    };
    const std::string before = setlocale(LC_MESSAGES, nullptr);
    for (const char* messages : {"C", "zh_CN.UTF-8"}) {
        SCOPED_TRACE(messages);
        // scripts/install-deps.sh generates the Chinese locale
        ASSERT_TRUE(setlocale(LC_MESSAGES, messages)) << "no locale " << messages;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            kvtest::StderrCapture stderrText;
            c.run();
            EXPECT_EQ(stderrText.text(), QString());
            EXPECT_EQ(db.scalar("SELECT count(*) FROM t_lost").toInt(), 0);
        }
    }
    setlocale(LC_MESSAGES, before.c_str());
    kvtest::StderrCapture stderrText;
    db.exec("DO $$ BEGIN RAISE WARNING 'a warning of its own'; END $$");
    EXPECT_TRUE(stderrText.text().contains("a warning of its own"));
}

namespace {
QMutex g_lostLogLock;
QStringList g_lostLog;
void keepLostMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    QMutexLocker hold(&g_lostLogLock);
    g_lostLog << text;
}
}  // namespace

// A connection found lost lets its statements go without asking the server to free them: nothing reaches
// the log, and the next operation runs on the connection opened again.
TEST_F(LostConnectionTest, ALostConnectionsStatementsGoWithoutAWord) {
    struct Case {
        const char* name;
        std::function<void(kv::Database&)> afterLoss;
    };
    const std::vector<Case> cases = {
        {"statements forgotten", [](kv::Database& d) { d.forgetStatements(); }},
        {"a schema change", [](kv::Database& d) { d.exec("CREATE TABLE t_lost2 (v INTEGER)"); }},
        {"a read", [](kv::Database& d) { d.scalar("SELECT count(*) FROM t_lost WHERE v = ?", {1}); }},
        {"a read of rows",
         [](kv::Database& d) { kv::RowReader r(d, "SELECT v FROM t_lost WHERE v = ?", {1}); }},
        {"statements sent together",
         [](kv::Database& d) {
             kv::Transaction tx(d);
             d.selectEach(
                 {{"INSERT INTO t_lost VALUES (?) RETURNING v", {4}}, {"SELECT count(*) FROM t_lost", {}}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.execAffected("INSERT INTO t_lost VALUES (?)", {1});
        EXPECT_EQ(db.scalar("SELECT count(*) FROM t_lost WHERE v = ?", {1}).toInt() > 0, true);
        {
            g_lostLog.clear();
            const QtMessageHandler previous = qInstallMessageHandler(keepLostMessage);
            killBackend();
            try {
                c.afterLoss(db);
            } catch (const kv::DbError& e) {
                EXPECT_TRUE(e.kind() == kv::DbErrorKind::ConnectionLost ||
                            e.kind() == kv::DbErrorKind::OutcomeUnknown)
                    << e.text().toStdString();
            }
            EXPECT_GT(db.scalar("SELECT count(*) FROM t_lost WHERE v = ?", {1}).toInt(), 0);
            qInstallMessageHandler(previous);
        }
        QMutexLocker hold(&g_lostLogLock);
        EXPECT_TRUE(g_lostLog.isEmpty()) << g_lostLog.join(u'\n').toStdString();
        db.exec("DROP TABLE IF EXISTS t_lost2");
    }
}
