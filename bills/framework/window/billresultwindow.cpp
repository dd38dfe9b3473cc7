/*
 * Shows the lines a bill query found and runs what the user does with them: open, change state,
 * delete, export, or pick for another library. Rows enter through setResult, which also renews the
 * id list that bill windows navigate by. A state change runs in a job on its own connection, which
 * then repeats the query; remember() before and restore() after keep the user's place. Locked
 * columns are a second table laid over the grid, sharing its model and selection. Stored widths
 * are read at the first showing and written back in done().
 */
#include "bills/framework/window/billresultwindow.h"

#include <QAction>
#include <QColor>
#include <QDir>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>
#include <memory>
#include <vector>

#include "bills/framework/billutil.h"
#include "bills/framework/posting.h"
#include "bills/framework/window/billfindwindow.h"
#include "bills/framework/window/negativestockwindow.h"
#include "common/appsettings.h"
#include "common/cancel.h"
#include "common/connection.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/programwindow.h"
#include "common/rights.h"
#include "common/session.h"
#include "reportengine/filedialogs.h"
#include "ui/columnwidths.h"
#include "ui/longjob.h"
#include "ui/rowselection.h"
#include "ui/windowsize.h"

namespace bills {

namespace {

// Widths are stored in twips and shown in pixels: 80 pixels are written as 1200 and read back as
// 80.
constexpr int kTwipsPerPixel = 15;
constexpr int kHiddenLeading = 3;  // the bill id, line id and number columns of the stored layout

// The list's grid. Picking, the keyboard marks lines as a list of check marks would: Enter or Space
// marks or unmarks the current line, and the arrows (or the program) move without touching the
// marks; the mouse selects as in any list. Otherwise the keyboard marks as the mouse does with Ctrl
// and Shift (Shift with the arrows extends the marks, Ctrl+Space adds or drops the current line,
// Ctrl with the arrows moves and keeps them), and Enter opens the current line's bill.
class ResultGrid : public QTableView {
public:
    ResultGrid(bool marking, QWidget* parent) : QTableView(parent), marking_(marking) {}

