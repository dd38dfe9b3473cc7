#pragma once

#include <QDialog>
#include <QMainWindow>
#include <functional>

#include "stockmanage/manager/accountsetmanager.h"

class QLineEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QMenu;
class QMdiArea;

namespace kvm {

// Tests answer the file dialogs through this hook (save: true for the backup dialog; folder: where
// the dialog would open).
using FileChooser = std::function<QString(bool save, const QString& folder)>;
void setFileChooserForTests(FileChooser chooser);

// Where the backup and restore dialogs open: the folder of the last backup saved by this user,
// else the home folder.
QString backupFolder();

// Shows a command's message, if any, with the manager's title.
void showResult(const Result& r);

// frmLogin: the manager's own login; on the first run it also sets the administrator's password.
class LoginWindow : public QDialog {
    Q_OBJECT
public:
    explicit LoginWindow(QWidget* parent = nullptr);
    QString userName() const { return user_; }
    ManagerServer server() const { return server_; }
    bool firstRun() const { return firstRun_; }

private:
    void onOk();
    void onSeek();
    QLineEdit* txtServer_;
    QLineEdit* txtUser_;
    QLineEdit* txtPassword_;
    QLineEdit* txtConfirm_;
    QString user_;
    ManagerServer server_;
    bool firstRun_ = false;
};

// frmDBSetup as the manager uses it: section KvStock2007 of its settings file.
class DBSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit DBSetupDialog(const QString& server, QWidget* parent = nullptr);
    QString serverText() const;

private:
    void onOk();
    QLineEdit* txtServer_;
    QLineEdit* txtUser_;
    QLineEdit* txtPassword_;
    QRadioButton* optWindows_;
    QRadioButton* optSql_;
};

// frmChangePassword
class ChangePasswordDialog : public QDialog {
    Q_OBJECT
public:
    ChangePasswordDialog(const QString& user, QWidget* parent = nullptr);

private:
    void onOk();
    QString user_;
    QLineEdit* txt_[3];
};

// frmNewStock / frmNewStockYS
class NewStockDialog : public QDialog {
    Q_OBJECT
public:
    NewStockDialog(AccountSetManager& mgr, kv::AccountTemplate kind, QWidget* parent = nullptr);
signals:
    void created();
    void status(const QString& text);

private:
    void onNew();
    AccountSetManager& mgr_;
    kv::AccountTemplate kind_;
    QLineEdit* txt_[3];
    QLineEdit* dir_;
};

// frmStartStock
class StartStockDialog : public QDialog {
    Q_OBJECT
public:
    StartStockDialog(AccountSetManager& mgr, const kv::AccountSetInfo& info, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onStart();
    // Leaving the year or period box with text that is no number: "请输入数字!" and back into it.
    void checkNumber(QLineEdit* box);
    AccountSetManager& mgr_;
    kv::AccountSetInfo info_;
    QRadioButton* opt_[2];
    QLineEdit* text1_;
    QLineEdit* txt_[3];
    QPushButton* cmdOk_;
};

// frmDBRestore
class RestoreDialog : public QDialog {
    Q_OBJECT
public:
    explicit RestoreDialog(AccountSetManager& mgr, QWidget* parent = nullptr);

private:
    void onRestore();
    AccountSetManager& mgr_;
    QLineEdit* txt_[2];
    QLineEdit* dir_;
};

// frmStockManage: the list of account sets and every command of the manager.
class StockManageWindow : public QMainWindow {
    Q_OBJECT
public:
    StockManageWindow(AccountSetManager& mgr, const QString& user, QWidget* parent = nullptr);
    void getStockInfo();
    void setStockMenu(QMenu* menu) { stockMenu_ = menu; }
    QTableWidget* list() const { return vsf1_; }

    void newStock(kv::AccountTemplate kind);
    void startStock();
    void backupStock();
    void restoreStock();
    void deleteStock();
    void changePassword();
    void setStatus(const QString& text);

signals:
    void closeRequested();

private:
    bool selected(kv::AccountSetInfo* info, const QString& noSelectionText);
    AccountSetManager& mgr_;
    QString user_;
    QTableWidget* vsf1_;
    QLabel* status_;
    QMenu* stockMenu_ = nullptr;
};

// MDIForm1: the frame that holds the list window and carries its menus.
class ManagerFrame : public QMainWindow {
    Q_OBJECT
public:
    ManagerFrame(AccountSetManager& mgr, const QString& user, QWidget* parent = nullptr);
    StockManageWindow* stockWindow() const { return list_; }

private:
    QMdiArea* mdi_;
    StockManageWindow* list_;
};

}  // namespace kvm
