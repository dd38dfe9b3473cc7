#include "main/session/mdimain.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "common/appsettings.h"
#include "common/connection.h"
#include "common/msgbox.h"
#include "common/programwindow.h"
#include "common/session.h"
#include "main/session/logindialog.h"

namespace vusk {

namespace {
MdiMain::LaunchPadFactory& padFactory() {
    static MdiMain::LaunchPadFactory f;
    return f;
}
MdiMain::LoginRunner& loginRunner() {
    static MdiMain::LoginRunner r;
    return r;
}
}  // namespace

void setStartupDefaults() {
    kv::session() = kv::Session{};
    kv::setMsgTitle(kv::session().msgTitle);
    kv::saveAppSetting(QStringLiteral("Kvostrel"), QStringLiteral("SystemSetup"), QStringLiteral("msgTitle"),
                       kv::session().msgTitle);
}

LoginOutcome runLogin(QWidget* parent) {
    LoginDialog d(parent);
    if (d.exec() == QDialog::Accepted) return LoginOutcome::Accepted;
    return d.cancelled() ? LoginOutcome::Cancelled : LoginOutcome::Closed;
}

void MdiMain::setLaunchPadFactory(LaunchPadFactory f) { padFactory() = std::move(f); }
void MdiMain::setLoginRunner(LoginRunner r) { loginRunner() = std::move(r); }

MdiMain::MdiMain(QWidget* parent) : QMainWindow(parent), area_(new QMdiArea(this)) {
    setObjectName(QStringLiteral("mdiMain"));
    setWindowTitle(QStringLiteral("Tovrel软件"));
    setCentralWidget(area_);
    QMenu* system = menuBar()->addMenu(QStringLiteral("系统(&S)"));
    QAction* change = system->addAction(QStringLiteral("更换操作员"));
    change->setObjectName(QStringLiteral("MenuChangeUser"));
    connect(change, &QAction::triggered, this, &MdiMain::changeOperator);
    QAction* quit = system->addAction(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("MenuSystemExit"));
    connect(quit, &QAction::triggered, qApp, &QApplication::quit);
}

void MdiMain::openLaunchPad() {
    area_->closeAllSubWindows();
    for (QMdiSubWindow* w : area_->subWindowList()) delete w;
    frameState_ = 1;
    if (!padFactory()) return;
    if (QWidget* pad = padFactory()(this)) {
        // The launch pad fills the frame and its own menu replaces the frame's while it is open.
        QMdiSubWindow* sub = area_->addSubWindow(pad, Qt::FramelessWindowHint);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QMenuBar> frameMenu = menuBar();
        frameMenu->hide();
        connect(sub, &QObject::destroyed, frameMenu, [frameMenu] {
            if (frameMenu) frameMenu->show();
        });
        sub->showMaximized();
    }
}

void MdiMain::changeOperator() {
    frameState_ = 2;
    const LoginOutcome r = loginRunner() ? loginRunner()(this) : runLogin(this);
    switch (r) {
        case LoginOutcome::Accepted:
            openLaunchPad();
            emit operatorChanged();
            break;
        case LoginOutcome::Closed:
            break;  // the previous session stays in force
        case LoginOutcome::Cancelled:
            kv::closeDB();
            QApplication::quit();
            break;
    }
}

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于TovrelVX8(地板)"));
    kv::makeFixedDialog(*this, QSize(), {.inTaskbar = false});
    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    auto* product = new QLabel(QStringLiteral("TovrelVX8(地板)4.0"), this);
    QFont f = product->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    product->setFont(f);
    auto* platforms = new QLabel(QStringLiteral("For   WIN me/2000/XP/2003"), this);
    auto* maker = new QLabel(
        QStringLiteral("Tovrel软件有限公司\n地址：（请向供应商索取）\n电话：\n传真：\n电子邮件："), this);
    auto* notice =
        new QLabel(QStringLiteral("警告：本软件受著作权法保护，未经授权擅自复制或传播本程序的全部或部分，"
                                  "将依法追究法律责任。"),
                   this);
    notice->setWordWrap(true);
    const QString site = QStringLiteral("https://www.example.com/");
    auto* web = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(site), this);
    web->setObjectName(QStringLiteral("lblWeb"));
    web->setTextInteractionFlags(Qt::TextBrowserInteraction);
    connect(web, &QLabel::linkActivated, this,
            [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); });
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* v = new QVBoxLayout(this);
    v->addWidget(picture);
    v->addWidget(product);
    v->addWidget(platforms);
    v->addWidget(maker);
    v->addWidget(notice);
    v->addWidget(web);
    v->addWidget(ok, 0, Qt::AlignRight);
}

}  // namespace vusk
