/*
 * Checks how column entries stored in tblFindInfoEntry are matched against the fields a source
 * offers, how query rows become text cells through the resulting layout, and how repeated merge
 * cells are blanked. The database tests insert their entries under type 9901 first and then pass
 * that same id to configuredColumns. The blanking test works on rows built in memory and needs no
 * database.
 */
#include "reports/frame/configuredcolumns.h"

#include "common/rowreader.h"
#include "common/testsupport/kvtest.h"

using namespace reportframe;

namespace {

class ConfiguredColumnsTest : public kvtest::DbTest {
protected:
    void entry(int id, const char* field, const char* title, const char* align, int merge, int sum,
               const char* format = "") {
        // The values are bound by position, so they follow the column list and not the parameter
        // order: the format goes in before the merge and sum flags. The alignment is bound as
        // text, which lets a test store one that is not a number.
        db.exec(
            QStringLiteral("INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, "
                           "fDataFormat, fIsMerge, fIsSum) VALUES (9901, ?, ?, ?, ?, ?, ?, ?)"),
            {id, QString::fromUtf8(field), QString::fromUtf8(title), QString::fromLatin1(align),
             QString::fromLatin1(format), merge, sum});
    }
};

ReportRow data(const QStringList& cells, RowKind kind = RowKind::Data) { return ReportRow{cells, kind}; }

}  // namespace

TEST_F(ConfiguredColumnsTest, KeepsTheSourcesFieldsAndNamesTheOthersInTheTip) {
    entry(1, "fItemIdNumber", "物料代码", "1", 0, 0);
    entry(2, "fItemIdName", "物料名称", "4", 1, 0);
    entry(3, "fcustname", "客户", "1", 0, 0);  // the source has no customer
    entry(4, "fzs", "支数", "7", 0, 1, "#,##0");
    entry(5, "fzs;delete", "坏字段", "7", 0, 1);
    entry(6, "famount", "金额", "x", 0, 1);

    // The source names differ in case from the entries, and fitemid has no entry: it must appear
    // neither among the fields nor among the skipped ones.
    const ConfiguredColumns c =
        configuredColumns(db, 9901,
                          {QStringLiteral("fitemid"), QStringLiteral("FITEMIDNUMBER"),
                           QStringLiteral("fitemidname"), QStringLiteral("fzs"), QStringLiteral("famount")});
    EXPECT_EQ(c.fields, (QStringList{"fitemidnumber", "fitemidname", "fzs", "famount"}));
    ASSERT_EQ(c.columns.size(), 4);
    EXPECT_EQ(c.columns[0].caption, QStringLiteral("物料代码"));
    EXPECT_EQ(c.columns[1].align, Qt::AlignHCenter);
    EXPECT_EQ(c.columns[2].align, Qt::AlignRight);
    EXPECT_EQ(c.columns[2].format, QStringLiteral("#,##0"));
    EXPECT_EQ(c.columns[3].align, Qt::AlignLeft);  // an alignment that is no number
    // Sums are positions among the kept columns, not entry ids: with entries 3 and 5 dropped,
    // entry 4 lands at 2 and entry 6 at 3. Entry 5 also asks for a sum but leaves no index behind.
    EXPECT_EQ(c.summed, (QList<int>{2, 3}));
    // one entry flagged: the first column merges, wherever the flag stands
    EXPECT_EQ(c.merged, (QList<int>{0}));
    EXPECT_EQ(c.skipped, (QStringList{"fcustname", "fzs;delete"}));
    EXPECT_EQ(c.tip(), QStringLiteral("以下字段不在查询结果中，未显示：fcustname、fzs;delete"));
    EXPECT_EQ(c.firstUnsummed(), 0);
}

TEST_F(ConfiguredColumnsTest, NoEntriesGiveNoColumnsAndNoTip) {
    const ConfiguredColumns c = configuredColumns(db, 9901, {QStringLiteral("fitemid")});
    EXPECT_TRUE(c.columns.isEmpty());
    EXPECT_TRUE(c.tip().isEmpty());
}

TEST_F(ConfiguredColumnsTest, CellsReadNumbersDaysAndNullsAlike) {
    entry(1, "fname", "名称", "1", 0, 0);
    entry(2, "fqty", "数量", "7", 0, 1);
    entry(3, "fday", "日期", "1", 0, 0);
    entry(4, "fmissing", "无", "1", 0, 0);
    db.exec(QStringLiteral("CREATE TABLE tcfg (fname VARCHAR(20), fqty NUMERIC(18,6), fday DATE)"));
    db.exec(QStringLiteral("INSERT INTO tcfg VALUES ('A,1''x', 12.5, ?)"), {QDate(2024, 2, 3)});
    // A null must read as an empty cell in the text, number and date columns alike, not as 0 or
    // some default day.
    db.exec(QStringLiteral("INSERT INTO tcfg VALUES (NULL, NULL, NULL)"));
    const ConfiguredColumns c = configuredColumns(db, 9901, db.columnsOf(QStringLiteral("tcfg")));
    EXPECT_EQ(c.skipped, QStringList{"fmissing"});
    kv::RowReader q(db, QStringLiteral("SELECT fname, fqty, fday FROM tcfg ORDER BY fname"));
    const SourceLayout l = sourceLayout(q, c);
    QList<QStringList> got;
    while (q.next()) got << configuredCells(q, l);
    const QStringList filled{"A,1'x", "12.5", "2024-02-03"};
    const QStringList empty{"", "", ""};
    // The rows are looked up without regard to position, because where ORDER BY puts a null
    // depends on the database.
    ASSERT_EQ(got.size(), 2);
    EXPECT_TRUE(got.contains(filled));
    EXPECT_TRUE(got.contains(empty));
}

TEST(BlankRepeatedMerges, EmptiesTheMergeCellsWhileTheKeyRepeats) {
    struct Case {
        const char* name;
        QList<ReportRow> rows;
        QList<QStringList> expected;
    };
    const QList<Case> cases{
        {"three rows of one item",
         {data({"1", "P1", "W1"}), data({"1", "P1", "W2"}), data({"1", "P1", "W3"})},
         {{"1", "P1", "W1"}, {"1", "", "W2"}, {"1", "", "W3"}}},
        {"another item in between",
         {data({"1", "P1", "W1"}), data({"2", "P2", "W1"}), data({"1", "P1", "W2"})},
         {{"1", "P1", "W1"}, {"2", "P2", "W1"}, {"1", "P1", "W2"}}},
        {"a subtotal row starts afresh",
         {data({"1", "P1", "W1"}), data({"", "C01(小计)", ""}, RowKind::Subtotal), data({"1", "P1", "W2"})},
         {{"1", "P1", "W1"}, {"", "C01(小计)", ""}, {"1", "P1", "W2"}}},
    };
    for (const Case& k : cases) {
        QList<ReportRow> rows = k.rows;
        // Column 1 is blanked while the key in column 0 equals that of the row directly above. In
        // the second case item 1 returns after item 2, so P1 is shown again. The call changes the
        // rows in place, hence the copy of the constant case.
        blankRepeatedMerges(rows, {1}, 0);
        QList<QStringList> got;
        for (const ReportRow& r : rows) got << r.cells;
        EXPECT_EQ(got, k.expected) << k.name;
    }
}
