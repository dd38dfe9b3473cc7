#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <thread>

#include "basedata/window/basedatapicker.h"
#include "basedata/window/basedatawindow.h"
#include "basedata/window/detaillistmodel.h"
#include "basedata/window/otherdatapicker.h"
#include "common/appsettings.h"
#include "common/msgbox.h"
#include "common/schema/accountschema.h"
#include "common/session.h"
#include "common/testsupport/kvtest.h"
#include "ui/testsupport/placement.h"

using namespace kv::basedata;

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

template <typename T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void click(QWidget* w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }

QStringList codes(QWidget* w) {
    QStringList out;
    auto* grid = child<QTableView>(w, "gridDetail");
    for (int i = 0; i < grid->model()->rowCount(); ++i) out << grid->model()->index(i, 0).data().toString();
    return out;
}

class PickerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        kv::session().isAdmin = true;
        kv::session().userId = 1;
        picker.setDatabase(&db);
    }
    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    BaseDataPicker picker;
    kv::MsgBoxScript script;
};

TEST_F(PickerWindowTest, PicksByCodeAndByNameAndExposesTheRecord) {
    BaseDataStore(db).setLocked(14, true);  // 01.003 is locked
    QStringList offered;
    whenModal("frmBaseData", [&](QWidget* w) {
        offered = codes(w);
        child<QTableView>(w, "gridDetail")->selectRow(1);
        click(w, "cmdOK");
    });
    EXPECT_TRUE(picker.showBaseData(3, "fNumber", "01.00", "", 1, kBaseDataCode));
    EXPECT_EQ(offered, (QStringList{"01.001", "01.002"}));
    EXPECT_EQ(picker.PickedKey, "13");
    EXPECT_EQ(picker.PickedText, "01.002");
    EXPECT_EQ(picker.PickedName, "实木复合地板 胡桃木");

    whenModal("frmBaseData", [&](QWidget* w) {
        offered = codes(w);
        click(w, "cmdOK");
    });
    EXPECT_TRUE(picker.showBaseData(1, "fName", "杭州", "", 1, kBaseDataCode));
    EXPECT_EQ(offered, (QStringList{"01.002"}));
    EXPECT_EQ(picker.PickedKey, "22");
    EXPECT_EQ(picker.PickedText, "01.002");
    EXPECT_EQ(picker.PickedName, "杭州佳居装饰公司");

    // typing in the window searches again; a double click picks
    whenModal("frmBaseData", [&](QWidget* w) {
        auto* seek = child<QLineEdit>(w, "txtSeek");
        seek->clear();
        seek->insert(QStringLiteral("胡桃"));
        QTest::keyClick(seek, Qt::Key_Return);
        offered = codes(w);
        auto* grid = child<QTableView>(w, "gridDetail");
        emit grid->doubleClicked(grid->model()->index(0, 0));
    });
    EXPECT_TRUE(picker.showBaseData(11, "fName", "", "", 1, kBaseDataCode));
    EXPECT_EQ(offered, (QStringList{"02"}));
    EXPECT_EQ(picker.PickedKey, "71");
    EXPECT_EQ(picker.PickedName, "胡桃色");
}

// The pick window opens over the window whose field asked for it, one the user left low on the
// right included, within the screen; so does the form of a record from the maintenance window.
TEST_F(PickerWindowTest, PickAndRecordWindowsOpenOverTheWindowThatOpenedThem) {
    QWidget billWindow;
    billWindow.setGeometry(880, 520, 380, 260);
    billWindow.show();
    billWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&billWindow));
    bool ran = false;
    whenModal("frmBaseData", [&](QWidget* w) {
        ran = true;
        kvuitest::expectOverOpener(w, &billWindow);
        click(w, "cmdCancel");
    });
    picker.showBaseData(3, "fNumber", "", "", 1, kBaseDataCode);
    EXPECT_TRUE(ran);

    ran = false;
    whenModal("frmBaseData", [&](QWidget* list) {
        whenModal("frmRecord", [&, list](QWidget* record) {
            ran = true;
            kvuitest::expectOverOpener(record, list);
            click(record, "cmdCancel");
        });
        click(list, "cmdAdd");
        click(list, "cmdClose");
    });
    picker.showBaseData(4, "fNumber", "", "", 0, kBaseDataCode);
    EXPECT_TRUE(ran);
}

TEST_F(PickerWindowTest, CancelledPickLeavesNoKey) {
    picker.PickedKey = "12";
    picker.PickedName = "旧的";
    whenModal("frmBaseData", [&](QWidget* w) { click(w, "cmdCancel"); });
    EXPECT_FALSE(picker.showBaseData(4, "fNumber", "0", "", 1, kBaseDataCode));
    EXPECT_TRUE(picker.PickedKey.isEmpty());
    EXPECT_TRUE(picker.PickedName.isEmpty());
    EXPECT_EQ(picker.PickedText, "0");  // the field keeps what was typed

    // a wrong access code shows nothing and picks nothing
    EXPECT_FALSE(picker.showBaseData(4, "fNumber", "", "", 1, "wrong"));
}

