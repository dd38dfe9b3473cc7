/*
 * Edits one report definition, new or stored, as reportEditMode and reportId in the shared state
 * direct. The constructor builds the window, lists the keys and, in change mode, loads the report;
 * save() collects the fields and inserts or updates. A new report takes its template from the
 * chosen file, a stored one from the bytes in module_, which the designer can replace. The first
 * successful save moves the window from new to change mode without closing it.
 */
#include "reports/selfreport/reporteditor.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/msgbox.h"
#include "reportengine/designer.h"
#include "reportengine/filedialogs.h"
#include "reports/selfreport/reportkeys.h"
#include "reports/selfreport/selfreportstore.h"

namespace selfreport {

namespace {

// The editor's key list: the key's id (hidden), its key, title and data type.
enum EditorKeyColumn { kEditorKeyId, kEditorKey, kEditorKeyName, kEditorFieldType, kEditorKeyColumnCount };

}  // namespace

ReportEditor::ReportEditor(LibraryState& state, QWidget* parent) : QDialog(parent, Qt::Window), s_(state) {
    setObjectName(QStringLiteral("frmReportPro"));
    setWindowTitle(QStringLiteral("自定义报表向导"));
    auto* lay = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    lay->setMenuBar(bar);
    QAction* close = bar->addMenu(QStringLiteral("文件(&F)"))->addAction(QStringLiteral("关闭"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(close, &QAction::triggered, this, &QDialog::reject);
    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("Toolbar1"));
    tools->addAction(QStringLiteral("保存"), this, [this] { save(); })->setObjectName(QStringLiteral("Save"));
    tools->addAction(QStringLiteral("关闭"), this, &QDialog::reject)->setObjectName(QStringLiteral("Exit"));
    lay->addWidget(tools);

    auto* keys = new QGroupBox(QStringLiteral("关键字"), this);
    // A read-only list of the keys, with their titles and data types, to look at while writing the
    // statement; no signal of this table is connected here.
    vsf1 = new QTableWidget(0, kEditorKeyColumnCount, keys);
    vsf1->setObjectName(QStringLiteral("vsf1"));
    QStringList captions(kEditorKeyColumnCount);
    captions[kEditorKey] = QStringLiteral("关键字");
    captions[kEditorKeyName] = QStringLiteral("标题");
    captions[kEditorFieldType] = QStringLiteral("数据类型");
    vsf1->setHorizontalHeaderLabels(captions);
    vsf1->setColumnHidden(kEditorKeyId, true);
    vsf1->verticalHeader()->hide();
    vsf1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vsf1->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: rgb(162, 162, 162); }"));
    (new QVBoxLayout(keys))->addWidget(vsf1);

    auto* right = new QWidget(this);
    auto* grid = new QGridLayout(right);
    fileLabel_ = new QLabel(QStringLiteral("请选择报表文件:"), right);
    txt1 = new QLineEdit(right);
    txt1->setObjectName(QStringLiteral("txt1"));
    powerButton1 = new QPushButton(QStringLiteral("文件(&F)"), right);
    powerButton1->setObjectName(QStringLiteral("PowerButton1"));
    connect(powerButton1, &QPushButton::clicked, this, &ReportEditor::chooseFile);
    grid->addWidget(fileLabel_, 0, 0);
    grid->addWidget(txt1, 0, 1);
    grid->addWidget(powerButton1, 0, 2);
    txtReportName = new QLineEdit(right);
    txtReportName->setObjectName(QStringLiteral("txtReportName"));
    cmdModule = new QPushButton(QStringLiteral("报表模板设计"), right);
    cmdModule->setObjectName(QStringLiteral("cmdModule"));
    // Hidden until setChangeMode(): for a new report save() reads the template from the file, so a
    // design made before that would not be used.
    cmdModule->hide();
    connect(cmdModule, &QPushButton::clicked, this, &ReportEditor::designTemplate);
    grid->addWidget(new QLabel(QStringLiteral("报表名称:"), right), 1, 0);
    grid->addWidget(txtReportName, 1, 1);
    grid->addWidget(cmdModule, 1, 2);
    optQuery = new QRadioButton(QStringLiteral("查询"), right);
    optQuery->setObjectName(QStringLiteral("optType0"));
    optProcedure = new QRadioButton(QStringLiteral("存储过程"), right);
    optProcedure->setObjectName(QStringLiteral("optType1"));
    txtProcName = new QLineEdit(right);
    txtProcName->setObjectName(QStringLiteral("txtProcName"));
    auto* types = new QHBoxLayout;
    types->addWidget(optQuery);
    types->addWidget(optProcedure);
    types->addWidget(new QLabel(QStringLiteral("存储过程名称："), right));
    types->addWidget(txtProcName, 1);
    grid->addLayout(types, 2, 0, 1, 3);
    auto* sqlBox = new QGroupBox(QStringLiteral("SQL语句"), right);
    txtSql = new QPlainTextEdit(sqlBox);
    txtSql->setObjectName(QStringLiteral("txtSql"));
    txtProcContent = new QPlainTextEdit(sqlBox);
    txtProcContent->setObjectName(QStringLiteral("txtProcContent"));
    auto* sqlLay = new QVBoxLayout(sqlBox);
    sqlLay->addWidget(txtSql, 2);
    sqlLay->addWidget(new QLabel(QStringLiteral("存储过程内容："), sqlBox));
    sqlLay->addWidget(txtProcContent, 1);
    grid->addWidget(sqlBox, 3, 0, 1, 3);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);

    auto* body = new QHBoxLayout;
    body->addWidget(keys, 1);
    body->addWidget(right, 2);
    lay->addLayout(body, 1);

