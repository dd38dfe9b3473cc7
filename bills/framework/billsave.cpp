#include "billsave.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "billnumbering.h"
#include "counters.h"
#include "periodlock.h"
#include "posting.h"

namespace bills {

using kv::Decimal;

namespace {

class Refusal : public std::exception {
public:
    explicit Refusal(QString text) : text(std::move(text)) {}
    QString text;
};

void checkColumns(const QList<ColumnValue>& cols) {
    for (const auto& c : cols)
        if (!kv::isPlainIdentifier(c.first))
            throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("无效的字段名: %1").arg(c.first));
}

bool isNumericValue(const kv::Value& v) { return v.v.metaType() == QMetaType::fromType<kv::Decimal>(); }

// The running totals other kinds keep on this kind's lines (fInQty, fOutQty, ...): a change keeps
// them on every line that keeps its identifier.
QStringList keptTotals(kv::Database& db, const BillKindDef& kind) {
    QStringList wanted;
    for (const BillKindDef& k : allBillKinds())
        for (const SourceLink& s : k.sources) {
            if (s.sourceLineTable.compare(kind.lineTable, Qt::CaseInsensitive) != 0) continue;
            for (const QString& f : {s.qtyTotalField, s.pieceTotalField})
                if (!f.isEmpty() && !wanted.contains(f, Qt::CaseInsensitive)) wanted << f;
        }
    if (wanted.isEmpty()) return {};
    const QSqlRecord rec =
        db.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(kind.lineTable)).record();
    QStringList out;
    for (const QString& f : wanted)
        if (rec.indexOf(f) >= 0 && kv::isPlainIdentifier(f)) out << f;
    return out;
}

QString partnerWord(Partner p) {
    return p == Partner::Customer ? QStringLiteral("客户") : QStringLiteral("供应商");
}

// The source lines a bill's lines name must still be there, audited, not void, of the source kind
// and of the bill's partner. Runs inside the save's transaction, after the lines were written.
QString sourceRefusal(kv::Database& db, const BillKindDef& kind, qint64 id) {
    if (kind.lineTable.isEmpty() || kind.sources.isEmpty()) return {};
    QVariant partner;
    if (kind.partner != Partner::None && kv::isPlainIdentifier(kind.partnerField))
        partner = db.scalar(QStringLiteral("SELECT coalesce(%1, 0) FROM %2 WHERE finterid = ?")
                                .arg(kind.partnerField, kind.headerTable),
                            {qlonglong(id)});
    for (const SourceLink& s : kind.sources) {
        if (!db.hasTable(s.sourceLineTable) || !db.hasTable(s.sourceHeaderTable)) continue;
        const QString partnerCol = partner.isValid()
                                       ? QStringLiteral("coalesce(h.%1, 0)").arg(kind.partnerField)
                                       : QStringLiteral("0");
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT l.forderid, h.finterid, h.fbillno, coalesce(h.fstatus, 0), "
                                   "coalesce(h.fcancellation, 0), coalesce(h.ftrantype, 0), %1 "
                                   "FROM %2 l LEFT JOIN %3 sl ON sl.finterid = l.%4 AND sl.fentryid = l.%5 "
                                   "LEFT JOIN %6 h ON h.finterid = sl.finterid "
                                   "WHERE l.finterid = ? AND coalesce(l.%4, 0) <> 0 ORDER BY l.forderid")
                        .arg(partnerCol, kind.lineTable, s.sourceLineTable, s.lineInterField,
                             s.lineEntryField, s.sourceHeaderTable),
                    {qlonglong(id)});
        while (q.next()) {
            const QString row = QStringLiteral("第%1行引用的源单据").arg(q.value(0).toInt());
            if (q.value(1).isNull()) return row + QStringLiteral("分录已不存在,操作不成功！");
            const QString no = q.value(2).toString();
            if (s.sourceKind != 0 && q.value(5).toInt() != s.sourceKind)
                return row + no + QStringLiteral("不是") +
                       (billKind(s.sourceKind) ? billKind(s.sourceKind)->caption : QString()) +
                       QStringLiteral(",操作不成功！");
            if (q.value(3).toInt() != 1 || q.value(4).toInt() != 0)
                return row + no + QStringLiteral("未审核或已作废,操作不成功！");
            if (partner.isValid() && q.value(6).toLongLong() != partner.toLongLong())
                return row + no + QStringLiteral("的") + partnerWord(kind.partner) +
                       QStringLiteral("与本单据不同,操作不成功！");
        }
    }
    return {};
}

}  // namespace

BillSaveService::BillSaveService(kv::Database& db, const BillKindDef& kind, SaveContext ctx)
    : db_(db), kind_(kind), ctx_(ctx) {}

SaveResult BillSaveService::insert(const BillHeaderInput& header, const QList<BillLineInput>& lines,
                                   bool confirmed) {
    return run(true, 0, header, lines, confirmed);
}

SaveResult BillSaveService::update(qint64 id, const BillHeaderInput& header,
                                   const QList<BillLineInput>& lines, bool confirmed) {
    return run(false, id, header, lines, confirmed);
}

