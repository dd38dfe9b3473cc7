// The numbers and identifiers a new bill gets through the save service, on both engines: the number
// as its kind's pattern makes it, freed numbers reused once, no number spent by a failed save, and
// no gap when many sessions save at once.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "bills/framework/billnumbering.h"
#include "bills/framework/billsave.h"
#include "common/testsupport/kvtest.h"

using bills::BillHeaderInput;
using bills::BillLineInput;
using bills::BillNumbering;
using bills::BillSaveService;
using kv::Decimal;

namespace {

constexpr int kSupplier = 9001;
constexpr int kStock = 9101;
constexpr int kItem = 9201;
const QDate kDay(2026, 1, 10);

BillHeaderInput head() {
    BillHeaderInput h;
    h.date = kDay;
    h.fields << bills::ColumnValue{"fstockid1", kStock} << bills::ColumnValue{"fsupplyid", kSupplier};
    return h;
}

BillLineInput line(int qty = 1) {
    BillLineInput l;
    l.columns << bills::ColumnValue{"fitemid", kItem} << bills::ColumnValue{"fqty2", Decimal(qty)}
              << bills::ColumnValue{"famount", Decimal(qty)};
    return l;
}

// A line the database refuses: the save fails in its last statement on PostgreSQL, after posting.
BillLineInput badLine() {
    BillLineInput l = line();
    l.columns << bills::ColumnValue{"fnosuchcolumn", 1};
    return l;
}

// Runs `work`, and ends the test program when it has not finished within `seconds`: a search that does
// not end fails here instead of holding up the whole run.
void withinSeconds(int seconds, const std::function<void()>& work) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watch([&] {
        std::unique_lock<std::mutex> held(m);
        if (!cv.wait_for(held, std::chrono::seconds(seconds), [&] { return done; })) {
            std::fprintf(stderr, "not finished after %d s\n", seconds);
            std::_Exit(1);
        }
    });
    work();
    {
        const std::lock_guard<std::mutex> held(m);
        done = true;
    }
    cv.notify_one();
    watch.join();
}

void addSupplier(kv::Database& db) {
    db.exec(
        "INSERT INTO tblSupply (fitemid, fnumber, fname, famount, fInitAmount) VALUES (?, 'S', 'S', 0, 0)",
        {kSupplier});
}

class SaveNumbersTest : public ::testing::Test {
protected:
    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        addSupplier(db);
        ctx.userId = 1;
    }
    void TearDown() override {
        db.close();
        set.reset();
    }
    void setRule(const QString& pattern, int last, int length, const QVariant& yearDigits) {
        db.exec(
            "UPDATE tblMaxBillNo SET fPreLetter = ?, fBillNo = ?, fLength = ?, fYLength = ? WHERE fTypeId = "
            "2",
            {pattern, last, length, yearDigits});
    }
    int lastNo() { return db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 2").toInt(); }
    QStringList freed() {
        QStringList out;
        for (const QVariantList& r :
             db.select("SELECT finterid FROM tblBillNoAdd WHERE fTypeId = 2 ORDER BY finterid"))
            out << r[0].toString();
        return out;
    }
    QString storedSequence(qint64 id) {
        return db.scalar("SELECT fBillNumber FROM icstockbill WHERE finterid = ?", {qlonglong(id)})
            .toString();
    }
    bills::SaveResult save(const QList<BillLineInput>& lines = {line()}) {
        return BillSaveService(db, *bills::billKind(2), ctx).insert(head(), lines);
    }

    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    bills::SaveContext ctx;
};

TEST_F(SaveNumbersTest, NumbersFollowTheKindsPattern) {
    struct Case {
        const char* pattern;
        QVariant yearDigits;
        int last, length;
        const char* freed;  // a freed number, reused
        const char* number;
        const char* sequence;
    } cases[] = {
        {"CG年月日序号", 4, 41, 4, nullptr, "CG202601100042", "0042"},
        {"CG年月序号", QVariant(), 41, 4, nullptr, "CG26010042", "0042"},  // NULL reads as 2
        {"CG年序号", 0, 41, 4, nullptr, "CG0042", "0042"},
        {"CG年序号", 9, 41, 4, nullptr, "CG20260042", "0042"},  // at most the four digits of the year
        {"月-月序号", 4, 6, 3, nullptr, "01-01007", "007"},
        {"NO序号", 4, 999, 3, nullptr, "NO1000", "1000"},  // a longer number is not cut
        {"NO序号", 4, 50, 4, "07", "NO0007", "0007"},      // a freed number takes the kind's width
        {"NO序号", 4, 50, 2, "00123", "NO123", "123"},
    };
    ctx.reuseFreedNumbers = true;
    for (const Case& c : cases) {
        db.exec("DELETE FROM tblBillNoAdd");
        setRule(QString::fromUtf8(c.pattern), c.last, c.length, c.yearDigits);
        if (c.freed) BillNumbering::release(db, 2, QString::fromUtf8(c.freed));
        const auto r = save();
        ASSERT_TRUE(r.ok) << c.pattern << ": " << r.message.toStdString();
        EXPECT_EQ(r.billNo, QString::fromUtf8(c.number)) << c.pattern;
        EXPECT_EQ(storedSequence(r.id), QString::fromUtf8(c.sequence)) << c.pattern;
        EXPECT_EQ(lastNo(), c.freed ? c.last : c.last + 1) << c.pattern;
        EXPECT_TRUE(freed().isEmpty()) << c.pattern;
        db.exec("DELETE FROM icstockbill");  // the next case may give the same number again
    }
}

