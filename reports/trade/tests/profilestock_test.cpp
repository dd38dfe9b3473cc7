/*
 * Checks the three current-stock reports (profiles, raw profiles, billets) against the stock that
 * the fixture's bills leave behind. The row tests run a report definition directly and compare its
 * cells by position, so moving a column means changing the indexes here. The window tests build
 * the criteria window, run its query and work on the result window that it hands out. Lines pushed
 * down land in tbltimedown under the user's id, which the tests read back with SQL. Window tests
 * end by unloading or closing the window and flushing pending deletions, so that nothing stays
 * open for the next one.
 */
#include "reports/trade/profilestock.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>

#include "bills/framework/window/criteriagrid.h"
#include "bills/framework/window/schemepanel.h"
#include "common/accesscodes.h"
#include "common/msgbox.h"
#include "common/rowreader.h"
#include "reports/frame/resultwindow.h"
#include "reports/testsupport/reportrows.h"
#include "reports/testsupport/reportwindowtest.h"
#include "reports/trade/tests/profilefixture.h"
#include "reports/trade/tradeentry.h"

using namespace tradereport;
using reportframe::Criteria;
using reportframe::ReportRow;
using reportframe::RowKind;
using reporttest::criteriaRow;

// Adds two helpers to the profile account set: one runs a report without a window, the other
// condenses a profile row into one comparable string. SetUp runs before each test, so a test may
// drop views or indexes without affecting the others.
class ProfileStockTest : public reporttest::ProfileFixture {
protected:
    // Runs the report to its end and returns its rows, data and totals alike. The query fields are
    // loaded for the same report id as the definition, since criteria rows name their fields by
    // them. `tip`, when given, receives the sub-heading, where skipped fields are reported.
    QList<ReportRow> rows(ProfileStock k, QList<bills::CriteriaRow> criteria = {}, QString* tip = nullptr) {
        Criteria c;
        c.rows = std::move(criteria);
        c.queryFields = bills::loadQueryFields(db, profileReportId(k));
        const reportframe::ReportDef def = profileStockReport(db, k, 2);
        const reportframe::ReportResult r = reporttest::finishedRun(db, def, c);
        if (tip) *tip = r.subHeading;
        return r.rows;
    }
    // code name warehouse | pieces/weight/amount | price, from a profile row
    static QString profile(const ReportRow& r) {
        // Price stands in cell 9, before pieces, weight and amount in 10 to 12, but is put last
        // here: the first stock line reads "P1 型材甲 W1 | 50/125/2500 | 20", where 2500 / 125 = 20
        // is a price by weight.
        return QStringList{r.cells[1], r.cells[2], r.cells[5]}.join(u' ') + QStringLiteral(" | ") +
               QStringList{r.cells[10], r.cells[11], r.cells[12]}.join(u'/') + QStringLiteral(" | ") +
               r.cells[9];
    }
};

// Stock lines carry no customer: the lines are followed by the total alone, with no nameless
// "(小计)" before it.
TEST_F(ProfileStockTest, ProfilesPerStockLineThenTheTotalWithoutANamelessSubtotal) {
    // P1 in W1 is 100 received, less 30 sold and 20 transferred, which leaves 50; W2 got those 20
    // and sold 10.
    const QList<ReportRow> r = rows(ProfileStock::Profile);
    // Three stock lines and the total. This has to be an ASSERT, because the checks below index up
    // to r[3].
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(profile(r[0]), QStringLiteral("P1 型材甲 W1 | 50/125/2500 | 20"));
    EXPECT_EQ(profile(r[1]), QStringLiteral("P1 型材甲 W2 | 10/25/500 | 20"));
    // P2 comes to 40 only if the unaudited issue X3 counts and the void O1 does not: 20 + 40 - 5 -
    // 15 = 40 pieces, and by weight 60 + 120 - 15 - 45 = 120.
    EXPECT_EQ(profile(r[2]), QStringLiteral("P2 型材乙 W1 | 40/120/2400 | 20"));
    // 型号, 壁厚, colour and no customer
    EXPECT_EQ(QStringList({r[2].cells[3], r[2].cells[4], r[2].cells[6], r[2].cells[8]}),
              (QStringList{"XC-02", "1.4", "银白", ""}));
    EXPECT_EQ(r[3].kind, RowKind::Total);
    EXPECT_EQ(r[3].cells[1], QStringLiteral("合计"));
    // 50 + 10 + 40 pieces, 125 + 25 + 120 in weight, 2500 + 500 + 2400 in amount.
    EXPECT_EQ(QStringList({r[3].cells[10], r[3].cells[11], r[3].cells[12]}),
              (QStringList{"100", "270", "5400"}));
    for (const ReportRow& row : r) EXPECT_FALSE(row.cells.join(QString()).contains(QStringLiteral("小计")));
    // the hidden line cells the push-down reads: colour, moisture, grade, batch, price
    EXPECT_EQ(r[0].cells.mid(13), (QStringList{QString::number(k1), "0", "0", "", "20"}));
}

