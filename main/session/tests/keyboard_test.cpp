#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "keyentry.h"
#include "libraryregistry.h"
#include "mdimain.h"
#include "msgbox.h"
#include "sessiontest.h"
#include "wiring.h"

namespace {

// Keys go to whatever has the keyboard, as a user's do.
void press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), k, m);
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

// Runs `fn` once the modal window named `name` has the keyboard; closes whatever modal window is
// open when it does not come within ten seconds, so that a failure never hangs the test.
void whenModal(const QString& name, std::function<void()> fn) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, name, fn, tries] {
        QWidget* w = QApplication::activeModalWidget();
        if (++*tries > 1000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no keyboard in " << name.toStdString();
            if (w) w->close();
            return;
        }
        if (!w || w->objectName() != name || !QApplication::focusWidget()) return;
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
        press(Qt::Key_Return);  // an empty password the first time; on to 确定
        steps << focusName();
        press(Qt::Key_Return);
    });
    whenModal(QStringLiteral("frmFirstPassword"), [&] {
        typeKeys("pw-1");
        press(Qt::Key_Return);
        typeKeys("pw-1");
        press(Qt::Key_Return);
        steps << focusName();
        press(Qt::Key_Return);
    });
    ASSERT_EQ(vusk::runLogin(), vusk::LoginOutcome::Accepted) << box.texts().join(u'|').toStdString();
    EXPECT_EQ(steps, (QStringList{"txt2", "cmdXPOK", "cmdXPOK"}));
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
    QSqlQuery q = db.exec(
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

}  // namespace
