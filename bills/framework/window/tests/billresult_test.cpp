#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QThread>

#include "bills/framework/billutil.h"
#include "bills/framework/codecheck.h"
#include "bills/framework/testsupport/billquery_fixture.h"
#include "bills/framework/window/batchpicker.h"
#include "bills/framework/window/billfindwindow.h"
#include "bills/framework/window/billlibrary.h"
#include "bills/framework/window/billresultwindow.h"
#include "bills/framework/window/negativestockwindow.h"
#include "common/msgbox.h"
#include "common/rights.h"
#include "reportengine/filedialogs.h"
#include "ui/columnwidths.h"
#include "ui/waitwindow.h"

using bills::BillFindWindow;
using bills::BillResultWindow;

class ResultWindowTest : public QueryFixture {
protected:
    void SetUp() override {
        QueryFixture::SetUp();
        settings.kind = kind;
        settings.billCaption = kind.caption;
        settings.db = &db;
        loginAs(1, 1, true);
    }

    // The query window with every period, run as OK does; the list shown.
    BillResultWindow* query(BillFindWindow& find) {
        find.clearCriteria();
        find.periodBox()->setCurrentIndex(4);  // 全部
        EXPECT_TRUE(find.runQuery());
        BillResultWindow* w = find.resultWindow();
        w->show();
        return w;
    }
    // Selects the grid rows of the given bills (all their lines).
    void select(BillResultWindow* w, const QList<qint64>& billIds) {
        w->grid()->clearSelection();
        for (int r = 0; r < w->model()->rowCount(); ++r) {
            const bills::ResultLine* l = w->model()->line(r);
            if (l && billIds.contains(l->billId)) {
                w->grid()->selectionModel()->select(w->model()->index(r, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
                w->grid()->selectionModel()->setCurrentIndex(w->model()->index(r, 0),
                                                             QItemSelectionModel::NoUpdate);
            }
        }
    }
    int state(qint64 id, const char* col) {
        return db
            .scalar(QStringLiteral("SELECT %1 FROM icstockbill WHERE finterid = ?").arg(col), {qlonglong(id)})
            .toInt();
    }
    kv::Decimal stockQty() {
        return db.scalarDecimal("SELECT sum(fqty2) FROM tblTimeStock WHERE fitemid = ?", {kItem});
    }

    bills::LibrarySettings settings;
};

TEST_F(ResultWindowTest, AuditsTheSelectionShowsTheSuccessAndRefillsTheList) {
    const qint64 a = receipt(1, {"1", "2", "3"});
    const qint64 b = receipt(1, {"4"});
    const qint64 c = receipt(1, {"5"});
    BillFindWindow find(settings);
    BillResultWindow* w = query(find);
    EXPECT_EQ(w->model()->rowCount(), 6);  // five lines and the totals row
    EXPECT_TRUE(w->countLabel()->text().startsWith(QStringLiteral("共计:3张单据,5条信息(取数时间")));
    EXPECT_EQ(w->model()->index(5, 0).data().toString(), QStringLiteral("合计"));
    EXPECT_EQ(w->model()->index(5, 2).data().toString(), QStringLiteral("15"));
    EXPECT_EQ(settings.navigationIds,
              (QStringList{QString::number(a), QString::number(b), QString::number(c)}));

    select(w, {a, b});
    EXPECT_EQ(w->selectedBillIds(), (QList<qint64>{a, b}));  // a bill with three lines counts once
    kv::MsgBoxScript script;
    w->actCheck->trigger();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("审核成功!")});
    EXPECT_EQ(state(a, "fstatus"), 1);
    EXPECT_EQ(state(b, "fstatus"), 1);
    EXPECT_EQ(state(c, "fstatus"), 0);
    EXPECT_EQ(w->model()->line(0)->status, 1);  // the list shows the new state
    EXPECT_EQ(w->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 240));

    // a selection holding an audited bill is refused and names it
    script.clear();
    select(w, {c, b});
    w->actCheck->trigger();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("编号为:CG%1的单据已经审核!操作不成功").arg(b)});
    EXPECT_EQ(state(c, "fstatus"), 0);
}

// The list as the active window with the keyboard in its grid.
static void focusGrid(BillResultWindow* w) {
    QApplication::setActiveWindow(w);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->grid()->setFocus();
}

static void keys(QWidget* to, const QList<QPair<Qt::Key, Qt::KeyboardModifiers>>& presses) {
    for (const auto& [key, mods] : presses) QTest::keyClick(to, key, mods);
}

// Marked by keyboard as a mouse marks with Ctrl and Shift: Space marks the current line, Ctrl moves
// and keeps the marks, Ctrl+Space adds or drops a line, Shift with the arrows extends; every command
// then acts on every marked bill.
TEST_F(ResultWindowTest, TheKeyboardMarksSeveralBillsAndTheCommandsActOnEveryOne) {
    const qint64 a = receipt(1, {"1", "2", "3"});
    const qint64 b = receipt(1, {"4"});
    const qint64 c = receipt(1, {"5"});
    const qint64 d = receipt(1, {"6"});
    const qint64 e = receipt(1, {"7"});
    const qint64 f = receipt(1, {"8"});
    BillFindWindow find(settings);
    BillResultWindow* w = query(find);
    focusGrid(w);
    QTableView* g = w->grid();
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    keys(g, {{Qt::Key_Space, none},  // a, on its first line
             {Qt::Key_Down, ctrl},
             {Qt::Key_Down, ctrl},
             {Qt::Key_Down, ctrl},
             {Qt::Key_Space, ctrl},  // b
             {Qt::Key_Down, ctrl},
             {Qt::Key_Space, ctrl},    // c
             {Qt::Key_Space, ctrl}});  // and c dropped again
    EXPECT_EQ(w->selectedBillIds(), (QList<qint64>{a, b}));
    kv::MsgBoxScript script;
    QTest::keyClick(g, Qt::Key_S, ctrl);  // 审核
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("审核成功!")});
    EXPECT_EQ(state(a, "fstatus"), 1);
    EXPECT_EQ(state(b, "fstatus"), 1);
    EXPECT_EQ(state(c, "fstatus"), 0);
    EXPECT_EQ(state(d, "fstatus"), 0);

    // the refreshed list keeps the line the keyboard was on (c's), marked; Shift extends from there
    script.clear();
    keys(g, {{Qt::Key_Down, shift}});
    EXPECT_EQ(w->selectedBillIds(), (QList<qint64>{c, d}));
    w->actCancel->trigger();  // 作废
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("作废成功!")});
    EXPECT_EQ(state(c, "fcancellation"), 1);
    EXPECT_EQ(state(d, "fcancellation"), 1);
    EXPECT_EQ(state(b, "fcancellation"), 0);
    EXPECT_EQ(state(e, "fcancellation"), 0);

    // deleting with the keyboard on the totals row deletes the bills marked above it, which never
    // counts
    keys(g, {{Qt::Key_End, ctrl},
             {Qt::Key_Up, none},
             {Qt::Key_Up, shift},
             {Qt::Key_Down, ctrl},
             {Qt::Key_Down, ctrl}});
    EXPECT_TRUE(w->model()->isTotalsRow(g->currentIndex().row()));
    EXPECT_EQ(w->selectedBillIds(), (QList<qint64>{e, f}));
    script.clear();
    script.answer(QMessageBox::Yes);
    w->actDelete->trigger();
    EXPECT_EQ(script.texts(),
              (QStringList{QStringLiteral("确定要删除所选定的单据吗?"), QStringLiteral("删除成功!")}));
    EXPECT_EQ(count("SELECT count(*) FROM icstockbill"), 4);
    EXPECT_EQ(
        count("SELECT count(*) FROM icstockbill WHERE finterid IN (?, ?)", {qlonglong(e), qlonglong(f)}), 0);
}

