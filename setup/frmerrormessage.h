#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTableWidget;

namespace vusksetup {

// The error log of a base-data import: one failed row per line under "错误描述". Closing hides
// the window; it keeps its lines until its owner drops it.
class FrmErrorMessage : public QDialog {
    Q_OBJECT
public:
    explicit FrmErrorMessage(QWidget* parent = nullptr);

    void addLine(const QString& text);
    // Lines at the end, in order, the grid grown once.
    void addLines(const QStringList& texts);
    QStringList lines() const;

    QTableWidget* fps1 = nullptr;
    QPushButton* cmdXPClose = nullptr;
};

}  // namespace vusksetup
