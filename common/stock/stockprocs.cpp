/*
 * Keeps the stock periods and the balances that hang on them: rebuilding current stock, closing
 * and reopening a period, and pricing issues at average cost. Each of these operations opens a
 * transaction, takes the maintenance lock, and only then reads the current period, so that no
 * posting can move under it. It returns 1 after committing, or -1 with a message before doing so.
 * In tblStockBal, fTypeId 1 is a period's opening and 2 its closing; a closing balance is copied
 * as the next opening, from which rebuild and costing start. registerStockProcedures() exposes the
 * operations by procedure name.
 */
#include "common/stock/stockprocs.h"

#include <map>

#include "common/procregistry.h"
#include "common/rows.h"
#include "common/stock/kindtraits.h"
#include "common/stock/partneropening.h"

namespace kv {

namespace {

// Year and period are two separate rows, matched by fTypeId because the query may return them in
// either order. lockSuffix goes at the very end of the statement, where ORDER BY and a row lock
// belong.
PeriodRef readPair(Database& db, int yearRow, int periodRow, const QString& lockSuffix = {}) {
    PeriodRef p;
    for (const QVariantList& r : db.select(
             QStringLiteral("SELECT fTypeId, fValue FROM tblSystemInfo WHERE fTypeId IN (?, ?)") + lockSuffix,
             {yearRow, periodRow})) {
        // The values are stored as text; one that is not a number becomes 0, and callers take year
        // 0 as an account set that is not started.
        const int v = r[1].toString().trimmed().toInt();
        if (r[0].toInt() == yearRow) p.year = v;
        if (r[0].toInt() == periodRow) p.period = v;
    }
    return p;
}

// Serves as the column list of the inserts and also fixes the order in which the select from
// StockEffect::effectSql must deliver its values, since they are matched by position.
const QString kStockColumns = QStringLiteral(
    "fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, funitid, fqty, fqty2, fzs, fweight, "
    "famount");

// Both rows must already exist, as an UPDATE creates none. The two statements belong in one
// transaction, or a reader could pair the new year with the old period.
void writeCurrent(Database& db, PeriodRef p) {
    db.exec(QStringLiteral("UPDATE tblSystemInfo SET fValue = ? WHERE fTypeId = 4"),
            {QString::number(p.year)});
    db.exec(QStringLiteral("UPDATE tblSystemInfo SET fValue = ? WHERE fTypeId = 5"),
            {QString::number(p.period)});
}

void setOut(QVariantMap& out, const QString& text, int value) {
    out.insert(QStringLiteral("strValue"), text);
    out.insert(QStringLiteral("intValue"), value);
}

// Callers return this value before reaching their commit, so a refusal never commits the work
// begun. The message pointer may be null.
int refuse(QString* message, const QString& text) {
    if (message) *message = text;
    return -1;
}

}  // namespace

// A year has 12 periods: {2023, 12} is followed by {2024, 1}. Whether the result exists in
// tblPeriod is for the caller to check with range().
PeriodRef StockPeriods::next(PeriodRef p) {
    return p.period >= 12 ? PeriodRef{p.year + 1, 1} : PeriodRef{p.year, p.period + 1};
}

PeriodRef StockPeriods::previous(PeriodRef p) {
    return p.period <= 1 ? PeriodRef{p.year - 1, 12} : PeriodRef{p.year, p.period - 1};
}

PeriodRef StockPeriods::readCurrent(Database& db) { return readPair(db, 4, 5); }

PeriodRef StockPeriods::readStart(Database& db) { return readPair(db, 1, 2); }

// A missing row and a row with an unreadable date both give nullopt, so callers refuse in both
// cases instead of computing with an invalid date.
std::optional<PeriodRange> StockPeriods::range(Database& db, PeriodRef p) {
    const auto rows =
        db.select(QStringLiteral("SELECT fStartDate, fEndDate FROM tblPeriod WHERE fTypeId = 1 AND fYear = ? "
                                 "AND fPeriod = ?"),
                  {p.year, p.period});
    if (rows.empty()) return std::nullopt;
    PeriodRange r{p, dateFromDb(rows[0][0]), dateFromDb(rows[0][1])};
    if (!r.start.isValid() || !r.end.isValid()) return std::nullopt;
    return r;
}

// Must run inside a transaction and before the current period is read, as the locks last only
// until the transaction ends. On SQLite the UPDATE that changes nothing serves to take the write
// lock. On PostgreSQL the row lock conflicts with the FOR SHARE of lockCurrentShared(), and the
// table lock holds off other writers of tblTimeStock while plain reads go on.
void StockPeriods::lockForStockMaintenance(Database& db) {
    // Period rows first, then current stock: postings take them in the same order. The rows go
    // by fTypeId, as the period guard takes them: in the order a scan meets them, which moves as
    // the rows are rewritten, a closing and a save could each hold one and wait for the other.
    db.exec(db.pick(QStringLiteral("UPDATE tblSystemInfo SET fValue = fValue WHERE fTypeId IN (4, 5)"),
                    QStringLiteral("SELECT fTypeId FROM tblSystemInfo WHERE fTypeId IN (4, 5) ORDER BY "
                                   "fTypeId FOR NO KEY UPDATE")));
    if (db.engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("LOCK TABLE tblTimeStock IN SHARE ROW EXCLUSIVE MODE"));
}

void StockPeriods::guardPeriod(Database& db) { lockCurrentShared(db); }

// Shared locks do not block each other, so several postings can hold the period at once, while a
// closing has to wait for them. On SQLite the suffix is empty and this is a plain read.
PeriodRef StockPeriods::lockCurrentShared(Database& db) {
    return readPair(db, 4, 5, db.pick(QString(), QStringLiteral(" ORDER BY fTypeId FOR SHARE")));
}

StockDeltas StockPeriods::openingBalance(Database& db, PeriodRef p) {
    StockDeltas out;
    kv::Rows q = db.execWhole(
        QStringLiteral(
            "SELECT s.fstockid, s.fitemid, s.fstockplaceid, s.fbatchno, s.fsb, s.fsf, s.fdj, "
            "coalesce(s.funitid, 0), s.fqty, s.fqty2, s.fzs, s.fweight, s.famount, u.fXS FROM tblStockBal s "
            "LEFT JOIN tblMeasureUnit u ON u.fitemid = s.funitid WHERE s.fyear = ? AND s.fperiod = ? AND "
            "s.fTypeId = 1"),
        {p.year, p.period});
    while (q.next()) {
        StockDelta d;
        // The unit is not part of the key: balances of the same stock held in different units meet
        // under one key, which is why qty2 must be in the base unit before the merge.
        d.key = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString(),
                 q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt()};
        // A NULL batch number and an empty one are the same batch, so the key holds a single form
        // of it.
        if (d.key.batchNo.isNull()) d.key.batchNo = QStringLiteral("");
        // a balance stored in a unit of its own counts in the base unit
        StockBillLine stored;
        stored.itemId = d.key.itemId;
        stored.unitId = q.value(7).toInt();
        stored.unitFactor = decimalAt(q, 13);
        stored.m = {decimalAt(q, 8), decimalAt(q, 9), decimalAt(q, 10), decimalAt(q, 11), decimalAt(q, 12)};
        d.m = stored.m;
        d.m.qty2 = StockEffect::baseQty2(stored);
        StockEffect::merge(out, {{d.key, d}});
    }
    return out;
}

