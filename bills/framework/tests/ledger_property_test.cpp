#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QSqlRecord>
#include <random>

#include "bills/framework/billkind.h"
#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "bills/framework/billview.h"
#include "bills/framework/posting.h"
#include "bills/framework/testsupport/billfixture.h"
#include "bills/framework/testsupport/storedposting.h"
#include "common/rows.h"
#include "common/stock/partneropening.h"
#include "common/stock/stockprocs.h"
#include "common/testsupport/kvtest.h"

using bills::BillOp;
using kv::Decimal;

namespace {

// The seeded sequence runs in parts, each a test of its own that ctest runs beside the others: a part runs
// the steps before its own unchecked, as the seed gives them, and checks after each of its own. Every check
// reads every bill, so the later a part, the fewer steps it checks, for parts of about the same time.
struct Part {
    int first, last;
};
constexpr int kSteps = 2500;
constexpr Part kParts[] = {{1, 1100}, {1101, 1650}, {1651, 2000}, {2001, 2300}, {2301, kSteps}};
constexpr bool everyStepCheckedOnce() {
    int next = 1;
    for (const Part& p : kParts) {
        if (p.first != next || p.last < p.first) return false;
        next = p.last + 1;
    }
    return next == kSteps + 1;
}
static_assert(everyStepCheckedOnce());

// A long seeded sequence of purchase receipts, sales issues, other issues, finished-goods and other receipts,
// stocktaking bills, production requisitions, stock
// transfers (some with one warehouse on both sides, some whose warehouses a change swaps), amount
// adjustments, sales orders, delivery notices, payments and money receipts saved, changed, deleted, voided,
// re-enabled, audited and un-audited, blue and red, many with lines taken from purchase and sales orders and
// from delivery notices, whose audits are undone and done again on the way, while the negative-stock switch
// (row 42) is turned on and off; some saves name no warehouse. After every step, refused and declined ones
// included, current stock equals the rebuild from the bills, every supplier's and customer's balance equals
// its opening balance plus the effects of its non-void bills of every kind, every purchase order line's
// received quantity and pieces equal the sums of the non-void receipt lines taken from it, every sales order
// line's issued and notified quantities the counted quantities (pieces of finished goods, else the quantity)
// of the non-void issue and notice lines taken from it, and every notice line's issued quantity that of the
// non-void issue lines taken from it. No order line that carries a total belongs to an order that is
// unaudited or void, nor do live lines count on an order line that is gone. Sales invoices are saved, changed
// and changed in state beside every step, and no invoice step changes stock, a balance or a running total.
class LedgerPropertyTest : public ::testing::TestWithParam<Part> {
protected:
    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        bills::createBillView(db, 2);
        db.exec("UPDATE tblSupply SET fInitAmount = 100, famount = 100 WHERE fitemid = 30");
        db.exec("UPDATE tblSupply SET fInitAmount = -40.5, famount = -40.5 WHERE fitemid = 31");
        db.exec("UPDATE tblOrganization SET fInitAmount = 250, famount = 250 WHERE fitemid = 21");
        db.exec("UPDATE tblOrganization SET fInitAmount = -12.25, famount = -12.25 WHERE fitemid = 23");
        // the raw materials' unit 张 holds 2.5 of the base unit, so that every posting converts
        db.exec("UPDATE tblMeasureUnit SET fXS = 2.5 WHERE fitemid = 4");
        QString message;
        ASSERT_EQ(kv::StockRebuild::run(db, &message), 1) << message.toStdString();
        ctx = billtest::saveContext();
        seedAuditedOrders(bills::kPurchaseOrder, "fsupplyid", 30);
        if (HasFatalFailure()) return;
        // sales orders of the three customers
        seedAuditedOrders(bills::kSalesOrder, "fcustomerid", 21);
    }
    // Six audited orders of the kind on 2 to 7 January, for the three partners from firstPartner in
    // turn, each with one to three random lines.
    void seedAuditedOrders(int kind, const char* partnerField, int firstPartner) {
        for (int i = 0; i < 6; ++i) {
            bills::BillHeaderInput h;
            h.date = QDate(2026, 1, 2 + i);
            h.fields << bills::ColumnValue{partnerField, firstPartner + i % 3};
            QList<bills::BillLineInput> lines;
            for (int n = between(1, 3); n > 0; --n) {
                bills::BillLineInput l;
                l.columns << bills::ColumnValue{"fitemid", pick({12, 13, 15, 16})}
                          << bills::ColumnValue{"fqty2", amount(1, 50)}
                          << bills::ColumnValue{"fzs", Decimal(between(10, 90))};
                lines << l;
            }
            const auto r = bills::BillSaveService(db, *bills::billKind(kind), ctx).insert(h, lines);
            ASSERT_TRUE(r.ok) << r.message.toStdString();
            ASSERT_TRUE(bills::BillStateService(db, *bills::billKind(kind), 1).run(BillOp::Audit, {r.id}).ok);
        }
    }
    void TearDown() override {
        db.close();
        set.reset();
    }

    int pick(std::initializer_list<int> l) {
        std::uniform_int_distribution<size_t> d(0, l.size() - 1);
        return *(l.begin() + d(rng));
    }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    Decimal amount(int lo, int hi) {
        return Decimal::fromUnits(int64_t(between(lo * 100, hi * 100)) * 10000);
    }

