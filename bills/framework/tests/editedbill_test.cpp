#include "bills/framework/editedbill.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "bills/framework/billview.h"
#include "bills/framework/testsupport/billfixture.h"
#include "common/dberror.h"
#include "common/rows.h"
#include "common/testsupport/pgrelay.h"

using bills::EditedBill;
using kv::Decimal;

namespace {

// The bill being edited, driven as its window drives it, on the purchase receipt.
class EditedBillTest : public billtest::BillKindFixture {
public:
    EditedBillTest() : BillKindFixture(bills::kPurchaseReceipt) {}
    void SetUp() override {
        BillKindFixture::SetUp();
        bills::createBillView(db, bills::kPurchaseReceipt);
        layout = bills::BillLayout::load(db, bills::kPurchaseReceipt, 1, true);
    }
    // The lines of the kind's layout, as its window gives them to the bill.
    void giveLines(EditedBill& b) { b.setLines(std::make_unique<bills::BillLines>(layout, 20, &kind())); }
    // The bill's lines as its save takes them.
    static QList<bills::BillLineInput> linesOf(EditedBill& b) {
        QString error;
        const QList<bills::BillLineInput> in = b.lines()->lineInputs(b.isRed(), &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return in;
    }
    const bills::BillKindDef& kind() { return *bills::billKind(bills::kPurchaseReceipt); }
    static bills::BillHeaderInput header(QDate date, bool red = false) {
        bills::BillHeaderInput h;
        h.date = date;
        h.red = red;
        h.fields << bills::ColumnValue{"fsupplyid", 30} << bills::ColumnValue{"fstockid1", 1};
        return h;
    }
    // One raw-material line of `qty` at 10 a unit; `entryId` names a stored line.
    static bills::BillLineInput line(int qty, qint64 entryId = 0) {
        bills::BillLineInput l;
        l.entryId = entryId;
        l.columns << bills::ColumnValue{"fitemid", 15} << bills::ColumnValue{"fqty2", Decimal(qty)}
                  << bills::ColumnValue{"famount", Decimal(qty * 10)};
        return l;
    }
    qint64 saveNew(QDate date, int qty = 4, bool red = false) {
        EditedBill b(kind());
        b.setRed(red);
        const bills::SaveResult r = b.save(db, ctx, header(date, red), {line(red ? -qty : qty)}, false);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.id;
    }
    int bills() { return db.scalar("SELECT count(*) FROM icstockbill").toInt(); }
    Decimal rawStock() { return billtest::stockOf(db, 1, 15, "fqty2"); }
    bills::BillLayout layout;
    // On PostgreSQL: paging to `key` over a connection whose rows stop part-way throws, and what
    // `held` expects of the bill held still holds.
    void browseCutPartWay(EditedBill& b, const char* key, const std::function<void()>& held) {
        if (!kvtest::onPostgres()) return;
        kvtest::PgRelay relay;
        kv::Database relayed = kv::Database::open(relay.through(set->spec()), set->password());
        relay.cutAfterRows(556);
        EXPECT_THROW(b.browse(relayed, key), kv::DbError);
        ASSERT_EQ(relay.cut(), 1);
        held();
    }
    // A plain header field on a column of its own, as the layout designer adds one, in the layout and
    // the kind's view.
    void addNoteField() {
        db.exec("ALTER TABLE icstockbill ADD fnote VARCHAR(10)");
        db.exec(
            "INSERT INTO tblBillInfo (fTypeId, fIndex, FCaption, fFieldName, FCanNull, FFieldType, "
            "fItemClassId, "
            "fLeft, fTop, fWidth, fTabIndex, fSystemType, fIsInsert, fIsVisible) VALUES "
            "(2, 3, '摘要：', 'fnote', 1, 0, '0', 240, 600, 3600, 2, 1, 1, 1)");
        bills::createBillView(db, bills::kPurchaseReceipt);
        layout = bills::BillLayout::load(db, bills::kPurchaseReceipt, 1, true);
    }
    // The layout's index of the header field of `fieldName`; the first plain field for none.
    int fieldIndex(const char* fieldName = nullptr) const {
        for (const bills::HeaderFieldDef& h : layout.header)
            if (fieldName ? h.fieldName.compare(QLatin1String(fieldName), Qt::CaseInsensitive) == 0
                          : h.fieldType == 0 && !h.fieldName.isEmpty())
                return h.index;
        ADD_FAILURE() << "no header field " << (fieldName ? fieldName : "plain");
        return -1;
    }
    // A bill whose header values are typed into it as its window's fields write them.
    void fillHeader(EditedBill& b, QDate date, const QString& note) {
        b.setHeaderFields(layout.header);
        bills::BillHeader& h = b.header();
        h.setDate(date);
        h.setText(fieldIndex("fsupplyid"), "01");
        h.setStored(fieldIndex("fsupplyid"), bills::makeStored(30, "01"));
        h.setText(fieldIndex("fstockid1"), "01");
        h.setStored(fieldIndex("fstockid1"), bills::makeStored(1, "01"));
        h.setText(fieldIndex(), note);
    }
    // A new bill saved from the header values it holds.
    qint64 saveHeld(EditedBill& b, const QList<bills::BillLineInput>& lines = {line(4)}) {
        bills::BillHeaderInput h;
        int bad = -1;
        EXPECT_TRUE(b.headerInput(QString(), &h, &bad)) << bad;
        const bills::SaveResult r = b.save(db, ctx, h, lines, false);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.id;
    }
    qint64 saveWithHeader(QDate date, const QString& note,
                          const QList<bills::BillLineInput>& lines = {line(4)}) {
        EditedBill b(kind());
        fillHeader(b, date, note);
        return saveHeld(b, lines);
    }
    QString storedNo(qint64 id) {
        return db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {qlonglong(id)}).toString();
    }
};

// Paging to a bill whose rows stop part-way (its session ends) throws, and the bill held stays the one
// read before, its lines with it, at its place in the list, the list as it was, also when the step went
// over a bill deleted meanwhile; read again, the next bill is taken whole. The deleted bill is stepped
// over and leaves the list.
TEST_F(EditedBillTest, ABrowsedBillIsTakenOnlyOnceReadWhole) {
    const qint64 first = saveNew(QDate(2026, 1, 10));
    const qint64 gone = saveNew(QDate(2026, 1, 11));
    QList<bills::BillLineInput> many;
    for (int i = 0; i < 3000; ++i) many << line(1);
    EditedBill writer(kind());
    ASSERT_TRUE(writer.save(db, ctx, header(QDate(2026, 1, 12)), many, false).ok);
    const qint64 big = writer.id();
    db.exec("DELETE FROM icstockbillentry WHERE finterid = ?", {qlonglong(gone)});
    db.exec("DELETE FROM icstockbill WHERE finterid = ?", {qlonglong(gone)});

    EditedBill b(kind());
    giveLines(b);
    b.setNavigation({QString::number(first), QString::number(gone), QString::number(big)});
    ASSERT_TRUE(b.open(db, first));
    auto expectOnFirst = [&] {
        EXPECT_EQ(b.id(), first);
        EXPECT_EQ(b.lines()->itemRowCount(), 1);
        EXPECT_EQ(b.navigationIndex(), 0);
        EXPECT_EQ(b.storedBillNo(), storedNo(first));
        EXPECT_EQ(b.storedDate(), QDate(2026, 1, 10));
        EXPECT_EQ(b.reached(), EditedBill::Reached::Opened);
        EXPECT_EQ(b.navigationIds().size(), 3);
    };
    browseCutPartWay(b, "Next", expectOnFirst);  // past the deleted bill, into the long one
    browseCutPartWay(b, "End", expectOnFirst);
    const std::optional<QList<bills::StoredRow>> rows = b.browse(db, "End");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 3000);
    EXPECT_EQ(b.lines()->itemRowCount(), 3000);
    EXPECT_EQ(b.id(), big);
    EXPECT_EQ(b.navigationIndex(), 2);
    EXPECT_TRUE(b.atLast());
    EXPECT_EQ(b.reached(), EditedBill::Reached::Browsed);

