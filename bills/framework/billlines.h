#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "bills/framework/billkind.h"
#include "bills/framework/billlayout.h"
#include "bills/framework/billsave.h"
#include "bills/framework/codecheck.h"
#include "common/decimal.h"

namespace bills {

struct LineFormulas;

// A grid cell: what it shows, and for a look-up the chosen record's code and id.
struct LineCell {
    QString text;
    QString code;
    QString id;
    bool operator==(const LineCell&) const = default;
};

// The lines of a bill window without the window: the cells, the per-row amount formula and locks,
// the column formulas, totals, row commands, checks and the values a save writes.
// Rows are 1-based; column 0 is the row header, whose id is the line's stored fentryid.
class BillLines {
public:
    enum class AmountBy { None, Area, Quantity };

    // `kind` brings the kind's line rules (price coupling, source-bill columns); none: neither.
    explicit BillLines(const BillLayout& layout, int rows = 20, const BillKindDef* kind = nullptr);

    const BillLayout& layout() const { return *layout_; }
    int rowCount() const { return int(rows_.size()); }
    int columnCount() const { return layout_->columnCount(); }
    void setRowCount(int n);
    void clear();

    const LineCell& cell(int row, int col) const;
    LineCell& cell(int row, int col);
    QString text(int row, int col) const { return col > 0 ? cell(row, col).text : QString(); }
    // Writes a text as the user typed it (no formulas run).
    void setText(int row, int col, const QString& text) { cell(row, col).text = text; }
    // The numeric value of a cell (empty or not a number: 0).
    kv::Decimal number(int row, int col) const;

    bool hasItem(int row) const;
    // 1 finished goods; an empty kind counts as 1.
    int itemKind(int row) const;
    // The last row holding any text, 0 when none.
    int lastDataRow() const;
    int itemRowCount() const;

    bool isLocked(int row, int col) const;
    // Whether a typed value of a column of `role` (5 to 10) may be below 0, and why a typed value
    // lies outside its role's bounds (empty when it does not).
    bool mayBeNegative(int role) const { return negativeRoles_.contains(role); }
    QString boundRefusal(int role, const kv::Decimal& v) const;
    // The engine the bill is stored on: a figure typed or computed past what it stores is refused at
    // entry, as its save would refuse it (numeric(18,6)'s 12 whole digits until set).
    void setEngine(kv::Engine engine) { engine_ = engine; }
    bool fitsStored(const kv::Decimal& v) const { return kv::fitsStored(engine_, v); }
    // The engine's refusal of a figure too large to store.
    QString tooLargeText() const { return kv::storedOverflowText(engine_); }
    AmountBy amountBy(int row) const { return rows_[row - 1].amountBy; }
    // The amount formula and the locks a line of this item kind gets.
    void setItemKind(int row, int kind);

    // A typed or picked item accepted in `row`: code, name, model, unit, price (when `takePrice`
    // and the price is empty or 0), pieces per box, area per piece, user fields, kind and formula;
    // an empty discount factor becomes 1. A kind without built-in formulas takes neither kind nor
    // formula, and one whose items fill no unit leaves the unit alone.
    void acceptItem(int row, const CheckedRecord& item, bool takePrice);
    // Name, model, unit and the item's working columns cleared (the item code was cleared or refused).
    void clearItemDependents(int row, bool alsoUserFields);

    // The tax rate a line takes with its item when its tax-rate cell is empty or 0, as the cell
    // holds it (percent for a percent column).
    void setDefaultTaxRate(const kv::Decimal& rate) { defaultTaxRate_ = rate; }
    // 1 + the line's tax rate as a fraction.
    kv::Decimal taxFactor(int row) const;

    // After the user changed (row, col): the formulas that read it run. A typed amount instead
    // sets the unit price to amount / measure and keeps the amount, and a typed amount with tax
    // the price with tax. When the kind couples the two prices, the price including tax stays
    // (1 + rate) x price whichever of price, price with tax, rate, amount or amount with tax was
    // typed. Otherwise each price given stays as given, and one left empty (or 0) follows the other
    // and the rate, as does the amount of a price that follows a typed amount.
    void cellChanged(int row, int col);
    // Runs the column formulas and the row's amount formulas.
    void recompute(int row);
    // The row's last computation gave a value too large to store (past tooLargeText's limit; the cell
    // it computes keeps its previous text); a save refuses the line.
    bool overflows(int row) const { return rows_[row - 1].overflow; }
    // Typing `text` into (row, col) would compute a value too large to store in the row.
    bool changeOverflows(int row, int col, const QString& text) const;

    bool signedLines() const { return signedLines_; }

    // A row the save writes: one with an item (every row of a layout without an item column).
    bool isLine(int row) const;
    // Totals of the totalled columns (fIsSum) over the rows the save writes, by column.
    QMap<int, kv::Decimal> totals() const;
    // The rows the save leaves out go, the lines after them moving up: what is left is what was
    // stored. The row count stays.
    void dropRowsWithoutItem();

