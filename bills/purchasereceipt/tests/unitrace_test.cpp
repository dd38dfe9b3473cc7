// Measuring units and the bills that use them, two sessions at once: each change of a unit and each
// save that stores lines in it wait for one another, and the second decides on what the first
// committed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "basedata/basedatastore.h"
#include "basedata/measureunits.h"
#include "bills/framework/billsave.h"
#include "common/stock/unitfactors.h"
#include "common/testsupport/kvtest.h"

using kv::Decimal;
using kv::basedata::BaseDataError;
using kv::basedata::MeasureUnit;
using kv::basedata::MeasureUnitStore;

namespace {

constexpr int kGlue = 17;  // the demo's 环保胶水, kept in 千克

MeasureUnit unitOf(const QString& number, const QString& name, int factor, int id = 0) {
    MeasureUnit u;
    u.id = id;
    u.number = number;
    u.name = name;
    u.factor = Decimal(factor);
    return u;
}

// The refusal of a unit change, empty when it went through.
QString refusalOf(const std::function<void()>& change) {
    try {
        change();
    } catch (const BaseDataError& e) {
        return e.text();
    }
    return {};
}

class UnitRaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        ton = MeasureUnitStore(db).add(unitOf(QStringLiteral("90"), QStringLiteral("吨"), 1000));
    }
    void TearDown() override {
        db.close();
        set.reset();
    }

    // A bill of `kind` with one line of glue in `unit`; empty when it was saved, else its refusal.
    static QString save(kv::Database& on, int kind, int unit, const char* qty) {
        bills::SaveContext ctx;
        ctx.userId = 1;
        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 10);
        h.fields << bills::ColumnValue{QStringLiteral("fsupplyid"), 30};
        if (kind == bills::kPurchaseReceipt) h.fields << bills::ColumnValue{QStringLiteral("fstockid1"), 1};
        bills::BillLineInput l;
        l.columns << bills::ColumnValue{QStringLiteral("fitemid"), kGlue}
                  << bills::ColumnValue{QStringLiteral("fqty2"), Decimal::parse(QString::fromLatin1(qty))}
                  << bills::ColumnValue{QStringLiteral("famount"), Decimal(100)}
                  << bills::ColumnValue{QStringLiteral("funitid"), unit};
        const bills::SaveResult r = bills::BillSaveService(on, *bills::billKind(kind), ctx).insert(h, {l});
        return r.ok ? QString() : r.message;
    }
    static QString receive(kv::Database& on, int unit, const char* qty) {
        return save(on, bills::kPurchaseReceipt, unit, qty);
    }

    // `first` runs on this session and keeps its transaction open while a second session runs
    // `second`; the second must still be waiting when the first commits. Returns what the second said.
    QString race(const std::function<void(kv::Database&)>& first,
                 const std::function<QString(kv::Database&)>& second) {
        std::atomic<bool> done{false};
        QString said;
        bool waited = false;
        {
            kv::Transaction tx(db);
            first(db);
            std::thread other([&] {
                kv::Database own = set->open();
                said = second(own);
                done = true;
            });
            if (kvtest::onPostgres()) {
                // until the second session waits for a lock the first holds, later on a busy machine
                kv::Database watch = set->open();
                kvtest::seenWaiting(watch, 1, [&] { return done.load(); });
            } else {
                // the file's lock: a wait for it shows nowhere but in the second session
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            waited = !done;
            tx.commit();
            other.join();
        }
        EXPECT_TRUE(waited) << "the second session did not wait for the first one's commit";
        return said;
    }

    Decimal glueInStock() {
        return kv::decimalOf(
            db.scalar("SELECT coalesce(sum(fqty2), 0) FROM tblTimeStock WHERE fitemid = ?", {kGlue}));
    }
    int unitRows(const QString& where, const kv::Params& p = {}) {
        return db.scalar(QStringLiteral("SELECT count(*) FROM tblMeasureUnit WHERE ") + where, p).toInt();
    }

    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    int ton = 0;
};

// A unit deleted while a receipt that keeps it is being saved: the delete waits for the receipt and
// then finds the unit in use.
TEST_F(UnitRaceTest, ADeleteWaitsForTheSaveThatKeepsTheUnit) {
    const Decimal before = glueInStock();
    const QString said =
        race([&](kv::Database& s) { EXPECT_EQ(receive(s, ton, "2"), QString()); },
             [&](kv::Database& s) { return refusalOf([&] { MeasureUnitStore(s).remove(ton); }); });
    EXPECT_EQ(said, QStringLiteral("计量单位 吨 已在库存单据中使用，不能删除！"));
    EXPECT_EQ(unitRows(QStringLiteral("fitemid = ?"), {ton}), 1);
    // 2 吨 of the glue, held in 千克
    EXPECT_EQ(glueInStock() - before, Decimal(2000));
}

// A receipt saved while its unit is being deleted: the save waits and then refuses the line whose
// unit is gone, leaving no bill and no stock behind.
TEST_F(UnitRaceTest, ASaveWaitsForTheDeleteAndRefusesTheGoneUnit) {
    const Decimal before = glueInStock();
    const int bills = db.scalar("SELECT count(*) FROM icstockbill").toInt();
    const QString said = race([&](kv::Database& s) { MeasureUnitStore(s).remove(ton); },
                              [&](kv::Database& s) { return receive(s, ton, "2"); });
    EXPECT_EQ(said, kv::LineUnits::goneText(1));
    EXPECT_EQ(said, QStringLiteral("第1行的计量单位已不存在，请重新选择计量单位！"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), bills);
    EXPECT_EQ(glueInStock(), before);
}