TEST_F(SaveNumbersTest, FreedNumbersAreTakenLowestFirstAndAFreedCopyOfANewNumberGoes) {
    setRule(QStringLiteral("NO序号"), 10, 4, 4);
    for (const char* s : {"0011", "0005", "0003"}) BillNumbering::release(db, 2, QString::fromLatin1(s));
    ctx.reuseFreedNumbers = false;
    auto a = save();
    ASSERT_TRUE(a.ok) << a.message.toStdString();
    EXPECT_EQ(a.billNo, "NO0011");  // the counter's number; its freed copy is no longer free
    EXPECT_EQ(freed(), (QStringList{"0003", "0005"}));
    ctx.reuseFreedNumbers = true;
    EXPECT_EQ(save().billNo, "NO0003");
    EXPECT_EQ(save().billNo, "NO0005");
    EXPECT_EQ(save().billNo, "NO0012");
    EXPECT_TRUE(freed().isEmpty());
    EXPECT_EQ(lastNo(), 12);
}

// A save that fails after its posting, in the statement that draws the number, gives the number (and
// a reused freed number) back; the next save gets them.
TEST_F(SaveNumbersTest, AFailedSaveSpendsNoNumber) {
    setRule(QStringLiteral("NO序号"), 10, 4, 4);
    BillNumbering::release(db, 2, QStringLiteral("0004"));
    for (bool reuse : {true, false}) {
        ctx.reuseFreedNumbers = reuse;
        const auto r = save({line(), badLine()});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(lastNo(), 10);
        EXPECT_EQ(freed(), QStringList{"0004"});
        EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 0);
        EXPECT_TRUE(db.scalarDecimal("SELECT coalesce(sum(fqty2), 0) FROM tblTimeStock").isZero());
    }
    ctx.reuseFreedNumbers = true;
    EXPECT_EQ(save().billNo, "NO0004");
    EXPECT_EQ(save().billNo, "NO0011");
}

// Two sessions reusing freed numbers at once do not queue: a freed number another session holds is
// skipped, and it is still free when that session gives it back.
TEST_F(SaveNumbersTest, AFreedNumberAnotherSessionHoldsIsSkipped) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "one writer at a time holds a SQLite file";
    setRule(QStringLiteral("NO序号"), 10, 4, 4);
    BillNumbering::release(db, 2, QStringLiteral("0003"));
    BillNumbering::release(db, 2, QStringLiteral("0005"));
    kv::Database other = set->open();
    other.begin();
    other.select("SELECT finterid FROM tblBillNoAdd WHERE fTypeId = 2 AND finterid = '0003' FOR UPDATE");
    db.setStatementTimeout(5);
    ctx.reuseFreedNumbers = true;
    const auto r = save();
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.billNo, "NO0005");
    other.rollback();
    EXPECT_EQ(save().billNo, "NO0003");
    EXPECT_EQ(save().billNo, "NO0011");
    EXPECT_TRUE(freed().isEmpty());
}

