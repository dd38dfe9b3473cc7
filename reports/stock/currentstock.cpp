/*
 * Builds the current-stock criteria window and, behind it, the report record whose query reads
 * stock lines or their sums. makeCurrentStockWindow picks the record by variant: 0 gives the
 * single lines, another value the sums per warehouse and item. The record's query closure runs
 * later with the criteria the user entered, and both statements turn these into SQL through
 * stockCondition, as the window's validation does. Column enums tie three things together by
 * position: the SELECT list, the cells of a row and the column list of the record, so a column
 * added to one has to be added to the others.
 */
#include "reports/stock/currentstock.h"

#include "basedata/basedatastore.h"
#include "common/msgbox.h"
#include "common/rowreader.h"
#include "common/rows.h"
#include "reports/frame/reportformat.h"

namespace stockreport {

using reportframe::Criteria;
using reportframe::ReportColumn;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;

namespace {

constexpr Qt::Alignment kLeft = Qt::AlignLeft;
constexpr Qt::Alignment kRight = Qt::AlignRight;

// Finished goods: colour, moisture and grade, then the figures, and the item id again hidden.
enum FinishedLineColumn {
    // Numbering goes on from the eight lead columns, so the colour is cell 8 and the boxes are
    // cell 11. The order up to kLineArea is also the order of the SELECT list in currentStockRows,
    // which reads those fields by the same index.
    kLineColour = int{kStockLineLeadCount},
    kLineMoisture,
    kLineGrade,
    kLineBoxes,
    kLinePieces,
    kLineArea,
    kLineAreaPrice,
    kLineAreaAmount,
    kLineFinishedItem,
    kFinishedLineCount
};
// Raw materials: the unit, then the figures, and the item id again hidden.
enum RawLineColumn {
    // Starts at 8 as well; quantity is cell 9, and it is both the first figure and the measure the
    // price is over.
    kLineUnit = int{kStockLineLeadCount},
    kLineQty,
    kLineQtyPrice,
    kLineQtyAmount,
    kLineRawItem,
    kRawLineCount
};

// Where a kind's line keeps its figures: the texts before `figures`, the measure the price is over,
// the price and the amount, the item id last.
struct LineShape {
    // The figure cells run from `figures` up to, but not including, `item`, so `item - figures` is
    // their number: 5 for finished goods, 3 for raw materials. Price and amount must therefore
    // stay between the two.
    int figures, measure, price, amount, item, count;
};
// By position this gives 11, 13, 14, 15, 16, 17 for finished goods and 9, 9, 10, 11, 12, 13 for
// raw materials. The initialisers follow the member order of LineShape.
LineShape lineShape(bool finished) {
    return finished
               ? LineShape{kLineBoxes,      kLineArea,         kLineAreaPrice,
                           kLineAreaAmount, kLineFinishedItem, kFinishedLineCount}
               : LineShape{kLineQty, kLineQty, kLineQtyPrice, kLineQtyAmount, kLineRawItem, kRawLineCount};
}

// The sums per warehouse and item: by batch the item id and two empty columns after the amount, else
// the lowest and highest stock and the item id.
enum StockGroupColumn {
    // Filled with the warehouse name, not its id, so reading this cell as an item id would be
    // wrong; the item sits in kGroupBatchItem or kGroupItem, depending on the variant.
    kGroupStockKey,  // hidden: the warehouse
    kGroupStock,
    kGroupNumber,
    kGroupName,
    kGroupModel,
    kGroupBatch,
    kGroupQty,
    kGroupUnit,
    kGroupPrice,
    kGroupAmount,
    // Cell 10 has two meanings: the item id in the sums by batch, the lowest stock otherwise. Code
    // that reads it has to know the variant. Both layouts still have 13 cells.
    kGroupTail,
    kGroupBatchItem = kGroupTail,
    kGroupMin = kGroupTail,
    kGroupMax,
    kGroupItem,
    kGroupColumnCount
};

// The name becomes part of the SQL text, as a view cannot be a bound value; it comes from these
// two fixed literals, never from the criteria.
QString viewOf(StockKind k) {
    return k == StockKind::Finished ? QStringLiteral("vDBTimeStock") : QStringLiteral("vYCLTimeStock");
}

ReportColumn col(const char* caption, int width, Qt::Alignment align, const QString& format = {},
                 bool hidden = false) {
    return ReportColumn{QString::fromUtf8(caption), width, align, format, hidden};
}

// The fourth entry depends on the kind: 台账 for finished goods, 审核 for raw materials. The
// default-made entries keep the groups of buttons apart.
QList<reportframe::ToolButton> toolbar(StockKind kind) {
    QList<reportframe::ToolButton> t{{QStringLiteral("Refresh"), QStringLiteral("刷新")},
                                     {QStringLiteral("Filter"), QStringLiteral("过滤")},
                                     {}};
    if (kind == StockKind::Finished)
        t << reportframe::ToolButton{QStringLiteral("Desk"), QStringLiteral("台账")};
    else
        t << reportframe::ToolButton{QStringLiteral("Check"), QStringLiteral("审核")};
    t << reportframe::ToolButton{}
      << reportframe::ToolButton{QStringLiteral("Preview"), QStringLiteral("预览")}
      << reportframe::ToolButton{QStringLiteral("Print"), QStringLiteral("打印")} << reportframe::ToolButton{}
      << reportframe::ToolButton{QStringLiteral("Exit"), QStringLiteral("关闭")};
    return t;
}

}  // namespace

// The function object is created empty on the first call and returned by reference, so another
// part assigns the drill through this same call. An empty one tests false, which the
// finished-goods record checks before calling it.
std::function<void(reportframe::ReportResultWindow&, int)>& stockLedgerDrill() {
    static std::function<void(reportframe::ReportResultWindow&, int)> drill;
    return drill;
}

// Shared by the window's validation and both statements, so a criteria row the window accepts is
// judged by the same rules when the query runs. The result carries SQL text and its bound values,
// which have to be passed on together.
bills::ConditionSql stockCondition(const Criteria& c) {
    return bills::ConditionBuilder(c.queryFields).build(c.rows);
}

ReportResult currentStockRows(kv::Database& db, StockKind kind, const Criteria& c, Figures f,
                              const reportframe::CancelFlag& cancel) {
    const bills::ConditionSql cond = stockCondition(c);
    // A refused condition has to stop here: running on without its text would list stock the user
    // meant to exclude.
    if (!cond.ok) throw kv::DbError(kv::DbErrorKind::Statement, cond.error);
    const bool finished = kind == StockKind::Finished;
    // a missing name sorts first on both engines; plain columns, so the sort computes no keys
    const QString tail = finished ? QStringLiteral(
                                        ", fsbname NULLS FIRST, fsfname NULLS FIRST, fdjname NULLS FIRST, "
                                        "fqty")
                                  : QStringLiteral(", fQty2");
    // Sort 0 puts the item first; any other value puts the warehouse first. Batch and the kind's
    // tail then order the lines that share both.
    const QString order =
        c.sort == 0
            ? QStringLiteral(" ORDER BY fItemIdNumber NULLS FIRST, fStockIdNumber NULLS FIRST, fBatchno") +
                  tail
            : QStringLiteral(" ORDER BY fStockIdNumber NULLS FIRST, fItemIdNumber NULLS FIRST, fBatchno") +
                  tail;
    // the columns shown, in the order of the grid
    const QString columns =
        finished ? QStringLiteral(
                       "fitemid, fstockidname, fstockplaceidname, fItemIdNumber, fItemIdName, fmodel, fA, "
                       "fBatchno, fsbname, fsfname, fdjname, fqty, fzs, fweight, famount")
                 : QStringLiteral(
                       "fitemid, fstockidname, fstockplaceidname, fItemIdNumber, fItemIdName, fmodel, fA, "
                       "fBatchno, fUnit, fQty2, famount");
    // The condition is appended after arg has run, so a percent sign inside it is not taken for a
    // placeholder. `WHERE 1 = 1` lets it be added whether or not it holds any criteria.
    kv::RowReader q(
        db, QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 1").arg(columns, viewOf(kind)) + cond.sql + order,
        cond.params);
    ReportResult r;
    // Only a hint to avoid regrowing the list; a count that is not positive is ignored, and the
    // loop below relies on next() alone.
    if (q.query().size() > 0) r.rows.reserve(q.query().size());
    const LineShape shape = lineShape(finished);
    const qsizetype width = shape.count;
    // A text equal to the one above it (the same item or warehouse on the next line) is shared with
    // it rather than held once more.
    const QStringList* above = nullptr;
    auto put = [&](QString* cells, qsizetype i, QString read) {
        // The null test is needed because a null QString compares equal to an empty one; without
        // it a missing name could take over the empty text above it, or the reverse.
        if (above && (*above)[i] == read && (*above)[i].isNull() == read.isNull())
            cells[i] = (*above)[i];
        else
            cells[i] = std::move(read);
    };
    // the figures from the boxes (finished goods) or the quantity on are kept as figures, their
    // texts made when shown; NULL is an empty cell. The statement's columns stand in the line's order
    // up to the measure; the amount follows the measure there, the price being made here.
    const int figures = shape.figures;
    const int measured = shape.measure, priced = shape.price;
    // Stores one field as a figure and also hands it back, so the price can be worked out without
    // reading the field again. A NULL leaves the cell without a figure and returns a default
    // Decimal.
    auto figure = [&](ReportRow& row, int column, int field) {
        const QVariant v = q.value(field);
        if (v.isNull()) return kv::Decimal();
        // SQLite's figures arrive as doubles: read without the general conversion's detours
        const kv::Decimal d = v.typeId() == QMetaType::Double
                                  ? kv::Decimal::fromDouble(*static_cast<const double*>(v.constData()))
                                  : kv::Decimal::fromVariant(v);
        row.keepFigure(column, d);
        return d;
    };
    while (q.next()) {
        // Cancelling drops the rows read so far; the caller gets an empty result, not a partial
        // list.
        if (cancel) return {};
        ReportRow row;
        row.cells.resize(width);
        // Sets the range of figure cells before the first keepFigure call: from cell 11 over 5
        // cells for finished goods, from cell 9 over 3 for raw materials.
        row.keepFigures(figures, shape.item - figures);
        QString* cells = row.cells.data();
        // Cell and field numbers agree here, since the price, which the statement lacks, comes
        // only after the measure.
        for (int i = 0; i < figures; ++i) put(cells, i, q.text(i));
        // the measure and the amount are read once, for their cells and the price
        for (int c = figures; c < measured; ++c) figure(row, c, c);
        const kv::Decimal measure = figure(row, measured, measured);
        // From here cell and field differ by one: for finished goods field 14 goes to cell 15, for
        // raw materials field 10 to cell 11, leaving the gap for the price.
        const kv::Decimal amount = figure(row, shape.amount, measured + 1);
        // An amount of 1 over a measure of 8 with 2 decimals is 0.125 and becomes 0.12, the half
        // going to the even digit. When no quotient comes back, the price cell stays empty.
        if (const std::optional<kv::Decimal> price =
                reportframe::divideHalfEven(amount, measure, f.priceDecimals))
            row.keepFigure(priced, *price);
        // Copies the id from cell 0 to the last cell; the drill and the push-down in this code
        // read cell 0.
        row.cells[shape.item] = row.cells.at(kStockLineItem);
        r.rows << std::move(row);
        // Has to be set again after each append, because the list may move its rows when it grows.
        // The old pointer is last used while the next row is being filled, before that row is
        // appended.
        above = &r.rows.constLast().cells;
    }
    if (finished) {
        r.formats = {{kLineBoxes, QStringLiteral("#,###")},
                     {kLinePieces, QStringLiteral("#,###")},
                     {kLineArea, reportframe::quantityFormat(f.qtyDecimals)},
                     {kLineAreaPrice, reportframe::priceFormat(f.priceDecimals)},
                     {kLineAreaAmount, QStringLiteral("#,###.##")}};
    } else {
        r.formats = {{kLineQty, reportframe::quantityFormat(f.qtyDecimals)},
                     {kLineQtyPrice, reportframe::priceFormat(f.priceDecimals)},
                     {kLineQtyAmount, QStringLiteral("#,###.##")}};
    }
    return r;
}

ReportResult stockGroupRows(kv::Database& db, StockKind kind, int variant, const Criteria& c, Figures f,
                            const reportframe::CancelFlag& cancel) {
    const bills::ConditionSql cond = stockCondition(c);
    if (!cond.ok) throw kv::DbError(kv::DbErrorKind::Statement, cond.error);
    const bool finished = kind == StockKind::Finished;
    // Only variant 1 splits by batch; any other value takes the path with the stock limits.
    const bool byBatch = variant == 1;
    // one quantity per item: pieces of finished goods, the quantity in the item's unit otherwise
    const QString qty = finished ? QStringLiteral("fzs") : QStringLiteral("fQty2");
    const QString batch = byBatch ? QStringLiteral(", fBatchno") : QString();
    // The names are wrapped in max because the grouping is by ids alone. Rounding to 6 places
    // clears the residue of floating-point sums: 0.1 + 0.2 - 0.3 leaves about 5.6e-17, which
    // rounds to 0 and is then dropped by the outer filter. All four texts go in through one arg
    // call, which replaces in a single pass, so a percent sign in the condition is left alone.
    const QString inner =
        QStringLiteral(
            "SELECT fstockid, fitemid%1, max(fstockidname) AS fStockName, max(fItemIdNumber) AS fItemNumber, "
            "max(fItemIdName) AS fItemName, max(fmodel) AS fmodel, max(fUnit) AS fUnit, max(fMinQty) AS "
            "fMinQty, "
            "max(fMaxQty) AS fMaxQty, round(sum(%2), 6) AS fqty, round(sum(famount), 6) AS famount "
            "FROM %3 WHERE 1 = 1%4 GROUP BY fstockid, fitemid%1")
            .arg(batch, qty, viewOf(kind), cond.sql);
    // The chosen sort counts only by batch; the other variant is ordered by item whatever was
    // picked. coalesce gives missing names the same place on engines that sort NULL differently.
    QString order;
    if (variant == 1 && c.sort == 1)
        order = QStringLiteral(" ORDER BY coalesce(fStockName, ''), coalesce(fItemNumber, ''), fBatchno");
    else if (variant == 1)
        order = QStringLiteral(" ORDER BY coalesce(fItemNumber, ''), coalesce(fStockName, ''), fBatchno");
    else
        order = QStringLiteral(" ORDER BY coalesce(fItemNumber, ''), coalesce(fStockName, '')");
    // The outer SELECT is needed so the filter can use the rounded sum. It also drops a group
    // whose sum is NULL, as NULL <> 0 is not true. NULL stands in for the batch without variant 1,
    // keeping the field numbers below the same for both.
    kv::RowReader q(
        db,
        QStringLiteral("SELECT fStockName, fItemNumber, fItemName, fmodel, %1, fqty, fUnit, famount, "
                       "fitemid, fMinQty, fMaxQty FROM (")
                .arg(byBatch ? QStringLiteral("fBatchno") : QStringLiteral("NULL")) +
            inner + QStringLiteral(") g WHERE fqty <> 0") + order,
        cond.params);
    ReportResult r;
    while (q.next()) {
        if (cancel) return {};
        const kv::Decimal amount = q.decimal(7);
        const kv::Decimal quantity = q.decimal(5);
        ReportRow row;
        // Creates all 13 cells as null strings, so those not filled below stay empty.
        row.cells = QStringList(kGroupColumnCount);
        row.cells[kGroupStockKey] = q.text(0);
        row.cells[kGroupStock] = q.text(0);
        row.cells[kGroupNumber] = q.text(1);
        row.cells[kGroupName] = q.text(2);
        row.cells[kGroupModel] = q.text(3);
        if (byBatch) row.cells[kGroupBatch] = q.text(4);
        row.cells[kGroupQty] = q.number(5);
        // The finished-goods sum is over fzs, pieces, so the unit is fixed to 片 rather than taken
        // from the item.
        row.cells[kGroupUnit] = finished ? QStringLiteral("片") : q.text(6);
        // Made from the group's summed amount and quantity, so it is an average weighted by
        // quantity, not a mean of line prices.
        row.cells[kGroupPrice] = reportframe::unitPriceText(amount, quantity, f.priceDecimals);
        row.cells[kGroupAmount] = q.number(7);
        if (byBatch) {
            row.cells[kGroupBatchItem] = q.text(8);
        } else {
            row.cells[kGroupMin] = q.number(9);
            row.cells[kGroupMax] = q.number(10);
            row.cells[kGroupItem] = q.text(8);
        }
        r.rows << row;
    }
    r.formats = {{kGroupQty, reportframe::quantityFormat(f.qtyDecimals)},
                 {kGroupPrice, reportframe::priceFormat(f.priceDecimals)},
                 {kGroupAmount, QStringLiteral("#,###.##")}};
    if (!byBatch) {
        r.formats.insert(kGroupMin, reportframe::quantityFormat(f.qtyDecimals));
        r.formats.insert(kGroupMax, reportframe::quantityFormat(f.qtyDecimals));
    }
    return r;
}

// The columns must be appended in the order of the enums, 17 for finished goods and 13 for raw
// materials, because rows and totals address them by number.
ReportDef currentStockReport(StockKind kind, Figures f) {
    ReportDef d;
    const bool finished = kind == StockKind::Finished;
    d.windowName = finished ? QStringLiteral("frmTimeStockResult") : QStringLiteral("frmTimeStockResultYCL");
    d.caption = QStringLiteral("即时库存");
    // both windows are captioned alike; the print names its report, so that a file printed from one
    // is not offered under the other's name
    if (!finished) d.printTitle = QStringLiteral("原材料即时库存");
    d.widthKey = d.windowName;
    d.lockKey = finished ? QStringLiteral("ReportA60") : QStringLiteral("ReportA61");
    d.reportId = finished ? 60 : 61;
    d.printing = reportframe::Printing::Engine;
    d.columns << col("", 900, kLeft, {}, true) << col("仓库", 1635, kLeft) << col("库位", 1485, kLeft)
              << col("物料代码", 1500, kLeft) << col("物料名称", 1500, kLeft) << col("规格型号", 1140, kLeft)
              << col("内部编码", 1200, kLeft) << col("批次", 990, kLeft);
    if (finished) {
        d.columns << col("色别", 900, kLeft) << col("水份", 900, kLeft) << col("等级", 900, kLeft)
                  << col("箱数", 1260, kRight, QStringLiteral("#,###"))
                  << col("片数", 1320, kRight, QStringLiteral("#,###"))
                  << col("平方", 900, kRight, reportframe::quantityFormat(f.qtyDecimals))
                  << col("单价", 900, kRight, QStringLiteral("#,###.##"))
                  << col("金额", 900, kRight, QStringLiteral("#,###.##"))
                  << col("fitemid", 900, kLeft, {}, true);
        d.blankZerosFrom = kLineMoisture;
        // The unit price is left out, as a sum of prices has no meaning.
        d.totalColumns = {kLineBoxes, kLinePieces, kLineArea, kLineAreaAmount};
        d.drillCaption = QStringLiteral("库存台账");
        d.drill = [](reportframe::ReportResultWindow& w, int row) {
            // Text that is not a number gives 0, which ends the drill just as an unset function
            // does. The function is looked up on each use, so one assigned after this record was
            // made still works.
            const int item = w.model()->stored(row, kStockLineItem).trimmed().toInt();
            if (item == 0 || !stockLedgerDrill()) return;
            stockLedgerDrill()(w, item);
        };
        d.drillOnActivate = false;
    } else {
        d.columns << col("计量单位", 1260, kRight)
                  << col("数量", 1320, kRight, reportframe::quantityFormat(f.qtyDecimals))
                  << col("单价", 900, kRight, QStringLiteral("#,###.##"))
                  << col("金额", 900, kRight, QStringLiteral("#,###.##"))
                  << col("fitemid", 900, kLeft, {}, true);
        d.blankZerosFrom = kLineQty;
        d.totalColumns = {kLineQty, kLineQtyAmount};
    }
    d.toolbar = toolbar(kind);
    // kind and f are captured by value, since the closure runs after this function has returned.
    d.query = [kind, f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return currentStockRows(db, kind, c, f, cancel);
    };
    return d;
}

// Uses the window name and report id of the line report, but its own width key, such as
// frmTimeStockResult1, because the columns differ and stored widths would not fit.
ReportDef stockGroupReport(StockKind kind, int variant, Figures f) {
    ReportDef d;
    const bool finished = kind == StockKind::Finished;
    const bool byBatch = variant == 1;
    d.windowName = finished ? QStringLiteral("frmTimeStockResult") : QStringLiteral("frmTimeStockResultYCL");
    d.caption = byBatch ? QStringLiteral("即时库存(按批次)") : QStringLiteral("即时库存(存量)");
    d.widthKey = d.windowName + QString::number(variant);
    d.reportId = finished ? 60 : 61;
    d.printing = reportframe::Printing::Grid;
    d.columns << col("仓库", 900, kLeft, {}, true) << col("仓库", 1635, kLeft) << col("物料代码", 1500, kLeft)
              << col("物料名称", 1500, kLeft) << col("规格型号", 1140, kLeft)
              << col("批次", 990, kLeft, {}, !byBatch)
              << col("数量", 1320, kRight, reportframe::quantityFormat(f.qtyDecimals))
              << col("计量单位", 1000, kLeft)
              << col("单价", 900, kRight, reportframe::priceFormat(f.priceDecimals))
              << col("金额", 1200, kRight, QStringLiteral("#,###.##"));
    // The two blank hidden columns fill cells 11 and 12, bringing this layout to the 13 cells each
    // row has.
    if (byBatch)
        d.columns << col("fitemid", 900, kLeft, {}, true) << col("", 900, kLeft, {}, true)
                  << col("", 900, kLeft, {}, true);
    else
        d.columns << col("最低库存", 1200, kRight, reportframe::quantityFormat(f.qtyDecimals))
                  << col("最高库存", 1200, kRight, reportframe::quantityFormat(f.qtyDecimals))
                  << col("fitemid", 900, kLeft, {}, true);
    d.blankZerosFrom = kGroupModel;
    d.totalColumns = {kGroupQty, kGroupAmount};
    // Takes the raw-material buttons for both kinds, so 台账 does not appear; this record sets no
    // drill.
    d.toolbar = toolbar(StockKind::RawMaterial);
    d.query = [kind, variant, f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return stockGroupRows(db, kind, variant, c, f, cancel);
    };
    return d;
}

reportframe::FindDef currentStockFind(StockKind kind) {
    reportframe::FindDef d;
    const bool finished = kind == StockKind::Finished;
    d.windowName = finished ? QStringLiteral("frmTimeStockFind") : QStringLiteral("frmTimeStockFindYCL");
    d.caption = finished ? QStringLiteral("即时库存查询") : QStringLiteral("原材料即时库存查询");
    d.tab = QStringLiteral("查询条件");
    d.clearButton = true;
    d.build = [finished](reportframe::CriteriaPanel& p) {
        p.addCriteriaGrid(finished ? 3000 : 3001);
        // The order of the choices matters: the statements read sort 0 as by item and 1 as by
        // warehouse.
        p.addSortChoice({QStringLiteral("按物料排序"), QStringLiteral("按仓库排序")});
    };
    // An empty string means the criteria are accepted; otherwise the text explains the refusal
    // before a query is started.
    d.validate = [](const Criteria& c) {
        const bills::ConditionSql cond = stockCondition(c);
        return cond.ok ? QString() : cond.error;
    };
    return d;
}

bool pushDownItems(kv::Database& db, int userId, const QList<int>& itemIds) {
    QList<kv::basedata::ItemInputRow> rows;
    // Items are not merged: one chosen on two lines, say in two batches, is handed over twice. A
    // unit that is NULL becomes 0.
    for (int item : itemIds) {
        kv::basedata::ItemInputRow r;
        r.itemId = item;
        r.unitId =
            db.scalar(QStringLiteral("SELECT coalesce(fUnitId, 0) FROM ICItem WHERE fitemid = ?"), {item})
                .toInt();
        rows << r;
    }
    kv::basedata::ItemInputBuffer::replace(db, userId, rows);
    // Failure is reported by kv::DbError rather than by a false result, so callers have to catch
    // it.
    return true;
}

reportframe::ReportFindWindow* makeCurrentStockWindow(const reportframe::ReportEnv& env, StockKind kind,
                                                      int variant, QWidget* parent, bool pick) {
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    ReportDef report = variant == 0 ? currentStockReport(kind, f) : stockGroupReport(kind, variant, f);
    // Picking is limited to the stock lines because the push-down reads cell 0 as the item id; in
    // the sums that cell holds the warehouse name.
    if (pick && variant == 0) {
        report.pushDown = [](reportframe::ReportResultWindow& w, const QList<int>& rows) {
            QList<int> items;
            for (int r : rows) items << w.model()->stored(r, kStockLineItem).trimmed().toInt();
            try {
                // Takes the environment from the result window, so the closure keeps no reference
                // to the env parameter, which may be gone by then.
                return reportframe::withDb(w.env(), [&](kv::Database& db) {
                    return pushDownItems(db, w.env().values.userId, items);
                });
            } catch (const kv::DbError& e) {
                // The error is shown here and false reported, so a database failure does not leave
                // the handler as an exception.
                kv::msgBox(e.text(), QMessageBox::Critical);
                return false;
            }
        };
    }
    auto* window = new reportframe::ReportFindWindow(env, currentStockFind(kind), std::move(report), parent);
    window->setPickMode(pick && variant == 0);
    return window;
}

}  // namespace stockreport
