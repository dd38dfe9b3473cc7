#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <type_traits>

#include "bills/framework/testsupport/billfixture.h"
#include "bills/framework/window/billlibrary.h"
#include "bills/framework/window/billwindow.h"
#include "common/msgbox.h"

// What the bill kinds' window tests share, over the fixtures without a window
// (bills/framework/testsupport/billfixture.h). A kind's fixture derives from BillKindTest with its kind and
// seeds what its examples need after BillKindTest::SetUp(); its test target links vuskbilltestsupport:
//
//   class XFixture : public billtest::BillKindTest {
//   public:
//       XFixture() : BillKindTest(bills::kX) {}
//       void SetUp() override {
//           BillKindTest::SetUp();
//           receive(1, {billtest::finishedLine(12, "10", "100", "36", "1800")});
//       }
//   };

namespace bills {
class BillFindWindow;
class BillResultWindow;
}  // namespace bills

namespace billtest {

// The settings of a bill kind's library on db, the period starting on 1 January 2026.
bills::LibrarySettings librarySettings(kv::Database& db, int kind);
// Points settings at another kind, its caption with it.
void useKind(bills::LibrarySettings& settings, int kind);
// A bill window on settings, new or showing billId (it alone to page through), and shown.
// beforeOpen adds what a kind's library adds to its windows before they open.
std::unique_ptr<bills::BillWindow> openWindow(bills::LibrarySettings& settings, qint64 billId = 0,
                                              const std::function<void(bills::BillWindow&)>& beforeOpen = {},
                                              int afterSaveNew = 1);
// Types a code into a header field and leaves it.
bool enterHeader(bills::BillWindow& w, int index, const QString& code);
int roleColumn(bills::BillWindow& w, int role);
// Types a text into a cell and moves one cell right, as Tab does. False when the move was refused.
bool typeCell(bills::BillWindow& w, int row, int c, const QString& text);
// The same, false also when the cell refused the text.
bool typeCellChecked(bills::BillWindow& w, int row, int c, const QString& text);
QString shownText(bills::BillWindow& w, int row, int role);
QString totalText(bills::BillWindow& w, int role);
// Hidden in both the line grid and the totals grid.
bool roleHidden(bills::BillWindow& w, int role);
// The captions of the line grid's hidden layout columns; the totals grid hides the same.
QStringList hiddenColumnCaptions(bills::BillWindow& w);

// Lists the bill in the result list with every state and period, selected.
bills::BillResultWindow* listBill(bills::BillFindWindow& find, qint64 id);
// Saves the window: refused with text shown last, and the window still a new bill.
void expectSaveRefused(bills::BillWindow& w, kv::MsgBoxScript& box, const QString& text);

// A save refused once prepare has filled a new bill window of fixture T.
template <class T>
struct RefusalCase {
    const char* what;
    std::function<void(T&, bills::BillWindow&)> prepare;
    const char* text;
};
// Each case on a fresh window of t's, the administrator logged in and typed numbers off; the window
// closed discarding what was typed.
template <class T>
void expectRefusedSaves(const QList<RefusalCase<T>>& cases, std::type_identity_t<T>& t,
                        kv::MsgBoxScript& box);

// The first line's batch cell looked up: the warehouse the batch picker was asked for and the batches
// it listed there, sorted. The picker answers `answer`, then and later.
struct BatchLookUp {
    qint64 warehouse = -1;
    QStringList listed;
};
BatchLookUp lookUpBatch(bills::BillWindow& w, kv::Database& db, const QString& answer);

// A bill never saved can be neither audited nor previewed; each refusal is shown.
void expectUnsavedRefusesCheckAndPreview(bills::BillWindow& w, kv::MsgBoxScript& box);

// The refusals of a new customer bill's window that open makes, each save refused with its text and
// the window left new: no customer, no lines, a line without a measure, a blank typed number,
// takenNumber typed, no right. Then codes that name nothing, and a bill never saved neither audited
// nor printed. The administrator logged in again afterwards.
void expectCustomerBillWindowRefusals(const std::function<std::unique_ptr<bills::BillWindow>()>& open,
                                      kv::MsgBoxScript& box, const QString& takenNumber);

// The library's entry: none of wrongCodes opens a window, openCode opens one, which check looks at.
template <class Library>
void expectEntryOpens(Library& lib, const QStringList& wrongCodes, const QString& openCode,
                      const std::function<void(bills::BillWindow&)>& check);
// The user now logged in lacks the right: openCode opens nothing and the user is told so.
template <class Library>
void expectEntryRefusedWithoutRight(Library& lib, kv::MsgBoxScript& box, const QString& openCode);
// Both, the refusal for user 77 without rights.
template <class Library>
void expectEntryOpensAfterCodeAndRight(Library& lib, kv::MsgBoxScript& box, const QString& wrongCode,
                                       const QString& openCode,
                                       const std::function<void(bills::BillWindow&)>& check);

// Closes the window, answering 否 when it asks whether to save what changed.
void closeDiscarding(bills::BillWindow& w, kv::MsgBoxScript& box);
// Runs call; the first modal window it opens is closed at once. Its title, empty when none opened.
QString modalTitle(const std::function<void()>& call);

// Keys as a user presses them: to the open menu, else to whatever has the keyboard.
void pressKey(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier);
void typeKeys(const QString& text);
// True when the keyboard is in w or one of its children.
bool focusIsIn(QWidget* w);
// Makes w the active window, as the window system would after another closed.
void activate(QWidget* w);
// Runs fn once on the modal window named `name` when it is shown.
void whenModal(const QString& name, std::function<void(QWidget*)> fn);

// What a user restricted to an item type sees hidden of a stock bill's lines.
struct ItemTypeColumnCase {
    const char* who;
    int user;
    int itemType;  // -1: NULL
    bool admin;
    QStringList hidden;          // on opening
    QStringList hiddenAfterRaw;  // after a raw material's line, then a finished good's
};
// The layout of bill type typeId hides the quantity and the remark; users 2 to 6, one for each
// item-type restriction and with every right of `letter`, all hide the pieces and the batch.
// What each of them should see hidden.
QList<ItemTypeColumnCase> seedItemTypeColumnCases(kv::Database& db, int typeId, const QString& letter);

// Each case's user opens a window of open and sees its columns hidden: on opening, after a raw
// material's line, then after a finished good's.
void expectItemTypeColumns(const QList<ItemTypeColumnCase>& cases,
                           const std::function<std::unique_ptr<bills::BillWindow>()>& open,
                           kv::MsgBoxScript& box);

// Answers the negative-stock window as a user would and records what it showed.
struct NegativeStockAnswer {
    NegativeStockAnswer(kv::Database& db, bool goOn);
    ~NegativeStockAnswer();
    NegativeStockAnswer(const NegativeStockAnswer&) = delete;
    NegativeStockAnswer& operator=(const NegativeStockAnswer&) = delete;

