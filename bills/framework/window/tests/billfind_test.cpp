#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <utility>

#include "bills/framework/testsupport/billquery_fixture.h"
#include "bills/framework/window/batchpicker.h"
#include "bills/framework/window/billfindwindow.h"
#include "bills/framework/window/billlibrary.h"
#include "bills/framework/window/billresultwindow.h"
#include "common/appsettings.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "ui/testsupport/listinsight.h"
#include "ui/testsupport/placement.h"
#include "ui/windowsize.h"

using bills::BillFindWindow;
using bills::BillResultWindow;

namespace {

// Runs `fn` on the modal window named `name` once it is shown.
void whenModal(const QString& name, std::function<void(QWidget*)> fn) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, fn] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != name) return;
        timer->stop();
        timer->deleteLater();
        fn(w);
    });
    timer->start();
}

// Picks the record with `code` in the base-data pick window, or cancels when `code` is empty.
void pickInWindow(const QString& code) {
    whenModal(QStringLiteral("frmBaseData"), [code](QWidget* w) {
        if (code.isEmpty()) {
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
            return;
        }
        auto* grid = w->findChild<QTableView*>(QStringLiteral("gridDetail"));
        ASSERT_NE(grid, nullptr);
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 0).data().toString() == code) grid->selectRow(r);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
}

class FindWindowTest : public QueryFixture {
protected:
    void SetUp() override {
        QueryFixture::SetUp();
        settings.kind = kind;
        settings.billCaption = kind.caption;
        settings.db = &db;
        loginAs(1, 1, true);
    }
    BillResultWindow* query(BillFindWindow& find) {
        find.clearCriteria();
        find.periodBox()->setCurrentIndex(4);  // 全部
        EXPECT_TRUE(find.runQuery());
        BillResultWindow* w = find.resultWindow();
        w->show();
        return w;
    }
    QList<qint64> listedBills(BillResultWindow* w) {
        QList<qint64> ids;
        for (int r = 0; r < w->model()->rowCount(); ++r)
            if (const bills::ResultLine* l = w->model()->line(r)) ids << l->billId;
        return ids;
    }
    static QString layoutFile() {
        QString folder = kv::session().appPath;
        if (folder.isEmpty()) folder = kv::dataFolder();
        return QDir(folder).filePath(QStringLiteral("SetupInfoA.ini"));
    }

    bills::LibrarySettings settings;
};

