#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/keyentry.h"
#include "common/msgbox.h"
#include "common/password.h"
#include "common/programwindow.h"
#include "main/session/mdimain.h"
#include "main/session/tests/sessiontest.h"
#include "main/shell/commands.h"
#include "main/shell/libraryregistry.h"
#include "main/wiring.h"
#include "reports/frame/criteriapanel.h"
#include "reports/frame/resultwindow.h"
#include "ui/testsupport/dateclick.h"

using reportframe::Criterion;

namespace {

// Keys go to whatever has the keyboard, as a user's do: an open menu first.
void press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* popup = QApplication::activePopupWidget();
    QTest::keyClick(popup ? popup : QApplication::focusWidget(), k, m);
}
void typeKeys(const QString& text) {
    for (const QChar c : text) QTest::keyClicks(QApplication::focusWidget(), QString(c));
}
QString focusName() {
    QWidget* f = QApplication::focusWidget();
    if (!f) return QString();
    // a header field's edit is known by its field
    return f->objectName() == QLatin1String("edit") && f->parentWidget() ? f->parentWidget()->objectName()
                                                                         : f->objectName();
}

// The visible top-level window named `name`, or nullptr.
QWidget* shownWindow(const QString& name) {
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == name && t->isVisible()) return t;
    return nullptr;
}

// Runs `fn` once the modal window named `name` has the keyboard (or, for `fn` that clicks first, once
// the window is shown: a window shown before its exec is not modal); closes whatever modal window is
// open when it does not come within ten seconds, so that a failure never hangs the test.
void whenModal(const QString& name, std::function<void()> fn, bool keyboard = true) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, name, fn, tries, keyboard] {
        QWidget* w = keyboard ? QApplication::activeModalWidget() : shownWindow(name);
        if (++*tries > 1000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no keyboard in " << name.toStdString();
            if (w) w->close();
            return;
        }
        if (!w || w->objectName() != name || (keyboard && !QApplication::focusWidget())) return;
        timer->stop();
        timer->deleteLater();
        // run outside the timer: a window it opens in turn needs timers of its own
        QMetaObject::invokeMethod(qApp, fn, Qt::QueuedConnection);
    });
    timer->start();
}

