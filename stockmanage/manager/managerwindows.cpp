/*
 * Builds the manager's windows and connects them to AccountSetManager. LoginWindow yields the
 * server and user; ManagerFrame then hosts StockManageWindow, whose commands open the dialogs or
 * call the manager directly. Commands answer with a Result: showResult displays its message and
 * focus() moves to the box whose index it carries, so each window's array of boxes must follow the
 * field numbers of its command. Creating, backing up and restoring run through kvui::LongJob with
 * a stop and a count, while starting and deleting run directly under a wait cursor.
 */
#include "stockmanage/manager/managerwindows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QSysInfo>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "common/appsettings.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/programwindow.h"
#include "stockmanage/manager/managerlogin.h"
#include "ui/longjob.h"

namespace kvm {

namespace {

// The wait window's stop and count, as the manager's long commands take them.
LongCommand longCommand(kvui::JobControl& c) {
    // Holds a pointer to the job's token and a reference to the job control, so the result may
    // only be used while that job is running.
    return LongCommand{&c.token(), [&c](qint64 done, qint64 total) { c.setProgress(done, total); }};
}

// Empty in normal use; when set, it answers in place of both file dialogs.
FileChooser g_chooser;

// Written by backupStock after a successful backup and read by backupFolder.
const QString kBackupFolderKey = QStringLiteral("Backup/LastFolder");

// `suggested`: the file name the save dialog offers.
QString chooseFile(QWidget* parent, bool save, const QString& suggested = {}) {
    // An empty return means the user cancelled, and both callers then do nothing more.
    const QString folder = backupFolder();
    if (g_chooser) return g_chooser(save, folder);
    if (save) {
        QFileDialog dlg(parent, QStringLiteral("账套备份"), folder,
                        QStringLiteral("Tovrel软件备份文件(*.kv)"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(QStringLiteral("kv"));
        dlg.selectFile(suggested);
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first()
                                                                                 : QString();
    }
    return QFileDialog::getOpenFileName(parent, QStringLiteral("账套恢复"), folder,
                                        QStringLiteral("Tovrel备份文件(*.kv)"));
}

QLineEdit* edit(const QString& name, int maxLength = 0, bool password = false) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    // 0 leaves Qt's own length limit in place.
    if (maxLength > 0) e->setMaxLength(maxLength);
    if (password) e->setEchoMode(QLineEdit::Password);
    return e;
}

QPushButton* button(const QString& name, const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    // In a dialog Qt would otherwise let Enter press a push button by itself, on top of what
    // enterMovesOn and enterPresses do with the same key.
    b->setAutoDefault(false);
    return b;
}

// Enter in a box moves the focus on, as Tab does.
void enterMovesOn(QWidget* owner, std::initializer_list<QLineEdit*> boxes) {
    for (QLineEdit* e : boxes)
        QObject::connect(e, &QLineEdit::returnPressed, owner, [e] {
            // A real Tab key event follows the window's normal focus chain, so hidden, disabled
            // and NoFocus widgets are skipped. sendEvent delivers it before returning, which is
            // why a local event object is enough.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(e, &tab);
        });
}

// Enter in the last box of a window presses its 确定: a filled-in window is done with one key.
void enterPresses(QLineEdit* box, QPushButton* ok) {
    QObject::connect(box, &QLineEdit::returnPressed, ok, [ok] {
        if (ok->isEnabled()) ok->click();
    });
}

// A "..." button beside a box: a mouse helper, passed over by Tab; F7 in the box does the same.
void browseButton(QAbstractButton* b, QLineEdit* box) {
    b->setFocusPolicy(Qt::NoFocus);
    auto* f7 = new QAction(box);
    f7->setShortcut(QKeySequence(Qt::Key_F7));
    // F7 works only while this box has the focus, so several boxes in one window can each have
    // their own. It goes through the button's click, so whatever is connected to the button serves
    // both ways.
    f7->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(f7, &QAction::triggered, b, &QAbstractButton::click);
    box->addAction(f7);
}

void focus(QLineEdit* const* fields, int count, int index) {
    // Result uses -1 for "no field", which leaves the focus where it is; an index beyond the array
    // is ignored too.
    if (index >= 0 && index < count && fields[index]) {
        fields[index]->setFocus();
        fields[index]->selectAll();
    }
}

QString defaultFolder() { return kv::dataFolder() + QStringLiteral("/accounts"); }

// The designed widths of the account-set list's columns (twips / 15).
constexpr int kListWidths[] = {100, 86, 133, 113, 168, 105, 123};

// The folder row of the creation and restore windows (SQLite only: a server places its own files).
QWidget* folderRow(QLineEdit* dir, QWidget* owner) {
    // Call this after the folder text has been set: the minimum width is measured from the text
    // present now and does not follow later changes.
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    // the folder shows whole, within the screen
    const QScreen* sc = QGuiApplication::primaryScreen();
    // On a screen with 1920 usable pixels the limit is 1280. A text 300 wide gives a box of at
    // least 316, and one 1500 wide is held at 1280. 800 stands in when there is no screen.
    const int widest = sc ? sc->availableGeometry().width() * 2 / 3 : 800;
    dir->setMinimumWidth(std::min(dir->fontMetrics().horizontalAdvance(dir->text()) + 16, widest));
    h->addWidget(dir);
    auto* browse = new QToolButton;
    browse->setObjectName(QStringLiteral("cmdBrowse"));
    browse->setText(QStringLiteral("..."));
    browseButton(browse, dir);
    h->addWidget(browse);
    QObject::connect(browse, &QToolButton::clicked, owner, [dir, owner] {
        const QString d =
            QFileDialog::getExistingDirectory(owner, QStringLiteral("数据库文件存放的目录"), dir->text());
        // Cancelling gives an empty string, and the folder already entered stays.
        if (!d.isEmpty()) dir->setText(QDir::toNativeSeparators(d));
    });
    return w;
}

}  // namespace

// Passing an empty function brings the real dialogs back.
void setFileChooserForTests(FileChooser chooser) { g_chooser = std::move(chooser); }

QString backupFolder() {
    const QString kept = kv::appSettings(QStringLiteral("KvStock2007"))->value(kBackupFolderKey).toString();
    // The kept folder may have been deleted or unmounted since the last backup; the home folder is
    // used then, and also before the first backup.
    return !kept.isEmpty() && QFileInfo(kept).isDir() ? kept : QDir::homePath();
}

void showResult(const Result& r) {
    // A result without a text shows nothing. That covers a stopped command and a success that
    // needs no message, so callers can pass each result on without testing it.
    if (!r.message.isEmpty())
        kv::msgBox(r.message, r.icon == QMessageBox::NoIcon ? QMessageBox::Warning : r.icon);
}

// ---------------------------------------------------------------------------------------------
LoginWindow::LoginWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("系统登陆"));
    setWindowIcon(kv::programIcon());
    auto* v = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Tovrel进销存管理系统  账套管理"));
    title->setObjectName(QStringLiteral("lblTitle"));
    auto* edition = new QLabel(QStringLiteral("VX8(地板)"));
    edition->setObjectName(QStringLiteral("lblEdition"));
    v->addWidget(title);
    v->addWidget(edition);

