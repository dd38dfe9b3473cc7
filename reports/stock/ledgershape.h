#pragma once

#include <QDate>
#include <QKeySequence>
#include <functional>
#include <utility>
#include <vector>

#include "common/stock/stockledger.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/stock/currentstock.h"

// The ledger 库存台账 of the stock and raw-material libraries: per item its opening, every movement
// with the balance after it, and totals. The criteria window pages through the items of its
// criteria; the current-stock window opens the ledger of one item over the month that ends today.
// A movement row opens its bill in the bill viewer. What the libraries differ in is a setting.
namespace stockreport {

using LedgerPeriods = std::vector<std::pair<QDate, QDate>>;

// One ledger row as the grid shows it: received and issued (a period's sums on its totals row) and
// the balance after it (the opening on an opening row, the closing on a totals row).
struct LedgerLine {
    kv::StockLedger::Row::Type type = kv::StockLedger::Row::Movement;
    qint64 interId = 0;
    QDate date;
    QString transType, billNo, exp, memory;
    kv::StockMeasures in, out, balance;
};

// A figure of a group (收入, 发出, 结余). A price is the amount ÷ the measure before it, shown when
// neither is 0.
enum class LedgerMeasure { Boxes, Pieces, SquareMetres, Quantity, Price, Amount };

// The item of a page; its id as its number when it is gone.
struct LedgerItem {
    bool found = false;
    QString number, name, model, unitName;
    int defaultUnit = 0;
};

using LedgerLines = std::function<std::vector<LedgerLine>(kv::Database&, const LedgerPeriods&, int itemId,
                                                          const kv::MovementFilter&, const LedgerItem&)>;

// What one library's ledger is; everything else the libraries share.
struct LedgerSettings {
    int itemType = 1;                     // ICItem.ftype of the items paged through
    bool placeRange = true;               // the criteria have a 库位 range
    bool periodBlocks = false;            // one block per period of the months, else one over all their days
    bool unitColumn = false;              // 计量单位 after 摘要
    std::vector<LedgerMeasure> measures;  // a group's figures, in order
    Qt::Alignment memoAlignment = Qt::AlignRight;
    QString widthKeySuffix;
    int reportId = 0;
    kvreport::TemplateTable templateTable = kvreport::TemplateTable::Report;
    QKeySequence ledgerCloseKey = QKeySequence(Qt::CTRL | Qt::Key_Q);
    // the right the current-stock drill checks, as the ledger's entry does
    const char* drillRight = "";
    // the drill's ledger opens with the widths of the ledger window
    bool drillTakesLedgerWidths = false;
    // a page of an item that is gone clears the heading (else the last one stays)
    bool goneItemClearsHeading = false;
    // the environment of the drill's ledger from the current stock's
    std::function<reportframe::ReportEnv(const reportframe::ReportEnv&)> drillEnv;
    // the library's own rows of one item: as posted, or with quantities in the item's default unit
    LedgerLines lines;
};

// The grid rows of the lines: prices halve to even, zeros left empty, the memo on movements only.
QList<reportframe::ReportRow> ledgerGridRows(const LedgerSettings& s, const std::vector<LedgerLine>& lines,
                                             int itemId, const QString& unit, int priceDecimals);

// The days the month pickers name: from the start of the first one's period to the end of the
// last one's (calendar months where tblPeriod has no row).
std::pair<QDate, QDate> ledgerDays(kv::Database& db, const QDate& fromMonth, const QDate& toMonth);

// The periods (tblPeriod; a month without a row: its calendar days) of the months from `fromMonth`
// to `toMonth`, read at once.
LedgerPeriods monthPeriods(kv::Database& db, const QDate& fromMonth, const QDate& toMonth);

// The page of one item over the periods with its item line. Throws kv::DbError.
reportframe::ReportResult ledgerItemPage(kv::Database& db, const LedgerSettings& s,
                                         const LedgerPeriods& periods, int itemId,
                                         const kv::MovementFilter& filter, Figures f);

// The first run of the criteria: the items (sp_QT_getItemInfo) as the pages, and the ledger of the
// first; "没有符合条件的数据!" without items. Throws kv::DbError.
reportframe::ReportResult ledgerRun(kv::Database& db, const LedgerSettings& s, const reportframe::Criteria& c,
                                    Figures f, const reportframe::CancelFlag& cancel);

// A page: the ledger of item `key` for the criteria of the first run.
reportframe::ReportResult ledgerCriteriaPage(kv::Database& db, const LedgerSettings& s,
                                             const reportframe::Criteria& c, const QString& key, Figures f);

// The toolbar of the paged ledgers: 过滤, 跳转, the four page moves, 预览, 打印 and 关闭.
QList<reportframe::ToolButton> pagedLedgerToolbar();
// The paged ledger of the criteria window (frmGoodsDetailByItemResult).
reportframe::ReportDef pagedLedgerReport(const LedgerSettings& s, Figures f);
reportframe::FindDef ledgerFind(const LedgerSettings& s);
// The ledger of the current-stock window (frmGoodsDetailByItemResultA): no paging and no printing,
// widths not kept, frozen columns only while it is open.
reportframe::ReportDef drillLedgerReport(const LedgerSettings& s, Figures f);
// Opens (or refills) the ledger of `itemId` beside the current-stock window `from` when the user holds
// the drill's right (refused with the rights message otherwise): the same day a month back (clamped
// to the month's end) to `today`, every warehouse. Shown when it was read.
reportframe::ReportResultWindow* openDrillLedger(const LedgerSettings& s,
                                                 reportframe::ReportResultWindow& from, int itemId,
                                                 const std::function<QDate()>& today);

}  // namespace stockreport
