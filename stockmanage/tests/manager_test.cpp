/*
 * Exercises the account set manager through its whole life cycle: generating periods, creating,
 * starting, backing up, restoring and deleting. The fixture supplies the manager, a folder and
 * helpers that create, look up and open account sets, and each test then judges the outcome twice,
 * first by the returned result (flag, message, field) and then by reading the databases, files and
 * the list itself. Tests of refusals therefore also look for leftovers: a registration, a database
 * or a part file. The same tests run against a PostgreSQL server or SQLite files, branching on the
 * backend where a database must be made or inspected directly and skipping where a case exists on
 * one backend alone.
 */
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

#include "common/readonlyrun.h"
#include "common/stock/stockprocs.h"
#include "common/testsupport/stderrcapture.h"
#include "stockmanage/manager/enginetools.h"
#include "stockmanage/tests/managertest.h"

namespace {

// Dates reach the tests either as a real date value or as text, depending on the database. For
// text the first ten characters are parsed, so 2008-02-29T00:00:00 and 2008-02-29 give the same
// day. Text that is no ISO date gives an invalid QDate, which fails a comparison with a real day
// instead of passing unnoticed.
QDate dateAt(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QDate) return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// Reads one parameter of the account set as text. The tests below rely on these type numbers: 1
// and 2 hold the starting year and period, 4 and 5 hold the same two values right after a start,
// 15 holds the company name and 50 the first day of the month, where 0 stands for calendar months.
QString systemValue(kv::Database& db, int typeId) {
    return db.scalar(QStringLiteral("SELECT fValue FROM tblSystemInfo WHERE fTypeId = ?"), {typeId})
        .toString();
}

// Builds a request from raw texts, as they would be typed, so that tests can pass blanks, padding
// or non-numbers. The default name is valid, which leaves year and period as the only possible
// causes of a refusal.
kvm::StartRequest calendar(const QString& year, const QString& period,
                           const QString& name = QStringLiteral("公司")) {
    kvm::StartRequest r;
    r.year = year;
    r.period = period;
    r.name = name;
    return r;
}

// Year 2008 and period 1 are valid here, so when a request built this way is refused on an account
// set not yet started, the day is the reason.
kvm::StartRequest fromDay(const QString& day) {
    kvm::StartRequest r = calendar(QStringLiteral("2008"), QStringLiteral("1"));
    r.calendarMonths = false;
    r.day = day;
    return r;
}

}  // namespace

// ---- periods ----------------------------------------------------------------------------------

TEST(Periods, CalendarMonthsFrom2008) {
    // A first day of 0 asks for calendar months. The table runs through the starting year and the
    // fifty after it: 2008 to 2058 is 51 years, and 51 × 12 gives the 612 rows.
    const auto rows = kvm::generatePeriods(2008, 0);
    ASSERT_EQ(rows.size(), 612);
    EXPECT_EQ(rows.first().year, 2008);
    EXPECT_EQ(rows.first().period, 1);
    EXPECT_EQ(rows.first().start, QDate(2008, 1, 1));
    EXPECT_EQ(rows.first().end, QDate(2008, 1, 31));
    // Index 1 is February 2008, a leap year, and index 13 is February 2009, so the two together
    // check both lengths of the month.
    EXPECT_EQ(rows[1].end, QDate(2008, 2, 29));
    EXPECT_EQ(rows[13].end, QDate(2009, 2, 28));
    EXPECT_EQ(rows.last().year, 2058);
    EXPECT_EQ(rows.last().period, 12);
    EXPECT_EQ(rows.last().start, QDate(2058, 12, 1));
    EXPECT_EQ(rows.last().end, QDate(2058, 12, 31));
    // Each period must begin the day after the one before it ends. With no gap and no overlap, a
    // date within the table belongs to exactly one period. The index is printed on failure, and
    // ASSERT stops at the first break rather than reporting every later row.
    for (int i = 1; i < rows.size(); ++i) ASSERT_EQ(rows[i].start, rows[i - 1].end.addDays(1)) << i;
}

TEST(Periods, MonthsFromADay) {
    // With a first day other than 0, a period is named after the month in which it ends. Period 1
    // of 2008 therefore runs from 26 December 2007 to 25 January 2008, and period 12 closes on 25
    // December 2008.
    const auto d26 = kvm::generatePeriods(2008, 26);
    ASSERT_EQ(d26.size(), 612);
    EXPECT_EQ(d26[0].start, QDate(2007, 12, 26));
    EXPECT_EQ(d26[0].end, QDate(2008, 1, 25));
    EXPECT_EQ(d26[11].start, QDate(2008, 11, 26));
    EXPECT_EQ(d26[11].end, QDate(2008, 12, 25));
    for (int i = 1; i < d26.size(); ++i) ASSERT_EQ(d26[i].start, d26[i - 1].end.addDays(1)) << i;

    // Day 1 is not the same as 0. The rule of starting in the previous month still applies, so
    // period 1 of 2008 is the whole of December 2007, one month earlier than with calendar months.
    const auto d1 = kvm::generatePeriods(2008, 1);
    EXPECT_EQ(d1[0].start, QDate(2007, 12, 1));
    EXPECT_EQ(d1[0].end, QDate(2007, 12, 31));
}

TEST(Names, DefaultAndRestoreDatabaseNames) {
    // Hour, minute and second are single digits to show the zero padding. The default name stops
    // at the hour (2008 03 05 09), while the restore name goes on to the second (09 07 03), so two
    // restores within the same second start from the same name. The prefixes also differ in case.
    const QDateTime t(QDate(2008, 3, 5), QTime(9, 7, 3));
    EXPECT_EQ(kvm::AccountSetManager::defaultDbName(t), "KV2008030509");
    EXPECT_EQ(kvm::AccountSetManager::restoreDbName(t), "Kv20080305090703");
}

// ---- creation ---------------------------------------------------------------------------------

