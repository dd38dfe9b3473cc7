/*
 * Builds a report window from its definition and moves results in and out of its grid. Results
 * enter through setResult, either directly or from runJob, which also serves the paging buttons.
 * Printing and export read the grid back: they first fetch every unread row, then take the shown
 * columns alone. Column widths are tracked in twips in designWidths_, so that hidden columns keep
 * theirs. The first show loads the stored widths and the number of locked columns, and done()
 * writes them back, so a window that was never shown stores nothing.
 */
#include "reports/frame/resultwindow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "bills/framework/billutil.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/resultbound.h"
#include "reportengine/filedialogs.h"
#include "ui/columnwidths.h"

namespace reportframe {

namespace {

// A twip is 1/1440 inch, which makes 15 of them a pixel at 96 dots per inch.
constexpr int kTwipsPerPixel = 15;

// Enter on the grid acts as a double click.
class EnterFilter : public QObject {
public:
    EnterFilter(QObject* parent, std::function<void()> fn) : QObject(parent), fn_(std::move(fn)) {}
    // Returning true ends the event here, so neither the grid nor the dialog's own handling of
    // Enter sees the key.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                fn_();
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> fn_;
};

// The settings file's value: a missing or empty one takes the default, which is written back.
QString readSetting(const QString& file, const QString& section, const QString& key, const QString& def) {
    kv::IniFile ini(file);
    const QString v = ini.read(section, key);
    if (!v.isEmpty()) return v;
    ini.write(section, key, def);
    return def;
}

// A whole number from the text, halves to the even one; nothing for a text that is no number.
std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // The bound keeps the conversion to int within range. In the default rounding mode 2.5 becomes
    // 2 and 3.5 becomes 4.
    if (!ok || !std::isfinite(v) || std::fabs(v) > 1e9) return std::nullopt;
    return int(std::nearbyint(v));
}

// Stored widths (twips) over the design widths; the shown columns take them at once. A missing or
// non-positive width leaves its column as it is.
void applyStoredWidths(QTableView* grid, int columnCount, const QList<std::optional<int>>& stored,
                       QList<int>& designWidths) {
    for (int c = 0; c < stored.size() && c < columnCount; ++c) {
        if (!stored[c] || *stored[c] <= 0) continue;
        // A hidden column takes only the design width, which setRunShape applies when the column
        // is shown. For a shown column the resize handler then writes the width back in whole
        // pixels: 1000 twips become 66 pixels and, where that changes the column, 990 twips.
        designWidths[c] = *stored[c];
        if (!grid->isColumnHidden(c)) grid->setColumnWidth(c, *stored[c] / kTwipsPerPixel);
    }
}

// The grid's shown columns, in order.
QList<int> shownColumns(const QTableView* grid, int columnCount) {
    QList<int> out;
    for (int c = 0; c < columnCount; ++c)
        if (!grid->isColumnHidden(c)) out << c;
    return out;
}

// The header cells over the shown columns, placed and spanned in shown columns; a cell over hidden
// columns alone is left out.
QList<HeaderCell> shownHeader(const QList<HeaderCell>& cells, const QList<int>& shown) {
    // Expects `shown` in ascending order. With column 1 hidden among 0 to 4, `shown` is 0, 2, 3,
    // 4; a cell at column 1 spanning 3 covers columns 2 and 3, so it moves to position 1 with a
    // span of 2.
    QList<HeaderCell> out;
    for (const HeaderCell& h : cells) {
        int first = -1, span = 0;
        for (int i = 0; i < shown.size(); ++i) {
            if (shown[i] < h.column || shown[i] >= h.column + qMax(1, h.columnSpan)) continue;
            if (first < 0) first = i;
            ++span;
        }
        if (first >= 0) out << HeaderCell{h.row, first, h.rowSpan, span, h.text};
    }
    return out;
}

}  // namespace

