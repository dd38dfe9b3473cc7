/*
 * Shows the print templates of one template table in a grid and lets the user design, export or
 * replace the one in the current row. The constructor builds the window and ends with reload(),
 * which fills the grid from TemplateStore. The actions take the key and the file name back from
 * the grid's hidden columns, and check for a current row before they open the shared connection.
 * The show functions run the window modally, and registerPrintingWindows() makes them reachable by
 * name through LibraryRegistry.
 */
#include "main/printing/templatelistwindow.h"

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/connection.h"
#include "common/msgbox.h"
#include "common/textcheck.h"
#include "main/shell/libraryregistry.h"
#include "reportengine/designer.h"
#include "reportengine/filedialogs.h"

namespace vusk {

using kvreport::TemplateStore;
using kvreport::TemplateTable;

namespace {

const QColor kRowFill(255, 255, 240);

}  // namespace

// The table decides the object name and the texts: Report and ReportYCL share their caption and
// column heads and differ in the object name, which is also the name registerPrintingWindows()
// registers the window under.
TemplateListWindow::TemplateListWindow(TemplateTable table, QWidget* parent)
    : QDialog(parent, Qt::Window), table_(table) {
    const bool bills = table == TemplateTable::Bill;
    setObjectName(bills                            ? QStringLiteral("frmBillPrint")
                  : table == TemplateTable::Report ? QStringLiteral("frmBillPrintA")
                                                   : QStringLiteral("frmBillPrintD"));
    const QString caption = bills ? QStringLiteral("打印格式设计") : QStringLiteral("报表打印格式设计");
    setWindowTitle(caption);

    auto* lay = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    lay->setMenuBar(bar);
    auto act = [this](QMenu* m, const char* name, const QString& text, const QKeySequence& key, auto slot) {
        QAction* a = m->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
    };
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    act(file, "MenuFileExit", QStringLiteral("退出"), QKeySequence(Qt::CTRL | Qt::Key_X),
        [this] { close(); });
    // Kept in templateMenu_ because a right click on the grid pops up this same menu: an entry
    // added here appears in both places.
    QMenu* module = templateMenu_ = bar->addMenu(QStringLiteral("模板(&M)"));
    module->setObjectName(QStringLiteral("MenuModuleSetup"));
    act(module, "MenuExportModule", QStringLiteral("导出模板文件"), QKeySequence(Qt::CTRL | Qt::Key_E),
        [this] { exportTemplate(); });
    act(module, "MenuReplaceModule", QStringLiteral("替换模板文件"), QKeySequence(Qt::CTRL | Qt::Key_R),
        [this] { replaceTemplate(); });
    act(module, "MenuDesign", QStringLiteral("模板设计"), QKeySequence(), [this] { design(); });

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("Toolbar1"));
    QAction* d = tools->addAction(QStringLiteral("设计"));
    d->setObjectName(QStringLiteral("Design"));
    connect(d, &QAction::triggered, this, [this] { design(); });
    QAction* x = tools->addAction(QStringLiteral("关闭"));
    x->setObjectName(QStringLiteral("Exit"));
    connect(x, &QAction::triggered, this, [this] { close(); });
    lay->addWidget(tools);

    auto* heading = new QLabel(caption, this);
    heading->setObjectName(QStringLiteral("lblCaption"));
    QFont f(QStringLiteral("Noto Serif CJK SC"));
    f.setPointSizeF(15.75);
    f.setBold(true);
    heading->setFont(f);
    lay->addWidget(heading);

    grid_ = new QTableWidget(0, 3, this);
    grid_->setObjectName(QStringLiteral("vsf1"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("类别ID"),
                                      bills ? QStringLiteral("单据名称") : QStringLiteral("报表名称"),
                                      QStringLiteral("文件名称")});
    // Integer division: the columns get 60, 243 and 203 pixels, and the header's 410 / 15 below is
    // cut to 27.
    grid_->setColumnWidth(0, 900 / 15);
    grid_->setColumnWidth(1, 3645 / 15);
    grid_->setColumnWidth(2, 3045 / 15);
    // Hidden, not left out: the actions read the key from column 0 and the file name from column
    // 2.
    grid_->setColumnHidden(0, true);
    grid_->setColumnHidden(2, true);
    grid_->horizontalHeader()->setFixedHeight(410 / 15);
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: rgb(162, 162, 162); }"));
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { design(); });
    // the right button pops up the template menu where it was pressed; the press has made its row current
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in its viewport's coordinates, so it is mapped from
    // there; mapped from grid_, the menu would open too high by the header's height.
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { templateMenu_->popup(grid_->viewport()->mapToGlobal(at)); });
    lay->addWidget(grid_);

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("StatusBar1"));
    lay->addWidget(statusBar_);
    resize(800, 600);
    setWindowState(windowState() | Qt::WindowMaximized);
    reload();
}

// Empties the grid before anything can fail, and list() returns the whole list before the first
// row goes in, so a failed read leaves the grid empty, neither stale nor half filled.
bool TemplateListWindow::reload() {
    grid_->setRowCount(0);
    if (!kv::openDB(0)) return false;
    kv::DBScope scope;
    try {
        const QList<kvreport::TemplateListRow> rows = TemplateStore(kv::sharedDB(), table_).list();
        for (const kvreport::TemplateListRow& r : rows) {
            const int at = grid_->rowCount();
            grid_->insertRow(at);
            const QString texts[] = {QString::number(r.key), r.name, r.fileName};
            for (int c = 0; c < 3; ++c) {
                auto* item = new QTableWidgetItem(texts[c]);
                item->setBackground(kRowFill);
                grid_->setItem(at, c, item);
            }
            // Every added row becomes current in turn, so after three rows the third is selected;
            // column 1 is the one visible column.
            grid_->setCurrentCell(at, 1);
        }
        return true;
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Warning);
        return false;
    }
}