TEST_F(ManagerTest, CreationRefusesEmptyFieldsAndBadNamesWritingNothing) {
    // Each case has exactly one bad field, so message and field number can be tied to it. Blanks
    // count as empty for code and name. The last two cases break the naming rule in different
    // ways: a leading digit, and a quote with further SQL, which must not reach a CREATE DATABASE
    // statement.
    struct Case {
        QString code, name, db, text;
        int field;
    } cases[] = {
        {"", "n", "kvx", "请输入账套代码!", kvm::CreateCode},
        {"  ", "n", "kvx", "请输入账套代码!", kvm::CreateCode},
        {"01", " ", "kvx", "请输入账套名称!", kvm::CreateName},
        {"01", "n", "", "请输入数据库名称!", kvm::CreateDbName},
        {"01", "n", "1abc", "数据库名称只能由字母、数字和下划线组成,且不能以数字开头!", kvm::CreateDbName},
        {"01", "n", "a\"; DROP", "数据库名称只能由字母、数字和下划线组成,且不能以数字开头!",
         kvm::CreateDbName},
    };
    for (const Case& c : cases) {
        const kvm::Result r = mgr->create({c.code, c.name, c.db, folder, kv::AccountTemplate::Empty});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.text);
        EXPECT_EQ(r.field, c.field);
    }
    // Neither the list nor the folder may show a trace. The folder does not exist before the first
    // successful creation, so its absence proves that the checks come before anything is written
    // to disk.
    EXPECT_TRUE(mgr->list().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(ManagerTest, CreatesEmptyAndDemoAccountSets) {
    kvm::Result r = create("001", "a");
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, "账套新建成功！");
    r = create("002", "b", kv::AccountTemplate::Demo);
    ASSERT_TRUE(r.ok) << r.message.toStdString();

    const auto sets = mgr->list();
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[0].number, "001");
    EXPECT_EQ(sets[0].name, "名称001");
    EXPECT_EQ(sets[0].dbName, locationOf("a"));
    EXPECT_EQ(sets[0].version, "4.0");
    EXPECT_EQ(sets[0].date, QDate::currentDate());
    // Created account sets are numbered in order of creation. Restored ones are registered without
    // such a number, which affects their place in the list, as the backup test shows.
    EXPECT_EQ(sets[0].noid, 1);
    EXPECT_EQ(sets[1].noid, 2);

    // The row with type 1 (the starting year) tells the two templates apart: an empty account set
    // has none until it is started, while the demo already has it, along with its 612 periods.
    // Both can be opened straight away, and the empty one already holds user 1.
    kv::Database empty = open(sets[0]);
    EXPECT_EQ(empty.scalar("SELECT count(*) FROM tblSystemInfo WHERE fTypeId = 1").toInt(), 0);
    EXPECT_EQ(empty.scalar("SELECT count(*) FROM tblUser WHERE fuserid = 1").toInt(), 1);
    kv::Database demo = open(sets[1]);
    EXPECT_EQ(demo.scalar("SELECT count(*) FROM tblSystemInfo WHERE fTypeId = 1").toInt(), 1);
    EXPECT_EQ(demo.scalar("SELECT count(*) FROM tblPeriod").toInt(), 612);
}

// Current stock, one text per non-empty line, in key order.
QStringList stockLines(kv::Database& db) {
    // The four key columns are kept as text and the five quantities and amounts go through the
    // decimal reader, then all nine are joined with a bar. The fixed ORDER BY matters because
    // callers compare whole lists, and without it the same stock could come back in another order
    // and look changed.
    QStringList out;
    kv::Rows q = db.exec(
        "SELECT fstockid, fitemid, fstockplaceid, fbatchno, fqty, fqty2, fzs, fweight, famount FROM "
        "tblTimeStock "
        "ORDER BY fstockid, fitemid, fstockplaceid, fbatchno");
    while (q.next()) {
        QStringList f{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                      q.value(3).toString()};
        for (int c = 4; c <= 8; ++c) f << kv::decimalAt(q, c).toString();
        out << f.join(u'|');
    }
    return out;
}

// The demo's aluminium goods: the group 铝材, a billet in 千克 and two profiles with model and wall
// thickness; the first profile's opening stock is its current stock, as the profile stock view
// shows it, and base data added later draws ids above the demo's.
TEST_F(ManagerTest, DemoAccountSetHoldsAluminiumGoods) {
    ASSERT_TRUE(create("002", "demo", kv::AccountTemplate::Demo).ok);
    kv::Database db = open(info("002"));
    EXPECT_EQ(
        db.scalar("SELECT fName FROM tblItem WHERE fitemclassid = 3 AND fNumber = '03' AND fisDetail = 0")
            .toString(),
        QStringLiteral("铝材"));
    // The join to the parent item limits the list to direct children of group 03. Wall thickness
    // is null for goods that have none, so coalesce turns it into an empty text, visible as the
    // two adjacent bars in the billet's line.
    QStringList items;
    kv::Rows q = db.exec(
        "SELECT i.fNumber, c.ftype, c.fModel, coalesce(c.fB, ''), u.fName FROM tblItem i JOIN ICItem c ON "
        "c.fitemid = i.fitemid JOIN tblMeasureUnit u ON u.fitemid = c.fUnitId JOIN tblItem g ON g.fitemid = "
        "i.fParentid WHERE g.fNumber = '03' AND g.fitemclassid = 3 ORDER BY i.fNumber");
    while (q.next())
        items << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toString()}
                     .join(u'|');
    EXPECT_EQ(items,
              (QStringList{QStringLiteral("03.001|2|φ178||千克"), QStringLiteral("03.002|1|XC-01|1.2|千克"),
                           QStringLiteral("03.003|1|XC-02|1.4|千克")}));
    const kv::Params item{QStringLiteral("03.002")};
    // The column name is filled in through %1 because a column cannot be a bound parameter, while
    // the item number is bound. One statement text thus serves pieces, weight and amount of the
    // same opening line.
    const QString opening = QStringLiteral(
        "SELECT %1 FROM tblStockBal b JOIN tblItem i ON i.fitemid = b.fitemid WHERE i.fNumber = ? AND "
        "i.fitemclassid = 3 AND b.fyear = 2026 AND b.fperiod = 1 AND b.fTypeId = 1");
    const QString shown = QStringLiteral("SELECT %1 FROM vXCTimeStock WHERE fItemIdNumber = ?");
    EXPECT_EQ(db.scalarDecimal(opening.arg("fzs"), item), kv::Decimal(100));
    EXPECT_EQ(db.scalarDecimal(opening.arg("fweight"), item), kv::Decimal(250));
    EXPECT_EQ(db.scalarDecimal(opening.arg("famount"), item), kv::Decimal(5000));
    EXPECT_EQ(db.scalarDecimal(shown.arg("fqty"), item), kv::Decimal(100));
    EXPECT_EQ(db.scalarDecimal(shown.arg("fweight"), item), kv::Decimal(250));
    EXPECT_EQ(db.scalarDecimal(shown.arg("famount"), item), kv::Decimal(5000));
    // The price is per unit of weight, not per piece: 5000 / 250 = 20, whereas 5000 / 100 pieces
    // would give 50.
    EXPECT_EQ(db.scalarDecimal(shown.arg("fprice"), item), kv::Decimal(20));
    EXPECT_EQ(db.scalar(shown.arg("fStockIdNumber || ' ' || fsbname"), item).toString(),
              QStringLiteral("01 灰白色"));
    // New ids are drawn from this counter, so it has to stand at or above the highest id the demo
    // uses, or the first item added by a user would collide. The name is compared in lower case so
    // that the spelling stored in the row does not matter.
    EXPECT_GE(db.scalar("SELECT fmaxnum FROM tblMaxNum WHERE lower(ftablename) = 'tblitem'").toInt(), 239);
}