// Bills dated on `from` count and those dated on `toExclusive` do not; without an end, every later
// bill counts. Each line goes through StockEffect::linesFor with its header, which supplies the
// kind and both warehouses, and the results are summed by key.
StockDeltas StockPeriods::billEffects(Database& db, const QDate& from,
                                      const std::optional<QDate>& toExclusive) {
    QString sql = QStringLiteral(
        "SELECT a.finterid, a.ftrantype, coalesce(a.fstockid1, 0), coalesce(a.fstockid2, 0), b.fitemid, "
        "coalesce(b.fstockplaceid, 0), coalesce(b.fbatchno, ''), coalesce(b.fsb, 0), coalesce(b.fsf, 0), "
        "coalesce(b.fdj, 0), coalesce(b.funitid, 0), b.fqty, b.fqty2, b.fzs, b.fweight, b.famount, u.fXS "
        "FROM icstockbill a JOIN icstockbillentry b ON b.finterid = a.finterid "
        "LEFT JOIN tblMeasureUnit u ON u.fitemid = b.funitid "
        "WHERE coalesce(a.fcancellation, 0) = 0 AND a.fdate >= ?");
    Params params = {from};
    if (toExclusive) {
        sql += QStringLiteral(" AND a.fdate < ?");
        params.push_back(*toExclusive);
    }
    sql += QStringLiteral(" ORDER BY a.finterid, b.fentryid");
    StockDeltas out;
    kv::Rows q = db.execWhole(sql, params);
    while (q.next()) {
        StockBillHeader h{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
        StockBillLine l;
        l.itemId = q.value(4).toInt();
        l.stockPlaceId = q.value(5).toInt();
        l.batchNo = q.value(6).toString();
        l.sb = q.value(7).toInt();
        l.sf = q.value(8).toInt();
        l.dj = q.value(9).toInt();
        l.unitId = q.value(10).toInt();
        l.m = {decimalAt(q, 11), decimalAt(q, 12), decimalAt(q, 13), decimalAt(q, 14), decimalAt(q, 15)};
        l.unitFactor = decimalAt(q, 16);
        StockEffect::merge(out, StockEffect::linesFor(h, {l}));
    }
    return out;
}

int StockRebuild::run(Database& db, QString* message) {
    JoiningTransaction tx(db);
    StockPeriods::lockForStockMaintenance(db);
    const PeriodRef cur = StockPeriods::readCurrent(db);
    if (cur.year == 0) return refuse(message, QStringLiteral("当前账套未启用,不能调整即时库存!"));
    const auto range = StockPeriods::range(db, cur);
    if (!range) return refuse(message, QStringLiteral("当前期间不在期间表中,不能调整即时库存!"));

    // the opening balance of the current period plus every non-void bill from its first day, summed
    // in the engine
    const StockEffect::EffectSql e =
        StockEffect::effectSql(db.engine(), QStringLiteral("a.fdate >= ?"),
                               QStringLiteral("fyear = ? AND fperiod = ? AND fTypeId = 1"));
    // The order is that of the placeholders in the statement: the bill date first, then year and
    // period of the opening. The same values serve the check and the insert.
    const Params params{range->start, cur.year, cur.period};
    // Checked before anything is deleted, so a refusal leaves the current stock as it was.
    if (const QString why = StockEffect::unconvertibleRefusal(db, e, params); !why.isEmpty())
        return refuse(message, why);
    // The table is emptied and filled anew within the transaction, so rows for stock that no
    // longer has any bill or opening disappear too.
    db.execAffected(QStringLiteral("DELETE FROM tblTimeStock"));
    db.execAffected(
        QStringLiteral("%1 INSERT INTO tblTimeStock (%2) %3").arg(e.with, kStockColumns, e.select), params);
    tx.commit();
    return 1;
}

int PeriodClosing::close(Database& db, QString* message) {
    JoiningTransaction tx(db);
    StockPeriods::lockForStockMaintenance(db);
    const PeriodRef start = StockPeriods::readStart(db);
    const PeriodRef cur = StockPeriods::readCurrent(db);
    if (start.year == 0 || cur.year == 0) return refuse(message, QStringLiteral("当前账套未启用,不能结账!"));
    const auto range = StockPeriods::range(db, cur);
    if (!range) return refuse(message, QStringLiteral("当前期间不在期间表中,不能结账!"));
    // The next period must have its dates before closing starts, because it becomes the current
    // one and the other operations refuse to work without its range.
    const PeriodRef nxt = StockPeriods::next(cur);
    if (!StockPeriods::range(db, nxt))
        return refuse(message, QStringLiteral("下一期间不在期间表中,不能结账!"));

    // The end is kept as the day after the last: a period ending on 31 January is read with fdate
    // < 1 February, which also takes in a date stored with a time on the 31st.
    const QDate endExclusive = range->end.addDays(1);
    // A bill without a status counts as unaudited, just like status 0. Void bills and the opening
    // kinds do not hold up the closing.
    const int open =
        db.scalar(QStringLiteral("SELECT count(*) FROM icstockbill WHERE %1 AND "
                                 "coalesce(fcancellation, 0) = 0 AND coalesce(fstatus, 0) = 0 AND "
                                 "fdate >= ? AND fdate < ?")
                      .arg(KindTraits::notIn(KindTrait::Opening, QStringLiteral("ftrantype"))),
                  {range->start, endExclusive})
            .toInt();
    if (open > 0) return refuse(message, QStringLiteral("当前期间存在未审核的库存单据!"));

    // closing balance: the period's opening balance plus its non-void bills, summed in the engine
    const StockEffect::EffectSql e =
        StockEffect::effectSql(db.engine(), QStringLiteral("a.fdate >= ? AND a.fdate < ?"),
                               QStringLiteral("fyear = ? AND fperiod = ? AND fTypeId = 1"));
    if (const QString why =
            StockEffect::unconvertibleRefusal(db, e, {range->start, endExclusive, cur.year, cur.period});
        !why.isEmpty())
        return refuse(message, why);
    // Rows left under these two keys would be added to the new ones, so this period's closing and
    // the next period's opening are cleared before the inserts.
    db.execAffected(QStringLiteral("DELETE FROM tblStockBal WHERE fyear = ? AND fperiod = ? AND fTypeId = 2"),
                    {cur.year, cur.period});
    db.execAffected(QStringLiteral("DELETE FROM tblStockBal WHERE fyear = ? AND fperiod = ? AND fTypeId = 1"),
                    {nxt.year, nxt.period});
    // Values are bound in text order: the first four belong to e.with, which stands ahead of the
    // INSERT, and the last two to the CASTs. This holds only while e.select has no placeholder of
    // its own. The CASTs give the bare parameters a type.
    db.execAffected(
        QStringLiteral("%1 INSERT INTO tblStockBal (fyear, fperiod, fTypeId, %2) SELECT CAST(? AS "
                       "INTEGER), CAST(? AS INTEGER), 2, e.* FROM (%3) e")
            .arg(e.with, kStockColumns, e.select),
        {range->start, endExclusive, cur.year, cur.period, cur.year, cur.period});
    // the next period opens with it
    db.execAffected(QStringLiteral("INSERT INTO tblStockBal (fyear, fperiod, fTypeId, %1) SELECT CAST(? AS "
                                   "INTEGER), CAST(? AS INTEGER), 1, %1 FROM tblStockBal WHERE fyear = ? AND "
                                   "fperiod = ? AND fTypeId = 2")
                        .arg(kStockColumns),
                    {nxt.year, nxt.period, cur.year, cur.period});
    // and with the partners' balances at its first day
    PartnerOpening::store(db, nxt, endExclusive);
    // The move to the next period is the last write before the commit, so the new current period
    // becomes visible together with its opening balances.
    writeCurrent(db, nxt);
    tx.commit();
    if (message) *message = QStringLiteral("结账成功");
    return 1;
}

// Takes back one closing: the current period loses its opening, the previous one its closing, and
// the previous one becomes current. The previous period's own opening stays, as the next closing
// starts from it again. Current stock is not rebuilt, since that opening plus the bills since then
// adds up to the same quantities.
int PeriodClosing::reopen(Database& db, QString* message) {
    JoiningTransaction tx(db);
    StockPeriods::lockForStockMaintenance(db);
    const PeriodRef start = StockPeriods::readStart(db);
    if (start.year == 0) return refuse(message, QStringLiteral("当前账套未启用,不能反结账!"));
    const PeriodRef cur = StockPeriods::readCurrent(db);
    // The start period's opening does not come from a closing, so there is nothing before it to go
    // back to, and deleting it would lose the base of all later balances.
    if (cur <= start) return refuse(message, QStringLiteral("当前期间是账套启用期间,不能反结账!"));
    const PeriodRef prev = StockPeriods::previous(cur);
    db.execAffected(QStringLiteral("DELETE FROM tblStockBal WHERE fyear = ? AND fperiod = ? AND fTypeId = 1"),
                    {cur.year, cur.period});
    db.execAffected(QStringLiteral("DELETE FROM tblStockBal WHERE fyear = ? AND fperiod = ? AND fTypeId = 2"),
                    {prev.year, prev.period});
    PartnerOpening::remove(db, cur);
    writeCurrent(db, prev);
    tx.commit();
    if (message) *message = QStringLiteral("反结账成功");
    return 1;
}

QSet<int> IssueCosting::itemsPricedByArea(Database& db) {
    QSet<int> out;
    // Without the item table the set is empty, and every item is then priced by its base quantity.
    if (!db.hasTable(QStringLiteral("icitem"))) return out;
    kv::Rows q = db.exec(QStringLiteral("SELECT fitemid FROM icitem WHERE ftype = 1"));
    while (q.next()) out.insert(q.value(0).toInt());
    return out;
}

namespace {

// The quantity priced: square metres of finished goods, the quantity in the base unit otherwise.
struct CostMeasure {
    // Held by reference, so the set must outlive this object; run() keeps both as locals in that
    // order.
    const QSet<int>& byArea;

    // Expects qty2 to be in the base unit already, as openingBalance() delivers it. A bill line
    // still carries its own unit, so ofLine() converts it.
    Decimal of(int item, const StockMeasures& m) const { return byArea.contains(item) ? m.weight : m.qty2; }
    Decimal ofLine(const StockBillLine& l) const {
        return byArea.contains(l.itemId) ? l.m.weight : StockEffect::baseQty2(l);
    }
};

// Opening balance and receipts of the period, per item.
struct Basis {
    Decimal qty;
    Decimal amount;
};

// The header's bill id and entryId together address the line for the update; the header also gives
// the kind and warehouses from which the value change is worked out.
struct IssueLine {
    StockBillHeader header;
    StockBillLine line;
    int entryId = 0;
};

// Balances of all warehouses, locations and batches fall together under the item id, so an item
// has one average cost for the whole account set.
void addOpenings(Database& db, PeriodRef cur, const CostMeasure& measure, std::map<int, Basis>& basis) {
    for (const auto& [k, d] : StockPeriods::openingBalance(db, cur)) {
        basis[k.itemId].qty += measure.of(k.itemId, d.m);
        basis[k.itemId].amount += d.m.amount;
    }
}

// The period's receipt and issue lines, in bill and line order: each receipt is added to its item's
// basis, the issues are returned.
std::vector<IssueLine> readPeriodLines(Database& db, const PeriodRange& range, const CostMeasure& measure,
                                       std::map<int, Basis>& basis) {
    std::vector<IssueLine> issues;
    // Only receipt and issue kinds are read: transfers and adjustments neither enter the average
    // nor get a price here.
    kv::Rows q = db.execWhole(
        QStringLiteral(
            "SELECT a.finterid, a.ftrantype, coalesce(a.fstockid1, 0), coalesce(a.fstockid2, 0), "
            "b.fentryid, b.fitemid, coalesce(b.fstockplaceid, 0), coalesce(b.fbatchno, ''), "
            "coalesce(b.fsb, 0), coalesce(b.fsf, 0), coalesce(b.fdj, 0), coalesce(b.funitid, 0), b.fqty, "
            "b.fqty2, b.fzs, b.fweight, b.famount, u.fXS FROM icstockbill a JOIN icstockbillentry b ON "
            "b.finterid = a.finterid LEFT JOIN tblMeasureUnit u ON u.fitemid = b.funitid WHERE "
            "coalesce(a.fcancellation, 0) = 0 AND a.fdate >= ? AND a.fdate < ? AND a.ftrantype IN (%1, %2) "
            "ORDER BY a.finterid, b.fentryid")
            .arg(StockEffect::kindList(StockEffect::Kind::Receipt),
                 StockEffect::kindList(StockEffect::Kind::Issue)),
        {range.start, range.end.addDays(1)});
    while (q.next()) {
        IssueLine x;
        x.header = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
        x.entryId = q.value(4).toInt();
        x.line.itemId = q.value(5).toInt();
        x.line.stockPlaceId = q.value(6).toInt();
        x.line.batchNo = q.value(7).toString();
        x.line.sb = q.value(8).toInt();
        x.line.sf = q.value(9).toInt();
        x.line.dj = q.value(10).toInt();
        x.line.unitId = q.value(11).toInt();
        x.line.m = {decimalAt(q, 12), decimalAt(q, 13), decimalAt(q, 14), decimalAt(q, 15), decimalAt(q, 16)};
        x.line.unitFactor = decimalAt(q, 17);
        // Receipts go straight into the basis, but issues have to wait, because a receipt in a
        // later bill still changes the average of an earlier issue.
        if (StockEffect::isReceipt(x.header.tranType)) {
            basis[x.line.itemId].qty += measure.ofLine(x.line);
            basis[x.line.itemId].amount += x.line.m.amount;
        } else {
            issues.push_back(x);
        }
    }
    return issues;
}

// Each issue line at its item's average cost (a sold bill's header total with it); the change of the
// stock's value goes into `valueChange`. The lines priced.
int priceIssues(Database& db, const std::vector<IssueLine>& issues, const CostMeasure& measure,
                std::map<int, Basis>& basis, StockDeltas& valueChange) {
    int priced = 0;
    for (const IssueLine& x : issues) {
        // An item with neither an opening nor a receipt gets an empty basis here, with quantity 0,
        // and is passed over by the next test, which also keeps the division from a zero divisor.
        const Basis& b = basis[x.line.itemId];
        if (b.qty <= Decimal()) continue;  // no average without stock on hand: left as entered
        // Example: an opening of 10 worth 100 and receipts of 30 worth 180 give 280 / 40 = 7, so
        // an issue of 5 costs 35. Issues are not taken off the basis, so every issue line of the
        // item gets the same unit cost.
        const Decimal unitCost = b.amount / b.qty;
        const Decimal amount = measure.ofLine(x.line) * unitCost;
        // the price is of the line's own unit
        const Decimal price = measure.byArea.contains(x.line.itemId) || x.line.unitId == 0
                                  ? unitCost
                                  : unitCost * x.line.unitFactor;
        db.exec(
            QStringLiteral("UPDATE icstockbillentry SET fprice = round(?, 6), famount = round(?, 6) WHERE "
                           "finterid = ? AND fentryid = ?"),
            {price, amount, x.header.interId, x.entryId});
        ++priced;
        // Header total and stock value move by the difference only, as the old amount is already
        // in them. A line whose amount stays the same is still counted as priced.
        const Decimal diff = amount - x.line.m.amount;
        if (diff.isZero()) continue;
        // a sold bill's header total is the cost of its lines
        if (KindTraits::has(x.header.tranType, KindTrait::Sold))
            db.exec(QStringLiteral(
                        "UPDATE icstockbill SET fAllAmount = round(coalesce(fAllAmount, 0) + ?, 6) WHERE "
                        "finterid = ?"),
                    {diff, x.header.interId});
        StockBillLine changed = x.line;
        // The quantities are cleared so that the effect carries value alone; with them left in,
        // the issue would be taken from stock a second time.
        changed.m = StockMeasures{};
        changed.m.amount = diff;
        StockEffect::merge(valueChange, StockEffect::linesFor(x.header, {changed}));
    }
    return priced;
}

}  // namespace

int IssueCosting::run(Database& db, QString* message, int* pricedLines) {
    // Set at once, so a refusal reports 0 lines instead of whatever the caller's variable held.
    if (pricedLines) *pricedLines = 0;
    JoiningTransaction tx(db);
    StockPeriods::lockForStockMaintenance(db);
    const PeriodRef cur = StockPeriods::readCurrent(db);
    if (cur.year == 0) return refuse(message, QStringLiteral("当前账套未启用,不能核算!"));
    const auto range = StockPeriods::range(db, cur);
    if (!range) return refuse(message, QStringLiteral("当前期间不在期间表中,不能核算!"));

    const QSet<int> byArea = itemsPricedByArea(db);
    const CostMeasure measure{byArea};
    std::map<int, Basis> basis;
    // Openings and receipts must both be in the basis before priceIssues() divides. Neither
    // depends on issue prices, so a repeated run arrives at the same averages.
    addOpenings(db, cur, measure, basis);
    const std::vector<IssueLine> issues = readPeriodLines(db, *range, measure, basis);
    StockDeltas valueChange;
    const int priced = priceIssues(db, issues, measure, basis, valueChange);
    // The net change of value is applied in the same transaction as the new line amounts, so bills
    // and stock value cannot part.
    StockEffect::apply(db, valueChange);
    tx.commit();
    if (pricedLines) *pricedLines = priced;
    return 1;
}

void registerStockProcedures() {
    // A second call does nothing, so each procedure is registered once.
    static bool done = false;
    if (done) return;
    done = true;
    // Adapts a function with only a message to the registry's signature. The function runs first,
    // because setOut() copies the message it has filled in.
    auto twoOutputs = [](int (*fn)(Database&, QString*)) {
        return [fn](Database& db, const QVariantMap&, QVariantMap& out, QString& message) {
            const int r = fn(db, &message);
            setOut(out, message, r == -1 ? -1 : 1);
            return r;
        };
    };
    ProcRegistry::add(QStringLiteral("sp_QT_closeStock"), twoOutputs(&PeriodClosing::close));
    ProcRegistry::add(QStringLiteral("sp_QT_uncloseStock"), twoOutputs(&PeriodClosing::reopen));
    ProcRegistry::add(QStringLiteral("sp_QT_adjustTimeStock"),
                      [](Database& db, const QVariantMap&, QVariantMap& out, QString& message) {
                          const int r = StockRebuild::run(db, &message);
                          out.insert(QStringLiteral("intValue"), r);
                          return r;
                      });
    ProcRegistry::add(QStringLiteral("sp_QT_hsCB"),
                      [](Database& db, const QVariantMap&, QVariantMap& out, QString& message) {
                          int priced = 0;
                          // The count comes back through a pointer and is put out beside the
                          // result, so a caller can tell a run that priced nothing from a refusal,
                          // which gives -1.
                          const int r = IssueCosting::run(db, &message, &priced);
                          out.insert(QStringLiteral("intValue"), r);
                          out.insert(QStringLiteral("pricedLines"), priced);
                          return r;
                      });
}

}  // namespace kv
