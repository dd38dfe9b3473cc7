#pragma once

#include <QByteArray>
#include <QDate>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <vector>

#include "common/decimal.h"
#include "reports/frame/configuredcolumns.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"

class QLabel;
class QTabWidget;

namespace kv {
class Database;
}

namespace reportframe {
class ReportGridView;
}

// The extrusion die reports of the trade report library: die usage per team (206), the dies taken
// out (207) and the die register (600) with the detail window of one die. Dies are the base-data
// class 15 (tblItem + icitem2); their mountings are in tblMJUse, their records in tblMJRecord.
namespace tradereport {

inline constexpr int kDieClass = 15;
inline constexpr int kDieUsageReport = 206;
inline constexpr int kDieRequisitionReport = 207;
inline constexpr int kDieRegisterReport = 600;
// The detail window shows at most this many lines of one record list.
inline constexpr int kDieDetailLimit = 20000;

// ---- die usage (模具使用情况表) ----

struct DieUsageRow {
    int dieId = 0;
    QString team;  // the team's (department's) name
    QString number, name, model;
    kv::Decimal length, weight;
    int mounted = 0;   // mountings in the range
    int nitrided = 0;  // the die's nitriding records in the range
    bool scrapped = false;
    QString reason;  // why it was scrapped (scrapped dies only)
};

// One row per die and team over the mountings dated from `from` to `to` whose team code lies in
// `teams` (a bound admits the codes not below, or not above, it and the codes beginning with it);
// ordered by die code, then team code. Throws kv::DbError.
std::vector<DieUsageRow> modleUseInfo(kv::Database& db, const QDate& from, const QDate& to,
                                      const reportframe::CodeRange& teams);

// The grid rows: fitemid, team, code, name, model, length, weight, mountings, nitriding, 是/否,
// reason; after them, when there is any, the total row, which counts each die's nitriding once.
QList<reportframe::ReportRow> dieUsageGridRows(const std::vector<DieUsageRow>& rows);

// ---- dies taken out (模具领用表) ----

struct DieRequisitionRow {
    QString number, name, model, department;
    QDate taken, returned;  // returned: invalid when not returned (a day of 1900 counts as none)
};

// The dies whose base-data record is not locked, by die code; a bound admits the codes not below
// (not above) it and the codes containing it; `onlyOut` keeps the dies that are out. Throws
// kv::DbError.
std::vector<DieRequisitionRow> dieRequisitions(kv::Database& db, const reportframe::CodeRange& dies,
                                               const reportframe::CodeRange& departments, bool onlyOut);

// ---- the die register (模具信息表) ----

// A status box of the register's criteria window, in box order chk0 .. chk8.
struct DieStatusBox {
    reportframe::Criterion key;
    QString caption;
    int status = 0;      // the die's fStatus it admits
    QString setting;     // the settings key keeping its state; empty: ticked at every opening
    bool ticked = true;  // the default
};
const QList<DieStatusBox>& dieStatusBoxes();

// The statuses the ticked boxes admit: -2 first (always), then each ticked box's in box order.
QList<int> dieStatusList(const reportframe::Criteria& c);

struct DieRegisterCriteria {
    reportframe::CodeRange dies, departments, products, places, makers;
    QList<int> statuses;
};
DieRegisterCriteria dieRegisterCriteria(const reportframe::Criteria& c);

// The register's configured columns (report 600, over vMJ). Throws kv::DbError.
reportframe::ConfiguredColumns dieRegisterColumns(kv::Database& db);

// The dies within the criteria (each bound as in dieRequisitions), ordered by product code and
// die code: cells fitemid, fProductId twice, then the configured columns; the merge columns are
// left empty while the product repeats, a day of 1900-01-01 is empty. When there is a row, a total
// row follows with "合计" in the first column that is not summed and the sums of the summed
// columns. Throws kv::DbError.
QList<reportframe::ReportRow> mjList(kv::Database& db, const reportframe::ConfiguredColumns& columns,
                                     const DieRegisterCriteria& c);

// ---- the detail of one die ----

struct DieRecordList {
    reportframe::ConfiguredColumns columns;
    // finterid, fentryid, fbillno, then the configured columns; a total row after the lines
    QList<reportframe::ReportRow> rows;
    QList<int> statuses;     // per row, the line's fstatus (0 for the total)
    QList<bool> billStarts;  // per row, true on a bill's first line
    bool cut = false;        // more than `limit` lines: only the first ones are there
};

// The records of one die from `view` (vMJ3 trials, vMJ4 nitriding, vMJ5 repairs) with the columns
// of result list `typeId`, by bill and line order, at most `limit` lines; the merge columns are
// filled on a bill's first line only. Throws kv::DbError.
DieRecordList dieRecords(kv::Database& db, int typeId, const QString& view, int dieId,
                         int limit = kDieDetailLimit);

// The stored drawing of the die's product (the last one when there are several); nothing when
// none is stored. Throws kv::DbError.
std::optional<QByteArray> dieDrawing(kv::Database& db, int dieId);

// The detail window of one die (模具详细信息): its nitriding, repair and trial records and the
// drawing of its product. It only reads; a list that fails shows its failure and the others load.
class DieDetailWindow : public QDialog {
    Q_OBJECT
public:
    DieDetailWindow(const reportframe::ReportEnv& env, int dieId, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    // 0 nitriding, 1 repairs, 2 trials
    reportframe::ReportGridView* grid(int i) const { return grids_[i]; }
    QLabel* cutNote(int i) const { return cutNotes_[i]; }
    QLabel* picture() const { return picture_; }

private:
    bool fill(int i, int typeId, const QString& view);
    bool showDrawing();

    reportframe::ReportEnv env_;
    int dieId_;
    QTabWidget* tabs_;
    reportframe::ReportGridView* grids_[3] = {nullptr, nullptr, nullptr};
    QLabel* cutNotes_[3] = {nullptr, nullptr, nullptr};
    QLabel* picture_;
};

// ---- the windows ----

reportframe::ReportDef dieUsageReport();
reportframe::FindDef dieUsageFind();
reportframe::ReportDef dieRequisitionReport();
reportframe::FindDef dieRequisitionFind();
reportframe::ReportDef dieRegisterReport(const reportframe::ConfiguredColumns& columns);
reportframe::FindDef dieRegisterFind(const reportframe::ReportEnv& env);

reportframe::ReportFindWindow* makeDieUsageWindow(const reportframe::ReportEnv& env,
                                                  QWidget* parent = nullptr);
reportframe::ReportFindWindow* makeDieRequisitionWindow(const reportframe::ReportEnv& env,
                                                        QWidget* parent = nullptr);
// Reads the register's columns first (DbError when it cannot).
reportframe::ReportFindWindow* makeDieRegisterWindow(const reportframe::ReportEnv& env,
                                                     QWidget* parent = nullptr);

}  // namespace tradereport
