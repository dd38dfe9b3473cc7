#include "bills/framework/savesteps.h"

#include <QHash>
#include <QSet>
#include <optional>

#include "bills/framework/billnumbering.h"
#include "bills/framework/billstate.h"
#include "bills/framework/periodlock.h"
#include "bills/framework/posting.h"
#include "bills/framework/textwidths.h"
#include "common/counters.h"
#include "common/stock/stockeffect.h"
#include "common/stock/unitfactors.h"

namespace bills {

using kv::Decimal;
using namespace columns;

namespace {

// "?,?,?" for the n items of a bill's lines.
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

QString partnerWord(Partner p) {
    return p == Partner::Customer ? QStringLiteral("客户") : QStringLiteral("供应商");
}

// The item kinds the sources that count by them need (one statement, and none when no line draws
// on such a source).
void readItemTypes(kv::Database& db, const BillKindDef& kind, QList<NewLine>& lines) {
    QSet<int> items;
    for (qsizetype s = 0; s < kind.sources.size(); ++s) {
        if (!kind.sources[s].countByItemType) continue;
        for (const NewLine& l : lines)
            if (l.effect.sources[s].first != 0) items.insert(l.effect.stock.itemId);
    }
    if (items.isEmpty() || !db.hasTable(QStringLiteral("icitem"))) return;
    QList<qint64> ids;
    for (int i : items) ids << i;
    std::sort(ids.begin(), ids.end());
    QHash<int, int> type;
    for (const QVariantList& r :
         db.select(QStringLiteral("SELECT fitemid, ftype FROM icitem WHERE fitemid IN (%1)")
                       .arg(placeholders(ids.size())),
                   idParams(ids)))
        type.insert(r[0].toInt(), r[1].toInt());
    for (NewLine& l : lines) l.effect.itemType = type.value(l.effect.stock.itemId);
}

// The statement that reads the items' default units and, with `held` (a new bill), holds the lines'
// units as holdLineUnits holds them, with their factors: one statement for both.
std::pair<QString, kv::Params> itemUnitsRead(kv::Database& db, const QList<qint64>& items,
                                             const QList<NewLine>& lines, bool held) {
    const QString itemUnits =
        QStringLiteral("SELECT fitemid, coalesce(fUnitId, 0) FROM icitem WHERE fitemid IN (%1)")
            .arg(placeholders(items.size()));
    if (!held) return {itemUnits, idParams(items)};
    QList<qint64> given;
    for (const NewLine& l : lines)
        if (find(l.columns, QStringLiteral("funitid")) && l.effect.stock.unitId != 0 &&
            !given.contains(l.effect.stock.unitId))
            given << l.effect.stock.unitId;
    std::sort(given.begin(), given.end());
    kv::Params p = idParams(items);
    for (qint64 u : given) p.emplace_back(qlonglong(u));
    // by id, the order every save takes them in
    return {
        QStringLiteral(
            "WITH i AS (SELECT fitemid, coalesce(fUnitId, 0) AS u FROM icitem WHERE fitemid IN (%1)), m AS "
            "(SELECT fitemid, fXS FROM tblMeasureUnit WHERE fitemid IN (SELECT u FROM i WHERE u <> 0)%2 "
            "ORDER BY fitemid%3) SELECT fitemid, u, 0, NULL FROM i UNION ALL SELECT fitemid, 0, 1, fXS FROM "
            "m")
            .arg(placeholders(items.size()),
                 given.isEmpty() ? QString()
                                 : QStringLiteral(" OR fitemid IN (%1)").arg(placeholders(given.size())),
                 db.pick(QString(), QStringLiteral(" FOR SHARE"))),
        std::move(p)};
}

// A line the window gives no unit takes its item's default unit, so that the reports can convert
// its quantity when the item's default unit changes later; a kept line of the same item keeps the
// unit it was stored with. One statement, none when the table has no unit column. With `held` (a new
// bill) that statement also holds the lines' units and reads their factors into it; it stays empty
// when no line needed its item's unit, and holdLineUnits holds them then.
class LineUnits {
public:
    LineUnits(kv::Database& db, const BillKindDef& kind, const QList<NewLine>& lines, const EffectBill& old,
              bool held)
        : held_(held) {
        if (lines.isEmpty() || !db.columnsOf(kind.lineTable).contains(QStringLiteral("funitid")) ||
            !db.hasTable(QStringLiteral("icitem")))
            return;
        applies_ = true;
        for (const EffectLine& l : old.lines) stored_.insert(l.entryId, {l.stock.itemId, l.stock.unitId});
        QSet<int> items;
        for (const NewLine& l : lines)
            if (!find(l.columns, unit()) && !keeps(l) && l.effect.stock.itemId != 0)
                items.insert(l.effect.stock.itemId);
        if (items.isEmpty()) return;
        QList<qint64> ids;
        for (int i : items) ids << i;
        std::sort(ids.begin(), ids.end());
        read_ = itemUnitsRead(db, ids, lines, held);
    }
    // The statement to run; nullopt when there is none.
    const std::optional<std::pair<QString, kv::Params>>& read() const { return read_; }
    // The lines' units from its rows (none when it was not run); with `held`, the factors.
    void fill(QList<NewLine>& lines, const std::vector<QVariantList>& rows,
              std::optional<QHash<int, Decimal>>* held) const {
        if (!applies_) return;
        QHash<int, int> units;
        if (read_) {
            QHash<int, Decimal> factors;
            for (const QVariantList& r : rows)
                if (r.size() > 2 && r[2].toInt() == 1)
                    factors.insert(r[0].toInt(), kv::decimalOf(r[3]));
                else
                    units.insert(r[0].toInt(), r[1].toInt());
            if (held_ && held) *held = std::move(factors);
        }
        for (NewLine& l : lines) {
            if (find(l.columns, unit())) continue;
            const int id = keeps(l) ? stored_.value(l.entryId).second : units.value(l.effect.stock.itemId);
            l.columns << ColumnValue{unit(), id};
            l.effect.stock.unitId = id;
        }
    }

private:
    static QString unit() { return QStringLiteral("funitid"); }
    bool keeps(const NewLine& l) const {
        const auto it = stored_.constFind(l.entryId);
        return it != stored_.cend() && it->first == l.effect.stock.itemId;
    }
    bool held_;
    bool applies_ = false;
    QHash<qint64, QPair<int, int>> stored_;  // entry id -> item, unit
    std::optional<std::pair<QString, kv::Params>> read_;
};

}  // namespace

void lookUpTablesFirst(kv::Database& db, const BillKindDef& kind) {
    if (!kind.lineTable.isEmpty()) db.columnsOf(kind.lineTable);
    db.hasTable(QStringLiteral("icitem"));
}

namespace {

void fillLineUnits(kv::Database& db, const BillKindDef& kind, QList<NewLine>& lines, const EffectBill& old) {
    const LineUnits units(db, kind, lines, old, false);
    units.fill(
        lines,
        units.read() ? db.select(units.read()->first, units.read()->second) : std::vector<QVariantList>{},
        nullptr);
}

// The factors of units held already (fillLineUnits) given to the lines; the refusal of the first line
// whose unit is gone, as kv::LineUnits::hold gives it.
QString applyHeldUnits(QList<NewLine>& lines, const QHash<int, Decimal>& factors) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        kv::StockBillLine& l = lines[i].effect.stock;
        if (l.unitId == 0) continue;
        const auto it = factors.constFind(l.unitId);
        if (it == factors.cend()) return kv::LineUnits::goneText(int(i) + 1);
        l.unitFactor = *it;
    }
    return {};
}