// A save that waits in its last statement holds no identifier: the counter its header table shares
// with other kinds was drawn and let go before, so another kind's save goes on meanwhile.
TEST_F(SaveNumbersTest, ASaveWaitingInItsLastStatementHoldsNoIdentifier) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "one writer at a time holds a SQLite file";
    constexpr int kCustomer = 9051, kOtherStock = 9102;
    db.exec(
        "INSERT INTO tblOrganization (fitemid, fnumber, fname, famount, fInitAmount) VALUES (?, 'C', 'C', 0, "
        "0)",
        {kCustomer});
    // another session writes, without committing yet, a bill with the number the receipt will get
    kv::Database holder = set->open();
    holder.begin();
    holder.exec(
        "INSERT INTO icstockbill (finterid, fbillno, ftrantype) VALUES (999999, 'CGRK2026010001', 2)");
    bills::SaveResult waiting;
    std::thread receipt([&] {
        kv::Database db2 = set->open();
        waiting = BillSaveService(db2, *bills::billKind(2), ctx).insert(head(), {line()});
    });
    // the receipt reaches its last statement and waits there on the number's unique key
    kv::Database watch = set->open();
    for (int i = 0; i < 200; ++i) {
        if (watch.scalar("SELECT count(*) FROM pg_locks WHERE NOT granted").toInt() > 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    kv::Database issuer = set->open();
    issuer.setStatementTimeout(5);
    BillHeaderInput h;
    h.date = kDay;
    h.fields << bills::ColumnValue{"fstockid1", kOtherStock} << bills::ColumnValue{"fcustomerid", kCustomer};
    const auto issue = BillSaveService(issuer, *bills::billKind(3), ctx).insert(h, {line()}, true);
    holder.rollback();
    receipt.join();
    EXPECT_TRUE(issue.ok) << issue.message.toStdString();
    EXPECT_TRUE(waiting.ok) << waiting.message.toStdString();
    EXPECT_NE(issue.id, waiting.id);
}

// Two sessions save one typed number at once: both find it free, then wait (here on their supplier's
// balance, which another session holds) before they write it. The one that writes second is refused
// with the kind's own text, as when the number was stored before, and leaves nothing behind.
TEST_F(SaveNumbersTest, TwoSessionsSavingOneTypedNumberStoreItOnce) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "one writer at a time holds a SQLite file";
    ctx.typedNumbers = true;
    BillHeaderInput typed = head();
    typed.typedBillNo = QStringLiteral("X-1");
    kv::Database holder = set->open();
    holder.begin();
    holder.exec("SELECT famount FROM tblSupply WHERE fitemid = ? FOR UPDATE", {kSupplier});
    bills::SaveResult saved[2];
    std::vector<std::thread> savers;
    for (int i = 0; i < 2; ++i)
        savers.emplace_back([&, i] {
            kv::Database own = set->open();
            saved[i] = BillSaveService(own, *bills::billKind(2), ctx).insert(typed, {line(i + 1)});
        });
    kv::Database watch = set->open();
    bool bothWait = false;
    for (int i = 0; i < 400 && !bothWait; ++i) {
        bothWait = kvtest::lockWaiters(watch) >= 2;
        if (!bothWait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(bothWait);
    holder.rollback();
    for (auto& t : savers) t.join();
    const int kept = saved[0].ok ? 0 : 1;
    ASSERT_TRUE(saved[kept].ok) << saved[kept].message.toStdString();
    EXPECT_FALSE(saved[1 - kept].ok);
    EXPECT_EQ(saved[1 - kept].message, QStringLiteral("单据编号不能重复!"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbillentry").toInt(), 1);
    EXPECT_EQ(db.scalarDecimal("SELECT sum(fqty2) FROM tblTimeStock WHERE fitemid = ?", {kItem}),
              Decimal(kept + 1));
    EXPECT_EQ(db.scalarDecimal("SELECT famount FROM tblSupply WHERE fitemid = ?", {kSupplier}),
              Decimal(kept + 1));
}

// A save held up after it has moved stock, before its number, holds no number: another save of the same
// kind (its own warehouse and supplier) goes on meanwhile and takes the next number, and the held save takes
// the one after it.
TEST_F(SaveNumbersTest, ASaveHeldUpAfterItsStockHoldsNoNumber) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "one writer at a time holds a SQLite file";
    constexpr int kOtherStock = 9102, kOtherSupplier = 9002;
    db.exec(
        "INSERT INTO tblSupply (fitemid, fnumber, fname, famount, fInitAmount) VALUES (?, 'S2', 'S2', 0, 0)",
        {kOtherSupplier});
    ASSERT_TRUE(save().ok);
    // the removal of a stock row left with nothing waits for a lock another session holds
    db.exec(
        "CREATE FUNCTION kvtest_hold() RETURNS trigger AS $$ BEGIN PERFORM pg_advisory_xact_lock(4242); "
        "RETURN OLD; END $$ LANGUAGE plpgsql");
    db.exec(
        "CREATE TRIGGER kvtest_hold BEFORE DELETE ON tblTimeStock FOR EACH ROW EXECUTE FUNCTION "
        "kvtest_hold()");
    kv::Database holder = set->open();
    holder.begin();
    holder.exec("SELECT pg_advisory_xact_lock(4242)");
    bills::SaveResult held;
    std::thread emptying([&] {
        kv::Database db2 = set->open();
        held = BillSaveService(db2, *bills::billKind(2), ctx).insert(head(), {line(-1)});
    });
    kv::Database watch = set->open();
    bool waiting = false;
    for (int i = 0; i < 200 && !waiting; ++i) {
        waiting = watch.scalar("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted")
                      .toInt() > 0;
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(waiting);
    kv::Database other = set->open();
    other.setStatementTimeout(5);
    BillHeaderInput h = head();
    h.fields[0] = bills::ColumnValue{"fstockid1", kOtherStock};
    h.fields[1] = bills::ColumnValue{"fsupplyid", kOtherSupplier};
    const auto next = BillSaveService(other, *bills::billKind(2), ctx).insert(h, {line()});
    holder.rollback();
    emptying.join();
    EXPECT_TRUE(next.ok) << next.message.toStdString();
    EXPECT_EQ(next.billNo, "CGRK2026010002");
    ASSERT_TRUE(held.ok) << held.message.toStdString();
    EXPECT_EQ(held.billNo, "CGRK2026010003");
    EXPECT_EQ(storedSequence(held.id), "0003");
    EXPECT_EQ(lastNo(), 3);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblTimeStock WHERE fstockid = ?", {kStock}).toInt(), 0);
}

// Numbers typed ahead of the counter, in the drawing kind or in another kind of the same header table
// (the stock kinds share one unique number index): every following drawn save passes them, the counter
// ends past them, and the window offers the number the next save then stores.
TEST_F(SaveNumbersTest, DrawnNumbersPassNumbersTypedAhead) {
    constexpr int kOtherStock = 9102;
    struct Case {
        const char* name;
        int typedKind, drawnKind;
        int drawnBefore;  // drawn saves of the drawing kind before the typed ones
        QStringList typed;
        int counterAfterTyped;  // of the drawing kind
        QStringList drawn;
    } cases[] = {
        {.name = "same kind",
         .typedKind = 2,
         .drawnKind = 2,
         .drawnBefore = 1,
         .typed = {"CGRK2026010004", "CGRK2026010005"},
         .counterAfterTyped = 3,
         .drawn = {"CGRK2026010006", "CGRK2026010007", "CGRK2026010008", "CGRK2026010009"}},
        {.name = "across kinds",
         .typedKind = 2,
         .drawnKind = 9,
         .drawnBefore = 0,
         .typed = {"DB2026010003"},
         .counterAfterTyped = 0,
         .drawn = {"DB2026010001", "DB2026010002", "DB2026010004", "DB2026010005"}},
    };
    for (const Case& c : cases) {
        db.exec("DELETE FROM icstockbillentry");
        db.exec("DELETE FROM icstockbill");
        db.exec("DELETE FROM tblTimeStock");
        db.exec("UPDATE tblMaxBillNo SET fBillNo = 0");
        auto saveAs = [&](int kind, const QString& typedNo) {
            BillHeaderInput h = head();
            if (kind == 9) h.fields[1] = bills::ColumnValue{"fstockid2", kOtherStock};
            h.typedBillNo = typedNo;
            ctx.typedNumbers = !typedNo.isEmpty();
            return BillSaveService(db, *bills::billKind(kind), ctx).insert(h, {line()}, true);
        };
        for (int i = 0; i < c.drawnBefore; ++i) ASSERT_TRUE(saveAs(c.drawnKind, {}).ok) << c.name;
        for (const QString& no : c.typed) {
            const auto r = saveAs(c.typedKind, no);
            ASSERT_TRUE(r.ok) << c.name << ": " << r.message.toStdString();
            EXPECT_EQ(r.billNo, no);
        }
        const auto counter = [&] {
            return db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = ?", {c.drawnKind}).toInt();
        };
        EXPECT_EQ(counter(), c.counterAfterTyped) << c.name;
        for (const QString& expected : c.drawn) {
            EXPECT_EQ(BillNumbering::preview(db, c.drawnKind, kDay, false).billNo, expected) << c.name;
            const auto r = saveAs(c.drawnKind, {});
            ASSERT_TRUE(r.ok) << c.name << ": " << r.message.toStdString();
            EXPECT_EQ(r.billNo, expected) << c.name;
            EXPECT_EQ(storedSequence(r.id), expected.right(4)) << c.name;
        }
        EXPECT_EQ(counter(), c.drawn.last().right(4).toInt()) << c.name;
        // a typed number that is taken is still refused, whichever kind holds it
        const auto again = saveAs(c.drawnKind, c.typed.first());
        EXPECT_FALSE(again.ok) << c.name;
        EXPECT_EQ(again.message, QStringLiteral("单据编号不能重复!")) << c.name;
        EXPECT_EQ(counter(), c.drawn.last().right(4).toInt()) << c.name;
    }
}

// The search past stored numbers ends, and still passes every one: here each bill of the table carries
// one of the numbers from the counter's next on, so the number after all of them is the first free one.
TEST_F(SaveNumbersTest, DrawnNumbersPassEveryStoredNumberAhead) {
    db.exec("DELETE FROM icstockbillentry");
    db.exec("DELETE FROM icstockbill");
    db.exec("DELETE FROM tblTimeStock");
    setRule(QStringLiteral("NO序号"), 0, 4, 4);
    for (int n = 1; n <= 5; ++n)
        db.exec("INSERT INTO icstockbill (finterid, fbillno, ftrantype) VALUES (?, ?, ?)",
                {900000 + n, QStringLiteral("NO") + BillNumbering::pad(n, 4), n % 2 ? 2 : 9});
    EXPECT_EQ(BillNumbering::preview(db, 2, kDay, false).billNo, "NO0006");
    const auto r = save();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.billNo, "NO0006");
    EXPECT_EQ(lastNo(), 6);
}

// A pattern without 序号 gives one number (for a date, when it has 年 月 日): the first bill takes it,
// and each later draw of it is refused with the kind's text at once, storing and spending nothing,
// whether or not freed numbers are reused. A typed number is still saved, and another period's number
// is still free.
TEST_F(SaveNumbersTest, APatternWithoutASequenceIsRefusedOnceItsNumberIsTaken) {
    db.setStatementTimeout(30);
    struct Case {
        const char* pattern;
        const char* number;
        const char* nextPeriod;  // the number a bill of February gets; null: refused too
    } cases[] = {{"QQ", "QQ", nullptr}, {"QQ年月", "QQ202601", "QQ202602"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        db.exec("DELETE FROM icstockbillentry");
        db.exec("DELETE FROM icstockbill");
        db.exec("DELETE FROM tblTimeStock");
        db.exec("DELETE FROM tblBillNoAdd");
        setRule(QString::fromUtf8(c.pattern), 0, 4, 4);
        ctx.typedNumbers = false;
        ctx.reuseFreedNumbers = false;
        withinSeconds(60, [&] {
            const auto first = save();
            ASSERT_TRUE(first.ok) << first.message.toStdString();
            EXPECT_EQ(first.billNo, QString::fromUtf8(c.number));
            BillNumbering::release(db, 2, QStringLiteral("0007"));
            for (const bool reuse : {false, true}) {
                ctx.reuseFreedNumbers = reuse;
                EXPECT_EQ(BillNumbering::preview(db, 2, kDay, reuse).billNo, QString::fromUtf8(c.number));
                const auto again = save({line(5)});
                EXPECT_FALSE(again.ok) << reuse;
                EXPECT_EQ(again.message, QStringLiteral("单据编号不能重复!")) << reuse;
                EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), 1);
                EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbillentry").toInt(), 1);
                EXPECT_EQ(db.scalarDecimal("SELECT sum(fqty2) FROM tblTimeStock WHERE fitemid = ?", {kItem}),
                          Decimal(1));
                EXPECT_EQ(lastNo(), 1);
                EXPECT_EQ(freed(), QStringList{"0007"});
            }
            ctx.reuseFreedNumbers = false;
            BillHeaderInput feb = head();
            feb.date = QDate(2026, 2, 3);
            const auto later = BillSaveService(db, *bills::billKind(2), ctx).insert(feb, {line()});
            EXPECT_EQ(later.ok, c.nextPeriod != nullptr);
            if (c.nextPeriod) {
                EXPECT_EQ(later.billNo, QString::fromUtf8(c.nextPeriod));
            } else {
                EXPECT_EQ(later.message, QStringLiteral("单据编号不能重复!"));
            }
            ctx.typedNumbers = true;
            for (const char* typed : {"T-1", "T-2"}) {
                BillHeaderInput h = head();
                h.typedBillNo = QString::fromLatin1(typed);
                const auto r = BillSaveService(db, *bills::billKind(2), ctx).insert(h, {line()});
                ASSERT_TRUE(r.ok) << r.message.toStdString();
                EXPECT_EQ(r.billNo, QString::fromLatin1(typed));
            }
        });
    }
}

// A pattern set in the table, outside the numbering window, whose number is longer than fbillno's 50
// characters: the save is refused by that text on both engines (SQLite would store the number), whether
// its posting goes with its header or before it and whether the number is the counter's or a freed one,
// and it leaves nothing: no bill, stock and balance as they were, the counter and the freed numbers
// given back. A number of 50 characters, and a typed number whatever the pattern, are saved.
TEST_F(SaveNumbersTest, ADrawnNumberLongerThanItsColumnIsRefusedByName) {
    ASSERT_TRUE(save({line(5)}).ok);  // stock for a line that lowers it
    const QString refusal = QStringLiteral(
        "生成的单据编号超过了允许的长度(50个字符),单据没有保存!请在单据编号及名称管理中缩短前缀。");
    auto xs = [](int n, const char* tokens) { return QString(n, u'X') + QString::fromUtf8(tokens); };
    struct Case {
        const char* what;
        QString pattern;
        int last;
        int qty;            // a line of -1 lowers stock: its posting goes before the header
        const char* freed;  // reused
        const char* typed;  // a typed number instead of the drawn one
        QString number;     // stored; empty: refused
    } cases[] = {
        {"52 characters", xs(48, "序号"), 0, 1, nullptr, nullptr, {}},
        {"lowering stock", xs(48, "序号"), 0, -1, nullptr, nullptr, {}},
        {"a freed number", xs(48, "序号"), 0, 1, "0007", nullptr, {}},
        {"the date's parts", xs(40, "年月日序号"), 0, 1, nullptr, nullptr, {}},
        {"grown past its length", xs(46, "序号"), 9999, 1, nullptr, nullptr, {}},
        {"typed", xs(48, "序号"), 0, 1, nullptr, "T-1", QStringLiteral("T-1")},
        {"50 characters", xs(46, "序号"), 41, -1, nullptr, nullptr, xs(46, "0042")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec("DELETE FROM tblBillNoAdd");
        setRule(c.pattern, c.last, 4, 4);
        if (c.freed) BillNumbering::release(db, 2, QString::fromLatin1(c.freed));
        ctx.reuseFreedNumbers = c.freed != nullptr;
        ctx.typedNumbers = c.typed != nullptr;
        BillHeaderInput h = head();
        if (c.typed) h.typedBillNo = QString::fromLatin1(c.typed);
        const int headers = db.scalar("SELECT count(*) FROM icstockbill").toInt();
        const int lines = db.scalar("SELECT count(*) FROM icstockbillentry").toInt();
        const Decimal stock =
            db.scalarDecimal("SELECT sum(fqty2) FROM tblTimeStock WHERE fitemid = ?", {kItem});
        const Decimal balance =
            db.scalarDecimal("SELECT famount FROM tblSupply WHERE fitemid = ?", {kSupplier});
        const auto r = BillSaveService(db, *bills::billKind(2), ctx).insert(h, {line(c.qty)});
        if (!c.number.isEmpty()) {
            ASSERT_TRUE(r.ok) << r.message.toStdString();
            EXPECT_EQ(r.billNo, c.number);
            EXPECT_EQ(
                db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {qlonglong(r.id)}).toString(),
                c.number);
            continue;
        }
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, refusal);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill").toInt(), headers);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbillentry").toInt(), lines);
        EXPECT_EQ(db.scalarDecimal("SELECT sum(fqty2) FROM tblTimeStock WHERE fitemid = ?", {kItem}), stock);
        EXPECT_EQ(db.scalarDecimal("SELECT famount FROM tblSupply WHERE fitemid = ?", {kSupplier}), balance);
        EXPECT_EQ(lastNo(), c.last);
        EXPECT_EQ(freed(), c.freed ? QStringList{QString::fromLatin1(c.freed)} : QStringList{});
    }
}