    // A receipt's supplier or an issue's customer; other issues, requisitions, transfers and amount
    // adjustments have no partner.
    static QString partnerField(int kind) {
        return kind == bills::kSalesIssue ? QStringLiteral("fcustomerid") : QStringLiteral("fsupplyid");
    }
    static bool hasPartner(int kind) { return kind == bills::kPurchaseReceipt || kind == bills::kSalesIssue; }
    bills::BillHeaderInput header(int kind, bool red) {
        bills::BillHeaderInput h;
        h.date = QDate(2026, pick({1, 1, 1, 2}), between(1, 28));
        h.red = red;
        if (hasPartner(kind))
            h.fields << bills::ColumnValue{
                partnerField(kind), kind == bills::kSalesIssue ? pick({21, 22, 23}) : pick({30, 31, 32})};
        // now and then no warehouse: the save is refused
        const int stockId1 = between(0, 19) == 0 ? 0 : pick({1, 2, 3});
        h.fields << bills::ColumnValue{"fstockid1", stockId1};
        // a transfer's giving warehouse, now and then the receiving one itself
        if (kind == bills::kTransfer)
            h.fields << bills::ColumnValue{"fstockid2", between(0, 7) == 0    ? stockId1
                                                        : between(0, 19) == 0 ? 0
                                                                              : pick({1, 2, 3})};
        return h;
    }
    static int partnerOf(int kind, const bills::BillHeaderInput& h) {
        return hasPartner(kind) ? h.fields[0].second.v.toInt() : 0;
    }
    struct OrderLine {
        qint64 inter, entry;
        int item;
    };
    // The lines of the partner's audited, normal orders (what the picker offers, used or not): purchase
    // orders of a supplier for a receipt, sales orders of a customer for an issue.
    QList<OrderLine> orderLines(int kind, int partner) {
        QList<OrderLine> out;
        kv::Rows q = db.exec(
            QStringLiteral(
                "SELECT l.finterid, l.fentryid, l.fitemid FROM icorderbillentry l JOIN icorderbill h ON "
                "h.finterid = l.finterid WHERE h.%1 = ? AND h.ftrantype = ? AND h.fstatus = 1 AND "
                "h.fcancellation = 0 ORDER BY 1, 2")
                .arg(partnerField(kind)),
            {partner, kind == bills::kSalesIssue ? bills::kSalesOrder : bills::kPurchaseOrder});
        while (q.next())
            out << OrderLine{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toInt()};
        return out;
    }
    // An amount adjustment's line as the window stores it: an amount of either sign, alone or with
    // boxes, pieces and area; a red bill negates each value exactly.
    bills::BillLineInput adjustmentLine(bool red) {
        bills::BillLineInput l;
        const Decimal sign = red ? Decimal(-1) : Decimal(1);
        const bool withBoxes = pick({0, 1});
        l.columns << bills::ColumnValue{"fitemid", pick({12, 13, 15, 16})}
                  << bills::ColumnValue{"fbatchno", pick({0, 1}) ? QStringLiteral("B1") : QString()}
                  << bills::ColumnValue{"famount", amount(-300, 600) * sign};
        if (withBoxes) {
            const Decimal boxes(between(1, 5));
            l.columns << bills::ColumnValue{"fqty", boxes * sign}
                      << bills::ColumnValue{"fzs", boxes * Decimal(10) * sign}
                      << bills::ColumnValue{"fweight", boxes * Decimal::parse("3.6") * sign};
        }
        ++adjustmentLines[withBoxes];
        return l;
    }
    struct NoticeLine {
        qint64 inter, entry;
        int item;
        qint64 orderInter, orderEntry;
    };
    // The lines of the customer's audited, normal delivery notices (what the notice picker offers).
    QList<NoticeLine> noticeLines(int customer) {
        QList<NoticeLine> out;
        kv::Rows q = db.exec(
            "SELECT l.finterid, l.fentryid, l.fitemid, coalesce(l.fAInterId, 0), coalesce(l.fAEntryId, 0) "
            "FROM "
            "ICNoticeBillentry l JOIN ICNoticeBill h ON h.finterid = l.finterid WHERE h.fcustomerid = ? AND "
            "h.fstatus = 1 AND h.fcancellation = 0 ORDER BY 1, 2",
            {customer});
        while (q.next())
            out << NoticeLine{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toInt(),
                              q.value(3).toLongLong(), q.value(4).toLongLong()};
        return out;
    }
    QList<bills::BillLineInput> lines(int kind, bool red, int partner, const QList<qint64>& keep = {}) {
        QList<bills::BillLineInput> out;
        if (kind == bills::kAmountAdjust) {
            const int n = between(1, 3);
            for (int i = 0; i < n; ++i) {
                out << adjustmentLine(red);
                if (i < keep.size()) out.last().entryId = keep[i];
            }
            return out;
        }
        const int n = between(1, 4);
        // a notice draws on sales order lines as an issue does
        const QList<OrderLine> open =
            !hasPartner(kind) && kind != bills::kDeliveryNotice
                ? QList<OrderLine>()
                : orderLines(kind == bills::kDeliveryNotice ? bills::kSalesIssue : kind, partner);
        const QList<NoticeLine> notices =
            kind == bills::kSalesIssue ? noticeLines(partner) : QList<NoticeLine>();
        for (int i = 0; i < n; ++i) {
            bills::BillLineInput l;
            if (i < keep.size()) l.entryId = keep[i];
            int item = pick({12, 13, 15, 16});
            if (!notices.isEmpty() && between(0, 2) == 0) {
                // a notice line, with the order line it was taken from
                const NoticeLine& o = notices[between(0, int(notices.size()) - 1)];
                item = o.item;
                l.columns << bills::ColumnValue{"fBInterId", o.inter}
                          << bills::ColumnValue{"fBEntryId", o.entry}
                          << bills::ColumnValue{"fAInterId", o.orderInter}
                          << bills::ColumnValue{"fAEntryId", o.orderEntry};
            } else if (!open.isEmpty() && pick({0, 1})) {
                const OrderLine& o = open[between(0, int(open.size()) - 1)];
                item = o.item;
                l.columns << bills::ColumnValue{"fAInterId", o.inter}
                          << bills::ColumnValue{"fAEntryId", o.entry};
            }
            const bool finished = item < 15;
            // stocktaking lines carry their own signs, and a quantity that stock never sees
            const bool signedLine = kind == bills::kStocktaking;
            const Decimal sign = signedLine ? Decimal(pick({1, -1})) : red ? Decimal(-1) : Decimal(1);
            Decimal boxes, pieces, area, qty;
            if (finished) {
                boxes = Decimal(between(0, 9));
                pieces = boxes * Decimal(10) + Decimal(between(0, 9));
                area = pieces * Decimal::parse("0.36");
            } else {
                qty = amount(1, 50);
            }
            if (signedLine && finished) qty = amount(1, 50);
            l.columns << bills::ColumnValue{"fitemid", item};
            if (kind != bills::kDeliveryNotice)
                l.columns << bills::ColumnValue{"fstockplaceid", pick({0, 60, 61})};
            l.columns << bills::ColumnValue{"fbatchno", pick({0, 1}) ? QStringLiteral("B1") : QString()}
                      << bills::ColumnValue{"fqty", boxes * sign} << bills::ColumnValue{"fzs", pieces * sign}
                      << bills::ColumnValue{"fweight", area * sign} << bills::ColumnValue{"fqty2", qty * sign}
                      << bills::ColumnValue{"famount", amount(0, 900) * sign};
            if (kind == bills::kSalesIssue) {
                // a discount factor, and the discounted amount with tax the customer owes
                l.columns << bills::ColumnValue{"fdiscount", Decimal::parse(pick({0, 1}) ? "1" : "0.95")}
                          << bills::ColumnValue{"famountTaxZK", amount(0, 1000) * sign};
            }
            out << l;
        }
        return out;
    }
    QList<qint64> bills() {
        QList<qint64> ids;
        kv::Rows q = db.exec(
            "SELECT finterid FROM icstockbill WHERE ftrantype IN (1, 2, 3, 4, 5, 6, 7, 8, 9) ORDER BY "
            "finterid");
        while (q.next()) ids << q.value(0).toLongLong();
        return ids;
    }
    int kindOf(qint64 id) {
        return db.scalar("SELECT ftrantype FROM icstockbill WHERE finterid = ?", {qlonglong(id)}).toInt();
    }
    // Confirms negative stock half of the time.
    template <class F>
    void maybeConfirmed(F&& run) {
        auto r = run(false);
        if (!r.ok && r.needsConfirmation && pick({0, 1})) r = run(true);
        if (!r.ok && !r.needsConfirmation && !r.negativeLines.isEmpty()) ++refusedNegative;
    }