    int steppedOver = 0;
    ASSERT_TRUE(b.browse(db, "Back", &steppedOver));
    EXPECT_EQ(steppedOver, 1);
    EXPECT_EQ(b.id(), first);
    EXPECT_EQ(b.lines()->itemRowCount(), 1);
    EXPECT_EQ(b.navigationIds(), QStringList({QString::number(first), QString::number(big)}));
    EXPECT_EQ(b.navigationIndex(), 0);
    ASSERT_TRUE(b.browse(db, "Next", &steppedOver));
    EXPECT_EQ(steppedOver, 0);
    EXPECT_EQ(b.id(), big);
}

// Paging through five bills, some deleted by another session meanwhile: a deleted bill is stepped over
// and leaves the list, so the next step reaches the bill after it; with none left that way the bill
// held stays, now at that end of the list.
TEST_F(EditedBillTest, PagingStepsOverBillsDeletedMeanwhile) {
    struct Step {
        const char* key;
        int reached;  // position in the five; -1: none, the bill held stays
        int steppedOver;
        bool atFirst, atLast;
    };
    struct Case {
        const char* what;
        QList<int> deleted;  // positions in the five
        int from;
        QList<Step> steps;
    };
    const QList<Case> cases = {
        {"the third, 前进 from the second",
         {2},
         1,
         {{"Next", 3, 1, false, false}, {"Next", 4, 0, false, true}}},
        {"the third and fourth", {2, 3}, 1, {{"Next", 4, 2, false, true}, {"Back", 1, 0, false, false}}},
        {"the bills around the third",
         {1, 3},
         0,
         {{"Next", 2, 1, false, false}, {"Next", 4, 1, false, true}}},
        {"the last", {4}, 3, {{"Next", -1, 1, false, true}, {"Back", 2, 0, false, false}}},
        {"every bill after the second",
         {2, 3, 4},
         1,
         {{"Next", -1, 3, false, true}, {"Back", 0, 0, true, false}}},
        {"the second, 后退 from the third",
         {1},
         2,
         {{"Back", 0, 1, true, false}, {"Next", 2, 0, false, false}}},
        {"every bill before the third",
         {0, 1},
         2,
         {{"Back", -1, 2, true, false}, {"Next", 3, 0, false, false}}},
        {"the first two, 首张", {0, 1}, 3, {{"First", 2, 2, true, false}}},
        {"the last, 末张", {4}, 1, {{"End", 3, 1, false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<qint64> ids;
        QStringList list;
        for (int i = 0; i < 5; ++i) {
            ids << saveNew(QDate(2026, 1, 10 + i), 1 + i);
            list << QString::number(ids.last());
        }
        EditedBill b(kind());
        giveLines(b);
        b.setNavigation(list);
        ASSERT_TRUE(b.open(db, ids[c.from]));
        for (const int i : c.deleted) {
            db.exec("DELETE FROM icstockbillentry WHERE finterid = ?", {qlonglong(ids[i])});
            db.exec("DELETE FROM icstockbill WHERE finterid = ?", {qlonglong(ids[i])});
        }
        qint64 held = ids[c.from];
        int gone = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.key);
            int steppedOver = -1;
            const std::optional<QList<bills::StoredRow>> rows = b.browse(db, step.key, &steppedOver);
            EXPECT_EQ(rows.has_value(), step.reached >= 0);
            if (step.reached >= 0) held = ids[step.reached];
            EXPECT_EQ(steppedOver, step.steppedOver);
            gone += qMax(0, steppedOver);
            EXPECT_EQ(b.id(), held);
            // the lines are the bill's own: its quantity is its place in the five
            EXPECT_EQ(b.lines()->number(1, layout.roleColumn(bills::RoleQuantity)),
                      Decimal(int(ids.indexOf(held)) + 1));
            ASSERT_TRUE(b.navigationIndex() >= 0 && b.navigationIndex() < b.navigationIds().size());
            EXPECT_EQ(b.navigationIds()[b.navigationIndex()], QString::number(held));
            EXPECT_EQ(b.atFirst(), step.atFirst);
            EXPECT_EQ(b.atLast(), step.atLast);
        }
        // the bills stepped over left the list; the others stay in their order
        QStringList kept;
        for (int i = 0; i < 5; ++i)
            if (!c.deleted.contains(i)) kept << list[i];
        QStringList left = b.navigationIds();
        EXPECT_EQ(left.size(), 5 - gone);
        left.removeIf([&](const QString& id) { return !kept.contains(id); });
        EXPECT_EQ(left, kept);
        db.exec("DELETE FROM icstockbillentry");
        db.exec("DELETE FROM icstockbill");
    }
}

// After a new bill's save whose COMMIT answer was lost, the next save looks it up: stored as the
// window still shows it, nothing is saved again; changed since, it is a change of the stored bill
// (one bill, its stock following) unless the colour changed or the user may not change bills; its
// COMMIT never reached the server, the bill is new again.
TEST_F(EditedBillTest, TheSaveAfterALostOutcomeGoesToTheBillThatSaveLeft) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "an SQLite file has no connection to lose";
    using Next = EditedBill::AfterLostOutcome;
    struct Case {
        const char* what;
        bool commitLost;  // the COMMIT itself, not its answer
        const char* shownThen;
        bool redThen;
        bool mayChange;
        Next next;
        int billsAfter;
        int stockAfter;  // after the next save, where there is one
    };
    const Case cases[] = {
        {"unchanged", false, "sent", false, true, Next::AlreadySaved, 1, 4},
        {"changed", false, "changed", false, true, Next::SaveChange, 1, 5},
        {"changed to red", false, "changed", true, true, Next::NotSaved, 1, 4},
        {"changed without the right", false, "changed", false, false, Next::NotSaved, 1, 4},
        {"never committed", true, "changed", false, true, Next::SaveNew, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec("DELETE FROM icstockbillentry");
        db.exec("DELETE FROM icstockbill");
        db.exec("DELETE FROM tblTimeStock");
        kvtest::PgRelay relay;
        kv::Database relayed = kv::Database::open(relay.through(set->spec()), set->password());
        EditedBill b(kind());
        c.commitLost ? relay.dropNextCommit() : relay.dropNextCommitAnswer();
        const bills::SaveResult lost = b.save(relayed, ctx, header(QDate(2026, 1, 15)), {line(4)}, false);
        ASSERT_TRUE(lost.outcomeUnknown) << lost.message.toStdString();
        EXPECT_TRUE(b.isNew());
        b.keepLostOutcome(lost, "sent", QDate(2026, 1, 15));
        b.setRed(c.redThen);

        EXPECT_EQ(b.settleLostOutcome(db, c.shownThen, c.mayChange), c.next);
        EXPECT_FALSE(b.outcomeLost());
        EXPECT_EQ(b.isNew(), c.next == Next::SaveNew);
        EXPECT_EQ(b.id(), c.next == Next::SaveNew ? 0 : lost.id);
        if (c.next == Next::SaveChange) {
            EXPECT_EQ(b.storedBillNo(), storedNo(lost.id));
        }
        if (c.next == Next::SaveChange || c.next == Next::SaveNew) {
            const qint64 entry = c.next == Next::SaveChange ? lost.lineIds.value(0) : 0;
            const bills::SaveResult r = b.save(db, ctx, header(QDate(2026, 1, 15)), {line(5, entry)}, false);
            ASSERT_TRUE(r.ok) << r.message.toStdString();
        }
        EXPECT_EQ(bills(), c.billsAfter);
        EXPECT_EQ(rawStock(), Decimal(c.stockAfter));
    }
}

// A new bill takes either colour; a stored one keeps the colour it was stored in, as read; a copy
// keeps it and may change it; a new bill is blue.
TEST_F(EditedBillTest, RedAndBlue) {
    const qint64 blue = saveNew(QDate(2026, 1, 10), 3, false);
    const qint64 red = saveNew(QDate(2026, 1, 11), 3, true);
    EXPECT_EQ(db.scalar("SELECT frob FROM icstockbill WHERE finterid = ?", {qlonglong(red)}).toInt(), 1);
    EXPECT_EQ(rawStock(), Decimal(0));  // the red bill takes back what the blue one brought

    for (const auto& [id, isRed] : {std::pair{red, true}, std::pair{blue, false}}) {
        SCOPED_TRACE(isRed ? "red" : "blue");
        EditedBill b(kind());
        ASSERT_TRUE(b.open(db, id));
        EXPECT_EQ(b.isRed(), isRed);
        EXPECT_TRUE(b.colourFixed());
        EXPECT_FALSE(b.setRed(!isRed));
        EXPECT_EQ(b.isRed(), isRed);
        b.startCopy();
        EXPECT_TRUE(b.isNew());
        EXPECT_EQ(b.id(), 0);
        EXPECT_EQ(b.isRed(), isRed);
        EXPECT_TRUE(b.setRed(!isRed));
        EXPECT_EQ(b.isRed(), !isRed);
        b.setRed(true);
        b.startNew();
        EXPECT_FALSE(b.isRed());
    }
}

// A stored bill moved into another month shows that month's number with its own sequence, and saved
// there keeps it; moved back, the first month's number again. A new bill shows the next number.
TEST_F(EditedBillTest, AChangedBillIsRenumberedAcrossAPeriod) {
    const qint64 id = saveNew(QDate(2026, 1, 15));
    const QString january = storedNo(id);
    const QString sequence =
        db.scalar("SELECT fBillNumber FROM icstockbill WHERE finterid = ?", {qlonglong(id)}).toString();
    ASSERT_EQ(january, QStringLiteral("CGRK202601") + sequence);

    EditedBill b(kind());
    giveLines(b);
    ASSERT_TRUE(b.open(db, id));
    EXPECT_EQ(b.sequence(), sequence);
    EXPECT_EQ(b.numberOn(db, QDate(2026, 1, 28), false), january);
    const QString february = QStringLiteral("CGRK202602") + sequence;
    EXPECT_EQ(b.numberOn(db, QDate(2026, 2, 3), false), february);

    b.takeSnapshot("as read");
    EXPECT_FALSE(b.isChanged("as read"));
    EXPECT_TRUE(b.isChanged("moved"));
    bills::BillHeaderInput h = header(QDate(2026, 2, 3));
    h.typedBillNo = february;
    const QList<bills::BillLineInput> lines = linesOf(b);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_NE(lines[0].entryId, 0);  // the stored line, changed in place
    const bills::SaveResult r = b.save(db, ctx, h, lines, false);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.billNo, february);
    EXPECT_EQ(storedNo(id), february);
    EXPECT_EQ(b.storedBillNo(), february);
    EXPECT_EQ(b.storedDate(), QDate(2026, 2, 3));
    EXPECT_EQ(b.numberOn(db, QDate(2026, 2, 20), false), february);
    EXPECT_EQ(b.numberOn(db, QDate(2026, 1, 20), false), january);
    EXPECT_EQ(rawStock(), Decimal(4));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbillentry").toInt(), 1);

    b.startNew();
    EXPECT_EQ(b.numberOn(db, QDate(2026, 1, 20), false), QStringLiteral("CGRK2026010002"));
}

