/*
 * Shows a class of base data as a tree of groups beside a list of details, to maintain the records
 * or to pick from them, and holds the form that adds or edits one record. The constructor only
 * builds and connects the widgets; the caller then runs reload, which fills the tree and then the
 * list for the chosen group and search text. Changes go through a store on the window's source and
 * are followed by a reload that tries to keep the cursor on its record. In a pick the result is
 * copied into members before the dialog is accepted, so the caller can read it after exec returns.
 * The record form shows links as codes and turns them back into ids when it saves.
 */
#include "basedata/window/basedatawindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

#include "basedata/window/unitwindow.h"
#include "basedata/window/windowhelpers.h"
#include "common/msgbox.h"
#include "common/programwindow.h"

namespace kv::basedata {

// The order of the builders matters: buildLists makes the tree and grid that buildSplit places,
// and buildButtons connects to the grid and the search box. The signals that start a load are
// connected last, so setting up the key field and the lists reads nothing from the database. A
// multiple pick exists only in mode 1; multiPick is ignored in mode 0.
BaseDataWindow::BaseDataWindow(const DbSource& source, const ClassInfo& cls, int mode,
                               const QString& keyField, const QString& typedText, bool multiPick,
                               QWidget* parent)
    : QDialog(parent), source_(source), cls_(cls), mode_(mode), multi_(multiPick && mode == 1) {
    setObjectName(QStringLiteral("frmBaseData"));
    setWindowTitle(mode == 0 ? cls.name + QStringLiteral("资料维护") : QStringLiteral("选择") + cls.name);
    openOverOpener(this);
    resize(820, 520);

    QPushButton* cmdSeek = nullptr;
    QLayout* top = buildSeekRow(keyField, typedText, &cmdSeek);
    buildLists();
    QSplitter* split = buildSplit();
    QLayout* buttons = buildButtons();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    connect(cmdSeek, &QPushButton::clicked, this, &BaseDataWindow::loadDetails);
    connect(txtSeek_, &QLineEdit::returnPressed, this, &BaseDataWindow::loadDetails);
    connect(cboKey_, &QComboBox::currentIndexChanged, this, &BaseDataWindow::loadDetails);
    connect(tree_, &QTreeWidget::currentItemChanged, this, &BaseDataWindow::loadDetails);
}

// 查找: the key field, the text typed, and the button.
QLayout* BaseDataWindow::buildSeekRow(const QString& keyField, const QString& typedText,
                                      QPushButton** cmdSeek) {
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查找:"), this));
    cboKey_ = new QComboBox(this);
    cboKey_->setObjectName(QStringLiteral("cboKey"));
    // The item data is the field name that loadDetails puts into the query; the text is only for
    // display. A key field other than fName, in whatever case, selects the code.
    cboKey_->addItem(QStringLiteral("代码"), QStringLiteral("fNumber"));
    cboKey_->addItem(QStringLiteral("名称"), QStringLiteral("fName"));
    cboKey_->setCurrentIndex(keyField.compare(QLatin1String("fName"), Qt::CaseInsensitive) == 0 ? 1 : 0);
    top->addWidget(cboKey_);
    txtSeek_ = new QLineEdit(typedText.trimmed(), this);
    txtSeek_->setObjectName(QStringLiteral("txtSeek"));
    top->addWidget(txtSeek_, 1);
    *cmdSeek = button(this, "cmdSeek", QStringLiteral("查找"));
    top->addWidget(*cmdSeek);
    return top;
}

// The groups' tree and the list of the chosen group's details.
void BaseDataWindow::buildLists() {
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("treeClass"));
    tree_->setHeaderLabel(cls_.name + QStringLiteral("类别"));

    details_ = new DetailListModel(source_, this);
    grid_ = listView(this, "gridDetail", details_);
    // columns fitted to their texts measure a page of rows, not the rows a page away
    grid_->horizontalHeader()->setResizeContentsPrecision(DetailListModel::kPageRows);
}

