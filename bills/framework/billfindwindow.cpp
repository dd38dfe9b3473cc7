/*
 * Collects query criteria for one bill kind and turns them into a result list. Visible grid cells
 * hold what the user chose, hidden ones the field name, type, operator and class behind it;
 * chooseField and chooseWord keep the two in step. On OK, the criteria and the state boxes become
 * two conditions, BillQuery runs them, and the result window shows the rows. Criteria and period
 * are remembered per kind whenever the window hides, and named schemes are kept in the database.
 * Methods that take a row count from 1, while the grid counts from 0.
 */
#include "billfindwindow.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "appsettings.h"
#include "basedatapicker.h"
#include "billresultwindow.h"
#include "inifile.h"
#include "msgbox.h"
#include "otherdatapicker.h"
#include "session.h"

namespace bills {

namespace {

// Grid columns, 0-based (the criteria cells 1..10).
constexpr int cJoin = 0, cCaption = 1, cField = 2, cType = 3, cWord = 4, cOp = 5, cValue = 6, cClass = 7,
              cNumberName = 8, cClassKind = 9;

// Picks the editor by column and by the row's hidden type and class. Returning no editor is what
// makes a cell read-only. Choices are written back through the window's methods, because one
// choice may change several cells.
class CriteriaDelegate : public QStyledItemDelegate {
public:
    explicit CriteriaDelegate(BillFindWindow* w) : QStyledItemDelegate(w), w_(w) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const int row = index.row(), col = index.column();
        const int type = index.model()->index(row, cType).data().toString().toInt();
        if (col == cJoin) {
            // The first criterion has nothing before it to be joined to.
            if (row == 0) return nullptr;
            auto* c = new QComboBox(parent);
            c->addItems({QString(), QStringLiteral("与"), QStringLiteral("或")});
            return c;
        }
        if (col == cCaption) {
            auto* c = new QComboBox(parent);
            // This entry takes index 0, so the combo index of a field is its list position plus
            // one, which is the numbering chooseField expects.
            c->addItem(QStringLiteral("无"));
            for (const QueryField& f : w_->fields()) c->addItem(f.caption);
            return c;
        }
        if (col == cWord) {
            // A row without a field has an empty type, which reads as 0, so no comparison can be
            // chosen before the field.
            if (type < 1 || type > 3) return nullptr;
            auto* c = new QComboBox(parent);
            c->addItems(comparisonWords(type));
            return c;
        }
        // Tested before the class, so a date field gets the calendar even if it also has a class.
        if (col == cValue && type == 3) {
            auto* d = new QDateEdit(parent);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            d->setCalendarPopup(true);
            return d;
        }
        if (col == cValue && index.model()->index(row, cClass).data().toString().toInt() != 0) {
            // the value of a field with a class: typed, or picked with the button
            auto* e = new QLineEdit(parent);
            QAction* look =
                e->addAction(e->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
            look->setObjectName(QStringLiteral("lookup"));
            // The row is captured by value, because the model index passed in is not kept beyond
            // this call; pickValue counts from 1.
            connect(look, &QAction::triggered, e, [this, row] { w_->pickValue(row + 1); });
            return e;
        }
        if (col == cValue) return QStyledItemDelegate::createEditor(parent, option, index);
        return nullptr;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = index.data().toString();
        if (auto* c = qobject_cast<QComboBox*>(editor)) {
            const int i = c->findText(text);
            // A text that is not in the list, such as an empty cell, falls back to the first
            // entry.
            c->setCurrentIndex(i < 0 ? 0 : i);
        } else if (auto* d = qobject_cast<QDateEdit*>(editor)) {
            const QDate date = QDate::fromString(text, Qt::ISODate);
            // An empty or unreadable date opens on today.
            d->setDate(date.isValid() ? date : QDate::currentDate());
        } else {
            QStyledItemDelegate::setEditorData(editor, index);
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const int row = index.row() + 1;
        if (auto* c = qobject_cast<QComboBox*>(editor)) {
            if (index.column() == cCaption) {
                // Opening the editor and leaving it unchanged must not reach chooseField, which
                // would blank the comparison and reset the value.
                if (c->currentText() != index.data().toString()) w_->chooseField(row, c->currentIndex());
            } else if (index.column() == cWord) {
                w_->chooseWord(row, c->currentText());
            } else {
                w_->setJoin(row, c->currentText());
            }
        } else if (auto* d = qobject_cast<QDateEdit*>(editor)) {
            // Stored in ISO form, the same form setEditorData parses.
            w_->setValue(row, d->date().toString(Qt::ISODate));
        } else {
            QStyledItemDelegate::setModelData(editor, model, index);
        }
    }

private:
    BillFindWindow* w_;
};

void setCell(QTableWidget* g, int row0, int col, const QString& text) {
    QTableWidgetItem* it = g->item(row0, col);
    // A table cell has no item until one is set, so the first write creates it.
    if (!it) {
        it = new QTableWidgetItem;
        g->setItem(row0, col, it);
    }
    it->setText(text);
}

QString cell(const QTableWidget* g, int row0, int col) {
    const QTableWidgetItem* it = g->item(row0, col);
    // A cell that was never written reads as empty text, so callers need no null check.
    return it ? it->text() : QString();
}

struct Choice {
    const char* caption;
    int code;
};

// The criteria grid: a move down is refused while a row above it is incomplete.
class CriteriaGrid : public QTableWidget {
public:
    CriteriaGrid(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent) {}
    std::function<bool(int newRow)> mayEnterRow;  // 1-based

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        QTableWidget::currentChanged(current, previous);
        // With no check installed each move is allowed. The setCurrentIndex call below re-enters
        // this method, and quiet_ makes that nested call return at once.
        if (quiet_ || !mayEnterRow || !previous.isValid() || !current.isValid()) return;
        if (current.row() > previous.row() && !mayEnterRow(current.row() + 1)) {
            quiet_ = true;  // refused without a message: back to the cell that was left
            setCurrentIndex(previous);
            quiet_ = false;
        }
    }

private:
    bool quiet_ = false;
};

}  // namespace

// Looks only at the rows above newRow, not at newRow itself. Each needs a field caption and a
// comparison, and from row 2 on a join word; the value may be blank. For newRow 3, rows 1 and 2
// are checked, and only row 2 needs a join. Cell numbers count from 1 here, so 2 is the caption
// and 5 the comparison.
bool criteriaRowsComplete(const QList<CriteriaRow>& rows, int newRow) {
    for (int r = 1; r < newRow && r <= rows.size(); ++r) {
        const CriteriaRow& row = rows[r - 1];
        auto blank = [&](int col) { return row.at(col).trimmed().isEmpty(); };
        if (blank(2) || blank(5) || (r > 1 && blank(1))) return false;
    }
    return true;
}

BillFindWindow::BillFindWindow(LibrarySettings& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName(QStringLiteral("frmMainBillFind"));
    setWindowTitle(s_.billCaption + QStringLiteral("查询"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("请从下面表格中选择查询条件"), this));

    auto* middle = new QHBoxLayout;
    auto* grid = new CriteriaGrid(kRows, 10, this);
    // Reads the grid anew on each move, so the check sees what has just been entered.
    grid->mayEnterRow = [this](int row) { return criteriaRowsComplete(rows(), row); };
    grid_ = grid;
    grid_->setObjectName(QStringLiteral("fps1"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("逻辑"), QStringLiteral("名称"),
                                      QStringLiteral("字段名称"), QStringLiteral("字段类型"),
                                      QStringLiteral("比较关系"), QStringLiteral("比较关系的值"),
                                      QStringLiteral("数值"), QStringLiteral("FIntemClassId"),
                                      QStringLiteral("取代码或名称"), QStringLiteral("核算项目或基础资料")});
    // These cells carry what the query and the editors need but the user does not choose directly.
    for (int c : {cField, cType, cOp, cClass, cNumberName, cClassKind}) grid_->setColumnHidden(c, true);
    grid_->setItemDelegate(new CriteriaDelegate(this));
    grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid_->setColumnWidth(cCaption, 160);
    grid_->setColumnWidth(cWord, 100);
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->setColumnWidth(cValue, 200);
    middle->addWidget(grid_, 3);

    auto* schemeBox = new QGroupBox(QStringLiteral("方 案："), this);
    auto* sl = new QVBoxLayout(schemeBox);
    schemes_ = new QListWidget(schemeBox);
    schemes_->setObjectName(QStringLiteral("lv"));
    sl->addWidget(schemes_);
    auto* sb = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("保存方案"), schemeBox);
    auto* del = new QPushButton(QStringLiteral("删除方案"), schemeBox);
    auto* clr = new QPushButton(QStringLiteral("清空条件"), schemeBox);
    sb->addWidget(save);
    sb->addWidget(del);
    sb->addWidget(clr);
    sl->addLayout(sb);
    middle->addWidget(schemeBox, 1);
    lay->addLayout(middle);