    void insertRow(int row);
    void deleteRow(int row);
    // A copy of `row` inserted above it (no line id: it is a new line).
    void copyRow(int row);
    // The row becomes a new line: no line id, and no running totals of the stored line shown.
    void forgetLine(int row);

    // The first line with an item and none of boxes, pieces, area, quantity; 0 when none.
    int firstLineWithoutQuantity() const;
    static QString noQuantityText(int row);
    // The first line whose amount with tax lies below its amount (its tax below 0), or, in a kind
    // without an amount column, whose price with tax lies below its price; 0 when none. With its text.
    int firstLineTaxBelowZero() const;
    QString taxBelowZeroText(int row) const;
    // The first pair of lines with the same item: the same record where both were resolved, else the
    // same code (no letter case); nothing when none.
    std::optional<QPair<int, int>> sameItem() const;
    static QString sameItemText(const QString& code, int first, int second);

    // The first cell of a line whose text is longer than its column of the line table (`widths` by
    // lower-case column name, see readTextWidths); nothing when every text fits.
    struct TooLongCell {
        int row = 0;
        int col = 0;
        int width = 0;
    };
    std::optional<TooLongCell> firstTooLong(const QMap<QString, int>& widths) const;
    // "第n行<caption>的长度不能超过w个字符!"
    QString tooLongCellText(const TooLongCell& c) const;

    // The lines a save writes; `error` gets the refusal for a cell that cannot be stored.
    QList<BillLineInput> lineInputs(bool red, QString* error, int* errorRow = nullptr) const;

    // One line of a loaded bill, from a row of the kind's view (names without letter case).
    void loadLine(int row, const std::function<QVariant(const QString&)>& value);
    // A line taken from a line of a `sourceKind` bill (a row of that kind's view): the item, the
    // columns whose field names the view shares, the link in that kind's source column and the links
    // the view's row carries itself (a notice line's order line); then the line's formulas run.
    void loadSourceLine(int row, const std::function<QVariant(const QString&)>& value,
                        const std::function<bool(const QString&)>& hasColumn, int sourceKind);
    // The (bill, line) of the `sourceKind` line a row was taken from; nothing when none.
    std::optional<QPair<qint64, qint64>> sourceOf(int row, int sourceKind) const;
    // The kind has a source column for bills of `sourceKind`.
    bool takesFrom(int sourceKind) const;
    // Line ids after a save, in the order of the saved lines.
    void setLineIds(const QList<qint64>& ids);

    // A canonical text of every line, for the changed check.
    QString fingerprint() const;

    // Display text of a numeric value with the column's decimals.
    QString displayText(int row, int col) const;

private:
    // A column showing a source bill's number; its cells keep the source bill (code) and line (id).
    struct SourceColumn {
        int col = 0;
        QString interField, entryField;  // where the line stores the link
        int sourceKind = 0;
        // false: a copied line; the link only travels to the save's check (the fields name the
        // link a source view's row carries itself)
        bool stored = true;
    };
    struct Row {
        QList<LineCell> cells;  // 0..columnCount
        AmountBy amountBy = AmountBy::None;
        QMap<int, bool> locks;  // per-row lock state overriding the column's
        bool overflow = false;  // a computed value did not fit
        // the price (resp. the price with tax) was computed from the other one, not given
        bool priceDerived = false;
        bool taxPriceDerived = false;
    };
    Row blankRow() const;
    // `unstoredOnly`: only the formulas of columns the layout does not store (a loaded line's).
    void evaluateColumnFormulas(int row, bool unstoredOnly = false);
    void evaluateAmount(int row);
    void computeRow(int row);
    void applyChange(int row, int col);
    void setNumber(int row, int col, const kv::Decimal& v);
    int measureColumn(int row) const;

    void fillStored(int row, const std::function<QVariant(const QString&)>& value,
                    const std::function<bool(const QString&)>& hasColumn);
    // Starts `row` afresh with the item's cells (code, name, model, unit, pieces per box, area per
    // piece) from a view row.
    void loadItemCells(int row, const std::function<QVariant(const QString&)>& value);
    void setTaxPriceFromPrice(int row);
    void setPriceFromTaxPrice(int row);
    bool followsPrices() const;
    void followPrices(int row);
    void markGivenPrices(int row);
    void presetDiscount(int row);
    const SourceColumn* sourceColumn(int sourceKind) const;
    bool isSourceColumn(int col) const;

    const BillLayout* layout_;
    kv::Engine engine_ = kv::Engine::PostgreSQL;
    bool couplesTaxPrice_ = false;
    bool signedLines_ = false;
    bool builtInFormulas_ = true;
    bool noUnit_ = false;
    QList<int> negativeRoles_;
    QList<int> sourceLineRoles_;
    QList<QPair<int, QString>> shownTotals_ = BillKindDef().shownTotals;
    QList<SourceColumn> sources_;
    std::shared_ptr<const LineFormulas> formulas_;
    std::optional<kv::Decimal> defaultTaxRate_;
    QList<Row> rows_;
};

}  // namespace bills