// The tree beside the details, and under them in a multiple pick the items chosen.
QSplitter* BaseDataWindow::buildSplit() {
    auto* split = new QSplitter(this);
    split->addWidget(tree_);
    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(grid_, 2);
    if (multi_) addChosenList(rightLayout);
    split->addWidget(right);
    // Index 1 is the right-hand pane, so spare width goes mostly to the details and not to the
    // tree.
    split->setStretchFactor(1, 3);
    return split;
}

// The items chosen with their quantities, and 选入 and 移除.
void BaseDataWindow::addChosenList(QVBoxLayout* rightLayout) {
    auto* pickRow = new QHBoxLayout;
    auto* cmdAddChosen = button(this, "cmdAddChosen", QStringLiteral("选入"));
    auto* cmdRemoveChosen = button(this, "cmdRemoveChosen", QStringLiteral("移除"));
    pickRow->addWidget(new QLabel(QStringLiteral("已选物料（数量可修改）:"), this));
    pickRow->addStretch(1);
    pickRow->addWidget(cmdAddChosen);
    pickRow->addWidget(cmdRemoveChosen);
    rightLayout->addLayout(pickRow);
    // Exists only in a multiple pick, so code that touches gridChosen_ must be reached through
    // multi_ or through the two buttons made here. Its rows run parallel to chosenRecords_, so
    // sorting must stay off: a sorted grid would pair quantities with the wrong records.
    gridChosen_ = new QTableWidget(this);
    gridChosen_->setObjectName(QStringLiteral("gridChosen"));
    gridChosen_->setColumnCount(3);
    gridChosen_->setHorizontalHeaderLabels(
        {QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("数量")});
    gridChosen_->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridChosen_->verticalHeader()->hide();
    rightLayout->addWidget(gridChosen_, 1);
    connect(cmdAddChosen, &QPushButton::clicked, this, &BaseDataWindow::onAddChosen);
    connect(cmdRemoveChosen, &QPushButton::clicked, this, &BaseDataWindow::onRemoveChosen);
}

QLayout* BaseDataWindow::buildButtons() {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (mode_ == 0)
        addMaintenanceButtons(buttons);
    else
        addPickCommands(buttons);
    return buttons;
}

// Mode 0: the maintenance buttons; a double click or Enter edits the record.
void BaseDataWindow::addMaintenanceButtons(QHBoxLayout* buttons) {
    auto* cmdAddGroup = button(this, "cmdAddGroup", QStringLiteral("新增类别"));
    auto* cmdAdd = button(this, "cmdAdd", QStringLiteral("新增"));
    auto* cmdEdit = button(this, "cmdEdit", QStringLiteral("修改"));
    auto* cmdLock = button(this, "cmdLock", QStringLiteral("锁定/解锁"));
    auto* cmdDelete = button(this, "cmdDelete", QStringLiteral("删除"));
    auto* cmdClose = button(this, "cmdClose", QStringLiteral("关闭"));
    for (QPushButton* b : {cmdAddGroup, cmdAdd, cmdEdit, cmdLock, cmdDelete, cmdClose}) buttons->addWidget(b);
    connect(cmdAddGroup, &QPushButton::clicked, this, &BaseDataWindow::onAddGroup);
    connect(cmdAdd, &QPushButton::clicked, this, &BaseDataWindow::onAdd);
    connect(cmdEdit, &QPushButton::clicked, this, &BaseDataWindow::onEdit);
    connect(cmdLock, &QPushButton::clicked, this, &BaseDataWindow::onLock);
    connect(cmdDelete, &QPushButton::clicked, this, &BaseDataWindow::onDelete);
    // Closing rejects the dialog, as maintenance has no result to hand back.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &QTableView::doubleClicked, this, [this] { onEdit(); });
    new ListEnterKey(grid_, [this] { onEdit(); });
    namesTakeTheRoom(grid_, 1);
    grid_->setFocus();
}