    auto* boxes = new QGridLayout;
    const char* labels[] = {"钩稽情况：", nullptr, "审核标志：", "作废标志：", "红蓝字：", "对等核销："};
    // One list per box, in the order of the labels. The code beside each caption is what choices()
    // hands on. Box 1 is filled from the kind's period options, and boxes 0 and 5 stay empty and
    // are disabled.
    const QList<QList<Choice>> rows = {{},
                                       {},
                                       {{"审核", 1}, {"未审核", 2}, {"全部", 10}},
                                       {{"作废", 1}, {"正常", 2}, {"全部", 10}},
                                       {{"红字", 1}, {"蓝字", 0}, {"全部", 10}},
                                       {}};
    const PeriodBox& periods = s_.kind.periodBox;
    for (int i = 0; i < 6; ++i) {
        pc_[i] = new QComboBox(this);
        pc_[i]->setObjectName(QStringLiteral("PC%1").arg(i));
        for (const Choice& c : rows[i]) pc_[i]->addItem(QString::fromUtf8(c.caption), c.code);
        if (i == 1)
            for (const auto& [caption, code] : periods.options) pc_[i]->addItem(caption, code);
        // The null label marks the period box, whose caption belongs to the kind.
        const QString label = labels[i] ? QString::fromUtf8(labels[i]) : periods.label;
        // Three label and box pairs to a row: i = 4 puts its label at row 1, column 2 and its box
        // at column 3.
        boxes->addWidget(new QLabel(label, this), i / 3, (i % 3) * 2);
        boxes->addWidget(pc_[i], i / 3, (i % 3) * 2 + 1);
    }
    pc_[0]->setEnabled(false);
    pc_[5]->setEnabled(false);
    // An extra box for kinds that define one; query() adds its condition to the main one when the
    // box exists.
    if (!s_.kind.queryChoice.options.isEmpty()) {
        const QueryChoice& qc = s_.kind.queryChoice;
        choice_ = new QComboBox(this);
        choice_->setObjectName(QStringLiteral("PCChoice"));
        for (const ChoiceOption& o : qc.options) choice_->addItem(o.caption, o.code);
        // Keeps the start index inside the list: with three options, an index of 5 selects the
        // last one, 2.
        choice_->setCurrentIndex(qBound(0, qc.initialIndex, int(qc.options.size()) - 1));
        boxes->addWidget(new QLabel(qc.label + QStringLiteral("："), this), 2, 0);
        boxes->addWidget(choice_, 2, 1);
    }
    lay->addLayout(boxes);

