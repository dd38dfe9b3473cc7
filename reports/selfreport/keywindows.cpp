/*
 * Two modal dialogs maintain the report keys: a list and a property-sheet editor. They talk
 * through the shared LibraryState: the list puts the chosen id in keyId and the mode in keyMode,
 * then opens the editor, which reads both to decide between a blank sheet and a stored key.
 * Database work goes through withDb(), which shows the failure message itself, so callers only
 * test the returned bool. When the editor closes, the list reads its rows again.
 */
#include "reports/selfreport/keywindows.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/msgbox.h"
#include "reports/selfreport/selfreportstore.h"

namespace selfreport {

namespace {

// The key list's columns, in grid order; the key's id is hidden.
enum KeyListColumn { kKeyId, kKeyKey, kKeyName, kKeyKind, kKeyClass, kKeyFieldType, kKeyColumnCount };

// Puts the menu bar and an empty toolbar at the top of `lay`, so it has to be called before the
// window's other widgets are added. The close entry ends the dialog through reject(), as the
// toolbar's own close button does.
QToolBar* toolbarWithMenu(QDialog* w, QVBoxLayout* lay) {
    auto* bar = new QMenuBar(w);
    lay->setMenuBar(bar);
    QAction* close = bar->addMenu(QStringLiteral("文件(&F)"))->addAction(QStringLiteral("关闭"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    QObject::connect(close, &QAction::triggered, w, &QDialog::reject);
    auto* tools = new QToolBar(w);
    tools->setObjectName(QStringLiteral("Toolbar1"));
    lay->addWidget(tools);
    return tools;
}

// `key` becomes the action's object name, not its caption. The wrapping lambda drops the checked
// flag that triggered() passes, and `ctx` as context object ends the connection when the window is
// destroyed.
void addTool(QToolBar* tools, const char* key, const QString& text, QObject* ctx, std::function<void()> fn) {
    QAction* a = tools->addAction(text);
    a->setObjectName(QLatin1String(key));
    QObject::connect(a, &QAction::triggered, ctx, [fn = std::move(fn)] { fn(); });
}

}  // namespace

// ---------------- key list ----------------

KeyListWindow::KeyListWindow(LibraryState& state, QWidget* parent) : QDialog(parent), s_(state) {
    setObjectName(QStringLiteral("frmReportKey"));
    setWindowTitle(QStringLiteral("报表关键字"));
    auto* lay = new QVBoxLayout(this);
    QToolBar* tools = toolbarWithMenu(this, lay);
    addTool(tools, "New", QStringLiteral("新增"), this, [this] { newKey(); });
    addTool(tools, "Update", QStringLiteral("修改"), this, [this] { changeKey(); });
    addTool(tools, "Delete", QStringLiteral("删除"), this, [this] {
        // The row is taken before the question is asked. deleteSelectedKey() returns true only
        // when a row was selected, so `row` is valid for removeRow() below, which drops that one
        // line without reading the list again.
        const int row = selectedRow();
        if (deleteSelectedKey()) {
            kv::msgBox(QStringLiteral("删除成功!"), QMessageBox::Information);
            grid_->removeRow(row);
        }
    });
    addTool(tools, "Exit", QStringLiteral("关闭"), this, [this] { reject(); });
    auto* frame = new QGroupBox(QStringLiteral("关键字"), this);
    grid_ = new QTableWidget(0, kKeyColumnCount, frame);
    grid_->setObjectName(QStringLiteral("vsf1"));
    // One empty caption per column, filled by enum index; the id column keeps its empty caption
    // because it is hidden.
    QStringList captions(kKeyColumnCount);
    captions[kKeyKey] = QStringLiteral("关键字");
    captions[kKeyName] = QStringLiteral("标题");
    captions[kKeyKind] = QStringLiteral("类据来源");
    captions[kKeyClass] = QStringLiteral("类别");
    captions[kKeyFieldType] = QStringLiteral("数据类型");
    grid_->setHorizontalHeaderLabels(captions);
    grid_->setColumnHidden(kKeyId, true);
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->horizontalHeader()->setStretchLastSection(true);
    (new QVBoxLayout(frame))->addWidget(grid_);
    lay->addWidget(frame, 1);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { changeKey(); });
    resize(720, 440);
    // Comes last because it fills grid_, which must exist with its columns by then.
    getReportKey();
}

bool KeyListWindow::getReportKey() {
    return withDb(
        s_,
        [&](kv::Database& db) {
            // Read before the grid is emptied: if the query throws, the rows shown so far stay in
            // place.
            const QList<KeyListRow> rows = ReportKeyStore(db).list();
            grid_->setRowCount(0);
            for (const KeyListRow& r : rows) {
                const int row = grid_->rowCount();
                grid_->insertRow(row);
                // A typed key belongs to no class, so its class cell stays empty; the other kinds
                // show the class name followed directly by the label for code or name.
                const ReportKey& k = r.key;
                const QString klass =
                    k.kind == ReportKey::Typed ? QString() : r.className + numberNameLabel(k.numberName);
                QStringList cells(kKeyColumnCount);
                cells[kKeyId] = QString::number(k.id);
                cells[kKeyKey] = k.key;
                cells[kKeyName] = k.name;
                cells[kKeyKind] = kindLabel(k.kind);
                cells[kKeyClass] = klass;
                cells[kKeyFieldType] = fieldTypeLabel(k.fieldType);
                for (int c = 0; c < cells.size(); ++c) grid_->setItem(row, c, new QTableWidgetItem(cells[c]));
            }
        },
        QMessageBox::Warning);
}

// Returns -1 when nothing is current or the row has no id cell, so callers may read that cell
// without a further check.
int KeyListWindow::selectedRow() const {
    const int row = grid_->currentRow();
    return row >= 0 && row < grid_->rowCount() && grid_->item(row, kKeyId) ? row : -1;
}

// Hands the selected key to the editor through the state. Without a selection the state stays as
// it was and no editor should open.
bool KeyListWindow::selectCurrentKey() {
    const int row = selectedRow();
    if (row < 0) return false;
    s_.keyId = grid_->item(row, kKeyId)->text().toInt();
    s_.keyMode = 1;
    return true;
}

// False covers three cases: no selection, a declined question and a failed removal. The question
// defaults to No, so pressing Enter by habit deletes nothing.
bool KeyListWindow::deleteSelectedKey() {
    const int row = selectedRow();
    if (row < 0) return false;
    if (kv::msgBox(QStringLiteral("确定要删除吗?"), QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::No) != QMessageBox::Yes)
        return false;
    s_.keyId = grid_->item(row, kKeyId)->text().toInt();
    return withDb(s_, [&](kv::Database& db) { ReportKeyStore(db).remove(s_.keyId); });
}

// Only the mode changes; keyId keeps its earlier value, which the editor does not load in mode 0.
void KeyListWindow::newKey() {
    s_.keyMode = 0;
    openEditor();
}

// Serves both the toolbar button and a double click on a row.
void KeyListWindow::changeKey() {
    if (selectCurrentKey()) openEditor();
}

// However the editor closes, the list shows what is stored.
void KeyListWindow::openEditor() {
    {
        // The inner block destroys the editor before the list is read again.
        KeyEditor editor(s_, this);
        editor.exec();
    }
    getReportKey();
}

// ---------------- key editor ----------------

KeyEditor::KeyEditor(LibraryState& state, QWidget* parent) : QDialog(parent), s_(state) {
    setObjectName(QStringLiteral("frmReportKeyPro"));
    setWindowTitle(s_.keyMode == 1 ? QStringLiteral("报表关键字修改") : QStringLiteral("报表关键字新增"));
    auto* lay = new QVBoxLayout(this);
    QToolBar* tools = toolbarWithMenu(this, lay);
    addTool(tools, "New", QStringLiteral("新增"), this, [this] { clearKey(); });
    addTool(tools, "Copy", QStringLiteral("复制"), this, [this] { copyKey(); });
    addTool(tools, "Save", QStringLiteral("保存"), this, [this] { save(); });
    addTool(tools, "Exit", QStringLiteral("关闭"), this, [this] { reject(); });

    // Six rows, one for each KeyEditor::Row value; the captions below must follow the same order,
    // so the third one lands in row 2, RowKind.
    sheet_ = new QTableWidget(6, 3, this);
    sheet_->setObjectName(QStringLiteral("sheet"));
    sheet_->setHorizontalHeaderLabels(
        {QStringLiteral("项目名称"), QStringLiteral("值"), QStringLiteral("代码或名称")});
    sheet_->verticalHeader()->hide();
    // The cells themselves are read-only; input goes through the widgets placed in them further
    // down.
    sheet_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sheet_->horizontalHeader()->setStretchLastSection(true);
    sheet_->setColumnWidth(0, 110);
    sheet_->setColumnWidth(1, 240);
    const QStringList captions = {QStringLiteral("关键字"),   QStringLiteral("关键字名称"),
                                  QStringLiteral("数据来源"), QStringLiteral("核算项目"),
                                  QStringLiteral("基础资料"), QStringLiteral("数据类型")};
    for (int r = 0; r < captions.size(); ++r) sheet_->setItem(r, 0, new QTableWidgetItem(captions[r]));
    key_ = new QLineEdit(sheet_);
    key_->setObjectName(QStringLiteral("key"));
    name_ = new QLineEdit(sheet_);
    name_->setObjectName(QStringLiteral("keyName"));
    // Each entry carries its stored code as item data, so the sheet is read back with
    // currentData() and does not depend on the displayed text.
    auto combo = [&](const char* name, const QList<QPair<QString, int>>& items) {
        auto* c = new QComboBox(sheet_);
        c->setObjectName(QLatin1String(name));
        for (const auto& [text, code] : items) c->addItem(text, code);
        return c;
    };
    const QList<QPair<QString, int>> choices = {{QStringLiteral("代码"), 1}, {QStringLiteral("名称"), 2}};
    // Here position and code are equal (0, 1, 2), and kindChosen() relies on that by treating the
    // index as the kind. The field types differ: codes 1, 3 and 6 sit at positions 0, 1 and 2, so
    // they have to be looked up with findData().
    kind_ = combo("kind", {{kindLabel(0), 0}, {kindLabel(1), 1}, {kindLabel(2), 2}});
    item_ = combo("itemClass", {});
    itemChoice_ = combo("itemChoice", choices);
    other_ = combo("otherClass", {});
    otherChoice_ = combo("otherChoice", choices);
    type_ = combo("fieldType", {{fieldTypeLabel(1), 1}, {fieldTypeLabel(3), 3}, {fieldTypeLabel(6), 6}});
    sheet_->setCellWidget(RowKey, 1, key_);
    sheet_->setCellWidget(RowName, 1, name_);
    sheet_->setCellWidget(RowKind, 1, kind_);
    sheet_->setCellWidget(RowItemClass, 1, item_);
    sheet_->setCellWidget(RowItemClass, 2, itemChoice_);
    sheet_->setCellWidget(RowOtherClass, 1, other_);
    sheet_->setCellWidget(RowOtherClass, 2, otherChoice_);
    sheet_->setCellWidget(RowFieldType, 1, type_);
    // activated() fires for a user's choice only, not for setCurrentIndex(). Code that sets the
    // kind must therefore show or hide the class rows itself.
    connect(kind_, &QComboBox::activated, this, &KeyEditor::kindChosen);
    lay->addWidget(sheet_, 1);
    resize(560, 320);

    // The class lists have to be filled first: getReportKey() selects the stored class by
    // searching them, and getItemInfo() would reset whatever had been loaded before it.
    getItemInfo();
    if (s_.keyMode == 1) getReportKey();
}

bool KeyEditor::getItemInfo() {
    kind_->setCurrentIndex(0);
    const bool ok = withDb(
        s_,
        [&](kv::Database& db) {
            ReportKeyStore store(db);
            for (int kind : {int(ReportKey::ItemClass), int(ReportKey::OtherData)}) {
                QComboBox* box = classBox(kind);
                box->clear();
                for (const KeyClass& c : store.classes(kind)) box->addItem(c.name, c.id);
            }
        },
        QMessageBox::Critical);
    // Outside the database call, so the class rows are hidden and the type gets its default even
    // when the lists could not be read.
    sheet_->setRowHidden(RowItemClass, true);
    sheet_->setRowHidden(RowOtherClass, true);
    type_->setCurrentIndex(1);  // 字符串
    return ok;
}

// Leaves one of the three dependent rows visible. Choosing a class kind hides the data type row,
// but its combo keeps its value and fromSheet() still reads it. A class kind starts at its first
// class, or at -1 when its list is empty.
void KeyEditor::kindChosen(int index) {
    if (index < 0) return;
    sheet_->setRowHidden(RowItemClass, index != ReportKey::ItemClass);
    sheet_->setRowHidden(RowOtherClass, index != ReportKey::OtherData);
    sheet_->setRowHidden(RowFieldType, index != ReportKey::Typed);
    if (index == ReportKey::Typed)
        type_->setCurrentIndex(0);  // 数字型
    else
        classBox(index)->setCurrentIndex(classBox(index)->count() > 0 ? 0 : -1);
}

// A key that no longer exists leaves the defaults on the sheet and still returns true; false means
// that the database call failed.
bool KeyEditor::getReportKey() {
    return withDb(s_, [&](kv::Database& db) {
        const std::optional<ReportKey> k = ReportKeyStore(db).load(s_.keyId);
        if (!k) return;
        key_->setText(k->key);
        name_->setText(k->name);
        kind_->setCurrentIndex(qMax(0, kind_->findData(k->kind)));
        if (k->kind != ReportKey::Typed) {
            QComboBox* box = classBox(k->kind);
            // A class missing from the list gives -1, which shows no selection and which
            // fromSheet() turns into class id 0.
            box->setCurrentIndex(box->findData(k->classId));
            choiceBox(k->kind)->setCurrentIndex(k->numberName == 1 ? 0 : 1);
            // Only the row needed is shown; this counts on getItemInfo() having hidden both class
            // rows.
            sheet_->setRowHidden(k->kind == ReportKey::ItemClass ? RowItemClass : RowOtherClass, false);
        }
        // Stored type 3 is found at position 1. An unlisted code gives -1, which qMax() raises to
        // 0, the first entry.
        type_->setCurrentIndex(qMax(0, type_->findData(k->fieldType)));
    });
}

ReportKey KeyEditor::fromSheet() const {
    ReportKey k;
    k.id = s_.keyId;
    k.key = key_->text();
    k.name = name_->text();
    k.kind = kind_->currentData().toInt();
    k.fieldType = type_->currentData().toInt();
    // For a typed key the class and the code-or-name choice keep ReportKey's defaults, whatever
    // the hidden combos hold.
    if (k.kind != ReportKey::Typed) {
        k.classId = classBox(k.kind)->currentIndex() >= 0 ? classBox(k.kind)->currentData().toInt() : 0;
        k.numberName = choiceBox(k.kind)->currentData().toInt();
    }
    return k;
}

bool KeyEditor::save() {
    const ReportKey k = fromSheet();
    int field = Refused::None;
    const bool isNew = s_.keyMode == 0;
    // An update keeps this id; an insert replaces it with the one the store returns.
    int id = k.id;
    const bool ok = withDb(
        s_,
        [&](kv::Database& db) {
            ReportKeyStore store(db);
            if (isNew)
                id = store.insert(k);
            else
                store.update(k);
        },
        QMessageBox::Warning, &field);
    // withDb() has already shown the message. `field` stays None for a plain database error, and
    // then the focus does not move.
    if (!ok) {
        if (field == Refused::Key) key_->setFocus();
        if (field == Refused::KeyName) name_->setFocus();
        return false;
    }
    kv::msgBox(isNew ? QStringLiteral("保存成功!") : QStringLiteral("数据修改成功!"),
               QMessageBox::Information);
    // From here on the sheet edits the stored key, so a second save updates it instead of
    // inserting another one.
    s_.keyId = id;
    s_.keyMode = 1;
    return true;
}

// Empties the two text fields only; kind, class and data type stay as chosen, ready for a similar
// key.
void KeyEditor::clearKey() {
    s_.keyMode = 0;
    key_->clear();
    name_->clear();
    setWindowTitle(QStringLiteral("报表关键字新增"));
}

// Keeps the whole sheet and changes just the mode. Nothing is stored until save(), which then
// inserts the values shown as a new key.
void KeyEditor::copyKey() {
    s_.keyMode = 0;
    setWindowTitle(QStringLiteral("报表关键字新增"));
}

}  // namespace selfreport
