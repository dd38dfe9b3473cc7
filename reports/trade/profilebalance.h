#pragma once

#include <QDate>
#include <QString>
#include <vector>

#include "common/decimal.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"

namespace kv {
class Database;
}

// The receipt, issue and balance reports of profiles (203, 型材收发存报表) and raw profiles (610,
// 素材收发存报表): pieces and weight at the start of a date range, received, issued and at its end,
// per finished item; a row drills to the movement lines behind it (型材收发明细表, 素材收发明细表).
namespace tradereport {

enum class BalanceKind { Profile, RawProfile };

int balanceReportId(BalanceKind k);

struct ItemBalanceRow {
    int itemId = 0;
    QString number, model, name, wall;  // code, 型号, name, 壁厚
    kv::Decimal qty[4], weight[4];      // opening, received, issued, closing
};

// From kv::StockBalance::sums (the opening at `from`: the stored opening of its period and the
// movements since): finished items whose codes lie in `items` (at least from or containing it, at
// most to or containing it) with an opening or a movement in pieces or weight, by code. Transfers
// count as a receipt and an issue. Throws kv::DbError.
std::vector<ItemBalanceRow> sp_QT_XCitemInOut(kv::Database& db, const QDate& from, const QDate& to,
                                              const reportframe::CodeRange& items);
std::vector<ItemBalanceRow> sp_QT_scitemInOut(kv::Database& db, const QDate& from, const QDate& to,
                                              const reportframe::CodeRange& items);

// One movement line behind a balance row.
struct MovementLine {
    qint64 interId = 0;
    int type = 0;  // 203 产品入库, 205 销售出库, 206 其它入库, 207 其它出库; 163 入库单, 164 出库单
    QString typeName, billNo, itemNumber, itemName, model, wall, dept, length;
    QDate date;
    kv::Decimal qty1, weight1, qty2, weight2;  // received, issued
};

// The lines of the item with code `itemNumber` (exactly) from `from` to `to`, both included, by
// day, then type, then length. Throws kv::DbError.
std::vector<MovementLine> movementLines(kv::Database& db, BalanceKind k, const QString& itemNumber,
                                        const QDate& from, const QDate& to);

// The rows of the detail grid (with its total row when there are lines): finterid, type, type
// name, day, bill number, [department,] code, 型号, name, 壁厚, length, received and issued pieces
// and weight.
QList<reportframe::ReportRow> movementDetailGridRows(BalanceKind k, const std::vector<MovementLine>& lines);

reportframe::ReportDef balanceReport(BalanceKind k);
reportframe::FindDef balanceFind(BalanceKind k);
reportframe::ReportDef movementDetailDef(BalanceKind k);
reportframe::ReportFindWindow* makeBalanceWindow(const reportframe::ReportEnv& env, BalanceKind k,
                                                 QWidget* parent);

// The drill from a balance row: the detail window of its item with the dates and headings of the
// balance window's own run, modal; nothing opens after a failure (shown).
void drillToMovementLines(reportframe::ReportResultWindow& balance, BalanceKind k, int row);

}  // namespace tradereport
