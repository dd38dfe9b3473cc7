/*
 * Times five bill commands (审核, 反审核, 作废, 反作废, 删除) on freshly loaded purchase receipts in three
 * ways: through the list window, by hand-written SQL, and through the state service alone.
 * commandSteps drives it all. In each run it loads a new set of receipts for each way, takes that
 * set through the commands in the order of kOps, and collects milliseconds per command. That order
 * matters, because each command needs the bill state the one before it left, and the final delete
 * takes the set out of stock again. placedItem picks the item of each line, so that a set meets
 * stock rows of its own. Stock totals taken before and after show whether the window and the
 * hand-written SQL both undid what was loaded.
 */
#include "bench/lists_bench_commands.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QItemSelectionModel>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "bench/benchsupport.h"
#include "bills/framework/billkind.h"
#include "bills/framework/billquery.h"
#include "bills/framework/billstate.h"
#include "bills/framework/querycondition.h"
#include "bills/framework/testsupport/storedposting.h"
#include "bills/framework/window/billfindwindow.h"
#include "bills/framework/window/billresultwindow.h"
#include "common/msgbox.h"
#include "common/rowreader.h"
#include "common/session.h"

namespace listcommands {

namespace {
constexpr int kSpread = 7919;  // a prime: consecutive lines land on items far apart
}  // namespace

int placedItem(int bill, int line, int warehouses, int items, int set) {
    const int w = bill % warehouses;
    // The offset runs from 1 to warehouses - 1, so a command set never gets the residue w that the
    // backdrop uses at that warehouse. With 50 warehouses, set 0 shifts by 1, set 48 by 49, and
    // set 49 is back at 1. With a single warehouse there is no other residue, and the modulo by
    // warehouses - 1 would divide by zero, so w is kept.
    const int residue = set < 0 || warehouses < 2 ? w : (w + 1 + set % (warehouses - 1)) % warehouses;
    // Numbers the lines that reach one warehouse: its first bill has 0 to 19, its second 20 to 39.
    // The 64-bit type is needed because n * kSpread passes the int range once n exceeds about
    // 271000.
    const qint64 n = qint64(bill / warehouses) * kReceiptLines + line;
    // The max keeps the modulo below from dividing by zero when there are fewer items than
    // warehouses. Slots within a warehouse stay distinct as long as its lines number no more than
    // perWarehouse and perWarehouse is no multiple of kSpread. 1000 bills over 50 warehouses put
    // 400 lines on each, which takes at least 20000 items.
    const int perWarehouse = std::max(1, items / warehouses);
    return kFirstItem + residue + warehouses * int(n * kSpread % perWarehouse);
}

// Must stay in step with placedItem for a negative set, where the residue is simply the warehouse.
// Since `l` counts from 1, the SQL subtracts 1. `b` and `l` are pasted in as text, and `b` appears
// twice, so both have to be plain SQL expressions without place markers of their own.
QString placedItemSql(const QString& b, const QString& l) {
    return QStringLiteral(
               "CAST(? + %1 % ? + ? * ((CAST(%1 / ? AS BIGINT) * %3 + %2 - 1) * %4 % ?) AS INTEGER)")
        .arg(b, l)
        .arg(kReceiptLines)
        .arg(kSpread);
}

// The order follows the question marks of placedItemSql from left to right: first item, the modulo
// for the residue, the multiplier, the divisor, then the slots per warehouse.
kv::Params placedItemValues(int warehouses, int items) {
    return {kFirstItem, warehouses, warehouses, warehouses, std::max(1, items / warehouses)};
}

// Builds the header and line values in memory, inserts both in bulk and then has the stored bills
// posted, since the plain INSERTs touch neither stock nor balances. Returns the ids in bill order,
// firstId to firstId + count - 1, and those ids must not be in use yet.
QList<qint64> loadReceipts(kv::Database& db, const bills::BillKindDef& kind, qint64 firstId, int count,
                           const QString& numberPrefix, const std::function<int(int line)>& itemOf,
                           const std::function<QDate(int bill)>& dateOf,
                           const std::function<std::pair<int, int>(int bill)>& placeOf) {
    // The fallback place when placeOf is empty: the lowest warehouse id and the lowest supplier
    // id, the same for each bill.
    const int stock = db.scalar(QStringLiteral("SELECT min(fitemid) FROM tblStock")).toInt();
    const int supplier = db.scalar(QStringLiteral("SELECT min(fitemid) FROM tblSupply")).toInt();
    QList<qint64> ids;
    std::vector<kv::Value> heads, lines;
    for (int b = 0; b < count; ++b) {
        const qint64 id = firstId + b;
        ids << id;
        const auto [billStock, billSupplier] = placeOf ? placeOf(b) : std::pair{stock, supplier};
        // Values go in flat, six to a header, in the order of the question marks in the row
        // template below. The other columns are constants there. Adding a column means changing
        // this list, the template and the count 6 together.
        for (kv::Value v : {kv::Value(qlonglong(id)), kv::Value(numberPrefix + QString::number(id)),
                            kv::Value(QString::number(id)), kv::Value(dateOf ? dateOf(b) : QDate(2026, 1, 5)),
                            kv::Value(billStock), kv::Value(billSupplier)})
            heads.push_back(v);
        for (int l = 1; l <= kReceiptLines; ++l)
            for (kv::Value v : {kv::Value(qlonglong(id)), kv::Value(l), kv::Value(l),
                                kv::Value(itemOf(b * kReceiptLines + l - 1)), kv::Value(kv::Decimal(2)),
                                kv::Value(kv::Decimal(20))})
                lines.push_back(v);
    }
    // One transaction holds the headers, the lines and the posting, so other connections see the
    // bills only once their stock is there too.
    kv::Transaction tx(db);
    benchsupport::insertRows(
        db,
        QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fdate, fyear, "
                       "fperiod, ftrantype, frob, fstatus, fcancellation, fstockid1, fsupplyid, "
                       "fOperator) VALUES "),
        QStringLiteral("(?,?,?,?,2026,1,2,0,0,0,?,?,1)"), 6, heads);
    benchsupport::insertRows(
        db,
        QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, "
                       "fqty, fqty2, fzs, fweight, famount) VALUES "),
        QStringLiteral("(?,?,?,?,0,?,0,0,?)"), 6, lines);
    const auto r = billtest::postStoredBills(db, kind, ids, +1, true);
    if (!r.ok) std::fprintf(stderr, "posting: %s\n", qPrintable(r.message));
    tx.commit();
    return ids;
}

