#include "setup/frmerrormessage.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/programwindow.h"

namespace vusksetup {

FrmErrorMessage::FrmErrorMessage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmErrorMessage"));
    setWindowTitle(QStringLiteral("错误日志"));
    fps1 = new QTableWidget(0, 1, this);
    fps1->setObjectName(QStringLiteral("fps1"));
    fps1->setHorizontalHeaderLabels({QStringLiteral("错误描述")});
    fps1->horizontalHeader()->setStretchLastSection(true);
    fps1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fps1->setWordWrap(false);
    cmdXPClose = new QPushButton(QStringLiteral("关闭"), this);
    cmdXPClose->setObjectName(QStringLiteral("cmdXPClose"));
    connect(cmdXPClose, &QPushButton::clicked, this, &QWidget::hide);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fps1);
    layout->addWidget(cmdXPClose, 0, Qt::AlignHCenter);
    kv::makeFixedDialog(*this, QSize(613, 478));
}

void FrmErrorMessage::addLine(const QString& text) {
    const int row = fps1->rowCount();
    fps1->setRowCount(row + 1);
    fps1->setItem(row, 0, new QTableWidgetItem(text));
}

void FrmErrorMessage::addLines(const QStringList& texts) {
    const int first = fps1->rowCount();
    fps1->setRowCount(first + int(texts.size()));
    for (int i = 0; i < texts.size(); ++i) fps1->setItem(first + i, 0, new QTableWidgetItem(texts[i]));
}

QStringList FrmErrorMessage::lines() const {
    QStringList out;
    for (int r = 0; r < fps1->rowCount(); ++r)
        out << (fps1->item(r, 0) ? fps1->item(r, 0)->text() : QString());
    return out;
}

}  // namespace vusksetup