// A new factor while a receipt posts in the unit: the change waits and then finds the unit held by
// stock bills; the other way round the receipt waits and posts with the new factor.
TEST_F(UnitRaceTest, AFactorAndAReceiptInItsUnitWaitForEachOther) {
    const Decimal before = glueInStock();
    QString said =
        race([&](kv::Database& s) { EXPECT_EQ(receive(s, ton, "2"), QString()); },
             [&](kv::Database& s) {
                 return refusalOf([&] {
                     MeasureUnitStore(s).change(unitOf(QStringLiteral("90"), QStringLiteral("吨"), 500, ton));
                 });
             });
    EXPECT_EQ(said, QStringLiteral("计量单位 吨 已在库存单据中使用，不能修改换算系数！"));
    EXPECT_EQ(unitRows(QStringLiteral("fitemid = ? AND fXS = 1000"), {ton}), 1);
    EXPECT_EQ(glueInStock() - before, Decimal(2000));

    const int bag = MeasureUnitStore(db).add(unitOf(QStringLiteral("91"), QStringLiteral("袋"), 25));
    said = race(
        [&](kv::Database& s) {
            MeasureUnitStore(s).change(unitOf(QStringLiteral("91"), QStringLiteral("袋"), 50, bag));
        },
        [&](kv::Database& s) { return receive(s, bag, "3"); });
    EXPECT_EQ(said, QString());
    EXPECT_EQ(glueInStock() - before, Decimal(2000 + 150));
}

// Two sessions adding a unit of one code, or of one name: the second waits and is refused.
TEST_F(UnitRaceTest, TheSameCodeOrNameAddedTwiceIsStoredOnce) {
    const struct {
        const char *number1, *name1, *number2, *name2, *refusal;
    } cases[] = {
        {"92", "公斤", "92", "市斤", "计量单位代码 92 已经存在，不能重复！"},
        {"93", "克", "94", "克", "计量单位名称 克 已经存在，不能重复！"},
    };
    for (const auto& c : cases) {
        const QString said = race(
            [&](kv::Database& s) {
                MeasureUnitStore(s).add(unitOf(QString::fromUtf8(c.number1), QString::fromUtf8(c.name1), 1));
            },
            [&](kv::Database& s) {
                return refusalOf([&] {
                    MeasureUnitStore(s).add(
                        unitOf(QString::fromUtf8(c.number2), QString::fromUtf8(c.name2), 1));
                });
            });
        EXPECT_EQ(said, QString::fromUtf8(c.refusal));
    }
    EXPECT_EQ(unitRows(QStringLiteral("fNumber IN ('92', '93', '94')")), 2);
}

// A line naming a unit that no longer exists is refused by every kind that keeps a unit, and
// nothing of the bill is stored.
TEST_F(UnitRaceTest, ASaveRefusesALineWhoseUnitIsGone) {
    db.exec("DELETE FROM tblMeasureUnit WHERE fitemid = ?", {ton});
    const Decimal before = glueInStock();
    for (const int kind : {bills::kPurchaseReceipt, bills::kPurchaseOrder}) {
        const bills::BillKindDef& def = *bills::billKind(kind);
        const int stored = db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(def.headerTable)).toInt();
        EXPECT_EQ(save(db, kind, ton, "1"), QStringLiteral("第1行的计量单位已不存在，请重新选择计量单位！"))
            << kind;
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(def.headerTable)).toInt(), stored);
    }
    EXPECT_EQ(glueInStock(), before);
    // a unit that is there still saves
    EXPECT_EQ(receive(db, 5, "1"), QString());
}

}  // namespace

// Stock holds the base unit; the lines an issue would leave negative are listed in the item's unit.
TEST_F(UnitRaceTest, TheNegativeStockListShowsTheItemsUnit) {
    db.exec("UPDATE ICItem SET fUnitId = ? WHERE fitemid = ?", {ton, kGlue});
    db.exec("UPDATE tblSystemInfo SET fValue = '1' WHERE fTypeId = 42");
    bills::SaveContext ctx;
    ctx.userId = 1;
    bills::BillHeaderInput h;
    h.date = QDate(2026, 1, 10);
    h.fields << bills::ColumnValue{QStringLiteral("fstockid1"), 3};
    bills::BillLineInput l;
    l.columns << bills::ColumnValue{QStringLiteral("fitemid"), kGlue}
              << bills::ColumnValue{QStringLiteral("fbatchno"), QStringLiteral("NEG")}
              << bills::ColumnValue{QStringLiteral("fqty2"), Decimal(500)}
              << bills::ColumnValue{QStringLiteral("funitid"), 5}
              << bills::ColumnValue{QStringLiteral("famount"), Decimal(10)};
    const bills::SaveResult r =
        bills::BillSaveService(db, *bills::billKind(bills::kOtherIssue), ctx).insert(h, {l});
    ASSERT_FALSE(r.ok);
    ASSERT_EQ(r.negativeLines.size(), 1);
    EXPECT_EQ(r.negativeLines[0].batchNo, QStringLiteral("NEG"));
    EXPECT_EQ(r.negativeLines[0].qty2, Decimal::parse(QStringLiteral("-0.5")));
}
