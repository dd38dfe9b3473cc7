/*
 * Builds a report's criteria area from the fields the report asks for and reads them back as one
 * Criteria value. The add methods keep the widgets they create in members, and criteria() reads
 * only what was added, leaving the defaults of Criteria for the rest. Headings are derived from
 * those criteria and the order in which ranges were added. The grid has to come before the
 * schemes, and its rows are kept between sessions through LastCriteriaStore. Database errors
 * caught here are shown in a message box, after which the panel stays usable with what it has.
 */
#include "reports/frame/criteriapanel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <iterator>

#include "common/msgbox.h"
#include "common/rows.h"
#include "ui/datebox.h"

namespace reportframe {

// ---- last criteria ----

void LastCriteriaStore::save(const QList<bills::CriteriaRow>& rows) {
    // The delete and the inserts belong to one transaction, and commit() is reached only when
    // every insert went through. Without it, a failure halfway would leave the user with part of
    // the list.
    kv::Transaction tx(db_);
    db_.exec(QStringLiteral("DELETE FROM tblprojectEntry WHERE finterid = ? AND ftype = ?"), {key_, type_});
    const QList<bills::CriteriaRow> kept = bills::trimmedRows(rows);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        // Lines are stored from 1, so grid row 0 becomes fline "1"; load() subtracts the one
        // again.
        kv::Params p{key_, type_, QString::number(i + 1)};
        for (int c = 1; c <= 8; ++c) p.emplace_back(kept[i].at(c));
        db_.exec(
            QStringLiteral("INSERT INTO tblprojectEntry (finterid, ftype, fline, f1col, f2col, f3col, "
                           "f4col, f5col, f6col, f7col, f8col) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            p);
    }
    tx.commit();
}

QList<bills::CriteriaRow> LastCriteriaStore::load() {
    QList<bills::CriteriaRow> rows;
    kv::Rows q =
        db_.exec(QStringLiteral("SELECT fline, f1col, f2col, f3col, f4col, f5col, f6col, f7col, f8col "
                                "FROM tblprojectEntry WHERE finterid = ? AND ftype = ?"),
                 {key_, type_});
    while (q.next()) {
        bool ok = false;
        const int line = q.value(0).toString().trimmed().toInt(&ok);
        // The upper bound also limits the padding below, so a stray large number cannot blow up
        // the list.
        if (!ok || line < 1 || line > bills::CriteriaGrid::kRows) continue;
        while (rows.size() < line) rows << bills::CriteriaRow{};
        for (int c = 1; c <= 8; ++c) rows[line - 1].at(c) = q.value(c).toString();
    }
    return rows;
}

// ---- code boxes ----

CodeRangeBox::CodeRangeBox(const ReportEnv& env, int classId, QWidget* parent, const QString& toWord)
    : QWidget(parent), env_(env), classId_(classId) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        boxes_[i] = new QLineEdit(this);
        boxes_[i]->setObjectName(QStringLiteral("txt%1").arg(i));
        // The filter sees the keys before the line edit does, which lets the pair handle F7
        // without a subclass of QLineEdit.
        boxes_[i]->installEventFilter(this);
        buttons_[i] = new QToolButton(this);
        buttons_[i]->setObjectName(QStringLiteral("ImgSeek%1").arg(i));
        buttons_[i]->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
        // Without focus of their own, the buttons are no stops for Tab or Enter, and a click does
        // not take the focus from the box.
        buttons_[i]->setFocusPolicy(Qt::NoFocus);
        // The index is captured by value because the handler runs long after the loop has ended.
        // The focus goes to the box even when the pick was cancelled.
        connect(buttons_[i], &QToolButton::clicked, this, [this, i] {
            lookUp(i);
            boxes_[i]->setFocus();
        });
        lay->addWidget(boxes_[i]);
        lay->addWidget(buttons_[i]);
        if (i == 0) lay->addWidget(new QLabel(toWord, this));
    }
}

CodeRange CodeRangeBox::range() const { return {boxes_[0]->text().trimmed(), boxes_[1]->text().trimmed()}; }

