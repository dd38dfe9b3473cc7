#include "bills/framework/billsave.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <optional>

#include "bills/framework/billnumbering.h"
#include "bills/framework/billstate.h"
#include "bills/framework/periodlock.h"
#include "bills/framework/posting.h"
#include "common/counters.h"
#include "common/stock/stockeffect.h"
#include "common/stock/unitfactors.h"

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

// Bound values a new bill's lines may carry in the statement that reads the period (PostgreSQL).
constexpr qsizetype kOneStatementParams = 30000;

bool isNumericValue(const kv::Value& v) { return v.v.metaType() == QMetaType::fromType<kv::Decimal>(); }

QString markOf(const kv::Value& v) {
    return isNumericValue(v) ? QStringLiteral("round(?, 6)") : QStringLiteral("?");
}

// A column's value by name (letter case ignored, as the engines read names); nullptr when absent.
const kv::Value* find(const QList<ColumnValue>& cols, const QString& name) {
    for (const auto& c : cols)
        if (c.first.compare(name, Qt::CaseInsensitive) == 0) return &c.second;
    return nullptr;
}

// What a stored value reads back as: an absent column takes its default 0 or '', NULL reads as 0.
qint64 wholeOf(const kv::Value* v, qint64 absent = 0) { return v ? v->v.toLongLong() : absent; }
QString textOf(const kv::Value* v) { return v && !v->v.isNull() ? v->v.toString() : QStringLiteral(""); }
Decimal decimalOf(const kv::Value* v) { return v ? Decimal::fromVariant(v->v) : Decimal(); }

// A line whose computed figures would not fit: a value that overflowed already, an amount from a
// measure and a price, or a discounted amount. Refused whatever amount the caller computed for it.
bool computedOverflow(const QList<ColumnValue>& cols) {
    for (const auto& c : cols)
        if (isNumericValue(c.second) && c.second.v.value<Decimal>().isOverflow()) return true;
    auto product = [&](const char* a, const char* b) {
        const kv::Value* x = find(cols, QLatin1String(a));
        const kv::Value* y = find(cols, QLatin1String(b));
        return x && y && (decimalOf(x) * decimalOf(y)).isOverflow();
    };
    for (const char* measure : {"fweight", "fqty2"})
        for (const char* price : {"fprice", "fTaxPrice"})
            if (product(measure, price)) return true;
    return product("fdiscount", "famountTax");
}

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
    QStringList out;
    for (const QString& f : wanted)
        if (kv::isPlainIdentifier(f) && db.columnsOf(kind.lineTable).contains(f.toLower())) out << f;
    return out;
}

QString partnerWord(Partner p) {
    return p == Partner::Customer ? QStringLiteral("客户") : QStringLiteral("供应商");
}

// A line ready to write: its columns as given and what its effects read of them.
struct NewLine {
    qint64 entryId = 0;
    QList<ColumnValue> columns;
    EffectLine effect;
};

