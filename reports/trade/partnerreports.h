#pragma once

#include <QDate>
#include <QString>
#include <vector>

#include "common/database.h"
#include "common/decimal.h"

// The receivables and payables of the trade report library as typed functions: the balances of
// the moment, the statements over a date range and the account ledgers. Customers and suppliers
// are told apart by kv::PartnerOpening::kCustomer / kSupplier; every figure comes from the stored
// openings and the partner moves (kv::PartnerOpening), never from the whole history.
namespace tradereport {

// A range of partner codes: a code is in it when it is at least `from` or contains it, and at most
// `to` or contains it (an empty bound is open). Codes compare by their characters on both engines;
// the text is a value, never SQL.
struct PartnerRange {
    QString from;
    QString to;
};

// The condition on a partner table's fNumber (alias `alias`); values appended to `params`.
QString partnerRangeCondition(kv::Database& db, const PartnerRange& r, const QString& alias,
                              kv::Params& params);

// Balances of the moment (famount), of partners in the range whose balance is not 0, by code.
struct BalanceRow {
    int partnerId = 0;
    QString number;
    QString name;
    kv::Decimal amount;
};
std::vector<BalanceRow> partnerBalances(kv::Database& db, int type, const PartnerRange& r);

// One partner's statement over a date range: opening at the first day, what raised and what
// lowered the balance (by kind: a red bill counts on its kind's side with its sign), closing.
struct StatementRow {
    int partnerId = 0;
    QString number;
    QString name;
    kv::Decimal opening, raised, lowered;
    kv::Decimal closing() const { return opening + raised - lowered; }
};
// sp_QT_custFind1 / sp_QT_SuppFind1: partners in the range with any figure not 0, by code.
std::vector<StatementRow> partnerStatement(kv::Database& db, int type, const PartnerRange& r,
                                           const QDate& from, const QDate& to);

// A ledger row's kind: the opening at the first day, a bill that raises the balance, one that
// lowers it (its amount is what it lowers the balance by). The ledger grid keeps it in its type
// cell, where its subtotal rows are marked kLedgerSubtotal.
enum LedgerKind { kLedgerOpening = 1, kLedgerRaises = 2, kLedgerLowers = 3, kLedgerSubtotal = 4 };

// A ledger row, of a LedgerKind.
struct LedgerRow {
    int partnerId = 0;
    QString name;
    qint64 interId = 0;
    int tranType = 0;  // the bill's kind; 0 on the opening row
    int kind = kLedgerOpening;
    QString exp;  // "期初余额", or the bill kind's caption
    QString billNo;
    QDate date;
    kv::Decimal amount;
    QString memory;  // a money bill's note
};
// sp_QT_custWL / sp_QT_SuppWL: per partner in the range with an opening or a move, by code, its
// opening row and its bills of the range by date and number.
std::vector<LedgerRow> partnerLedger(kv::Database& db, int type, const PartnerRange& r, const QDate& from,
                                     const QDate& to);

}  // namespace tradereport