    std::function<void()> enterPressed;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* e) const override {
        // A null event means the move came from code such as setCurrentIndex. This test has to
        // come first, since the next one looks into the event.
        if (marking_ && !e) return QItemSelectionModel::NoUpdate;  // moved by the program
        if (marking_ && e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<const QKeyEvent*>(e);
            // The base view asks for this command when Space is pressed on the current cell, so
            // returning Toggle is what marks or unmarks the line.
            if (k->key() == Qt::Key_Space) return QItemSelectionModel::Toggle | QItemSelectionModel::Rows;
            // Without Shift a key moves the cursor and leaves the marks alone; with Shift the base
            // class decides and extends the selection.
            if (!(k->modifiers() & Qt::ShiftModifier)) return QItemSelectionModel::NoUpdate;
        }
        return QTableView::selectionCommand(index, e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        const bool enter = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
                           (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        // Returning without the base call leaves the event accepted, so the Enter does not travel
        // on to the dialog, where it could press a default button.
        if (enter && marking_ && currentIndex().isValid()) {
            selectionModel()->select(currentIndex(), QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
            return;
        }
        if (enter && !marking_ && enterPressed) {
            enterPressed();
            return;
        }
        QTableView::keyPressEvent(e);
    }

private:
    bool marking_;
};

}  // namespace

// The order of the build steps matters: menus and toolbar take the actions made before them, and
// the wiring needs the grid. The picking or listing mode is read from the settings during
// construction, so a window stays in the mode it was built for.
BillResultWindow::BillResultWindow(LibrarySettings& s, BillFindWindow* find, QWidget* parent)
    : QDialog(parent), s_(s), find_(find) {
    setObjectName(QStringLiteral("frmMainBillResult"));
    setWindowTitle(s_.billCaption);
    // over the query that found its bills, which hides itself as the list opens
    kv::openOverOpener(this, find);
    auto* lay = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    lay->setMenuBar(bar);
    createActions();
    buildMenus(bar);
    buildToolbar(lay);
    buildGrid(lay);
    resize(1000, 600);
    enableForMode();
    wireCommands();
    wireGrid();
}

void BillResultWindow::createActions() {
    auto act = [this](const QString& text, const QString& name, const QKeySequence& key = {}) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        if (!key.isEmpty()) a->setShortcut(key);
        // The action is added to the window itself, so its shortcut works even when the menu
        // holding it is not on the menu bar. That is also why actions that do not belong to the
        // current mode have to be disabled or hidden.
        addAction(a);
        return a;
    };
    actExit =
        act(QStringLiteral("退出"), QStringLiteral("MenuFileExit"), QKeySequence(QStringLiteral("Ctrl+W")));
    actAdd =
        act(QStringLiteral("新增"), QStringLiteral("MenuEditAdd"), QKeySequence(QStringLiteral("Ctrl+A")));
    actUpdate =
        act(QStringLiteral("修改"), QStringLiteral("MenuEditUpdate"), QKeySequence(QStringLiteral("Ctrl+U")));
    actDelete = act(QStringLiteral("删除"), QStringLiteral("MenuEditDelete"));
    actCheck =
        act(QStringLiteral("审核"), QStringLiteral("MenuEditCheck"), QKeySequence(QStringLiteral("Ctrl+S")));
    actUnCheck = act(QStringLiteral("反审核"), QStringLiteral("MenuEditUnCheck"));
    actCancel = act(QStringLiteral("作废"), QStringLiteral("MenuEditCancel"));
    actUnCancel = act(QStringLiteral("反作废"), QStringLiteral("MenuEditUnCancel"),
                      QKeySequence(QStringLiteral("Ctrl+F")));
    actExcel = act(QStringLiteral("导出到Excel"), QStringLiteral("MenuExcel"));
    actText = act(QStringLiteral("导出到文本文件"), QStringLiteral("MenuText"));
    actRestoreWidths = act(QStringLiteral("恢复默认列宽"), QStringLiteral("MenuRestoreColWidth"));
    actLockCols = act(QStringLiteral("设置锁定列"), QStringLiteral("MenuLockCol"),
                      QKeySequence(QStringLiteral("Ctrl+L")));
    actAppend =
        act(QStringLiteral("追加"), QStringLiteral("MenuEditAppend"), QKeySequence(QStringLiteral("Ctrl+Z")));
    actDown =
        act(QStringLiteral("下推"), QStringLiteral("MenuEditDown"), QKeySequence(QStringLiteral("Ctrl+D")));
    actRefresh = act(QStringLiteral("刷新"), QStringLiteral("Refresh"));
    actFilter = act(QStringLiteral("过滤"), QStringLiteral("Filter"));
}

void BillResultWindow::buildMenus(QMenuBar* bar) {
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->addAction(actExcel);
    file->addAction(actText);
    file->addSeparator();
    file->addAction(actExit);
    // one of the two edit menus is on the menu bar: two would share Alt+E, which then opens neither
    editMenu_ = new QMenu(QStringLiteral("编辑(&E)"), this);
    editMenu_->setObjectName(QStringLiteral("MenuEdit"));
    editMenu_->addActions({actAdd, actUpdate, actDelete});
    editMenu_->addSeparator();
    editMenu_->addActions({actCheck, actUnCheck});
    editMenu_->addSeparator();
    editMenu_->addActions({actCancel, actUnCancel, actLockCols});
    editMenu_->addSeparator();
    editMenu_->addAction(actRestoreWidths);
    pickMenu_ = new QMenu(QStringLiteral("编辑(&E)"), this);
    pickMenu_->setObjectName(QStringLiteral("MenuEdit1"));
    pickMenu_->addActions({actAppend, actDown});
    bar->addMenu(s_.pickerMode ? pickMenu_ : editMenu_);
}

void BillResultWindow::buildToolbar(QVBoxLayout* lay) {
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    if (!s_.pickerMode) {
        toolbar_->addActions({actAdd, actUpdate, actDelete});
        toolbar_->addSeparator();
        toolbar_->addActions({actRefresh, actFilter});
        toolbar_->addSeparator();
        toolbar_->addAction(actCheck);
    } else {
        // the pick command with its key on the button
        QAction* take = s_.findMode == FindMode::PickBills ? actAppend : actDown;
        // The button is an action of its own that triggers the real one. It only names the key in
        // its text; giving both actions the shortcut would make the key ambiguous and neither
        // would fire.
        auto* button = new QAction(
            QStringLiteral("%1(%2)").arg(take->text(), take->shortcut().toString(QKeySequence::NativeText)),
            this);
        button->setObjectName(QStringLiteral("Pick"));
        connect(button, &QAction::triggered, take, &QAction::trigger);
        toolbar_->addAction(button);
    }
    toolbar_->addSeparator();
    auto* close = new QAction(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("Exit"));
    toolbar_->addAction(close);
    // Closing by accept() goes through done(), which saves the column widths.
    connect(close, &QAction::triggered, this, &QDialog::accept);
    lay->addWidget(toolbar_);
}

void BillResultWindow::buildGrid(QVBoxLayout* lay) {
    title_ = new QLabel(s_.billCaption, this);
    title_->setObjectName(QStringLiteral("Label1"));
    title_->setAlignment(Qt::AlignCenter);
    QFont f = title_->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title_->setFont(f);
    lay->addWidget(title_);

    model_ = new BillResultModel(this);
    grid_ = new ResultGrid(s_.pickerMode, this);
    grid_->setObjectName(QStringLiteral("vsf1"));
    grid_->setModel(model_);
    // marked lines next to each other are held as one range, however they were marked
    QItemSelectionModel* plain = grid_->selectionModel();
    grid_->setSelectionModel(new kvui::RowSelection(model_, grid_));
    // A view does not delete the selection model that is replaced, so it is deleted here, once the
    // new one is in place. The replacement happens before anything connects to the selection or
    // shares it.
    delete plain;
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette pal = grid_->palette();
    pal.setColor(QPalette::Highlight, QColor(174, 198, 230));
    grid_->setPalette(pal);
    lay->addWidget(grid_);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("lblTitle"));
    lay->addWidget(count_);
}

void BillResultWindow::enableForMode() {
    // picker or list: one of the two edit menus
    if (s_.pickerMode) {
        // A picker takes either whole bills or single lines, so one of the two commands is shown
        // and the other is hidden together with its key.
        actAppend->setVisible(s_.findMode == FindMode::PickBills);
        actDown->setVisible(s_.findMode == FindMode::PickLines);
        for (QAction* a : {actAdd, actUpdate, actDelete, actCheck, actUnCheck, actCancel, actUnCancel})
            a->setEnabled(false);
    } else {
        // The list shows no pick menu, but the actions still belong to the window; disabling them
        // keeps Ctrl+Z and Ctrl+D from closing the list with a pick.
        actAppend->setEnabled(false);
        actDown->setEnabled(false);
    }
    // Without an opener from the kind there is no bill window, so adding and changing are not
    // offered.
    if (!s_.openBillWindow) {
        actAdd->setVisible(false);
        actUpdate->setVisible(false);
    }
}

void BillResultWindow::wireCommands() {
    connect(actExit, &QAction::triggered, this, &QDialog::accept);
    connect(actAdd, &QAction::triggered, this, &BillResultWindow::openNewBill);
    // The menu's change command demands the right to change and refuses without it. A double-click
    // or Enter passes false and opens the bill read-only in that case.
    connect(actUpdate, &QAction::triggered, this, [this] { openCurrentBill(true); });
    connect(actDelete, &QAction::triggered, this, [this] { runOperation(BillOp::Delete); });
    connect(actCheck, &QAction::triggered, this, [this] { runOperation(BillOp::Audit); });
    connect(actUnCheck, &QAction::triggered, this, [this] { runOperation(BillOp::UndoAudit); });
    connect(actCancel, &QAction::triggered, this, [this] { runOperation(BillOp::Void); });
    connect(actUnCancel, &QAction::triggered, this, [this] { runOperation(BillOp::Reenable); });
    connect(actExcel, &QAction::triggered, this, &BillResultWindow::exportToExcel);
    connect(actText, &QAction::triggered, this, &BillResultWindow::exportToText);
    connect(actRestoreWidths, &QAction::triggered, this, &BillResultWindow::restoreDefaultWidths);
    connect(actLockCols, &QAction::triggered, this, &BillResultWindow::lockColumns);
    connect(actAppend, &QAction::triggered, this, &BillResultWindow::pickBills);
    connect(actDown, &QAction::triggered, this, &BillResultWindow::pickLines);
    connect(actRefresh, &QAction::triggered, this, [this] {
        remember();
        refresh();
        restore();
    });
    connect(actFilter, &QAction::triggered, this, [this] {
        remember();
        // The call returns when the query window is hidden again, so the place in the list is
        // restored after whatever that window did to the rows.
        if (find_) find_->reopen();
        restore();
    });
    // The questions to the user go through replaceable functions; these are the real dialogs.
    // Callers of askText and chooseSaveFile treat an unset function as a cancelled answer.
    askAuditNote = [this]() { return askAuditNoteText(this); };
    askText = [this](const QString& prompt, const QString& proposed) {
        return kv::inputText(this, prompt, proposed);
    };
    chooseSaveFile = [this](const QString& filter) {
        return kvreport::chooseExportFile(this, windowTitle(), filter);
    };
}

void BillResultWindow::wireGrid() {
    connect(grid_, &QTableView::customContextMenuRequested, this, [this](const QPoint& p) {
        (s_.pickerMode ? pickMenu_ : editMenu_)->popup(grid_->viewport()->mapToGlobal(p));
    });
    connect(grid_, &QTableView::doubleClicked, this, [this] {
        if (!s_.pickerMode) openCurrentBill(false);
    });
    // The cast holds because buildGrid created the object as a ResultGrid. Enter calls this in the
    // list; a picker uses Enter for marking.
    static_cast<ResultGrid*>(grid_)->enterPressed = [this] { openCurrentBill(false); };
    grid_->installEventFilter(this);
    // the locked columns follow the grid's widths and heights
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int size) {
        if (frozen_) frozen_->setColumnWidth(c, size);
        placeFrozen();
    });
    connect(grid_->verticalHeader(), &QHeaderView::geometriesChanged, this, &BillResultWindow::placeFrozen);
    connect(grid_->verticalHeader(), &QHeaderView::sectionResized, this, [this](int r, int, int size) {
        if (frozen_) frozen_->setRowHeight(r, size);
    });
}

