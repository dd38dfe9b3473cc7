/*
 * Runs ReportStore against a test database and reads the tables back with plain SQL, so a report
 * row and its access right are checked as a pair: report 1 owns right 6001 under the group row
 * 6000. The tests save, load, change and delete reports, then count rows to show that a refused or
 * failed call left nothing behind. Rule violations are expected as Refused, carrying a text and
 * sometimes a checked field, while engine failures are expected as kv::DbError. Further tests
 * cover creating the schema, two connections saving at once and reading template files.
 */
#include <QTemporaryDir>
#include <QThread>
#include <atomic>

#include "common/readonlyrun.h"
#include "common/session.h"
#include "common/testsupport/kvtest.h"
#include "reports/selfreport/querycheck.h"
#include "reports/selfreport/reportkeys.h"
#include "reports/selfreport/selfreportstore.h"

using namespace selfreport;

namespace {

// Tests compare this byte for byte with what load returns, so the store has to keep the module's
// bytes as given and not rewrite the JSON.
const char* kTemplate = R"({"format": "kvreport", "version": 1, "title": "客户销售明细"})";

class ReportStoreTest : public kvtest::DbTest {
protected:
    // The base SetUp comes first because ensureReaderRole needs the open db. The administrator
    // flag is set here because insert, update and remove refuse without it.
    void SetUp() override {
        kvtest::DbTest::SetUp();
        kv::session().isAdmin = true;
        kv::session().userId = 1;
        kv::ensureReaderRole(db);
    }
    // The session outlives the fixture object, so the flag is cleared for the next test.
    void TearDown() override {
        kv::session().isAdmin = false;
        kvtest::DbTest::TearDown();
    }
    // A report that passes the save's checks, handed out as a fresh copy so that a test can spoil
    // one field and know which one caused the refusal. The type is left at its default, which the
    // first test reads back as Query.
    ReportDef sales() {
        ReportDef d;
        d.name = QStringLiteral("客户销售明细");
        d.sql = QStringLiteral(
            "select fbillno, fdate, famountTax from vGSCOut where fdate >= 'BEGINDATE' and fcustomeridname = "
            "'CUST'");
        d.module = QByteArray(kTemplate);
        return d;
    }
    int count(const char* sql) { return db.scalar(QString::fromUtf8(sql)).toInt(); }
    int reports() { return count("SELECT COUNT(*) FROM tblSelfReport"); }
    // Counts the rights below the group and not the group row itself, so an account set without
    // reports gives 0.
    int rights() { return count("SELECT COUNT(*) FROM tblSystemPrivillenge WHERE fParentId = 6000"); }
    // Tables, views and (on PostgreSQL) functions of the account set.
    QStringList schemaObjects() {
        // Both catalogues list more than tables, indexes for instance, so a stray object of
        // another kind also shows up in a comparison. The pg_proc half would reveal a function
        // created from a procedure report.
        const QString sql = kvtest::onPostgres()
                                ? QStringLiteral(
                                      "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                      "c.relnamespace WHERE n.nspname = 'public' UNION ALL SELECT "
                                      "p.proname FROM pg_proc p JOIN pg_namespace n ON n.oid = "
                                      "p.pronamespace WHERE n.nspname = 'public'")
                                : QStringLiteral("SELECT name FROM sqlite_master");
        QStringList out;
        for (const QVariantList& r : db.select(sql)) out << r[0].toString();
        // Neither query has an ORDER BY, so two snapshots compare equal only once sorted.
        out.sort();
        return out;
    }
};

}  // namespace

