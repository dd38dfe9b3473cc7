/*
 * Collects the criteria for a bill list, runs the query and passes the rows to the result window.
 * The constructor builds the widgets first and then restores the remembered choices, fields,
 * schemes and criteria into them. From OK, control goes through runQuery and query to the function
 * made by listRead, which turns the criteria and state boxes into conditions for BillQuery. The
 * result window is made on first use and kept while its list is open, so a filter run from reopen
 * refills the same list. Hiding the window saves the criteria and lets reopen return.
 */
#include "bills/framework/window/billfindwindow.h"

#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "basedata/window/basedatapicker.h"
#include "basedata/window/otherdatapicker.h"
#include "bills/framework/window/billresultwindow.h"
#include "common/appsettings.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/programwindow.h"
#include "common/session.h"
#include "ui/windowsize.h"

namespace bills {

namespace {

// One entry of a state box: the caption in UTF-8, and the code kept as item data, which choices()
// reads back.
struct Choice {
    const char* caption;
    int code;
};

}  // namespace

BillFindWindow::BillFindWindow(LibrarySettings& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName(QStringLiteral("frmMainBillFind"));
    setWindowTitle(s_.billCaption + QStringLiteral("查询"));
    kv::openOverOpener(this);
    auto* lay = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("请从下面表格中选择查询条件"), this);
    hint->setObjectName(QStringLiteral("Label1_0"));
    if (s_.kind.queryTab) {
        // the hint, the grid and the fixed criteria on the one tab, the schemes beside it
        auto* tabs = new QTabWidget(this);
        tabs->setObjectName(QStringLiteral("SSTab1"));
        // one tab: nothing to switch to, so the keyboard passes the tab strip by
        tabs->setFocusPolicy(Qt::NoFocus);
        tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
        auto* page = new QWidget(tabs);
        auto* onTab = new QVBoxLayout(page);
        onTab->addWidget(hint);
        auto* row = new QHBoxLayout;
        // Added before the scheme panel joins the same row, so the tab stands on the left, with a
        // stretch of 3 against the panel's 1.
        row->addWidget(tabs, 3);
        buildCriteriaAndSchemes(onTab, row);
        buildStateBoxes(onTab);
        tabs->addTab(page, QStringLiteral("查询条件"));
        lay->addLayout(row);
    } else {
        lay->addWidget(hint);
        auto* middle = new QHBoxLayout;
        buildCriteriaAndSchemes(middle, middle);
        lay->addLayout(middle);
        buildStateBoxes(lay);
    }
    buildButtons(lay);
    resize(900, 520);
    // the criteria grid's four columns whole, beside the schemes where they stand
    kvui::openShowingColumns(this, grid_);
    // The grid's callback reads this member at each call, so a function assigned later replaces
    // the pickers without touching the grid.
    lookupValue = [this](const QueryField& f) { return pickLookupValue(f); };
    // Selects entries by index, so the state boxes must have been filled before this.
    restoreStateChoices();
    loadFields();
    listSchemes();
    loadLastCriteria();
}

// The grid and the scheme panel go into the layouts given: the same row twice when there is no
// tab, or the tab's page and the row around it when there is one.
void BillFindWindow::buildCriteriaAndSchemes(QBoxLayout* gridIn, QBoxLayout* schemesIn) {
    grid_ = new CriteriaGrid(this);
    grid_->lookupValue = [this](const QueryField& f) -> std::optional<QString> {
        return lookupValue ? lookupValue(f) : std::nullopt;
    };
    grid_->setCheckRowsOnLeave(true);
    gridIn->addWidget(grid_, 3);

    // The panel works on the grid, which therefore has to exist first. Its database steps run
    // through withDb with this window's settings, as the query does.
    schemePanel_ = new SchemePanel(
        grid_, s_.kind.kind,
        [this](const std::function<void(kv::Database&)>& step) {
            withDb(s_, [&](kv::Database& db) { step(db); });
        },
        this);
    // The panel's own prompt is taken over before the panel is pointed at this member. The other
    // way round, askText would hold the forwarding function itself and call itself without end.
    askText = schemePanel_->askText;
    schemePanel_->askText = [this](const QString& prompt) -> std::optional<QString> {
        return askText ? askText(prompt) : std::nullopt;
    };
    schemes_ = schemePanel_->list();
    schemesIn->addWidget(schemePanel_, 1);
}