ReportResultWindow::ReportResultWindow(const ReportEnv& env, ReportDef def, QWidget* parent)
    : QDialog(parent, Qt::Window), env_(env), def_(std::move(def)) {
    setObjectName(def_.windowName);
    setWindowTitle(def_.caption);
    ctx_.reportId = def_.reportId;
    for (const ReportColumn& c : def_.columns) designWidths_ << c.width;

    auto* lay = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    lay->setMenuBar(bar);
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    lay->addWidget(toolbar_);

    auto* heading = new QHBoxLayout;
    title_ = new QLabel(def_.caption, this);
    title_->setObjectName(QStringLiteral("Label1"));
    QFont f(QStringLiteral("楷体_GB2312"));
    f.setPointSizeF(15.75);
    f.setBold(true);
    title_->setFont(f);
    heading->addWidget(title_);
    tip_ = new QLabel(this);
    tip_->setObjectName(QStringLiteral("lblTip"));
    tip_->setWordWrap(true);
    heading->addWidget(tip_, 1);
    lay->addLayout(heading);
    if (def_.subHeading) {
        sub_ = new QLabel(this);
        sub_->setObjectName(QStringLiteral("Label2"));
        sub_->setWordWrap(true);
        QFont sf(QStringLiteral("宋体"));
        sf.setPointSizeF(10.5);
        sub_->setFont(sf);
        lay->addWidget(sub_);
    }

    model_ = new ReportGridModel(def_, this);
    grid_ = new ReportGridView(this);
    // The model must be set before the widths and hidden flags below, since the grid has no
    // columns until then.
    grid_->setReportModel(model_);
    for (int c = 0; c < def_.columns.size(); ++c) {
        // A design width under 15 twips would come out as 0 pixels, so at least one is used.
        grid_->setColumnWidth(c, qMax(1, def_.columns[c].width / kTwipsPerPixel));
        grid_->setColumnHidden(c, def_.columns[c].hidden);
    }
    lay->addWidget(grid_, 1);
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("stb1"));
    status->showMessage(QStringLiteral("提示："));
    lay->addWidget(status);

    // Needs the menu bar and the toolbar made above, and creates the edit menu that serves as the
    // context menu below.
    buildMenus();

    // Connected only after the initial widths are set, so the design widths are not rounded to
    // whole pixels by them. Hiding a column resizes it to 0, and the size test keeps that 0 from
    // replacing the width it should return to.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int size) {
        if (c >= 0 && c < designWidths_.size() && !grid_->isColumnHidden(c) && size > 0)
            designWidths_[c] = size * kTwipsPerPixel;
    });
    if (def_.rightButtonMenu)
        connect(grid_, &QTableView::customContextMenuRequested, this, [this](const QPoint& p) {
            // Chosen at the time of the click: the drill menu when there is one, else the edit
            // menu.
            if (QMenu* m = contextMenu_ ? contextMenu_ : editMenu_)
                m->popup(grid_->viewport()->mapToGlobal(p));
        });
    // Double clicks on frozen columns arrive here too, because the grid passes them on as its own.
    // The filter belongs to the window, which deletes it.
    if (def_.drill && def_.drillOnActivate) {
        connect(grid_, &QTableView::doubleClicked, this, [this] { drill(); });
        grid_->installEventFilter(new EnterFilter(this, [this] { drill(); }));
    }

    // The two dialogs are held as functions, so a caller can put others in their place.
    // lockColumns and exportTo treat an empty function like a cancelled dialog.
    askText = [this](const QString& prompt, const QString& proposed) {
        return kv::inputText(this, prompt, proposed);
    };
    chooseSaveFile = [this](const QString& filter) {
        return kvreport::chooseExportFile(this, def_.title(), filter);
    };
    resize(1100, 680);
    setWindowState(windowState() | Qt::WindowMaximized);
}

ReportResultWindow::~ReportResultWindow() = default;

// The name is also the key under which the modes and the paging find the action, so it must be
// unique; a second action of the same name would take its entry. Adding the action to the window
// lets its shortcut work outside the menus.
QAction* ReportResultWindow::makeAction(const QString& name, const QString& text, const QKeySequence& key) {
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        addAction(a);
    }
    actions_.insert(name, a);
    return a;
}

