/*
 * Walks one session from the first login to a change of operator, with one lambda standing in for
 * the login window throughout. That lambda reads the user name and password from local variables,
 * so the test picks the next operator by assigning to them before it calls changeOperator. The
 * group, user and rights are written through the stores, and the results are read back from the
 * session, the published settings, the frame and the scripted message boxes.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "common/msgbox.h"
#include "common/rights.h"
#include "main/session/dbaction.h"
#include "main/session/logindialog.h"
#include "main/session/mdimain.h"
#include "main/session/rightsstore.h"
#include "main/session/tests/sessiontest.h"
#include "main/session/userstore.h"

namespace {

using sessiontest::published;

// A started account set from the manager, the administrator's first login, a user in a group
// with B01 but not B20, and a change of operator to that user.
TEST(SessionFlow, AdministratorCreatesAUserWhoIsRefusedAnUngrantedRight) {
    kvtest::AccountSet demo(kv::AccountTemplate::Demo);
    sessiontest::Catalog catalog;
    catalog.add(QStringLiteral("001"), QStringLiteral("公司"), demo);
    sessiontest::useCatalog(catalog);
    kv::closeDB();
    vusk::setStartupDefaults();
    kv::MsgBoxScript quiet;

    QString user = QStringLiteral("管理员");
    QString password;
    // Captured by reference: each call logs in with whatever user and password hold at that
    // moment. tryLogin is called directly, so no window waits for input.
    auto runner = [&](QWidget* parent) {
        vusk::LoginDialog d(parent);
        d.setNewPasswordPrompt([] { return std::optional<QString>(QStringLiteral("root-pw")); });
        d.findChild<QLineEdit*>("txt1")->setText(user);
        d.findChild<QLineEdit*>("txt2")->setText(password);
        return d.tryLogin() ? vusk::LoginOutcome::Accepted : vusk::LoginOutcome::Closed;
    };
    ASSERT_EQ(runner(nullptr), vusk::LoginOutcome::Accepted);
    ASSERT_TRUE(kv::session().isAdmin);

    int pads = 0;
    vusk::MdiMain::setLaunchPadFactory([&](vusk::MdiMain*) {
        ++pads;
        return new QWidget;
    });
    vusk::MdiMain::setLoginRunner(runner);
    vusk::MdiMain frame;
    frame.show();
    frame.openLaunchPad();
    EXPECT_EQ(pads, 1);

    // Stays 0 if the lambda never stores an id, which the check for an id above 1, the
    // administrator's, would catch.
    int clerk = 0;
    ASSERT_TRUE(vusk::withDB([&](kv::Database& db) {
        vusk::UserStore store(db);
        vusk::GroupEdit g;
        g.name = QStringLiteral("仓库组");
        const int group = store.saveGroup(g).id;
        vusk::UserEdit e;
        e.name = QStringLiteral("仓管员");
        e.password = e.confirm = QStringLiteral("c1");
        e.groups = {1, group};
        clerk = store.saveUser(e).id;
        vusk::RightsStore rights(db, vusk::GrantSubject::User);
        QList<vusk::RightRow> rows = rights.rights(1200, clerk);
        // Writes every row, not just B01, so any other right in the list, B20 included, is saved
        // as not granted.
        for (auto& r : rows) r.granted = r.number == QLatin1String("B01");
        rights.save(clerk, rows);
    }));
    ASSERT_GT(clerk, 1);

    // a refused change of operator keeps the administrator
    kv::MsgBoxScript script;
    ASSERT_TRUE(quiet.texts().contains(QStringLiteral("系统管理员尚未设置密码,请先设置登录密码。")));
    user = QStringLiteral("仓管员");
    password = QStringLiteral("wrong");
    frame.changeOperator();
    EXPECT_EQ(script.last(), QStringLiteral("密码不正确！"));
    EXPECT_TRUE(kv::session().isAdmin);
    EXPECT_EQ(published("SystemLogin/gLoginUserId"), QStringLiteral("1"));
    // Still one launch pad built: a refused login must not rebuild it.
    EXPECT_EQ(pads, 1);
    EXPECT_EQ(frame.frameState(), 2);

    password = QStringLiteral("c1");
    frame.changeOperator();
    // The second pad replaces the first, hence two built but one subwindow.
    EXPECT_EQ(pads, 2);
    EXPECT_EQ(frame.area()->subWindowList().size(), 1);
    EXPECT_EQ(frame.frameState(), 1);
    EXPECT_EQ(kv::session().userId, clerk);
    EXPECT_FALSE(kv::session().isAdmin);
    EXPECT_EQ(published("SystemLogin/gLoginUserId"), QString::number(clerk));
    EXPECT_EQ(published("SystemLogin/IsAdmin"), QStringLiteral("0"));

    // Drops the wrong password message, so the exact comparison below sees just the one refusal,
    // for B20.
    script.clear();
    EXPECT_TRUE(kv::isHaveRight(QStringLiteral("B01")));
    EXPECT_FALSE(kv::isHaveRight(QStringLiteral("B20")));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")});

    // These hooks are static and their lambdas refer to locals of this test, so they are emptied
    // before those locals go.
    vusk::MdiMain::setLaunchPadFactory({});
    vusk::MdiMain::setLoginRunner({});
    vusk::setCatalogResolver({});
    kv::closeDB();
}

}  // namespace
