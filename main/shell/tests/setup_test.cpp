/*
 * Exercises the setup windows of an account set, partly through the plain classes that load and
 * save rows and partly through the windows over them. A test loads, edits or types, saves, and
 * then reads the tables, the session and the published values again to see what was written and
 * what was left alone. A refusal is judged by the message shown, the cell the cursor stands on and
 * the stored values, which must not have moved. Grid editors hand over their text through the
 * event queue, so tests that type run the pending events before they look.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <memory>
#include <utility>

#include "bills/framework/billquery.h"
#include "bills/framework/billview.h"
#include "bills/framework/window/billresultwindow.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "common/rows.h"
#include "main/shell/accountsetinfo.h"
#include "main/shell/billnumbering.h"
#include "main/shell/missingnumbers.h"
#include "main/shell/openingbalances.h"
#include "main/shell/tests/shellfixture.h"

using shelltest::ShellFixture;
using namespace vusk;

// ---- account-set information and parameters

TEST_F(ShellFixture, ParametersSaveReloadAndPublishAfterCommit) {
    // The data starts from what is stored, so the assignments below are the only changes the save
    // has to carry.
    AccountSetData d = AccountSetInfo::load(db);
    EXPECT_EQ(d.orgName, QStringLiteral("演示建材有限公司"));
    EXPECT_TRUE(d.allowNegativeStock);  // row 42 "0"
    // A second row is added on purpose: the save must leave this table with exactly one row,
    // whatever number it found.
    db.exec("INSERT INTO tblStockInfo (fOrgName) VALUES ('第二行')");
    // The outer blanks are there to be trimmed; the stored name is compared without them.
    d.orgName = QStringLiteral("  新公司  ");
    d.qtyDecimals = 0;
    d.priceDecimals = 6;
    // The flag is stored the other way round. Loading read "0" in row 42 as allowed; false here
    // must come back as "1" in row 42, in the published gYXFKC and in the session's yxfkc.
    d.allowNegativeStock = false;
    d.reuseFreedNumbers = true;
    d.taxRate = kv::Decimal::parse("13.5");
    d.name = QStringLiteral("新账套");

    FrmStockInfo w;
    w.setData(d);
    ASSERT_TRUE(w.saveAccountSetInfo());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblStockInfo").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT fOrgName FROM tblStockInfo").toString(), QStringLiteral("新公司"));
    EXPECT_EQ(sysValue(42), QStringLiteral("1"));
    EXPECT_EQ(sysValue(8), QStringLiteral("0"));
    EXPECT_EQ(sysValue(43), QStringLiteral("13.5"));
    EXPECT_EQ(sysValue(19), QStringLiteral("1"));
    EXPECT_EQ(db.scalar("SELECT fDescription FROM tblSystemInfo WHERE fTypeId = 7").toString(),
              QStringLiteral("1:单据编号可以修改"));
    // rows the window does not keep are left alone
    EXPECT_EQ(sysValue(1), QStringLiteral("2026"));
    EXPECT_EQ(sysValue(4), QStringLiteral("2026"));
    EXPECT_EQ(sysValue(50), QStringLiteral("0"));
    EXPECT_EQ(published("gYXFKC"), QStringLiteral("1"));
    EXPECT_EQ(published("intZeroNumber"), QStringLiteral("0"));
    EXPECT_EQ(published("fTax1"), QStringLiteral("13.5"));
    EXPECT_EQ(published("gIsAddDelNumber"), QStringLiteral("1"));
    EXPECT_EQ(kv::session().yxfkc, 1);
    EXPECT_EQ(kv::session().accountSetName, QStringLiteral("新账套"));

    // Read from the database and not from the window, so a value the window merely remembers would
    // not pass.
    const AccountSetData back = AccountSetInfo::load(db);
    EXPECT_EQ(back.qtyDecimals, 0);
    EXPECT_FALSE(back.allowNegativeStock);
    EXPECT_TRUE(back.reuseFreedNumbers);
    EXPECT_EQ(back.taxRate, kv::Decimal::parse("13.5"));
    // With 0 decimals the format has no decimal point at all; with 6 it gets a point and six
    // places.
    EXPECT_EQ(AccountSetInfo::displayFormat(0), QStringLiteral("#,###"));
    EXPECT_EQ(AccountSetInfo::displayFormat(6), QStringLiteral("#,###.######"));
}

TEST_F(ShellFixture, PriceAndQuantityDecimalsReachTheBillWindowAndTheResultList) {
    // Follows the two settings from the parameter save to the places that show them. The save
    // comes first, and the bill window and the query are created after it and have to pick up the
    // new decimals.
    AccountSetData d = AccountSetInfo::load(db);
    d.qtyDecimals = 3;
    d.priceDecimals = 6;
    FrmStockInfo w;
    w.setData(d);
    ASSERT_TRUE(w.saveAccountSetInfo());

    bills::createBillView(db, 2);
    bills::LibrarySettings settings;
    settings.kind = *bills::billKind(2);
    settings.billCaption = settings.kind.caption;
    settings.periodStartDate = QStringLiteral("2026-01-01");
    // The settings hold a pointer to the fixture's database, not a copy, so the bill windows work
    // on the same data the checks read.
    settings.db = &db;
    kv::MsgBoxScript box;
    // Id 0 opens the window for a new bill. Any other id opens that stored bill, with a navigation
    // list that holds just this one number.
    auto open = [&](qint64 id) {
        auto win = std::make_unique<bills::BillWindow>(settings);
        bills::BillWindowRequest r;
        if (id) {
            r.windowMode = 1;
            r.billId = id;
            r.navigationIds = {QString::number(id)};
        }
        win->open(r);
        win->show();
        return win;
    };
    // Setting the text of a line edit from code does not count as finishing the input, so the
    // validation that leaving the field would run is called by hand. The result tells whether the
    // code was accepted.
    auto header = [](bills::BillWindow& win, int index, const QString& code) {
        bills::HeadEdit* f = win.headerField(index);
        f->edit()->setText(code);
        return win.validateHeadField(f);
    };
    // The layout counts columns from 1 and the model from 0: layout column 3 is model column 2.
    // After the value is set, the cursor moves to the next cell, so the edited one is left as a
    // user would leave it.
    auto type = [](bills::BillWindow& win, int col, const QString& text) {
        auto* m = win.gridModel();
        win.grid()->setCurrentIndex(m->index(0, col - 1));
        m->setData(m->index(0, col - 1), text, Qt::EditRole);
        win.grid()->setCurrentIndex(m->index(0, col));
    };
    qint64 id = 0;
    {
        // The window is closed at the end of this scope. The one opened later must therefore take
        // its figures from the database and not from leftover state.
        auto win = open(0);
        win->dateField()->setDate(QDate(2026, 1, 15));
        ASSERT_TRUE(header(*win, 1, "01"));
        ASSERT_TRUE(header(*win, 2, "01"));
        const int item = win->layout().roleColumn(bills::RoleItem);
        type(*win, item, "02.001");
        type(*win, win->layout().roleColumn(bills::RoleQuantity), "4.5");
        // The amount is typed after the quantity and no price is entered, so the price is derived:
        // 300 / 4.5 = 66.666…, which is 66.666667 at six decimals.
        type(*win, win->layout().roleColumn(bills::RoleAmount), "300");
        ASSERT_TRUE(win->save()) << box.last().toStdString();
        id = win->currentBillId();
    }
    ASSERT_GT(id, 0);
    auto again = open(id);
    const int price = again->layout().roleColumn(bills::RoleUnitPrice);
    EXPECT_EQ(again->lines().displayText(1, price), QStringLiteral("66.666667"));
    // A quantity of 4.5 is padded to the three decimals set above.
    EXPECT_EQ(again->lines().displayText(1, again->layout().roleColumn(bills::RoleQuantity)),
              QStringLiteral("4.500"));

    // the result list formats the same columns
    const QList<bills::ResultColumn> cols =
        bills::BillQuery(db, settings.kind, bills::Viewer::fromSession()).columns();
    // Both stay empty if the column is not found, and the comparison below then fails. Names are
    // compared without regard to case, so the check does not depend on how an engine spells them.
    QString priceFormat, qtyFormat;
    for (const bills::ResultColumn& c : cols) {
        if (c.fieldName.compare(QLatin1String("fprice"), Qt::CaseInsensitive) == 0) priceFormat = c.format;
        if (c.fieldName.compare(QLatin1String("fqty2"), Qt::CaseInsensitive) == 0) qtyFormat = c.format;
    }
    EXPECT_EQ(priceFormat, QStringLiteral("#,###.######"));
    EXPECT_EQ(qtyFormat, QStringLiteral("#,###.###"));
    // The stored price itself is put through the list's format, which ties the list to the text
    // the bill window showed for the same line.
    const kv::Decimal stored =
        db.scalarDecimal("SELECT fprice FROM icstockbillentry WHERE finterid = ?", {qlonglong(id)});
    EXPECT_EQ(bills::BillResultModel::formatValue(QVariant::fromValue(stored), priceFormat),
              QStringLiteral("66.666667"));
}

TEST_F(ShellFixture, FailedParameterSaveChangesAndPublishesNothing) {
    // Publishes the stored parameters before anything goes wrong, so the later checks compare with
    // known values and not with whatever was there.
    kv::publishSystemSetup(kv::session());
    // Without this table the save cannot complete. The rows of tblSystemInfo are checked
    // afterwards to show that no part of it was kept.
    db.exec("DROP TABLE tblStockInfo");
    FrmStockInfo w;
    AccountSetData d;
    d.allowNegativeStock = false;
    d.qtyDecimals = 4;
    w.setData(d);
    kv::MsgBoxScript script;
    EXPECT_FALSE(w.saveAccountSetInfo());
    // Exactly one box, an error, is expected; the old values must stand in the table, in the
    // published copy and in the session alike.
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(sysValue(42), QStringLiteral("0"));
    EXPECT_EQ(sysValue(8), QStringLiteral("2"));
    EXPECT_EQ(published("gYXFKC"), QStringLiteral("0"));
    EXPECT_EQ(published("intZeroNumber"), QStringLiteral("2"));
    EXPECT_EQ(kv::session().yxfkc, 0);
}

// ---- bill numbering and names

TEST_F(ShellFixture, NumberingSavesAndReloads) {
    QList<BillNoRow> rows = BillNumbering::load(db);
    QList<int> kinds;
    for (const BillNoRow& r : rows) kinds << r.typeId;
    // There is no kind 10, so a row's position gives kind minus one just for the first nine rows.
    // Row 1 is kind 2 and row 8 is kind 9, but row 9 is kind 11.
    EXPECT_EQ(kinds, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16}));
    // Blanks around the prefix are trimmed on saving.
    rows[1].preLetter = QStringLiteral(" RK年序号 ");
    rows[1].billNo = 42;
    rows[1].length = 6;
    rows[1].newName = QStringLiteral("进货单");
    ASSERT_TRUE(BillNumbering::save(db, rows).saved);
    const QList<BillNoRow> back = BillNumbering::load(db);
    EXPECT_EQ(back[1].preLetter, QStringLiteral("RK年序号"));
    EXPECT_EQ(back[1].billNo, 42);
    EXPECT_EQ(back[1].length, 6);
    EXPECT_EQ(back[1].newName, QStringLiteral("进货单"));
    // The same list is saved again without reloading. The counter 42 that it wrote itself must not
    // count as moved by someone else.
    EXPECT_TRUE(BillNumbering::save(db, rows).saved);  // saving again writes the same
    EXPECT_EQ(BillNumbering::load(db)[1].billNo, 42);
}

TEST_F(ShellFixture, NumberingNeverOverwritesACounterThatMovedSinceLoading) {
    // The list remembers the counters as they are now; the update below changes two of them behind
    // its back.
    QList<BillNoRow> rows = BillNumbering::load(db);
    // Meanwhile bills of kinds 2 and 3 were saved.
    db.exec("UPDATE tblMaxBillNo SET fBillNo = 5 WHERE fTypeId IN (2, 3)");
    // Three cases meet in one save: a counter changed on both sides, a counter that moved but was
    // not edited here, and a plain change of name. The first one alone must stop all three.
    rows[1].billNo = 10;                         // kind 2, changed by the user
    rows[2].newName = QStringLiteral("出库单");  // kind 3, counter untouched by the user
    rows[0].newName = QStringLiteral("完工单");
    const BillNumbering::SaveResult r = BillNumbering::save(db, rows);
    EXPECT_FALSE(r.saved);
    // The result names positions in the list, not kinds: kind 2 is row 1. Kind 3 moved as well but
    // is not reported, because its counter was not edited here.
    EXPECT_EQ(r.movedRows, QList<int>{1});
    EXPECT_EQ(db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 2").toInt(), 5);
    EXPECT_EQ(db.scalar("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = 1").toString(),
              QStringLiteral("完工入库单"));
    EXPECT_EQ(rows[1].billNo, 5);  // the stored counter is shown for a new decision
    // Saving again (the user accepts 5) goes through and keeps kind 3's moved counter.
    const BillNumbering::SaveResult again = BillNumbering::save(db, rows);
    // This passes because the refused save put the stored 5 into the list, so there is no
    // difference left for kind 2.
    EXPECT_TRUE(again.saved);
    EXPECT_EQ(db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 3").toInt(), 5);
    EXPECT_EQ(db.scalar("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = 3").toString(),
              QStringLiteral("出库单"));
    // The list takes over the moved counter of kind 3 too, so that it shows what is stored after
    // the save.
    EXPECT_EQ(rows[2].billNo, 5);
}

TEST_F(ShellFixture, NumberingWindowRefusesAnEmptyNameAndWarnsOfAMovedCounter) {
    FrmBillNoManage w;
    ASSERT_TRUE(w.loadRows());
    kv::MsgBoxScript script;
    // A name made of blanks counts as empty. Row 4 is kind 5, and column 4 holds the name.
    w.grid()->item(4, 4)->setText(QStringLiteral("   "));
    // A good change in another row, placed before the bad one, shows that a refusal holds back the
    // whole list.
    w.grid()->item(0, 4)->setText(QStringLiteral("改名"));
    EXPECT_FALSE(w.saveRows());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请输入单据名称")});
    EXPECT_EQ(w.grid()->currentRow(), 4);
    EXPECT_EQ(w.grid()->currentColumn(), 4);
    EXPECT_EQ(db.scalar("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = 1").toString(),
              QStringLiteral("完工入库单"));

    // The name is put right so that the counter is the one reason left to refuse.
    w.grid()->item(4, 4)->setText(QStringLiteral("盘点单"));
    db.exec("UPDATE tblMaxBillNo SET fBillNo = 7 WHERE fTypeId = 2");
    // The stored counter went to 7 while the window was open, and the user sets 3. A counter
    // changed on both sides is what the save must refuse.
    qobject_cast<QSpinBox*>(w.grid()->cellWidget(1, 2))->setValue(3);
    script.clear();
    EXPECT_FALSE(w.saveRows());
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(script.last().contains(QStringLiteral("采购入库单：7")));
    // The spin box now shows the stored counter, so saving once more means accepting 7, and that
    // save goes through.
    EXPECT_EQ(qobject_cast<QSpinBox*>(w.grid()->cellWidget(1, 2))->value(), 7);
    script.clear();
    EXPECT_TRUE(w.saveRows());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("数据保存成功!")});
    EXPECT_EQ(db.scalar("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = 1").toString(),
              QStringLiteral("改名"));
    EXPECT_EQ(db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 2").toInt(), 7);
}

// ---- missing bill numbers

// fNewBillName holds 100 characters on both engines: a longer name is refused at its cell with the limit
// named, and nothing is written; one of 100 characters is stored whole.
TEST_F(ShellFixture, NumberingRefusesANameLongerThanItsColumn) {
    // Both names are kept to compare with: the one of the refused row and the one of a row with a
    // valid change beside it.
    const QString stored = db.scalar("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = 5").toString();
    const QString first = db.scalar("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = 1").toString();
    // 5000 is far past the limit and 101 is one past it, so an error at the boundary itself would
    // show.
    for (const int length : {5000, 101}) {
        SCOPED_TRACE(length);
        QList<BillNoRow> rows = BillNumbering::load(db);
        rows[0].newName = QStringLiteral("改名");
        rows[4].newName = QString(length, u'单');
        const BillNumbering::SaveResult r = BillNumbering::save(db, rows);
        EXPECT_FALSE(r.saved);
        // The result gives the position in the list, 4 for kind 5, and the window uses the same
        // row for its cursor.
        EXPECT_EQ(r.longNameRow, 4);

        // The same refusal through the window, which loads its own rows. They are still the stored
        // ones, as the save above wrote nothing.
        FrmBillNoManage w;
        ASSERT_TRUE(w.loadRows());
        kv::MsgBoxScript script;
        w.grid()->item(0, 4)->setText(QStringLiteral("改名"));
        w.grid()->item(4, 4)->setText(QString(length, u'单'));
        EXPECT_FALSE(w.saveRows());
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("单据名称的长度不能超过100个字符!")});
        EXPECT_EQ(w.grid()->currentRow(), 4);
        EXPECT_EQ(w.grid()->currentColumn(), 4);
        EXPECT_EQ(db.scalar("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = 5").toString(), stored);
        EXPECT_EQ(db.scalar("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = 1").toString(), first);
    }
    QList<BillNoRow> rows = BillNumbering::load(db);
    // The limit counts characters and not bytes: this one takes three bytes in UTF-8, so a name of
    // 300 bytes has to fit.
    rows[4].newName = QString(100, u'单');
    ASSERT_TRUE(BillNumbering::save(db, rows).saved);
    EXPECT_EQ(db.scalar("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = 5").toString(),
              QString(100, u'单'));
}

// A prefix typed into the grid that fPreLetter cannot hold, one without 序号 (every bill of the kind
// would get the same number), or one whose longest number fbillno (50 characters) cannot hold, 序号 grown
// to the counter's ten digits and 年 at four, is refused at its cell and nothing is written; the longest
// prefix whose numbers all fit is stored whole on both engines.
TEST_F(ShellFixture, NumberingWindowRefusesAPrefixThatCannotNumberBills) {
    // Reads the prefix from the table at each call, so the checks see what is stored and not what
    // the grid shows.
    auto prefixOf = [&](int kind) {
        return db.scalar("SELECT fPreLetter FROM tblMaxBillNo WHERE fTypeId = ?", {kind}).toString();
    };
    const QString stored = prefixOf(2);
    const QString name = db.scalar("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = 1").toString();
    FrmBillNoManage w;
    ASSERT_TRUE(w.loadRows());
    // Typing goes through real key events and an open cell editor, so the window has to be on
    // show.
    w.show();
    QTableWidget* grid = w.grid();
    // Types the way a user does: F2 opens the cell's editor, Ctrl+A selects the old text so that
    // the new text replaces it, and Return ends the edit. A failed ASSERT in here leaves the
    // lambda and not the test, which is why the loop below checks the cell's text again.
    auto type = [&](int row, int column, const QString& text) {
        grid->setFocus();
        grid->setCurrentCell(row, column);
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        for (QChar ch : text) {
            // Plain ASCII can be sent as keys. Other characters have no key of their own, so they
            // go as an event that carries just the text.
            if (ch.unicode() < 128)
                QTest::keyClicks(editor, QString(ch));
            else
                QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();  // the delegate commits the editor's text queued
    };
    auto clickSave = [&] { QTest::mouseClick(w.findChild<QPushButton*>("cmdSave"), Qt::LeftButton); };
    // This valid change waits in row 0 through all the refused saves. It must stay unwritten until
    // the final save succeeds, and then be stored.
    type(0, 4, QStringLiteral("改名"));
    // CG and 序号 make 4 characters, and 47 more give 51, one past what the prefix column holds.
    const QString tooLong = QStringLiteral("CG序号") + QString(47, u'X');  // 51 characters
    // 40 fixed characters and a sequence of up to ten digits: numbers of 50 characters at most
    const QString longest = QStringLiteral("CG序号") + QString(38, u'X');
    // The expected lengths count 序号 as ten digits. The first 50 characters of tooLong have 48
    // fixed ones, giving 58; the first 49 give 57; longest with one more X gives 41 + 10 = 51. In
    // the last case CG is 2, 年月日 comes to 4 + 2 + 2 = 8, and 31 X make 41, again 51, although that
    // prefix itself is just 38 characters long.
    struct Case {
        QString prefix;
        QString text;
    } cases[] = {
        {QStringLiteral("QQ"), QStringLiteral("前缀中必须包含序号!")},
        {QStringLiteral("QQ年月日"), QStringLiteral("前缀中必须包含序号!")},
        {QStringLiteral("  "), QStringLiteral("前缀中必须包含序号!")},
        {tooLong, QStringLiteral("前缀的长度不能超过50个字符!")},
        {tooLong.left(50),
         QStringLiteral("前缀生成的单据编号最长可达58个字符,单据编号的长度不能超过50个字符!")},
        {tooLong.left(49),
         QStringLiteral("前缀生成的单据编号最长可达57个字符,单据编号的长度不能超过50个字符!")},
        {longest + u'X',
         QStringLiteral("前缀生成的单据编号最长可达51个字符,单据编号的长度不能超过50个字符!")},
        {QStringLiteral("CG年月日序号") + QString(31, u'X'),
         QStringLiteral("前缀生成的单据编号最长可达51个字符,单据编号的长度不能超过50个字符!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix.toStdString());
        kv::MsgBoxScript script;
        type(1, 1, c.prefix);
        // Makes sure the typing arrived unchanged; otherwise the save could be refused for a
        // prefix other than the one meant.
        ASSERT_EQ(grid->item(1, 1)->text(), c.prefix);
        // The cursor is moved away first, so finding it on row 1, column 1 afterwards proves that
        // the refusal put it there.
        grid->setCurrentCell(0, 0);
        clickSave();
        EXPECT_EQ(script.texts(), QStringList{c.text});
        EXPECT_EQ(grid->currentRow(), 1);
        EXPECT_EQ(grid->currentColumn(), 1);
        EXPECT_EQ(prefixOf(2), stored);
        EXPECT_EQ(db.scalar("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = 1").toString(), name);
    }
    kv::MsgBoxScript script;
    type(1, 1, longest);
    clickSave();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("数据保存成功!")});
    EXPECT_EQ(prefixOf(2), longest);
    EXPECT_EQ(db.scalar("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = 1").toString(),
              QStringLiteral("改名"));

    // the plain class refuses the same rows
    QList<BillNoRow> rows = BillNumbering::load(db);
    // All three reasons, too long, no 序号 and numbers too long, are reported through the same field
    // as the row's position.
    rows[1].preLetter = tooLong;
    EXPECT_EQ(BillNumbering::save(db, rows).badPrefixRow, 1);
    rows[1].preLetter = QStringLiteral("QQ");
    EXPECT_EQ(BillNumbering::save(db, rows).badPrefixRow, 1);
    rows[1].preLetter = tooLong.left(50);
    EXPECT_EQ(BillNumbering::save(db, rows).badPrefixRow, 1);
    EXPECT_EQ(prefixOf(2), longest);
}

TEST_F(ShellFixture, FreedNumbersMoveAndGoWithinTheirOwnKind) {
    db.exec(
        "INSERT INTO tblBillNoAdd (fTypeId, finterid) VALUES (2, '0003'), (3, '0001'), (2, '0001'), (2, "
        "'0001')");
    // The rows come sorted by kind and then by number, not as inserted: 0001 twice and 0003 for
    // kind 2, then 0001 for kind 3. The indexes used below rely on this order.
    QList<FreedNumber> rows = MissingBillNumbers::load(db);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].number, QStringLiteral("0001"));
    EXPECT_EQ(rows[2].number, QStringLiteral("0003"));
    EXPECT_EQ(rows[3].typeId, 3);
    EXPECT_EQ(rows[0].billName, QStringLiteral("采购入库单"));

    EXPECT_FALSE(MissingBillNumbers::exchange(db, rows[2], rows[3]));  // across kinds: refused
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblBillNoAdd WHERE fTypeId = 3 AND finterid = '0001'").toInt(),
              1);
    EXPECT_TRUE(MissingBillNumbers::exchange(db, rows[1], rows[2]));
    // An exchange swaps two numbers and adds or loses none: kind 2 still has three rows, and none
    // is left behind under '-1'.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblBillNoAdd WHERE fTypeId = 2").toInt(), 3);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblBillNoAdd WHERE finterid = '-1'").toInt(), 0);

    // Deleting kind 2's "0001" (kept twice) removes one row of that kind only.
    MissingBillNumbers::remove(db, rows[0]);
    // Two rows carry this kind and number, so a delete by these two values alone would take both;
    // one has to remain.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblBillNoAdd WHERE fTypeId = 2 AND finterid = '0001'").toInt(),
              1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblBillNoAdd WHERE fTypeId = 3 AND finterid = '0001'").toInt(),
              1);
}

TEST_F(ShellFixture, MissingNumbersWindowAsksBeforeDeleting) {
    // One number for each of two kinds, so neither row has a neighbour of its own kind to change
    // places with.
    db.exec("INSERT INTO tblBillNoAdd (fTypeId, finterid) VALUES (2, '0003'), (3, '0001')");
    FrmLossBillNo w;
    ASSERT_TRUE(w.loadList());
    ASSERT_EQ(w.list()->rowCount(), 2);
    // Moving and deleting work on the current row, so one has to be selected first.
    w.list()->setCurrentCell(0, 1);
    w.moveUp();    // first row: nothing
    w.moveDown();  // next row is another kind: nothing
    EXPECT_EQ(w.list()->item(0, 1)->text(), QStringLiteral("0003"));
    kv::MsgBoxScript script;
    script.answer(QMessageBox::No);
    w.deleteSelected();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("确定要删除吗?")});
    EXPECT_EQ(w.list()->rowCount(), 2);
    // The second delete acts on the row that is still current after the No, without selecting it
    // again.
    script.answer(QMessageBox::Yes);
    w.deleteSelected();
    EXPECT_EQ(w.list()->rowCount(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblBillNoAdd").toInt(), 1);
}

// ---- opening balances of customers and suppliers

TEST_F(ShellFixture, OpeningBalanceChangesTheRunningBalanceByTheDifference) {
    // Customer 21 starts with 100 and has 200 of bills since.
    db.exec("UPDATE tblOrganization SET fInitAmount = 100, famount = 300 WHERE fitemid = 21");
    // A row of an earlier period. Saving rewrites the current period, and this row must come
    // through untouched.
    db.exec("INSERT INTO tblcustbal (fyear, fperiod, fcustid, famount) VALUES (2025, 12, 21, 9)");
    QList<OpeningRow> rows = OpeningBalances::load(db, PartnerSide::Customers);
    ASSERT_EQ(rows.size(), 3);
    ASSERT_EQ(rows[0].itemId, 21);
    EXPECT_EQ(rows[0].amount, kv::Decimal(100));

    auto balance = [&] { return db.scalarDecimal("SELECT famount FROM tblOrganization WHERE fitemid = 21"); };
    QString refusal;
    // The running balance moves by the difference and is not set anew: 250 - 100 = 150, and 300 +
    // 150 = 450. The 200 from bills stay in it.
    rows[0].amount = kv::Decimal(250);
    ASSERT_TRUE(OpeningBalances::save(db, PartnerSide::Customers, rows, &refusal));
    EXPECT_EQ(balance(), kv::Decimal(450));
    // After a save the row remembers the new amount as the stored one, so the next save finds a
    // difference of 0.
    EXPECT_EQ(rows[0].kept, kv::Decimal(250));
    ASSERT_TRUE(OpeningBalances::save(db, PartnerSide::Customers, rows, &refusal));  // unchanged: no change
    EXPECT_EQ(balance(), kv::Decimal(450));
    // The difference is now -50 - 250 = -300, which takes 450 down to 150. A negative opening
    // balance is allowed.
    rows[0].amount = kv::Decimal(-50);
    ASSERT_TRUE(OpeningBalances::save(db, PartnerSide::Customers, rows, &refusal));
    EXPECT_EQ(balance(), kv::Decimal(150));
    EXPECT_EQ(db.scalarDecimal("SELECT fInitAmount FROM tblOrganization WHERE fitemid = 21"),
              kv::Decimal(-50));
    // the current period holds exactly the non-zero partners; other periods are kept
    kv::Rows q = db.exec("SELECT fyear, fperiod, fcustid, famount FROM tblcustbal ORDER BY fyear");
    // Sorted by year, the kept 2025 row comes first, then the one row of the current period. The
    // customers with a zero amount get no row, so nothing follows.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2025);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2026);
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_EQ(q.value(2).toInt(), 21);
    EXPECT_EQ(kv::decimalAt(q, 3), kv::Decimal(-50));
    EXPECT_FALSE(q.next());
}

TEST_F(ShellFixture, OpeningBalancesOfTwoWindowsKeepTheRunningBalanceRight) {
    db.exec("UPDATE tblSupply SET fInitAmount = 100, famount = 300 WHERE fitemid = 30");
    // Both lists are loaded while the opening balance is 100, so the second one is out of date as
    // soon as the first is saved.
    QList<OpeningRow> first = OpeningBalances::load(db, PartnerSide::Suppliers);
    QList<OpeningRow> second = OpeningBalances::load(db, PartnerSide::Suppliers);
    QString refusal;
    first[0].amount = kv::Decimal(250);
    ASSERT_TRUE(OpeningBalances::save(db, PartnerSide::Suppliers, first, &refusal));
    EXPECT_EQ(db.scalarDecimal("SELECT famount FROM tblSupply WHERE fitemid = 30"), kv::Decimal(450));
    // The difference has to be taken from the stored 250 and not from the 100 this list was loaded
    // with: 450 + 50 = 500. Counting from 100 would add 200 and give 650.
    second[0].amount = kv::Decimal(300);
    ASSERT_TRUE(OpeningBalances::save(db, PartnerSide::Suppliers, second, &refusal));
    // bills still account for 200
    EXPECT_EQ(db.scalarDecimal("SELECT famount FROM tblSupply WHERE fitemid = 30"), kv::Decimal(500));
    // The second save replaces the supplier's row for the period and does not add another.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblsuppbal WHERE fsupplyid = 30").toInt(), 1);
}

// A stored opening balance with more than two decimals is shown and kept exactly: saving the window
// untouched moves no balance, and a typed value is stored as typed.
TEST_F(ShellFixture, OpeningBalanceRoundTripIsExact) {
    db.exec("UPDATE tblOrganization SET fInitAmount = round(?, 6), famount = round(?, 6) WHERE fitemid = 21",
            {kv::Decimal::parse("12.345678"), kv::Decimal::parse("112.345678")});
    EXPECT_EQ(OpeningBalances::load(db, PartnerSide::Customers)[0].amount, kv::Decimal::parse("12.345678"));
    auto stored = [&](const char* col) {
        return db.scalarDecimal(QStringLiteral("SELECT %1 FROM tblOrganization WHERE fitemid = 21").arg(col));
    };
    FrmPartnerInit w(PartnerSide::Customers);
    ASSERT_TRUE(w.loadRows());
    // Extra decimals are shown as stored, while a plain amount such as the zero below is filled up
    // to two.
    EXPECT_EQ(w.list()->item(0, 1)->text(), QStringLiteral("12.345678"));
    EXPECT_EQ(w.list()->item(1, 1)->text(), QStringLiteral("0.00"));
    kv::MsgBoxScript script;
    ASSERT_TRUE(w.saveRows());
    EXPECT_EQ(stored("fInitAmount"), kv::Decimal::parse("12.345678"));
    EXPECT_EQ(stored("famount"), kv::Decimal::parse("112.345678"));
    // Saving without an edit still writes the period's balance row, and it must carry all six
    // decimals.
    EXPECT_EQ(db.scalarDecimal("SELECT famount FROM tblcustbal WHERE fcustid = 21"),
              kv::Decimal::parse("12.345678"));
    // The change is 12.5 - 12.345678 = 0.154322, which takes the running balance from 112.345678
    // to exactly 112.5.
    w.list()->item(0, 1)->setText(QStringLiteral("12.5"));
    ASSERT_TRUE(w.saveRows());
    EXPECT_EQ(stored("famount"), kv::Decimal::parse("112.5"));
    ASSERT_TRUE(w.loadRows());
    EXPECT_EQ(w.list()->item(0, 1)->text(), QStringLiteral("12.50"));
}

namespace {

// The same text serves for a refusal at the cell and, after the partner's name, for one by the
// save.
const QString kLimitText = QStringLiteral("金额必须在-99,999,999.99和99,999,999.99之间,最多两位小数!");

// The amount cell of `row` shows its text whole, and so does the total under it.
void expectWhole(const FrmPartnerInit& w, int row) {
    const QModelIndex cell = w.list()->model()->index(row, 1);
    // The size hint is the width the text needs; a cell narrower than that would cut the figure
    // short.
    EXPECT_GE(w.list()->visualRect(cell).width(), w.list()->sizeHintForIndex(cell).width())
        << cell.data().toString().toStdString();
    const QModelIndex total = w.footer()->model()->index(0, 1);
    EXPECT_GE(w.footer()->visualRect(total).width(), w.footer()->sizeHintForIndex(total).width())
        << total.data().toString().toStdString();
}

}  // namespace

// An amount within ±99,999,999.99 with at most two decimals is taken and shows whole with two
// decimals, as a loaded one does, with the total; anything else is refused when the cell is left,
// with the limit's text, on either engine, and the cell keeps its amount.
TEST_F(ShellFixture, AnOpeningBalancePastTheLimitIsRefusedAndOneTakenShowsWhole) {
    FrmPartnerInit w(PartnerSide::Customers);
    ASSERT_TRUE(w.loadRows());
    w.show();
    kv::MsgBoxScript script;
    struct Case {
        QString typed;
        QString shown;  // empty: refused
    };
    // Some amounts sit right at the edge. 99999999.995 is past the limit and has three decimals;
    // 12.340 is taken because its last zero adds nothing; leading zeros do not count either; a
    // lone minus sign is no amount. The cases build on one another, since a refusal must leave the
    // amount the last accepted case put there.
    const QList<Case> cases = {
        {"99999999.99", "99999999.99"},
        {"100000000", {}},
        {"99999999.995", {}},
        {"1500000000", {}},
        {"999999999.999999", {}},
        {"1234567890123", {}},
        {"12.345", {}},
        {"0.001", {}},
        {"-", {}},
        {"12.340", "12.34"},
        {"0000000000012.5", "12.50"},
        {"100", "100.00"},
        {"-99999999.991", {}},
        {"-99999999.99", "-99999999.99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QTableWidgetItem* amount = w.list()->item(0, 1);
        const QString before = amount->text();
        w.list()->setCurrentItem(amount);
        // a refused amount is still in its editor
        if (!w.list()->indexWidget(w.list()->currentIndex())) w.list()->editItem(amount);
        auto* editor = qobject_cast<QLineEdit*>(w.list()->indexWidget(w.list()->currentIndex()));
        ASSERT_TRUE(editor);
        editor->clear();
        QTest::keyClicks(editor, c.typed);
        // The editor has to let the whole text in. The refusal is then a decision made on leaving
        // the cell, not the effect of keys being dropped on the way.
        EXPECT_EQ(editor->text(), c.typed);
        script.clear();
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();  // the delegate commits the editor's text queued
        const bool taken = !c.shown.isEmpty();
        EXPECT_EQ(script.texts(), taken ? QStringList() : QStringList{kLimitText});
        EXPECT_EQ(amount->text(), taken ? c.shown : before);
        // An accepted amount sends the cursor down to the next row, and a refused one keeps it
        // where it is.
        EXPECT_EQ(w.list()->currentRow(), taken ? 1 : 0);
        expectWhole(w, 0);
    }
    // The last case was accepted and the other partners have nothing, so the total equals this one
    // amount.
    EXPECT_EQ(w.footer()->item(0, 1)->text(), QStringLiteral("-99999999.99"));
    ASSERT_TRUE(w.saveRows());
    EXPECT_EQ(db.scalarDecimal("SELECT fInitAmount FROM tblOrganization WHERE fitemid = 21"),
              kv::Decimal::parse("-99999999.99"));
}

// The save refuses a changed amount past the limit, naming the partner, and writes nothing; an amount
// an earlier version stored past it is kept as stored, neither refused nor cut.
TEST_F(ShellFixture, TheSaveRefusesAChangedOpeningBalancePastTheLimitAndKeepsAStoredOne) {
    // The stored amount is beyond the limit and has six decimals, and the running balance is 100
    // higher, so a cut or a rounding in either column would be noticed.
    db.exec("UPDATE tblOrganization SET fInitAmount = round(?, 6), famount = round(?, 6) WHERE fitemid = 21",
            {kv::Decimal::parse("500000000.123456"), kv::Decimal::parse("500000100.123456")});
    QList<OpeningRow> rows = OpeningBalances::load(db, PartnerSide::Customers);
    ASSERT_EQ(rows[0].itemId, 21);
    const int other = rows[1].itemId;
    auto stored = [&](const char* col, int id) {
        return db.scalarDecimal(QStringLiteral("SELECT %1 FROM tblOrganization WHERE fitemid = ?").arg(col),
                                {id});
    };
    struct Case {
        int row;
        const char* amount;
    };
    // Row 1 gets amounts past the limit or with too many decimals. Row 0 is already past it, so
    // any change to another such amount is refused, even 500000000.12, which has fewer decimals
    // than the stored one.
    const QList<Case> refused = {
        {1, "100000000"}, {1, "-99999999.995"}, {1, "0.001"}, {0, "600000000"}, {0, "500000000.12"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.amount);
        // Each case works on a fresh copy, so the amounts of an earlier case cannot be the reason
        // for a later refusal.
        QList<OpeningRow> typed = rows;
        typed[c.row].amount = kv::Decimal::parse(QString::fromLatin1(c.amount));
        typed[1 - c.row].amount = kv::Decimal(5);  // a good change beside it is not written either
        QString refusal;
        EXPECT_FALSE(OpeningBalances::save(db, PartnerSide::Customers, typed, &refusal));
        EXPECT_EQ(refusal, typed[c.row].name + QStringLiteral(": ") + kLimitText);
        EXPECT_EQ(typed[c.row].kept, rows[c.row].kept);
        EXPECT_EQ(stored("fInitAmount", 21), kv::Decimal::parse("500000000.123456"));
        EXPECT_EQ(stored("fInitAmount", other), kv::Decimal());
        // The period table is still empty, so the refusal came before any balance row was kept.
        EXPECT_EQ(db.scalar("SELECT count(*) FROM tblcustbal").toInt(), 0);
    }
    rows[1].amount = kv::Decimal::parse("-99999999.99");
    QString refusal;
    // Row 0 is saved unchanged beside a valid change in row 1. Being unchanged is what lets it
    // pass the limit, and its period balance is written in full.
    ASSERT_TRUE(OpeningBalances::save(db, PartnerSide::Customers, rows, &refusal));
    EXPECT_EQ(stored("fInitAmount", 21), kv::Decimal::parse("500000000.123456"));
    EXPECT_EQ(stored("famount", 21), kv::Decimal::parse("500000100.123456"));
    EXPECT_EQ(db.scalarDecimal("SELECT famount FROM tblcustbal WHERE fcustid = 21"),
              kv::Decimal::parse("500000000.123456"));
    EXPECT_EQ(stored("fInitAmount", other), kv::Decimal::parse("-99999999.99"));
}

// A stored amount past the limit shows whole, and going through it with the editor open takes it back
// unchanged: no refusal, and the save leaves it as stored.
TEST_F(ShellFixture, AStoredOpeningBalancePastTheLimitIsWalkedThroughUnchanged) {
    db.exec("UPDATE tblOrganization SET fInitAmount = round(?, 6), famount = round(?, 6) WHERE fitemid = 21",
            {kv::Decimal::parse("-500000000.123456"), kv::Decimal::parse("-499999900.123456")});
    FrmPartnerInit w(PartnerSide::Customers);
    ASSERT_TRUE(w.loadRows());
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.list()->item(0, 1)->text(), QStringLiteral("-500000000.123456"));
    // The other customers have zero, so the total is this amount and must keep its six decimals
    // too.
    EXPECT_EQ(w.footer()->item(0, 1)->text(), QStringLiteral("-500000000.123456"));
    expectWhole(w, 0);
    kv::MsgBoxScript script;
    w.list()->setCurrentCell(0, 1);
    w.list()->editItem(w.list()->item(0, 1));
    auto* editor = qobject_cast<QLineEdit*>(w.list()->indexWidget(w.list()->currentIndex()));
    ASSERT_TRUE(editor);
    // Return with the text untouched goes through the same check as a typed amount, but must count
    // as no change: no message, and the cursor moves on.
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(script.texts(), QStringList());
    EXPECT_EQ(w.list()->currentRow(), 1);
    ASSERT_TRUE(w.saveRows());
    EXPECT_EQ(db.scalarDecimal("SELECT fInitAmount FROM tblOrganization WHERE fitemid = 21"),
              kv::Decimal::parse("-500000000.123456"));
    EXPECT_EQ(db.scalarDecimal("SELECT famount FROM tblOrganization WHERE fitemid = 21"),
              kv::Decimal::parse("-499999900.123456"));
}

// Every name and amount reads whole, the footer stands under the list's columns with its "合计"
// whole, and Enter and Tab walk the amounts down (Shift+Tab back), the total following.
TEST_F(ShellFixture, OpeningBalancesReadWholeAndEnterWalksTheAmounts) {
    // A long name, so that the width of the name column is really put to the test.
    db.exec("UPDATE tblOrganization SET fname = ? WHERE fitemid = 21",
            {QStringLiteral("上海美家建材装饰工程有限公司第一分公司")});
    FrmPartnerInit w(PartnerSide::Customers);
    ASSERT_TRUE(w.loadRows());
    w.show();
    QApplication::processEvents();
    QTableWidget* list = w.list();
    QTableWidget* footer = w.footer();
    ASSERT_GE(list->rowCount(), 3);
    for (int r = 0; r < list->rowCount(); ++r)
        EXPECT_GE(list->columnWidth(0), list->fontMetrics().horizontalAdvance(list->item(r, 0)->text()))
            << list->item(r, 0)->text().toStdString();
    EXPECT_GE(footer->verticalHeader()->width(), footer->verticalHeader()->sizeHint().width());
    // The total stands under the amounts just as long as the row headers and both columns have
    // equal widths in the two tables.
    EXPECT_EQ(footer->verticalHeader()->width(), list->verticalHeader()->width());
    for (int c = 0; c < 2; ++c) EXPECT_EQ(footer->columnWidth(c), list->columnWidth(c)) << c;

    kv::MsgBoxScript script;
    // After loading, the cursor already stands on the first amount, so a user can type at once.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->currentColumn(), 1);
    // The first character goes to the list, which opens an editor and gives it the focus; the rest
    // goes to that editor, and the given key ends the edit. The focused widget is looked up after
    // the first key because the editor does not exist before it.
    auto typeAmount = [&](const QString& text, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        list->setFocus();
        QTest::keyClick(list, text.at(0).toLatin1());  // the first key starts the editor
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, key, mods);
        QApplication::processEvents();
    };
    typeAmount("100", Qt::Key_Return);
    EXPECT_EQ(list->currentRow(), 1);
    typeAmount("20.5", Qt::Key_Tab);
    // Tab goes down to the next amount and not sideways, so the column stays 1.
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(list->currentColumn(), 1);
    QTest::keyClick(list, Qt::Key_Backtab);
    EXPECT_EQ(list->currentRow(), 1);
    QTest::keyClick(list, Qt::Key_Return);  // not typing: on to the next
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(list->item(0, 1)->text(), "100.00");
    EXPECT_EQ(list->item(1, 1)->text(), "20.50");
    // The total follows each accepted amount: 100 + 20.5 = 120.50.
    EXPECT_EQ(footer->item(0, 1)->text(), "120.50");
    // a refused amount keeps the cursor on it
    typeAmount("1500000000", Qt::Key_Return);
    EXPECT_EQ(script.texts(), QStringList{kLimitText});
    EXPECT_EQ(list->currentRow(), 2);
}

// A window torn down while an amount stands in its editor takes it nowhere and asks nothing.
TEST_F(ShellFixture, AnOpeningBalanceWindowGoesWithAnAmountStillInItsEditor) {
    kv::MsgBoxScript script;
    // One amount that would be refused and one that would be accepted: neither may bring up a
    // message while the window goes away.
    for (const QString& typed : {QStringLiteral("1500000000"), QStringLiteral("25")}) {
        SCOPED_TRACE(typed.toStdString());
        // Held by pointer so that the window can be destroyed in the middle of the test, with its
        // editor still open.
        auto w = std::make_unique<FrmPartnerInit>(PartnerSide::Customers);
        ASSERT_TRUE(w->loadRows());
        w->show();
        // The editor is found through the application's focus, which needs an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QTableWidget* list = w->list();
        list->setFocus();
        QTest::keyClick(list, typed.at(0).toLatin1());  // the first key starts the editor
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
        QTest::keyClicks(editor, typed.mid(1));
        w.reset();
        // Runs whatever was still queued, such as a commit of the editor's text, now that the
        // window is gone.
        QApplication::processEvents();
        EXPECT_EQ(script.texts(), QStringList{});
    }
}

// A refused amount keeps its cell, its cursor and what was typed, however the cell is left: Enter,
// Tab or a click on another amount. The typed figure stands in the cell's editor to be put right;
// Escape leaves it and the cell keeps its amount.
TEST_F(ShellFixture, ARefusedOpeningBalanceKeepsItsCellWhicheverWayItIsLeft) {
    FrmPartnerInit w(PartnerSide::Customers);
    ASSERT_TRUE(w.loadRows());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTableWidget* list = w.list();
    // Row 1 is edited and the click goes to row 2, so three rows are needed.
    ASSERT_GE(list->rowCount(), 3);
    kv::MsgBoxScript script;
    const QString typed = QStringLiteral("1500000000");
    // Each entry leaves the open editor in its own way. The keys go to the editor passed in, while
    // the click goes to the list's viewport, at the middle of the amount in row 2.
    const QList<std::pair<const char*, std::function<void(QWidget*)>>> ways = {
        {"Enter", [](QWidget* editor) { QTest::keyClick(editor, Qt::Key_Return); }},
        {"Tab", [](QWidget* editor) { QTest::keyClick(editor, Qt::Key_Tab); }},
        {"a click on another amount",
         [list](QWidget*) {
             const QRect other = list->visualItemRect(list->item(2, 1));
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, other.center());
         }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        list->setCurrentCell(1, 1);
        list->editItem(list->item(1, 1));
        auto* editor = qobject_cast<QLineEdit*>(list->indexWidget(list->currentIndex()));
        ASSERT_TRUE(editor);
        editor->setFocus();
        editor->clear();
        QTest::keyClicks(editor, typed);
        script.clear();
        leave(editor);
        QApplication::processEvents();
        // One text and no more: leaving the cell and losing the focus must not each bring up the
        // message.
        EXPECT_EQ(script.texts(), QStringList{kLimitText});
        EXPECT_EQ(list->currentRow(), 1);
        EXPECT_EQ(list->currentColumn(), 1);
        EXPECT_EQ(list->item(1, 1)->text(), QStringLiteral("0.00"));
        EXPECT_EQ(list->item(2, 1)->text(), QStringLiteral("0.00"));
        // The editor is looked up again through its cell, as the old pointer need not be the one
        // that stands there after the refusal.
        editor = qobject_cast<QLineEdit*>(list->indexWidget(list->model()->index(1, 1)));
        ASSERT_TRUE(editor) << "the typed figure is gone";
        EXPECT_EQ(editor->text(), typed);
        EXPECT_TRUE(editor->hasFocus());
        // Escape is the way out without a valid amount: the editor closes, the cell keeps 0.00,
        // and the script still holds the one earlier message.
        QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(list->indexWidget(list->model()->index(1, 1)), nullptr);
        EXPECT_EQ(list->item(1, 1)->text(), QStringLiteral("0.00"));
        EXPECT_EQ(script.texts(), QStringList{kLimitText});
    }
    EXPECT_EQ(w.footer()->item(0, 1)->text(), QStringLiteral("0.00"));
}

TEST_F(ShellFixture, OpeningBalancesAreRefusedAfterTheStartPeriod) {
    FrmPartnerInit w(PartnerSide::Customers);
    ASSERT_TRUE(w.loadRows());
    EXPECT_EQ(w.footer()->item(0, 1)->text(), QStringLiteral("0.00"));
    // Set on the item directly, without an editor; the total has to follow this kind of change as
    // well.
    w.list()->item(0, 1)->setText(QStringLiteral("120.50"));
    w.list()->item(1, 1)->setText(QString());  // cleared: counts 0
    EXPECT_EQ(w.footer()->item(0, 1)->text(), QStringLiteral("120.50"));
    setCurrent(2026, 2);  // another user closed the first period meanwhile
    kv::MsgBoxScript script;
    // The period is checked against the database when saving, not just when the window was loaded,
    // so the change made a moment ago is noticed.
    EXPECT_FALSE(w.saveRows());
    EXPECT_EQ(script.texts(), QStringList{OpeningBalances::notStartPeriodText()});
    EXPECT_EQ(db.scalarDecimal("SELECT fInitAmount FROM tblOrganization WHERE fitemid = 21"), kv::Decimal());
    // Back in the start period the same window saves without reloading, which shows that the
    // refusal left the typed amounts in place.
    setCurrent(2026, 1);
    script.clear();
    EXPECT_TRUE(w.saveRows());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_EQ(db.scalarDecimal("SELECT famount FROM tblOrganization WHERE fitemid = 21"),
              kv::Decimal::parse("120.5"));
}