BillResultWindow::~BillResultWindow() {
    // ~QDialog hides and deletes the grid after this object's own part is gone; its headers would still
    // call placeFrozen on what is left of it
    grid_->removeEventFilter(this);
    grid_->horizontalHeader()->disconnect(this);
    grid_->verticalHeader()->disconnect(this);
    // The locked view is a child of the grid and is deleted with it; clearing the pointer makes a
    // late placeFrozen return at its first test.
    frozen_ = nullptr;
}

// The old rows, the navigation ids and the count text are replaced together, so bill windows
// opened from now on step through the bills now listed.
void BillResultWindow::setResult(QueryResult r) {
    s_.navigationIds.clear();
    for (qint64 id : r.billIds) s_.navigationIds << QString::number(id);
    // Everything needed from `r` is taken before the next line moves it into the model; after that
    // the code reads the model's copy.
    count_->setText(r.countText());
    model_->setResult(std::move(r));
    for (int c = 0; c < model_->columnCount(); ++c)
        grid_->setColumnHidden(c, model_->result().columns[c].hidden);
    // the keyboard starts on the first line, marking nothing
    for (int c = 0; c < model_->columnCount() && !model_->result().lines.isEmpty(); ++c)
        if (!grid_->isColumnHidden(c)) {
            // The cursor goes to the first visible column, because the leading columns may be
            // hidden.
            grid_->selectionModel()->setCurrentIndex(model_->index(0, c), QItemSelectionModel::NoUpdate);
            break;
        }
    // the first showing puts the stored widths on and widens them: no need before
    if (layoutApplied_) widenToContents();
    // Comes last because it counts the visible columns and copies the grid's widths, both of which
    // have just changed.
    applyFrozen();
}