// The lines' units, held until the save commits so that none is deleted or given another factor
// meanwhile, with their factors; the refusal of a line whose unit is gone.
QString holdLineUnits(kv::Database& db, const BillKindDef& kind, QList<NewLine>& lines) {
    if (!db.columnsOf(kind.lineTable).contains(QStringLiteral("funitid"))) return {};
    std::vector<kv::StockBillLine*> units;
    for (NewLine& l : lines) units.push_back(&l.effect.stock);
    return kv::LineUnits::hold(db, units);
}

// A source line one of a bill's lines draws on: the line's index and the source line.
struct SourceUse {
    qsizetype row = 0;
    qint64 inter = 0;
    qint64 entry = 0;
};

// The source lines `uses` name (in the order of the bill's lines) must still be there, audited, not
// void, of the source kind (when `sourceKind` is not 0) and of the bill's partner. Read inside the
// save's transaction, the source headers held (FOR SHARE on PostgreSQL) so that an audit cannot be
// undone under the save. Nothing is read when `uses` is empty.
QString sourceRefusal(kv::Database& db, const BillKindDef& kind, const QString& lineTable,
                      const QString& headerTable, int sourceKind, const QList<SourceUse>& uses,
                      qint64 partnerId) {
    QList<qint64> inters;
    for (const SourceUse& u : uses)
        if (!inters.contains(u.inter)) inters << u.inter;
    if (inters.isEmpty()) return {};
    std::sort(inters.begin(), inters.end());
    const bool checkPartner = kind.partner != Partner::None && kv::isPlainIdentifier(kind.partnerField);
    const QString partnerCol =
        checkPartner ? QStringLiteral("coalesce(h.%1, 0)").arg(kind.partnerField) : QStringLiteral("0");
    struct Source {
        QString billNo;
        int status, cancelled, kind;
        qint64 partner;
    };
    QHash<QPair<qint64, qint64>, Source> found;
    for (const QVariantList& r : db.select(
             QStringLiteral("SELECT sl.finterid, sl.fentryid, h.fbillno, coalesce(h.fstatus, 0), "
                            "coalesce(h.fcancellation, 0), coalesce(h.ftrantype, 0), %1 FROM %2 sl JOIN %3 "
                            "h ON h.finterid = sl.finterid WHERE sl.finterid IN (%4)%5")
                 .arg(partnerCol, lineTable, headerTable, db.idRows(),
                      db.pick(QString(), QStringLiteral(" ORDER BY h.finterid FOR SHARE OF h"))),
             {kv::jsonList(inters)}))
        found.insert(qMakePair(r[0].toLongLong(), r[1].toLongLong()),
                     Source{r[2].toString(), r[3].toInt(), r[4].toInt(), r[5].toInt(), r[6].toLongLong()});
    for (const SourceUse& u : uses) {
        const QString row = QStringLiteral("第%1行引用的源单据").arg(u.row + 1);
        auto it = found.constFind(qMakePair(u.inter, u.entry));
        if (it == found.constEnd()) return row + QStringLiteral("分录已不存在,操作不成功！");
        const QString& no = it->billNo;
        if (sourceKind != 0 && it->kind != sourceKind)
            return row + no + QStringLiteral("不是") +
                   (billKind(sourceKind) ? billKind(sourceKind)->caption : QString()) +
                   QStringLiteral(",操作不成功！");
        if (it->status != 1 || it->cancelled != 0)
            return row + no + QStringLiteral("未审核或已作废,操作不成功！");
        if (checkPartner && it->partner != partnerId)
            return row + no + QStringLiteral("的") + partnerWord(kind.partner) +
                   QStringLiteral("与本单据不同,操作不成功！");
    }
    return {};
}