    // A payment or money receipt, new, changed or changed in state; some without a partner, some
    // with a negative amount.
    QString moneyStep() {
        const int kind = pick({bills::kPayment, bills::kMoneyReceipt});
        const bills::BillKindDef& def = *bills::billKind(kind);
        auto header = [&](bool red) {
            bills::BillHeaderInput h;
            h.date = QDate(2026, pick({1, 1, 1, 2}), between(1, 28));
            h.red = red;
            const int partner = kind == bills::kPayment ? pick({30, 31, 32, 0}) : pick({21, 22, 23, 0});
            h.fields << bills::ColumnValue{def.partnerField, partner}
                     << bills::ColumnValue{"famount", amount(0, 900) * Decimal(pick({1, 1, 1, -1}))};
            return h;
        };
        QList<qint64> ids;
        {
            kv::Rows q =
                db.exec("SELECT finterid FROM tblMoney WHERE ftrantype = ? ORDER BY finterid", {kind});
            while (q.next()) ids << q.value(0).toLongLong();
        }
        const int op = between(0, 99);
        if (op < 40 || ids.isEmpty()) {
            const bool red = between(0, 2) == 0;
            if (bills::BillSaveService(db, def, ctx).insert(header(red), {}).ok) ++moneySaved[{kind, red}];
            return red ? "new red money bill" : "new blue money bill";
        }
        const qint64 id = ids[between(0, int(ids.size()) - 1)];
        if (op < 60) {
            // the colour asked for is not the stored one half of the time: a change keeps it
            bills::BillSaveService(db, def, ctx).update(id, header(pick({0, 1}) == 1), {});
            return "money change";
        }
        const BillOp ops[] = {BillOp::Delete, BillOp::Void, BillOp::Reenable, BillOp::Audit,
                              BillOp::UndoAudit};
        const BillOp o = ops[(op - 60) % 5];
        bills::BillStateService(db, def, 1).run(o, {id});
        return QString::number(int(o)) + " money state";
    }

    // A sales order, new (audited half of the time), changed or changed in state, blue or red. Undoing
    // the audit of, voiding or deleting an order whose lines carry a total must be refused.
    QString salesOrderStep() {
        const bills::BillKindDef& def = *bills::billKind(bills::kSalesOrder);
        QList<qint64> ids;
        {
            kv::Rows q = db.exec("SELECT finterid FROM icorderbill WHERE ftrantype = 12 ORDER BY finterid");
            while (q.next()) ids << q.value(0).toLongLong();
        }
        auto header = [&](bool red) {
            bills::BillHeaderInput h;
            h.date = QDate(2026, pick({1, 1, 2}), between(1, 28));
            h.red = red;
            h.fields << bills::ColumnValue{"fcustomerid", pick({21, 22, 23})};
            return h;
        };
        auto orderLines = [&](bool red, const QList<qint64>& keep) {
            QList<bills::BillLineInput> out;
            const Decimal sign = red ? Decimal(-1) : Decimal(1);
            for (int n = between(1, 3), i = 0; i < n; ++i) {
                bills::BillLineInput l;
                if (i < keep.size()) l.entryId = keep[i];
                l.columns << bills::ColumnValue{"fitemid", pick({12, 13, 15, 16})}
                          << bills::ColumnValue{"fqty2", amount(1, 50) * sign}
                          << bills::ColumnValue{"fzs", Decimal(between(10, 90)) * sign}
                          << bills::ColumnValue{"famount", amount(0, 900) * sign};
                out << l;
            }
            return out;
        };
        const int op = between(0, 99);
        if (op < 25 || ids.isEmpty()) {
            const bool red = between(0, 3) == 0;
            const auto r = bills::BillSaveService(db, def, ctx).insert(header(red), orderLines(red, {}));
            if (!r.ok) {
                broken = QStringLiteral("sales order refused: %1").arg(r.message);
            } else if (pick({0, 1})) {
                if (!bills::BillStateService(db, def, 1).run(BillOp::Audit, {r.id}).ok)
                    broken = QStringLiteral("new sales order %1 not audited").arg(r.id);
            }
            ++ordersSaved[red];
            return red ? "new red sales order" : "new blue sales order";
        }
        const qint64 id = ids[between(0, int(ids.size()) - 1)];
        if (op < 40) {
            // refused unless the order is neither audited nor void
            const bool red =
                db.scalar("SELECT frob FROM icorderbill WHERE finterid = ?", {qlonglong(id)}).toInt() == 1;
            QList<qint64> keep;
            kv::Rows q = db.exec("SELECT fentryid FROM icorderbillentry WHERE finterid = ? ORDER BY forderid",
                                 {qlonglong(id)});
            while (q.next())
                if (pick({0, 1})) keep << q.value(0).toLongLong();
            if (bills::BillSaveService(db, def, ctx).update(id, header(red), orderLines(red, keep)).ok)
                ++ordersChanged;
            return "sales order change";
        }
        // mostly the change the order's state allows, else any
        const BillOp ops[] = {BillOp::Delete, BillOp::Void, BillOp::Reenable, BillOp::Audit,
                              BillOp::UndoAudit};
        BillOp o = ops[(op - 40) % 5];
        if (pick({0, 1, 1, 1})) {
            const int status =
                db.scalar("SELECT fstatus FROM icorderbill WHERE finterid = ?", {qlonglong(id)}).toInt();
            const int cancelled =
                db.scalar("SELECT fcancellation FROM icorderbill WHERE finterid = ?", {qlonglong(id)})
                    .toInt();
            if (status == 1)
                o = BillOp::UndoAudit;
            else if (cancelled != 0)
                o = pick({0, 1}) ? BillOp::Reenable : BillOp::Delete;
            else
                o = pick({0, 1}) ? BillOp::Audit : (pick({0, 1}) ? BillOp::Void : BillOp::Delete);
        }
        const bool used = db.scalar(
                                "SELECT count(*) FROM icorderbillentry WHERE finterid = ? AND "
                                "(coalesce(fOutQty, 0) <> 0 OR coalesce(fNoticeQty, 0) <> 0)",
                                {qlonglong(id)})
                              .toInt() > 0;
        const auto r = bills::BillStateService(db, def, 1).run(o, {id});
        if (r.ok && used && (o == BillOp::Delete || o == BillOp::Void || o == BillOp::UndoAudit))
            broken =
                QStringLiteral("sales order %1 changed in state %2 with issued lines").arg(id).arg(int(o));
        if (r.ok) ++orderStates[int(o)];
        return QString::number(int(o)) + " sales order state";
    }