void BillFindWindow::buildStateBoxes(QVBoxLayout* lay) {
    auto* boxes = new QGridLayout;
    // The labels, the options and the shown flags share the index 0 to 5 with pc_. Index 1 is the
    // period box, whose label and options come from the kind.
    const char* labels[] = {"钩稽情况：", nullptr, "审核标志：", "作废标志：", "红蓝字：", "对等核销："};
    const QList<QList<Choice>> rows = {{},
                                       {},
                                       {{"审核", 1}, {"未审核", 2}, {"全部", 10}},
                                       {{"作废", 1}, {"正常", 2}, {"全部", 10}},
                                       {{"红字", 1}, {"蓝字", 0}, {"全部", 10}},
                                       {}};
    const PeriodBox& periods = s_.kind.periodBox;
    bool shown[6] = {true, true, true, true, true, true};
    if (s_.kind.hidesUnusedChoices) shown[0] = shown[5] = false;
    // money bills list red and blue alike: the box stays on 全部
    if (isHeaderOnly(s_.kind)) shown[4] = false;
    // the shown boxes fill the rows three to a row in their order, so a box left out leaves no gap
    int cell = 0;
    for (int i = 0; i < 6; ++i) {
        // A box is made even when it is not shown, because choices() and restoreStateChoices() use
        // pc_ without asking whether the box is visible.
        pc_[i] = new QComboBox(this);
        pc_[i]->setObjectName(QStringLiteral("PC%1").arg(i));
        for (const Choice& c : rows[i]) pc_[i]->addItem(QString::fromUtf8(c.caption), c.code);
        if (i == 1)
            for (const auto& [caption, code] : periods.options) pc_[i]->addItem(caption, code);
        const QString label = labels[i] ? QString::fromUtf8(labels[i]) : periods.label;
        auto* caption = new QLabel(label, this);
        caption->setObjectName(QStringLiteral("Label2_%1").arg(i));
        if (!shown[i]) {
            caption->hide();
            pc_[i]->hide();
            continue;
        }
        // A cell takes two grid columns, the caption and its box. With box 0 left out, box 4 gets
        // cell 3 and so stands in row 1, columns 0 and 1.
        boxes->addWidget(caption, cell / 3, (cell % 3) * 2);
        boxes->addWidget(pc_[i], cell / 3, (cell % 3) * 2 + 1);
        ++cell;
    }
    // Boxes 0 and 5 have no options, and choices() does not read them.
    pc_[0]->setEnabled(false);
    pc_[5]->setEnabled(false);
    if (!s_.kind.queryChoice.options.isEmpty()) {
        const QueryChoice& qc = s_.kind.queryChoice;
        choice_ = new QComboBox(this);
        choice_->setObjectName(QStringLiteral("PCChoice"));
        for (const ChoiceOption& o : qc.options) choice_->addItem(o.caption, o.code);
        // The options are not empty here, so the upper bound is at least 0, and an initial index
        // past the end selects the last option.
        choice_->setCurrentIndex(qBound(0, qc.initialIndex, int(qc.options.size()) - 1));
        // on a row of its own below the state boxes
        const int row = (cell + 2) / 3;
        // The row is rounded up to the first free one: 4 boxes give (4 + 2) / 3 = 2 and 3 boxes
        // give 1.
        boxes->addWidget(new QLabel(qc.label + QStringLiteral("："), this), row, 0);
        boxes->addWidget(choice_, row, 1);
    }
    lay->addLayout(boxes);
}

