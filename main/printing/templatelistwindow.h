#pragma once

#include <QDialog>

#include "reportengine/templatestore.h"

class QMenu;
class QStatusBar;
class QTableWidget;

namespace vusk {

// The list of the stored print templates of one table (frmBillPrint bills, frmBillPrintA reports,
// frmBillPrintD raw-material reports): export to a file, replace from a file, design.
class TemplateListWindow : public QDialog {
    Q_OBJECT
public:
    explicit TemplateListWindow(kvreport::TemplateTable table, QWidget* parent = nullptr);

    QTableWidget* grid() const { return grid_; }
    QMenu* templateMenu() const { return templateMenu_; }
    QStatusBar* statusBar() const { return statusBar_; }
    bool reload();
    void design();
    void exportTemplate();
    void replaceTemplate();

private:
    int currentKey() const;
    QString currentFileName() const;

    kvreport::TemplateTable table_;
    QTableWidget* grid_;
    QMenu* templateMenu_;
    QStatusBar* statusBar_;
};

// The main program's entries (the caller has checked W04, W05 or W06).
void showBillPrint(QWidget* parent);
void showReportPrint(QWidget* parent);
void showReportPrintYCL(QWidget* parent);
// Makes the three windows reachable from the launch pad and the menus ("Vusk" frmBillPrint,
// frmBillPrintA, frmBillPrintD).
void registerPrintingWindows();

}  // namespace vusk