// The source lines the bill's lines link to (its kind's SourceLinks, stored with the lines).
QString linkedSourceRefusal(kv::Database& db, const BillKindDef& kind, const QList<NewLine>& lines,
                            qint64 partnerId) {
    for (qsizetype s = 0; s < kind.sources.size(); ++s) {
        const SourceLink& link = kind.sources[s];
        if (!db.hasTable(link.sourceLineTable) || !db.hasTable(link.sourceHeaderTable)) continue;
        QList<SourceUse> uses;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (const QPair<qint64, qint64> ref = lines[i].effect.sources[s]; ref.first != 0)
                uses << SourceUse{i, ref.first, ref.second};
        if (const QString why = sourceRefusal(db, kind, link.sourceLineTable, link.sourceHeaderTable,
                                              link.sourceKind, uses, partnerId);
            !why.isEmpty())
            return why;
    }
    return {};
}

// The source lines copied lines name (SourceRef), which no column stores.
QString copiedSourceRefusal(kv::Database& db, const BillKindDef& kind, const QList<BillLineInput>& lines,
                            qint64 partnerId) {
    for (const auto& copied : kind.copiedSources) {
        const int sourceKind = copied.first;
        const BillKindDef* source = billKind(sourceKind);
        if (!source) continue;
        QList<SourceUse> uses;
        for (qsizetype i = 0; i < lines.size(); ++i)
            for (const SourceRef& ref : lines[i].sourceRefs)
                if (ref.sourceKind == sourceKind) uses << SourceUse{i, ref.billId, ref.lineId};
        if (const QString why =
                sourceRefusal(db, kind, source->lineTable, source->headerTable, sourceKind, uses, partnerId);
            !why.isEmpty())
            return why;
    }
    return {};
}

// The statements that write the lines of bill `id`: each set of lines with the same columns in
// multi-row INSERTs.
OwnRows lineStatements(const QString& table, qint64 id, const QList<NewLine>& lines) {
    OwnRows out;
    // lines with the same columns (names, in order, and which are numbers), in order of first use; a
    // bill's lines mostly share one set, so the last group found is tried first
    auto sameColumns = [](const QList<ColumnValue>& a, const QList<ColumnValue>& b) {
        if (a.size() != b.size()) return false;
        for (qsizetype c = 0; c < a.size(); ++c)
            if (!sameName(a[c].first, b[c].first) ||
                isNumericValue(a[c].second) != isNumericValue(b[c].second))
                return false;
        return true;
    };
    std::vector<QList<qsizetype>> groups;
    size_t last = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QList<ColumnValue>& cols = lines[i].columns;
        if (groups.empty() || !sameColumns(lines[groups[last].first()].columns, cols)) {
            last = groups.size();
            for (size_t g = 0; g < groups.size(); ++g)
                if (sameColumns(lines[groups[g].first()].columns, cols)) {
                    last = g;
                    break;
                }
            if (last == groups.size()) groups.emplace_back();
        }
        groups[last] << i;
    }
    for (const QList<qsizetype>& rows : groups) {
        const NewLine& first = lines[rows.first()];
        QStringList cols{QStringLiteral("finterid"), QStringLiteral("fentryid"), QStringLiteral("forderid")};
        QStringList marks{QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")};
        for (const auto& [col, val] : first.columns) {
            cols << col;
            marks << markOf(val);
        }
        const QString row = u'(' + marks.join(u',') + u')';
        const qsizetype perStatement = std::clamp<qsizetype>(20000 / cols.size(), 1, 400);
        for (qsizetype from = 0; from < rows.size(); from += perStatement) {
            const qsizetype to = qMin(rows.size(), from + perStatement);
            QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, cols.join(u','));
            kv::Params p;
            p.reserve(size_t((to - from) * cols.size()));
            for (qsizetype r = from; r < to; ++r) {
                const NewLine& l = lines[rows[r]];
                if (r > from) sql += u',';
                sql += row;
                p.insert(p.end(), {qlonglong(id), qlonglong(l.entryId), int(rows[r] + 1)});
                for (const auto& [col, val] : l.columns) p.push_back(val);
            }
            out.emplace_back(sql, std::move(p));
        }
    }
    return out;
}