    // A delivery notice, new (audited half of the time), changed or changed in state, blue or red, its
    // lines drawn on the customer's open sales order lines or on none. Undoing the audit of, voiding or
    // deleting a notice whose lines were issued must be refused.
    QString noticeStep() {
        const bills::BillKindDef& def = *bills::billKind(bills::kDeliveryNotice);
        QList<qint64> ids;
        {
            kv::Rows q = db.exec("SELECT finterid FROM ICNoticeBill ORDER BY finterid");
            while (q.next()) ids << q.value(0).toLongLong();
        }
        auto header = [&](bool red) {
            bills::BillHeaderInput h;
            h.date = QDate(2026, pick({1, 1, 2}), between(1, 28));
            h.red = red;
            h.fields << bills::ColumnValue{"fcustomerid", pick({21, 22, 23})};
            return h;
        };
        const int op = between(0, 99);
        if (op < 30 || ids.isEmpty()) {
            const bool red = between(0, 2) == 0;
            const auto h = header(red);
            const auto r = bills::BillSaveService(db, def, ctx)
                               .insert(h, lines(bills::kDeliveryNotice, red, h.fields[0].second.v.toInt()));
            if (r.ok) {
                ++noticesSaved[red];
                if (pick({0, 1}) && !bills::BillStateService(db, def, 1).run(BillOp::Audit, {r.id}).ok)
                    broken = QStringLiteral("new notice %1 not audited").arg(r.id);
            }
            return red ? "new red notice" : "new blue notice";
        }
        const qint64 id = ids[between(0, int(ids.size()) - 1)];
        if (op < 45) {
            // refused unless the notice is neither audited nor void, or a source line is no longer open
            const bool red =
                db.scalar("SELECT frob FROM ICNoticeBill WHERE finterid = ?", {qlonglong(id)}).toInt() == 1;
            QList<qint64> keep;
            kv::Rows q =
                db.exec("SELECT fentryid FROM ICNoticeBillentry WHERE finterid = ? ORDER BY forderid",
                        {qlonglong(id)});
            while (q.next())
                if (pick({0, 1})) keep << q.value(0).toLongLong();
            const auto h = header(red);
            if (bills::BillSaveService(db, def, ctx)
                    .update(id, h, lines(bills::kDeliveryNotice, red, h.fields[0].second.v.toInt(), keep))
                    .ok)
                ++noticesChanged;
            return "notice change";
        }
        // mostly the change the notice's state allows, else any
        const BillOp ops[] = {BillOp::Delete, BillOp::Void, BillOp::Reenable, BillOp::Audit,
                              BillOp::UndoAudit};
        BillOp o = ops[(op - 45) % 5];
        if (pick({0, 1, 1, 1})) {
            const int status =
                db.scalar("SELECT fstatus FROM ICNoticeBill WHERE finterid = ?", {qlonglong(id)}).toInt();
            const int cancelled =
                db.scalar("SELECT fcancellation FROM ICNoticeBill WHERE finterid = ?", {qlonglong(id)})
                    .toInt();
            if (status == 1)
                o = BillOp::UndoAudit;
            else if (cancelled != 0)
                o = pick({0, 1}) ? BillOp::Reenable : BillOp::Delete;
            else
                o = pick({0, 1}) ? BillOp::Audit : (pick({0, 1}) ? BillOp::Void : BillOp::Delete);
        }
        const bool issued =
            db.scalar(
                  "SELECT count(*) FROM ICNoticeBillentry WHERE finterid = ? AND coalesce(fOutQty, 0) <> 0",
                  {qlonglong(id)})
                .toInt() > 0;
        const auto r = bills::BillStateService(db, def, 1).run(o, {id}, false, QStringLiteral("ok"));
        if (r.ok && issued && (o == BillOp::Delete || o == BillOp::Void || o == BillOp::UndoAudit))
            broken = QStringLiteral("notice %1 changed in state %2 with issued lines").arg(id).arg(int(o));
        if (r.ok) ++noticeStates[int(o)];
        return QString::number(int(o)) + " notice state";
    }

    // What no sales invoice may change: current stock, partner balances, order and notice line totals.
    QString untouchable() {
        return kvtest::rowsText(
            db,
            {"SELECT fstockid, fitemid, fstockplaceid, fbatchno, fqty, fqty2, fzs, fweight, famount FROM "
             "tblTimeStock ORDER BY 1, 2, 3, 4",
             "SELECT fitemid, famount FROM tblOrganization ORDER BY 1",
             "SELECT fitemid, famount FROM tblSupply ORDER BY 1",
             "SELECT finterid, fentryid, fInQty, fInZS, fNoticeQty, fOutQty FROM icorderbillentry ORDER BY "
             "1, 2",
             "SELECT finterid, fentryid, fOutQty FROM ICNoticeBillentry ORDER BY 1, 2"});
    }

    // A sales invoice, new, changed or changed in state, blue or red, some of its lines copied from
    // the customer's order lines: whatever happens, nothing outside the invoice moves.
    QString invoiceStep() {
        // its own random sequence, so the other kinds' steps stay as they were without invoices
        std::swap(rng, invoiceRng);
        const auto restore = qScopeGuard([this] { std::swap(rng, invoiceRng); });
        if (between(0, 2) != 0) return {};
        const bills::BillKindDef& def = *bills::billKind(bills::kSalesInvoice);
        QList<qint64> ids;
        {
            kv::Rows q = db.exec("SELECT finterid FROM ICSale ORDER BY finterid");
            while (q.next()) ids << q.value(0).toLongLong();
        }
        const QString before = untouchable();
        auto header = [&](bool red) {
            bills::BillHeaderInput h;
            h.date = QDate(2026, pick({1, 1, 2}), between(1, 28));
            h.red = red;
            h.fields << bills::ColumnValue{"fcustomerid", pick({21, 22, 23})};
            return h;
        };
        auto invoiceLines = [&](bool red, int customer, const QList<qint64>& keep) {
            QList<bills::BillLineInput> out;
            const QList<OrderLine> open = orderLines(bills::kSalesIssue, customer);
            const Decimal sign = red ? Decimal(-1) : Decimal(1);
            for (int n = between(1, 3), i = 0; i < n; ++i) {
                bills::BillLineInput l;
                if (i < keep.size()) l.entryId = keep[i];
                int item = pick({15, 16, 17});
                if (!open.isEmpty() && pick({0, 1})) {
                    const OrderLine& o = open[between(0, int(open.size()) - 1)];
                    item = o.item;
                    l.sourceRefs << bills::SourceRef{bills::kSalesOrder, o.inter, o.entry};
                }
                l.columns << bills::ColumnValue{"fitemid", item}
                          << bills::ColumnValue{"fqty2", amount(1, 50) * sign}
                          << bills::ColumnValue{"famountTax", amount(0, 900) * sign};
                out << l;
            }
            return out;
        };
        QString what;
        const int op = between(0, 99);
        if (op < 40 || ids.isEmpty()) {
            const bool red = between(0, 3) == 0;
            const auto h = header(red);
            const auto l = invoiceLines(red, h.fields[0].second.v.toInt(), {});
            const auto r = bills::BillSaveService(db, def, ctx).insert(h, l);
            if (r.ok) {
                ++invoicesSaved[red];
                for (const auto& line : l)
                    if (!line.sourceRefs.isEmpty()) ++invoiceLinesCopied;
            }
            what = red ? "new red invoice" : "new blue invoice";
        } else {
            const qint64 id = ids[between(0, int(ids.size()) - 1)];
            if (op < 60) {
                const bool red =
                    db.scalar("SELECT frob FROM ICSale WHERE finterid = ?", {qlonglong(id)}).toInt() == 1;
                QList<qint64> keep;
                kv::Rows q = db.exec("SELECT fentryid FROM ICSaleentry WHERE finterid = ? ORDER BY forderid",
                                     {qlonglong(id)});
                while (q.next())
                    if (pick({0, 1})) keep << q.value(0).toLongLong();
                const auto h = header(red);
                bills::BillSaveService(db, def, ctx)
                    .update(id, h, invoiceLines(red, h.fields[0].second.v.toInt(), keep));
                what = "invoice change";
            } else {
                const BillOp ops[] = {BillOp::Delete, BillOp::Void, BillOp::Reenable, BillOp::Audit,
                                      BillOp::UndoAudit};
                BillOp o = ops[(op - 60) % 5];
                if (pick({0, 1, 1})) {
                    // mostly the change the invoice's state allows
                    const int status =
                        db.scalar("SELECT fstatus FROM ICSale WHERE finterid = ?", {qlonglong(id)}).toInt();
                    const int cancelled =
                        db.scalar("SELECT fcancellation FROM ICSale WHERE finterid = ?", {qlonglong(id)})
                            .toInt();
                    if (status == 1)
                        o = BillOp::UndoAudit;
                    else if (cancelled != 0)
                        o = pick({0, 1}) ? BillOp::Reenable : BillOp::Delete;
                    else
                        o = pick({0, 1}) ? BillOp::Audit : (pick({0, 1}) ? BillOp::Void : BillOp::Delete);
                }
                if (bills::BillStateService(db, def, 1).run(o, {id}).ok) ++invoiceStates[int(o)];
                what = QString::number(int(o)) + " invoice state";
            }
        }
        if (untouchable() != before)
            broken = QStringLiteral("an invoice step (%1) moved stock, a balance or a total").arg(what);
        return what;
    }

