#pragma once

#include <QList>

#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/trade/partnerreports.h"

class QWidget;

// The receivables and payables reports of the trade report library on the report frame.
namespace tradereport {

// Which report: the balances of the moment (615 customers, 616 suppliers), the statements over a
// date range (605, 604) and the account ledgers (601, 603).
enum class TradeReport {
    CustomerBalances,
    SupplierBalances,
    CustomerStatement,
    SupplierStatement,
    CustomerLedger,
    SupplierLedger
};

// The ledger grid's columns, in row order; kMemory only in a ledger with notes. A ledger on its
// result list keeps the cells before kName and lays the configured columns from kFirstConfigured on.
namespace ledgercol {
enum LedgerColumn {
    kInterId,
    kType,  // the row's LedgerKind
    kTranType,
    kName,
    kExp,
    kBillNo,
    kDate,
    kRaised,
    kLowered,
    kBalance,
    kMemory,
    kColumnCount
};
inline constexpr int kFirstConfigured = kName;
}  // namespace ledgercol

// The grid rows of a ledger: per partner its rows with the running balance, "name(小计)" with its
// sums and closing balance, and "合计" over the subtotal rows when there is any row.
QList<reportframe::ReportRow> ledgerGridRows(const std::vector<LedgerRow>& rows, bool withMemory);

// The balances have fixed columns; the statements (605, 604) and the ledgers (601, 603) read theirs
// from their result lists. Throws kv::DbError.
reportframe::ReportDef tradeReport(kv::Database& db, TradeReport r);
reportframe::FindDef tradeFind(TradeReport r);
reportframe::ReportFindWindow* makeTradeWindow(const reportframe::ReportEnv& env, TradeReport r,
                                               QWidget* parent = nullptr);

}  // namespace tradereport