void CodeRangeBox::setRange(const CodeRange& r) {
    boxes_[0]->setText(r.from);
    boxes_[1]->setText(r.to);
}

// A class id of 0 or less means there is no picker, so nothing opens and the box keeps its text.
// An empty pick is treated like a cancelled one, and a database error is shown and then reported
// as false.
bool CodeRangeBox::lookUp(int i) {
    if (i < 0 || i > 1 || classId_ <= 0) return false;
    try {
        const std::optional<QString> picked = pickRecord(env_, classId_, false);
        if (!picked || picked->isEmpty()) return false;  // a cancelled pick keeps the text
        boxes_[i]->setText(*picked);
        return true;
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return false;
    }
}

bool CodeRangeBox::eventFilter(QObject* o, QEvent* e) {
    for (int i = 0; i < 2; ++i) {
        if (o != boxes_[i]) continue;
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_F7) {
                lookUp(i);
                // F7 is consumed whether or not something was picked, so it does not travel on to
                // another handler.
                return true;
            }
        } else if (e->type() == QEvent::FocusIn) {
            // typing replaces the code: select as much as the trimmed text is long
            QLineEdit* b = boxes_[i];
            // The selection waits for the event loop because the line edit handles the focus
            // event, and a mouse press that caused it, after this filter and would change a
            // selection made now. Passing b as context drops the call if the box is destroyed
            // first.
            QTimer::singleShot(0, b, [b] { b->setSelection(0, int(b->text().trimmed().size())); });
        }
    }
    return QWidget::eventFilter(o, e);
}

// ---- panel ----

CriteriaPanel::CriteriaPanel(const ReportEnv& env, QWidget* parent) : QWidget(parent), env_(env) {
    lay_ = new QVBoxLayout(this);
}

// The form is created on first use, so its place in the panel is where the first labelled field
// was added. Later labelled fields join that same form, even when check boxes or the grid were
// added in between.
QFormLayout* CriteriaPanel::form() {
    if (!form_) {
        form_ = new QFormLayout;
        lay_->addLayout(form_);
    }
    return form_;
}

bills::CriteriaGrid* CriteriaPanel::addCriteriaGrid(int listId) {
    // Set before anything is loaded, since loadLastCriteria and addSchemes both use it to find the
    // rows of this list.
    listId_ = listId;
    auto* prompt = new QLabel(QStringLiteral("请从下面表格中选择查询条件"), this);
    prompt->setObjectName(QStringLiteral("Label1"));
    prompt->setStyleSheet(QStringLiteral("color: rgb(255, 128, 0);"));
    lay_->addWidget(prompt);
    grid_ = new bills::CriteriaGrid(this);
    grid_->setCheckRowsOnLeave(true);
    grid_->setKeepValueOnCancel(true);
    grid_->lookupValue = [this](const bills::QueryField& f) -> std::optional<QString> {
        // only the classes of the tree kind have a pick window
        if (f.classKind != 0) return std::nullopt;
        return pickRecord(env_, f.classId, f.numberName != 0);
    };
    try {
        // If this fails, fields_ stays empty and the grid is still built, so callers get a grid in
        // either case.
        fields_ = withDb(env_, [&](kv::Database& db) { return bills::loadQueryFields(db, listId); });
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
    }
    grid_->setFields(fields_);
    gridRow_ = new QHBoxLayout;
    gridRow_->addWidget(grid_, 3);
    lay_->addLayout(gridRow_);
    // Comes after setFields, so the stored rows are put into a grid that already knows its fields.
    loadLastCriteria();
    return grid_;
}

