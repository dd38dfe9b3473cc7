#include "reportfind.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "basedatapicker.h"
#include "msgbox.h"
#include "otherdatapicker.h"
#include "report.h"
#include "rights.h"
#include "selfreportstore.h"

namespace selfreport {

namespace {

enum Column { ColKey, ColName, ColClass, ColValue, ColKind, ColType, ColNumberName, ColumnCount };

// An editable drop-down whose list is the key's picker.
class PickBox : public QComboBox {
public:
    explicit PickBox(std::function<void()> pick) : pick_(std::move(pick)) { setEditable(true); }
    void showPopup() override { pick_(); }

private:
    std::function<void()> pick_;
};

bool hasPicker(const ReportKey& k) {
    return (k.kind == ReportKey::ItemClass || k.kind == ReportKey::OtherData) && k.classId != 0;
}

}  // namespace

std::optional<QString> pickWithPickers(kv::Database* db, const ReportKey& key, const QString& typed) {
    const bool byCode = key.numberName == 1;
    if (key.kind == ReportKey::ItemClass) {
        kv::basedata::BaseDataPicker p;
        p.setDatabase(db);
        p.ClassId = key.classId;
        p.RightText = QString();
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
    setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
    picker_ = [this](const ReportKey& k, const QString& typed) { return pickWithPickers(s_.db, k, typed); };
    preview_ = [this](kvreport::Report& r) { r.printPreview(this); };

    fps1_ = new QTableWidget(0, ColumnCount);
    fps1_->setObjectName(QStringLiteral("fps1"));
    fps1_->setHorizontalHeaderLabels({QStringLiteral("关键字"), QStringLiteral("关键字代码"),
                                      QStringLiteral("fitemclassid"), QStringLiteral("值"),
                                      QStringLiteral("类别"), QStringLiteral("数据类型"),
                                      QStringLiteral("取代码或名称")});
    for (int c : {ColKey, ColClass, ColKind, ColType, ColNumberName}) fps1_->setColumnHidden(c, true);
    fps1_->setColumnWidth(ColName, 160);
    fps1_->horizontalHeader()->setStretchLastSection(false);
    fps1_->horizontalHeader()->setSectionResizeMode(ColValue, QHeaderView::Stretch);
    fps1_->verticalHeader()->hide();
    fps1_->setSelectionMode(QAbstractItemView::SingleSelection);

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
    resize(480, 320);

    auto* f7 = new QShortcut(QKeySequence(Qt::Key_F7), this);
    connect(f7, &QShortcut::activated, this, [this] { pickKeyValue(activeRow()); });

    loadReportKeys();
    setWindowTitle(s_.reportName + QStringLiteral("查询条件"));
}

void ReportFindWindow::loadReportKeys() {
    withDb(s_, [this](kv::Database& db) {
        const std::optional<ReportDef> def = ReportStore(db).load(s_.reportId);
        if (!def) return;
        query_ = def->type == ReportDef::Query;
        for (const ReportKey& k : keysInText(def->sql, allKeys(db), query_)) addRow(k);
    });
}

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
        editor = new PickBox([this, row] { pickKeyValue(row); });
    } else if (k.fieldType == ReportKey::Date) {
        auto* d = new QDateEdit(QDate::currentDate());
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        editor = d;
    } else {
        editor = new QLineEdit;
    }
    editor->setObjectName(QStringLiteral("value%1").arg(row));
    fps1_->setCellWidget(row, ColValue, editor);
}

QWidget* ReportFindWindow::valueEditor(int row) const { return fps1_->cellWidget(row, ColValue); }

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
    if (auto* d = qobject_cast<QDateEdit*>(w)) d->setDate(QDate::fromString(v, Qt::ISODate));
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(v);
}

int ReportFindWindow::activeRow() const {
    const QWidget* f = QApplication::focusWidget();
    for (int r = 0; r < fps1_->rowCount(); ++r) {
        const QWidget* w = valueEditor(r);
        if (f && w && (f == w || w->isAncestorOf(f))) return r;
    }
    return fps1_->currentRow();
}

void ReportFindWindow::pickKeyValue(int row) {
    if (row < 0 || row >= keys_.size() || !hasPicker(keys_[row])) return;
    try {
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
        checkNumbers(values);
    } catch (const Refused& e) {
        kv::msgBox(e.text(), QMessageBox::Warning);
        return false;
    }
    kvreport::Report report;
    bool reached = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = withDb(
        s_,
        [&](kv::Database& db) {
            reached = true;
            try {
                prepareReport(db, s_.reportId, s_.reportName, values, report);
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
    preview_(report);
    accept();
    return true;
}

void runSelfReport(LibraryState& state, QWidget* parent) {
    const QString code = rightCode(state.reportId);
    const bool allowed = state.db ? kv::isHaveRight(*state.db, code) : kv::isHaveRight(code);
    if (!allowed) return;
    ReportFindWindow w(state, parent);
    w.exec();
}

}  // namespace selfreport