// The header's INSERT up to its number: the identifier's mark is given, the number's two are next.
QString headerInsert(const BillKindDef& kind, const NewHeader& head) {
    return QStringLiteral("INSERT INTO %1 (finterid, fbillno, fBillNumber, %2) VALUES (?, ")
        .arg(kind.headerTable, head.columns.join(u','));
}

// The save's last write: the kind's number drawn and the header written with it, so that the number's
// rows stay locked from here to the commit alone (every other row of the save is taken before, which
// keeps one lock order) and a failed save gives the number back with its rollback. `typedNo`, when
// given, is stored instead of the drawn number. A drawn number longer than `width` (fbillno's; 0:
// none) is refused, as SQLite would store it. On PostgreSQL one statement (numberedHeaderStatement),
// sent with the COMMIT so the number's rows are held for no round trip; its rows give the number
// stored (committedNumber).
QString insertHeaderWithNumber(kv::Database& db, const BillKindDef& kind, const SaveContext& ctx,
                               const QDate& date, qint64 id, const QString& typedNo, const NewHeader& head,
                               int width) {
    const QString insert = headerInsert(kind, head);
    // one writer at a time holds the file
    const BillNumber n = BillNumbering::draw(db, kind.kind, date, ctx.reuseFreedNumbers);
    if (typedNo.isEmpty() && width > 0 && textLength(n.billNo) > width)
        throw kv::DbError(kv::DbErrorKind::Statement, BillNumbering::longNumberText(width));
    if (typedNo.isEmpty() && n.carried)
        throw kv::DbError(kv::DbErrorKind::Statement, duplicateNumberText(true));
    const QString billNo = typedNo.isEmpty() ? n.billNo : typedNo;
    kv::Params p{qlonglong(id), billNo, n.sequence};
    p.insert(p.end(), head.params.begin(), head.params.end());
    db.execAffected(insert + QStringLiteral("?, ?, ") + head.marks.join(u',') + u')', p);
    return billNo;
}

std::pair<QString, kv::Params> numberedHeaderStatement(const BillKindDef& kind, const SaveContext& ctx,
                                                       const QDate& date, qint64 id, const QString& typedNo,
                                                       const NewHeader& head, int width) {
    const BillNumbering::DrawSql draw = BillNumbering::drawSql(kind.kind, date, ctx.reuseFreedNumbers, width);
    kv::Params all = draw.params;
    all.emplace_back(qlonglong(id));
    if (!typedNo.isEmpty()) all.emplace_back(typedNo);
    all.insert(all.end(), head.params.begin(), head.params.end());
    // A kind without a rule leaves the number NULL: the statement itself then fails (casting the
    // refusal to a number), so that no COMMIT sent with it can keep the bill.
    all.emplace_back(BillNumbering::noRuleText(kind.kind));
    // the text stays from one save to the next of the same kind and columns
    struct Built {
        int kind = -1;
        bool reuse = false, typed = false;
        QStringList columns, marks;
        QString text;
    };
    thread_local Built built;
    if (built.kind != kind.kind || built.reuse != ctx.reuseFreedNumbers ||
        built.typed != !typedNo.isEmpty() || built.columns != head.columns || built.marks != head.marks) {
        built = Built{kind.kind, ctx.reuseFreedNumbers, !typedNo.isEmpty(), head.columns, head.marks, {}};
        built.text = QStringLiteral("WITH ") + draw.with + QStringLiteral(", h AS (") +
                     headerInsert(kind, head) + (typedNo.isEmpty() ? draw.billNo : QStringLiteral("?")) +
                     u',' + draw.sequence + u',' + head.marks.join(u',') +
                     QStringLiteral(
                         ") RETURNING fbillno, fBillNumber) SELECT fbillno, fBillNumber, CAST(CASE WHEN "
                         "fBillNumber IS NULL THEN CAST(? AS VARCHAR(60)) ELSE '0' END AS INTEGER) FROM h");
    }
    return {built.text, std::move(all)};
}

