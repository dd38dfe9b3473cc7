#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QTimer>

#include "main/shell/frmmain.h"
#include "main/shell/tests/shellfixture.h"
#include "ui/testsupport/waitwatch.h"

using namespace vusk;
using shelltest::ShellFixture;

namespace {

// Every row the stock commands may write, as text, table by table.
QStringList stockState(kv::Database& db) {
    QStringList out;
    for (const char* sql :
         {"SELECT fTypeId, fValue FROM tblSystemInfo ORDER BY fTypeId",
          "SELECT fyear, fperiod, fTypeId, fitemid, fstockid, fqty, fqty2, fzs, fweight, famount FROM "
          "tblStockBal "
          "ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10",
          "SELECT fitemid, fstockid, fqty, fqty2, fzs, fweight, famount FROM tblTimeStock ORDER BY 1, 2, 3, "
          "4, 5, "
          "6, 7",
          "SELECT fentryid, finterid, fprice, famount FROM icstockbillentry ORDER BY 1, 2",
          "SELECT * FROM tblcustbal ORDER BY 1, 2, 3", "SELECT * FROM tblsuppbal ORDER BY 1, 2, 3"}) {
        out << QString::fromLatin1(sql).section(u' ', 0, 0);
        for (const QVariantList& row : db.select(QString::fromLatin1(sql))) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << kv::Decimal::fromVariant(v).toString() + u'|' + v.toString();
            out << cells.join(u',');
        }
    }
    return out;
}

struct StockCommand {
    const char* action;
    QString question;
    QString success;
};

const std::vector<StockCommand> kCommands{
    {"MenuAdjustTimeStock", QStringLiteral("确定要调整即时库存吗？"), QStringLiteral("调整成功！")},
    {"MenuCloseStock", QStringLiteral("确定要结账吗？"), QStringLiteral("结账成功！")},
    {"MenuUnCloseStock", QStringLiteral("确定要反结账吗？"), QStringLiteral("反结账成功！")},
    {"MenuJQPJCalCB", QStringLiteral("确定要核算吗？"), QStringLiteral("核算成功！")},
};

}  // namespace

// Each command runs behind the wait window and gives the same question and message as before.
TEST_F(ShellFixture, StockCommandsRunBehindTheWaitWindow) {
    setCurrent(2026, 12);
    FrmMain w;
    for (const StockCommand& c : kCommands) {
        SCOPED_TRACE(c.action);
        kvuitest::WaitWindowWatch watch(false);
        kv::MsgBoxScript script;
        script.answer(QMessageBox::Yes);
        w.action(c.action)->trigger();
        EXPECT_EQ(script.texts(), (QStringList{c.question, c.success}));
        EXPECT_EQ(watch.visible, 1);
        EXPECT_EQ(watch.lastText, QStringLiteral("正在进行操作,请稍候..."));
    }
    EXPECT_EQ(sysValue(5), QStringLiteral("12"));  // closed and reopened
}

// 取消 rolls each command back whole: no row of current stock, balances, costs or periods moves, and
// nothing but the question is shown.
TEST_F(ShellFixture, ACancelledStockCommandChangesNothing) {
    setCurrent(2026, 12);
    // a rebuild would write current stock back, a reopening the balances of a closed period
    db.exec("DELETE FROM tblTimeStock");
    FrmMain w;
    {
        kv::MsgBoxScript script;
        script.answer(QMessageBox::Yes);
        w.action("MenuCloseStock")->trigger();
        ASSERT_EQ(script.last(), QStringLiteral("结账成功！"));
    }
    db.exec("DELETE FROM tblTimeStock WHERE fitemid IN (SELECT min(fitemid) FROM tblTimeStock)");
    const QStringList before = stockState(db);
    ASSERT_GT(before.size(), 12);
    for (const StockCommand& c : kCommands) {
        SCOPED_TRACE(c.action);
        kvuitest::WaitWindowWatch watch(true);
        kv::MsgBoxScript script;
        script.answer(QMessageBox::Yes);
        w.action(c.action)->trigger();
        EXPECT_EQ(script.texts(), QStringList{c.question});
        EXPECT_EQ(watch.shown, 1);
        EXPECT_EQ(stockState(db), before);
    }
    EXPECT_EQ(kv::session().currentYear, 2027);
    EXPECT_EQ(kv::session().currentPeriod, 1);
}

// While another program holds the account set's lock, the command's wait window shows at once: the
// connection is opened behind it, and the window's thread keeps running (here it lets the lock go).
TEST_F(ShellFixture, ACommandOnALockedFileShowsItsWaitWindowAtOnce) {
    if (kvtest::onPostgres()) GTEST_SKIP() << "a lock on the account-set file";
    kv::Database other = set->open();
    other.exec("BEGIN EXCLUSIVE");
    FrmMain w;
    QElapsedTimer clock;
    qint64 shownAfter = -1;
    bool letGo = false;
    kvui::LongJob::onWait() = [&](kvui::WaitWindow* wait) {
        if (wait->isVisible()) shownAfter = clock.elapsed();
        QTimer::singleShot(300, [&] {
            other.exec("ROLLBACK");
            letGo = true;
        });
    };
    kv::MsgBoxScript script;
    script.answer(QMessageBox::Yes);
    clock.start();
    w.action("MenuAdjustTimeStock")->trigger();
    kvui::LongJob::onWait() = {};
    EXPECT_GE(shownAfter, 0);
    EXPECT_LT(shownAfter, 200);
    EXPECT_TRUE(letGo);
    EXPECT_EQ(script.texts(),
              (QStringList{QStringLiteral("确定要调整即时库存吗？"), QStringLiteral("调整成功！")}));
}
