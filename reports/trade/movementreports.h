#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"

namespace kv {
class Database;
}

// The movement summaries of the profile edition: billet issues (618), raw-profile issues (608) and
// receipts (607), profile receipts and issues (609). One criteria window with two code ranges and
// a date range serves all four; their columns come from the report's result list.
namespace tradereport {

enum class MovementSummary { BilletOut, RawOut, RawIn, ProfileInOut };

int movementSummaryId(MovementSummary s);

// The criteria of a summary: both dates included; each code range takes the codes at least its
// from code or containing it, and at most its to code or containing it.
struct SummaryCriteria {
    QDate from, to;
    reportframe::CodeRange first;   // item codes
    reportframe::CodeRange second;  // department codes (colour codes for 609)
};

// One row of a summary: the item and its values by field name (lower case): fitemidnumber,
// fitemidname, fnumber1 (型号), fmodel (壁厚), fdeptidnumber, fdeptidname, fsbnumber, fsbname,
// fqty, fweight, famount, fqty1, fweight1, fqty2, fweight2, as the summary has them.
struct SummaryRow {
    int itemId = 0;
    QHash<QString, QString> values;
};

// The fields a summary's rows carry.
QStringList movementSummaryFields(MovementSummary s);

// The rows, by item code, then department (colour) code, one per item and department (colour)
// with movements; void bills never count. Throws kv::DbError, also with
// kv::UnitFactors::missingFactorText when a billet line's unit cannot be converted.
// - sp_QT_LBoutSum: billets' requisition lines (4), the quantity in the item's unit, and amount.
// - sp_QT_scoutSum: finished goods' requisition lines, pieces, weight and amount.
// - sp_QT_SCInSum: finished goods' receipts into stock (1) per team, pieces, weight and amount.
// - sp_QT_xcInOutSum: finished goods per colour, pieces and weight received and issued by the side
//   each movement is placed on (a transfer both).
std::vector<SummaryRow> sp_QT_LBoutSum(kv::Database& db, const SummaryCriteria& c);
std::vector<SummaryRow> sp_QT_scoutSum(kv::Database& db, const SummaryCriteria& c);
std::vector<SummaryRow> sp_QT_SCInSum(kv::Database& db, const SummaryCriteria& c);
std::vector<SummaryRow> sp_QT_xcInOutSum(kv::Database& db, const SummaryCriteria& c);
std::vector<SummaryRow> movementSums(kv::Database& db, MovementSummary s, const SummaryCriteria& c);

// The report record (columns read now) and its criteria window.
reportframe::ReportDef movementSummaryReport(kv::Database& db, MovementSummary s);
reportframe::FindDef movementSummaryFind(MovementSummary s);
reportframe::ReportFindWindow* makeMovementSummaryWindow(const reportframe::ReportEnv& env, MovementSummary s,
                                                         QWidget* parent);

}  // namespace tradereport
