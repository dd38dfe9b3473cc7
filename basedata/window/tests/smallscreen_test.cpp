// On a 1024×600 screen, the smallest a user may have, the record forms open within the screen's free
// area, their buttons in view and every field within reach.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include "basedata/basedatastore.h"
#include "basedata/window/basedatawindow.h"
#include "common/msgbox.h"
#include "common/session.h"
#include "common/testsupport/kvtest.h"
#include "ui/testsupport/placement.h"

using namespace kv::basedata;

namespace {

// Whether the whole of `w` shows in its window, nothing of it scrolled away or cut off.
bool wholeInView(QWidget* w) { return w->isVisible() && w->visibleRegion() == QRegion(w->rect()); }

class SmallScreenFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QApplication::primaryScreen()->size(), QSize(1024, 600));
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        kv::session().isAdmin = true;
        kv::session().userId = 1;
    }
    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    kv::MsgBoxScript script;
};

// An item's form holds more fields than the screen: it opens within the screen with 保存 and 取消 in
// view, and each field is reached by scrolling; a short form shows every field at once.
TEST_F(SmallScreenFormTest, RecordFormsOpenWithinTheScreenTheirButtonsInView) {
    struct Case {
        int cls, item;
    };
    const Case cases[] = {{3, 0}, {3, 15}, {1, 21}, {4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("class %1 record %2").arg(c.cls).arg(c.item).toStdString());
        const auto info = BaseDataStore(db).classInfo(c.cls);
        ASSERT_TRUE(info);
        RecordDialog form(DbSource(&db, QString()), *info, c.item, false, QString());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        kvuitest::expectWithinScreen(&form);
        for (const char* button : {"cmdSave", "cmdCancel"}) {
            auto* b = form.findChild<QPushButton*>(QLatin1String(button));
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(wholeInView(b)) << button;
        }
        const QList<QLineEdit*> fields = form.findChildren<QLineEdit*>();
        ASSERT_GE(fields.size(), 2);
        auto* scroll = form.findChild<QScrollArea*>();
        for (QLineEdit* f : fields) {
            if (!f->isVisibleTo(&form)) continue;
            if (scroll && scroll->isAncestorOf(f)) scroll->ensureWidgetVisible(f, 0, 0);
            EXPECT_TRUE(wholeInView(f)) << f->objectName().toStdString();
        }
    }
}

}  // namespace
