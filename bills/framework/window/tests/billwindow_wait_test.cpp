#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <future>
#include <thread>

#include "bills/framework/billkind.h"
#include "bills/framework/billlayout.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/testsupport/billtest.h"
#include "common/msgbox.h"
#include "ui/longjob.h"
#include "ui/waitwindow.h"

namespace {

using Clock = std::chrono::steady_clock;

qint64 msSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Counts the paint events of a window and of what it holds.
class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

class BillWindowWaitTest : public billtest::ReceiptWindowTest {
public:
    void TearDown() override {
        kvui::LongJob::onWait() = {};
        ReceiptWindowTest::TearDown();
    }

    // Another session holds what the save needs (SQLite: the file's write lock; PostgreSQL: the row of
    // the receipt's supplier) from when the call returns, for `ms`.
    std::thread holdSupplier(int ms) {
        std::promise<void> holding;
        std::future<void> held = holding.get_future();
        std::thread holder([this, ms, holding = std::move(holding)]() mutable {
            kv::Database other = set->open();
            other.begin();  // SQLite: BEGIN IMMEDIATE
            if (other.engine() == kv::Engine::PostgreSQL)
                other.exec(QStringLiteral("SELECT famount FROM tblSupply WHERE fitemid = 30 FOR UPDATE"));
            holding.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            other.rollback();
        });
        held.wait();
        return holder;
    }
};

// A save that waits two seconds for another session's lock keeps the window alive: its thread's timers
// run and the window repaints all along, the wait window shows once the save has waited a moment, not
// before, and a key pressed before it shows reaches no window. The bill is stored once the other
// session lets go; 取消 in the wait window rolls the save back instead, says nothing and leaves the
// bill typed, to be saved again.
TEST_F(BillWindowWaitTest, ASaveThatWaitsForAnotherSessionKeepsTheWindowAliveAndShowsItWaits) {
    constexpr int kHoldMs = 2000;
    struct Case {
        const char* what;
        bool pressCancel;
        QStringList shown;
        int stored;
    };
    const Case cases[] = {
        {"waited for", false, {QStringLiteral("数据保存成功！")}, 1},
        {"stopped with 取消", true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kv::MsgBoxScript box;
        auto w = typedReceipt();
        const int before = storedReceipts();
        const kv::Decimal balance = supplierBalance();
        const QDate typedDate = w->dateField()->date();

        kvui::WaitWindow* waitWindow = nullptr;
        qint64 waitShownAt = -1;
        Clock::time_point started;
        kvui::LongJob::onWait() = [&](kvui::WaitWindow* ww) {
            waitWindow = ww;
            waitShownAt = msSince(started);
        };
        PaintCount paints;
        w->installEventFilter(&paints);
        // the window's thread, while the save waits
        int ticks = 0, visibleTicks = 0;
        bool keyPressed = false, cancelPressed = false;
        QTimer tick;
        tick.setInterval(50);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            ++ticks;
            const qint64 at = msSince(started);
            if (waitWindow && waitWindow->isVisible()) ++visibleTicks;
            w->update();
            if (!keyPressed && at >= 100) {
                // before the wait window shows: a key that would move the date a day on
                keyPressed = true;
                QTest::keyClick(w->dateField(), Qt::Key_Up);
            }
            if (c.pressCancel && !cancelPressed && waitWindow && at >= 1000) {
                cancelPressed = true;
                waitWindow->cancelButton()->click();
            }
        });

        std::thread holder = holdSupplier(kHoldMs);
        started = Clock::now();
        tick.start();
        const bool saved = w->save();
        const qint64 took = msSince(started);
        tick.stop();
        w->removeEventFilter(&paints);
        holder.join();

        EXPECT_EQ(saved, c.stored == 1);
        EXPECT_EQ(box.texts(), c.shown);
        if (!c.pressCancel) {
            EXPECT_GE(took, kHoldMs - 100) << "the save did not wait";
        }
        // the window's thread ran: its timers fired and the window repainted
        EXPECT_GE(ticks, 10);
        EXPECT_GE(paints.paints, 5);
        // the wait window showed after the moment, and stayed while the save waited
        EXPECT_GE(waitShownAt, kvui::LongJob::kMomentMs - 20);
        EXPECT_LT(waitShownAt, kvui::LongJob::kMomentMs + 1000);
        EXPECT_GE(visibleTicks, 3);
        EXPECT_TRUE(keyPressed);
        EXPECT_EQ(w->dateField()->date(), typedDate);
        EXPECT_EQ(storedReceipts(), before + c.stored);
        EXPECT_EQ(supplierBalance(), balance + (c.stored ? kv::Decimal(1000) : kv::Decimal()));
        kvui::LongJob::onWait() = {};
        if (c.pressCancel) {
            // still typed, saved now that nothing holds it
            EXPECT_TRUE(w->isChanged());
            box.clear();
            EXPECT_TRUE(w->save());
            EXPECT_EQ(box.texts(), QStringList{QStringLiteral("数据保存成功！")});
            EXPECT_EQ(storedReceipts(), before + 1);
            EXPECT_EQ(supplierBalance(), balance + kv::Decimal(1000));
        }
        w->close();
    }
}

}  // namespace
