// Purchase receipt benchmark, run by hand (see bench/README.md). For each engine it prints, in one run,
// the minimum and median of:
//   - saving a 20-line receipt through the bill save service;
//   - writing the same rows (header with its total, lines, stock rows, supplier balance) with one plain
//     statement per row, as Qt runs a statement it prepares for one use;
//   - writing the same rows with statements kept prepared and multi-row inserts;
//   - the stock rebuild against one aggregate INSERT ... SELECT at growing numbers of bill lines;
// and on PostgreSQL the save throughput of 1, 4 and 16 concurrent writers on shared items and on items
// and suppliers of their own, with their failures and whether every number was given once, without a gap.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "bills/framework/accountset.h"
#include "bills/framework/billkind.h"
#include "bills/framework/billsave.h"
#include "common/freedmemory.h"
#include "common/stock/stockprocs.h"

namespace {

constexpr int kLines = 20;

struct LineRow {
    int item, place;
    kv::Decimal boxes, pieces, area, qty, price, amount;
};

QList<LineRow> linesOf(int bill) {
    QList<LineRow> out;
    for (int i = 0; i < kLines; ++i) {
        const int item = 12 + (bill + i) % 6;  // demo items 12..17: three finished goods, three raw materials
        LineRow r{item, (i % 3 == 0) ? 60 : 0, {}, {}, {}, {}, kv::Decimal(10 + i), {}};
        if (item <= 14) {
            r.boxes = kv::Decimal(1 + i % 5);
            r.pieces = r.boxes * kv::Decimal(10);
            r.area = r.pieces * kv::Decimal::parse("0.36");
            r.amount = r.area * r.price;
        } else {
            r.qty = kv::Decimal(2 + i);
            r.amount = r.qty * r.price;
        }
        out << r;
    }
    return out;
}

int supplierOf(int bill) { return 30 + bill % 3; }
int stockOf(int bill) { return 1 + bill % 2; }
const QDate kDate(2026, 1, 15);

struct Stats {
    double min = 0, median = 0;
};

Stats statsOf(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2]};
}

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// ---- one bill written three ways

// Items and supplier of writer `w` when writers work on their own ones (copies of the demo's).
int ownItem(int w, int demoItem) { return 100000 + w * 100 + demoItem; }
int ownSupplier(int w) { return 200000 + w; }

// `writer` >= 0: that writer's own items and supplier instead of the shared ones. `kind`: a purchase
// receipt, or another kind that raises stock from the same lines (only the receipt has a partner).
bills::SaveResult saveThroughService(kv::Database& db, int b, int writer = -1,
                                     int kind = bills::kPurchaseReceipt) {
    bills::SaveContext ctx;
    ctx.userId = 1;
    bills::BillHeaderInput h;
    h.date = kDate;
    if (kind == bills::kPurchaseReceipt)
        h.fields << bills::ColumnValue{QStringLiteral("fsupplyid"),
                                       writer >= 0 ? ownSupplier(writer) : supplierOf(b)};
    h.fields << bills::ColumnValue{QStringLiteral("fstockid1"), stockOf(b)};
    // the column names as a bill window gives them: texts it holds already, not made for each line
    QList<bills::BillLineInput> lines;
    lines.reserve(kLines);
    for (const LineRow& r : linesOf(b)) {
        bills::BillLineInput l;
        l.columns.reserve(8);
        l.columns << bills::ColumnValue{QStringLiteral("fitemid"),
                                        writer >= 0 ? ownItem(writer, r.item) : r.item}
                  << bills::ColumnValue{QStringLiteral("fstockplaceid"), r.place}
                  << bills::ColumnValue{QStringLiteral("fqty"), r.boxes}
                  << bills::ColumnValue{QStringLiteral("fzs"), r.pieces}
                  << bills::ColumnValue{QStringLiteral("fweight"), r.area}
                  << bills::ColumnValue{QStringLiteral("fqty2"), r.qty}
                  << bills::ColumnValue{QStringLiteral("fprice"), r.price}
                  << bills::ColumnValue{QStringLiteral("famount"), r.amount};
        lines << l;
    }
    return bills::BillSaveService(db, *bills::billKind(kind), ctx).insert(h, lines, true);
}

const char* kHeaderInsert =
    "INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fstatus, fcancellation, fdate, fOperator, "
    "ftrantype, "
    "fyear, fperiod, frob, fsupplyid, fstockid1, fAllAmount) VALUES (?, ?, ?, 0, 0, ?, 1, 2, 2026, 1, 0, ?, "
    "?, "
    "round(?, 6))";
const char* kLineColumns =
    "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fstockplaceid, fqty, fzs, fweight, "
    "fqty2, "
    "fprice, famount) VALUES ";
const char* kLineValues =
    "(?, ?, ?, ?, ?, round(?, 6), round(?, 6), round(?, 6), round(?, 6), round(?, 6), round(?, 6))";
