#pragma once

#include <QDialog>
#include <QList>
#include <optional>

#include "main/session/loginservice.h"

class QComboBox;
class QLineEdit;
class QToolButton;

namespace vusk {

// Asks an administrator without a password for one (entered twice).
class NewPasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewPasswordDialog(QWidget* parent = nullptr);
    QString password() const;

private:
    QLineEdit* pw_[2];
};

// frmLogin: the way into one account set. Accepted only after a checked login; the cancel button
// asks the program to end (`cancelled()`), the close box just closes.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(QWidget* parent = nullptr);

    bool cancelled() const { return cancelled_; }
    // Where an administrator without a password is asked for one (tests answer it).
    void setNewPasswordPrompt(std::function<std::optional<QString>()> prompt) {
        service_.askNewPassword = prompt;
    }
    // Changing the (hidden) server name lists the account sets again.
    void setServerName(const QString& server);
    QString serverName() const;
    const QList<AccountSetEntry>& accountSets() const { return sets_; }
    // OK: true when the login was accepted (the window then closes).
    bool tryLogin();
    void openServerSettings();

private:
    void reload();
    LoginService service_;
    QList<AccountSetEntry> sets_;
    QComboBox* pc_;
    QLineEdit* txt_[3];
    QToolButton* seek_;
    bool cancelled_ = false;
    bool loading_ = true;
};

}  // namespace vusk
