#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <thread>

#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "common/procregistry.h"
#include "common/rows.h"
#include "common/stock/stockprocs.h"
#include "common/testsupport/kvtest.h"

using bills::BillOp;
using kv::Decimal;

namespace {

// Stock as stored, row by row, as text for exact comparison.
std::map<QString, QString> stockRows(kv::Database& db) {
    std::map<QString, QString> out;
    for (const QVariantList& r : db.select(
             "SELECT fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, fqty, fqty2, fzs, fweight, "
             "famount FROM tblTimeStock")) {
        QStringList key, m;
        for (int c = 0; c < 7; ++c) key << r[c].toString();
        for (int c = 7; c < 12; ++c) m << kv::decimalOf(r[c]).toString();
        out[key.join(u'/')] = m.join(u' ');
    }
    return out;
}

// Three suppliers' purchase orders, audited, each with a line of 500 for each shared item; the first
// supplier with a balance of 100 to start from.
void seedAuditedOrders(kvtest::AccountSet& set, const bills::SaveContext& ctx) {
    kv::Database db = set.open();
    db.exec("UPDATE tblSupply SET fInitAmount = 100, famount = 100 WHERE fitemid = 30");
    for (int supplier : {30, 31, 32}) {
        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 2);
        h.fields << bills::ColumnValue{"fsupplyid", supplier};
        QList<bills::BillLineInput> lines;
        for (int item : {12, 13, 15, 16}) {
            bills::BillLineInput l;
            l.columns << bills::ColumnValue{"fitemid", item} << bills::ColumnValue{"fqty2", Decimal(500)}
                      << bills::ColumnValue{"fzs", Decimal(500)};
            lines << l;
        }
        const auto o =
            bills::BillSaveService(db, *bills::billKind(bills::kPurchaseOrder), ctx).insert(h, lines);
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        ASSERT_TRUE(bills::BillStateService(db, *bills::billKind(bills::kPurchaseOrder), 1)
                        .run(BillOp::Audit, {o.id})
                        .ok);
    }
}

// What one session saw: its refusals, the bills it saved (id, number), how many of its operations
// passed.
struct SessionOutcome {
    QStringList refusals;
    std::vector<std::pair<qint64, QString>> saved;
    int done = 0;
};

// One writer: its own connection and its own random sequence of operations on purchase receipts.
class WriterSession {
public:
    WriterSession(kvtest::AccountSet& set, const bills::SaveContext& ctx, int t)
        : rng_(7919 * (t + 1)),
          db_(set.open()),
          ctx_(ctx),
          receipt_(*bills::billKind(bills::kPurchaseReceipt)) {}

    void run(int ops, SessionOutcome& out) {
        for (int i = 0; i < ops; ++i) {
            const int op = between(0, 99);
            const QList<qint64> ids = receipts();
            QString refusal;
            bool ok = false;
            if (op < 40 || ids.isEmpty()) {
                const auto h = header();
                const auto r = bills::BillSaveService(db_, receipt_, ctx_)
                                   .insert(h, lines(h.fields[0].second.v.toInt(), {}), true);
                ok = r.ok;
                refusal = r.message;
                if (r.ok) out.saved.emplace_back(r.id, r.billNo);
            } else if (op < 55) {
                const qint64 id = ids[between(0, int(ids.size()) - 1)];
                QList<qint64> keep;
                for (const QVariantList& r :
                     db_.select("SELECT fentryid FROM icstockbillentry WHERE finterid = ?", {qlonglong(id)}))
                    if (between(0, 1)) keep << r[0].toLongLong();
                const auto h = header();
                const auto r = bills::BillSaveService(db_, receipt_, ctx_)
                                   .update(id, h, lines(h.fields[0].second.v.toInt(), keep), true);
                ok = r.ok;
                refusal = r.message;
            } else {
                const BillOp ops5[] = {BillOp::Audit, BillOp::UndoAudit, BillOp::Void, BillOp::Reenable,
                                       BillOp::Delete};
                const auto r = bills::BillStateService(db_, receipt_, 1)
                                   .run(ops5[op % 5], {ids[between(0, int(ids.size()) - 1)]}, true);
                ok = r.ok;
                refusal = r.message;
            }
            if (ok)
                ++out.done;
            else
                out.refusals << refusal;
        }
    }

private:
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    QList<qint64> receipts() {
        QList<qint64> ids;
        for (const QVariantList& r : db_.select("SELECT finterid FROM icstockbill WHERE ftrantype = 2"))
            ids << r[0].toLongLong();
        return ids;
    }