TEST_F(FindWindowTest, LookUpPutsThePickedCodeOrNameIntoTheValueCell) {
    // the memo compared with an item's code, and with its name
    db.exec(
        "INSERT INTO tblFindInfoEntry2 (fTypeId, fEntryId, fFieldName, fTitleName, fNumType, fItemClassId, "
        "fNumberName, fIsDefault) VALUES (2, 5, 'fmemory', '物料代码', 2, 3, 0, 1), "
        "(2, 6, 'fmemory', '物料名称', 2, 3, 1, 1)");
    const qint64 wanted = receipt(1, {"1"}, QStringLiteral("01.002"));
    receipt(1, {"2"}, QStringLiteral("01.001"));
    kv::MsgBoxScript box;
    BillFindWindow find(settings);
    find.show();
    find.clearCriteria();
    find.periodBox()->setCurrentIndex(4);
    find.chooseField(1, 5);  // 物料代码
    find.chooseWord(1, QStringLiteral("等于"));

    // F7 in the value cell
    find.grid()->setCurrentCell(0, 6);
    pickInWindow(QStringLiteral("01.002"));
    QTest::keyClick(find.grid(), Qt::Key_F7);
    EXPECT_EQ(find.rows()[0].at(7), QStringLiteral("01.002"));
    find.grid()->setCurrentCell(0, 1);  // the value editor closes and keeps the picked code
    EXPECT_EQ(find.rows()[0].at(7), QStringLiteral("01.002"));
    ASSERT_TRUE(find.runQuery());
    EXPECT_EQ(listedBills(find.resultWindow()), QList<qint64>{wanted});

    // a cancelled pick empties the cell
    pickInWindow(QString());
    EXPECT_TRUE(find.pickValue(1));
    EXPECT_EQ(find.rows()[0].at(7), QString());

    // the cell's look-up button; a field that takes names gets the name
    find.chooseField(2, 6);             // 物料名称
    find.grid()->setCurrentCell(1, 6);  // opens the cell's editor
    auto* editor = qobject_cast<QLineEdit*>(find.grid()->indexWidget(find.grid()->model()->index(1, 6)));
    ASSERT_NE(editor, nullptr);
    QAction* button = editor->findChild<QAction*>(QStringLiteral("lookup"));
    ASSERT_NE(button, nullptr);
    pickInWindow(QStringLiteral("01.002"));
    button->trigger();
    EXPECT_EQ(find.rows()[1].at(7), QStringLiteral("实木复合地板 胡桃木"));
    find.grid()->setCurrentCell(1, 1);
    EXPECT_EQ(find.rows()[1].at(7), QStringLiteral("实木复合地板 胡桃木"));

    // a field without a class has no look-up: F7 leaves the value alone
    find.chooseField(3, 2);  // 数量
    EXPECT_FALSE(find.pickValue(3));
    EXPECT_EQ(find.rows()[2].at(7), QStringLiteral("0"));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

TEST_F(FindWindowTest, MovingDownNeedsEveryRowAboveToNameItsFieldAndComparison) {
    kv::MsgBoxScript box;
    BillFindWindow find(settings);
    find.show();
    find.clearCriteria();  // the cursor on row 1
    QTableWidget* g = find.grid();
    // moves the cursor (1-based row, 0-based cell) and tells the row it is on afterwards
    auto moveTo = [&](int row, int cell) {
        g->setCurrentCell(row - 1, cell);
        return g->currentRow() + 1;
    };
    EXPECT_EQ(moveTo(2, 1), 1);  // row 1 names nothing yet
    find.chooseField(1, 1);      // 单据编号
    EXPECT_EQ(moveTo(2, 1), 1);  // no comparison yet
    find.chooseWord(1, QStringLiteral("包含"));
    EXPECT_EQ(moveTo(2, 1), 2);  // the value is never required
    find.chooseField(2, 2);      // 数量, without 与/或 and comparison
    EXPECT_EQ(moveTo(3, 1), 2);
    find.chooseWord(2, QStringLiteral("大于"));
    EXPECT_EQ(moveTo(3, 1), 2);  // still no 与/或
    find.setJoin(2, QStringLiteral("或"));
    EXPECT_EQ(moveTo(3, 4), 3);

    // upwards and sideways are never checked; a jump over a row without its comparison is refused
    find.chooseWord(2, QString());
    EXPECT_EQ(moveTo(1, 4), 1);
    EXPECT_EQ(moveTo(1, 6), 1);
    EXPECT_EQ(moveTo(3, 1), 1);
    EXPECT_EQ(moveTo(2, 1), 2);
    QTest::keyClick(g, Qt::Key_Down);  // the keyboard is held to the same check
    EXPECT_EQ(g->currentRow() + 1, 2);

    // a caption of blanks counts as empty
    QList<bills::CriteriaRow> rows(1);
    rows[0].at(2) = QStringLiteral("  ");
    rows[0].at(5) = QStringLiteral("等于");
    find.setRows(rows);
    EXPECT_EQ(moveTo(2, 1), 1);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

TEST_F(FindWindowTest, LockedColumnsStayInPlaceAndTheCountIsKeptForTheNextList) {
    kv::IniFile(layoutFile()).write(QStringLiteral("LockCols"), QStringLiteral("A1"), QStringLiteral("0"));
    for (int i = 0; i < 40; ++i) receipt(1, {"1"});
    {
        BillFindWindow find(settings);
        BillResultWindow* w = query(find);
        EXPECT_EQ(w->lockedColumns(), 0);
        EXPECT_EQ(w->frozenGrid(), nullptr);
        EXPECT_EQ(w->actLockCols->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));

        QString asked, proposed;
        w->askText = [&](const QString& prompt, const QString& p) -> std::optional<QString> {
            asked = prompt;
            proposed = p;
            return QStringLiteral("2");
        };
        w->actLockCols->trigger();
        EXPECT_EQ(asked, QStringLiteral("请输入锁定列数(整型)"));
        EXPECT_EQ(proposed, QStringLiteral("0"));
        EXPECT_EQ(w->lockedColumns(), 2);
        QTableView* frozen = w->frozenGrid();
        ASSERT_NE(frozen, nullptr);
        EXPECT_TRUE(frozen->isVisible());
        for (int c = 0; c < w->model()->columnCount(); ++c) EXPECT_EQ(frozen->isColumnHidden(c), c >= 2) << c;
        EXPECT_EQ(frozen->width(), w->grid()->columnWidth(0) + w->grid()->columnWidth(1));
        // the locked columns follow the rows and the selection of the list
        EXPECT_EQ(frozen->selectionModel(), w->grid()->selectionModel());
        w->grid()->verticalScrollBar()->setValue(5);
        EXPECT_EQ(frozen->verticalScrollBar()->value(), 5);
        w->grid()->setColumnWidth(1, 150);
        EXPECT_EQ(frozen->columnWidth(1), 150);
        EXPECT_EQ(frozen->width(), w->grid()->columnWidth(0) + 150);

        // answers that are not a count the list can lock change nothing
        for (const char* bad : {"abc", "", " ", "-1", "6", "1e9"}) {
            EXPECT_FALSE(w->setLockedColumns(QString::fromUtf8(bad))) << bad;
            EXPECT_EQ(w->lockedColumns(), 2) << bad;
        }
        w->askText = [](const QString&, const QString&) -> std::optional<QString> { return std::nullopt; };
        EXPECT_FALSE(w->lockColumns());
        EXPECT_EQ(w->lockedColumns(), 2);
        EXPECT_TRUE(w->setLockedColumns(QStringLiteral("2.5")));  // halves to even
        EXPECT_EQ(w->lockedColumns(), 2);
        EXPECT_TRUE(w->setLockedColumns(QStringLiteral("5")));  // every column
        EXPECT_TRUE(w->setLockedColumns(QStringLiteral("0")));
        EXPECT_FALSE(frozen->isVisible());
        w->accept();
    }
    EXPECT_EQ(kv::IniFile(layoutFile()).read(QStringLiteral("LockCols"), QStringLiteral("A1")), "0");
    {
        BillFindWindow find(settings);
        BillResultWindow* w = query(find);
        EXPECT_EQ(w->lockedColumns(), 0);
        ASSERT_TRUE(w->setLockedColumns(QStringLiteral("3")));
        w->accept();
    }
    EXPECT_EQ(kv::IniFile(layoutFile()).read(QStringLiteral("LockCols"), QStringLiteral("A1")), "3");
    {
        // the next list locks the kept count at once
        BillFindWindow find(settings);
        BillResultWindow* w = query(find);
        EXPECT_EQ(w->lockedColumns(), 3);
        ASSERT_NE(w->frozenGrid(), nullptr);
        EXPECT_TRUE(w->frozenGrid()->isVisible());
        EXPECT_FALSE(w->frozenGrid()->isColumnHidden(2));
        EXPECT_TRUE(w->frozenGrid()->isColumnHidden(3));
        w->accept();
    }
}

TEST_F(FindWindowTest, KindsChoiceListAddsItsComparisonToTheQuery) {
    const qint64 a = receipt(1, {"1"});
    const qint64 b = receipt(1, {"3"});
    {
        BillFindWindow plain(settings);
        EXPECT_EQ(plain.choiceBox(), nullptr);  // a kind without a choice list shows none
    }
    settings.kind.queryChoice.label = QStringLiteral("比较");
    settings.kind.queryChoice.options = {{QStringLiteral("数量大"), 0, "fqty2", ">", "famount"},
                                         {QStringLiteral("数量小"), 1, "fqty2", "<=", "famount"},
                                         {QStringLiteral("全部"), 10, {}, {}, {}}};
    settings.kind.queryChoice.initialIndex = 2;
    BillFindWindow find(settings);
    ASSERT_NE(find.choiceBox(), nullptr);
    EXPECT_EQ(find.choiceBox()->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(listedBills(query(find)), (QList<qint64>{a, b}));
    find.choiceBox()->setCurrentIndex(1);
    EXPECT_TRUE(listedBills(query(find)).isEmpty());
    find.choiceBox()->setCurrentIndex(0);
    EXPECT_EQ(listedBills(query(find)), (QList<qint64>{a, b}));

    // an option whose column or operator is not valid is refused before anything runs
    for (const auto& [left, op] :
         {std::pair<QString, QString>{"fqty2 OR 1=1 --", ">"}, {"fqty2", "; DROP"}}) {
        settings.kind.queryChoice.options[0].leftField = left;
        settings.kind.queryChoice.options[0].op = op;
        kv::MsgBoxScript box;
        EXPECT_FALSE(find.runQuery());
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("比较的条件无效!")});
    }
    EXPECT_EQ(count("SELECT count(*) FROM icstockbill"), 2);
}

}  // namespace