// A stored bill moved to another month takes that month's parts of the kind's pattern: a pattern set in
// the table meanwhile that makes its number longer than fbillno holds refuses the change by that text,
// and the bill keeps its number, date and lines. Within its month it keeps the number it carries.
TEST_F(SaveNumbersTest, ABillRenumberedPastItsColumnIsRefusedByName) {
    const auto stored = save();
    ASSERT_TRUE(stored.ok) << stored.message.toStdString();
    setRule(QString(42, u'X') + QStringLiteral("年月序号"), 1, 4, 4);  // 52 characters
    auto stayed = [&] {
        EXPECT_EQ(db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {qlonglong(stored.id)})
                      .toString(),
                  stored.billNo);
        EXPECT_EQ(db.scalarDecimal("SELECT sum(fqty2) FROM tblTimeStock WHERE fitemid = ?", {kItem}),
                  Decimal(1));
    };
    BillHeaderInput h = head();
    h.date = QDate(2026, 2, 3);
    const auto moved = BillSaveService(db, *bills::billKind(2), ctx).update(stored.id, h, {line(2)});
    EXPECT_FALSE(moved.ok);
    EXPECT_EQ(
        moved.message,
        QStringLiteral(
            "生成的单据编号超过了允许的长度(50个字符),单据没有保存!请在单据编号及名称管理中缩短前缀。"));
    stayed();
    EXPECT_EQ(db.scalar("SELECT fdate FROM icstockbill WHERE finterid = ?", {qlonglong(stored.id)}).toDate(),
              kDay);
    h.date = QDate(2026, 1, 28);
    const auto kept = BillSaveService(db, *bills::billKind(2), ctx).update(stored.id, h, {line(1)});
    ASSERT_TRUE(kept.ok) << kept.message.toStdString();
    EXPECT_EQ(kept.billNo, stored.billNo);
    stayed();
}

