#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "common/database.h"

namespace bills {

// Column roles of the line grid (tblBillInfoEntry.fSystemTypeId).
enum Role : int {
    RoleItem = 1,
    RoleItemName = 2,
    RoleModel = 3,
    RoleUnit = 4,
    RoleBoxes = 5,
    RoleUnitPrice = 6,
    RoleTaxPrice = 7,
    RoleTaxRate = 8,
    RoleAmount = 9,
    RoleTaxAmount = 10,
    RoleBatchNo = 12,
    RoleArea = 13,
    RoleTax = 14,  // amount with tax - amount
    RolePieces = 16,
    RoleLoosePieces = 17,
    RoleQuantity = 30,
    RoleReceivedQuantity = 31,  // shown only: what dependent bills received of an order line
    RoleReceivedPieces = 32,
    RoleSourceOrderNo = 36,
    RoleNotifiedQuantity = 37,     // shown only: what delivery notices took of a sales order line
    RoleIssuedQuantity = 38,       // shown only: what sales issues took of it
    RoleOrderBillNo = 39,          // a sales line's source sales order
    RoleNoticeBillNo = 40,         // a sales line's source delivery notice
    RoleDiscount = 42,             // discount factor, 1 none
    RoleDiscountedTaxAmount = 43,  // discount x amount with tax (the full amount when the factor is 0)
    RoleItemField = 1000,          // 1000..1007: the item's user fields fA..fH
};

// One header field (tblBillInfo). Positions are in twips.
struct HeaderFieldDef {
    int index = 0;
    bool visible = true;
    QString caption;
    int left = 0, top = 0, width = 0;
    int tabIndex = 0;
    QString fieldName;
    int itemClassId = 0;  // 0: a plain field
    int fieldType = 0;    // 0 plain, 1 base-data class, 2 list class, 5 stored by name
    bool canNull = false;
    bool isLookup() const { return itemClassId != 0 && fieldType != 0; }
};

// One line column (tblBillInfoEntry).
struct LineColumnDef {
    int col = 0;  // 1-based
    QString caption;
    double width = 0;
    bool visible = true;      // fIsVisible
    bool userHidden = false;  // tblEntryVisible for the user
    QString fieldName;
    int fieldType = 0;  // look-up kind
    bool isSum = false;
    bool isRed = false;
    bool canNull = true;
    int type = 3;  // 1 integer, 2 decimal, 3 text, 4 currency, 6 date, 7 percent
    bool multiRows = false;
    int numberDec = 0;
    int colId = 0;  // look-up class, 0 none
    bool isLock = false;
    QString formula;
    bool isInsert = false;  // stored in the line table
    int role = 0;
    bool isLookup() const { return colId != 0; }
    bool isNumeric() const { return type == 1 || type == 2 || type == 4 || type == 7; }
    int decimals() const { return (type == 2 || type == 4) ? numberDec : 0; }
};

// A kind's window layout: header fields and line columns, with the hidden working columns after
// the layout's n columns (n+3 item kind, n+4 pieces per box, n+5 square metres per piece).
class BillLayout {
public:
    static constexpr int kWorkingColumns = 5;
    static constexpr int kMaxHeaderIndex = 20;

    // Reads the kind's rows; the user's hidden columns unless `isAdmin`. Throws DbError.
    static BillLayout load(kv::Database& db, int kind, int userId, bool isAdmin);

    QList<HeaderFieldDef> header;  // in fIndex order
    QList<LineColumnDef> columns;  // index c-1 is column c; n entries

    int layoutColumns() const { return int(columns.size()); }
    int columnCount() const { return layoutColumns() + kWorkingColumns; }
    int itemKindColumn() const { return layoutColumns() + 3; }
    int piecesPerBoxColumn() const { return layoutColumns() + 4; }
    int areaPerPieceColumn() const { return layoutColumns() + 5; }

    // The column of a role, 0 when the layout has none (the last row with the role wins).
    int roleColumn(int role) const { return roles_.value(role, 0); }
    const LineColumnDef* column(int col) const {
        return col >= 1 && col <= layoutColumns() ? &columns[col - 1] : nullptr;
    }
    // The column whose field name matches (no letter case), 0 when none.
    int fieldColumn(const QString& field) const;
    const HeaderFieldDef* headerField(int index) const;

    // Spreadsheet-style letters of a column: 1 "A", 26 "Z", 27 "AA".
    static QString letters(int col);

    void setRole(int role, int col) { roles_[role] = col; }

private:
    QMap<int, int> roles_;
};

}  // namespace bills
