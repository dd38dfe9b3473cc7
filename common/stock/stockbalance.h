#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

#include "common/stock/stockmovement.h"
#include "common/stock/unitfactors.h"

namespace kv {

// The item and warehouse a balance row is of, as the reports show them.
struct BalanceItem {
    QString number, name, model;
    int type = 0;                         // ftype: 1 finished goods, 2 raw material, 0 unknown
    std::optional<Decimal> piecesPerBox;  // fzsper; nothing when NULL
    int unitId = 0;                       // the default unit (fUnitId)
    QString unitName;                     // its name; the item's unit text without one
    Decimal minQty, maxQty;
    bool locked = false;  // tblItem.fIsLock
};

// Which movements of a range count besides receipts and issues proper: transfers (9 and 10; per
// item a transfer is a receipt and an issue) and stocktaking and amount adjustments (5 and 6, on the
// side their sign gives them). An opening always counts every kind.
struct BalanceKinds {
    bool transfers = true;
    bool adjustments = true;
};

// Receipts, issues and balances of a date range: the opening at the first day (StockOpening::at,
// every kind) and the range's movements by the movement view's placement, in every measure.
class StockBalance {
public:
    enum class Group { Item, ItemStock };

    using Kinds = BalanceKinds;

    struct Sum {
        int itemId = 0;
        int stockId = 0;  // 0 per item
        int unitId = 0;   // 0 unless kept apart by unit
        StockMeasures opening, in, out;
        StockMeasures closing() const;
        bool moved() const { return !in.isZero() || !out.isZero(); }
    };

    // One row per item (and warehouse, and unit with `byUnit`) that has an opening row or a movement
    // from `from` to `to`, both included; in no particular order. Throws DbError.
    static std::vector<Sum> sums(Database& db, const QDate& from, const QDate& to, const MovementFilter& f,
                                 Group g, Kinds kinds = {}, bool byUnit = false);

    // sp_QT_DailyInOutReport: the sums of the items whose codes lie in `items` and whose names
    // contain `namePart` (letter case aside; '%' and '_' are plain characters), in the warehouses of
    // `stocks`, by item code (then warehouse code); per warehouse a subtotal row follows each item's
    // warehouses. Throws DbError.
    struct Row {
        bool subtotal = false;
        int itemId = 0;
        int stockId = 0;
        BalanceItem item;
        QString stockNumber, stockName;
        StockMeasures opening, in, out;
        StockMeasures closing() const;
    };
    static std::vector<Row> dailyInOut(Database& db, const QDate& from, const QDate& to, Group g,
                                       const CodeBounds& items, const CodeBounds& stocks,
                                       const QString& namePart = {});

    // The reports that show one quantity per item: pieces for finished goods, fqty2 in the item's
    // default unit otherwise (summed in the base unit, then shown in the default unit, as current
    // stock holds and shows it). Rows by item code (then warehouse code). Throws DbError, also with
    // UnitFactors::missingFactorText when a line's or a balance's unit cannot be converted.
    struct QuantityRow {
        int itemId = 0;
        int stockId = 0;
        BalanceItem item;
        QString stockNumber, stockName;
        QString unitName;  // "片" for finished goods, else the name of the unit shown
        Decimal opening, in, out;
        // a raw material's closing, summed in the base unit and shown once, as current stock shows it
        std::optional<Decimal> shownClosing;
        Decimal openingAmount, inAmount, outAmount;
        Decimal closing() const { return shownClosing.value_or(opening + in - out); }
        Decimal closingAmount() const { return openingAmount + inAmount - outAmount; }
    };
    static std::vector<QuantityRow> quantities(Database& db, const QDate& from, const QDate& to,
                                               const MovementFilter& f, Group g, Kinds kinds);

    // The period (tblPeriod) that holds `day`. Throws DbError when none does.
    static PeriodRange periodOf(Database& db, const QDate& day);

    // The items and warehouses of the given ids (tblItem, ICItem), by id. Throws DbError.
    static QHash<int, BalanceItem> items(Database& db, const std::vector<int>& ids);
    static QHash<int, QPair<QString, QString>> stocks(Database& db, const std::vector<int>& ids);
};

}  // namespace kv
