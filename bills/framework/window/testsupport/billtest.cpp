/*
 * Drives bill windows as a user would, through key clicks, current cells and toolbar actions, and
 * checks what they then show. Settings are built first and a window is opened on them; its cells
 * are then found by role through the window's layout, with rows and columns counted from 1 here
 * and from 0 in the Qt models. Message boxes are answered and read back through a MsgBoxScript,
 * while modal windows, which would block a test, are met by timers or by a hook on the window
 * class. Login and number settings sit in the shared kv::session(), so a change made by one step
 * holds for the next until it is set back.
 */
#include "bills/framework/window/testsupport/billtest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "bills/framework/headervalue.h"
#include "bills/framework/window/batchpicker.h"
#include "bills/framework/window/billfindwindow.h"
#include "bills/framework/window/billresultwindow.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/negativestockwindow.h"

namespace billtest {

// The settings keep a bare pointer to db, so db has to outlive them.
bills::LibrarySettings librarySettings(kv::Database& db, int kind) {
    bills::LibrarySettings s;
    useKind(s, kind);
    s.periodStartDate = QStringLiteral("2026-01-01");
    s.db = &db;
    return s;
}

void useKind(bills::LibrarySettings& settings, int kind) {
    // The result of billKind() is dereferenced at once, so kind must be one it knows.
    settings.kind = *bills::billKind(kind);
    settings.billCaption = settings.kind.caption;
}

std::unique_ptr<bills::BillWindow> openWindow(bills::LibrarySettings& settings, qint64 billId,
                                              const std::function<void(bills::BillWindow&)>& beforeOpen,
                                              int afterSaveNew) {
    auto w = std::make_unique<bills::BillWindow>(settings);
    if (beforeOpen) beforeOpen(*w);
    bills::BillWindowRequest r;
    // Id 7 gives mode 1, billId 7 and the list {"7"}; id 0 leaves the request at its defaults,
    // which open a new bill.
    if (billId) {
        r.windowMode = 1;
        r.billId = billId;
        r.navigationIds = {QString::number(billId)};
    }
    w->open(r);
    // Set after open(), so the value given here stands whatever open() left there.
    w->afterSaveNew = afterSaveNew;
    w->show();
    return w;
}

bool enterHeader(bills::BillWindow& w, int index, const QString& code) {
    bills::HeadEdit* f = w.headerField(index);
    // Key clicks add to the text already in the field, hence the clear. Validation is then called
    // directly instead of by moving the focus, and its verdict is the result.
    f->edit()->clear();
    QTest::keyClicks(f->edit(), code);
    return w.validateHeadField(f);
}

int roleColumn(bills::BillWindow& w, int role) { return w.layout().roleColumn(role); }

namespace {
// The common path of typeCell and typeCellChecked. For row 1 and c 3 the text goes to model index
// (0, 2) and the cursor then to (0, 3). The result comes from asking the grid where the cursor
// really is: a cell that holds it back gives false.
bool typeInto(bills::BillWindow& w, int row, int c, const QString& text, bool textMayBeRefused) {
    auto* m = w.gridModel();
    w.grid()->setCurrentIndex(m->index(row - 1, c - 1));
    if (!m->setData(m->index(row - 1, c - 1), text, Qt::EditRole) && !textMayBeRefused) return false;
    w.grid()->setCurrentIndex(m->index(row - 1, c));
    return w.grid()->currentIndex() == m->index(row - 1, c);
}
}  // namespace

bool typeCell(bills::BillWindow& w, int row, int c, const QString& text) {
    return typeInto(w, row, c, text, true);
}

bool typeCellChecked(bills::BillWindow& w, int row, int c, const QString& text) {
    return typeInto(w, row, c, text, false);
}

QString shownText(bills::BillWindow& w, int row, int role) {
    return w.lines().displayText(row, roleColumn(w, role));
}

QString totalText(bills::BillWindow& w, int role) {
    // The line grid and the totals share their column order, so one role column serves both. The
    // totals stand in model row 0.
    return w.totalsGrid()->model()->index(0, roleColumn(w, role) - 1).data().toString();
}

bool roleHidden(bills::BillWindow& w, int role) {
    // A column hidden in just one of the two grids counts as not hidden.
    return w.grid()->isColumnHidden(roleColumn(w, role) - 1) &&
           w.totalsGrid()->isColumnHidden(roleColumn(w, role) - 1);
}

QStringList hiddenColumnCaptions(bills::BillWindow& w) {
    QStringList out;
    for (int c = 1; c <= w.layout().layoutColumns(); ++c) {
        const bool hidden = w.grid()->isColumnHidden(c - 1);
        // The list follows the line grid; a totals grid that differs records a failure naming the
        // column and the loop goes on.
        EXPECT_EQ(w.totalsGrid()->isColumnHidden(c - 1), hidden) << c;
        if (hidden) out << w.layout().column(c)->caption;
    }
    return out;
}

bills::BillResultWindow* listBill(bills::BillFindWindow& find, qint64 id) {
    find.clearCriteria();
    find.periodBox()->setCurrentIndex(4);  // 全部
    find.voidBox()->setCurrentIndex(2);    // void bills listed too
    EXPECT_TRUE(find.runQuery());
    bills::BillResultWindow* list = find.resultWindow();
    list->show();
    // The selects below only add rows, so a selection left from before would bring other bills
    // into the check.
    list->grid()->clearSelection();
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (const bills::ResultLine* l = list->model()->line(r); l && l->billId == id)
            list->grid()->selectionModel()->select(list->model()->index(r, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // A bill may fill several rows, and each of them is selected, yet its id must be reported
    // once.
    EXPECT_EQ(list->selectedBillIds(), QList<qint64>{id});
    return list;
}

QList<ItemTypeColumnCase> seedItemTypeColumnCases(kv::Database& db, int typeId, const QString& letter) {
    db.exec(
        "UPDATE tblBillInfoEntry SET fIsVisible = 0 WHERE fTypeId = ? AND fFieldName IN ('fqty2', 'fmemory')",
        {typeId});
    const QString unit = QStringLiteral("单位"), batch = QStringLiteral("批次号"),
                  boxes = QStringLiteral("箱数"), loose = QStringLiteral("散片"),
                  pieces = QStringLiteral("片数"), area = QStringLiteral("平方米"),
                  qty = QStringLiteral("数量"), memo = QStringLiteral("备注");
    // The two lists are the captions hidden on opening and after a raw material's line. For user 4
    // the unit and the quantity come back, leaving batch and memo; user 5 keeps all six hidden.
    // User 6 gets the same tblEntryVisible rows as the others, but as administrator is expected to
    // miss only the memo.
    const QList<ItemTypeColumnCase> cases = {
        {"all items", 2, 0, false, {batch, memo}, {batch, memo}},
        {"restriction NULL", 3, -1, false, {batch, memo}, {batch, memo}},
        {"finished goods", 4, 1, false, {unit, batch, qty, memo}, {batch, memo}},
        {"raw materials",
         5,
         2,
         false,
         {batch, boxes, loose, pieces, area, memo},
         {batch, boxes, loose, pieces, area, memo}},
        {"administrator restricted to raw materials", 6, 2, true, {memo}, {memo}},
    };
    for (const ItemTypeColumnCase& c : cases) {
        addUser(db, c.user, c.itemType, letter);
        for (const char* f : {"fzs", "fbatchno"})
            db.exec(
                "INSERT INTO tblEntryVisible (fUserId, fTypeId, fBillTypeId, fFieldName) VALUES (?, ?, 1, ?)",
                {c.user, typeId, QString::fromLatin1(f)});
    }
    return cases;
}

void expectItemTypeColumns(const QList<ItemTypeColumnCase>& cases,
                           const std::function<std::unique_ptr<bills::BillWindow>()>& open,
                           kv::MsgBoxScript& box) {
    for (const ItemTypeColumnCase& c : cases) {
        SCOPED_TRACE(c.who);
        // The login comes before open(), so that the window is built for this case's user.
        loginAs(c.user, c.admin);
        auto w = open();
        // Captions come in column order and the lists are compared whole, so the expected captions
        // must stand in that order too.
        EXPECT_EQ(hiddenColumnCaptions(*w), c.hidden);
        ASSERT_TRUE(typeCell(*w, 1, roleColumn(*w, bills::RoleItem), QStringLiteral("02.001")));
        EXPECT_EQ(hiddenColumnCaptions(*w), c.hiddenAfterRaw);
        ASSERT_TRUE(typeCell(*w, 2, roleColumn(*w, bills::RoleItem), QStringLiteral("01.001")));
        EXPECT_EQ(hiddenColumnCaptions(*w), c.hiddenAfterRaw);  // a finished good brings nothing back
        closeDiscarding(*w, box);
    }
}

void expectSaveRefused(bills::BillWindow& w, kv::MsgBoxScript& box, const QString& text) {
    // Cleared first, so that last() can only give a text shown by this save.
    box.clear();
    EXPECT_FALSE(w.save());
    EXPECT_EQ(box.last(), text);
    EXPECT_EQ(w.windowMode(), 0);
}

BatchLookUp lookUpBatch(bills::BillWindow& w, kv::Database& db, const QString& answer) {
    // The picker stays set on w after the return, so its record is shared instead of a local, and
    // db must outlive any later look-up.
    auto seen = std::make_shared<BatchLookUp>();
    w.pickBatch = [seen, &db, answer](qint64 item, qint64 stockId) {
        seen->warehouse = stockId;
        for (const bills::BatchRow& r : bills::loadBatchRows(db, item, stockId)) seen->listed << r.batchNo;
        return answer;
    };
    // The look-up is told only a column; the current cell puts it on the first line.
    w.grid()->setCurrentIndex(w.gridModel()->index(0, 0));
    w.lookUpLineCell(roleColumn(w, bills::RoleBatchNo));
    // A copy, so that later look-ups do not change the result. Its warehouse is still -1 when the
    // picker was never asked.
    BatchLookUp out = *seen;
    out.listed.sort();
    return out;
}

// The two texts differ in one character, 先 against 选, and each is compared exactly.
void expectUnsavedRefusesCheckAndPreview(bills::BillWindow& w, kv::MsgBoxScript& box) {
    w.toolbarAction("Check")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("请先保存单据!"));
    w.toolbarAction("Preview")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("请选保存单据!"));
}

void expectCustomerBillWindowRefusals(const std::function<std::unique_ptr<bills::BillWindow>()>& open,
                                      kv::MsgBoxScript& box, const QString& takenNumber) {
    // Each prepare fills the bill except for one missing or wrong thing, so the text shown tells
    // which check stopped the save.
    struct Case {
        const char* what;
        std::function<void(bills::BillWindow&)> prepare;
        const char* text;
    };
    auto item = [](bills::BillWindow& w, const QString& code) {
        typeCell(w, 1, roleColumn(w, bills::RoleItem), code);
    };
    auto lines = [&](bills::BillWindow& w) {
        item(w, QStringLiteral("02.001"));
        typeCell(w, 1, roleColumn(w, bills::RoleQuantity), QStringLiteral("2"));
    };
    auto customer = [](bills::BillWindow& w) { enterHeader(w, 1, QStringLiteral("01.001")); };
    const QList<Case> cases = {
        {"customer", [&](bills::BillWindow& w) { lines(w); }, "客户不能为空"},
        {"no lines", [&](bills::BillWindow& w) { customer(w); }, "请录入明细!"},
        {"quantity",
         [&](bills::BillWindow& w) {
             customer(w);
             item(w, QStringLiteral("01.001"));
             typeCell(w, 1, roleColumn(w, bills::RoleUnitPrice), QStringLiteral("3"));
         },
         "第1行数量、箱、片、平方不能同时为空！"},
        {"typed number blank",
         [&](bills::BillWindow& w) {
             // Switched on after the window has opened; logInAgain switches it off before the next
             // case.
             kv::session().isUpdateBillNo = 1;
             customer(w);
             lines(w);
             // A single space has to count as no number.
             w.billNoField()->setText(QStringLiteral(" "));
         },
         "请输入单据编号!"},
        {"typed number taken",
         [&](bills::BillWindow& w) {
             kv::session().isUpdateBillNo = 1;
             customer(w);
             lines(w);
             w.billNoField()->setText(takenNumber);
         },
         "单据编号不能重复!"},
        {"right",
         [&](bills::BillWindow& w) {
             customer(w);
             lines(w);
             // The user changes once the bill is complete, so opening and typing run as
             // administrator and just the save meets the missing right.
             loginAs(77, false);
         },
         "您无此权限！请与系统管理员联系"},
    };
    // Undoes what a case changed in the session. It runs before each case and again after the
    // last, for the checks that follow and for the caller.
    auto logInAgain = [] {
        kv::session().isUpdateBillNo = 0;
        loginAs(1, true);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logInAgain();
        auto w = open();
        c.prepare(*w);
        expectSaveRefused(*w, box, QString::fromUtf8(c.text));
        closeDiscarding(*w, box);
    }
    logInAgain();

    // codes that name nothing; a bill never saved
    auto w = open();
    box.clear();
    EXPECT_FALSE(enterHeader(*w, 1, QStringLiteral("99")));
    EXPECT_EQ(box.last(), QStringLiteral("客户输入不正确"));
    // typeCell lets a refused text pass, so false here means that the cursor was kept in the cell.
    EXPECT_FALSE(typeCell(*w, 1, roleColumn(*w, bills::RoleItem), QStringLiteral("NOPE")));
    EXPECT_EQ(box.last(), QStringLiteral("物料代码录入错误!"));
    w->toolbarAction("Check")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("请先保存单据!"));
    w->toolbarAction("Print")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("请选保存单据!"));
    closeDiscarding(*w, box);
}

