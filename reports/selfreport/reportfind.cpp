/*
 * Asks for the values of the keys that one stored report names, then runs that report. Building
 * the window loads the report chosen in the shared LibraryState, finds the keys in its statement
 * and gives each one a grid row with an editor suited to it. Confirming reads the editors back,
 * checks the values, plans the run, loads the template, fetches the records and shows the preview,
 * in that order; a failure or a cancel ends the run and leaves the window open. Row r of the grid
 * and entry r of keys_ describe the same key, so both must grow together. The caller sets reportId
 * and reportName before the window is built.
 */
#include "reports/selfreport/reportfind.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

#include "basedata/window/basedatapicker.h"
#include "basedata/window/otherdatapicker.h"
#include "common/connection.h"
#include "common/msgbox.h"
#include "common/programwindow.h"
#include "common/rights.h"
#include "reportengine/report.h"
#include "reports/frame/queryrunner.h"
#include "reports/selfreport/selfreportstore.h"
#include "ui/datebox.h"

namespace selfreport {

namespace {

// The order here must match the header labels set in the constructor. ColumnCount comes out as 7
// and sizes the grid, so a new column goes before it.
enum Column { ColKey, ColName, ColClass, ColValue, ColKind, ColType, ColNumberName, ColumnCount };

// An editable drop-down whose list is the key's picker.
class PickBox : public QComboBox {
public:
    // Being editable is what gives the box a line edit, which addRow and eventFilter use without
    // testing for null.
    explicit PickBox(std::function<void()> pick) : pick_(std::move(pick)) { setEditable(true); }
    // The base class is not called, so the arrow opens the picker and no drop-down list appears.
    void showPopup() override { pick_(); }

private:
    std::function<void()> pick_;
};

// A key of a picker kind with class 0 has nothing to pick from; it gets a plain editor, and
// pickKeyValue ignores it.
bool hasPicker(const ReportKey& k) {
    return (k.kind == ReportKey::ItemClass || k.kind == ReportKey::OtherData) && k.classId != 0;
}

}  // namespace

std::optional<QString> pickWithPickers(kv::Database* db, const ReportKey& key, const QString& typed) {
    // Choice 1 asks for the code and any other value for the name: with code "001" and name "Cash"
    // picked, choice 1 returns "001" and choice 2 returns "Cash".
    const bool byCode = key.numberName == 1;
    if (key.kind == ReportKey::ItemClass) {
        kv::basedata::BaseDataPicker p;
        p.setDatabase(db);
        p.ClassId = key.classId;
        p.RightText = QString();
        // The typed text is looked up in the column that will be returned, number or name. An
        // empty PickedText counts as nothing picked even when the name is wanted, so the caller
        // leaves the old value alone.
        if (!p.showBaseData(key.classId, byCode ? QStringLiteral("fNumber") : QStringLiteral("fName"),
                            typed.trimmed(), QString(), 1,
                            QString::fromLatin1(kv::basedata::kBaseDataCode)) ||
            p.PickedText.isEmpty())
            return std::nullopt;
        return byCode ? p.PickedText : p.PickedName;
    }
    kv::basedata::OtherDataPicker p;
    p.setDatabase(db);
    if (!p.pickOtherData(1, key.classId, QString(), QString::fromLatin1(kv::basedata::kOtherPickCode)) ||
        p.PickedText.isEmpty())
        return std::nullopt;
    return byCode ? p.PickedText : p.PickedName;
}

ReportFindWindow::ReportFindWindow(LibraryState& state, QWidget* parent) : QDialog(parent), s_(state) {
    setObjectName(QStringLiteral("frmReportFind"));
    // Both defaults can be replaced through the setters. The picker reads s_.db when it is called,
    // not when the window is built.
    picker_ = [this](const ReportKey& k, const QString& typed) { return pickWithPickers(s_.db, k, typed); };
    preview_ = [this](kvreport::Report& r) { r.printPreview(this); };

    fps1_ = new QTableWidget(0, ColumnCount);
    fps1_->setObjectName(QStringLiteral("fps1"));
    fps1_->setHorizontalHeaderLabels({QStringLiteral("关键字"), QStringLiteral("关键字代码"),
                                      QStringLiteral("fitemclassid"), QStringLiteral("值"),
                                      QStringLiteral("类别"), QStringLiteral("数据类型"),
                                      QStringLiteral("取代码或名称")});
    // The hidden columns carry the key's stored settings; the user sees just the caption and the
    // value.
    for (int c : {ColKey, ColClass, ColKind, ColType, ColNumberName}) fps1_->setColumnHidden(c, true);
    fps1_->setColumnWidth(ColName, 160);
    fps1_->horizontalHeader()->setStretchLastSection(false);
    fps1_->horizontalHeader()->setSectionResizeMode(ColValue, QHeaderView::Stretch);
    fps1_->verticalHeader()->hide();
    fps1_->setSelectionMode(QAbstractItemView::SingleSelection);
    fps1_->setSelectionBehavior(QAbstractItemView::SelectRows);  // the row a typed key goes to shows

    auto* tabs = new QTabWidget;
    auto* page = new QWidget;
    auto* pl = new QVBoxLayout(page);
    pl->addWidget(fps1_);
    tabs->addTab(page, QStringLiteral("查询条件"));

    ok_ = new QPushButton(QStringLiteral("确定(&Q)"));
    ok_->setObjectName(QStringLiteral("cmdXPOK"));
    auto* close = new QPushButton(QStringLiteral("取消(&E)"));
    close->setObjectName(QStringLiteral("cmdXPClose"));
    connect(ok_, &QPushButton::clicked, this, [this] { runReport(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(close);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(tabs);
    lay->addLayout(buttons);
    kv::makeFixedDialog(*this, QSize(480, 320));

    auto* f7 = new QShortcut(QKeySequence(Qt::Key_F7), this);
    // F7 works from inside an editor as well as from the grid, because activeRow looks at the
    // focus before the current row.
    connect(f7, &QShortcut::activated, this, [this] { pickKeyValue(activeRow()); });

    loadReportKeys();
    setWindowTitle(s_.reportName + QStringLiteral("查询条件"));
    // the grid starts on the first value, and a key typed on a row goes into that row's value
    fps1_->installEventFilter(this);
    // This has to follow loadReportKeys, since there is no cell to select until the rows exist. A
    // report without keys leaves the current row at -1.
    if (fps1_->rowCount() > 0) fps1_->setCurrentCell(0, ColValue);
    fps1_->setFocus();
}

bool ReportFindWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched != fps1_) {
        // up and down in a typed value go to the row above or below, as in the grid
        const bool vertical =
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && key->modifiers() == Qt::NoModifier;
        for (int r = 0; vertical && r < fps1_->rowCount(); ++r) {
            QWidget* w = valueEditor(r);
            if (w != watched && (!w || w->focusProxy() != watched)) continue;
            // The target row is held within the grid: with 3 rows, Down on row 2 gives qBound(0,
            // 3, 2) = 2 and Up on row 0 gives 0. Focus returns to the grid, so the next typed
            // character starts a new value there.
            fps1_->setCurrentCell(qBound(0, r + (key->key() == Qt::Key_Down ? 1 : -1), fps1_->rowCount() - 1),
                                  ColValue);
            fps1_->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    QWidget* editor = valueEditor(fps1_->currentRow());
    // Enter and Escape carry control characters as text, and Ctrl or Alt combinations are
    // commands, so none of these count as typing and they keep their usual effect in the grid.
    const bool typed = !key->text().isEmpty() && key->text().at(0).isPrint() &&
                       !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // With no current row valueEditor returns null, and the key goes on to the grid.
    if (!editor || (!typed && key->key() != Qt::Key_F2)) return QDialog::eventFilter(watched, event);
    // as in a spreadsheet: a typed key replaces the value, F2 edits it where it stands
    QWidget* target = editor;
    if (auto* c = qobject_cast<QComboBox*>(editor)) target = c->lineEdit();
    editor->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(target)) {
        if (typed)
            e->selectAll();
        else
            e->end(false);
    }
    if (typed) {
        // The grid received the key, so the editor needs a copy of it or the first character would
        // be lost. A line edit that has this filter sends the copy through here again; it is not
        // Up or Down, so it passes on to the editor.
        QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
        QApplication::sendEvent(target, &copy);
    }
    return true;
}

// A report that no longer exists leaves the grid empty. The report's type is read first because
// keysInText needs to know whether the text is a query or a procedure.
void ReportFindWindow::loadReportKeys() {
    withDb(s_, [this](kv::Database& db) {
        const std::optional<ReportDef> def = ReportStore(db).load(s_.reportId);
        if (!def) return;
        query_ = def->type == ReportDef::Query;
        for (const ReportKey& k : keysInText(def->sql, allKeys(db), query_)) addRow(k);
    });
}

// Appends one row and its key together, which keeps the row number equal to the index in keys_.
void ReportFindWindow::addRow(const ReportKey& k) {
    const int row = fps1_->rowCount();
    fps1_->insertRow(row);
    auto cell = [&](int col, const QString& text) {
        auto* it = new QTableWidgetItem(text);
        it->setFlags(it->flags() & ~Qt::ItemIsEditable);
        fps1_->setItem(row, col, it);
    };
    cell(ColKey, k.key);
    cell(ColName, k.name);
    cell(ColClass, QString::number(k.classId));
    cell(ColKind, QString::number(k.kind));
    cell(ColType, QString::number(k.fieldType));
    cell(ColNumberName, QString::number(k.numberName));
    keys_ << k;
    QWidget* editor = nullptr;
    if (hasPicker(k)) {
        // The row number is captured by value and stays right because rows are only appended.
        editor = new PickBox([this, row] { pickKeyValue(row); });
    } else if (k.fieldType == ReportKey::Date) {
        auto* d = new kv::DateBox(QDate::currentDate());
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        editor = d;
    } else {
        editor = new QLineEdit;
    }
    editor->setObjectName(QStringLiteral("value%1").arg(row));
    // a date keeps up and down for its own steps
    if (auto* c = qobject_cast<QComboBox*>(editor)) c->lineEdit()->installEventFilter(this);
    if (qobject_cast<QLineEdit*>(editor)) editor->installEventFilter(this);
    fps1_->setCellWidget(row, ColValue, editor);
}

QWidget* ReportFindWindow::valueEditor(int row) const { return fps1_->cellWidget(row, ColValue); }

// Dates come back as ISO text, for example 2024-03-05, whatever the display format is; setValue
// parses the same form.
QString ReportFindWindow::value(int row) const {
    QWidget* w = valueEditor(row);
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* d = qobject_cast<QDateEdit*>(w)) return d->date().toString(Qt::ISODate);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    return {};
}

void ReportFindWindow::setValue(int row, const QString& v) {
    QWidget* w = valueEditor(row);
    if (auto* c = qobject_cast<QComboBox*>(w)) c->setEditText(v);
    // Text that is not an ISO date parses to an invalid QDate, which the date edit ignores, so the
    // old date stays.
    if (auto* d = qobject_cast<QDateEdit*>(w)) d->setDate(QDate::fromString(v, Qt::ISODate));
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(v);
}

// Focus may sit on a child of the cell's editor, hence the ancestor test. When no editor has the
// focus, the grid's current row is used, which may be -1.
int ReportFindWindow::activeRow() const {
    const QWidget* f = QApplication::focusWidget();
    for (int r = 0; r < fps1_->rowCount(); ++r) {
        const QWidget* w = valueEditor(r);
        if (f && w && (f == w || w->isAncestorOf(f))) return r;
    }
    return fps1_->currentRow();
}

void ReportFindWindow::pickKeyValue(int row) {
    // Covers -1 from an empty grid as well as rows whose value is typed by hand.
    if (row < 0 || row >= keys_.size() || !hasPicker(keys_[row])) return;
    try {
        // Cancelling the picker gives nullopt and keeps the typed value; a thrown error is shown
        // and the window stays usable.
        if (const std::optional<QString> v = picker_(keys_[row], value(row))) setValue(row, *v);
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::NoIcon);
    } catch (const std::exception& e) {
        kv::msgBox(QString::fromUtf8(e.what()), QMessageBox::NoIcon);
    }
}

bool ReportFindWindow::runReport() {
    QList<KeyValue> values;
    for (int r = 0; r < keys_.size(); ++r)
        values << KeyValue{keys_[r].key, keys_[r].name, keys_[r].fieldType, value(r)};
    try {
        // Values are checked before any database work, so a refused value costs no connection and
        // shows as a warning.
        checkValues(values);
    } catch (const Refused& e) {
        kv::msgBox(e.text(), QMessageBox::Warning);
        return false;
    }
    kvreport::Report report;
    ReportRun run;
    // Tells a failed connection from a failed plan: it stays false when withDb gives up before
    // calling the lambda, and only then is the connection message shown below.
    bool reached = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = withDb(
        s_,
        [&](kv::Database& db) {
            reached = true;
            try {
                run = planReport(db, s_.reportId, values);
                loadTemplate(report, run.module, s_.reportName);
            } catch (const Refused& r) {  // shown like the engine's failures, with the critical icon
                throw kv::DbError(kv::DbErrorKind::Statement, r.text());
            }
        },
        QMessageBox::Critical);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        if (!reached) kv::msgBox(QStringLiteral("数据库连接失败!"), QMessageBox::Warning);
        return false;
    }
    if (!fetchRows(run, report)) return false;
    // The report is a local object, so the preview has to be done with it on return. The window is
    // accepted after that, which keeps it as the preview's parent while it is open.
    preview_(report);
    accept();
    return true;
}