// The number a committed header statement returned. Nothing may refuse the save after its COMMIT:
// a kind without a rule failed the statement itself, before the COMMIT.
QString committedNumber(const std::vector<QVariantList>& rows) {
    return rows.empty() || rows[0].isEmpty() ? QString() : rows[0][0].toString();
}

// The numbered header's failure as the save reports it, called while `e` is handled: a kind without a
// number rule, a number longer than `width` or one that can only be one a bill already carries, by its
// text; a drawn number that a session typed and committed while the statement ran as busy, so that the
// save runs again and its draw passes the number; anything else as it was.
[[noreturn]] void numberedHeaderFailed(const kv::DbError& e, const BillKindDef& kind, const SaveContext& ctx,
                                       int width) {
    for (const QString& why : {BillNumbering::noRuleText(kind.kind), BillNumbering::longNumberText(width),
                               duplicateNumberText(true)})
        if (e.kind() == kv::DbErrorKind::Statement && e.text().contains(why))
            throw kv::DbError(kv::DbErrorKind::Statement, why);
    if (!ctx.typedNumbers && isDuplicateNumber(e, kind.headerTable))
        throw kv::DbError(kv::DbErrorKind::Busy, kv::busyText());
    throw;  // as it was
}

SaveResult refused(const QString& why) { return SaveResult{Outcome::refused(why), 0, {}}; }
SaveResult refused(Outcome posted) { return SaveResult{std::move(posted), 0, {}}; }

}  // namespace

QString sourceLineRefusal(kv::Database& db, const BillKindDef& kind, const EffectBill& bill) {
    QList<NewLine> lines;
    for (const EffectLine& e : bill.lines) {
        NewLine l;
        l.entryId = e.entryId;
        l.effect = e;
        lines << l;
    }
    return linkedSourceRefusal(db, kind, lines, bill.partnerId);
}

SaveResult saveInTransaction(kv::Database& db, const BillKindDef& kind, const SaveContext& ctx, SaveInput& in,
                             kv::JoiningTransaction& tx, const StepWatch& watch) {
    SaveAttempt save(db, kind, ctx, in);
    auto done = [&](const char* step) {
        if (watch) watch(step);
    };
    if (const QString why = save.placeNewLinesAndReadPeriod(); !why.isEmpty()) return refused(why);
    done("placeNewLinesAndReadPeriod");
    if (const QString why = save.holdStoredHeader(); !why.isEmpty()) return refused(why);
    done("holdStoredHeader");
    if (const QString why = save.checkNumber(); !why.isEmpty()) return refused(why);
    done("checkNumber");
    save.readStoredLines();
    done("readStoredLines");
    if (const QString why = save.checkLines(); !why.isEmpty()) return refused(why);
    done("checkLines");
    save.write(save.changedHeader());
    done("changedHeader");
    // a new bill on PostgreSQL whose posting lowers no stock: once the posting's earlier writes are sent
    // nothing can refuse it, so its last writes, the lines and the numbered header go with the COMMIT
    if (const std::optional<OwnRows> last = save.postUpToLastTrip()) {
        save.commitLastTrip(tx, *last);
        done("postEffectsAndCommit");
        return save.saved();
    }
    if (Outcome posted = save.postEffects(); !posted.ok) return refused(std::move(posted));
    done("postEffects");
    save.write(save.changedLines());
    done("changedLines");
    save.writeNumberedHeaderAndCommit(tx);
    done("writeNumberedHeaderAndCommit");
    return save.saved();
}

SaveAttempt::SaveAttempt(kv::Database& db, const BillKindDef& kind, const SaveContext& ctx, SaveInput& in)
    : db_(db),
      kind_(kind),
      ctx_(ctx),
      in_(in),
      pg_(db.engine() == kv::Engine::PostgreSQL),
      hasLines_(!kind.lineTable.isEmpty()),
      id_(in.id),
      write_(in.checked.lines) {}

// New lines go above every identifier in use; a line whose identifier another line of the bill
// already carries (a window that loaded the bill before another session changed it) becomes a new line
// too, so no line is lost and no key repeats. Only a line that keeps its stored identifier keeps the
// running totals stored with it.
void SaveAttempt::assignEntries() {
    for (const NewLine& l : write_) nextEntry_ = qMax(nextEntry_, l.entryId + 1);
    QSet<qint64> taken;
    for (NewLine& l : write_) {
        const bool keeps = l.entryId > 0 && !taken.contains(l.entryId);
        if (!keeps) l.entryId = nextEntry_++;
        taken.insert(l.entryId);
        auto it = keeps ? kept_.constFind(l.entryId) : kept_.constEnd();
        if (it == kept_.constEnd()) continue;
        for (qsizetype k = 0; k < in_.keptNames.size(); ++k) {
            bool replaced = false;
            for (auto& c : l.columns)
                if (c.first.compare(in_.keptNames[k], Qt::CaseInsensitive) == 0) {
                    c.second = (*it)[k];
                    replaced = true;
                }
            if (!replaced) l.columns << ColumnValue{in_.keptNames[k], (*it)[k]};
        }
    }
}