    QString step() {
        if (between(0, 39) == 0) {
            const bool refuse =
                db.scalar("SELECT fValue FROM tblSystemInfo WHERE fTypeId = 42").toString() != "1";
            db.exec("UPDATE tblSystemInfo SET fValue = ? WHERE fTypeId = 42",
                    {refuse ? QStringLiteral("1") : QStringLiteral("0")});
            return refuse ? "negative stock refused" : "negative stock asked";
        }
        if (between(0, 9) < 3) return moneyStep();
        if (between(0, 9) < 3) return salesOrderStep();
        if (between(0, 9) < 2) return noticeStep();
        const int op = between(0, 99);
        const QList<qint64> ids = bills();
        if (op < 35 || ids.isEmpty()) {
            const int kind = pick({bills::kPurchaseReceipt, bills::kSalesIssue, bills::kOtherIssue,
                                   bills::kRequisition, bills::kTransfer, bills::kAmountAdjust,
                                   bills::kFinishedReceipt, bills::kOtherReceipt, bills::kStocktaking});
            const bool red = between(0, 3) == 0;
            const auto h = header(kind, red);
            const auto l = lines(kind, red, partnerOf(kind, h));
            maybeConfirmed([&](bool c) {
                const auto r = bills::BillSaveService(db, *bills::billKind(kind), ctx).insert(h, l, c);
                if (r.ok) ++saved[{kind, red}];
                if (r.ok && kind == bills::kStocktaking)
                    for (const bills::BillLineInput& line : l)
                        for (const bills::ColumnValue& c : line.columns)
                            if (c.first == QLatin1String("famount"))
                                ++stocktakingLines[c.second.v.value<Decimal>().isNegative()];
                if (r.ok && kind == bills::kTransfer && h.fields[0].second.v == h.fields[1].second.v)
                    ++transfersWithinOneWarehouse;
                if (r.ok && kind == bills::kAmountAdjust) ++adjustmentsSaved[red];
                return r;
            });
            return QString::number(kind) + (red ? " new red" : " new blue");
        }
        const qint64 id = ids[between(0, int(ids.size()) - 1)];
        const int kind = kindOf(id);
        if (op < 55) {
            const bool red =
                db.scalar("SELECT frob FROM icstockbill WHERE finterid = ?", {qlonglong(id)}).toInt() == 1;
            QList<qint64> keep;
            kv::Rows q = db.exec("SELECT fentryid FROM icstockbillentry WHERE finterid = ? ORDER BY forderid",
                                 {qlonglong(id)});
            while (q.next())
                if (pick({0, 1})) keep << q.value(0).toLongLong();
            auto h = header(kind, red);
            // a transfer's two warehouses swapped now and then
            const bool swap = kind == bills::kTransfer && pick({0, 1, 1});
            if (swap) {
                h.fields.clear();
                kv::Rows w = db.exec("SELECT fstockid1, fstockid2 FROM icstockbill WHERE finterid = ?",
                                     {qlonglong(id)});
                w.next();
                h.fields << bills::ColumnValue{"fstockid1", w.value(1).toInt()}
                         << bills::ColumnValue{"fstockid2", w.value(0).toInt()};
            }
            const auto l = lines(kind, red, partnerOf(kind, h), keep);
            const int warehouse =
                db.scalar("SELECT fstockid1 FROM icstockbill WHERE finterid = ?", {qlonglong(id)}).toInt();
            maybeConfirmed([&](bool c) {
                const auto r = bills::BillSaveService(db, *bills::billKind(kind), ctx).update(id, h, l, c);
                if (r.ok && swap) ++transfersSwapped;
                if (r.ok && !swap && h.fields.last().second.v.toInt() != warehouse)
                    ++movedToOtherWarehouse[kind];
                return r;
            });
            return QString::number(kind) + (swap ? " swap" : " change");
        }
        if (op >= 92) {
            // an order's audit undone or done again; undoing it is refused once anything was received,
            // notified or issued
            const qint64 order =
                db.scalar("SELECT finterid FROM icorderbill ORDER BY finterid LIMIT 1 OFFSET ?",
                          {between(0, 11)})
                    .toLongLong();
            const bool audited =
                db.scalar("SELECT fstatus FROM icorderbill WHERE finterid = ?", {qlonglong(order)}).toInt() ==
                1;
            const int orderKind =
                db.scalar("SELECT ftrantype FROM icorderbill WHERE finterid = ?", {qlonglong(order)}).toInt();
            const bool received = db.scalar(
                                        "SELECT count(*) FROM icorderbillentry WHERE finterid = ? AND "
                                        "(coalesce(fInQty, 0) <> 0 OR coalesce(fInZS, 0) <> 0 OR "
                                        "coalesce(fOutQty, 0) <> 0 OR coalesce(fNoticeQty, 0) <> 0)",
                                        {qlonglong(order)})
                                      .toInt() > 0;
            const auto r = bills::BillStateService(db, *bills::billKind(orderKind), 1)
                               .run(audited ? BillOp::UndoAudit : BillOp::Audit, {order});
            if (audited && received && r.ok)
                broken = QStringLiteral("order %1 un-audited after receipts").arg(order);
            if (audited && !received && !r.ok)
                broken = QStringLiteral("order %1 refused: %2").arg(order).arg(r.message);
            return audited ? "order un-audit" : "order audit";
        }
        const BillOp ops[] = {BillOp::Delete, BillOp::Void, BillOp::Reenable, BillOp::Audit,
                              BillOp::UndoAudit};
        const BillOp o = ops[(op - 55) % 5];
        maybeConfirmed(
            [&](bool c) { return bills::BillStateService(db, *bills::billKind(kind), 1).run(o, {id}, c); });
        return QString::number(kind) + " " + QString::number(int(o)) + " state";
    }