namespace {

// Enter in the query window runs the query: the result list opens and no scheme name is asked for.
TEST_F(FindWindowTest, EnterRunsTheQueryWhereverTheCursorIs) {
    receipt(1, {"1"}, QStringLiteral("01.001"));
    kv::MsgBoxScript box;
    for (const char* where : {"grid", "lv", "PC1"}) {
        BillFindWindow find(settings);
        int asked = 0;
        find.askText = [&](const QString&) -> std::optional<QString> {
            ++asked;
            return std::nullopt;
        };
        find.periodBox()->setCurrentIndex(4);
        find.show();
        QApplication::setActiveWindow(&find);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&find));
        QWidget* target = QLatin1String(where) == QLatin1String("grid")
                              ? static_cast<QWidget*>(find.grid())
                              : find.findChild<QWidget*>(QLatin1String(where));
        ASSERT_NE(target, nullptr) << where;
        target->setFocus();
        QString opened;
        whenModal(QStringLiteral("frmMainBillResult"), [&](QWidget* w) {
            opened = w->windowTitle();
            w->close();
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), 2000);
        EXPECT_EQ(opened, settings.billCaption) << where;
        EXPECT_EQ(asked, 0) << where;
        EXPECT_TRUE(box.texts().isEmpty()) << where << " " << box.last().toStdString();
    }
}