// Lines marked one by one with Ctrl+click and extended with Shift+Down are held as one range while they
// lie next to each other; the marks are those made, and the command acts on exactly their bills.
TEST_F(ResultWindowTest, AdjacentLinesMarkedOneByOneAreHeldAsOneRange) {
    const qint64 a = receipt(1, {"1", "2", "3"});  // rows 0-2
    const qint64 b = receipt(1, {"4"});            // row 3
    const qint64 c = receipt(1, {"5", "6"});       // rows 4-5
    const qint64 d = receipt(1, {"7"});            // row 6, then the totals row
    BillFindWindow find(settings);
    BillResultWindow* w = query(find);
    focusGrid(w);
    QTableView* g = w->grid();
    QItemSelectionModel* sel = g->selectionModel();
    auto ctrlClick = [&](int row) {
        const QRect cell = g->visualRect(w->model()->index(row, 1));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    };
    for (int row : {0, 1, 2}) {
        ctrlClick(row);
        EXPECT_EQ(sel->selection().size(), 1) << "after row " << row;
    }
    keys(g, {{Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Down, Qt::ShiftModifier}});  // rows 3 and 4
    ctrlClick(5);
    EXPECT_EQ(sel->selection().size(), 1);
    using Lines = QList<QPair<qint64, qint64>>;
    EXPECT_EQ(w->selectedLines(), (Lines{{a, 1}, {a, 2}, {a, 3}, {b, 1}, {c, 1}, {c, 2}}));
    // a line dropped from the middle splits the range, and taken again joins it
    ctrlClick(3);
    EXPECT_EQ(sel->selection().size(), 2);
    EXPECT_EQ(w->selectedBillIds(), (QList<qint64>{a, c}));
    ctrlClick(3);
    EXPECT_EQ(sel->selection().size(), 1);
    EXPECT_EQ(w->selectedBillIds(), (QList<qint64>{a, b, c}));
    kv::MsgBoxScript script;
    w->actCheck->trigger();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("审核成功!")});
    for (qint64 id : {a, b, c}) EXPECT_EQ(state(id, "fstatus"), 1) << id;
    EXPECT_EQ(state(d, "fstatus"), 0);
}