// A newcomer's first receipt, keys only: the first login of the demo set's administrator (who is
// asked for a password), the launch pad's 采购入库单, the header, two fields of a line, the save.
TEST(KeyboardEntry, AReceiptIsEnteredFromLoginToSaveWithKeysAlone) {
    qputenv("KV_PWHASH_FAST", "1");
    kvtest::AccountSet demo(kv::AccountTemplate::Demo);
    sessiontest::Catalog catalog;
    catalog.add(QStringLiteral("001"), QStringLiteral("演示账套"), demo);
    sessiontest::useCatalog(catalog);
    kv::closeDB();
    vusk::setStartupDefaults();
    vusk::wireMainProgram();
    kv::installEnterPressesButtons(*qApp);  // as the program does
    kv::MsgBoxScript box;

    QStringList steps;  // where the keyboard was at each step
    whenModal(QStringLiteral("frmLogin"), [&] {
        steps << focusName();   // the password: the user name is remembered
        press(Qt::Key_Return);  // an empty password the first time logs in
    });
    whenModal(QStringLiteral("frmFirstPassword"), [&] {
        typeKeys("pw-1");
        press(Qt::Key_Return);
        steps << focusName();
        typeKeys("pw-1");
        press(Qt::Key_Return);  // the confirmation: done
    });
    ASSERT_EQ(vusk::runLogin(), vusk::LoginOutcome::Accepted) << box.texts().join(u'|').toStdString();
    EXPECT_EQ(steps, (QStringList{"txt2", "txt1"}));
    steps.clear();

    vusk::MdiMain frame;
    frame.show();
    frame.openLaunchPad();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // Tab to the launch pad's 采购入库单
    for (int i = 0; i < 60 && focusName() != QLatin1String("img02_5"); ++i) press(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("img02_5"));

    whenModal(QStringLiteral("frmMainBill"), [&] {
        steps << focusName();
        press(Qt::Key_Return);  // from the number on to the date
        steps << focusName();
        typeKeys("20260115");  // each part moves on to the next when it is complete
        press(Qt::Key_Return);
        steps << focusName();
        typeKeys("01");  // supplier
        press(Qt::Key_Return);
        typeKeys("02");  // warehouse
        press(Qt::Key_Return);
        steps << focusName();
        typeKeys("02.001");  // the item; name, model and unit are filled and passed over
        press(Qt::Key_Return);
        press(Qt::Key_Return);  // storage location
        press(Qt::Key_Return);  // batch
        typeKeys("4");          // quantity
        press(Qt::Key_Return);
        typeKeys("95");  // price
        press(Qt::Key_Return);
        press(Qt::Key_S, Qt::ControlModifier);
        steps << box.last();
        press(Qt::Key_Q, Qt::ControlModifier);  // closes: nothing changed since the save
        if (QWidget* w = QApplication::activeModalWidget();
            w && w->objectName() == QLatin1String("frmMainBill")) {
            steps << QStringLiteral("still open");
            box.answer(QMessageBox::No);
            w->close();
        }
    });
    press(Qt::Key_Return);
    EXPECT_EQ(steps, (QStringList{"txtBillNo", "tHdate", "te1", "fps1", QStringLiteral("数据保存成功！")}));

    kv::Database db = demo.open();
    kv::Rows q = db.exec(
        "SELECT b.fbillno, b.fdate, b.fsupplyid, b.fstockid1, e.fitemid, e.fqty2, e.fprice, e.famount "
        "FROM icstockbill b JOIN icstockbillentry e ON e.finterid = b.finterid WHERE b.ftrantype = 2");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("CGRK2026010001"));
    EXPECT_EQ(kv::dateFromDb(q.value(1)), QDate(2026, 1, 15));
    EXPECT_EQ(q.value(2).toInt(), 30);
    EXPECT_EQ(q.value(3).toInt(), 2);
    EXPECT_EQ(q.value(4).toInt(), 15);
    EXPECT_EQ(kv::decimalAt(q, 5), kv::Decimal(4));
    EXPECT_EQ(kv::decimalAt(q, 6), kv::Decimal(95));
    EXPECT_EQ(kv::decimalAt(q, 7), kv::Decimal(380));
    EXPECT_FALSE(q.next());
    EXPECT_EQ(db.scalarDecimal("SELECT sum(fqty2) FROM tblTimeStock WHERE fstockid = 2 AND fitemid = 15"),
              kv::Decimal(4));

    vusk::LibraryRegistry::clear();
    vusk::MdiMain::setLaunchPadFactory({});
    vusk::setCatalogResolver({});
    kv::closeDB();
}

// The demo set with its administrator's password set, the program wired as it starts, the Enter
// filter installed: a user at the login window.
class ProgramByKeys : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("KV_PWHASH_FAST", "1");
        demo = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        catalog = std::make_unique<sessiontest::Catalog>();
        catalog->add(QStringLiteral("001"), QStringLiteral("演示账套"), *demo);
        sessiontest::useCatalog(*catalog);
        kv::closeDB();
        vusk::setStartupDefaults();
        vusk::wireMainProgram();
        kv::installEnterPressesButtons(*qApp);
        kv::Database db = demo->open();
        db.exec("UPDATE tblUser SET fpassword = ? WHERE fuserid = 1",
                {kv::hashPassword(QStringLiteral("pw-1"))});
    }
    void TearDown() override {
        vusk::LibraryRegistry::clear();
        vusk::MdiMain::setLaunchPadFactory({});
        vusk::setCatalogResolver({});
        kv::closeDB();
    }
    // The login by `keys`.
    vusk::LoginOutcome login(const std::function<void()>& keys) {
        whenModal(QStringLiteral("frmLogin"), [keys] {
            keys();
            // keys that did not log in leave the window open: closed, so the test goes on
            if (QWidget* w = QApplication::activeModalWidget();
                w && w->objectName() == QLatin1String("frmLogin")) {
                ADD_FAILURE() << "the keys left the login window open";
                w->close();
            }
        });
        return vusk::runLogin();
    }
    std::unique_ptr<kvtest::AccountSet> demo;
    std::unique_ptr<sessiontest::Catalog> catalog;
    kv::MsgBoxScript box;
};