// Each case gives criteria rows and the stock lines that must survive them, in report order. The
// sums are checked afterwards, to show that the total follows the criteria too.
TEST_F(ProfileStockTest, CriteriaRowsSelectTheStockLines) {
    struct Case {
        const char* name;
        QList<bills::CriteriaRow> rows;
        QStringList expected;  // item and warehouse of the data rows
    };
    // The arguments of criteriaRow are the link to the row before, the field, the comparison and
    // the value. 或 widens the choice (warehouse 02, or item P2 anywhere) and 与 narrows it. The
    // value with quotes is compared as plain text, so it matches no item name and yields no lines.
    const QList<Case> cases{
        {"等于", {criteriaRow("", "fItemIdNumber", "等于", "P1")}, {"P1 W1", "P1 W2"}},
        {"或 in one bracket",
         {criteriaRow("", "fStockIdNumber", "等于", "02"), criteriaRow("或", "fItemIdNumber", "等于", "P2")},
         {"P1 W2", "P2 W1"}},
        {"与",
         {criteriaRow("", "fStockIdNumber", "等于", "01"), criteriaRow("与", "fItemIdNumber", "等于", "P1")},
         {"P1 W1"}},
        {"为空", {criteriaRow("", "fsbname", "为空", "")}, {}},
        {"不为空", {criteriaRow("", "fsbname", "不为空", "")}, {"P1 W1", "P1 W2", "P2 W1"}},
        {"a quote", {criteriaRow("", "fItemIdName", "等于", "型材甲' OR '1'='1")}, {}},
    };
    for (const Case& k : cases) {
        QStringList got;
        // Totals and subtotals are left out, so an empty expectation means no data rows, whatever
        // else the report returns.
        for (const ReportRow& r : rows(ProfileStock::Profile, k.rows))
            if (r.kind == RowKind::Data) got << r.cells[1] + u' ' + r.cells[5];
        EXPECT_EQ(got, k.expected) << k.name;
    }
    const QList<ReportRow> p1 = rows(ProfileStock::Profile, {criteriaRow("", "fItemIdNumber", "等于", "P1")});
    // Both P1 lines: 50 + 10 pieces and 125 + 25 in weight.
    EXPECT_EQ(p1.last().cells[10] + u'/' + p1.last().cells[11], QStringLiteral("60/150"));
    const QList<ReportRow> either = rows(
        ProfileStock::Profile,
        {criteriaRow("", "fStockIdNumber", "等于", "02"), criteriaRow("或", "fItemIdNumber", "等于", "P2")});
    // P1 in W2 with P2 in W1: 10 + 40 pieces and 25 + 120 in weight.
    EXPECT_EQ(either.last().cells[10] + u'/' + either.last().cells[11], QStringLiteral("50/145"));
    // A field the query does not know raises an error. Dropping the row silently would show more
    // stock than was asked for.
    EXPECT_THROW(rows(ProfileStock::Profile, {criteriaRow("", "fnothing", "等于", "1")}), kv::DbError);
}

// Code and name are blanked when they repeat those of the row above, while model, wall, warehouse
// and colour are printed on every line. The second P1 line therefore starts with two empty cells.
TEST_F(ProfileStockTest, RawProfilesLeaveTheRepeatedItemBlankWithoutSubtotals) {
    const QList<ReportRow> r = rows(ProfileStock::RawProfile);
    ASSERT_EQ(r.size(), 4);
    // Cells 1 to 9 in this report's own layout, which differs from the profile report: pieces are
    // in cell 8, weight in 9 and amount in 10.
    auto shown = [](const ReportRow& x) { return x.cells.mid(1, 9).join(u'|'); };
    EXPECT_EQ(shown(r[0]), QStringLiteral("P1|型材甲|XC-01|1.2|W1|银白||50|125"));
    EXPECT_EQ(shown(r[1]), QStringLiteral("||XC-01|1.2|W2|银白||10|25"));
    EXPECT_EQ(shown(r[2]), QStringLiteral("P2|型材乙|XC-02|1.4|W1|银白||40|120"));
    EXPECT_EQ(r[3].kind, RowKind::Total);
    EXPECT_EQ(r[3].cells.mid(8, 3), (QStringList{"100", "270", "5400"}));
}

