#include <sqlite3.h>

#include <QDate>
#include <QSqlDriver>

#include "bills/framework/billquery.h"
#include "bills/framework/testsupport/billquery_fixture.h"

// The list of a kind's own view (the purchase receipts' vCGIn, generated from the kind's layout), which
// reads a look-up's criterion through its records' table and, without one, takes the first bills of the
// range before their lines: its rows are those of a plain ordered statement, cut at a whole bill.

using bills::BillQuery;
using bills::ConditionBuilder;
using bills::CriteriaRow;
using bills::PeriodChoice;
using bills::QueryField;
using bills::StateChoices;

namespace {

constexpr int kOtherSupplier = 9002;
constexpr int kA01 = 9301, kA02 = 9302, kB01 = 9303;
constexpr int kNoRecord = 9399;  // a line's item without its ICItem row

CriteriaRow row(const QString& join, const QueryField& f, const QString& word, const QString& value) {
    CriteriaRow r;
    r.at(1) = join;
    r.at(2) = f.caption;
    r.at(3) = f.fieldName;
    r.at(5) = word;
    r.at(7) = value;
    return r;
}

using Lines = QList<QPair<qint64, qint64>>;

}  // namespace

class KindListTest : public QueryFixture {
protected:
    const QueryField itemCode{QStringLiteral("物料代码"), QStringLiteral("fitemidNumber"), 2, 3, 0, 0};
    const QueryField itemName{QStringLiteral("物料名称"), QStringLiteral("fitemidName"), 2, 3, 1, 0};
    const QueryField supplier{QStringLiteral("供应商"), QStringLiteral("fsupplyidName"), 2, 2, 1, 0};
    const QueryField quantity{QStringLiteral("数量"), QStringLiteral("fqty2"), 1, 0, 0, 0};

    void SetUp() override {
        QueryFixture::SetUp();
        own = *bills::billKind(bills::kPurchaseReceipt);
        ASSERT_EQ(own.view.toLower(), QStringLiteral("vcgin"));
        db.exec(
            "INSERT INTO ICItem (fitemid, fnumber, fname, ftype) VALUES (?, 'A-01', '橡木', 1), (?, 'A-02', "
            "'橡木', 1), (?, 'B-01', '松木', 1)",
            {kA01, kA02, kB01});
        db.exec(
            "INSERT INTO tblSupply (fitemid, fnumber, fname, famount, fInitAmount) VALUES (?, 'S-U', "
            "'另一供应商', 0, 0)",
            {kOtherSupplier});
    }

    // A bill of `kindNo` with one line per item, each line's quantity its place; its lines' order the
    // reverse of their numbers when `reversed`.
    qint64 bill(int supplierId, const QList<int>& items, int cancellation = 0,
                const QDate& date = {2026, 1, 5}, bool reversed = false, int kindNo = 2) {
        const qint64 id = ++lastId;
        db.exec(
            "INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fdate, fyear, fperiod, ftrantype, "
            "frob, "
            "fstatus, fcancellation, fstockid1, fsupplyid, fOperator) VALUES (?, ?, ?, ?, 2026, 1, ?, 0, 0, "
            "?, "
            "?, ?, 1)",
            {qlonglong(id), QStringLiteral("KL%1").arg(id), QStringLiteral("%1").arg(id), date, kindNo,
             cancellation, kStock, supplierId});
        for (int n = 1; n <= items.size(); ++n)
            db.exec(
                "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fqty2, fzs, "
                "fweight, "
                "famount) VALUES (?, ?, ?, ?, 0, ?, 0, 0, ?)",
                {qlonglong(id), n, reversed ? 10 - n : n, items[n - 1], n, n});
        return id;
    }

    bills::QueryResult list(const QList<CriteriaRow>& rows, const StateChoices& c, int cap) {
        const bills::ConditionSql seek =
            ConditionBuilder({itemCode, itemName, supplier, quantity}).build(rows);
        EXPECT_TRUE(seek.ok) << seek.error.toStdString();
        const bills::ConditionSql main = bills::buildMainCondition(db, c, QDate(2026, 6, 1));
        BillQuery q(db, own, {1, true, 1});
        q.setLineCap(cap);
        return q.run(seek, main);
    }