// A demo account set, made from the template file or built on the server, holds the demo bills
// saved through the bill services: its lists are not empty and its stock is what the rebuild gives.
TEST_F(ManagerTest, DemoAccountSetHoldsBillsAndItsStockEqualsTheRebuild) {
    ASSERT_TRUE(create("002", "demo", kv::AccountTemplate::Demo).ok);
    kv::Database db = open(info("002"));
    // Lower bounds are used for the numbers of bills, so the demo data can grow without breaking
    // the test. Where two sides must agree, the checks below compare two queries instead of a
    // fixed number.
    EXPECT_GE(db.scalar("SELECT count(*) FROM icorderbill").toInt(), 2);
    EXPECT_GE(db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 2").toInt(), 3);
    EXPECT_GE(db.scalar("SELECT count(*) FROM icorderbill WHERE fstatus = 1").toInt(), 1);
    // a receipt took order lines, and the order lines know it
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbillentry e JOIN icstockbill h ON h.finterid = "
                        "e.finterid WHERE h.ftrantype = 2 AND e.fAInterId > 0")
                  .toInt(),
              db.scalar("SELECT count(*) FROM icorderbillentry WHERE finterid = (SELECT min(finterid) FROM "
                        "icorderbill)")
                  .toInt());
    // Equalities between sums would also hold if nothing had been linked at all. The checks for a
    // sum above zero, here and further down, make sure that there are linked quantities to
    // compare.
    EXPECT_GT(db.scalarDecimal("SELECT sum(fInZS) + sum(fInQty) FROM icorderbillentry"), kv::Decimal());
    // an issue took sales order lines, and the order lines count its pieces
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbillentry e JOIN icstockbill h ON h.finterid = "
                        "e.finterid WHERE h.ftrantype = 3 AND e.fAInterId > 0")
                  .toInt(),
              2);
    EXPECT_EQ(db.scalarDecimal("SELECT sum(fOutQty) FROM icorderbillentry"),
              db.scalarDecimal("SELECT sum(e.fzs) FROM icstockbillentry e JOIN icstockbill h ON h.finterid = "
                               "e.finterid WHERE h.ftrantype = 3 AND e.fAInterId > 0"));
    EXPECT_GT(db.scalarDecimal("SELECT sum(fOutQty) FROM icorderbillentry"), kv::Decimal());
    // the lists read the kinds' views
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT finterid) FROM vCGIn").toInt(),
              db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 2").toInt());
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT finterid) FROM vPurOrder").toInt(),
              db.scalar("SELECT count(*) FROM icorderbill WHERE ftrantype = 11").toInt());
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT finterid) FROM vSaleOrder").toInt(),
              db.scalar("SELECT count(*) FROM icorderbill WHERE ftrantype = 12").toInt());
    EXPECT_GE(db.scalar("SELECT count(*) FROM icorderbill WHERE ftrantype = 12").toInt(), 2);
    // every supplier's balance is its receipts less its payments, every customer's its sales issues'
    // discounted amounts with tax less its money receipts (a red money bill counts the other way);
    // SQLite sums in floating point, so the difference is rounded to the stored decimals
    const QString money = QStringLiteral(
        "coalesce((SELECT sum(CASE WHEN m.frob = 1 THEN -m.famount ELSE m.famount END) FROM tblMoney m WHERE "
        "m.ftrantype = %1 AND m.fcancellation = 0 AND m.%2 = p.fitemid), 0)");
    const QString lines = QStringLiteral(
        "coalesce((SELECT sum(e.%1) FROM icstockbill h JOIN icstockbillentry e ON e.finterid = h.finterid "
        "WHERE h.ftrantype = %2 AND h.fcancellation = 0 AND h.%3 = p.fitemid), 0)");
    // Counts the partners whose balance does not add up, so 0 is the right answer. For example, an
    // opening balance of 100, receipts of 500 and payments of 200 should leave 400, and 400 - 100
    // - 500 + 200 = 0. Each arg call fills the lowest numbered marker left, so the order here is
    // column, bill type, partner column.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblSupply p WHERE round(p.famount - p.fInitAmount - " +
                        lines.arg("famount").arg(2).arg("fsupplyid") + " + " +
                        money.arg(14).arg("fsupplyid") + ", 6) <> 0")
                  .toInt(),
              0);
    // The same sum for customers, with sales issues (type 3) in place of receipts, money bills of
    // type 15 in place of 14, and the discounted amount with tax as the line value.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblOrganization p WHERE round(p.famount - p.fInitAmount - " +
                        lines.arg("famountTaxZK").arg(3).arg("fcustomerid") + " + " +
                        money.arg(15).arg("fcustomerid") + ", 6) <> 0")
                  .toInt(),
              0);
    EXPECT_GE(db.scalar("SELECT count(*) FROM vMoneyOut").toInt(), 2);
    EXPECT_GE(db.scalar("SELECT count(*) FROM vMoneyIn WHERE frob = 1").toInt(), 1);

    // sales issues, one audited, listed by their view
    EXPECT_GE(db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 3").toInt(), 2);
    EXPECT_GE(db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 3 AND fstatus = 1").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT finterid) FROM vGSCOut").toInt(),
              db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 3").toInt());
    // delivery notices of the order, one audited with its opinion, listed by their view; the order lines
    // count what they notified, the notice lines what the issue took of them
    EXPECT_GE(db.scalar("SELECT count(*) FROM ICNoticeBill WHERE fstatus = 1 AND fCheckNote <> ''").toInt(),
              1);
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT finterid) FROM vSaleNotice").toInt(),
              db.scalar("SELECT count(*) FROM ICNoticeBill").toInt());
    // Quantities are carried along a chain and are checked link by link: order lines count the
    // pieces notified, and notice lines count the pieces issued. Lines that refer to no order
    // (fAInterId not above 0) are left out, since no order line could have counted them.
    EXPECT_EQ(db.scalarDecimal("SELECT sum(fNoticeQty) FROM icorderbillentry"),
              db.scalarDecimal("SELECT sum(fzs) FROM ICNoticeBillentry WHERE fAInterId > 0"));
    EXPECT_GT(db.scalarDecimal("SELECT sum(fNoticeQty) FROM icorderbillentry"), kv::Decimal());
    EXPECT_EQ(db.scalarDecimal("SELECT sum(fOutQty) FROM ICNoticeBillentry"),
              db.scalarDecimal("SELECT sum(e.fzs) FROM icstockbillentry e JOIN icstockbill h ON h.finterid = "
                               "e.finterid WHERE h.ftrantype = 3 AND e.fBInterId > 0"));
    EXPECT_GT(db.scalarDecimal("SELECT sum(fOutQty) FROM ICNoticeBillentry"), kv::Decimal());
    // other issues, one audited, listed by their view
    EXPECT_GE(db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 8").toInt(), 2);
    EXPECT_GE(db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 8 AND fstatus = 1").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT finterid) FROM vGOtherOut").toInt(),
              db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 8").toInt());
    // requisitions, one audited, and a transfer, listed by their views
    EXPECT_GE(db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 4").toInt(), 2);
    EXPECT_GE(db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 4 AND fstatus = 1").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT finterid) FROM vLLOut").toInt(),
              db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 4").toInt());
    EXPECT_GE(db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 9").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT finterid) FROM vGMove").toInt(),
              db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 9").toInt());

    // The stock is read before the rebuild, as the bill services left it while saving the demo
    // bills. The rebuild derives it again from the stored data, so equal lists mean that the step
    // by step bookkeeping and the full recalculation agree.
    const QStringList stock = stockLines(db);
    EXPECT_GE(stock.size(), 3);
    QString message;
    {
        kv::Transaction tx(db);
        // A return value of 1 means success. ASSERT leaves the test at once on anything else, so
        // the commit is reached only after a complete rebuild, and the message explains the
        // failure.
        ASSERT_EQ(kv::StockRebuild::run(db, &message), 1) << message.toStdString();
        tx.commit();
    }
    EXPECT_EQ(stockLines(db), stock);
}

TEST_F(ManagerTest, CreationRefusesAnExistingCodeAndMakesNoDatabase) {
    ASSERT_TRUE(create("001", "a").ok);
    // The padded code must be trimmed before it is compared, otherwise " 001 " would pass as a new
    // code beside 001. The database name b is free, so the code is the sole reason for the
    // refusal, and b must not have been created by then.
    const kvm::Result r = create(" 001 ", "b");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "账套代码已经存在,请重新输入!");
    EXPECT_EQ(r.field, kvm::CreateCode);
    EXPECT_FALSE(exists(locationOf("b")));
    EXPECT_EQ(mgr->list().size(), 1);
}

