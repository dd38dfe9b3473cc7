#pragma once

#include <QDialog>

#include "reports/selfreport/libstate.h"

class QPushButton;
class QTableWidget;

namespace selfreport {

// frmSelfReportMain: every user-defined report by name; administrators run, create, change and
// delete reports here and keep the report keys.
class ReportListWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReportListWindow(LibraryState& state, QWidget* parent = nullptr);

    bool getReport();     // refills the list
    bool selectReport();  // the selected report into the state
    bool deleteReport();  // asks, then deletes the selected report
    void openReport();
    void newReport();
    void changeReport();
    void showKeys();

    QTableWidget* grid() const { return vsf1_; }
    QPushButton* button(const char* name) const;

private:
    int selectedRow() const;  // -1 when none
    void editReport();
    LibraryState& s_;
    QTableWidget* vsf1_;
};

}  // namespace selfreport
