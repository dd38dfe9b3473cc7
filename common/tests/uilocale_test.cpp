// A process of its own, started as the programs start: Qt reads its system locale once, before the
// application object exists.
#include "common/uilocale.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

const QLocale kChinese(QLocale::Chinese, QLocale::China);

// The row of `name` in the dialog's detail list, once the folder has been read.
QModelIndex rowOf(QTreeView* view, const QString& name) {
    QModelIndex found;
    (void)QTest::qWaitFor([&] {
        const QAbstractItemModel* m = view->model();
        for (int r = 0; r < m->rowCount(view->rootIndex()); ++r) {
            const QModelIndex i = m->index(r, 0, view->rootIndex());
            if (i.data().toString() == name) found = i;
        }
        return found.isValid();
    });
    return found;
}

}  // namespace

// On an English desktop the file dialog is still Qt's own and Chinese: its texts, its locale, and the
// dates and sizes it lists.
TEST(ChineseApplication, FileDialogListsDatesAndSizesInChinese) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("月底备份.kv"));
    const QDateTime modified(QDate(2020, 3, 5), QTime(9, 7));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'x'));
        f.flush();
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    QFileDialog dlg(nullptr, QStringLiteral("账套备份"), dir.path());
    dlg.setViewMode(QFileDialog::Detail);
    dlg.show();
    EXPECT_EQ(dlg.locale(), kChinese);
    auto* view = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr) << "not Qt's own dialog";
    EXPECT_EQ(view->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("修改日期"));
    const QModelIndex row = rowOf(view, QStringLiteral("月底备份.kv"));
    ASSERT_TRUE(row.isValid());
    const QString date = row.siblingAtColumn(3).data().toString();
    EXPECT_EQ(date, kChinese.toString(modified, QLocale::ShortFormat));
    EXPECT_EQ(date, QStringLiteral("2020/3/5 09:07"));
    EXPECT_EQ(row.siblingAtColumn(1).data().toString(), kChinese.formattedDataSize(2048));
}

// A file dialog opens with each detail column as wide as what it shows, a large size, a long type
// name and the date whole and every column in sight, its size column headed 大小 (Qt's own Chinese
// says 体积), and its side panel as wide as its places.
TEST(ChineseApplication, FileDialogColumnsShowWhatTheyHold) {
    QTemporaryDir dir;
    {
        QFile f(dir.filePath(QStringLiteral("月底库存导出.xlsx")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(259500, 'x'));
    }
    QFileDialog dlg(nullptr, QStringLiteral("另存为"), dir.path());
    dlg.setViewMode(QFileDialog::Detail);
    dlg.show();
    auto* view = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr) << "not Qt's own dialog";
    ASSERT_TRUE(rowOf(view, QStringLiteral("月底库存导出.xlsx")).isValid());
    const QAbstractItemView* list = view;
    const QHeaderView* h = view->header();
    EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("大小"));
    const auto whole = [&](int c) {
        return h->sectionSize(c) >= std::max(list->sizeHintForColumn(c), h->sectionSizeHint(c)) &&
               h->sectionViewportPosition(c) + h->sectionSize(c) <= view->viewport()->width();
    };
    // the dialog reads the folder on a thread of its own and widens its columns once it has
    (void)QTest::qWaitFor([&] { return whole(1) && whole(2) && whole(3); });
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(whole(c)) << view->model()->headerData(c, Qt::Horizontal).toString().toStdString() << ": "
                              << h->sectionSize(c) << " < " << list->sizeHintForColumn(c);
    auto* side = dlg.findChild<QListView*>(QStringLiteral("sidebar"));
    ASSERT_NE(side, nullptr);
    EXPECT_GE(side->viewport()->width(), side->sizeHintForColumn(0));
}

// A file dialog opens centred over the window that opened it, wherever that stands, from a part of it
// too; where the owner stands near the screen's edge the dialog stays on the screen.
TEST(ChineseApplication, FileDialogOpensOverItsOwner) {
    QTemporaryDir dir;
    const QRect free = QApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QRect owner;
        bool fromPart;
    };
    const Case cases[] = {
        {"an owner below the middle", QRect(free.center() + QPoint(-180, -80), QSize(400, 300)), false},
        {"a part of that owner", QRect(free.center() + QPoint(-180, -80), QSize(400, 300)), true},
        {"an owner in the screen's corner", QRect(free.topLeft(), QSize(200, 150)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget owner;
        owner.setGeometry(c.owner);
        auto* part = new QWidget(&owner);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        QFileDialog dlg(c.fromPart ? part : &owner, QStringLiteral("另存为"), dir.path());
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        const QRect at = dlg.frameGeometry();
        EXPECT_TRUE(free.contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
        if (free.contains(QRect(QPoint(), at.size())
                              .translated(owner.geometry().center() - at.center() + at.topLeft()))) {
            // a pixel either way on each side: the two centres are rounded
            EXPECT_LE((at.center() - owner.geometry().center()).manhattanLength(), 4)
                << at.center().x() << "," << at.center().y() << ", the owner's "
                << owner.geometry().center().x() << "," << owner.geometry().center().y();
        } else {
            EXPECT_EQ(at.topLeft(), free.topLeft());
        }
    }
}

// The programs' application keeps each window within the screen, however large it asks to be.
TEST(ChineseApplication, KeepsEveryWindowWithinTheScreen) {
    const QRect free = QApplication::primaryScreen()->availableGeometry();
    QWidget w;
    w.setGeometry(QRect(free.topLeft() - QPoint(50, 50), free.size() * 2));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(free.contains(w.frameGeometry()));
}

// What the program hands on, to the C library and to the programs it runs, is the desktop's language.
TEST(ChineseApplication, LeavesTheEnvironmentAsItWas) {
    EXPECT_FALSE(qEnvironmentVariableIsSet("LC_ALL"));
    EXPECT_EQ(qgetenv("LANGUAGE"), QByteArray("en_US:en"));
    EXPECT_EQ(qgetenv("LANG"), QByteArray("en_US.UTF-8"));
}

int main(int argc, char** argv) {
    // an English desktop
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LANG", "en_US.UTF-8");
    qputenv("LANGUAGE", "en_US:en");
    qunsetenv("LC_ALL");
    qunsetenv("LC_TIME");
    kv::ChineseApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
