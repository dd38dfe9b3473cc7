/*
 * Runs the bill list query end to end on a test account. Criteria rows become one condition, the
 * state and period choices a second, and BillQuery joins both with what the viewer may see, the
 * user's stored condition and the picker's filter. Tests write bills and settings straight into
 * the tables first, because the query and its field list are built anew for each run. Later tests
 * leave the list and cover saved schemes, their identifiers and removal, and the text form in
 * which criteria are kept.
 */
#include "bills/framework/billquery.h"

#include <QElapsedTimer>
#include <QSet>
#include <atomic>
#include <chrono>
#include <thread>

#include "bills/framework/billresultmodel.h"
#include "bills/framework/periodlock.h"
#include "bills/framework/schemestore.h"
#include "bills/framework/testsupport/billquery_fixture.h"
#include "common/counters.h"
#include "common/rights.h"

using bills::BillQuery;
using bills::ConditionBuilder;
using bills::CriteriaRow;
using bills::Viewer;

namespace {

// Fills a criteria row by cell number: 1 join word, 2 caption, 3 field, 5 comparison word, 6
// operator, 7 value. Cells 4, 8 and 9 stay blank; a test that needs them sets them afterwards.
CriteriaRow row(const QString& join, const QString& caption, const QString& field, const QString& word,
                const QString& value, const QString& op = {}) {
    CriteriaRow r;
    r.at(1) = join;
    r.at(2) = caption;
    r.at(3) = field;
    r.at(5) = word;
    r.at(6) = op;
    r.at(7) = value;
    return r;
}

// A set forgets order and repeats, so comparing it says only which bills were found. Tests that
// care about order or number look at lines, billIds or billCount.
QSet<qint64> ids(const bills::QueryResult& r) { return QSet<qint64>(r.billIds.begin(), r.billIds.end()); }

}  // namespace

// The database, the bill kind and receipt() come from the fixture. A test may change the kind's
// view or a settings table before calling run(), and the next query goes by the change.
class BillQueryTest : public QueryFixture {
protected:
    // Opens the period and state choices wide, so that what a test finds depends on the viewer,
    // the stored condition, the criteria, the cap and the picker filter alone.
    bills::QueryResult run(const Viewer& v, const QList<CriteriaRow>& rows = {},
                           int cap = BillQuery::kLineCap, const QString& pickerFilter = {}) {
        const ConditionBuilder b(bills::loadQueryFields(db, 2));
        const bills::ConditionSql seek = b.build(rows);
        // Only recorded, since gtest's ASSERT macros need a function returning void. The query
        // below still runs after a failed build, so read this failure before any later one.
        EXPECT_TRUE(seek.ok) << seek.error.toStdString();
        bills::StateChoices all;
        all.period = bills::PeriodChoice::All;
        all.voided = 10;
        const bills::ConditionSql main = bills::buildMainCondition(db, all, QDate(2026, 1, 5));
        BillQuery q(db, kind, v);
        q.setLineCap(cap);
        q.setPickerFilter(pickerFilter);
        return q.run(seek, main);
    }
};

// Users 2 to 5 have one bill each. Type 1 sees all four, type 2 the bills of users sharing a group
// with the viewer, type 3 only the viewer's own; the administrator flag lifts the limit whatever
// the type.
TEST_F(BillQueryTest, VisibilityForTheThreeUserTypesAndAdministrators) {
    const qint64 a = receipt(2, {"1"});
    const qint64 b = receipt(3, {"1"});
    const qint64 c = receipt(4, {"1"});
    const qint64 d = receipt(5, {"1"});
    struct Case {
        Viewer viewer;
        QSet<qint64> expected;
    } cases[] = {
        {{2, false, 1}, {a, b, c, d}},
        {{2, false, 2}, {a, b}},  // user 3 shares group 10; user 4 only group
                                  // 1
        {{4, false, 2}, {c}},     // group 1 alone shares nothing
        {{5, false, 2}, {d}},
        {{2, false, 3}, {a}},
        {{2, true, 3}, {a, b, c, d}},
        {{2, true, 2}, {a, b, c, d}},
    };
    // The cases differ in the viewer alone and share the four bills, so the message names user and
    // type to tell which one failed.
    for (const Case& cs : cases)
        EXPECT_EQ(ids(run(cs.viewer)), cs.expected)
            << "user " << cs.viewer.userId << " type " << cs.viewer.userType;
}

