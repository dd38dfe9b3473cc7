/*
 * Shows the stored reports and starts the work on them: running, adding, changing and deleting a
 * report, and opening the key list. The windows it opens receive the same LibraryState, so each
 * command writes its choice there (report id, name or mode) before it opens the next window. The
 * grid holds a copy of the stored list; it is read again after the editor closes, while a deletion
 * just takes its row out.
 */
#include "reports/selfreport/reportlistwindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/msgbox.h"
#include "common/session.h"
#include "reports/selfreport/keywindows.h"
#include "reports/selfreport/reporteditor.h"
#include "reports/selfreport/selfreportstore.h"

namespace selfreport {

namespace {

// The report list's columns; the report's id is hidden.
enum ReportListColumn { kReportId, kReportName, kReportColumnCount };

}  // namespace

ReportListWindow::ReportListWindow(LibraryState& state, QWidget* parent) : QDialog(parent), s_(state) {
    setObjectName(QStringLiteral("frmSelfReportMain"));
    setWindowTitle(QStringLiteral("自定义报表"));
    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("自定义报表"));
    vsf1_ = new QTableWidget(0, kReportColumnCount, page);
    vsf1_->setObjectName(QStringLiteral("vsf1"));
    // The list has one entry per column, and the hidden id column keeps an empty caption.
    QStringList captions(kReportColumnCount);
    captions[kReportName] = QStringLiteral("报表名称");
    vsf1_->setHorizontalHeaderLabels(captions);
    vsf1_->setColumnHidden(kReportId, true);
    vsf1_->verticalHeader()->hide();
    vsf1_->setColumnWidth(kReportName, 276);
    vsf1_->horizontalHeader()->setStretchLastSection(true);
    vsf1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    vsf1_->setSelectionMode(QAbstractItemView::SingleSelection);
    vsf1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    (new QVBoxLayout(page))->addWidget(vsf1_);

    auto* buttons = new QVBoxLayout;
    // Buttons are stacked in the order they are added. The object name is what button() searches
    // for, so it must stay unique within the window.
    auto add = [&](const char* name, const QString& text, const std::function<void()>& slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    // Elements of a braced list are evaluated from left to right, so this is also the order on
    // screen. The open button must stay first, because all.first() stands for it below.
    const QList<QPushButton*> all = {add("cmdXPOK", QStringLiteral("打开(&O)"), [this] { openReport(); }),
                                     add("cmdXPClose", QStringLiteral("关闭(&E)"), [this] { reject(); }),
                                     add("cmd0", QStringLiteral("新增(&N)"), [this] { newReport(); }),
                                     add("cmd1", QStringLiteral("修改(&U)"), [this] { changeReport(); }),
                                     add("cmd2", QStringLiteral("删除(&D)"), [this] { deleteReport(); }),
                                     add("cmd3", QStringLiteral("关键字(&K)"), [this] { showKeys(); })};
    buttons->addStretch();
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(tabs, 1);
    lay->addLayout(buttons);
    connect(vsf1_, &QTableWidget::cellDoubleClicked, this, [this] { openReport(); });
    resize(520, 420);

    // Comes after the grid is set up, since it fills vsf1_.
    getReport();
    // the list stays for everyone; its commands are the administrators'
    if (!kv::session().isAdmin)
        for (QPushButton* b : all) b->setEnabled(false);
    // The runner is a replaceable function; while none is set there is nothing to open a report
    // with.
    if (!reportRunner()) all.first()->setEnabled(false);
}

QPushButton* ReportListWindow::button(const char* name) const {
    return findChild<QPushButton*>(QLatin1String(name));
}

// The rows are fetched before the grid is cleared, so a failed read leaves the old list on screen.
// Clearing also drops the current row, which callers must save if they want it back.
bool ReportListWindow::getReport() {
    return withDb(s_, [&](kv::Database& db) {
        const QList<ReportListRow> rows = ReportStore(db).list();
        vsf1_->setRowCount(0);
        for (const ReportListRow& r : rows) {
            const int row = vsf1_->rowCount();
            vsf1_->insertRow(row);
            vsf1_->setItem(row, kReportId, new QTableWidgetItem(QString::number(r.id)));
            vsf1_->setItem(row, kReportName, new QTableWidgetItem(r.name));
        }
    });
}

// Gives -1 for an empty grid or no current row, so callers need one test before they use the row.
int ReportListWindow::selectedRow() const {
    const int row = vsf1_->currentRow();
    return row >= 0 && row < vsf1_->rowCount() && vsf1_->item(row, kReportId) ? row : -1;
}

// s_.reportId changes only when a row is selected; otherwise the caller stops and the state is as
// before.
bool ReportListWindow::selectReport() {
    const int row = selectedRow();
    if (row < 0) return false;
    s_.reportId = vsf1_->item(row, kReportId)->text().toInt();
    return true;
}

void ReportListWindow::openReport() {
    const int row = selectedRow();
    if (row < 0) {
        kv::msgBox(QStringLiteral("请选择要打开的报表!"), QMessageBox::Warning);
        return;
    }
    // A double click also arrives here, without passing the button that is disabled when no runner
    // is set.
    if (!reportRunner()) return;
    s_.reportId = vsf1_->item(row, kReportId)->text().toInt();
    // The name goes along with the id because the criteria window builds its title from it.
    s_.reportName = vsf1_->item(row, kReportName) ? vsf1_->item(row, kReportName)->text() : QString();
    reportRunner()(s_, this);
}

void ReportListWindow::newReport() {
    // The mode is set before the editor is built, since its constructor already receives the
    // state.
    s_.reportEditMode = 0;
    editReport();
}

void ReportListWindow::changeReport() {
    if (!selectReport()) return;
    s_.reportEditMode = 1;
    editReport();
}

// However the editor closes, the list is read again and keeps its row.
void ReportListWindow::editReport() {
    {
        // The inner block destroys the editor before the list is read again.
        ReportEditor editor(s_, this);
        editor.exec();
    }
    // Must be saved before getReport, which empties the grid and loses the current row.
    s_.listRow = vsf1_->currentRow();
    getReport();
    // The position is restored, not the report: if row 4 was current and 4 rows come back, 4 < 4
    // fails and no row is selected. Column 1 is the visible name column.
    if (s_.listRow >= 0 && s_.listRow < vsf1_->rowCount()) vsf1_->setCurrentCell(s_.listRow, 1);
}

bool ReportListWindow::deleteReport() {
    const int row = selectedRow();
    if (row < 0) return false;
    // No is the default button, so pressing Enter at once deletes nothing.
    if (kv::msgBox(QStringLiteral("确定要删除吗?"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::No) != QMessageBox::Yes)
        return false;
    s_.reportId = vsf1_->item(row, 0)->text().toInt();
    // The row leaves the grid only after the store has removed the report; on a failure the list
    // stays as it is.
    if (!withDb(s_, [&](kv::Database& db) { ReportStore(db).remove(s_.reportId); })) return false;
    kv::msgBox(QStringLiteral("删除成功!"), QMessageBox::Information);
    vsf1_->removeRow(row);
    return true;
}

void ReportListWindow::showKeys() {
    // Set before the window is built, because that window is given the same state.
    s_.keyMode = 0;
    KeyListWindow keys(s_, this);
    keys.exec();
}

}  // namespace selfreport