// The header values travel with the bill: a browsed bill's replace the ones held only once it was read
// whole, its look-ups by the record's name with the id and code they hold; one deleted meanwhile is
// stepped over, and a step that reaches none, or whose rows stop part-way, leaves the bill held with its
// own.
TEST_F(EditedBillTest, ABrowsedBillsHeaderValuesReplaceTheHeldOnesOnlyOnceReadWhole) {
    addNoteField();
    const qint64 a = saveWithHeader(QDate(2026, 1, 10), "甲");
    const qint64 gone = saveWithHeader(QDate(2026, 1, 11), "丙");
    QList<bills::BillLineInput> many;
    for (int i = 0; i < 3000; ++i) many << line(1);
    const qint64 c = saveWithHeader(QDate(2026, 1, 12), "乙", many);
    db.exec("DELETE FROM icstockbillentry WHERE finterid = ?", {qlonglong(gone)});
    db.exec("DELETE FROM icstockbill WHERE finterid = ?", {qlonglong(gone)});

    EditedBill b(kind());
    b.setHeaderFields(layout.header);
    giveLines(b);
    b.setNavigation({QString::number(a), QString::number(gone), QString::number(c)});
    ASSERT_TRUE(b.open(db, a));
    const bills::BillHeader& h = b.header();
    auto expectOnFirst = [&] {
        EXPECT_EQ(h.text(fieldIndex()), QStringLiteral("甲"));
        EXPECT_EQ(h.date(), QDate(2026, 1, 10));
        EXPECT_EQ(h.stored(fieldIndex("fsupplyid")), QStringLiteral("30,%,01"));
        EXPECT_EQ(h.text(fieldIndex("fsupplyid")), QStringLiteral("江苏木业有限公司"));
        EXPECT_EQ(h.stored(fieldIndex("fstockid1")), QStringLiteral("1,%,01"));
    };
    expectOnFirst();
    browseCutPartWay(b, "Next", expectOnFirst);  // past the deleted bill, into the long one
    browseCutPartWay(b, "End", expectOnFirst);
    ASSERT_TRUE(b.browse(db, "End"));
    EXPECT_EQ(h.text(fieldIndex()), QStringLiteral("乙"));
    EXPECT_EQ(h.date(), QDate(2026, 1, 12));
    EXPECT_EQ(h.stored(fieldIndex("fsupplyid")), QStringLiteral("30,%,01"));
    ASSERT_TRUE(b.browse(db, "Back"));  // over the deleted bill
    expectOnFirst();

    db.exec("DELETE FROM icstockbillentry WHERE finterid = ?", {qlonglong(c)});
    db.exec("DELETE FROM icstockbill WHERE finterid = ?", {qlonglong(c)});
    EXPECT_FALSE(b.browse(db, "Next"));
    expectOnFirst();
}

