#include "ui/columnwidths.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QTableView>
#include <functional>

namespace {

struct Column {
    const char* name;
    std::function<QString(int row)> text;
};

}  // namespace

// Laying out only a column's widest texts widens it as laying out every text does: long and short
// texts, Chinese and Latin, letters the font kerns, figures, many texts of one length, a text past
// the rows looked at, a capped column and a hidden one.
TEST(ColumnWidths, OnlyTheWidestTextsLaidOutWidenAsEveryTextLaidOut) {
    const std::vector<Column> columns = {
        {"one long Chinese text among short ones",
         [](int r) {
             return r == 517 ? QStringLiteral("很长很长的物料名称橡木纹") : QStringLiteral("物料");
         }},
        {"names of one length",
         [](int r) { return QStringLiteral("物料%1 橡木纹").arg(r % 1000, 3, 10, QChar(u'0')); }},
        {"letters the font kerns",
         [](int r) { return r % 3 ? QStringLiteral("AVAVAVAVAVAV") : QStringLiteral("WWWWWWWWW"); }},
        {"figures",
         [](int r) {
             return QStringLiteral("%1.%2").arg(r * 7919 % 100000).arg(r % 100, 2, 10, QChar(u'0'));
         }},
        {"narrow and wide letters",
         [](int r) { return r % 2 ? QStringLiteral("iiiiiiiiiiiiiiii") : QStringLiteral("mmmmmmmm"); }},
        {"wider past the rows looked at",
         [](int r) { return r == 1500 ? QString(80, QChar(u'宽')) : QStringLiteral("短"); }},
        {"empty and blank", [](int r) { return r % 2 ? QString() : QStringLiteral("   "); }},
        {"capped", [](int r) { return QString(60 + r % 3, QChar(u'很')); }},
        {"hidden", [](int) { return QStringLiteral("隐藏的列也很宽很宽很宽"); }},
    };
    const int rows = 2000;
    QStandardItemModel model(rows, int(columns.size()));
    for (int c = 0; c < int(columns.size()); ++c)
        for (int r = 0; r < rows; ++r) model.setItem(r, c, new QStandardItem(columns[size_t(c)].text(r)));
    QTableView every, widest;
    const int capped = int(columns.size()) - 2, hidden = int(columns.size()) - 1;
    QList<int> all;
    for (QTableView* g : {&every, &widest}) {
        g->setModel(&model);
        for (int c = 0; c < model.columnCount(); ++c) {
            g->setColumnWidth(c, 5);
            all << c;
        }
        g->setColumnHidden(hidden, true);
    }
    kvui::widenToContents(&every, all, 150);
    kvui::widenToTexts(&widest, all, 150);
    for (int c = 0; c < model.columnCount(); ++c)
        EXPECT_EQ(widest.columnWidth(c), every.columnWidth(c)) << columns[size_t(c)].name;
    EXPECT_EQ(widest.columnWidth(capped), 150);
    widest.setColumnHidden(hidden, false);
    EXPECT_LT(widest.columnWidth(hidden), static_cast<QAbstractItemView&>(widest).sizeHintForColumn(hidden));
    EXPECT_GT(widest.columnWidth(0), widest.columnWidth(5));  // the wide text past the rows is not looked at
}