// 过滤 opens the criteria again as they first open: the first row's field has the keyboard, wherever it
// was when the window was left, and the first Enter runs the query into the list.
TEST_F(FindWindowTest, FilterReopensTheCriteriaWithTheFirstFieldFocused) {
    receipt(1, {"1"}, QStringLiteral("01.001"));
    kv::MsgBoxScript box;
    BillFindWindow find(settings);
    find.periodBox()->setCurrentIndex(4);  // 全部
    find.show();
    QApplication::setActiveWindow(&find);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&find));
    EXPECT_EQ(QApplication::focusWidget(), find.grid());
    // left by a click on 确定, which takes the keyboard
    find.findChild<QPushButton*>(QStringLiteral("cmdXPOK"))->setFocus();
    find.grid()->setCurrentCell(2, bills::CriteriaGrid::cValue);
    ASSERT_TRUE(find.runQuery());
    find.hide();
    BillResultWindow* list = find.resultWindow();
    list->show();
    QApplication::setActiveWindow(list);
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));

    bool checked = false;
    whenModal(QStringLiteral("frmMainBillFind"), [&](QWidget* w) {
        checked = true;
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        EXPECT_EQ(QApplication::focusWidget(), find.grid());
        EXPECT_EQ(find.grid()->currentRow(), 0);
        EXPECT_EQ(find.grid()->currentColumn(), int(bills::CriteriaGrid::cCaption));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Enter did nothing: closed, so the test goes on
        if (w->isVisible()) {
            ADD_FAILURE() << "Enter left the criteria open";
            w->hide();
        }
    });
    list->actFilter->trigger();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(find.isVisible());
    EXPECT_EQ(list->model()->rowCount(), 2);  // the line and the totals
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    list->close();
}

