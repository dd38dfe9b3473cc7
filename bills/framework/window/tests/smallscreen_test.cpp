// On a 1024×600 screen, the smallest a user may have, every window of the bill framework opens within
// the screen's free area with its title bar in reach, made smaller where it must be.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "bills/framework/billkind.h"
#include "bills/framework/window/billentry.h"
#include "bills/framework/window/billfindwindow.h"
#include "bills/framework/window/billresultwindow.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/testsupport/billtest.h"
#include "common/msgbox.h"
#include "ui/testsupport/placement.h"

namespace {

class SmallScreenTest : public billtest::DemoSetTest {
protected:
    void SetUp() override {
        DemoSetTest::SetUp();
        ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1024, 600));
    }
    static QList<bills::BillKindDef> kinds() {
        QList<bills::BillKindDef> out;
        for (const bills::BillKindDef& k : bills::allBillKinds())
            if (k.kind != bills::kOpening) out << k;
        return out;
    }
};

// Each kind's list of found bills, first sized for more than the screen holds, opens over its query
// within the screen.
TEST_F(SmallScreenTest, ResultListsOpenWithinTheScreen) {
    kv::MsgBoxScript box;
    for (const bills::BillKindDef& k : kinds()) {
        SCOPED_TRACE(k.kind);
        bills::LibrarySettings settings = billtest::librarySettings(db, k.kind);
        bills::BillFindWindow find(settings);
        find.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&find));
        kvuitest::expectWithinScreen(&find);
        find.clearCriteria();
        find.periodBox()->setCurrentIndex(4);  // 全部
        ASSERT_TRUE(find.runQuery());
        find.hide();
        bills::BillResultWindow* list = find.resultWindow();
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
        kvuitest::expectWithinScreen(list);
        kvuitest::expectOverOpener(list, &find);
        list->close();
    }
}

// Each kind's bill window, opened as its library opens it over the window the user came from, stands
// within the screen: its title bar can be taken to move it.
TEST_F(SmallScreenTest, BillWindowsOpenWithinTheScreen) {
    kv::MsgBoxScript box;
    QWidget frame;
    frame.setWindowTitle(QStringLiteral("frame"));
    frame.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    for (const bills::BillKindDef& k : kinds()) {
        SCOPED_TRACE(k.kind);
        bills::LibrarySettings settings = billtest::librarySettings(db, k.kind);
        bills::BillWindow* opened = nullptr;
        bills::BillEntryClass::windowHook() = [&](bills::BillWindow& w) {
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            opened = &w;
            kvuitest::expectWithinScreen(&w);
            kvuitest::expectOverOpener(&w, &frame);
            w.close();
        };
        bills::openBillWindowWith(settings, bills::BillWindowRequest{}, &frame, {});
        bills::BillEntryClass::windowHook() = nullptr;
        EXPECT_NE(opened, nullptr);
    }
}

}  // namespace