// A stored bill keeps the number it carries, typed or drawn, when it is changed with typed numbers
// switched off, as long as its date stays in the numbering period (here the month); moved to another
// month its own sequence takes that month's parts.
TEST_F(SaveNumbersTest, AChangedBillKeepsItsNumberWithinItsPeriod) {
    struct Case {
        const char* typed;  // null: drawn
        QDate date;
        const char* number;  // after the change; null: as stored
    } cases[] = {
        {"CGRK2026010004", kDay, nullptr},
        {"CGRK2026010004", QDate(2026, 1, 28), nullptr},
        {"CGRK2026010004", QDate(2026, 2, 3), "CGRK202602%1"},
        {"手工-77", kDay, nullptr},
        {"手工-77", QDate(2026, 2, 3), "CGRK202602%1"},
        {nullptr, QDate(2026, 1, 28), nullptr},
        {nullptr, QDate(2026, 2, 3), "CGRK202602%1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed ? c.typed : "drawn") + " " +
                     c.date.toString(Qt::ISODate).toStdString());
        db.exec("DELETE FROM icstockbillentry");
        db.exec("DELETE FROM icstockbill");
        db.exec("DELETE FROM tblTimeStock");
        db.exec("UPDATE tblMaxBillNo SET fBillNo = 0 WHERE fTypeId = 2");
        ASSERT_TRUE(save().ok);  // an earlier bill, so that a typed bill's sequence is not its number's
        ctx.typedNumbers = c.typed != nullptr;
        BillHeaderInput h = head();
        if (c.typed) h.typedBillNo = QString::fromUtf8(c.typed);
        const auto stored = BillSaveService(db, *bills::billKind(2), ctx).insert(h, {line()});
        ASSERT_TRUE(stored.ok) << stored.message.toStdString();
        const QString sequence = storedSequence(stored.id);
        ctx.typedNumbers = false;
        h.typedBillNo.clear();
        h.date = c.date;
        const auto changed = BillSaveService(db, *bills::billKind(2), ctx).update(stored.id, h, {line(2)});
        ASSERT_TRUE(changed.ok) << changed.message.toStdString();
        const QString expected = c.number ? QString::fromUtf8(c.number).arg(sequence) : stored.billNo;
        EXPECT_EQ(changed.billNo, expected);
        EXPECT_EQ(db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {qlonglong(stored.id)})
                      .toString(),
                  expected);
        EXPECT_EQ(storedSequence(stored.id), sequence);
    }
}