// 过滤 in a list opened from the query window as the program opens it (modal, OK pressed with the
// keyboard on 确定): the criteria come back over the list with the first row's field holding the
// keyboard, and Enter there runs the query into the list again.
TEST_F(FindWindowTest, FilterInAListOpenedByTheModalQueryWindowReopensItOnTheFirstField) {
    receipt(1, {"1"}, QStringLiteral("01.001"));
    kv::MsgBoxScript box;
    BillFindWindow find(settings);
    find.clearCriteria();
    find.periodBox()->setCurrentIndex(4);  // 全部
    QStringList seen;
    auto* watch = new QTimer;
    watch->setInterval(10);
    int step = 0;
    QObject::connect(watch, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isActiveWindow()) return;
        if (step == 0 && w == &find) {
            step = 1;
            auto* ok = find.findChild<QPushButton*>(QStringLiteral("cmdXPOK"));
            ok->setFocus();
            // each step's keys after the tick: a timer does not tick while its own tick runs
            QTimer::singleShot(0, ok, [ok] { QTest::keyClick(ok, Qt::Key_Space); });  // 确定: the list
        } else if (step == 1 && w == find.resultWindow()) {
            step = 2;
            QTimer::singleShot(0, w, [&] {
                find.resultWindow()->actFilter->trigger();  // returns when the criteria are left
                seen << QStringLiteral("filter done: %1 rows").arg(find.resultWindow()->model()->rowCount());
                find.resultWindow()->close();
            });
        } else if (step == 2 && w == &find) {
            step = 3;
            QWidget* focus = QApplication::focusWidget();
            seen << QStringLiteral("focus %1 row %2 column %3")
                        .arg(focus ? focus->objectName() : QString())
                        .arg(find.grid()->currentRow())
                        .arg(find.grid()->currentColumn());
            QTimer::singleShot(0, w, [&, focus, w] {
                QTest::keyClick(focus ? focus : w, Qt::Key_Return);
                if (find.isVisible()) {
                    seen << QStringLiteral("Enter left the criteria open");
                    find.hide();
                }
            });
        }
    });
    watch->start();
    QTimer::singleShot(5000, &find, [&] {
        // whatever did not happen, the windows close so the test ends
        if (find.resultWindow()->isVisible()) find.resultWindow()->close();
        find.reject();
    });
    find.exec();
    delete watch;
    EXPECT_EQ(seen, (QStringList{QStringLiteral("focus %1 row 0 column %2")
                                     .arg(find.grid()->objectName())
                                     .arg(int(bills::CriteriaGrid::cCaption)),
                                 QStringLiteral("filter done: 2 rows")}));
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
}

// The focusable widgets from the criteria grid on, in the order Tab visits them.
QStringList focusChain(BillFindWindow& find) {
    QStringList out;
    QWidget* w = find.grid();
    do {
        if (w->isVisibleTo(&find) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            out << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                              : w->objectName());
        w = w->nextInFocusChain();
    } while (w && w != find.grid());
    return out;
}

