/*
 * Builds the SQL conditions, result window settings, criteria bars and criteria windows that the
 * stock summaries have in common. The condition builders return text with placeholders and push
 * the matching values on the caller's list, so the texts must enter the query in the order of the
 * calls. A criteria bar takes two calls, and finishCriteriaBar works on the layout that
 * startCriteriaBar installed. KeptSettings follows its boxes through signals and writes their last
 * values when it is destroyed.
 */
#include "reports/stock/summarysupport.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "common/inifile.h"
#include "common/rows.h"
#include "common/stock/stockmovement.h"
#include "reports/frame/criteriapanel.h"

using reportframe::Criterion;

namespace stockreport {

namespace {

// The heading texts of a month summary's panel: both months, then the ranges in the order
// monthSummaryFind adds them.
enum MonthSummaryHeading { kFromHeading, kToHeading, kItemHeading, kSecondHeading };

}  // namespace

// ---- teams ----

QString teamCondition(kv::Database& db, const QString& billColumn, const reportframe::CodeRange& r,
                      bool noTeam, kv::Params& params) {
    const QString bills =
        QStringLiteral(
            " AND %1 IN (SELECT h.finterid FROM icstockbill h LEFT JOIN tblItem d ON d.fitemid = "
            "h.fDeptId AND d.fitemclassid = 5 WHERE ")
            .arg(billColumn);
    // Returns before a value is pushed, as this condition has no placeholder. The join is limited
    // to class 5, so a bill whose fDeptId names no department counts as having no team too.
    if (noTeam) return bills + QStringLiteral("d.fitemid IS NULL)");
    QStringList parts;
    const QString from = r.from.trimmed(), to = r.to.trimmed();
    if (!from.isEmpty()) {
        parts << kv::codeCompare(db, QStringLiteral("d.fNumber"), QStringLiteral(">="));
        params.push_back(from);
    }
    // Pushed after the lower bound, because the conditions are joined in that order. From "01"
    // with an open end gives one condition and one value; a bill without a department then drops
    // out, since a comparison with NULL is not true.
    if (!to.isEmpty()) {
        parts << kv::codeCompare(db, QStringLiteral("d.fNumber"), QStringLiteral("<="));
        params.push_back(to);
    }
    if (parts.isEmpty()) return {};
    return bills + parts.join(QStringLiteral(" AND ")) + u')';
}

QString billFieldCondition(const QString& billColumn, const QString& field, int classId, const QString& code,
                           kv::Params& params) {
    // One value for the one placeholder; the column names and the class are written into the SQL
    // text itself.
    params.push_back(code.trimmed());
    return QStringLiteral(
               " AND %1 IN (SELECT h.finterid FROM icstockbill h LEFT JOIN tblItem d ON d.fitemid = h.%2 "
               "AND d.fitemclassid = %3 WHERE coalesce(d.fNumber, '') = ?)")
        .arg(billColumn, field)
        .arg(classId);
}

// ---- summary windows ----

reportframe::ReportDef summaryReportFrame(const char* window, const char* caption, int reportId) {
    reportframe::ReportDef d;
    d.windowName = QString::fromLatin1(window);
    d.caption = QString::fromUtf8(caption);
    d.widthKey = QStringLiteral("R") + d.windowName;
    // One key for the windows built from this record, so they share their frozen-column count. The
    // width key differs by window: "frmX" gives "RfrmX".
    d.lockKey = QStringLiteral("ReportA711");
    d.reportId = reportId;
    d.printing = reportframe::Printing::Engine;
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    d.toolbar = auditToolbar();
    d.drillCaption = QStringLiteral("关联报表查看");
    d.drillKey = QKeySequence(Qt::CTRL | Qt::Key_R);
    d.drillMenu = QStringLiteral("关联报表(&V)");
    return d;
}

// ---- kept settings ----

KeptSettings::KeptSettings(const QString& file, const QString& section, QObject* owner)
    : QObject(owner), file_(file), section_(section) {}

KeptSettings::~KeptSettings() {
    // Works from values_ and not from the boxes, which may already be gone when the owner deletes
    // its children.
    const kv::IniFile ini(file_);
    for (auto it = values_.cbegin(); it != values_.cend(); ++it) ini.write(section_, it.key(), it.value());
}

QString KeptSettings::read(const QString& key, const QString& def) const {
    const kv::IniFile ini(file_);
    const QString v = ini.read(section_, key);
    // An empty stored text counts as missing, so a box the user cleared comes back with its
    // default at the next opening.
    if (!v.isEmpty()) return v;
    ini.write(section_, key, def);
    return def;
}

void KeptSettings::bind(QLineEdit* box, const QString& key, const QString& def) {
    box->setText(read(key, def));
    // Entered before the connection is made, so a box left untouched has a value to write back
    // too.
    values_.insert(key, box->text());
    connect(box, &QLineEdit::textChanged, this, [this, key](const QString& t) { values_.insert(key, t); });
}

void KeptSettings::bind(QCheckBox* box, const QString& key, bool def) {
    // Text other than 1 leaves the box unticked and is written back as 0 at the end.
    box->setChecked(read(key, def ? QStringLiteral("1") : QStringLiteral("0")).trimmed() ==
                    QLatin1String("1"));
    values_.insert(key, box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    connect(box, &QCheckBox::toggled, this,
            [this, key](bool on) { values_.insert(key, on ? QStringLiteral("1") : QStringLiteral("0")); });
}

// ---- bars ----

void placeAboveGrid(QWidget* window, QWidget* grid, QWidget* bar) {
    auto* lay = qobject_cast<QBoxLayout*>(window->layout());
    if (!lay) return;
    // Inserting at the grid's place moves the grid down: headings at 0 and grid at 1 become
    // headings, bar, grid. A grid that is not directly in this layout gives -1, and the bar goes
    // to the end.
    const int at = lay->indexOf(grid);
    lay->insertWidget(at < 0 ? lay->count() : at, bar);
}

reportframe::CriteriaPanel* startCriteriaBar(QWidget* bar, const reportframe::ReportEnv& env) {
    bar->setObjectName(QStringLiteral("criteriaBar"));
    // The bar must not have a layout yet: Qt does not install a second one, and finishCriteriaBar
    // relies on finding this type.
    auto* lay = new QHBoxLayout(bar);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* panel = new reportframe::CriteriaPanel(env, bar);
    panel->setObjectName(QStringLiteral("panel"));
    lay->addWidget(panel);
    return panel;
}

void finishCriteriaBar(QWidget* bar, QDialog* window, const QString& runText, std::function<void()> run) {
    auto* lay = static_cast<QHBoxLayout*>(bar->layout());
    auto* ok = new QPushButton(runText, bar);
    ok->setObjectName(QStringLiteral("cmdXPOK"));
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), bar);
    close->setObjectName(QStringLiteral("cmdXPClose"));
    lay->addWidget(ok);
    lay->addWidget(close);
    lay->addStretch(1);
    // The bar is the context object, so run is not called once the bar is gone; what run captures
    // must live as long as the bar.
    QObject::connect(ok, &QPushButton::clicked, bar, std::move(run));
    QObject::connect(close, &QPushButton::clicked, window, &QDialog::reject);
}