// What the bill's effects read of its header (a change keeps what the header omits).
void SaveAttempt::fillNewBill() {
    const QList<ColumnValue>& fields = in_.header.fields;
    newBill_.id = id_;
    newBill_.stockId1 = int(wholeOf(find(fields, QStringLiteral("fstockid1")), oldBill_.stockId1));
    newBill_.stockId2 = int(wholeOf(find(fields, QStringLiteral("fstockid2")), oldBill_.stockId2));
    if (kind_.partner != Partner::None)
        newBill_.partnerId = wholeOf(find(fields, kind_.partnerField), oldBill_.partnerId);
    if (!hasLines_) {
        const kv::Value* amount = find(fields, QStringLiteral("famount"));
        newBill_.headerAmount = amount ? decimalOf(amount) : oldBill_.headerAmount;
        newBill_.red = in_.isNew ? in_.header.red : oldBill_.red;  // a change keeps the stored colour
    }
}

// Stock is never posted at warehouse 0.
QString SaveAttempt::warehouseRefusal() const {
    for (const QString& f : kind_.warehouseFields) {
        const qint64 warehouse = f.compare(QLatin1String("fstockid1"), Qt::CaseInsensitive) == 0
                                     ? newBill_.stockId1
                                 : f.compare(QLatin1String("fstockid2"), Qt::CaseInsensitive) == 0
                                     ? newBill_.stockId2
                                     : wholeOf(find(in_.header.fields, f));
        if (warehouse == 0) return BillSaveService::noWarehouseText();
    }
    return {};
}

QString SaveAttempt::placeNewLinesAndReadPeriod() {
    std::vector<std::pair<QString, kv::Params>> reads;
    std::optional<LineUnits> units;
    if (in_.isNew) {
        assignEntries();
        in_.entryIds.clear();
        for (const NewLine& l : write_) in_.entryIds << l.entryId;
        // on PostgreSQL, where a statement is a round trip, the units are held with the items' look-up
        units.emplace(db_, kind_, write_, oldBill_, pg_);
        if (units->read()) reads.push_back(*units->read());
    }
    // the width a drawn or renumbered number must fit
    reads.push_back(BillNumbering::numberWidthRead(db_, kind_.headerTable));
    reads.push_back(datedPeriodsRead(db_, in_.header.date));
    // on PostgreSQL they go in one round trip, the transaction's BEGIN with them, and a new bill's
    // identifier before it
    std::vector<std::vector<QVariantList>> rows =
        pg_ && in_.isNew ? readDrawingId(reads) : db_.selectEach(reads);
    if (units) units->fill(write_, units->read() ? rows.front() : std::vector<QVariantList>{}, &heldUnits_);
    numberWidth_ = BillNumbering::numberWidthOf(db_, rows[rows.size() - 2]);
    periods_ = datedPeriodsOf(db_, in_.header.date, rows.back());
    if (const QString why = dateRefusal(periods_, in_.header.date, kind_.periodBound); !why.isEmpty())
        return why;
    std::tie(stampYear_, stampPeriod_) = stampOf(periods_);
    return {};
}

std::vector<std::vector<QVariantList>> SaveAttempt::readDrawingId(
    const std::vector<std::pair<QString, kv::Params>>& reads) {
    if (in_.drawnId != 0) {  // an earlier attempt drew it
        id_ = in_.drawnId;
        return db_.selectEach(reads);
    }
    const std::pair<QString, kv::Params> draw = kv::nextIdStatement(kind_.idCounter, kind_.headerTable);
    auto take = [&](const std::vector<QVariantList>& drawn) {
        if (drawn.empty() || drawn[0].isEmpty())
            throw kv::DbError(kv::DbErrorKind::Statement,
                              QStringLiteral("counter %1 cannot advance").arg(kind_.idCounter));
        id_ = in_.drawnId = drawn[0][0].toLongLong();
    };
    if (!in_.drawnOutside) {
        // in the caller's transaction, which the counter then belongs to
        std::vector<std::pair<QString, kv::Params>> all{draw};
        all.insert(all.end(), reads.begin(), reads.end());
        std::vector<std::vector<QVariantList>> rows = db_.selectEach(all);
        take(rows.front());
        rows.erase(rows.begin());
        return rows;
    }
    std::vector<QVariantList> drawn;
    try {
        std::vector<std::vector<QVariantList>> rows = db_.selectEachAfterCommitted(draw, &drawn, reads);
        take(drawn);
        return rows;
    } catch (const kv::DbError& e) {
        if (!drawn.empty()) take(drawn);  // spent: the service gives it back when it can
        // whatever became of the counter, no bill was written: at most an identifier is spent
        if (e.kind() != kv::DbErrorKind::OutcomeUnknown) throw;
        throw kv::DbError(kv::DbErrorKind::ConnectionLost, kv::connectionLostText());
    }
}