TEST_F(ManagerTest, CreationNeverReplacesAnExistingDatabase) {
    // A database of that name exists but is not registered.
    const QString location = locationOf("taken");
    // The existing database is given recognisable content, a table on the server or a few bytes in
    // the file. Checking afterwards that the name still exists would not be enough, because a
    // database that had been replaced would exist as well.
    if (kvtest::onPostgres()) {
        {
            kv::Database admin = kv::Database::open(kvtest::pgServer(), kvtest::pgPassword());
            // The server connection is closed at the end of this block, before the new database is
            // opened and filled through a connection of its own.
            admin.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(location));
        }
        kv::Database other = kv::Database::open(kvtest::pgServer(location), kvtest::pgPassword());
        other.exec("CREATE TABLE keepme (x INTEGER)");
    } else {
        QDir().mkpath(folder);
        QFile f(location);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    kvm::Result r = create("001", "taken");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "数据库名称已经存在!请重新输入");
    EXPECT_EQ(r.field, kvm::CreateDbName);
    EXPECT_TRUE(mgr->list().isEmpty());
    if (kvtest::onPostgres()) {
        kv::Database other = kv::Database::open(kvtest::pgServer(location), kvtest::pgPassword());
        EXPECT_TRUE(other.hasTable("keepme"));
    } else {
        QFile f(location);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "precious");
    }

    // The name of a registered account set is taken too.
    ASSERT_TRUE(create("002", "a").ok);
    // 003 is a new code, so here the refusal comes from the database name that 002 has registered.
    // One entry remains in the list, because the attempt with 001 above was refused too.
    r = create("003", "a");
    EXPECT_EQ(r.message, "数据库名称已经存在!请重新输入");
    EXPECT_EQ(mgr->list().size(), 1);
}

// ---- starting ---------------------------------------------------------------------------------

TEST_F(ManagerTest, StartWritesParametersAndCalendarPeriods) {
    ASSERT_TRUE(create("001", "a").ok);
    const kv::AccountSetInfo a = info("001");
    // The name is padded to show that it is stored trimmed. Period 3 as the start does not shorten
    // the calendar: periods 1 and 2 of 2008 are written as well, so all 612 rows are there.
    const kvm::Result r = mgr->start(a, calendar("2008", "3", "  东方公司 "));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, "账套启用成功!");

    kv::Database db = open(a);
    EXPECT_EQ(systemValue(db, 1), "2008");
    EXPECT_EQ(systemValue(db, 2), "3");
    EXPECT_EQ(systemValue(db, 3), "12");
    EXPECT_EQ(systemValue(db, 4), "2008");
    EXPECT_EQ(systemValue(db, 5), "3");
    EXPECT_EQ(systemValue(db, 15), "东方公司");
    EXPECT_EQ(systemValue(db, 50), "0");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblPeriod WHERE fTypeId = 1").toInt(), 612);
    EXPECT_EQ(dateAt(db.scalar("SELECT fEndDate FROM tblPeriod WHERE fYear = 2008 AND fPeriod = 2")),
              QDate(2008, 2, 29));
    EXPECT_EQ(dateAt(db.scalar("SELECT fStartDate FROM tblPeriod WHERE fYear = 2058 AND fPeriod = 12")),
              QDate(2058, 12, 1));
    // A day in the middle of the table must match exactly one row. Zero would mean a gap, and two
    // would mean overlapping periods or a calendar written twice.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblPeriod WHERE fStartDate <= ? AND fEndDate >= ?",
                        {QDate(2030, 7, 15), QDate(2030, 7, 15)})
                  .toInt(),
              1);

    // Reading the state back closes the circle: loadStart must turn the stored texts into the
    // values that start received, including the 0 of type 50 into calendar months.
    const kvm::StartState s = mgr->loadStart(a);
    EXPECT_TRUE(s.started);
    EXPECT_EQ(s.year, 2008);
    EXPECT_EQ(s.period, 3);
    EXPECT_EQ(s.name, "东方公司");
    EXPECT_TRUE(s.calendarMonths);
}