void BillResultWindow::widenToContents() {
    // shown whole instead of cut short, also over widths stored before: figures to their full width,
    // texts (bill numbers, dates, codes, names) up to a bound
    QList<int> figures, texts;
    for (int c = 0; c < model_->columnCount(); ++c) {
        const ResultColumn& col = model_->result().columns[c];
        if (!col.hidden) (col.align == 7 ? figures : texts) << c;
    }
    // the list's cells of a column differ only in their texts
    kvui::widenToTexts(grid_, figures);
    // Texts get an upper bound, figures none: a cut-off figure could be misread as a different
    // one.
    kvui::widenToTexts(grid_, texts, kvui::kTextColumnCap);
}

void BillResultWindow::refresh() {
    if (!find_) return;
    // A query that was refused or failed returns nothing, and the rows on screen stay as they
    // were.
    if (std::optional<QueryResult> r = find_->requery()) setResult(std::move(*r));
}

// The place is kept as row numbers, not as bill ids. When the bill at row 4 is deleted, row 4
// afterwards holds the line that followed it. Both values are -1 when there is no such row.
void BillResultWindow::remember() {
    listRow_ = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
    listTopRow_ = grid_->rowAt(0);
}

void BillResultWindow::restore() {
    // In the plain list moving the cursor also selects the line; a picker moves without changing
    // the marks. When the new list is too short for the old row, the cursor stays where setResult
    // put it.
    if (listRow_ >= 0 && listRow_ < model_->rowCount()) grid_->setCurrentIndex(model_->index(listRow_, 0));
    if (listTopRow_ >= 0 && listTopRow_ < model_->rowCount() - 1)
        grid_->scrollTo(model_->index(listTopRow_, 0), QAbstractItemView::PositionAtTop);
}

// Returns a bill once however many of its lines are marked, in the order of the list: lines (5,1),
// (5,2), (7,1) give 5 and 7.
QList<qint64> BillResultWindow::selectedBillIds() const {
    QList<qint64> ids;
    QSet<qint64> seen;
    for (const auto& [bill, line] : selectedLines())
        if (!seen.contains(bill)) {
            seen.insert(bill);
            ids << bill;
        }
    return ids;
}

QList<QPair<qint64, qint64>> BillResultWindow::selectedLines() const {
    // one walk over the marked ranges: a row counts when every column of it is marked, as a range over
    // the whole width says
    const int rows = model_->rowCount();
    const int cols = model_->columnCount();
    // kNo is not marked, kWhole is covered by a range over the full width, and kAsk was touched
    // only by a narrower range. With 8 columns a range 0..7 settles its rows at once, while 2..4
    // leaves them to be asked. This avoids asking the selection model about each row of a long
    // list.
    enum : char { kNo, kWhole, kAsk };
    std::vector<char> marked(size_t(std::max(rows, 0)), kNo);
    QList<int> ask;
    const QItemSelectionModel* sel = grid_->selectionModel();
    for (const QItemSelectionRange& range : sel->selection()) {
        if (!range.isValid() || range.parent().isValid()) continue;
        const bool whole = range.left() <= 0 && range.right() >= cols - 1;
        // Ranges are clamped to the present rows, since the result indexes `marked` directly.
        const int bottom = std::min(range.bottom(), rows - 1);
        for (int r = std::max(range.top(), 0); r <= bottom; ++r) {
            if (whole)
                marked[size_t(r)] = kWhole;
            else if (marked[size_t(r)] == kNo) {
                // The state changes as the row is noted, so a row touched by several partial
                // ranges is queued once. A full-width range found later turns it into kWhole, and
                // it is then not asked.
                marked[size_t(r)] = kAsk;
                ask << r;
            }
        }
    }
    // a row marked in parts is asked as a whole
    for (int r : ask)
        if (marked[size_t(r)] == kAsk && !sel->isRowSelected(r)) marked[size_t(r)] = kNo;
    QList<QPair<qint64, qint64>> out;
    // Walking the rows top to bottom gives list order, whatever order the user marked them in. A
    // row without a bill line, such as the totals, yields null from the model and is left out.
    for (int r = 0; r < rows; ++r)
        if (marked[size_t(r)] != kNo)
            if (const ResultLine* l = model_->line(r)) out << qMakePair(l->billId, l->entryId);
    return out;
}

std::optional<QString> askAuditNoteText(QWidget* parent) {
    return kv::inputText(parent, QStringLiteral("请输入审核意见"), QString(), QStringLiteral("Tovrel软件"));
}