    auto* buttons = new QHBoxLayout;
    auto* clear = new QPushButton(QStringLiteral("清空查询条件"), this);
    clear->setObjectName(QStringLiteral("cmdClearSeek"));
    auto* ok = new QPushButton(QStringLiteral("确定(&Q)"), this);
    ok->setObjectName(QStringLiteral("cmdXPOK"));
    auto* close = new QPushButton(QStringLiteral("取消(&E)"), this);
    close->setObjectName(QStringLiteral("cmdXPClose"));
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    lay->addLayout(buttons);
    resize(900, 520);

    connect(ok, &QPushButton::clicked, this, &BillFindWindow::onOk);
    connect(close, &QPushButton::clicked, this, &BillFindWindow::onClose);
    connect(clear, &QPushButton::clicked, this, &BillFindWindow::clearCriteria);
    connect(clr, &QPushButton::clicked, this, &BillFindWindow::clearCriteria);
    connect(save, &QPushButton::clicked, this, [this] { saveScheme(); });
    connect(del, &QPushButton::clicked, this, [this] { deleteSelectedScheme(); });
    connect(schemes_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* it) { loadScheme(it->data(Qt::UserRole).toLongLong()); });

    // Prompt and lookup are held as replaceable functions, so the code using them does not depend
    // on these dialogs.
    askText = [this](const QString& prompt) { return QInputDialog::getText(this, kv::msgTitle(), prompt); };
    // Class kind 0 is picked from the base data, others from the second picker. The field's
    // numberName flag decides whether the code (0) or the name is returned; an abandoned pick
    // returns nothing.
    lookupValue = [this](const QueryField& f) -> std::optional<QString> {
        if (f.classKind == 0) {
            kv::basedata::BaseDataPicker p;
            p.setDatabase(s_.db);
            p.ClassId = f.classId;
            const QString key =
                kv::session().seekItem.isEmpty() ? QStringLiteral("fNumber") : kv::session().seekItem;
            if (!p.showBaseData(f.classId, key, QString(), QString(), 1, kv::basedata::kBaseDataCode))
                return std::nullopt;
            return f.numberName == 0 ? p.PickedText : p.PickedName;
        }
        kv::basedata::OtherDataPicker p;
        p.setDatabase(s_.db);
        if (!p.pickOtherData(1, f.classId, QString(), kv::basedata::kOtherPickCode)) return std::nullopt;
        return f.numberName == 0 ? p.PickedText : p.PickedName;
    };

    // period choice remembered per kind, up to the kind's last remembered entry
    bool okIndex = false;
    kv::IniFile ini(iniPath());
    const QString key = QStringLiteral("A1%1").arg(s_.kind.kind);
    QString stored = ini.read(QStringLiteral("KvStock"), key);
    // On first use the kind's default is written to the file, so the entry exists from then on.
    if (stored.isEmpty()) {
        stored = QString::number(periods.initialIndex);
        ini.write(QStringLiteral("KvStock"), key, stored);
    }
    int period = stored.trimmed().toInt(&okIndex);
    // Text that is no number, a negative index or one past lastRemembered falls back to the
    // default. With lastRemembered 3, a stored 4 is not restored, although the user could choose
    // it for one query.
    if (!okIndex || period < 0 || period > periods.lastRemembered) period = periods.initialIndex;
    pc_[1]->setCurrentIndex(period);
    // These are list positions, not codes: all audit states, not void, both colours.
    pc_[2]->setCurrentIndex(2);
    pc_[3]->setCurrentIndex(1);
    pc_[4]->setCurrentIndex(2);
    if (s_.findMode != FindMode::Query) {
        // a pick lists audited bills that are not void
        pc_[2]->setCurrentIndex(0);
        pc_[3]->setCurrentIndex(1);
        // The boxes are locked so the pick cannot be widened; a disabled box still returns its
        // data, so choices() reads them as usual.
        pc_[2]->setEnabled(false);
        pc_[3]->setEnabled(false);
    }

    // The fields must be loaded before the last criteria, because setRows looks up each restored
    // row's field in them.
    loadFields();
    listSchemes();
    loadLastCriteria();
}

