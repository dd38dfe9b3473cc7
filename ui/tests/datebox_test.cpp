/*
 * Drives a kv::DateBox with simulated keys and clicks, then checks the date it holds and where the
 * keyboard went. Each case gets a new DateBoxWindow, so nothing carries over: the box starts at
 * 2025-06-15 between two plain line edits. A test enters the box by Tab, Shift+Tab or a click,
 * types one character at a time and leaves with a key. Focus or text that turns up in a
 * neighbouring field shows that the box let go of the keyboard too soon.
 */
#include "ui/datebox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "ui/testsupport/dateclick.h"

namespace {

// A date box between two fields of a window, reached by Tab from the first (or left for the mouse).
struct DateBoxWindow {
    // With `tabIn` the constructor ends on the Tab that should land in the box. Without it the
    // focus stays in `before`, so a later click has to bring the box the keyboard itself.
    explicit DateBoxWindow(const QString& format, bool tabIn = true) {
        auto* lay = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        // Expected dates in the tests build on this one: parts that are not typed keep its values,
        // so another start date would break those cases.
        box = new kv::DateBox(QDate(2025, 6, 15), &window);
        box->setDisplayFormat(format);
        after = new QLineEdit(&window);
        lay->addWidget(before);
        lay->addWidget(box);
        lay->addWidget(after);
        window.show();
        QApplication::setActiveWindow(&window);
        // The focus widget belongs to the active window, so this wait comes before setFocus.
        // EXPECT and not ASSERT, as ASSERT returns from the function and does not compile in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        if (tabIn) QTest::keyClick(before, Qt::Key_Tab);
    }
    // The focus widget is looked up again for each character. If the box passed the focus on after
    // "2026", the rest would go into the next field, as a user's typing would, and the checks on
    // `after` would catch it.
    void type(const QString& text) {
        for (const QChar c : text) QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }

    // Owns the layout and the three fields below as their parent; the pointers are valid as long
    // as the window.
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
    // With "yyyy-MM" the day stays that of the start date: "2026-02" gives 2026-02-15, and so does
    // "2026-02-01", whose typed day has no part to go to.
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
    // One Tab leaves the box, whichever part is current, so Shift+Tab then enters it from the far
    // side.
    QTest::keyClick(w.box, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.after);
    QTest::keyClick(w.after, Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), w.box);
    w.type(QStringLiteral("2026-03-04"));
    EXPECT_EQ(w.box->date().toString(Qt::ISODate), QStringLiteral("2026-03-04"));
    // The typing ended in the day, so Up steps the day: 04 becomes 05.
    QTest::keyClick(w.box, Qt::Key_Up);
    EXPECT_EQ(w.box->date().toString(Qt::ISODate), QStringLiteral("2026-03-05"));
    QTest::keyClick(w.box, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), w.before);
}

// Where a click puts the caret in a box showing 2025-06-15.
struct Click {
    const char* format;
    QDateTimeEdit::Section after;  // the caret right after this part; NoSection: before the year
    bool twice;                    // a double click, which selects the part
};

int positionOf(kv::DateBox* box, const Click& c) {
    return c.after == QDateTimeEdit::NoSection ? 0 : uitest::positionAfter(box, c.after);
}