bool ReportFindWindow::fetchRows(const ReportRun& run, kvreport::Report& report) {
    // With a database handed in and no connection factory, the statement runs directly on that
    // database, without a wait window or a way to cancel.
    if (s_.db && !s_.connect)
        return withDb(
            s_, [&](kv::Database& db) { fetchReport(db, run, report); }, QMessageBox::Critical);
    // the statement runs on a connection of its own while the wait window offers 取消; a cancelled run
    // leaves the window as it was
    auto filled = std::make_shared<kvreport::Report>(report);
    // The lambda holds its own copy of the plan and a share of the report copy, so it refers to no
    // local variable of this function. The caller's report is replaced only after a successful
    // run.
    const reportframe::QueryOutcome out =
        reportframe::QueryRunner::run(this, s_.connect ? s_.connect : kv::ownConnectionFactory(),
                                      [run, filled](kv::Database& db, const reportframe::CancelFlag& cancel) {
                                          fetchReport(db, run, *filled, &cancel);
                                          return reportframe::ReportResult();
                                      });
    if (out.cancelled) return false;
    if (!out.ok) {
        kv::msgBox(out.error, QMessageBox::Critical);
        return false;
    }
    report = *filled;
    return true;
}

void runSelfReport(LibraryState& state, QWidget* parent) {
    const QString code = rightCode(state.reportId);
    // The right is looked up on the state's own database when there is one. Without the right the
    // function returns before a window is built.
    const bool allowed = state.db ? kv::isHaveRight(*state.db, code) : kv::isHaveRight(code);
    if (!allowed) return;
    ReportFindWindow w(state, parent);
    w.exec();
}

}  // namespace selfreport
