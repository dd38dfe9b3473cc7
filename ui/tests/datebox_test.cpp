#include "ui/datebox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A date box between two fields of a window, reached by Tab from the first.
struct DateBoxWindow {
    explicit DateBoxWindow(const QString& format) {
        auto* lay = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        box = new kv::DateBox(QDate(2025, 6, 15), &window);
        box->setDisplayFormat(format);
        after = new QLineEdit(&window);
        lay->addWidget(before);
        lay->addWidget(box);
        lay->addWidget(after);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
    }
    void type(const QString& text) {
        for (const QChar c : text) QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }

    QDialog window;
    QLineEdit* before;
    kv::DateBox* box;
    QLineEdit* after;
};

// A date typed with "-" or "/" or as eight digits is taken whole, and the keyboard stays in the box
// until Tab; the next field gets nothing.
TEST(DateBoxTest, ATypedDateIsTakenWhole) {
    struct Case {
        const char* format;
        const char* typed;
        QDate date;
    };
    const QList<Case> cases{
        {"yyyy-MM-dd", "2026-02-01", QDate(2026, 2, 1)},   {"yyyy-MM-dd", "2026/2/1", QDate(2026, 2, 1)},
        {"yyyy-MM-dd", "2026/12/31", QDate(2026, 12, 31)}, {"yyyy-MM-dd", "20260201", QDate(2026, 2, 1)},
        {"yyyy-MM-dd", "2026-2-15", QDate(2026, 2, 15)},   {"yyyy-MM", "2026-02", QDate(2026, 2, 15)},
        {"yyyy-MM", "2026/3", QDate(2026, 3, 15)},         {"yyyy-MM", "2026-02-01", QDate(2026, 2, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        DateBoxWindow w(QString::fromLatin1(c.format));
        ASSERT_EQ(QApplication::focusWidget(), w.box);
        w.type(QString::fromLatin1(c.typed));
        EXPECT_EQ(QApplication::focusWidget(), w.box);
        QTest::keyClick(w.box, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w.after);
        EXPECT_EQ(w.box->date().toString(Qt::ISODate), c.date.toString(Qt::ISODate));
        EXPECT_EQ(w.after->text(), QString());
    }
}

// Coming back with Shift+Tab the typing starts at the year as well; the arrows still step a section.
TEST(DateBoxTest, TypingStartsAtTheYearFromEitherSide) {
    DateBoxWindow w(QStringLiteral("yyyy-MM-dd"));
    QTest::keyClick(w.box, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.after);
    QTest::keyClick(w.after, Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), w.box);
    w.type(QStringLiteral("2026-03-04"));
    EXPECT_EQ(w.box->date().toString(Qt::ISODate), QStringLiteral("2026-03-04"));
    QTest::keyClick(w.box, Qt::Key_Up);
    EXPECT_EQ(w.box->date().toString(Qt::ISODate), QStringLiteral("2026-03-05"));
    QTest::keyClick(w.box, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), w.before);
}

}  // namespace