// A line that takes raw materials only offers them, also after a search; other classes ignore it.
TEST_F(PickerWindowTest, ItemKindNarrowsTheOfferedItems) {
    picker.ItemType = 2;
    QStringList offered, searched;
    whenModal("frmBaseData", [&](QWidget* w) {
        offered = codes(w);
        child<QLineEdit>(w, "txtSeek")->setText("0");
        click(w, "cmdSeek");
        searched = codes(w);
        click(w, "cmdOK");
    });
    EXPECT_TRUE(picker.showBaseData(3, "fNumber", "", "", 1, kBaseDataCode));
    EXPECT_EQ(offered, (QStringList{"02.001", "02.002", "02.003", "03.001"}));
    EXPECT_EQ(searched, offered);
    EXPECT_EQ(picker.PickedText, "02.001");
    whenModal("frmBaseData", [&](QWidget* w) {
        offered = codes(w);
        click(w, "cmdOK");
    });
    EXPECT_TRUE(picker.showBaseData(1, "fNumber", "01", "", 1, kBaseDataCode));
    EXPECT_EQ(offered, (QStringList{"01.001", "01.002"}));
}

TEST_F(PickerWindowTest, MultipleItemPickFillsTheSessionBuffer) {
    kv::saveAppSetting("Kvostrel", "SystemSetup", "intBillStock", "1");
    picker.MultiPick = true;
    whenModal("frmBaseData", [&](QWidget* w) {
        auto* grid = child<QTableView>(w, "gridDetail");
        auto* chosen = child<QTableWidget>(w, "gridChosen");
        grid->selectRow(0);  // 01.001, 10 pieces a box
        click(w, "cmdAddChosen");
        chosen->item(0, 2)->setText("3");
        child<QLineEdit>(w, "txtSeek")->setText("02.003");
        click(w, "cmdSeek");
        grid->selectRow(0);  // raw material
        click(w, "cmdAddChosen");
        chosen->item(1, 2)->setText("12.5");
        click(w, "cmdOK");
    });
    EXPECT_TRUE(picker.showBaseData(3, "fNumber", "", "", 1, kBaseDataCode));
    EXPECT_EQ(picker.PickedKey, "-1");
    const auto rows = ItemInputBuffer::read(db);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].itemId, 12);
    EXPECT_EQ(rows[0].qty, kv::Decimal(3));
    EXPECT_EQ(rows[0].zs, kv::Decimal(30));
    EXPECT_EQ(rows[0].weight, kv::Decimal::parse("7.19838"));
    EXPECT_EQ(rows[0].stockId, 1);
    EXPECT_EQ(rows[1].itemId, 17);
    EXPECT_EQ(rows[1].qty, kv::Decimal::parse("12.5"));
    EXPECT_TRUE(rows[1].zs.isZero());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblItemInput WHERE fuserid = 1 AND fsessionid = ?",
                        {ItemInputBuffer::sessionKey()})
                  .toInt(),
              2);
}