BillFindWindow::~BillFindWindow() = default;

QString BillFindWindow::iniPath() const {
    QString folder = kv::session().appPath;
    // Without an application path the file lies in the data folder. Reading and writing both go
    // through here, so they meet in the same file.
    if (folder.isEmpty()) folder = kv::dataFolder();
    return QDir(folder).filePath(QStringLiteral("SetupInfo.ini"));
}

void BillFindWindow::loadFields() {
    try {
        fields_ = withDb(s_, [&](kv::Database& db) { return loadQueryFields(db, s_.kind.kind); });
    } catch (const kv::DbError& e) {
        // After a failed load the window still opens, with no field to choose.
        fields_.clear();
        kv::msgBox(e.text(), QMessageBox::Critical);
    }
}

// Returns a row for each grid line, blank ones included; query() trims them, while the saved
// criteria and schemes take them as they are.
QList<CriteriaRow> BillFindWindow::rows() const {
    QList<CriteriaRow> out;
    for (int r = 0; r < kRows; ++r) {
        CriteriaRow row;
        for (int c = 0; c < 10; ++c) row.cells[c] = cell(grid_, r, c);
        out << row;
    }
    return out;
}

void BillFindWindow::setRows(const QList<CriteriaRow>& rows) {
    // Clearing first keeps old criteria from showing below a shorter list. Rows beyond the grid's
    // size are dropped.
    clearCriteria();
    for (int r = 0; r < kRows && r < rows.size(); ++r) {
        // Only the first eight cells are taken over; the last two are filled from the field
        // description below. If the field no longer exists, they stay blank and the saved type and
        // class remain.
        for (int c = 0; c < 8; ++c) setCell(grid_, r, c, rows[r].cells[c]);
        // a restored row takes its field's type, class and flags again
        if (const QueryField* f = ConditionBuilder(fields_).field(rows[r].at(3))) {
            setCell(grid_, r, cType, QString::number(f->numType));
            setCell(grid_, r, cClass, QString::number(f->classId));
            setCell(grid_, r, cNumberName, QString::number(f->numberName));
            setCell(grid_, r, cClassKind, QString::number(f->classKind));
        }
    }
}

