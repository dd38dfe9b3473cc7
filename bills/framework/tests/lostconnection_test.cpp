#include <gtest/gtest.h>

#include <QMutex>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <thread>

#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "common/testsupport/kvtest.h"
#include "common/testsupport/pgrelay.h"
#include "common/testsupport/stderrcapture.h"

using bills::BillHeaderInput;
using bills::BillLineInput;
using kv::Decimal;

namespace {

constexpr int kSupplier = 9001;
constexpr int kStock = 9101;
constexpr int kItem = 9201;

// What Qt and the drivers write to the log while a test watches.
QMutex g_logLock;
QStringList g_log;
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    QMutexLocker hold(&g_logLock);
    g_log << text;
}

// A session on PostgreSQL whose backend is ended from another connection between its operations.
class LostConnectionSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kvtest::onPostgres()) GTEST_SKIP() << "an SQLite file has no connection to lose";
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        other = set->open();
        db.exec(
            "INSERT INTO tblSupply (fitemid, fnumber, fname, famount, fInitAmount) VALUES (?, 'S1', 'S1', 0, "
            "0)",
            {kSupplier});
        ctx.userId = 1;
    }
    void TearDown() override {
        db.close();
        other.close();
        set.reset();
    }
    void killBackend() { kvtest::endOtherConnection(other); }
    bills::SaveResult saveReceipt(const char* qty, const char* amount) {
        return saveReceipt(db, qty, amount);
    }
    bills::SaveResult saveReceipt(kv::Database& on, const char* qty, const char* amount, bool red = false) {
        BillHeaderInput h;
        h.date = QDate(2026, 1, 10);
        h.red = red;
        h.fields << bills::ColumnValue{"fstockid1", kStock} << bills::ColumnValue{"fsupplyid", kSupplier};
        BillLineInput l;
        l.columns << bills::ColumnValue{"fitemid", kItem} << bills::ColumnValue{"fqty2", Decimal::parse(qty)}
                  << bills::ColumnValue{"fzs", Decimal::parse(qty)}
                  << bills::ColumnValue{"famount", Decimal::parse(amount)};
        return bills::BillSaveService(on, *bills::billKind(2), ctx).insert(h, {l});
    }
    bills::OpResult audit(qint64 id) {
        return bills::BillStateService(db, *bills::billKind(2), 1).run(bills::BillOp::Audit, {id}, true);
    }
    int billCount() { return other.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 2").toInt(); }
    Decimal stock() {
        return other.scalarDecimal("SELECT sum(fqty2) FROM tblTimeStock WHERE fitemid = ?", {kItem});
    }
    Decimal balance() {
        return other.scalarDecimal("SELECT famount FROM tblSupply WHERE fitemid = ?", {kSupplier});
    }

    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    kv::Database other;
    bills::SaveContext ctx;
};

// The operation that meets the lost connection says it was not done and leaves nothing; the saves,
// audits and reads after it run as before.
TEST_F(LostConnectionSession, SavesAuditsAndReadsGoOnAfterTheConnectionIsLost) {
    const auto first = saveReceipt("5", "50");
    ASSERT_TRUE(first.ok) << first.message.toStdString();

    killBackend();
    const auto lost = saveReceipt("7", "70");
    EXPECT_FALSE(lost.ok);
    EXPECT_EQ(lost.message, kv::connectionLostText());
    EXPECT_EQ(billCount(), 1);
    EXPECT_EQ(stock(), Decimal(5));
    EXPECT_EQ(balance(), Decimal(50));

    const auto again = saveReceipt("7", "70");
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_EQ(again.billNo, "CGRK2026010002");
    EXPECT_EQ(stock(), Decimal(12));
    EXPECT_EQ(balance(), Decimal(120));

    killBackend();
    const auto lostAudit = audit(first.id);
    EXPECT_FALSE(lostAudit.ok);
    EXPECT_EQ(lostAudit.message, kv::connectionLostText());
    EXPECT_EQ(
        other.scalar("SELECT fstatus FROM icstockbill WHERE finterid = ?", {qlonglong(first.id)}).toInt(), 0);

    const auto audited = audit(first.id);
    EXPECT_TRUE(audited.ok) << audited.message.toStdString();
    EXPECT_EQ(
        other.scalar("SELECT fstatus FROM icstockbill WHERE finterid = ?", {qlonglong(first.id)}).toInt(), 1);

    killBackend();
    EXPECT_THROW(db.scalar("SELECT count(*) FROM icstockbill"), kv::DbError);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbill WHERE ftrantype = 2").toInt(), 2);
}