    // One to four lines of the shared items, a third of them taken from the supplier's order lines;
    // the first ones keep the line ids in `keep`.
    QList<bills::BillLineInput> lines(int supplier, const QList<qint64>& keep) {
        QList<bills::BillLineInput> out;
        const auto orderLines = db_.select(
            "SELECT l.finterid, l.fentryid, l.fitemid FROM icorderbillentry l JOIN icorderbill h ON "
            "h.finterid = l.finterid WHERE h.fsupplyid = ? ORDER BY 1, 2",
            {supplier});
        for (int i = between(1, 4); i > 0; --i) {
            bills::BillLineInput l;
            if (!keep.isEmpty() && i <= keep.size()) l.entryId = keep[i - 1];
            int item = QList<int>{12, 13, 15, 16}[between(0, 3)];
            if (between(0, 2) == 0) {
                const QVariantList& o = orderLines[size_t(between(0, int(orderLines.size()) - 1))];
                item = o[2].toInt();
                l.columns << bills::ColumnValue{"fAInterId", o[0].toLongLong()}
                          << bills::ColumnValue{"fAEntryId", o[1].toLongLong()};
            }
            l.columns << bills::ColumnValue{"fitemid", item}
                      << bills::ColumnValue{"fqty2", Decimal::fromUnits(between(1, 5000) * 10000)}
                      << bills::ColumnValue{"fzs", Decimal(between(1, 30))}
                      << bills::ColumnValue{"famount", Decimal::fromUnits(between(1, 90000) * 10000)};
            out << l;
        }
        return out;
    }

    bills::BillHeaderInput header() {
        bills::BillHeaderInput h;
        h.date = QDate(2026, between(1, 2), between(1, 28));
        h.fields << bills::ColumnValue{"fsupplyid", between(30, 32)}
                 << bills::ColumnValue{"fstockid1", between(1, 3)};
        return h;
    }

    std::mt19937 rng_;
    kv::Database db_;
    const bills::SaveContext& ctx_;
    const bills::BillKindDef& receipt_;
};

// What callers saw: only the system's own refusals (a bill audited, void or deleted meanwhile), and
// more than a third of all operations passed.
void expectOnlyOwnRefusals(const std::vector<SessionOutcome>& outcomes, int ops) {
    int succeeded = 0;
    for (const SessionOutcome& o : outcomes) {
        succeeded += o.done;
        for (const QString& m : o.refusals) {
            EXPECT_NE(m, kv::busyText());
            for (const char* raw : {"deadlock", "serializ", "locked", "ERROR", "error"})
                EXPECT_FALSE(m.contains(QLatin1String(raw))) << m.toStdString();
        }
    }
    EXPECT_GT(succeeded, int(outcomes.size()) * ops / 3);
}

// Identifiers and numbers given once each.
void expectIdsAndNumbersGivenOnce(kv::Database& db, const std::vector<SessionOutcome>& outcomes) {
    std::set<qint64> ids;
    std::set<QString> numbers;
    size_t given = 0;
    for (const SessionOutcome& o : outcomes)
        for (const auto& [id, no] : o.saved) {
            ids.insert(id);
            numbers.insert(no);
            ++given;
        }
    EXPECT_EQ(ids.size(), given);
    EXPECT_EQ(numbers.size(), given);
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT fbillno) FROM icstockbill").toInt(),
              db.scalar("SELECT count(*) FROM icstockbill").toInt());
}

