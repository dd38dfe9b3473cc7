/*
 * Saves one bill of each kind whose tables exist, changes it, and checks that the database moved
 * by the amounts the posting code computes from the stored bill. The fixture builds headers and
 * lines from the kind's own description, so no kind has a hand-written bill here. For each kind
 * the source bills are saved and audited first. The tables are then read into a snapshot before
 * the save, after it and after the change, and each pair of snapshots is compared with the
 * computed effects. Kinds run one after another in the same database, so only differences between
 * snapshots mean anything, not absolute totals.
 */
#include <gtest/gtest.h>

#include <map>

#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "bills/framework/posting.h"
#include "bills/framework/testsupport/storedposting.h"
#include "common/stock/stockeffect.h"
#include "common/testsupport/kvtest.h"

using bills::BillHeaderInput;
using bills::BillKindDef;
using bills::BillLineInput;
using bills::ColumnValue;
using kv::Decimal;

namespace {

constexpr int kSupplier = 9001, kCustomer = 9002;
constexpr int kStockA = 9101, kStockB = 9102;
constexpr int kFinished = 9201, kRaw = 9202;  // ftype 1 and 2: sources that count by item kind differ

// What a save moved, read from the tables: current stock by key, the two partners' balances and the
// running totals of every source line the kind's links name.
struct Moves {
    std::map<kv::StockKey, kv::StockMeasures> stock;
    std::map<QString, std::map<qint64, Decimal>> partners;  // table -> partner -> balance
    // The table name inside the key is lower-cased by read(); the inner map's field name keeps the
    // spelling of the source link.
    std::map<bills::SourceLineKey, std::map<QString, Decimal>> sources;
};

class PostingEquivalenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        db.exec(
            "INSERT INTO tblSupply (fitemid, fnumber, fname, famount, fInitAmount) VALUES (?, 'S', 'S', 0, "
            "0)",
            {kSupplier});
        db.exec(
            "INSERT INTO tblOrganization (fitemid, fnumber, fname, famount, fInitAmount) VALUES (?, 'C', "
            "'C', 0, "
            "0)",
            {kCustomer});
        db.exec("INSERT INTO ICItem (fitemid, fnumber, fname, ftype) VALUES (?, 'F1', 'F1', 1)", {kFinished});
        db.exec("INSERT INTO ICItem (fitemid, fnumber, fname, ftype) VALUES (?, 'R1', 'R1', 2)", {kRaw});
        // negative stock is asked about, and every save here is confirmed
        db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 42");
        ctx.userId = 1;
    }
    void TearDown() override {
        // The connection is closed before the account set it was opened from is released. The
        // members are declared in the order that gives the same sequence on destruction.
        db.close();
        set.reset();
    }

    // Sets a column only where the table has it, so callers can offer the same fields to
    // differently shaped tables. A name already in the list, in whatever case, gets the new value
    // instead of a second entry, so the last call wins.
    void put(QList<ColumnValue>& cols, const QString& table, const QString& name, const kv::Value& v) {
        if (!db.columnsOf(table).contains(name.toLower())) return;
        for (ColumnValue& c : cols)
            if (c.first.compare(name, Qt::CaseInsensitive) == 0) {
                c.second = v;
                return;
            }
        cols << ColumnValue{name, v};
    }

    BillHeaderInput headerOf(const BillKindDef& k) {
        BillHeaderInput h;
        h.date = QDate(2026, 1, 10);
        const QString& t = k.headerTable;
        if (k.movesStock) {
            put(h.fields, t, "fstockid1", kStockA);
            if (kv::StockEffect::kindOf(k.kind) == kv::StockEffect::Kind::Transfer)
                put(h.fields, t, "fstockid2", kStockB);
        }
        // The two standard warehouse fields are left out because put() replaces values: a
        // transfer's second warehouse would otherwise turn from kStockB into kStockA, and the bill
        // would move goods within one warehouse.
        for (const QString& f : k.warehouseFields)
            if (f.compare("fstockid1", Qt::CaseInsensitive) != 0 &&
                f.compare("fstockid2", Qt::CaseInsensitive) != 0)
                put(h.fields, t, f, kStockA);
        if (k.partner != bills::Partner::None && kv::isPlainIdentifier(k.partnerField))
            put(h.fields, t, k.partnerField, k.partner == bills::Partner::Supplier ? kSupplier : kCustomer);
        // A header-only kind gets no lines from linesOf(), so its amount has to stand in the
        // header.
        if (bills::isHeaderOnly(k)) h.fields << ColumnValue{"famount", Decimal::parse("123.45")};
        return h;
    }

    // Two lines, one of each item kind; with `sources` each draws on the line of that number of
    // every source bill.
    QList<BillLineInput> linesOf(const BillKindDef& k, const char* qty, const QList<qint64>& sources = {},
                                 int count = 2) {
        // Each measure has its own multiplier, so that mixed-up columns give a wrong number
        // instead of an equal one. With qty "2" the first line has fqty 2, fqty2 6, fzs 4, fweight
        // 4.5 and famount 20; the second has famount 21. The weight does not follow the quantity.
        QList<BillLineInput> out;
        if (bills::isHeaderOnly(k)) return out;
        const QString& t = k.lineTable;
        for (int i = 0; i < count; ++i) {
            BillLineInput l;
            l.entryId = i + 1;
            put(l.columns, t, "fitemid", i == 0 ? kFinished : kRaw);
            put(l.columns, t, "fqty", Decimal::parse(qty));
            put(l.columns, t, "fqty2", Decimal::parse(qty) * Decimal(3));
            put(l.columns, t, "fzs", Decimal::parse(qty) * Decimal(2));
            put(l.columns, t, "fweight", Decimal::parse("4.5"));
            put(l.columns, t, "famount", Decimal::parse(qty) * Decimal(10) + Decimal(i));
            // compare() gives non-zero for different names, so this runs only when the partner
            // amount has a column of its own. That column gets 22 for qty "2", against 20 or 21 in
            // famount, which shows which of the two reached the balance.
            if (!k.partnerAmountField.isEmpty() &&
                k.partnerAmountField.compare("famount", Qt::CaseInsensitive))
                put(l.columns, t, k.partnerAmountField, Decimal::parse(qty) * Decimal(11));
            // `sources` runs parallel to the kind's links by position, and 0 marks a link without
            // a source bill. Line i + 1 points at entry i + 1, the number linesOf() also gave the
            // source bill's line.
            for (qsizetype s = 0; s < k.sources.size() && s < sources.size(); ++s) {
                if (sources[s] == 0) continue;
                put(l.columns, t, k.sources[s].lineInterField, qlonglong(sources[s]));
                put(l.columns, t, k.sources[s].lineEntryField, i + 1);
            }
            out << l;
        }
        return out;
    }

    // An audited bill of `kind` without sources of its own, of the partner a bill of `user` has; 0
    // when there is no such kind.
    qint64 auditedSource(int kind, const BillKindDef& user) {
        const BillKindDef* s = bills::billKind(kind);
        if (!s || bills::isHeaderOnly(*s)) return 0;
        BillHeaderInput h = headerOf(*s);
        // The partner is written under the using kind's field name, and only if the source's
        // header table has that column; it then replaces what headerOf() put there.
        if (user.partner != bills::Partner::None && kv::isPlainIdentifier(user.partnerField))
            put(h.fields, s->headerTable, user.partnerField,
                user.partner == bills::Partner::Supplier ? kSupplier : kCustomer);
        // Quantity 9 is more than the 2 and the 5 that the test later draws on each line. Failures
        // are reported with EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        const bills::SaveResult r = bills::BillSaveService(db, *s, ctx).insert(h, linesOf(*s, "9"), true);
        EXPECT_TRUE(r.ok) << s->caption.toStdString() << ": " << r.message.toStdString();
        const bills::OpResult a = bills::BillStateService(db, *s, 1).run(bills::BillOp::Audit, {r.id});
        EXPECT_TRUE(a.ok) << s->caption.toStdString() << ": " << a.message.toStdString();
        return r.id;
    }

    Moves read(const BillKindDef& k) {
        Moves m;
        // The columns are taken by position: the first seven build the stock key and the last five
        // the measures, so the SELECT list and both initialisers must keep the same order.
        for (const QVariantList& r : db.select("SELECT fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, "
                                               "fdj, fqty, fqty2, fzs, fweight, "
                                               "famount FROM tblTimeStock"))
            m.stock[{r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toString(), r[4].toInt(), r[5].toInt(),
                     r[6].toInt()}] = {kv::decimalOf(r[7]), kv::decimalOf(r[8]), kv::decimalOf(r[9]),
                                       kv::decimalOf(r[10]), kv::decimalOf(r[11])};
        for (const auto& [table, id] :
             {std::pair{QString("tblSupply"), kSupplier}, {QString("tblOrganization"), kCustomer}})
            m.partners[table.toLower()][id] =
                db.scalarDecimal(QString("SELECT famount FROM %1 WHERE fitemid = ?").arg(table), {id});
        // All lines of a source table are read, not just those drawn on, so a total changed on the
        // wrong line shows up as well. A NULL total reads as 0.
        for (const bills::SourceLink& s : k.sources) {
            if (!db.hasTable(s.sourceLineTable)) continue;
            for (const QString& f : {s.qtyTotalField, s.pieceTotalField}) {
                if (f.isEmpty()) continue;
                for (const QVariantList& r :
                     db.select(QString("SELECT fInterId, fEntryId, coalesce(%1, 0) FROM %2")
                                   .arg(f, s.sourceLineTable)))
                    m.sources[{s.sourceLineTable.toLower(), r[0].toLongLong(), r[1].toLongLong()}][f] =
                        kv::decimalOf(r[2]);
            }
        }
        return m;
    }

    // Posting's effects of the bill as stored.
    bills::BillEffects stored(const BillKindDef& k, qint64 id) {
        const QList<bills::EffectBill> b = billtest::storedEffectBills(db, k, {id});
        EXPECT_EQ(b.size(), 1);
        // The empty result keeps b[0] from being reached when the bill was not found; the
        // expectation above has already failed the test by then.
        return b.isEmpty() ? bills::BillEffects{} : bills::Posting::effectsOf(k, b[0]);
    }

    // The tables moved from `before` to `after` exactly by `e`.
    void expectMovedBy(const Moves& before, const Moves& after, const bills::BillEffects& e,
                       const char* what) {
        // The keys of both snapshots are joined, since a save can add a stock row or remove one. A
        // row with quantity 2 before and no row after counts as a move of -2.
        std::map<kv::StockKey, kv::StockMeasures> keys = before.stock;
        keys.insert(after.stock.begin(), after.stock.end());
        for (const auto& [key, unused] : keys) {
            kv::StockMeasures moved;
            if (auto it = after.stock.find(key); it != after.stock.end()) moved += it->second;
            if (auto it = before.stock.find(key); it != before.stock.end()) moved += -it->second;
            kv::StockMeasures want;
            // A key the effects don't mention keeps an empty `want`, so stock the bill has no
            // business with must stay unchanged.
            if (auto it = e.stock.find(key); it != e.stock.end()) want = it->second.m;
            const QString at = QString("%1 stock %2/%3").arg(what).arg(key.stockId).arg(key.itemId);
            EXPECT_EQ(moved.qty, want.qty) << at.toStdString();
            EXPECT_EQ(moved.qty2, want.qty2) << at.toStdString();
            EXPECT_EQ(moved.zs, want.zs) << at.toStdString();
            EXPECT_EQ(moved.weight, want.weight) << at.toStdString();
            EXPECT_EQ(moved.amount, want.amount) << at.toStdString();
        }
        for (const auto& [table, balances] : after.partners)
            for (const auto& [id, balance] : balances) {
                // Stays zero for the partner table the bill doesn't post to, so the other
                // partner's balance is checked for not moving.
                Decimal want;
                if (e.partnerTable.toLower() == table)
                    if (auto it = e.partners.find(id); it != e.partners.end()) want = it->second;
                EXPECT_EQ(balance - before.partners.at(table).at(id), want) << what << " partner " << id;
            }
        for (const auto& [key, fields] : after.sources)
            for (const auto& [field, total] : fields) {
                Decimal was, want;
                // at() finds the field because both snapshots are read through the same kind's
                // links, which fill the same fields for each line.
                if (auto it = before.sources.find(key); it != before.sources.end())
                    was = it->second.at(field);
                // Field names are compared without regard to case, as the effects may spell them
                // differently from the link; matching entries are added up.
                if (auto it = e.sources.find(key); it != e.sources.end())
                    for (const auto& [f, v] : it->second)
                        if (f.compare(field, Qt::CaseInsensitive) == 0) want += v;
                EXPECT_EQ(total - was, want)
                    << what << " source " << key.inter << "/" << key.entry << " " << field.toStdString();
            }
    }

    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    bills::SaveContext ctx;
};