void BillFindWindow::clearCriteria() {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 10; ++c) setCell(grid_, r, c, QString());
    grid_->setCurrentCell(0, cCaption);
}

// Takes the field's position counted from 1, with 0 meaning no field, and fills the row's hidden
// cells from it.
void BillFindWindow::chooseField(int row, int fieldIndex) {
    const int r = row - 1;
    if (r < 0 || r >= kRows) return;
    // The old comparison may not exist for the new field's type, so word and operator go before
    // anything else is set.
    setCell(grid_, r, cWord, QString());
    setCell(grid_, r, cOp, QString());
    if (fieldIndex <= 0 || fieldIndex > fields_.size()) {
        // Choosing 无 empties the caption, while an index outside the list leaves it standing.
        // Either way the hidden cells are emptied, so the row no longer refers to a field.
        setCell(grid_, r, cCaption, fieldIndex == 0 ? QString() : cell(grid_, r, cCaption));
        for (int c : {cField, cType, cClass, cNumberName, cClassKind}) setCell(grid_, r, c, QString());
        return;
    }
    const QueryField& f = fields_[fieldIndex - 1];
    setCell(grid_, r, cCaption, f.caption);
    setCell(grid_, r, cField, f.fieldName);
    setCell(grid_, r, cType, QString::number(f.numType));
    setCell(grid_, r, cClass, QString::number(f.classId));
    setCell(grid_, r, cNumberName, QString::number(f.numberName));
    setCell(grid_, r, cClassKind, QString::number(f.classKind));
    // A start value to suit the type: 0 for type 1, empty for type 2 and today for type 3. Other
    // types keep the value already in the cell.
    if (f.numType == 1) setCell(grid_, r, cValue, QStringLiteral("0"));
    if (f.numType == 2) setCell(grid_, r, cValue, QString());
    if (f.numType == 3) setCell(grid_, r, cValue, QDate::currentDate().toString(Qt::ISODate));
}

void BillFindWindow::chooseWord(int row, const QString& word) {
    const int r = row - 1;
    if (r < 0 || r >= kRows) return;
    const int type = cell(grid_, r, cType).toInt();
    // Words and operators are parallel lists for each type, so the position of the word gives its
    // operator. A word unknown to the type empties both cells, which keeps them from contradicting
    // each other.
    const qsizetype i = comparisonWords(type).indexOf(word);
    setCell(grid_, r, cWord, i < 0 ? QString() : word);
    setCell(grid_, r, cOp, i < 0 ? QString() : comparisonOperators(type)[i]);
}

void BillFindWindow::setJoin(int row, const QString& word) {
    // Row 1 is ignored, in line with the delegate offering no join there.
    if (row >= 2 && row <= kRows) setCell(grid_, row - 1, cJoin, word);
}

void BillFindWindow::setValue(int row, const QString& value) {
    if (row >= 1 && row <= kRows) setCell(grid_, row - 1, cValue, value);
}

StateChoices BillFindWindow::choices() const {
    StateChoices c;
    // Reads the code stored with the entry, not its position, so the order of the entries can
    // change without altering the query.
    c.period = PeriodChoice(pc_[1]->currentData().toInt());
    c.audit = pc_[2]->currentData().toInt();
    c.voided = pc_[3]->currentData().toInt();
    c.red = pc_[4]->currentData().toInt();
    return c;
}