// Mode 1: the pick buttons; a double click picks the record, or in a multiple pick chooses it.
void BaseDataWindow::addPickCommands(QHBoxLayout* buttons) {
    addPickButtons(this, buttons, [this] { onPick(); });
    // The choice is made at the time of the click; onAddChosen needs gridChosen_, which a single
    // pick does not have.
    connect(grid_, &QTableView::doubleClicked, this, [this] {
        if (multi_)
            onAddChosen();
        else
            onPick();
    });
    new PickListKeys(grid_, txtSeek_, 1, [this] { onPick(); });
}

// The tree comes first because the details are filtered by its current group. A DbError from
// loadTree passes through to the caller, which suits the first load before the window is shown.
void BaseDataWindow::reload() {
    loadTree();
    loadDetails();
}

// The reload for use inside slots: Qt does not support exceptions that leave a slot, so a DbError
// ends here as a message.
void BaseDataWindow::refresh() {
    try {
        reload();
    } catch (const DbError& e) {
        msgBox(e.text(), QMessageBox::Critical);
    }
}

// Rebuilds the tree and puts the cursor back on the group that was current, or on the root if that
// group is gone. The groups are read before the tree is cleared, so a failed read leaves the old
// tree standing. The caller has to load the details afterwards, since this method keeps the tree
// silent.
void BaseDataWindow::loadTree() {
    const int keep = tree_->currentItem() ? currentGroupId() : 0;
    // the groups alone, every level in one read; the details are the list's
    QList<Record> groups;
    {
        DbSource::Lease lease = source_.lease();
        groups = BaseDataStore(lease.db()).groups(cls_.id);
    }
    // Without this, clear and setCurrentItem would each emit currentItemChanged and start
    // loadDetails in the middle of the rebuild.
    const QSignalBlocker block(tree_);
    tree_->clear();
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("全部")});
    // The root carries id 0, which currentGroupId also returns when nothing is current; no real
    // group is meant by it.
    root->setData(0, Qt::UserRole, 0);
    QHash<int, QList<const Record*>> under;  // by parent, in code order
    // The hash holds pointers into groups, so that list must stay alive and unchanged until the
    // tree is built.
    for (const Record& g : groups) under[g.parentId] << &g;
    QTreeWidgetItem* current = root;
    // Adds the groups below one parent and then, for each, its own children. With group 5 under
    // the root and group 8 under 5, add(root, 0) makes the item for 5 and calls add for 5, which
    // makes the item for 8.
    const std::function<void(QTreeWidgetItem*, int)> add = [&](QTreeWidgetItem* parent, int parentId) {
        for (const Record* g : under.value(parentId)) {
            auto* item = new QTreeWidgetItem(parent, {g->number + QStringLiteral(" ") + g->name});
            item->setData(0, Qt::UserRole, g->id);
            if (g->id == keep) current = item;
            add(item, g->id);
        }
    };
    add(root, 0);
    tree_->expandAll();
    tree_->setCurrentItem(current);
}

int BaseDataWindow::currentGroupId() const {
    return tree_->currentItem() ? tree_->currentItem()->data(0, Qt::UserRole).toInt() : 0;
}

// The pointer belongs to the list model, so copy the record before anything reloads the list.
const Record* BaseDataWindow::currentDetail() const { return details_->record(currentRow(grid_)); }

int BaseDataWindow::currentDetailId() const {
    const Record* r = currentDetail();
    return r ? r->id : 0;
}

