#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include "bills/framework/billkind.h"
#include "bills/framework/posting.h"
#include "common/database.h"

namespace bills {

// A column and its stored value (look-ups as ids, red columns already negated).
using ColumnValue = QPair<QString, kv::Value>;

struct BillHeaderInput {
    QDate date;
    bool red = false;
    QString typedBillNo;        // used when numbers are typed
    QList<ColumnValue> fields;  // the layout's header fields
};

// A source line a line was copied from without a stored link: checked at save, stored nowhere.
struct SourceRef {
    int sourceKind = 0;
    qint64 billId = 0;
    qint64 lineId = 0;
};

struct BillLineInput {
    qint64 entryId = 0;          // a stored line's fentryid; 0 for a line added in the window
    QList<ColumnValue> columns;  // fitemid, measures, amounts, source links, layout columns
    QList<SourceRef> sourceRefs;
};

struct SaveContext {
    int userId = 0;
    bool typedNumbers = false;       // gIsUpdateBillNo
    bool reuseFreedNumbers = false;  // gIsAddDelNumber
};

struct SaveResult : Outcome {
    qint64 id = 0;
    QString billNo;  // the number actually stored
    // The connection broke after the save's COMMIT was sent: the bill may be stored. `id` is then the
    // bill's identifier (a new bill's, drawn for it), which storedNumber looks up before it is saved
    // again.
    bool outcomeUnknown = false;
};

// Writes a bill with its effects in one transaction: the period is read inside it, the stock
// deltas, partner amount and bill total are computed from the lines in memory, and the writes follow
// the lock order of posting.h, the number drawn last (a failed save gives it back). On PostgreSQL a
// new bill's identifier is drawn before the transaction; a save known to have written nothing gives it
// back unless another session has drawn one since; once a COMMIT was sent it stays spent.
// A deadlock or busy file runs the whole transaction again (kv::inRetriedTransaction).
class BillSaveService {
public:
    BillSaveService(kv::Database& db, const BillKindDef& kind, SaveContext ctx);

    SaveResult insert(const BillHeaderInput& header, const QList<BillLineInput>& lines,
                      bool confirmed = false);
    SaveResult update(qint64 id, const BillHeaderInput& header, const QList<BillLineInput>& lines,
                      bool confirmed = false);
    // The number of the kind's bill `id` when it is stored: after a save whose outcome was unknown,
    // whether it was stored (then it is shown, not saved a second time).
    std::optional<QString> storedNumber(qint64 id);

    // The refusal of a stock bill whose warehouse (BillKindDef::warehouseFields) is 0.
    static QString noWarehouseText();
    // The refusals of a change to an audited or a voided bill.
    static QString auditedText();
    static QString voidedText();

private:
    SaveResult run(bool isNew, qint64 id, const BillHeaderInput& header, const QList<BillLineInput>& lines,
                   bool confirmed);
    kv::Database& db_;
    const BillKindDef& kind_;
    SaveContext ctx_;
};

// The refusal of a stored bill whose lines draw on source lines that are gone, no longer audited,
// void, of another kind or of another partner than the bill's; empty when every source line is
// there. Read as the save reads it (the source headers held); for a re-enable, which applies the
// bill's effects again.
QString sourceLineRefusal(kv::Database& db, const BillKindDef& kind, const EffectBill& bill);

}  // namespace bills