namespace {

using benchsupport::median;
using benchsupport::timed;

constexpr int kLinesPerBill = kReceiptLines;
constexpr qint64 kFirstBill = 500000;  // before the backdrop's bills, so first in the list

// The first three fields of the Linux load file, as text for the report, or "?" where the file
// can't be opened.
QString load() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

// Neither minOf nor maxOf can take an empty vector, so commandSteps has to be called with at least
// one run.
double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// The ORDER BY gives each id a fixed position, so the same bill place lands on the same warehouse
// and supplier in each load. The table name is pasted into the SQL, so it has to be a literal from
// the code.
QList<int> idsOf(kv::Database& db, const char* table) {
    QList<int> ids;
    for (const QVariantList& r :
         db.select(QStringLiteral("SELECT fitemid FROM %1 ORDER BY fitemid").arg(QLatin1String(table))))
        ids << r[0].toInt();
    return ids;
}

// `count` purchase receipts of 20 lines of 2 at 20 from `firstId` on, dated 2026-01-05, the day before
// the backdrop's, posted as saved, placed as a company's bills are: over the warehouses and suppliers
// one after another, each line on an item of its own spread over all `items` items, with a stock row of
// its own, the `set`-th set on rows no set before it had (up to the warehouses' count less one), as a
// company's next bills would be. Nothing analyses them: the statistics are those the tables had. On
// PostgreSQL the versions the sets before left behind are vacuumed away first, as autovacuum does between
// a company's days (commands back to back within seconds leave them to the next set otherwise).
QList<qint64> loadCommandBills(kv::Database& db, const bills::BillKindDef& kind, qint64 firstId, int count,
                               int items, int set) {
    // PostgreSQL refuses VACUUM inside a transaction block, so the caller must have none open
    // here. loadReceipts opens its own afterwards.
    if (db.engine() == kv::Engine::PostgreSQL)
        db.exec(QStringLiteral(
            "VACUUM (ANALYZE false) tblTimeStock, icstockbill, icstockbillentry, tblSupply, tblBillNoAdd"));
    const QList<int> stocks = idsOf(db, "tblStock"), suppliers = idsOf(db, "tblSupply");
    const int warehouses = int(stocks.size());
    return loadReceipts(
        db, kind, firstId, count, QStringLiteral("LC"),
        [&](int line) {
            return placedItem(line / kLinesPerBill, line % kLinesPerBill, warehouses, items, set);
        },
        {},
        [&](int bill) {
            return std::pair{stocks[bill % warehouses], suppliers[bill % int(suppliers.size())]};
        });
}

// The query window's defaults, as it opens with nothing remembered: the period box on the kind's first
// choice (今年), 审核标志 全部, 作废标志 正常, 红蓝字 全部; `voided` the user's step to 作废标志 作废;
// `theirDay` the user's criterion 单据日期 等于 the day of the commands' bills.
void chooseList(bills::BillFindWindow& find, const bills::BillKindDef& kind, bool voided, bool theirDay) {
    // Clearing first matters because the same window is set up again and again, and a criterion
    // from an earlier call would otherwise stay in force.
    find.clearCriteria();
    find.periodBox()->setCurrentIndex(kind.periodBox.initialIndex);
    find.auditBox()->setCurrentIndex(2);
    find.voidBox()->setCurrentIndex(voided ? 0 : 1);
    find.redBox()->setCurrentIndex(2);
    if (!theirDay) return;
    find.chooseField(1, 2);  // 单据日期
    find.chooseWord(1, QStringLiteral("等于"));
    find.setValue(1, QStringLiteral("2026-01-05"));
}

// Marks every line of `bills`, one after another in the list, as a user does: a click on the first
// line, then on the last with Shift held. The lines it marked.
int markLines(bills::BillResultWindow& w, const QSet<qint64>& bills) {
    int first = -1, last = -1;
    // A row may have no line behind it, and such a row is passed over.
    for (int r = 0; r < w.model()->rowCount(); ++r)
        if (const bills::ResultLine* l = w.model()->line(r); l && bills.contains(l->billId)) {
            if (first < 0) first = r;
            last = r;
        }
    // None of the bills is listed: nothing is clicked and the selection stays as it was.
    if (first < 0) return 0;
    QTableView* grid = w.grid();
    // Looks for the first visible column, because a hidden one has no area to click.
    int column = 0;
    while (column + 1 < w.model()->columnCount() && grid->isColumnHidden(column)) ++column;
    auto click = [&](int row, Qt::KeyboardModifiers keys) {
        const QModelIndex at = w.model()->index(row, column);
        // The click goes to a point in the viewport, so the row has to be scrolled into view
        // before its rectangle is taken.
        grid->scrollTo(at);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys, grid->visualRect(at).center());
    };
    click(first, Qt::NoModifier);
    click(last, Qt::ShiftModifier);
    return int(w.selectedLines().size());
}

