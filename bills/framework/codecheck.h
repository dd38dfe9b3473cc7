#pragma once

#include <QString>
#include <optional>

#include "common/database.h"
#include "common/decimal.h"

namespace bills {

// What a typed code names, and for an item what a new line takes from it.
struct CheckedRecord {
    qint64 id = 0;
    QString number;  // the stored code
    QString name;
    // items only
    QString model;
    QString unit;
    QString inPrice = QStringLiteral("0");
    QString outPrice = QStringLiteral("0");
    QString userA, userB, userC;
    QString userD = QStringLiteral("0"), userE = QStringLiteral("0");
    QString userF = QStringLiteral("1900-01-01"), userG = QStringLiteral("1900-01-01");
    QString userH = QStringLiteral("0");
    QString userHNumber, userHName;
    double piecesPerBox = 0;
    double areaPerPiece = 0;
    int itemType = 0;  // 1 finished goods, 2 raw material
};

// The code check of base data: fieldType 1 a class of tblItem (class 3 the items, through vICItem
// and icitem), 2 a list class (tblSubType). A locked record, a group row and a code of another
// class are not found. The code is compared whatever the case of its letters (kv::codeKey, ASCII or
// not); an exact match wins, and a code that matches several records only so finds none. `itemType` other
// than 0: an item of another kind (ftype) is not found either. Throws DbError on a database failure or an
// unknown field type.
std::optional<CheckedRecord> checkItemNumber(kv::Database& db, int fieldType, int classId,
                                             const QString& code, int itemType = 0);

// The value of an item's current stock per square metre over every warehouse and stock line
// (Σ famount ÷ Σ fweight); nothing when the item has no stock or its stock has no square metres.
// Throws DbError.
std::optional<kv::Decimal> stockPricePerArea(kv::Database& db, qint64 itemId);

}  // namespace bills