// A stored bill whose opening read nothing (deleted meanwhile) is no bill: nothing of it is changed, so
// nothing asks to be saved; a bill read, or a new one, is held.
TEST_F(EditedBillTest, ABillWhoseOpeningReadNothingHoldsNoChange) {
    const qint64 gone = saveNew(QDate(2026, 1, 10));
    db.exec("DELETE FROM icstockbillentry WHERE finterid = ?", {qlonglong(gone)});
    db.exec("DELETE FROM icstockbill WHERE finterid = ?", {qlonglong(gone)});
    EditedBill b(kind());
    b.setHeaderFields(layout.header);
    giveLines(b);
    b.startOpening();
    EXPECT_FALSE(b.open(db, gone));
    EXPECT_FALSE(b.holdsBill());
    EXPECT_FALSE(b.isChanged("what the window shows"));
    b.markChanged();
    EXPECT_FALSE(b.isChanged("what the window shows"));

    b.startNew();
    EXPECT_TRUE(b.holdsBill());
    EXPECT_TRUE(b.isChanged("what the window shows"));  // a new bill, its snapshot not yet taken
    const qint64 stored = saveNew(QDate(2026, 1, 11));
    b.startOpening();
    ASSERT_TRUE(b.open(db, stored));
    EXPECT_TRUE(b.holdsBill());
    b.takeSnapshot("as read");
    EXPECT_FALSE(b.isChanged("as read"));
    EXPECT_TRUE(b.isChanged("typed"));
}