// A command that finds no bill chosen says which to choose, and changes nothing; delete asks
// nothing first.
TEST_F(ResultWindowTest, ACommandWithNoBillChosenSaysWhichToChoose) {
    const qint64 a = receipt(1, {"1"});
    db.exec("UPDATE icstockbill SET fstatus = 1");  // so that 反审核 would have something to do
    struct Case {
        std::function<QAction*(BillResultWindow*)> action;
        const char* text;
    };
    const QList<Case> cases = {
        {[](BillResultWindow* w) { return w->actCheck; }, "请选择要审核的单据!"},
        {[](BillResultWindow* w) { return w->actUnCheck; }, "请选择要反审核的单据!"},
        {[](BillResultWindow* w) { return w->actCancel; }, "请选择要作废的单据!"},
        {[](BillResultWindow* w) { return w->actUnCancel; }, "请选择要反作废的单据!"},
        {[](BillResultWindow* w) { return w->actDelete; }, "请选择要删除的单据!"},
    };
    BillFindWindow find(settings);
    BillResultWindow* w = query(find);
    focusGrid(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        kv::MsgBoxScript script;
        w->grid()->clearSelection();
        c.action(w)->trigger();
        // only the totals row marked: no bill either
        w->grid()->selectRow(1);
        c.action(w)->trigger();
        EXPECT_EQ(script.texts(), (QStringList{QString::fromUtf8(c.text), QString::fromUtf8(c.text)}));
    }
    EXPECT_EQ(state(a, "fstatus"), 1);
    EXPECT_EQ(state(a, "fcancellation"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM icstockbill"), 1);

    // the list opens on its first line with nothing marked, and Ctrl+S says so too
    BillFindWindow again(settings);
    w = query(again);
    focusGrid(w);
    EXPECT_EQ(w->grid()->currentIndex().row(), 0);
    EXPECT_TRUE(w->selectedBillIds().isEmpty());
    kv::MsgBoxScript script;
    QTest::keyClick(w->grid(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请选择要审核的单据!")});
}

// Enter opens the current line's bill as a double click does; on the totals row it opens nothing.
TEST_F(ResultWindowTest, EnterOpensTheBillOfTheCurrentLine) {
    receipt(1, {"1", "2"});
    const qint64 b = receipt(1, {"3"});
    QList<qint64> opened;
    settings.openBillWindow = [&](bills::LibrarySettings&, const bills::BillWindowRequest& r, QWidget*) {
        EXPECT_EQ(r.windowMode, 1);
        opened << r.billId;
    };
    BillFindWindow find(settings);
    BillResultWindow* w = query(find);
    focusGrid(w);
    keys(w->grid(), {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier}});
    QTest::keyClick(w->grid(), Qt::Key_Return);
    EXPECT_EQ(opened, QList<qint64>{b});
    QTest::keyClick(w->grid(), Qt::Key_Down);  // the totals row
    QTest::keyClick(w->grid(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(opened, QList<qint64>{b});
    QTest::keyClick(w->grid(), Qt::Key_Up);
    QTest::keyClick(w->grid(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(opened, (QList<qint64>{b, b}));
}

// Under the sanitizers this fails when the grid's headers still reach the window while ~QDialog
// deletes them.
TEST_F(ResultWindowTest, AShownListWithLockedColumnsIsDestroyedCleanly) {
    receipt(1, {"1", "2"});
    auto w = std::make_unique<BillResultWindow>(settings, nullptr);
    bills::StateChoices all;
    all.period = bills::PeriodChoice::All;
    w->setResult(bills::BillQuery(db, kind, {1, true, 1}).run({}, bills::buildMainCondition(db, all, {})));
    w->show();
    ASSERT_TRUE(w->setLockedColumns(QStringLiteral("2")));
    ASSERT_NE(w->frozenGrid(), nullptr);
    EXPECT_TRUE(w->frozenGrid()->isVisible());
    w.reset();
}

TEST_F(ResultWindowTest, VoidListsTheNegativeStockAndGoesOnOnlyWithContinue) {
    const qint64 a = receipt(1, {"10"});
    db.exec("UPDATE tblTimeStock SET fqty2 = 3, fzs = 3");  // issued meanwhile
    db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 42");
    const kv::Decimal balance =
        db.scalarDecimal("SELECT famount FROM tblSupply WHERE fitemid = ?", {kSupplier});
    BillFindWindow find(settings);
    BillResultWindow* w = query(find);
    select(w, {a});
    int shown = 0;
    bool continueOffered = false, openTransaction = true;
    QString quantity;
    auto answer = [&](bool goOn) {
        bills::NegativeStockWindow::testHook() = [&, goOn](bills::NegativeStockWindow& t) {
            ++shown;
            continueOffered = t.continueButton()->isVisibleTo(&t);
            openTransaction = db.inTransaction();
            quantity = t.text(1, 10);
            (goOn ? t.continueButton() : t.closeButton())->click();
        };
    };
    {
        kv::MsgBoxScript script;
        answer(false);
        w->actCancel->trigger();
        EXPECT_TRUE(script.texts().isEmpty());
    }
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(continueOffered);
    EXPECT_FALSE(openTransaction);  // nothing is held while the list waits
    EXPECT_TRUE(quantity.startsWith(QStringLiteral("-7")));
    EXPECT_EQ(state(a, "fcancellation"), 0);
    EXPECT_EQ(stockQty(), kv::Decimal(3));
    EXPECT_EQ(db.scalarDecimal("SELECT famount FROM tblSupply WHERE fitemid = ?", {kSupplier}), balance);
    EXPECT_FALSE(db.inTransaction());

    // refused by the account set: the list without 继续
    db.exec("UPDATE tblSystemInfo SET fValue = '1' WHERE fTypeId = 42");
    {
        kv::MsgBoxScript script;
        answer(true);
        w->actCancel->trigger();
        EXPECT_TRUE(script.texts().isEmpty());
    }
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(continueOffered);
    EXPECT_EQ(state(a, "fcancellation"), 0);

    db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 42");
    kv::MsgBoxScript yes;
    answer(true);
    w->actCancel->trigger();
    bills::NegativeStockWindow::testHook() = nullptr;
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(yes.texts(), QStringList{QStringLiteral("作废成功!")});
    EXPECT_EQ(state(a, "fcancellation"), 1);
    EXPECT_EQ(stockQty(), kv::Decimal(-7));
}

// What a state change touches: every bill's state, the lines, current stock, the supplier's balance and
// the freed numbers.
static QString stateOfBooks(kv::Database& db) {
    return kvtest::rowsText(
        db, {"SELECT finterid, fstatus, coalesce(fchecker, -1), fcancellation FROM icstockbill ORDER BY "
             "finterid",
             "SELECT finterid, fentryid FROM icstockbillentry ORDER BY finterid, fentryid",
             "SELECT fitemid, fstockid, fqty2, fzs, famount FROM tblTimeStock ORDER BY fitemid, fstockid",
             "SELECT fitemid, famount FROM tblSupply ORDER BY fitemid",
             "SELECT ftypeid, finterid FROM tblBillNoAdd ORDER BY ftypeid, finterid"});
}

// The five commands run behind the wait window on a thread of their own; 取消 pressed after their
// writes and before their COMMIT leaves nothing done. Without 取消 the same command goes through.
TEST_F(ResultWindowTest, ACommandRunsBehindTheWaitWindowAndACancelBeforeItsCommitLeavesNothingDone) {
    struct Case {
        const char* what;
        QAction* BillResultWindow::*action;
        std::optional<bills::BillOp> before;  // what brings the bills to the state the command takes
        const char* success;
    };
    const Case cases[] = {
        {"audit", &BillResultWindow::actCheck, std::nullopt, "审核成功!"},
        {"undo audit", &BillResultWindow::actUnCheck, bills::BillOp::Audit, "反审核成功!"},
        {"void", &BillResultWindow::actCancel, std::nullopt, "作废成功!"},
        {"re-enable", &BillResultWindow::actUnCancel, bills::BillOp::Void, "反作废成功!"},
        {"delete", &BillResultWindow::actDelete, std::nullopt, "删除成功!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec("DELETE FROM icstockbillentry");
        db.exec("DELETE FROM icstockbill");
        db.exec("DELETE FROM tblTimeStock");
        db.exec("DELETE FROM tblBillNoAdd");
        const qint64 a = receipt(1, {"1", "2"}), b = receipt(1, {"5"});
        if (c.before) {
            const bills::OpResult r = bills::BillStateService(db, kind, 1).run(*c.before, {a, b});
            ASSERT_TRUE(r.ok) << r.message.toStdString();
        }
        const QString books = stateOfBooks(db);
        BillFindWindow find(settings);
        find.voidBox()->setCurrentIndex(2);  // 全部
        BillResultWindow* w = query(find);
        select(w, {a, b});

        bool waitShown = false, onWorker = false, reachedCommit = false;
        w->beforeCommit = [&] {
            reachedCommit = true;
            onWorker = QThread::currentThread() != qApp->thread();
            // 取消 as the user presses it, while the job waits for the window's thread to take it
            QMetaObject::invokeMethod(
                qApp,
                [w, &waitShown] {
                    auto* wait = w->findChild<kvui::WaitWindow*>();
                    waitShown = wait && wait->isVisible();
                    if (wait) wait->cancelButton()->click();
                },
                Qt::BlockingQueuedConnection);
        };
        {
            kv::MsgBoxScript script;
            script.answer(QMessageBox::Yes);  // the delete's question
            (w->*c.action)->trigger();
            const QStringList shown = script.texts();
            EXPECT_TRUE(shown.isEmpty() || shown == QStringList{QStringLiteral("确定要删除所选定的单据吗?")})
                << shown.join(u' ').toStdString();
        }
        EXPECT_TRUE(reachedCommit);
        EXPECT_TRUE(onWorker);
        EXPECT_TRUE(waitShown);
        EXPECT_EQ(stateOfBooks(db), books);
        EXPECT_FALSE(db.inTransaction());

        w->beforeCommit = nullptr;
        kv::MsgBoxScript script;
        script.answer(QMessageBox::Yes);
        (w->*c.action)->trigger();
        EXPECT_EQ(script.last(), QString::fromUtf8(c.success));
        EXPECT_NE(stateOfBooks(db), books);
    }
}

// The bills and lines a list shows, in its order, with their state and every cell.
static QStringList shownRows(const BillResultWindow& w) {
    QStringList rows;
    for (int r = 0; r < w.model()->rowCount(); ++r) {
        const bills::ResultLine* l = w.model()->line(r);
        QStringList cells{l ? QStringLiteral("%1/%2 %3").arg(l->billId).arg(l->entryId).arg(l->status)
                            : QStringLiteral("totals")};
        for (int c = 0; c < w.model()->columnCount(); ++c) cells << w.model()->index(r, c).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

// After a command the list is read again on the command's own connection, not the window's: it shows
// what the query window's query reads then, in the order the list showed before, the changed bills in
// their new state (a deleted or voided bill gone from a list of normal bills). 取消 after the COMMIT
// stops that read and the list is read in a job of its own.
TEST_F(ResultWindowTest, ACommandReadsTheListAgainOnItsOwnConnectionInTheOrderShownBefore) {
    struct Case {
        const char* what;
        QAction* BillResultWindow::*action;
        bool cancelAfterCommit;
        const char* success;
    };
    const Case cases[] = {
        {"audit", &BillResultWindow::actCheck, false, "审核成功!"},
        {"void", &BillResultWindow::actCancel, false, "作废成功!"},
        {"delete", &BillResultWindow::actDelete, false, "删除成功!"},
        {"audit, 取消 after its COMMIT", &BillResultWindow::actCheck, true, "审核成功!"},
        {"delete, 取消 after its COMMIT", &BillResultWindow::actDelete, true, "删除成功!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec("DELETE FROM icstockbillentry");
        db.exec("DELETE FROM icstockbill");
        db.exec("DELETE FROM tblTimeStock");
        const qint64 a = receipt(1, {"1", "2", "3"}), b = receipt(1, {"4"}), d = receipt(1, {"5", "6"}),
                     e = receipt(1, {"7"});
        BillFindWindow find(settings);
        BillResultWindow* w = query(find);
        const QStringList before = shownRows(*w);
        ASSERT_EQ(before.size(), 8);
        select(w, {a, d});
        bool relistedOnWorker = false, cancelled = false;
        w->beforeRelist = [&] {
            relistedOnWorker = QThread::currentThread() != qApp->thread();
            if (!c.cancelAfterCommit) return;
            QMetaObject::invokeMethod(
                qApp,
                [w, &cancelled] {
                    auto* wait = w->findChild<kvui::WaitWindow*>();
                    cancelled = wait && wait->isVisible();
                    if (wait) wait->cancelButton()->click();
                },
                Qt::BlockingQueuedConnection);
        };
        const quint64 statements = db.statementCount();
        kv::MsgBoxScript script;
        script.answer(QMessageBox::Yes);  // the delete's question
        (w->*c.action)->trigger();
        EXPECT_EQ(script.last(), QString::fromUtf8(c.success));
        EXPECT_TRUE(relistedOnWorker);
        EXPECT_EQ(cancelled, c.cancelAfterCommit);
        EXPECT_EQ(db.statementCount(), statements);  // nothing ran on the window's connection
        // what the query window reads now, and the rows shown before in their order
        const QStringList shown = shownRows(*w);
        const std::optional<bills::QueryResult> now = find.requery();
        ASSERT_TRUE(now.has_value());
        w->setResult(*now);
        EXPECT_EQ(shown, shownRows(*w));
        QStringList expected;
        for (const QString& row : before) {
            const qint64 bill = row.section(u'/', 0, 0).toLongLong();
            const bool marked = bill == a || bill == d;
            if (row.startsWith(QLatin1String("totals"))) continue;
            if (marked && c.action != &BillResultWindow::actCheck) continue;
            expected << row.section(u'|', 0, 0).section(u' ', 0, 0) +
                            (marked ? QStringLiteral(" 1") : QStringLiteral(" 0"));
        }
        QStringList got;
        for (const QString& row : shown)
            if (!row.startsWith(QLatin1String("totals"))) got << row.section(u'|', 0, 0);
        EXPECT_EQ(got, expected);
        Q_UNUSED(b);
        Q_UNUSED(e);
    }
}

// A chosen bill that another user deleted after the list was filled: the others are acted on and the
// user is told which one was gone; with none left, nothing is done and the user is told so.
TEST_F(ResultWindowTest, StateChangesGoOnWithTheBillsLeftWhenOneWasDeletedMeanwhile) {
    struct Case {
        const char* what;
        std::function<QAction*(BillResultWindow*)> action;
        bills::BillOp op;
        const char* column;
        int before, after;
    };
    const QList<Case> cases = {
        {"audit", [](BillResultWindow* w) { return w->actCheck; }, bills::BillOp::Audit, "fstatus", 0, 1},
        {"void", [](BillResultWindow* w) { return w->actCancel; }, bills::BillOp::Void, "fcancellation", 0,
         1},
        {"re-enable", [](BillResultWindow* w) { return w->actUnCancel; }, bills::BillOp::Reenable,
         "fcancellation", 1, 0},
        {"delete", [](BillResultWindow* w) { return w->actDelete; }, bills::BillOp::Delete, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec("DELETE FROM icstockbillentry");
        db.exec("DELETE FROM icstockbill");
        db.exec("DELETE FROM tblTimeStock");
        const qint64 a = receipt(1, {"1"}), b = receipt(1, {"2"}), d = receipt(1, {"3"});
        if (c.before == 1) db.exec("UPDATE icstockbill SET fcancellation = 1");
        BillFindWindow find(settings);
        find.voidBox()->setCurrentIndex(2);  // 全部
        BillResultWindow* w = query(find);
        select(w, {a, b, d});
        // another user deletes b
        db.exec("DELETE FROM icstockbillentry WHERE finterid = ?", {qlonglong(b)});
        db.exec("DELETE FROM icstockbill WHERE finterid = ?", {qlonglong(b)});
        kv::MsgBoxScript script;
        if (c.op == bills::BillOp::Delete) script.answer(QMessageBox::Yes);
        c.action(w)->trigger();
        const QString gone = QStringLiteral("编号为:CG%1的单据已被其他用户删除!").arg(b);
        EXPECT_EQ(script.last(), bills::BillStateService::successText(c.op) + u'\n' + gone);
        if (c.column) {
            EXPECT_EQ(state(a, c.column), c.after);
            EXPECT_EQ(state(d, c.column), c.after);
        } else {
            EXPECT_EQ(count("SELECT count(*) FROM icstockbill"), 0);
        }

        // every chosen bill gone: nothing done, and said
        if (c.op == bills::BillOp::Delete) continue;
        const qint64 e = receipt(1, {"4"});
        if (c.before == 1)
            db.exec("UPDATE icstockbill SET fcancellation = 1 WHERE finterid = ?", {qlonglong(e)});
        BillFindWindow again(settings);
        again.voidBox()->setCurrentIndex(2);  // 全部
        BillResultWindow* w2 = query(again);
        select(w2, {e});
        db.exec("DELETE FROM icstockbillentry WHERE finterid = ?", {qlonglong(e)});
        db.exec("DELETE FROM icstockbill WHERE finterid = ?", {qlonglong(e)});
        script.clear();
        c.action(w2)->trigger();
        EXPECT_EQ(script.texts(),
                  QStringList{QStringLiteral("编号为:CG%1的单据已被其他用户删除!操作不成功").arg(e)});
        EXPECT_EQ(state(a, c.column), c.after);
    }

    // a refusal of a bill that is still there is said as before, the one gone with it
    const qint64 f = receipt(1, {"1"}), g = receipt(1, {"1"});
    db.exec("UPDATE icstockbill SET fstatus = 1 WHERE finterid = ?", {qlonglong(f)});
    BillFindWindow last(settings);
    BillResultWindow* w3 = query(last);
    select(w3, {f, g});
    db.exec("DELETE FROM icstockbillentry WHERE finterid = ?", {qlonglong(g)});
    db.exec("DELETE FROM icstockbill WHERE finterid = ?", {qlonglong(g)});
    kv::MsgBoxScript refused;
    w3->actCheck->trigger();
    EXPECT_EQ(
        refused.texts(),
        QStringList{QStringLiteral("编号为:CG%1的单据已经审核!操作不成功\n编号为:CG%2的单据已被其他用户删除!")
                        .arg(f)
                        .arg(g)});
}

// The user's fixed condition cannot run: the query window says so in plain words and no list opens.
TEST_F(ResultWindowTest, AFixedConditionThatCannotRunShowsWhyAndOpensNoList) {
    receipt(1, {"1"});
    db.exec("INSERT INTO tblFindSeek (fTypeId, fUserId, fSQL) VALUES (2, 1, 'and fNoSuch = 1')");
    BillFindWindow find(settings);
    find.clearCriteria();
    find.periodBox()->setCurrentIndex(4);  // 全部
    kv::MsgBoxScript script;
    EXPECT_FALSE(find.runQuery());
    EXPECT_EQ(script.texts(), QStringList{kv::fixedConditionFailedText()});
}

TEST_F(ResultWindowTest, RightsAreCheckedAndDeleteAsksFirst) {
    const qint64 a = receipt(2, {"1"});
    loginAs(2, 1);
    BillFindWindow find(settings);
    BillResultWindow* w = query(find);
    select(w, {a});
    kv::MsgBoxScript script;
    w->actCheck->trigger();
    EXPECT_EQ(script.last(), QStringLiteral("您无此权限！请与系统管理员联系"));
    EXPECT_EQ(state(a, "fstatus"), 0);

    grant(2, "B03");
    script.clear();
    script.answer(QMessageBox::No);
    w->actDelete->trigger();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("确定要删除所选定的单据吗?")});
    EXPECT_EQ(count("SELECT count(*) FROM icstockbill"), 1);

    script.clear();
    script.answer(QMessageBox::Yes);
    w->actDelete->trigger();
    EXPECT_EQ(script.texts(),
              (QStringList{QStringLiteral("确定要删除所选定的单据吗?"), QStringLiteral("删除成功!")}));
    EXPECT_EQ(count("SELECT count(*) FROM icstockbill"), 0);
    EXPECT_EQ(w->model()->rowCount(), 0);
}

TEST_F(ResultWindowTest, ExportNeedsTheRightAndHoldsTheVisibleColumns) {
    receipt(2, {"1.5"}, QStringLiteral("a\tb"));
    db.exec(
        "INSERT INTO tblEntryVisible (fUserId, fTypeId, fBillTypeId, fFieldName) VALUES (2, 2, 2, "
        "'famount')");
    loginAs(2, 1);
    BillFindWindow find(settings);
    BillResultWindow* w = query(find);
    int asked = 0;
    const QString txt = kvtest::scratchDir() + QStringLiteral("/list.txt");
    const QString xlsx = kvtest::scratchDir() + QStringLiteral("/list.xlsx");
    QFile::remove(txt);
    QFile::remove(xlsx);
    QString next;
    w->chooseSaveFile = [&](const QString&) {
        ++asked;
        return next;
    };
    kv::MsgBoxScript script;
    next = xlsx;
    EXPECT_FALSE(w->exportToExcel());
    next = txt;
    EXPECT_FALSE(w->exportToText());
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("您无此权限！请与系统管理员联系"),
                                           QStringLiteral("您无此权限！请与系统管理员联系")}));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(QFile::exists(txt));

    grant(2, "B19");
    script.clear();
    EXPECT_TRUE(w->exportToText());
    next = xlsx;
    EXPECT_TRUE(w->exportToExcel());
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("导出成功!"), QStringLiteral("导出成功!")}));
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("单据编号\t日期\t数量\t备注"));  // 金额 is hidden for the user
    EXPECT_EQ(lines[1], QStringLiteral("CG%1\t2026-01-05\t1.5\ta b").arg(lastId));
    EXPECT_EQ(lines[2], QStringLiteral("合计\t\t1.5\t"));
    QFile x(xlsx);
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    EXPECT_TRUE(x.read(2) == "PK");
}

// The list's export suggests the list's caption as the file's name, in the folder of the last export.
TEST_F(ResultWindowTest, ExportSuggestsTheCaptionInTheLastFolder) {
    receipt(2, {"1.5"});
    BillFindWindow find(settings);
    BillResultWindow* w = query(find);
    kvreport::FileDialogScript dialog;
    const QString path = kvtest::scratchDir() + QStringLiteral("/listexports/list.xlsx");
    QDir().mkpath(QFileInfo(path).absolutePath());
    kv::MsgBoxScript script;
    dialog.answer(path);
    EXPECT_TRUE(w->exportToExcel());
    EXPECT_EQ(QFileInfo(dialog.lastSuggested()).fileName(), w->windowTitle() + QStringLiteral(".xlsx"));
    dialog.answer(QString());
    EXPECT_FALSE(w->exportToText());
    EXPECT_EQ(dialog.lastSuggested(),
              QFileInfo(path).absoluteDir().filePath(w->windowTitle() + QStringLiteral(".txt")));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("导出成功!")});
}

TEST_F(ResultWindowTest, PickerReturnsLinesOrWholeBills) {
    const qint64 a = receipt(1, {"1", "2", "3"});
    const qint64 b = receipt(1, {"4"});
    db.exec("UPDATE icstockbill SET fstatus = 1");
    settings.pickerMode = true;
    settings.findMode = bills::FindMode::PickLines;
    {
        BillFindWindow find(settings);
        EXPECT_FALSE(find.auditBox()->isEnabled());
        BillResultWindow* w = query(find);
        EXPECT_TRUE(w->actDown->isVisible());
        EXPECT_FALSE(w->actAppend->isVisible());
        EXPECT_FALSE(w->pickLines());  // nothing selected: stays open
        w->grid()->selectionModel()->select(w->model()->index(0, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w->grid()->selectionModel()->select(w->model()->index(2, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w->grid()->selectionModel()->select(w->model()->index(3, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w->grid()->selectionModel()->select(w->model()->index(4, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        EXPECT_TRUE(w->pickLines());
        EXPECT_EQ(settings.pickedBillIds, QStringLiteral("%1,%1,%2").arg(a).arg(b));
        EXPECT_EQ(settings.pickedLineIds, QStringLiteral("1,3,1"));
    }
    settings.findMode = bills::FindMode::PickBills;
    settings.pickedBillIds.clear();
    settings.pickedLineIds.clear();
    BillFindWindow find(settings);
    BillResultWindow* w = query(find);
    select(w, {a, b});
    EXPECT_TRUE(w->pickBills());
    EXPECT_EQ(settings.pickedBillIds, QStringLiteral("%1,%2").arg(a).arg(b));
    EXPECT_TRUE(settings.pickedLineIds.isEmpty());
}

// However the lines were marked (one by one in any order, unmarked again, as a range over marked ones,
// a row in parts), the marked lines come in row order, each once, and each bill once at its first line.
TEST_F(ResultWindowTest, MarkedLinesGiveTheirBillsInRowOrder) {
    const qint64 a = receipt(1, {"1", "2", "3"});  // rows 0-2
    const qint64 b = receipt(1, {"4"});            // row 3
    const qint64 c = receipt(1, {"5", "6"});       // rows 4-5, then the totals row
    BillFindWindow find(settings);
    BillResultWindow* w = query(find);
    ASSERT_EQ(w->model()->rowCount(), 7);
    QItemSelectionModel* sel = w->grid()->selectionModel();
    auto row = [&](int r) { return w->model()->index(r, 0); };
    const auto rowsFlag = QItemSelectionModel::Rows;
    for (int r : {5, 4, 2, 0, 6}) sel->select(row(r), QItemSelectionModel::Select | rowsFlag);
    sel->select(row(4), QItemSelectionModel::Toggle | rowsFlag);
    sel->select(QItemSelection(row(1), w->model()->index(2, w->model()->columnCount() - 1)),
                QItemSelectionModel::Select);
    sel->select(row(3), QItemSelectionModel::Select);  // one cell of row 3 does not mark the line
    using Lines = QList<QPair<qint64, qint64>>;
    EXPECT_EQ(w->selectedLines(), (Lines{{a, 1}, {a, 2}, {a, 3}, {c, 2}}));
    EXPECT_EQ(w->selectedBillIds(), (QList<qint64>{a, c}));
    // the rest of row 3 marks it whole
    sel->select(QItemSelection(w->model()->index(3, 1), w->model()->index(3, w->model()->columnCount() - 1)),
                QItemSelectionModel::Select);
    EXPECT_EQ(w->selectedLines(), (Lines{{a, 1}, {a, 2}, {a, 3}, {b, 1}, {c, 2}}));
    EXPECT_EQ(w->selectedBillIds(), (QList<qint64>{a, b, c}));
    sel->clearSelection();
    EXPECT_TRUE(w->selectedLines().isEmpty());
}

TEST_F(ResultWindowTest, QueryWindowRefusesInjectedCriteriaAndKeepsThem) {
    receipt(1, {"1"});
    BillFindWindow find(settings);
    find.clearCriteria();
    find.periodBox()->setCurrentIndex(4);
    find.chooseField(1, 1);  // 单据编号
    find.chooseWord(1, QStringLiteral("等于"));
    find.setValue(1, QStringLiteral("x' OR '1'='1"));
    ASSERT_TRUE(find.runQuery());
    EXPECT_EQ(find.resultWindow()->model()->rowCount(), 0);

    bills::CriteriaRow bad = find.rows()[0];
    bad.at(3) = QStringLiteral("1=1 OR fbillno");
    find.setRows({bad});
    kv::MsgBoxScript script;
    EXPECT_FALSE(find.runQuery());
    EXPECT_EQ(script.texts(), QStringList{bills::ConditionBuilder::unknownFieldText(1, "1=1 OR fbillno")});

    // the criteria come back when the window opens again
    find.setRows({bad});
    find.chooseField(1, 2);  // 数量
    find.chooseWord(1, QStringLiteral("大于"));
    find.saveLastCriteria();
    BillFindWindow again(settings);
    EXPECT_EQ(again.rows()[0].at(3), QStringLiteral("fqty2"));
    EXPECT_EQ(again.rows()[0].at(6), QStringLiteral(">"));
    EXPECT_EQ(again.rows()[0].at(7), QStringLiteral("0"));
}

TEST_F(ResultWindowTest, SchemesFromTheWindow) {
    BillFindWindow find(settings);
    ASSERT_EQ(find.schemeList()->count(), 1);
    find.clearCriteria();
    find.chooseField(1, 4);  // 备注
    find.chooseWord(1, QStringLiteral("包含"));
    find.setValue(1, QStringLiteral("甲"));
    kv::MsgBoxScript script;
    // a cancelled prompt says nothing more; an empty name is refused
    find.askText = [](const QString&) -> std::optional<QString> { return std::nullopt; };
    EXPECT_FALSE(find.saveScheme());
    EXPECT_TRUE(script.texts().isEmpty());
    find.askText = [](const QString&) -> std::optional<QString> { return QString(); };
    EXPECT_FALSE(find.saveScheme());
    find.askText = [](const QString&) -> std::optional<QString> { return QStringLiteral("备注甲"); };
    EXPECT_TRUE(find.saveScheme());
    EXPECT_EQ(script.texts(),
              (QStringList{QStringLiteral("请输入方案名称!"), QStringLiteral("方案保存成功!")}));
    ASSERT_EQ(find.schemeList()->count(), 2);

    find.clearCriteria();
    EXPECT_TRUE(find.loadScheme(find.schemeList()->item(1)->data(Qt::UserRole).toLongLong()));
    EXPECT_EQ(find.rows()[0].at(7), QStringLiteral("甲"));
    EXPECT_EQ(find.rows()[0].at(4), QStringLiteral("2"));

    script.clear();
    find.schemeList()->setCurrentRow(0);
    EXPECT_FALSE(find.deleteSelectedScheme());
    find.schemeList()->setCurrentRow(1);
    script.answer(QMessageBox::No);
    EXPECT_FALSE(find.deleteSelectedScheme());
    script.answer(QMessageBox::Yes);
    EXPECT_TRUE(find.deleteSelectedScheme());
    EXPECT_EQ(script.texts(),
              (QStringList{QStringLiteral("默认方案不能删除!"), QStringLiteral("确定要删除吗?"),
                           QStringLiteral("确定要删除吗?"), QStringLiteral("删除成功!")}));
    EXPECT_EQ(find.schemeList()->count(), 1);
}

TEST_F(ResultWindowTest, EntryMethodsCheckCodesAndRights) {
    loginAs(2, 1);
    bills::BillLibrary lib(kind, &db);
    int opened = 0;
    lib.setBillWindowOpener(
        [&](bills::LibrarySettings&, const bills::BillWindowRequest&, QWidget*) { ++opened; });
    kv::MsgBoxScript script;
    QString code = QString::fromLatin1(bills::kOpenAccessCode);
    EXPECT_FALSE(lib.newInfo(code.toLower()));  // letter case differs: nothing, silently
    EXPECT_FALSE(lib.findInfo(QStringLiteral("x")));
    EXPECT_TRUE(script.texts().isEmpty());
    EXPECT_FALSE(lib.newInfo(code));                                           // no B01
    EXPECT_FALSE(lib.findInfo(QString::fromLatin1(bills::kQueryAccessCode)));  // no B20
    lib.ReturnString = QStringLiteral("12");
    EXPECT_TRUE(lib.findInfo2(QStringLiteral(" and fqty2>0")).isEmpty());  // no B16
    EXPECT_TRUE(lib.ReturnString.isEmpty());
    EXPECT_EQ(script.texts().size(), 3);
    EXPECT_EQ(opened, 0);
    grant(2, "B01");
    lib.newInfo(code);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(lib.settings().billCaption, QStringLiteral("采购入库单"));
    EXPECT_EQ(lib.settings().periodStartDate, QStringLiteral("2026-01-01"));
}

TEST_F(ResultWindowTest, CodeCheckConvertersWidthsAndBatchPicker) {
    db.exec(
        "INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fisDetail, fIsLock) VALUES "
        "(9201, 'IT''01', '地板', 3, 1, 0), (9202, 'IT02', '锁定', 3, 1, 1)");
    db.exec(
        "INSERT INTO ICItem (fitemid, fnumber, fname, ftype, fModel, fzsper) VALUES (9201, 'IT''01', '地板', "
        "1, 'M1', 10)");
    std::optional<bills::CheckedRecord> r = bills::checkItemNumber(db, 1, 3, QStringLiteral("it'01"));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->number, QStringLiteral("IT'01"));
    EXPECT_EQ(r->model, QStringLiteral("M1"));
    EXPECT_EQ(r->itemType, 1);
    EXPECT_EQ(r->piecesPerBox, 10.0);
    EXPECT_EQ(r->userF, QStringLiteral("1900-01-01"));
    EXPECT_FALSE(bills::checkItemNumber(db, 1, 3, QStringLiteral("IT02")).has_value());  // locked
    EXPECT_FALSE(bills::checkItemNumber(db, 2, 3, QStringLiteral("IT'01")).has_value());
    EXPECT_THROW(bills::checkItemNumber(db, 7, 3, QStringLiteral("x")), kv::DbError);

    EXPECT_EQ(bills::changeToNumber(QStringLiteral("  ")), 0);
    EXPECT_EQ(bills::changeToNumber(QStringLiteral(" 12 ")), 12);
    EXPECT_EQ(bills::changeToNumber(QStringLiteral("2.5")), 2);
    EXPECT_EQ(bills::changeToNumber(QStringLiteral("3.5")), 4);
    EXPECT_FALSE(bills::changeToNumber(QStringLiteral("abc")).has_value());

    bills::ColumnWidthStore widths(db);
    QList<std::optional<int>> applied;
    EXPECT_FALSE(
        widths.restoreOrRecord(QStringLiteral("frmMainBillResult2C"), {0, 0, 0, 1500, 900}, &applied));
    EXPECT_TRUE(widths.restoreOrRecord(QStringLiteral("frmMainBillResult2C"), {1, 1, 1}, &applied));
    ASSERT_EQ(applied.size(), 3);  // widths beyond the grid's columns are left out

    receipt(1, {"10"});
    db.exec("UPDATE tblTimeStock SET fbatchno = 'B-7', famount = 20, fweight = 4");
    const QList<bills::BatchRow> rows =
        bills::loadBatchRows(db, kItem, bills::warehouseOfStoredValue("9101,%,W1"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(*rows[0].unitCost(), kv::Decimal(5));  // amount / area for finished goods
    EXPECT_TRUE(bills::loadBatchRows(db, kItem, 1).isEmpty());
    bills::BatchPickerDialog picker(rows);
    emit picker.list()->cellClicked(0, 3);
    EXPECT_EQ(picker.pickedBatchNo(), QStringLiteral("B-7"));
}

// Codes an earlier release stored twice, in two letter cases: a typed code names the record of that very
// code; one that equals several only but for case names none (the field refuses it), where a code of one
// spelling is still found in any case.
TEST_F(ResultWindowTest, ATypedCodeAmongTwinsNamesTheExactOneOrNone) {
    db.exec(
        "INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fisDetail, fIsLock) VALUES "
        "(9301, 'ZQ.AB01', '大写', 3, 1, 0), (9302, 'zq.AB01', '小写', 3, 1, 0), (9303, 'W-1', '仓一', 4, 1, "
        "0), "
        "(9304, 'w-1', '仓二', 4, 1, 0), (9305, 'SOLO', '独一', 4, 1, 0)");
    db.exec(
        "INSERT INTO ICItem (fitemid, fnumber, fname, ftype) VALUES (9301, 'ZQ.AB01', '大写', 1), (9302, "
        "'zq.AB01', '小写', 1)");
    db.exec(
        "INSERT INTO tblSubType (fitemid, fNumber, fName, fitemclassid) VALUES (9306, 'Ky', '甲', 99), "
        "(9307, "
        "'kY', '乙', 99)");
    struct Case {
        int fieldType, classId;
        const char* typed;
        qint64 found;  // 0: none
    };
    const Case cases[] = {{1, 3, "ZQ.AB01", 9301}, {1, 3, "zq.AB01", 9302}, {1, 3, "zq.ab01", 0},
                          {1, 4, "w-1", 9304},     {1, 4, "W-1", 9303},     {1, 4, "solo", 9305},
                          {2, 99, "kY", 9307},     {2, 99, "KY", 0}};
    for (const Case& c : cases) {
        const auto r = bills::checkItemNumber(db, c.fieldType, c.classId, QString::fromUtf8(c.typed));
        EXPECT_EQ(r ? r->id : 0, c.found) << c.typed;
    }
}

TEST(NegativeStockWindowTest, ShowsTheMeasuresOfItsLinesItemKindsAndOffersContinueOnlyWhenAllowed) {
    const kv::Session saved = kv::session();
    kv::session().qtyDecimals = 2;  // the quantity's decimals
    bills::NegativeStockLine finished, raw, unknown;
    finished.warehouse = QStringLiteral("成品仓");
    finished.itemNumber = QStringLiteral("01.001");
    finished.colour = QStringLiteral("浅色");
    finished.zs = kv::Decimal(-4);
    finished.itemType = 1;
    raw.itemNumber = QStringLiteral("02.001");
    raw.qty2 = kv::Decimal::parse("-1.5");
    raw.itemType = 2;
    unknown.itemNumber = QStringLiteral("09");
    auto shown = [](const bills::NegativeStockWindow& w) {
        QList<int> cols;
        for (int c = 1; c <= 13; ++c)
            if (!w.list()->isColumnHidden(c - 1)) cols << c;
        return cols;
    };
    struct Case {
        QList<bills::NegativeStockLine> lines;
        QList<int> columns;
    };
    const Case cases[] = {{{unknown}, {1, 2, 3, 4, 5, 6}},
                          {{finished}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13}},
                          {{raw}, {1, 2, 3, 4, 5, 6, 10}},
                          {{finished, raw}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}}};
    for (const Case& c : cases) {
        bills::NegativeStockWindow w(c.lines, true);
        EXPECT_EQ(shown(w), c.columns);
        EXPECT_EQ(w.list()->rowCount(), c.lines.size());
    }
    bills::NegativeStockWindow w({finished, raw}, true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("负库存提示"));
    EXPECT_EQ(w.list()->horizontalHeaderItem(9)->text(), QStringLiteral("数量"));
    EXPECT_EQ(w.text(1, 1), QStringLiteral("成品仓"));
    EXPECT_EQ(w.text(1, 7), QStringLiteral("浅色"));
    EXPECT_EQ(w.text(1, 12), QStringLiteral("-4"));
    EXPECT_EQ(w.text(2, 10), QStringLiteral("-1.50"));
    EXPECT_EQ(w.continueButton()->text(), QStringLiteral("继续(&J)"));
    EXPECT_EQ(w.closeButton()->text(), QStringLiteral("关闭(&C)"));
    w.continueButton()->click();
    EXPECT_TRUE(w.continued());
    bills::NegativeStockWindow refused({raw}, false);
    refused.show();
    EXPECT_FALSE(refused.continueButton()->isVisible());
    refused.continueButton()->click();
    EXPECT_FALSE(refused.continued());
    refused.closeButton()->click();
    EXPECT_FALSE(refused.continued());
    EXPECT_FALSE(refused.isVisible());
    kv::session() = saved;
}

// A long bill number and a wide amount widen their columns instead of showing cut short; a remark
// longer than any sensible column opens its column to the bound for texts.
TEST_F(ResultWindowTest, BillNumbersTextsAndFiguresAreShownWhole) {
    const qint64 id = receipt(1, {"98765432.5"}, QString(60, QChar(0x5F88)) + QStringLiteral("的备注"));
    db.exec("UPDATE icstockbill SET fbillno = 'CGRK2026010000001234' WHERE finterid = ?", {qlonglong(id)});
    BillFindWindow find(settings);
    BillResultWindow* w = query(find);
    QTableView* g = w->grid();
    const auto* view = static_cast<const QAbstractItemView*>(g);
    const int memo = 4;
    for (int c : {0, 2, 3}) EXPECT_GE(g->columnWidth(c), view->sizeHintForColumn(c)) << c;
    EXPECT_LT(g->columnWidth(memo), view->sizeHintForColumn(memo));
    EXPECT_EQ(g->columnWidth(memo), kvui::kTextColumnCap);
}