// Keys go to whatever has the keyboard in the shown pick window.
void press(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
void activate(QWidget* w) {
    QApplication::setActiveWindow(w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
}

// The pick window opens with the cursor on the list's first row: the arrows move it, Enter picks,
// typing goes to the search box and Down comes back to the list. Names have the room.
TEST_F(PickerWindowTest, PickByKeyboard) {
    QStringList offered;
    QString focusAtOpen;
    int rowAtOpen = -1;
    int codeWidth = 0, nameWidth = 0, stateWidth = 0;
    whenModal("frmBaseData", [&](QWidget* w) {
        activate(w);
        auto* grid = child<QTableView>(w, "gridDetail");
        offered = codes(w);
        focusAtOpen = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        rowAtOpen = grid->currentIndex().row();
        codeWidth = grid->columnWidth(0);
        nameWidth = grid->columnWidth(1);
        stateWidth = grid->columnWidth(2);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
    });
    EXPECT_TRUE(picker.showBaseData(1, "fNumber", "", "", 1, kBaseDataCode));
    ASSERT_GE(offered.size(), 2);
    EXPECT_EQ(focusAtOpen, "gridDetail");
    EXPECT_EQ(rowAtOpen, 0);
    EXPECT_EQ(picker.PickedText, offered[1]);
    EXPECT_GT(nameWidth, codeWidth + stateWidth);

    // typed keys search; Down returns to the list, Enter picks its first row
    QString typed;
    whenModal("frmBaseData", [&](QWidget* w) {
        activate(w);
        for (const QChar c : offered.last()) QTest::keyClicks(QApplication::focusWidget(), QString(c));
        typed = child<QLineEdit>(w, "txtSeek")->text();
        press(Qt::Key_Return);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
    });
    EXPECT_TRUE(picker.showBaseData(1, "fNumber", "", "", 1, kBaseDataCode));
    EXPECT_EQ(typed, offered.last());
    EXPECT_EQ(picker.PickedText, offered.last());
}

// Where an earlier release stored codes that differ only in case, the pick window opened on a typed code,
// or searching one anew, has its cursor on the record of that very code, so Enter picks it.
TEST_F(PickerWindowTest, TheCursorStandsOnTheExactCodeAmongItsTwins) {
    db.exec(
        "INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, fDepth, fIsLock, "
        "fNBNumber, fShortNumber) VALUES (900, 'AB-1', '大写', 1, 0, 1, 1, 0, '.900.', 'AB-1'), (901, "
        "'AB-10', '十', 1, 0, 1, 1, 0, '.901.', 'AB-10'), (902, 'ab-1', '小写', 1, 0, 1, 1, 0, '.902.', "
        "'ab-1')");
    db.exec(
        "INSERT INTO tblOrganization (fitemid, fnumber, fname) VALUES (900, 'AB-1', '大写'), (901, 'AB-10', "
        "'十'), (902, 'ab-1', '小写')");
    struct Case {
        const char* opened;
        const char* searched;  // typed in the window, empty: none
        const char* picked;
    };
    const Case cases[] = {{"ab-1", "", "ab-1"},
                          {"AB-1", "", "AB-1"},
                          {"Ab-1", "", "AB-1"},  // no exact code: the first row
                          {"ab-1", "AB-1", "AB-1"},
                          {"AB-1", "ab-1", "ab-1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opened) + " " + c.searched);
        whenModal("frmBaseData", [&](QWidget* w) {
            activate(w);
            if (*c.searched) {
                auto* seek = child<QLineEdit>(w, "txtSeek");
                seek->setFocus();
                seek->setText(QString::fromUtf8(c.searched));
                press(Qt::Key_Return);
                press(Qt::Key_Down);
            }
            press(Qt::Key_Return);
        });
        EXPECT_TRUE(picker.showBaseData(1, "fNumber", QString::fromUtf8(c.opened), "", 1, kBaseDataCode));
        EXPECT_EQ(picker.PickedText, QString::fromUtf8(c.picked));
    }
}

// F7 on a code, and the window's find of it, list the records of that code whatever the case of its
// letters outside ASCII too, as the bill cell resolves it; Enter picks the record.
TEST_F(PickerWindowTest, ACodeTypedInAnotherCaseOutsideAsciiIsListedAndPicked) {
    struct Case {
        QString stored, opened, searched;
    };
    const Case cases[] = {{QStringLiteral("ｘｙ"), QStringLiteral("ＸＹ"), QStringLiteral("ｘＹ")},
                          {QStringLiteral("maß"), QStringLiteral("MAẞ"), QStringLiteral("Maẞ")},
                          {QStringLiteral("σ1"), QStringLiteral("Σ1"), QStringLiteral("ς1")},
                          {QStringLiteral("k1"), QStringLiteral("\u212A1"), QStringLiteral("\u212A")},
                          {QStringLiteral("ǆ1"), QStringLiteral("ǅ1"), QStringLiteral("Ǆ1")}};
    BaseDataStore s(db);
    for (const Case& c : cases) s.addDetail(kItems, c.stored, c.stored, {{"ftype", 1}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened.toStdString() + " " + c.searched.toStdString());
        QStringList opened, searched;
        whenModal("frmBaseData", [&](QWidget* w) {
            activate(w);
            opened = codes(w);
            auto* seek = child<QLineEdit>(w, "txtSeek");
            seek->setFocus();
            seek->setText(c.searched);
            press(Qt::Key_Return);
            searched = codes(w);
            if (searched.isEmpty()) {
                click(w, "cmdCancel");
                return;
            }
            press(Qt::Key_Down);
            press(Qt::Key_Return);
        });
        EXPECT_TRUE(picker.showBaseData(kItems, "fNumber", c.opened, "", 1, kBaseDataCode));
        EXPECT_EQ(opened, QStringList{c.stored});
        EXPECT_EQ(searched, QStringList{c.stored});
        EXPECT_EQ(picker.PickedText, c.stored);
    }
}

TEST_F(PickerWindowTest, MaintainsRecordsAndRefusesDeletingAUsedOne) {
    db.exec("INSERT INTO tblTimeStock (fstockid, fitemid, fqty) VALUES (1, 12, 5)");
    QStringList afterAdd;
    whenModal("frmBaseData", [&](QWidget* w) {
        // add a warehouse through the record form
        whenModal("frmRecord", [&](QWidget* f) {
            child<QLineEdit>(f, "txtNumber")->setText("04");
            child<QLineEdit>(f, "txtName")->setText("展厅仓");
            click(f, "cmdSave");
        });
        click(w, "cmdAdd");
        afterAdd = codes(w);
        // the used warehouse 01 stays
        child<QTableView>(w, "gridDetail")->selectRow(0);
        script.answer(QMessageBox::Yes);
        click(w, "cmdDelete");
        click(w, "cmdClose");
    });
    EXPECT_FALSE(picker.showBaseData(4, "fNumber", "", "", 0, kBaseDataCode));
    EXPECT_EQ(afterAdd, (QStringList{"01", "02", "03", "04"}));
    EXPECT_EQ(script.texts(),
              (QStringList{"确定删除 01 成品仓 吗？", "01 成品仓 已在即时库存中使用，不能删除！"}));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblStock WHERE fnumber IN ('01', '04')").toInt(), 2);
}

// The record form's save waits for another session that holds the account set; one the holder outlasts
// tells the system's own busy text, never the engine's, and the form stays open with nothing saved.
TEST_F(PickerWindowTest, ARecordSavedWhileTheAccountSetIsBusyTellsItInTheSystemsWords) {
    if (kvtest::onPostgres()) GTEST_SKIP() << "a server session waits for a lock as long as it is held";
    db.exec("PRAGMA busy_timeout = 50");
    const ClassInfo warehouses = *BaseDataStore(db).classInfo(kWarehouses);
    struct Case {
        int holdMs;
        QStringList shown;
        int saved;
    };
    const Case cases[] = {{300, {}, 1}, {4000, {kv::busyText()}, 0}};
    int n = 0;
    for (const Case& c : cases) {
        script.clear();
        const QString code = QStringLiteral("9%1").arg(++n);
        RecordDialog form(DbSource(&db, QString()), warehouses, 0, false, QString());
        child<QLineEdit>(&form, "txtNumber")->setText(code);
        child<QLineEdit>(&form, "txtName")->setText("展厅仓");
        std::thread holder = kvtest::holdWrites(*set, c.holdMs);
        click(&form, "cmdSave");
        holder.join();
        EXPECT_EQ(script.texts(), c.shown) << c.holdMs;
        EXPECT_EQ(form.result(), c.saved ? QDialog::Accepted : QDialog::Rejected) << c.holdMs;
        EXPECT_EQ(db.scalar("SELECT count(*) FROM tblStock WHERE fnumber = ?", {code}).toInt(), c.saved);
    }
}

TEST_F(PickerWindowTest, MaintenanceNeedsTheClassRight) {
    kv::session().isAdmin = false;
    kv::session().userId = 77;
    EXPECT_FALSE(picker.showBaseData(3, "fNumber", "", "", 0, kBaseDataCode));
    EXPECT_EQ(script.texts(), QStringList{"您无此权限！请与系统管理员联系"});
}

// Defining the base-data classes is for administrators, whoever calls the entry.
TEST_F(PickerWindowTest, CustomizerRefusesAUserWhoIsNotAnAdministrator) {
    struct Case {
        const char* who;
        bool admin;
        bool opens;
        QStringList shown;
    };
    const QList<Case> cases = {
        {"user", false, false, {"请用系统管理员用户登陆进行设置!"}},
        {"administrator", true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        kv::session().isAdmin = c.admin;
        kv::session().userId = c.admin ? 1 : 77;
        script.clear();
        bool opened = false;
        QTimer watch;  // this case's only: it goes with the case
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() != QLatin1String("frmClassDef")) return;
            opened = true;
            w->close();
        });
        watch.start();
        BaseDataCustomizer customizer;
        customizer.setDatabase(&db);
        customizer.showCustomizer(kClassDefCode);
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(script.texts(), c.shown);
    }
}

TEST_F(PickerWindowTest, OtherDataPickOfAUserList) {
    BaseDataStore store(db);
    const int cls = store.addListClass("运输方式");
    store.addListEntry(cls, "01", "汽运");
    const int rail = store.addListEntry(cls, "02", "铁路");
    OtherDataPicker other;
    other.setDatabase(&db);
    whenModal("frmOtherData", [&](QWidget* w) {
        child<QTableWidget>(w, "gridEntry")->selectRow(1);
        click(w, "cmdOK");
    });
    EXPECT_TRUE(other.pickOtherData(1, cls, "", kOtherPickCode));
    EXPECT_EQ(other.PickedKey, QString::number(rail));
    EXPECT_EQ(other.PickedText, "02");
    EXPECT_EQ(other.PickedName, "铁路");

    // by keyboard: the cursor starts on the first entry
    whenModal("frmOtherData", [&](QWidget* w) {
        activate(w);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
    });
    other.PickedKey.clear();
    EXPECT_TRUE(other.pickOtherData(1, cls, "", kOtherPickCode));
    EXPECT_EQ(other.PickedKey, QString::number(rail));
}

// The maintenance list of a class at 1280x800: the keyboard starts in the list, on its first row;
// names take the room the code and 状态 columns leave, and show whole; Enter changes the chosen
// row and Tab leaves the list.
TEST_F(PickerWindowTest, MaintenanceListStartsInTheListAndGivesNamesTheRoom) {
    ASSERT_EQ(QApplication::primaryScreen()->availableGeometry().size(), QSize(1280, 800));
    for (int cls : {1, 3, 4}) {
        QString focusAtOpen, editedCode, afterTab;
        QStringList offered;
        int rowAtOpen = -1;
        int codeWidth = 0, nameWidth = 0, stateWidth = 0, widestName = 0;
        whenModal("frmBaseData", [&](QWidget* w) {
            activate(w);
            auto* grid = child<QTableView>(w, "gridDetail");
            focusAtOpen = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            rowAtOpen = grid->currentIndex().row();
            codeWidth = grid->columnWidth(0);
            nameWidth = grid->columnWidth(1);
            stateWidth = grid->columnWidth(2);
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                widestName = std::max(widestName, grid->fontMetrics().horizontalAdvance(
                                                      grid->model()->index(r, 1).data().toString()));
            // Enter on a row changes it, as a double click does
            whenModal("frmRecord", [&](QWidget* f) {
                editedCode = child<QLineEdit>(f, "txtNumber")->text();
                click(f, "cmdCancel");
            });
            press(Qt::Key_Down);
            press(Qt::Key_Return);
            // Tab leaves the list for the buttons
            activate(w);
            press(Qt::Key_Tab);
            afterTab = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            offered = codes(w);
            click(w, "cmdClose");
        });
        EXPECT_FALSE(picker.showBaseData(cls, "fNumber", "", "", 0, kBaseDataCode));
        EXPECT_EQ(focusAtOpen, "gridDetail") << cls;
        EXPECT_EQ(rowAtOpen, 0) << cls;
        EXPECT_GT(nameWidth, codeWidth + stateWidth) << cls;
        EXPECT_GT(nameWidth, widestName) << cls;
        ASSERT_GE(offered.size(), 2) << cls;
        EXPECT_EQ(editedCode, offered[1]) << cls;
        EXPECT_EQ(afterTab, "cmdAddGroup") << cls;
    }
}

// The record forms of a customer and an item at 1280x800: an address (and any text a box holds)
// shows whole, and the form fits the screen with every field in view.
TEST_F(PickerWindowTest, RecordFormsShowLongTextsWholeWithinTheScreen) {
    const QSize screen = QApplication::primaryScreen()->availableGeometry().size();
    ASSERT_EQ(screen, QSize(1280, 800));
    const QString address = QStringLiteral("浙江省杭州市余杭区五常街道文一西路九百六十九号西溪园区三号楼");
    db.exec("UPDATE tblOrganization SET fAddress = ? WHERE fitemid = 21", {address});
    const QString model = QStringLiteral("KV-1220×195×12mm 强化复合地板 E0级 锁扣 防水耐磨");
    db.exec("UPDATE ICItem SET fModel = ? WHERE fitemid = 15", {model});
    struct Case {
        int cls, item;
        const char* box;
        QString text;
    };
    const Case cases[] = {
        {1, 21, "txt_fAddress", address}, {1, 0, "txt_fAddress", QString()}, {3, 15, "txt_fModel", model}};
    for (const Case& c : cases) {
        const auto info = BaseDataStore(db).classInfo(c.cls);
        ASSERT_TRUE(info);
        RecordDialog dlg(DbSource(&db, QString()), *info, c.item, false, QString());
        dlg.show();
        QApplication::processEvents();
        auto* box = child<QLineEdit>(&dlg, c.box);
        EXPECT_EQ(box->text(), c.text);
        // what an address of 32 characters needs, and what the box holds
        const QString wanted = c.text.isEmpty() ? QString(32, QChar(0x6C49)) : c.text;
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(wanted)) << c.box << " " << c.item;
        EXPECT_LE(dlg.frameGeometry().width(), screen.width()) << c.item;
        EXPECT_LE(dlg.frameGeometry().height(), screen.height()) << c.item;
        // the screen holds the whole form: no field is scrolled away
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        for (QLineEdit* e : dlg.findChildren<QLineEdit*>())
            if (e->isVisibleTo(&dlg)) {
                EXPECT_EQ(e->visibleRegion(), QRegion(e->rect())) << e->objectName().toStdString();
            }
    }
}

