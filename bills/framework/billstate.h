#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "bills/framework/billkind.h"
#include "bills/framework/posting.h"
#include "common/database.h"

namespace bills {

enum class BillOp { Audit, UndoAudit, Void, Reenable, Delete };

struct OpResult : Outcome {
    // Chosen bills that were no longer there (deleted by another user): the operation went on with the
    // others, or, when none was left, did nothing.
    QList<qint64> gone;
};

// Audit, undo audit, void, re-enable and delete of a selection of one kind's bills. Each runs in
// one transaction: the states are read and checked inside it (rows locked on PostgreSQL) and the
// update repeats the state test, so a bill that another user changed meanwhile is not touched.
// Void, re-enable and delete take back or apply again the bill's effects on stock, the partner
// balance and the source lines through the posting service, in the same transaction.
class BillStateService {
public:
    BillStateService(kv::Database& db, const BillKindDef& kind, int userId);
    // `auditNote`: the opinion an audit stores in the kind's auditNoteField (an undo empties it).
    OpResult run(BillOp op, const QList<qint64>& ids, bool confirmed = false, const QString& auditNote = {});
    // Called inside the transaction after its last write, before the COMMIT: a job's 取消 throws
    // kv::Cancelled there, and the whole change is rolled back.
    void setBeforeCommit(std::function<void()> check) { beforeCommit_ = std::move(check); }

    // The text shown after a successful operation.
    static QString successText(BillOp op);
    // What the user is told when a command finds no bill chosen.
    static QString chooseText(BillOp op);
    // What the user is told about chosen bills another user deleted meanwhile.
    static QString goneText(const QStringList& billNos);

private:
    OpResult runOnce(BillOp op, const QList<qint64>& ids, bool confirmed, const QString& auditNote);
    kv::Database& db_;
    const BillKindDef& kind_;
    int userId_;
    std::function<void()> beforeCommit_;
};

}  // namespace bills