// AND binds tighter than OR in SQL. Without parentheses the statement would read "(foperator = 2
// AND fqty2 > 5) OR fbillno = ...", and user 3's bill would come through its number.
TEST_F(BillQueryTest, FixedConditionStaysInsideItsParenthesesAfterTheVisibility) {
    const qint64 own = receipt(2, {"8"});
    // Visible to user 2 but with quantity 1, so it must be missing from the result; this shows
    // that the stored condition is applied at all.
    receipt(2, {"1"});
    const qint64 other = receipt(3, {"9"});
    // an OR in the fixed condition must not reach the other user's bills
    db.exec("INSERT INTO tblFindSeek (fTypeId, fUserId, fSQL) VALUES (2, 2, ?)",
            {QStringLiteral("and fqty2 > 5 or fbillno = 'CG%1'").arg(other)});
    // Of the three bills only the one with 8 is both user 2's own and above 5. The other user's 9
    // would pass the stored text but not the visibility.
    EXPECT_EQ(ids(run({2, false, 3})), QSet<qint64>{own});
    kv::Params p;
    BillQuery q(db, kind, {2, false, 3});
    // Looks at the text of the statement without running it. The stored "and" in front is gone,
    // and the rest stands in parentheses behind the visibility.
    const QString sql = q.statement({}, {}, &p);
    EXPECT_TRUE(
        sql.contains(QStringLiteral(" AND foperator = ? AND (fqty2 > 5 or fbillno = 'CG%1')").arg(other)))
        << sql.toStdString();

    // a stored text that is not one condition runs nothing, and the query does not run without it
    db.exec("UPDATE tblFindSeek SET fSQL = 'and 1=1; DELETE FROM icstockbill' WHERE fUserId = 2");
    // Written as try and catch instead of EXPECT_THROW because the text of the error is checked
    // too, not just its type.
    try {
        run({2, false, 3});
        ADD_FAILURE() << "the query ran without the user's restriction";
    } catch (const kv::DbError& e) {
        EXPECT_EQ(e.text(), kv::fixedConditionFailedText());
    }
    EXPECT_EQ(count("SELECT count(*) FROM icstockbill"), 3);
}

// A stored condition that names a column the view lacks (a layout changed since it was saved) is told
// with a clear text instead of the engine's, and the query does not run without it.
TEST_F(BillQueryTest, AFixedConditionThatCannotRunOpensNothing) {
    receipt(2, {"8"});
    // The missing column is named once plainly and once in quotes inside a function call, so both
    // spellings must lead to the same text.
    for (const char* stored : {"and fNoSuchColumn = 1", "and lower(\"fGone\") = 'x'"}) {
        SCOPED_TRACE(stored);
        db.exec("DELETE FROM tblFindSeek");
        db.exec("INSERT INTO tblFindSeek (fTypeId, fUserId, fSQL) VALUES (2, 2, ?)",
                {QString::fromUtf8(stored)});
        // Administrators are tried too: their flag lifts the visibility by user, but not the
        // condition stored for them.
        for (bool admin : {false, true}) {
            try {
                run({2, admin, 1});
                ADD_FAILURE() << "the query ran";
            } catch (const kv::DbError& e) {
                EXPECT_EQ(e.text(), kv::fixedConditionFailedText());
            }
        }
    }
    // The counterpart to the refusals: with a column the view has, the same bill of quantity 8 is
    // listed, so the errors above came from the stored text and not from the setup.
    db.exec("UPDATE tblFindSeek SET fSQL = 'and fqty2 > 5'");
    EXPECT_EQ(run({2, false, 1}).billCount, 1);
}

TEST_F(BillQueryTest, FixedConditionsThatWriteWaitOrChangeSettingsAreRefused) {
    receipt(2, {"1"});
    receipt(2, {"2"});
    const char* hostile[] = {
        // the dollar-quoted "'" hides the rest from a reader that knows only single quotes
        "and fbillno = $q$'$q$); DELETE FROM icstockbill; SELECT 1 AS finterid, 1 AS forderid, 1 AS fentryid "
        "WHERE ($q$'$q$ = ''",
        "and pg_sleep(5) is null",
        "and set_config('statement_timeout', '1', false) = '1'",
    };
    for (const char* h : hostile) {
        db.exec("DELETE FROM tblFindSeek");
        db.exec("INSERT INTO tblFindSeek (fTypeId, fUserId, fSQL) VALUES (2, 2, ?)", {QString::fromUtf8(h)});
        // Reading the stored condition already refuses it, before any list statement is put
        // together.
        EXPECT_THROW(kv::fixedQueryCondition(db, 2, 2), kv::DbError) << h;
        QElapsedTimer timer;
        timer.start();
        EXPECT_THROW(run({2, false, 1}), kv::DbError) << h;  // refused: nothing runs
        // Four seconds is less than the five that pg_sleep would take, so a query that did run the
        // sleep fails here even if it threw afterwards.
        EXPECT_LT(timer.elapsed(), 4000) << h;
    }
    EXPECT_EQ(count("SELECT count(*) FROM icstockbill"), 2);
    // set_config with false as its last argument changes the setting for the whole session, so a
    // condition that had run would still show here. SHOW statement_timeout exists only on
    // PostgreSQL.
    if (kvtest::onPostgres()) {
        EXPECT_EQ(db.scalar("SHOW statement_timeout").toString(), "0");
    }
}