const char* kStockColumns =
    "INSERT INTO tblTimeStock (fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, funitid, fqty, "
    "fqty2, fzs, "
    "fweight, famount) VALUES ";
const char* kStockValues =
    "(?, ?, ?, '', 0, 0, 0, 0, round(?, 6), round(?, 6), round(?, 6), round(?, 6), round(?, 6))";
const char* kStockUpsert =
    " ON CONFLICT (fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj) DO UPDATE SET "
    "fqty = round(tblTimeStock.fqty + excluded.fqty, 6), fqty2 = round(tblTimeStock.fqty2 + excluded.fqty2, "
    "6), "
    "fzs = round(tblTimeStock.fzs + excluded.fzs, 6), fweight = round(tblTimeStock.fweight + "
    "excluded.fweight, 6), "
    "famount = round(tblTimeStock.famount + excluded.famount, 6)";
const char* kSupplierUpdate =
    "UPDATE tblSupply SET famount = round(coalesce(famount, 0) + ?, 6) WHERE fitemid = ?";

kv::Decimal totalOf(const QList<LineRow>& lines) {
    kv::Decimal t;
    for (const LineRow& r : lines) t += r.amount;
    return t;
}

// One plain statement per row; each query is prepared for its one use, as before statements were kept.
void writePlain(kv::Database& db, qlonglong id, int b) {
    const QList<LineRow> lines = linesOf(b);
    kv::Transaction tx(db);
    db.exec(kHeaderInsert, {id, QStringLiteral("PLAIN%1").arg(id), QString::number(id), kDate, supplierOf(b),
                            stockOf(b), totalOf(lines)});
    int entry = 0;
    for (const LineRow& r : lines) {
        ++entry;
        db.exec(QString::fromLatin1(kLineColumns) + QString::fromLatin1(kLineValues),
                {id, entry, entry, r.item, r.place, r.boxes, r.pieces, r.area, r.qty, r.price, r.amount});
    }
    for (const LineRow& r : lines)
        db.exec(QString::fromLatin1(kStockColumns) + QString::fromLatin1(kStockValues) +
                    QString::fromLatin1(kStockUpsert),
                {stockOf(b), r.item, r.place, r.boxes, r.qty, r.pieces, r.area, r.amount});
    db.exec(kSupplierUpdate, {totalOf(lines), supplierOf(b)});
    tx.commit();
}

// The same rows with statements kept prepared and multi-row inserts (stock rows summed per key first).
// With `alsoDrawn`, also what every correct save adds to them: reading its period and drawing its
// identifier and number (one statement each, the fewest the service could use). With `sentAsSaved`,
// each statement goes as the save sends its own (Database::selectEach: on PostgreSQL bound through
// libpq, the BEGIN with the first) and the last with the COMMIT.
void writePrepared(kv::Database& db, qlonglong id, int b, bool alsoDrawn = false, bool sentAsSaved = false) {
    const QList<LineRow> lines = linesOf(b);
    const bool pg = db.engine() == kv::Engine::PostgreSQL;
    kv::Transaction tx(db);
    auto send = [&](const QString& sql, const kv::Params& p) {
        if (sentAsSaved)
            db.selectEach({{sql, p}});
        else
            db.execAffected(sql, p);
    };
    if (alsoDrawn) {
        const auto select = [&](const QString& sql, const kv::Params& p) {
            if (sentAsSaved)
                db.selectEach({{sql, p}});
            else
                db.select(sql, p);
        };
        select(QStringLiteral(
                   "SELECT p.fYear, p.fPeriod FROM tblSystemInfo s JOIN tblPeriod p ON p.fTypeId = 1 AND "
                   "p.fStartDate <= ? AND p.fEndDate >= ? WHERE s.fTypeId = 4") +
                   db.pick(QString(), QStringLiteral(" FOR SHARE OF s")),
               {kDate, kDate});
        // SQLite has no writing table expressions: the identifier and the number one statement each
        if (!pg)
            select(QStringLiteral("UPDATE tblMaxNum SET fmaxnum = fmaxnum + 1 WHERE lower(ftablename) = "
                                  "lower('ICStockBill') RETURNING fmaxnum"),
                   {});
        select(
            db.pick(
                QStringLiteral("UPDATE tblMaxBillNo SET fBillNo = fBillNo + 1 WHERE fTypeId = ? RETURNING "
                               "fBillNo"),
                QStringLiteral("WITH i AS (UPDATE tblMaxNum SET fmaxnum = fmaxnum + 1 WHERE "
                               "lower(ftablename) = lower('ICStockBill') RETURNING fmaxnum) UPDATE "
                               "tblMaxBillNo SET fBillNo = fBillNo + 1 WHERE fTypeId = ? RETURNING fBillNo")),
            {2});
    }
    send(kHeaderInsert, {id, QStringLiteral("PREP%1").arg(id), QString::number(id), kDate, supplierOf(b),
                         stockOf(b), totalOf(lines)});
    QString sql = QString::fromLatin1(kLineColumns);
    kv::Params p;
    int entry = 0;
    for (const LineRow& r : lines) {
        ++entry;
        if (entry > 1) sql += u',';
        sql += QString::fromLatin1(kLineValues);
        p.insert(p.end(),
                 {id, entry, entry, r.item, r.place, r.boxes, r.pieces, r.area, r.qty, r.price, r.amount});
    }
    send(sql, p);
    std::map<std::pair<int, int>, std::array<kv::Decimal, 5>> stock;
    for (const LineRow& r : lines) {
        auto& m = stock[{r.item, r.place}];
        m[0] += r.boxes;
        m[1] += r.qty;
        m[2] += r.pieces;
        m[3] += r.area;
        m[4] += r.amount;
    }
    sql = QString::fromLatin1(kStockColumns);
    p.clear();
    bool first = true;
    for (const auto& [key, m] : stock) {
        if (!first) sql += u',';
        first = false;
        sql += QString::fromLatin1(kStockValues);
        p.insert(p.end(), {stockOf(b), key.first, key.second, m[0], m[1], m[2], m[3], m[4]});
    }
    send(sql + QString::fromLatin1(kStockUpsert), p);
    if (sentAsSaved) {
        tx.selectThenCommit(kSupplierUpdate, {totalOf(lines), supplierOf(b)});
        return;
    }
    db.execAffected(kSupplierUpdate, {totalOf(lines), supplierOf(b)});
    tx.commit();
}