    // The quantity of every stock line (none: 0).
    std::map<kv::StockKey, Decimal> quantities() {
        std::map<kv::StockKey, Decimal> out;
        kv::Rows q = db.exec(
            "SELECT fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, fqty2 FROM tblTimeStock");
        while (q.next()) {
            const Decimal qty2 = kv::decimalAt(q, 7);
            if (!qty2.isZero())
                out[kv::StockKey{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                                 q.value(3).toString(), q.value(4).toInt(), q.value(5).toInt(),
                                 q.value(6).toInt()}] = qty2;
        }
        return out;
    }

    // tblTimeStock against the rebuild's computation; partner balances against their bills.
    QString mismatch() {
        const kv::PeriodRef cur = kv::StockPeriods::readCurrent(db);
        kv::StockDeltas expected = kv::StockPeriods::openingBalance(db, cur);
        kv::StockEffect::merge(expected, kv::StockPeriods::billEffects(
                                             db, kv::StockPeriods::range(db, cur)->start, std::nullopt));
        std::map<kv::StockKey, kv::StockMeasures> want, have;
        for (const auto& [k, d] : expected)
            if (!d.m.isZero()) want[k] = d.m;
        kv::Rows q = db.exec(
            "SELECT fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, fqty, fqty2, fzs, fweight, "
            "famount "
            "FROM tblTimeStock");
        while (q.next()) {
            kv::StockKey k{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString(),
                           q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt()};
            kv::StockMeasures m{kv::decimalAt(q, 7), kv::decimalAt(q, 8), kv::decimalAt(q, 9),
                                kv::decimalAt(q, 10), kv::decimalAt(q, 11)};
            if (m.isZero()) return QStringLiteral("empty stock row left");
            have[k] = m;
        }
        if (want.size() != have.size())
            return QStringLiteral("stock rows %1, rebuild %2").arg(have.size()).arg(want.size());
        for (const auto& [k, m] : want) {
            auto it = have.find(k);
            if (it == have.end()) return QStringLiteral("missing stock row of item %1").arg(k.itemId);
            const kv::StockMeasures& h = it->second;
            if (!(h.qty == m.qty && h.qty2 == m.qty2 && h.zs == m.zs && h.weight == m.weight &&
                  h.amount == m.amount))
                return QStringLiteral("stock of item %1 at %2: %3 vs rebuild %4")
                    .arg(k.itemId)
                    .arg(k.stockId)
                    .arg(h.amount.toString(), m.amount.toString());
        }
        if (const QString partner = partnerMismatch(); !partner.isEmpty()) return partner;
        if (const QString opening = openingMismatch(); !opening.isEmpty()) return opening;
        kv::Rows out = db.exec(
            "SELECT l.finterid, l.fentryid, coalesce(l.fOutQty, 0), coalesce((SELECT sum(CASE WHEN "
            "coalesce(i.ftype, 0) = 1 THEN e.fzs ELSE e.fqty2 END) FROM icstockbillentry e JOIN icstockbill "
            "h ON "
            "h.finterid = e.finterid LEFT JOIN icitem i ON i.fitemid = e.fitemid WHERE h.ftrantype = 3 AND "
            "h.fcancellation = 0 AND e.fAInterId = l.finterid AND e.fAEntryId = l.fentryid), 0) FROM "
            "icorderbillentry l");
        while (out.next())
            if (kv::decimalAt(out, 2) != kv::decimalAt(out, 3))
                return QStringLiteral("sales order line %1/%2 issued %3 vs issues %4")
                    .arg(out.value(0).toLongLong())
                    .arg(out.value(1).toLongLong())
                    .arg(kv::decimalAt(out, 2).toString(), kv::decimalAt(out, 3).toString());
        // what notices notified of order lines, and what issues took of notice lines
        struct Counted {
            const char* what;
            const char* sql;
        };
        const Counted counted[] = {
            {"sales order line %1/%2 notified %3 vs notices %4",
             "SELECT l.finterid, l.fentryid, coalesce(l.fNoticeQty, 0), coalesce((SELECT sum(CASE WHEN "
             "coalesce(i.ftype, 0) = 1 THEN e.fzs ELSE e.fqty2 END) FROM ICNoticeBillentry e JOIN "
             "ICNoticeBill h "
             "ON h.finterid = e.finterid LEFT JOIN icitem i ON i.fitemid = e.fitemid WHERE h.fcancellation = "
             "0 "
             "AND e.fAInterId = l.finterid AND e.fAEntryId = l.fentryid), 0) FROM icorderbillentry l"},
            {"notice line %1/%2 issued %3 vs issues %4",
             "SELECT l.finterid, l.fentryid, coalesce(l.fOutQty, 0), coalesce((SELECT sum(CASE WHEN "
             "coalesce(i.ftype, 0) = 1 THEN e.fzs ELSE e.fqty2 END) FROM icstockbillentry e JOIN icstockbill "
             "h "
             "ON h.finterid = e.finterid LEFT JOIN icitem i ON i.fitemid = e.fitemid WHERE h.ftrantype = 3 "
             "AND "
             "h.fcancellation = 0 AND e.fBInterId = l.finterid AND e.fBEntryId = l.fentryid), 0) FROM "
             "ICNoticeBillentry l"},
        };
        for (const Counted& c : counted) {
            kv::Rows q = db.exec(QString::fromLatin1(c.sql));
            while (q.next())
                if (kv::decimalAt(q, 2) != kv::decimalAt(q, 3))
                    return QString::fromLatin1(c.what)
                        .arg(q.value(0).toLongLong())
                        .arg(q.value(1).toLongLong())
                        .arg(kv::decimalAt(q, 2).toString(), kv::decimalAt(q, 3).toString());
        }
        if (!broken.isEmpty()) return broken;
        if (const QString orders = orderStateMismatch(); !orders.isEmpty()) return orders;
        kv::Rows o = db.exec(
            "SELECT l.finterid, l.fentryid, coalesce(l.fInQty, 0), coalesce(l.fInZS, 0), "
            "coalesce((SELECT sum(e.fqty2) FROM icstockbillentry e JOIN icstockbill h ON h.finterid = "
            "e.finterid "
            "WHERE h.ftrantype = 2 AND h.fcancellation = 0 AND e.fAInterId = l.finterid AND e.fAEntryId = "
            "l.fentryid), 0), "
            "coalesce((SELECT sum(e.fzs) FROM icstockbillentry e JOIN icstockbill h ON h.finterid = "
            "e.finterid "
            "WHERE h.ftrantype = 2 AND h.fcancellation = 0 AND e.fAInterId = l.finterid AND e.fAEntryId = "
            "l.fentryid), 0) FROM icorderbillentry l");
        while (o.next())
            if (kv::decimalAt(o, 2) != kv::decimalAt(o, 4) || kv::decimalAt(o, 3) != kv::decimalAt(o, 5))
                return QStringLiteral("order line %1/%2 received %3, %4 vs receipts %5, %6")
                    .arg(o.value(0).toLongLong())
                    .arg(o.value(1).toLongLong())
                    .arg(kv::decimalAt(o, 2).toString(), kv::decimalAt(o, 3).toString(),
                         kv::decimalAt(o, 4).toString(), kv::decimalAt(o, 5).toString());
        // the headers read whole first: a statement run while another's rows are still read discards
        // them on PostgreSQL
        QList<QPair<qint64, Decimal>> totals;
        {
            kv::Rows t = db.exec("SELECT finterid, fAllAmount FROM icstockbill WHERE ftrantype IN (2, 3)");
            while (t.next()) totals << qMakePair(t.value(0).toLongLong(), kv::decimalAt(t, 1));
        }
        for (const auto& [id, total] : totals) {
            const Decimal lines = db.scalarDecimal(
                "SELECT sum(famount) FROM icstockbillentry WHERE finterid = ?", {qlonglong(id)});
            if (lines != total)
                return QStringLiteral("header total of bill %1: %2 vs lines %3")
                    .arg(id)
                    .arg(total.toString(), lines.toString());
        }
        return {};
    }