// Returns nothing if the criteria are invalid, a condition cannot be built or the database fails.
// The reason is shown only when showErrors is set.
std::optional<QueryResult> BillFindWindow::query(bool showErrors) {
    try {
        return withDb(s_, [&](kv::Database& db) -> std::optional<QueryResult> {
            // The user's criteria are checked first, so a mistake in the grid is reported before
            // the state boxes are looked at.
            const ConditionSql seek = ConditionBuilder(fields_).build(trimmedRows(rows()));
            if (!seek.ok) {
                if (showErrors) kv::msgBox(seek.error, QMessageBox::Warning);
                return std::nullopt;
            }
            ConditionSql main = buildMainCondition(db, choices(), QDate::currentDate());
            if (main.ok && choice_) {
                const ConditionSql extra =
                    buildChoiceCondition(s_.kind.queryChoice, choice_->currentData().toInt());
                // main.ok is known to be true at this point, so taking over the extra condition's
                // state hides no earlier error. SQL and parameters are both appended at the end,
                // which keeps each value in line with its placeholder.
                main.ok = extra.ok;
                main.error = extra.error;
                main.sql += extra.sql;
                main.params.insert(main.params.end(), extra.params.begin(), extra.params.end());
            }
            if (!main.ok) {
                if (showErrors) kv::msgBox(main.error, QMessageBox::Warning);
                return std::nullopt;
            }
            BillQuery q(db, s_.kind, Viewer::fromSession());
            // Cap and picker filter have to be set before run, which is the call that produces the
            // result.
            q.setLineCap(cap_);
            q.setPickerFilter(s_.pickerFilter);
            return q.run(seek, main);
        });
    } catch (const kv::DbError& e) {
        if (showErrors) kv::msgBox(e.text(), QMessageBox::Critical);
        return std::nullopt;
    }
}

BillResultWindow* BillFindWindow::resultWindow() {
    // Made on first use and then kept, so a repeated query refills the same list until onOk
    // discards it.
    if (!result_) result_ = std::make_unique<BillResultWindow>(s_, this, parentWidget());
    return result_.get();
}

bool BillFindWindow::runQuery() {
    std::optional<QueryResult> r = query(true);
    if (!r) return false;
    // Read before the result is moved into the list, after which its contents can no longer be
    // relied on.
    const bool truncated = r->truncated;
    resultWindow()->setResult(std::move(*r));
    if (truncated) kv::msgBox(BillQuery::truncatedText(cap_), QMessageBox::Information);
    return true;
}

std::optional<QueryResult> BillFindWindow::requery() { return query(true); }

void BillFindWindow::onOk() {
    setCursor(Qt::WaitCursor);
    const bool ok = runQuery();
    unsetCursor();
    // On failure the window stays open with its criteria, so the user can correct them.
    if (!ok) return;
    hide();
    // exec returns only when the list is closed. If the list is already showing, an earlier call
    // is still waiting in exec, so refilling it is enough and a second exec must not start.
    if (!resultWindow()->isVisible()) {
        resultWindow()->exec();
        // the list closed: so does the query
        result_.reset();
        reject();
    }
}

void BillFindWindow::onClose() {
    // While the list is open, cancelling just puts the query away and leaves the list; without one
    // it ends the dialog.
    if (result_ && result_->isVisible())
        hide();
    else
        reject();
}

void BillFindWindow::keyPressEvent(QKeyEvent* e) {
    // F7 does for the current row what the button in the value editor does.
    if (e->key() == Qt::Key_F7 && grid_->currentColumn() == cValue) {
        pickValue(grid_->currentRow() + 1);
        return;
    }
    QDialog::keyPressEvent(e);
}

bool BillFindWindow::pickValue(int row) {
    const int r = row - 1;
    if (r < 0 || r >= kRows || !lookupValue) return false;
    // the row's own class, flag and class kind: several fields may share a column
    QueryField f;
    f.caption = cell(grid_, r, cCaption);
    f.fieldName = cell(grid_, r, cField);
    f.numType = cell(grid_, r, cType).toInt();
    f.classId = cell(grid_, r, cClass).trimmed().toInt();
    f.numberName = cell(grid_, r, cNumberName).trimmed().toInt();
    f.classKind = cell(grid_, r, cClassKind).trimmed().toInt();
    // A field without a class has no list to pick from; its value can only be typed.
    if (f.classId == 0) return false;
    try {
        // An abandoned pick comes back as nothing and is stored as an empty value.
        const QString v = lookupValue(f).value_or(QString());
        setCell(grid_, r, cValue, v);
        // an editor still open on the cell would write its old text back when it closes
        if (auto* e = qobject_cast<QLineEdit*>(grid_->indexWidget(grid_->model()->index(r, cValue))))
            e->setText(v);
        return true;
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return false;
    }
}

