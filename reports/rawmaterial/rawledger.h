#pragma once

#include <QDate>
#include <functional>
#include <vector>

#include "common/stock/stockledger.h"
#include "reports/stock/ledgershape.h"

// The raw-material stock ledger 库存台账 (report 5 of tblReportPrintYCL) as the quantity in the item's
// unit, a price and an amount: the ledger of ledgershape.h with the raw-material library's settings.
namespace yclreport {

using stockreport::Figures;
using stockreport::LedgerLine;
using stockreport::monthPeriods;

// Raw materials, no 库位 range, a block per period of the months, tblReportPrintYCL, R04.
const stockreport::LedgerSettings& rawLedgerSettings();

// The ledger of one raw material over consecutive periods (first and last day of each) in the
// warehouses of the filter: per period an opening, its lines and its totals, each quantity (qty2) in
// the item's default unit. One statement reads the opening at the first day and one the lines of
// every period, split into periods here. Quantities are summed in the base unit and each shown in the
// item's default unit, as current stock shows them. Throws kv::DbError (also when a unit has no factor).
std::vector<LedgerLine> quantityLedger(kv::Database& db, const std::vector<std::pair<QDate, QDate>>& periods,
                                       int itemId, const kv::MovementFilter& stocks);

// The page of one raw material over the periods with its item line ("" when the item is gone).
// Throws kv::DbError.
reportframe::ReportResult rawLedgerPage(kv::Database& db, const std::vector<std::pair<QDate, QDate>>& periods,
                                        int itemId, const kv::MovementFilter& stocks, Figures f);

// The first run of the criteria: the raw materials of the item range (with the two options) as the
// pages and the ledger of the first, an opening, the lines and the totals for each period of the
// months; "没有符合条件的数据!" without any. Throws kv::DbError.
reportframe::ReportResult rawLedgerRun(kv::Database& db, const reportframe::Criteria& c, Figures f,
                                       const reportframe::CancelFlag& cancel);

reportframe::ReportDef rawLedgerReport(Figures f);
reportframe::FindDef rawLedgerFind();
// The criteria window of the ledger (goodsDetailByItem), with its result window.
reportframe::ReportFindWindow* makeRawLedgerWindow(const reportframe::ReportEnv& env, QWidget* parent);

// The ledger beside the current-stock window: no paging and no printing.
reportframe::ReportDef rawItemLedgerReport(Figures f);
// Opens (or refills) the ledger of `itemId` beside the current-stock window `from` (R04) over the
// month that ends today; a connection that cannot be opened says "数据库连接失败!".
reportframe::ReportResultWindow* openRawItemLedger(reportframe::ReportResultWindow& from, int itemId);
// The connection opener `connect` with a connection that cannot be opened said as such
// ("数据库连接失败!"), not in the driver's words.
std::function<kv::Database()> sayingConnectFailed(std::function<kv::Database()> connect);

// Today, as the current-stock ledger reads it (tests replace it).
std::function<QDate()>& rawLedgerToday();

}  // namespace yclreport