// Fills the list for the current group and search text and then places the cursor: on the record
// of a newly typed code, else on the record it was on, else on the first row. It runs for each
// change of key field or group as well as for a search, so the cursor must survive a load with
// unchanged text.
void BaseDataWindow::loadDetails() {
    const int keep = currentDetailId();
    // The item kind narrows the list only in a pick; maintenance passes 0 and so lists every kind.
    const DetailQuery query{cls_.id,    cboKey_->currentData().toString(), txtSeek_->text(), currentGroupId(),
                            mode_ == 1, mode_ == 1 ? itemType_ : 0};
    // a code typed anew puts the cursor on the record of that very code, where codes that differ from it
    // only in case stand before it
    const QString typed = txtSeek_->text().trimmed();
    // True only when the text is new or no record is current. After A1 is searched and the cursor
    // moved to A10, a reload with A1 still in the box stays on A10 instead of jumping back. A
    // search by name never counts as a typed code.
    const bool toTypedCode = !typed.isEmpty() && (keep == 0 || typed != searched_) &&
                             query.keyField.compare(QLatin1String("fNumber"), Qt::CaseInsensitive) == 0;
    searched_ = typed;
    guarded(source_, [&](BaseDataStore& store) {
        // the page of the record the cursor goes to is read with the first wherever its code now stands
        QString through;
        if (toTypedCode)
            through = typed;
        else if (keep != 0)
            if (const auto r = store.record(keep)) through = r->number;
        details_->load(store, query, through);
    });
    // Later lines override earlier ones: first row, then the kept record, then the typed code. A
    // record that is not in the loaded rows gives a negative row and leaves the earlier choice; an
    // empty list selects nothing.
    int select = details_->rowCount() > 0 ? 0 : -1;
    if (keep != 0 && details_->rowOf(keep) >= 0) select = details_->rowOf(keep);
    if (toTypedCode && details_->rowOfCode(typed) >= 0) select = details_->rowOfCode(typed);
    if (select >= 0) grid_->setCurrentIndex(details_->index(select, 0));
}

// Opens the form for a record, or for a new one when itemId is 0, and reloads tree and list only
// if it was saved. A new record starts with the current group's code and a dot: under group 01 the
// code box opens with "01.". At the root the box opens empty.
bool BaseDataWindow::editRecord(int itemId, bool group) {
    QString parentCode;
    if (itemId == 0 && currentGroupId() != 0) {
        guarded(source_, [&](BaseDataStore& store) {
            if (auto g = store.record(currentGroupId())) parentCode = g->number + u'.';
        });
    }
    RecordDialog dlg(source_, cls_, itemId, group, parentCode, this);
    if (dlg.exec() != QDialog::Accepted) return false;
    refresh();
    return true;
}

void BaseDataWindow::onAddGroup() { editRecord(0, true); }

void BaseDataWindow::onAdd() { editRecord(0, false); }

// A current detail wins over the current group. Groups are therefore edited with this button only
// when the list has no current row, and the root, with id 0, cannot be edited.
void BaseDataWindow::onEdit() {
    const int id = currentDetailId();
    if (id == 0) {
        // no detail chosen: the chosen group
        if (currentGroupId() != 0) editRecord(currentGroupId(), true);
        return;
    }
    editRecord(id, false);
}

void BaseDataWindow::onLock() {
    const int id = currentDetailId();
    if (id == 0) {
        msgBox(QStringLiteral("请选择要锁定或解锁的资料！"), QMessageBox::Warning);
        return;
    }
    // Read before the store call, and the new state is its opposite. Only the details are reloaded
    // afterwards, since the tree shows nothing of the lock.
    const bool locked = currentDetail()->locked;
    if (guarded(source_, [&](BaseDataStore& store) { store.setLocked(id, !locked); })) loadDetails();
}

// Takes the current detail, or the current group when there is none; the root is refused because
// its id is 0. The text for the question is copied out first, and the tree is reloaded as well
// because a group may have gone.
void BaseDataWindow::onDelete() {
    int id = currentDetailId();
    QString what;
    if (id != 0) {
        const Record& r = *currentDetail();
        what = r.number + u' ' + r.name;
    } else if (currentGroupId() != 0) {
        id = currentGroupId();
        what = tree_->currentItem()->text(0);
    } else {
        msgBox(QStringLiteral("请选择要删除的资料！"), QMessageBox::Warning);
        return;
    }
    if (!confirmDelete(what)) return;
    if (guarded(source_, [&](BaseDataStore& store) { store.remove(id); })) refresh();
}