// A date typed whole is taken whole wherever the click left the caret, and the box keeps the
// keyboard until Tab.
TEST(DateBoxTest, ADateTypedAfterAClickIsTakenWhole) {
    struct Case {
        Click click;
        const char* typed;
        QDate date;
    };
    // "20" typed at the day is also how a plain day 20 begins in the next test. Together the two
    // tables require the box to tell a whole date from a single part by what follows.
    const QList<Case> cases{
        {{"yyyy-MM-dd", QDateTimeEdit::YearSection, false}, "2026-12-15", QDate(2026, 12, 15)},
        {{"yyyy-MM-dd", QDateTimeEdit::YearSection, false}, "20260101", QDate(2026, 1, 1)},
        {{"yyyy-MM-dd", QDateTimeEdit::YearSection, false}, "2026/3/4", QDate(2026, 3, 4)},
        {{"yyyy-MM-dd", QDateTimeEdit::NoSection, false}, "2026-12-15", QDate(2026, 12, 15)},
        {{"yyyy-MM-dd", QDateTimeEdit::MonthSection, false}, "2026-12-15", QDate(2026, 12, 15)},
        {{"yyyy-MM-dd", QDateTimeEdit::MonthSection, false}, "20260101", QDate(2026, 1, 1)},
        {{"yyyy-MM-dd", QDateTimeEdit::DaySection, false}, "2026-12-15", QDate(2026, 12, 15)},
        {{"yyyy-MM-dd", QDateTimeEdit::DaySection, false}, "20260101", QDate(2026, 1, 1)},
        {{"yyyy-MM-dd", QDateTimeEdit::DaySection, true}, "2026-12-15", QDate(2026, 12, 15)},
        {{"yyyy-MM", QDateTimeEdit::YearSection, false}, "2026-12", QDate(2026, 12, 15)},
        {{"yyyy-MM", QDateTimeEdit::MonthSection, false}, "202612", QDate(2026, 12, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.click.format) + " after part " + std::to_string(int(c.click.after)) +
                     (c.click.twice ? " twice: " : ": ") + c.typed);
        DateBoxWindow w(QString::fromLatin1(c.click.format), false);
        uitest::clickAt(w.box, positionOf(w.box, c.click), c.click.twice);
        ASSERT_EQ(QApplication::focusWidget(), w.box);
        w.type(QString::fromLatin1(c.typed));
        // Checked before and after Tab: the date must be complete once typed, and leaving the box
        // must not reinterpret it.
        EXPECT_EQ(w.box->date().toString(Qt::ISODate), c.date.toString(Qt::ISODate));
        EXPECT_EQ(QApplication::focusWidget(), w.box);
        QTest::keyClick(w.box, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w.after);
        EXPECT_EQ(w.box->date().toString(Qt::ISODate), c.date.toString(Qt::ISODate));
        EXPECT_EQ(w.after->text(), QString());
    }
}

// One part typed, stepped or rubbed out after a click changes that part alone.
TEST(DateBoxTest, OnePartEditedAfterAClickChangesThatPartAlone) {
    struct Case {
        Click click;
        QList<Qt::Key> keys;  // pressed before the text is typed
        const char* typed;
        QDate date;
    };
    // "12-5" after the month fills two parts: 12 is the month, "-" moves on, 5 is the day, giving
    // 2025-12-05. Two Backspaces rub out the 15 before "09" is typed. An empty text types nothing,
    // so there the arrow key alone makes the change.
    const QList<Case> cases{
        {{"yyyy-MM-dd", QDateTimeEdit::DaySection, true}, {}, "20", QDate(2025, 6, 20)},
        {{"yyyy-MM-dd", QDateTimeEdit::DaySection, false}, {}, "7", QDate(2025, 6, 7)},
        {{"yyyy-MM-dd", QDateTimeEdit::DaySection, false}, {}, "28", QDate(2025, 6, 28)},
        {{"yyyy-MM-dd", QDateTimeEdit::MonthSection, false}, {}, "3", QDate(2025, 3, 15)},
        {{"yyyy-MM-dd", QDateTimeEdit::MonthSection, false}, {}, "12-5", QDate(2025, 12, 5)},
        {{"yyyy-MM-dd", QDateTimeEdit::YearSection, false}, {}, "2027", QDate(2027, 6, 15)},
        {{"yyyy-MM-dd", QDateTimeEdit::YearSection, false}, {Qt::Key_Up}, "", QDate(2026, 6, 15)},
        {{"yyyy-MM-dd", QDateTimeEdit::DaySection, false}, {Qt::Key_Down}, "", QDate(2025, 6, 14)},
        {{"yyyy-MM-dd", QDateTimeEdit::DaySection, false},
         {Qt::Key_Backspace, Qt::Key_Backspace},
         "09",
         QDate(2025, 6, 9)},
        {{"yyyy-MM", QDateTimeEdit::MonthSection, false}, {}, "9", QDate(2025, 9, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.click.format) + " after part " + std::to_string(int(c.click.after)) +
                     (c.click.twice ? " twice: " : ": ") + std::to_string(c.keys.size()) + " keys, " +
                     c.typed);
        DateBoxWindow w(QString::fromLatin1(c.click.format), false);
        uitest::clickAt(w.box, positionOf(w.box, c.click), c.click.twice);
        for (Qt::Key k : c.keys) QTest::keyClick(w.box, k);
        w.type(QString::fromLatin1(c.typed));
        // The date is read after Tab, as a lone digit such as "7" may still be the start of a
        // longer entry until the box is left.
        QTest::keyClick(w.box, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w.after);
        EXPECT_EQ(w.box->date().toString(Qt::ISODate), c.date.toString(Qt::ISODate));
    }
}

}  // namespace
