#pragma once

#include <QByteArray>
#include <QDialog>

#include "reports/selfreport/libstate.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace selfreport {

// frmReportPro: defines a user report (name, query or procedure, statement, template). A new report
// takes its template from a chosen file; once stored, the window edits that report and keeps its
// template bytes, which the template designer changes in memory.
class ReportEditor : public QDialog {
    Q_OBJECT
public:
    explicit ReportEditor(LibraryState& state, QWidget* parent = nullptr);

    bool fillKeyList();
    bool loadReport();
    // 保存: insert in new mode, update in change mode, each with its message. True when stored.
    bool save();
    void chooseFile();
    void designTemplate();

    QLineEdit* txt1 = nullptr;  // template file
    QPushButton* powerButton1 = nullptr;
    QLineEdit* txtReportName = nullptr;
    QPushButton* cmdModule = nullptr;
    QRadioButton* optQuery = nullptr;
    QRadioButton* optProcedure = nullptr;
    QLineEdit* txtProcName = nullptr;
    QPlainTextEdit* txtSql = nullptr;
    QPlainTextEdit* txtProcContent = nullptr;
    QTableWidget* vsf1 = nullptr;  // the keys, for reference
    const QByteArray& templateBytes() const { return module_; }

private:
    void setChangeMode();
    void focusField(int field);
    LibraryState& s_;
    QLabel* fileLabel_ = nullptr;
    QByteArray module_;  // change mode: the template as stored or as the designer left it
};

}  // namespace selfreport