void BillFindWindow::hideEvent(QHideEvent* e) {
    // Saving hangs on the hide event because OK and cancel both end in hiding the window.
    saveLastCriteria();
    QDialog::hideEvent(e);
}

void BillFindWindow::saveLastCriteria() {
    kv::saveAppSetting(QStringLiteral("Kvrel"), QStringLiteral("Find"),
                       QStringLiteral("Find%1").arg(s_.kind.kind), criteriaToText(rows()));
    // The position is stored, not the period code, because the constructor reads it back as an
    // index under the same key.
    kv::IniFile(iniPath()).write(QStringLiteral("KvStock"), QStringLiteral("A1%1").arg(s_.kind.kind),
                                 QString::number(pc_[1]->currentIndex()));
}

void BillFindWindow::loadLastCriteria() {
    // Replaces the whole grid; with nothing saved yet, only blank rows remain.
    setRows(criteriaFromText(kv::getAppSetting(QStringLiteral("Kvrel"), QStringLiteral("Find"),
                                               QStringLiteral("Find%1").arg(s_.kind.kind))));
}

void BillFindWindow::listSchemes() {
    schemes_->clear();
    try {
        const QList<Scheme> list =
            withDb(s_, [&](kv::Database& db) { return SchemeStore(db, s_.kind.kind).list(); });
        for (const Scheme& sc : list) {
            auto* it = new QListWidgetItem(sc.name, schemes_);
            // The id travels with the entry, since loading and deleting address a scheme by id and
            // not by its name.
            it->setData(Qt::UserRole, qlonglong(sc.id));
        }
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
    }
}

bool BillFindWindow::saveScheme() {
    const QString name = askText ? askText(QStringLiteral("请输入方案名称")) : QString();
    // An abandoned prompt also gives an empty name, so it ends here with the same message.
    if (name.isEmpty()) {
        kv::msgBox(QStringLiteral("请输入方案名称!"), QMessageBox::Warning);
        return false;
    }
    try {
        withDb(s_, [&](kv::Database& db) { SchemeStore(db, s_.kind.kind).save(name, rows()); });
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Warning);
        return false;
    }
    kv::msgBox(QStringLiteral("方案保存成功!"), QMessageBox::Information);
    listSchemes();
    return true;
}

bool BillFindWindow::loadScheme(qint64 id) {
    try {
        const QList<CriteriaRow> loaded =
            withDb(s_, [&](kv::Database& db) { return SchemeStore(db, s_.kind.kind).load(id); });
        // Reached only after the load succeeded, so a failed one leaves the current criteria
        // untouched. Loading fills the grid but does not run the query.
        setRows(loaded);
        return true;
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return false;
    }
}

bool BillFindWindow::deleteSelectedScheme() {
    QListWidgetItem* it = schemes_->currentItem();
    if (!it) return false;
    // Spares the user a pointless confirmation; the store's own answer is still checked after the
    // removal.
    if (it->text() == SchemeStore::defaultName()) {
        kv::msgBox(QStringLiteral("默认方案不能删除!"), QMessageBox::Warning);
        return false;
    }
    if (kv::msgBox(QStringLiteral("确定要删除吗?"), QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    bool removed = false;
    try {
        removed = withDb(s_, [&](kv::Database& db) {
            return SchemeStore(db, s_.kind.kind).remove(it->data(Qt::UserRole).toLongLong());
        });
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text());
        return false;
    }
    // The store reports a refused removal by returning false instead of throwing, so it needs its
    // own message.
    if (!removed) {
        kv::msgBox(QStringLiteral("默认方案不能删除!"), QMessageBox::Warning);
        return false;
    }
    kv::msgBox(QStringLiteral("删除成功!"), QMessageBox::Information);
    // Rebuilding the list deletes its items, so the item taken above must not be used after this
    // call.
    listSchemes();
    return true;
}

}  // namespace bills