TEST_F(ManagerTest, StartFromDay26) {
    ASSERT_TRUE(create("001", "a").ok);
    const kv::AccountSetInfo a = info("001");
    // The day is padded and the year below has decimals, so both pass through the clean-up of
    // typed values: " 26 " is stored as 26, and 2008.4 is rounded to 2008.
    kvm::StartRequest req = fromDay(" 26 ");
    req.year = "2008.4";  // decimals are rounded
    ASSERT_TRUE(mgr->start(a, req).ok);
    kv::Database db = open(a);
    EXPECT_EQ(systemValue(db, 1), "2008");
    EXPECT_EQ(systemValue(db, 50), "26");
    kv::Rows q = db.exec("SELECT fStartDate, fEndDate FROM tblPeriod WHERE fYear = 2008 AND fPeriod = 1");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(dateAt(q.value(0)), QDate(2007, 12, 26));
    EXPECT_EQ(dateAt(q.value(1)), QDate(2008, 1, 25));
    const kvm::StartState s = mgr->loadStart(a);
    EXPECT_FALSE(s.calendarMonths);
    EXPECT_EQ(s.day, "26");
}

TEST_F(ManagerTest, StartRefusalsWriteNothing) {
    ASSERT_TRUE(create("001", "a").ok);
    const kv::AccountSetInfo a = info("001");
    // The out of range values sit right at the limits: 1979 and 2101, 0 and 13, 0 and 29. Day 28
    // is the highest allowed because every month has it, so a period can begin in February of any
    // year. Year and period distinguish between empty, not a number and out of range, whereas an
    // empty or unreadable day gets the range message.
    struct Case {
        kvm::StartRequest req;
        QString text;
        int field;
    } cases[] = {
        {calendar("2008", "3", " "), "请输入账套名称!", kvm::StartName},
        {calendar("", "3"), "请输入启用年份!", kvm::StartYear},
        {calendar("2008", " "), "请输入启用期间!", kvm::StartPeriod},
        {calendar("20x8", "3"), "请输入数字!", kvm::StartYear},
        {calendar("2008", "三"), "请输入数字!", kvm::StartPeriod},
        {calendar("1979", "3"), "启用年份应在1980-2100之间", kvm::StartYear},
        {calendar("2101", "3"), "启用年份应在1980-2100之间", kvm::StartYear},
        {calendar("2008", "0"), "启用期间应在1-12之间", kvm::StartPeriod},
        {calendar("2008", "13"), "启用期间应在1-12之间", kvm::StartPeriod},
        {fromDay("0"), "每月起始日应在1-28之间", kvm::StartDay},
        {fromDay("29"), "每月起始日应在1-28之间", kvm::StartDay},
        {fromDay("31"), "每月起始日应在1-28之间", kvm::StartDay},
        {fromDay(""), "每月起始日应在1-28之间", kvm::StartDay},
        {fromDay("x"), "每月起始日应在1-28之间", kvm::StartDay},
    };
    for (const Case& c : cases) {
        const kvm::Result r = mgr->start(a, c.req);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.text);
        EXPECT_EQ(r.field, c.field) << c.text.toStdString();
    }
    // All cases ran against the same account set, so one look at the end covers them together. The
    // row of type 1 must still be absent and that of type 4 still hold 0, both as in a new empty
    // account set, and no period may have been written.
    kv::Database db = open(a);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblSystemInfo WHERE fTypeId = 1").toInt(), 0);
    EXPECT_EQ(systemValue(db, 4), "0");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblPeriod").toInt(), 0);
}

TEST_F(ManagerTest, StartRefusesAStartedAccountSet) {
    ASSERT_TRUE(create("001", "a").ok);
    const kv::AccountSetInfo a = info("001");
    ASSERT_TRUE(mgr->start(a, calendar("2008", "3")).ok);
    // The second request differs from the first in period and first day on purpose. Had it been
    // carried out, type 50 would read 26, type 2 would read 1 and the first period would begin on
    // 26 December 2007.
    const kvm::Result r = mgr->start(a, fromDay("26"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "账套已经启用!");
    kv::Database db = open(a);
    EXPECT_EQ(systemValue(db, 50), "0");
    EXPECT_EQ(systemValue(db, 2), "3");
    EXPECT_EQ(dateAt(db.scalar("SELECT fStartDate FROM tblPeriod WHERE fYear = 2008 AND fPeriod = 1")),
              QDate(2008, 1, 1));

    // The demo template carries its parameters and periods already, so a fresh demo account set
    // counts as started and is refused in the same way.
    ASSERT_TRUE(create("002", "demo", kv::AccountTemplate::Demo).ok);
    EXPECT_EQ(mgr->start(info("002"), calendar("2008", "1")).message, "账套已经启用!");
}

// ---- backup and restore -----------------------------------------------------------------------

TEST_F(ManagerTest, BackupAndRestoreKeepTheData) {
    ASSERT_TRUE(create("001", "a").ok);
    const kv::AccountSetInfo a = info("001");
    ASSERT_TRUE(mgr->start(a, calendar("2008", "3", "备份公司")).ok);
    {
        // This text is changed after the backup has been taken. The restored copy must show the
        // earlier text and the original the later one, which proves both that the backup holds the
        // state of its moment and that the restore does not touch the source. The blocks close
        // each connection before the manager goes on.
        kv::Database db = open(a);
        db.exec("INSERT INTO tblStockInfo (fOrgName) VALUES (?)", {QStringLiteral("备份时的公司")});
    }
    // The file name contains a space, so the path has to survive being passed on as a single
    // argument.
    const QString file = backupPath("a backup.kv");
    kvm::Result r = mgr->backup(a, file);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, "备份成功!");
    {
        kv::Database db = open(a);
        db.exec("UPDATE tblStockInfo SET fOrgName = ?", {QStringLiteral("后来改的")});
    }

    QString restored;
    // Code and name are padded and must be registered trimmed. The database name is not part of
    // the request: the manager picks one and hands it back through the last argument, and it has
    // to differ from that of the source, which still exists.
    r = mgr->restore({" R01 ", " 恢复的账套 ", file, folder}, &restored);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, "账套恢复成功!");
    EXPECT_NE(restored, a.dbName);

    const kv::AccountSetInfo b = info("R01");
    EXPECT_EQ(b.name, "恢复的账套");
    EXPECT_EQ(b.dbName, restored);
    EXPECT_EQ(b.version, "4.0");
    kv::Database db = open(b);
    EXPECT_EQ(db.scalar("SELECT fOrgName FROM tblStockInfo").toString(), "备份时的公司");
    EXPECT_EQ(systemValue(db, 15), "备份公司");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblPeriod").toInt(), 612);
    kv::Database original = open(a);
    EXPECT_EQ(original.scalar("SELECT fOrgName FROM tblStockInfo").toString(), "后来改的");

    // Registered without noid: it lists before the created one of the same day.
    const auto sets = mgr->list();
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[0].number, "R01");
}