    // Totals stand only on lines of audited, normal orders; live receipt and issue lines count on no
    // order line that is gone.
    QString orderStateMismatch() {
        kv::Rows held = db.exec(
            "SELECT l.finterid, l.fentryid FROM icorderbillentry l JOIN icorderbill h ON h.finterid = "
            "l.finterid WHERE (coalesce(l.fInQty, 0) <> 0 OR coalesce(l.fInZS, 0) <> 0 OR "
            "coalesce(l.fNoticeQty, 0) <> 0 OR coalesce(l.fOutQty, 0) <> 0) AND (h.fstatus <> 1 OR "
            "h.fcancellation <> 0)");
        if (held.next())
            return QStringLiteral("order line %1/%2 carries a total on an unaudited or void order")
                .arg(held.value(0).toLongLong())
                .arg(held.value(1).toLongLong());
        kv::Rows gone = db.exec(
            "SELECT e.fAInterId, e.fAEntryId FROM icstockbillentry e JOIN icstockbill h ON h.finterid = "
            "e.finterid LEFT JOIN icitem i ON i.fitemid = e.fitemid WHERE h.ftrantype IN (2, 3) AND "
            "h.fcancellation = 0 AND coalesce(e.fAInterId, 0) <> 0 AND NOT EXISTS (SELECT 1 FROM "
            "icorderbillentry l WHERE l.finterid = e.fAInterId AND l.fentryid = e.fAEntryId) GROUP BY "
            "e.fAInterId, e.fAEntryId HAVING sum(CASE WHEN h.ftrantype = 3 AND coalesce(i.ftype, 0) = 1 "
            "THEN e.fzs ELSE e.fqty2 END) <> 0 OR sum(CASE WHEN h.ftrantype = 2 THEN e.fzs ELSE 0 END) <> 0");
        if (gone.next())
            return QStringLiteral("live lines count on order line %1/%2, which is gone")
                .arg(gone.value(0).toLongLong())
                .arg(gone.value(1).toLongLong());
        return {};
    }

    // Each supplier's and customer's balance against its opening balance and the effects of its
    // non-void bills of every kind, computed from scratch by the posting's definition.
    QString partnerMismatch() {
        std::map<QString, std::map<qint64, Decimal>> effects;  // partner table -> partner -> change
        for (const bills::BillKindDef& k : bills::allBillKinds()) {
            if (k.partner == bills::Partner::None || !db.hasTable(k.headerTable)) continue;
            QList<qint64> ids;
            {
                kv::Rows q = db.exec(
                    QStringLiteral(
                        "SELECT finterid FROM %1 WHERE ftrantype = ? AND fcancellation = 0 ORDER BY 1")
                        .arg(k.headerTable),
                    {k.kind});
                while (q.next()) ids << q.value(0).toLongLong();
            }
            for (const bills::EffectBill& b : billtest::storedEffectBills(db, k, ids)) {
                const bills::BillEffects e = bills::Posting::effectsOf(k, b);
                for (const auto& [partner, change] : e.partners) effects[e.partnerTable][partner] += change;
            }
        }
        for (const char* table : {"tblSupply", "tblOrganization"}) {
            kv::Rows p =
                db.exec(QStringLiteral("SELECT fitemid, famount, fInitAmount FROM %1 ORDER BY 1").arg(table));
            while (p.next()) {
                const qint64 id = p.value(0).toLongLong();
                const Decimal want = kv::decimalAt(p, 2) + effects[QString::fromLatin1(table)][id];
                if (kv::decimalAt(p, 1) != want)
                    return QStringLiteral("%1 %2: %3 vs %4")
                        .arg(QString::fromLatin1(table))
                        .arg(id)
                        .arg(kv::decimalAt(p, 1).toString(), want.toString());
            }
        }
        return {};
    }

    // Each partner's balance against its stored opening plus the partner moves, at a day after
    // every bill.
    QString openingMismatch() {
        for (int type : {kv::PartnerOpening::kCustomer, kv::PartnerOpening::kSupplier}) {
            const std::map<int, Decimal> opening = kv::PartnerOpening::at(db, type, QDate(2100, 1, 1));
            QList<QPair<int, Decimal>> balances;
            {
                kv::Rows p = db.exec(QStringLiteral("SELECT fitemid, famount FROM %1 ORDER BY 1")
                                         .arg(kv::PartnerOpening::partnerTable(type)));
                while (p.next()) balances << qMakePair(p.value(0).toInt(), kv::decimalAt(p, 1));
            }
            for (const auto& [id, balance] : balances) {
                const auto it = opening.find(id);
                const Decimal moved = it == opening.end() ? Decimal() : it->second;
                if (moved != balance)
                    return QStringLiteral("%1 %2: balance %3 vs opening and moves %4")
                        .arg(kv::PartnerOpening::partnerTable(type))
                        .arg(id)
                        .arg(balance.toString(), moved.toString());
            }
        }
        return {};
    }

    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    bills::SaveContext ctx;
    std::map<std::pair<int, bool>, int> moneySaved;  // (kind, red) -> money bills saved
    std::map<bool, int> ordersSaved;                 // red -> sales orders saved
    int ordersChanged = 0;
    std::map<int, int> orderStates;             // BillOp -> sales orders changed in state
    std::map<std::pair<int, bool>, int> saved;  // (kind, red) -> stock bills saved
    int transfersWithinOneWarehouse = 0;        // transfers saved with one warehouse on both sides
    int transfersSwapped = 0;                   // transfers whose change swapped their warehouses
    std::map<int, int> movedToOtherWarehouse;   // stock kind -> changes saved at another warehouse
    std::map<bool, int> stocktakingLines;       // negative amount -> stocktaking lines saved
    int refusedNegative = 0;                    // operations the switch refused for negative stock
    std::map<bool, int> adjustmentsSaved;       // red -> amount adjustments saved
    std::map<bool, int> adjustmentLines;        // with boxes -> adjustment lines made
    std::map<bool, int> noticesSaved;           // red -> delivery notices saved
    int noticesChanged = 0;
    std::map<int, int> noticeStates;    // BillOp -> notices changed in state
    std::map<bool, int> invoicesSaved;  // red -> sales invoices saved
    int invoiceLinesCopied = 0;         // saved invoice lines copied from order lines
    std::map<int, int> invoiceStates;   // BillOp -> sales invoices changed in state
    std::mt19937 rng{20261217};
    std::mt19937 invoiceRng{20261218};
    QString broken;  // a refusal that should not have happened, or a change that should have been refused
};