TEST_F(BillQueryTest, AListQueryWritesNothingEvenWhenItsViewWould) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "a view that writes needs a PostgreSQL function";
    receipt(2, {"1"});
    db.exec("CREATE TABLE t_side (n INTEGER)");
    db.exec(
        "CREATE FUNCTION kv_side() RETURNS integer LANGUAGE sql AS 'INSERT INTO t_side VALUES (1) RETURNING "
        "1'");
    // Every row read with the extra column calls the function, and so inserts into t_side. Merely
    // listing the one bill would write.
    db.exec("CREATE VIEW vSideEffect AS SELECT v.*, kv_side() AS fside FROM vQueryTest v");
    kind.view = QStringLiteral("vSideEffect");
    // The viewer is an administrator and there are no criteria, so the view is all that can make
    // the query fail.
    EXPECT_THROW(run({1, true, 1}), kv::DbError);
    EXPECT_EQ(count("SELECT count(*) FROM t_side"), 0);
}

TEST_F(BillQueryTest, CriteriaValuesAreBoundAndOnlyTheKindsFieldsAndWordsAreTaken) {
    const qint64 quoted = receipt(2, {"1"}, QStringLiteral("O'Neil; 货"));
    receipt(2, {"7"}, QStringLiteral("plain"));
    const Viewer admin{1, true, 1};

    // a value with quotes and ';' is only a value
    const QString evil = QStringLiteral("x'; DELETE FROM icstockbill; --");
    // Had the value ended its literal, the DELETE behind it would show in the count of bills two
    // lines below, which must still be 2.
    EXPECT_EQ(run(admin, {row({}, "单据编号", "fbillno", "等于", evil)}).billCount, 0);
    EXPECT_EQ(run(admin, {row({}, "备注", "fmemory", "包含", evil)}).billCount, 0);
    EXPECT_EQ(count("SELECT count(*) FROM icstockbill"), 2);
    // The positive side: a quote and a semicolon inside a value reach the comparison whole and
    // find the bill that holds them.
    EXPECT_EQ(ids(run(admin, {row({}, "备注", "fmemory", "包含", "O'Neil;")})), QSet<qint64>{quoted});
    // like wildcards in a value are literal
    EXPECT_EQ(run(admin, {row({}, "备注", "fmemory", "包含", "%")}).billCount, 0);
    // the hidden operator cell is not read: the word decides
    EXPECT_EQ(run(admin, {row({}, "数量", "fqty2", "大于", "5", "> 0 OR 1=1 --")}).billCount, 1);

    // The builder is called directly here, because run() expects the conditions to build.
    const ConditionBuilder b(bills::loadQueryFields(db, 2));
    struct Refused {
        CriteriaRow r;
        QString text;
    } refused[] = {
        {row({}, "单据编号", "fbillno) OR (1=1", "等于", "x"),
         ConditionBuilder::unknownFieldText(1, "fbillno) OR (1=1")},
        {row({}, "密码", "fpassword", "等于", "x"), ConditionBuilder::unknownFieldText(1, "fpassword")},
        {row({}, "单据编号", "fbillno", "= 'a' OR 1=1", "x"),
         ConditionBuilder::unknownWordText(1, "= 'a' OR 1=1")},
        {row({}, "单据编号", "fbillno", "大于", "x"),
         ConditionBuilder::unknownWordText(1, "大于")},  // not a text word
        {row({}, "数量", "fqty2", "等于", "1 OR 1=1"), ConditionBuilder::badNumberText(1, "1 OR 1=1")},
        {row({}, "日期", "fdate", "等于", "2026-01-05' OR '1'='1"),
         ConditionBuilder::badDateText(1, "2026-01-05' OR '1'='1")},
        // control characters in a value, whatever the field's type
        {row({}, "备注", "fmemory", "包含", QStringLiteral("O'Neil") + QChar(0)),
         ConditionBuilder::controlCharsText(1)},
        {row({}, "单据编号", "fbillno", "等于", "CG\x01"), ConditionBuilder::controlCharsText(1)},
        {row({}, "数量", "fqty2", "大于", QStringLiteral("1") + QChar(0)),
         ConditionBuilder::controlCharsText(1)},
        {row({}, "日期", "fdate", "等于", QStringLiteral("2026-01-05") + QChar(0)),
         ConditionBuilder::controlCharsText(1)},
    };
    // Pins the wording and the row number. The cases above compare with the very functions that
    // make the texts, and as each holds a single row they only ever show number 1.
    EXPECT_EQ(ConditionBuilder::controlCharsText(2),
              QStringLiteral("查询条件第2行的数值中含有不允许的控制字符，请删除后重新输入！"));
    // A refused build leaves its SQL empty, so a caller that overlooks ok has no half-built
    // condition in hand.
    for (const Refused& r : refused) {
        const bills::ConditionSql c = b.build({r.r});
        EXPECT_FALSE(c.ok);
        EXPECT_EQ(c.error, r.text);
        EXPECT_TRUE(c.sql.isEmpty());
    }
}

