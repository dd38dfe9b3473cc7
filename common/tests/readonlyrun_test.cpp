#include "readonlyrun.h"

#include <gtest/gtest.h>

#include "kvtest.h"

using kvtest::DbTest;

// What a condition check might miss must still write nothing: the run refuses every kind of write, on
// both engines, and the connection is itself again afterwards.
TEST_F(DbTest, ReadOnlyRunRefusesEveryWriteAndEndsCleanly) {
    db.exec("CREATE TABLE t_ro (id INTEGER, v VARCHAR(10))");
    db.exec("INSERT INTO t_ro VALUES (1, 'a')");
    const char* writes[] = {
        "DELETE FROM t_ro",
        "UPDATE t_ro SET v = 'b'",
        "INSERT INTO t_ro VALUES (2, 'b')",
        "CREATE TABLE t_ro2 (id INTEGER)",
        "DROP TABLE t_ro",
        "CREATE VIEW v_ro AS SELECT id FROM t_ro",
    };
    for (const char* w : writes) {
        kv::ReadOnlyRun readOnly(db);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM t_ro").toInt(), 1);  // reading goes on
        EXPECT_THROW(db.exec(w), kv::DbError) << w;
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t_ro").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT v FROM t_ro").toString(), "a");
    EXPECT_FALSE(db.hasTable("t_ro2"));
    EXPECT_FALSE(db.hasTable("v_ro"));

    // afterwards the connection writes again and keeps no time limit
    db.exec("UPDATE t_ro SET v = 'c'");
    EXPECT_EQ(db.scalar("SELECT v FROM t_ro").toString(), "c");
    if (kvtest::onPostgres()) {
        EXPECT_EQ(db.scalar("SHOW statement_timeout").toString(), "0");
    }
}

TEST_F(DbTest, ReadOnlyRunEndsAStatementThatRunsTooLong) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "SQLite has no function that waits";
    {
        kv::ReadOnlyRun readOnly(db, 1);
        EXPECT_THROW(db.exec("SELECT pg_sleep(5)"), kv::DbError);
    }
    EXPECT_EQ(db.scalar("SELECT 1").toInt(), 1);
    // a caller's write transaction cannot be made read-only: refused before anything runs
    kv::Transaction tx(db);
    EXPECT_THROW(kv::ReadOnlyRun inside(db), kv::DbError);
}