// Every standard action is created whatever the definition says; the definition decides which of
// them enter a menu. Preview and print need some kind of printing, the template designer needs the
// report engine.
void ReportResultWindow::buildMenus() {
    auto* bar = static_cast<QMenuBar*>(layout()->menuBar());
    const bool engine = def_.printing == Printing::Engine;
    const bool printing = def_.printing != Printing::None;

    QAction* preview = makeAction(QStringLiteral("MenuPreview"), QStringLiteral("打印预览"));
    QAction* print = makeAction(QStringLiteral("MenuPrint"), QStringLiteral("打印"));
    QAction* design = makeAction(QStringLiteral("MenuPrintModle"), def_.designCaption);
    QAction* close = makeAction(QStringLiteral("MenuExit"), QStringLiteral("关闭"), def_.closeKey);
    QAction* restore = makeAction(QStringLiteral("MenuRestoreColWidth"), QStringLiteral("恢复预设列宽"));
    QAction* excel = makeAction(QStringLiteral("MenuEditExcel"), QStringLiteral("导出到Excel"));
    QAction* text = makeAction(QStringLiteral("MenuEditText"), QStringLiteral("导出到文本文件"));
    QAction* lock = makeAction(QStringLiteral("MenuLockCols"), QStringLiteral("设置锁定列"),
                               QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(preview, &QAction::triggered, this, [this] { this->preview(); });
    connect(print, &QAction::triggered, this, [this] { this->print(true); });
    connect(design, &QAction::triggered, this, [this] { designTemplate(); });
    connect(close, &QAction::triggered, this, &QDialog::reject);
    connect(restore, &QAction::triggered, this, &ReportResultWindow::restoreDefaultWidths);
    connect(excel, &QAction::triggered, this, [this] { exportToExcel(); });
    connect(text, &QAction::triggered, this, [this] { exportToText(); });
    connect(lock, &QAction::triggered, this, [this] { lockColumns(); });

    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("MenuFile"));
    if (printing) file->addActions({preview, print});
    if (engine) file->addAction(design);
    if (printing) file->addSeparator();
    file->addAction(close);

    editMenu_ = bar->addMenu(QStringLiteral("编辑(&E)"));
    editMenu_->setObjectName(QStringLiteral("MenuEdit"));
    QAction* drillAction = nullptr;
    // The drill command has three possible places. With a drillMenu it gets a menu of its own,
    // which also becomes the context menu; otherwise it stands in the edit menu, before the width
    // and Excel commands or, with drillAfterEdits, after them.
    if (def_.drill && !def_.drillCaption.isEmpty()) {
        drillAction = makeAction(QStringLiteral("MenuDrill"), def_.drillCaption, def_.drillKey);
        connect(drillAction, &QAction::triggered, this, &ReportResultWindow::drill);
        if (def_.drillMenu.isEmpty() && !def_.drillAfterEdits) editMenu_->addAction(drillAction);
    }
    editMenu_->addActions({restore, excel});
    if (drillAction && def_.drillMenu.isEmpty() && def_.drillAfterEdits) editMenu_->addAction(drillAction);
    editMenu_->addAction(text);
    // the text export stays out of sight: the Excel export serves the user
    text->setVisible(false);
    if (!def_.lockKey.isEmpty() || def_.lockCommand) editMenu_->addAction(lock);
    if (drillAction && !def_.drillMenu.isEmpty()) {
        contextMenu_ = bar->addMenu(def_.drillMenu);
        contextMenu_->setObjectName(QStringLiteral("MenuReport"));
        contextMenu_->addAction(drillAction);
    }
    if (def_.pushDown) {
        QAction* down = makeAction(QStringLiteral("MenuEditDown"), QStringLiteral("下推"),
                                   QKeySequence(Qt::CTRL | Qt::Key_D));
        // Stays hidden and disabled until setPickMode turns it on.
        down->setVisible(false);
        down->setEnabled(false);
        connect(down, &QAction::triggered, this, [this] { pushDown(); });
        editMenu_->addAction(down);
    }
    buildToolbar();
}