// Looks at whether there are entries, not at their amounts: an entry of zero still counts as a
// move.
bool movesAnything(const bills::BillEffects& e) {
    return !e.stock.empty() || !e.partners.empty() || !e.sources.empty();
}

// Whatever way a save's statements travel on the engine, a new bill and a change of it move current
// stock, the partner balance and the source lines' totals exactly by what Posting computes for the
// bill as stored (a change: its new effects less its old).
TEST_F(PostingEquivalenceTest, EveryKindsSaveMovesWhatPostingComputes) {
    for (const BillKindDef& k : bills::allBillKinds()) {
        if (!db.hasTable(k.headerTable) || (!bills::isHeaderOnly(k) && !db.hasTable(k.lineTable))) continue;
        SCOPED_TRACE(k.caption.toStdString());
        QList<qint64> sources;
        // A link without a usable source adds a 0 instead of being skipped, which keeps the
        // positions in step with k.sources.
        for (const bills::SourceLink& s : k.sources) sources << auditedSource(s.sourceKind, k);
        bills::BillSaveService save(db, k, ctx);
        const BillHeaderInput h = headerOf(k);

        // Read only after the source bills are saved and audited, so that their own stock and
        // balances belong to the starting point and not to the move being checked.
        const Moves before = read(k);
        const bills::SaveResult r = save.insert(h, linesOf(k, "2", sources), true);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        const Moves afterNew = read(k);
        const bills::BillEffects saved = stored(k, r.id);
        if (!movesAnything(saved)) continue;
        expectMovedBy(before, afterNew, saved, "new");

        // The change raises the quantity and drops the second line, so both an altered and a
        // removed line are covered. For fqty the first item's effect goes from 2 to 5 and the
        // second's from 2 to nothing, before the kind's sign.
        const bills::SaveResult c = save.update(r.id, h, linesOf(k, "5", sources, 1), true);
        ASSERT_TRUE(c.ok) << c.message.toStdString();
        bills::BillEffects change = stored(k, r.id);
        // `saved` had to be computed before the update, since stored() reads the bill as it is
        // now. Subtracting it leaves the net change, with the dropped line's effects reversed.
        change.add(saved, -1);
        expectMovedBy(afterNew, read(k), change, "change");
    }
}

}  // namespace