// A number typed by a session that commits while a drawn save waits on it in its last statement: the
// drawn save is not refused, it saves again past the number.
TEST_F(SaveNumbersTest, ADrawnSaveWaitingOnANumberTypedMeanwhileSavesPastIt) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "one writer at a time holds a SQLite file";
    kv::Database holder = set->open();
    holder.begin();
    holder.exec(
        "INSERT INTO icstockbill (finterid, fbillno, ftrantype) VALUES (999999, 'CGRK2026010001', 4)");
    bills::SaveResult waiting;
    std::thread receipt([&] {
        kv::Database db2 = set->open();
        waiting = BillSaveService(db2, *bills::billKind(2), ctx).insert(head(), {line()});
    });
    kv::Database watch = set->open();
    bool waits = false;
    for (int i = 0; i < 400 && !waits; ++i) {
        waits = kvtest::lockWaiters(watch) >= 1;
        if (!waits) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(waits);
    holder.commit();
    receipt.join();
    ASSERT_TRUE(waiting.ok) << waiting.message.toStdString();
    EXPECT_EQ(waiting.billNo, "CGRK2026010002");
    EXPECT_EQ(lastNo(), 2);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbillentry").toInt(), 1);
}

// A save that fails after its draw passed stored numbers gives back the whole step: the counter stays
// where it was and the next save passes the same numbers.
TEST_F(SaveNumbersTest, AFailedSaveGivesBackTheNumbersItPassed) {
    db.exec("INSERT INTO icstockbill (finterid, fbillno, ftrantype) VALUES (999998, 'CGRK2026010001', 4)");
    db.exec("INSERT INTO icstockbill (finterid, fbillno, ftrantype) VALUES (999999, 'CGRK2026010002', 2)");
    EXPECT_FALSE(save({line(), badLine()}).ok);
    EXPECT_EQ(lastNo(), 0);
    const auto r = save();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.billNo, "CGRK2026010003");
    EXPECT_EQ(lastNo(), 3);
}

