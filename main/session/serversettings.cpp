/*
 * Edits the server, account, password and authentication mode kept in one section of the main
 * settings file. The constructor loads the stored values into the widgets, setServer may then
 * replace the server text, and OK runs save before the dialog is accepted. Loading and saving both
 * call useMainSettingsFile ahead of their first ini call, an order to keep.
 */
#include "main/session/serversettings.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/appsettings.h"
#include "common/inifile.h"
#include "common/programwindow.h"
#include "main/session/loginservice.h"
#include "main/session/widgets.h"

namespace vusk {

namespace {
const QString kSection = QStringLiteral("Kvostrel");
}

ServerSettingsDialog::ServerSettingsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDBSetup"));
    setWindowTitle(QStringLiteral("服务器参数设置"));
    kv::makeFixedDialog(*this);
    auto* form = new QFormLayout;
    const char* labels[] = {"服务器：", "数据库用户名：", "数据库密码："};
    // The index fixes the meaning used everywhere else: 0 is the server, 1 the account, 2 the
    // password. The labels array must keep the same order.
    for (int i = 0; i < 3; ++i) {
        txt_[i] = new QLineEdit(this);
        txt_[i]->setObjectName(QStringLiteral("txt%1").arg(i));
        form->addRow(QString::fromUtf8(labels[i]), txt_[i]);
    }
    txt_[0]->setToolTip(
        QStringLiteral("空、(local) 或本机名：本机数据；否则为 PostgreSQL 服务器（主机[:端口]）"));
    txt_[2]->setEchoMode(QLineEdit::Password);
    option1_ = new QRadioButton(QStringLiteral("windows混合认证"), this);
    option1_->setObjectName(QStringLiteral("Option1"));
    option2_ = new QRadioButton(QStringLiteral("SQL认证"), this);
    option2_->setObjectName(QStringLiteral("Option2"));
    auto* opts = new QHBoxLayout;
    opts->addWidget(option1_);
    opts->addWidget(option2_);
    form->addRow(opts);
    enterMovesFocus({txt_[0], txt_[1], txt_[2]});
    auto* ok = plainButton(QStringLiteral("确定"), QStringLiteral("cmdXPOK"), this);
    auto* close = plainButton(QStringLiteral("关闭"), QStringLiteral("cmdXPClose"), this);
    QHBoxLayout* buttons = buttonRow({ok, close});
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        // Writing comes before accept, so a caller that sees the dialog accepted finds the new
        // values already stored.
        save();
        accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    useMainSettingsFile();
    txt_[0]->setText(kv::GetIniS(kSection, QStringLiteral("StockServer"), QString()));
    txt_[1]->setText(kv::GetIniS(kSection, QStringLiteral("DBUserId"), QString()));
    txt_[2]->setText(kv::GetIniSecret(kSection, QStringLiteral("DBPassword")));
    // Only the exact text "1" selects the first mode; a missing key or any other value falls to
    // SQL认证.
    const bool peer = kv::GetIniS(kSection, QStringLiteral("RZType"), QString()) == QLatin1String("1");
    option1_->setChecked(peer);
    option2_->setChecked(!peer);
}

// Changes the box alone; the settings file keeps its old server until OK is pressed.
void ServerSettingsDialog::setServer(const QString& server) { txt_[0]->setText(server); }
QString ServerSettingsDialog::server() const { return txt_[0]->text(); }

// The account and password are stored without surrounding blanks, the server text exactly as it
// stands in the box. The mode is written as "1" or "0", matching the comparison made when loading.
void ServerSettingsDialog::save() {
    useMainSettingsFile();
    kv::SetIniS(kSection, QStringLiteral("StockServer"), txt_[0]->text());
    kv::SetIniS(kSection, QStringLiteral("DBUserId"), txt_[1]->text().trimmed());
    kv::SetIniS(kSection, QStringLiteral("RZType"),
                option1_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    const QString pw = txt_[2]->text().trimmed();
    kv::SetIniSecret(kSection, QStringLiteral("DBPassword"), pw);
}

}  // namespace vusk