// With items in the chosen list, those are the result and the grid's cursor does not matter;
// otherwise the current detail is picked. An unreadable or negative quantity names its row,
// counted from 1, and keeps the window open. Zero passes.
void BaseDataWindow::onPick() {
    if (multi_ && gridChosen_->rowCount() > 0) {
        chosen_.clear();
        for (int i = 0; i < gridChosen_->rowCount(); ++i) {
            // A cell without an item reads as empty text, so a missing item cannot be
            // dereferenced.
            const QString text =
                gridChosen_->item(i, 2) ? gridChosen_->item(i, 2)->text().trimmed() : QString();
            Decimal qty;
            if (!Decimal::tryParse(text, &qty) || qty.isNegative()) {
                msgBox(QStringLiteral("第%1行的数量不正确！").arg(i + 1), QMessageBox::Warning);
                return;
            }
            chosen_ << Chosen{chosenRecords_[i], qty};
        }
        // The first record chosen also stands as the single pick.
        picked_ = chosenRecords_.first();
        accept();
        return;
    }
    const int id = currentDetailId();
    if (id == 0) {
        msgBox(QStringLiteral("请选择%1！").arg(cls_.name), QMessageBox::Warning);
        return;
    }
    picked_ = *currentDetail();
    accept();
}

// Appends the current detail with quantity 1; only the quantity can be edited. The same record may
// be added twice and then has two rows, each with its own quantity. The row and the entry in
// chosenRecords_ must be added together, as onPick matches them by index.
void BaseDataWindow::onAddChosen() {
    const int id = currentDetailId();
    if (id == 0) return;
    // A copy, because the model's record may go with the next load, while the chosen list outlives
    // searches and changes of group.
    const Record r = *currentDetail();
    const int row = gridChosen_->rowCount();
    gridChosen_->insertRow(row);
    auto* code = new QTableWidgetItem(r.number);
    code->setFlags(code->flags() & ~Qt::ItemIsEditable);
    auto* name = new QTableWidgetItem(r.name);
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    gridChosen_->setItem(row, 0, code);
    gridChosen_->setItem(row, 1, name);
    gridChosen_->setItem(row, 2, new QTableWidgetItem(QStringLiteral("1")));
    chosenRecords_ << r;
}

void BaseDataWindow::onRemoveChosen() {
    const int row = gridChosen_->currentRow();
    if (row < 0) return;
    // Both removals use the same index; leaving one out would shift the quantities onto other
    // records.
    gridChosen_->removeRow(row);
    chosenRecords_.removeAt(row);
}

// ---- record form --------------------------------------------------------------------------

