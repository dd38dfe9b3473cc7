#include "ui/waitwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kvui {

WaitWindow::WaitWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmstatus"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("正在进行操作,请稍候..."), this);
    text->setObjectName(QStringLiteral("Text1"));
    QFont f = text->font();
    f.setPointSize(12);
    text->setFont(f);
    lay->addWidget(text);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setFormat(QStringLiteral("%v/%m"));
    progress_->setVisible(false);
    lay->addWidget(progress_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    row->addWidget(cancel_);
    lay->addLayout(row);
    resize(400, 80);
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
