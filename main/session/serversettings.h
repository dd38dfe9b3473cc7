#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace vusk {

// frmDBSetup: the server, the authentication mode and the server account the login connects with.
// An empty server name, "(local)" or the computer's name mean the embedded engine; any other name
// is a PostgreSQL server (host[:port], or a socket folder).
class ServerSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ServerSettingsDialog(QWidget* parent = nullptr);
    // The login puts its own server name in before the window is shown.
    void setServer(const QString& server);
    QString server() const;
    // OK: writes StockServer, DBUserId, RZType and DBPassword (protected) and closes.
    void save();

private:
    QLineEdit* txt_[3];
    QRadioButton* option1_;
    QRadioButton* option2_;
};

}  // namespace vusk