namespace {

// A form's fields: all of them in view where the screen holds them, else scrolled down to, so that
// the buttons below them stay in view. Always as wide as its fields, with room for its scroll bar.
class FieldsArea : public QScrollArea {
public:
    explicit FieldsArea(QWidget* parent) : QScrollArea(parent) {
        setObjectName(QStringLiteral("fieldsArea"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // QScrollArea's own hint is capped at a multiple of the font height and would hide fields that
    // the screen has room for. This one asks for the full height of the fields.
    QSize sizeHint() const override {
        return widget() ? widget()->sizeHint() + QSize(scrollBarRoom(), 0) : QScrollArea::sizeHint();
    }
    // The horizontal scroll bar is off, so a narrower window would cut the fields off: the least
    // width is theirs plus the vertical bar. The height may shrink, as the fields can be scrolled.
    QSize minimumSizeHint() const override {
        const QSize least = QScrollArea::minimumSizeHint();
        return widget() ? QSize(widget()->minimumSizeHint().width() + scrollBarRoom(), least.height())
                        : least;
    }

private:
    int scrollBarRoom() const { return verticalScrollBar()->sizeHint().width(); }
};

}  // namespace

// Builds the form from the class's field list: code and name first, then one editor per field.
// Editor i belongs to field i, and onSave relies on that, so each field must append exactly one
// editor. A group loads no field list and shows code and name only.
RecordDialog::RecordDialog(const DbSource& source, const ClassInfo& cls, int itemId, bool group,
                           const QString& parentCode, QWidget* parent)
    : QDialog(parent), source_(source), cls_(cls), itemId_(itemId), group_(group) {
    setObjectName(QStringLiteral("frmRecord"));
    openOverOpener(this);
    setWindowTitle((itemId == 0 ? QStringLiteral("新增") : QStringLiteral("修改")) + cls.name +
                   (group ? QStringLiteral("类别") : QString()));
    auto* form = new QFormLayout;
    txtNumber_ = new QLineEdit(parentCode, this);
    txtNumber_->setObjectName(QStringLiteral("txtNumber"));
    txtName_ = new QLineEdit(this);
    txtName_->setObjectName(QStringLiteral("txtName"));
    form->addRow(QStringLiteral("代码"), txtNumber_);
    form->addRow(QStringLiteral("名称"), txtName_);

    FieldValues values;
    guarded(source_, [&](BaseDataStore& store) {
        if (!group) fields_ = store.fields(cls.id);
        if (itemId != 0) {
            if (auto r = store.record(itemId)) {
                txtNumber_->setText(r->number);
                txtName_->setText(r->name);
            }
            values = store.values(itemId);
            // links are shown by the linked record's code
            for (const FieldInfo& f : std::as_const(fields_)) {
                // The stored value of a link is an id, but the user sees and types codes. The
                // value is replaced here by the code, left empty when the linked record is not
                // found, and onSave does the reverse.
                if (!f.isLink()) continue;
                const int id = values.value(f.fieldName).toInt();
                if (f.isUnit()) {
                    QString code;
                    if (id != 0)
                        if (auto u = MeasureUnitStore(store.db()).unit(id)) code = u->number;
                    values[f.fieldName] = code;
                    continue;
                }
                auto linked = f.linkType == QLatin1String("1") ? store.listEntry(id) : store.record(id);
                values[f.fieldName] = linked ? linked->number : QString();
            }
        }
    });
    for (const FieldInfo& f : std::as_const(fields_)) {
        QWidget* editor = nullptr;
        const QVariant v = values.value(f.fieldName);
        if (cls.id == kItems && f.fieldName.compare(QLatin1String("ftype"), Qt::CaseInsensitive) == 0) {
            auto* combo = new QComboBox(this);
            combo->addItem(QString(), 0);
            combo->addItem(QStringLiteral("产成品"), 1);
            combo->addItem(QStringLiteral("原材料"), 2);
            // findData returns -1 for a value that is not in the list, and max turns that into the
            // blank first entry.
            combo->setCurrentIndex(std::max(0, combo->findData(v.toInt())));
            editor = combo;
        } else if (f.isUnit()) {
            auto* box = new MeasureUnitBox(source_, this);
            box->setCode(v.toString());
            editor = box;
        } else {
            auto* edit = new QLineEdit(this);
            if (f.isDate())
                edit->setText(v.toDate().isValid() ? v.toDate().toString(Qt::ISODate) : QString());
            else
                edit->setText(v.toString());
            if (f.isDate()) edit->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
            if (f.isLink()) edit->setPlaceholderText(QStringLiteral("代码"));
            editor = edit;
        }
        editor->setObjectName(QStringLiteral("txt_") + f.fieldName);
        form->addRow(f.caption + (f.required ? QStringLiteral(" *") : QString()), editor);
        editors_ << editor;
    }
    // Must run before the layout is given to held: until then the boxes are direct children of the
    // dialog, which is where fitTextBoxes looks for them. Setting the layout moves them under
    // held.
    fitTextBoxes();
    auto* box = new QDialogButtonBox(this);
    auto* cmdSave = box->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    auto* cmdCancel = box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdSave, &QPushButton::clicked, this, &RecordDialog::onSave);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* fields = new FieldsArea(this);
    auto* held = new QWidget(fields);
    held->setLayout(form);
    fields->setWidget(held);
    auto* layout = new QVBoxLayout(this);
    // The stretch lets the fields take the spare height, so the buttons below keep their own size.
    layout->addWidget(fields, 1);
    layout->addWidget(box);
    // every field in view: the screen's room, when it holds less, is kept as the form opens
    resize(sizeHint());
}

// Gives the text boxes one common minimum width: that of kTextBoxChars wide characters, or of the
// longest text held if that is wider. The width is capped at two thirds of the screen, so with
// 1920 pixels available it stops at 1280; the padding is added after the cap. The texts must
// already be set.
void RecordDialog::fitTextBoxes() {
    // an address or a long name shows whole, and so does whatever a box holds, within the screen
    const QList<QLineEdit*> boxes = findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
    const QFontMetrics fm = fontMetrics();
    int wide = fm.horizontalAdvance(QString(kTextBoxChars, QChar(0x6C49)));
    for (const QLineEdit* e : boxes) wide = std::max(wide, fm.horizontalAdvance(e->text()));
    const QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
    if (sc) wide = std::min(wide, sc->availableGeometry().width() * 2 / 3);
    for (QLineEdit* e : boxes) e->setMinimumWidth(wide + kTextBoxPadding);
}

// Collects the editors into field values, turns typed codes into ids and calls the store, all
// inside guarded. An unknown code throws before anything is written, and the form then stays open
// with what was typed.
void RecordDialog::onSave() {
    const QString number = txtNumber_->text().trimmed();
    const QString name = txtName_->text().trimmed();
    const bool ok = guarded(source_, [&](BaseDataStore& store) {
        FieldValues values;
        for (int i = 0; i < fields_.size(); ++i) {
            const FieldInfo& f = fields_[i];
            QVariant v;
            if (auto* unit = qobject_cast<MeasureUnitBox*>(editors_[i]))
                v = unit->code();
            else if (auto* combo = qobject_cast<QComboBox*>(editors_[i]))
                v = combo->currentData().toInt() == 0 ? QVariant() : combo->currentData();
            else
                v = static_cast<QLineEdit*>(editors_[i])->text().trimmed();
            // An empty link is passed on as it is, without a lookup. A code that is given must
            // lead to a record.
            if (f.isLink() && !v.toString().isEmpty()) {
                const QString code = v.toString();
                std::optional<Record> linked;
                if (f.isUnit()) {
                    const QList<int> ids = store.idsByName(f.linkType, f.linkClass, code);
                    // The unit lookup returns ids, and exactly one is accepted; none or several
                    // leave linked empty and end in the message below. Only the id is filled in,
                    // as nothing else of the record is used.
                    if (ids.size() == 1) {
                        linked = Record{};
                        linked->id = ids.first();
                    }
                } else if (f.linkType == QLatin1String("1")) {
                    for (const Record& e : store.listEntries(f.linkClass))
                        if (e.number == code) linked = e;
                } else {
                    linked = store.findDetail(f.linkClass, QStringLiteral("fNumber"), code);
                }
                if (!linked) throw BaseDataError(QStringLiteral("%1 %2 不存在！").arg(f.caption, code));
                v = linked->id;
            }
            // Inserted even when empty, so that clearing a box reaches the store as a change.
            values.insert(f.fieldName, v);
        }
        // The id is tested before the group flag, so an existing group is changed like any other
        // record, with an empty set of values.
        if (itemId_ != 0)
            store.change(itemId_, number, name, values);
        else if (group_)
            savedId_ = store.addGroup(cls_.id, number, name);
        else
            savedId_ = store.addDetail(cls_.id, number, name, values);
    });
    if (ok) {
        // For a new record savedId_ was set by the add call; for an existing one it is set only
        // once the change has succeeded.
        if (itemId_ != 0) savedId_ = itemId_;
        accept();
    }
}

}  // namespace kv::basedata