void BillFindWindow::buildButtons(QVBoxLayout* lay) {
    auto* buttons = new QHBoxLayout;
    auto* clear = new QPushButton(QStringLiteral("清空查询条件"), this);
    clear->setObjectName(QStringLiteral("cmdClearSeek"));
    auto* ok = new QPushButton(QStringLiteral("确定(&Q)"), this);
    ok->setObjectName(QStringLiteral("cmdXPOK"));
    auto* close = new QPushButton(QStringLiteral("取消(&E)"), this);
    close->setObjectName(QStringLiteral("cmdXPClose"));
    // Enter anywhere in the window runs the query, never a scheme or clearing command
    for (QPushButton* b : {clear, close}) b->setAutoDefault(false);
    ok->setDefault(true);
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &BillFindWindow::onOk);
    connect(close, &QPushButton::clicked, this, &BillFindWindow::onClose);
    connect(clear, &QPushButton::clicked, this, &BillFindWindow::clearCriteria);
}

// A classKind of 0 opens the base data picker, other values the other data picker. A picker that
// reports no choice gives an empty result, which is not the same as an empty text. The field's
// numberName decides what is taken: PickedText for 0, else PickedName.
std::optional<QString> BillFindWindow::pickLookupValue(const QueryField& f) {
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
}

void BillFindWindow::restoreStateChoices() {
    // period choice remembered per kind, up to the kind's last remembered entry
    const PeriodBox& periods = s_.kind.periodBox;
    bool okIndex = false;
    kv::IniFile ini(iniPath());
    const QString key = QStringLiteral("A1%1").arg(s_.kind.kind);
    QString stored = ini.read(QStringLiteral("KvStock"), key);
    // With nothing stored for the kind, its initial index is written at once and then used like a
    // remembered one.
    if (stored.isEmpty()) {
        stored = QString::number(periods.initialIndex);
        ini.write(QStringLiteral("KvStock"), key, stored);
    }
    int period = stored.trimmed().toInt(&okIndex);
    // A text that is not a number, a negative number or an index past lastRemembered falls back to
    // the initial choice. With lastRemembered at 3, a stored 5 is dropped.
    if (!okIndex || period < 0 || period > periods.lastRemembered) period = periods.initialIndex;
    pc_[1]->setCurrentIndex(period);
    // These are positions in the lists, not codes: 全部 for the audit mark, 正常 for the void mark and
    // 全部 for red and blue.
    pc_[2]->setCurrentIndex(2);
    pc_[3]->setCurrentIndex(1);
    pc_[4]->setCurrentIndex(2);
    if (s_.findMode != FindMode::Query) {
        // a pick lists audited bills that are not void
        pc_[2]->setCurrentIndex(0);
        pc_[3]->setCurrentIndex(1);
        // Locked as well as preset, so that a pick cannot be widened to unaudited or void bills.
        pc_[2]->setEnabled(false);
        pc_[3]->setEnabled(false);
    }
}

BillFindWindow::~BillFindWindow() = default;

QString BillFindWindow::iniPath() const { return kv::sessionSettingsFile(); }

void BillFindWindow::loadFields() {
    try {
        grid_->setFields(withDb(s_, [&](kv::Database& db) { return loadQueryFields(db, s_.kind.kind); }));
    } catch (const kv::DbError& e) {
        // A failed read leaves the window open with no fields to choose from; the exception does
        // not leave the constructor, which calls this.
        grid_->setFields({});
        kv::msgBox(e.text(), QMessageBox::Critical);
    }
}

QList<CriteriaRow> BillFindWindow::rows() const { return grid_->rows(); }

void BillFindWindow::setRows(const QList<CriteriaRow>& rows) { grid_->setRows(rows); }

void BillFindWindow::clearCriteria() { grid_->clearCriteria(); }

void BillFindWindow::chooseField(int row, int fieldIndex) { grid_->chooseField(row, fieldIndex); }