TEST_F(ProfileStockTest, BilletsInTheirUnitWithThePrice) {
    // One line is left of all the billet bills: 1000 - 400 - 200 + 500 = 900 千克 and 18000 - 7200 -
    // 3600 + 9000 = 16200, so the price is 16200 / 900 = 18.
    const QList<ReportRow> r = rows(ProfileStock::Billet);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].cells.mid(1, 8).join(u'|'), QStringLiteral("B1|铝棒|φ178|W1||900|18|16200"));
    EXPECT_EQ(r[1].kind, RowKind::Total);
    EXPECT_EQ(r[1].cells[1], QStringLiteral("合计"));
    // Quantity and amount are summed. The price in cell 7 is left out of this check.
    EXPECT_EQ(QStringList({r[1].cells[6], r[1].cells[8]}), (QStringList{"900", "16200"}));
}

TEST_F(ProfileStockTest, AConfiguredFieldTheViewLacksIsSkippedAndNamed) {
    // Adds a column to the billet report's configuration that its view does not have.
    db.exec(
        "INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, fDataFormat, "
        "fIsMerge, fIsSum) VALUES (602, 9, 'flength', '长度', '7', '', 0, 0)");
    QString tip;
    const QList<ReportRow> r = rows(ProfileStock::Billet, {}, &tip);
    EXPECT_EQ(tip, QStringLiteral("以下字段不在查询结果中，未显示：flength"));
    // The row reads as it does without the extra field, so skipping it shifts no other cell.
    EXPECT_EQ(r[0].cells.mid(1, 8).join(u'|'), QStringLiteral("B1|铝棒|φ178|W1||900|18|16200"));
}

TEST_F(ProfileStockTest, PushDownReplacesThisUsersLinesInOneGo) {
    // One old line for user 1, which has to go, and one for user 7, which has to stay.
    db.exec(
        "INSERT INTO tbltimedown (fuserid, fitemid, fsb, fbz, fgy, flength, fbatchno, fprice) VALUES "
        "(1, 99, 0, 0, 0, 0, 'old', 1), (7, 98, 0, 0, 0, 0, 'other', 2)");
    // The batch number with a comma and an apostrophe must come back from the table unchanged.
    pushDownStockLines(db, 1,
                       {{p1, k1, 0, 0, QString(), kv::Decimal(20)},
                        {p2, k1, 0, 0, QStringLiteral("A,1'"), kv::Decimal(20)}});
    QStringList got;
    kv::RowReader q(db,
                    "SELECT fuserid, fitemid, fsb, fbz, fgy, flength, fbatchno, fprice FROM tbltimedown "
                    "ORDER BY fuserid, fitemid");
    while (q.next())
        got << QStringList{q.text(0), q.text(1),   q.text(2), q.text(3),
                           q.text(4), q.number(5), q.text(6), q.number(7)}
                   .join(u'|');
    // Item 99 is gone and user 7's line is untouched. A pushed line carries no length, and flength
    // reads 0 for it.
    EXPECT_EQ(got,
              (QStringList{QStringLiteral("1|%1|%2|0|0|0||20").arg(p1).arg(k1),
                           QStringLiteral("1|%1|%2|0|0|0|A,1'|20").arg(p2).arg(k1), "7|98|0|0|0|0|other|2"}));

    // a failed write leaves the earlier lines
    db.exec("DROP INDEX ix_tbltimedown_user");
    // With item unique per user, the second of two P1 lines is refused after the first was
    // accepted, so the push fails halfway through.
    db.exec("CREATE UNIQUE INDEX ux_test_timedown ON tbltimedown (fuserid, fitemid)");
    EXPECT_THROW(pushDownStockLines(db, 1, {{p1, 0, 0, 0, {}, {}}, {p1, 0, 0, 0, {}, {}}}), kv::DbError);
    // The two lines of the earlier push are still there, so removing the old lines and writing the
    // new ones succeed or fail together.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbltimedown WHERE fuserid = 1").toInt(), 2);
}