    // The procedure name can be typed only while the query type is off. The statement and the
    // procedure text stay editable for both types.
    connect(optQuery, &QRadioButton::toggled, this, [this](bool on) { txtProcName->setEnabled(!on); });
    // Set after the connection above, so the initial choice already passes through the handler.
    optQuery->setChecked(true);
    txtProcName->setEnabled(false);

    resize(1000, 680);
    setWindowState(windowState() | Qt::WindowMaximized);
    fillKeyList();
    if (s_.reportEditMode == 1) {
        loadReport();
        setChangeMode();
    }
}

// One way only: nothing in this class goes back to new mode. The file controls are switched off
// because save() no longer reads txt1 once the report is stored; the template is then changed
// through the designer.
void ReportEditor::setChangeMode() {
    cmdModule->show();
    txt1->setEnabled(false);
    fileLabel_->setEnabled(false);
    powerButton1->setEnabled(false);
}

bool ReportEditor::fillKeyList() {
    return withDb(s_, [&](kv::Database& db) {
        // The rows are fetched before the table is emptied, so a failed read leaves the earlier
        // list standing.
        const QList<KeyListRow> rows = ReportKeyStore(db).list();
        vsf1->setRowCount(0);
        for (const KeyListRow& r : rows) {
            const int row = vsf1->rowCount();
            vsf1->insertRow(row);
            vsf1->setItem(row, kEditorKeyId, new QTableWidgetItem(QString::number(r.key.id)));
            vsf1->setItem(row, kEditorKey, new QTableWidgetItem(r.key.key));
            vsf1->setItem(row, kEditorKeyName, new QTableWidgetItem(r.key.name));
            vsf1->setItem(row, kEditorFieldType, new QTableWidgetItem(fieldTypeLabel(r.key.fieldType)));
        }
    });
}

bool ReportEditor::loadReport() {
    return withDb(s_, [&](kv::Database& db) {
        const std::optional<ReportDef> d = ReportStore(db).load(s_.reportId);
        // Thrown inside withDb(), which shows the text and returns false; no field has been
        // touched at this point.
        if (!d) throw Refused(QStringLiteral("报表已不存在!"));
        txtReportName->setText(d->name);
        txtSql->setPlainText(d->sql);
        (d->type == ReportDef::Query ? optQuery : optProcedure)->setChecked(true);
        txtProcName->setText(d->procName);
        txtProcContent->setPlainText(d->procContent);
        // The template has no field on the window. It is held here so that save() can write it
        // back unchanged when the designer was not used.
        module_ = d->module;
    });
}

void ReportEditor::chooseFile() {
    const QString path =
        kvreport::chooseTemplateOpenFile(this, txt1->text(), QStringLiteral("报表模板文件(*.grf)"));
    // An empty path means no file was chosen, and the earlier entry is kept.
    if (!path.isEmpty()) txt1->setText(path);
}

void ReportEditor::designTemplate() {
    kvreport::DesignerWindow designer(module_, this);
    designer.exec();
    // Taken over whatever way the designer was closed, since the result of exec() is not looked
    // at. The bytes reach the database only with the next save().
    module_ = designer.designedBytes();
}

// Moves the focus to the field a refusal names. Refused::None, left after a plain database error,
// matches no case, so the focus stays where it is.
void ReportEditor::focusField(int field) {
    switch (field) {
        case Refused::Name:
            txtReportName->setFocus();
            break;
        case Refused::Sql:
            txtSql->setFocus();
            break;
        case Refused::ProcName:
            txtProcName->setFocus();
            break;
        case Refused::ProcContent:
            txtProcContent->setFocus();
            break;
        case Refused::TemplateFile:
            txt1->setFocus();
            break;
        default:
            break;
    }
}

// Fields of both types are collected whichever one is chosen, so the procedure's name and text go
// to the store for a query report too. The message and the focus on failure come from withDb() and
// focusField().
bool ReportEditor::save() {
    ReportDef d;
    d.id = s_.reportId;
    d.name = txtReportName->text();
    d.type = optProcedure->isChecked() ? ReportDef::Procedure : ReportDef::Query;
    d.sql = txtSql->toPlainText();
    d.procName = txtProcName->text();
    d.procContent = txtProcContent->toPlainText();
    const bool isNew = s_.reportEditMode == 0;
    int field = Refused::None;
    int id = 0;
    const bool ok = withDb(
        s_,
        [&](kv::Database& db) {
            ReportStore store(db);
            // Inside the database call so that a refusal thrown here or by the check is shown by
            // withDb(). Both come before the template file is read, so a missing name, for
            // example, can be reported without opening the file.
            requireAdmin();
            store.check(d);
            if (isNew) {
                d.module = readTemplateFile(txt1->text().trimmed());
                id = store.insert(d);
            } else {
                // The update receives the complete definition, so the template held in memory has
                // to be put into it.
                d.module = module_;
                store.update(d);
            }
        },
        QMessageBox::Warning, &field);
    if (!ok) {
        focusField(field);
        return false;
    }
    if (isNew) {
        kv::msgBox(QStringLiteral("报表保存成功!"), QMessageBox::Information);
        // If the insert returned 12, the state now holds mode 1 and id 12, and the next save
        // updates report 12 instead of adding a second one.
        s_.reportEditMode = 1;
        s_.reportId = id;
        // The lambda filled d.module from the file through its reference capture. Without this
        // copy module_ would still be empty, and both the designer and the next update would start
        // from an empty template.
        module_ = d.module;
        setChangeMode();
    } else {
        kv::msgBox(QStringLiteral("报表修改成功!"), QMessageBox::Information);
    }
    return true;
}

}  // namespace selfreport