// The name goes in with two leading spaces and one trailing, and has to come out trimmed in both
// the report and its right.
TEST_F(ReportStoreTest, ANewReportGetsItsRightUnderTheGroup) {
    ReportStore store(db);
    ReportDef d = sales();
    d.name = QStringLiteral("  客户销售明细 ");
    const int id = store.insert(d);
    EXPECT_EQ(id, 1);
    const auto row = db.select(
        QStringLiteral("SELECT fitemid, fNumber, fName, fisDetail, fParentId FROM tblSystemPrivillenge "
                       "WHERE fNumber = 'RSelf1'"));
    // A hard assertion, since the lines below index row[0] and would read past the end of an empty
    // result.
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0].toInt(), 6001);
    EXPECT_EQ(row[0][2].toString(), QStringLiteral("客户销售明细"));
    EXPECT_EQ(row[0][3].toInt(), 1);
    EXPECT_EQ(row[0][4].toInt(), 6000);
    const auto stored = store.load(1);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, QStringLiteral("客户销售明细"));
    EXPECT_EQ(stored->module, QByteArray(kTemplate));
    EXPECT_EQ(stored->type, ReportDef::Query);
    // Pins the number kept in the table for a query report, which existing rows depend on,
    // separately from the enum that load returns.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT fReportType FROM tblSelfReport WHERE noid = 1")).toInt(), 1);

    // a change stores the new bytes and name in place; the right keeps its name
    ReportDef changed = *stored;
    // The copy comes from load, so it carries the id by which update finds the row.
    changed.name = QStringLiteral("客户销售明细表");
    changed.module = QByteArray(R"({"format": "kvreport", "version": 1, "title": "新"})");
    store.update(changed);
    EXPECT_EQ(store.load(1)->module, changed.module);
    EXPECT_EQ(store.load(1)->name, QStringLiteral("客户销售明细表"));
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT fName FROM tblSystemPrivillenge WHERE fitemid = 6001")).toString(),
        QStringLiteral("客户销售明细"));
    EXPECT_EQ(reports(), 1);
}

// Each case spoils one sound report. The 61-character name is one over the limit of 60. The
// procedure cases also fix the order of the checks: with neither name nor content the name is
// asked for first, then the content, and only then is the content tested for being a single query.
TEST_F(ReportStoreTest, RefusalsStoreNothing) {
    ReportStore store(db);
    struct Case {
        std::function<void(ReportDef&)> edit;
        QString text;
    };
    const QList<Case> cases = {
        {[](ReportDef& d) { d.name = QStringLiteral("   "); }, QStringLiteral("请输入报表名称!")},
        {[](ReportDef& d) { d.name = QString(61, u'表'); }, QStringLiteral("报表名称不能超过60个字符!")},
        {[](ReportDef& d) { d.sql = QStringLiteral("  "); }, QStringLiteral("请输入SQL语句!")},
        {[](ReportDef& d) { d.sql = QStringLiteral("select 1; delete from tblUser"); }, singleQueryText()},
        {[](ReportDef& d) { d.sql = QStringLiteral("delete from tblUser"); }, singleQueryText()},
        {[](ReportDef& d) { d.type = ReportDef::Procedure; }, QStringLiteral("请输入存储过程名称！")},
        {[](ReportDef& d) {
             d.type = ReportDef::Procedure;
             d.procName = QStringLiteral("sp_a");
         },
         QStringLiteral("请输入存储过程内容！")},
        {[](ReportDef& d) {
             d.type = ReportDef::Procedure;
             d.procName = QStringLiteral("sp_a");
             d.procContent = QStringLiteral("create table x (a int)");
         },
         singleQueryText()},
    };
    for (const Case& c : cases) {
        ReportDef d = sales();
        c.edit(d);
        try {
            store.insert(d);
            ADD_FAILURE() << "saved: " << c.text.toStdString();
        } catch (const Refused& r) {
            EXPECT_EQ(r.text(), c.text);
        }
    }
    // Counted once after the loop: a single row left by any case would make these differ from 0.
    EXPECT_EQ(reports(), 0);
    EXPECT_EQ(rights(), 0);
}