void closeDiscarding(bills::BillWindow& w, kv::MsgBoxScript& box) {
    // The answer must be waiting before close(), which may ask within the call.
    box.answer(QMessageBox::No);
    w.close();
}

QString modalTitle(const std::function<void()>& call) {
    QString seen;
    // The zero timer fires in the event loop that the modal window runs inside call(). It fires
    // once, so call() must reach its modal window before it processes other events.
    QTimer t;
    t.setSingleShot(true);
    QObject::connect(&t, &QTimer::timeout, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            seen = m->windowTitle();
            m->close();
        }
    });
    t.start(0);
    call();
    // When no event loop ran, the timer is still pending and is dropped here.
    t.stop();
    return seen;
}

void pressKey(Qt::Key k, Qt::KeyboardModifiers m) {
    QWidget* target = QApplication::activePopupWidget();
    if (!target) target = QApplication::focusWidget();
    // With neither a popup nor a focus widget the failure is recorded and no key is sent.
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, k, m);
}

void typeKeys(const QString& text) {
    // The focus widget is asked for again at each character, because a key can move the focus: in
    // a grid the "1" of "12" may open an editor, which then has to get the "2".
    for (const QChar c : text) QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

bool focusIsIn(QWidget* w) {
    QWidget* f = QApplication::focusWidget();
    // Also false when w is null or nothing has the focus.
    return w && f && (f == w || w->isAncestorOf(f));
}

void activate(QWidget* w) {
    QApplication::setActiveWindow(w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
}

void whenModal(const QString& name, std::function<void(QWidget*)> fn) {
    // The timer has no parent; it looks every 10 ms and frees itself once the named window is up
    // and active.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, fn] {
        QWidget* w = QApplication::activeModalWidget();
        // typed keys go to the focus widget, which only an active window has
        if (!w || w->objectName() != name || !w->isActiveWindow()) return;
        // Stopped before fn, which may process events itself and would otherwise be run again by
        // the next tick. deleteLater() is needed because the timer's own signal is still being
        // handled.
        timer->stop();
        timer->deleteLater();
        fn(w);
    });
    timer->start();
}