// The sales issue, the delivery notice and the sales invoice hold the hint, the criteria grid and the
// fixed criteria on one tab "查询条件", with the schemes beside it and without the two unused boxes;
// the other kinds lay them on the window. Either way the window opens with the keyboard in the grid and Tab
// walks the same way.
TEST_F(FindWindowTest, TheSalesKindsHoldTheirCriteriaOnOneTab) {
    settings.kind = *bills::billKind(bills::kPurchaseReceipt);
    QStringList plainChain;
    {
        BillFindWindow plain(settings);
        EXPECT_EQ(plain.findChild<QTabWidget*>(QStringLiteral("SSTab1")), nullptr);
        plain.show();
        plainChain = focusChain(plain);
    }
    ASSERT_GT(plainChain.size(), 8);
    EXPECT_EQ(plainChain.first(), QStringLiteral("fps1"));
    for (const bills::BillKindDef& k : bills::allBillKinds()) {
        if (k.kind == bills::kOpening) continue;
        SCOPED_TRACE(k.kind);
        settings.kind = k;
        settings.billCaption = k.caption;
        BillFindWindow find(settings);
        find.show();
        QApplication::setActiveWindow(&find);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&find));
        EXPECT_EQ(QApplication::focusWidget(), find.grid());
        auto* tabs = find.findChild<QTabWidget*>(QStringLiteral("SSTab1"));
        const bool sales = k.kind == bills::kSalesIssue || k.kind == bills::kDeliveryNotice ||
                           k.kind == bills::kSalesInvoice;
        ASSERT_EQ(tabs != nullptr, sales);
        // the unused boxes 钩稽情况 and 对等核销 stand greyed, except on the windows of the sales kinds and
        // the money kinds
        const bool unusedHidden = sales || k.kind == bills::kPayment || k.kind == bills::kMoneyReceipt;
        for (const char* name : {"PC0", "Label2_0", "PC5", "Label2_5"}) {
            auto* w = find.findChild<QWidget*>(QLatin1String(name));
            ASSERT_NE(w, nullptr) << name;
            EXPECT_EQ(w->isVisible(), !unusedHidden) << name;
        }
        for (const char* name : {"PC0", "PC5"})
            EXPECT_FALSE(find.findChild<QWidget*>(QLatin1String(name))->isEnabled()) << name;
        if (!tabs) continue;
        ASSERT_EQ(tabs->count(), 1);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("查询条件"));
        QWidget* page = tabs->widget(0);
        for (QWidget* on :
             {static_cast<QWidget*>(find.grid()), find.findChild<QWidget*>(QStringLiteral("Label1_0")),
              static_cast<QWidget*>(find.periodBox()), static_cast<QWidget*>(find.auditBox()),
              static_cast<QWidget*>(find.voidBox()), static_cast<QWidget*>(find.redBox())})
            EXPECT_TRUE(on && page->isAncestorOf(on)) << (on ? on->objectName().toStdString() : "missing");
        EXPECT_FALSE(page->isAncestorOf(find.schemeList()));
        EXPECT_FALSE(page->isAncestorOf(find.findChild<QWidget*>(QStringLiteral("cmdXPOK"))));
        EXPECT_EQ(focusChain(find), plainChain);
    }
}

// On a 1280×800 screen every kind's query window opens with the four columns of its criteria grid
// whole, beside the schemes where the kind keeps them, and the batch picker with every measure of a
// batch in sight; both within the screen.
TEST_F(FindWindowTest, QueryWindowsAndTheBatchPickerOpenWithEveryColumnInSight) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1280, 800));
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bills::BillKindDef& k : bills::allBillKinds()) {
        if (k.kind == bills::kOpening) continue;
        SCOPED_TRACE(k.kind);
        settings.kind = k;
        settings.billCaption = k.caption;
        BillFindWindow find(settings);
        find.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&find));
        EXPECT_TRUE(free.contains(find.frameGeometry()));
        EXPECT_EQ(kvuitest::cutColumns(find.grid()), QStringList()) << find.width();
    }
    bills::BatchRow tiles;
    tiles.batchNo = QStringLiteral("B-2026-001");
    tiles.itemType = 1;
    tiles.warehouseName = QStringLiteral("成品仓");
    tiles.boxes = kv::Decimal(120);
    tiles.pieces = kv::Decimal(960);
    tiles.area = kv::Decimal::parse(QStringLiteral("1234.56"));
    tiles.amount = kv::Decimal::parse(QStringLiteral("98765.43"));
    bills::BatchRow glue = tiles;
    glue.itemType = 2;
    glue.quantity = kv::Decimal(135);
    bills::BatchPickerDialog picker({tiles, glue});
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    EXPECT_TRUE(free.contains(picker.frameGeometry()));
    EXPECT_EQ(kvuitest::cutColumns(picker.list()), QStringList()) << picker.width();
}

