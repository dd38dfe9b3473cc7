#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "common/appsettings.h"
#include "common/msgbox.h"
#include "common/testsupport/fixeddialog.h"
#include "main/session/logindialog.h"
#include "main/session/mdimain.h"
#include "main/session/passwordchange.h"
#include "main/session/peruserwindows.h"
#include "main/session/serversettings.h"
#include "main/session/tests/sessiontest.h"
#include "main/session/userdialogs.h"

namespace {

class FixedDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kv::appSettings(QStringLiteral("Kvostrel"))->clear();
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        catalog = std::make_unique<sessiontest::Catalog>();
        catalog->add(QStringLiteral("001"), QStringLiteral("演示账套"), *set);
        sessiontest::useCatalog(*catalog);
        sessiontest::connectSession(*set);
        kv::session() = kv::Session{};
        kv::session().userId = 1;
        kv::session().isAdmin = true;
    }
    void TearDown() override {
        kv::closeDB();
        vusk::setCatalogResolver({});
    }
    std::unique_ptr<kvtest::AccountSet> set;
    std::unique_ptr<sessiontest::Catalog> catalog;
};

// The main program's dialogs of a fixed size: the about box, the login, the administrator's first
// password and the login's server settings, the password change, a user's and a group's properties,
// and the two per-user windows of the bill kinds.
std::vector<std::pair<const char*, std::function<QDialog*()>>> fixedDialogs() {
    return {
        {"frmAbout", [] { return new vusk::AboutBox; }},
        {"frmLogin", [] { return new vusk::LoginDialog; }},
        {"frmFirstPassword", [] { return new vusk::NewPasswordDialog; }},
        {"frmDBSetup", [] { return new vusk::ServerSettingsDialog; }},
        {"frmChangePassword", [] { return new vusk::ChangePasswordDialog; }},
        {"frmInsertUser", [] { return new vusk::UserDialog(0); }},
        {"frmUserGroup", [] { return new vusk::GroupDialog(0); }},
        {"frmEntryVisible", [] { return new vusk::EntryVisibleWindow; }},
        {"frmEntryVisibleC", [] { return new vusk::FindSeekWindow; }},
    };
}

// Each has no minimise or maximise button, cannot be resized and opens in the middle of the screen every
// time.
TEST_F(FixedDialogsTest, FixedDialogsOpenCentredWithoutMinimiseOrMaximise) {
    kv::MsgBoxScript box;
    for (const auto& [name, make] : fixedDialogs()) {
        std::unique_ptr<QDialog> w(make());
        EXPECT_EQ(w->objectName(), QLatin1String(name));
        kvtest::expectFixedDialog(*w);
    }
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
}

// Each of them is as wide as a title bar needs for its whole title (设置系统管理员密码's among them), so
// that no window manager cuts it short.
TEST_F(FixedDialogsTest, FixedDialogsShowTheirWholeTitle) {
    kv::MsgBoxScript box;
    for (const auto& [name, make] : fixedDialogs()) {
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> w(make());
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        EXPECT_GE(w->frameGeometry().width(), kv::titleBarWidth(w->windowTitle()))
            << w->windowTitle().toStdString();
        w->hide();
    }
}

}  // namespace
