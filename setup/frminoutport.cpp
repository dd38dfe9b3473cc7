#include "setup/frminoutport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "basedata/dbsource.h"
#include "common/connection.h"
#include "common/msgbox.h"
#include "common/programwindow.h"
#include "reportengine/filedialogs.h"
#include "setup/frmerrormessage.h"
#include "ui/longjob.h"
#include "ui/twips.h"

namespace vusksetup {

namespace {

const QString kSpreadsheetFilter = QStringLiteral("Excel文件(*.xlsx *.xls);;文本文件(*.txt)");
const QString kExportFilter = QStringLiteral("Excel文件(*.xlsx)");

QString dbMessage(const kv::DbError& e) {
    switch (e.kind()) {
        case kv::DbErrorKind::Unreachable:
        case kv::DbErrorKind::DatabaseMissing:
        case kv::DbErrorKind::AuthFailed:
        case kv::DbErrorKind::UnknownUser:
            return kv::openFailureText(e, kv::OpenForm::MainProgram);
        default:
            return e.text();
    }
}

// The export file as typed: a bare name goes to the folder the export dialog starts in, not to the
// folder the program was started from, and gets the sheet's extension when it has none.
QString exportPath(const QString& typed, const QString& title) {
    QString path = typed.trimmed();
    if (path.isEmpty()) return path;
    path = kvreport::withExportExtension(path, kExportFilter);
    if (QFileInfo(path).isAbsolute()) return path;
    return QFileInfo(kvreport::suggestedExportPath(title, kExportFilter)).absoluteDir().filePath(path);
}

QWizardPage* makePage(const char* name, QLayout* layout) {
    auto* p = new QWizardPage;
    p->setObjectName(QLatin1String(name));
    p->setLayout(layout);
    return p;
}

QTableWidget* grid(const char* name, const QStringList& headers) {
    auto* g = new QTableWidget(0, int(headers.size()));
    g->setObjectName(QLatin1String(name));
    g->setHorizontalHeaderLabels(headers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setDefaultSectionSize(20);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// The width in which `g` shows every column whole, the stretched last one as wide as its heading,
// beside row numbers of two digits (or of the rows it holds) and the scroll bar.
int wholeColumnsWidth(const QTableWidget* g) {
    QStyleOptionHeader numbers;
    numbers.initFrom(g->verticalHeader());
    // measured as the header measures its numbers: in bold, as it shows the current row's
    QFont bold = g->verticalHeader()->font();
    bold.setBold(true);
    numbers.fontMetrics = QFontMetrics(bold);
    numbers.text = QStringLiteral("99");
    const int rowHeadings =
        std::max(g->style()
                     ->sizeFromContents(QStyle::CT_HeaderSection, &numbers, QSize(), g->verticalHeader())
                     .width(),
                 g->verticalHeader()->sizeHint().width());
    const QHeaderView* h = g->horizontalHeader();
    int width = 2 * g->frameWidth() + rowHeadings + g->verticalScrollBar()->sizeHint().width();
    // the stretched column never gets narrower than the width it started with either
    for (int c = 0; c < h->count(); ++c)
        width += c == h->count() - 1 ? std::max(h->sectionSizeHint(c), h->defaultSectionSize())
                                     : h->sectionSize(c);
    return width;
}

QTableWidgetItem* readOnly(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QComboBox* classList(const char* name) {
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    c->setMaxVisibleItems(12);
    return c;
}

// The hourglass while a run works.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

template <class F>
auto FrmInOutport::withDb(F&& fn) {
    kv::basedata::DbSource::Lease lease = kv::basedata::DbSource(db_, QString()).lease();
    return fn(lease.db());
}

FrmInOutport::FrmInOutport(kv::Database* db, QWidget* parent) : QWizard(parent), db_(db) {
    setUpWizard();
    addWelcomePage();
    addKindPage();
    addExportPage();
    addImportPage();
    addMappingPage();
    addOutcomePage();
    setStartId(WP1);
    connectCommands();
    // the wizard takes the size of the page it shows: each page asks for the room the most
    // demanding one needs, so the fixed size holds them all
    QSize room;
    for (int id : pageIds()) room = room.expandedTo(page(id)->minimumSizeHint());
    for (int id : pageIds()) page(id)->setMinimumSize(room);

    fillClassLists();
}

QSize FrmInOutport::minimumSizeHint() const {
    // Qt's wizard lays out its page and buttons in a widget of its own that fills it, and asks
    // nothing of its own
    QSize need = QWizard::minimumSizeHint();
    for (const QWidget* part : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (part->layout() && !part->isWindow()) need = need.expandedTo(part->minimumSizeHint());
    return need;
}

// The wizard's look and the captions of its buttons.
void FrmInOutport::setUpWizard() {
    setObjectName(QStringLiteral("frmInOutport"));
    setWindowTitle(QStringLiteral("基础数据导入导出向导"));
    kv::makeFixedDialog(*this, QSize(7230 / kvui::kTwipsPerPixel, 4590 / kvui::kTwipsPerPixel));
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::HaveHelpButton, false);
    setButtonText(QWizard::BackButton, QStringLiteral("上一步"));
    setButtonText(QWizard::NextButton, QStringLiteral("下一步"));
    setButtonText(QWizard::CancelButton, QStringLiteral("取消(&C)"));
    setButtonText(QWizard::FinishButton, QStringLiteral("关闭"));
}

// WP1: the welcome.
void FrmInOutport::addWelcomePage() {
    auto* l1 = new QVBoxLayout;
    auto* welcome = new QLabel(QStringLiteral("欢迎使用Tovrel软件 基础数据导入导出向导"));
    welcome->setObjectName(QStringLiteral("lblWelcome"));
    welcome->setAlignment(Qt::AlignCenter);
    l1->addWidget(welcome);
    setPage(WP1, makePage("WP1", l1));
}

// WP2: export or import.
void FrmInOutport::addKindPage() {
    auto* kind = new QGroupBox(QStringLiteral("操作类型"));
    optOut = new QRadioButton(QStringLiteral("导出"));
    optOut->setObjectName(QStringLiteral("optOut"));
    optIn = new QRadioButton(QStringLiteral("导入"));
    optIn->setObjectName(QStringLiteral("optIn"));
    optOut->setChecked(true);
    auto* kl = new QVBoxLayout(kind);
    kl->addWidget(optOut);
    kl->addWidget(optIn);
    auto* l2 = new QVBoxLayout;
    l2->addWidget(kind);
    l2->addStretch();
    setPage(WP2, makePage("WP2", l2));
}

// WP3, the export: its class and file.
void FrmInOutport::addExportPage() {
    PC0 = classList("PC0");
    txtOutFileName = new QLineEdit;
    txtOutFileName->setObjectName(QStringLiteral("txtOutFileName"));
    cmdOutFile = new QPushButton(QStringLiteral(">"));
    cmdOutFile->setObjectName(QStringLiteral("cmdOutFile"));
    cmdOutFile->setFixedWidth(32);
    auto* l3 = new QGridLayout;
    l3->addWidget(new QLabel(QStringLiteral("选择将导出的数据：")), 0, 0, 1, 2);
    l3->addWidget(PC0, 1, 0, 1, 2);
    l3->addWidget(new QLabel(QStringLiteral("引出文件的保存位置：")), 2, 0, 1, 2);
    l3->addWidget(txtOutFileName, 3, 0);
    l3->addWidget(cmdOutFile, 3, 1);
    l3->setRowStretch(4, 1);
    setPage(WP3, makePage("WP3", l3));
}

// WP4, the import: its class, file and mode.
void FrmInOutport::addImportPage() {
    PC1 = classList("PC1");
    txtInFileName = new QLineEdit;
    txtInFileName->setObjectName(QStringLiteral("txtInFileName"));
    cmdInFile = new QPushButton(QStringLiteral(">"));
    cmdInFile->setObjectName(QStringLiteral("cmdInFile"));
    cmdInFile->setFixedWidth(32);
    auto* mode = new QGroupBox(QStringLiteral("导入模式"));
    OptImportMode1 = new QRadioButton(QStringLiteral("追加"));
    OptImportMode1->setObjectName(QStringLiteral("OptImportMode1"));
    OptImportMode2 = new QRadioButton(QStringLiteral("覆盖"));
    OptImportMode2->setObjectName(QStringLiteral("OptImportMode2"));
    OptImportMode1->setChecked(true);
    auto* ml = new QHBoxLayout(mode);
    ml->addWidget(OptImportMode1);
    ml->addWidget(OptImportMode2);
    auto* l4 = new QGridLayout;
    l4->addWidget(new QLabel(QStringLiteral("选择将导入的数据：")), 0, 0, 1, 2);
    l4->addWidget(PC1, 1, 0, 1, 2);
    l4->addWidget(new QLabel(QStringLiteral("引入文件的保存位置：")), 2, 0, 1, 2);
    l4->addWidget(txtInFileName, 3, 0);
    l4->addWidget(cmdInFile, 3, 1);
    l4->addWidget(mode, 4, 0, 1, 2);
    l4->setRowStretch(5, 1);
    setPage(WP4, makePage("WP4", l4));
}

// WP5: the sheet's columns beside the fields they feed, moved with 上移 and 下移 (Ctrl+↑, Ctrl+↓).
void FrmInOutport::addMappingPage() {
    PC2 = new QComboBox;
    PC2->setObjectName(QStringLiteral("PC2"));
    fps2 = grid("fps2", {QString(), QStringLiteral("字段名称"), QStringLiteral("对应的列数")});
    fps2->setColumnWidth(0, 24);
    fps2->setColumnWidth(1, 110);
    fps2->installEventFilter(this);
    fps3 = grid("fps3", {QStringLiteral("字段名称"), QStringLiteral("必须"),
                         QStringLiteral("导入文件对应的列号"), QStringLiteral("导入文件对应的列名")});
    fps3->setColumnWidth(0, 90);
    fps3->setColumnWidth(1, 40);
    fps3->setColumnWidth(2, 130);
    cmdUp = new QPushButton(QStringLiteral("上移"));
    cmdUp->setObjectName(QStringLiteral("cmdUp"));
    cmdUp->setToolTip(QStringLiteral("上移 (Ctrl+↑)"));
    cmdDown = new QPushButton(QStringLiteral("下移"));
    cmdDown->setObjectName(QStringLiteral("cmdDown"));
    cmdDown->setToolTip(QStringLiteral("下移 (Ctrl+↓)"));
    lblFields = new QLabel(QStringLiteral("字段"));
    lblFields->setObjectName(QStringLiteral("lblFields"));
    auto* moves = new QHBoxLayout;
    moves->addWidget(cmdUp);
    moves->addWidget(cmdDown);
    auto* l5 = new QGridLayout;
    l5->addWidget(PC2, 0, 0);
    l5->addWidget(lblFields, 0, 1);
    l5->addWidget(fps2, 1, 0);
    l5->addWidget(fps3, 1, 1);
    l5->addLayout(moves, 2, 0);
    // the fields with their pairing want the room; the wizard is as wide as both need to show their
    // columns whole
    l5->setColumnStretch(0, 2);
    l5->setColumnStretch(1, 3);
    for (QTableWidget* g : {fps2, fps3}) g->setMinimumWidth(wholeColumnsWidth(g));
    auto* wp5 = makePage("WP5", l5);
    wp5->setTitle(QStringLiteral("基础数据引入向导"));
    // the import starts from this button only, never from Enter in the grids
    wp5->setButtonText(NextButton, QStringLiteral("完成(&F)"));
    setPage(WP5, wp5);
    for (const auto& [key, move] : {std::pair{Qt::CTRL | Qt::Key_Up, &FrmInOutport::moveColumnUp},
                                    std::pair{Qt::CTRL | Qt::Key_Down, &FrmInOutport::moveColumnDown}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), wp5);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, move);
    }
}

// WP6: the outcome, with the error log behind 错误描述.
void FrmInOutport::addOutcomePage() {
    Label7 = new QLabel(QStringLiteral("正在导出数据..."));
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setWordWrap(true);
    cmdError = new QPushButton(QStringLiteral("错误描述"));
    cmdError->setObjectName(QStringLiteral("cmdError"));
    cmdError->setVisible(false);
    auto* l6 = new QVBoxLayout;
    l6->addWidget(Label7);
    l6->addWidget(cmdError, 0, Qt::AlignLeft);
    l6->addStretch();
    setPage(WP6, makePage("WP6", l6));
}

// The file dialogs, the buttons and the pages' focus.
void FrmInOutport::connectCommands() {
    chooseFile = [this](bool save) {
        // the export suggests the class as the file's name in the folder of the last export
        if (save) return kvreport::chooseExportFile(this, PC0->currentText(), kExportFilter);
        QFileDialog d(this);
        d.setNameFilter(kSpreadsheetFilter);
        d.setFileMode(QFileDialog::ExistingFile);
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first()
                                                                             : QString();
    };
    connect(cmdOutFile, &QPushButton::clicked, this, [this] {
        const QString f = chooseFile(true);
        if (!f.isEmpty()) txtOutFileName->setText(f);
    });
    connect(cmdInFile, &QPushButton::clicked, this, [this] {
        const QString f = chooseFile(false);
        if (!f.isEmpty()) txtInFileName->setText(f);
    });
    connect(PC2, &QComboBox::activated, this, &FrmInOutport::chooseSheet);
    connect(cmdUp, &QPushButton::clicked, this, &FrmInOutport::moveColumnUp);
    connect(cmdDown, &QPushButton::clicked, this, &FrmInOutport::moveColumnDown);
    connect(cmdError, &QPushButton::clicked, this, [this] { errorWindow()->exec(); });
    connect(fps2, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 0) showPairing();
    });
    connect(this, &QWizard::currentIdChanged, this, [this](int id) {
        if (id == WP6) {
            button(FinishButton)->setFocus();  // Enter closes, not 上一步
            return;
        }
        if (id != WP5 || fps2->rowCount() == 0) return;
        fps2->setFocus();
        if (fps2->currentRow() < 0) fps2->setCurrentCell(0, 1);
    });
}

FrmInOutport::~FrmInOutport() = default;

void FrmInOutport::fillClassLists() {
    try {
        const QList<TransferClass> classes = withDb([](kv::Database& db) { return transferClasses(db); });
        for (QComboBox* list : {PC0, PC1}) {
            for (const TransferClass& c : classes) {
                list->addItem(c.caption, c.id);
                list->setItemData(list->count() - 1, c.table, Qt::UserRole + 1);
            }
            list->setCurrentIndex(0);
        }
    } catch (const kv::DbError& e) {
        kv::msgBox(dbMessage(e), QMessageBox::Critical);
    }
}

int FrmInOutport::nextId() const {
    switch (currentId()) {
        case WP1:
            return WP2;
        case WP2:
            return optIn->isChecked() ? WP4 : WP3;
        case WP3:
            return WP6;
        case WP4:
            return WP5;
        case WP5:
            return WP6;
        default:
            return -1;
    }
}

bool FrmInOutport::validateCurrentPage() {
    switch (currentId()) {
        case WP3:
            if (txtOutFileName->text().trimmed().isEmpty()) {
                kv::msgBox(QStringLiteral("请输入引出文件名称!"), QMessageBox::Warning);
                txtOutFileName->setFocus();
                return false;
            }
            // the last page shows how it ended: written, stopped or failed
            exportBasicInfo(PC0->currentData().toInt());
            return true;
        case WP4:
            intImportMode = OptImportMode2->isChecked() ? 0 : 1;
            if (txtInFileName->text().trimmed().isEmpty()) {
                kv::msgBox(QStringLiteral("请输入引入文件的名称！"), QMessageBox::Warning);
                txtInFileName->setFocus();
                return false;
            }
            if (!openImportFile()) return false;
            lblFields->setText(PC1->currentText() + QStringLiteral("的字段"));
            fillFieldGrid();
            return true;
        case WP5: {
            // the code and the name are needed; without a group flag every row is a detail
            const QList<int> columns = pairedColumns();
            if (columns.size() < 2) {
                const QString code = fps3->rowCount() > 1 ? fps3->item(0, 0)->text() : QStringLiteral("代码");
                const QString name = fps3->rowCount() > 1 ? fps3->item(1, 0)->text() : QStringLiteral("名称");
                kv::msgBox(QStringLiteral("请指定%1和%2对应的列!").arg(code, name), QMessageBox::Warning);
                fps2->setFocus();
                return false;
            }
            importBasicInfo(columns);
            return true;
        }
        default:
            return true;
    }
}

// ---- export -------------------------------------------------------------------------------

bool FrmInOutport::exportBasicInfo(int classId) {
    setRunning(true);
    Label7->setText(QStringLiteral("正在导出数据..."));
    // the worker signs in as the wizard's connection did
    const std::function<kv::Database()> open =
        db_ ? kv::ownConnectionFactory(*db_) : kv::ownConnectionFactory();
    const QString path = exportPath(txtOutFileName->text(), PC0->currentText());
    QString failure;
    QString written;  // the writer's own failure, which the last page shows too
    int rows = 0;
    bool pressed = false;
    try {
        // the rows are read and written on a connection of the worker's own, the wizard repainting
        pressed = kvui::LongJob::run(this, open, [&](kvui::JobControl& c, kv::Database& db) {
            kv::SheetTable table;
            try {
                table = exportSheet(db, classId);
                c.check();
            } catch (const kv::DbError&) {
                if (!c.cancelled()) throw;
                failure = kv::Cancelled::stoppedText();  // the read stopped: nothing is written
                return;
            }
            const int count = int(table.rows.size());
            // the table goes with the export: a stop while it packs does not wait for it to be freed
            written = kv::exportXlsx(std::move(table), path, [&c](int done, int total) {
                c.setProgress(done, total);
                return !c.cancelled();
            });
            failure = written;
            rows = count;
        });
    } catch (const kv::Cancelled& e) {  // stopped while the connection opened
        pressed = true;
        failure = e.text();
    } catch (const kv::DbError& e) {
        failure = dbMessage(e);
    } catch (const kv::basedata::BaseDataError& e) {
        failure = e.text();
    }
    activateWindow();  // the keys come back here
    setRunning(false);
    if (pressed && !failure.isEmpty()) {  // stopped: no file was written
        Label7->setText(kv::exportStoppedText());
        return false;
    }
    if (!failure.isEmpty()) {
        if (!written.isEmpty()) Label7->setText(written);
        kv::msgBox(failure, QMessageBox::Critical);
        return false;
    }
    Label7->setText(QStringLiteral("导出完成,共导出%1条数据").arg(rows));
    return true;
}

// ---- import -------------------------------------------------------------------------------

namespace {
QString unreadable(const QString& path, const QString& why) {
    return QStringLiteral("无法读取文件") + path + (why.isEmpty() ? QString() : u'\n' + why);
}
}  // namespace

bool FrmInOutport::readSheet(const QString& path, std::optional<kv::Workbook>* book, int index,
                             std::optional<kv::Sheet>* sheet, QString* why, bool keepShown) {
    kv::Sheet shown = std::move(sheet_);
    sheet_ = {};
    bool stopped = false;
    // a large sheet takes seconds to read, and as long to free: neither holds the window's thread
    kvui::LongJob::run(this, [&](kvui::JobControl& c) {
        const std::function<bool()> stop = [&c] { return c.cancelled(); };
        if (!*book) *book = kv::Workbook::open(path, why);
        if (*book && !(*book)->sheetNames().isEmpty() && !c.cancelled())
            *sheet = (*book)->sheet(index, why, stop);
        stopped = c.cancelled();
        if (stopped) sheet->reset();
        if (!stopped || !keepShown) shown = {};
    });
    activateWindow();  // the keys come back here
    if (!shown.rows.isEmpty()) sheet_ = std::move(shown);
    return !stopped;
}

bool FrmInOutport::openImportFile() {
    // nothing of an earlier file stays
    PC2->clear();
    fps2->setRowCount(0);
    workbook_.reset();
    shownSheet_ = -1;
    const QString path = txtInFileName->text().trimmed();
    std::optional<kv::Workbook> book;
    std::optional<kv::Sheet> first;
    QString why;
    if (!readSheet(path, &book, 0, &first, &why, false)) return false;
    if (!book || book->sheetNames().isEmpty()) {
        kv::msgBox(unreadable(path, why), QMessageBox::Warning);
        return false;
    }
    workbook_ = std::move(book);
    PC2->addItems(workbook_->sheetNames());
    PC2->setCurrentIndex(0);
    if (!first) {
        kv::msgBox(unreadable(path, why), QMessageBox::Warning);
        showSheet({});
        return false;
    }
    shownSheet_ = 0;
    showSheet(std::move(*first));
    return true;
}

bool FrmInOutport::chooseSheet(int index) {
    if (!workbook_) {
        showSheet({});
        return false;
    }
    std::optional<kv::Workbook> book = workbook_;
    std::optional<kv::Sheet> s;
    QString why;
    if (!readSheet(txtInFileName->text().trimmed(), &book, index, &s, &why, true)) {
        PC2->setCurrentIndex(shownSheet_);  // the sheet loaded before stays
        return false;
    }
    if (!s) {
        kv::msgBox(unreadable(txtInFileName->text().trimmed(), why), QMessageBox::Warning);
        shownSheet_ = -1;
        showSheet({});
        return false;
    }
    shownSheet_ = index;
    showSheet(std::move(*s));
    return true;
}

// Lists the sheet's captioned columns, each marked.
void FrmInOutport::showSheet(kv::Sheet sheet) {
    fps2->setRowCount(0);
    sheet_ = std::move(sheet);
    const QSignalBlocker quiet(fps2);
    for (int c = 0; c < sheet_.columnCount(); ++c) {
        const QString caption = sheet_.cell(0, c).trimmed();
        if (caption.isEmpty()) continue;
        const int row = fps2->rowCount();
        fps2->setRowCount(row + 1);
        auto* mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        mark->setCheckState(Qt::Checked);
        fps2->setItem(row, 0, mark);
        fps2->setItem(row, 1, readOnly(caption));
        fps2->setItem(row, 2, readOnly(QString::number(c + 1)));
    }
    if (fps2->rowCount() > 0) fps2->setCurrentCell(0, 1);
    fps2->setMinimumWidth(wholeColumnsWidth(fps2));
    showPairing();
}

void FrmInOutport::fillFieldGrid() {
    fps3->setRowCount(0);
    auto add = [this](const QString& caption, bool required) {
        const int row = fps3->rowCount();
        fps3->setRowCount(row + 1);
        fps3->setItem(row, 0, readOnly(caption));
        fps3->setItem(row, 1, readOnly(required ? QStringLiteral("是") : QStringLiteral("否")));
    };
    try {
        const TransferLayout l =
            withDb([&](kv::Database& db) { return transferLayout(db, PC1->currentData().toInt()); });
        // every row needs its code and name; the group flag may be left out
        add(l.codeCaption, true);
        add(l.nameCaption, true);
        add(QStringLiteral("是否为分类"), false);
        for (const kv::basedata::FieldInfo& f : l.fields) add(f.caption, f.required);
    } catch (const kv::DbError& e) {
        kv::msgBox(dbMessage(e), QMessageBox::Critical);
    }
    fps3->setMinimumWidth(wholeColumnsWidth(fps3));
    showPairing();
}

QList<int> FrmInOutport::pairedColumns() const {
    QList<int> columns;
    for (int r = 0; r < fps2->rowCount(); ++r) {
        const QTableWidgetItem* mark = fps2->item(r, 0);
        const QTableWidgetItem* caption = fps2->item(r, 1);
        const QTableWidgetItem* number = fps2->item(r, 2);
        if (mark && caption && number && mark->checkState() == Qt::Checked && !caption->text().isEmpty())
            columns << number->text().toInt() - 1;
    }
    return columns;
}

void FrmInOutport::showPairing() {
    const QList<int> columns = pairedColumns();
    for (int k = 0; k < fps3->rowCount(); ++k) {
        const bool fed = k < columns.size();
        fps3->setItem(k, 2, readOnly(fed ? QString::number(columns[k] + 1) : QString()));
        fps3->setItem(k, 3, readOnly(fed ? sheet_.cell(0, columns[k]).trimmed() : QString()));
    }
}

void FrmInOutport::swapColumnRows(int a, int b) {
    {
        const QSignalBlocker quiet(fps2);
        for (int c = 0; c < 3; ++c) {
            QTableWidgetItem* x = fps2->takeItem(a, c);
            QTableWidgetItem* y = fps2->takeItem(b, c);
            fps2->setItem(a, c, y);
            fps2->setItem(b, c, x);
        }
    }
    showPairing();
}

void FrmInOutport::moveColumnUp() {
    const int row = fps2->currentRow();
    if (row <= 0) return;
    swapColumnRows(row, row - 1);
    fps2->setCurrentCell(row - 1, 1);
}

void FrmInOutport::moveColumnDown() {
    const int row = fps2->currentRow();
    if (row < 0 || row >= fps2->rowCount() - 1) return;
    swapColumnRows(row, row + 1);
    fps2->setCurrentCell(row + 1, 1);
}

void FrmInOutport::importBasicInfo(const QList<int>& columns) {
    WaitCursor cursor;
    setRunning(true);
    const auto mode =
        intImportMode == 0 ? kv::basedata::ImportMode::Overwrite : kv::basedata::ImportMode::Append;
    const int classId = PC1->currentData().toInt();
    // the worker signs in as the wizard's connection did
    const std::function<kv::Database()> open =
        db_ ? kv::ownConnectionFactory(*db_) : kv::ownConnectionFactory();
    std::optional<BaseDataImport::Outcome> outcome;
    QString counted = QStringLiteral("共%1条数据").arg(std::max(0, sheet_.rowCount() - 1));
    Label7->setText(counted);
    QStringList refused;  // the lines of the rows refused since the last set's went to the error log
    QString failure;
    try {
        // the rows are checked and written on the worker's connection, the wizard repainting
        kvui::LongJob::run(this, open, [&](kvui::JobControl& c, kv::Database& db) {
            std::optional<BaseDataImport> rows;
            try {
                rows.emplace(db, classId, mode);
            } catch (const kv::DbError&) {
                if (!c.cancelled()) throw;
                outcome = BaseDataImport::notStarted(sheet_);  // stopped while it read the class
                return;
            }
            rows->setColumns(columns);
            rows->stopWhen([&c] { return c.cancelled(); });
            outcome = rows->run(
                sheet_,
                [&](const BaseDataImport::Progress& p) {
                    counted = p.label;  // what a failure leaves on the last page
                    c.setProgress(p.done, p.total);
                    // a set's refused rows join the error log at once, a few at a time for the window
                    if (!refused.isEmpty())
                        QMetaObject::invokeMethod(
                            this,
                            [this, lines = std::exchange(refused, {})] { errorWindow()->addLines(lines); },
                            Qt::QueuedConnection);
                    return !c.cancelled();
                },
                [&refused](const QString& line) { refused << line; });
        });
    } catch (const kv::Cancelled&) {  // stopped while the connection opened
        outcome = BaseDataImport::notStarted(sheet_);
    } catch (const kv::DbError& e) {
        failure = dbMessage(e);
    } catch (const kv::basedata::BaseDataError& e) {
        failure = e.text();
    }
    // after the sets' lines still on their way, the last set's
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (!refused.isEmpty()) errorWindow()->addLines(refused);
    Label7->setText(outcome ? outcome->label : counted);
    if (outcome && outcome->failed > 0) cmdError->setVisible(true);
    activateWindow();  // the keys come back here
    setRunning(false);
    if (!failure.isEmpty()) kv::msgBox(failure, QMessageBox::Critical);
}

void FrmInOutport::keyPressEvent(QKeyEvent* e) {
    // Enter on the mapping page would start the import from wherever the focus is: only 完成
    // (a focused button takes its own Enter) starts it
    if (currentId() == WP5 && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        e->accept();
        return;
    }
    QWizard::keyPressEvent(e);
}

// Space marks or unmarks the current sheet column, wherever the cursor stands in its row.
bool FrmInOutport::eventFilter(QObject* watched, QEvent* e) {
    if (watched == fps2 && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space &&
        static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier) {
        if (QTableWidgetItem* mark = fps2->item(fps2->currentRow(), 0))
            mark->setCheckState(mark->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        return true;
    }
    return QWizard::eventFilter(watched, e);
}

FrmErrorMessage* FrmInOutport::errorWindow() {
    if (!errors_) errors_ = new FrmErrorMessage(this);
    return errors_;
}

// Nothing can be pressed while a run works; the buttons come back as they were.
void FrmInOutport::setRunning(bool running) {
    const QList<WizardButton> which{BackButton, NextButton, CancelButton, FinishButton};
    if (running) {
        enabledBefore_.clear();
        for (WizardButton b : which) {
            enabledBefore_ << button(b)->isEnabled();
            button(b)->setEnabled(false);
        }
    } else {
        for (int i = 0; i < which.size() && i < enabledBefore_.size(); ++i)
            button(which[i])->setEnabled(enabledBefore_[i]);
    }
}

}  // namespace vusksetup
