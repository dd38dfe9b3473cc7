#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <vector>

#include "common/stock/stockmovement.h"

namespace kv {

// The stock ledger's two procedures as functions on typed values: the items to page through
// (sp_QT_getItemInfo) and the ledger rows of one item (sp_QT_StockDeskTop). Both read the movement
// view and the opening at a day, so they agree with current stock, the rebuild and the closing.
class StockLedger {
public:
    // The items of the filter's kind (finished goods when it names none) whose codes lie in `items`
    // (compared, not by prefix), by code. With `movedOnly` only those with a movement from `from`
    // to `to` in the warehouses and locations of the filter; with `nonZeroOnly` only those whose
    // balance at the end of `to` there is not all 0. Throws DbError.
    static std::vector<int> itemInfo(Database& db, const QDate& from, const QDate& to,
                                     const MovementFilter& filter, bool movedOnly, bool nonZeroOnly);

    struct Row {
        enum Type { Opening = 1, Movement = 2, Totals = 3 };
        int type = Movement;
        qint64 interId = 0;  // the bill of a movement; 0 on opening and totals rows
        QDate date;
        QString transType;  // the kind's caption; the text of an opening or totals row
        QString billNo;
        QString exp;  // the warehouse of a movement
        StockMeasures in, out, opening;
        QString memory;
        int unitId = 0;  // the line's unit of a movement (fqty2 is in it)
    };

    // The ledger of one item from `from` to `to` in the warehouses and locations of the filter:
    // an opening row (the opening at `from`), one row per movement by date, kind, bill and line,
    // and a totals row. Throws DbError.
    static std::vector<Row> deskTop(Database& db, const QDate& from, const QDate& to, int itemId,
                                    const MovementFilter& locations);
    // The movement rows alone, in the ledger's order (one statement), appended to `out`.
    static void movements(Database& db, const QDate& from, const QDate& to, int itemId,
                          const MovementFilter& locations, std::vector<Row>& out);

    // The caption of a kind in the lists: tblMaxBillNo's (kindCaptions), "调拨单" when the kind has
    // none (the issuing side of a transfer, kind 10).
    static QMap<int, QString> kindCaptions(Database& db);
    static QString transferCaption() { return QStringLiteral("调拨单"); }
};

}  // namespace kv