// A save whose backend is ended while its last statement and its COMMIT wait in the pipeline (here for
// the supplier's balance, which another session holds) says it was not done, leaves nothing, and puts
// nothing in the log: the connection it leaves is not asked to free its statements.
TEST_F(LostConnectionSession, ASaveWhoseBackendEndsInItsPipelineWarnsOfNothing) {
    ASSERT_TRUE(saveReceipt("5", "50").ok);
    kv::Database holder = set->open();
    holder.begin();
    holder.exec("SELECT famount FROM tblSupply WHERE fitemid = ? FOR UPDATE", {kSupplier});
    g_log.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    bills::SaveResult lost, again;
    std::atomic_bool released{false};
    std::thread saver([&] {
        kv::Database own = set->open();
        lost = saveReceipt(own, "7", "70");
        while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        again = saveReceipt(own, "7", "70");
    });
    QVariant pid;
    for (int i = 0; i < 400 && !pid.isValid(); ++i) {
        pid = other.scalar(
            "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND wait_event_type = "
            "'Lock'");
        if (!pid.isValid()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(pid.isValid());
    if (pid.isValid()) {
        EXPECT_TRUE(other.scalar("SELECT pg_terminate_backend(?, 5000)", {pid.toInt()}).toBool());
    }
    holder.rollback();
    released = true;
    saver.join();
    qInstallMessageHandler(previous);
    EXPECT_FALSE(lost.ok);
    EXPECT_EQ(lost.message, kv::connectionLostText());
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_EQ(billCount(), 2);
    EXPECT_EQ(stock(), Decimal(12));
    EXPECT_EQ(balance(), Decimal(120));
    QMutexLocker hold(&g_logLock);
    EXPECT_TRUE(g_log.isEmpty()) << g_log.join(u'\n').toStdString();
}

// Between operations as well: nothing of the lost connection reaches the log.
TEST_F(LostConnectionSession, ALostConnectionBetweenOperationsWarnsOfNothing) {
    ASSERT_TRUE(saveReceipt("5", "50").ok);
    g_log.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    killBackend();
    const auto lost = saveReceipt("7", "70");
    const auto again = saveReceipt("7", "70");
    killBackend();
    db.close();
    qInstallMessageHandler(previous);
    EXPECT_EQ(lost.message, kv::connectionLostText());
    EXPECT_TRUE(again.ok) << again.message.toStdString();
    QMutexLocker hold(&g_logLock);
    EXPECT_TRUE(g_log.isEmpty()) << g_log.join(u'\n').toStdString();
}

// A save whose COMMIT reached the server but whose answer was lost is told as unknown, with the
// bill's identifier and its lines' as stored: the bill is stored, the identifier stays spent, and every save
// after it, on this connection or another, stores a bill of its own. A blue receipt's header goes with its
// posting and the COMMIT; a red one's, which lowers stock, with the COMMIT alone.
TEST_F(LostConnectionSession, ACommitWhoseAnswerIsLostKeepsTheBillAndItsIdentifier) {
    ASSERT_TRUE(saveReceipt("20", "200").ok);
    kvtest::PgRelay relay;
    kv::Database relayed = kv::Database::open(relay.through(set->spec()), set->password());
    struct Case {
        const char* name;
        bool red;
        const char *qty, *amount;
    } cases[] = {{"blue receipt", false, "7", "70"}, {"red receipt", true, "-2", "-20"}};
    int stored = 1, drops = 0;
    g_log.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    kvtest::StderrCapture stderrText;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decimal stockBefore = stock();
        relay.dropNextCommitAnswer();
        const bills::SaveResult lost = saveReceipt(relayed, c.qty, c.amount, c.red);
        ASSERT_EQ(relay.dropped(), ++drops);
        EXPECT_FALSE(lost.ok);
        EXPECT_TRUE(lost.outcomeUnknown);
        EXPECT_EQ(lost.message, kv::outcomeUnknownText());
        ASSERT_NE(lost.id, 0);
        ++stored;
        EXPECT_EQ(billCount(), stored);
        EXPECT_EQ(stock(), stockBefore + Decimal::parse(c.qty));
        const std::optional<QString> number =
            bills::BillSaveService(other, *bills::billKind(2), ctx).storedNumber(lost.id);
        ASSERT_TRUE(number.has_value());
        EXPECT_EQ(*number, QStringLiteral("CGRK202601%1").arg(stored, 4, 10, QChar('0')));
        EXPECT_EQ(lost.lineIds, QList<qint64>{1});
        EXPECT_EQ(
            other.scalar("SELECT fentryid FROM icstockbillentry WHERE finterid = ?", {qlonglong(lost.id)})
                .toLongLong(),
            1);

        // the next bills, on the same connection and on another, are bills of their own
        for (kv::Database* on : {&relayed, &db}) {
            const bills::SaveResult next = saveReceipt(*on, "1", "10");
            ASSERT_TRUE(next.ok) << next.message.toStdString();
            EXPECT_NE(next.id, lost.id);
            ++stored;
        }
        EXPECT_EQ(billCount(), stored);
    }
    qInstallMessageHandler(previous);
    // neither Qt nor the server's notices have anything to say of it
    EXPECT_EQ(stderrText.text(), QString());
    QMutexLocker hold(&g_logLock);
    EXPECT_TRUE(g_log.isEmpty()) << g_log.join(u'\n').toStdString();
}

}  // namespace