TEST_F(ReportStoreTest, OnlyAdministratorsWrite) {
    ReportStore store(db);
    const int id = store.insert(sales());
    // Cleared only after the first insert, which needs the flag. The load on the next line still
    // works, so reading is not limited to administrators.
    kv::session().isAdmin = false;
    ReportDef d = *store.load(id);
    d.name = QStringLiteral("改");
    for (const std::function<void()>& write : std::vector<std::function<void()>>{
             [&] { store.insert(sales()); }, [&] { store.update(d); }, [&] { store.remove(id); }}) {
        try {
            write();
            ADD_FAILURE() << "written";
        } catch (const Refused& r) {
            EXPECT_EQ(r.text(), QStringLiteral("请用系统管理员身份登陆!"));
        }
    }
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(store.load(id)->name, QStringLiteral("客户销售明细"));
    EXPECT_EQ(rights(), 1);
}

// What the engine can tell at the save writes or reaches past the account set is refused then; a query that
// merely fails is saved as typed, as before, and tells its failure when it runs.
TEST_F(ReportStoreTest, AStatementThatWouldWriteOrReachFurtherIsRefusedAtTheSave) {
    ReportKey cust;
    cust.key = QStringLiteral("CUST");
    cust.name = QStringLiteral("客户");
    ReportKeyStore(db).insert(cust);
    ReportStore store(db);
    // Where a flag is false the statement must be saved, even if it cannot run on that engine.
    // SQLite therefore refuses two of the eight and saves six, PostgreSQL refuses five and saves
    // three.
    const struct {
        const char* sql;
        bool sqlite;  // refused on SQLite
        bool pg;      // refused on PostgreSQL
    } cases[] = {
        {"select fuserid into tblCopy from tblUser", true, true},
        {"with d as (delete from tblUser where fusername = 'CUST' returning *) select fuserid from d", false,
         true},
        {"select load_extension('x')", true, false},
        {"select pg_read_file('/etc/hostname')", false, true},
        {"select rolpassword from pg_authid", false, true},
        {"select set_config('role', 'none', true)", false, true},
        {"select nosuchcolumn from tblUser where fusername = 'CUST'", false, false},
        {"select fuserid from tblUser where fusername = 'CUST'", false, false},
    };
    int saved = 0;
    for (const auto& c : cases) {
        const bool refused = kvtest::onPostgres() ? c.pg : c.sqlite;
        ReportDef d = sales();
        d.sql = QString::fromUtf8(c.sql);
        try {
            store.insert(d);
            ++saved;
            EXPECT_FALSE(refused) << c.sql;
        } catch (const Refused& r) {
            EXPECT_TRUE(refused) << c.sql << ": " << r.text().toStdString();
            EXPECT_EQ(r.text(), readOnlyText()) << c.sql;
            EXPECT_EQ(r.field(), Refused::Sql);
        }
        // Checked inside the loop so a failure names its statement; a refused one must leave both
        // counts where they were.
        EXPECT_EQ(reports(), saved) << c.sql;
        EXPECT_EQ(rights(), saved) << c.sql;
    }
    // a procedure report's statement the same way
    ReportDef p = sales();
    p.type = ReportDef::Procedure;
    p.procName = QStringLiteral("sp_read");
    // Here sql supplies the parameter and procContent holds the statement, so the refusal has to
    // point at ProcContent and not at Sql.
    p.sql = QStringLiteral("x&&1");
    p.procContent = kvtest::onPostgres() ? QStringLiteral("select pg_read_file(:strSql0)")
                                         : QStringLiteral("select load_extension(:strSql0)");
    try {
        store.insert(p);
        ADD_FAILURE() << "saved";
    } catch (const Refused& r) {
        EXPECT_EQ(r.text(), readOnlyText());
        EXPECT_EQ(r.field(), Refused::ProcContent);
    }
    EXPECT_EQ(reports(), saved);
    // a change is checked as a new report is
    ReportDef changed = *store.load(1);
    changed.sql = QStringLiteral("select 1 into tblCopy");
    EXPECT_THROW(store.update(changed), Refused);
    EXPECT_NE(store.load(1)->sql, changed.sql);
}