QString SaveAttempt::holdStoredHeader() {
    if (in_.isNew) return {};
    const QList<HeldHeader> held = Posting::holdHeaders(db_, kind_, {in_.id});
    if (held.isEmpty()) return QStringLiteral("数据读取错误!");
    const HeldHeader& h = held[0];
    if (h.status == 1) return BillSaveService::auditedText();
    if (h.cancelled != 0) return BillSaveService::voidedText();
    if (kind_.periodBound && periods_.current && isBeforePeriod(h.date, *periods_.current))
        return QStringLiteral("不能修改以前期间的单据，操作不成功！");
    oldBillNo_ = h.billNo;
    oldSequence_ = h.sequence;
    oldDate_ = h.date;
    oldBill_ = h.bill;
    return {};
}

QString SaveAttempt::checkNumber() {
    if (ctx_.typedNumbers) {
        billNo_ = in_.header.typedBillNo.trimmed();
        QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE fbillno = ?").arg(kind_.headerTable);
        kv::Params p{billNo_};
        if (!in_.isNew) {
            sql += QStringLiteral(" AND finterid <> ?");
            p.emplace_back(qlonglong(id_));
        }
        // read without a lock: a number stored meanwhile is refused by the header's unique index
        if (db_.scalar(sql, p).toInt() > 0) return duplicateNumberText(in_.isNew);
    } else if (!in_.isNew) {
        // the number it was saved and printed with, unless the date left its numbering period
        billNo_ = BillNumbering::numberOnDateChange(db_, kind_.kind, oldBillNo_, oldSequence_, oldDate_,
                                                    in_.header.date);
        if (billNo_ != oldBillNo_ && numberWidth_ > 0 && textLength(billNo_) > numberWidth_)
            return BillNumbering::longNumberText(numberWidth_);
    }
    return {};
}

void SaveAttempt::readStoredLines() {
    if (in_.isNew) return;
    if (hasLines_) {
        QList<EffectBill> old{oldBill_};
        Posting::loadLines(db_, kind_, old, in_.keptNames);
        oldBill_ = old[0];
        for (const EffectLine& l : oldBill_.lines) {
            oldTotal_ += l.stock.m.amount;
            nextEntry_ = qMax(nextEntry_, l.entryId + 1);
            if (!in_.keptNames.isEmpty()) kept_.insert(l.entryId, l.extra);
        }
    }
    assignEntries();
}

QString SaveAttempt::checkLines() {
    fillNewBill();
    if (const QString why = warehouseRefusal(); !why.isEmpty()) return why;
    readItemTypes(db_, kind_, write_);
    if (!in_.isNew) fillLineUnits(db_, kind_, write_, oldBill_);
    if (const QString why = linkedSourceRefusal(db_, kind_, write_, newBill_.partnerId); !why.isEmpty())
        return why;
    if (const QString why = copiedSourceRefusal(db_, kind_, in_.lines, newBill_.partnerId); !why.isEmpty())
        return why;
    if (const QString why =
            heldUnits_ ? applyHeldUnits(write_, *heldUnits_) : holdLineUnits(db_, kind_, write_);
        !why.isEmpty())
        return why;
    for (const NewLine& l : write_) newBill_.lines << l.effect;
    return {};
}

BillEffects SaveAttempt::effects() const {
    BillEffects e = Posting::effectsOf(kind_, newBill_);
    if (!in_.isNew) e.add(Posting::effectsOf(kind_, oldBill_), -1);
    return e;
}

OwnRows SaveAttempt::changedHeader() const {
    if (in_.isNew) return {};
    QStringList sets{QStringLiteral("fdate = ?"), QStringLiteral("fbillno = ?"),
                     QStringLiteral("fOperator = ?"), QStringLiteral("fyear = ?"),
                     QStringLiteral("fperiod = ?")};
    kv::Params p{in_.header.date, billNo_, ctx_.userId, stampYear_, stampPeriod_};
    const Decimal change = in_.checked.total - oldTotal_;
    bool totalSet = false;
    for (const auto& [col, val] : in_.header.fields) {
        if (kind_.keepsTotal && col.compare(QLatin1String("fAllAmount"), Qt::CaseInsensitive) == 0) {
            sets << col + QStringLiteral(" = round(?, 6)");
            p.push_back(decimalOf(&val) + change);
            totalSet = true;
            continue;
        }
        sets << col + QStringLiteral(" = ") + markOf(val);
        p.push_back(val);
    }
    if (kind_.keepsTotal && !totalSet) {
        sets << QStringLiteral("fAllAmount = round(coalesce(fAllAmount, 0) + ?, 6)");
        p.push_back(change);
    }
    p.emplace_back(qlonglong(id_));
    QString sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE finterid = ?").arg(kind_.headerTable, sets.join(u','));
    if (kind_.keepsTotal) sql += QStringLiteral(" RETURNING fAllAmount");
    return {{sql, std::move(p)}};
}

