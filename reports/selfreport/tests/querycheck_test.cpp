/*
 * Tests the scanner that decides whether a text is one reading query, and CheckedQuery, which runs
 * such a text. checkQuery judges the text alone for a given engine, so the first two tests try
 * their samples for both SQLite and PostgreSQL without a database. CheckedQuery takes a text to
 * the connected account set: its constructor throws kv::DbError with the scanner's refusal, and
 * run binds named values and executes. The fixture tests show the two layers apart, since a
 * stacked statement is stopped by the scanner and a write inside a query by the engine.
 */
#include "reports/selfreport/querycheck.h"

#include <QSqlError>

#include "common/testsupport/kvtest.h"

using selfreport::CheckedQuery;
using selfreport::checkQuery;

namespace {

// One text with the verdict expected under each engine's reading. Where just one engine accepts,
// statement holds what is kept for that engine; where both refuse, it is nullptr and is not read.
struct ScanCase {
    const char* text;
    bool sqlite;            // accepted on SQLite
    bool pg;                // accepted on PostgreSQL
    const char* statement;  // the statement kept, when accepted
};

}  // namespace

TEST(QueryCheck, FindsOneQueryStatement) {
    // The kept statement loses its outer blanks, one closing semicolon and a comment after that
    // semicolon, so "select 1; -- done" becomes "select 1", while a comment that no semicolon
    // precedes stays. Semicolons inside literals, quoted names and comments do not count; a second
    // one outside them is refused, even in "select 1;;" where nothing follows it.
    const ScanCase cases[] = {
        {"select 1", true, true, "select 1"},
        {"  SELECT fbillno FROM vGSCOut;  ", true, true, "SELECT fbillno FROM vGSCOut"},
        {"select 1; -- done", true, true, "select 1"},
        {"with a as (select 1 as x) select x from a", true, true,
         "with a as (select 1 as x) select x from a"},
        {"select ';' as s", true, true, "select ';' as s"},
        {"select 'it''s; fine' as s", true, true, "select 'it''s; fine' as s"},
        {"select \"a;b\" from t", true, true, "select \"a;b\" from t"},
        {"select 1 -- ; delete from tblUser\n", true, true, "select 1 -- ; delete from tblUser"},
        {"select 1 /* ; delete from tblUser */", true, true, "select 1 /* ; delete from tblUser */"},
        {"/* lead */ select 1", true, true, "/* lead */ select 1"},
        {"select 1; delete from tblUser", false, false, nullptr},
        {"select 1;;", false, false, nullptr},
        {"; select 1", false, false, nullptr},
        {"select 1; select 2", false, false, nullptr},
        {"insert into tblUser (fuserid) values (9)", false, false, nullptr},
        {"delete from tblUser", false, false, nullptr},
        {"update tblUser set fusertype = 1", false, false, nullptr},
        {"PRAGMA writable_schema = 1", false, false, nullptr},
        {"drop table tblUser", false, false, nullptr},
        {"", false, false, nullptr},
        {"   -- only a comment", false, false, nullptr},
        {"select 'open", false, false, nullptr},
        {"select 1 /* open", false, false, nullptr},
        {"selectx 1", false, false, nullptr},
        // the engines read these differently; each is judged as its own engine reads it
        {"select E'\\'; delete from tblUser; --' as s", false, true,
         "select E'\\'; delete from tblUser; --' as s"},
        {"select $$;$$ as s", false, true, "select $$;$$ as s"},
        {"select $q$ ; delete from tblUser $q$ as s", false, true,
         "select $q$ ; delete from tblUser $q$ as s"},
        {"select 1 /* /* */ ; delete from tblUser */", false, true,
         "select 1 /* /* */ ; delete from tblUser */"},
        {"select [a;b] from t", true, false, "select [a;b] from t"},
        {"select `a;b` from t", true, false, "select `a;b` from t"},
    };
    for (const ScanCase& c : cases) {
        for (const kv::Engine e : {kv::Engine::SQLite, kv::Engine::PostgreSQL}) {
            const bool want = e == kv::Engine::SQLite ? c.sqlite : c.pg;
            const auto r = checkQuery(QString::fromUtf8(c.text), e);
            EXPECT_EQ(r.ok, want) << c.text << (e == kv::Engine::SQLite ? " (sqlite)" : " (postgresql)");
            if (want && r.ok) {
                EXPECT_EQ(r.statement, QString::fromUtf8(c.statement)) << c.text;
            }
        }
    }
}