// The query window of every kind opens over the window that opened it (a bill window the user left
// low on the right, whose picker asks another kind's bills), within the screen; the list of what it
// found opens over the query, which hides itself then, and the batch picker over its bill window.
TEST_F(FindWindowTest, QueryListAndBatchPickerOpenOverTheWindowThatOpenedThem) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1280, 800));
    kv::MsgBoxScript box;
    QWidget billWindow;
    billWindow.setGeometry(880, 520, 380, 260);
    billWindow.show();
    billWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&billWindow));
    for (const bills::BillKindDef& k : bills::allBillKinds()) {
        if (k.kind == bills::kOpening) continue;
        SCOPED_TRACE(k.kind);
        settings.kind = k;
        settings.billCaption = k.caption;
        BillFindWindow find(settings);
        find.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&find));
        kvuitest::expectOverOpener(&find, &billWindow);
        find.periodBox()->setCurrentIndex(4);
        ASSERT_TRUE(find.runQuery());
        find.hide();
        BillResultWindow* list = find.resultWindow();
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
        kvuitest::expectOverOpener(list, &find);
        list->close();
        billWindow.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&billWindow));
    }
    bills::BatchRow row;
    row.batchNo = QStringLiteral("B-2026-001");
    row.itemType = 1;
    bills::BatchPickerDialog picker({row}, &billWindow);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    kvuitest::expectOverOpener(&picker, &billWindow);
}

// The list of the bills a query found opens wide enough for every column of its kind where the screen
// holds them, and as wide as the screen lets it where it does not.
TEST_F(FindWindowTest, ResultListsOpenWideEnoughForTheirColumns) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1280, 800));
    kv::MsgBoxScript box;
    int whole = 0;
    for (const bills::BillKindDef& k : bills::allBillKinds()) {
        if (k.kind == bills::kOpening) continue;
        SCOPED_TRACE(k.kind);
        settings.kind = k;
        settings.billCaption = k.caption;
        BillFindWindow find(settings);
        BillResultWindow* w = query(find);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        const QStringList cut = kvuitest::cutColumns(w->grid());
        if (cut.isEmpty())
            ++whole;
        else
            EXPECT_EQ(w->width(), kvui::screenRoom(w).width()) << cut.join(u' ').toStdString();
        w->close();
    }
    // the money bills' lists are among those the screen holds
    EXPECT_GE(whole, 2);
}