// --pair: only the service and the reference its target is read on, for profiling the two alone.
bool targetPairOnly = false;
// --load N: N threads kept busy while the saves run, so that a load on the machine is the same from one
// run to the next (the ratios move with it: a busy machine wakes a waiting process sooner, and round
// trips cost less against the work done on either side).
int busyThreads = 0;

// Keeps `busyThreads` threads spinning while it lives.
class BusyLoad {
public:
    BusyLoad() {
        for (int i = 0; i < busyThreads; ++i)
            threads_.emplace_back([this] {
                volatile quint64 n = 0;
                while (!stop_.load(std::memory_order_relaxed)) n = n + 1;
            });
    }
    ~BusyLoad() {
        stop_ = true;
        for (std::thread& t : threads_) t.join();
    }
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

void saveSection(kv::Database& db, int n) {
    const qlonglong base = 50000000;
    // on SQLite the save's statements go one after another through the same driver as the kept ones
    const bool pg = db.engine() == kv::Engine::PostgreSQL;
    for (int b = 0; b < 20; ++b) {  // warm-up: caches, kept statements, stock rows in place
        saveThroughService(db, b);
        writePlain(db, base + 1000000 + b, b);
        writePrepared(db, base + 2000000 + b, b);
        writePrepared(db, base + 5000000 + b, b, true);
        if (pg) writePrepared(db, base + 7000000 + b, b, true, true);
    }
    const BusyLoad load;
    const char* names[] = {"save service", "plain statement per row", "kept statements, multi-row",
                           "  + period read and counters", "  the same, sent as the save sends"};
    std::vector<double> times[5];
    quint64 statements[5] = {0, 0, 0, 0, 0}, trips[5] = {0, 0, 0, 0, 0};
    const int ways = pg ? 5 : 4;
    const int target = pg ? 4 : 3;
    auto runs = [&](int way) { return !targetPairOnly || way == 0 || way == target; };
    QElapsedTimer t;
    for (int b = 0; b < n; ++b) {
        for (int way = 0; way < ways; ++way) {
            if (!runs(way)) continue;
            const quint64 before = db.statementCount(), tripsBefore = db.roundTripCount();
            t.start();
            switch (way) {
                case 0:
                    if (const bills::SaveResult s = saveThroughService(db, b); !s.ok) {
                        std::fprintf(stderr, "save failed: %s\n", qPrintable(s.message));
                        return;
                    }
                    break;
                case 1:
                    writePlain(db, base + b, b);
                    break;
                case 2:
                    writePrepared(db, base + 3000000 + b, b);
                    break;
                case 3:
                    writePrepared(db, base + 4000000 + b, b, true);
                    break;
                case 4:
                    writePrepared(db, base + 6000000 + b, b, true, true);
                    break;
            }
            times[way].push_back(msSince(t));
            statements[way] += db.statementCount() - before;
            trips[way] += db.roundTripCount() - tripsBefore;
        }
    }
    Stats st[5];
    std::printf("  save of a %d-line receipt, %d times each, interleaved, %d other threads busy (ms):\n",
                kLines, n, busyThreads);
    for (int way = 0; way < ways; ++way) {
        if (!runs(way)) continue;
        st[way] = statsOf(times[way]);
        std::printf("    %-32s min %7.3f  median %7.3f  (%.0f statements, %.0f round trips)\n", names[way],
                    st[way].min, st[way].median, double(statements[way]) / n, double(trips[way]) / n);
    }
    // each ratio names its reference; the target is against the closest one the engine has: on
    // PostgreSQL the same statements sent as the save sends its own
    const char* refs[] = {"", "plain statement per row", "kept statements, multi-row",
                          "kept + period read and counters", "the same, sent as the save sends"};
    auto ratio = [&](int other, bool target) {
        if (!runs(other)) return;
        std::printf("    service / %-33s min %5.2fx  median %5.2fx%s\n", refs[other],
                    st[0].min / st[other].min, st[0].median / st[other].median,
                    target ? "   (target <= 1.3x)" : "");
    };
    ratio(1, false);
    ratio(2, false);
    ratio(3, !pg);
    if (pg) ratio(4, true);
}

// ---- the rebuild

// Whether each rebuild line is of a batch of its own (--no-batches: none, a few dozen stock rows).
bool lineBatches = true;

// Adds receipt (four in five) and sales-issue bills of 20 lines until the line tables hold `lines`. Each
// line is of a batch of its own, so that current stock holds a row per line: the most it can hold.
void growBills(kv::Database& db, qint64* have, qint64 lines) {
    static const QString lineColumns = QStringLiteral(
        "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fstockplaceid, fbatchno, fqty, "
        "fzs, fweight, fqty2, fprice, famount) VALUES ");
    static const QString lineValues = QStringLiteral(
        "(?, ?, ?, ?, ?, ?, round(?, 6), round(?, 6), round(?, 6), round(?, 6), round(?, 6), round(?, 6))");
    const int kBillsPerStatement = 20;
    // identifiers far above the counter's, so the bills of the other sections never meet them
    qlonglong id = qMax<qlonglong>(
        100000000, db.scalar("SELECT coalesce(max(finterid), 0) FROM icstockbill").toLongLong());
    while (*have < lines) {
        kv::Transaction tx(db);
        for (int chunk = 0; chunk < 50 && *have < lines; ++chunk) {
            QString heads = QStringLiteral(
                "INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fstatus, fcancellation, fdate, "
                "ftrantype, "
                "fyear, fperiod, frob, fstockid1) VALUES ");
            QString rows = lineColumns;
            kv::Params hp, lp;
            for (int b = 0; b < kBillsPerStatement; ++b) {
                ++id;
                if (b) heads += u',';
                heads += QStringLiteral("(?, ?, ?, 1, 0, ?, ?, 2026, 1, 0, ?)");
                hp.insert(hp.end(),
                          {id, QStringLiteral("R%1").arg(id), QString::number(id),
                           QDate(2026, 1, 1 + int(id % 28)), id % 5 == 0 ? 3 : 2, stockOf(int(id))});
                int entry = 0;
                for (const LineRow& r : linesOf(int(id))) {
                    ++entry;
                    if (b || entry > 1) rows += u',';
                    rows += lineValues;
                    lp.insert(lp.end(),
                              {id, entry, entry, r.item, r.place,
                               lineBatches ? QStringLiteral("P%1-%2").arg(id).arg(entry) : QStringLiteral(""),
                               r.boxes, r.pieces, r.area, r.qty, r.price, r.amount});
                }
                *have += kLines;
            }
            db.execAffected(heads, hp);
            db.execAffected(rows, lp);
        }
        tx.commit();
    }
    if (db.engine() == kv::Engine::PostgreSQL) db.exec("ANALYZE");
}

// The hand-written one-statement rebuild for these two kinds. SQLite sums floats: there the lines are
// summed as whole millionths, or the sums of a million lines miss the exact ones.
void aggregateByHand(kv::Database& db) {
    const bool sqlite = db.engine() == kv::Engine::SQLite;
    auto sum = [sqlite](const char* m) {
        return QString::fromLatin1(
                   sqlite ? "round(sum(CASE WHEN a.ftrantype = 3 THEN -%1 ELSE %1 END) / 1000000.0, 6)"
                          : "round(sum(CASE WHEN a.ftrantype = 3 THEN -%1 ELSE %1 END), 6)")
            .arg(QString::fromLatin1(sqlite ? "CAST(round(coalesce(b.%1, 0) * 1000000) AS INTEGER)"
                                            : "coalesce(b.%1, 0)")
                     .arg(QLatin1String(m)));
    };
    kv::Transaction tx(db);
    db.execAffected("DELETE FROM tblTimeStock");
    db.execAffected(
        QStringLiteral("INSERT INTO tblTimeStock (fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, "
                       "funitid, fqty, fqty2, fzs, fweight, famount) SELECT coalesce(a.fstockid1, 0), "
                       "b.fitemid, coalesce(b.fstockplaceid, 0), coalesce(b.fbatchno, ''), "
                       "coalesce(b.fsb, 0), coalesce(b.fsf, 0), coalesce(b.fdj, 0), 0, %1, %2, %3, %4, %5 "
                       "FROM icstockbill a JOIN icstockbillentry b ON b.finterid = a.finterid WHERE "
                       "coalesce(a.fcancellation, 0) = 0 AND a.fdate >= ? GROUP BY coalesce(a.fstockid1, 0), "
                       "b.fitemid, coalesce(b.fstockplaceid, 0), coalesce(b.fbatchno, ''), coalesce(b.fsb, "
                       "0), coalesce(b.fsf, 0), coalesce(b.fdj, 0)")
            .arg(sum("fqty"), sum("fqty2"), sum("fzs"), sum("fweight"), sum("famount")),
        {QDate(2026, 1, 1)});
    tx.commit();
}

QString stockDigest(kv::Database& db) {
    kv::Decimal a, q;
    int n = 0;
    for (const QVariantList& r : db.select("SELECT famount, fqty2 FROM tblTimeStock")) {
        a += kv::decimalOf(r[0]);
        q += kv::decimalOf(r[1]);
        ++n;
    }
    return QStringLiteral("%1 rows, amount %2, quantity %3").arg(n).arg(a.toString(), q.toString());
}

void rebuildSection(kv::Database& db, qint64 maxLines) {
    db.execAffected("DELETE FROM icstockbillentry");
    db.execAffected("DELETE FROM icstockbill");
    std::printf("  stock rebuild against one aggregate INSERT ... SELECT (ms):\n");
    qint64 have = 0;
    for (qint64 size : {qint64(2000), qint64(20000), qint64(200000), qint64(1000000)}) {
        if (size > maxLines) break;
        growBills(db, &have, size);
        const int runs = size <= 20000 ? 7 : 3;
        std::vector<double> rebuild, byHand;
        QString rebuilt, handDigest;
        QElapsedTimer t;
        for (int i = 0; i < runs; ++i) {
            t.start();
            {
                kv::Transaction tx(db);
                QString message;
                if (kv::StockRebuild::run(db, &message) != 1) {
                    std::fprintf(stderr, "rebuild refused: %s\n", qPrintable(message));
                    return;
                }
                tx.commit();
            }
            rebuild.push_back(msSince(t));
            rebuilt = stockDigest(db);
            t.start();
            aggregateByHand(db);
            byHand.push_back(msSince(t));
            handDigest = stockDigest(db);
        }
        const Stats r = statsOf(rebuild), h = statsOf(byHand);
        std::printf(
            "    %8lld lines  rebuild min %9.2f median %9.2f | by hand min %9.2f median %9.2f | "
            "%5.2fx %5.2fx (target <= 1.5x)%s\n",
            (long long)size, r.min, r.median, h.min, h.median, r.min / h.min, r.median / h.median,
            rebuilt == handDigest ? "" : "  RESULTS DIFFER");
        if (rebuilt != handDigest) {
            // which one is right: the lines summed exactly, here
            kv::Decimal amount, quantity;
            for (const QVariantList& l :
                 db.select("SELECT a.ftrantype, b.famount, b.fqty2 FROM icstockbill a JOIN "
                           "icstockbillentry b ON b.finterid = a.finterid")) {
                const int sign = l[0].toInt() == 3 ? -1 : 1;
                amount += sign < 0 ? -kv::decimalOf(l[1]) : kv::decimalOf(l[1]);
                quantity += sign < 0 ? -kv::decimalOf(l[2]) : kv::decimalOf(l[2]);
            }
            std::printf("      rebuild: %s\n      by hand: %s\n      exact:   amount %s, quantity %s\n",
                        qPrintable(rebuilt), qPrintable(handDigest), qPrintable(amount.toString()),
                        qPrintable(quantity.toString()));
        }
    }
}

// ---- concurrent writers (PostgreSQL)

// Copies of the demo items and a supplier for each of `writers` writers.
void addOwnItems(kv::Database& db, int writers) {
    kv::Transaction tx(db);
    for (int w = 0; w < writers; ++w) {
        for (int item = 12; item <= 17; ++item)
            db.exec(QStringLiteral(
                        "INSERT INTO ICItem (fitemid, fnumber, fname, ftype, fUnitId, fzsper, fzlper) "
                        "SELECT ?, fnumber || ?, fname || ?, ftype, fUnitId, fzsper, fzlper FROM ICItem "
                        "WHERE fitemid = ? ON CONFLICT DO NOTHING"),
                    {ownItem(w, item), QStringLiteral("-W%1").arg(w), QStringLiteral("-W%1").arg(w), item});
        db.exec(QStringLiteral(
                    "INSERT INTO tblSupply (fitemid, fnumber, fname, famount, fInitAmount) VALUES (?, ?, "
                    "?, 0, 0) ON CONFLICT DO NOTHING"),
                {ownSupplier(w), QStringLiteral("W%1").arg(w), QStringLiteral("W%1").arg(w)});
    }
    tx.commit();
}

// `writers` sessions of their own run `step(db, w)` over and over for `seconds`; the seconds it took.
double runSessions(const kv::ConnectionSpec& spec, const QString& password, int writers, int seconds,
                   const std::function<void(kv::Database&, int)>& step) {
    std::vector<std::thread> threads;
    QElapsedTimer t;
    t.start();
    const qint64 deadline = qint64(seconds) * 1000;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            kv::Database db = kv::Database::open(spec, password);
            while (t.elapsed() < deadline) step(db, w);
        });
    for (auto& th : threads) th.join();
    return double(t.elapsed()) / 1000.0;
}