// A save writes the header values the bill holds, and refuses, before anything is written, a look-up
// whose text names no record; read back, the stored bill holds the same values.
TEST_F(EditedBillTest, ASaveStoresTheHeaderValuesTheBillHolds) {
    addNoteField();
    EditedBill b(kind());
    fillHeader(b, QDate(2026, 1, 20), "备注一");
    b.header().setText(fieldIndex("fsupplyid"), "09.999");
    b.header().setStored(fieldIndex("fsupplyid"), QString());
    bills::BillHeaderInput in;
    int bad = -1;
    EXPECT_FALSE(b.headerInput(QString(), &in, &bad));
    const QList<int> order = b.header().indexes();
    ASSERT_GE(bad, 0);
    EXPECT_EQ(order[bad], fieldIndex("fsupplyid"));

    b.header().setStored(fieldIndex("fsupplyid"), bills::makeStored(30, "01"));
    const qint64 id = saveHeld(b);
    const QString note = layout.headerField(fieldIndex())->fieldName;
    const QList<QVariant> row = [&] {
        kv::Rows q = db.exec(
            QStringLiteral("SELECT fsupplyid, fstockid1, %1, fdate FROM icstockbill WHERE finterid = ?")
                .arg(note),
            {qlonglong(id)});
        EXPECT_TRUE(q.next());
        return QList<QVariant>{q.value(0), q.value(1), q.value(2), q.value(3)};
    }();
    EXPECT_EQ(row[0].toInt(), 30);
    EXPECT_EQ(row[1].toInt(), 1);
    EXPECT_EQ(row[2].toString(), QStringLiteral("备注一"));
    EXPECT_EQ(kv::dateFromDb(row[3]), QDate(2026, 1, 20));

    EditedBill again(kind());
    again.setHeaderFields(layout.header);
    ASSERT_TRUE(again.open(db, id));
    EXPECT_EQ(again.header().text(fieldIndex()), QStringLiteral("备注一"));
    EXPECT_EQ(again.header().stored(fieldIndex("fsupplyid")), QStringLiteral("30,%,01"));
    EXPECT_EQ(again.header().stored(fieldIndex("fstockid1")), QStringLiteral("1,%,01"));
}

