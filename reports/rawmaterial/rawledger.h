#pragma once

#include <QDate>
#include <functional>
#include <vector>

#include "common/stock/stockledger.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/stock/currentstock.h"

// The raw-material stock ledger 库存台账 (report 5 of tblReportPrintYCL): per raw material its
// opening, every receipt and issue with the balance after it, and totals, as the quantity in the
// item's unit, a price and an amount. The criteria window pages through the raw materials of its
// criteria; the raw-material current stock opens the ledger of one item over the month that ends
// today. A movement row opens its bill in the bill viewer.
namespace yclreport {

using stockreport::Figures;

// One ledger line in the item's unit: received and issued quantity and amount (a period's sums on
// its totals row) and the balance after it (the opening on an opening row, the closing on a totals row).
struct QuantityLine {
    kv::StockLedger::Row::Type type = kv::StockLedger::Row::Movement;
    qint64 interId = 0;
    QDate date;
    QString transType, billNo, exp, memory;
    kv::Decimal inQty, inAmount, outQty, outAmount, balanceQty, balanceAmount;
};

// The ledger of one raw material over consecutive periods (first and last day of each) in the
// warehouses of the filter: per period an opening, its lines and its totals. One statement reads the
// opening at the first day and one the lines of every period, split into periods here. Quantities are
// summed in the base unit and each shown in the item's default unit, as current stock shows them.
// Throws kv::DbError (also when a unit has no factor).
std::vector<QuantityLine> quantityLedger(kv::Database& db,
                                         const std::vector<std::pair<QDate, QDate>>& periods, int itemId,
                                         const kv::MovementFilter& stocks);

// The grid rows of the lines: prices amount ÷ quantity halves to even where both are not 0, and
// zeros left empty.
QList<reportframe::ReportRow> rawLedgerRows(const std::vector<QuantityLine>& lines, int itemId,
                                            const QString& unit, int priceDecimals);

// The periods (tblPeriod; a month without a row: its calendar days) of the months from `fromMonth`
// to `toMonth`, read at once.
std::vector<std::pair<QDate, QDate>> monthPeriods(kv::Database& db, const QDate& fromMonth,
                                                  const QDate& toMonth);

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
// Opens (or refills) the ledger of `itemId` beside the current-stock window `from`: the same day a
// month back (its month's end when it has no such day) to today, every warehouse, for a user who
// holds the ledger's right (R04; else refused). Shown when it was read; a connection that cannot be
// opened says "数据库连接失败!".
reportframe::ReportResultWindow* openRawItemLedger(reportframe::ReportResultWindow& from, int itemId);
// The connection opener `connect` with a connection that cannot be opened said as such
// ("数据库连接失败!"), not in the driver's words.
std::function<kv::Database()> sayingConnectFailed(std::function<kv::Database()> connect);

// Today, as the current-stock ledger reads it (tests replace it).
std::function<QDate()>& rawLedgerToday();

}  // namespace yclreport