void ReportResultWindow::buildToolbar() {
    QString lastKey;
    for (const ToolButton& b : def_.toolbar) {
        // An empty key stands for a separator. It is remembered under the button before it, so
        // setDrillMode can hide both together. Clearing lastKey keeps a second separator in a row
        // from replacing the first one's entry.
        if (b.key.isEmpty()) {
            QAction* sep = toolbar_->addSeparator();
            if (!lastKey.isEmpty()) separatorAfter_.insert(lastKey, sep);
            lastKey.clear();
            continue;
        }
        lastKey = b.key;
        QAction* a = makeAction(b.key, b.caption);
        toolbar_->addAction(a);
        if (b.key == QLatin1String("Exit")) {
            connect(a, &QAction::triggered, this, &QDialog::reject);
        } else if (b.key == QLatin1String("Preview")) {
            connect(a, &QAction::triggered, this, [this] { this->preview(); });
        } else if (b.key == QLatin1String("Print")) {
            connect(a, &QAction::triggered, this, [this] { this->print(true); });
        } else if (b.key == QLatin1String("Refresh")) {
            // The handler is looked up at each click, so it may be assigned after the window is
            // built, or not at all.
            connect(a, &QAction::triggered, this, [this] {
                if (onRefresh) onRefresh();
            });
        } else if (b.key == QLatin1String("Filter")) {
            connect(a, &QAction::triggered, this, [this] {
                if (onFilter) onFilter();
            });
        } else if (b.key == QLatin1String("Desk")) {
            connect(a, &QAction::triggered, this, &ReportResultWindow::drill);
        } else if (b.key == QLatin1String("First") || b.key == QLatin1String("Back") ||
                   b.key == QLatin1String("Next") || b.key == QLatin1String("End")) {
            const QString key = b.key;
            // The index is not limited here: Back on the first page gives -1, and End without
            // pages gives -1 as well. showPage refuses any index out of range.
            connect(a, &QAction::triggered, this, [this, key] {
                const int last = int(ctx_.pageKeys.size()) - 1;
                int i = ctx_.pageIndex;
                if (key == QLatin1String("First"))
                    i = 0;
                else if (key == QLatin1String("Back"))
                    i = i - 1;
                else if (key == QLatin1String("Next"))
                    i = i + 1;
                else
                    i = last;
                showPage(i);
            });
        } else if (b.key == QLatin1String("Skip")) {
            connect(a, &QAction::triggered, this, [this] { skipToPage(); });
        }
        // any other key has no action
    }
}

// Mode 1 is the drill; any other mode shows the commands again. Names that this window did not
// create are skipped.
void ReportResultWindow::setDrillMode(int mode) {
    ctx_.drillMode = mode;
    // a drill's rows come from the row drilled, not from criteria: no printing and no 过滤
    for (const char* name : {"MenuPreview", "MenuPrint", "MenuPrintModle", "Preview", "Print", "Filter"})
        if (QAction* a = actions_.value(QString::fromLatin1(name))) a->setVisible(mode != 1);
    // The separators go with their buttons, or the toolbar would show two in a row.
    for (const char* key : {"Print", "Filter"})
        if (QAction* a = separatorAfter_.value(QString::fromLatin1(key))) a->setVisible(mode != 1);
}

// Sets the toolbar's Preview and Print outright, as setDrillMode does, so the later of the two
// calls decides whether they show. The file menu's entries are not touched.
void ReportResultWindow::setPickMode(bool on) {
    pick_ = on;
    for (const char* name : {"Preview", "Print"})
        if (QAction* a = actions_.value(QString::fromLatin1(name))) a->setVisible(!on);
    if (QAction* down = actions_.value(QStringLiteral("MenuEditDown"))) {
        down->setVisible(on);
        down->setEnabled(on);
    }
}

// `hidden` is the full list for this run: a column left out of it comes back unless the definition
// hides it. reportId then selects the template and print margins used for the run.
void ReportResultWindow::setRunShape(int reportId, const QList<int>& hidden) {
    ctx_.reportId = reportId;
    for (int c = 0; c < def_.columns.size(); ++c) {
        const bool hide = def_.columns[c].hidden || hidden.contains(c);
        if (hide == grid_->isColumnHidden(c)) continue;
        grid_->setColumnHidden(c, hide);
        // The width may have changed while the column was hidden, so it is taken from
        // designWidths_ again.
        if (!hide) grid_->setColumnWidth(c, qMax(1, designWidths_.value(c) / kTwipsPerPixel));
    }
    widenColumns();
}