// The state boxes that a kind's window shows stand three to a row in their order (钩稽情况, period, 审核标志;
// 作废标志, 红蓝字, 对等核销), each caption before its box: a box the kind leaves out leaves no empty cell,
// the boxes after it move up, and the row starts with the first box shown.
TEST_F(FindWindowTest, TheStateBoxesShownCloseUpWhereOthersAreLeftOut) {
    struct Case {
        int kind;
        QStringList shown;
    };
    const Case cases[] = {
        {bills::kPurchaseReceipt, {"PC0", "PC1", "PC2", "PC3", "PC4", "PC5"}},
        {bills::kSalesIssue, {"PC1", "PC2", "PC3", "PC4"}},
        {bills::kMoneyReceipt, {"PC1", "PC2", "PC3"}},
        {bills::kPayment, {"PC1", "PC2", "PC3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        settings.kind = *bills::billKind(c.kind);
        settings.billCaption = settings.kind.caption;
        BillFindWindow find(settings);
        find.show();
        QGridLayout* boxes = nullptr;
        for (QGridLayout* g : find.findChildren<QGridLayout*>())
            if (g->indexOf(find.periodBox()) >= 0) boxes = g;
        ASSERT_NE(boxes, nullptr);
        QStringList visible;
        for (int i = 0; i < 6; ++i) {
            auto* box = find.findChild<QComboBox*>(QStringLiteral("PC%1").arg(i));
            auto* caption = find.findChild<QLabel*>(QStringLiteral("Label2_%1").arg(i));
            ASSERT_TRUE(box && caption);
            EXPECT_EQ(caption->isVisible(), box->isVisible()) << i;
            if (!box->isVisible()) continue;
            const int cell = int(visible.size());
            visible << box->objectName();
            int row = -1, column = -1, rows = 0, columns = 0;
            boxes->getItemPosition(boxes->indexOf(caption), &row, &column, &rows, &columns);
            EXPECT_EQ(std::pair(row, column), std::pair(cell / 3, cell % 3 * 2))
                << caption->text().toStdString();
            boxes->getItemPosition(boxes->indexOf(box), &row, &column, &rows, &columns);
            EXPECT_EQ(std::pair(row, column), std::pair(cell / 3, cell % 3 * 2 + 1)) << i;
        }
        EXPECT_EQ(visible, c.shown);
    }
}

}  // namespace

// The line picker by keyboard: the list opens with the keyboard in it, Enter or Space marks the
// current line, the arrows move without losing the marks, 下推 shows its key on its button and in
// the 编辑 menu (Alt+E), and Ctrl+D hands the marked lines over. Escape hands over nothing, even
// with lines marked.
TEST_F(FindWindowTest, TheLinePickerIsDrivenByTheKeyboard) {
    const qint64 a = receipt(1, {"1", "2", "3"});
    const qint64 b = receipt(1, {"4"});
    db.exec("UPDATE icstockbill SET fstatus = 1");
    kv::MsgBoxScript box;
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* target = QApplication::activePopupWidget();
        QTest::keyClick(target ? target : QApplication::focusWidget(), k, m);
    };
    for (Qt::Key last : {Qt::Key_D, Qt::Key_Escape}) {
        SCOPED_TRACE(last == Qt::Key_D ? "下推" : "Escape");
        bool listed = false;
        whenModal(QStringLiteral("frmMainBillFind"), [&](QWidget* find) {
            static_cast<BillFindWindow*>(find)->periodBox()->setCurrentIndex(4);  // 全部
            QApplication::setActiveWindow(find);
            whenModal(QStringLiteral("frmMainBillResult"), [&](QWidget* list) {
                listed = true;
                QApplication::setActiveWindow(list);
                ASSERT_TRUE(QTest::qWaitForWindowActive(list));
                auto* w = static_cast<BillResultWindow*>(list);
                ASSERT_EQ(QApplication::focusWidget(), w->grid());
                w->grid()->setCurrentIndex(w->model()->index(0, 0));
                key(Qt::Key_Return);
                for (int i = 0; i < 3; ++i) key(Qt::Key_Down);
                key(Qt::Key_Space);
                EXPECT_EQ(w->selectedLines(), (QList<QPair<qint64, qint64>>{{a, 1}, {b, 1}}));
                key(Qt::Key_Up);
                key(Qt::Key_Return);
                key(Qt::Key_Return);  // marked and unmarked again
                EXPECT_EQ(w->selectedLines().size(), 2);

                QToolButton* button = nullptr;
                for (QToolButton* t : w->findChildren<QToolButton*>())
                    if (t->isVisible() && t->text().contains(QStringLiteral("下推"))) button = t;
                ASSERT_NE(button, nullptr);
                EXPECT_TRUE(button->text().contains(QStringLiteral("Ctrl+D")))
                    << button->text().toStdString();
                key(Qt::Key_E, Qt::AltModifier);
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                ASSERT_NE(menu, nullptr);
                EXPECT_TRUE(menu->actions().contains(w->actDown));
                key(Qt::Key_Escape);
                key(Qt::Key_Escape);
                ASSERT_EQ(QApplication::focusWidget(), w->grid());
                key(last, last == Qt::Key_D ? Qt::ControlModifier : Qt::NoModifier);
            });
            key(Qt::Key_Return);
        });
        bills::BillLibrary lib(kind, &db);
        lib.findInfo2(QString());
        EXPECT_TRUE(listed);
        if (last == Qt::Key_D) {
            EXPECT_EQ(lib.ReturnString, QStringLiteral("%1,%2").arg(a).arg(b));
            EXPECT_EQ(lib.ReturnString1, QStringLiteral("1,1"));
        } else {
            EXPECT_TRUE(lib.ReturnString.isEmpty());
            EXPECT_TRUE(lib.ReturnString1.isEmpty());
        }
        EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    }
}
