// The end of a program is one way: a process of its own.
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QStringList>
#include <QTimer>

#include "bills/framework/billkind.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/moneyfields.h"
#include "bills/framework/window/testsupport/billtest.h"
#include "common/msgbox.h"
#include "ui/programend.h"

namespace {

class BillWindowEndTest : public billtest::DemoSetTest {
protected:
    // A money receipt of 100 from customer 01.001, typed and not yet saved.
    std::unique_ptr<bills::BillWindow> typedMoneyReceipt() {
        auto w = billtest::openWindow(settings);
        billtest::activate(w.get());
        bills::HeadEdit* customer = nullptr;
        for (int i = 1; i <= 20 && !customer; ++i)
            if (bills::HeadEdit* f = w->headerField(i); f && f->isVisible() && f->fItemClassId == 1)
                customer = f;
        EXPECT_NE(customer, nullptr);
        if (!customer) return w;
        customer->edit()->setFocus();
        billtest::typeKeys(QStringLiteral("01.001"));
        w->moneyFields()->amount()->setFocus();
        billtest::typeKeys(QStringLiteral("100"));
        EXPECT_TRUE(w->isChanged());
        return w;
    }
    int storedReceipts() { return db.scalar("SELECT count(*) FROM tblMoney").toInt(); }

    bills::LibrarySettings settings;
};

// SIGTERM while two bill windows hold receipts typed and not saved: the event loops end with the
// program's code, and neither bill is stored. A window closed while the program ends neither asks whether
// to save nor saves, and neither does one that goes with the program.
TEST_F(BillWindowEndTest, ASignalEndsTheProgramWithoutAskingOrSavingAnUnsavedBill) {
    const kvui::ProgramEnd end;
    kv::MsgBoxScript box;
    settings = billtest::librarySettings(db, bills::kMoneyReceipt);
    const int stored = storedReceipts();
    auto closed = typedMoneyReceipt();
    auto left = typedMoneyReceipt();

    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    EXPECT_EQ(QApplication::exec(), kvui::ProgramEnd::kEndedBySignal);
    closed->close();
    EXPECT_TRUE(closed->isChanged());
    EXPECT_EQ(storedReceipts(), stored);
    closed.reset();
    left.reset();
    EXPECT_EQ(box.texts(), QStringList());
    EXPECT_EQ(storedReceipts(), stored);
}

}  // namespace