bills::SchemePanel* CriteriaPanel::addSchemes() {
    // Returns nullptr when there is no grid yet, and the existing panel on a second call.
    if (!grid_ || schemes_) return schemes_;
    schemes_ = new bills::SchemePanel(
        grid_, listId_,
        [this](const std::function<void(kv::Database&)>& step) {
            withDb(env_, [&](kv::Database& db) { step(db); });
        },
        this);
    // Index 0 puts the schemes to the left of the grid; stretch 1 against the grid's 3 gives them
    // about a quarter of the width.
    gridRow_->insertWidget(0, schemes_, 1);
    // defaultId() is asked only after listSchemes() has succeeded. Otherwise, or without a default
    // scheme, the last criteria loaded with the grid stay.
    if (!schemes_->listSchemes() || schemes_->defaultId() == 0) return schemes_;
    try {
        const QList<bills::CriteriaRow> rows = withDb(env_, [&](kv::Database& db) {
            return bills::SchemeStore(db, listId_).load(schemes_->defaultId());
        });
        if (!rows.isEmpty()) grid_->setRows(rows);
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
    }
    return schemes_;
}

QList<QRadioButton*> CriteriaPanel::addSortChoice(const QStringList& captions) {
    auto* row = new QHBoxLayout;
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions[i], this);
        b->setObjectName(QStringLiteral("opt%1").arg(i));
        // Radio buttons with the same parent exclude each other, so no button group is needed. The
        // position in sort_ is the value criteria() reports as the sort.
        b->setChecked(i == 0);
        sort_ << b;
        row->addWidget(b);
    }
    row->addStretch();
    lay_->addLayout(row);
    return sort_;
}

void CriteriaPanel::addDateRange(const QString& caption, const QDate& from, const QDate& to,
                                 const QString& format) {
    auto* row = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        dates_[i] = new kv::DateBox(i == 0 ? from : to, this);
        dates_[i]->setObjectName(QStringLiteral("dtp%1").arg(i));
        dates_[i]->setDisplayFormat(format);
        dates_[i]->setCalendarPopup(true);
        row->addWidget(dates_[i]);
        // The texts are read at this moment, so toWord and lastDateCaption have to be set before
        // the call.
        if (i == 0) row->addWidget(new QLabel(lastDateCaption.isEmpty() ? toWord : lastDateCaption, this));
    }
    form()->addRow(caption, row);
}

QDateEdit* CriteriaPanel::addDay(const QString& caption, const QDate& day) {
    // Only the first date is created. criteria() takes the missing second one as a sign of a
    // single day and copies the first into dateTo.
    dates_[0] = new kv::DateBox(day, this);
    dates_[0]->setObjectName(QStringLiteral("dtp0"));
    dates_[0]->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dates_[0]->setCalendarPopup(true);
    form()->addRow(caption, dates_[0]);
    return dates_[0];
}

QLineEdit* CriteriaPanel::addNamePick(const QString& caption, int classId) {
    auto* row = new QHBoxLayout;
    // addNamePart sets the same member, and criteria() reads only the box created last, so a panel
    // can use one of the two.
    namePart_ = new QLineEdit(this);
    namePart_->setObjectName(QStringLiteral("txtName"));
    auto* seek = new QToolButton(this);
    seek->setObjectName(QStringLiteral("ImgSeekName"));
    seek->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    seek->setFocusPolicy(Qt::NoFocus);
    // The handlers hold this very box, not the member, and so keep working on it whatever
    // namePart_ points to later.
    QLineEdit* box = namePart_;
    auto lookUp = [this, box, classId] {
        try {
            const std::optional<QString> picked = pickRecord(env_, classId, true);
            if (picked && !picked->isEmpty()) box->setText(*picked);
        } catch (const kv::DbError& e) {
            kv::msgBox(e.text(), QMessageBox::Critical);
        }
    };
    connect(seek, &QToolButton::clicked, this, [box, lookUp] {
        lookUp();
        box->setFocus();
    });
    auto* f7 = new QAction(box);
    f7->setShortcut(QKeySequence(Qt::Key_F7));
    // The shortcut works only while this box has the focus, which keeps it apart from the F7 of
    // the code boxes on the same panel.
    f7->setShortcutContext(Qt::WidgetShortcut);
    connect(f7, &QAction::triggered, this, lookUp);
    box->addAction(f7);
    row->addWidget(namePart_);
    row->addWidget(seek);
    form()->addRow(caption, row);
    return namePart_;
}