QList<int> ReportResultWindow::selectedDataRows() const {
    QList<int> rows;
    for (const QModelIndex& i : grid_->selectionModel()->selectedRows())
        if (model_->kind(i.row()) == RowKind::Data) rows << i.row();
    // selectedRows() promises no order, whereas the push-down command gets its rows from top to
    // bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// With an empty grid the command is not called and counts as failed. A failure still closes the
// window unless pushDownKeepsOpen is set. The list of rows may be empty when only total rows are
// selected.
bool ReportResultWindow::pushDown() {
    if (!pick_ || !def_.pushDown) return false;
    bool ok = false;
    if (model_->rowCount() > 0) ok = def_.pushDown(*this, selectedDataRows());
    if (ok || !def_.pushDownKeepsOpen) close();
    return ok;
}

// The steps depend on their order: the rows are finished before the model takes them, and
// setUnread follows setRows, which would clear it. Formats set by an earlier result stay for
// columns that this one does not name.
void ReportResultWindow::setResult(ReportResult r) {
    finishRows(def_, r.rows);
    for (auto it = r.formats.cbegin(); it != r.formats.cend(); ++it) model_->setFormat(it.key(), it.value());
    model_->setRows(std::move(r.rows));
    if (r.more) {
        // the rest of a long result is read as the grid scrolls to it
        const auto more = r.more;
        // Called by the model with the count of data rows it holds as the offset. A database error
        // is shown here, and the empty list returned makes the model stop reading. Rows read later
        // pass through blankZeros alone, not through finishRows.
        model_->setUnread(
            [this, more](int offset, int count) {
                QList<ReportRow> rows;
                try {
                    kv::ResultBudget bound;  // printing reads all that is left
                    rows = withDb(env_, [&](kv::Database& db) { return more(db, offset, count); });
                } catch (const kv::DbError& e) {
                    kv::msgBox(e.text(), QMessageBox::Critical);
                    return QList<ReportRow>{};
                }
                blankZeros(def_, rows);
                return rows;
            },
            r.unread);
    }
    widenColumns();
    // A result with page keys starts a new run at its first page. The result of a single page may
    // come without keys, and then the keys and the index set by showPage stay.
    if (!r.pageKeys.isEmpty()) {
        ctx_.pageKeys = r.pageKeys;
        ctx_.pageIndex = 0;
    }
    // A null subheading leaves the present text, while an empty one that is not null clears it.
    if (sub_ && !r.subHeading.isNull()) sub_->setText(r.subHeading);
    updatePaging();
}

void ReportResultWindow::widenColumns() {
    // a value wider than its column widens the column instead of being cut short: figures to their
    // full width, texts (dates, bill numbers, codes, names) up to a bound
    QList<int> figures, texts;
    for (int c = 0; c < def_.columns.size() && c < model_->columnCount(); ++c)
        (def_.columns[c].align & Qt::AlignRight ? figures : texts) << c;
    kvui::widenToContents(grid_, figures);
    kvui::widenToContents(grid_, texts, kvui::kTextColumnCap);
    // Setting the same number again copies the new widths and hidden flags to the frozen view.
    if (grid_->frozenColumns() > 0) grid_->setFrozenColumns(grid_->frozenColumns());
}

// With three pages and index 0, First and Back are off and Next and End are on; at index 2 it is
// the reverse. Without pages `last` is -1, so an index of 0 turns all four off.
void ReportResultWindow::updatePaging() {
    const int last = int(ctx_.pageKeys.size()) - 1;
    for (const char* key : {"First", "Back"})
        if (QAction* a = actions_.value(QString::fromLatin1(key))) a->setEnabled(ctx_.pageIndex > 0);
    for (const char* key : {"Next", "End"})
        if (QAction* a = actions_.value(QString::fromLatin1(key))) a->setEnabled(ctx_.pageIndex < last);
}

// A cancelled query ends without a message. On any failure setResult is not reached and the grid
// keeps its rows.
bool ReportResultWindow::runJob(const Job& job) {
    const QueryOutcome out = QueryRunner::run(this, connectionFactory(env_), job);
    if (!out.ok) {
        if (!out.cancelled) kv::msgBox(out.error, QMessageBox::Warning);
        return false;
    }
    setResult(out.result);
    return true;
}

bool ReportResultWindow::showPage(int index) {
    if (!def_.pageQuery || index < 0 || index >= ctx_.pageKeys.size()) return false;
    // The job gets copies of the query, the criteria and the key, so it does not reach into the
    // window while it runs.
    const auto query = def_.pageQuery;
    const Criteria c = ctx_.criteria;
    const QString key = ctx_.pageKeys[index];
    const int previous = ctx_.pageIndex;
    // The index must be set before the job runs, because setResult updates the paging buttons from
    // it. A failed job puts it back.
    ctx_.pageIndex = index;
    // the page shows only when it was read whole; otherwise the window keeps the page it showed
    if (!runJob([query, c, key](kv::Database& db, const CancelFlag& cancel) {
            return query(db, c, key, cancel);
        })) {
        ctx_.pageIndex = previous;
        updatePaging();
        return false;
    }
    return true;
}

bool ReportResultWindow::skipToPage() {
    if (!def_.pickPage || ctx_.pageKeys.isEmpty()) return false;
    const std::optional<QString> key = def_.pickPage(*this);
    if (!key) return false;  // a cancelled pick changes nothing
    // The picked key may lie outside this run's pages; the grid then stays as it is.
    const qsizetype i = ctx_.pageKeys.indexOf(*key);
    if (i < 0) {
        kv::msgBox(QStringLiteral("当前") + env_.values.itemWord + QStringLiteral("不在选定的范围内!"),
                   QMessageBox::Warning);
        return false;
    }
    return showPage(int(i));
}

int ReportResultWindow::currentRow() const {
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Double click, Enter, the menu command and the toolbar button all end here, so the row is checked
// in this one place. Subtotals open only with drillSubtotals, and total rows do not open.
void ReportResultWindow::drill() {
    if (!def_.drill || model_->rowCount() == 0) return;
    const int row = currentRow();
    if (row < 0) return;
    const RowKind kind = model_->kind(row);
    if (kind != RowKind::Data && !(def_.drillSubtotals && kind == RowKind::Subtotal)) return;
    def_.drill(*this, row);
}

// ---- printing ----

PrintRequest ReportResultWindow::printRequest() const {
    PrintRequest req;
    req.reportId = ctx_.reportId;
    req.templateTable = def_.templateTable;
    req.title = def_.title();
    if (def_.headerTexts) {
        QStringList headings;
        for (const QString& h : ctx_.headings) headings << h;
        // Adds the headings from index kKeptHeadings on to those kept in the context, so that
        // headerTexts gets them as one list.
        headings << ctx_.allHeadings.mid(ReportContext::kKeptHeadings);
        const HeaderTexts t = def_.headerTexts(headings);
        req.replaced = t.replaced;
        req.appended = t.appended;
    } else {
        for (const QString& h : ctx_.headings) req.headings << h;
    }
    req.userName = env_.values.userName;
    // Comes after the assignment of t.replaced above, which would otherwise drop this entry. For
    // the same item the subheading wins.
    if (sub_ && def_.subHeadingItem > 0) req.replaced.insert(def_.subHeadingItem, sub_->text());
    // Without this only the rows scrolled to so far would be printed.
    model_->fetchAll();
    const QList<int> visible = shownColumns(grid_, model_->columnCount());
    for (int c : visible) {
        // Pixels are enough, because fillReport uses only the proportions of the widths.
        req.table.widths << grid_->columnWidth(c);
        req.table.formats << model_->format(c);
    }
    for (int r = 0; r < model_->rowCount(); ++r) {
        QStringList cells;
        // Stored texts go out, since fillReport does the rounding and formatting by field type.
        // gridDocument below passes the shown texts instead.
        for (int c : visible) cells << model_->stored(r, c);
        req.table.rows << cells;
    }
    return req;
}

kvreport::GridDocument ReportResultWindow::gridDocument() {
    kvreport::GridMargins margins;
    try {
        margins = withDb(
            env_, [&](kv::Database& db) { return kvreport::PrintMarginStore(db).read(ctx_.reportId); });
    } catch (const kv::DbError& e) {
        // printing goes on with the default margins
        kv::msgBox(e.text(), QMessageBox::Critical);
    }
    kvreport::GridSheet sheet;
    model_->fetchAll();
    const QList<int> visible = shownColumns(grid_, model_->columnCount());
    for (int c : visible) {
        // Unlike the engine's table, the sheet takes its widths in twips: a column of 66 pixels
        // goes in as 990.
        sheet.widths << grid_->columnWidth(c) * kTwipsPerPixel;
        sheet.alignments << def_.columns[c].align;
    }
    sheet.headerRows = model_->headerRows();
    // The header cells are numbered by shown column, to match the widths and cells, which leave
    // hidden columns out.
    for (const HeaderCell& h : shownHeader(model_->headerCells(), visible))
        sheet.header << kvreport::GridHeaderCell{h.row, h.column, h.rowSpan, h.columnSpan, h.text};
    for (int r = 0; r < model_->rowCount(); ++r) {
        QStringList cells;
        for (int c : visible) cells << model_->shown(r, c);
        sheet.rows << cells;
        sheet.backgrounds << (model_->kind(r) == RowKind::Data ? kDataColour : kTotalColour);
    }
    return kvreport::GridDocument(sheet, def_.title(), margins);
}

bool ReportResultWindow::preview() {
    if (def_.printing == Printing::Grid) {
        // One preview window is made at the first call and reused; each later call gives it a
        // fresh document. Its margin callback holds a copy of the environment and not the window.
        if (!gridPrint_) {
            gridPrint_ = std::make_unique<kvreport::GridPrintWindow>(this);
            const ReportEnv env = env_;
            gridPrint_->keepMargins = [env](int id, const kvreport::GridMargins& m) {
                try {
                    withDb(env, [&](kv::Database& db) { kvreport::PrintMarginStore(db).save(id, m); });
                } catch (const kv::DbError& e) {
                    kv::msgBox(e.text(), QMessageBox::Critical);
                }
            };
        }
        gridPrint_->setDocument(ctx_.reportId, gridDocument());
        gridPrint_->show();
        gridPrint_->raise();
        return true;
    }
    if (def_.printing != Printing::Engine) return false;
    return previewReport(env_, printRequest(), this);
}

bool ReportResultWindow::print(bool showDialog) {
    if (def_.printing == Printing::Grid) {
        // A print window for this call alone, so an open preview keeps its document.
        kvreport::GridPrintWindow w(this);
        w.setDocument(ctx_.reportId, gridDocument());
        return w.print(showDialog);
    }
    if (def_.printing != Printing::Engine) return false;
    return printReport(env_, printRequest(), this, showDialog);
}

bool ReportResultWindow::printToPdf(const QString& path) {
    if (def_.printing == Printing::Grid) {
        QString error;
        if (!gridDocument().exportPdf(path, &error)) {
            kv::msgBox(error, QMessageBox::Warning);
            return false;
        }
        return true;
    }
    if (def_.printing != Printing::Engine) return false;
    return printReportToPdf(env_, printRequest(), path);
}

bool ReportResultWindow::designTemplate() {
    if (def_.printing != Printing::Engine) return false;
    return designReportTemplate(env_, ctx_.reportId, this, def_.templateTable);
}

// ---- export ----

ExportSheet ReportResultWindow::exportSheet() const {
    ExportSheet s;
    model_->fetchAll();
    const QList<int> visible = shownColumns(grid_, model_->columnCount());
    s.columns = int(visible.size());
    s.headerRows = model_->headerRows();
    s.header = shownHeader(model_->headerCells(), visible);
    for (int c : visible) s.formats << model_->format(c);
    for (int r = 0; r < model_->rowCount(); ++r) {
        QStringList cells, stored;
        // the texts as the grid shows them, in the columns' formats (required zeros, grouping)
        for (int c : visible) {
            // `rows` and `stored` run in parallel, with the same row and column numbers in both.
            cells << model_->shown(r, c);
            stored << model_->stored(r, c);
        }
        s.rows << cells;
        s.stored << stored;
    }
    return s;
}

bool ReportResultWindow::exportTo(const QString& filter, bool text) {
    const QString path = chooseSaveFile ? chooseSaveFile(filter) : QString();
    // An empty path means the dialog was cancelled, which ends the export without a message.
    if (path.isEmpty()) return false;
    setCursor(Qt::WaitCursor);
    // The sheet is built under the wait cursor, because it may first have to read all remaining
    // rows. An empty result text means success.
    const QString err = text ? exportSheetText(exportSheet(), path) : exportSheetXlsx(exportSheet(), path);
    unsetCursor();
    if (!err.isEmpty()) {
        kv::msgBox(err, QMessageBox::Critical);
        return false;
    }
    kv::msgBox(QStringLiteral("导出成功!"), QMessageBox::Information);
    return true;
}

bool ReportResultWindow::exportToExcel() { return exportTo(QStringLiteral("Excel文件(*.xlsx)"), false); }

bool ReportResultWindow::exportToText() { return exportTo(QStringLiteral("文本文件(*.txt)"), true); }

// ---- widths and frozen columns ----

QList<int> ReportResultWindow::widthsTwips() const {
    QList<int> out;
    // The grid reports a width of 0 for a hidden column, so its design width is given instead.
    // Shown widths are whole pixels: 66 pixels give 990 twips.
    for (int c = 0; c < model_->columnCount(); ++c)
        out << (grid_->isColumnHidden(c) ? designWidths_.value(c) : grid_->columnWidth(c) * kTwipsPerPixel);
    return out;
}

void ReportResultWindow::restoreDefaultWidths() {
    try {
        QList<std::optional<int>> stored;
        const bool found = withDb(env_, [&](kv::Database& db) {
            return bills::ColumnWidthStore(db).restoreOrRecord(def_.widthKey, widthsTwips(), &stored);
        });
        // Without stored widths to apply, the grid stays as it is.
        if (!found) return;
        applyStoredWidths(grid_, model_->columnCount(), stored, designWidths_);
        widenColumns();
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::NoIcon);
    }
}

bool ReportResultWindow::lockColumns() {
    // Proposes the number last accepted or read from the settings; a text there that is no number
    // proposes nothing.
    const std::optional<int> current = wholeNumber(lockText_);
    const std::optional<QString> answer = askText ? askText(QStringLiteral("请输入锁定列数(整型)"),
                                                            current ? QString::number(*current) : QString())
                                                  : std::nullopt;
    return answer && setLockedColumns(*answer);
}

bool ReportResultWindow::setLockedColumns(const QString& answer) {
    if (answer.trimmed().isEmpty()) return false;
    const std::optional<int> n = wholeNumber(answer);
    // At least one column must stay free to scroll: of five columns, 4 may be locked but not 5. 0
    // unlocks all. Hidden columns count, and an answer of 2.5 is taken as 2.
    if (!n || *n < 0 || *n >= model_->columnCount()) return false;
    grid_->setFrozenColumns(*n);
    // Keeps the whole number and not the text typed; done() writes it to the settings file.
    lockText_ = QString::number(*n);
    return true;
}

void ReportResultWindow::firstActivation() {
    try {
        // Taken before any stored width is applied, so what may be saved as the preset is the
        // window's own layout. The last argument of the store calls tells the two sets apart: 1
        // for the user's widths, 0 for the preset.
        const QList<int> current = widthsTwips();
        const QList<std::optional<int>> stored = withDb(env_, [&](kv::Database& db) {
            bills::ColumnWidthStore store(db);
            QList<std::optional<int>> user =
                store.widths(def_.userWidthKey.isEmpty() ? def_.widthKey : def_.userWidthKey, 1);
            // without the user's widths the present ones become the preset
            if (user.isEmpty()) store.store(def_.widthKey, current, 0);
            return user;
        });
        applyStoredWidths(grid_, model_->columnCount(), stored, designWidths_);
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::NoIcon);
    }
    // widths stored narrower than the values do not cut them short
    widenColumns();
    if (!def_.lockKey.isEmpty()) {
        lockText_ = readSetting(env_.values.settingsFile(), env_.values.lockSection, def_.lockKey,
                                QStringLiteral("0"));
        const std::optional<int> n = wholeNumber(lockText_);
        // Comes last, when the widths that the frozen view copies are settled. A number out of
        // range is ignored.
        if (n && *n > 0 && *n < model_->columnCount()) grid_->setFrozenColumns(*n);
    }
}