struct WritersRun {
    double rate = 0;
    int failed = 0;
    bool unique = false, gapFree = false;
    QString firstFailure;
};

// `writers` sessions save for `seconds`, writer w bills of kinds[w % kinds.size()]; then every identifier
// and number given is checked: each once, and per kind the numbers exactly those its counter moved over.
WritersRun runWriters(const kv::ConnectionSpec& spec, const QString& password, int writers, int seconds,
                      bool ownItems, const QList<int>& kinds = {bills::kPurchaseReceipt}) {
    kv::Database check = kv::Database::open(spec, password);
    auto counterOf = [&](int kind) {
        return check.scalar(QStringLiteral("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = ?"), {kind})
            .toLongLong();
    };
    std::map<int, qint64> numberBefore;
    for (int k : kinds) numberBefore[k] = counterOf(k);
    // the run's bills take identifiers above the counter; the save step's hand-written rows are left out
    const qint64 idBefore =
        check.scalar(QStringLiteral("SELECT fmaxnum FROM tblMaxNum WHERE lower(ftablename) = 'icstockbill'"))
            .toLongLong();
    std::atomic<int> ok{0}, failed{0};
    std::vector<std::vector<std::pair<qint64, QString>>> got(writers);
    std::vector<QString> firstFailure(writers);
    std::vector<int> next(writers);
    for (int w = 0; w < writers; ++w) next[w] = w;
    const double took = runSessions(spec, password, writers, seconds, [&](kv::Database& db, int w) {
        const bills::SaveResult s =
            saveThroughService(db, next[w], ownItems ? w : -1, kinds[w % kinds.size()]);
        next[w] += writers;
        if (s.ok) {
            ++ok;
            got[w].emplace_back(s.id, s.billNo);
        } else {
            ++failed;
            if (firstFailure[w].isEmpty()) firstFailure[w] = s.message;
        }
    });
    WritersRun out;
    out.rate = ok / took;
    out.failed = failed.load();
    std::set<qint64> ids;
    std::set<QString> numbers;
    size_t given = 0;
    for (const auto& v : got)
        for (const auto& [id, no] : v) {
            ids.insert(id);
            numbers.insert(no);
            ++given;
        }
    out.unique = ids.size() == given && numbers.size() == given;
    // gap-free: per kind, the sequences stored with the bills given are the counter's numbers, each once
    out.gapFree = true;
    qint64 moved = 0;
    for (int k : kinds) {
        const qint64 before = numberBefore[k], after = counterOf(k);
        moved += after - before;
        std::set<qint64> sequences;
        qint64 stored = 0;
        for (const QVariantList& r : check.select(
                 QStringLiteral("SELECT fBillNumber FROM icstockbill WHERE ftrantype = ? AND "
                                "finterid > ? AND fbillno NOT LIKE 'PLAIN%' AND fbillno NOT LIKE 'PREP%'"),
                 {k, qlonglong(idBefore)})) {
            sequences.insert(r[0].toString().toLongLong());
            ++stored;
        }
        out.gapFree =
            out.gapFree && stored == after - before && qint64(sequences.size()) == stored &&
            (sequences.empty() || (*sequences.begin() == before + 1 && *sequences.rbegin() == after));
    }
    out.gapFree = out.gapFree && qint64(given) == moved;
    for (const QString& f : firstFailure)
        if (!f.isEmpty()) {
            out.firstFailure = f;
            break;
        }
    return out;
}