void CriteriaPanel::addMonthRange(const QString& caption, int year, int period) {
    auto* row = new QHBoxLayout;
    // The order is first year, first period, last year, last period, and criteria() relies on it:
    // even indexes are years, odd ones periods.
    for (int i = 0; i < 4; ++i) {
        months_[i] = new QSpinBox(this);
        months_[i]->setObjectName(QStringLiteral("txt%1").arg(i));
        const bool isYear = i % 2 == 0;
        // The range must come before the value: a new spin box allows 0 to 99 and would cut a year
        // such as 2024 down to 99.
        months_[i]->setRange(isYear ? 1900 : 1, isYear ? 2150 : 12);
        months_[i]->setValue(isYear ? year : period);
        row->addWidget(months_[i]);
        row->addWidget(new QLabel(isYear ? QStringLiteral("年") : QStringLiteral("期"), this));
        if (i == 1) row->addWidget(new QLabel(toWord, this));
    }
    form()->addRow(caption, row);
}

CodeRangeBox* CriteriaPanel::addCodeRange(Criterion key, const QString& caption, int classId) {
    auto* box = new CodeRangeBox(env_, classId, this, toWord);
    box->setObjectName(keyOf(key));
    ranges_.insert(key, box);
    // ranges_ iterates in key order, so the order of adding is kept separately for the headings.
    // Add a key once only; a second time would replace its box in the map yet list its heading
    // twice.
    rangeOrder_ << key;
    form()->addRow(caption, box);
    return box;
}

QLineEdit* CriteriaPanel::addNamePart(const QString& caption) {
    namePart_ = new QLineEdit(this);
    namePart_->setObjectName(QStringLiteral("txtName"));
    form()->addRow(caption, namePart_);
    return namePart_;
}

QCheckBox* CriteriaPanel::addCheck(Criterion key, const QString& caption, bool checked) {
    auto* c = new QCheckBox(caption, this);
    c->setObjectName(keyOf(key));
    c->setChecked(checked);
    checks_.insert(key, c);
    lay_->addWidget(c);
    return c;
}

QComboBox* CriteriaPanel::addStatus() {
    status_ = new QComboBox(this);
    status_->setObjectName(QStringLiteral("cboStatus"));
    // The second argument is what criteria() passes on as the status, so the captions or their
    // order can change without touching the queries' values.
    status_->addItem(QStringLiteral("审核"), 1);
    status_->addItem(QStringLiteral("全部"), 10);
    status_->setCurrentIndex(1);
    form()->addRow(statusCaption, status_);
    return status_;
}

void CriteriaPanel::addKinds(const QList<QPair<int, QString>>& kinds, int perRow) {
    auto* grid = new QGridLayout;
    int i = 0;
    for (const auto& [kind, caption] : kinds) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QStringLiteral("chkKind%1").arg(kind));
        c->setChecked(true);
        kinds_ << qMakePair(kind, c);
        // With three boxes a row, the fifth (i = 4) lands in row 1, column 1. A perRow of 0 must
        // not reach the division, so every box then goes into row 0.
        grid->addWidget(c, perRow > 0 ? i / perRow : 0, perRow > 0 ? i % perRow : i);
        ++i;
    }
    // The empty column after the last one takes the spare width and keeps the boxes together on
    // the left.
    grid->setColumnStretch(grid->columnCount(), 1);
    lay_->addLayout(grid);
}

QCheckBox* CriteriaPanel::kindBox(int kind) const {
    for (const auto& [k, box] : kinds_)
        if (k == kind) return box;
    return nullptr;
}

Criteria CriteriaPanel::criteria() const {
    Criteria c;
    if (dates_[0]) {
        c.dateFrom = dates_[0]->date();
        c.dateTo = dates_[1] ? dates_[1]->date() : c.dateFrom;
    }
    // One test covers all four boxes, as addMonthRange creates them together.
    if (months_[0]) {
        c.yearFrom = months_[0]->value();
        c.periodFrom = months_[1]->value();
        c.yearTo = months_[2]->value();
        c.periodTo = months_[3]->value();
    }
    for (auto it = ranges_.cbegin(); it != ranges_.cend(); ++it) c.setRange(it.key(), it.value()->range());
    if (namePart_) c.namePart = namePart_->text().trimmed();
    for (auto it = checks_.cbegin(); it != checks_.cend(); ++it)
        c.setCheck(it.key(), it.value()->isChecked());
    if (status_) c.status = status_->currentData().toInt();
    // Only ticked kinds are listed, so the list is empty both when nothing is ticked and when the
    // panel has no kind boxes.
    for (const auto& [kind, box] : kinds_)
        if (box->isChecked()) c.kinds << kind;
    for (int i = 0; i < sort_.size(); ++i)
        if (sort_[i]->isChecked()) c.sort = i;
    if (grid_) {
        c.rows = bills::trimmedRows(grid_->rows());
        c.queryFields = fields_;
    }
    return c;
}

