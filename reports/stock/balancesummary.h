#pragma once

#include <functional>
#include <vector>

#include "common/stock/stockbalance.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/stock/currentstock.h"
#include "reports/stock/movementdetail.h"

// The balance summary 收发存汇总表 as a record (ItemInOutDateFind / ItemInOutDateResult): per item, or
// per item and warehouse with a subtotal after each item's warehouses, the opening at the first day,
// the receipts and issues of the range and the closing; a row opens its movement lines in a detail
// window of its own. The stock and raw-material libraries each configure one.
namespace stockreport {

// What a group (opening, receipts, issues, closing) shows.
enum class BalanceMeasures {
    // boxes as posted (so that opening + receipts - issues = closing on each row), pieces, m², the
    // price per m² and the amount; the total row has no prices
    Boxes,
    // the quantity in the item's unit (a unit column before the groups), the price amount ÷ quantity
    // and the amount, zeros empty; the lowest and highest stock after the groups
    Quantity,
};

// The columns before the groups on both: the days and the item code (hidden, what the drill reads),
// the warehouse, the item's code, name and model.
enum BalanceLeadColumn {
    kBalanceDates,
    kBalanceItem,
    kBalanceStock,
    kBalanceNumber,
    kBalanceName,
    kBalanceModel,
    kBalanceLeadCount
};

// The four groups in the order they stand.
enum BalanceGroup { kBalanceOpening, kBalanceIn, kBalanceOut, kBalanceClosing, kBalanceGroupCount };

// A group's columns in boxes, and in the item's unit.
enum BoxesGroupColumn {
    kBalanceBoxes,
    kBalancePieces,
    kBalanceArea,
    kBalanceAreaPrice,
    kBalanceBoxesAmount,
    kBalanceBoxesWidth
};
enum QuantityGroupColumn { kBalanceQty, kBalanceQtyPrice, kBalanceQtyAmount, kBalanceQtyWidth };

// A row in boxes: the lead, the four groups, then hidden the row type (item row or
// subtotal) and the warehouse of a row per warehouse.
enum BoxesBalanceColumn {
    kBoxesBalanceOpening = int{kBalanceLeadCount},
    kBoxesBalanceIn = kBoxesBalanceOpening + kBalanceBoxesWidth,
    kBoxesBalanceOut = kBoxesBalanceIn + kBalanceBoxesWidth,
    kBoxesBalanceClosing = kBoxesBalanceOut + kBalanceBoxesWidth,
    kBoxesBalanceType = kBoxesBalanceClosing + kBalanceBoxesWidth,
    kBoxesBalanceStockId,
    kBoxesBalanceCount
};

// A row in the item's unit: the lead, the unit, the four groups, the lowest and highest stock, then
// hidden the row type and the warehouse.
enum QuantityBalanceColumn {
    kQtyBalanceUnit = int{kBalanceLeadCount},
    kQtyBalanceOpening,
    kQtyBalanceIn = kQtyBalanceOpening + kBalanceQtyWidth,
    kQtyBalanceOut = kQtyBalanceIn + kBalanceQtyWidth,
    kQtyBalanceClosing = kQtyBalanceOut + kBalanceQtyWidth,
    kQtyBalanceLowest = kQtyBalanceClosing + kBalanceQtyWidth,
    kQtyBalanceHighest,
    kQtyBalanceType,
    kQtyBalanceStockId,
    kQtyBalanceCount
};

// The columns of a record's measures.
struct BalanceLayout {
    int unit;     // -1: none
    int opening;  // the first group; the others follow it
    int width;    // columns per group
    int lowest;   // the lowest stock; -1: none
    int highest;  // the highest stock; -1: none
    int type;     // hidden: the row type
    int stockId;  // hidden: the warehouse of a row per warehouse
    int count;
    // The first column of group `g`.
    constexpr int group(BalanceGroup g) const { return opening + width * g; }
};
constexpr BalanceLayout balanceLayout(BalanceMeasures m) {
    return m == BalanceMeasures::Boxes
               ? BalanceLayout{-1, kBoxesBalanceOpening, kBalanceBoxesWidth,   -1,
                               -1, kBoxesBalanceType,    kBoxesBalanceStockId, kBoxesBalanceCount}
               : BalanceLayout{kQtyBalanceUnit,    kQtyBalanceOpening, kBalanceQtyWidth,   kQtyBalanceLowest,
                               kQtyBalanceHighest, kQtyBalanceType,    kQtyBalanceStockId, kQtyBalanceCount};
}

struct BalanceOptions {
    bool perStock = false;
    bool hideUnmoved = false;  // 本期未发生不显示: rows without receipts and issues in every measure
    bool hideZero = false;     // 结余为零不显示: rows whose closing is 0 in every measure
};

// A row of the source, whatever its kind: an item's (or item and warehouse's) figures, or a subtotal
// the source gives.
struct BalanceLine {
    bool subtotal = false;
    int itemId = 0;
    kv::BalanceItem item;
    QString stockName;
    int stockId = 0;
    QString unitName;
    kv::StockMeasures opening, in, out, closing;
};

struct BalanceSummary {
    BalanceMeasures measures = BalanceMeasures::Boxes;
    int reportId = 0, perStockReportId = 0;
    kvreport::TemplateTable templates = kvreport::TemplateTable::Report;
    QString widthKey;
    bool namePick = false;         // a 物料名称 criterion
    bool refreshAndAudit = false;  // 刷新 and 审核 on the toolbar, doing nothing
    QSize findSize;                // the criteria window's size; empty: the frame's
    // A subtotal "小计" after each item's shown warehouses, summed here; else the source's subtotal
    // rows, which carry their item and open its lines.
    bool summedSubtotals = false;
    // The drill: the detail it opens, every kind of it in state `drillStatus`; a row of no warehouse
    // takes the run's warehouse range with `drillRunStocks`.
    MovementDetail detail;
    int drillStatus = 10;
    bool drillRunStocks = false;
    // The source's lines for the criteria. Throws kv::DbError.
    std::function<std::vector<BalanceLine>(kv::Database&, const reportframe::Criteria&,
                                           const BalanceOptions&)>
        lines;
};

// The options of the criteria (checks PerStock, NoMovement, ZeroBalance).
BalanceOptions balanceOptions(const reportframe::Criteria& c);

// The grid rows of the lines: the hide rules, prices halves to even, the subtotals, and a total row
// over the shown item rows when any row is shown.
QList<reportframe::ReportRow> balanceRows(const BalanceSummary& s, const std::vector<BalanceLine>& lines,
                                          const QDate& from, const QDate& to, const BalanceOptions& o,
                                          int priceDecimals);

// The run of the criteria. Throws kv::DbError.
reportframe::ReportResult balanceResult(const BalanceSummary& s, kv::Database& db,
                                        const reportframe::Criteria& c, Figures f,
                                        const reportframe::CancelFlag& cancel);

reportframe::ReportDef balanceReport(const BalanceSummary& s, Figures f);
reportframe::FindDef balanceFind(const BalanceSummary& s);
// The criteria window (inOutSumDate, inOutSum) with its result window.
reportframe::ReportFindWindow* makeBalanceWindow(const BalanceSummary& s, const reportframe::ReportEnv& env,
                                                 QWidget* parent);

}  // namespace stockreport
