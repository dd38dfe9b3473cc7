#pragma once

#include <QDate>
#include <functional>
#include <vector>

#include "common/stock/stockledger.h"
#include "reports/stock/ledgershape.h"

// The stock ledger 库存台账 (report 74) in boxes, pieces, m², price and amount: the ledger of
// ledgershape.h with the stock library's settings.
namespace stockreport {

// Finished goods, the 库位 range, one block over the days of the months, tblReportPrint, R12.
const LedgerSettings& stockLedgerSettings();

// The grid rows of one item's ledger from the procedure's rows: running balances that restart at
// each opening, receipt and issue sums, boxes as posted on every row (so that the running boxes meet
// the totals and current stock), prices per m² halves to even, and cells of columns 6 to 20 that are
// 0 emptied.
QList<reportframe::ReportRow> ledgerRows(const std::vector<kv::StockLedger::Row>& rows, int itemId,
                                         int priceDecimals);

// The ledger of one item from `from` to `to` in the warehouses and locations of the filter, with the
// item line; a null item line when the item is unknown. Throws kv::DbError.
reportframe::ReportResult ledgerPage(kv::Database& db, const QDate& from, const QDate& to, int itemId,
                                     const kv::MovementFilter& locations, Figures f);

// The first run of the criteria: the items (sp_QT_getItemInfo) as the pages, and the ledger of the
// first; "没有符合条件的数据!" without items. Throws kv::DbError.
reportframe::ReportResult stockLedgerRun(kv::Database& db, const reportframe::Criteria& c, Figures f,
                                         const reportframe::CancelFlag& cancel);
// A page: the ledger of item `key` for the criteria of the first run.
reportframe::ReportResult stockLedgerPage(kv::Database& db, const reportframe::Criteria& c,
                                          const QString& key, Figures f);

reportframe::ReportDef stockLedgerReport(Figures f);
reportframe::FindDef stockLedgerFind();
// The criteria window of the ledger (goodsDetailByItem), with its result window.
reportframe::ReportFindWindow* makeStockLedgerWindow(const reportframe::ReportEnv& env, QWidget* parent);

// The ledger of the current-stock window (frmGoodsDetailByItemResultA).
reportframe::ReportDef itemLedgerReport(Figures f);
// Opens (or refills) the ledger of `itemId` beside the current-stock window `from` (R12): today one
// month back (clamped to the month's end) to today, every warehouse.
reportframe::ReportResultWindow* openItemLedger(reportframe::ReportResultWindow& from, int itemId);
// Today, as the current-stock ledger reads it (tests replace it).
std::function<QDate()>& ledgerToday();
// Wires the current-stock window's 库存台账 to openItemLedger.
void installStockLedgerDrill();

}  // namespace stockreport
