/*
 * Builds the login window and the small dialog that takes an administrator's first password.
 * LoginDialog owns the widgets and the listed account sets, while LoginService does the checking
 * and changes the session; after a refusal tryLogin() turns the service's focus value into a
 * widget. The server name sits in a hidden edit whose change signal reloads the list, so setting
 * its text is enough to list another server's account sets.
 */
#include "main/session/logindialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QSysInfo>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/programwindow.h"
#include "main/session/serversettings.h"
#include "main/session/widgets.h"

namespace vusk {

NewPasswordDialog::NewPasswordDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFirstPassword"));
    setWindowTitle(QStringLiteral("设置系统管理员密码"));
    kv::makeFixedDialog(*this);
    auto* form = new QFormLayout;
    for (int i = 0; i < 2; ++i) {
        pw_[i] = new QLineEdit(this);
        pw_[i]->setObjectName(QStringLiteral("txt%1").arg(i));
        pw_[i]->setEchoMode(QLineEdit::Password);
    }
    form->addRow(QStringLiteral("新密码："), pw_[0]);
    form->addRow(QStringLiteral("密码确认："), pw_[1]);
    auto* ok = plainButton(QStringLiteral("确定"), QStringLiteral("cmdXPOK"), this);
    auto* close = plainButton(QStringLiteral("取消"), QStringLiteral("cmdXPClose"), this);
    enterMovesFocus({pw_[0], pw_[1]}, ok);
    QHBoxLayout* buttons = buttonRow({ok, close});
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        // The raw texts are compared, so "abc" and "abc " count as different. The emptiness test
        // trims, so two equal entries of blanks are still refused.
        if (pw_[0]->text() != pw_[1]->text()) {
            kv::msgBox(QStringLiteral("两次输入的密码不一致！"), QMessageBox::Critical);
            pw_[0]->setFocus();
        } else if (pw_[0]->text().trimmed().isEmpty()) {
            kv::msgBox(QStringLiteral("新密码不能为空！"), QMessageBox::Critical);
            pw_[0]->setFocus();
        } else {
            accept();
        }
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Trimmed because LoginDialog's login path trims the typed password as well. A password kept with
// outer blanks could not be matched later.
QString NewPasswordDialog::password() const { return pw_[0]->text().trimmed(); }

LoginDialog::LoginDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("系统登陆"));
    kv::makeFixedDialog(*this);
    auto* heading = new QLabel(QStringLiteral("Tovrel软件  VX8系列(地板)"), this);
    QFont f = heading->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    heading->setFont(f);

    pc_ = new QComboBox(this);
    pc_->setObjectName(QStringLiteral("PC"));
    seek_ = new QToolButton(this);
    seek_->setObjectName(QStringLiteral("ImgSeek"));
    seek_->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    seek_->setToolTip(QStringLiteral("服务器参数设置"));
    for (int i = 0; i < 3; ++i) {
        txt_[i] = new QLineEdit(this);
        txt_[i]->setObjectName(QStringLiteral("txt%1").arg(i));
    }
    // Holds the server name. It stays out of sight and changes through the settings window or
    // setServerName().
    txt_[0]->setVisible(false);
    txt_[2]->setEchoMode(QLineEdit::Password);
    auto* pcRow = new QHBoxLayout;
    pcRow->addWidget(pc_, 1);
    pcRow->addWidget(seek_);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("账  套："), pcRow);
    form->addRow(QStringLiteral("用户名："), txt_[1]);
    form->addRow(QStringLiteral("密  码："), txt_[2]);
    auto* ok = plainButton(QStringLiteral("确定"), QStringLiteral("cmdXPOK"), this);
    auto* close = plainButton(QStringLiteral("取消"), QStringLiteral("cmdXPClose"), this);
    enterMovesFocus({txt_[1], txt_[2]}, ok);
    QHBoxLayout* buttons = buttonRow({ok, close});
    auto* v = new QVBoxLayout(this);
    v->addWidget(heading);
    v->addLayout(form);
    v->addWidget(txt_[0]);
    v->addLayout(buttons);

    // Called by the service in the middle of a login. An empty optional means the prompt was
    // cancelled, and the login is then refused with the focus on the password.
    service_.askNewPassword = [this]() -> std::optional<QString> {
        NewPasswordDialog d(this);
        if (d.exec() != QDialog::Accepted) return std::nullopt;
        return d.password();
    };
    connect(ok, &QPushButton::clicked, this, [this] {
        // After a refusal the window stays open with its entries, so the user can correct them and
        // try again.
        if (tryLogin()) accept();
    });
    connect(close, &QPushButton::clicked, this, [this] {
        // Set by this button alone. Escape also rejects the dialog but leaves the flag false.
        cancelled_ = true;
        reject();
    });
    connect(seek_, &QToolButton::clicked, this, &LoginDialog::openServerSettings);
    // While the constructor runs, loading_ holds this back. Otherwise filling in the stored name
    // below would load the list once here and once more by hand, and an unreachable server would
    // be reported twice.
    connect(txt_[0], &QLineEdit::textChanged, this, [this] {
        if (!loading_) reload();
    });

    // Must come before the reads below, because it selects the ini file they use.
    useMainSettingsFile();
    txt_[0]->setText(
        kv::GetIniS(QStringLiteral("Kvostrel"), QStringLiteral("StockServer"), QSysInfo::machineHostName()));
    txt_[1]->setText(
        kv::GetIniS(QStringLiteral("Kvostrel"), QStringLiteral("LoginUserName"), QStringLiteral("管理员")));
    // With a blank server name no connection is tried, and the list stays empty until a name is
    // set.
    if (!txt_[0]->text().trimmed().isEmpty()) reload();
    // From here on a changed server name reloads the list through the signal. The focus goes to
    // the password when a user name is already filled in.
    loading_ = false;
    (txt_[1]->text().isEmpty() ? txt_[1] : txt_[2])->setFocus();
}