EffectLine effectOf(const BillKindDef& kind, const QList<ColumnValue>& cols) {
    EffectLine l;
    l.stock.itemId = int(wholeOf(find(cols, QStringLiteral("fitemid"))));
    l.stock.stockPlaceId = int(wholeOf(find(cols, QStringLiteral("fstockplaceid"))));
    l.stock.batchNo = textOf(find(cols, QStringLiteral("fbatchno")));
    l.stock.sb = int(wholeOf(find(cols, QStringLiteral("fsb"))));
    l.stock.sf = int(wholeOf(find(cols, QStringLiteral("fsf"))));
    l.stock.dj = int(wholeOf(find(cols, QStringLiteral("fdj"))));
    l.stock.unitId = int(wholeOf(find(cols, QStringLiteral("funitid"))));
    l.stock.m = {decimalOf(find(cols, QStringLiteral("fqty"))),
                 decimalOf(find(cols, QStringLiteral("fqty2"))), decimalOf(find(cols, QStringLiteral("fzs"))),
                 decimalOf(find(cols, QStringLiteral("fweight"))),
                 decimalOf(find(cols, QStringLiteral("famount")))};
    for (const SourceLink& s : kind.sources)
        l.sources << qMakePair(wholeOf(find(cols, s.lineInterField)), wholeOf(find(cols, s.lineEntryField)));
    if (!kind.partnerAmountField.isEmpty()) l.partnerAmount = decimalOf(find(cols, kind.partnerAmountField));
    return l;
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

// A line the window gives no unit takes its item's default unit, so that the reports can convert
// its quantity when the item's default unit changes later; a kept line of the same item keeps the
// unit it was stored with. One statement, none when the table has no unit column.
void fillLineUnits(kv::Database& db, const BillKindDef& kind, QList<NewLine>& lines, const EffectBill& old) {
    const QString unit = QStringLiteral("funitid");
    if (lines.isEmpty() || !db.columnsOf(kind.lineTable).contains(unit) ||
        !db.hasTable(QStringLiteral("icitem")))
        return;
    QHash<qint64, QPair<int, int>> stored;  // entry id -> item, unit
    for (const EffectLine& l : old.lines) stored.insert(l.entryId, {l.stock.itemId, l.stock.unitId});
    auto keeps = [&](const NewLine& l) {
        const auto it = stored.constFind(l.entryId);
        return it != stored.cend() && it->first == l.effect.stock.itemId;
    };
    QSet<int> items;
    for (const NewLine& l : lines)
        if (!find(l.columns, unit) && !keeps(l) && l.effect.stock.itemId != 0)
            items.insert(l.effect.stock.itemId);
    QHash<int, int> units;
    if (!items.isEmpty()) {
        QList<qint64> ids;
        for (int i : items) ids << i;
        std::sort(ids.begin(), ids.end());
        for (const QVariantList& r : db.select(
                 QStringLiteral("SELECT fitemid, coalesce(fUnitId, 0) FROM icitem WHERE fitemid IN (%1)")
                     .arg(placeholders(ids.size())),
                 idParams(ids)))
            units.insert(r[0].toInt(), r[1].toInt());
    }
    for (NewLine& l : lines) {
        if (find(l.columns, unit)) continue;
        const int id = keeps(l) ? stored.value(l.entryId).second : units.value(l.effect.stock.itemId);
        l.columns << ColumnValue{unit, id};
        l.effect.stock.unitId = id;
    }
}

// The lines' units, held until the save commits so that none is deleted or given another factor
// meanwhile, with their factors; the refusal of a line whose unit is gone.
QString holdLineUnits(kv::Database& db, const BillKindDef& kind, QList<NewLine>& lines) {
    if (!db.columnsOf(kind.lineTable).contains(QStringLiteral("funitid"))) return {};
    std::vector<kv::StockBillLine*> units;
    for (NewLine& l : lines) units.push_back(&l.effect.stock);
    return kv::LineUnits::hold(db, units);
}

// The source lines a bill's lines name must still be there, audited, not void, of the source kind
// and of the bill's partner. Read inside the save's transaction, the source headers held (FOR SHARE
// on PostgreSQL) so that an audit cannot be undone under the save. Nothing is read when no line has
// a source.
QString sourceRefusal(kv::Database& db, const BillKindDef& kind, const QList<NewLine>& lines,
                      qint64 partnerId) {
    const bool checkPartner = kind.partner != Partner::None && kv::isPlainIdentifier(kind.partnerField);
    for (qsizetype s = 0; s < kind.sources.size(); ++s) {
        const SourceLink& link = kind.sources[s];
        QList<qint64> inters;
        for (const NewLine& l : lines)
            if (l.effect.sources[s].first != 0 && !inters.contains(l.effect.sources[s].first))
                inters << l.effect.sources[s].first;
        if (inters.isEmpty()) continue;
        if (!db.hasTable(link.sourceLineTable) || !db.hasTable(link.sourceHeaderTable)) continue;
        std::sort(inters.begin(), inters.end());
        const QString partnerCol =
            checkPartner ? QStringLiteral("coalesce(h.%1, 0)").arg(kind.partnerField) : QStringLiteral("0");
        struct Source {
            QString billNo;
            int status, cancelled, kind;
            qint64 partner;
        };
        QHash<QPair<qint64, qint64>, Source> found;
        for (const QVariantList& r : db.select(
                 QStringLiteral(
                     "SELECT sl.finterid, sl.fentryid, h.fbillno, coalesce(h.fstatus, 0), "
                     "coalesce(h.fcancellation, 0), coalesce(h.ftrantype, 0), %1 FROM %2 sl JOIN %3 h ON "
                     "h.finterid = sl.finterid WHERE sl.finterid IN (%4)%5")
                     .arg(partnerCol, link.sourceLineTable, link.sourceHeaderTable,
                          placeholders(inters.size()),
                          db.pick(QString(), QStringLiteral(" ORDER BY h.finterid FOR SHARE OF h"))),
                 idParams(inters)))
            found.insert(
                qMakePair(r[0].toLongLong(), r[1].toLongLong()),
                Source{r[2].toString(), r[3].toInt(), r[4].toInt(), r[5].toInt(), r[6].toLongLong()});
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QPair<qint64, qint64> ref = lines[i].effect.sources[s];
            if (ref.first == 0) continue;
            const QString row = QStringLiteral("第%1行引用的源单据").arg(i + 1);
            auto it = found.constFind(ref);
            if (it == found.constEnd()) return row + QStringLiteral("分录已不存在,操作不成功！");
            const QString& no = it->billNo;
            if (link.sourceKind != 0 && it->kind != link.sourceKind)
                return row + no + QStringLiteral("不是") +
                       (billKind(link.sourceKind) ? billKind(link.sourceKind)->caption : QString()) +
                       QStringLiteral(",操作不成功！");
            if (it->status != 1 || it->cancelled != 0)
                return row + no + QStringLiteral("未审核或已作废,操作不成功！");
            if (checkPartner && it->partner != partnerId)
                return row + no + QStringLiteral("的") + partnerWord(kind.partner) +
                       QStringLiteral("与本单据不同,操作不成功！");
        }
    }
    return {};
}