void ReportResultWindow::showEvent(QShowEvent* e) {
    if (!activated_) {
        // Set before the call, since a message box in firstActivation runs its own event loop and
        // a show event arriving then must not start it again. The base class follows, so the
        // widths are in place beforehand.
        activated_ = true;
        firstActivation();
    }
    QDialog::showEvent(e);
}

void ReportResultWindow::done(int r) {
    // Accepting, rejecting and closing a visible dialog all pass through here. A window never
    // shown has not read its lock setting, and saving would overwrite the stored number with an
    // unread one.
    if (activated_) {
        if (def_.keepWidths) {
            try {
                const QList<int> widths = widthsTwips();
                withDb(env_, [&](kv::Database& db) {
                    bills::ColumnWidthStore(db).store(def_.widthKey, widths, 1);
                });
            } catch (const kv::DbError& e) {
                kv::msgBox(e.text(), QMessageBox::NoIcon);
            }
        }
        if (!def_.lockKey.isEmpty())
            kv::IniFile(env_.values.settingsFile()).write(env_.values.lockSection, def_.lockKey, lockText_);
    }
    // The grid preview is a window of its own and would otherwise stay open after this one.
    if (gridPrint_ && gridPrint_->isVisible()) gridPrint_->close();
    QDialog::done(r);
    emit closed();
}

}  // namespace reportframe