Outcome SaveAttempt::postEffects() {
    // on SQLite the one writer that holds the file draws the identifier here
    if (in_.isNew && !pg_) id_ = kv::nextIdOf(db_, kind_.idCounter, kind_.headerTable);
    return Posting::post(db_, kind_, effects(), +1, in_.confirmed, newLines());
}

std::optional<OwnRows> SaveAttempt::postUpToLastTrip() {
    if (!pg_ || !in_.isNew) return std::nullopt;
    const BillEffects e = effects();
    if (!Posting::cannotBeRefused(kind_, e, +1)) return std::nullopt;
    std::optional<OwnRows> trip = Posting::postUpToLastTrip(db_, e, +1, newLines());
    if (trip)
        trip->push_back(numberedHeaderStatement(kind_, ctx_, in_.header.date, id_,
                                                ctx_.typedNumbers ? billNo_ : QString(), newHeader(),
                                                numberWidth_));
    return trip;
}

void SaveAttempt::commitLastTrip(kv::JoiningTransaction& tx, const OwnRows& trip) {
    try {
        billNo_ = committedNumber(tx.selectEachThenCommit(trip).back());
    } catch (const kv::DbError& e) {
        numberedHeaderFailed(e, kind_, ctx_, numberWidth_);
    }
    headerWritten_ = true;
}

OwnRows SaveAttempt::newLines() const {
    if (!in_.isNew || !hasLines_) return {};
    return lineStatements(kind_.lineTable, id_, write_);
}

OwnRows SaveAttempt::changedLines() const {
    if (in_.isNew || !hasLines_) return {};
    OwnRows out{{QStringLiteral("DELETE FROM %1 WHERE finterid = ?").arg(kind_.lineTable), {qlonglong(id_)}}};
    for (auto& statement : lineStatements(kind_.lineTable, id_, write_)) out.push_back(std::move(statement));
    return out;
}

void SaveAttempt::write(const OwnRows& rows) {
    if (rows.empty()) return;
    for (const std::vector<QVariantList>& returned : db_.selectEach({rows.begin(), rows.end()}))
        for (const QVariantList& row : returned)
            for (const QVariant& v : row) kv::writtenDecimal(v);
}

void SaveAttempt::writeNumberedHeaderAndCommit(kv::JoiningTransaction& tx) {
    numberedHeader(tx);
    // a changed bill and SQLite's header; PostgreSQL's header went with the COMMIT
    if (!tx.committed()) tx.commit();
}

NewHeader SaveAttempt::newHeader() const {
    NewHeader head;
    head.columns = {QStringLiteral("fstatus"),   QStringLiteral("fcancellation"), QStringLiteral("fdate"),
                    QStringLiteral("fOperator"), QStringLiteral("ftrantype"),     QStringLiteral("fyear"),
                    QStringLiteral("fperiod"),   QStringLiteral("frob")};
    head.params = {0,          0,          in_.header.date, ctx_.userId,
                   kind_.kind, stampYear_, stampPeriod_,    in_.header.red ? 1 : 0};
    for (qsizetype i = 0; i < head.columns.size(); ++i) head.marks << QStringLiteral("?");
    bool totalSet = false;
    for (const auto& [col, val] : in_.header.fields) {
        head.columns << col;
        if (kind_.keepsTotal && col.compare(QLatin1String("fAllAmount"), Qt::CaseInsensitive) == 0) {
            head.marks << QStringLiteral("round(?, 6)");
            head.params.push_back(decimalOf(&val) + in_.checked.total);
            totalSet = true;
            continue;
        }
        head.marks << markOf(val);
        head.params.push_back(val);
    }
    if (kind_.keepsTotal && !totalSet) {
        head.columns << QStringLiteral("fAllAmount");
        head.marks << QStringLiteral("round(?, 6)");
        head.params.push_back(in_.checked.total);
    }
    return head;
}

void SaveAttempt::numberedHeader(kv::JoiningTransaction& tx) {
    if (!in_.isNew || headerWritten_) return;
    const QString typedNo = ctx_.typedNumbers ? billNo_ : QString();
    try {
        if (!pg_) {
            billNo_ = insertHeaderWithNumber(db_, kind_, ctx_, in_.header.date, id_, typedNo, newHeader(),
                                             numberWidth_);
        } else {
            const auto [sql, params] = numberedHeaderStatement(kind_, ctx_, in_.header.date, id_, typedNo,
                                                               newHeader(), numberWidth_);
            billNo_ = committedNumber(tx.selectThenCommit(sql, params));
        }
    } catch (const kv::DbError& e) {
        numberedHeaderFailed(e, kind_, ctx_, numberWidth_);
    }
    headerWritten_ = true;
}

SaveResult SaveAttempt::saved() const { return SaveResult{Outcome::done(), id_, billNo_}; }

}  // namespace bills