void BillFindWindow::chooseWord(int row, const QString& word) { grid_->chooseWord(row, word); }

void BillFindWindow::setJoin(int row, const QString& word) { grid_->setJoin(row, word); }

void BillFindWindow::setValue(int row, const QString& value) { grid_->setValue(row, value); }

// Takes the codes stored with the entries, not their positions: in the last box 红字 is index 0 but
// code 1.
StateChoices BillFindWindow::choices() const {
    StateChoices c;
    c.period = PeriodChoice(pc_[1]->currentData().toInt());
    c.audit = pc_[2]->currentData().toInt();
    c.voided = pc_[3]->currentData().toInt();
    c.red = pc_[4]->currentData().toInt();
    return c;
}

// Reads the widgets now and returns a function that does the database work later. That function
// reports a refused condition through its refusal argument, which must not be null, together with
// an empty result; database errors pass through it as exceptions.
BillFindWindow::ListRead BillFindWindow::listRead() const {
    const QList<QueryField> fields = grid_->fields();
    const QList<CriteriaRow> criteria = trimmedRows(rows());
    const StateChoices states = choices();
    const std::optional<int> choice =
        choice_ ? std::optional<int>(choice_->currentData().toInt()) : std::optional<int>();
    // Local copies, so that the function below captures values and not the window. Changes made in
    // the window after this call do not reach it.
    const BillKindDef kind = s_.kind;
    const QString pickerFilter = s_.pickerFilter;
    const int cap = cap_;
    const Viewer viewer = Viewer::fromSession();
    const QDate today = QDate::currentDate();
    return [=](kv::Database& db, QString* refusal) -> std::optional<QueryResult> {
        // The conditions are built in turn and the first one refused ends the read, so BillQuery
        // never runs with a part of them.
        ConditionSql seek = ConditionBuilder(fields).build(criteria);
        if (!seek.ok) {
            *refusal = seek.error;
            return std::nullopt;
        }
        const ConditionSql main = buildMainCondition(db, states, today);
        if (!main.ok) {
            *refusal = main.error;
            return std::nullopt;
        }
        if (choice) {
            // the kind's choice compares a line's columns: it goes with the criteria, the period and
            // state choices read the header alone
            const ConditionSql extra = buildChoiceCondition(kind.queryChoice, *choice);
            if (!extra.ok) {
                *refusal = extra.error;
                return std::nullopt;
            }
            seek.sql += extra.sql;
            // The values are added at the end, as the text was, so both stay in the same order.
            seek.params.insert(seek.params.end(), extra.params.begin(), extra.params.end());
        }
        BillQuery q(db, kind, viewer);
        q.setLineCap(cap);
        q.setPickerFilter(pickerFilter);
        return q.run(seek, main);
    };
}

// An empty result means either a refused condition or a database error. With showErrors false
// neither is reported, and the caller cannot tell them apart.
std::optional<QueryResult> BillFindWindow::query(bool showErrors) {
    try {
        const ListRead read = listRead();
        return withDb(s_, [&](kv::Database& db) -> std::optional<QueryResult> {
            QString refusal;
            std::optional<QueryResult> r = read(db, &refusal);
            if (!r && showErrors) kv::msgBox(refusal, QMessageBox::Warning);
            return r;
        });
    } catch (const kv::DbError& e) {
        if (showErrors) kv::msgBox(e.text(), QMessageBox::Critical);
        return std::nullopt;
    }
}

BillResultWindow* BillFindWindow::resultWindow() {
    // Given this window's parent as well as this window, which is itself hidden while the list is
    // shown.
    if (!result_) result_ = std::make_unique<BillResultWindow>(s_, this, parentWidget());
    return result_.get();
}

bool BillFindWindow::runQuery() {
    std::optional<QueryResult> r = query(true);
    if (!r) return false;
    // Read before the result is moved into the window; r must not be relied on after that.
    const bool truncated = r->truncated;
    resultWindow()->setResult(std::move(*r));
    if (truncated) kv::msgBox(BillQuery::truncatedText(cap_), QMessageBox::Information);
    return true;
}