// A class of more records than a page: the groups nested, then details X0001..X0450 at the top.
class LongListTest : public PickerWindowTest {
protected:
    static constexpr int kCount = 450;
    void SetUp() override {
        PickerWindowTest::SetUp();
        BaseDataStore store(db);
        kv::Transaction tx(db);
        store.addGroup(kDepartments, "90", QStringLiteral("分部"));
        store.addGroup(kDepartments, "90.01", QStringLiteral("华东"));
        store.addDetail(kDepartments, "90.01.001", QStringLiteral("杭州组"));
        for (int i = 1; i <= kCount; ++i)
            store.addDetail(kDepartments, QStringLiteral("X%1").arg(i, 4, 10, QChar(u'0')),
                            QStringLiteral("部门%1").arg(i));
        tx.commit();
    }
    QStringList storedCodes() {
        QStringList out;
        for (const Record& r : BaseDataStore(db).search(kDepartments, "fNumber", "")) out << r.number;
        return out;
    }
    // Scrolls the list down until it has read every record.
    static void scrollToTheEnd(QTableView* grid) {
        for (int i = 0; i < 20 && grid->model()->canFetchMore({}); ++i) {
            grid->scrollToBottom();
            QApplication::processEvents();
        }
    }
};

// The list opens on its first page and knows its length; scrolling down reads the rest, and the rows
// are the class's records in code order. The tree holds the groups, nested, and no details.
TEST_F(LongListTest, ListOpensOnAPageAndScrollingReadsTheRecordsInOrder) {
    int atOpen = 0, pagesAtOpen = 0;
    QStringList shown, topGroups, subGroups;
    whenModal("frmBaseData", [&](QWidget* w) {
        auto* grid = child<QTableView>(w, "gridDetail");
        atOpen = grid->model()->rowCount();
        pagesAtOpen = static_cast<DetailListModel*>(grid->model())->pagesRead();
        scrollToTheEnd(grid);
        shown = codes(w);
        auto* tree = child<QTreeWidget>(w, "treeClass");
        QTreeWidgetItem* all = tree->topLevelItem(0);
        for (int i = 0; all && i < all->childCount(); ++i) {
            topGroups << all->child(i)->text(0);
            for (int j = 0; j < all->child(i)->childCount(); ++j)
                subGroups << all->child(i)->child(j)->text(0);
        }
        click(w, "cmdCancel");
    });
    picker.showBaseData(kDepartments, "fNumber", "", "", 1, kBaseDataCode);
    const QStringList stored = storedCodes();
    EXPECT_EQ(atOpen, stored.size());
    EXPECT_EQ(pagesAtOpen, 1);
    ASSERT_GT(stored.size(), kCount);
    EXPECT_EQ(shown, stored);
    ASSERT_FALSE(topGroups.isEmpty());
    EXPECT_TRUE(topGroups.contains(QStringLiteral("90 分部")));
    EXPECT_EQ(subGroups.count(QStringLiteral("90.01 华东")), 1);
    for (const QString& g : topGroups + subGroups) EXPECT_FALSE(g.startsWith(u'X')) << g.toStdString();
}