// The ceiling of one shared counter: `writers` sessions each take the one row's lock, write one row
// and commit, over and over, as a number drawn last and its header do; commits per second. Plain it
// takes three round trips (BEGIN, the statement, COMMIT); `withCommit` sends the statement and the
// COMMIT together, as the save sends its last statement.
double runCeiling(const kv::ConnectionSpec& spec, const QString& password, int writers, int seconds,
                  bool withCommit = false) {
    {
        kv::Database db = kv::Database::open(spec, password);
        db.exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS bench_counter (id INTEGER PRIMARY KEY, v BIGINT)"));
        db.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS bench_row (v BIGINT PRIMARY KEY, fdate DATE, fnote VARCHAR(40))"));
        db.exec(QStringLiteral("INSERT INTO bench_counter VALUES (1, 0) ON CONFLICT DO NOTHING"));
    }
    std::atomic<int> ok{0};
    const QString sql = QStringLiteral(
        "WITH n AS (UPDATE bench_counter SET v = v + 1 WHERE id = 1 RETURNING v) INSERT INTO bench_row "
        "SELECT "
        "v, ?, ? FROM n");
    const double took = runSessions(spec, password, writers, seconds, [&](kv::Database& db, int w) {
        const kv::Params p{kDate, QStringLiteral("W%1").arg(w)};
        if (withCommit) {
            kv::JoiningTransaction tx(db);
            tx.selectThenCommit(sql + QStringLiteral(" RETURNING v"), p);
        } else {
            kv::Transaction tx(db);
            db.execAffected(sql, p);
            tx.commit();
        }
        ++ok;
    });
    return ok / took;
}

QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

void printRun(const char* what, const WritersRun& r, double single) {
    std::printf("    %-34s %8.1f saves/s  %5.2fx one writer  failures %d  numbers %s, %s\n", what, r.rate,
                single > 0 ? r.rate / single : 0.0, r.failed, r.unique ? "unique" : "REPEATED",
                r.gapFree ? "gap-free" : "WITH GAPS");
    if (!r.firstFailure.isEmpty()) std::printf("      first failure: %s\n", qPrintable(r.firstFailure));
}

void writersSection(const kv::ConnectionSpec& spec, const QString& password, int seconds) {
    {
        kv::Database db = kv::Database::open(spec, password);
        addOwnItems(db, 16);
    }
    std::printf("  concurrent writers on shared items, warehouses and suppliers, %d s each (load %s):\n",
                seconds, qPrintable(loadAverage()));
    double single = 0;
    for (int writers : {1, 4, 16}) {
        const WritersRun r = runWriters(spec, password, writers, seconds, false);
        if (writers == 1) single = r.rate;
        printRun(qPrintable(QStringLiteral("%1 receipt writers").arg(writers)), r, single);
    }
    std::printf("    (target: 16 writers >= 3x one writer)\n");

    // Own items and suppliers (shared warehouses): one writer, 16 of one kind beside the ceiling of one
    // shared row lock, 16 of four kinds; three rounds interleaved so that the machine's drift hits all.
    std::printf(
        "  concurrent writers on their own items and suppliers (shared warehouses), %d s each, "
        "3 rounds (load %s):\n",
        seconds, qPrintable(loadAverage()));
    const QList<int> fourKinds{bills::kPurchaseReceipt, bills::kFinishedReceipt, bills::kOtherReceipt,
                               bills::kStocktaking};
    std::vector<double> one, oneKind, four, ceiling, ceilingPiped;
    std::vector<WritersRun> last(3);
    for (int round = 0; round < 3; ++round) {
        last[0] = runWriters(spec, password, 1, seconds, true);
        one.push_back(last[0].rate);
        ceiling.push_back(runCeiling(spec, password, 16, seconds));
        ceilingPiped.push_back(runCeiling(spec, password, 16, seconds, true));
        last[1] = runWriters(spec, password, 16, seconds, true);
        oneKind.push_back(last[1].rate);
        last[2] = runWriters(spec, password, 16, seconds, true, fourKinds);
        four.push_back(last[2].rate);
        std::printf(
            "    round %d: 1 writer %.1f/s, ceiling %.1f/s (with COMMIT %.1f/s), 16 of one kind %.1f/s "
            "(%.2fx "
            "ceiling), 16 of four kinds %.1f/s (%.2fx one writer)  load %s\n",
            round + 1, one.back(), ceiling.back(), ceilingPiped.back(), oneKind.back(),
            oneKind.back() / ceiling.back(), four.back(), four.back() / one.back(),
            qPrintable(loadAverage()));
        for (const WritersRun& r : last)
            if (r.failed || !r.unique || !r.gapFree) printRun("  (checks)", r, one.back());
    }
    const Stats s1 = statsOf(one), sc = statsOf(ceiling), sp = statsOf(ceilingPiped), sk = statsOf(oneKind),
                s4 = statsOf(four);
    std::printf("    1 receipt writer                   min %8.1f  median %8.1f saves/s\n", s1.min,
                s1.median);
    std::printf("    16 sessions, one row lock, commit  min %8.1f  median %8.1f commits/s  (3 round trips)\n",
                sc.min, sc.median);
    std::printf(
        "    the same, statement with COMMIT    min %8.1f  median %8.1f commits/s  (as the save sends "
        "its last)\n",
        sp.min, sp.median);
    std::printf(
        "    16 receipt writers                 min %8.1f  median %8.1f saves/s  median %.2fx "
        "ceiling  %.2fx with COMMIT  %.2fx one writer\n",
        sk.min, sk.median, sk.median / sc.median, sk.median / sp.median, sk.median / s1.median);
    std::printf(
        "    16 writers, four kinds             min %8.1f  median %8.1f saves/s  median %.2fx one "
        "writer\n",
        s4.min, s4.median, s4.median / s1.median);
    std::printf("    (targets: four kinds >= 6x one writer; one kind >= 0.8x the ceiling)\n");
    for (size_t i = 1; i < last.size(); ++i)
        printRun(i == 1 ? "last 16 of one kind" : "last 16 of four kinds", last[i], s1.median);
}

}  // namespace