struct Op {
    const char* name;
    bills::BillOp op;
    const char* state;  // what the op leaves the bills so (SQL condition on icstockbill)
    bool listsVoided;   // the list the user runs it on shows the void bills (作废标志 作废)
};
// The order is a chain. 审核 needs an unaudited bill, 反审核 an audited one, 作废 one that is neither
// audited nor void, 反作废 a void one, and 删除 again one that is neither. 删除 must stay last, at index
// 4, since commandSteps tests for that index. Its condition holds for any row, because a deleted
// bill has no state left to check.
const Op kOps[] = {{"审核", bills::BillOp::Audit, "fstatus = 1", false},
                   {"反审核", bills::BillOp::UndoAudit, "fstatus = 0", false},
                   {"作废", bills::BillOp::Void, "fcancellation = 1", false},
                   {"反作废", bills::BillOp::Reenable, "fcancellation = 0", true},
                   {"删除", bills::BillOp::Delete, "1 = 1", false}};

// Counts those of `ids` that still exist and meet `cond`. The ids travel as one bound JSON value
// however many there are, while `cond` is pasted in as SQL.
int billsWhere(kv::Database& db, const QString& cond, const QList<qint64>& ids) {
    return db
        .scalar(QStringLiteral("SELECT count(*) FROM icstockbill WHERE finterid IN (%1) AND %2")
                    .arg(db.idRows(), cond),
                {kv::jsonList(ids)})
        .toInt();
}

