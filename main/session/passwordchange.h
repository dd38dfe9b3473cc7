#pragma once

#include <QDialog>
#include <QString>

#include "common/database.h"

class QLineEdit;

namespace vusk {

enum class PasswordChange { Changed, Mismatch, WrongOld, Empty, NoUser };

// Changes the user's own password: the repetition must equal the new one exactly, the current
// password must match, blanks at both ends are dropped. An empty new password is refused: clearing
// a password is left to the administrator.
PasswordChange changePassword(kv::Database& db, int userId, const QString& oldPassword,
                              const QString& newPassword, const QString& repeated);
QString passwordChangeMessage(PasswordChange r);

// frmChangePassword: the session's user changes their password.
class ChangePasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChangePasswordDialog(QWidget* parent = nullptr);
    // OK: true when the password was stored (the window then closes).
    bool changePassword();

private:
    QLineEdit* txt_[3];
};

}  // namespace vusk
