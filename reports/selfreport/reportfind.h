#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "reports/selfreport/libstate.h"
#include "reports/selfreport/reportkeys.h"
#include "reports/selfreport/reportrun.h"

class QTableWidget;
class QPushButton;
class QWidget;

namespace kvreport {
class Report;
}

namespace selfreport {

// The value a key's picker gives (the code or the name, as the key asks); nullopt when nothing was
// picked. A failure throws (its text is shown).
using KeyPicker = std::function<std::optional<QString>(const ReportKey& key, const QString& typed)>;
// The base-data picker (kind 1, by code or name) or the other-data picker (kind 2) on `db`.
std::optional<QString> pickWithPickers(kv::Database* db, const ReportKey& key, const QString& typed);

// frmReportFind: the criteria of one report (a row per key its text names); 确定 runs the report
// and shows its preview, and the window closes with the preview.
class ReportFindWindow : public QDialog {
    Q_OBJECT
public:
    ReportFindWindow(LibraryState& state, QWidget* parent = nullptr);

    void setPicker(KeyPicker p) { picker_ = std::move(p); }
    // The preview (tests replace it); by default the report's modal preview.
    void setPreview(std::function<void(kvreport::Report&)> p) { preview_ = std::move(p); }

    QTableWidget* grid() const { return fps1_; }
    QPushButton* okButton() const { return ok_; }
    QWidget* valueEditor(int row) const;
    QString value(int row) const;
    void setValue(int row, const QString& v);

    void pickKeyValue(int row);
    // 确定: false when the run stopped before the preview (the window stays).
    bool runReport();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the statement into the report's records; false after a failure (shown) or a cancel.
    bool fetchRows(const ReportRun& run, kvreport::Report& report);
    void loadReportKeys();
    void addRow(const ReportKey& k);
    int activeRow() const;
    LibraryState& s_;
    QList<ReportKey> keys_;
    bool query_ = true;
    QTableWidget* fps1_;
    QPushButton* ok_;
    KeyPicker picker_;
    std::function<void(kvreport::Report&)> preview_;
};

// Runs a report for the user: the right "RSelf" + id (administrators pass), then the criteria window.
void runSelfReport(LibraryState& state, QWidget* parent);

}  // namespace selfreport