// A restored database comes with its planner statistics: the restore analyses what it wrote.
TEST_F(ManagerTest, ARestoredServerAccountSetHasItsStatistics) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "statistics of a server database";
    ASSERT_TRUE(create("001", "a").ok);
    const kv::AccountSetInfo a = info("001");
    ASSERT_TRUE(mgr->start(a, calendar("2008", "3", "备份公司")).ok);
    const QString file = backupPath("stats.kv");
    ASSERT_TRUE(mgr->backup(a, file).ok);
    QString restored;
    const kvm::Result r = mgr->restore({"R01", "恢复的账套", file, folder}, &restored);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    kv::Database db = open(info("R01"));
    // the column statistics only ANALYZE gathers (building an index counts rows, nothing more)
    for (const char* table : {"tblperiod", "tblsysteminfo"})
        EXPECT_GT(db.scalar("SELECT count(*) FROM pg_stats WHERE schemaname = 'public' AND tablename = ?",
                            {QString::fromLatin1(table)})
                      .toInt(),
                  0)
            << table;
}

// A manager whose role is no superuser restores as well: it analyses the tables it restored, and the
// server has nothing to warn of (a bare ANALYZE would also take the server's shared catalogs, which
// only a superuser may analyse).
TEST_F(ManagerTest, ARestoreAsARoleThatIsNoSuperuserAnalysesItsTablesAndWarnsOfNothing) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "roles of a server";
    const std::unique_ptr<kvm::AccountSetManager> plain = managerAsPlainRole();
    // Looks the code up in the list of the plain role's own manager, not that of the fixture. An
    // unknown code gives an empty info.
    auto setOf = [&](const QString& code) {
        for (const kv::AccountSetInfo& a : plain->list())
            if (a.number == code) return a;
        return kv::AccountSetInfo{};
    };
    kvm::Result r = plain->create({"001", "名称001", dbName("a"), folder, kv::AccountTemplate::Empty});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_TRUE(plain->start(setOf("001"), calendar("2008", "3")).ok);
    const QString file = backupPath("plain.kv");
    ASSERT_TRUE(plain->backup(setOf("001"), file).ok);
    QString restored;
    // Capturing begins right before the restore, so output from creating, starting and backing up
    // is not counted. The text is checked before the result, so a restore that fails still shows
    // what it printed.
    kvtest::StderrCapture stderrText;
    r = plain->restore({"R01", "恢复的账套", file, folder}, &restored);
    EXPECT_EQ(stderrText.text(), QString());
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    kv::Database db = kv::Database::open(plain->specFor(setOf("R01")), plain->server().password);
    // These two checks guard the test itself. The connection must lead to the restored database,
    // and its role must really lack superuser rights, since a superuser would get no warning and
    // the empty output above would prove nothing.
    ASSERT_EQ(db.scalar("SELECT current_database()").toString(), restored);
    EXPECT_FALSE(db.scalar("SELECT rolsuper FROM pg_roles WHERE rolname = current_user").toBool());
    for (const char* table : {"tblperiod", "tblsysteminfo"})
        EXPECT_GT(db.scalar("SELECT count(*) FROM pg_stats WHERE schemaname = 'public' AND tablename = ?",
                            {QString::fromLatin1(table)})
                      .toInt(),
                  0)
            << table;
}

TEST_F(ManagerTest, RestoreNeverReplacesAnExistingDatabase) {
    ASSERT_TRUE(create("001", "a").ok);
    const kv::AccountSetInfo a = info("001");
    const QString file = backupPath("a.kv");
    ASSERT_TRUE(mgr->backup(a, file).ok);

    // The moment is passed in, so both restores derive the same name, Kv20080305090703. The second
    // one finds it taken and must choose another instead of overwriting the first.
    const QDateTime now(QDate(2008, 3, 5), QTime(9, 7, 3));
    QString first, second;
    ASSERT_TRUE(mgr->restore({"R1", "n", file, folder}, &first, now).ok);
    {
        kv::Database db = open(info("R1"));
        // Marks the first restored database. If the second restore had written over it, this row
        // would be gone.
        db.exec("INSERT INTO tblStockInfo (fOrgName) VALUES ('first')");
    }
    ASSERT_TRUE(mgr->restore({"R2", "n", file, folder}, &second, now).ok);
    EXPECT_NE(first, second);
    kv::Database db = open(info("R1"));
    EXPECT_EQ(db.scalar("SELECT fOrgName FROM tblStockInfo").toString(), "first");

    // An existing code is refused before anything is restored.
    const int before = mgr->list().size();
    // One minute later the derived name is Kv20080305090803, which neither earlier restore has
    // used. If a database of that name exists afterwards, this refused attempt must have made it.
    const kvm::Result r = mgr->restore({"R1", "n", file, folder}, nullptr, now.addSecs(60));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "账套代码已经存在,请重新输入!");
    EXPECT_EQ(r.field, kvm::RestoreCode);
    EXPECT_EQ(mgr->list().size(), before);
    EXPECT_FALSE(exists(mgr->locationFor(kvm::AccountSetManager::restoreDbName(now.addSecs(60)), folder)));
}

TEST_F(ManagerTest, RestoreRefusalsLeaveNothingBehind) {
    // Missing code and name are reported although the file "x" is no backup either, so the typed
    // fields are checked before the file.
    EXPECT_EQ(mgr->restore({"", "n", "x", folder}).message, "请输入账套代码!");
    EXPECT_EQ(mgr->restore({"R", " ", "x", folder}).field, kvm::RestoreName);
    EXPECT_EQ(mgr->restore({"R", " ", "x", folder}).message, "请输入账套名称!");

    QDir().mkpath(folder);
    const QString junk = folder + "/junk.kv";
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is no backup at all");
    // Closing writes the buffered bytes to disk. Without it the restore could find an empty file
    // instead of the junk text.
    f.close();
    const QDateTime now(QDate(2009, 1, 2), QTime(3, 4, 5));
    const kvm::Result r = mgr->restore({"R", "n", junk, folder}, nullptr, now);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "不是有效的账套备份文件!");
    EXPECT_TRUE(mgr->list().isEmpty());
    EXPECT_FALSE(exists(mgr->locationFor(kvm::AccountSetManager::restoreDbName(now), folder)));
}

