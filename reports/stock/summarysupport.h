#pragma once

#include <QDate>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>

#include "common/database.h"
#include "common/decimal.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"

class QCheckBox;
class QDialog;
class QLineEdit;
class QWidget;

namespace reportframe {
class CriteriaPanel;
struct ReportEnv;
}  // namespace reportframe

// What the summary reports of the stock library share: the team of a finished-goods receipt,
// criteria kept in the settings file, and a criteria bar above a result grid.
namespace stockreport {

// The condition on the team (header fDeptId, a department) of the bill in `billColumn`: codes from
// r.from to r.to compared as text, both included (an open bound takes every team, and bills without
// one only when both are open); with `noTeam` the bills without a team alone.
QString teamCondition(kv::Database& db, const QString& billColumn, const reportframe::CodeRange& r,
                      bool noTeam, kv::Params& params);

// The condition on a base-data field of the header (e.g. fcustomerid, class 1) of the bill in
// `billColumn`: the record's code is exactly `code`; an empty code takes the bills that name no
// record of the class.
QString billFieldCondition(const QString& billColumn, const QString& field, int classId, const QString& code,
                           kv::Params& params);

// The record the summary result windows share: their toolbar, menus, keys, frozen-column key and
// the drill's menu. Each summary says from which of its columns on zeros are blanked.
reportframe::ReportDef summaryReportFrame(const char* window, const char* caption, int reportId);

// Text values of a window kept in the settings file: each box takes its stored value when bound (a
// missing or empty one is written back with the default), and the values as they last stood are
// written back when this object goes with its window.
class KeptSettings : public QObject {
    Q_OBJECT
public:
    KeptSettings(const QString& file, const QString& section, QObject* owner);
    ~KeptSettings() override;
    void bind(QLineEdit* box, const QString& key, const QString& def = QString());
    // "1" ticked, "0" not; a missing value takes `def`.
    void bind(QCheckBox* box, const QString& key, bool def = false);

private:
    QString read(const QString& key, const QString& def) const;
    QString file_;
    QString section_;
    QMap<QString, QString> values_;
};

// Puts a bar of the window's own (criteria and buttons) between the headings and the grid.
void placeAboveGrid(QWidget* window, QWidget* grid, QWidget* bar);

// A criteria bar of a result window: startCriteriaBar lays out `bar` with its panel first; the caller
// adds the criteria to the panel, then finishCriteriaBar puts the run button `runText` (calling `run`)
// and 关闭(&C) (closing `window`) after it.
reportframe::CriteriaPanel* startCriteriaBar(QWidget* bar, const reportframe::ReportEnv& env);
void finishCriteriaBar(QWidget* bar, QDialog* window, const QString& runText, std::function<void()> run);

// The toolbar of a summary: 刷新, 过滤, 审核, 预览, 打印 and 关闭.
QList<reportframe::ToolButton> auditToolbar();
// The toolbar of a report without refreshing and auditing: 过滤, 预览, 打印 and 关闭.
QList<reportframe::ToolButton> filterToolbar();

// A month as one number, so that months compare whatever their day.
int monthIndex(const QDate& d);
// The refusal of month pickers whose start month lies after the end month (empty when in order).
QString monthOrderRefusal(const reportframe::Criteria& c);

// The criteria window of a month summary: month pickers (this month's first day to today), the
// item range and a second code range, the status, then what `extra` adds; a start month after the
// end month is refused. The heading line: both months, then on a new line the two ranges.
struct MonthSummaryFind {
    QString window;
    QString caption;
    QString itemCaption = QStringLiteral("物料代码:");
    reportframe::Criterion secondKey{};
    QString secondCaption;
    int secondClass = 0;
    // The item range's caption in the criteria line; empty: itemCaption.
    QString tipItemCaption;
    std::function<void(reportframe::CriteriaPanel&)> extra;
    // The caption of the one tab the fields sit on; empty: no tab.
    QString tab;
};
reportframe::FindDef monthSummaryFind(const MonthSummaryFind& m);

}  // namespace stockreport