// Current stock as a figure to compare: rows and their summed quantity and amount.
QString stockFigure(kv::Database& db) {
    // The coalesce keeps the sums at 0 when the table is empty. Equal texts mean equal totals, not
    // necessarily the same rows.
    const std::vector<QVariantList> r = db.select(QStringLiteral(
        "SELECT count(*), coalesce(sum(fqty2), 0), coalesce(sum(famount), 0) FROM tblTimeStock"));
    return QStringLiteral("%1 rows, %2, %3")
        .arg(r[0][0].toLongLong())
        .arg(kv::Decimal::fromVariant(r[0][1]).toString(), kv::Decimal::fromVariant(r[0][2]).toString());
}

// The same writes by hand, in one transaction each: the headers by one conditional UPDATE (its count
// checked), current stock by one upsert of the lines summed per stock row in key order, the rows left
// empty removed, the suppliers' balances by one UPDATE, and for a delete the freed numbers, the lines and
// the headers.
class HandWrites {
public:
    HandWrites(kv::Database& db, const QList<qint64>& ids)
        : db_(db), ids_(kv::jsonList(ids)), count_(ids.size()) {}

    // Runs one command on the whole set. 审核 and 反审核 change only the headers, because stock was
    // already posted when the bills were loaded. 作废 and 删除 take the quantities out, and 反作废 puts
    // them back.
    void run(bills::BillOp op) {
        kv::Transaction tx(db_);
        const QString in = db_.idRows();
        // The WHERE clause of each statement repeats the state the command requires, so a bill in
        // another state is left alone and the affected count falls short of count_. That is only
        // reported, and the run goes on.
        auto headers = [&](const QString& sql) {
            if (db_.execAffected(sql.arg(in), {ids_}) != count_)
                std::fprintf(stderr, "hand: count differs\n");
        };
        switch (op) {
            case bills::BillOp::Audit:
                headers(
                    QStringLiteral("UPDATE icstockbill SET fstatus = 1, fchecker = 1 WHERE finterid IN (%1) "
                                   "AND coalesce(fstatus, 0) = 0 AND coalesce(fcancellation, 0) = 0"));
                break;
            case bills::BillOp::UndoAudit:
                headers(
                    QStringLiteral("UPDATE icstockbill SET fstatus = 0, fchecker = 0 WHERE finterid IN (%1) "
                                   "AND fstatus = 1 AND coalesce(fcancellation, 0) = 0"));
                break;
            case bills::BillOp::Void:
                stockAndBalance(-1);
                headers(
                    QStringLiteral("UPDATE icstockbill SET fcancellation = 1 WHERE finterid IN (%1) AND "
                                   "coalesce(fstatus, 0) = 0 AND coalesce(fcancellation, 0) = 0"));
                break;
            case bills::BillOp::Reenable:
                stockAndBalance(+1);
                headers(
                    QStringLiteral("UPDATE icstockbill SET fcancellation = 0 WHERE finterid IN (%1) AND "
                                   "coalesce(fstatus, 0) = 0 AND coalesce(fcancellation, 0) <> 0"));
                break;
            case bills::BillOp::Delete:
                // Stock and balances come first because their statements join the headers and
                // lines that are deleted further down. The freed numbers are read from the headers
                // too, so the headers go last.
                stockAndBalance(-1);
                db_.execAffected(QStringLiteral("INSERT INTO tblBillNoAdd (fTypeId, finterid) SELECT 2, "
                                                "fBillNumber FROM icstockbill WHERE finterid IN (%1)")
                                     .arg(in),
                                 {ids_});
                db_.execAffected(
                    QStringLiteral("DELETE FROM icstockbillentry WHERE finterid IN (%1)").arg(in), {ids_});
                headers(
                    QStringLiteral("DELETE FROM icstockbill WHERE finterid IN (%1) AND coalesce(fstatus, 0) "
                                   "= 0 AND coalesce(fcancellation, 0) = 0"));
                break;
        }
        tx.commit();
    }

private:
    // Adds (+1) or takes out (-1) the set's lines in current stock and in the supplier balances.
    // It reads quantities from the stored bills and doesn't look at their state, so calling it
    // twice with one sign counts the bills twice.
    void stockAndBalance(int sign) {
        const QString in = db_.idRows();
        const QString s = QString::number(sign);
        // Each measure adds a piece with a leading comma, for 作废 ", round(-1 *
        // sum(coalesce(e.fqty, 0)), 6)" and so on. They follow the constant 0 for funitid in the
        // SELECT, so their order must match the column list of the INSERT.
        QString sums;
        for (const char* m : {"fqty", "fqty2", "fzs", "fweight", "famount"})
            sums += QStringLiteral(", round(%1 * sum(coalesce(e.%2, 0)), 6)").arg(s, QLatin1String(m));
        // Lines that share a stock row are summed before the insert, since PostgreSQL won't let
        // one upsert touch the same row twice. ON CONFLICT needs a unique index on exactly these
        // seven columns, and the coalesced key values keep a NULL from slipping past it. A stock
        // row that doesn't exist yet is created with the signed sums.
        db_.execAffected(
            QStringLiteral(
                "INSERT INTO tblTimeStock (fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, "
                "funitid, "
                "fqty, fqty2, fzs, fweight, famount) SELECT h.fstockid1, e.fitemid, "
                "coalesce(e.fstockplaceid, "
                "0), coalesce(e.fbatchno, ''), coalesce(e.fsb, 0), coalesce(e.fsf, 0), coalesce(e.fdj, 0), "
                "0%2 "
                "FROM icstockbill h JOIN icstockbillentry e ON e.finterid = h.finterid WHERE h.finterid IN "
                "(%1) "
                "GROUP BY h.fstockid1, e.fitemid, coalesce(e.fstockplaceid, 0), coalesce(e.fbatchno, ''), "
                "coalesce(e.fsb, 0), coalesce(e.fsf, 0), coalesce(e.fdj, 0) ORDER BY 1, 2, 3, 4, 5, 6, 7 "
                "ON CONFLICT (fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj) DO UPDATE SET "
                "fqty = round(tblTimeStock.fqty + excluded.fqty, 6), fqty2 = round(tblTimeStock.fqty2 + "
                "excluded.fqty2, 6), fzs = round(tblTimeStock.fzs + excluded.fzs, 6), fweight = "
                "round(tblTimeStock.fweight + excluded.fweight, 6), famount = round(tblTimeStock.famount + "
                "excluded.famount, 6)")
                .arg(in, sums),
            {ids_});
        // Runs after the upsert and looks only at keys these bills use, so empty rows of other
        // items stay. The key expressions must be those of the upsert, or a NULL would match
        // nothing. The test for exactly 0 relies on the rounding to 6 places: a row holding 2 and
        // 20 from one line comes to 0 and 0 and goes.
        db_.execAffected(
            QStringLiteral(
                "DELETE FROM tblTimeStock WHERE fqty = 0 AND fqty2 = 0 AND fzs = 0 AND fweight = 0 AND "
                "famount = 0 AND (fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj) IN (SELECT "
                "h.fstockid1, e.fitemid, coalesce(e.fstockplaceid, 0), coalesce(e.fbatchno, ''), "
                "coalesce(e.fsb, 0), coalesce(e.fsf, 0), coalesce(e.fdj, 0) FROM icstockbill h JOIN "
                "icstockbillentry e ON e.finterid = h.finterid WHERE h.finterid IN (%1))")
                .arg(in),
            {ids_});
        // Sums per supplier first, because UPDATE ... FROM applies only one joined row to each
        // target row. A bill of 20 lines at 20 is 400, so voiding two bills of one supplier has to
        // take off 800 in one step.
        db_.execAffected(
            QStringLiteral(
                "UPDATE tblSupply SET famount = round(coalesce(famount, 0) + %2 * t.amount, 6) FROM (SELECT "
                "h.fsupplyid, sum(coalesce(e.famount, 0)) AS amount FROM icstockbill h JOIN icstockbillentry "
                "e ON e.finterid = h.finterid WHERE h.finterid IN (%1) GROUP BY h.fsupplyid ORDER BY "
                "h.fsupplyid) t WHERE t.fsupplyid = tblSupply.fitemid")
                .arg(in, s),
            {ids_});
    }