// Needs a current row: item() gives null for row -1, so the callers test currentRow() first. The
// number is parsed back from the text that reload() wrote.
int TemplateListWindow::currentKey() const { return grid_->item(grid_->currentRow(), 0)->text().toInt(); }

QString TemplateListWindow::currentFileName() const { return grid_->item(grid_->currentRow(), 2)->text(); }

// Opens the designer on the template's present content, read from the database by key and not kept
// with the list. An empty list does nothing; rows with none current bring a request to choose one.
void TemplateListWindow::design() {
    if (grid_->rowCount() == 0) return;
    if (grid_->currentRow() < 0) {
        kv::msgBox(QStringLiteral("请选择要设计的模板!"), QMessageBox::Warning);
        return;
    }
    const int key = currentKey();
    std::optional<QByteArray> bytes;
    if (!kv::openDB(0)) {
        kv::msgBox(QStringLiteral("数据库连接失败!"), QMessageBox::Warning);
        return;
    }
    {
        kv::DBScope scope;
        try {
            bytes = TemplateStore(kv::sharedDB(), table_).content(key);
        } catch (const kv::DbError& e) {
            kv::msgBox(e.text(), QMessageBox::Warning);
            return;
        }
    }
    if (!bytes) {
        // another user removed it since the list was read
        kv::msgBox(QStringLiteral("模板已不存在!"), QMessageBox::Warning);
        return;
    }
    // The DBScope has ended by here, so it is not held while the designer is open; exec() returns
    // once that window is closed.
    kvreport::DesignerWindow w(nullptr, table_, key, *bytes, this);
    w.exec();
}

void TemplateListWindow::exportTemplate() {
    if (grid_->rowCount() == 0) return;
    if (grid_->currentRow() < 0) {
        kv::msgBox(QStringLiteral("请选择要导出的模板文件!"), QMessageBox::Warning);
        return;
    }
    // Asked before the connection is opened, so no DBScope is held while the user looks for a
    // folder; an empty path ends the export without a message.
    const QString path = kvreport::chooseTemplateSaveFile(this, currentFileName());
    if (path.isEmpty()) return;
    if (!kv::openDB(0)) {
        kv::msgBox(QStringLiteral("数据库连接失败!"), QMessageBox::Warning);
        return;
    }
    QString error;
    bool ok = false;
    {
        kv::DBScope scope;
        try {
            ok = TemplateStore(kv::sharedDB(), table_).exportToFile(currentKey(), path, &error);
        } catch (const kv::DbError& e) {
            // ok stays false here, so this text and one the store put in error are shown by the
            // same message below.
            error = e.text();
        }
    }
    if (!ok) {
        kv::msgBox(error, QMessageBox::Warning);
        return;
    }
    kv::msgBox(QStringLiteral("模板导出成功!"), QMessageBox::Information);
}

void TemplateListWindow::replaceTemplate() {
    if (grid_->rowCount() == 0 || grid_->currentRow() < 0) return;
    const QString path = kvreport::chooseTemplateOpenFile(this, currentFileName());
    if (path.isEmpty()) return;
    // the file's name becomes the template's stored name
    if (kv::hasControlChars(QFileInfo(path).fileName())) {
        kv::msgBox(QStringLiteral("模板文件名中含有不允许的控制字符，请更改文件名后再替换！"),
                   QMessageBox::Warning);
        return;
    }
    if (!kv::openDB(0)) return;
    QString error;
    bool ok = false;
    QString newName;
    {
        kv::DBScope scope;
        TemplateStore store(kv::sharedDB(), table_);
        ok = store.importFromFile(currentKey(), path, &error);
        // Read back from the store and not taken from path, so the grid shows the name as it was
        // stored.
        if (ok) newName = store.fileName(currentKey());
    }
    if (!ok) {
        kv::msgBox(error, QMessageBox::Warning);
        return;
    }
    // the list shows the stored name at once (the stock ledger keeps its fixed text)
    if (table_ != TemplateTable::Bill || currentKey() != 1000)
        grid_->item(grid_->currentRow(), 2)->setText(newName);
    kv::msgBox(QStringLiteral("模板文件替换成功!"), QMessageBox::Information);
}

namespace {

// Builds a new window for each call, so the list is read afresh; returns once the window is
// closed.
void showList(TemplateTable t, QWidget* parent) {
    TemplateListWindow w(t, parent);
    w.exec();
}

}  // namespace

void showBillPrint(QWidget* parent) { showList(TemplateTable::Bill, parent); }
void showReportPrint(QWidget* parent) { showList(TemplateTable::Report, parent); }
void showReportPrintYCL(QWidget* parent) { showList(TemplateTable::ReportYCL, parent); }

// Each entry runs its window modally over the parent given in the call, so the call comes back
// only after the window has closed.
void registerPrintingWindows() {
    const QString vusk = QStringLiteral("Vusk");
    LibraryRegistry::add(vusk, QStringLiteral("frmBillPrint"),
                         [](const LibraryCall& c) { showBillPrint(c.parent); });
    LibraryRegistry::add(vusk, QStringLiteral("frmBillPrintA"),
                         [](const LibraryCall& c) { showReportPrint(c.parent); });
    LibraryRegistry::add(vusk, QStringLiteral("frmBillPrintD"),
                         [](const LibraryCall& c) { showReportPrintYCL(c.parent); });
}

}  // namespace vusk