TEST_F(BillQueryTest, RowsJoinAsTheGridSaysAndIncompleteRowsAreSkipped) {
    const qint64 a = receipt(2, {"1"}, QStringLiteral("甲"));
    const qint64 b = receipt(2, {"9"}, QStringLiteral("乙"));
    receipt(2, {"3"}, QStringLiteral("丙"));
    const Viewer admin{1, true, 1};
    // row 2 has no join word and does not count; row 3 joins with 或
    const QList<CriteriaRow> rows = {row({}, "备注", "fmemory", "等于", "甲"),
                                     row({}, "数量", "fqty2", "大于", "0"),
                                     row("或", "数量", "fqty2", "大于", "5")};
    EXPECT_EQ(ids(run(admin, rows)), (QSet<qint64>{a, b}));
    // an empty number compares with 0; 为空 ignores the value
    EXPECT_EQ(run(admin, {row({}, "数量", "fqty2", "大于", "")}).billCount, 3);
    EXPECT_EQ(run(admin, {row({}, "备注", "fmemory", "为空", "anything")}).billCount, 0);
    // The three bills carry the date 2026-01-05, so "on or after" that day finds all of them and
    // "after" it none.
    EXPECT_EQ(run(admin, {row({}, "日期", "fdate", "大于等于", "2026-01-05")}).billCount, 3);
    EXPECT_EQ(run(admin, {row({}, "日期", "fdate", "大于", "2026-01-05")}).billCount, 0);
}

// A criterion is compared, never stored: a figure past the 9 whole digits the embedded engine stores
// runs on either engine.
TEST_F(BillQueryTest, ACriterionPastWhatTheEngineStoresRuns) {
    receipt(2, {"1"});
    receipt(2, {"123456789.5"});
    const Viewer admin{1, true, 1};
    // The limit has ten whole digits, one more than the embedded engine stores, while the larger
    // bill has nine and can be stored on both engines.
    EXPECT_EQ(run(admin, {row({}, "数量", "fqty2", "小于", "1000000000")}).billCount, 2);
    EXPECT_EQ(run(admin, {row({}, "数量", "fqty2", "大于", "-1000000000")}).billCount, 2);
    EXPECT_EQ(run(admin, {row({}, "数量", "fqty2", "大于等于", "1000000000")}).billCount, 0);
    // Twelve whole digits and six decimals: the largest figure that NUMERIC(18,6) can hold.
    EXPECT_EQ(run(admin, {row({}, "数量", "fqty2", "小于", "999999999999.999999")}).billCount, 2);
}

// With cap 5 the fifth line would be the first of bill 3, so that bill is dropped: 4 lines, 2
// bills, total 2 x (1 + 2) = 6. Cap 8 fits all 8 lines exactly and does not count as truncated.
// With cap 1 not even the first bill fits, and its first line is listed alone.
TEST_F(BillQueryTest, LineCapCutsAtABillBoundaryAndSaysSo) {
    for (int i = 0; i < 4; ++i) receipt(2, {"1", "2"});  // 4 bills of 2 lines
    struct Case {
        int cap;
        int bills;
        int lines;
        bool truncated;
        int qty;  // the total of the lines listed
    } cases[] = {
        {4, 2, 4, true, 6}, {5, 2, 4, true, 6}, {7, 3, 6, true, 9}, {8, 4, 8, false, 12}, {1, 0, 1, true, 1}};
    for (const Case& c : cases) {
        const bills::QueryResult r = run({1, true, 1}, {}, c.cap);
        EXPECT_EQ(r.lineCount, c.lines) << "cap " << c.cap;
        // Totals are found by position, so the test stops here if the column order differs; the
        // figure compared next would belong to another column.
        ASSERT_EQ(r.columns[2].fieldName, QStringLiteral("fqty2"));
        EXPECT_EQ(r.totals[2], kv::Decimal(c.qty)) << "cap " << c.cap;
        EXPECT_EQ(r.truncated, c.truncated) << "cap " << c.cap;
        // At cap 1 the only bill is itself cut, so the checks on whole bills do not apply.
        if (c.cap > 1) {
            EXPECT_EQ(r.billCount, c.bills) << "cap " << c.cap;
            EXPECT_EQ(r.lines.size(), 2 * r.billIds.size());  // no bill is cut
        }
        EXPECT_EQ(r.countText().contains(QStringLiteral("请缩小查询范围")), c.truncated);
    }
}