    kv::Database& db_;
    kv::Value ids_;
    int count_;
};

// The list's own statement with the values `find` binds, read by hand: every value of every row once,
// by position. Its rows.
int readList(kv::Database& db, const bills::BillKindDef& kind, const bills::BillFindWindow& find) {
    kv::Params params;
    const QString sql =
        bills::BillQuery(db, kind, bills::Viewer::fromSession())
            .statement(bills::ConditionBuilder(find.fields()).build(bills::trimmedRows(find.rows())),
                       bills::buildMainCondition(db, find.choices(), QDate::currentDate()), &params);
    kv::RowReader r(db, sql, params);
    int rows = 0;
    while (r.next()) {
        ++rows;
        // The value is thrown away, but fetching it makes the read cost part of the time measured
        // by the caller.
        for (int i = 0; i < r.columnCount(); ++i) (void)r.value(i);
    }
    return rows;
}

// The ratio divides the medians, so 2.00 means the window took twice as long as the hand-written
// SQL plus its list read. The load is the one at printing, after the runs are over.
void print(const char* what, const std::vector<double>& window, const std::vector<double>& hand,
           const std::vector<double>& holds, const QString& figure) {
    std::printf(
        "  %-8s window min %7.1f median %7.1f  hand min %7.1f median %7.1f  ratio %5.2f  window thread held "
        "at most %6.1f (median %6.1f) ms  load %s  %s\n",
        what, minOf(window), median(window), minOf(hand), median(hand), median(window) / median(hand),
        maxOf(holds), median(holds), qPrintable(load()), qPrintable(figure));
    std::fflush(stdout);
}

}  // namespace