// Checks the right, collects the marked bills, asks what must be asked, runs the change in a job
// and reports the outcome. The result is true only when the change was made; a refusal, an empty
// selection, a cancel or an error gives false.
bool BillResultWindow::runOperation(BillOp op) {
    // The two digits complete the code of the right for the chosen operation; the kind supplies
    // the rest of the code.
    const char* digits = "04";
    switch (op) {
        case BillOp::Audit:
            digits = "04";
            break;
        case BillOp::UndoAudit:
            digits = "05";
            break;
        case BillOp::Void:
            digits = "06";
            break;
        case BillOp::Reenable:
            digits = "07";
            break;
        case BillOp::Delete:
            digits = "03";
            break;
    }
    if (!checkRight(s_, s_.right(digits))) return false;
    if (model_->rowCount() == 0) return false;
    // every marked bill, however it was marked; the totals row never counts
    const QList<qint64> ids = selectedBillIds();
    if (ids.isEmpty()) {
        kv::msgBox(BillStateService::chooseText(op), QMessageBox::Warning);
        return false;
    }
    if (op == BillOp::Delete && kv::msgBox(QStringLiteral("确定要删除所选定的单据吗?"), QMessageBox::Question,
                                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    // The chosen ids are also left in the shared settings as a comma list, for example "5,7".
    s_.pickedBillIds.clear();
    for (qint64 id : ids)
        s_.pickedBillIds +=
            (s_.pickedBillIds.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(id);
    // Taken before the job starts, because showRelisted restores this place after it has replaced
    // the rows.
    remember();
    // the opinion is asked before the transaction, which no answer keeps waiting; Cancel audits with none
    QString note;
    if (op == BillOp::Audit && !s_.kind.auditNoteField.isEmpty() && askAuditNote)
        note = askAuditNote().value_or(QString());
    bool stopped = false;
    std::optional<QueryResult> relisted;
    // Called with confirmed false at first, and with true if the user accepts the negative stock.
    // The callback has to return an OpResult, so a stopped job, which has none, is reported
    // through `stopped` and answered with an empty result.
    auto run = [&](bool confirmed) {
        std::optional<OpResult> r = changeInJob(op, ids, confirmed, note, &relisted);
        stopped = !r;
        return r.value_or(OpResult{});
    };
    OpResult r;
    try {
        // negative stock: the lines are listed with no transaction open; 继续 runs it again confirmed
        const std::optional<OpResult> done = runConfirmingNegativeStock(run, this);
        // Either the user declined after seeing the negative stock, or the job was stopped; both
        // end without a message.
        if (!done || stopped) return false;
        r = *done;
    } catch (const kv::Cancelled&) {
        return false;  // stopped while its connection opened
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return false;
    }
    // chosen bills another user deleted meanwhile are named by the numbers the list showed
    QStringList goneNos;
    if (!r.gone.isEmpty()) {
        const QSet<qint64> gone(r.gone.begin(), r.gone.end());
        // The numbers are gathered from the rows still on screen, so this must happen before
        // showRelisted replaces them. The first row of a bill supplies its number.
        QHash<qint64, QString> shownNo;
        for (int row = 0; row < model_->rowCount(); ++row)
            if (const ResultLine* l = model_->line(row);
                l && gone.contains(l->billId) && !shownNo.contains(l->billId))
                shownNo.insert(l->billId, l->billNo);
        for (qint64 id : r.gone)
            if (shownNo.contains(id)) goneNos << shownNo.value(id);
    }
    if (!r.ok) {
        // If all 3 of 3 chosen bills are gone, the text names them and says the operation did not
        // succeed. If 1 of 3 is gone, the service's own message comes first and the missing bill
        // is named below it.
        QString text = r.message;
        if (!goneNos.isEmpty())
            text = r.gone.size() == ids.size()
                       ? BillStateService::goneText(goneNos) + QStringLiteral("操作不成功")
                       : r.message + QStringLiteral("\n") + BillStateService::goneText(goneNos);
        // A failed change leaves the data as it was, so the list is renewed only when bills turned
        // out to be missing.
        if (!goneNos.isEmpty()) showRelisted(std::move(relisted));
        kv::msgBox(text, QMessageBox::Warning);
        return false;
    }
    // The list is renewed first, so the success message appears over rows that already show the
    // change.
    showRelisted(std::move(relisted));
    kv::msgBox(goneNos.isEmpty() ? BillStateService::successText(op)
                                 : BillStateService::successText(op) + QStringLiteral("\n") +
                                       BillStateService::goneText(goneNos),
               QMessageBox::Information);
    return true;
}

// Puts the rows the job read into the list. If the job could not read them after its change, they
// are read here in a second job, so a failed read does not hide a finished change. The caller must
// have called remember().
void BillResultWindow::showRelisted(std::optional<QueryResult> relisted) {
    if (!relisted && find_) {
        // The criteria are captured here, before the job begins, so the worker does not touch the
        // query window's widgets.
        const BillFindWindow::ListRead read = find_->listRead();
        const std::function<kv::Database()> connect =
            s_.db ? kv::ownConnectionFactory(*s_.db) : kv::ownConnectionFactory();
        // a read: 取消 returns at once and leaves the list as it was, the job ending on its own, so what
        // it reads into is its own
        struct Read {
            std::optional<QueryResult> rows;
            QString refusal;
        };
        // Shared and captured by value: after a cancel this function returns while the job may
        // still be writing its result.
        const auto out = std::make_shared<Read>();
        try {
            const bool pressed = kvui::LongJob::run(
                this, connect,
                [read, out](kvui::JobControl&, kv::Database& db) { out->rows = read(db, &out->refusal); },
                kvui::OnCancel::ReturnAtOnce);
            if (pressed) return;
        } catch (const kv::Cancelled&) {
            return;
        } catch (const kv::DbError& e) {
            kv::msgBox(e.text(), QMessageBox::Critical);
            return;
        }
        // No rows and no exception means the criteria were refused, and `refusal` holds the reason
        // to show.
        if (!out->rows) {
            kv::msgBox(out->refusal, QMessageBox::Warning);
            return;
        }
        relisted = std::move(out->rows);
    }
    if (!relisted) return;
    setResult(std::move(*relisted));
    restore();
}

std::optional<OpResult> BillResultWindow::changeInJob(BillOp op, const QList<qint64>& ids, bool confirmed,
                                                      const QString& note,
                                                      std::optional<QueryResult>* relisted) {
    // on a connection of the job's own (the worker's thread owns it), signed in as the list's
    const std::function<kv::Database()> connect =
        s_.db ? kv::ownConnectionFactory(*s_.db) : kv::ownConnectionFactory();
    // The session and the two hooks are copied into locals before the job starts, so the worker
    // uses values fixed at that moment.
    const int userId = kv::session().userId;
    const std::function<void()> hook = beforeCommit, relistHook = beforeRelist;
    // the list's query as its criteria stand, taken here: the job runs it once the change is made
    const BillFindWindow::ListRead read = find_ ? find_->listRead() : BillFindWindow::ListRead();
    // This function can run twice for one command, unconfirmed and then confirmed; rows from the
    // first run must not pass as those of the second.
    relisted->reset();
    OpResult r;
    // 取消 stops the running statement, and one pressed before the COMMIT rolls the change back;
    // WaitForJob: when the wait ends, the transaction has ended too
    const bool pressed = kvui::LongJob::run(this, connect, [&](kvui::JobControl& c, kv::Database& db) {
        // The lambda may write to `r` and `*relisted` by reference because this call waits until
        // the job has ended.
        BillStateService service(db, s_.kind, userId);
        // The last point at which a cancel still counts. check() throws when the user has pressed
        // cancel, so the COMMIT is not reached; the hook runs first, so a press during it is still
        // noticed.
        service.setBeforeCommit([&c, &hook] {
            if (hook) hook();
            c.check();
        });
        r = service.run(op, ids, confirmed, note);
        // When the change failed and no bill was missing, the list on screen is still right and
        // the second query is saved.
        if (!read || (!r.ok && r.gone.isEmpty())) return;
        if (relistHook) relistHook();
        // A cancel after the COMMIT cannot undo the change; it only skips the read, and
        // showRelisted then finds no rows and reads them itself.
        if (c.cancelled()) return;
        // after the COMMIT: a failed or stopped read leaves the list to be read on its own
        try {
            QString refusal;
            *relisted = read(db, &refusal);
        } catch (const kv::DbError&) {
            relisted->reset();
        }
    });
    // pressed after the COMMIT: the change was made and is told as made
    if (pressed && !r.ok) return std::nullopt;
    // Reached after a finished job, also when cancel was pressed too late; an empty return is kept
    // for a stop that left the bills unchanged.
    return r;
}

// Hands over whole bills, with an id appearing once. With nothing marked it returns false and the
// window stays open.
bool BillResultWindow::pickBills() {
    const QList<qint64> ids = selectedBillIds();
    if (ids.isEmpty()) return false;
    QStringList t;
    for (qint64 id : ids) t << QString::number(id);
    s_.pickedBillIds = t.join(u',');
    accept();
    return true;
}

bool BillResultWindow::pickLines() {
    const QList<QPair<qint64, qint64>> lines = selectedLines();
    if (lines.isEmpty()) return false;
    QStringList bills, entries;
    // The two lists run in parallel: the bill id at a position belongs to the line id at the same
    // position, so a bill repeats for its lines. Lines (5,1), (5,2), (7,1) give "5,5,7" and
    // "1,2,1", where pickBills would give "5,7".
    for (const auto& [bill, line] : lines) {
        bills << QString::number(bill);
        entries << QString::number(line);
    }
    s_.pickedBillIds = bills.join(u',');
    s_.pickedLineIds = entries.join(u',');
    accept();
    return true;
}

void BillResultWindow::openNewBill() {
    if (!s_.openBillWindow || !checkRight(s_, s_.right("01"))) return;
    remember();
    s_.windowMode = 0;
    s_.openedFromList = true;
    BillWindowRequest req;
    req.openedFromList = true;
    req.navigationIds = s_.navigationIds;
    // The request keeps its default of a modal window, so the refresh below is meant to run after
    // the user has finished the bill.
    s_.openBillWindow(s_, req, this);
    s_.openedFromList = false;
    refresh();
    restore();
}

// Opens the bill of the current line, not of the marked ones. With the check a user lacking the
// right is turned away; without it the bill opens, and the right only decides whether it is
// read-only.
void BillResultWindow::openCurrentBill(bool withRightCheck) {
    if (s_.pickerMode || !s_.openBillWindow) return;
    if (withRightCheck && !checkRight(s_, s_.right("02"))) return;
    const QModelIndex cur = grid_->currentIndex();
    // The totals row has no bill line, so the pointer is null there and nothing opens.
    const ResultLine* l = cur.isValid() ? model_->line(cur.row()) : nullptr;
    if (!l) return;
    remember();
    // A passed check or an administrator settles the question; otherwise the grant is looked up. A
    // failed look-up shows no message and opens the bill read-only.
    bool mayChange = withRightCheck || kv::session().isAdmin;
    if (!mayChange) {
        try {
            mayChange = withDb(s_, [&](kv::Database& db) {
                return kv::userHasGrant(db, kv::session().userId, s_.right("02"));
            });
        } catch (const kv::DbError&) {
            mayChange = false;
        }
    }
    s_.currentBillId = l->billId;
    s_.windowMode = 1;
    s_.openedFromList = true;
    BillWindowRequest req;
    req.windowMode = 1;
    // `l` points into the model's present result, so it is used up here, before the refresh below
    // replaces those rows.
    req.billId = l->billId;
    req.openedFromList = true;
    req.readOnly = !mayChange;
    req.navigationIds = s_.navigationIds;
    s_.openBillWindow(s_, req, this);
    s_.openedFromList = false;
    refresh();
    restore();
}

// Exports what the user sees: visible columns with their displayed texts. It walks the model's
// rows and not the selection, so marks make no difference.
ExportTable BillResultWindow::exportTable() const {
    ExportTable t;
    QList<int> cols;
    for (int c = 0; c < model_->columnCount(); ++c)
        if (!model_->result().columns[c].hidden && !grid_->isColumnHidden(c)) cols << c;
    for (int c : cols) t.header << model_->headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < model_->rowCount(); ++r) {
        QStringList row;
        for (int c : cols) row << model_->index(r, c).data().toString();
        t.rows << row;
    }
    return t;
}

bool BillResultWindow::exportToExcel() {
    if (!checkRight(s_, s_.right("19"))) return false;
    const QString path = chooseSaveFile ? chooseSaveFile(QStringLiteral("Excel文件(*.xlsx)")) : QString();
    // An empty path means the file dialog was cancelled, or that no chooser is set; neither is
    // reported.
    if (path.isEmpty()) return false;
    const QString err = exportXlsx(exportTable(), path);
    // The export functions report by text: an empty string is success, anything else is the reason
    // shown to the user.
    if (!err.isEmpty()) {
        kv::msgBox(err, QMessageBox::Critical);
        return false;
    }
    kv::msgBox(QStringLiteral("导出成功!"), QMessageBox::Information);
    return true;
}

bool BillResultWindow::exportToText() {
    // The text export stands behind the same right as the Excel export.
    if (!checkRight(s_, s_.right("19"))) return false;
    const QString path = chooseSaveFile ? chooseSaveFile(QStringLiteral("文本文件(*.txt)")) : QString();
    if (path.isEmpty()) return false;
    const QString err = exportText(exportTable(), path);
    if (!err.isEmpty()) {
        kv::msgBox(err, QMessageBox::Critical);
        return false;
    }
    kv::msgBox(QStringLiteral("导出成功!"), QMessageBox::Information);
    return true;
}

// One key per bill kind, for example "frmMainBillResult3C" for kind 3.
QString BillResultWindow::widthKey() const {
    return QStringLiteral("frmMainBillResult%1C").arg(s_.kind.kind);
}

QString BillResultWindow::layoutFile() const {
    QString folder = kv::session().appPath;
    if (folder.isEmpty()) folder = kv::dataFolder();
    return QDir(folder).filePath(QStringLiteral("SetupInfoA.ini"));
}

// Puts back the widths held in the database for this kind. When none are found the present widths
// are handed over to be recorded, and the grid stays as it is.
void BillResultWindow::restoreDefaultWidths() {
    // The stored list begins with three columns the grid does not have, so zeros fill their places
    // and grid column 0 sits at position 3.
    QList<int> current(kHiddenLeading, 0);
    for (int c = 0; c < model_->columnCount(); ++c) current << grid_->columnWidth(c) * kTwipsPerPixel;
    try {
        QList<std::optional<int>> stored;
        const bool found = withDb(s_, [&](kv::Database& db) {
            return ColumnWidthStore(db).restoreOrRecord(widthKey(), current, &stored);
        });
        if (!found) return;
        for (int c = 0; c < model_->columnCount(); ++c) {
            const int i = c + kHiddenLeading;
            // A missing, empty or zero entry leaves the column at its present width; a width of 0
            // would make it vanish.
            if (i < stored.size() && stored[i] && *stored[i] > 0)
                grid_->setColumnWidth(c, *stored[i] / kTwipsPerPixel);
        }
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text());
    }
}

// Reads the widths this user's file holds for the kind. From "0,0,0,1200,900" the first three
// entries are skipped, column 0 becomes 80 pixels and column 1 becomes 60.
void BillResultWindow::applyLayout() {
    const QString text =
        kv::IniFile(layoutFile()).read(QStringLiteral("Result"), QStringLiteral("Type%1").arg(s_.kind.kind));
    if (text.isEmpty()) return;
    const QStringList parts = text.split(u',');
    for (int c = 0; c < model_->columnCount(); ++c) {
        const int i = c + kHiddenLeading;
        // A query with more columns than were stored keeps the current widths for the rest.
        if (i >= parts.size()) break;
        bool ok = false;
        const int twips = parts[i].trimmed().toInt(&ok);
        if (ok && twips > 0) grid_->setColumnWidth(c, twips / kTwipsPerPixel);
    }
}

// A hidden column reports width 0 and is stored as 0, which applyLayout skips, so a column that is
// shown again later does not come back with no width.
void BillResultWindow::saveLayout() {
    QStringList parts(kHiddenLeading, QStringLiteral("0"));
    for (int c = 0; c < model_->columnCount(); ++c)
        parts << QString::number(grid_->columnWidth(c) * kTwipsPerPixel);
    kv::IniFile(layoutFile())
        .write(QStringLiteral("Result"), QStringLiteral("Type%1").arg(s_.kind.kind), parts.join(u','));
}

bool BillResultWindow::lockColumns() {
    bool numeric = false;
    // The present count is proposed only if the stored text is a number; otherwise the question
    // starts empty.
    frozenText_.trimmed().toDouble(&numeric);
    const std::optional<QString> answer =
        askText ? askText(QStringLiteral("请输入锁定列数(整型)"), numeric ? frozenText_ : QString())
                : std::nullopt;
    return answer && setLockedColumns(*answer);
}

bool BillResultWindow::setLockedColumns(const QString& answer) {
    bool ok = false;
    // The answer is read as a decimal number and rounded, so "2.5" locks 2 columns and "3.5" locks
    // 4. Text that parses to infinity or to no number is refused.
    const double v = answer.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    const double n = std::nearbyint(v);  // halves to even
    // Checked before the conversion to int, so the value is known to fit. Zero is accepted and
    // removes the lock.
    if (n < 0 || n > model_->columnCount()) return false;
    frozenCount_ = int(n);
    // The rounded count replaces the typed text; done() writes this text to the file.
    frozenText_ = QString::number(frozenCount_);
    applyFrozen();
    return true;
}

void BillResultWindow::applyFrozen() {
    // the first model column after the locked visible ones
    int boundary = 0;
    // Hidden columns are passed over without being counted. With visible, hidden, visible and a
    // count of 2 the loop ends at boundary 3, so the locked part spans three model columns and
    // shows two.
    for (int seen = 0; boundary < model_->columnCount() && seen < frozenCount_; ++boundary)
        if (!grid_->isColumnHidden(boundary)) ++seen;
    if (frozenCount_ <= 0 || boundary == 0) {
        if (frozen_) frozen_->hide();
        return;
    }
    // Created at the first lock and kept from then on; unlocking only hides it, so the connections
    // below are made once.
    if (!frozen_) {
        frozen_ = new QTableView(grid_);
        frozen_->setObjectName(QStringLiteral("vsf1Locked"));
        frozen_->setModel(model_);
        // With one selection model for both tables, a line marked in either is marked in the
        // other, and selectedLines needs to ask only the grid.
        frozen_->setSelectionModel(grid_->selectionModel());
        frozen_->setSelectionBehavior(QAbstractItemView::SelectRows);
        frozen_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The keyboard stays with the grid, where Enter, Space and the arrows have their special
        // handling.
        frozen_->setFocusPolicy(Qt::NoFocus);
        frozen_->setPalette(grid_->palette());
        frozen_->verticalHeader()->hide();
        frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The two scroll bars exchange raw values, which mean the same position only if both
        // tables scroll in the same unit.
        frozen_->setVerticalScrollMode(grid_->verticalScrollMode());
        frozen_->setContextMenuPolicy(Qt::CustomContextMenu);
        frozen_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
        connect(frozen_, &QTableView::doubleClicked, this, [this] {
            if (!s_.pickerMode) openCurrentBill(false);
        });
        connect(frozen_, &QTableView::customContextMenuRequested, this, [this](const QPoint& p) {
            emit grid_->customContextMenuRequested(grid_->viewport()->mapFrom(frozen_->viewport(), p));
        });
        connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, grid_->verticalScrollBar(),
                &QScrollBar::setValue);
    }
    // Repeated at each call, because a new result may hide other columns; those past the boundary
    // are hidden here and seen in the grid beneath.
    for (int c = 0; c < model_->columnCount(); ++c) {
        frozen_->setColumnHidden(c, c >= boundary || grid_->isColumnHidden(c));
        frozen_->setColumnWidth(c, grid_->columnWidth(c));
    }
    // The heights are copied so that the rows of both tables stay level.
    for (int r = 0; r < model_->rowCount(); ++r) frozen_->setRowHeight(r, grid_->rowHeight(r));
    frozen_->verticalScrollBar()->setValue(grid_->verticalScrollBar()->value());
    // Must come before placeFrozen, which does nothing while the view is hidden.
    frozen_->show();
    placeFrozen();
}