QStringList CriteriaPanel::headings() const { return headingsOf(criteria()); }

QStringList CriteriaPanel::headingsOf(const Criteria& c) const {
    QStringList h;
    const QDate days[2] = {c.dateFrom, c.dateTo};
    static_assert(int(std::size(days)) == kFirstRangeHeading, "the two dates come before the ranges");
    // Both date places are filled even without date boxes, so the first range is always at index
    // 2. A panel with one day gives the day, an empty text, then its ranges. Each date is written
    // in the display format of its own box.
    for (int i = 0; i < 2; ++i) h << (dates_[i] ? days[i].toString(dates_[i]->displayFormat()) : QString());
    for (const Criterion key : rangeOrder_) h << rangeText(c.range(key));
    return h;
}

void CriteriaPanel::loadLastCriteria() {
    if (!grid_) return;
    try {
        const QList<bills::CriteriaRow> rows = withDb(env_, [&](kv::Database& db) {
            return LastCriteriaStore(db, env_.values.userId, listId_).load();
        });
        // An empty result is set as well, which leaves a grid without criteria for a user who has
        // saved none.
        grid_->setRows(rows);
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::NoIcon);
    }
}

void CriteriaPanel::saveLastCriteria() {
    if (!grid_) return;
    try {
        withDb(env_, [&](kv::Database& db) {
            LastCriteriaStore(db, env_.values.userId, listId_).save(grid_->rows());
        });
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::NoIcon);
    }
}

void CriteriaPanel::clearCriteria() {
    if (grid_) grid_->clearCriteria();
}

bool CriteriaPanel::isField(QWidget* w) const {
    // A widget with a focus proxy, such as the line edit inside a spin box, is skipped because its
    // owner is the real stop. isVisibleTo(window()) also holds before the window is shown, so
    // firstField can be asked early; isVisible() would reject everything then.
    if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || !w->isVisibleTo(window()) || !w->isEnabled())
        return false;
    // Check boxes and radio buttons are neither of these classes and remain stops. The scheme
    // panel is left out as a whole.
    if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) return false;
    return !(schemes_ && schemes_->isAncestorOf(w));
}

QWidget* CriteriaPanel::nextField(QWidget* from) const {
    // The focus chain is a ring, so coming back to the start means there is no other field.
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w)) return nullptr;  // past the panel: its buttons come next
        if (isField(w)) return w;
    }
    return nullptr;
}

QWidget* CriteriaPanel::firstField() const {
    // Widgets outside the panel are passed over here, where nextField would stop, so the search
    // covers the whole ring.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && isField(w)) return w;
    return nullptr;
}

void CriteriaPanel::keyPressEvent(QKeyEvent* e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    QWidget* from = QApplication::focusWidget();
    // The keypad's Enter carries KeypadModifier, which is masked out so that both keys work alike.
    // Enter with Shift, Ctrl or Alt is left to the base class, as is Enter inside the grid.
    if (!enter || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !from || !isAncestorOf(from) ||
        (grid_ && (from == grid_ || grid_->isAncestorOf(from)))) {
        QWidget::keyPressEvent(e);
        return;
    }
    if (QWidget* next = nextField(from)) {
        next->setFocus(Qt::TabFocusReason);
        e->accept();
        return;
    }
    // A key event arrives accepted, so without ignore() Enter would end here and not reach the
    // window.
    e->ignore();
}

}  // namespace reportframe