// A freed number whose bill number another bill now carries is not given out, neither offered nor
// drawn; it stays freed, as a bill of another date may still take it.
TEST_F(SaveNumbersTest, AFreedNumberThatIsTakenIsPassed) {
    setRule(QStringLiteral("NO序号"), 10, 4, 4);
    db.exec("INSERT INTO icstockbill (finterid, fbillno, ftrantype) VALUES (999999, 'NO0003', 9)");
    db.exec("INSERT INTO icstockbill (finterid, fbillno, ftrantype) VALUES (999998, 'NO0011', 9)");
    BillNumbering::release(db, 2, QStringLiteral("0003"));
    BillNumbering::release(db, 2, QStringLiteral("0005"));
    ctx.reuseFreedNumbers = true;
    EXPECT_EQ(BillNumbering::preview(db, 2, kDay, true).billNo, "NO0005");
    auto r = save();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.billNo, "NO0005");
    EXPECT_EQ(lastNo(), 10);
    EXPECT_EQ(BillNumbering::preview(db, 2, kDay, true).billNo, "NO0012");
    r = save();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.billNo, "NO0012");
    EXPECT_EQ(lastNo(), 12);
    EXPECT_EQ(freed(), QStringList{"0003"});
}

// A missing identifier counter starts above the highest identifier stored, as every writer starts it.
TEST_F(SaveNumbersTest, AMissingIdentifierCounterStartsAboveTheStoredBills) {
    const auto first = save();
    ASSERT_TRUE(first.ok);
    db.exec("UPDATE icstockbill SET finterid = 500 WHERE finterid = ?", {qlonglong(first.id)});
    db.exec("DELETE FROM tblMaxNum WHERE lower(ftablename) = 'icstockbill'");
    const auto r = save();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.id, 501);
    EXPECT_EQ(db.scalar("SELECT fmaxnum FROM tblMaxNum WHERE lower(ftablename) = 'icstockbill'").toInt(),
              501);
    EXPECT_EQ(save().id, 502);
}

// A bill with more lines than one statement carries writes them in statements of their own, still in
// its transaction: a failed save leaves no line and spends no number.
TEST_F(SaveNumbersTest, ABillTooLargeForOneStatementKeepsItsNumberRules) {
    QList<BillLineInput> lines;
    int total = 0;
    for (int i = 0; i < 5200; ++i) {
        lines << line(1 + i % 3);
        total += 1 + i % 3;
    }
    QList<BillLineInput> failing = lines;
    failing << badLine();
    EXPECT_FALSE(save(failing).ok);
    EXPECT_EQ(lastNo(), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbillentry").toInt(), 0);
    const auto r = save(lines);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.billNo, "CGRK2026010001");
    EXPECT_EQ(
        db.scalar("SELECT count(*) FROM icstockbillentry WHERE finterid = ?", {qlonglong(r.id)}).toInt(),
        5200);
    EXPECT_EQ(db.scalarDecimal("SELECT fAllAmount FROM icstockbill WHERE finterid = ?", {qlonglong(r.id)}),
              Decimal(total));
}