QList<reportframe::ToolButton> auditToolbar() {
    return {{QStringLiteral("Refresh"), QStringLiteral("刷新")},
            {QStringLiteral("Filter"), QStringLiteral("过滤")},
            {},
            {QStringLiteral("Check"), QStringLiteral("审核")},
            {},
            {QStringLiteral("Preview"), QStringLiteral("预览")},
            {QStringLiteral("Print"), QStringLiteral("打印")},
            {},
            {QStringLiteral("Exit"), QStringLiteral("关闭")}};
}

QList<reportframe::ToolButton> filterToolbar() {
    return {{QStringLiteral("Filter"), QStringLiteral("过滤")},
            {},
            {QStringLiteral("Preview"), QStringLiteral("预览")},
            {QStringLiteral("Print"), QStringLiteral("打印")},
            {},
            {QStringLiteral("Exit"), QStringLiteral("关闭")}};
}

// December 2023 gives 24288 and January 2024 gives 24289, so the step over the year end is still
// one.
int monthIndex(const QDate& d) { return d.year() * 12 + d.month(); }

QString monthOrderRefusal(const reportframe::Criteria& c) {
    // From 20 to 1 February 2024 passes, as both dates give 24290.
    return monthIndex(c.dateFrom) > monthIndex(c.dateTo) ? QStringLiteral("起始日期应小于或等于截止日期!")
                                                         : QString();
}

reportframe::FindDef monthSummaryFind(const MonthSummaryFind& m) {
    reportframe::FindDef d;
    d.windowName = m.window;
    d.caption = m.caption;
    d.tab = m.tab;
    // Holds a copy of m, because the function runs after monthSummaryFind has returned.
    d.build = [m](reportframe::CriteriaPanel& p) {
        p.toWord = QStringLiteral("至:");
        p.lastDateCaption = QStringLiteral("截止日期:");
        p.statusCaption = QStringLiteral("单据状态:");
        const QDate today = QDate::currentDate();
        p.addDateRange(QStringLiteral("起始日期:"), QDate(today.year(), today.month(), 1), today,
                       QStringLiteral("yyyy-MM"));
        // The order of these calls fixes the heading positions: the months take 0 and 1, the item
        // range 2 and the second range 3. A criterion added before them would shift the positions
        // that headingLine reads.
        p.addCodeRange(Criterion::Item, m.itemCaption, 3);
        p.addCodeRange(m.secondKey, m.secondCaption, m.secondClass);
        p.addStatus();
        if (m.extra) m.extra(p);
    };
    // the pickers show months: they are compared as months
    d.validate = monthOrderRefusal;
    d.headingLine = [m](const reportframe::Criteria&, const QStringList& h) {
        return QStringLiteral("起始日期：") + h.value(kFromHeading) + QStringLiteral(" 截止日期：") +
               h.value(kToHeading) + QStringLiteral("\r\n") +
               (m.tipItemCaption.isEmpty() ? m.itemCaption : m.tipItemCaption) + h.value(kItemHeading) +
               QStringLiteral("  ") + m.secondCaption + h.value(kSecondHeading);
    };
    d.filterModal = false;
    return d;
}

}  // namespace stockreport
