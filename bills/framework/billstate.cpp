#include "bills/framework/billstate.h"

#include <QSqlQuery>

#include "bills/framework/billnumbering.h"
#include "bills/framework/billsave.h"
#include "bills/framework/periodlock.h"
#include "bills/framework/posting.h"
#include "common/stock/stockprocs.h"

namespace bills {

namespace {

struct Header {
    qint64 id = 0;
    QString billNo;
    QString sequence;
    int status = 0;
    int cancelled = 0;
    QDate date;
};

QString billRef(const Header& h) { return QStringLiteral("编号为:") + h.billNo; }

// The first refusal of a bill for an operation, or an empty text.
QString refusal(BillOp op, const Header& h, const std::optional<CurrentPeriod>& period, bool periodBound) {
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
    if (isBeforePeriod(h.date, *period)) {
        switch (op) {
            case BillOp::Audit:
                return QStringLiteral("不能审核以前期间的单据，操作不成功！");
            case BillOp::UndoAudit:
                return QStringLiteral("不能反审核以前期间的单据，操作不成功！");
            case BillOp::Delete:
                return QStringLiteral("不能删除以前期间的单据，操作不成功！");
            case BillOp::Void:
                return QStringLiteral("不能作废以前期间的单据，操作不成功！");
            case BillOp::Reenable:
                return QStringLiteral("不能反作废以前期间的单据，操作不成功！");
        }
    }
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

// A source bill that later bills have drawn on (a purchase order with goods received) keeps its
// state: any running total counts, also one a red bill took below zero.
QString followOnRefusal(kv::Database& db, const BillKindDef& kind, qint64 id, const QString& billNo,
                        BillOp op) {
    if (op != BillOp::UndoAudit && op != BillOp::Void && op != BillOp::Delete) return {};
    for (const SourceLink* s : followOnLinks(kind)) {
        if (!db.hasTable(s->sourceLineTable)) continue;
        QString used = QStringLiteral("coalesce(%1, 0) <> 0").arg(s->qtyTotalField);
        if (!s->pieceTotalField.isEmpty())
            used += QStringLiteral(" OR coalesce(%1, 0) <> 0").arg(s->pieceTotalField);
        const int lines = db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE fInterId = ? AND (%2)")
                                        .arg(s->sourceLineTable, used),
                                    {qlonglong(id)})
                              .toInt();
        if (lines > 0)
            return QStringLiteral("编号为:") + billNo +
                   (s->usedText.isEmpty() ? QStringLiteral("的单据已被后续单据引用!操作不成功")
                                          : s->usedText);
    }
    return {};
}

}  // namespace

QString placeholders(qsizetype n) {
    QString s;
    for (qsizetype i = 0; i < n; ++i) s += i ? QStringLiteral(",?") : QStringLiteral("?");
    return s;
}

kv::Params idParams(const QList<qint64>& ids) {
    kv::Params p;
    for (qint64 id : ids) p.emplace_back(qlonglong(id));
    return p;
}

BillStateService::BillStateService(kv::Database& db, const BillKindDef& kind, int userId)
    : db_(db), kind_(kind), userId_(userId) {}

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

namespace {
// A bill changed by another session between the read and the update (the update repeats the state
// test): not retried, the user sees it.
class ChangedMeanwhile : public std::exception {};
}  // namespace

QString BillStateService::goneText(const QStringList& billNos) {
    return QStringLiteral("编号为:") + billNos.join(u',') + QStringLiteral("的单据已被其他用户删除!");
}

OpResult BillStateService::runOnce(BillOp op, const QList<qint64>& idsIn, bool confirmed,
                                   const QString& auditNote) {
    QList<qint64> wanted = idsIn;
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    if (wanted.isEmpty()) {
        OpResult r;
        r.message = QStringLiteral("数据读取错误！");
        return r;
    }
    try {
        return kv::inRetriedTransaction(db_, [&](kv::JoiningTransaction& tx) {
            OpResult r;
            QList<qint64> ids = wanted;
            QString in = placeholders(ids.size());
            // 1. the period guard and the current period
            std::optional<CurrentPeriod> period;
            if (kind_.periodBound)
                period = currentPeriod(db_);
            else
                kv::StockPeriods::guardPeriod(db_);

            // 2. the bills' own header rows, by finterid
            kv::Params p = idParams(ids);
            QString kindFilter;
            if (sharesHeaderTable(kind_)) {
                kindFilter = QStringLiteral(" AND ftrantype = ?");
                p.emplace_back(kind_.kind);
            }
            const bool partner = kind_.partner != Partner::None && kv::isPlainIdentifier(kind_.partnerField);
            const auto rowsRead = db_.select(
                QStringLiteral(
                    "SELECT finterid, fbillno, fBillNumber, fstatus, fcancellation, fdate%1%2%3 FROM %4 "
                    "WHERE finterid IN (%5)%6 ORDER BY finterid%7")
                    .arg(kind_.movesStock ? QStringLiteral(", coalesce(fstockid1, 0), coalesce(fstockid2, 0)")
                                          : QStringLiteral(", 0, 0"),
                         partner ? QStringLiteral(", coalesce(%1, 0)").arg(kind_.partnerField)
                                 : QStringLiteral(", 0"),
                         kind_.lineTable.isEmpty() ? QStringLiteral(", famount, coalesce(frob, 0)")
                                                   : QStringLiteral(", 0, 0"),
                         kind_.headerTable, in, kindFilter,
                         db_.pick(QString(), QStringLiteral(" FOR UPDATE"))),
                p);
            QList<Header> rows;
            QList<EffectBill> bills;
            for (const QVariantList& q : rowsRead) {
                Header h;
                h.id = q[0].toLongLong();
                h.billNo = q[1].toString();
                h.sequence = q[2].toString();
                h.status = q[3].toInt();
                h.cancelled = q[4].toInt() != 0 ? 1 : 0;  // any non-zero value is void
                h.date = kv::dateFromDb(q[5]);
                rows << h;
                EffectBill b;
                b.id = h.id;
                b.stockId1 = q[6].toInt();
                b.stockId2 = q[7].toInt();
                b.partnerId = q[8].toLongLong();
                b.headerAmount = kv::decimalOf(q[9]);
                b.red = q[10].toInt() == 1;
                bills << b;
            }
            if (rows.size() != ids.size()) {
                // bills deleted by another user meanwhile: the others go on
                QList<qint64> found;
                for (const Header& h : rows) found << h.id;
                for (qint64 id : ids)
                    if (!found.contains(id)) r.gone << id;
                if (found.isEmpty()) {
                    r.message = QStringLiteral("数据读取错误！");
                    return r;
                }
                ids = found;
                in = placeholders(ids.size());
            }
            for (const Header& h : rows) {
                QString why = refusal(op, h, period, kind_.periodBound);
                if (why.isEmpty()) why = followOnRefusal(db_, kind_, h.id, h.billNo, op);
                if (why.isEmpty() && kind_.extraCheck) why = kind_.extraCheck(db_, h.id, h.billNo, int(op));
                if (!why.isEmpty()) {
                    r.message = why;
                    return r;
                }
            }

            const bool hasNote = kv::isPlainIdentifier(kind_.auditNoteField);
            auto expectAll = [&](int changed) {
                if (changed != ids.size()) throw ChangedMeanwhile();
            };
            switch (op) {
                case BillOp::Audit: {
                    kv::Params upd{userId_};
                    QString note;
                    if (hasNote) {
                        note = QStringLiteral(", %1 = ?").arg(kind_.auditNoteField);
                        upd.emplace_back(auditNote);
                    }
                    for (qint64 id : ids) upd.emplace_back(qlonglong(id));
                    expectAll(db_.execAffected(
                        QStringLiteral("UPDATE %1 SET fstatus = 1, fchecker = ?%3 WHERE finterid IN (%2) "
                                       "AND coalesce(fstatus, 0) = 0 AND coalesce(fcancellation, 0) = 0")
                            .arg(kind_.headerTable, in, note),
                        upd));
                    break;
                }
                case BillOp::UndoAudit:
                    expectAll(db_.execAffected(
                        QStringLiteral("UPDATE %1 SET fstatus = 0, fchecker = 0%3 WHERE finterid IN (%2) "
                                       "AND fstatus = 1 AND coalesce(fcancellation, 0) = 0")
                            .arg(kind_.headerTable, in,
                                 hasNote ? QStringLiteral(", %1 = ''").arg(kind_.auditNoteField) : QString()),
                        idParams(ids)));
                    break;
                case BillOp::Void:
                case BillOp::Reenable:
                case BillOp::Delete: {
                    // 3.-5. the bills' effects, read and summed in memory, taken back or applied again
                    const int sign = op == BillOp::Reenable ? +1 : -1;
                    Posting::loadLines(db_, kind_, bills);
                    if (op == BillOp::Reenable)
                        // the source lines are checked again, as the save checks them
                        for (qsizetype i = 0; i < bills.size(); ++i)
                            if (const QString why = sourceLineRefusal(db_, kind_, bills[i]); !why.isEmpty()) {
                                r.message = billRef(rows[i]) + QStringLiteral("的单据") + why;
                                return r;  // rolled back
                            }
                    BillEffects all;
                    for (const EffectBill& b : bills) all.add(Posting::effectsOf(kind_, b));
                    const auto after = Posting::write(db_, all, sign);
                    if (kind_.movesStock) {
                        kv::StockDeltas moved;
                        kv::StockEffect::merge(moved, all.stock, sign);
                        const PostingResult posted = Posting::checkNegative(db_, moved, after, confirmed);
                        if (!posted.ok) {
                            r.message = posted.message;
                            r.needsConfirmation = posted.needsConfirmation;
                            r.negativeLines = posted.negativeLines;
                            return r;  // rolled back
                        }
                    }
                    if (op == BillOp::Delete) {
                        // 6. the numbers freed last
                        for (const Header& h : rows) BillNumbering::release(db_, kind_.kind, h.sequence);
                        expectAll(db_.execAffected(
                            QStringLiteral(
                                "DELETE FROM %1 WHERE finterid IN (%2) AND coalesce(fstatus, 0) = 0 "
                                "AND coalesce(fcancellation, 0) = 0")
                                .arg(kind_.headerTable, in),
                            idParams(ids)));
                        if (!kind_.lineTable.isEmpty())
                            db_.execAffected(QStringLiteral("DELETE FROM %1 WHERE finterid IN (%2)")
                                                 .arg(kind_.lineTable, in),
                                             idParams(ids));
                    } else {
                        const QString from =
                            op == BillOp::Void ? QStringLiteral("= 0") : QStringLiteral("<> 0");
                        const QString to = op == BillOp::Void ? QStringLiteral("1") : QStringLiteral("0");
                        expectAll(db_.execAffected(
                            QStringLiteral("UPDATE %1 SET fcancellation = %2 WHERE finterid IN (%3) "
                                           "AND coalesce(fstatus, 0) = 0 AND coalesce(fcancellation, 0) %4")
                                .arg(kind_.headerTable, to, in, from),
                            idParams(ids)));
                    }
                    break;
                }
            }
            tx.commit();
            r.ok = true;
            return r;
        });
    } catch (const ChangedMeanwhile&) {
        OpResult r;
        r.message = QStringLiteral("单据已被其他用户修改，操作不成功！");
        return r;
    }
}

}  // namespace bills