TEST_P(LedgerPropertyTest, StockPartnerBalancesAndOrderTotalsFollowTheBillsThroughEveryStep) {
    const Part part = GetParam();
    int stored = 0;
    for (int i = 1; i <= part.last; ++i) {
        const bool checked = i >= part.first;
        const QString invoice = invoiceStep();
        const auto quantitiesBefore = checked ? quantities() : std::map<kv::StockKey, Decimal>();
        const QString stepDone = step();
        stored = qMax(stored, int(bills().size()));
        if (!checked) continue;
        const QString what = (invoice.isEmpty() ? QString() : invoice + QStringLiteral("; ")) + stepDone;
        // a stocktaking never moves the plain quantity of current stock
        if (stepDone.startsWith(QString::number(bills::kStocktaking) + QLatin1Char(' '))) {
            ASSERT_TRUE(quantities() == quantitiesBefore)
                << "step " << i << " (" << what.toStdString() << ")";
        }
        const QString bad = mismatch();
        ASSERT_TRUE(bad.isEmpty()) << "step " << i << " (" << what.toStdString()
                                   << "): " << bad.toStdString();
    }
    // what the whole sequence went through: the last part's
    if (part.last < kSteps) return;
    EXPECT_GT(stored, 10);  // the sequence kept bills around, not only empty ledgers
    EXPECT_GT(db.scalar("SELECT count(*) FROM icstockbill WHERE frob = 1").toInt(), 0);
    // money bills of both kinds and colours were saved, some of them voided
    for (int kind : {bills::kPayment, bills::kMoneyReceipt})
        for (bool red : {false, true}) EXPECT_GT((moneySaved[{kind, red}]), 0) << kind << " " << red;
    EXPECT_GT(db.scalar("SELECT count(*) FROM tblMoney WHERE fcancellation = 1").toInt(), 0);
    // receipts from orders were kept, and received quantities stood on the orders
    EXPECT_GT(db.scalar("SELECT count(*) FROM icstockbillentry WHERE fAInterId <> 0").toInt(), 0);
    EXPECT_GT(db.scalar("SELECT count(*) FROM icorderbillentry WHERE fInQty <> 0 OR fInZS <> 0").toInt(), 0);
    // issues were kept, red ones among them, and some of them took sales order lines
    EXPECT_GT(db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 3 AND frob = 1").toInt(), 0);
    EXPECT_GT(db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 3 AND frob = 0").toInt(), 0);
    EXPECT_GT(db.scalar("SELECT count(*) FROM icorderbillentry WHERE fOutQty <> 0").toInt(), 0);
    // sales orders of both colours were saved and changed, and went through every state change
    for (bool red : {false, true}) EXPECT_GT(ordersSaved[red], 0) << red;
    EXPECT_GT(ordersChanged, 0);
    for (BillOp o : {BillOp::Delete, BillOp::Void, BillOp::Reenable, BillOp::Audit, BillOp::UndoAudit})
        EXPECT_GT(orderStates[int(o)], 0) << int(o);
    // other issues, requisitions and transfers of both colours were saved, transfers within one warehouse
    // and with their warehouses swapped among them, and the switch refused operations for negative stock
    for (int kind : {bills::kOtherIssue, bills::kRequisition, bills::kTransfer})
        for (bool red : {false, true}) EXPECT_GT((saved[{kind, red}]), 0) << kind << " " << red;
    EXPECT_GT(transfersWithinOneWarehouse, 0);
    EXPECT_GT(transfersSwapped, 0);
    // notices of both colours were saved, changed and went through every state change; order lines were
    // notified and notice lines issued
    for (bool red : {false, true}) EXPECT_GT(noticesSaved[red], 0) << red;
    EXPECT_GT(noticesChanged, 0);
    for (BillOp o : {BillOp::Delete, BillOp::Void, BillOp::Reenable, BillOp::Audit, BillOp::UndoAudit})
        EXPECT_GT(noticeStates[int(o)], 0) << int(o);
    EXPECT_GT(db.scalar("SELECT count(*) FROM icorderbillentry WHERE fNoticeQty <> 0").toInt(), 0);
    EXPECT_GT(db.scalar("SELECT count(*) FROM ICNoticeBillentry WHERE fOutQty <> 0").toInt(), 0);
    // finished-goods receipts, other receipts and stocktaking bills of both colours were saved, and changed
    // to another warehouse; stocktaking lines of both signs were saved
    for (int kind : {bills::kFinishedReceipt, bills::kOtherReceipt, bills::kStocktaking}) {
        for (bool red : {false, true}) EXPECT_GT((saved[{kind, red}]), 0) << kind << " " << red;
        EXPECT_GT(movedToOtherWarehouse[kind], 0) << kind;
    }
    for (bool negative : {false, true}) EXPECT_GT(stocktakingLines[negative], 0) << negative;
    EXPECT_GT(refusedNegative, 0);
    // sales invoices of both colours, some copied from orders, went through every state change
    for (bool red : {false, true}) EXPECT_GT(invoicesSaved[red], 0) << red;
    EXPECT_GT(invoiceLinesCopied, 0);
    for (BillOp o : {BillOp::Delete, BillOp::Void, BillOp::Reenable, BillOp::Audit, BillOp::UndoAudit})
        EXPECT_GT(invoiceStates[int(o)], 0) << int(o);
    // amount adjustments of both colours, with amount-only lines and lines with boxes
    EXPECT_GT(adjustmentsSaved[false], 0);
    EXPECT_GT(adjustmentsSaved[true], 0);
    EXPECT_GT(adjustmentLines[false], 0);
    EXPECT_GT(adjustmentLines[true], 0);
    EXPECT_GT(db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 6 AND fcancellation = 0").toInt(),
              0);
    EXPECT_GT(db.scalar("SELECT count(*) FROM icstockbill WHERE fcancellation = 1").toInt() +
                  db.scalar("SELECT count(*) FROM icstockbill WHERE fstatus = 1").toInt(),
              0);
}

INSTANTIATE_TEST_SUITE_P(Steps, LedgerPropertyTest, ::testing::ValuesIn(kParts),
                         [](const ::testing::TestParamInfo<Part>& p) {
                             return std::to_string(p.param.first) + "To" + std::to_string(p.param.last);
                         });

}  // namespace