    // The lines of a plain ordered statement on the view.
    Lines plain(const QString& where, const kv::Params& params = {}) {
        Lines out;
        kv::Rows q =
            db.exec(QStringLiteral("SELECT finterid, fentryid FROM vCGIn WHERE %1 ORDER BY finterid, "
                                   "forderid, fentryid")
                        .arg(where),
                    params);
        while (q.next()) out << qMakePair(q.value(0).toLongLong(), q.value(1).toLongLong());
        return out;
    }

    bills::BillKindDef own;
};

TEST_F(KindListTest, ACutListHoldsThePlainStatementsFirstLinesWhateverItsCriteria) {
    bill(kSupplier, {kA01, kA02, kNoRecord});
    bill(kSupplier, {kA01, kA01}, 0, {2026, 1, 5}, false, 10);  // another kind's bill in the same tables
    bill(kOtherSupplier, {kA01}, 1);
    bill(kSupplier, {kB01, kA02, kA01}, -1, {2026, 1, 5}, true);
    bill(kOtherSupplier, {kB01}, 0, {2025, 12, 1});
    bill(kSupplier, {kA02, kB01}, 0, {2026, 3, 1}, true);
    bill(kOtherSupplier, {kA01, kB01, kA01}, 0, {2026, 2, 1});
    bill(kSupplier, {kNoRecord, kB01});

    StateChoices all;
    all.period = PeriodChoice::All;
    all.voided = 10;
    StateChoices normal = all;
    normal.voided = 2;
    StateChoices voided = all;
    voided.voided = 1;
    StateChoices year = normal;
    year.period = PeriodChoice::Year;
    const QString notVoid = QStringLiteral(" AND coalesce(fcancellation, 0) = 0");
    struct Case {
        const char* name;
        QList<CriteriaRow> rows;
        StateChoices choices;
        QString where;  // of the plain statement
        kv::Params params = {};
        bool matchesNothing = false;
    } cases[] = {
        {"nothing, 正常", {}, normal, QStringLiteral("1=1") + notVoid},
        {"nothing, 作废", {}, voided, QStringLiteral("fcancellation <> 0")},
        {"nothing, 全部", {}, all, QStringLiteral("1=1")},
        {"今年, 正常",
         {},
         year,
         QStringLiteral("fdate >= ? AND fdate < ?") + notVoid,
         {QDate(2026, 1, 1), QDate(2027, 1, 1)}},
        {"物料代码 等于, 全部",
         {row({}, itemCode, "等于", "A-01")},
         all,
         QStringLiteral("fitemidNumber = 'A-01'")},
        {"物料代码 等于, 正常",
         {row({}, itemCode, "等于", "A-01")},
         normal,
         QStringLiteral("fitemidNumber = 'A-01'") + notVoid},
        {"物料代码 等于, 今年",
         {row({}, itemCode, "等于", "B-01")},
         year,
         QStringLiteral("fitemidNumber = 'B-01' AND fdate >= ? AND fdate < ?") + notVoid,
         {QDate(2026, 1, 1), QDate(2027, 1, 1)}},
        {"物料代码 包含, letters of another case",
         {row({}, itemCode, "包含", "a-0")},
         all,
         QStringLiteral("lower(fitemidNumber) LIKE '%a-0%'")},
        {"物料名称 等于, two items of one name",
         {row({}, itemName, "等于", "橡木")},
         all,
         QStringLiteral("fitemidName = '橡木'")},
        {"供应商 等于, 作废",
         {row({}, supplier, "等于", "测试供应商")},
         voided,
         QStringLiteral("fsupplyidName = '测试供应商' AND fcancellation <> 0")},
        {"供应商 包含",
         {row({}, supplier, "包含", "另一")},
         all,
         QStringLiteral("fsupplyidName LIKE '%另一%'")},
        {"物料代码 等于 或 供应商 等于",
         {row({}, itemCode, "等于", "A-02"), row("或", supplier, "等于", "另一供应商")},
         all,
         QStringLiteral("fitemidNumber = 'A-02' OR fsupplyidName = '另一供应商'")},
        {"物料代码 等于 与 数量 大于",
         {row({}, itemCode, "等于", "A-01"), row("与", quantity, "大于", "1")},
         all,
         QStringLiteral("fitemidNumber = 'A-01' AND fqty2 > 1")},
        {"物料代码 等于 nothing: the lines without their item",
         {row({}, itemCode, "等于", "")},
         all,
         QStringLiteral("fitemidNumber = ''")},
        {"物料代码 包含 a code no item has",
         {row({}, itemCode, "包含", "Z-")},
         all,
         QStringLiteral("1=0"),
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Lines expected = plain(c.where, c.params);
        ASSERT_EQ(expected.isEmpty(), c.matchesNothing);
        for (const int cap : {1, 2, 3, 4, 5, 7, 9, 100}) {
            SCOPED_TRACE(cap);
            qsizetype whole = std::min<qsizetype>(cap, expected.size());
            if (whole < expected.size())
                while (whole > 0 && expected[whole - 1].first == expected[whole].first) --whole;
            if (whole == 0) whole = cap;
            const bills::QueryResult r = list(c.rows, c.choices, cap);
            Lines listed;
            for (const bills::ResultLine& l : r.lines) listed << qMakePair(l.billId, l.entryId);
            EXPECT_EQ(listed, expected.mid(0, whole));
            EXPECT_EQ(r.truncated, expected.size() > cap);
        }
    }
}

// Void is a stored value other than 0, −1 included; a NULL, which a view may give, is not void. The
// audit and red choices read a NULL as 0 alike.
TEST_F(KindListTest, TheStateChoicesReadMinusOneAsVoidAndNullAsZero) {
    // a view that gives NULL where the header stores 7
    db.exec(
        "CREATE VIEW vStateTest AS SELECT b.finterid, e.fentryid, e.forderid, b.fbillno, b.fdate, "
        "nullif(b.fstatus, 7) AS fstatus, nullif(b.fcancellation, 7) AS fcancellation, nullif(b.frob, 7) AS "
        "frob, b.foperator, e.fqty2, e.famount, e.fmemory FROM icstockbill b JOIN icstockbillentry e ON "
        "e.finterid = b.finterid WHERE b.ftrantype = 2");
    bills::BillKindDef testKind = own;
    testKind.view = QStringLiteral("vStateTest");
    const qint64 zero = bill(kSupplier, {kA01});
    const qint64 one = bill(kSupplier, {kA01});
    const qint64 minusOne = bill(kSupplier, {kA01});
    const qint64 null = bill(kSupplier, {kA01});
    const qint64 ids[] = {zero, one, minusOne, null};
    const int stored[] = {0, 1, -1, 7};
    for (const char* column : {"fcancellation", "fstatus", "frob"}) {
        db.exec(QStringLiteral(
                    "UPDATE icstockbill SET fstatus = 0, fcancellation = 0, frob = 0 WHERE finterid >= ?"),
                {qlonglong(zero)});
        for (int i = 0; i < 4; ++i)
            db.exec(QStringLiteral("UPDATE icstockbill SET %1 = ? WHERE finterid = ?")
                        .arg(QString::fromLatin1(column)),
                    {stored[i], qlonglong(ids[i])});
        struct Choice {
            int code;
            QSet<qint64> expected;
        };
        QList<Choice> choices;
        StateChoices base;
        base.period = PeriodChoice::All;
        base.voided = 10;
        int StateChoices::*field = nullptr;
        if (QLatin1String(column) == QLatin1String("fcancellation")) {
            field = &StateChoices::voided;
            choices = {{2, {zero, null}}, {1, {one, minusOne}}, {10, {zero, one, minusOne, null}}};
        } else if (QLatin1String(column) == QLatin1String("fstatus")) {
            field = &StateChoices::audit;
            choices = {{2, {zero, null}}, {1, {one}}, {10, {zero, one, minusOne, null}}};
        } else {
            field = &StateChoices::red;
            choices = {{0, {zero, null}}, {1, {one}}, {10, {zero, one, minusOne, null}}};
        }
        for (const Choice& c : choices) {
            SCOPED_TRACE(
                QStringLiteral("%1 choice %2").arg(QString::fromLatin1(column)).arg(c.code).toStdString());
            StateChoices s = base;
            s.*field = c.code;
            const bills::ConditionSql main = bills::buildMainCondition(db, s, QDate(2026, 6, 1));
            const bills::QueryResult r = BillQuery(db, testKind, {1, true, 1}).run({}, main);
            EXPECT_EQ(QSet<qint64>(r.billIds.begin(), r.billIds.end()), c.expected);
        }
    }
}

// The list of a range far longer than its cap reads the lines of the bills it lists, a criterion on an
// item the lines of that item's bills, and on PostgreSQL a supplier of every bill the lines of its first
// bills, before the tables' first ANALYZE and after it: a plan that read every line of the range before
// the first were known took seconds at a company's size. The work is counted as PostgreSQL's lines read
// and as SQLite's steps of its machine (which walks the range's headers, a few steps each, but not their
// lines).
TEST_F(KindListTest, AListReadsTheLinesOfTheBillsItListsWhateverTheStatistics) {
    const bool pg = kvtest::onPostgres();
    if (pg)
        for (const char* t : {"icstockbill", "icstockbillentry"})
            db.exec(QStringLiteral("ALTER TABLE %1 SET (autovacuum_enabled = false)")
                        .arg(QString::fromLatin1(t)));
    // 2,000 bills of 5 lines this year, every 50th void, item B-01 on one line of three of them
    const int bills = 2000;
    const QString numbers =
        QStringLiteral(
            "WITH RECURSIVE n(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM n WHERE n < %1), l(l) AS "
            "(SELECT 1 UNION ALL SELECT l + 1 FROM l WHERE l < 5) ")
            .arg(bills);
    db.exec(
        numbers +
            QStringLiteral(
                "INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fdate, fyear, fperiod, ftrantype, "
                "frob, fstatus, fcancellation, fstockid1, fsupplyid, fOperator) SELECT 10000 + n, 'KL' || "
                "CAST(n AS VARCHAR(10)), CAST(n AS VARCHAR(10)), %1, 2026, 1, 2, 0, 0, CASE WHEN n % 50 = 0 "
                "THEN 1 ELSE 0 END, CAST(? AS INTEGER), CAST(? AS INTEGER), 1 FROM n")
                .arg(db.pick(QStringLiteral("date('2026-01-02', '+' || (n % 300) || ' days')"),
                             QStringLiteral("DATE '2026-01-02' + n % 300"))),
        {kStock, kSupplier});
    db.exec(numbers +
                QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, "
                               "fqty2, fzs, fweight, famount) SELECT 10000 + n, l, l, CASE WHEN l = 3 AND n "
                               "IN (701, 1301, 1901) THEN CAST(? AS INTEGER) ELSE CAST(? AS INTEGER) END, 0, "
                               "1, 0, 0, 1 FROM n CROSS JOIN l"),
            {kB01, kA01});
    const int cap = 20;
    StateChoices year;
    year.period = PeriodChoice::Year;
    // the list's statement run alone, its work counted; the lines it lists into `listed`
    auto work = [&](const QList<CriteriaRow>& rows, int* listed) -> qint64 {
        const bills::ConditionSql seek = ConditionBuilder({itemCode, supplier}).build(rows);
        const bills::ConditionSql main = bills::buildMainCondition(db, year, QDate(2026, 6, 1));
        BillQuery q(db, own, {1, true, 1});
        q.setLineCap(cap);
        kv::Params params;
        const QString sql = q.statement(seek, main, &params);
        auto run = [&] {
            kv::Rows r = db.exec(sql, params);
            *listed = 0;
            while (r.next()) ++*listed;
        };
        if (!pg) {
            const QVariant h = db.handle().driver()->handle();
            sqlite3* lite = *static_cast<sqlite3* const*>(h.constData());
            qint64 steps = 0;
            sqlite3_progress_handler(
                lite, 100,
                [](void* p) {
                    *static_cast<qint64*>(p) += 100;
                    return 0;
                },
                &steps);
            run();
            sqlite3_progress_handler(lite, 0, nullptr, nullptr);
            return steps;
        }
        const QString read = QStringLiteral(
            "SELECT coalesce(sum(seq_tup_read), 0) + coalesce(sum(idx_tup_fetch), 0) FROM "
            "pg_stat_xact_user_tables "
            "WHERE relname = 'icstockbillentry'");
        kv::Transaction tx(db);  // the counts of one transaction
        const qint64 before = db.scalar(read).toLongLong();
        run();
        return db.scalar(read).toLongLong() - before;
    };
    // lines read on PostgreSQL, a few lines' worth for each bill of the range on SQLite (reading the range's
    // lines took several times that)
    const qint64 bound = pg ? 10 * cap : 20 * bills;
    for (const bool analysed : {false, true}) {
        SCOPED_TRACE(analysed ? "with statistics" : "before the first ANALYZE");
        if (analysed) db.exec("ANALYZE");
        int listed = 0;
        EXPECT_LE(work({}, &listed), bound);
        EXPECT_EQ(listed, cap + 1);
        EXPECT_LE(work({row({}, itemCode, "等于", "B-01")}, &listed), bound);
        EXPECT_EQ(listed, 3);
        if (pg) {
            // a supplier of every bill: its bills walked in their order up to the cap
            EXPECT_LE(work({row({}, supplier, "等于", "测试供应商")}, &listed), bound);
            EXPECT_EQ(listed, cap + 1);
        }
    }
}

