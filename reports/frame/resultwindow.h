#pragma once

#include <QDialog>
#include <QMap>
#include <functional>
#include <memory>
#include <optional>

#include "reportengine/gridprint.h"
#include "reports/frame/queryrunner.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/frame/reportexport.h"
#include "reports/frame/reportgrid.h"
#include "reports/frame/reportprint.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace reportframe {

// The result window of a report, built from its record: heading, criteria line, toolbar, menus
// and the grid; printing through the engine or the grid printer, template design, export, column
// widths and frozen columns kept per report, and the drill from a row. Modeless; its criteria
// window shows it and it keeps its own report context.
class ReportResultWindow : public QDialog {
    Q_OBJECT
public:
    ReportResultWindow(const ReportEnv& env, ReportDef def, QWidget* parent = nullptr);
    ~ReportResultWindow() override;

    const ReportDef& def() const { return def_; }
    ReportContext& context() { return ctx_; }
    const ReportEnv& env() const { return env_; }
    ReportGridModel* model() const { return model_; }
    ReportGridView* grid() const { return grid_; }
    QLabel* headingLine() const { return tip_; }
    QToolBar* toolbar() const { return toolbar_; }
    // The command of a menu entry or toolbar button by its name or key.
    QAction* action(const QString& name) const { return actions_.value(name); }

    // The rows of a run: zeros blanked and the total row added as the record says, then shown.
    void setResult(ReportResult r);
    // The shape a run chose: its report id and the columns it hides beside the record's hidden ones.
    void setRunShape(int reportId, const QList<int>& hidden);
    // A drill-down opened this window: its print commands are hidden.
    void setDrillMode(int mode);
    // The picking mode: no printing, and 下推 hands the selected rows over (see pushDown).
    void setPickMode(bool on);
    bool pickMode() const { return pick_; }
    // 下推: the selected data rows go to the record's push-down; the window then closes, unless the
    // record keeps it open when nothing was handed over.
    bool pushDown();
    QList<int> selectedDataRows() const;

    // Printing.
    PrintRequest printRequest() const;
    bool preview();
    bool print(bool showDialog = true);
    bool printToPdf(const QString& path);
    bool designTemplate();
    // Grid printing: the document of the grid as shown under the id's margins, and its window.
    kvreport::GridDocument gridDocument();
    kvreport::GridPrintWindow* gridPrintWindow() const { return gridPrint_.get(); }

    // Export.
    ExportSheet exportSheet() const;
    bool exportToExcel();
    bool exportToText();

    // Column widths and frozen columns.
    QList<int> widthsTwips() const;
    void restoreDefaultWidths();
    bool lockColumns();
    // An answer to "请输入锁定列数(整型)": a number n, halves to even, with 0 <= n < columns.
    bool setLockedColumns(const QString& answer);
    int lockedColumns() const { return grid_->frozenColumns(); }
    QString lockText() const { return lockText_; }

    // The drill from the current row (nothing on the header, a total or an empty grid).
    void drill();
    int currentRow() const;

    // Runs a query for this window on a worker with the wait window and shows its rows; a failure
    // is shown and leaves the rows as they were.
    using Job = std::function<ReportResult(kv::Database&, const CancelFlag&)>;
    bool runJob(const Job& job);
    // Paging: the page at `index` of the last run, with that run's criteria; and the page of a
    // picked record ("当前" + the item word + "不在选定的范围内!" when it is not one of them).
    bool showPage(int index);
    bool skipToPage();
    // The line above the grid (Label2).
    QLabel* subHeadingLine() const { return sub_; }

    // Hooks of the criteria window: the 刷新 and 过滤 buttons.
    std::function<void()> onRefresh;
    std::function<void()> onFilter;
    // Asks for a text with a proposed answer (tests replace it); nothing: cancelled.
    std::function<std::optional<QString>(const QString& prompt, const QString& proposed)> askText;
    // Asks for the file to write (filter text); empty: cancelled.
    std::function<QString(const QString& filter)> chooseSaveFile;

    void done(int r) override;

signals:
    void closed();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildMenus();
    // The toolbar's buttons of the record, each with its action.
    void buildToolbar();
    void firstActivation();
    void updatePaging();
    // Widens the columns whose values are cut short (texts up to a bound).
    void widenColumns();
    QAction* makeAction(const QString& name, const QString& text, const QKeySequence& key = {});
    bool exportTo(const QString& filter, bool text);

    ReportEnv env_;
    ReportDef def_;
    ReportContext ctx_;
    ReportGridModel* model_;
    ReportGridView* grid_;
    QLabel* title_;
    QLabel* tip_;
    QLabel* sub_ = nullptr;
    QToolBar* toolbar_;
    QMenu* editMenu_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    QMap<QString, QAction*> actions_;
    QMap<QString, QAction*> separatorAfter_;  // the toolbar separator after a button, by its key
    QList<int> designWidths_;
    std::unique_ptr<kvreport::GridPrintWindow> gridPrint_;
    bool activated_ = false;
    bool pick_ = false;
    QString lockText_;
};

}  // namespace reportframe