// A code past the first page is found, the cursor on it, and Enter picks it; so is a name.
TEST_F(LongListTest, FindLandsOnACodeBeyondTheFirstPage) {
    struct Case {
        const char* key;
        QString typed;
        QString code;
    };
    const Case cases[] = {{"fNumber", "X0399", "X0399"}, {"fName", QStringLiteral("部门437"), "X0437"}};
    for (const Case& c : cases) {
        QString current;
        whenModal("frmBaseData", [&](QWidget* w) {
            activate(w);
            auto* seek = child<QLineEdit>(w, "txtSeek");
            seek->setFocus();
            seek->setText(c.typed);
            press(Qt::Key_Return);
            auto* grid = child<QTableView>(w, "gridDetail");
            current = grid->currentIndex().siblingAtColumn(0).data().toString();
            press(Qt::Key_Down);
            press(Qt::Key_Return);
        });
        EXPECT_TRUE(picker.showBaseData(kDepartments, c.key, "", "", 1, kBaseDataCode)) << c.key;
        EXPECT_EQ(current, c.code) << c.key;
        EXPECT_EQ(picker.PickedText, c.code) << c.key;
    }
}

// Locking a record far down the list keeps the cursor on it and shows it locked.
TEST_F(LongListTest, LockingARecordPastTheFirstPageKeepsTheCursorOnIt) {
    QString currentAfter, stateAfter;
    whenModal("frmBaseData", [&](QWidget* w) {
        auto* grid = child<QTableView>(w, "gridDetail");
        scrollToTheEnd(grid);
        const QStringList shown = codes(w);
        grid->selectRow(int(shown.indexOf("X0420")));
        click(w, "cmdLock");
        currentAfter = grid->currentIndex().siblingAtColumn(0).data().toString();
        stateAfter = grid->currentIndex().siblingAtColumn(2).data().toString();
        click(w, "cmdClose");
    });
    picker.showBaseData(kDepartments, "fNumber", "", "", 0, kBaseDataCode);
    EXPECT_EQ(currentAfter, "X0420");
    EXPECT_EQ(stateAfter, QStringLiteral("锁定"));
    EXPECT_EQ(db.scalar("SELECT fIsLock FROM tblItem WHERE fNumber = 'X0420'").toInt(), 1);
    EXPECT_TRUE(script.texts().isEmpty());
}