    int shown = 0;
    bool continueOffered = false;
    bool transactionOpen = true;
    QString caption;
    QList<QStringList> rows;
    QList<int> shownColumns;  // 1-based
    QList<int> hidden;        // the window's hidden columns, 1-based
};

// Leaves no answerer of the windows a save may raise (the negative-stock window) behind a test.
void forgetWindowAnswerers();

// A fixture without a window with the short names of the window helpers; no answerer left afterwards.
template <class Fixture>
class WindowTest : public Fixture {
public:
    using Fixture::Fixture;
    void TearDown() override {
        forgetWindowAnswerers();
        Fixture::TearDown();
    }

    static bool header(bills::BillWindow& w, int index, const QString& code) {
        return enterHeader(w, index, code);
    }
    static int col(bills::BillWindow& w, int role) { return roleColumn(w, role); }
    static bool type(bills::BillWindow& w, int row, int c, const QString& text) {
        return typeCell(w, row, c, text);
    }
    static QString shown(bills::BillWindow& w, int row, int role) { return shownText(w, row, role); }
    static QString total(bills::BillWindow& w, int role) { return totalText(w, role); }
    static bool hidden(bills::BillWindow& w, int role) { return roleHidden(w, role); }
    static QStringList hiddenColumns(bills::BillWindow& w) { return hiddenColumnCaptions(w); }
    static bills::BillResultWindow* listBill(bills::BillFindWindow& find, qint64 id) {
        return billtest::listBill(find, id);
    }
};

// The demo account set opened, the administrator logged in for January 2026; the session as it was
// and no negative-stock answerer left afterwards.
class DemoSetTest : public WindowTest<DemoSetFixture> {};

// ... with the settings and save context of one bill kind, whose windows window() opens.
class BillKindTest : public WindowTest<BillKindFixture> {
public:
    explicit BillKindTest(int kind) : WindowTest(kind) {}
    void SetUp() override;

    // The kind the windows of the test work on.
    void useKind(int kind) { billtest::useKind(settings, kind); }
    std::unique_ptr<bills::BillWindow> window(qint64 billId = 0) { return openWindow(settings, billId); }

    bills::LibrarySettings settings;
};

// ... on purchase receipts, with one typed and not saved and what its save would change.
class ReceiptWindowTest : public BillKindTest {
public:
    ReceiptWindowTest();
    // A purchase receipt of five boxes of 01.001 for 1000 from supplier 01 (id 30) into warehouse 01, typed
    // and not yet saved.
    std::unique_ptr<bills::BillWindow> typedReceipt();
    int storedReceipts();
    kv::Decimal supplierBalance();
};

template <class T>
void expectRefusedSaves(const QList<RefusalCase<T>>& cases, std::type_identity_t<T>& t,
                        kv::MsgBoxScript& box) {
    for (const RefusalCase<T>& c : cases) {
        SCOPED_TRACE(c.what);
        kv::session().isUpdateBillNo = 0;
        kv::session().isAdmin = true;
        kv::session().userId = 1;
        auto w = t.window();
        c.prepare(t, *w);
        expectSaveRefused(*w, box, QString::fromUtf8(c.text));
        closeDiscarding(*w, box);
    }
}

template <class Library>
void expectEntryOpens(Library& lib, const QStringList& wrongCodes, const QString& openCode,
                      const std::function<void(bills::BillWindow&)>& check) {
    int opened = 0;
    Library::windowHook() = [&](bills::BillWindow& w) {
        ++opened;
        check(w);
    };
    for (const QString& code : wrongCodes) lib.newInfo(code);
    EXPECT_EQ(opened, 0);
    lib.newInfo(openCode);
    EXPECT_EQ(opened, 1);
    Library::windowHook() = nullptr;
}

template <class Library>
void expectEntryRefusedWithoutRight(Library& lib, kv::MsgBoxScript& box, const QString& openCode) {
    int opened = 0;
    Library::windowHook() = [&](bills::BillWindow&) { ++opened; };
    lib.newInfo(openCode);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(box.last(), QStringLiteral("您无此权限！请与系统管理员联系"));
    Library::windowHook() = nullptr;
}

template <class Library>
void expectEntryOpensAfterCodeAndRight(Library& lib, kv::MsgBoxScript& box, const QString& wrongCode,
                                       const QString& openCode,
                                       const std::function<void(bills::BillWindow&)>& check) {
    expectEntryOpens(lib, {wrongCode}, openCode, check);
    kv::session().isAdmin = false;
    kv::session().userId = 77;
    expectEntryRefusedWithoutRight(lib, box, openCode);
}

}  // namespace billtest