// Runs the criteria as they stand in the grid now and returns the rows, leaving it to the caller
// to show them.
std::optional<QueryResult> BillFindWindow::requery() { return query(true); }

void BillFindWindow::onOk() {
    setCursor(Qt::WaitCursor);
    const bool ok = runQuery();
    unsetCursor();
    // After a refusal or an error the window stays open with its criteria, so they can be
    // corrected.
    if (!ok) return;
    // Hiding also saves the criteria and ends a waiting reopen(), both through hideEvent.
    hide();
    // On the first run the list is not visible yet, and exec() holds this call until the user
    // closes it. When the window was reopened over a visible list, runQuery has already refilled
    // that list and hiding is enough.
    if (!resultWindow()->isVisible()) {
        resultWindow()->exec();
        // the list closed: so does the query
        result_.reset();
        reject();
    }
}

// With a list open, cancelling goes back to it and leaves its rows alone. Without one, it ends the
// whole query.
void BillFindWindow::onClose() {
    if (result_ && result_->isVisible())
        hide();
    else
        reject();
}

bool BillFindWindow::pickValue(int row) { return grid_->pickValue(row); }

void BillFindWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // opened again (过滤) as it first opens: the keyboard on the first row's field, so Enter runs it
    grid_->setCurrentCell(0, CriteriaGrid::cCaption);
    grid_->setFocus();
}

// OK and cancel both pass through here, so the criteria are saved even when no query ran. The
// signal comes last, so the saving is done before reopen() goes on.
void BillFindWindow::hideEvent(QHideEvent* e) {
    saveLastCriteria();
    QDialog::hideEvent(e);
    emit hidden();
}

// Shows the window again and returns when it has been hidden, by whichever button. A call while it
// is visible does nothing.
void BillFindWindow::reopen() {
    if (isVisible()) return;
    QEventLoop loop;
    // Connected before the window is shown, so that no hiding can be missed and leave the loop
    // running.
    const QMetaObject::Connection done = connect(this, &BillFindWindow::hidden, &loop, &QEventLoop::quit);
    const bool wasModal = testAttribute(Qt::WA_ShowModal);
    // Modality takes effect when a window is shown, so it is set before show() and put back after
    // the loop.
    setAttribute(Qt::WA_ShowModal, true);
    show();
    loop.exec(QEventLoop::DialogExec);
    disconnect(done);
    setAttribute(Qt::WA_ShowModal, wasModal);
}

// Both entries are kept per bill kind. Of the state boxes the period alone is remembered; the
// others start from their defaults in each new window.
void BillFindWindow::saveLastCriteria() {
    kv::saveAppSetting(QStringLiteral("Kvrel"), QStringLiteral("Find"),
                       QStringLiteral("Find%1").arg(s_.kind.kind), criteriaToText(rows()));
    // The index is written even when it lies past lastRemembered; restoreStateChoices() rejects it
    // on reading.
    kv::IniFile(iniPath()).write(QStringLiteral("KvStock"), QStringLiteral("A1%1").arg(s_.kind.kind),
                                 QString::number(pc_[1]->currentIndex()));
}

void BillFindWindow::loadLastCriteria() {
    setRows(criteriaFromText(kv::getAppSetting(QStringLiteral("Kvrel"), QStringLiteral("Find"),
                                               QStringLiteral("Find%1").arg(s_.kind.kind))));
}

void BillFindWindow::listSchemes() { schemePanel_->listSchemes(); }

bool BillFindWindow::saveScheme() { return schemePanel_->saveScheme(); }

bool BillFindWindow::loadScheme(qint64 id) { return schemePanel_->loadScheme(id); }

bool BillFindWindow::deleteSelectedScheme() { return schemePanel_->deleteSelectedScheme(); }

}  // namespace bills