// The picking mode: 下推 with nothing chosen says so and keeps the lines pushed earlier; the chosen
// stock lines replace them and the window closes. The plain mode has no 下推.
TEST_F(ProfileStockTest, PushDownFromTheWindow) {
    // Collects the message boxes and supplies their answers, so that no dialog waits for a user.
    // It is created before the windows that may raise one.
    kv::MsgBoxScript box;
    const reportframe::ReportEnv env = reportEnv();
    db.exec(
        "INSERT INTO tbltimedown (fuserid, fitemid, fsb, fbz, fgy, flength, fbatchno, fprice) VALUES "
        "(1, 99, 0, 0, 0, 0, 'old', 1)");
    // The last argument opens the window for picking. The result window is switched to pick mode
    // separately, below.
    reportframe::ReportFindWindow* f = makeProfileStockWindow(env, ProfileStock::Profile, nullptr, true);
    // A criteria window opens with its last criteria or a default scheme, so the rows are cleared
    // to get the whole stock.
    f->panel()->clearCriteria();
    ASSERT_TRUE(reporttest::showRun(f));
    reportframe::ReportResultWindow* w = f->resultWindow();
    w->setPickMode(true);
    ASSERT_NE(w->action(QStringLiteral("MenuEditDown")), nullptr);
    EXPECT_FALSE(w->pushDown());
    EXPECT_EQ(box.last(), QStringLiteral("请选择要下推的行"));
    // A refused push must not have emptied the table first.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbltimedown WHERE fuserid = 1 AND fitemid = 99").toInt(), 1);
    w->close();
    reporttest::flushDeletes();

    f = makeProfileStockWindow(env, ProfileStock::Profile, nullptr, true);
    f->panel()->clearCriteria();
    ASSERT_TRUE(f->runQuery());
    w = f->resultWindow();
    w->show();
    w->setPickMode(true);
    // Rows 0 and 2 are P1 and P2 in W1, row 3 is the total. The Rows flag widens each single index
    // to its whole row.
    for (int r : {0, 2, 3})  // the total row is never handed over
        w->grid()->selectionModel()->select(w->model()->index(r, 1),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(w->pushDown());
    // The closed window can still be asked here, because pending deletions are only carried out by
    // flushDeletes further down.
    EXPECT_FALSE(w->isVisible());
    QStringList got;
    kv::RowReader q(db,
                    "SELECT fitemid, fsb, fbz, fgy, flength, fbatchno, fprice FROM tbltimedown "
                    "WHERE fuserid = 1 ORDER BY fitemid");
    while (q.next())
        got << QStringList{q.text(0), q.text(1), q.text(2), q.text(3), q.number(4), q.text(5), q.number(6)}
                   .join(u'|');
    // Two lines from three selected rows, and the old item 99 is replaced.
    EXPECT_EQ(got, (QStringList{QStringLiteral("%1|%2|0|0|0||20").arg(p1).arg(k1),
                                QStringLiteral("%1|%2|0|0|0||20").arg(p2).arg(k1)}));
    reporttest::flushDeletes();

    f = makeProfileStockWindow(env, ProfileStock::Profile, nullptr, false);
    f->panel()->clearCriteria();
    ASSERT_TRUE(f->runQuery());
    // The action does not exist at all outside the picking mode; it is not merely hidden or
    // disabled.
    EXPECT_EQ(f->resultWindow()->action(QStringLiteral("MenuEditDown")), nullptr);
    f->unload();
    reporttest::flushDeletes();
}

// 下推 by its key in the picking mode: with nothing chosen, and when the write fails, the window
// says so and stays open with its rows, its choice and the lines pushed earlier; the lines chosen
// by Shift+Down then replace those and the window closes.
TEST_F(ProfileStockTest, PushDownByKeysKeepsTheWindowUntilLinesGo) {
    kv::MsgBoxScript box;
    db.exec(
        "INSERT INTO tbltimedown (fuserid, fitemid, fsb, fbz, fgy, flength, fbatchno, fprice) VALUES "
        "(1, 99, 0, 0, 0, 0, 'old', 1)");
    // Item and batch of user 1's lines, enough to tell the old line "99|old" from pushed ones,
    // whose batch is empty.
    auto pushed = [this] {
        QStringList got;
        kv::RowReader q(db, "SELECT fitemid, fbatchno FROM tbltimedown WHERE fuserid = 1 ORDER BY fitemid");
        while (q.next()) got << q.text(0) + u'|' + q.text(1);
        return got;
    };
    reportframe::ReportFindWindow* f =
        makeProfileStockWindow(reportEnv(), ProfileStock::Profile, nullptr, true);
    f->panel()->clearCriteria();
    ASSERT_TRUE(f->runQuery());
    // A QPointer turns null when the window is deleted, so the checks after a key press can tell a
    // deleted window from an open one without touching freed memory.
    QPointer<reportframe::ReportResultWindow> w = f->resultWindow();
    w->setPickMode(true);
    w->show();
    w->activateWindow();
    // Shortcuts reach only the active window, so Ctrl+D would go nowhere if the test did not wait
    // for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTableView* g = w->grid();
    g->setFocus();
    // The row count before any push, used to show that refused pushes leave the grid as it was.
    const int shown = w->model()->rowCount();

    QTest::keyClick(g, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("请选择要下推的行")});
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(w->model()->rowCount(), shown);
    EXPECT_EQ(pushed(), QStringList{QStringLiteral("99|old")});

    // the two lines of P1; a second P1 line cannot be written beside the first
    db.exec("DROP INDEX ix_tbltimedown_user");
    db.exec("CREATE UNIQUE INDEX ux_test_timedown ON tbltimedown (fuserid, fitemid)");
    // Ctrl+Home moves to the first row and Shift+Down extends the choice to the second, which
    // gives P1 in W1 and P1 in W2.
    QTest::keyClick(g, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(g, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(w->selectedDataRows(), (QList<int>{0, 1}));
    box.clear();
    QTest::keyClick(g, Qt::Key_D, Qt::ControlModifier);
    // One message is expected for the failed write. Its wording comes from the database error and
    // is not compared.
    EXPECT_EQ(box.texts().size(), 1);
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(w->model()->rowCount(), shown);
    EXPECT_EQ(w->selectedDataRows(), (QList<int>{0, 1}));
    EXPECT_EQ(pushed(), QStringList{QStringLiteral("99|old")});

    // With the unique index gone the same choice can be written. It is not made again, which
    // proves that the failed push kept it.
    db.exec("DROP INDEX ux_test_timedown");
    box.clear();
    QTest::keyClick(g, Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    // Either outcome is right: the window may be closed and waiting for deletion, or already
    // deleted.
    EXPECT_TRUE(!w || !w->isVisible());
    // Two lines of the same item, one for each warehouse chosen; the pushed line does not record
    // the warehouse.
    EXPECT_EQ(pushed(), (QStringList{QStringLiteral("%1|").arg(p1), QStringLiteral("%1|").arg(p1)}));
    reporttest::flushDeletes();
}

// The three windows' own texts: the profile windows read "即时库存", print "铝型材即时库存" and design
// their template with "打印页面设计"; 关闭 is Ctrl+X; outside the picking mode the Edit menu shows
// 恢复预设列宽 and 导出到Excel alone.
TEST_F(ProfileStockTest, WindowTexts) {
    kv::MsgBoxScript box;
    struct Case {
        ProfileStock kind;
        const char* caption;  // criteria window, result window and its title label
        const char* printed;
        const char* design;
    };
    // Only the profile report prints a heading that differs from its window caption.
    const Case cases[] = {
        {ProfileStock::Profile, "即时库存", "铝型材即时库存", "打印页面设计"},
        {ProfileStock::RawProfile, "素材即时库存", "素材即时库存", "打印模板设计"},
        {ProfileStock::Billet, "铝棒即时库存", "铝棒即时库存", "打印模板设计"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(profileReportId(k.kind));
        const QString caption = QString::fromUtf8(k.caption);
        reportframe::ReportFindWindow* f = makeProfileStockWindow(reportEnv(), k.kind, nullptr);
        EXPECT_EQ(f->windowTitle(), caption);
        f->panel()->clearCriteria();
        ASSERT_TRUE(reporttest::showRun(f));
        reportframe::ReportResultWindow* w = f->resultWindow();
        EXPECT_EQ(w->windowTitle(), caption);
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label1"))->text(), caption);
        EXPECT_EQ(w->action(QStringLiteral("MenuPrintModle"))->text(), QString::fromUtf8(k.design));
        EXPECT_EQ(w->action(QStringLiteral("MenuExit"))->shortcut().toString(), QStringLiteral("Ctrl+X"));
        QStringList edit;
        // Hidden actions and separators are passed over, so the list holds what a user sees in the
        // menu.
        for (QAction* a : w->findChild<QMenu*>(QStringLiteral("MenuEdit"))->actions())
            if (a->isVisible() && !a->isSeparator()) edit << a->text();
        EXPECT_EQ(edit, (QStringList{QStringLiteral("恢复预设列宽"), QStringLiteral("导出到Excel")}));
        const QString pdf = scratch(QStringLiteral("stock.pdf"));
        ASSERT_TRUE(w->printToPdf(pdf)) << box.last().toStdString();
        EXPECT_TRUE(pdfText(pdf).contains(QString::fromUtf8(k.printed)));
        f->unload();
        reporttest::flushDeletes();
    }
}

// Rows of several customers: each customer's rows close with its own subtotal, stock without a
// customer (0) forms a group of its own, and the total counts the data rows only.
TEST_F(ProfileStockTest, EachCustomerGetsItsSubtotal) {
    // The bills of the account set give stock without customers, so this table takes the place of
    // the stock view's source. It has to offer every column that the report reads from the view.
    db.exec(
        "CREATE TABLE tcuststock (fitemid INTEGER, fcustid INTEGER, fcustidname VARCHAR(20), fsb INTEGER, "
        "fsf INTEGER, fdj INTEGER, fBatchno VARCHAR(20), fItemIdNumber VARCHAR(20), fItemIdName VARCHAR(20), "
        "fnumber1 VARCHAR(20), fmodel VARCHAR(20), fStockIdNumber VARCHAR(20), fstockidname VARCHAR(20), "
        "fsbname VARCHAR(20), fqty NUMERIC(18,6), fweight NUMERIC(18,6), famount NUMERIC(18,6), "
        "fprice NUMERIC(18,6))");
    // The rows are inserted out of customer and item order, so the order expected below must come
    // from the report.
    const char* rowsSql[] = {
        "(1, 2, '客户乙', 0, 0, 0, '', 'P1', 'a', '', '', '01', 'W1', '', 5, 10, 100, 10)",
        "(1, 0, '', 0, 0, 0, '', 'P1', 'a', '', '', '02', 'W2', '', 1, 2, 20, 10)",
        "(2, 1, '客户甲', 0, 0, 0, '', 'P2', 'b', '', '', '01', 'W1', '', 3, 6, 60, 10)",
        "(1, 1, '客户甲', 0, 0, 0, '', 'P1', 'a', '', '', '01', 'W1', '', 2, 4, 40, 10)",
    };
    for (const char* r : rowsSql)
        db.exec(QStringLiteral("INSERT INTO tcuststock VALUES %1").arg(QString::fromUtf8(r)));
    // The old view must go before another can be created under its name. The report then reads the
    // test rows with no change to its definition.
    db.exec("DROP VIEW vXCTimeStock");
    db.exec("CREATE VIEW vXCTimeStock AS SELECT * FROM tcuststock");
    QStringList got;
    for (const ReportRow& r : rows(ProfileStock::Profile))
        got << QStringList{r.cells[1], r.cells[10], r.cells[11], r.cells[12]}.join(u'|');
    // Groups follow the customer id, 0 first, and items are in order within each: customer 1 has 2
    // + 3 = 5 pieces. The total is 1 + 5 + 5 = 11; adding the subtotals as well would give 22.
    // Subtotals leave the amount blank, the total shows it.
    EXPECT_EQ(got, (QStringList{"P1|1|2|20", "(小计)|1|2|", "P1|2|4|40", "P2|3|6|60", "客户甲(小计)|5|10|",
                                "P1|5|10|100", "客户乙(小计)|5|10|", "合计|11|22|220"}));
}

// 铝棒即时库存 prints on its template with the user in the footer, and exports.
TEST_F(ProfileStockTest, BilletStockPrintsAndExports) {
    kv::MsgBoxScript box;
    const reportframe::ReportEnv env = reportEnv();
    reportframe::ReportFindWindow* f = makeProfileStockWindow(env, ProfileStock::Billet, nullptr);
    f->panel()->clearCriteria();
    ASSERT_TRUE(reporttest::showRun(f));
    reportframe::ReportResultWindow* w = f->resultWindow();
    const QString pdf = scratch(QStringLiteral("billet.pdf"));
    ASSERT_TRUE(w->printToPdf(pdf)) << box.last().toStdString();
    const QString text = pdfText(pdf);
    // Heading, column title, data, total and footer are each looked for in the PDF text, along
    // with the user's name.
    for (const char* s : {"铝棒即时库存", "铝棒代码", "B1", "900", "16200", "合计", "制表人:", "管理员"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    EXPECT_TRUE(exportTo(w, QStringLiteral("billet.xlsx")));
    EXPECT_EQ(box.last(), QStringLiteral("导出成功!"));
    f->unload();
    reporttest::flushDeletes();
}

namespace {

const ProfileStock kStockKinds[] = {ProfileStock::Profile, ProfileStock::RawProfile, ProfileStock::Billet};

// Builds a replacement for the scheme panel's name prompt that gives the same name whatever it is
// asked. The name is captured by value, so the function can outlive the argument.
std::function<std::optional<QString>(const QString&)> answering(const QString& name) {
    return [name](const QString&) -> std::optional<QString> { return name; };
}

}  // namespace

// Each criteria window keeps named schemes of its report: a saved scheme is listed again when the
// window opens anew and loads back into the grid; the default scheme cannot be deleted; a deletion
// asks first, and a scheme another window deleted meanwhile is reported, not deleted twice.
TEST_F(ProfileStockTest, CriteriaWindowsKeepSchemes) {
    kv::MsgBoxScript box;
    const reportframe::ReportEnv env = reportEnv();
    // The blank row in the middle checks that a scheme keeps row positions and does not close the
    // gap.
    const QList<bills::CriteriaRow> criteria{criteriaRow("", "fStockIdNumber", "等于", "01"),
                                             bills::CriteriaRow{},
                                             criteriaRow("或", "fItemIdNumber", "等于", "P1")};
    for (ProfileStock k : kStockKinds) {
        const int id = profileReportId(k);
        SCOPED_TRACE(id);
        box.clear();
        reportframe::ReportFindWindow* f = makeProfileStockWindow(env, k, nullptr);
        bills::SchemePanel* s = f->panel()->schemes();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->list()->count(), 1);
        EXPECT_EQ(s->list()->item(0)->text(), QStringLiteral("默认方案"));
        f->panel()->grid()->setRows(criteria);
        s->askText = answering(QString());
        // A missing name is refused with a message and stores nothing, as the entry count below
        // confirms.
        EXPECT_FALSE(s->saveScheme());
        s->askText = answering(QStringLiteral("仓库01或P1"));
        EXPECT_TRUE(s->saveScheme());
        EXPECT_EQ(box.texts(),
                  (QStringList{QStringLiteral("请输入方案名称!"), QStringLiteral("方案保存成功!")}));
        // Three entries for three rows, so the blank one is stored too. The count covers all
        // schemes of this report, so the default scheme has no entries here.
        EXPECT_EQ(
            db.scalar("SELECT count(*) FROM tblprojectEntry WHERE ftype = ?", {QString::number(id)}).toInt(),
            3);
        f->unload();
        reporttest::flushDeletes();

        f = makeProfileStockWindow(env, k, nullptr);
        s = f->panel()->schemes();
        ASSERT_EQ(s->list()->count(), 2);
        EXPECT_EQ(s->list()->item(1)->text(), QStringLiteral("仓库01或P1"));
        // Emptied first, so that the rows read back can only come from the loaded scheme.
        f->panel()->clearCriteria();
        // Emits the list's own signal in place of a double click, which is how a user loads a
        // scheme.
        emit s->list()->itemDoubleClicked(s->list()->item(1));
        const QList<bills::CriteriaRow> back = f->panel()->grid()->rows();
        for (int r : {0, 2})
            for (int c : {1, 2, 3, 5, 7}) EXPECT_EQ(back[r].at(c), criteria[r].at(c)) << r << ' ' << c;
        EXPECT_TRUE(back[1].at(3).isEmpty());

        box.clear();
        s->list()->setCurrentRow(0);
        EXPECT_FALSE(s->deleteSelectedScheme());
        s->list()->setCurrentRow(1);
        box.answer(QMessageBox::No);
        EXPECT_FALSE(s->deleteSelectedScheme());
        // The list item carries the scheme's database id, needed to delete the same scheme from
        // outside the window.
        const qint64 saved = s->list()->item(1)->data(Qt::UserRole).toLongLong();
        {
            // A second connection plays the other window. The block closes it before this window
            // goes on.
            kv::Database other = set->open();
            EXPECT_EQ(bills::SchemeStore(other, id).remove(saved), bills::SchemeRemoval::Removed);
        }
        box.answer(QMessageBox::Yes);
        // The scheme is gone already, so the command returns false even after a Yes, but the list
        // still drops the stale entry.
        EXPECT_FALSE(s->deleteSelectedScheme());
        EXPECT_EQ(s->list()->count(), 1);
        s->askText = answering(QStringLiteral("另一个"));
        ASSERT_TRUE(s->saveScheme());
        s->list()->setCurrentRow(1);
        box.answer(QMessageBox::Yes);
        EXPECT_TRUE(s->deleteSelectedScheme());
        // The messages in order: the default scheme is refused without a question, No ends the
        // second attempt, Yes on the vanished scheme reports it missing, then the new scheme is
        // saved, asked about and deleted.
        EXPECT_EQ(box.texts(), (QStringList{QStringLiteral("默认方案不能删除!"),
                                            QStringLiteral("确定要删除吗?"), QStringLiteral("确定要删除吗?"),
                                            QStringLiteral("方案已不存在!"), QStringLiteral("方案保存成功!"),
                                            QStringLiteral("确定要删除吗?"), QStringLiteral("删除成功!")}));
        EXPECT_EQ(s->list()->count(), 1);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM tblproject WHERE ftype = ?", {QString::number(id)}).toInt(),
                  1);
        f->unload();
        reporttest::flushDeletes();
    }
}

// A scheme saved under the default name is the one the window opens with, in place of the last
// criteria, and runs as it was saved.
TEST_F(ProfileStockTest, ASchemeNamedDefaultOpensTheWindow) {
    kv::MsgBoxScript box;
    const reportframe::ReportEnv env = reportEnv();
    reportframe::ReportFindWindow* f = makeProfileStockWindow(env, ProfileStock::Profile, nullptr);
    f->panel()->grid()->setRows({criteriaRow("", "fItemIdNumber", "等于", "P1")});
    f->panel()->schemes()->askText = answering(QStringLiteral("默认方案"));
    ASSERT_TRUE(f->panel()->schemes()->saveScheme());
    // Different criteria are left in the grid on purpose, so that the reopened window has to
    // choose between P2 as the last criteria and P1 from the scheme.
    f->panel()->grid()->setRows({criteriaRow("", "fItemIdNumber", "等于", "P2")});
    f->unload();  // keeps P2 as the last criteria
    reporttest::flushDeletes();

    f = makeProfileStockWindow(env, ProfileStock::Profile, nullptr);
    // The saved scheme is listed beside the default entry and does not replace it.
    EXPECT_EQ(f->panel()->schemes()->list()->count(), 2);
    EXPECT_EQ(f->panel()->grid()->rows()[0].at(7), QStringLiteral("P1"));
    // Run without clearing the criteria, unlike the other tests, because the criteria the window
    // opened with are what is tested.
    ASSERT_TRUE(f->runQuery());
    const reportframe::ReportResultWindow* w = f->resultWindow();
    const int last = w->model()->rowCount() - 1;
    // The last row is the total, here for P1 alone: 50 + 10 pieces and 125 + 25 in weight.
    EXPECT_EQ(w->model()->stored(last, 10) + u'/' + w->model()->stored(last, 11), QStringLiteral("60/150"));
    f->unload();
    reporttest::flushDeletes();
}

// Without a database the three windows say "数据库连接失败!": when they open, and in the scheme
// commands and the print of a window whose database went away.
TEST_F(ProfileStockTest, NoDatabase) {
    kv::MsgBoxScript box;
    const QString missing = QStringLiteral("sqlite:") + scratch(QStringLiteral("missing/none.kv"));
    const QString stock = QString::fromLatin1(vusk::access::kTradeStock);
    const QString account = QString::fromLatin1(vusk::access::kAccountReport);
    clsReport lib;
    kv::setConnectionString(missing);
    // Four entry points lead to the three windows, and each is called with the access code it
    // belongs to. Every one must fail with a single message.
    for (const auto& [m, code] :
         {std::pair{"timeStock", stock}, {"timeStock1", stock}, {"scFind2", account}, {"lbFind2", account}}) {
        box.clear();
        EXPECT_FALSE(lib.call(QString::fromLatin1(m), code));
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("数据库连接失败!")}) << m;
    }

    reportframe::ReportEnv env;
    env.values = reportframe::LibraryValues::read();
    for (ProfileStock k : kStockKinds) {
        SCOPED_TRACE(profileReportId(k));
        // Each round opens its window and runs the query on the working database, and only then
        // loses the connection. The commands below must therefore notice the loss themselves.
        kv::setConnectionString(set->uri());
        reportframe::ReportFindWindow* f = makeProfileStockWindow(env, k, nullptr);
        ASSERT_NE(f, nullptr);
        f->panel()->clearCriteria();
        ASSERT_TRUE(f->runQuery());
        bills::SchemePanel* s = f->panel()->schemes();
        // The id is taken while the database is still there, so that loadScheme is given a real
        // scheme and can fail only for want of a connection.
        const qint64 first = s->list()->item(0)->data(Qt::UserRole).toLongLong();
        kv::setConnectionString(missing);
        box.clear();
        s->askText = answering(QStringLiteral("甲"));
        EXPECT_FALSE(s->saveScheme());
        EXPECT_FALSE(s->loadScheme(first));
        EXPECT_FALSE(f->resultWindow()->printToPdf(scratch(QStringLiteral("x.pdf"))));
        // One message each for the save, the load and the print.
        EXPECT_EQ(box.texts(), QStringList(3, QStringLiteral("数据库连接失败!")));
        // Restored before the window is unloaded, because unloading stores the last criteria.
        kv::setConnectionString(set->uri());
        EXPECT_EQ(
            db.scalar("SELECT count(*) FROM tblproject WHERE fname = ?", {QStringLiteral("甲")}).toInt(), 0);
        f->unload();
        reporttest::flushDeletes();
    }
}
