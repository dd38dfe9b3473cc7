#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "common/database.h"
#include "common/stock/stockeffect.h"
#include "common/stock/stockprocs.h"

namespace kv {

// The stock movements as the reports read them: the view vGoodsInOutDetail, one row per line of a
// non-void stock bill at its own warehouse, a transfer line twice (kind 9 at the receiving
// fstockid1, kind 10 at the issuing fstockid2). Each row carries its side, fside 1 receipt or -1
// issue, and its measures as placed on that side: as stored, except that an adjustment line on the
// issue side is negated. fside times a placed measure is the line's stock effect, as StockEffect
// gives it. Rows also carry the bill's department fdeptid and the line's colour fsb. The view is
// generated from StockEffect::kindOf.
class StockMovement {
public:
    static constexpr int kTransferIssue = 10;  // the issuing side of a transfer
    static QString viewName() { return QStringLiteral("vGoodsInOutDetail"); }

    // The expression (over the line b and its ICItem row c) whose sign puts an adjustment kind's
    // line on a side: for stocktaking (5) pieces of finished goods, the typed quantity fqty2 of a raw
    // material (its amount when that is 0); the amount for any other adjustment (6).
    static QString sideMeasure(int tranType);

    // One side of the movement rows as the view is made of them, over the bill tables (header a, line
    // b), for statements that need fewer joins than the view: the receiving side of every moving kind,
    // then the issuing side of a transfer.
    struct Leg {
        int fixedKind = 0;  // fTrantype of its rows: 0 the bill's own (a.ftrantype), else this kind
        QString kind;       // fTrantype
        QString side;       // fside
        QString stock;      // the warehouse column
        QString bills;      // the bills it covers (void ones included)
        QString flip;       // true where the measures are placed negated
        QString placed(const QString& measure) const;  // b.<measure> as placed (0 for NULL)
        QString typedQuantity() const;  // fqty2 as placed; 0 on adjustment lines, which never move it
    };
    // The flip reads the line's item kind from its ICItem row c.
    static std::vector<Leg> legs();

    // The statement that creates the view.
    static QString viewStatement(Database& db);
    // Drops and creates the view (in the caller's transaction when one is open). Throws DbError.
    static void createView(Database& db);
};

// A code range of base data: codes from `from` to `to`, each bound open when empty. With
// `prefixes` every code that begins with a bound counts as inside it too (a group code as the
// upper bound takes in the codes below it). Codes compare by their characters, on both engines.
struct CodeBounds {
    QString from;
    QString to;
    bool prefixes = false;
    bool isOpen() const { return from.trimmed().isEmpty() && to.trimmed().isEmpty(); }
};

// Which movements (or balances) count: an item, or a range of item codes, and ranges of warehouse
// and storage-location codes; finished goods only when asked, or the items of one kind (ICItem.ftype,
// 0: any).
struct MovementFilter {
    std::optional<int> itemId;
    CodeBounds items;
    CodeBounds stocks;
    CodeBounds places;
    bool finishedGoodsOnly = false;
    int itemType = 0;
};

// The condition text of a filter on a row that holds the item, warehouse and location ids in the
// given columns; the values go to `params`. Code bounds look the codes up in tblItem.
QString movementCondition(Database& db, const MovementFilter& f, const QString& itemColumn,
                          const QString& stockColumn, const QString& placeColumn, Params& params);

// A code column compared with a bound, the same on both engines ("C" order on PostgreSQL).
QString codeCompare(Database& db, const QString& column, const QString& op);

// Opening balances at a day D: the stored opening (tblStockBal fTypeId 1) of the period holding
// D, or of the current period when D lies later, plus the movements from that period's start to
// D - 1; nothing before the account set's start.
class StockOpening {
public:
    // ItemStockUnit also keeps the unit of each row apart: a stored balance's funitid, a line's own.
    enum class Group { Item, ItemStock, ItemStockUnit };
    struct Basis {
        bool none = false;  // before the account set's start, or the account set is not started
        PeriodRef period;   // whose stored opening counts
        QDate from;         // the movements from this day ...
        QDate toExclusive;  // ... to the day before this one
    };
    struct Row {
        int itemId = 0;
        int stockId = 0;  // 0 when grouped by item
        StockMeasures m;
        int unitId = 0;  // 0 unless grouped by unit
    };

    // Throws DbError when a period the basis needs has no tblPeriod row.
    static Basis basisFor(Database& db, const QDate& day);
    // One aggregate statement; rows whose measures are all 0 included. Throws DbError.
    static std::vector<Row> at(Database& db, const QDate& day, const MovementFilter& f, Group g);
};

}  // namespace kv