// Supplier balances, order receipts and bill totals follow the bills.
void expectBalancesFollowTheBills(kv::Database& db) {
    for (const QVariantList& s : db.select("SELECT s.fitemid, s.famount, s.fInitAmount + coalesce((SELECT "
                                           "sum(l.famount) FROM icstockbill h JOIN "
                                           "icstockbillentry l ON l.finterid = h.finterid WHERE h.fsupplyid "
                                           "= s.fitemid AND h.fcancellation = 0 "
                                           "AND h.ftrantype = 2), 0) FROM tblSupply s"))
        EXPECT_EQ(kv::decimalOf(s[1]), kv::decimalOf(s[2])) << "supplier " << s[0].toInt();
    for (const QVariantList& o : db.select(
             "SELECT l.finterid, l.fentryid, coalesce(l.fInQty, 0), coalesce(l.fInZS, 0), coalesce((SELECT "
             "sum(e.fqty2) FROM icstockbillentry e JOIN icstockbill h ON h.finterid = e.finterid WHERE "
             "h.ftrantype = "
             "2 AND h.fcancellation = 0 AND e.fAInterId = l.finterid AND e.fAEntryId = l.fentryid), 0), "
             "coalesce((SELECT sum(e.fzs) FROM icstockbillentry e JOIN icstockbill h ON h.finterid = "
             "e.finterid "
             "WHERE h.ftrantype = 2 AND h.fcancellation = 0 AND e.fAInterId = l.finterid AND e.fAEntryId = "
             "l.fentryid), 0) FROM icorderbillentry l")) {
        EXPECT_EQ(kv::decimalOf(o[2]), kv::decimalOf(o[4]))
            << "order line " << o[0].toInt() << "/" << o[1].toInt();
        EXPECT_EQ(kv::decimalOf(o[3]), kv::decimalOf(o[5]))
            << "order line " << o[0].toInt() << "/" << o[1].toInt();
    }
    for (const QVariantList& t :
         db.select("SELECT h.finterid, h.fAllAmount, (SELECT round(sum(l.famount), 6) FROM icstockbillentry "
                   "l WHERE "
                   "l.finterid = h.finterid) FROM icstockbill h WHERE h.ftrantype = 2"))
        EXPECT_EQ(kv::decimalOf(t[1]), kv::decimalOf(t[2])) << "bill " << t[0].toInt();
}

// Current stock equals its rebuild from the bills.
void expectStockEqualsItsRebuild(kv::Database& db) {
    const auto posted = stockRows(db);
    EXPECT_FALSE(posted.empty());
    kv::registerStockProcedures();
    ASSERT_EQ(kv::ProcRegistry::call(db, "sp_QT_adjustTimeStock").ret, 1);
    EXPECT_EQ(posted, stockRows(db));
}

// Sixteen sessions save, change, audit, undo audits of, void, re-enable and delete purchase receipts at
// once, on three shared warehouses, four shared items, three suppliers and the lines of their orders:
// every session takes its locks in one order and runs a transaction again after a deadlock, so no
// conflict reaches a caller, and afterwards every figure is what the bills say.
TEST(ConcurrentWriters, SixteenSessionsPostExactlyAndNoConflictReachesACaller) {
    kvtest::AccountSet set(kv::AccountTemplate::Demo);
    bills::SaveContext ctx;
    ctx.userId = 1;
    ASSERT_NO_FATAL_FAILURE(seedAuditedOrders(set, ctx));

    constexpr int kWriters = 16;
    const int ops = kvtest::onPostgres() ? 60 : 12;
    std::vector<SessionOutcome> outcomes(kWriters);
    std::vector<std::thread> threads;
    for (int t = 0; t < kWriters; ++t)
        threads.emplace_back([&, t] { WriterSession(set, ctx, t).run(ops, outcomes[size_t(t)]); });
    for (auto& th : threads) th.join();

    expectOnlyOwnRefusals(outcomes, ops);
    kv::Database db = set.open();
    expectIdsAndNumbersGivenOnce(db, outcomes);
    expectBalancesFollowTheBills(db);
    expectStockEqualsItsRebuild(db);
}

}  // namespace