// PostgreSQL compiles a statement whose estimate passes a threshold, which a list's statement may pass
// though it reads a few bills: the list reads without compiling, and the session's setting stays.
TEST_F(KindListTest, AListIsReadWithoutCompilingItsStatement) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "SQLite compiles nothing";
    db.exec("CREATE VIEW vSettingTest AS SELECT v.*, current_setting('jit') AS fjit FROM vQueryTest v");
    db.exec(
        "INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, "
        "fIsShow, "
        "fIsSum, fIsMerge, fIsDefault) VALUES (2, 6, 'fjit', 'jit', '1', '', 1, 0, 0, 1)");
    bill(kSupplier, {kA01});
    const QString before = db.scalar("SHOW jit").toString();
    bills::BillKindDef testKind = own;
    testKind.view = QStringLiteral("vSettingTest");
    const bills::QueryResult r = BillQuery(db, testKind, {1, true, 1}).run({}, {});
    ASSERT_EQ(r.lines.size(), 1);
    ASSERT_EQ(r.columns.value(5).fieldName, QStringLiteral("fjit"));
    EXPECT_EQ(r.lines[0].values[5].toString(), QStringLiteral("off"));
    EXPECT_EQ(db.scalar("SHOW jit").toString(), before);
}

// A list sorts the lines of its bills up to the cap in memory, whatever the session allots: at the
// server's default a year's 20,000 lines were written to disk and read back. A session that may write no
// temporary file at all still gets its list.
TEST_F(KindListTest, AListSortsItsLinesWithoutWritingThemToDisk) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "SQLite sorts in the program's memory";
    try {
        db.exec("SET temp_file_limit = 0");
    } catch (const kv::DbError& e) {
        GTEST_SKIP() << "the test's role may not limit temporary files: " << e.text().toStdString();
    }
    db.exec("SET work_mem = '64kB'");
    // 200 bills of 20 lines this year, every line's remark long: far more than the session's sort holds
    db.exec(QStringLiteral(
                "INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fdate, fyear, fperiod, ftrantype, "
                "frob, fstatus, fcancellation, fstockid1, fsupplyid, fOperator) SELECT 20000 + n, 'KM' || "
                "CAST(n AS VARCHAR(10)), CAST(n AS VARCHAR(10)), DATE '2026-02-01' + n % 100, 2026, 1, 2, 0, "
                "0, 0, CAST(? AS INTEGER), CAST(? AS INTEGER), 1 FROM generate_series(1, 200) n"),
            {kStock, kSupplier});
    db.exec(QStringLiteral(
                "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fqty2, fzs, "
                "fweight, famount, fmemory) SELECT 20000 + n, l, 21 - l, CAST(? AS INTEGER), 0, 1, 0, 0, 1, "
                "repeat('备注', 60) FROM generate_series(1, 200) n CROSS JOIN generate_series(1, 20) l"),
            {kA01});
    StateChoices year;
    year.period = PeriodChoice::Year;
    const bills::QueryResult r = list({}, year, BillQuery::kLineCap);
    EXPECT_EQ(r.billCount, 200);
    ASSERT_EQ(r.lines.size(), 4000);
    // each bill's lines in their order, the reverse of their numbers
    EXPECT_EQ(qMakePair(r.lines[0].billId, r.lines[0].entryId), qMakePair(qint64(20001), qint64(20)));
    EXPECT_EQ(qMakePair(r.lines[3999].billId, r.lines[3999].entryId), qMakePair(qint64(20200), qint64(1)));
}