NegativeStockAnswer::NegativeStockAnswer(kv::Database& db, bool goOn) {
    // The hook is a single slot holding this object's address: a second answerer replaces the
    // first, and the end of either empties it.
    bills::NegativeStockWindow::testHook() = [this, &db, goOn](bills::NegativeStockWindow& w) {
        ++shown;
        // isVisibleTo() tells whether the button shows within w, even if w itself is not on screen
        // yet.
        continueOffered = w.continueButton()->isVisibleTo(&w) && w.continueButton()->isEnabled();
        // The field starts as true, so false proves that the window was shown with no transaction
        // open.
        transactionOpen = db.inTransaction();
        caption = w.windowTitle();
        // The rows and columns kept are those of the latest showing, while shown counts them all.
        rows.clear();
        for (int r = 1; r <= w.list()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c <= 13; ++c) cells << w.text(r, c);
            rows << cells;
        }
        shownColumns.clear();
        hidden.clear();
        for (int c = 1; c <= 13; ++c) (w.list()->isColumnHidden(c - 1) ? hidden : shownColumns) << c;
        (goOn ? w.continueButton() : w.closeButton())->click();
    };
}

NegativeStockAnswer::~NegativeStockAnswer() { bills::NegativeStockWindow::testHook() = nullptr; }