// A cut list holds the first lines in the list's order, its bills whole: bills of another kind between
// them, a later bill dated earlier, lines whose order is not their numbers', and lines the criteria
// leave out change nothing of that.
TEST_F(BillQueryTest, ACutListHoldsTheFirstLinesInTheListsOrder) {
    const qint64 a = receipt(1, {"1", "2", "3"});
    const qint64 other = ++lastId;  // a bill of another kind in the same tables
    db.exec(
        "INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fdate, fyear, fperiod, ftrantype, frob, "
        "fstatus, fcancellation, fOperator) VALUES (?, 'QT1', '1', ?, 2026, 1, 10, 0, 0, 0, 1)",
        {qlonglong(other), QDate(2026, 1, 5)});
    db.exec(
        "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty2, famount) VALUES (?, 1, "
        "1, "
        "?, 7, 7), (?, 2, 2, ?, 7, 7)",
        {qlonglong(other), kItem, qlonglong(other), kItem});
    const qint64 b = receipt(1, {"5"}, {}, QDate(2025, 12, 1));
    const qint64 c = receipt(1, {"0.5", "4", "6"});
    // Entry 1 gets order 9, entry 2 gets 8 and entry 3 gets 7, so this bill is listed from its
    // last entry to its first.
    db.exec("UPDATE icstockbillentry SET forderid = 10 - fentryid WHERE finterid = ?", {qlonglong(c)});
    receipt(1, {"0.5"});
    receipt(1, {"2", "3"});
    (void)a;
    (void)b;

    for (const bool someLines : {false, true}) {
        SCOPED_TRACE(someLines ? "lines of more than 1" : "every line");
        const QList<CriteriaRow> rows =
            someLines ? QList<CriteriaRow>{row({}, "数量", "fqty2", "大于", "1")} : QList<CriteriaRow>{};
        // the list's order, by hand
        QList<QPair<qint64, qint64>> all;
        // The expected order is read from the view with a plain statement, so it does not lean on
        // the query being tested.
        kv::Rows q = db.exec(QStringLiteral("SELECT finterid, fentryid FROM vQueryTest WHERE %1 ORDER BY "
                                            "finterid, forderid, fentryid")
                                 .arg(someLines ? QStringLiteral("fqty2 > 1") : QStringLiteral("1=1")));
        while (q.next()) all << qMakePair(q.value(0).toLongLong(), q.value(1).toLongLong());
        // The receipts have 3 + 1 + 3 + 1 + 2 = 10 lines; those above 1 are 2 + 1 + 2 + 0 + 2 = 7.
        // The two lines of the other kind must not be among them.
        ASSERT_EQ(all.size(), someLines ? 7 : 10);
        for (const int cap : {1, 2, 3, 4, 5, 7, 9, 100}) {
            SCOPED_TRACE(cap);
            // as many lines as the cap takes without splitting a bill; the first bill's first lines when
            // it alone is over the cap
            qsizetype whole = std::min<qsizetype>(cap, all.size());
            if (whole < all.size())
                while (whole > 0 && all[whole - 1].first == all[whole].first) --whole;
            if (whole == 0) whole = cap;
            const bills::QueryResult r = run({1, true, 1}, rows, cap);
            QList<QPair<qint64, qint64>> listed;
            for (const bills::ResultLine& l : r.lines) listed << qMakePair(l.billId, l.entryId);
            EXPECT_EQ(listed, all.mid(0, whole));
            // A list exactly as long as the cap is complete: 7 lines under cap 7 are not
            // truncated.
            EXPECT_EQ(r.truncated, all.size() > cap);
        }
    }
}

// A figure of eighteen digits, as NUMERIC(18,6) holds it, is listed and summed as stored, not as the
// nearest double.
TEST_F(BillQueryTest, FiguresOfEighteenDigitsAreListedAndSummedExactly) {
    if (db.engine() != kv::Engine::PostgreSQL) GTEST_SKIP() << "SQLite stores such a figure as a double";
    db.exec("UPDATE tblFindInfoEntry SET fDataFormat = '' WHERE ftypeid = 2 AND fFieldName = 'fqty2'");
    receipt(2, {"123456789012.345678", "0.000001"});
    const bills::QueryResult r = run({1, true, 1});
    ASSERT_EQ(r.lines.size(), 2);
    const int qty = 2;  // fbillno, fdate, fqty2
    ASSERT_EQ(r.columns[qty].fieldName, QStringLiteral("fqty2"));
    EXPECT_EQ(bills::BillResultModel::formatValue(r.lines[0].values[qty], QString()),
              QStringLiteral("123456789012.345678"));
    ASSERT_TRUE(r.totals[qty].has_value());
    // The last of the eighteen digits goes from 8 to 9. A double keeps about sixteen, so a sum
    // made in doubles would lose the 0.000001.
    EXPECT_EQ(r.totals[qty]->toString(), QStringLiteral("123456789012.345679"));
}