// The changed check sees every header value: a plain field's text, a look-up's record (not the text it
// shows, its code or its name) and the date; set back, the bill is as read.
TEST_F(EditedBillTest, TheChangedCheckSeesTheHeaderValues) {
    addNoteField();
    const qint64 id = saveWithHeader(QDate(2026, 1, 10), "甲");
    EditedBill b(kind());
    b.setHeaderFields(layout.header);
    giveLines(b);
    ASSERT_TRUE(b.open(db, id));
    b.takeSnapshot(QString());
    bills::BillHeader& h = b.header();
    EXPECT_FALSE(b.isChanged(QString()));
    const int supplier = fieldIndex("fsupplyid"), stock = fieldIndex("fstockid1");
    h.setText(supplier, "01");  // the code shown while the field is entered
    EXPECT_FALSE(b.isChanged(QString()));
    h.setText(fieldIndex(), "乙");
    EXPECT_TRUE(b.isChanged(QString()));
    h.setText(fieldIndex(), "甲");
    EXPECT_FALSE(b.isChanged(QString()));
    h.setStored(stock, bills::makeStored(2, "02"));
    EXPECT_TRUE(b.isChanged(QString()));
    h.setStored(stock, bills::makeStored(1, "01"));
    EXPECT_FALSE(b.isChanged(QString()));
    h.setDate(QDate(2026, 1, 11));
    EXPECT_TRUE(b.isChanged(QString()));
    h.setDate(QDate(2026, 1, 10));
    EXPECT_FALSE(b.isChanged(QString()));
}

}  // namespace