// What would write or leave the reading role is refused with its own text, however it is spelt; names
// that only look alike stay. A statement that is not one query is refused as that first, whatever it holds.
TEST(QueryCheck, RefusesWhatWritesOrLeavesTheReadingRole) {
    // INTO is refused for both engines, the listed functions for PostgreSQL alone. Names are
    // compared whole and after quoting and escapes are resolved: U&"set\005fconfig" reads as
    // set_config and is refused, while fintoid and set_configx pass. A quoted "into" is a column
    // name and passes too. Rows that leave out notAQuery get false and expect readOnlyText().
    const struct {
        const char* text;
        bool sqlite;             // refused on SQLite
        bool pg;                 // refused on PostgreSQL
        bool notAQuery = false;  // refused with singleQueryText()
    } cases[] = {
        {"insert into tblUser select * from tblUser where 1 = 0", true, true, true},
        {"INSERT INTO tblCopy SELECT fuserid FROM tblUser", true, true, true},
        {"/* into */ delete from tblUser where fuserid in (select 1)", true, true, true},
        {"\"set_config\"('role', 'none', true)", true, true, true},
        {"select fuserid into tblCopy from tblUser", true, true},
        {"SELECT 1 INTO TEMP t", true, true},
        {"select set_config('role', 'none', true)", false, true},
        {"select pg_catalog.SET_CONFIG('role', 'none', true)", false, true},
        {"select \"set_config\"('role', 'none', true)", false, true},
        {"select U&\"set\\005fconfig\"('role', 'none', true)", false, true},
        {"select query_to_xml('select rolpassword from pg_authid', true, true, '')", false, true},
        {"select ts_stat('select 1')", false, true},
        {"select ts_rewrite('a'::tsquery, 'select 1')", false, true},
        {"select 'into' as s, \"into\" from t", false, false},
        {"select fintoid, set_configx, \"query_to_xml2\" from t", false, false},
        {"select 1 -- into set_config", false, false},
    };
    for (const auto& c : cases) {
        for (const kv::Engine e : {kv::Engine::SQLite, kv::Engine::PostgreSQL}) {
            const bool refused = e == kv::Engine::SQLite ? c.sqlite : c.pg;
            const auto r = checkQuery(QString::fromUtf8(c.text), e);
            EXPECT_EQ(r.ok, !refused) << c.text << (e == kv::Engine::SQLite ? " (sqlite)" : " (postgresql)");
            if (refused) {
                EXPECT_EQ(r.refusal, c.notAQuery ? selfreport::singleQueryText() : selfreport::readOnlyText())
                    << c.text;
            }
        }
    }
    EXPECT_EQ(checkQuery(QStringLiteral("select 1; select 2"), kv::Engine::SQLite).refusal,
              selfreport::singleQueryText());
}

class CheckedQueryTest : public kvtest::DbTest {
protected:
    void SetUp() override {
        kvtest::DbTest::SetUp();
        // CheckedQuery reads under the account set's reading role, so the role has to exist before
        // the tests run a statement.
        kv::ensureReaderRole(db);
    }
    int users() { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM tblUser")).toInt(); }
};

TEST_F(CheckedQueryTest, RunsAQueryWithNamedValuesInTheReadOnlyScope) {
    CheckedQuery checked(db, QStringLiteral("select fusername from tblUser where fuserid = :strSql0;"));
    // The value is named with its colon, just as the parameter stands in the statement.
    kv::Rows& q = checked.run({{QStringLiteral(":strSql0"), 1}});
    ASSERT_TRUE(q.next());
    EXPECT_FALSE(q.value(0).toString().isEmpty());
}

TEST_F(CheckedQueryTest, StackedStatementsAreRefusedBeforeAnythingRuns) {
    const int before = users();
    try {
        // The refusal comes from the constructor, before there is an object to call run on.
        CheckedQuery checked(db, QStringLiteral("select 1; delete from tblUser"));
        FAIL() << "accepted";
    } catch (const kv::DbError& e) {
        EXPECT_EQ(e.text(), selfreport::singleQueryText());
    }
    EXPECT_EQ(users(), before);
}

// A query that writes through a data-modifying WITH gets past the scanner; the read-only scope stops it
// (SQLite has no such statement: its authorizer refuses the write when it is prepared).
TEST_F(CheckedQueryTest, AWriteInsideAQueryFailsInTheReadOnlyScope) {
    const int before = users();
    const QString text =
        kvtest::onPostgres()
            ? QStringLiteral("with d as (delete from tblUser returning *) select * from d")
            : QStringLiteral("select * from tblUser where fuserid in (select load_extension('x'))");
    // The failure below says something about the engine's read-only scope only if the scanner let
    // this text through.
    EXPECT_TRUE(checkQuery(text, db.engine()).ok);
    QString why, code;
    // Construction and run share one try, because the refusal may come when the statement is
    // prepared or when it executes. If nothing is thrown, why and code stay empty and the
    // comparison for either engine fails.
    try {
        CheckedQuery checked(db, text);
        checked.run();
    } catch (const kv::DbError& e) {
        why = e.text();
        code = e.code();
    }
    // PostgreSQL's read_only_sql_transaction, whatever the language of the server's messages; SQLite's
    // own text, which has no other
    if (kvtest::onPostgres())
        EXPECT_EQ(code, QStringLiteral("25006")) << why.toStdString();
    else
        EXPECT_TRUE(why.contains(QStringLiteral("not authorized"))) << why.toStdString();
    EXPECT_EQ(users(), before);
}