TEST_F(ReportStoreTest, AProcedureReportPreparesItsStatementAndLeavesTheSchemaAlone) {
    ReportStore store(db);
    // Taken before the insert, so an object created under the name sp_DaySum would make the later
    // comparison fail.
    const QStringList before = schemaObjects();
    ReportDef d;
    d.name = QStringLiteral("按日期汇总");
    d.type = ReportDef::Procedure;
    d.procName = QStringLiteral("sp_DaySum");
    d.sql = QStringLiteral("BEGINDATE&&3");
    d.procContent = QStringLiteral(
        "select fdate, sum(famountTax) as famount from vGSCOut where fdate >= :strSql0 "
        "group by fdate");
    d.module = QByteArray(kTemplate);
    EXPECT_EQ(store.insert(d), 1);
    EXPECT_EQ(store.load(1)->type, ReportDef::Procedure);
    EXPECT_EQ(store.load(1)->sql, QStringLiteral("BEGINDATE&&3"));
    EXPECT_EQ(schemaObjects(), before);

    // a statement the engine cannot prepare stores nothing
    d.name = QStringLiteral("坏");
    d.procContent = QStringLiteral("select nosuchcolumn from nosuchtable");
    // Unlike a query report, which is saved even with an unknown column, a procedure report must
    // prepare. The engine's own error comes through as DbError, not as Refused.
    EXPECT_THROW(store.insert(d), kv::DbError);
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(rights(), 1);
}

TEST_F(ReportStoreTest, DeletingRemovesTheRightAndItsGrantsAndTheIdComesBackBare) {
    ReportStore store(db);
    EXPECT_EQ(store.insert(sales()), 1);
    // Grants on right 6001 in both grant tables. The next report gets id 1 and right 6001 again,
    // so grants left behind would open the new report to whoever could see the deleted one.
    db.exec(QStringLiteral("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeId) VALUES (2, 6001)"));
    db.exec(QStringLiteral("INSERT INTO tblGroupPrivillenge (fuserid, fPrivillengeId) VALUES (1, 6001)"));
    store.remove(1);
    EXPECT_EQ(reports(), 0);
    EXPECT_EQ(rights(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblUserPrivillenge WHERE fPrivillengeId = 6001"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblGroupPrivillenge WHERE fPrivillengeId = 6001"), 0);
    EXPECT_EQ(store.insert(sales()), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblUserPrivillenge WHERE fPrivillengeId = 6001"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblGroupPrivillenge WHERE fPrivillengeId = 6001"), 0);
}

TEST_F(ReportStoreTest, AChangeOfADeletedReportInsertsNothing) {
    ReportStore store(db);
    const int id = store.insert(sales());
    // Loaded before the delete, like a copy still open in an editor. The update must refuse and
    // not fall back to an insert.
    ReportDef d = *store.load(id);
    store.remove(id);
    try {
        store.update(d);
        FAIL() << "saved";
    } catch (const Refused& r) {
        EXPECT_EQ(r.text(), QStringLiteral("报表已不存在!"));
    }
    EXPECT_EQ(reports(), 0);
}

TEST_F(ReportStoreTest, AFailedSaveLeavesNoRowBehind) {
    ReportStore store(db);
    // a right left behind by hand takes the new report's right id: the right's insert fails
    db.exec(
        QStringLiteral("INSERT INTO tblSystemPrivillenge (fitemid, fNumber, fName, fisDetail, fParentId) "
                       "VALUES (6001, 'Stale', 'x', 1, 6000)"));
    // Report 1 needs right 6001, which is taken. No report row may remain, so both writes have to
    // stand or fall together; the one right counted below is the stale row.
    EXPECT_THROW(store.insert(sales()), kv::DbError);
    EXPECT_EQ(reports(), 0);
    EXPECT_EQ(rights(), 1);
}