// The source lines copied lines name (SourceRef), checked as sourceRefusal checks stored links: there,
// audited, not void and of the bill's partner. Nothing is read when no line names one.
QString copiedSourceRefusal(kv::Database& db, const BillKindDef& kind, const QList<BillLineInput>& lines,
                            qint64 partnerId) {
    const bool checkPartner = kind.partner != Partner::None && kv::isPlainIdentifier(kind.partnerField);
    for (const auto& copied : kind.copiedSources) {
        const int sourceKind = copied.first;
        const BillKindDef* source = billKind(sourceKind);
        QList<qint64> inters;
        for (const BillLineInput& l : lines)
            for (const SourceRef& ref : l.sourceRefs)
                if (ref.sourceKind == sourceKind && !inters.contains(ref.billId)) inters << ref.billId;
        if (inters.isEmpty() || !source) continue;
        std::sort(inters.begin(), inters.end());
        const QString partnerCol =
            checkPartner ? QStringLiteral("coalesce(h.%1, 0)").arg(kind.partnerField) : QStringLiteral("0");
        struct Found {
            QString billNo;
            int status, cancelled, kind;
            qint64 partner;
        };
        QHash<QPair<qint64, qint64>, Found> found;
        for (const QVariantList& r : db.select(
                 QStringLiteral(
                     "SELECT sl.finterid, sl.fentryid, h.fbillno, coalesce(h.fstatus, 0), "
                     "coalesce(h.fcancellation, 0), coalesce(h.ftrantype, 0), %1 FROM %2 sl JOIN %3 h ON "
                     "h.finterid = sl.finterid WHERE sl.finterid IN (%4)%5")
                     .arg(partnerCol, source->lineTable, source->headerTable, placeholders(inters.size()),
                          db.pick(QString(), QStringLiteral(" ORDER BY h.finterid FOR SHARE OF h"))),
                 idParams(inters)))
            found.insert(qMakePair(r[0].toLongLong(), r[1].toLongLong()),
                         Found{r[2].toString(), r[3].toInt(), r[4].toInt(), r[5].toInt(), r[6].toLongLong()});
        for (qsizetype i = 0; i < lines.size(); ++i)
            for (const SourceRef& ref : lines[i].sourceRefs) {
                if (ref.sourceKind != sourceKind) continue;
                const QString row = QStringLiteral("第%1行引用的源单据").arg(i + 1);
                auto it = found.constFind(qMakePair(ref.billId, ref.lineId));
                if (it == found.constEnd()) return row + QStringLiteral("分录已不存在,操作不成功！");
                if (it->kind != sourceKind)
                    return row + it->billNo + QStringLiteral("不是") + source->caption +
                           QStringLiteral(",操作不成功！");
                if (it->status != 1 || it->cancelled != 0)
                    return row + it->billNo + QStringLiteral("未审核或已作废,操作不成功！");
                if (checkPartner && it->partner != partnerId)
                    return row + it->billNo + QStringLiteral("的") + partnerWord(kind.partner) +
                           QStringLiteral("与本单据不同,操作不成功！");
            }
    }
    return {};
}