// The password, then Enter, logs in; so does Tab onto 确定 and Enter there; a wrong password is
// refused with the focus back in its box, and the right one with Enter then logs in.
TEST_F(ProgramByKeys, LoginTakesEnterAfterThePasswordAndOnItsOkButton) {
    struct Case {
        const char* name;
        std::function<void()> keys;
        QStringList messages;
    };
    const Case cases[] = {
        {"Enter after the password",
         [] {
             typeKeys("pw-1");
             press(Qt::Key_Return);
         },
         {}},
        {"Enter on a focused OK",
         [] {
             typeKeys("pw-1");
             press(Qt::Key_Tab);
             EXPECT_EQ(focusName(), QStringLiteral("cmdXPOK"));
             press(Qt::Key_Return);
         },
         {}},
        {"a wrong password first",
         [] {
             typeKeys("pw-2");
             press(Qt::Key_Return);
             EXPECT_EQ(focusName(), QStringLiteral("txt2"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
             typeKeys("pw-1");
             press(Qt::Key_Return);
         },
         {QStringLiteral("密码不正确！")}},
    };
    for (const Case& c : cases) {
        box.clear();
        kv::session() = kv::Session{};
        EXPECT_EQ(login(c.keys), vusk::LoginOutcome::Accepted) << c.name;
        EXPECT_EQ(kv::session().userId, 1) << c.name;
        EXPECT_EQ(box.texts(), c.messages) << c.name;
    }
}

// Report criteria windows by Enter alone: each Enter moves on to the next field and, after the
// last one, runs the report with the criteria typed; 清空查询条件 is never the next step.
TEST_F(ProgramByKeys, ReportCriteriaWalkByEnterAndRunFromTheLastField) {
    ASSERT_EQ(login([] {
                  typeKeys("pw-1");
                  press(Qt::Key_Tab);
                  press(Qt::Key_Return);
              }),
              vusk::LoginOutcome::Accepted);
    vusk::MdiMain frame;
    frame.show();
    struct Case {
        const char* command;
        const char* window;
        const char* result;
        Criterion rangeKey;  // the first code range: "01" to "02" typed into it
        QStringList fields;  // where each Enter finds the keyboard, up to the run
    };
    const Case cases[] = {
        {"MenuCustomerMoney",
         "frmOrderFind5",
         "frmOrderResult5",
         Criterion::Partner,
         {"partner/txt0", "partner/txt1"}},
        {"MenuSupplyMoney",
         "frmOrderFind6",
         "frmOrderResult6",
         Criterion::Partner,
         {"partner/txt0", "partner/txt1"}},
        {"MenuCustomerWL",
         "frmLBFInd1",
         "frmLBResult1",
         Criterion::Partner,
         {"partner/txt0", "partner/txt1", "panel/dtp0", "panel/dtp1"}},
        {"MenuGoodsItemInOutTZ",
         "frmGoodsDetailByItemFind",
         "frmGoodsDetailByItemResult",
         Criterion::Item,
         {"panel/dtp0", "panel/dtp1", "item/txt0", "item/txt1", "stock/txt0", "stock/txt1", "place/txt0",
          "place/txt1", "panel/noMovement", "panel/zeroBalance"}},
        {"MenuInOutSumReport",
         "ItemInOutDateFind",
         "ItemInOutDateResult",
         Criterion::Item,
         {"item/txt0", "item/txt1", "stock/txt0", "stock/txt1", "panel/txtName", "panel/dtp0", "panel/dtp1",
          "panel/perStock", "panel/noMovement", "panel/zeroBalance"}},
    };
    for (const Case& c : cases) {
        box.clear();
        const vusk::CommandSpec* command = vusk::findCommand(QString::fromLatin1(c.command));
        ASSERT_NE(command, nullptr) << c.command;
        QStringList walked;
        bool okIsDefault = false;
        whenModal(QString::fromLatin1(c.window), [&] {
            QWidget* w = QApplication::activeModalWidget();
            auto* ok = w->findChild<QPushButton*>(QStringLiteral("cmdXPOK"));
            okIsDefault = ok && ok->isDefault();
            for (int i = 0; i < 30 && w->isVisible(); ++i) {
                QWidget* f = QApplication::focusWidget();
                walked << (f ? f->parentWidget()->objectName() + u'/' + f->objectName() : QString());
                if (f && f->objectName() == QLatin1String("txt0") &&
                    f->parentWidget()->objectName() == reportframe::keyOf(c.rangeKey))
                    typeKeys("01");
                if (f && f->objectName() == QLatin1String("txt1") &&
                    f->parentWidget()->objectName() == reportframe::keyOf(c.rangeKey))
                    typeKeys("02");
                press(Qt::Key_Return);
            }
            if (w->isVisible()) w->close();
        });
        EXPECT_TRUE(vusk::dispatchLibrary(*command, &frame)) << c.command;
        EXPECT_TRUE(okIsDefault) << c.command;
        EXPECT_EQ(walked, c.fields) << c.command;
        auto* result = qobject_cast<reportframe::ReportResultWindow*>([&]() -> QWidget* {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->objectName() == QLatin1String(c.result) && t->isVisible()) return t;
            return nullptr;
        }());
        ASSERT_NE(result, nullptr) << c.command << " did not run: " << box.texts().join(u'|').toStdString();
        const reportframe::CodeRange range = result->context().criteria.range(c.rangeKey);
        EXPECT_EQ(range.from, QStringLiteral("01")) << c.command;
        EXPECT_EQ(range.to, QStringLiteral("02")) << c.command;
        EXPECT_TRUE(box.texts().isEmpty()) << c.command << ": " << box.texts().join(u'|').toStdString();
        result->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A criteria bar above a report's grid walks the same way: Enter after its last field runs it.
TEST_F(ProgramByKeys, CriteriaBarRunsFromItsLastField) {
    ASSERT_EQ(login([] {
                  typeKeys("pw-1");
                  press(Qt::Key_Tab);
                  press(Qt::Key_Return);
              }),
              vusk::LoginOutcome::Accepted);
    vusk::MdiMain frame;
    frame.show();
    QStringList walked;
    reportframe::CodeRange ran;
    whenModal(QStringLiteral("frmGoodsBillSumResult"), [&] {
        auto* w = qobject_cast<reportframe::ReportResultWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        w->findChild<reportframe::CriteriaPanel*>(QStringLiteral("panel"))->date(0)->setFocus();
        for (int i = 0; i < 5 && w->context().criteria.given().isEmpty(); ++i) {
            QWidget* f = QApplication::focusWidget();
            if (!f) break;
            walked << f->parentWidget()->objectName() + u'/' + f->objectName();
            if (walked.last() == QLatin1String("item/txt0")) typeKeys("01");
            if (walked.last() == QLatin1String("item/txt1")) typeKeys("02");
            press(Qt::Key_Return);
        }
        ran = w->context().criteria.range(Criterion::Item);
        w->close();
    });
    EXPECT_TRUE(vusk::dispatchLibrary(*vusk::findCommand(QStringLiteral("MenuInOutBillSum")), &frame));
    EXPECT_EQ(walked, (QStringList{"panel/dtp0", "panel/dtp1", "item/txt0", "item/txt1"}));
    EXPECT_EQ(ran.from, QStringLiteral("01"));
    EXPECT_EQ(ran.to, QStringLiteral("02"));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(u'|').toStdString();
}

// A date typed whole after a click behind the year is taken whole in the date boxes of every kind of
// window: a bill's header (whose number follows the month typed), a bill's acceptance date, report
// criteria, month boxes and the decision analysis.
TEST_F(ProgramByKeys, ADateTypedAfterAClickIsTakenWholeInEveryWindow) {
    ASSERT_EQ(login([] {
                  typeKeys("pw-1");
                  press(Qt::Key_Tab);
                  press(Qt::Key_Return);
              }),
              vusk::LoginOutcome::Accepted);
    vusk::MdiMain frame;
    frame.show();
    struct Case {
        const char* command;
        const char* window;
        const char* box;
        const char* typed;
        const char* shown;   // the box's text after Tab
        const char* number;  // how the bill number begins, when the window has one
        const char* tick;    // a check box that shows the date box first
    };
    const Case cases[] = {
        {"MenuSaleOrder", "frmMainBill", "tHdate", "2026-12-15", "2026-12-15", "XSDD202612", nullptr},
        {"MenuSaleOrder", "frmMainBill", "tHdate", "20260101", "2026-01-01", "XSDD202601", nullptr},
        {"MenuMoneyIn", "frmMainBill", "DTPicker1", "2026-12-15", "2026-12-15", nullptr, "Check1"},
        {"MenuMoneyIn", "frmMainBill", "DTPicker1", "20260101", "2026-01-01", nullptr, "Check1"},
        {"MenuGoodsInOutDetail", "frmGoodsInOutDetailFind", "dtp0", "2026-12-15", "2026-12-15", nullptr,
         nullptr},
        {"MenuGoodsInOutDetail", "frmGoodsInOutDetailFind", "dtp0", "20260101", "2026-01-01", nullptr,
         nullptr},
        {"MenuGoodsInOutDetail", "frmGoodsInOutDetailFind", "dtp1", "2026-01-01", "2026-01-01", nullptr,
         nullptr},
        {"MenuGoodsItemInOutTZ", "frmGoodsDetailByItemFind", "dtp0", "2026-12", "2026-12", nullptr, nullptr},
        {"MenuGoodsItemInOutTZ", "frmGoodsDetailByItemFind", "dtp1", "202601", "2026-01", nullptr, nullptr},
        {"MenuReportHigh", "frmReportHigh", "dtp0", "2026-12-15", "2026-12-15", nullptr, nullptr},
        {"MenuReportHigh", "frmReportHigh", "dtp1", "20260101", "2026-01-01", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.command) + " " + c.box + ": " + c.typed;
        const vusk::CommandSpec* command = vusk::findCommand(QString::fromLatin1(c.command));
        ASSERT_NE(command, nullptr) << c.command;
        QString shown, number;
        bool reached = false;
        whenModal(
            QString::fromLatin1(c.window),
            [&] {
                QWidget* w = shownWindow(QString::fromLatin1(c.window));
                if (c.tick) w->findChild<QCheckBox*>(QString::fromLatin1(c.tick))->setChecked(true);
                auto* date = w->findChild<QDateEdit*>(QString::fromLatin1(c.box));
                if (date && date->isVisible()) {
                    reached = true;
                    // a day whose month and year differ from those typed
                    date->setDate(QDate(2025, 6, 19));
                    uitest::clickAt(date, uitest::positionAfter(date, QDateTimeEdit::YearSection));
                    typeKeys(QString::fromLatin1(c.typed));
                    press(Qt::Key_Tab);
                    shown = date->text();
                    if (auto* no = w->findChild<QWidget*>(QStringLiteral("txtBillNo")))
                        if (auto* edit = no->findChild<QLineEdit*>()) number = edit->text();
                }
                box.answer(QMessageBox::No);  // a changed bill is not saved
                w->close();
            },
            false);
        EXPECT_TRUE(vusk::dispatchLibrary(*command, &frame)) << name;
        ASSERT_TRUE(reached) << name;
        EXPECT_EQ(shown, QString::fromLatin1(c.shown)) << name;
        if (c.number) {
            EXPECT_TRUE(number.startsWith(QLatin1String(c.number))) << name << ": " << number.toStdString();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// 帮助 → 关于 opens the about box from the menu bar the user sees: by mouse, by its letters (Alt+H again
// when another menu shares the letter) and by Ctrl+A.
TEST_F(ProgramByKeys, AboutOpensFromTheHelpMenuByMouseByKeysAndByItsShortcut) {
    ASSERT_EQ(login([] {
                  typeKeys("pw-1");
                  press(Qt::Key_Tab);
                  press(Qt::Key_Return);
              }),
              vusk::LoginOutcome::Accepted);
    vusk::MdiMain frame;
    kv::showFrame(frame);  // as the program shows it
    frame.openLaunchPad();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QMenuBar* bar = nullptr;
    for (QMenuBar* b : frame.findChildren<QMenuBar*>())
        if (b->isVisible()) bar = b;
    ASSERT_NE(bar, nullptr);
    QAction* help = nullptr;
    for (QAction* a : bar->actions())
        if (a->isVisible() && a->text() == QStringLiteral("帮助(&H)")) help = a;
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->menu(), nullptr);
    const auto shownMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    const auto aboutIn = [](QMenu* m) -> QAction* {
        for (QAction* a : m ? m->actions() : QList<QAction*>{})
            if (a->isVisible() && a->text() == QStringLiteral("关于")) return a;
        return nullptr;
    };
    struct Case {
        const char* name;
        std::function<void()> reach;
    };
    const Case cases[] = {
        {"mouse",
         [&] {
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(help).center());
             for (int i = 0; i < 100 && !shownMenu(); ++i) QTest::qWait(10);
             QMenu* m = shownMenu();
             ASSERT_EQ(m, help->menu());
             QAction* about = aboutIn(m);
             ASSERT_NE(about, nullptr);
             QTest::mouseMove(m, m->actionGeometry(about).center());
             QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(about).center());
         }},
        {"letters",
         [&] {
             for (int i = 0; i < bar->actions().size() && shownMenu() != help->menu(); ++i)
                 press(Qt::Key_H, Qt::AltModifier);
             ASSERT_EQ(shownMenu(), help->menu());
             ASSERT_EQ(help->menu()->activeAction(), aboutIn(help->menu()));
             press(Qt::Key_Return);
         }},
        {"Ctrl+A", [&] { press(Qt::Key_A, Qt::ControlModifier); }},
    };
    // the about box as it is shown: its title noted, then closed
    struct AboutShown : QObject {
        QString title;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show && o->objectName() == QLatin1String("frmAbout")) {
                auto* w = static_cast<QWidget*>(o);
                title = w->windowTitle();
                QTimer::singleShot(0, w, &QWidget::close);
            }
            return false;
        }
    };
    auto* pad = frame.findChild<QWidget*>(QStringLiteral("frmMain"));
    ASSERT_NE(pad, nullptr);
    for (const Case& c : cases) {
        QApplication::setActiveWindow(&frame);
        pad->setFocus();
        AboutShown shown;
        qApp->installEventFilter(&shown);
        c.reach();
        for (int i = 0; i < 100 && shown.title.isEmpty(); ++i) QTest::qWait(10);
        qApp->removeEventFilter(&shown);
        EXPECT_EQ(shown.title, QStringLiteral("关于TovrelVX8(地板)")) << c.name;
        while (QWidget* p = QApplication::activePopupWidget()) p->close();
    }
}

}  // namespace
