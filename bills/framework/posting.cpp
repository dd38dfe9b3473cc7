#include "bills/framework/posting.h"

#include <QHash>

#include "bills/framework/billstate.h"
#include "common/rows.h"
#include "common/stock/unitfactors.h"

namespace bills {

namespace {

// Negative quantity or pieces: a delta that lowers stock, or a stock row left below zero.
bool isNegative(const kv::StockMeasures& m) { return m.qty2.isNegative() || m.zs.isNegative(); }

QString partnerTableOf(const BillKindDef& kind) {
    if (kind.partner == Partner::None || kind.balanceSign == 0) return {};
    return kind.partner == Partner::Supplier ? QStringLiteral("tblSupply")
                                             : QStringLiteral("tblOrganization");
}

// A column of the line table, or 0 where the table has none (kinds whose lines lack a measure).
QString lineColumn(kv::Database& db, const QString& table, const QString& column, const QString& fallback) {
    return db.columnsOf(table).contains(column.toLower()) ? QStringLiteral("l.") + column : fallback;
}

// What a bill's effects read of its header, after its finterid: the warehouses, the partner and a
// header-only kind's amount and colour (0 where the kind has none).
QString effectHeaderColumns(const BillKindDef& kind) {
    const bool partner = kind.partner != Partner::None && kv::isPlainIdentifier(kind.partnerField);
    QString cols = kind.movesStock ? QStringLiteral(", coalesce(fstockid1, 0), coalesce(fstockid2, 0)")
                                   : QStringLiteral(", 0, 0");
    cols += partner ? QStringLiteral(", coalesce(%1, 0)").arg(kind.partnerField) : QStringLiteral(", 0");
    cols +=
        kind.lineTable.isEmpty() ? QStringLiteral(", famount, coalesce(frob, 0)") : QStringLiteral(", 0, 0");
    return cols;
}

// A row's finterid (column 0) and the columns of effectHeaderColumns from `c` on.
EffectBill effectHeaderOf(const QVariantList& r, int c) {
    EffectBill b;
    b.id = r[0].toLongLong();
    b.stockId1 = r[c].toInt();
    b.stockId2 = r[c + 1].toInt();
    b.partnerId = r[c + 2].toLongLong();
    b.headerAmount = kv::decimalOf(r[c + 3]);
    b.red = r[c + 4].toInt() == 1;
    return b;
}

}  // namespace

void BillEffects::add(const BillEffects& o, int sign) {
    kv::StockEffect::merge(stock, o.stock, sign);
    for (const auto& [id, v] : o.partners) partners[id] += sign < 0 ? -v : v;
    for (const auto& [key, fields] : o.sources)
        for (const auto& [field, v] : fields) sources[key][field] += sign < 0 ? -v : v;
    if (partnerTable.isEmpty()) partnerTable = o.partnerTable;
}

bool BillEffects::overflowed() const {
    for (const auto& [k, d] : stock)
        if (d.m.qty.isOverflow() || d.m.qty2.isOverflow() || d.m.zs.isOverflow() || d.m.weight.isOverflow() ||
            d.m.amount.isOverflow())
            return true;
    for (const auto& [id, v] : partners)
        if (v.isOverflow()) return true;
    for (const auto& [key, fields] : sources)
        for (const auto& [field, v] : fields)
            if (v.isOverflow()) return true;
    return false;
}

QString Posting::negativeStockRefusal() {
    return QStringLiteral("库存数量不足，不允许出现负库存，操作不成功！");
}

QString Posting::negativeStockQuestion() {
    return QStringLiteral("库存数量不足，操作后将出现负库存，是否继续？");
}

bool Posting::negativeStockRefused(kv::Database& db) {
    return db.scalar(QStringLiteral("SELECT fValue FROM tblSystemInfo WHERE fTypeId = 42"))
               .toString()
               .trimmed() == QLatin1String("1");
}

namespace {

// Stock would go negative: the switch refuses it, or the user is asked unless already agreed.
void refuseOrAsk(kv::Database& db, bool confirmed, Outcome& r) {
    if (Posting::negativeStockRefused(db)) {
        r.ok = false;
        r.message = Posting::negativeStockRefusal();
    } else if (!confirmed) {
        r.ok = false;
        r.needsConfirmation = true;
        r.message = Posting::negativeStockQuestion();
    }
}

}  // namespace

BillEffects Posting::effectsOf(const BillKindDef& kind, const EffectBill& bill) {
    BillEffects e;
    e.partnerTable = partnerTableOf(kind);
    if (kind.movesStock) {
        std::vector<kv::StockBillLine> lines;
        lines.reserve(bill.lines.size());
        for (const EffectLine& l : bill.lines) lines.push_back(l.stock);
        e.stock = kv::StockEffect::linesFor({int(bill.id), kind.kind, bill.stockId1, bill.stockId2}, lines);
    }
    if (!e.partnerTable.isEmpty() && bill.partnerId != 0) {
        kv::Decimal total = bill.headerAmount;
        if (!kind.lineTable.isEmpty()) {
            total = kv::Decimal();
            const bool own = !kind.partnerAmountField.isEmpty();
            for (const EffectLine& l : bill.lines) total += own ? l.partnerAmount : l.stock.m.amount;
        }
        // a money bill keeps its amount as typed; red moves the balance the other way
        if (isHeaderOnly(kind) && bill.red) total = -total;
        if (!total.isZero()) e.partners[bill.partnerId] += kind.balanceSign > 0 ? total : -total;
    }
    for (qsizetype s = 0; s < kind.sources.size(); ++s) {
        const SourceLink& link = kind.sources[s];
        for (const EffectLine& l : bill.lines) {
            if (s >= l.sources.size() || l.sources[s].first == 0) continue;
            const SourceLineKey key{link.sourceLineTable.toLower(), l.sources[s].first, l.sources[s].second};
            const kv::Decimal counted =
                link.countByItemType && l.itemType == 1 ? l.stock.m.zs : l.stock.m.qty2;
            auto& fields = e.sources[key];
            fields[link.qtyTotalField] += counted;
            if (!link.pieceTotalField.isEmpty()) fields[link.pieceTotalField] += l.stock.m.zs;
        }
    }
    return e;
}

void Posting::loadLines(kv::Database& db, const BillKindDef& kind, QList<EffectBill>& out,
                        const QStringList& extraLineColumns) {
    if (kind.lineTable.isEmpty() || out.isEmpty()) return;
    QHash<qint64, qsizetype> at;
    QList<qint64> ids;
    for (qsizetype i = 0; i < out.size(); ++i) {
        at.insert(out[i].id, i);
        ids << out[i].id;
    }

    const QString& t = kind.lineTable;
    bool byItemType = false;
    for (const SourceLink& s : kind.sources) byItemType = byItemType || s.countByItemType;
    QString sql = QStringLiteral("SELECT l.finterid, l.fentryid, l.fitemid");
    if (kind.movesStock)
        sql += QStringLiteral(
            ", coalesce(l.fstockplaceid, 0), coalesce(l.fbatchno, ''), coalesce(l.fsb, 0), coalesce(l.fsf, "
            "0), "
            "coalesce(l.fdj, 0), coalesce(l.funitid, 0), (SELECT u.fXS FROM tblMeasureUnit u WHERE u.fitemid "
            "= "
            "l.funitid)");
    else
        sql += QStringLiteral(", 0, '', 0, 0, 0, 0, 0");
    for (const char* m : {"fqty", "fqty2", "fzs", "fweight", "famount"})
        sql += QStringLiteral(", ") + lineColumn(db, t, QString::fromLatin1(m), QStringLiteral("0"));
    for (const SourceLink& s : kind.sources)
        sql += QStringLiteral(", %1, %2")
                   .arg(lineColumn(db, t, s.lineInterField, QStringLiteral("0")),
                        lineColumn(db, t, s.lineEntryField, QStringLiteral("0")));
    const bool partnerAmount = kv::isPlainIdentifier(kind.partnerAmountField);
    if (partnerAmount)
        sql += QStringLiteral(", ") + lineColumn(db, t, kind.partnerAmountField, QStringLiteral("0"));
    for (const QString& c : extraLineColumns)
        sql += QStringLiteral(", ") + lineColumn(db, t, c, QStringLiteral("0"));
    const bool items = byItemType && db.hasTable(QStringLiteral("icitem"));
    sql +=
        items ? QStringLiteral(", coalesce(i.ftype, 0) FROM %1 l LEFT JOIN icitem i ON i.fitemid = l.fitemid")
                    .arg(t)
              : QStringLiteral(", 0 FROM %1 l").arg(t);
    sql += QStringLiteral(" WHERE l.finterid IN (%1) ORDER BY l.finterid, l.fentryid").arg(db.idRows());
    for (const QVariantList& r : db.select(sql, {kv::jsonList(ids)})) {
        auto it = at.constFind(r[0].toLongLong());
        if (it == at.constEnd()) continue;
        EffectLine l;
        l.entryId = r[1].toLongLong();
        l.stock.itemId = r[2].toInt();
        l.stock.stockPlaceId = r[3].toInt();
        l.stock.batchNo = r[4].isNull() ? QStringLiteral("") : r[4].toString();
        l.stock.sb = r[5].toInt();
        l.stock.sf = r[6].toInt();
        l.stock.dj = r[7].toInt();
        l.stock.unitId = r[8].toInt();
        l.stock.unitFactor = kv::decimalOf(r[9]);
        l.stock.m = {kv::decimalOf(r[10]), kv::decimalOf(r[11]), kv::decimalOf(r[12]), kv::decimalOf(r[13]),
                     kv::decimalOf(r[14])};
        int c = 15;
        for (qsizetype s = 0; s < kind.sources.size(); ++s, c += 2)
            l.sources << qMakePair(r[c].toLongLong(), r[c + 1].toLongLong());
        if (partnerAmount) l.partnerAmount = kv::decimalOf(r[c++]);
        for (qsizetype x = 0; x < extraLineColumns.size(); ++x) l.extra << kv::decimalOf(r[c++]);
        l.itemType = r[c].toInt();
        out[*it].lines << l;
    }
}

namespace {

kv::Decimal signedBy(int sign, kv::Decimal v) { return sign < 0 ? -v : v; }

// 3. source lines, in key order: each line's running totals in one UPDATE that returns them.
void addSourceWrites(kv::Database& db, const BillEffects& effects, int sign, std::vector<PostingWrite>& out) {
    QString lastTable;
    bool tableThere = false;
    for (const auto& [key, fields] : effects.sources) {
        if (key.table != lastTable) {
            lastTable = key.table;
            tableThere = db.hasTable(key.table);
        }
        if (!tableThere) continue;
        QStringList sets, back;
        kv::Params p;
        for (const auto& [field, v] : fields) {
            if (v.isZero()) continue;
            sets << QStringLiteral("%1 = round(coalesce(%1, 0) + ?, 6)").arg(field);
            back << field;
            p.push_back(signedBy(sign, v));
        }
        if (sets.isEmpty()) continue;
        p.insert(p.end(), {key.inter, key.entry});
        out.push_back({PostingWrite::Part::Source,
                       QStringLiteral("UPDATE %1 SET %2 WHERE fInterId = ? AND fEntryId = ? RETURNING %3")
                           .arg(key.table, sets.join(QStringLiteral(", ")), back.join(QStringLiteral(", "))),
                       std::move(p),
                       key.table,
                       {},
                       {}});
    }
}

// 4. current stock, by key: one upsert of every row the effects move, in key order.
void addStockWrites(kv::Engine engine, const BillEffects& effects, int sign, std::vector<PostingWrite>& out) {
    std::vector<kv::StockKey> moving;
    for (const auto& [key, d] : effects.stock)
        if (!d.m.isZero()) moving.push_back(key);
    for (auto& [sql, p] : kv::StockEffect::upserts(engine, effects.stock, sign)) {
        QString reading = kv::StockEffect::upsertReadingLeft(engine, sql);
        out.push_back({PostingWrite::Part::Stock, std::move(sql), std::move(p),
                       QStringLiteral("tblTimeStock"), moving, std::move(reading)});
    }
}

// 5. partner balances, by id, each through `update`: held for the shortest time, as many bills share
// one partner.
void addPartnerWrites(const BillEffects& effects, int sign, const QString& update,
                      std::vector<PostingWrite>& out) {
    for (const auto& [partner, v] : effects.partners) {
        if (partner == 0 || v.isZero()) continue;
        out.push_back({PostingWrite::Part::Partner,
                       update,
                       kv::Params{signedBy(sign, v), partner},
                       effects.partnerTable,
                       {},
                       {}});
    }
}

}  // namespace

std::vector<PostingWrite> Posting::writesOf(kv::Database& db, const BillEffects& effects, int sign) {
    if (effects.overflowed()) throw kv::DbError(kv::DbErrorKind::Overflow, kv::Decimal::overflowText());
    std::vector<PostingWrite> out;
    addSourceWrites(db, effects, sign, out);
    addStockWrites(db.engine(), effects, sign, out);
    if (!effects.partnerTable.isEmpty() && kv::isPlainIdentifier(effects.partnerTable) &&
        db.hasTable(effects.partnerTable))
        addPartnerWrites(effects, sign, partnerUpdate(effects.partnerTable), out);
    return out;
}

QString Posting::partnerUpdate(const QString& table) {
    return QStringLiteral(
               "UPDATE %1 SET famount = round(coalesce(famount, 0) + ?, 6) WHERE fitemid = ? RETURNING "
               "famount")
        .arg(table);
}

namespace {

using StockAfter = std::map<kv::StockKey, kv::StockMeasures>;

void execAll(kv::Database& db, const OwnRows& rows) {
    for (const auto& [sql, params] : rows) db.execAffected(sql, params);
}

// Current stock as a posting's writes left it, as far as it reads it back, and where the rows they left
// with nothing are, for their removal.
struct StockLeft {
    StockAfter after;
    QVariantList emptied;
};

// What a write returned: stock rows as they stand after it, totals and balances checked to fit.
void readWritten(const PostingWrite& w, const std::vector<QVariantList>& rows, StockLeft& left) {
    switch (w.part) {
        case PostingWrite::Part::Source:
            for (const QVariantList& r : rows)
                for (const QVariant& v : r) kv::writtenDecimal(v);
            break;
        case PostingWrite::Part::Stock:
            for (const QVariantList& r : rows) kv::StockEffect::readUpserted(r, 0, left.after, left.emptied);
            break;
        case PostingWrite::Part::Partner:
            kv::writtenDecimal(rows.empty() ? QVariant() : rows[0][0]);
            break;
    }
}

// A write as the statement that returns what readWritten reads.
const QString& readingOf(const PostingWrite& w) {
    return w.part == PostingWrite::Part::Stock ? w.reading : w.sql;
}

// SQLite: the one writer holds the file, so statements go one after another, the stock rows left empty
// removed after the last stock write, before the partner balances, the own rows last.
StockAfter sendOnSqlite(kv::Database& db, const std::vector<PostingWrite>& writes, const OwnRows& own) {
    StockLeft left;
    for (size_t i = 0; i < writes.size(); ++i) {
        readWritten(writes[i], db.select(readingOf(writes[i]), writes[i].params), left);
        const bool lastStock = writes[i].part == PostingWrite::Part::Stock &&
                               (i + 1 == writes.size() || writes[i + 1].part != PostingWrite::Part::Stock);
        if (lastStock) kv::StockEffect::removeEmptied(db, left.emptied);
    }
    execAll(db, own);
    return std::move(left.after);
}

// PostgreSQL, where a statement is a round trip: the own rows and every write, in their order, go in
// one round trip, so that the rows many bills share (source lines, current stock, partner balances, however
// many) are taken in the lock order and held for no round trip to the client; the stock rows left empty
// are then removed by their addresses.
StockAfter sendOnPostgres(kv::Database& db, const std::vector<PostingWrite>& writes, const OwnRows& own) {
    OwnRows trip(own.begin(), own.end());
    for (const PostingWrite& w : writes) trip.emplace_back(readingOf(w), w.params);
    StockLeft left;
    if (trip.empty()) return std::move(left.after);
    const std::vector<std::vector<QVariantList>> results = db.selectEach(trip);
    for (size_t i = 0; i < writes.size(); ++i) readWritten(writes[i], results[own.size() + i], left);
    kv::StockEffect::removeEmptied(db, left.emptied);
    return std::move(left.after);
}

}  // namespace

StockAfter Posting::send(kv::Database& db, const std::vector<PostingWrite>& writes, const OwnRows& own) {
    return db.engine() == kv::Engine::PostgreSQL ? sendOnPostgres(db, writes, own)
                                                 : sendOnSqlite(db, writes, own);
}

StockAfter Posting::write(kv::Database& db, const BillEffects& effects, int sign, const OwnRows& own) {
    return send(db, writesOf(db, effects, sign), own);
}

std::optional<OwnRows> Posting::postUpToLastTrip(kv::Database& db, const BillEffects& effects, int sign,
                                                 const OwnRows& own) {
    if (db.engine() != kv::Engine::PostgreSQL) return std::nullopt;
    const std::vector<PostingWrite> writes = writesOf(db, effects, sign);
    // nothing is read back: no check can follow, and the stock rows left empty go by their contents
    OwnRows trip(own.begin(), own.end());
    for (const PostingWrite& w : writes) trip.emplace_back(w.sql, w.params);
    std::vector<kv::StockKey> keys;
    for (const PostingWrite& w : writes) keys.insert(keys.end(), w.keys.begin(), w.keys.end());
    const OwnRows removal = kv::StockEffect::emptiedRemoval(db.engine(), keys);
    trip.insert(trip.end(), removal.begin(), removal.end());
    return trip;
}

Outcome Posting::checkNegative(kv::Database& db, const kv::StockDeltas& deltas,
                               const std::map<kv::StockKey, kv::StockMeasures>& after, bool confirmed) {
    Outcome r = Outcome::done();
    QList<kv::StockKey> negative;
    for (const auto& [key, d] : deltas) {
        if (!isNegative(d.m)) continue;
        auto it = after.find(key);
        if (it != after.end() && isNegative(it->second)) negative << key;
    }
    if (negative.isEmpty()) return r;
    refuseOrAsk(db, confirmed, r);
    if (r.ok) return r;
    r.negativeLines = describe(db, negative, after);
    r.negativeKeys = negative;
    return r;
}

QList<NegativeStockLine> Posting::describe(kv::Database& db, const QList<kv::StockKey>& keys,
                                           const std::map<kv::StockKey, kv::StockMeasures>& after) {
    // names of the keys' records, one statement per table
    auto names = [&](const QString& table, const QString& columns, const QList<int>& idsIn) {
        QHash<int, QVariantList> out;
        QList<qint64> ids;
        for (int id : idsIn)
            if (id != 0 && !ids.contains(id)) ids << id;
        if (ids.isEmpty() || !db.hasTable(table)) return out;
        for (const QVariantList& r :
             db.select(QStringLiteral("SELECT fitemid, %1 FROM %2 WHERE fitemid IN (%3)")
                           .arg(columns, table, db.idRows()),
                       {kv::jsonList(ids)}))
            out.insert(r[0].toInt(), r.mid(1));
        return out;
    };
    QList<int> stocks, places, items, colours, moistures, grades;
    for (const kv::StockKey& k : keys) {
        stocks << k.stockId;
        places << k.stockPlaceId;
        items << k.itemId;
        colours << k.sb;
        moistures << k.sf;
        grades << k.dj;
    }
    const QString name = QStringLiteral("coalesce(fname, '')");
    const auto stock = names(QStringLiteral("tblStock"), name, stocks);
    const auto place = names(QStringLiteral("tblStockPlace"), name, places);
    const auto colour = names(QStringLiteral("tblSB"), name, colours);
    const auto moisture = names(QStringLiteral("tblWater"), name, moistures);
    const auto grade = names(QStringLiteral("tblLevel"), name, grades);
    const auto item =
        names(QStringLiteral("ICItem"),
              QStringLiteral("coalesce(fnumber, ''), coalesce(fname, ''), coalesce(fmodel, ''), "
                             "coalesce(ftype, 0), coalesce(fUnitId, 0)"),
              items);
    // stock holds quantities in the base unit; the window shows them in the item's default unit
    const kv::UnitFactors units = kv::UnitFactors::read(db);
    auto text = [](const QHash<int, QVariantList>& h, int id, int i = 0) {
        auto it = h.constFind(id);
        return it == h.constEnd() ? QString() : it->value(i).toString();
    };
    QList<NegativeStockLine> out;
    for (const kv::StockKey& k : keys) {
        NegativeStockLine l;
        l.warehouse = text(stock, k.stockId);
        l.place = text(place, k.stockPlaceId);
        l.itemNumber = text(item, k.itemId, 0);
        l.itemName = text(item, k.itemId, 1);
        l.model = text(item, k.itemId, 2);
        l.itemType = text(item, k.itemId, 3).toInt();
        l.batchNo = k.batchNo;
        l.colour = text(colour, k.sb);
        l.moisture = text(moisture, k.sf);
        l.grade = text(grade, k.dj);
        if (auto it = after.find(k); it != after.end()) {
            l.qty2 =
                units.fromBase(it->second.qty2, text(item, k.itemId, 4).toInt()).value_or(it->second.qty2);
            l.qty = it->second.qty;
            l.zs = it->second.zs;
            l.weight = it->second.weight;
        }
        out << l;
    }
    std::stable_sort(out.begin(), out.end(), [](const NegativeStockLine& a, const NegativeStockLine& b) {
        return a.itemNumber < b.itemNumber;
    });
    return out;
}

namespace {

kv::StockDeltas movedBy(const BillEffects& effects, int sign) {
    kv::StockDeltas moved;
    kv::StockEffect::merge(moved, effects.stock, sign);
    return moved;
}

}  // namespace

bool Posting::cannotBeRefused(const BillKindDef& kind, const BillEffects& effects, int sign) {
    if (!kind.movesStock) return true;
    // only a lowered stock row can still refuse the posting once it is written
    for (const auto& [key, d] : movedBy(effects, sign))
        if (isNegative(d.m)) return false;
    return true;
}

Outcome Posting::post(kv::Database& db, const BillKindDef& kind, const BillEffects& effects, int sign,
                      bool confirmed, const OwnRows& own) {
    const auto after = write(db, effects, sign, own);
    if (!kind.movesStock) return Outcome::done();
    return checkNegative(db, movedBy(effects, sign), after, confirmed);
}

QList<HeldHeader> Posting::holdHeaders(kv::Database& db, const BillKindDef& kind, const QList<qint64>& ids) {
    kv::Params p{kv::jsonList(ids)};
    QString kindFilter;
    if (sharesHeaderTable(kind)) {
        // a bill of another kind in the same table is not this kind's. SQLite, which guesses ten rows for
        // an index it has no statistics of, would read every bill of the kind through its index: the unary
        // plus leaves it the bills' own identifiers.
        kindFilter = db.pick(QStringLiteral(" AND +ftrantype = ?"), QStringLiteral(" AND ftrantype = ?"));
        p.emplace_back(kind.kind);
    }
    QList<HeldHeader> out;
    for (const QVariantList& q : db.select(
             QStringLiteral("SELECT finterid, fbillno, fBillNumber, fstatus, fcancellation, fdate%1 FROM %2 "
                            "WHERE finterid IN (%3)%4 ORDER BY finterid%5")
                 .arg(effectHeaderColumns(kind), kind.headerTable, db.idRows(), kindFilter,
                      db.pick(QString(), QStringLiteral(" FOR UPDATE"))),
             p)) {
        HeldHeader h;
        h.bill = effectHeaderOf(q, 6);
        h.billNo = q[1].toString();
        h.sequence = q[2].toString();
        h.status = q[3].toInt();
        h.cancelled = q[4].toInt() != 0 ? 1 : 0;
        h.date = kv::dateFromDb(q[5]);
        out << h;
    }
    return out;
}

}  // namespace bills