// The statements that write the lines of bill `id`: each set of lines with the same columns in
// multi-row INSERTs.
std::vector<std::pair<QString, kv::Params>> lineStatements(const QString& table, qint64 id,
                                                           const QList<NewLine>& lines) {
    std::vector<std::pair<QString, kv::Params>> out;
    QList<QString> order;
    QHash<QString, QList<qsizetype>> groups;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString signature;
        for (const auto& [col, val] : lines[i].columns)
            signature += col.toLower() + (isNumericValue(val) ? QStringLiteral("#,") : QStringLiteral(","));
        if (!groups.contains(signature)) order << signature;
        groups[signature] << i;
    }
    for (const QString& signature : order) {
        const QList<qsizetype>& rows = groups[signature];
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

// A new bill's header row but for its number: columns, their value marks and their values.
struct NewHeader {
    QStringList columns, marks;
    kv::Params params;
};

// The save's last write: the kind's number drawn and the header written with it, so that the number's
// rows stay locked from here to the commit alone (every other row of the save is taken before, which
// keeps one lock order) and a failed save gives the number back with its rollback. `typedNo`, when
// given, is stored instead of the drawn number. Returns the number stored.
QString writeNumberedHeader(kv::Database& db, const BillKindDef& kind, const SaveContext& ctx,
                            const QDate& date, qint64 id, const QString& typedNo, const NewHeader& head) {
    const QString insert = QStringLiteral("INSERT INTO %1 (finterid, fbillno, fBillNumber, %2) VALUES (?, ")
                               .arg(kind.headerTable, head.columns.join(u','));
    const QString values = head.marks.join(u',') + u')';
    kv::Params p{qlonglong(id)};
    if (db.engine() != kv::Engine::PostgreSQL) {
        // one writer at a time holds the file
        const BillNumber n = BillNumbering::draw(db, kind.kind, date, ctx.reuseFreedNumbers);
        const QString billNo = typedNo.isEmpty() ? n.billNo : typedNo;
        p.insert(p.end(), {billNo, n.sequence});
        p.insert(p.end(), head.params.begin(), head.params.end());
        db.execAffected(insert + QStringLiteral("?, ?, ") + values, p);
        return billNo;
    }
    const BillNumbering::DrawSql draw = BillNumbering::drawSql(kind.kind, date, ctx.reuseFreedNumbers);
    kv::Params all = draw.params;
    all.insert(all.end(), p.begin(), p.end());
    if (!typedNo.isEmpty()) all.emplace_back(typedNo);
    all.insert(all.end(), head.params.begin(), head.params.end());
    const auto rows = db.select(
        QStringLiteral("WITH ") + draw.with + QStringLiteral(", h AS (") + insert +
            (typedNo.isEmpty() ? draw.billNo : QStringLiteral("?")) + u',' + draw.sequence + u',' + values +
            QStringLiteral(" RETURNING fbillno, fBillNumber) SELECT fbillno, fBillNumber FROM h"),
        all);
    if (rows.empty() || rows[0][1].isNull())
        throw kv::DbError(kv::DbErrorKind::Statement, BillNumbering::noRuleText(kind.kind));
    return rows[0][0].toString();
}

}  // namespace

QString sourceLineRefusal(kv::Database& db, const BillKindDef& kind, const EffectBill& bill) {
    QList<NewLine> lines;
    for (const EffectLine& e : bill.lines) {
        NewLine l;
        l.entryId = e.entryId;
        l.effect = e;
        lines << l;
    }
    return sourceRefusal(db, kind, lines, bill.partnerId);
}
QString BillSaveService::noWarehouseText() { return QStringLiteral("请选择仓库!"); }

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

