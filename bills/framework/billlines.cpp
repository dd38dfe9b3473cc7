/*
 * Holds the line grid of a bill as text cells and keeps the worked-out figures in step with what
 * is typed, loaded or taken from another bill. Rows and columns count from 1, and cell 0 of a row
 * carries the id of its stored line. An edit comes in through cellChanged after the text is in its
 * cell; acceptItem and the source loader use recompute instead. Both clear the row's overflow mark
 * first, a figure that does not fit sets it again, and lineInputs refuses a marked row. The layout
 * has to outlive the object, which keeps only a pointer to it.
 */
#include "bills/framework/billlines.h"

#include <memory>
#include <vector>

#include "bills/framework/textwidths.h"
#include "common/columnformula.h"

namespace bills {

using kv::Decimal;

// Parsed once, when a BillLines is built, and then evaluated for any row.
struct LineFormulas {
    std::vector<std::pair<int, kv::ColumnFormula>> columns;  // target column (1-based), formula
    // These stay unparsed when the layout lacks a column they need; evaluateAmount tests isValid()
    // and passes over them.
    kv::ColumnFormula byArea, byQuantity;
    kv::ColumnFormula taxByArea, taxByQuantity;  // amount including tax
};

namespace {

// Formulas count columns from 0, the layout from 1. Since the layout answers 0 for "none", taking
// one off turns that into -1.
kv::ColumnResolver resolverFor(const BillLayout& l) {
    kv::ColumnResolver r;
    // The bound is columnCount(), so letters also reach the hidden working columns behind the
    // layout's own.
    r.byLetter = [&l](int n) { return n >= 1 && n <= l.columnCount() ? n - 1 : -1; };
    r.byField = [&l](const QString& f) { return l.fieldColumn(f) - 1; };
    r.byRole = [&l](int role) { return l.roleColumn(role) - 1; };
    return r;
}

std::shared_ptr<LineFormulas> buildFormulas(const BillLayout& l, bool builtIn) {
    auto f = std::make_shared<LineFormulas>();
    const kv::ColumnResolver r = resolverFor(l);
    auto add = [&](int col, const QString& text) {
        kv::ColumnFormula cf;
        // A formula whose column is missing or whose text does not parse is left out without a
        // message, and the column then keeps what is typed or loaded.
        if (col > 0 && cf.parse(text, r)) f->columns.emplace_back(col, std::move(cf));
    };
    if (!builtIn) {
        // the layout's formulas alone, on whichever column they stand
        for (const LineColumnDef& c : l.columns)
            if (!c.formula.isEmpty()) add(c.col, c.formula);
        return f;
    }
    // The four roles left out here get the built-in formulas below. A layout's own formula on one
    // of them is ignored, even when the built-in one cannot be made for want of a column.
    for (const LineColumnDef& c : l.columns)
        if (!c.formula.isEmpty() && c.role != RolePieces && c.role != RoleArea && c.role != RoleTax &&
            c.role != RoleDiscountedTaxAmount)
            add(c.col, c.formula);
    // pieces = boxes x pieces per box + loose pieces; area = pieces x area per piece
    const QString perBox = BillLayout::letters(l.piecesPerBoxColumn()) + QLatin1Char('#');
    // The working columns have no role, so their letters are used: in a layout of 26 columns the
    // pieces per box are column 30, "AD", and the area per piece is column 31, "AE".
    const QString perPiece = BillLayout::letters(l.areaPerPieceColumn()) + QLatin1Char('#');
    // 3 boxes of 8 and 5 loose pieces give 29; without a column for loose pieces it is 24.
    if (l.roleColumn(RoleBoxes) && l.roleColumn(RolePieces))
        add(l.roleColumn(RolePieces), l.roleColumn(RoleLoosePieces)
                                          ? QStringLiteral("({role:5}*%1)+{role:17}").arg(perBox)
                                          : QStringLiteral("{role:5}*%1").arg(perBox));
    // 29 pieces of 0.36 give an area of 10.44.
    if (l.roleColumn(RolePieces) && l.roleColumn(RoleArea))
        add(l.roleColumn(RoleArea), QStringLiteral("{role:16}*") + perPiece);
    // tax = amount with tax - amount; discounted = factor x amount with tax, the full amount when the
    // factor is 0 or empty
    if (l.roleColumn(RoleTax) && l.roleColumn(RoleTaxAmount) && l.roleColumn(RoleAmount))
        add(l.roleColumn(RoleTax), QStringLiteral("{role:10}-{role:9}"));
    if (l.roleColumn(RoleDiscountedTaxAmount) && l.roleColumn(RoleTaxAmount) && l.roleColumn(RoleDiscount))
        add(l.roleColumn(RoleDiscountedTaxAmount),
            QStringLiteral("if({role:42}>0,{role:42}*{role:10},{role:10})"));
    // The amounts are kept out of the column list because the row decides between area and
    // quantity; evaluateAmount picks the formula by the row's amountBy.
    if (l.roleColumn(RoleArea) && l.roleColumn(RoleUnitPrice))
        f->byArea.parse(QStringLiteral("{role:13}*{role:6}"), r);
    if (l.roleColumn(RoleQuantity) && l.roleColumn(RoleUnitPrice))
        f->byQuantity.parse(QStringLiteral("{role:30}*{role:6}"), r);
    if (l.roleColumn(RoleArea) && l.roleColumn(RoleTaxPrice))
        f->taxByArea.parse(QStringLiteral("{role:13}*{role:7}"), r);
    if (l.roleColumn(RoleQuantity) && l.roleColumn(RoleTaxPrice))
        f->taxByQuantity.parse(QStringLiteral("{role:30}*{role:7}"), r);
    return f;
}

// Blank text is a valid 0, and text that is no number gives 0 with `ok` false. A caller that
// passes no `ok` cannot tell the two apart, which is why lineInputs and displayText ask for it.
Decimal parseNumber(const QString& t, bool* ok = nullptr) {
    Decimal d;
    const QString s = t.trimmed();
    if (s.isEmpty()) {
        if (ok) *ok = true;
        return Decimal();
    }
    const bool good = Decimal::tryParse(s, &d);
    if (ok) *ok = good;
    return good ? d : Decimal();
}

QString valueText(const QVariant& v) {
    if (v.isNull()) return {};
    return v.toString().trimmed();
}

}  // namespace

// Without a kind the built-in formulas apply and the grid has no source columns.
BillLines::BillLines(const BillLayout& layout, int rows, const BillKindDef* kind)
    : layout_(&layout), formulas_(buildFormulas(layout, !kind || kind->builtInLineFormulas)) {
    if (kind) {
        couplesTaxPrice_ = kind->couplesTaxPrice;
        signedLines_ = kind->signedLines;
        builtInFormulas_ = kind->builtInLineFormulas;
        noUnit_ = kind->noUnit;
        negativeRoles_ = kind->negativeRoles;
        shownTotals_ = kind->shownTotals;
        // A link gets a column only when it names a grid role and the layout has a column for it;
        // other links are not kept here.
        for (const SourceLink& link : kind->sources)
            if (const int c = link.gridRole ? layout.roleColumn(link.gridRole) : 0)
                sources_ << SourceColumn{c, link.lineInterField, link.lineEntryField, link.sourceKind};
        // a notice line carries the order line it came from as fAInterId / fAEntryId
        for (const auto& [sourceKind, role] : kind->copiedSources)
            if (const int c = layout.roleColumn(role))
                sources_ << SourceColumn{
                    c, sourceKind == kSalesOrder ? QStringLiteral("fAInterId") : QStringLiteral("fBInterId"),
                    sourceKind == kSalesOrder ? QStringLiteral("fAEntryId") : QStringLiteral("fBEntryId"),
                    sourceKind, false};
        sourceLineRoles_ = kind->sourceLineRoles;
    }
    setRowCount(rows);
}

// Null when the layout gives no column to that source kind; of several, the first counts.
const BillLines::SourceColumn* BillLines::sourceColumn(int sourceKind) const {
    for (const SourceColumn& s : sources_)
        if (s.sourceKind == sourceKind) return &s;
    return nullptr;
}

bool BillLines::isSourceColumn(int col) const {
    for (const SourceColumn& s : sources_)
        if (s.col == col) return true;
    return false;
}

bool BillLines::takesFrom(int sourceKind) const { return sourceColumn(sourceKind) != nullptr; }

// Fills only a blank factor: 1 means no discount, and a 0 that was typed stays.
void BillLines::presetDiscount(int row) {
    if (const int c = layout_->roleColumn(RoleDiscount); c && cell(row, c).text.trimmed().isEmpty())
        cell(row, c).text = QStringLiteral("1");
}

BillLines::Row BillLines::blankRow() const {
    Row r;
    // Runs up to and including columnCount(), so a column number is also the index of its cell and
    // index 0 is left for the stored line's id.
    for (int c = 0; c <= columnCount(); ++c) r.cells << LineCell{};
    return r;
}

// Grows and shrinks at the end; shrinking drops the last rows with whatever they hold.
void BillLines::setRowCount(int n) {
    while (rows_.size() < n) rows_ << blankRow();
    while (rows_.size() > n) rows_.removeLast();
}

// Builds the rows anew, so locks, overflow marks and the marks of derived prices go along with the
// texts, while the number of rows stays.
void BillLines::clear() {
    const int n = rowCount();
    rows_.clear();
    setRowCount(n);
}

// Neither index is checked: the caller has to keep the row within 1 to rowCount() and the column
// within 0 to columnCount().
const LineCell& BillLines::cell(int row, int col) const { return rows_[row - 1].cells[col]; }
LineCell& BillLines::cell(int row, int col) { return rows_[row - 1].cells[col]; }

Decimal BillLines::number(int row, int col) const {
    // A role that the layout lacks has column 0 and reads as 0, so the result of roleColumn() can
    // be passed on without a test.
    if (col <= 0 || row < 1 || row > rowCount()) return Decimal();
    return parseNumber(cell(row, col).text);
}

// Goes by the text alone, so a code that was typed but not resolved counts as an item; lineInputs
// refuses it later. Without an item column the answer is no, where isLine() says yes.
bool BillLines::hasItem(int row) const {
    const int c = layout_->roleColumn(RoleItem);
    return c > 0 && !cell(row, c).text.trimmed().isEmpty();
}

// A blank cell means kind 1, the one that is measured by area.
int BillLines::itemKind(int row) const {
    const QString t = cell(row, layout_->itemKindColumn()).text.trimmed();
    return t.isEmpty() ? 1 : t.toInt();
}

// The hidden working columns count as data, but cell 0 does not: a row with nothing but a stored
// line's id is empty here.
int BillLines::lastDataRow() const {
    for (int r = rowCount(); r >= 1; --r)
        for (int c = 1; c <= columnCount(); ++c)
            if (!cell(r, c).text.trimmed().isEmpty()) return r;
    return 0;
}

int BillLines::itemRowCount() const {
    int n = 0;
    for (int r = 1; r <= lastDataRow(); ++r)
        if (hasItem(r)) ++n;
    return n;
}

// An empty result means the value is accepted. Roles 5 to 10, 41 and 42 refuse a value below 0
// unless mayBeNegative() allows it. An amount that may be negative has to stay within the limit on
// both sides, and the limit itself still passes.
QString BillLines::boundRefusal(int role, const Decimal& v) const {
    const bool bounded = (role >= RoleBoxes && role <= RoleTaxAmount) || role == 41 || role == RoleDiscount;
    if (bounded && v.isNegative() && !mayBeNegative(role)) return QStringLiteral("不能为负数");
    static const Decimal limit(999999999);
    if (role == RoleAmount && mayBeNegative(role) && (v > limit || v < -limit))
        return QStringLiteral("请输入-999999999到999999999之间的数");
    return {};
}

bool BillLines::isLocked(int row, int col) const {
    const Row& r = rows_[row - 1];
    // A lock set on the row by setItemKind comes before the layout's. With an entry of false a row
    // can therefore open a column that the layout locks.
    if (r.locks.contains(col)) return r.locks.value(col);
    const LineColumnDef* d = layout_->column(col);
    // Columns outside the layout, such as the working columns, count as locked.
    return d ? d->isLock : true;
}

void BillLines::setItemKind(int row, int kind) {
    if (!builtInFormulas_) return;  // no amount formula and no locks by item kind
    Row& r = rows_[row - 1];
    cell(row, layout_->itemKindColumn()).text = QString::number(kind);
    // Kind 1 takes its amount from the area: boxes, loose pieces and roles 33 to 35 are open and
    // the quantity is locked. Any other kind takes it from the quantity, which is open, while
    // those columns and the pieces are locked.
    const bool finished = kind == 1;
    r.amountBy = finished ? AmountBy::Area : AmountBy::Quantity;
    for (int role : {int(RoleBoxes), int(RoleLoosePieces), 33, 34, 35})
        if (const int c = layout_->roleColumn(role)) r.locks[c] = !finished;
    if (!finished)
        if (const int c = layout_->roleColumn(RolePieces)) r.locks[c] = true;
    if (const int c = layout_->roleColumn(RoleQuantity)) r.locks[c] = finished;
}

// The item's own cell and its kind are left alone. The two hidden measures go as well, since
// formulas would otherwise go on reckoning with the previous item's pieces per box and area per
// piece.
void BillLines::clearItemDependents(int row, bool alsoUserFields) {
    for (int role : {int(RoleItemName), int(RoleModel), int(RoleUnit)})
        if (const int c = layout_->roleColumn(role)) cell(row, c) = LineCell{};
    cell(row, layout_->piecesPerBoxColumn()) = LineCell{};
    cell(row, layout_->areaPerPieceColumn()) = LineCell{};
    if (alsoUserFields)
        for (int role = 1000; role <= 1007; ++role)
            if (const int c = layout_->roleColumn(role)) cell(row, c) = LineCell{};
}

void BillLines::acceptItem(int row, const CheckedRecord& item, bool takePrice) {
    // The three parts are the text shown, the code and the record's id. The save writes the id,
    // and it refuses an item whose id is not above 0.
    if (const int c = layout_->roleColumn(RoleItem))
        cell(row, c) = LineCell{item.number, item.number, QString::number(item.id)};
    if (const int c = layout_->roleColumn(RoleItemName)) cell(row, c).text = item.name;
    if (const int c = layout_->roleColumn(RoleModel)) cell(row, c).text = item.model;
    // without units a new item leaves no unit behind, not even the previous item's
    if (const int c = layout_->roleColumn(RoleUnit)) cell(row, c).text = noUnit_ ? QString() : item.unit;
    // Fills the price only when it is wanted and the cell is blank or 0, so a price already typed
    // stays.
    if (const int c = layout_->roleColumn(RoleUnitPrice); c && takePrice && number(row, c).isZero())
        cell(row, c).text = parseNumber(item.inPrice).toString();
    // a rate already in the line stays
    if (const int c = layout_->roleColumn(RoleTaxRate); c && defaultTaxRate_ && number(row, c).isZero())
        cell(row, c).text = defaultTaxRate_->toString();
    // Comes after the price and the rate have been filled in, as it is worked out from both.
    if (couplesTaxPrice_) setTaxPriceFromPrice(row);
    cell(row, layout_->piecesPerBoxColumn()).text = Decimal::fromDouble(item.piecesPerBox).toString();
    cell(row, layout_->areaPerPieceColumn()).text = Decimal::fromDouble(item.areaPerPiece).toString();
    const QString user[] = {item.userA, item.userB, item.userC, item.userD,
                            item.userE, item.userF, item.userG};
    // The first seven user fields are plain texts for roles 1000 to 1006; the eighth, role 1007,
    // is set below with a code and an id of its own.
    for (int i = 0; i < 7; ++i)
        if (const int c = layout_->roleColumn(1000 + i)) cell(row, c).text = user[i];
    if (const int c = layout_->roleColumn(1007))
        cell(row, c) = LineCell{item.userHName, item.userHNumber, item.userH};
    // The kind comes before recompute because it sets which measure the amount uses, and the
    // discount comes before it because the discounted amount reads the factor.
    setItemKind(row, item.itemType);
    presetDiscount(row);
    recompute(row);
}

// 0 when the layout lacks the column; callers have to test for that before they read the measure.
int BillLines::measureColumn(int row) const {
    return layout_->roleColumn(itemKind(row) == 1 ? RoleArea : RoleQuantity);
}

void BillLines::setNumber(int row, int col, const Decimal& v) {
    // a value that does not fit is never shown or stored as another number
    if (!fitsStored(v)) {
        // The cell keeps its former text, so the row's figures no longer agree with each other.
        // The mark tells of that until recompute or cellChanged clears it.
        rows_[row - 1].overflow = true;
        return;
    }
    cell(row, col).text = v.toString();
}

// With `unstoredOnly` it rewrites just the columns that the line table does not store, so loaded
// figures stay as they were saved.
void BillLines::evaluateColumnFormulas(int row, bool unstoredOnly) {
    const LineFormulas& f = *formulas_;
    // a formula may read another formula's column: evaluate until nothing changes
    for (size_t pass = 0; pass <= f.columns.size(); ++pass) {
        // One formula can feed another that stands before it in the list, which takes a further
        // pass. The passes are limited to one more than there are formulas, so two that feed each
        // other in a circle come to an end too.
        bool changed = false;
        for (const auto& [col, formula] : f.columns) {
            if (unstoredOnly) {
                const LineColumnDef* d = layout_->column(col);
                if (!d || d->isInsert) continue;
            }
            bool anyInput = false;
            // Dependencies count from 0, cells from 1.
            for (int dep : formula.dependencies())
                if (!cell(row, dep + 1).text.trimmed().isEmpty()) anyInput = true;
            // With all its inputs blank the column is left alone; a row in which nothing is typed
            // yet would otherwise fill up with zeros.
            if (!anyInput) continue;
            const auto v = formula.evaluate([&](int c) { return number(row, c + 1); });
            // Not counted as a change: the text stays the same, so another pass would gain
            // nothing.
            if (v && !fitsStored(*v)) {
                rows_[row - 1].overflow = true;
                continue;
            }
            // Comparing the texts is what ends the passes early, as a result that is already in
            // the cell asks for no further one.
            if (v && cell(row, col).text != v->toString()) {
                setNumber(row, col, *v);
                changed = true;
            }
        }
        if (!changed) break;
    }
}

// Works out the amount and the amount with tax from the measure the row goes by. A row set to
// AmountBy::None keeps both as they are.
void BillLines::evaluateAmount(int row) {
    const LineFormulas& f = *formulas_;
    const Row& r = rows_[row - 1];
    if (r.amountBy == AmountBy::None) return;
    const bool byArea = r.amountBy == AmountBy::Area;
    auto run = [&](int col, const kv::ColumnFormula& formula) {
        if (!col || !formula.isValid()) return;
        const auto v = formula.evaluate([&](int c) { return number(row, c + 1); });
        // There is no test for blank inputs here, unlike in the column formulas: with a blank
        // price the amount becomes 0.
        if (v) setNumber(row, col, *v);
    };
    run(layout_->roleColumn(RoleAmount), byArea ? f.byArea : f.byQuantity);
    run(layout_->roleColumn(RoleTaxAmount), byArea ? f.taxByArea : f.taxByQuantity);
}

// A percent column holds 17 for 17 %, any other kind of column holds 0.17, and both give 1.17. A
// layout without a rate gives 1, so the two prices are then equal.
Decimal BillLines::taxFactor(int row) const {
    const int c = layout_->roleColumn(RoleTaxRate);
    if (!c) return Decimal(1);
    const Decimal v = number(row, c);
    const LineColumnDef* d = layout_->column(c);
    return Decimal(1) + ((d && d->type == 7) ? v / Decimal(100) : v);
}

void BillLines::setTaxPriceFromPrice(int row) {
    const int price = layout_->roleColumn(RoleUnitPrice), taxPrice = layout_->roleColumn(RoleTaxPrice);
    // A blank price leaves the price with tax alone. With 10 and a factor of 1.17 it becomes 11.7.
    if (price && taxPrice && !cell(row, price).text.trimmed().isEmpty())
        setNumber(row, taxPrice, number(row, price) * taxFactor(row));
}

void BillLines::setPriceFromTaxPrice(int row) {
    const int price = layout_->roleColumn(RoleUnitPrice), taxPrice = layout_->roleColumn(RoleTaxPrice);
    // The way back: 11.7 with a factor of 1.17 gives 10. Blank is not tested, so emptying the
    // price with tax sets the price to 0.
    if (price && taxPrice) setNumber(row, price, number(row, taxPrice) / taxFactor(row));
}

// Prices follow each other loosely, by the derived marks, only when the kind does not couple them
// firmly, uses the built-in formulas and has both columns.
bool BillLines::followsPrices() const {
    return !couplesTaxPrice_ && builtInFormulas_ && layout_->roleColumn(RoleUnitPrice) &&
           layout_->roleColumn(RoleTaxPrice);
}

// Prices typed apart: a price left empty or 0 follows the other price and the rate, so that the amount
// with tax is never the empty price's 0; with neither given, a price that followed the other goes with it.
void BillLines::followPrices(int row) {
    if (!followsPrices()) return;
    const int price = layout_->roleColumn(RoleUnitPrice), taxPrice = layout_->roleColumn(RoleTaxPrice);
    Row& r = rows_[row - 1];
    // "Given" means not 0 and not filled in by this method. Without the marks, a price worked out
    // the last time would pass for a typed one and would not follow again.
    const bool priceGiven = !r.priceDerived && !number(row, price).isZero();
    const bool taxPriceGiven = !r.taxPriceDerived && !number(row, taxPrice).isZero();
    // At a rate of 17 % a price of 10 fills in 11.7 and marks it; when the price then becomes 20,
    // the marked one moves to 23.4. When both are given, neither branch applies and both stay.
    if (priceGiven && !taxPriceGiven) {
        setTaxPriceFromPrice(row);
        r.taxPriceDerived = true;
    } else if (taxPriceGiven && !priceGiven) {
        setPriceFromTaxPrice(row);
        r.priceDerived = true;
    } else if (!priceGiven) {
        // Here neither price is given, so only texts that this method filled in are cleared; a 0
        // that was typed stays.
        if (r.priceDerived) cell(row, price).text.clear();
        if (r.taxPriceDerived) cell(row, taxPrice).text.clear();
        r.priceDerived = r.taxPriceDerived = false;
    }
}

// A stored or taken line keeps both its prices; a price with tax that is what the price and the rate
// give follows them when either changes.
void BillLines::markGivenPrices(int row) {
    Row& r = rows_[row - 1];
    r.priceDerived = false;
    r.taxPriceDerived = false;
    // For kinds whose prices do not follow, both marks stay off.
    if (!followsPrices()) return;
    const int price = layout_->roleColumn(RoleUnitPrice), taxPrice = layout_->roleColumn(RoleTaxPrice);
    const Decimal p = number(row, price);
    // The comparison is exact: 10 at 17 % next to a stored 11.7 follows from now on, next to 11.71
    // it is kept as given.
    r.taxPriceDerived = !p.isZero() && number(row, taxPrice) == p * taxFactor(row);
}

void BillLines::recompute(int row) {
    if (row < 1 || row > rowCount()) return;
    // Cleared here and not in computeRow, which applyChange also calls after it may have set the
    // mark itself.
    rows_[row - 1].overflow = false;
    computeRow(row);
}

void BillLines::computeRow(int row) {
    // In a layout with an item column, a row without an item is not worked out; what it holds
    // stays.
    if (layout_->roleColumn(RoleItem) && !hasItem(row)) return;
    // The order follows what reads what. 3 boxes of 8 give 24 pieces, and at 0.36 an area of 8.64,
    // in the first round of formulas; only then can a price of 10 give the amount of 86.4.
    followPrices(row);
    evaluateColumnFormulas(row);
    evaluateAmount(row);
    evaluateColumnFormulas(row);  // the formulas that read the amounts (tax, discounted amount)
}

bool BillLines::changeOverflows(int row, int col, const QString& text) const {
    if (row < 1 || row > rowCount() || col < 1) return false;
    // Tries the change on a copy, with the whole chain of prices, formulas and amounts behind it,
    // so the real grid and its overflow mark stay untouched.
    BillLines trial(*this);
    trial.cell(row, col).text = text;
    trial.cellChanged(row, col);
    return trial.overflows(row);
}

// The new text has to be in the cell already; `col` only tells which cell was the cause, and that
// decides which figures follow.
void BillLines::cellChanged(int row, int col) {
    if (row < 1 || row > rowCount()) return;
    rows_[row - 1].overflow = false;
    applyChange(row, col);
}

// Takes one of three ways: layout formulas only, prices typed apart, or prices coupled by the tax
// rate. In the last two a typed amount is turned back into a price, and the method returns before
// computeRow, which would write over the amount.
void BillLines::applyChange(int row, int col) {
    if (!builtInFormulas_) {
        // a typed amount sets no price: only the layout's formulas follow
        evaluateColumnFormulas(row);
        return;
    }
    const int amount = layout_->roleColumn(RoleAmount);
    const int taxAmount = layout_->roleColumn(RoleTaxAmount);
    const int price = layout_->roleColumn(RoleUnitPrice);
    const int taxPrice = layout_->roleColumn(RoleTaxPrice);
    const int rate = layout_->roleColumn(RoleTaxRate);
    const int m = measureColumn(row);
    // The area for kind 1, otherwise the quantity; 0 when the column is missing or blank, and then
    // no price can be worked out of an amount.
    const Decimal measure = m ? number(row, m) : Decimal();
    if (!couplesTaxPrice_) {
        Row& r = rows_[row - 1];
        // a price typed, or set by its typed amount, is the user's
        if (col > 0 && (col == price || col == amount)) r.priceDerived = false;
        if (col > 0 && (col == taxPrice || col == taxAmount)) r.taxPriceDerived = false;
        if (col > 0 && (col == amount || col == taxAmount)) {
            // a typed amount stays as typed and sets its own price; a signed line's price that would
            // come out below 0 keeps its value
            const int p = col == amount ? price : taxPrice;
            if (p && !measure.isZero()) {
                // An amount of 120 over an area of 8 gives a price of 15.
                const Decimal v = number(row, col) / measure;
                const int role = col == amount ? int(RoleUnitPrice) : int(RoleTaxPrice);
                if (!(signedLines_ && v.isNegative() && !mayBeNegative(role))) setNumber(row, p, v);
            }
            // The same condition as in computeRow: without an item the other price is not filled
            // in.
            if (hasItem(row) || !layout_->roleColumn(RoleItem)) followPrices(row);
            // the amount of a price that follows follows the typed amount
            if (col == amount && taxAmount && r.taxPriceDerived)
                setNumber(row, taxAmount, number(row, amount) * taxFactor(row));
            else if (col == taxAmount && amount && r.priceDerived)
                setNumber(row, amount, number(row, taxAmount) / taxFactor(row));
            // evaluateAmount is left out on purpose of the typed value: 100 over an area of 3
            // stays 100 and does not turn into 3 times a price that has no exact decimal form.
            evaluateColumnFormulas(row);
            return;
        }
        computeRow(row);
        return;
    }
    if (col > 0 && (col == amount || col == taxAmount)) {
        // a typed amount sets the prices and stays as typed; the other amount follows
        if (price && !measure.isZero()) {
            if (col == amount) {
                // With a measure of 10 and a rate of 17 %, an amount of 100 gives the price 10 and
                // the price with tax 11.7.
                setNumber(row, price, number(row, amount) / measure);
                // Worked out from the typed amount and not from the price just set, so rounding in
                // that price is not carried on.
                if (taxPrice) setNumber(row, taxPrice, number(row, amount) * taxFactor(row) / measure);
            } else {
                if (taxPrice) setNumber(row, taxPrice, number(row, taxAmount) / measure);
                // The other way round: 117 over 10 x 1.17 gives 10.
                setNumber(row, price, number(row, taxAmount) / (measure * taxFactor(row)));
            }
        }
        evaluateColumnFormulas(row);
        const int other = col == amount ? taxAmount : amount;
        // Without a measure the other amount keeps its value, as there is nothing to multiply its
        // price by. In the example above it becomes 10 x 11.7 = 117.
        if (other && !measure.isZero() && rows_[row - 1].amountBy != AmountBy::None) {
            const int p = col == amount ? taxPrice : price;
            if (p) setNumber(row, other, measure * number(row, p));
        }
        // Runs once more because the tax and the discounted amount read the amount that was just
        // written.
        evaluateColumnFormulas(row);
        return;
    }
    // A changed rate keeps the price with tax and moves the price: 11.7 stands for a price of 10
    // at 17 % and for 11.7 at 0 %. A change in another column, such as the boxes, leaves both
    // prices alone.
    if (col > 0 && price && taxPrice) {
        if (col == price)
            setTaxPriceFromPrice(row);
        else if (col == taxPrice || col == rate)
            setPriceFromTaxPrice(row);
    }
    computeRow(row);
}

// Without an item column nothing tells a line from an empty row, so any row counts as a line.
bool BillLines::isLine(int row) const { return !layout_->roleColumn(RoleItem) || hasItem(row); }

QMap<int, Decimal> BillLines::totals() const {
    QMap<int, Decimal> t;
    // a row whose item was emptied keeps its figures, but the save leaves it out: so do the totals
    QList<int> lines;
    for (int r = 1, last = lastDataRow(); r <= last; ++r)
        if (isLine(r)) lines << r;
    for (const LineColumnDef& c : layout_->columns) {
        if (!c.isSum) continue;
        Decimal s;
        for (const int r : lines) s += number(r, c.col);
        // A summed column gets its entry even when there are no lines, with 0 as its total.
        t[c.col] = s;
    }
    return t;
}

void BillLines::dropRowsWithoutItem() {
    const int rows = rowCount();
    // Goes from the bottom up, so that removing a row does not shift the ones still to be tested.
    // Blank rows at the end then bring the count back to what it was.
    for (int r = lastDataRow(); r >= 1; --r)
        if (!isLine(r)) rows_.removeAt(r - 1);
    while (rowCount() < rows) rows_ << blankRow();
}

// The new row takes the number `row` and the one that had it moves down. A number below 1 means
// the top, one beyond the end appends, and the grid grows by one row.
void BillLines::insertRow(int row) { rows_.insert(qBound(0, row - 1, rowCount()), blankRow()); }

void BillLines::deleteRow(int row) {
    if (row >= 1 && row <= rowCount()) rows_.removeAt(row - 1);
}

void BillLines::copyRow(int row) {
    if (row < 1 || row > rowCount()) return;
    Row copy = rows_[row - 1];
    // The copy goes in above the original, which moves to row + 1. So the upper row is the new
    // line and has to forget the stored one, while the original keeps its id.
    rows_.insert(row - 1, copy);
    forgetLine(row);
}

void BillLines::forgetLine(int row) {
    if (row < 1 || row > rowCount()) return;
    // With cell 0 blank, lineInputs gives the row entry id 0. Its source columns stay, so the copy
    // still points at the same source lines.
    cell(row, 0) = LineCell{};
    // what other bills took of the stored line is not the new line's
    for (const auto& [role, field] : shownTotals_)
        if (const int c = layout_->roleColumn(role)) cell(row, c) = LineCell{};
}

int BillLines::firstLineWithoutQuantity() const {
    const int last = lastDataRow();
    for (int r = 1; r <= last; ++r) {
        if (!hasItem(r)) continue;
        bool any = false;
        // One of the four that is not 0 is enough, in any column the layout has; a result of 0 for
        // the row means that no line lacks them.
        for (int role : {int(RoleBoxes), int(RolePieces), int(RoleArea), int(RoleQuantity)})
            if (const int c = layout_->roleColumn(role); c && !number(r, c).isZero()) any = true;
        if (!any) return r;
    }
    return 0;
}

QString BillLines::noQuantityText(int row) {
    return QStringLiteral("第%1行数量、箱、片、平方不能同时为空！").arg(row);
}

// Gives the first item row whose figure with tax is below the one without, for example 98 against
// 100, or 0 when there is none.
int BillLines::firstLineTaxBelowZero() const {
    const int amount = layout_->roleColumn(RoleAmount), taxAmount = layout_->roleColumn(RoleTaxAmount);
    const int price = layout_->roleColumn(RoleUnitPrice), taxPrice = layout_->roleColumn(RoleTaxPrice);
    // Amounts are compared when the layout has both, otherwise the prices; with neither pair there
    // is nothing to compare.
    const bool byAmounts = amount && taxAmount;
    if (!byAmounts && !(price && taxPrice)) return 0;
    const int last = lastDataRow();
    for (int r = 1; r <= last; ++r) {
        if (!hasItem(r)) continue;
        const Decimal below = byAmounts ? number(r, amount) : number(r, price);
        const Decimal above = byAmounts ? number(r, taxAmount) : number(r, taxPrice);
        // a red bill's lines show the figures of a blue one
        if (above < below) return r;
    }
    return 0;
}

QString BillLines::taxBelowZeroText(int row) const {
    // Has to pick the pair by the same rule as firstLineTaxBelowZero, or the message would name
    // columns that were not compared.
    const bool byAmounts = layout_->roleColumn(RoleAmount) && layout_->roleColumn(RoleTaxAmount);
    auto caption = [&](int role) {
        const LineColumnDef* d = layout_->column(layout_->roleColumn(role));
        return d ? d->caption : QString();
    };
    return QStringLiteral("第%1行%2不能小于%3！")
        .arg(row)
        .arg(caption(byAmounts ? RoleTaxAmount : RoleTaxPrice),
             caption(byAmounts ? RoleAmount : RoleUnitPrice));
}

// Gives the row numbers of the first two lines with the same item, the upper one first. Rows
// without a code are left out.
std::optional<QPair<int, int>> BillLines::sameItem() const {
    const int c = layout_->roleColumn(RoleItem);
    if (!c) return std::nullopt;
    struct Line {
        QString code;  // without letter case
        QString id;    // the item the code was resolved to, empty when it was not
        int row;
    };
    QList<Line> lines;
    for (int r = 1; r <= rowCount(); ++r) {
        const LineCell& item = cell(r, c);
        const QString code = item.text.trimmed();
        if (!code.isEmpty()) lines << Line{code.toLower(), item.id.trimmed(), r};
    }
    // two resolved lines carry the same item when they name one record: codes that differ only in case
    // may name two
    auto same = [](const Line& a, const Line& b) {
        // Ids decide only when both lines have one: "ab1" and "AB1" with the ids 7 and 9 differ,
        // but count as the same when either is unresolved.
        return !a.id.isEmpty() && !b.id.isEmpty() ? a.id == b.id : a.code == b.code;
    };
    // Compared pair by pair, because whether the id or the code counts depends on both lines and
    // no single key could be sorted by.
    for (qsizetype i = 0; i < lines.size(); ++i)
        for (qsizetype j = i + 1; j < lines.size(); ++j)
            if (same(lines[i], lines[j])) return qMakePair(lines[i].row, lines[j].row);
    return std::nullopt;
}

QString BillLines::sameItemText(const QString& code, int first, int second) {
    return QStringLiteral(
               "代码为%1物料重复！\r\n行号：%2 和 "
               "%3\r\n如果您不希望提示,可通过将编辑菜单中新增时录入相同物料选项除去!")
        .arg(code)
        .arg(first)
        .arg(second);
}

std::optional<BillLines::TooLongCell> BillLines::firstTooLong(const QMap<QString, int>& widths) const {
    const int last = lastDataRow();
    for (int r = 1; r <= last; ++r) {
        if (!hasItem(r)) continue;
        for (const LineColumnDef& d : layout_->columns) {
            // the texts a save writes as typed (trimmed), as lineInputs does
            if (!d.isInsert || d.fieldName.isEmpty() || d.isLookup() || d.isNumeric() || d.type == 6)
                continue;
            const int w = textWidth(widths, d.fieldName);
            // A width of 0 or less means there is no limit to check for that field.
            if (w > 0 && textLength(cell(r, d.col).text.trimmed()) > w) return TooLongCell{r, d.col, w};
        }
    }
    return std::nullopt;
}

QString BillLines::tooLongCellText(const TooLongCell& c) const {
    const LineColumnDef* d = layout_->column(c.col);
    return QStringLiteral("第%1行").arg(c.row) + tooLongText(d ? d->caption : QString(), c.width);
}

// On a failure the list is empty and `error` and `errorRow`, where given, say why. On success
// neither is touched, so the caller has to clear them first: an empty list alone can also mean
// that no row has an item.
QList<BillLineInput> BillLines::lineInputs(bool red, QString* error, int* errorRow) const {
    QList<BillLineInput> out;
    const int last = lastDataRow();
    // the links the layout does not store under their own field names
    QList<const SourceColumn*> unstored, copied;
    for (const SourceColumn& sc : sources_) {
        if (!sc.stored) {
            copied << &sc;
            continue;
        }
        const int inter = layout_->fieldColumn(sc.interField), entry = layout_->fieldColumn(sc.entryField);
        // A link whose field the layout stores is written by the column loop below; listed here as
        // well, the field would be given twice.
        if (!(inter && layout_->column(inter)->isInsert) && !(entry && layout_->column(entry)->isInsert))
            unstored << &sc;
    }
    auto fail = [&](int row, const QString& why) {
        if (error) *error = why;
        if (errorRow) *errorRow = row;
        return QList<BillLineInput>{};
    };
    for (int r = 1; r <= last; ++r) {
        if (!hasItem(r)) continue;
        // A marked row still shows a former figure in some cell, so saving it would store numbers
        // that do not belong together.
        if (overflows(r)) return fail(r, QStringLiteral("第%1行").arg(r) + tooLargeText());
        BillLineInput line;
        // 0 for a line that has not been stored yet.
        line.entryId = cell(r, 0).id.trimmed().toLongLong();
        for (const LineColumnDef& d : layout_->columns) {
            if (!d.isInsert || d.fieldName.isEmpty()) continue;
            const LineCell& c = cell(r, d.col);
            if (d.isLookup()) {
                bool ok = true;
                const qint64 id = c.id.trimmed().isEmpty() ? 0 : c.id.trimmed().toLongLong(&ok);
                // Refuses an id that is no number, a text that was typed but found no record, and
                // an item without an id above 0. Any other look-up left blank passes and is stored
                // as 0.
                if (!ok || (!c.text.trimmed().isEmpty() && id == 0) || (d.role == RoleItem && id <= 0))
                    return fail(r, QStringLiteral("第%1行").arg(r) + d.caption + QStringLiteral("录入错误!"));
                line.columns << ColumnValue{d.fieldName, qlonglong(id)};
            } else if (d.isNumeric()) {
                bool ok = true;
                Decimal v = parseNumber(c.text, &ok);
                if (!ok)
                    return fail(
                        r, QStringLiteral("第%1行").arg(r) + d.caption + QStringLiteral("不是有效的数字!"));
                // Shown as 17, stored as 0.17; fillStored multiplies it back.
                if (d.type == 7) v = v / Decimal(100);
                // On a red bill a signed line has its sign turned, so a typed -3 is stored as 3.
                // Other kinds store a value below 0 whatever sign was typed, 3 and -3 both as -3.
                if (red && d.isRed) v = signedLines_ ? -v : -v.abs();
                line.columns << ColumnValue{d.fieldName, v};
            } else if (d.type == 6) {
                const QDate date = QDate::fromString(c.text.trimmed().left(10), Qt::ISODate);
                // A blank or unreadable date is stored as the first day of 1900, so the field gets
                // a valid date in either case.
                line.columns << ColumnValue{d.fieldName, date.isValid() ? date : QDate(1900, 1, 1)};
            } else {
                line.columns << ColumnValue{d.fieldName, c.text.trimmed()};
            }
        }
        for (const SourceColumn* sc : unstored) {
            // In a source cell the code holds the id of the source bill and the id holds that of
            // its line; the text is only the bill's number for show.
            const LineCell& c = cell(r, sc->col);
            line.columns << ColumnValue{sc->interField,
                                        c.code.trimmed().isEmpty() ? 0LL : c.code.toLongLong()}
                         << ColumnValue{sc->entryField, c.id.trimmed().isEmpty() ? 0LL : c.id.toLongLong()};
        }
        for (const SourceColumn* sc : copied) {
            const LineCell& c = cell(r, sc->col);
            // Copied links do not become columns of the line; they go along as references, and
            // only when a bill is set.
            const qint64 bill = c.code.trimmed().toLongLong();
            if (bill != 0) line.sourceRefs << SourceRef{sc->sourceKind, bill, c.id.trimmed().toLongLong()};
        }
        out << line;
    }
    return out;
}

void BillLines::loadItemCells(int row, const std::function<QVariant(const QString&)>& value) {
    while (rowCount() < row) rows_ << blankRow();
    // Starts from a blank row, so nothing of what stood there before is left, its locks and marks
    // included. It therefore has to run before the callers fill in the rest.
    rows_[row - 1] = blankRow();
    const BillLayout& l = *layout_;
    if (const int c = l.roleColumn(RoleItem)) {
        const QString number = valueText(value(QStringLiteral("fitemidNumber")));
        cell(row, c) = LineCell{number, number, valueText(value(QStringLiteral("fitemid")))};
    }
    if (const int c = l.roleColumn(RoleItemName))
        cell(row, c).text = valueText(value(QStringLiteral("fitemidName")));
    if (const int c = l.roleColumn(RoleModel)) cell(row, c).text = valueText(value(QStringLiteral("fModel")));
    if (const int c = l.roleColumn(RoleUnit); c && !noUnit_)
        cell(row, c).text = valueText(value(QStringLiteral("fUnit")));
    // The two hidden measures are set here because the loose pieces and the formulas worked out
    // afterwards read them.
    cell(row, l.piecesPerBoxColumn()).text = Decimal::fromVariant(value(QStringLiteral("fzsper"))).toString();
    cell(row, l.areaPerPieceColumn()).text = Decimal::fromVariant(value(QStringLiteral("fzlper"))).toString();
}

// Does not call recompute, so stored amounts appear as they were saved even where today's formulas
// would give others.
void BillLines::loadLine(int row, const std::function<QVariant(const QString&)>& value) {
    loadItemCells(row, value);
    const BillLayout& l = *layout_;
    cell(row, 0).id = valueText(value(QStringLiteral("fentryid")));
    // the source lines, with their bills' numbers (the view's <link>BillNo columns)
    for (const SourceColumn& sc : sources_) {
        if (!sc.stored) continue;  // copied lines keep the numbers as text only
        const qint64 inter = value(sc.interField).toLongLong();
        const qint64 entry = value(sc.entryField).toLongLong();
        // A line without this source has 0 there, and its cell stays blank.
        if (inter != 0)
            cell(row, sc.col) = LineCell{valueText(value(sc.interField + QStringLiteral("BillNo"))),
                                         QString::number(inter), QString::number(entry)};
    }
    // The empty function says that this is a stored line, so the columns are chosen by isInsert.
    fillStored(row, value, {});
    // Has to follow fillStored, since it compares the prices that were just loaded.
    markGivenPrices(row);
    for (const auto& [role, field] : shownTotals_)
        if (const int c = l.roleColumn(role))
            cell(row, c).text = Decimal::fromVariant(value(field)).toString();
    // A line stored without a kind counts as kind 1.
    const int kind = value(QStringLiteral("ftype")).isNull() ? 1 : value(QStringLiteral("ftype")).toInt();
    setItemKind(row, kind);
    // the loose pieces are not stored: they are what the pieces hold beyond the full boxes
    const int loose = l.roleColumn(RoleLoosePieces), boxes = l.roleColumn(RoleBoxes),
              pieces = l.roleColumn(RolePieces);
    // 29 pieces in 3 boxes of 8 leave 5 loose. When the layout stores the column, fillStored has
    // loaded it already.
    if (kind == 1 && loose && boxes && pieces && !(l.column(loose)->isInsert)) {
        const Decimal rest = number(row, pieces) - number(row, boxes) * number(row, l.piecesPerBoxColumn());
        // Less than the full boxes hold gives a rest below 0, which only signed lines show.
        if (!rest.isZero() && (signedLines_ || !rest.isNegative())) cell(row, loose).text = rest.toString();
    }
    // a column the formulas give but the layout does not store (the notice's tax) shows what it held
    // when the line was typed
    evaluateColumnFormulas(row, true);
}

void BillLines::loadSourceLine(int row, const std::function<QVariant(const QString&)>& value,
                               const std::function<bool(const QString&)>& hasColumn, int sourceKind) {
    // Cell 0 stays blank: the line is new to this bill, whatever id it has in its source.
    loadItemCells(row, value);
    const BillLayout& l = *layout_;
    for (const SourceColumn& sc : sources_) {
        if (sc.sourceKind == sourceKind) {
            // the line taken
            cell(row, sc.col) = LineCell{valueText(value(QStringLiteral("fbillno"))),
                                         valueText(value(QStringLiteral("finterid"))),
                                         valueText(value(QStringLiteral("fentryid")))};
        } else if (hasColumn(sc.interField) && value(sc.interField).toLongLong() != 0) {
            // the line's own source (a notice line made from an order line)
            cell(row, sc.col) = LineCell{valueText(value(sc.interField + QStringLiteral("BillNo"))),
                                         QString::number(value(sc.interField).toLongLong()),
                                         QString::number(value(sc.entryField).toLongLong())};
        }
    }
    // With `hasColumn` given, only columns that the source's view also has are copied, and
    // sourceLineRoles_ may narrow them further.
    fillStored(row, value, hasColumn);
    markGivenPrices(row);
    const int kind = value(QStringLiteral("ftype")).isNull() ? 1 : value(QStringLiteral("ftype")).toInt();
    setItemKind(row, kind);
    const int loose = l.roleColumn(RoleLoosePieces), boxes = l.roleColumn(RoleBoxes),
              pieces = l.roleColumn(RolePieces);
    // Worked out only when the source's view has no loose pieces of its own, as fillStored copies
    // them otherwise.
    if (kind == 1 && loose && boxes && pieces && !hasColumn(l.column(loose)->fieldName)) {
        const Decimal rest = number(row, pieces) - number(row, boxes) * number(row, l.piecesPerBoxColumn());
        if (!rest.isZero() && !rest.isNegative()) cell(row, loose).text = rest.toString();
    }
    // Before the figures are worked out, because the discounted amount reads the factor.
    presetDiscount(row);
    if (sourceLineRoles_.isEmpty()) {
        recompute(row);
    } else {
        // no quantity was taken: the amounts stay as taken until one is entered
        evaluateColumnFormulas(row);
    }
}

std::optional<QPair<qint64, qint64>> BillLines::sourceOf(int row, int sourceKind) const {
    const SourceColumn* sc = sourceColumn(sourceKind);
    if (!sc || row < 1 || row > rowCount()) return std::nullopt;
    const qint64 inter = cell(row, sc->col).code.trimmed().toLongLong();
    // 0 stands for no source, whether the cell is blank or its code is no number.
    if (inter == 0) return std::nullopt;
    return qMakePair(inter, cell(row, sc->col).id.trimmed().toLongLong());
}

// Stored columns of a loaded line (`hasColumn` empty), or the columns a source line's view shares.
void BillLines::fillStored(int row, const std::function<QVariant(const QString&)>& value,
                           const std::function<bool(const QString&)>& hasColumn) {
    const BillLayout& l = *layout_;
    // Outside signed kinds these roles lose their sign on loading: a stored -12 shows as 12, and
    // lineInputs puts the sign back for a red bill's red-flagged columns.
    static const QList<int> absRoles{5, 6, 7, 9, 10, 13, 16, 17, 30};
    // signed lines show what was typed: a red bill's red-flagged values negated back
    const bool redSigned = signedLines_ && !hasColumn && value(QStringLiteral("frob")).toInt() == 1;
    for (const LineColumnDef& d : l.columns) {
        // The item's cell was set by loadItemCells, together with its code and id.
        if (d.col == l.roleColumn(RoleItem) || d.fieldName.isEmpty()) continue;
        if (hasColumn) {
            // When a source line is taken, name, model and the source columns are already in place
            // and must not be written over.
            if (d.role == RoleItemName || d.role == RoleModel || isSourceColumn(d.col) ||
                !hasColumn(d.fieldName) ||
                (!sourceLineRoles_.isEmpty() && !sourceLineRoles_.contains(d.role)))
                continue;
        } else if (!d.isInsert) {
            continue;
        }
        if (d.isLookup()) {
            const QString id = valueText(value(d.fieldName));
            // 0 is what lineInputs stores for a look-up left blank, so it is shown as blank again.
            if (id.isEmpty() || id == QLatin1String("0")) continue;
            cell(row, d.col) = LineCell{valueText(value(d.fieldName + QStringLiteral("Name"))),
                                        valueText(value(d.fieldName + QStringLiteral("Number"))), id};
        } else if (d.isNumeric()) {
            Decimal v = Decimal::fromVariant(value(d.fieldName));
            if (signedLines_) {
                // A stored 0.17 shows as 17, the reverse of the division in lineInputs.
                if (d.role == RoleTaxRate || d.type == 7) v = v * Decimal(100);
                // A -3 typed on a red bill was stored as 3 and becomes -3 again, so loading and
                // saving the line once more changes nothing.
                if (redSigned && d.isRed) v = -v;
            } else if (d.role == RoleTaxRate || d.type == 7) {
                v = (v * Decimal(100)).abs();
            } else if (absRoles.contains(d.role) || d.isRed) {
                v = v.abs();
            }
            cell(row, d.col).text = v.toString();
        } else if (d.type == 6) {
            // Keeps the first ten characters, the date without any time, which is the part
            // lineInputs reads back.
            cell(row, d.col).text = valueText(value(d.fieldName)).left(10);
        } else {
            cell(row, d.col).text = valueText(value(d.fieldName));
        }
    }
}

// Takes the item rows from the top, the order in which lineInputs gave them out, so no row may be
// moved, added or removed between the two calls. A row beyond the end of the list gets a blank id.
void BillLines::setLineIds(const QList<qint64>& ids) {
    int i = 0;
    for (int r = 1; r <= lastDataRow(); ++r) {
        if (!hasItem(r)) continue;
        cell(r, 0).id = i < ids.size() ? QString::number(ids[i]) : QString();
        ++i;
    }
}

// A text for comparing two states of the grid. It takes in cell 0, the codes, the ids and the
// working columns, while empty rows at the end do not count.
QString BillLines::fingerprint() const {
    QString s;
    const int last = lastDataRow();
    for (int r = 1; r <= last; ++r) {
        for (int c = 0; c <= columnCount(); ++c) {
            const LineCell& x = cell(r, c);
            // The separators keep neighbouring parts apart: without them "ab" next to "c" would
            // read the same as "a" next to "bc". Blanks around a text make no difference.
            s += x.text.trimmed() + QChar(1) + x.code + QChar(1) + x.id + QChar(2);
        }
        s += QChar(3);
    }
    return s;
}

QString BillLines::displayText(int row, int col) const {
    const LineColumnDef* d = layout_->column(col);
    const QString& t = cell(row, col).text;
    // Only a plain numeric column is formatted; a look-up shows its text even when the column's
    // type is numeric.
    if (!d || !d->isNumeric() || t.trimmed().isEmpty() || d->isLookup()) return t;
    bool ok = false;
    const Decimal v = parseNumber(t, &ok);
    // Text that is no number is shown as typed, so the user can see and correct it.
    if (!ok) return t;
    // Only the shown text is cut to the column's decimals, the cell keeps the full value for the
    // formulas. A percent column has 0 decimals, so 17 shows as "17%".
    return d->type == 7 ? v.toString(d->decimals()) + QLatin1Char('%') : v.toString(d->decimals());
}

}  // namespace bills