int main(int argc, char** argv) {
    kv::keepFreedMemory();
    QCoreApplication app(argc, argv);
    int saves = 300;
    qint64 maxLines = 1000000;
    int seconds = 3;
    bool pg = false, sqlite = true, rebuild = true, writers = true;
    QString pgUri;
    const QStringList args = app.arguments();
    auto usage = [] {
        std::fprintf(stderr,
                     "usage: cgin_bench [--saves N] [--lines N] [--seconds N] [--no-rebuild] [--no-batches]\n"
                     "                  [--no-writers] [--pair] [--load N] [--pg-only] [--pg "
                     "[postgresql://user@host:port/emptydb]]\n");
        return 2;
    };
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--saves") && i + 1 < args.size())
            saves = args[++i].toInt();
        else if (a == QLatin1String("--lines") && i + 1 < args.size())
            maxLines = args[++i].toLongLong();
        else if (a == QLatin1String("--seconds") && i + 1 < args.size())
            seconds = qMax(1, args[++i].toInt());
        else if (a == QLatin1String("--no-batches"))
            lineBatches = false;
        else if (a == QLatin1String("--no-rebuild"))
            rebuild = false;
        else if (a == QLatin1String("--no-writers"))
            writers = false;
        else if (a == QLatin1String("--pair"))
            targetPairOnly = true;
        else if (a == QLatin1String("--load") && i + 1 < args.size())
            busyThreads = qMax(0, args[++i].toInt());
        else if (a == QLatin1String("--pg-only"))
            sqlite = false, pg = true;
        else if (a == QLatin1String("--pg")) {
            pg = true;
            if (i + 1 < args.size() && args[i + 1].startsWith(QLatin1String("postgres"))) pgUri = args[++i];
        } else
            return usage();
    }
    std::printf("cgin_bench: %u hardware threads; times are wall-clock and drift with the machine's load\n",
                std::thread::hardware_concurrency());
    try {
        if (sqlite) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("bench.kv"));
            QString error;
            if (!bills::buildSqliteAccountSet(path, kv::AccountTemplate::Demo, &error)) {
                std::fprintf(stderr, "sqlite account set: %s\n", qPrintable(error));
                return 1;
            }
            kv::ConnectionSpec spec;
            spec.engine = kv::Engine::SQLite;
            spec.path = path;
            kv::Database db = kv::Database::open(spec);
            std::printf("SQLite\n");
            if (saves > 0) saveSection(db, saves);
            if (rebuild) rebuildSection(db, maxLines);
        }
        if (pg) {
            // Either an empty database named on the command line (password in KV_BENCH_PG_PASSWORD), or a
            // fresh database on the throwaway cluster of scripts/pg-cluster.sh (its KV_TEST_PG_* variables),
            // dropped at the end.
            kv::ConnectionSpec spec;
            QString password;
            QString created;
            kv::ConnectionSpec admin;
            if (!pgUri.isEmpty()) {
                auto parsed = kv::ConnectionSpec::parse(pgUri);
                if (!parsed) return usage();
                spec = *parsed;
                password = qEnvironmentVariable("KV_BENCH_PG_PASSWORD");
            } else {
                if (qEnvironmentVariable("KV_TEST_PG_HOST").isEmpty()) {
                    std::fprintf(stderr,
                                 "--pg without a URI needs the cluster of scripts/pg-cluster.sh: "
                                 "eval \"$(scripts/pg-cluster.sh start DIR)\" first\n");
                    return 2;
                }
                admin.engine = kv::Engine::PostgreSQL;
                admin.host = qEnvironmentVariable("KV_TEST_PG_HOST");
                admin.port = qEnvironmentVariableIntValue("KV_TEST_PG_PORT");
                admin.user = qEnvironmentVariable("KV_TEST_PG_USER");
                admin.database = QStringLiteral("postgres");
                password = qEnvironmentVariable("KV_TEST_PG_PASSWORD");
                created = QStringLiteral("kvbench_%1").arg(QCoreApplication::applicationPid());
                kv::Database a = kv::Database::open(admin, password);
                a.exec(QStringLiteral("CREATE DATABASE %1").arg(created));
                spec = admin.withDatabase(created);
            }
            {
                kv::Database db = kv::Database::open(spec, password);
                bills::buildAccountSet(db, kv::AccountTemplate::Demo);
                std::printf("PostgreSQL\n");
                if (saves > 0) saveSection(db, saves);
                if (writers) writersSection(spec, password, seconds);
                if (rebuild) rebuildSection(db, maxLines);
            }
            if (!created.isEmpty()) {
                kv::Database a = kv::Database::open(admin, password);
                a.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(created));
            }
        }
    } catch (const kv::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