// A class of some thousands of departments, D00001 up, written in a few statements.
class ManyRecordsTest : public PickerWindowTest {
protected:
    static constexpr int kCount = 3000;
    void SetUp() override {
        PickerWindowTest::SetUp();
        kv::Transaction tx(db);
        for (int first = 1; first <= kCount; first += 500) {
            QStringList marks;
            kv::Params values;
            for (int i = first; i < first + 500 && i <= kCount; ++i) {
                const int id = 700000 + i;
                const QString code = QStringLiteral("D%1").arg(i, 5, 10, QChar(u'0'));
                marks << QStringLiteral("(?, ?, ?, ?, 0, 1, 1, ?, ?)");
                for (const kv::Value& v :
                     {kv::Value(id), kv::Value(code), kv::Value(QStringLiteral("部门%1").arg(i)),
                      kv::Value(kDepartments), kv::Value(QStringLiteral(".%1.").arg(id)), kv::Value(code)})
                    values.push_back(v);
            }
            db.exec(QStringLiteral("INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, "
                                   "fisDetail, fDepth, fNBNumber, fShortNumber) VALUES ") +
                        marks.join(u','),
                    values);
        }
        tx.commit();
    }
    QStringList storedCodes(const DetailQuery& q) {
        QStringList out;
        for (const Record& r : BaseDataStore(db).search(q.classId, q.keyField, q.text)) out << r.number;
        return out;
    }
    static DetailListModel* modelOf(QWidget* w) {
        return static_cast<DetailListModel*>(child<QTableView>(w, "gridDetail")->model());
    }
    const DetailQuery all{kDepartments, "fNumber", ""};
};