void BillResultWindow::placeFrozen() {
    if (!frozen_ || frozen_->isHidden()) return;
    int width = 0;
    for (int c = 0; c < model_->columnCount(); ++c)
        if (!frozen_->isColumnHidden(c)) width += grid_->columnWidth(c);
    const int fw = grid_->frameWidth();
    // The view starts right of the row header, inside the frame. With a header 30 wide, a frame of
    // 1 and columns of 80 and 60 it sits at x 31 with width 140. Its height covers the column
    // header and the viewport, leaving the horizontal scroll bar free.
    frozen_->setGeometry(grid_->verticalHeader()->width() + fw, fw, width,
                         grid_->viewport()->height() + grid_->horizontalHeader()->height());
}

bool BillResultWindow::eventFilter(QObject* o, QEvent* e) {
    // The events are only watched, not consumed; the grid still handles them itself.
    if (o == grid_ && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest)) placeFrozen();
    return QDialog::eventFilter(o, e);
}

void BillResultWindow::showEvent(QShowEvent* e) {
    // Runs at the first showing only. The result must have been set by then: with no columns yet
    // there is nothing to lock or to give a width, and later showings do not try again.
    if (!layoutApplied_) {
        // The number of locked columns is stored under one name for all bill kinds, while the
        // widths are stored by kind.
        frozenText_ = kv::IniFile(layoutFile()).read(QStringLiteral("LockCols"), QStringLiteral("A1"));
        if (frozenText_.isEmpty()) frozenText_ = QStringLiteral("0");
        bool ok = false;
        const int n = frozenText_.trimmed().toInt(&ok);
        // a stored 0 is not applied
        if (ok && n >= 1 && n <= model_->columnCount()) {
            frozenCount_ = n;
            applyFrozen();
        }
        applyLayout();
        // Follows the stored widths so that a column saved too narrow is widened to its contents;
        // the locked view takes these widths over by signal.
        widenToContents();
        // From here on setResult widens the columns itself, and done() may write the lock count
        // back.
        layoutApplied_ = true;
        // once the stored layout gave the columns their widths: as wide as they need, within the
        // screen
        kvui::showColumnsWhole(this, grid_);
    }
    QDialog::showEvent(e);
}

void BillResultWindow::done(int r) {
    // Accepting and rejecting both end here. Without columns the saved text would be the three
    // leading zeros alone and would overwrite the stored widths.
    if (model_->columnCount() > 0) saveLayout();
    // A window that was not shown has not read the lock count from the file, so writing it would
    // replace the user's setting.
    if (layoutApplied_)
        kv::IniFile(layoutFile()).write(QStringLiteral("LockCols"), QStringLiteral("A1"), frozenText_);
    s_.openedFromList = false;
    QDialog::done(r);
}

}  // namespace bills
