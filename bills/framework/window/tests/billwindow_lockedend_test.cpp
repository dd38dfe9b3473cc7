// The end of a program is one way: a process of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDateEdit>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "bills/framework/billkind.h"
#include "bills/framework/billlayout.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/testsupport/billtest.h"
#include "common/msgbox.h"
#include "common/transaction.h"
#include "ui/programend.h"

namespace {

using Clock = std::chrono::steady_clock;

class BillWindowLockedEndTest : public billtest::ReceiptWindowTest {
public:
    kv::Decimal stock() { return billtest::stockOf(db, 1, 12, "fqty"); }
};

// SIGTERM into a save that waits for the row of its supplier, which another session holds until the program
// has ended (on SQLite the file's write lock): the save's statement is stopped and the save rolled back
// whole, no box shows, what is queued for the window once the end has begun never runs, and the event loop
// ends while the other session still holds the row.
TEST_F(BillWindowLockedEndTest, ASignalStopsASaveThatWaitsForAnotherSessionsLock) {
    const kvui::ProgramEnd end;
    kv::MsgBoxScript box;
    auto w = typedReceipt();
    const int stored = storedReceipts();
    const kv::Decimal balance = supplierBalance();
    const kv::Decimal before = stock();
    const bool pg = kvtest::onPostgres();

    std::promise<void> holding;
    std::promise<void> ended;
    std::atomic<bool> letGo{false};
    std::thread holder([&] {
        kv::Database other = set->open();
        other.begin();  // SQLite: BEGIN IMMEDIATE, the file's write lock
        if (pg) other.exec(QStringLiteral("SELECT famount FROM tblSupply WHERE fitemid = 30 FOR UPDATE"));
        holding.set_value();
        // a save that waited for the row would keep the program from ending: let go after a bound
        ended.get_future().wait_for(std::chrono::seconds(60));
        letGo = true;
        other.rollback();
    });
    holding.get_future().wait();

    std::atomic<bool> saving{false};
    std::atomic<bool> queuedRan{false};
    std::atomic<bool> waited{!pg};
    std::thread user([&] {
        const auto until = Clock::now() + std::chrono::seconds(30);
        while (!saving && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (pg) {
            kv::Database watch = set->open();
            waited = kvtest::seenWaiting(watch);
        } else {
            // the file's lock is waited for within the save's first milliseconds
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        ::kill(::getpid(), SIGTERM);
        // the end is heard on a thread of its own; from then on work queued for the window (a timer's)
        // never runs
        const auto heardBy = Clock::now() + std::chrono::seconds(10);
        while (!kv::endingWithoutAsking() && Clock::now() < heardBy)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QMetaObject::invokeMethod(
            qApp, [&] { queuedRan = true; }, Qt::QueuedConnection);
    });
    bool saved = true;
    QTimer::singleShot(0, w.get(), [&] {
        saving = true;
        saved = w->save();
    });
    const int rc = QApplication::exec();
    const bool endedWhileHeld = !letGo;
    ended.set_value();
    user.join();
    EXPECT_TRUE(waited) << "the save did not wait for the supplier's row";
    EXPECT_EQ(rc, kvui::ProgramEnd::kEndedBySignal);
    EXPECT_TRUE(endedWhileHeld) << "the program ended only once the other session let go";
    EXPECT_FALSE(saved);
    EXPECT_FALSE(queuedRan);
    EXPECT_EQ(box.texts(), QStringList());
    EXPECT_TRUE(w->isChanged());
    holder.join();
    EXPECT_EQ(storedReceipts(), stored);
    EXPECT_EQ(supplierBalance(), balance);
    EXPECT_EQ(stock(), before);
}

}  // namespace