// Ctrl+End goes to the last record at once, reading its page and no page between.
TEST_F(ManyRecordsTest, CtrlEndLandsOnTheLastRecordReadingFewPages) {
    int rows = 0, pagesAtOpen = 0, pagesAfter = 0, row = -1;
    QString code;
    whenModal("frmBaseData", [&](QWidget* w) {
        activate(w);
        auto* grid = child<QTableView>(w, "gridDetail");
        grid->setFocus();
        rows = grid->model()->rowCount();
        pagesAtOpen = modelOf(w)->pagesRead();
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QApplication::processEvents();
        row = grid->currentIndex().row();
        code = grid->currentIndex().siblingAtColumn(0).data().toString();
        pagesAfter = modelOf(w)->pagesRead();
        click(w, "cmdClose");
    });
    picker.showBaseData(kDepartments, "fNumber", "", "", 0, kBaseDataCode);
    const QStringList stored = storedCodes(all);
    ASSERT_GT(stored.size(), 10 * DetailListModel::kPageRows);
    EXPECT_EQ(rows, stored.size());
    EXPECT_EQ(pagesAtOpen, 1);
    EXPECT_EQ(row, stored.size() - 1);
    EXPECT_EQ(code, stored.last());
    EXPECT_LE(pagesAfter, 3);
}

// The scroll bar of the pick list reaches its end in one move, which shows the last records; the end
// stays where it was.
TEST_F(ManyRecordsTest, TheScrollBarReachesTheLastRecordInOneMove) {
    int maxBefore = 0, maxAfter = 0, pagesAfter = 0;
    QString bottomCode;
    whenModal("frmBaseData", [&](QWidget* w) {
        auto* grid = child<QTableView>(w, "gridDetail");
        QScrollBar* bar = grid->verticalScrollBar();
        maxBefore = bar->maximum();
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        QApplication::processEvents();
        maxAfter = bar->maximum();
        const int bottom = grid->rowAt(grid->viewport()->height() - 2);
        bottomCode = grid->model()->index(bottom, 0).data().toString();
        pagesAfter = modelOf(w)->pagesRead();
        click(w, "cmdCancel");
    });
    picker.showBaseData(kDepartments, "fNumber", "", "", 1, kBaseDataCode);
    EXPECT_GT(maxBefore, 0);
    EXPECT_EQ(maxAfter, maxBefore);
    EXPECT_EQ(bottomCode, storedCodes(all).last());
    EXPECT_LE(pagesAfter, 3);
}