TEST_F(ManagerTest, BackupOverAnExistingFileReplacesIt) {
    ASSERT_TRUE(create("001", "a").ok);
    const kv::AccountSetInfo a = info("001");
    QDir().mkpath(folder);
    const QString file = folder + "/old.kv";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an older file");
    }
    ASSERT_TRUE(mgr->backup(a, file).ok);
    // Success of the backup alone would not show that the old bytes are gone. The file must be
    // recognised as a backup and must also restore.
    EXPECT_NE(kvm::backupKind(file), kvm::BackupKind::Unknown);
    EXPECT_TRUE(mgr->restore({"R", "n", file, folder}).ok);

    // A failed backup leaves the existing file as it was.
    kv::AccountSetInfo missing = a;
    missing.dbName = locationOf("nosuch");
    // The whole content is read before the failing attempt and compared byte for byte afterwards.
    // The new backup must therefore not be written straight into the target, and the last check
    // makes sure that no part file is left either.
    const QByteArray before = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const kvm::Result r = mgr->backup(missing, file);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.startsWith("备份失败!")) << r.message.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QDir(folder).entryList({"*.part*"}, QDir::Files).size(), 0);
}

// A restore that is refused registers nothing and leaves no database, file or part file behind.
void expectNothingRestored(kvm::AccountSetManager& mgr, const QString& folder, const QDateTime& now,
                           int registered) {
    EXPECT_EQ(mgr.list().size(), registered);
    const QString location = mgr.locationFor(kvm::AccountSetManager::restoreDbName(now), folder);
    if (kvtest::onPostgres()) {
        kv::Database admin = kv::Database::open(kvtest::pgServer(), kvtest::pgPassword());
        EXPECT_EQ(admin.scalar("SELECT count(*) FROM pg_database WHERE datname = ?", {location}).toInt(), 0);
    } else {
        EXPECT_FALSE(QFileInfo::exists(location));
        EXPECT_EQ(QDir(folder).entryList({"*.part*"}, QDir::Files).size(), 0);
    }
}

TEST_F(ManagerTest, BackupFilesAreReadableByTheOwnerOnly) {
    ASSERT_TRUE(create("001", "a").ok);
    const kv::AccountSetInfo a = info("001");
    const QString file = backupPath("private.kv");
    {
        QFile f(file);  // an older file that everyone may read is replaced, not reused
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    // With 022 a new file made in the usual way would get mode 0644, readable by everyone. The
    // strict rights must therefore come from the backup itself, not from the settings of whoever
    // runs the test. The umask belongs to the whole process, so it is put back before an assertion
    // can leave the function.
    const mode_t old = umask(022);
    const kvm::Result r = mgr->backup(a, file);
    umask(old);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // Qt reports the rights of the current user in addition to those of the owner. Masking out the
    // user flags leaves owner, group and others, which must amount to 0600.
    EXPECT_EQ(QFileInfo(file).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_NE(kvm::backupKind(file), kvm::BackupKind::Unknown);
}

TEST_F(ManagerTest, DamagedSqliteBackupIsRefusedAndNothingRegistered) {
    if (kvtest::onPostgres()) GTEST_SKIP() << "SQLite backup files";
    ASSERT_TRUE(create("001", "a").ok);
    const kv::AccountSetInfo a = info("001");
    ASSERT_TRUE(mgr->start(a, calendar("2008", "1")).ok);
    const QString file = backupPath("damaged.kv");
    ASSERT_TRUE(mgr->backup(a, file).ok);
    // The backup is itself a SQLite database, so it can be asked where the period table starts.
    // The connection is closed before the raw bytes are changed.
    int pageSize = 0, root = 0;
    {
        kv::ConnectionSpec spec;
        spec.path = file;
        kv::Database b = kv::Database::open(spec);
        pageSize = b.scalar("PRAGMA page_size").toInt();
        root = b.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'tblPeriod'").toInt();
    }
    // Page 1 holds the file header and the schema, and damage there would make the file
    // unrecognisable rather than damaged. A root of 0 would mean that the table was not found.
    ASSERT_GT(root, 1);
    {
        // one page of the period table overwritten, the file otherwise intact
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // SQLite numbers its pages from 1, so page n starts at (n - 1) × page size. With pages of
        // 4096 bytes, page 5 begins at offset 16384. The file keeps its length and header, so the
        // damage shows only when the content is checked.
        ASSERT_TRUE(f.seek(qint64(root - 1) * pageSize));
        f.write(QByteArray(pageSize, '\x5a'));
    }
    const QDateTime now(QDate(2011, 4, 5), QTime(6, 7, 8));
    const kvm::Result r = mgr->restore({"R", "n", file, folder}, nullptr, now);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "账套备份文件已损坏,不能恢复!");
    expectNothingRestored(*mgr, folder, now, 1);
}

TEST_F(ManagerTest, BackupWithoutTheAccountSetTablesIsRefused) {
    const QDateTime now(QDate(2011, 4, 6), QTime(6, 7, 8));
    const QString file = backupPath("foreign.kv");
    if (kvtest::onPostgres()) {
        const QString name = dbName("foreign");
        {
            kv::Database admin = kv::Database::open(kvtest::pgServer(), kvtest::pgPassword());
            admin.exec(QStringLiteral("CREATE DATABASE %1").arg(name));
        }
        {
            // Two of the expected tables exist by name but have one column each, and nothing else
            // is there. The file is a genuine backup in its format, so it has to be refused for
            // what it contains, with the message for an invalid file rather than a damaged one.
            kv::Database other = kv::Database::open(kvtest::pgServer(name), kvtest::pgPassword());
            other.exec("CREATE TABLE tblSystemInfo (fTypeId INTEGER)");
            other.exec("CREATE TABLE tblPeriod (fYear INTEGER)");
        }
        kvm::pgDump(kvtest::pgServer(name), kvtest::pgPassword(), file);
    } else {
        QDir().mkpath(folder);
        kv::ConnectionSpec spec;
        spec.path = file;
        // SQLite takes a file of zero bytes as an empty database, so the file made here can be
        // opened and filled. The temporary QFile closes it at the end of the statement.
        QFile(file).open(QIODevice::WriteOnly);
        kv::Database other = kv::Database::open(spec);
        other.exec("CREATE TABLE tblSystemInfo (fTypeId INTEGER)");
        other.exec("CREATE TABLE tblPeriod (fYear INTEGER)");
    }
    const kvm::Result r = mgr->restore({"R", "n", file, folder}, nullptr, now);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "不是有效的账套备份文件!");
    expectNothingRestored(*mgr, folder, now, 0);
}