SaveResult BillSaveService::run(bool isNew, qint64 id, const BillHeaderInput& header,
                                const QList<BillLineInput>& lineInputs, bool confirmed) {
    SaveResult r;
    const bool pg = db_.engine() == kv::Engine::PostgreSQL;
    const bool outsideTransaction = !db_.inTransaction();
    qint64 drawnId = 0;
    try {
        // Everything that needs no database first: columns, lines and what they move.
        checkColumns(header.fields);
        const bool hasLines = !kind_.lineTable.isEmpty();
        if (lineInputs.isEmpty() && hasLines) throw Refusal(QStringLiteral("请录入明细!"));
        if (!hasLines && isNew && !find(header.fields, QStringLiteral("famount")))
            throw Refusal(QStringLiteral("请录入金额!"));
        const QString typed = header.typedBillNo.trimmed();
        if (ctx_.typedNumbers && typed.isEmpty()) throw Refusal(QStringLiteral("请输入单据编号!"));
        if (!header.date.isValid()) throw Refusal(invalidDateText());
        QList<NewLine> lines;
        Decimal newTotal;
        if (hasLines)
            for (const BillLineInput& in : lineInputs) {
                checkColumns(in.columns);
                NewLine l;
                l.entryId = in.entryId;
                l.columns = in.columns;
                l.effect = effectOf(kind_, in.columns);
                newTotal += l.effect.stock.m.amount;
                lines << l;
            }
        if (newTotal.isOverflow()) throw Refusal(Decimal::overflowText());
        // nothing is stored for a line whose computed figures do not fit
        if (hasLines)
            for (const BillLineInput& in : lineInputs)
                if (computedOverflow(in.columns)) throw Refusal(Decimal::overflowText());
        const QList<QString> keptNames = (!isNew && hasLines) ? keptTotals(db_, kind_) : QList<QString>();

        // On PostgreSQL a new bill's identifier is drawn first, in a statement that commits at once, so
        // its counter row is never held by a save; a failed save gives it back unless another session
        // has drawn one since.
        if (isNew && pg) {
            try {
                drawnId = kv::nextIdOf(db_, kind_.idCounter, kind_.headerTable);
            } catch (const kv::DbError& e) {
                // whatever became of the counter, no bill was written: at most an identifier is spent
                if (e.kind() != kv::DbErrorKind::OutcomeUnknown) throw;
                throw kv::DbError(kv::DbErrorKind::ConnectionLost, kv::connectionLostText());
            }
        }

        r = kv::inRetriedTransaction(db_, [&](kv::JoiningTransaction& tx) {
            SaveResult out;
            QList<NewLine> write = lines;
            qint64 nextEntry = 1;
            QHash<qint64, QList<Decimal>> kept;
            // New lines go above every identifier in use; a line whose identifier another line of the
            // bill already carries (a window that loaded the bill before another session changed it)
            // becomes a new line too, so no line is lost and no key repeats. Only a line that keeps its
            // stored identifier keeps the running totals stored with it.
            auto assignEntries = [&] {
                for (const NewLine& l : write) nextEntry = qMax(nextEntry, l.entryId + 1);
                QSet<qint64> taken;
                for (NewLine& l : write) {
                    const bool keeps = l.entryId > 0 && !taken.contains(l.entryId);
                    if (!keeps) l.entryId = nextEntry++;
                    taken.insert(l.entryId);
                    auto it = keeps ? kept.constFind(l.entryId) : kept.constEnd();
                    if (it == kept.constEnd()) continue;
                    for (qsizetype k = 0; k < keptNames.size(); ++k) {
                        bool replaced = false;
                        for (auto& c : l.columns)
                            if (c.first.compare(keptNames[k], Qt::CaseInsensitive) == 0) {
                                c.second = (*it)[k];
                                replaced = true;
                            }
                        if (!replaced) l.columns << ColumnValue{keptNames[k], (*it)[k]};
                    }
                }
            };
            EffectBill oldBill, newBill;
            // what the bill's effects read of its header (a change keeps what the header omits)
            auto fillNewBill = [&](EffectBill& b) {
                b.id = id;
                b.stockId1 = int(wholeOf(find(header.fields, QStringLiteral("fstockid1")), oldBill.stockId1));
                b.stockId2 = int(wholeOf(find(header.fields, QStringLiteral("fstockid2")), oldBill.stockId2));
                if (kind_.partner != Partner::None)
                    b.partnerId = wholeOf(find(header.fields, kind_.partnerField), oldBill.partnerId);
                if (!hasLines) {
                    const kv::Value* amount = find(header.fields, QStringLiteral("famount"));
                    b.headerAmount = amount ? decimalOf(amount) : oldBill.headerAmount;
                    b.red = isNew ? header.red : oldBill.red;  // a change keeps the stored colour
                }
            };
            // A new bill's lines are its own rows, which no other session can hold: on PostgreSQL they
            // go in with the period read, within what one statement carries.
            std::vector<std::pair<QString, kv::Params>> newLineWrites, lineWrites;
            if (isNew) {
                assignEntries();
                fillLineUnits(db_, kind_, write, oldBill);
                if (pg && hasLines) newLineWrites = lineStatements(kind_.lineTable, drawnId, write);
            }
            size_t newLineParams = 0;
            for (const auto& w : newLineWrites) newLineParams += w.second.size();
            const bool withPeriodRead = newLineParams <= size_t(kOneStatementParams);

            // 1. the period guard and the period, read once, here
            const DatedPeriods periods = readDatedPeriods(
                db_, header.date,
                withPeriodRead ? newLineWrites : std::vector<std::pair<QString, kv::Params>>());
            if (!withPeriodRead)
                for (const auto& [sql, params] : newLineWrites) db_.execAffected(sql, params);
            if (const QString why = dateRefusal(periods, header.date, kind_.periodBound); !why.isEmpty())
                throw Refusal(why);
            const auto [stampYear, stampPeriod] = stampOf(periods);

            QString oldSequence, oldBillNo;
            Decimal oldTotal;
            if (!isNew) {
                // 2. the bill's own header row
                QString sql = QStringLiteral("SELECT fstatus, fcancellation, fdate, fbillno, fBillNumber");
                sql += kind_.movesStock ? QStringLiteral(", coalesce(fstockid1, 0), coalesce(fstockid2, 0)")
                                        : QStringLiteral(", 0, 0");
                sql += kind_.partner != Partner::None && kv::isPlainIdentifier(kind_.partnerField)
                           ? QStringLiteral(", coalesce(%1, 0)").arg(kind_.partnerField)
                           : QStringLiteral(", 0");
                sql += hasLines ? QStringLiteral(", 0, 0") : QStringLiteral(", famount, coalesce(frob, 0)");
                sql += QStringLiteral(" FROM %1 WHERE finterid = ?").arg(kind_.headerTable);
                kv::Params key{qlonglong(id)};
                if (sharesHeaderTable(kind_)) {
                    // a bill of another kind in the same table is not this kind's to change
                    sql += QStringLiteral(" AND ftrantype = ?");
                    key.emplace_back(kind_.kind);
                }
                const auto rows = db_.select(sql + db_.pick(QString(), QStringLiteral(" FOR UPDATE")), key);
                if (rows.empty()) throw Refusal(QStringLiteral("数据读取错误!"));
                const QVariantList& h = rows[0];
                if (h[0].toInt() == 1) throw Refusal(QStringLiteral("该单据已经审核,不能修改,操作不成功"));
                if (h[1].toInt() != 0) throw Refusal(QStringLiteral("该单据已经作废,不能修改,操作不成功！"));
                if (kind_.periodBound && periods.current &&
                    isBeforePeriod(kv::dateFromDb(h[2]), *periods.current))
                    throw Refusal(QStringLiteral("不能修改以前期间的单据，操作不成功！"));
                oldBillNo = h[3].toString();
                oldSequence = h[4].toString();
                oldBill.id = id;
                oldBill.stockId1 = h[5].toInt();
                oldBill.stockId2 = h[6].toInt();
                oldBill.partnerId = h[7].toLongLong();
                oldBill.headerAmount = kv::decimalOf(h[8]);
                oldBill.red = h[9].toInt() == 1;
            }

            // the number: typed ones checked, a changed bill renumbered for its date
            QString billNo;
            if (ctx_.typedNumbers) {
                billNo = typed;
                const bool taken =
                    isNew
                        ? db_.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE fbillno = ?")
                                         .arg(kind_.headerTable),
                                     {typed})
                                  .toInt() > 0
                        : db_.scalar(
                                 QStringLiteral("SELECT count(*) FROM %1 WHERE fbillno = ? AND finterid <> ?")
                                     .arg(kind_.headerTable),
                                 {typed, qlonglong(id)})
                                  .toInt() > 0;
                if (taken)
                    throw Refusal(isNew ? QStringLiteral("单据编号不能重复!")
                                        : QStringLiteral("编号不能重复!"));
            } else if (!isNew) {
                // a changed date keeps the sequence and takes the new date's parts
                billNo = oldBillNo;
                const QString renumbered =
                    BillNumbering::numberFor(db_, kind_.kind, header.date, oldSequence);
                if (!renumbered.isEmpty() && !oldSequence.isEmpty()) billNo = renumbered;
            }

            // the stored lines of a changed bill: their effects and the running totals they keep
            if (!isNew && hasLines) {
                QList<EffectBill> old{oldBill};
                Posting::loadLines(db_, kind_, old, keptNames);
                oldBill = old[0];
                for (const EffectLine& l : oldBill.lines) {
                    oldTotal += l.stock.m.amount;
                    nextEntry = qMax(nextEntry, l.entryId + 1);
                    if (!keptNames.isEmpty()) kept.insert(l.entryId, l.extra);
                }
            }
            if (!isNew) assignEntries();

            // 3. what the new lines draw on, checked; then every effect of the bill, in memory
            fillNewBill(newBill);
            // stock is never posted at warehouse 0
            for (const QString& f : kind_.warehouseFields) {
                const qint64 warehouse = f.compare(QLatin1String("fstockid1"), Qt::CaseInsensitive) == 0
                                             ? newBill.stockId1
                                         : f.compare(QLatin1String("fstockid2"), Qt::CaseInsensitive) == 0
                                             ? newBill.stockId2
                                             : wholeOf(find(header.fields, f));
                if (warehouse == 0) throw Refusal(noWarehouseText());
            }
            readItemTypes(db_, kind_, write);
            if (!isNew) fillLineUnits(db_, kind_, write, oldBill);
            if (const QString why = sourceRefusal(db_, kind_, write, newBill.partnerId); !why.isEmpty())
                throw Refusal(why);
            if (const QString why = copiedSourceRefusal(db_, kind_, lineInputs, newBill.partnerId);
                !why.isEmpty())
                throw Refusal(why);
            if (const QString why = holdLineUnits(db_, kind_, write); !why.isEmpty()) throw Refusal(why);
            for (const NewLine& l : write) newBill.lines << l.effect;
            BillEffects effects = Posting::effectsOf(kind_, newBill);
            if (!isNew) effects.add(Posting::effectsOf(kind_, oldBill), -1);

            // A changed header row is this bill's own and held already.
            if (!isNew) {
                QStringList sets{QStringLiteral("fdate = ?"), QStringLiteral("fbillno = ?"),
                                 QStringLiteral("fOperator = ?"), QStringLiteral("fyear = ?"),
                                 QStringLiteral("fperiod = ?")};
                kv::Params p{header.date, billNo, ctx_.userId, stampYear, stampPeriod};
                const Decimal change = newTotal - oldTotal;
                bool totalSet = false;
                for (const auto& [col, val] : header.fields) {
                    if (kind_.keepsTotal &&
                        col.compare(QLatin1String("fAllAmount"), Qt::CaseInsensitive) == 0) {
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
                p.emplace_back(qlonglong(id));
                const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE finterid = ?")
                                        .arg(kind_.headerTable, sets.join(u','));
                if (kind_.keepsTotal) {
                    for (const QVariantList& row :
                         db_.select(sql + QStringLiteral(" RETURNING fAllAmount"), p))
                        kv::writtenDecimal(row[0]);
                } else {
                    db_.execAffected(sql, p);
                }
            }

            // 3.-5. source totals, current stock, partner balances; negative stock from the rows after.
            // On PostgreSQL a new bill's stock and partner balance move in one statement, the last
            // before the number: many bills share stock rows and partners, and their rows are then held
            // the shortest time.
            std::optional<std::pair<QString, kv::Params>> stockLast, partnerLast;
            kv::StockDeltas stockMoved;
            if (isNew && pg && !effects.overflowed()) {
                auto upserts = kv::StockEffect::upserts(effects.stock, +1);
                if (upserts.size() == 1) {
                    stockLast = std::move(upserts[0]);
                    stockMoved = std::move(effects.stock);
                    effects.stock.clear();
                }
                if (effects.partners.size() == 1 && kv::isPlainIdentifier(effects.partnerTable) &&
                    db_.hasTable(effects.partnerTable)) {
                    const auto& [partner, v] = *effects.partners.begin();
                    if (partner != 0 && !v.isZero())
                        partnerLast = std::make_pair(
                            QStringLiteral("UPDATE %1 SET famount = round(coalesce(famount, 0) + ?, 6) "
                                           "WHERE fitemid = ?%2 RETURNING famount")
                                .arg(effects.partnerTable,
                                     stockLast ? QStringLiteral(" AND (SELECT count(*) FROM t) >= 0")
                                               : QString()),
                            kv::Params{v, partner});
                    effects.partners.clear();
                }
            }
            auto negativeStock = [&](const kv::StockDeltas& moved,
                                     const std::map<kv::StockKey, kv::StockMeasures>& after) {
                if (!kind_.movesStock) return false;
                const PostingResult neg = Posting::checkNegative(db_, moved, after, confirmed);
                if (neg.ok) return false;
                out.message = neg.message;
                out.needsConfirmation = neg.needsConfirmation;
                out.negativeLines = neg.negativeLines;
                return true;
            };
            if (negativeStock(effects.stock, Posting::write(db_, effects, +1))) return out;  // rolled back
            if (stockLast || partnerLast) {
                // stock first, then the partner: the order every posting takes them in
                const auto rows =
                    stockLast && partnerLast
                        ? db_.select(QStringLiteral("WITH t AS (%1), p AS (%2) SELECT fstockid, fitemid, "
                                                    "fstockplaceid, fbatchno, fsb, fsf, fdj, fqty, "
                                                    "fqty2, fzs, fweight, famount FROM t")
                                         .arg(stockLast->first, partnerLast->first),
                                     [&] {
                                         kv::Params all = stockLast->second;
                                         all.insert(all.end(), partnerLast->second.begin(),
                                                    partnerLast->second.end());
                                         return all;
                                     }())
                    : stockLast ? db_.select(stockLast->first, stockLast->second)
                                : db_.select(partnerLast->first, partnerLast->second);
                if (stockLast) {
                    std::map<kv::StockKey, kv::StockMeasures> after;
                    for (const QVariantList& r : rows) kv::StockEffect::readUpserted(r, 0, after);
                    // rarely a receipt empties a row
                    kv::StockEffect::removeEmptied(db_, after);
                    if (negativeStock(stockMoved, after)) return out;  // rolled back
                }
            }

            if (isNew) {
                // 6. the lines, then the number with the header, last
                if (!pg) id = kv::nextIdOf(db_, kind_.idCounter, kind_.headerTable);
                if (hasLines && !pg) lineWrites = lineStatements(kind_.lineTable, id, write);
                for (const auto& [sql, params] : lineWrites) db_.execAffected(sql, params);
                NewHeader head;
                head.columns = {QStringLiteral("fstatus"),   QStringLiteral("fcancellation"),
                                QStringLiteral("fdate"),     QStringLiteral("fOperator"),
                                QStringLiteral("ftrantype"), QStringLiteral("fyear"),
                                QStringLiteral("fperiod"),   QStringLiteral("frob")};
                head.params = {0,          0,         header.date, ctx_.userId,
                               kind_.kind, stampYear, stampPeriod, header.red ? 1 : 0};
                for (qsizetype i = 0; i < head.columns.size(); ++i) head.marks << QStringLiteral("?");
                bool totalSet = false;
                for (const auto& [col, val] : header.fields) {
                    head.columns << col;
                    if (kind_.keepsTotal &&
                        col.compare(QLatin1String("fAllAmount"), Qt::CaseInsensitive) == 0) {
                        head.marks << QStringLiteral("round(?, 6)");
                        head.params.push_back(decimalOf(&val) + newTotal);
                        totalSet = true;
                        continue;
                    }
                    head.marks << markOf(val);
                    head.params.push_back(val);
                }
                if (kind_.keepsTotal && !totalSet) {
                    head.columns << QStringLiteral("fAllAmount");
                    head.marks << QStringLiteral("round(?, 6)");
                    head.params.push_back(newTotal);
                }
                if (pg) id = drawnId;
                billNo = writeNumberedHeader(db_, kind_, ctx_, header.date, id,
                                             ctx_.typedNumbers ? billNo : QString(), head);
            } else {
                if (hasLines) {
                    db_.execAffected(QStringLiteral("DELETE FROM %1 WHERE finterid = ?").arg(kind_.lineTable),
                                     {qlonglong(id)});
                    lineWrites = lineStatements(kind_.lineTable, id, write);
                }
                for (const auto& [sql, params] : lineWrites) db_.execAffected(sql, params);
            }
            tx.commit();
            out.ok = true;
            out.id = id;
            out.billNo = billNo;
            return out;
        });
    } catch (const Refusal& e) {
        r = SaveResult{};
        r.message = e.text;
    } catch (const kv::DbError& e) {
        r = SaveResult{};
        r.message = e.text();
    }
    if (!r.ok && drawnId && outsideTransaction) {
        try {
            kv::giveBackId(db_, kind_.idCounter, drawnId);
        } catch (const kv::DbError&) {
            // it stays spent, which nothing relies on
        }
    }
    return r;
}

}  // namespace bills