    txtServer_ = edit(QStringLiteral("txtServer"));
    txtUser_ = edit(QStringLiteral("txtUser"));
    txtPassword_ = edit(QStringLiteral("txtPassword"), 0, true);
    txtConfirm_ = edit(QStringLiteral("txtConfirm"), 0, true);
    auto* seek = new QToolButton;
    seek->setObjectName(QStringLiteral("ImgSeek"));
    seek->setText(QStringLiteral("..."));
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(txtServer_);
    serverRow->addWidget(seek);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("服务器："), serverRow);
    form->addRow(QStringLiteral("用户名："), txtUser_);
    form->addRow(QStringLiteral("密  码："), txtPassword_);
    form->addRow(QStringLiteral("密码确认："), txtConfirm_);
    v->addLayout(form);

    // Decided once, when the window opens: it controls both the extra box shown here and which
    // check onOk calls. createManagerAdministrator looks again before it writes.
    firstRun_ = !hasManagerUsers();
    auto* hint = new QLabel(QStringLiteral("首次使用,请设置管理员的用户名和密码"));
    hint->setObjectName(QStringLiteral("lblFirstRun"));
    v->addWidget(hint);
    // Hidden before the size is fixed below, so that on later runs sizeHint() leaves no gap for
    // the hint and the confirmation row.
    hint->setVisible(firstRun_);
    txtConfirm_->setVisible(firstRun_);
    form->labelForField(txtConfirm_)->setVisible(firstRun_);

    auto* ok = button(QStringLiteral("cmdOK"), QStringLiteral("确定(&Q)"));
    auto* cancel = button(QStringLiteral("cmdCancel"), QStringLiteral("取消(&E)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    kv::makeFixedDialog(*this, sizeHint());

    const QString section = QLatin1String(kManagerSection);
    // Offers what saveLoginChoice or DBSetupDialog stored last, and on a new installation this
    // computer's own name.
    txtServer_->setText(kv::GetIniS(section, QStringLiteral("StockServer"), QSysInfo::machineHostName()));
    txtUser_->setText(kv::GetIniS(section, QStringLiteral("LoginUserName"), QStringLiteral("管理员")));

    enterMovesOn(this, {txtServer_, txtUser_});
    // The password box is last only when there is no confirmation box; on a first run Enter must
    // go on to the confirmation before it can press the button.
    if (firstRun_) {
        enterMovesOn(this, {txtPassword_});
        enterPresses(txtConfirm_, ok);
    } else {
        enterPresses(txtPassword_, ok);
    }
    browseButton(seek, txtServer_);
    connect(ok, &QPushButton::clicked, this, &LoginWindow::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(seek, &QToolButton::clicked, this, &LoginWindow::onSeek);
    // the last user name is offered: the password is what is left to type
    (txtUser_->text().trimmed().isEmpty() ? txtUser_ : txtPassword_)->setFocus();
}

// DBSetupDialog has already saved its settings when it is accepted, so only the server text has to
// be carried back into this window.
void LoginWindow::onSeek() {
    DBSetupDialog dlg(txtServer_->text(), this);
    if (dlg.exec() == QDialog::Accepted) txtServer_->setText(dlg.serverText());
}

void LoginWindow::onOk() {
    // The order is the contract with managerlogin: a refused password comes back as field 2 and
    // selects txtPassword_.
    QLineEdit* fields[] = {txtServer_, txtUser_, txtPassword_, txtConfirm_};
    const Result r =
        firstRun_ ? createManagerAdministrator(txtUser_->text(), txtPassword_->text(), txtConfirm_->text())
                  : checkManagerLogin(txtUser_->text(), txtPassword_->text());
    if (!r.ok) {
        showResult(r);
        focus(fields, 4, r.field);
        return;
    }
    // Reached only after a successful check, so a refused login does not change the remembered
    // names.
    saveLoginChoice(txtServer_->text(), txtUser_->text());
    // Built last, from the settings as they are now, so a login type or password just saved in
    // DBSetupDialog takes effect. Both members are set before accept() ends the dialog, ready for
    // whoever opened it.
    server_ = managerServerFor(txtServer_->text().trimmed());
    user_ = txtUser_->text().trimmed();
    accept();
}

// ---------------------------------------------------------------------------------------------
DBSetupDialog::DBSetupDialog(const QString& server, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDBSetup"));
    setWindowTitle(QStringLiteral("服务器参数设置"));
    kv::makeFixedDialog(*this);
    const QString section = QLatin1String(kManagerSection);
    txtServer_ = edit(QStringLiteral("txtServer"));
    txtUser_ = edit(QStringLiteral("txtUser"));
    txtPassword_ = edit(QStringLiteral("txtPassword"), 0, true);
    optWindows_ = new QRadioButton(QStringLiteral("windows混合认证"));
    optWindows_->setObjectName(QStringLiteral("optWindows"));
    optSql_ = new QRadioButton(QStringLiteral("SQL认证"));
    optSql_->setObjectName(QStringLiteral("optSql"));
    txtServer_->setText(server);
    // Read without a fallback, so this box is not filled with the "sa" that managerServerFor
    // passes as its default.
    txtUser_->setText(kv::IniFile(kv::AppProfileName()).read(section, QStringLiteral("DBUserId")));
    txtPassword_->setText(kv::GetIniSecret(section, QStringLiteral("DBPassword")));
    // The same rule as in managerServerFor: "0" means the SQL login, and everything else, a
    // missing entry included, means the operating-system user.
    const bool sql = kv::IniFile(kv::AppProfileName()).read(section, QStringLiteral("RZType")).trimmed() ==
                     QLatin1String("0");
    (sql ? optSql_ : optWindows_)->setChecked(true);
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("服务器："), txtServer_);
    form->addRow(optWindows_);
    form->addRow(optSql_);
    form->addRow(QStringLiteral("用户名："), txtUser_);
    form->addRow(QStringLiteral("密  码："), txtPassword_);
    v->addLayout(form);
    auto* ok = button(QStringLiteral("cmdOK"), QStringLiteral("确定(&Q)"));
    auto* cancel = button(QStringLiteral("cmdCancel"), QStringLiteral("取消(&E)"));
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(ok);
    h->addWidget(cancel);
    v->addLayout(h);
    // The two radio buttons exclude each other, so watching optSql_ alone catches both directions.
    auto sync = [this] {
        txtUser_->setEnabled(optSql_->isChecked());
        txtPassword_->setEnabled(optSql_->isChecked());
    };
    connect(optSql_, &QRadioButton::toggled, this, sync);
    // The button was checked before the connection was made, so the first state has to be applied
    // by hand.
    sync();
    // as in the login: Enter moves on, and after the password it is 确定
    enterMovesOn(this, {txtServer_, txtUser_});
    enterPresses(txtPassword_, ok);
    connect(ok, &QPushButton::clicked, this, &DBSetupDialog::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString DBSetupDialog::serverText() const { return txtServer_->text(); }

void DBSetupDialog::onOk() {
    const QString section = QLatin1String(kManagerSection);
    // Saved as soon as this dialog is confirmed, whether or not the login that follows succeeds.
    // No connection is tried here.
    kv::SetIniS(section, QStringLiteral("StockServer"), txtServer_->text());
    kv::SetIniS(section, QStringLiteral("RZType"),
                optSql_->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    // User and password are written even when the operating-system user is chosen, so switching
    // back to the SQL login finds them again; managerServerFor does not use them in the meantime.
    kv::SetIniS(section, QStringLiteral("DBUserId"), txtUser_->text().trimmed());
    kv::SetIniSecret(section, QStringLiteral("DBPassword"), txtPassword_->text().trimmed());
    accept();
}

// ---------------------------------------------------------------------------------------------
ChangePasswordDialog::ChangePasswordDialog(const QString& user, QWidget* parent)
    : QDialog(parent), user_(user) {
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(QStringLiteral("修改用户密码"));
    kv::makeFixedDialog(*this);
    auto* form = new QFormLayout;
    const QString labels[] = {QStringLiteral("旧密码："), QStringLiteral("新密码："),
                              QStringLiteral("密码确认：")};
    // Box 0 is the old password, 1 the new one, 2 its repetition, which are the field numbers
    // changeManagerPassword returns.
    for (int i = 0; i < 3; ++i) {
        txt_[i] = edit(QStringLiteral("txt%1").arg(i), 0, true);
        form->addRow(labels[i], txt_[i]);
    }
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    auto* ok = button(QStringLiteral("cmdOK"), QStringLiteral("确定(&Q)"));
    auto* close = button(QStringLiteral("cmdClose"), QStringLiteral("关闭(&C)"));
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(ok);
    h->addWidget(close);
    v->addLayout(h);
    // Here Enter in the last box also only moves on; the change needs the button.
    enterMovesOn(this, {txt_[0], txt_[1], txt_[2]});
    connect(ok, &QPushButton::clicked, this, &ChangePasswordDialog::onOk);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void ChangePasswordDialog::onOk() {
    const Result r = changeManagerPassword(user_, txt_[0]->text(), txt_[1]->text(), txt_[2]->text());
    // Shown for both outcomes, since a successful change carries a message of its own. After a
    // refusal the dialog stays open with its entries.
    showResult(r);
    if (!r.ok) {
        focus(txt_, 3, r.field);
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------------------------
NewStockDialog::NewStockDialog(AccountSetManager& mgr, kv::AccountTemplate kind, QWidget* parent)
    : QDialog(parent), mgr_(mgr), kind_(kind) {
    // The kind changes only the window's name and title here; it takes effect when onNew puts it
    // into the request.
    const bool demo = kind == kv::AccountTemplate::Demo;
    setObjectName(demo ? QStringLiteral("frmNewStockYS") : QStringLiteral("frmNewStock"));
    setWindowTitle(demo ? QStringLiteral("新建演示账套") : QStringLiteral("新建账套"));
    txt_[0] = edit(QStringLiteral("txt0"), 29);
    txt_[1] = edit(QStringLiteral("txt1"), 99);
    txt_[2] = edit(QStringLiteral("txt2"), 30);
    dir_ = edit(QStringLiteral("Dir1"));
    dir_->setText(QDir::toNativeSeparators(defaultFolder()));
    // The folder must be filled in first, because the search for a free name looks there. The
    // proposal is made once and does not follow a folder chosen afterwards.
    txt_[2]->setText(mgr_.proposedDbName(QDateTime::currentDateTime(), dir_->text()));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("账套代码:"), txt_[0]);
    form->addRow(QStringLiteral("账套名称"), txt_[1]);
    form->addRow(QStringLiteral("数据库名称:"), txt_[2]);
    QWidget* folder = folderRow(dir_, this);
    form->addRow(QStringLiteral("数据库文件存放的目录"), folder);
    // The row is always built, as dir_ is read in any case, but a server places its own files, so
    // it is hidden there along with its label.
    folder->setVisible(!mgr_.server().isServer());
    form->labelForField(folder)->setVisible(!mgr_.server().isServer());
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    auto* cmdNew = button(QStringLiteral("cmdNew"), QStringLiteral("新建(&N)"));
    auto* cmdClose = button(QStringLiteral("cmdXPClose"), QStringLiteral("关闭(&C)"));
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(cmdNew);
    h->addWidget(cmdClose);
    v->addLayout(h);
    // At least 420 wide: a hint of 380 becomes 420, and one of 600 stays 600, for example with a
    // long folder path.
    kv::makeFixedDialog(*this, QSize(qMax(420, sizeHint().width()), sizeHint().height()));
    enterMovesOn(this, {txt_[0], txt_[1], txt_[2], dir_});
    connect(cmdNew, &QPushButton::clicked, this, &NewStockDialog::onNew);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void NewStockDialog::onNew() {
    // Filled by position, so the order must follow the members of CreateRequest.
    const CreateRequest req{txt_[0]->text(), txt_[1]->text(), txt_[2]->text(), dir_->text(), kind_};
    // Checked before the job starts, so a missing entry is reported without the wait window
    // appearing.
    Result r = AccountSetManager::checkCreateFields(req);
    if (r.ok) {
        emit status(QStringLiteral("正在新建账套..."));
        // The job works on `req` and `r` by reference, and `r` is read right afterwards. This
        // relies on run() returning only when the command has ended.
        kvui::LongJob::run(this, [&](kvui::JobControl& c) { r = mgr_.create(req, longCommand(c)); });
        emit status(QStringLiteral("提示"));
    }
    showResult(r);
    // A stopped command also ends here: it shows nothing, has no field, and leaves the dialog open
    // with its entries.
    if (!r.ok) {
        focus(txt_, 3, r.field);
        return;
    }
    // The dialog is not closed, so several account sets can be made in a row; the signal makes the
    // main window reload its list each time.
    emit created();
}

// ---------------------------------------------------------------------------------------------
StartStockDialog::StartStockDialog(AccountSetManager& mgr, const kv::AccountSetInfo& info, QWidget* parent)
    : QDialog(parent), mgr_(mgr), info_(info) {
    setObjectName(QStringLiteral("frmStartStock"));
    setWindowTitle(QStringLiteral("账套属性"));
    opt_[0] = new QRadioButton(QStringLiteral("自然月"));
    opt_[0]->setObjectName(QStringLiteral("opt0"));
    opt_[1] = new QRadioButton(QStringLiteral("每个月"));
    opt_[1]->setObjectName(QStringLiteral("opt1"));
    text1_ = edit(QStringLiteral("Text1"), 2);
    txt_[0] = edit(QStringLiteral("txt0"));
    txt_[1] = edit(QStringLiteral("txt1"));
    txt_[2] = edit(QStringLiteral("txt2"), 99);

    auto* tabs = new QTabWidget;
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("账套属性"));
    auto* pv = new QVBoxLayout(page);
    auto* periods = new QGroupBox(QStringLiteral("会计期间"));
    auto* pf = new QFormLayout(periods);
    pf->addRow(opt_[0]);
    auto* dayRow = new QHBoxLayout;
    dayRow->addWidget(opt_[1]);
    dayRow->addWidget(text1_);
    dayRow->addWidget(new QLabel(QStringLiteral("号")));
    dayRow->addStretch();
    pf->addRow(dayRow);
    pf->addRow(QStringLiteral("启用年份："), txt_[0]);
    pf->addRow(QStringLiteral("启用期间："), txt_[1]);
    pv->addWidget(periods);
    auto* nameBox = new QGroupBox;
    auto* nf = new QFormLayout(nameBox);
    nf->addRow(QStringLiteral("账套名称："), txt_[2]);
    pv->addWidget(nameBox);

    auto* v = new QVBoxLayout(this);
    v->addWidget(tabs);
    cmdOk_ = button(QStringLiteral("cmdXPOK"), QStringLiteral("启用(&S)"));
    auto* cmdClose = button(QStringLiteral("cmdXPClose"), QStringLiteral("取消(&E)"));
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(cmdOk_);
    h->addWidget(cmdClose);
    v->addLayout(h);
    kv::makeFixedDialog(*this, QSize(qMax(360, sizeHint().width()), sizeHint().height()));

    Result error;
    // If loading fails, the state normally keeps its defaults: the message is shown, the boxes
    // stay empty and the start button is disabled further down.
    const StartState s = mgr_.loadStart(info_, &error);
    showResult(error);
    opt_[0]->setChecked(s.calendarMonths);
    opt_[1]->setChecked(!s.calendarMonths);
    text1_->setText(s.day);
    // 0 means that no year is recorded yet, and the box is left empty rather than showing a zero.
    if (s.year != 0) txt_[0]->setText(QString::number(s.year));
    if (s.period != 0) txt_[1]->setText(QString::number(s.period));
    txt_[2]->setText(s.name);
    // A recorded year makes the settings read-only. The button is decided separately below, from
    // whether the set was loaded and is already started.
    if (s.year != 0) {
        // The casts give the list one element type, which a range-for over mixed widget pointers
        // needs.
        for (QWidget* w :
             {static_cast<QWidget*>(txt_[0]), static_cast<QWidget*>(txt_[1]), static_cast<QWidget*>(txt_[2]),
              static_cast<QWidget*>(opt_[0]), static_cast<QWidget*>(opt_[1]), static_cast<QWidget*>(text1_)})
            w->setEnabled(false);
    }
    cmdOk_->setEnabled(s.loaded && !s.started);
    // the start year is what is typed first (the period style keeps its default)
    if (txt_[0]->isEnabled()) txt_[0]->setFocus();
    enterMovesOn(this, {txt_[0], txt_[1], txt_[2]});
    // Only year and period are checked when they are left; the day and the name go to the manager
    // as typed.
    txt_[0]->installEventFilter(this);
    txt_[1]->installEventFilter(this);
    connect(cmdOk_, &QPushButton::clicked, this, &StartStockDialog::onStart);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

bool StartStockDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && (watched == txt_[0] || watched == txt_[1])) {
        // focus taken by another window or a pop-up has not left the box
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) {
            // checked once the focus has settled, so a click that closes the window still does
            QPointer<QLineEdit> box = static_cast<QLineEdit*>(watched);
            QTimer::singleShot(0, this, [this, box] {
                if (box) checkNumber(box);
            });
        }
    }
    // The event is only observed and passed on, so the box still handles its loss of focus.
    return QDialog::eventFilter(watched, event);
}

void StartStockDialog::checkNumber(QLineEdit* box) {
    // The dialog may have been closed between the loss of focus and this call, and then no message
    // must appear.
    if (!isVisible() || !box->isEnabled()) return;
    const QString text = box->text().trimmed();
    bool number = false;
    const double value = text.toDouble(&number);
    // An empty box is accepted here, so the user can move about freely. "2007" passes and "20x7"
    // is refused; "inf" and "nan" do parse as doubles, which is why finiteness is tested as well.
    // Whole numbers and ranges are not checked at this point.
    if (text.isEmpty() || (number && std::isfinite(value))) return;
    kv::msgBox(QStringLiteral("请输入数字!"), QMessageBox::Warning);
    box->setFocus();
    box->selectAll();
}

void StartStockDialog::onStart() {
    StartRequest req;
    req.calendarMonths = opt_[0]->isChecked();
    // The texts are passed on as typed, so a refusal for a bad number comes from start() with the
    // field to go back to.
    req.day = text1_->text();
    req.year = txt_[0]->text();
    req.period = txt_[1]->text();
    req.name = txt_[2]->text();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Result r = mgr_.start(info_, req);
    // Restored before the message, so the message box is not shown under a wait cursor.
    QApplication::restoreOverrideCursor();
    showResult(r);
    if (!r.ok) {
        // In the order of StartField: year, period, name, day. The day is 3 although its box
        // stands first in the window.
        QLineEdit* fields[] = {txt_[0], txt_[1], txt_[2], text1_};
        focus(fields, 4, r.field);
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------------------------
RestoreDialog::RestoreDialog(AccountSetManager& mgr, QWidget* parent) : QDialog(parent), mgr_(mgr) {
    setObjectName(QStringLiteral("frmDBRestore"));
    setWindowTitle(QStringLiteral("账套恢复"));
    txt_[0] = edit(QStringLiteral("txt0"), 29);
    txt_[1] = edit(QStringLiteral("txt1"), 99);
    dir_ = edit(QStringLiteral("Dir1"));
    dir_->setText(QDir::toNativeSeparators(defaultFolder()));
    auto* frame = new QGroupBox(QStringLiteral("账套恢复"));
    auto* form = new QFormLayout(frame);
    // dir_ already has its text, which folderRow measures for the width of the box.
    QWidget* folder = folderRow(dir_, this);
    form->addRow(QStringLiteral("数据库文件存放的目录"), folder);
    folder->setVisible(!mgr_.server().isServer());
    form->labelForField(folder)->setVisible(!mgr_.server().isServer());
    form->addRow(QStringLiteral("账套代码:"), txt_[0]);
    form->addRow(QStringLiteral("账套名称"), txt_[1]);
    auto* v = new QVBoxLayout(this);
    v->addWidget(frame);
    auto* cmdRestore = button(QStringLiteral("cmdRestore"), QStringLiteral("恢复(&R)"));
    auto* cmdClose = button(QStringLiteral("cmdClose"), QStringLiteral("关闭(&C)"));
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(cmdRestore);
    h->addWidget(cmdClose);
    v->addLayout(h);
    kv::makeFixedDialog(*this, QSize(qMax(420, sizeHint().width()), sizeHint().height()));
    enterMovesOn(this, {txt_[0], txt_[1], dir_});
    connect(cmdRestore, &QPushButton::clicked, this, &RestoreDialog::onRestore);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // the code and name are what a restore asks for; the folder above has its default
    txt_[0]->setFocus();
}

void RestoreDialog::onRestore() {
    // The backup file stays empty for now: code and name are checked first, so the user is not
    // sent to pick a file for a request that would be refused.
    RestoreRequest req{txt_[0]->text(), txt_[1]->text(), QString(), dir_->text()};
    const Result fields = AccountSetManager::checkRestoreFields(req);
    if (!fields.ok) {
        showResult(fields);
        focus(txt_, 2, fields.field);
        return;
    }
    req.backupFile = chooseFile(this, false);
    // Cancelling the file dialog returns to this window with everything still filled in.
    if (req.backupFile.isEmpty()) return;
    Result r;
    kvui::LongJob::run(this,
                       [&](kvui::JobControl& c) { r = mgr_.restore(req, nullptr, {}, longCommand(c)); });
    // The window stays open after a success too; restoreStock reloads the list once it is closed.
    showResult(r);
    if (!r.ok) focus(txt_, 2, r.field);
}

// ---------------------------------------------------------------------------------------------
StockManageWindow::StockManageWindow(AccountSetManager& mgr, const QString& user, QWidget* parent)
    : QMainWindow(parent), mgr_(mgr), user_(user) {
    setObjectName(QStringLiteral("frmStockManage"));
    setWindowTitle(QStringLiteral("账套管理"));
    auto* bar = addToolBar(QStringLiteral("账套"));
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The key becomes the action's object name, and the action is returned for those that need
    // more, such as a shortcut.
    auto add = [&](const QString& key, const QString& text, auto slot) {
        QAction* a = bar->addAction(text, this, slot);
        a->setObjectName(key);
        return a;
    };
    add(QStringLiteral("New"), QStringLiteral("新增"), [this] { newStock(kv::AccountTemplate::Empty); });
    // no menu entry starts an account set: the toolbar's command gets a key of its own
    QAction* start = add(QStringLiteral("Check"), QStringLiteral("启用"), [this] { startStock(); });
    start->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    start->setToolTip(QStringLiteral("启用 (Ctrl+E)"));
    add(QStringLiteral("BackUp"), QStringLiteral("备份"), [this] { backupStock(); });
    // Closing is only requested: this window sits inside ManagerFrame, which connects the signal
    // to its own close().
    add(QStringLiteral("Exit"), QStringLiteral("关闭"), [this] { emit closeRequested(); });

    auto* central = new QWidget;
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    auto* banner = new QLabel(QStringLiteral("账套管理"));
    banner->setObjectName(QStringLiteral("lblBanner"));
    QFont f = banner->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    banner->setFont(f);
    banner->setMargin(8);
    v->addWidget(banner);
    vsf1_ = new QTableWidget(0, 7);
    vsf1_->setObjectName(QStringLiteral("vsf1"));
    vsf1_->setHorizontalHeaderLabels({QStringLiteral("类别ID"), QStringLiteral("账套编码"),
                                      QStringLiteral("账套名称"), QStringLiteral("数据库名称"),
                                      QStringLiteral("描述"), QStringLiteral("创建日期"),
                                      QStringLiteral("版本")});
    for (int c = 0; c < 7; ++c) vsf1_->setColumnWidth(c, kListWidths[c]);
    // Column 0 repeats the account set's number out of sight; selected() reads it from there.
    vsf1_->setColumnHidden(0, true);
    vsf1_->verticalHeader()->hide();
    vsf1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    vsf1_->setSelectionMode(QAbstractItemView::SingleSelection);
    vsf1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vsf1_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(vsf1_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The menu belongs to ManagerFrame and arrives later through setStockMenu; until then a
        // right click does nothing. A table reports the position relative to its viewport, so it
        // is mapped from there.
        if (stockMenu_) stockMenu_->popup(vsf1_->viewport()->mapToGlobal(p));
    });
    v->addWidget(vsf1_);
    setCentralWidget(central);
    status_ = new QLabel(QStringLiteral("提示:"));
    status_->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(status_, 1);
    // Comes last because it fills the table, which has to be complete by then.
    getStockInfo();
}

void StockManageWindow::setStatus(const QString& text) { status_->setText(text); }

void StockManageWindow::getStockInfo() {
    Result error;
    // listed by creation: the last one is the most recent, which stays the chosen one
    QList<kv::AccountSetInfo> sets = mgr_.list(&error);
    // Must be taken before sorting. If the list arrives as 003, 001, the newest is 001; the rows
    // then read 001, 003 and 001 is selected.
    const QString latest = sets.isEmpty() ? QString() : sets.last().number;
    // Numbers are compared as text, so "10" stands before "9".
    std::stable_sort(sets.begin(), sets.end(), [](const kv::AccountSetInfo& a, const kv::AccountSetInfo& b) {
        return a.number < b.number;
    });
    // Cleared before an error is shown, so no rows from an earlier load stand behind the message.
    vsf1_->setRowCount(0);
    showResult(error);
    int current = -1;
    for (const kv::AccountSetInfo& a : sets) {
        const int row = vsf1_->rowCount();
        vsf1_->insertRow(row);
        // One entry per column, in the order of the header labels; the number appears twice, for
        // the hidden column 0 and the visible column 1.
        const QString cells[] = {a.number,      a.number,
                                 a.name,        a.dbName,
                                 a.description, a.date.isValid() ? a.date.toString(Qt::ISODate) : QString(),
                                 a.version};
        for (int c = 0; c < 7; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == 5 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
            vsf1_->setItem(row, c, item);
        }
        if (a.number == latest) current = row;
    }
    // every column at least its designed width, wider where its texts need it
    for (int c = 1; c < 7; ++c) {
        // Column 2 with texts 90 wide stays at 133 and with texts 200 wide becomes 200. The hidden
        // column 0 is left out.
        vsf1_->resizeColumnToContents(c);
        vsf1_->setColumnWidth(c, qMax(vsf1_->columnWidth(c), kListWidths[c]));
    }
    if (current >= 0) vsf1_->selectRow(current);
}

bool StockManageWindow::selected(kv::AccountSetInfo* info, const QString& noSelectionText) {
    const int row = vsf1_->currentRow();
    // With nothing selected the current row is -1. An empty `noSelectionText` makes this a silent
    // refusal, as deleteStock wants it.
    if (row < 0 || !vsf1_->item(row, 0)) {
        if (!noSelectionText.isEmpty()) kv::msgBox(noSelectionText, QMessageBox::Warning);
        return false;
    }
    // Only number, name and database name are filled in; the other members keep their defaults, so
    // commands must not rely on them. The column numbers are those of getStockInfo.
    info->number = vsf1_->item(row, 0)->text();
    info->name = vsf1_->item(row, 2)->text();
    info->dbName = vsf1_->item(row, 3)->text();
    return true;
}

void StockManageWindow::newStock(kv::AccountTemplate kind) {
    NewStockDialog dlg(mgr_, kind, this);
    connect(&dlg, &NewStockDialog::status, this, &StockManageWindow::setStatus);
    // The list is reloaded while the dialog is still open, once for each account set created in
    // it.
    connect(&dlg, &NewStockDialog::created, this, &StockManageWindow::getStockInfo);
    dlg.exec();
}

void StockManageWindow::startStock() {
    // With an empty list the command does nothing, without asking for a selection that could not
    // be made.
    if (vsf1_->rowCount() == 0) return;
    kv::AccountSetInfo info;
    if (!selected(&info, QStringLiteral("请选择账套!"))) return;
    StartStockDialog dlg(mgr_, info, this);
    dlg.exec();
}

void StockManageWindow::backupStock() {
    if (vsf1_->rowCount() == 0) return;
    kv::AccountSetInfo info;
    if (!selected(&info, QStringLiteral("请选定账套!"))) return;
    const QString chosen =
        chooseFile(this, true, AccountSetManager::suggestedBackupName(info.number, QDate::currentDate()));
    if (chosen.isEmpty()) return;
    // Everything from here on uses the completed name; `chosen` is kept only to tell whether it
    // was changed.
    const QString file = AccountSetManager::backupFileName(chosen);
    // the dialog asked about the name it was given; a file under the completed name is asked about here
    if (file != chosen && QFileInfo::exists(file) &&
        kv::msgBox(QStringLiteral("%1 已存在。\n要替换它吗？").arg(QDir::toNativeSeparators(file)),
                   QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    Result r;
    kvui::LongJob::run(this, [&](kvui::JobControl& c) { r = mgr_.backup(info, file, longCommand(c)); });
    // Only a finished backup changes the remembered folder: after writing /data/a.kv the next file
    // dialog opens in /data. A failed or stopped one leaves it alone.
    if (r.ok) {
        auto settings = kv::privateAppSettings(QStringLiteral("KvStock2007"));
        settings->setValue(kBackupFolderKey, QFileInfo(file).absolutePath());
        settings->sync();
    }
    showResult(r);
}

void StockManageWindow::restoreStock() {
    RestoreDialog dlg(mgr_, this);
    dlg.exec();
    // Reloaded however the dialog ended: its close button rejects it even after successful
    // restores, so the return value of exec() says nothing about them.
    getStockInfo();
}

void StockManageWindow::deleteStock() {
    if (vsf1_->rowCount() == 0) return;
    kv::AccountSetInfo info;
    if (!selected(&info, QString())) return;
    // Asked before the manager is called; closing the question counts as a no, because only Yes
    // goes on.
    if (kv::msgBox(AccountSetManager::deleteQuestion(info), QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Result r = mgr_.remove(info);
    QApplication::restoreOverrideCursor();
    showResult(r);
    // After a refusal the rows and the selection stay as they were; after a deletion the most
    // recent remaining set is selected.
    if (r.ok) getStockInfo();
}

void StockManageWindow::changePassword() {
    // The user is the one this window was opened with, so only that user's password can be changed
    // from here.
    ChangePasswordDialog dlg(user_, this);
    dlg.exec();
}

// ---------------------------------------------------------------------------------------------
ManagerFrame::ManagerFrame(AccountSetManager& mgr, const QString& user, QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("TovrelVX8(地板)"));
    setWindowIcon(kv::programIcon());
    mdi_ = new QMdiArea;
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(mdi_);
    // Created without a parent: addSubWindow wraps it in a subwindow that takes ownership, so it
    // is deleted with the MDI area.
    list_ = new StockManageWindow(mgr, user);
    QMdiSubWindow* sub = mdi_->addSubWindow(list_);
    sub->showMaximized();
    // the arrows choose the account set the commands work on
    list_->list()->setFocus();

    QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    QAction* a = file->addAction(QStringLiteral("修改密码"), list_, &StockManageWindow::changePassword);
    a->setObjectName(QStringLiteral("MenuChangePass"));
    a = file->addAction(QStringLiteral("关闭"), this, &QWidget::close);
    a->setObjectName(QStringLiteral("MenuFileClose"));
    a->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));

    QMenu* stock = menuBar()->addMenu(QStringLiteral("账套(&Z)"));
    // Calls the same method as the toolbar's button, so both ways behave alike.
    a = stock->addAction(QStringLiteral("新建账套"), list_,
                         [this] { list_->newStock(kv::AccountTemplate::Empty); });
    a->setObjectName(QStringLiteral("MenuStockNew"));
    a->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    a = stock->addAction(QStringLiteral("新建演示账套"), list_,
                         [this] { list_->newStock(kv::AccountTemplate::Demo); });
    a->setObjectName(QStringLiteral("MenuNewYSStock"));
    stock->addSeparator();
    a = stock->addAction(QStringLiteral("账套备份"), list_, &StockManageWindow::backupStock);
    a->setObjectName(QStringLiteral("MenuStockBackup"));
    a->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
    a = stock->addAction(QStringLiteral("账套恢复"), list_, &StockManageWindow::restoreStock);
    a->setObjectName(QStringLiteral("MenuStockRestore"));
    a = stock->addAction(QStringLiteral("账套删除"), list_, &StockManageWindow::deleteStock);
    a->setObjectName(QStringLiteral("MenuDelStock"));
    // The list reuses this menu as its context menu, so commands added above also appear on a
    // right click.
    list_->setStockMenu(stock);
    connect(list_, &StockManageWindow::closeRequested, this, &QWidget::close);
}

}  // namespace kvm