void LoginDialog::setServerName(const QString& server) { txt_[0]->setText(server); }
QString LoginDialog::serverName() const { return txt_[0]->text(); }

// Combo box and sets_ are filled in the same order, so the combo's current index can be handed to
// login() as an index into sets_.
void LoginDialog::reload() {
    int selected = -1;
    sets_ = service_.loadAccountSets(txt_[0]->text().trimmed(), &selected);
    pc_->clear();
    for (const AccountSetEntry& e : sets_) pc_->addItem(e.text);
    // Adding the first item to an empty combo box makes it current, so -1 has to be set explicitly
    // when nothing should be selected.
    pc_->setCurrentIndex(selected);
}

bool LoginDialog::tryLogin() {
    const bool ok =
        service_.login(txt_[0]->text(), sets_, pc_->currentIndex(), txt_[1]->text(), txt_[2]->text());
    if (!ok) {
        switch (service_.focus()) {
            case LoginFocus::AccountSet:
                pc_->setFocus();
                break;
            case LoginFocus::UserName:
                txt_[1]->setFocus();
                break;
            case LoginFocus::Password:
                txt_[2]->setFocus();
                break;
            // The failure belongs to no field, such as a database that could not be opened, so the
            // focus stays where it is.
            case LoginFocus::None:
                break;
        }
    }
    return ok;
}

// Setting an edit to the text it already holds emits no change signal. That is why an unchanged
// name calls reload() directly, while a new name reloads through the signal.
void LoginDialog::openServerSettings() {
    ServerSettingsDialog d(this);
    d.setServer(txt_[0]->text());
    if (d.exec() != QDialog::Accepted) return;
    // the settings may have changed even when the name did not
    if (d.server() == txt_[0]->text())
        reload();
    else
        txt_[0]->setText(d.server());
}

}  // namespace vusk
