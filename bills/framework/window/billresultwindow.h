#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "bills/framework/billexport.h"
#include "bills/framework/billquery.h"
#include "bills/framework/billresultmodel.h"
#include "bills/framework/billstate.h"
#include "bills/framework/window/billlibrary.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QTableView;
class QToolBar;
class QVBoxLayout;

namespace bills {

class BillFindWindow;

// The audit's opinion box ("请输入审核意见", no proposal); nothing on Cancel.
std::optional<QString> askAuditNoteText(QWidget* parent);

// The list of the bills a query found: opens bills, audits, undoes audits, voids, re-enables and
// deletes the selected bills, exports, and in picker mode returns the chosen bills or lines.
class BillResultWindow : public QDialog {
    Q_OBJECT
public:
    BillResultWindow(LibrarySettings& s, BillFindWindow* find, QWidget* parent = nullptr);
    ~BillResultWindow() override;

    void setResult(QueryResult r);
    void refresh();

    QTableView* grid() const { return grid_; }
    BillResultModel* model() const { return model_; }
    QLabel* countLabel() const { return count_; }

    // The selected bills, each once in the order of its first selected line; the totals row never counts.
    QList<qint64> selectedBillIds() const;
    // The selected lines (bill id, line id) in row order.
    QList<QPair<qint64, qint64>> selectedLines() const;

    // The list commands; each checks its right and shows its own messages.
    bool runOperation(BillOp op);
    bool exportToExcel();
    bool exportToText();
    bool pickBills();  // 追加
    bool pickLines();  // 下推
    void openNewBill();
    void openCurrentBill(bool checkRight);
    void restoreDefaultWidths();
    // 设置锁定列: asks for the count of leading columns that stay in place while the list scrolls.
    bool lockColumns();
    // Takes an answer to that question; an answer that is not a count the list can lock changes nothing.
    bool setLockedColumns(const QString& answer);
    int lockedColumns() const { return frozenCount_; }
    // The view over the locked columns; null until columns were locked.
    QTableView* frozenGrid() const { return frozen_; }

    // The visible columns and rows as shown, for the exports.
    ExportTable exportTable() const;

    // Asks for a text with a proposed answer; tests replace it. Nothing: cancelled.
    std::function<std::optional<QString>(const QString& prompt, const QString& proposed)> askText;
    // Asks for the audit opinion of a kind that keeps one; tests replace it. Nothing: cancelled.
    std::function<std::optional<QString>()> askAuditNote;
    // Asks for the file to write (filter text); tests replace it. Empty: cancelled.
    std::function<QString(const QString& filter)> chooseSaveFile;
    // Tests: called on the command's worker thread after its writes, just before its COMMIT.
    std::function<void()> beforeCommit;
    // Tests: called on the command's worker thread after its COMMIT, before it reads the list again.
    std::function<void()> beforeRelist;

    QAction *actAdd, *actUpdate, *actDelete, *actCheck, *actUnCheck, *actCancel, *actUnCancel, *actExcel,
        *actText, *actRestoreWidths, *actLockCols, *actAppend, *actDown, *actRefresh, *actFilter, *actExit;

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The parts of the window, built in this order.
    void createActions();
    void buildMenus(QMenuBar* bar);
    void buildToolbar(QVBoxLayout* lay);
    void buildGrid(QVBoxLayout* lay);
    // Picking hides the list's commands and the list the pick's; without a bill window no bill opens.
    void enableForMode();
    void wireCommands();
    void wireGrid();
    // One state change behind the wait window; nothing when 取消 stopped it before its COMMIT. Once the
    // change was made, or found chosen bills gone, the job reads the list again on its connection into
    // `*relisted` (left empty when that read failed or was stopped).
    std::optional<OpResult> changeInJob(BillOp op, const QList<qint64>& ids, bool confirmed,
                                        const QString& note, std::optional<QueryResult>* relisted);
    // The list shown anew after a command: the rows its job read, or when it read none, the list read
    // in a job of its own; the window's thread only hands the rows to the grid.
    void showRelisted(std::optional<QueryResult> relisted);
    void remember();
    void restore();
    QString widthKey() const;
    QString layoutFile() const;
    void saveLayout();
    void applyLayout();
    // Figures and texts wider than their columns widen them (texts up to a bound).
    void widenToContents();
    void applyFrozen();
    void placeFrozen();

    LibrarySettings& s_;
    BillFindWindow* find_;
    BillResultModel* model_;
    QTableView* grid_;
    QLabel* count_;
    QLabel* title_;
    QToolBar* toolbar_;
    QMenu* editMenu_ = nullptr;  // the list's commands
    QMenu* pickMenu_ = nullptr;  // the pick's
    int listRow_ = -1;
    int listTopRow_ = 0;
    bool layoutApplied_ = false;
    QTableView* frozen_ = nullptr;
    int frozenCount_ = 0;
    QString frozenText_ = QStringLiteral("0");  // kept as read, written back on close
};

}  // namespace bills