void commandSteps(kv::Database& db, int runs, int items, bool backdrop, bool theirDay) {
    bills::LibrarySettings s;
    s.kind = *bills::billKind(bills::kPurchaseReceipt);
    s.billCaption = s.kind.caption;
    s.db = &db;
    // The list's viewer comes from this session. User 1 is also the one given to the state service
    // and written as checker by HandWrites, so the three ways act as the same user.
    kv::session().userId = 1;
    kv::session().isAdmin = true;
    kv::MsgBoxScript box;
    // firstId and set move on with each load and aren't reset between the two sizes, so no load
    // reuses bill ids. A run takes three sets per size: 8 runs use 48, within the 49 that 50
    // warehouses offer before stock rows repeat.
    qint64 firstId = kFirstBill;
    int set = 0;
    for (const int count : {500, 1000}) {
        // The outer index is the command's place in kOps, the inner one the run. The texts below
        // are overwritten in each run, so the report shows those of the last.
        std::vector<std::vector<double>> window(std::size(kOps)), hand(std::size(kOps)),
            holds(std::size(kOps)), handWrites(std::size(kOps)), handReads(std::size(kOps)),
            service(std::size(kOps));
        QStringList figures(std::size(kOps)), serviceStatements(std::size(kOps));
        QString listFigure, stockCheck;
        for (int run = 0; run < runs; ++run) {
            const QString stockBefore = stockFigure(db);
            // the window's path: the list opened as the query window's OK opens it, the lines marked
            const QList<qint64> ids = loadCommandBills(db, s.kind, firstId, count, items, set++);
            firstId += count;
            const QSet<qint64> marked(ids.begin(), ids.end());
            bills::BillFindWindow find(s);
            chooseList(find, s.kind, false, theirDay);
            // A refused query ends the whole function, because without a result window there is
            // nothing to mark or time.
            if (!find.runQuery()) {
                std::fprintf(stderr, "query refused: %s\n", qPrintable(box.texts().join(u' ')));
                return;
            }
            bills::BillResultWindow* w = find.resultWindow();
            // The grid has to be shown and its events handled before markLines can click at real
            // positions.
            w->show();
            QApplication::processEvents();
            listFigure = QStringLiteral("the list of %1 rows (%2 lines marked)")
                             .arg(w->model()->rowCount())
                             .arg(markLines(*w, marked));
            for (size_t o = 0; o < std::size(kOps); ++o) {
                // True for 反作废, which needs the void bills listed, and for 删除 right after it,
                // which needs the normal ones back. Without the new query the set wouldn't be in
                // the list to be marked. The refresh lies outside the timed part.
                if (kOps[o].listsVoided || (o > 0 && kOps[o - 1].listsVoided)) {
                    // the user's step: 过滤, 作废标志 to 作废 (or back to 正常), OK
                    chooseList(find, s.kind, kOps[o].listsVoided, theirDay);
                    w->refresh();
                }
                const int lines = markLines(*w, marked);
                box.clear();
                box.answer(QMessageBox::Yes);  // the delete's question
                bool ok = false;
                double ms = 0;
                // Two measurements of one call: the inner timer gives the command's duration, the
                // outer one the longest stretch the thread was held. ms is only filled once
                // longestHold has returned, so it is stored afterwards.
                holds[o].push_back(benchsupport::longestHold(
                    [&] { ms = timed([&] { ok = w->runOperation(kOps[o].op); }); }));
                window[o].push_back(ms);
                // For the delete, success means the rows are gone, so the bills still present are
                // subtracted from the count: 500 - 0 = 500. The other commands count the bills
                // that now meet their state. If the command failed, the text shows all the
                // messages instead of the last.
                figures[o] = QStringLiteral("%1 lines marked, %2 of %3 bills left so (%4), list then %5 rows")
                                 .arg(lines)
                                 .arg(o == 4 ? count - billsWhere(db, QStringLiteral("1 = 1"), ids)
                                             : billsWhere(db, QString::fromUtf8(kOps[o].state), ids))
                                 .arg(count)
                                 .arg(ok ? box.last() : box.texts().join(u' '))
                                 .arg(w->model()->rowCount());
            }
            w->hide();
            // Taken before the next load, as that load would add its own stock and spoil the
            // comparison with stockBefore.
            const QString windowAfter = stockFigure(db);
            // the same writes by hand on bills of their own, each with the list's statement read after it
            const QList<qint64> handIds = loadCommandBills(db, s.kind, firstId, count, items, set++);
            firstId += count;
            HandWrites writes(db, handIds);
            for (size_t o = 0; o < std::size(kOps); ++o) {
                // Only the choices in `find` are set and the hidden window isn't refreshed, since
                // readList needs nothing but those values. Writes and read are timed apart, and
                // their sum is what stands against the window's time.
                chooseList(find, s.kind, kOps[o].listsVoided, theirDay);
                const double wrote = timed([&] { writes.run(kOps[o].op); });
                const double read = timed([&] { readList(db, s.kind, find); });
                hand[o].push_back(wrote + read);
                handWrites[o].push_back(wrote);
                handReads[o].push_back(read);
            }
            const QString handAfter = stockFigure(db);
            // the state service alone, on this connection, as the window's job runs it
            const QList<qint64> serviceIds = loadCommandBills(db, s.kind, firstId, count, items, set++);
            firstId += count;
            for (size_t o = 0; o < std::size(kOps); ++o) {
                // The counters run on for the whole connection, so the command's share is the
                // difference taken around it.
                const quint64 statements = db.statementCount(), trips = db.roundTripCount();
                service[o].push_back(timed([&] {
                    const bills::OpResult r =
                        bills::BillStateService(db, s.kind, 1).run(kOps[o].op, serviceIds);
                    if (!r.ok) std::fprintf(stderr, "%s: %s\n", kOps[o].name, qPrintable(r.message));
                }));
                serviceStatements[o] = QStringLiteral("%1 statements in %2 round trips")
                                           .arg(db.statementCount() - statements)
                                           .arg(db.roundTripCount() - trips);
            }
            // Covers the window's and the hand-written commands only; the service's set isn't
            // compared.
            stockCheck =
                QStringLiteral("stock before %1; after the window's commands %2; after the hand's %3")
                    .arg(stockBefore, windowAfter == stockBefore ? QStringLiteral("the same") : windowAfter,
                         handAfter == stockBefore ? QStringLiteral("the same") : handAfter);
        }
        std::printf(
            " %d bills of %d lines, each line its own stock row, %s; %s, %s\n", count, kLinesPerBill,
            backdrop ? "among the backdrop's" : "no backdrop",
            theirDay ? "listed by their day (单据日期 等于 2026-01-05)" : "listed as the query window opens",
            qPrintable(listFigure));
        for (size_t o = 0; o < std::size(kOps); ++o)
            print(kOps[o].name, window[o], hand[o], holds[o], figures[o]);
        std::printf("  of which the writes and the list's statement, apart:\n");
        // This ratio sets the service against the hand-written writes alone, with the list's read
        // on neither side, unlike the ratio in the table above.
        for (size_t o = 0; o < std::size(kOps); ++o)
            std::printf(
                "  %-8s state service alone min %7.1f median %7.1f  hand writes min %7.1f median %7.1f  "
                "ratio "
                "%5.2f  the list's statement min %7.1f median %7.1f  the service's %s\n",
                kOps[o].name, minOf(service[o]), median(service[o]), minOf(handWrites[o]),
                median(handWrites[o]), median(service[o]) / median(handWrites[o]), minOf(handReads[o]),
                median(handReads[o]), qPrintable(serviceStatements[o]));
        std::printf("  %s\n", qPrintable(stockCheck));
        std::fflush(stdout);
    }
}

}  // namespace listcommands