// However the rows are asked for (from the end back, a page in the middle first, from the start) the
// list holds the search's records in code order, each page read once; a search by code or by name too.
TEST_F(ManyRecordsTest, PagesReadInAnyOrderGiveTheSearchInCodeOrder) {
    struct Order {
        const char* name;
        std::function<QList<int>(int)> rows;
    };
    const Order orders[] = {{"from the end",
                             [](int n) {
                                 QList<int> r;
                                 for (int i = n - 1; i >= 0; --i) r << i;
                                 return r;
                             }},
                            {"middle first",
                             [](int n) {
                                 QList<int> r;
                                 for (int i = 0; i < n; ++i) r << (i + n / 2) % n;
                                 return r;
                             }},
                            {"from the start", [](int n) {
                                 QList<int> r;
                                 for (int i = 0; i < n; ++i) r << i;
                                 return r;
                             }}};
    // codes as an earlier release left them, without their keys, and then with them; a code's prefix
    // that few of them have and one that all of them have
    const DetailQuery queries[] = {all,
                                   {kDepartments, "fNumber", "D01"},
                                   {kDepartments, "fNumber", "d0"},
                                   {kDepartments, "fName", QStringLiteral("部门2")}};
    for (const bool keyed : {false, true}) {
        if (keyed) kv::fillCodeKeys(db);
        for (const DetailQuery& q : queries)
            for (const Order& o : orders) {
                const QStringList stored = storedCodes(q);
                ASSERT_GT(stored.size(), DetailListModel::kPageRows);
                DetailListModel m(DbSource(&db, QString()));
                BaseDataStore store(db);
                m.load(store, q);
                ASSERT_EQ(m.rowCount(), stored.size()) << o.name;
                QStringList shown(stored.size());
                for (int r : o.rows(m.rowCount())) shown[r] = m.index(r, 0).data().toString();
                EXPECT_EQ(shown, stored) << o.name << " " << q.text.toStdString() << (keyed ? " keyed" : "");
                EXPECT_EQ(m.pagesRead(),
                          (stored.size() + DetailListModel::kPageRows - 1) / DetailListModel::kPageRows)
                    << o.name;
            }
    }
}

// The codes from row `from` to the end of the list (`step` 1) or to its start (-1), as a cursor walks
// there: each row asked for, the rows its read changed made known to the views, then its code.
QStringList walk(DetailListModel& m, int from, int step) {
    QStringList out;
    QPersistentModelIndex at(m.index(from, 0));
    m.data(at);
    QApplication::processEvents();
    out << at.data().toString();
    for (;;) {
        QPersistentModelIndex next(m.index(at.row() + step, 0));
        if (!next.isValid()) break;
        m.data(next);
        QApplication::processEvents();
        if (!next.isValid()) continue;  // a row counted but not there: the cursor stays where it was
        out << next.data().toString();
        at = next;
    }
    return out;
}

// Another session adds and removes records above and below the page the list stands on, which was
// read by its place, after it was read; walking from there to both ends shows every record once, and
// the rows end as many as the records.
TEST_F(ManyRecordsTest, OtherSessionsChangesNeitherHideNorRepeatARecord) {
    struct Case {
        const char* name;
        QString added;
        QString removed;
    };
    const Case cases[] = {{"added above, removed below", "D00700A", "D02600"},
                          {"removed above, added below", "D02500A", "D00800"}};
    kv::Database other = set->open();
    BaseDataStore theirs(other);
    for (const Case& c : cases) {
        DetailListModel m(DbSource(&db, QString()));
        BaseDataStore store(db);
        m.load(store, all);
        const int middle = m.rowCount() / 2;
        ASSERT_FALSE(m.index(middle, 0).data().toString().isEmpty()) << c.name;
        theirs.addDetail(kDepartments, c.added, QStringLiteral("新部门"));
        theirs.remove(theirs.findDetail(kDepartments, "fNumber", c.removed)->id);
        const QPersistentModelIndex start(m.index(middle, 0));
        const QStringList below = walk(m, start.row(), 1);
        QStringList shown = walk(m, start.row(), -1);
        std::reverse(shown.begin(), shown.end());
        shown += below.mid(1);
        const QStringList stored = storedCodes(all);
        EXPECT_EQ(shown, stored) << c.name;
        EXPECT_TRUE(shown.contains(c.added)) << c.name;
        EXPECT_FALSE(shown.contains(c.removed)) << c.name;
        EXPECT_EQ(m.rowCount(), stored.size()) << c.name;
    }
}

}  // namespace