// Sessions saving at once, some saves failing and some reusing freed numbers: every freed number is
// given exactly once, the counter's numbers follow on without a gap, and no identifier repeats.
TEST(SaveNumbersConcurrency, FreedNumbersGoOnceAndNoGapOpens) {
    kvtest::AccountSet set(kv::AccountTemplate::Demo);
    const QList<int> freedNumbers{2, 4, 6, 8, 10, 12, 14};
    {
        kv::Database db = set.open();
        addSupplier(db);
        db.exec("UPDATE tblMaxBillNo SET fPreLetter = 'NO序号', fBillNo = 20, fLength = 4 WHERE fTypeId = 2");
        for (int n : freedNumbers) BillNumbering::release(db, 2, BillNumbering::pad(n, 4));
    }
    constexpr int kThreads = 8;
    const int each = kvtest::onPostgres() ? 12 : 6;
    std::vector<std::vector<std::pair<qint64, QString>>> got(kThreads);
    std::vector<QStringList> unexpected(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            kv::Database db = set.open();
            bills::SaveContext ctx;
            ctx.userId = 1;
            for (int i = 0; i < each; ++i) {
                const bool fails = i % 4 == 3;
                ctx.reuseFreedNumbers = !fails && (i + t) % 2 == 0;
                const auto r = BillSaveService(db, *bills::billKind(2), ctx)
                                   .insert(head(), fails ? QList<BillLineInput>{line(), badLine()}
                                                         : QList<BillLineInput>{line()});
                if (r.ok && !fails)
                    got[t].emplace_back(r.id, r.billNo);
                else if (r.ok == fails)
                    unexpected[t] << r.message;
            }
        });
    for (auto& th : threads) th.join();
    for (const QStringList& u : unexpected) EXPECT_TRUE(u.isEmpty()) << u.join(u'\n').toStdString();
    std::set<qint64> ids;
    std::set<QString> numbers;
    size_t saved = 0;
    for (const auto& v : got)
        for (const auto& [id, no] : v) {
            ids.insert(id);
            numbers.insert(no);
            ++saved;
        }
    EXPECT_EQ(ids.size(), saved);
    std::set<QString> expected;
    for (int n : freedNumbers) expected.insert(QStringLiteral("NO") + BillNumbering::pad(n, 4));
    for (int n = 21; expected.size() < saved; ++n)
        expected.insert(QStringLiteral("NO") + BillNumbering::pad(n, 4));
    EXPECT_EQ(numbers, expected);
    kv::Database db = set.open();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblBillNoAdd WHERE fTypeId = 2").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 2").toInt(),
              20 + int(saved) - freedNumbers.size());
    EXPECT_EQ(db.scalarDecimal("SELECT sum(fqty2) FROM tblTimeStock WHERE fitemid = ?", {kItem}),
              Decimal(int(saved)));
}

// Sessions drawing numbers while another types numbers a little ahead of the counter: every drawn save
// succeeds, a typed number is refused only when taken, and every sequence up to the counter is a bill's
// own or the sequence of a typed number.
TEST(SaveNumbersConcurrency, DrawsPassNumbersTypedMeanwhile) {
    kvtest::AccountSet set(kv::AccountTemplate::Demo);
    {
        kv::Database db = set.open();
        addSupplier(db);
        db.exec("UPDATE tblMaxBillNo SET fPreLetter = 'NO序号', fBillNo = 0, fLength = 4 WHERE fTypeId = 2");
    }
    constexpr int kDrawers = 16;
    const int each = kvtest::onPostgres() ? 8 : 3;
    std::vector<QStringList> unexpected(kDrawers + 1);
    QStringList typedStored;
    std::vector<std::thread> threads;
    for (int t = 0; t < kDrawers; ++t)
        threads.emplace_back([&, t] {
            kv::Database db = set.open();
            bills::SaveContext ctx;
            ctx.userId = 1;
            for (int i = 0; i < each; ++i) {
                const auto r = BillSaveService(db, *bills::billKind(2), ctx).insert(head(), {line()});
                if (!r.ok) unexpected[t] << r.message;
            }
        });
    std::thread typer([&] {
        kv::Database db = set.open();
        bills::SaveContext ctx;
        ctx.userId = 1;
        ctx.typedNumbers = true;
        for (int i = 0; i < 40; ++i) {
            const int last = db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 2").toInt();
            BillHeaderInput h = head();
            h.typedBillNo = QStringLiteral("NO") + BillNumbering::pad(last + 1 + i % 4, 4);
            const auto r = BillSaveService(db, *bills::billKind(2), ctx).insert(h, {line()});
            if (r.ok)
                typedStored << r.billNo;
            else if (r.message != QStringLiteral("单据编号不能重复!"))
                unexpected[kDrawers] << r.message;
        }
    });
    for (auto& th : threads) th.join();
    typer.join();
    for (const QStringList& u : unexpected) EXPECT_TRUE(u.isEmpty()) << u.join(u'\n').toStdString();
    kv::Database db = set.open();
    const int counter = db.scalar("SELECT fBillNo FROM tblMaxBillNo WHERE fTypeId = 2").toInt();
    std::set<int> sequences, typedSequences;
    int drawn = 0;
    for (const QVariantList& row : db.select("SELECT fbillno, fBillNumber FROM icstockbill")) {
        const QString no = row[0].toString();
        const int seq = row[1].toString().toInt();
        EXPECT_TRUE(sequences.insert(seq).second) << seq;
        if (typedStored.contains(no)) {
            typedSequences.insert(no.mid(2).toInt());
        } else {
            ++drawn;
            EXPECT_EQ(no, QStringLiteral("NO") + row[1].toString());
        }
    }
    EXPECT_EQ(drawn, kDrawers * each);
    EXPECT_EQ(int(sequences.size()), kDrawers * each + int(typedStored.size()));
    for (int n = 1; n <= counter; ++n)
        EXPECT_TRUE(sequences.count(n) || typedSequences.count(n)) << "sequence " << n << " lost";
    EXPECT_LE(*sequences.rbegin(), counter);
}

}  // namespace
