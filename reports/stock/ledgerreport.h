#pragma once

#include <QDate>
#include <functional>
#include <utility>
#include <vector>

#include "common/stock/stockledger.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/stock/currentstock.h"

// The stock ledger 库存台账 (report 74): per item its opening, every movement with the balance after
// it, and totals, in boxes, pieces, m², price and amount. The criteria window pages through the
// items of its criteria; the current-stock window opens the ledger of one item over the month
// that ends today. A movement row opens its bill in the bill viewer.
namespace stockreport {

// The grid rows of one item's ledger from the procedure's rows: running balances that restart at
// each opening, receipt and issue sums, boxes as posted on every row (so that the running boxes meet
// the totals and current stock), prices per m² halves to even, and cells of columns 6 to 20 that are
// 0 emptied.
QList<reportframe::ReportRow> ledgerRows(const std::vector<kv::StockLedger::Row>& rows, int itemId,
                                         int priceDecimals);

// The days the month pickers name: from the start of the first one's period to the end of the
// last one's (calendar months where tblPeriod has no row).
std::pair<QDate, QDate> ledgerDays(kv::Database& db, const QDate& fromMonth, const QDate& toMonth);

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
// The toolbar of the paged ledgers: 过滤, 跳转, the four page moves, 预览, 打印 and 关闭.
QList<reportframe::ToolButton> pagedLedgerToolbar();
reportframe::FindDef stockLedgerFind();
// The criteria window of the ledger (goodsDetailByItem), with its result window.
reportframe::ReportFindWindow* makeStockLedgerWindow(const reportframe::ReportEnv& env, QWidget* parent);

// The ledger of the current-stock window (frmGoodsDetailByItemResultA): no paging and no printing,
// widths not kept, frozen columns only while it is open.
reportframe::ReportDef itemLedgerReport(Figures f);
// Opens (or refills) the ledger of `itemId` beside the current-stock window `from` when the user holds
// R12 (refused with the rights message otherwise): today one month
// back (clamped to the month's end) to today, every warehouse. Shown when it was read.
reportframe::ReportResultWindow* openItemLedger(reportframe::ReportResultWindow& from, int itemId);
// Today, as the current-stock ledger reads it (tests replace it).
std::function<QDate()>& ledgerToday();
// Wires the current-stock window's 库存台账 to openItemLedger.
void installStockLedgerDrill();

}  // namespace stockreport
