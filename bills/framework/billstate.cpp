#include "bills/framework/billstate.h"

#include <QSet>

#include "bills/framework/billnumbering.h"
#include "bills/framework/billsave.h"
#include "bills/framework/periodlock.h"
#include "bills/framework/posting.h"
#include "bills/framework/savesteps.h"
#include "common/rows.h"
#include "common/stock/stockprocs.h"

namespace bills {

namespace {

// The command's name as its messages say it.
QString commandName(BillOp op) {
    switch (op) {
        case BillOp::Audit:
            return QStringLiteral("审核");
        case BillOp::UndoAudit:
            return QStringLiteral("反审核");
        case BillOp::Void:
            return QStringLiteral("作废");
        case BillOp::Reenable:
            return QStringLiteral("反作废");
        case BillOp::Delete:
            return QStringLiteral("删除");
    }
    return {};
}

QString billRef(const HeldHeader& h) { return QStringLiteral("编号为:") + h.billNo; }

// The first refusal of a bill for an operation, or an empty text.
QString refusal(BillOp op, const HeldHeader& h, const std::optional<CurrentPeriod>& period,
                bool periodBound) {
    switch (op) {
        case BillOp::Audit:
            if (h.status == 1) return billRef(h) + QStringLiteral("的单据已经审核!操作不成功");
            if (h.cancelled == 1) return billRef(h) + QStringLiteral("的单据已经作废!操作不成功");
            break;
        case BillOp::UndoAudit:
            if (h.status != 1) return billRef(h) + QStringLiteral("的单据未审核!操作不成功");
            if (h.cancelled == 1) return billRef(h) + QStringLiteral("的单据已经作废!操作不成功");
            break;
        case BillOp::Delete:
            if (h.status == 1) return billRef(h) + QStringLiteral("的单据已经审核!操作不成功");
            if (h.cancelled == 1) return billRef(h) + QStringLiteral("的单据作废!操作不成功");
            break;
        case BillOp::Void:
            if (h.status == 1) return billRef(h) + QStringLiteral("的单据已经审核!操作不成功");
            if (h.cancelled == 1) return billRef(h) + QStringLiteral("的单据已经作废!操作不成功");
            break;
        case BillOp::Reenable:
            if (h.status == 1) return billRef(h) + QStringLiteral("的单据已经审核!操作不成功");
            if (h.cancelled != 1) return billRef(h) + QStringLiteral("的单据未作废!操作不成功");
            break;
    }
    if (!periodBound) return {};
    if (!period) return noCurrentPeriodText();
    if (isBeforePeriod(h.date, *period))
        return QStringLiteral("不能") + commandName(op) + QStringLiteral("以前期间的单据，操作不成功！");
    return {};
}

// The links of later bills to `kind`'s lines, in the order of the flow: a kind whose own bills
// another of these kinds takes lines from (the delivery notice, taken by the sales issue) comes first.
QList<const SourceLink*> followOnLinks(const BillKindDef& kind) {
    QList<QPair<int, const SourceLink*>> links;
    for (const BillKindDef& dependent : allBillKinds())
        for (const SourceLink& s : dependent.sources)
            if (s.sourceKind == kind.kind) links << qMakePair(dependent.kind, &s);
    auto drawnOn = [&](int dependentKind) {
        for (const auto& [other, s] : links)
            if (other != dependentKind)
                for (const SourceLink& o : billKind(other)->sources)
                    if (o.sourceKind == dependentKind) return true;
        return false;
    };
    std::stable_partition(links.begin(), links.end(), [&](const auto& l) { return drawnOn(l.first); });
    QList<const SourceLink*> out;
    for (const auto& l : links) out << l.second;
    return out;
}

// The bills of `ids` that later bills have drawn on (a purchase order with goods received), by link in
// the order of followOnLinks: such a source bill keeps its state. Any running total counts, also one a
// red bill took below zero. One statement per link, whatever the number of bills.
QList<QSet<qint64>> drawnOnBills(kv::Database& db, const QList<const SourceLink*>& links,
                                 const QList<qint64>& ids) {
    QList<QSet<qint64>> out;
    for (const SourceLink* s : links) {
        QSet<qint64>& used = out.emplace_back();
        if (!db.hasTable(s->sourceLineTable)) continue;
        QString cond = QStringLiteral("coalesce(%1, 0) <> 0").arg(s->qtyTotalField);
        if (!s->pieceTotalField.isEmpty())
            cond += QStringLiteral(" OR coalesce(%1, 0) <> 0").arg(s->pieceTotalField);
        for (const QVariantList& r :
             db.select(QStringLiteral("SELECT DISTINCT fInterId FROM %1 WHERE fInterId IN (%2) AND (%3)")
                           .arg(s->sourceLineTable, db.idRows(), cond),
                       {kv::jsonList(ids)}))
            used.insert(r[0].toLongLong());
    }
    return out;
}

QString followOnText(const SourceLink& s, const QString& billNo) {
    return QStringLiteral("编号为:") + billNo +
           (s.usedText.isEmpty() ? QStringLiteral("的单据已被后续单据引用!操作不成功") : s.usedText);
}

}  // namespace

BillStateService::BillStateService(kv::Database& db, const BillKindDef& kind, int userId)
    : db_(db), kind_(kind), userId_(userId) {}

// Whole texts, so the message a user reads can be found as it stands.
QString BillStateService::successText(BillOp op) {
    switch (op) {
        case BillOp::Audit:
            return QStringLiteral("审核成功!");
        case BillOp::UndoAudit:
            return QStringLiteral("反审核成功!");
        case BillOp::Void:
            return QStringLiteral("作废成功!");
        case BillOp::Reenable:
            return QStringLiteral("反作废成功!");
        case BillOp::Delete:
            return QStringLiteral("删除成功!");
    }
    return {};
}

QString BillStateService::chooseText(BillOp op) {
    return QStringLiteral("请选择要") + commandName(op) + QStringLiteral("的单据!");
}

OpResult BillStateService::run(BillOp op, const QList<qint64>& ids, bool confirmed,
                               const QString& auditNote) {
    try {
        return runOnce(op, ids, confirmed, auditNote);
    } catch (const kv::DbError& e) {
        OpResult r;
        r.message = e.text();
        return r;
    }
}

QString BillStateService::goneText(const QStringList& billNos) {
    return QStringLiteral("编号为:") + billNos.join(u',') + QStringLiteral("的单据已被其他用户删除!");
}

namespace {

// A bill changed by another session between the read and the update (the update repeats the state
// test): not retried, the user sees it.
class ChangedMeanwhile : public std::exception {};

OpResult failed(const QString& why, const QList<qint64>& gone = {}) {
    OpResult r;
    r.message = why;
    r.gone = gone;
    return r;
}

QList<qint64> idsOf(const QList<HeldHeader>& held) {
    QList<qint64> ids;
    for (const HeldHeader& h : held) ids << h.bill.id;
    return ids;
}

// 1. of the lock order: the period guard, and the current period where the kind is period-bound.
std::optional<CurrentPeriod> readPeriod(kv::Database& db, const BillKindDef& kind) {
    if (kind.periodBound) return currentPeriod(db);
    kv::StockPeriods::guardPeriod(db);
    return std::nullopt;
}

// The first refusal of the held bills for `op`, bill by bill: its state, the period lock, later bills
// drawing on it.
QString refusalOf(kv::Database& db, const BillKindDef& kind, BillOp op, const QList<HeldHeader>& held,
                  const std::optional<CurrentPeriod>& period) {
    QList<const SourceLink*> links;
    QList<QSet<qint64>> used;
    if (op == BillOp::UndoAudit || op == BillOp::Void || op == BillOp::Delete) {
        links = followOnLinks(kind);
        if (!links.isEmpty()) used = drawnOnBills(db, links, idsOf(held));
    }
    for (const HeldHeader& h : held) {
        if (QString why = refusal(op, h, period, kind.periodBound); !why.isEmpty()) return why;
        for (qsizetype i = 0; i < links.size(); ++i)
            if (used[i].contains(h.bill.id)) return followOnText(*links[i], h.billNo);
    }
    return {};
}

// The update repeats the state test: every bill must have changed.
void expectAll(int changed, const QList<qint64>& ids) {
    if (changed != ids.size()) throw ChangedMeanwhile();
}

void setAudited(kv::Database& db, const BillKindDef& kind, BillOp op, const QList<qint64>& ids, int userId,
                const QString& auditNote) {
    const bool hasNote = kv::isPlainIdentifier(kind.auditNoteField);
    const QString in = db.idRows();
    if (op == BillOp::UndoAudit) {
        expectAll(db.execAffected(
                      QStringLiteral("UPDATE %1 SET fstatus = 0, fchecker = 0%3 WHERE finterid IN (%2) "
                                     "AND fstatus = 1 AND coalesce(fcancellation, 0) = 0")
                          .arg(kind.headerTable, in,
                               hasNote ? QStringLiteral(", %1 = ''").arg(kind.auditNoteField) : QString()),
                      {kv::jsonList(ids)}),
                  ids);
        return;
    }
    kv::Params upd{userId};
    QString note;
    if (hasNote) {
        note = QStringLiteral(", %1 = ?").arg(kind.auditNoteField);
        upd.emplace_back(auditNote);
    }
    upd.push_back(kv::jsonList(ids));
    expectAll(
        db.execAffected(QStringLiteral("UPDATE %1 SET fstatus = 1, fchecker = ?%3 WHERE finterid IN (%2) "
                                       "AND coalesce(fstatus, 0) = 0 AND coalesce(fcancellation, 0) = 0")
                            .arg(kind.headerTable, in, note),
                        upd),
        ids);
}

// The first of `each` (bills' effects, moved by `sign`) that lowers the pieces or quantity of one of
// `keys`; -1 when none does.
qsizetype firstLowering(const std::vector<BillEffects>& each, int sign, const QList<kv::StockKey>& keys) {
    for (size_t i = 0; i < each.size(); ++i)
        for (const kv::StockKey& k : keys) {
            const auto it = each[i].stock.find(k);
            if (it == each[i].stock.end()) continue;
            const kv::StockMeasures m = sign < 0 ? -it->second.m : it->second.m;
            if (m.qty2.isNegative() || m.zs.isNegative()) return qsizetype(i);
        }
    return -1;
}

// 3.-5. of the lock order: the bills' effects, read and summed in memory, taken back (void, delete) or
// applied again (re-enable, whose source lines are checked again as the save checks them).
Outcome postEffects(kv::Database& db, const BillKindDef& kind, BillOp op, const QList<HeldHeader>& held,
                    bool confirmed) {
    QList<EffectBill> bills;
    for (const HeldHeader& h : held) bills << h.bill;
    Posting::loadLines(db, kind, bills);
    if (op == BillOp::Reenable)
        for (qsizetype i = 0; i < bills.size(); ++i)
            if (const QString why = sourceLineRefusal(db, kind, bills[i]); !why.isEmpty())
                return Outcome::refused(billRef(held[i]) + QStringLiteral("的单据") + why);
    const int sign = op == BillOp::Reenable ? +1 : -1;
    std::vector<BillEffects> each;
    each.reserve(size_t(bills.size()));
    BillEffects all;
    for (const EffectBill& b : bills) {
        each.push_back(Posting::effectsOf(kind, b));
        all.add(each.back());
    }
    Outcome posted = Posting::post(db, kind, all, sign, confirmed);
    // stock the bills lower together: the first of them that lowers a line left negative names it
    if (!posted.ok && !posted.negativeKeys.isEmpty())
        if (const qsizetype i = firstLowering(each, sign, posted.negativeKeys); i >= 0)
            posted.message = billRef(held[i]) + QStringLiteral("的单据") + posted.message;
    return posted;
}

// 6. the numbers freed last, then the rows.
void deleteBills(kv::Database& db, const BillKindDef& kind, const QList<HeldHeader>& held) {
    const QList<qint64> ids = idsOf(held);
    const QString in = db.idRows();
    QStringList sequences;
    for (const HeldHeader& h : held) sequences << h.sequence;
    BillNumbering::release(db, kind.kind, sequences);
    expectAll(
        db.execAffected(QStringLiteral("DELETE FROM %1 WHERE finterid IN (%2) AND coalesce(fstatus, 0) = 0 "
                                       "AND coalesce(fcancellation, 0) = 0")
                            .arg(kind.headerTable, in),
                        {kv::jsonList(ids)}),
        ids);
    if (!kind.lineTable.isEmpty())
        db.execAffected(QStringLiteral("DELETE FROM %1 WHERE finterid IN (%2)").arg(kind.lineTable, in),
                        {kv::jsonList(ids)});
}

void setVoid(kv::Database& db, const BillKindDef& kind, BillOp op, const QList<qint64>& ids) {
    const QString from = op == BillOp::Void ? QStringLiteral("= 0") : QStringLiteral("<> 0");
    const QString to = op == BillOp::Void ? QStringLiteral("1") : QStringLiteral("0");
    expectAll(db.execAffected(QStringLiteral("UPDATE %1 SET fcancellation = %2 WHERE finterid IN (%3) "
                                             "AND coalesce(fstatus, 0) = 0 AND coalesce(fcancellation, 0) %4")
                                  .arg(kind.headerTable, to, db.idRows(), from),
                              {kv::jsonList(ids)}),
              ids);
}

// The state change's steps in their order, in one transaction.
OpResult changeInTransaction(kv::Database& db, const BillKindDef& kind, BillOp op,
                             const QList<qint64>& wanted, int userId, bool confirmed,
                             const QString& auditNote, const std::function<void()>& beforeCommit,
                             kv::JoiningTransaction& tx) {
    const std::optional<CurrentPeriod> period = readPeriod(db, kind);
    const QList<HeldHeader> held = Posting::holdHeaders(db, kind, wanted);
    // bills deleted by another user meanwhile: the others go on
    QSet<qint64> found;
    found.reserve(held.size());
    for (const HeldHeader& h : held) found.insert(h.bill.id);
    QList<qint64> gone;
    for (qint64 id : wanted)
        if (!found.contains(id)) gone << id;
    if (held.isEmpty()) return failed(QStringLiteral("数据读取错误！"), gone);
    if (const QString why = refusalOf(db, kind, op, held, period); !why.isEmpty()) return failed(why, gone);
    if (op == BillOp::Audit || op == BillOp::UndoAudit) {
        setAudited(db, kind, op, idsOf(held), userId, auditNote);
    } else {
        if (Outcome posted = postEffects(db, kind, op, held, confirmed); !posted.ok)
            return OpResult{std::move(posted), gone};  // rolled back
        if (op == BillOp::Delete)
            deleteBills(db, kind, held);
        else
            setVoid(db, kind, op, idsOf(held));
    }
    if (beforeCommit) beforeCommit();
    tx.commit();
    OpResult r;
    r.ok = true;
    r.gone = gone;
    return r;
}

}  // namespace

OpResult BillStateService::runOnce(BillOp op, const QList<qint64>& ids, bool confirmed,
                                   const QString& auditNote) {
    QList<qint64> wanted = ids;
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    if (wanted.isEmpty()) return failed(QStringLiteral("数据读取错误！"));
    try {
        return kv::inRetriedTransaction(db_, [&](kv::JoiningTransaction& tx) {
            return changeInTransaction(db_, kind_, op, wanted, userId_, confirmed, auditNote, beforeCommit_,
                                       tx);
        });
    } catch (const ChangedMeanwhile&) {
        return failed(QStringLiteral("单据已被其他用户修改，操作不成功！"));
    }
}

}  // namespace bills