TEST_F(ReportStoreTest, AnAccountSetWithoutTheTablesGetsThemOnOpen) {
    db.exec(QStringLiteral("DROP TABLE tblSelfReport"));
    db.exec(QStringLiteral("DROP TABLE tblReportKey"));
    db.exec(QStringLiteral("DELETE FROM tblSystemPrivillenge WHERE fitemid = 6000"));
    db.forgetStatements();
    ensureSchema(db);
    EXPECT_TRUE(db.hasTable(QStringLiteral("tblSelfReport")));
    EXPECT_TRUE(db.hasTable(QStringLiteral("tblReportKey")));
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT fName FROM tblSystemPrivillenge WHERE fitemid = 6000")).toString(),
        QStringLiteral("自定义报表"));
    ensureSchema(db);  // nothing to do the second time
    ReportStore store(db);
    EXPECT_EQ(store.insert(sales()), 1);
    EXPECT_EQ(store.load(1)->module, QByteArray(kTemplate));
}

// Two administrators saving at once: the second waits for the first and takes the next id.
TEST_F(ReportStoreTest, ConcurrentSavesGetTwoIds) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "SQLite serialises writers by its file lock";
    ReportStore store(db);
    // Keeps the first save uncommitted, and its lock held, until the commit further down.
    db.begin();
    EXPECT_EQ(store.insert(sales()), 1);  // joins the open transaction, which holds the lock
    // Written by the thread and read here. The plain QString beside it is read only after wait()
    // has returned.
    std::atomic<int> second{0};
    QString error;
    QThread* t = QThread::create([&] {
        try {
            // Needs a connection of its own: on db it would join the open transaction and have
            // nothing to wait for.
            kv::Database other = set->open();
            ReportDef d = sales();
            d.name = QStringLiteral("第二张");
            second = ReportStore(other).insert(d);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    });
    t->start();
    {
        // the second waits for the first's lock, later on a busy machine
        kv::Database watch = set->open();
        // Committing before the second save is blocked would prove nothing. This is an EXPECT
        // because leaving the test here would abandon a running thread that refers to these local
        // variables.
        EXPECT_TRUE(kvtest::seenWaiting(watch));
    }
    db.commit();
    // The thread has to finish before its results are read and before the caller, who owns it,
    // deletes it.
    t->wait();
    delete t;
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(second.load(), 2);
    EXPECT_EQ(rights(), 2);
}

TEST_F(ReportStoreTest, AChosenTemplateFileIsChecked) {
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.grf"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a template");
    // Closing flushes the buffered text, so the reader finds it in the file.
    f.close();
    try {
        readTemplateFile(bad);
        FAIL();
    } catch (const Refused& r) {
        // Only the start is compared, as the details of the format error follow it.
        EXPECT_TRUE(r.text().startsWith(QStringLiteral("模板文件格式不正确: "))) << r.text().toStdString();
    }
    // a file not there, or none chosen: which file, and what to do
    const QString missing = dir.filePath(QStringLiteral("missing.grf"));
    // A directory exists but is not a file, so it gets the same text as a missing path. A path of
    // blanks counts as none chosen.
    const struct {
        QString path, text;
    } cases[] = {
        {missing, QStringLiteral("报表模板文件不存在：") + missing +
                      QStringLiteral("\n请点“文件(F)”重新选择报表模板文件(*.grf)后再保存!")},
        {dir.path(), QStringLiteral("报表模板文件不存在：") + dir.path() +
                         QStringLiteral("\n请点“文件(F)”重新选择报表模板文件(*.grf)后再保存!")},
        {QStringLiteral("  "),
         QStringLiteral("没有选择报表模板文件。请点“文件(F)”选择一个报表模板文件(*.grf)后再保存!")},
    };
    for (const auto& c : cases) {
        try {
            readTemplateFile(c.path);
            ADD_FAILURE() << c.path.toStdString();
        } catch (const Refused& r) {
            EXPECT_EQ(r.text(), c.text);
            EXPECT_EQ(r.field(), Refused::TemplateFile);
        }
    }
}