void BillSaveService::insertLines(qint64 id, const QList<BillLineInput>& lines, qint64 nextEntryId) {
    int order = 0;
    for (const BillLineInput& line : lines) {
        checkColumns(line.columns);
        const qint64 entry = line.entryId > 0 ? line.entryId : nextEntryId++;
        QStringList cols{QStringLiteral("finterid"), QStringLiteral("fentryid"), QStringLiteral("forderid")};
        QStringList marks{QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")};
        kv::Params p{qlonglong(id), qlonglong(entry), ++order};
        for (const auto& [col, val] : line.columns) {
            cols << col;
            marks << (isNumericValue(val) ? QStringLiteral("round(?, 6)") : QStringLiteral("?"));
            p.push_back(val);
        }
        db_.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(kind_.lineTable, cols.join(u','), marks.join(u',')),
                 p);
    }
}

SaveResult BillSaveService::run(bool isNew, qint64 id, const BillHeaderInput& header,
                                const QList<BillLineInput>& lines, bool confirmed) {
    SaveResult r;
    try {
        checkColumns(header.fields);
        if (lines.isEmpty() && !kind_.lineTable.isEmpty()) throw Refusal(QStringLiteral("请录入明细!"));
        const QString typed = header.typedBillNo.trimmed();
        if (ctx_.typedNumbers && typed.isEmpty()) throw Refusal(QStringLiteral("请输入单据编号!"));

        if (!header.date.isValid()) throw Refusal(invalidDateText());

        if (isNew) {
            const qint64 highest =
                db_.scalar(QStringLiteral("SELECT coalesce(max(finterid), 0) FROM %1").arg(kind_.headerTable))
                    .toLongLong();
            id = kv::nextId(db_, kind_.idCounter, highest);
        }

        kv::Transaction tx(db_);
        // The period is read here, under the period guard, never taken from the caller's context: a
        // closing done elsewhere since the window opened decides where the bill belongs.
        const DatedPeriods periods = readDatedPeriods(db_, header.date);
        if (const QString why = dateRefusal(periods, header.date, kind_.periodBound); !why.isEmpty())
            throw Refusal(why);
        const auto [stampYear, stampPeriod] = stampOf(periods);
        const CurrentPeriod* period = kind_.periodBound && periods.current ? &*periods.current : nullptr;
        kv::StockDeltas oldDeltas;
        qint64 nextEntry = 1;
        QStringList kept;
        QMap<qint64, QList<kv::Decimal>> keptValues;
        Decimal oldTotal;
        if (isNew) {
            if (ctx_.typedNumbers &&
                db_.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE fbillno = ?").arg(kind_.headerTable),
                           {typed})
                        .toInt() > 0)
                throw Refusal(QStringLiteral("单据编号不能重复!"));
            BillNumber n = BillNumbering::draw(db_, kind_.kind, header.date, ctx_.reuseFreedNumbers);
            r.billNo = ctx_.typedNumbers ? typed : n.billNo;
            QStringList cols{
                QStringLiteral("finterid"),  QStringLiteral("fbillno"),       QStringLiteral("fBillNumber"),
                QStringLiteral("fstatus"),   QStringLiteral("fcancellation"), QStringLiteral("fdate"),
                QStringLiteral("fOperator"), QStringLiteral("ftrantype"),     QStringLiteral("fyear"),
                QStringLiteral("fperiod"),   QStringLiteral("frob")};
            kv::Params p{qlonglong(id),     r.billNo,    n.sequence, 0,         0,
                         header.date,       ctx_.userId, kind_.kind, stampYear, stampPeriod,
                         header.red ? 1 : 0};
            QStringList marks;
            for (qsizetype i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
            for (const auto& [col, val] : header.fields) {
                cols << col;
                marks << (isNumericValue(val) ? QStringLiteral("round(?, 6)") : QStringLiteral("?"));
                p.push_back(val);
            }
            db_.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(kind_.headerTable, cols.join(u','), marks.join(u',')),
                     p);
        } else {
            const QString lock = db_.pick(QString(), QStringLiteral(" FOR UPDATE"));
            QSqlQuery q = db_.exec(
                QStringLiteral("SELECT fstatus, fcancellation, fdate, fbillno FROM %1 WHERE finterid = ?%2")
                    .arg(kind_.headerTable, lock),
                {qlonglong(id)});
            if (!q.next()) throw Refusal(QStringLiteral("数据读取错误!"));
            if (q.value(0).toInt() == 1) throw Refusal(QStringLiteral("该单据已经审核,不能修改,操作不成功"));
            if (q.value(1).toInt() == 1)
                throw Refusal(QStringLiteral("该单据已经作废,不能修改,操作不成功！"));
            if (period && isBeforePeriod(kv::dateFromDb(q.value(2)), *period))
                throw Refusal(QStringLiteral("不能修改以前期间的单据，操作不成功！"));
            r.billNo = ctx_.typedNumbers ? typed : q.value(3).toString();
            if (ctx_.typedNumbers &&
                db_.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE fbillno = ? AND finterid <> ?")
                               .arg(kind_.headerTable),
                           {typed, qlonglong(id)})
                        .toInt() > 0)
                throw Refusal(QStringLiteral("编号不能重复!"));
            if (!ctx_.typedNumbers) {
                // a changed date keeps the sequence and takes the new date's parts
                const QString seq = db_.scalar(QStringLiteral("SELECT fBillNumber FROM %1 WHERE finterid = ?")
                                                   .arg(kind_.headerTable),
                                               {qlonglong(id)})
                                        .toString();
                const QString renumbered = BillNumbering::numberFor(db_, kind_.kind, header.date, seq);
                if (!renumbered.isEmpty() && !seq.isEmpty()) r.billNo = renumbered;
            }

            if (!kind_.lineTable.isEmpty())
                oldTotal = db_.scalarDecimal(
                    QStringLiteral("SELECT sum(famount) FROM %1 WHERE finterid = ?").arg(kind_.lineTable),
                    {qlonglong(id)});
            Posting::apply(db_, kind_, {id}, -1, true, &oldDeltas, false);

            QStringList sets{QStringLiteral("fdate = ?"), QStringLiteral("fbillno = ?"),
                             QStringLiteral("fOperator = ?"), QStringLiteral("fyear = ?"),
                             QStringLiteral("fperiod = ?")};
            kv::Params p{header.date, r.billNo, ctx_.userId, stampYear, stampPeriod};
            for (const auto& [col, val] : header.fields) {
                sets << col +
                            (isNumericValue(val) ? QStringLiteral(" = round(?, 6)") : QStringLiteral(" = ?"));
                p.push_back(val);
            }
            p.emplace_back(qlonglong(id));
            db_.exec(
                QStringLiteral("UPDATE %1 SET %2 WHERE finterid = ?").arg(kind_.headerTable, sets.join(u',')),
                p);
            if (!kind_.lineTable.isEmpty()) {
                kept = keptTotals(db_, kind_);
                if (!kept.isEmpty()) {
                    QSqlQuery k = db_.exec(QStringLiteral("SELECT fentryid, %1 FROM %2 WHERE finterid = ?")
                                               .arg(kept.join(QStringLiteral(", ")), kind_.lineTable),
                                           {qlonglong(id)});
                    while (k.next()) {
                        QList<kv::Decimal> v;
                        for (int i = 0; i < kept.size(); ++i) v << kv::decimalAt(k, i + 1);
                        keptValues.insert(k.value(0).toLongLong(), v);
                    }
                }
                nextEntry =
                    db_.scalar(
                           QStringLiteral("SELECT coalesce(max(fentryid), 0) + 1 FROM %1 WHERE finterid = ?")
                               .arg(kind_.lineTable),
                           {qlonglong(id)})
                        .toLongLong();
                db_.exec(QStringLiteral("DELETE FROM %1 WHERE finterid = ?").arg(kind_.lineTable),
                         {qlonglong(id)});
            }
        }

        if (!kind_.lineTable.isEmpty()) insertLines(id, lines, nextEntry);
        for (auto it = keptValues.cbegin(); it != keptValues.cend(); ++it) {
            QStringList sets;
            kv::Params p;
            for (qsizetype i = 0; i < kept.size(); ++i) {
                sets << kept[i] + QStringLiteral(" = round(?, 6)");
                p.push_back(it.value()[i]);
            }
            p.emplace_back(qlonglong(id));
            p.emplace_back(qlonglong(it.key()));
            db_.exec(QStringLiteral("UPDATE %1 SET %2 WHERE finterid = ? AND fentryid = ?")
                         .arg(kind_.lineTable, sets.join(u',')),
                     p);
        }
        if (const QString why = sourceRefusal(db_, kind_, id); !why.isEmpty()) throw Refusal(why);
        if (kind_.keepsTotal) {
            const Decimal newTotal = db_.scalarDecimal(
                QStringLiteral("SELECT sum(famount) FROM %1 WHERE finterid = ?").arg(kind_.lineTable),
                {qlonglong(id)});
            QSqlQuery t =
                db_.exec(QStringLiteral("UPDATE %1 SET fAllAmount = round(coalesce(fAllAmount, 0) + ?, "
                                        "6) WHERE finterid = ? RETURNING fAllAmount")
                             .arg(kind_.headerTable),
                         {newTotal - oldTotal, qlonglong(id)});
            if (t.next()) kv::writtenDecimalAt(t, 0);
        }

        kv::StockDeltas newDeltas;
        Posting::apply(db_, kind_, {id}, +1, true, &newDeltas, false);
        if (kind_.movesStock) {
            kv::StockDeltas net = newDeltas;
            kv::StockEffect::merge(net, oldDeltas, -1);
            PostingResult neg = Posting::checkNegativeStock(db_, net, +1, confirmed);
            if (!neg.ok) {
                r.message = neg.message;
                r.needsConfirmation = neg.needsConfirmation;
                return r;  // rolled back by the guard
            }
        }
        tx.commit();
        r.ok = true;
        r.id = id;
    } catch (const Refusal& e) {
        r.ok = false;
        r.message = e.text;
    } catch (const kv::DbError& e) {
        r.ok = false;
        r.message = e.text();
    }
    return r;
}

}  // namespace bills
