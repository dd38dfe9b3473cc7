#include "main/session/passwordchange.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/connection.h"
#include "common/msgbox.h"
#include "common/password.h"
#include "common/programwindow.h"
#include "common/session.h"
#include "main/session/widgets.h"

namespace vusk {

PasswordChange changePassword(kv::Database& db, int userId, const QString& oldPassword,
                              const QString& newPassword, const QString& repeated) {
    if (repeated != newPassword) return PasswordChange::Mismatch;
    if (newPassword.trimmed().isEmpty()) return PasswordChange::Empty;
    kv::Rows q = db.exec(QStringLiteral("SELECT fpassword FROM tblUser WHERE fuserid = ?"), {userId});
    if (!q.next()) return PasswordChange::NoUser;
    const QString stored = q.value(0).toString();
    if (!kv::verifyPassword(oldPassword.trimmed(), stored)) return PasswordChange::WrongOld;
    const QString hash = kv::hashPassword(newPassword.trimmed());
    if (hash.isEmpty()) throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("密码加密失败"));
    // only if nobody changed it meanwhile
    if (db.execAffected(QStringLiteral("UPDATE tblUser SET fpassword = ? WHERE fuserid = ? AND "
                                       "coalesce(fpassword, '') = coalesce(?, '')"),
                        {hash, userId, stored}) != 1)
        return PasswordChange::WrongOld;
    return PasswordChange::Changed;
}

QString passwordChangeMessage(PasswordChange r) {
    switch (r) {
        case PasswordChange::Changed:
            return QStringLiteral("密码修改成功！");
        case PasswordChange::Mismatch:
            return QStringLiteral("两次输入的密码不一致！");
        case PasswordChange::WrongOld:
            return QStringLiteral("旧密码输入错误！");
        case PasswordChange::Empty:
            return QStringLiteral("新密码不能为空！");
        case PasswordChange::NoUser:
            return QStringLiteral("用户名不存在或禁用！") + kv::session().userName;
    }
    return {};
}

ChangePasswordDialog::ChangePasswordDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(QStringLiteral("修改用户密码"));
    kv::makeFixedDialog(*this);
    auto* form = new QFormLayout;
    const char* labels[] = {"旧密码：", "新密码：", "密码确认："};
    for (int i = 0; i < 3; ++i) {
        txt_[i] = new QLineEdit(this);
        txt_[i]->setObjectName(QStringLiteral("txt%1").arg(i));
        txt_[i]->setEchoMode(QLineEdit::Password);
        form->addRow(QString::fromUtf8(labels[i]), txt_[i]);
    }
    enterMovesFocus({txt_[0], txt_[1], txt_[2]});
    auto* ok = plainButton(QStringLiteral("确定"), QStringLiteral("cmdXPOK"), this);
    auto* close = plainButton(QStringLiteral("关闭"), QStringLiteral("cmdXPClose"), this);
    QHBoxLayout* buttons = buttonRow({ok, close});
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (changePassword()) {
            kv::msgBox(QStringLiteral("密码修改成功！"), QMessageBox::Information);
            accept();
        }
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

bool ChangePasswordDialog::changePassword() {
    if (txt_[2]->text() != txt_[1]->text()) {
        kv::msgBox(passwordChangeMessage(PasswordChange::Mismatch), QMessageBox::Critical);
        txt_[1]->setFocus();
        return false;
    }
    if (!kv::openDB(0)) return false;
    kv::DBScope scope;
    try {
        const PasswordChange r = vusk::changePassword(kv::sharedDB(), kv::session().userId, txt_[0]->text(),
                                                      txt_[1]->text(), txt_[2]->text());
        if (r == PasswordChange::Changed) return true;
        kv::msgBox(passwordChangeMessage(r), QMessageBox::Critical);
        (r == PasswordChange::WrongOld ? txt_[0] : txt_[1])->setFocus();
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
    }
    return false;
}

}  // namespace vusk