TEST_F(BillQueryTest, MergedColumnsOnFirstLineTotalsExactAndHiddenColumns) {
    // Added as doubles, 0.1 + 0.2 + 0.3 gives slightly more than 0.6, so the total checked below
    // shows that decimals are summed.
    const qint64 a = receipt(2, {"0.1", "0.2", "0.3"});
    db.exec("UPDATE icstockbill SET fstatus = 1 WHERE finterid = ?", {qlonglong(a)});
    // A row in this table hides the field from that one user for that kind of bill.
    db.exec(
        "INSERT INTO tblEntryVisible (fUserId, fTypeId, fBillTypeId, fFieldName) VALUES (2, 2, 2, "
        "'famount')");
    const bills::QueryResult r = run({2, false, 1});
    ASSERT_EQ(r.lines.size(), 3);
    EXPECT_EQ(r.billIds, QList<qint64>{a});
    EXPECT_EQ(r.lines[0].values[0].toString(), QStringLiteral("CG%1").arg(a));
    EXPECT_FALSE(r.lines[1].values[0].isValid());  // bill number on the first line only
    EXPECT_FALSE(r.lines[2].values[1].isValid());
    for (const bills::ResultLine& l : r.lines) {  // but every line knows its bill's number and state
        EXPECT_EQ(l.billNo, QStringLiteral("CG%1").arg(a));
        EXPECT_EQ(l.status, 1);
    }
    EXPECT_EQ(*r.totals[2], kv::Decimal::parse("0.6"));
    // The hidden amount is still summed: hiding marks the column and leaves its total in the
    // result.
    EXPECT_EQ(*r.totals[3], kv::Decimal::parse("0.06"));
    // A column that is not summed has no total at all, which differs from a total of zero.
    EXPECT_FALSE(r.totals[4].has_value());
    EXPECT_TRUE(r.columns[3].hidden);
    EXPECT_FALSE(run({1, true, 1}).columns[3].hidden);  // administrators see every column
}

TEST_F(BillQueryTest, PickerFilterMustBeOneConditionAndIsApplied) {
    receipt(2, {"1"});
    const qint64 big = receipt(2, {"9"});
    // The picker's text comes with an "and" in front and blanks around it; both are accepted, and
    // only the bill with 9 passes.
    EXPECT_EQ(ids(run({1, true, 1}, {}, BillQuery::kLineCap, QStringLiteral(" and fqty2>5 "))),
              QSet<qint64>{big});
    BillQuery q(db, kind, {1, true, 1});
    // The third filter would be a plain comparison with 1 on PostgreSQL; it is refused all the
    // same.
    for (const char* filter : {" and 1=1; DELETE FROM icstockbill", " and pg_sleep(5) is null",
                               " and fqty2 > $$1$$", " and set_config('a.b', 'c', false) = 'c'"}) {
        q.setPickerFilter(QString::fromUtf8(filter));
        // Both conditions are empty here, so the filter is the only user-given text that can cause
        // the refusal.
        EXPECT_THROW(q.run({}, {}), kv::DbError) << filter;
    }
    EXPECT_EQ(count("SELECT count(*) FROM icstockbill"), 2);
}

TEST_F(BillQueryTest, StateAndPeriodChoices) {
    const qint64 a = receipt(2, {"1"}, {}, QDate(2026, 1, 5));
    const qint64 b = receipt(2, {"1"}, {}, QDate(2026, 1, 6));
    db.exec("UPDATE icstockbill SET fstatus = 1 WHERE finterid = ?", {qlonglong(a)});
    // The day is passed in instead of read from the clock, so the results do not depend on when
    // the test runs.
    auto query = [&](bills::StateChoices c, const QDate& today) {
        const bills::ConditionSql main = bills::buildMainCondition(db, c, today);
        EXPECT_TRUE(main.ok);
        return ids(BillQuery(db, kind, {1, true, 1}).run({}, main));
    };
    bills::StateChoices c;
    c.period = bills::PeriodChoice::Today;
    EXPECT_EQ(query(c, QDate(2026, 1, 6)), QSet<qint64>{b});
    c.period = bills::PeriodChoice::Month;
    EXPECT_EQ(query(c, QDate(2026, 1, 31)), (QSet<qint64>{a, b}));
    EXPECT_TRUE(query(c, QDate(2026, 2, 1)).isEmpty());
    c.period = bills::PeriodChoice::CurrentPeriod;
    // The day given lies in 2030 and both January 2026 bills are still found: the current period
    // comes from the account's own records, not from the calendar.
    EXPECT_EQ(query(c, QDate(2030, 1, 1)), (QSet<qint64>{a, b}));
    // The choice adds to the current period set above, since c is carried from step to step. Value
    // 1 keeps the audited bill, value 2 the one not audited.
    c.audit = 1;
    EXPECT_EQ(query(c, QDate(2030, 1, 1)), QSet<qint64>{a});
    c.audit = 2;
    EXPECT_EQ(query(c, QDate(2030, 1, 1)), QSet<qint64>{b});

    // Without any period the current one cannot be told, and building the condition reports it.
    // The helper above is not used because it expects success.
    db.exec("DELETE FROM tblPeriod");
    const bills::ConditionSql none = bills::buildMainCondition(db, c, QDate(2026, 1, 1));
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.error, bills::noCurrentPeriodText());
}

