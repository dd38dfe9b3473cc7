#include "ui/waitwindow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/msgbox.h"
#include "common/programwindow.h"

namespace kvui {

WaitWindow::WaitWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmstatus"));
    // no caption of its own: the window list and the taskbar name it by the program's title
    setWindowTitle(kv::msgTitle());
    setModal(true);
    // a frameless window is not placed by every window manager
    kv::openOverOpener(this);
    // No window manager frames it: it draws its own border round a face of its own, so that over a
    // window's grey it reads as a small dialog and not as loose text among that window's labels.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setStyleSheet(QStringLiteral(
        "QFrame#panel { background-color: palette(base); border: 2px solid rgb(61, 114, 189); }"));
    outer->addWidget(panel);
    auto* lay = new QVBoxLayout(panel);
    lay->setContentsMargins(20, 16, 20, 12);
    lay->setSpacing(10);
    auto* text = new QLabel(QStringLiteral("正在进行操作,请稍候..."), panel);
    text->setObjectName(QStringLiteral("Text1"));
    QFont f = text->font();
    f.setPointSize(12);
    text->setFont(f);
    lay->addWidget(text);
    progress_ = new QProgressBar(panel);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setFormat(QStringLiteral("%v/%m"));
    progress_->setVisible(false);
    lay->addWidget(progress_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    cancel_ = new QPushButton(QStringLiteral("取消"), panel);
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    row->addWidget(cancel_);
    lay->addLayout(row);
    // the width stays when the count shows; the height grows by the count's row
    resize(std::max(400, sizeHint().width()), sizeHint().height());
}

void WaitWindow::setProgress(int done, int total) {
    if (total <= 0) return;
    progress_->setRange(0, total);
    progress_->setValue(std::clamp(done, 0, total));
    progress_->setVisible(true);
}

void WaitWindow::reject() {
    // the work decides when it stops; the window stays until then
    cancel_->click();
}

}  // namespace kvui
