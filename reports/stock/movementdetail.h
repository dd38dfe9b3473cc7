#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/stock/currentstock.h"

// The movement detail 收发明细表 as a record: every stock movement line of a date range, its figures
// under 入库 or 出库 by the side the movement view gives it, with a total row; a line opens its bill
// in the bill viewer. The stock and raw-material libraries each configure one.
namespace stockreport {

// What a side shows of a line.
enum class DetailMeasures {
    // boxes, pieces, m², the line's price and amount, as posted; an amount adjustment shows its amount
    // alone. The first page is read with one aggregate for the total, the rest on demand.
    Boxes,
    // the item's default unit, fqty2 converted into it (kv::UnitFactors), the price amount ÷ quantity
    // and the amount; stocktaking and amount adjustments move no quantity. Every line is read, as the
    // total sums converted quantities.
    Quantity,
};

struct MovementDetail {
    DetailMeasures measures = DetailMeasures::Boxes;
    int itemType = 0;  // ICItem.ftype of the items listed; 0 every item
    int reportId = 0;
    kvreport::TemplateTable templates = kvreport::TemplateTable::Report;
    QString widthKey;
    QKeySequence closeKey = QKeySequence(Qt::CTRL | Qt::Key_Q);
    // The kind boxes in their rows of three: the kind each adds, and its built-in caption (kindBoxes).
    QList<QPair<int, QString>> kindBoxes;
    QDate firstDay;               // the criteria's first day; invalid: this month's first day
    bool places = false;          // a 库位代码 range in the criteria and its heading
    bool refuseReversed = false;  // a start after the end is refused
};

// A box for each kind, in the order given, captioned as the kind's record captions it; the transfer's
// box "仓库调拨单".
QList<QPair<int, QString>> kindBoxes(const QList<int>& kinds);

// The rows for the criteria: the dates (both included), the ticked kinds (the transfer box, 9, lists
// both sides, 9 and 10), the item, warehouse and location code ranges (each bound also takes the
// codes that begin with it, unless the checks ItemExact or StockExact ask for exact codes) and
// the state (1: audited bills only). A summary's drill narrows them further: a range Team (check
// NoTeam), Customer or Salesman (their code `from` exactly, empty: none), Supplier (check
// SupplierExact: its code `from` alone), or with the check DeptExact the department of range
// Dept's `from` (empty: bills without one). Throws kv::DbError (also when a unit has no factor).
// With Boxes the first `firstRows` data rows are read with the total row; the result reads the others
// on demand. With -1 (and always with Quantity) every row is read and the total summed from them.
reportframe::ReportResult detailRows(const MovementDetail& m, kv::Database& db,
                                     const reportframe::Criteria& c, Figures f,
                                     const reportframe::CancelFlag& cancel, int firstRows = 1000);

reportframe::ReportDef detailReport(const MovementDetail& m, Figures f);
reportframe::FindDef detailFind(const MovementDetail& m, const reportframe::ReportEnv& env);

// The detail of a summary row: a window of its own without printing and 过滤, its heading naming the
// drill's criteria, shown modally (nullptr once it closed) or modeless; nothing after a failure (shown).
reportframe::ReportResultWindow* openDetailWindow(const MovementDetail& m, const reportframe::ReportEnv& env,
                                                  const reportframe::Criteria& c, QWidget* parent,
                                                  bool modal = false);

// The kinds of every box, the transfer box standing for both its sides.
QList<int> everyKind(const MovementDetail& m);

// The code of the warehouse of id `stockId` into `c` as its exact warehouse; false after a failure
// (shown) or when there is no such warehouse.
bool narrowToStock(const reportframe::ReportEnv& env, int stockId, reportframe::Criteria& c);

// The column of a movement row (the detail's, the ledger's) that holds its bill id.
enum BillRowColumn { kBillIdColumn };
// The drill of a movement row to its bill (kBillIdColumn): the bill viewer in the report mode, modal.
void openBillOfRow(reportframe::ReportResultWindow& w, int row);

// The condition on a supplier column: codes within `r` (text, both bounds included; open bounds add
// nothing), or with `exact` the code `r.from` alone ("" the rows naming no supplier). Values go to
// `params`.
QString supplierCondition(kv::Database& db, const QString& column, const reportframe::CodeRange& r,
                          bool exact, kv::Params& params);

}  // namespace stockreport