void forgetWindowAnswerers() { bills::NegativeStockWindow::testHook() = nullptr; }

void BillKindTest::SetUp() {
    // Runs first, because the settings are made from the fixture's db.
    BillKindFixture::SetUp();
    settings = librarySettings(db, kind());
}

ReceiptWindowTest::ReceiptWindowTest() : BillKindTest(bills::kPurchaseReceipt) {}

std::unique_ptr<bills::BillWindow> ReceiptWindowTest::typedReceipt() {
    // With this at 0 the receipt needs no typed number.
    kv::session().isUpdateBillNo = 0;
    auto w = window();
    w->dateField()->setDate(QDate(2026, 1, 9));
    EXPECT_TRUE(enterHeader(*w, 1, QStringLiteral("01")));
    EXPECT_TRUE(enterHeader(*w, 2, QStringLiteral("01")));
    typeCell(*w, 1, w->layout().roleColumn(bills::RoleItem), QStringLiteral("01.001"));
    typeCell(*w, 1, w->layout().roleColumn(bills::RoleBoxes), QStringLiteral("5"));
    typeCell(*w, 1, w->layout().roleColumn(bills::RoleAmount), QStringLiteral("1000"));
    // Makes sure that the typing reached the bill, so that a later save has something to store.
    EXPECT_TRUE(w->isChanged());
    return w;
}

// Counts the rows of icstockbill whatever their kind, so other stock bills in the table count too.
int ReceiptWindowTest::storedReceipts() { return db.scalar("SELECT count(*) FROM icstockbill").toInt(); }

kv::Decimal ReceiptWindowTest::supplierBalance() {
    return db.scalarDecimal("SELECT famount FROM tblSupply WHERE fitemid = 30");
}

}  // namespace billtest