TEST_F(BillQueryTest, SchemesRoundTripPerKind) {
    bills::SchemeStore store(db, 2);
    // The first listing of a kind without schemes creates its default one, which has no criteria
    // rows. Listing again must find that one and not add another.
    const QList<bills::Scheme> first = store.list();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].name, QStringLiteral("默认方案"));
    EXPECT_TRUE(first[0].isDefault);
    EXPECT_EQ(store.list().size(), 1);  // created once
    EXPECT_TRUE(store.load(first[0].id).isEmpty());

    CriteriaRow r1 = row({}, "单据编号", "fbillno", "包含", "A,B");
    r1.at(4) = "2";
    r1.at(9) = "1";  // not kept
    CriteriaRow r3 = row("或", "数量", "fqty2", "大于", "5");
    // The blank row between two filled ones is kept, so the later row stays in its place; the
    // blank one at the end is dropped. Four rows go in and three are stored.
    const qint64 id = store.save(QStringLiteral("我的方案"), {r1, CriteriaRow{}, r3, CriteriaRow{}});
    EXPECT_EQ(count("SELECT count(*) FROM tblprojectEntry WHERE finterid = ?", {qlonglong(id)}), 3);
    const QList<CriteriaRow> back = store.load(id);
    ASSERT_EQ(back.size(), 3);
    // Cells 1 to 8 come back as they were, including cell 4, which row() leaves blank; cell 9 does
    // not.
    for (int c = 1; c <= 8; ++c) EXPECT_EQ(back[0].at(c), r1.at(c));
    EXPECT_TRUE(back[0].at(9).isEmpty());
    EXPECT_TRUE(back[1].isEmpty(10));
    EXPECT_EQ(back[2].at(7), QStringLiteral("5"));

    EXPECT_TRUE(bills::SchemeStore(db, 3).load(id).isEmpty());  // another kind's window
    EXPECT_EQ(bills::SchemeStore(db, 3).list().size(), 1);      // its own default only
    EXPECT_NE(bills::SchemeStore(db, 3).list()[0].id, id);

    // A default scheme is refused and stays. Removing the user's own also deletes its criteria
    // rows, so none are left under an identifier without a scheme.
    EXPECT_EQ(store.remove(first[0].id), bills::SchemeRemoval::Default);
    EXPECT_EQ(store.remove(id), bills::SchemeRemoval::Removed);
    EXPECT_EQ(count("SELECT count(*) FROM tblprojectEntry WHERE finterid = ?", {qlonglong(id)}), 0);
    EXPECT_EQ(store.list().size(), 1);
}

// The report windows keep a user's last criteria under user id + 5000 with the list as type: a scheme
// id drawn there would share their rows, so that a window closing overwrote the scheme.
TEST_F(BillQueryTest, SchemeIdsSkipTheUsersLastCriteria) {
    bills::SchemeStore store(db, 2);
    // Lets the default scheme take its identifier before the counter is moved, so that the next
    // one drawn belongs to the save below.
    store.list();
    db.exec("INSERT INTO tblprojectEntry (finterid, ftype, fline, f1col) VALUES (5001, '2', '1', '上次')");
    // With the counter at 5000 the next number would be 5001, just where the row above stands. The
    // save must go past the whole reserved range, to its first free number.
    db.exec("UPDATE tblMaxNum SET fmaxnum = 5000 WHERE lower(ftablename) = 'tblproject'");
    const qint64 id = store.save(QStringLiteral("方案"), {row({}, "数量", "fqty2", "大于", "5")});
    EXPECT_EQ(id, bills::SchemeStore::kLastCriteriaBase + bills::SchemeStore::kLastCriteriaUsers + 1);
    EXPECT_EQ(store.remove(id), bills::SchemeRemoval::Removed);
    EXPECT_EQ(count("SELECT count(*) FROM tblprojectEntry WHERE finterid = 5001"), 1);
    // The jump also moved the counter, so the following scheme simply gets the next number.
    EXPECT_EQ(store.save(QStringLiteral("下一个"), {}), id + 1);
}

