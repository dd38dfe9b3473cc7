#pragma once

#include <QList>
#include <QString>

#include "common/decimal.h"
#include "reports/frame/configuredcolumns.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"

namespace kv {
class Database;
}

// Current stock of the profile edition: profiles (report 200, grouped by customer), raw profiles
// (606) and billets (602). Their columns come from the result list of the report; their rows from
// vXCTimeStock (profiles and raw profiles) or vLBTimeStock (billets), one row per stock line.
namespace tradereport {

enum class ProfileStock { Profile, RawProfile, Billet };

int profileReportId(ProfileStock k);
QString profileStockView(ProfileStock k);

// The grid: the item id (hidden), then the configured columns, then hidden cells of the stock line
// for the push-down, in LineCell order.
struct ProfileGrid {
    enum LineCell { kColour, kMoisture, kGrade, kBatch, kPrice, kLineCellCount };
    static constexpr int kItemId = 0, kFirstConfigured = 1;

    reportframe::ConfiguredColumns columns;
    // The grid column of configured column `i`.
    int configured(int i) const { return kFirstConfigured + i; }
    int line(LineCell c) const { return configured(int(columns.columns.size())) + c; }
    int columnCount() const { return line(kLineCellCount); }
};

// The configured columns of the report against its view (and the unit price it works out).
ProfileGrid profileGrid(kv::Database& db, ProfileStock k);

// The rows for the criteria grid of the report's query fields: stock lines by customer (profiles),
// item and warehouse; the unit price is amount ÷ weight (half to even, empty over 0); profiles get
// "name(小计)" after each customer's rows with the sums of the 支数 and 重量 columns; raw profiles
// and billets leave the merge columns empty while the item repeats. Throws kv::DbError, also for
// refused criteria.
reportframe::ReportResult profileStockRows(kv::Database& db, ProfileStock k, const ProfileGrid& grid,
                                           const reportframe::Criteria& c, int priceDecimals,
                                           const reportframe::CancelFlag& cancel);

// The report record (columns read now).
reportframe::ReportDef profileStockReport(kv::Database& db, ProfileStock k, int priceDecimals);
reportframe::FindDef profileStockFind(ProfileStock k);

// One stock line pushed down to the bill that asked.
struct TimeDownLine {
    int itemId = 0;
    int colour = 0;    // fsb
    int moisture = 0;  // fsf, kept as fbz
    int grade = 0;     // fdj, kept as fgy
    QString batch;
    kv::Decimal price;
};

// Replaces this user's pushed-down lines by `lines` in one transaction. Throws kv::DbError.
void pushDownStockLines(kv::Database& db, int userId, const QList<TimeDownLine>& lines);

// The criteria window of a report (modal); in the picking mode (profiles only) its result window
// pushes the selected stock lines down.
reportframe::ReportFindWindow* makeProfileStockWindow(const reportframe::ReportEnv& env, ProfileStock k,
                                                      QWidget* parent, bool pick = false);

}  // namespace tradereport
