/*
 * Saves one bill of each stock-moving kind into a single demo account set and compares snapshots
 * of the stock table taken before the save, after it and after a rebuild. A snapshot maps the
 * stock key to its measures, so what a bill moved is the difference of two sums, whichever rows
 * the save touched. The bills pile up from kind to kind, so each round measures from its own
 * earlier snapshot and not from fixed totals.
 */
#include <gtest/gtest.h>

#include <map>

#include "bills/framework/billkind.h"
#include "bills/framework/billsave.h"
#include "common/rows.h"
#include "common/stock/stockprocs.h"
#include "common/testsupport/kvtest.h"

using kv::Decimal;
using kv::StockEffect;

namespace {

// Columns 0 to 6 form the key and 7 to 11 the measures, by position, so the SELECT list and the
// two initialisers must change together. Rows equal in all seven key columns would leave only the
// last one read.
std::map<kv::StockKey, kv::StockMeasures> currentStock(kv::Database& db) {
    std::map<kv::StockKey, kv::StockMeasures> out;
    kv::Rows q = db.exec(
        "SELECT fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, fqty, fqty2, fzs, fweight, "
        "famount "
        "FROM tblTimeStock");
    while (q.next())
        out[kv::StockKey{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString(),
                         q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt()}] = {
            kv::decimalAt(q, 7), kv::decimalAt(q, 8), kv::decimalAt(q, 9), kv::decimalAt(q, 10),
            kv::decimalAt(q, 11)};
    return out;
}

// Exact on all five measures, with no tolerance: a difference in one of them is a mismatch.
bool same(const kv::StockMeasures& a, const kv::StockMeasures& b) {
    return a.qty == b.qty && a.qty2 == b.qty2 && a.zs == b.zs && a.weight == b.weight && a.amount == b.amount;
}

QString text(const kv::StockMeasures& m) {
    return QStringList{m.qty.toString(), m.qty2.toString(), m.zs.toString(), m.weight.toString(),
                       m.amount.toString()}
        .join(u'/');
}

// Only the sign counts, not its size: -1 with 7.56 gives -7.56, and 0 gives zero whatever the
// value.
Decimal times(int sign, const Decimal& v) { return sign > 0 ? v : sign < 0 ? -v : Decimal(); }

// Every stock kind's record names its stock effect, common/stock reads the same effect, and a bill of the
// kind saved through the framework moves stock as that effect's sides say, where the rebuild from the
// bills puts it too. A record that forgets its effect would save without moving stock while the rebuild
// agreed, since both read the same table.
TEST(StockKinds, EachStockKindPostsItsRecordsEffectAndTheRebuildAgrees) {
    kvtest::AccountSet set(kv::AccountTemplate::Demo);
    kv::Database db = set.open();
    QString message;
    // Rebuilding first makes the starting stock agree with the bills already there; otherwise the
    // comparison after the first save could fail over differences that save did not cause.
    ASSERT_EQ(kv::StockRebuild::run(db, &message), 1) << message.toStdString();
    bills::SaveContext ctx;
    ctx.userId = 1;
    const int warehouse1 = 1, warehouse2 = 2, item = 12;
    // Five different values, so measures swapped on the way to the stock table show up as a
    // mismatch.
    const kv::StockMeasures line{Decimal(2), Decimal(3), Decimal(21), Decimal::parse("7.56"), Decimal(140)};

    int stockKinds = 0;
    for (const bills::BillKindDef& k : bills::allBillKinds()) {
        if (!k.movesStock) continue;
        ++stockKinds;
        const std::string name = k.caption.toStdString();
        EXPECT_NE(k.stockEffect, StockEffect::Kind::None) << name << ": the record names no stock effect";
        EXPECT_EQ(StockEffect::kindOf(k.kind), k.stockEffect) << name;
        const std::vector<StockEffect::Side> sides = StockEffect::sidesOf(k.stockEffect);

        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 15);
        h.fields << bills::ColumnValue{"fstockid1", warehouse1};
        if (k.warehouseFields.contains(QStringLiteral("fstockid2")))
            h.fields << bills::ColumnValue{"fstockid2", warehouse2};
        if (k.partner != bills::Partner::None)
            h.fields << bills::ColumnValue{k.partnerField, k.partner == bills::Partner::Supplier ? 30 : 21};
        bills::BillLineInput l;
        l.columns << bills::ColumnValue{"fitemid", item} << bills::ColumnValue{"fqty", line.qty}
                  << bills::ColumnValue{"fqty2", line.qty2} << bills::ColumnValue{"fzs", line.zs}
                  << bills::ColumnValue{"fweight", line.weight} << bills::ColumnValue{"famount", line.amount};

        const auto before = currentStock(db);
        // an issue may leave stock negative: the user says yes
        const auto r = bills::BillSaveService(db, k, ctx).insert(h, {l}, true);
        ASSERT_TRUE(r.ok) << name << ": " << r.message.toStdString();
        auto after = currentStock(db);

        // what the record's effect says the bill does, side by side
        std::map<int, kv::StockMeasures> want;
        // Sides add up, so two on the same warehouse are summed. A side of quantity -1 at the
        // first and one of +1 at the second give -2 and 2 for the line's quantity of 2.
        for (const StockEffect::Side& s : sides) {
            kv::StockMeasures& m = want[s.warehouse == 2 ? warehouse2 : warehouse1];
            m += {times(s.qty, line.qty), times(s.qty2, line.qty2), times(s.zs, line.zs),
                  times(s.weight, line.weight), times(s.amount, line.amount)};
        }
        // Both warehouses are checked even when no side names one: its entry is then created as
        // zero, and any movement there fails.
        for (int w : {warehouse1, warehouse2}) {
            kv::StockMeasures moved;
            // Summing over places, batches and prices, then taking off the earlier sum, also
            // counts a row the save removed.
            for (const auto& [key, m] : after)
                if (key.stockId == w && key.itemId == item) moved += m;
            for (const auto& [key, m] : before)
                if (key.stockId == w && key.itemId == item) moved += -m;
            EXPECT_TRUE(same(moved, want[w]))
                << name << " at warehouse " << w << ": moved " << text(moved).toStdString() << ", effect "
                << text(want[w]).toStdString();
        }

        // the rebuild from the bills leaves the posted stock as it is
        ASSERT_EQ(kv::StockRebuild::run(db, &message), 1) << name << ": " << message.toStdString();
        const auto rebuilt = currentStock(db);
        // The lookups below miss rows that only the rebuild produced; the equal sizes rule those
        // out.
        EXPECT_EQ(rebuilt.size(), after.size()) << name;
        for (const auto& [key, m] : after) {
            const auto it = rebuilt.find(key);
            EXPECT_TRUE(it != rebuilt.end() && same(it->second, m))
                << name << ": item " << key.itemId << " at " << key.stockId << " posted "
                << text(m).toStdString() << ", rebuilt "
                << (it == rebuilt.end() ? std::string("nothing") : text(it->second).toStdString());
        }
    }
    // Without a single stock kind the loop would check nothing and still pass.
    EXPECT_GT(stockKinds, 0);
}

}  // namespace