// Deleting says what happened: a scheme another window deleted is missing, a default one (created
// or saved under its name) stays; identifiers past 16 bits keep their rows.
TEST_F(BillQueryTest, SchemeRemovalSaysWhatHappened) {
    using bills::SchemeRemoval;
    bills::SchemeStore store(db, 2);
    const qint64 created = store.list()[0].id;
    // Saving under the default name makes a second scheme that counts as default, which is why two
    // remain at the end.
    const qint64 named = store.save(bills::SchemeStore::defaultName(), {});
    // The next identifier, 40001, is above 32767, the largest signed 16-bit number. Its rows must
    // still be found on loading and deleted with it.
    db.exec("UPDATE tblMaxNum SET fmaxnum = 40000 WHERE lower(ftablename) = 'tblproject'");
    const qint64 mine = store.save(QStringLiteral("我的方案"), {row({}, "数量", "fqty2", "大于", "5")});
    EXPECT_EQ(mine, 40001);
    EXPECT_EQ(store.load(mine).value(0).at(7), QStringLiteral("5"));

    // A second connection stands for the other window, so the first store learns of the deletion
    // only from the tables.
    kv::Database other = set->open();
    EXPECT_EQ(bills::SchemeStore(other, 2).remove(mine), SchemeRemoval::Removed);
    EXPECT_EQ(store.remove(mine), SchemeRemoval::Missing);
    EXPECT_EQ(store.remove(created), SchemeRemoval::Default);
    EXPECT_EQ(store.remove(named), SchemeRemoval::Default);
    EXPECT_EQ(count("SELECT count(*) FROM tblproject WHERE ftype = '2'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM tblprojectEntry WHERE finterid = ?", {qlonglong(mine)}), 0);
}

// A window listing a kind without schemes while another is creating its default scheme waits for
// it and finds it: one default scheme between them.
TEST_F(BillQueryTest, TwoFirstListingsMakeOneDefaultScheme) {
    QList<bills::Scheme> seen;
    std::atomic<bool> connected{false};
    {
        // The default scheme is inserted but not committed, so the second listing can neither see
        // it nor go ahead to create its own.
        kv::Transaction tx(db);
        const qint64 id = kv::nextId(db, QStringLiteral("tblproject"));
        db.exec(
            "INSERT INTO tblproject (finterid, fname, ftype, fitemclassid, fisDefault) VALUES (?, ?, '7', 1, "
            "1)",
            {qlonglong(id), bills::SchemeStore::defaultName()});
        std::thread second([&] {
            kv::Database own = set->open();
            connected = true;
            seen = bills::SchemeStore(own, 7).list();
        });
        while (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // the second listing waits for the first's scheme (SQLite: for the file's lock, seen nowhere else)
        if (kvtest::onPostgres()) {
            // A connection of its own, because db is in the middle of the open transaction.
            kv::Database watch = set->open();
            EXPECT_TRUE(kvtest::seenWaiting(watch));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        // The commit has to come before the join: the thread waits for this transaction, and
        // joining first would leave each waiting for the other.
        tx.commit();
        second.join();
    }
    // seen is filled by the other thread and read only after the join, so it needs no lock.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].name, bills::SchemeStore::defaultName());
    EXPECT_EQ(count("SELECT count(*) FROM tblproject WHERE ftype = '7'"), 1);
}

TEST_F(BillQueryTest, KeptCriteriaTextRoundTrip) {
    CriteriaRow r1 = row({}, "单据编号", "fbillno", "等于", "CG'1");
    CriteriaRow r3 = row("与", "日期", "fdate", "大于", "2026-01-01");
    const QString text = bills::criteriaToText({r1, CriteriaRow{}, r3, CriteriaRow{}});
    // Cells are divided by ",G,". The text opens with one because cell 0 is empty, cell 1 is the
    // blank join word, and cell 4 leaves the gap between field and comparison word.
    EXPECT_TRUE(text.startsWith(QStringLiteral(",G,,G,单据编号,G,fbillno,G,,G,等于")));
    // Two dividers stand between three rows: as with schemes, the blank row in the middle is kept
    // and the last one dropped.
    EXPECT_EQ(text.count(QStringLiteral(",A,U,")), 2);
    const QList<CriteriaRow> back = bills::criteriaFromText(text);
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[0].at(7), QStringLiteral("CG'1"));
    EXPECT_TRUE(back[1].isEmpty());
    EXPECT_EQ(back[2].at(3), QStringLiteral("fdate"));
}
