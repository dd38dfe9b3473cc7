#pragma once

#include <QChar>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

#include "common/stock/stockeffect.h"

namespace kv {
class Database;
}

namespace bills {

// Which partner balance a kind moves, and which way (+1 raises the balance on save).
enum class Partner { None, Supplier, Customer };

// A running total on a source bill's lines that a dependent bill raises when saved.
struct SourceLink {
    QString lineInterField;   // on this kind's lines: fAInterId / fBInterId
    QString lineEntryField;   // fAEntryId / fBEntryId
    QString sourceLineTable;  // ICOrderBillEntry, ICNoticeBillentry
    QString sourceHeaderTable;
    QString qtyTotalField;    // e.g. fInQty: raised by the line's counted quantity
    QString pieceTotalField;  // e.g. fInZS: raised by the line's pieces; empty when the source keeps none
    // true: the line counts its pieces fzs for finished goods (item ftype 1) and fqty2 otherwise
    bool countByItemType = false;
    // the kind of the source bills (ftrantype of the source header); 0: not checked
    int sourceKind = 0;
    // A source bill whose lines carry a running total of this link can be neither un-audited, voided
    // nor deleted; the refusal reads "编号为:" + number + this text.
    QString usedText;
    // The role of the bill window's column that shows the source bill's number and keeps the link
    // (its code the source bill, its id the source line); 0: the window shows none.
    int gridRole = 0;
};

// One entry of a kind's own choice list in the query window: a fixed comparison of two columns of
// the kind's view (`op` one of = <> < <= > >=), or no condition when `op` is empty.
struct ChoiceOption {
    QString caption;
    int code = 10;
    QString leftField;
    QString op;
    QString rightField;
};

// A choice list the query window shows beside the state choices (none when `options` is empty).
struct QueryChoice {
    QString label;
    QList<ChoiceOption> options;
    int initialIndex = 0;
};

// The period box of a kind's query window: its label, its entries (caption and period code: 1 today,
// 2 this month, 3 this year, 4 the current period, 10 all) and the entry it opens on when no choice
// is remembered or the remembered index lies beyond `lastRemembered`.
struct PeriodBox {
    QString label;
    QList<QPair<QString, int>> options;
    int initialIndex = 0;
    int lastRemembered = 0;
};

// The stock bills' period box: 今天, 本月, 本期, 今年, 全部, opening on 今年; 全部 is not remembered.
inline PeriodBox stockPeriodBox() {
    return {QStringLiteral("期    间："),
            {{QStringLiteral("今天"), 1},
             {QStringLiteral("本月"), 2},
             {QStringLiteral("本期"), 4},
             {QStringLiteral("今年"), 3},
             {QStringLiteral("全部"), 10}},
            3,
            3};
}

// The measure columns of finished goods: boxes, square metres, pieces, loose pieces, roles 33 to 35
// and the received pieces.
QList<int> finishedGoodsColumnRoles();

// Everything a kind's bills share with the framework. One row per bill kind, read from the kind's record
// beside its library (bills/<kind>/kind.json, see billkindrecord.h).
struct BillKindDef {
    int kind = 0;
    QString caption;  // default caption; tblMaxBillNo.fNewBillName overrides
    QString library;  // the library whose newInfo and findInfo the menu rows call (VuskCGIn)
    QString view;     // view that loads, lists and prints the bills
    QChar rightsLetter;
    QString headerTable;
    QString lineTable;        // empty for header-only kinds (money bills)
    QString idCounter;        // tblMaxNum row of the header table
    bool periodBound = true;  // bills dated before the current period are locked
    bool movesStock = false;  // stock bill kinds
    // What a bill of the kind does to current stock; the build gives common/stock the same record's
    // effect (kinds/stockkinds.inc).
    kv::StockEffect::Kind stockEffect = kv::StockEffect::Kind::None;
    Partner partner = Partner::None;
    QString partnerField;  // header field naming the partner
    int balanceSign = 0;   // +1 raises the partner balance on save, -1 lowers it
    QList<SourceLink> sources;
    bool keepsTotal = false;  // the header's fAllAmount follows the line amounts
    // The kind's own choice list of the query window (the record's "queryChoice").
    QueryChoice queryChoice;
    // The period choices of the kind's query window; a record whose kind offers others gives them
    // ("periodBox").
    PeriodBox periodBox = stockPeriodBox();
    // Bills without lines (money bills): the caption of the date field ("日期：" when empty), of the
    // remarks ("备 注：" when empty), whether the window offers the acceptance-bill tick with its date (fcd,
    // fcddate), and whether a refused look-up code reads "输入不正确" before the caption (else after it).
    QString dateCaption;
    QString memoryCaption;
    bool acceptanceDate = false;
    bool refusalTextFirst = false;
    // The partner balance moves by this line column instead of the line amounts famount.
    QString partnerAmountField;
    // The sales libraries' entry codes: newInfo and findInfo take kSalesBillOpen and kSalesBillQuery,
    // and findInfo1 (code kPick) is the line picker (下推).
    bool salesCodes = false;
    // The query window holds its hint, criteria grid and fixed criteria on a tab "查询条件".
    bool queryTab = false;
    // The query window leaves out its two unused boxes 钩稽情况 and 对等核销 (else they stand greyed).
    bool hidesUnusedChoices = false;
    // Price and price with tax follow each other through the line's tax rate; otherwise each is typed
    // or computed back from its own amount.
    bool couplesTaxPrice = false;
    // A new line with an empty tax rate takes the account set's rate (tblSystemInfo row 43).
    bool defaultTaxRate = false;
    // A typed or picked item fills an empty price with its purchase price when the account set says
    // so (gFPrice1).
    bool takesPurchasePrice = false;
    // Line columns, by role, hidden until a line of a finished-goods item (resp. a raw material) is in
    // the bill; once shown they stay.
    QList<int> finishedGoodsRoles = finishedGoodsColumnRoles();
    QList<int> rawMaterialRoles;
    // The header field holding the warehouse whose stock the batch picker lists.
    QString batchWarehouseField = QStringLiteral("fstockid1");
    // The running totals other bills keep on a line (received, notified, issued) that a loaded line
    // shows, each in the column of its role; the columns are for display only.
    QList<QPair<int, QString>> shownTotals = {{31, QStringLiteral("fInQty")}, {32, QStringLiteral("fInZS")}};
    // The column groups start by the user's item-type restriction (tblUser.fitemtype at each opening,
    // 0 for administrators: 1 hides rawMaterialRoles, 2 finishedGoodsRoles), set over fisvisible and the
    // user's hidden columns; false: each group stays hidden until a line of its item kind.
    bool columnGroupsByUserItemType = false;
    // With columnGroupsByUserItemType: the item kinds (1, 2) whose line shows its group for good.
    QList<int> groupRevealingItemKinds;
    // The header fields naming the warehouses the bill moves stock at: required whatever fCanNull
    // says, and a save that would post at warehouse 0 is refused.
    QStringList warehouseFields;
    // The framework's own line formulas (pieces, area, tax, the amount from price and measure, a typed
    // amount setting the price) and the locks by item kind; false: only the layout's column formulas.
    bool builtInLineFormulas = true;
    // A line needs boxes, pieces, area or quantity, and picked items bring their quantities.
    bool linesNeedMeasure = true;
    // The header column that keeps the audit opinion (asked at the audit, emptied when it is undone);
    // empty: the kind's audit asks for none.
    QString auditNoteField;
    // Items entered in bulk from the picked-items buffer take as unit price their stock's amount per
    // square metre (all warehouses), when that stock has square metres.
    bool pricesPickedItemsByStock = false;
    // Items typed or picked into a line by hand must be of this item kind (ftype); 0: any kind.
    int handItemType = 0;
    // Source lines copied without a stored link: per source kind the role of the column showing its
    // bill number, whose cells keep the source bill (code) and line (id). The save checks them again
    // but stores no link, and no running total moves.
    QList<QPair<int, int>> copiedSources;  // (source kind, grid role)
    // When not empty, a line taken from a source bill takes only the columns of these roles besides
    // the item and the source numbers (no quantities), and its amounts stay as taken.
    QList<int> sourceLineRoles;
    // No unit: a line's unit cell is filled neither from a typed or picked item (a new item clears it)
    // nor from the view when a bill is loaded; only a stored unit column shows a stored value.
    bool noUnit = false;
    // Signed lines (stocktaking, amount adjustment): a red bill negates each flagged value exactly (-v,
    // not -|v|) and a loaded line shows its stored signs, so loading and saving again changes nothing.
    bool signedLines = false;
    // The line roles among 5 to 10 whose typed values may be negative (the amount, role 9, then within
    // -999999999 to 999999999); the others of 5 to 10 must be at least 0.
    QList<int> negativeRoles;
    // The users' own hidden columns (tblEntryVisible) hide nothing in this kind's window.
    bool ignoresUserHiddenColumns = false;
    // The bill window's title puts the mode before the caption ("新增销售出库单"); false: after it
    // ("采购入库单新增").
    bool titleModeFirst = true;

    QString right(const char* digits) const { return QString(rightsLetter) + QLatin1String(digits); }
    // The bill window's title for a new bill or a saved one, under `caption` (the kind's caption or
    // the account set's own name for it).
    QString windowTitle(const QString& caption, bool newBill) const;
};

// The definition of a kind; nullptr for an unknown kind.
const BillKindDef* billKind(int kind);
const QList<BillKindDef>& allBillKinds();
// True when other kinds keep their bills in the same header table (their rows are told apart by
// ftrantype).
bool sharesHeaderTable(const BillKindDef& kind);
// True for kinds whose bills have a header only (money bills): the amount is the header's famount.
inline bool isHeaderOnly(const BillKindDef& kind) { return kind.lineTable.isEmpty(); }
// The kinds' numbers, each from its record ("number" and "constant"), kOpening to kSalesInvoice.
#include "kinds/kindnumbers.inc"

}  // namespace bills