TEST_F(ManagerTest, TruncatedBackupIsRefusedAndNothingRegistered) {
    ASSERT_TRUE(create("001", "a").ok);
    const QString file = backupPath("cut.kv");
    ASSERT_TRUE(mgr->backup(info("001"), file).ok);
    {
        QFile f(file);
        // Half of the file remains, so its beginning still looks like a backup while the rest is
        // missing. The message is compared by its start because details may follow it.
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    const QDateTime now(QDate(2011, 4, 7), QTime(6, 7, 8));
    const kvm::Result r = mgr->restore({"R", "n", file, folder}, nullptr, now);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.startsWith("账套备份文件已损坏,不能恢复!")) << r.message.toStdString();
    expectNothingRestored(*mgr, folder, now, 1);
}

// ---- deletion ---------------------------------------------------------------------------------

TEST_F(ManagerTest, DeleteDropsTheDatabaseThenTheRegistration) {
    ASSERT_TRUE(create("001", "a").ok);
    ASSERT_TRUE(create("002", "b").ok);
    const kv::AccountSetInfo a = info("001");
    // The question shown before a deletion names code and name of the account set, so the user can
    // see which one is meant. It is built from the info alone, without a manager.
    EXPECT_EQ(kvm::AccountSetManager::deleteQuestion(a),
              "确定要删除该账套吗?\n账套代码:001  账套名称:名称001\n提示:在账套删除前建议进行账套备份!");
    const kvm::Result r = mgr->remove(a);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, "账套删除成功");
    EXPECT_FALSE(exists(a.dbName));
    const auto sets = mgr->list();
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets[0].number, "002");
    EXPECT_TRUE(exists(sets[0].dbName));
}

TEST_F(ManagerTest, DeleteKeepsTheRegistrationWhenTheDropFails) {
    ASSERT_TRUE(create("001", "a").ok);
    const kv::AccountSetInfo a = info("001");
    {
        // Someone is working in the account set.
        kv::Database user = open(a);
        user.begin();
        user.exec("UPDATE tblSystemInfo SET fValue = '1' WHERE fTypeId = 7");
        const kvm::Result r = mgr->remove(a);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.message.isEmpty());
        EXPECT_NE(r.message, "账套删除成功");
        EXPECT_EQ(mgr->list().size(), 1);
        EXPECT_TRUE(exists(a.dbName));
        // Rolling back and leaving the block ends the session, which frees the database. The
        // second attempt must then succeed, so the failed one has left the account set in a state
        // that can still be deleted.
        user.rollback();
    }
    EXPECT_TRUE(mgr->remove(a).ok);
    EXPECT_TRUE(mgr->list().isEmpty());
}

// User-defined reports run as the account set's reading role: the manager makes it with the account set
// (created or restored), for an older account set when it opens it, and drops it with the account set.
TEST_F(ManagerTest, AccountSetsGetTheirReadingRoleAndLoseItWithTheirDatabase) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "the reading role is PostgreSQL's";
    kv::Database admin = kv::Database::open(kvtest::pgServer(), kvtest::pgPassword());
    // The role name is derived from the database name, so every account set has its own. The role
    // must also be without login: it is used from within an existing connection, not to connect.
    auto hasRole = [&](const QString& database) {
        return admin
                   .scalar(
                       QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = ? AND NOT rolcanlogin"),
                       {kv::readerRoleName(database)})
                   .toInt() == 1;
    };
    // Counts the users while the read-only run is in force. The guard is declared after the
    // connection, so it ends first, while the connection is still open.
    auto readsAsRole = [&](const kv::AccountSetInfo& set) {
        kv::Database db = open(set);
        kv::ReadOnlyRun readOnly(db, kv::ReadOnlyRun::Options{60, true, nullptr});
        return db.scalar(QStringLiteral("SELECT count(*) FROM tblUser")).toInt() > 0;
    };
    ASSERT_TRUE(create("001", "a").ok);
    const kv::AccountSetInfo a = info("001");
    EXPECT_TRUE(hasRole(a.dbName));
    EXPECT_TRUE(readsAsRole(a));

    const QString file = backupPath("a.kv");
    ASSERT_TRUE(mgr->backup(a, file).ok);
    QString restored;
    ASSERT_TRUE(mgr->restore({"R01", "恢复", file, folder}, &restored).ok);
    EXPECT_TRUE(hasRole(restored));
    EXPECT_TRUE(readsAsRole(info("R01")));

    // an account set made before the role existed gets it when the manager opens it
    {
        // Removes the role by hand to imitate an older account set. DROP OWNED has to come first,
        // because PostgreSQL will not drop a role that still holds privileges, and it has to run
        // inside this database, since it affects the privileges of the current one.
        kv::Database db = open(a);
        const QString role = kv::readerRoleName(a.dbName);
        db.exec(QStringLiteral("DROP OWNED BY %1").arg(role));
        db.exec(QStringLiteral("DROP ROLE %1").arg(role));
    }
    EXPECT_FALSE(hasRole(a.dbName));
    // Reading the start state is enough to open the account set, and opening it brings the missing
    // role back along with its right to read.
    EXPECT_TRUE(mgr->loadStart(a).loaded);
    EXPECT_TRUE(hasRole(a.dbName));
    EXPECT_TRUE(readsAsRole(a));

    ASSERT_TRUE(mgr->remove(a).ok);
    // Roles belong to the whole server and do not disappear with a database, so the manager has to
    // drop this one explicitly. The restored account set must keep its own.
    EXPECT_FALSE(hasRole(a.dbName));
    EXPECT_TRUE(hasRole(restored));
}

TEST_F(ManagerTest, AServerWithoutCatalogListsNothing) {
    // Nothing has been created yet, so there is no catalog to read. That is the normal state of a
    // new server, not a failure: the list is empty and the result passed in must still carry no
    // message.
    kvm::Result error = kvm::Result::done();
    EXPECT_TRUE(mgr->list(&error).isEmpty());
    EXPECT_TRUE(error.message.isEmpty());
}
