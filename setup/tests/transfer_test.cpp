#include <gtest/gtest.h>

#include <QSqlRecord>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "basedata/basedatastore.h"
#include "basedata/measureunits.h"
#include "common/cancel.h"
#include "common/testsupport/kvtest.h"
#include "setup/basedatatransfer.h"

using namespace kv::basedata;
using namespace vusksetup;

namespace {

// Every row of a table, every column, as the engine returns them.
QList<QVariantList> dump(kv::Database& db, const QString& table) {
    QList<QVariantList> out;
    kv::Rows q = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY fitemid").arg(table));
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i) row << q.value(i);
        out << row;
    }
    return out;
}

int counter(kv::Database& db) {
    return db.scalar("SELECT fmaxnum FROM tblMaxNum WHERE lower(ftablename) = 'tblitem'").toInt();
}

kv::Sheet sheetOf(const QList<QStringList>& rows) { return kv::Sheet{QStringLiteral("Sheet1"), rows}; }

// A detail row of a sheet with `header`'s columns: the code, the name, no group flag, the rest empty.
QStringList detailRow(const QStringList& header, const QString& code, const QString& name) {
    QStringList r{code, name, QString()};
    while (r.size() < header.size()) r << QString();
    return r;
}

// The columns of a sheet that holds the class's columns in layout order.
QList<int> inOrder(int n) {
    QList<int> c;
    for (int i = 0; i < n; ++i) c << i;
    return c;
}

struct ImportRun {
    BaseDataImport::Outcome outcome;
    QStringList labels;
    QList<int> done;  // rows done at each progress call
    QStringList errors;
};

// `cancelAt`: the progress call (from 1) that answers with a cancel; 0 never.
ImportRun import(kv::Database& db, int classId, ImportMode mode, const kv::Sheet& sheet,
                 QList<int> columns = {}, int cancelAt = 0) {
    ImportRun r;
    BaseDataImport imp(db, classId, mode);
    imp.setColumns(columns.isEmpty() ? inOrder(int(imp.layout().captions().size())) : columns);
    int calls = 0;
    r.outcome = imp.run(
        sheet,
        [&](const BaseDataImport::Progress& p) {
            r.labels << p.label;
            r.done << p.done;
            return ++calls != cancelAt;
        },
        [&](const QString& e) { r.errors << e; });
    return r;
}

// The captions of the item fields under 9001, each followed by its value in `values`.
QStringList itemRow(const QString& code, const QString& name, const QMap<QString, QString>& values,
                    const QStringList& header) {
    QStringList row{code, name, QString()};
    for (int i = 3; i < header.size(); ++i) row << values.value(header[i]);
    return row;
}

class TransferTest : public kvtest::DbTest {
protected:
    int count(const QString& sql, const kv::Params& p = {}) { return db.scalar(sql, p).toInt(); }
    QStringList itemHeader() { return transferLayout(db, kRawMaterials).captions(); }
};

class DemoTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
    }
    void TearDown() override {
        db.close();
        set.reset();
    }
    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
};

}  // namespace

// Exporting every class and importing the file back in overwrite mode changes nothing: not the
// ids, not the counter, not a column the sheet does not carry (balances), not a NULL the sheet
// shows empty.
TEST_F(DemoTransferTest, ExportThenOverwriteLeavesEveryClassUnchanged) {
    BaseDataStore s(db);
    db.exec("UPDATE tblOrganization SET famount = 500, fInitAmount = 300 WHERE fitemid = 21");
    db.exec("UPDATE ICItem SET fH = 12, fF = ?, fA = 'O''Neil \"A\"', fD = 1.25 WHERE fitemid = 13",
            {QDate(2024, 3, 1)});
    s.setLocked(14, true);
    s.addGroup(kItems, "02.009", "空类别");
    const QStringList tables{"tblItem",  "tblOrganization", "tblSupply", "ICItem",
                             "tblStock", "tblDepartment",   "tblEmp",    "tblStockPlace",
                             "tblSB",    "tblWater",        "tblLevel",  "icitem2"};
    QMap<QString, QList<QVariantList>> before;
    for (const QString& t : tables) before[t] = dump(db, t);
    const int counterBefore = counter(db);

    const QList<TransferClass> classes = transferClasses(db);
    ASSERT_EQ(classes.size(), 12);
    for (const TransferClass& c : classes) {
        SCOPED_TRACE(c.caption.toStdString());
        const QString path = kvtest::scratchDir() + QStringLiteral("/class%1.xlsx").arg(c.id);
        const kv::SheetTable t = exportSheet(db, c.id);
        ASSERT_EQ(kv::exportXlsx(t, path), "");
        const auto wb = kv::Workbook::open(path);
        ASSERT_TRUE(wb);
        const auto sheet = wb->sheet(0);
        ASSERT_TRUE(sheet);
        const ImportRun r = import(db, c.id, ImportMode::Overwrite, *sheet);
        EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(u'\n').toStdString();
        EXPECT_EQ(r.outcome.label, QStringLiteral("导入完成，其中%1条正确，0条失败").arg(t.rows.size()));
        EXPECT_EQ(r.outcome.correct, t.rows.size());
    }
    for (const QString& t : tables) EXPECT_EQ(dump(db, t), before[t]) << t.toStdString();
    EXPECT_EQ(counter(db), counterBefore);
}

TEST_F(DemoTransferTest, ExportWritesUnlockedRecordsOfTheClassGroupsFirst) {
    BaseDataStore(db).setLocked(16, true);
    db.exec("UPDATE ICItem SET fH = 12 WHERE fitemid = 15");
    const kv::SheetTable raw = exportSheet(db, kRawMaterials);
    ASSERT_GE(raw.header.size(), 8);
    EXPECT_EQ(raw.header.mid(0, 5), (QStringList{"代码", "名称", "是否为分类", "规格型号", "单位"}));
    EXPECT_FALSE(raw.header.contains("类型"));  // the class sets the kind
    QStringList codes;
    for (const QStringList& r : raw.rows) codes << r[0] + u'/' + r[2];
    // every group, the raw materials but the locked one, no finished goods
    EXPECT_EQ(codes, (QStringList{"01/是", "02/是", "02.001/", "02.003/", "03/是", "03.001/"}));
    const int linked = int(raw.header.indexOf("关联物料"));
    ASSERT_GT(linked, 0);
    EXPECT_EQ(raw.rows[2][linked], "强化复合地板 橡木纹");  // by name, as the import finds it
    EXPECT_EQ(raw.rows[2][raw.header.indexOf("采购单价")], "95");
    EXPECT_EQ(raw.rows[0].size(), 3);  // a group carries no field values

    const kv::SheetTable finished = exportSheet(db, kFinishedGoods);
    codes.clear();
    for (const QStringList& r : finished.rows) codes << r[0];
    EXPECT_EQ(codes, (QStringList{"01", "01.001", "01.002", "01.003", "02", "03", "03.002", "03.003"}));

    const kv::SheetTable colours = exportSheet(db, kColours);
    EXPECT_EQ(colours.header, (QStringList{"代码", "名称", "是否为分类"}));
    EXPECT_EQ(colours.rows.size(), 3);
    EXPECT_EQ(colours.rows[0], (QStringList{"01", "原木色", ""}));
}

// The customers of the finished wizard: a changed address comes in, ids, balances and the
// counter stay.
TEST_F(TransferTest, OverwriteChangesWhatTheSheetChangesAndKeepsBalances) {
    BaseDataStore s(db);
    const int g = s.addGroup(kCustomers, "01", "华东");
    const int a = s.addDetail(kCustomers, "01.001", "甲公司", {{"fAddress", "上海"}, {"fPhone", "021-1"}});
    const int b = s.addDetail(kCustomers, "01.002", "乙公司");
    db.exec("UPDATE tblOrganization SET famount = 500, fInitAmount = 300 WHERE fitemid = ?", {a});
    const int counterBefore = counter(db);

    kv::SheetTable t = exportSheet(db, kCustomers);
    EXPECT_EQ(t.header.mid(0, 4), (QStringList{"代码", "名称", "是否为分类", "地址"}));
    ASSERT_EQ(t.rows.size(), 3);
    EXPECT_EQ(t.rows[0], (QStringList{"01", "华东", "是"}));
    t.rows[1][3] = QStringLiteral("杭州市文三路1号");
    QList<QStringList> rows{t.header};
    rows += t.rows;

    const ImportRun r = import(db, kCustomers, ImportMode::Overwrite, sheetOf(rows));
    EXPECT_EQ(r.labels, (QStringList{"共3条数据", "导入完成，其中3条正确，0条失败"}));
    EXPECT_EQ(r.outcome.label, "导入完成，其中3条正确，0条失败");
    EXPECT_TRUE(r.outcome.written);
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fitemclassid = 1"), 3);
    EXPECT_EQ(db.scalar("SELECT fitemid FROM tblItem WHERE fNumber = '01.001'").toInt(), a);
    EXPECT_EQ(db.scalar("SELECT fitemid FROM tblItem WHERE fNumber = '01.002'").toInt(), b);
    EXPECT_EQ(db.scalar("SELECT fitemid FROM tblItem WHERE fNumber = '01'").toInt(), g);
    EXPECT_EQ(db.scalarDecimal("SELECT famount FROM tblOrganization WHERE fitemid = ?", {a}),
              kv::Decimal(500));
    EXPECT_EQ(db.scalarDecimal("SELECT fInitAmount FROM tblOrganization WHERE fitemid = ?", {a}),
              kv::Decimal(300));
    EXPECT_EQ(db.scalar("SELECT fAddress FROM tblOrganization WHERE fitemid = ?", {a}).toString(),
              "杭州市文三路1号");
    EXPECT_EQ(db.scalar("SELECT fPhone FROM tblOrganization WHERE fitemid = ?", {a}).toString(), "021-1");
    EXPECT_EQ(counter(db), counterBefore);

    // a sheet without the phone column keeps the phones; the columns may stand in any order
    const QList<QStringList> fewer{{"名称", "代码", "地址", "是否为分类"},
                                   {"甲公司(新)", "01.001", "宁波", ""}};
    const ImportRun f = import(db, kCustomers, ImportMode::Overwrite, sheetOf(fewer), {1, 0, 3, 2});
    EXPECT_EQ(f.outcome.label, "导入完成，其中1条正确，0条失败");
    EXPECT_EQ(db.scalar("SELECT fName FROM tblItem WHERE fitemid = ?", {a}).toString(), "甲公司(新)");
    EXPECT_EQ(db.scalar("SELECT fname FROM tblOrganization WHERE fitemid = ?", {a}).toString(), "甲公司(新)");
    EXPECT_EQ(db.scalar("SELECT fAddress FROM tblOrganization WHERE fitemid = ?", {a}).toString(), "宁波");
    EXPECT_EQ(db.scalar("SELECT fPhone FROM tblOrganization WHERE fitemid = ?", {a}).toString(), "021-1");
    EXPECT_EQ(counter(db), counterBefore);
}

// The items of the finished wizard under 物料(原材料): each good row goes in, each refused row is
// listed with its reason, a row without code or name among them; the counts add up to the rows.
TEST_F(TransferTest, GoodRowsGoInAndEveryOtherRowIsListed) {
    const QStringList h = itemHeader();
    auto price = [&](const char* p) { return QMap<QString, QString>{{"采购单价", QString::fromUtf8(p)}}; };
    QList<QStringList> rows{h,
                            {"02", "原材料", "是"},
                            itemRow("02.001", "基材板", price("95.5"), h),
                            itemRow("02.002", "耐磨纸", price("abc"), h),
                            itemRow("02.003", "胶水", price("12"), h),
                            itemRow("02.004", "封边条", {}, h),
                            itemRow("", "无代码", price("1"), h),
                            {"02.005", "", "是"},
                            itemRow("02.006", "", {}, h)};
    const int counterBefore = counter(db);
    ImportRun r = import(db, kRawMaterials, ImportMode::Append, sheetOf(rows));
    EXPECT_EQ(r.errors, (QStringList{"行号：4  采购单价输入不正确", "行号：7  代码不能为空！",
                                     "行号：8  名称不能为空！", "行号：9  名称不能为空！"}));
    EXPECT_EQ(r.labels.first(), "共8条数据");
    EXPECT_EQ(r.outcome.label, "导入完成，其中4条正确，4条失败");
    const int group = db.scalar("SELECT fitemid FROM tblItem WHERE fNumber = '02' AND fisDetail = 0").toInt();
    EXPECT_EQ(
        count(
            "SELECT count(*) FROM tblItem t JOIN ICItem i ON i.fitemid = t.fitemid WHERE t.fitemclassid = 3 "
            "AND t.fParentid = ? AND t.fDepth = 2 AND i.ftype = 2 AND t.fIsLock = 0",
            {group}),
        3);
    EXPECT_EQ(count("SELECT count(*) FROM tblItem"), 4);
    EXPECT_EQ(count("SELECT count(*) FROM ICItem"), 3);
    EXPECT_EQ(db.scalarDecimal("SELECT fInPrice FROM ICItem WHERE fnumber = '02.001'"),
              kv::Decimal::parse("95.5"));
    EXPECT_EQ(db.scalar("SELECT fShortNumber FROM tblItem WHERE fNumber = '02.004'").toString(), "004");
    const int id = db.scalar("SELECT fitemid FROM tblItem WHERE fNumber = '02.001'").toInt();
    EXPECT_EQ(db.scalar("SELECT fNBNumber FROM tblItem WHERE fitemid = ?", {id}).toString(),
              QStringLiteral(".%1.%2.").arg(group).arg(id));
    EXPECT_EQ(db.scalar("SELECT fParentid FROM tblItem WHERE fitemid = ?", {id}).toInt(), group);
    EXPECT_EQ(counter(db), counterBefore + 4);

    // the usual round trip: the class exported, rows added and fixed, the sheet appended again
    kv::SheetTable t = exportSheet(db, kRawMaterials);
    t.rows << itemRow("02.002", "耐磨纸", price("3.25"), h) << itemRow("02.007", "木蜡油", {}, h);
    QList<QStringList> again{t.header};
    again += t.rows;
    r = import(db, kRawMaterials, ImportMode::Append, sheetOf(again));
    EXPECT_EQ(r.errors, (QStringList{"行号：2  02已经存在", "行号：3  02.001代码已经存在",
                                     "行号：4  02.003代码已经存在", "行号：5  02.004代码已经存在"}));
    EXPECT_EQ(r.outcome.label, "导入完成，其中2条正确，4条失败");
    EXPECT_EQ(db.scalarDecimal("SELECT fInPrice FROM ICItem WHERE fnumber = '02.002'"),
              kv::Decimal::parse("3.25"));
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fParentid = ?", {group}), 5);
    EXPECT_EQ(counter(db), counterBefore + 6);
}

// Rows go in one by one: a member before its group fails, the group behind it goes in, and a
// second run of the same sheet brings the member.
TEST_F(TransferTest, MemberBeforeItsGroupFailsAndGoesInOnASecondRun) {
    const QStringList h = itemHeader();
    const kv::Sheet sheet = sheetOf({h,
                                     itemRow("02.001", "基材板", {}, h),
                                     {"02", "原材料", "是"},
                                     itemRow("02.002", "耐磨纸", {}, h),
                                     itemRow("03.001", "胶水", {}, h)});
    ImportRun r = import(db, kFinishedGoods, ImportMode::Append, sheet);
    EXPECT_EQ(r.errors, (QStringList{"行号：2  02结点不存在!", "行号：5  03结点不存在!"}));
    EXPECT_EQ(r.outcome.label, "导入完成，其中2条正确，2条失败");
    EXPECT_EQ(count("SELECT count(*) FROM tblItem"), 2);
    r = import(db, kFinishedGoods, ImportMode::Append, sheet);
    EXPECT_EQ(r.errors,
              (QStringList{"行号：3  02已经存在", "行号：4  02.002代码已经存在", "行号：5  03结点不存在!"}));
    EXPECT_EQ(count("SELECT count(*) FROM tblItem t JOIN ICItem i ON i.fitemid = t.fitemid WHERE "
                    "t.fNumber = '02.001' AND i.ftype = 1"),
              1);
}

// Every cell is checked against its field: numbers, whole numbers, dates, widths, links,
// required fields; a refused cell names the field.
TEST_F(TransferTest, BadCellsAreRefusedWithTheirField) {
    BaseDataStore s(db);
    s.addGroup(kItems, "01", "地板");
    s.addDetail(kItems, "01.001", "橡木", {{"ftype", 1}});
    s.addDetail(kItems, "01.002", "同名", {{"ftype", 1}});
    s.addDetail(kItems, "01.003", "同名", {{"ftype", 1}});
    db.exec(
        "INSERT INTO tblTableInfo (finterid, fItemClassId, fName, fFieldName, fFieldType, fItemType, "
        "fValueItemId, fisNull, fisvisible) VALUES (21, 3, '计量单位', 'fUnitId1', '13', '', '', '0', 1)");
    db.exec("UPDATE tblTableInfo SET fisNull = '1' WHERE fItemClassId = 3 AND fFieldName = 'fModel'");
    const QStringList h = itemHeader();
    struct Case {
        const char* field;
        QString cell;
        const char* reason;  // empty: the row goes in
    };
    const QList<Case> cases = {
        {"采购单价", "abc", "采购单价输入不正确"},
        {"采购单价", "1e3", "采购单价输入不正确"},
        {"采购单价", "1,000", "采购单价输入不正确"},
        {"采购单价", "1234567890123", "采购单价输入不正确"},  // wider than the column
        // past what the embedded engine stores: its refusal as it is
        {"采购单价", "4000000000", kvtest::onPostgres() ? "" : "数值超出允许的范围(整数部分最多9位)!"},
        {"采购单价", "-12.5", ""},
        {"计量单位", "1.5", "计量单位输入不正确"},
        {"计量单位", "99999999999", "计量单位输入不正确"},
        {"计量单位", "3", ""},
        {"自定义F", "2024-13-01", "自定义F输入不正确"},
        {"自定义F", "2024/03/01", "自定义F输入不正确"},
        {"自定义F", "2024-03-01 08:30:00", ""},
        {"自定义A", QString(201, u'字'), "自定义A不能超过200个字符"},
        {"自定义A", QString(200, u'字'), ""},
        {"关联物料", "不存在", "关联物料输入不正确"},
        {"关联物料", "同名", "关联物料输入不正确"},  // names two items
        {"关联物料", "地板", "关联物料输入不正确"},  // a group is no item
        {"关联物料", "橡木", ""},
        {"关联物料", QStringLiteral("橡") + QChar(0) + u'木',
         "关联物料中含有不允许的控制字符，请删除后重新输入！"},
        {"关联物料", QStringLiteral("橡木\x1b"), "关联物料中含有不允许的控制字符，请删除后重新输入！"},
        {"规格型号", QStringLiteral("M") + QChar(0), "规格型号中含有不允许的控制字符，请删除后重新输入！"},
        {"规格型号", "", "规格型号不能为空"},
        {"规格型号", "  ", "规格型号不能为空"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + std::string(" = ") + c.cell.toStdString());
        QMap<QString, QString> values{{"规格型号", "M"}};
        values.insert(QString::fromUtf8(c.field), c.cell);
        const ImportRun r =
            import(db, kRawMaterials, ImportMode::Append,
                   sheetOf({h, {"02", "原材料", "是"}, itemRow("02.001", "试验品", values, h)}));
        if (*c.reason) {
            EXPECT_EQ(r.errors, QStringList{QStringLiteral("行号：3  ") + QString::fromUtf8(c.reason)});
            EXPECT_EQ(count("SELECT count(*) FROM ICItem WHERE fnumber = '02.001'"), 0);
            EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fNumber LIKE '02%'"), 1);  // the group
        } else {
            EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(u'\n').toStdString();
            EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fNumber LIKE '02%'"), 2);
        }
        db.exec("DELETE FROM ICItem WHERE fnumber = '02.001'");
        db.exec("DELETE FROM tblItem WHERE fNumber LIKE '02%'");
    }
    // what went in, typed by its column
    QMap<QString, QString> values{{"规格型号", "O'Neil \"M\""},
                                  {"采购单价", "0.123456"},
                                  {"计量单位", "3"},
                                  {"自定义F", "2024-03-01"},
                                  {"关联物料", "橡木"}};
    const ImportRun r = import(db, kRawMaterials, ImportMode::Append,
                               sheetOf({h, {"02", "原材料", "是"}, itemRow("02.001", "试验品", values, h)}));
    ASSERT_TRUE(r.errors.isEmpty());
    kv::Rows q = db.exec(
        "SELECT fModel, fInPrice, fUnitId1, fF, fH, fG, fD, ftype FROM ICItem WHERE fnumber = '02.001'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "O'Neil \"M\"");
    EXPECT_EQ(kv::decimalAt(q, 1), kv::Decimal::parse("0.123456"));
    EXPECT_EQ(q.value(2).toInt(), 3);
    EXPECT_EQ(kv::dateFromDb(q.value(3)), QDate(2024, 3, 1));
    EXPECT_EQ(q.value(4).toInt(), db.scalar("SELECT fitemid FROM tblItem WHERE fNumber = '01.001'").toInt());
    EXPECT_TRUE(q.value(5).isNull());  // an empty date stores no date
    EXPECT_EQ(kv::decimalAt(q, 6), kv::Decimal(0));
    EXPECT_EQ(q.value(7).toInt(), 2);
    // numbers are stored as numbers on both engines
    EXPECT_EQ(
        count("SELECT count(*) FROM ICItem WHERE fnumber = '02.001' AND fInPrice > 0.1 AND fUnitId1 + 1 = 4"),
        1);
}

TEST_F(TransferTest, CodesFollowTheStoreInBothModes) {
    BaseDataStore s(db);
    const int full = s.addGroup(kCustomers, "01", "华东");
    s.addDetail(kCustomers, "01.001", "甲");
    const int empty = s.addGroup(kCustomers, "02", "华南");
    const int locked = s.addDetail(kCustomers, "03", "丙", {{"fPhone", "1"}});
    s.setLocked(locked, true);
    const QStringList h = transferLayout(db, kCustomers).captions();
    auto detail = [&](const char* code, const char* name) {
        return detailRow(h, QString::fromUtf8(code), QString::fromUtf8(name));
    };
    const QList<QStringList> rows{h,
                                  detail("01", "华东客户"),  // a group with members
                                  {"03", "丙组", "是"},      // a detail's code
                                  detail("04", "丁"),
                                  detail("04", "丁二"),  // twice in the sheet
                                  detail("05..1", "戊"),
                                  {"", "无代码类别", "是"}};
    ImportRun r = import(db, kCustomers, ImportMode::Append, sheetOf(rows));
    EXPECT_EQ(r.errors,
              (QStringList{"行号：2  01代码已经存在", "行号：3  03已经存在", "行号：5  04代码已经存在",
                           "行号：6  代码 05..1 格式不正确！", "行号：7  代码不能为空！"}));
    EXPECT_EQ(
        count("SELECT count(*) FROM tblItem WHERE fitemclassid = 1 AND fNumber = '04' AND fName = '丁'"), 1);
    r = import(db, kCustomers, ImportMode::Overwrite, sheetOf(rows));
    EXPECT_EQ(r.errors, (QStringList{"行号：2  01代码已经存在", "行号：3  03已经存在",
                                     "行号：6  代码 05..1 格式不正确！", "行号：7  代码不能为空！"}));
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fitemclassid = 1"), 5);
    EXPECT_EQ(
        count("SELECT count(*) FROM tblItem WHERE fitemclassid = 1 AND fNumber = '04' AND fName = '丁二'"),
        1);

    // overwrite: a group without members becomes a detail under its id, a locked record is
    // unlocked, a second row of one code updates the first
    const ImportRun ok = import(db, kCustomers, ImportMode::Overwrite,
                                sheetOf({h,
                                         detail("02", "华南客户"),
                                         detail("03", "丙"),
                                         detail("04", "丁"),
                                         detail("04", "丁二"),
                                         {"01", "华东区", "是"}}));
    EXPECT_EQ(ok.outcome.label, "导入完成，其中5条正确，0条失败");
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fitemid = ? AND fisDetail = 1 AND fName = '华南客户'",
                    {empty}),
              1);
    EXPECT_EQ(count("SELECT count(*) FROM tblOrganization WHERE fitemid = ? AND famount = 0", {empty}), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fitemid = ? AND fIsLock = 0", {locked}), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fNumber = '04' AND fName = '丁二'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblOrganization WHERE fnumber = '04' AND fname = '丁二'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fitemid = ? AND fisDetail = 0 AND fName = '华东区'",
                    {full}),
              1);
}

// A sheet's code names one record whatever the case of its letters, as the store's own checks do: append
// refuses it naming the stored code, a code twice in the sheet in two cases is refused the second time,
// a member finds its group by the head of its code, and overwrite updates the record in place.
TEST_F(TransferTest, CodesDifferingOnlyInCaseAreOneCode) {
    BaseDataStore s(db);
    const int g = s.addGroup(kCustomers, "G050", "华东");
    const int ab = s.addDetail(kCustomers, "AB-1", "甲");
    // letters outside ASCII follow the same rule: full-width Latin, accented and Greek letters
    const int wide = s.addDetail(kCustomers, QStringLiteral("ＡＢＣ"), "宽");
    const int accented = s.addGroup(kCustomers, QStringLiteral("äöb"), "德");
    const QStringList h = transferLayout(db, kCustomers).captions();
    auto detail = [&](const char* code, const char* name) {
        return detailRow(h, QString::fromUtf8(code), QString::fromUtf8(name));
    };
    const QList<QStringList> rows{h,
                                  detail("ab-1", "甲二"),
                                  {"g050", "华东区", "是"},
                                  detail("g050.0993b", "乙"),
                                  detail("ZZ", "丙"),
                                  detail("zz", "丙二"),
                                  {"g050.01", "华东一区", "是"},
                                  detail("G050.01.x", "丁"),
                                  detail("ａｂｃ", "宽二"),
                                  detail("ÄÖB.1", "德一"),
                                  detail("ΣΑΒ", "希"),
                                  detail("σαβ", "希二")};
    ImportRun r = import(db, kCustomers, ImportMode::Append, sheetOf(rows));
    EXPECT_EQ(r.errors,
              (QStringList{"行号：2  AB-1代码已经存在", "行号：3  G050已经存在", "行号：6  ZZ代码已经存在",
                           "行号：9  ＡＢＣ代码已经存在", "行号：12  ΣΑΒ代码已经存在"}));
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fParentid = ? AND fNumber = 'ÄÖB.1'", {accented}), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fParentid = ? AND fNumber = 'g050.0993b' AND "
                    "fShortNumber = '0993b'",
                    {g}),
              1);
    const int sub = db.scalar("SELECT fitemid FROM tblItem WHERE fNumber = 'g050.01'").toInt();
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fParentid = ? AND fNumber = 'G050.01.x'", {sub}), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE lower(fNumber) IN ('ab-1', 'g050', 'zz')"), 3);

    const int counterBefore = counter(db);
    r = import(db, kCustomers, ImportMode::Overwrite,
               sheetOf({h, detail("ab-1", "甲二"), detail("Zz", "丙三"), detail("ａｂｃ", "宽三")}));
    EXPECT_EQ(r.outcome.label, "导入完成，其中3条正确，0条失败");
    EXPECT_EQ(
        count("SELECT count(*) FROM tblItem WHERE fitemid = ? AND fNumber = 'ＡＢＣ' AND fName = '宽三'",
              {wide}),
        1);
    EXPECT_EQ(
        count("SELECT count(*) FROM tblItem WHERE fitemid = ? AND fNumber = 'AB-1' AND fName = '甲二'", {ab}),
        1);
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fNumber = 'ZZ' AND fName = '丙三'"), 1);
    EXPECT_EQ(counter(db), counterBefore);
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fitemclassid = 1"), 10);
}

// An import waits for another session that holds the account set as the store's writes do; a row the
// holder outlasts is listed with the system's own busy text, never the engine's.
TEST_F(TransferTest, ABusyAccountSetRefusesARowInTheSystemsWords) {
    if (kvtest::onPostgres()) GTEST_SKIP() << "a server session waits for a lock as long as it is held";
    db.exec("PRAGMA busy_timeout = 50");
    const QStringList h = transferLayout(db, kCustomers).captions();
    auto detail = [&](const char* code) {
        return detailRow(h, QString::fromUtf8(code), QStringLiteral("客户") + QString::fromUtf8(code));
    };
    std::thread holder = kvtest::holdWrites(*set, 300);
    ImportRun r = import(db, kCustomers, ImportMode::Append, sheetOf({h, detail("01")}));
    holder.join();
    EXPECT_EQ(r.outcome.label, "导入完成，其中1条正确，0条失败");

    holder = kvtest::holdWrites(*set, 6000);
    r = import(db, kCustomers, ImportMode::Append, sheetOf({h, detail("02")}));
    holder.join();
    EXPECT_EQ(r.errors, QStringList{QStringLiteral("行号：2  ") + kv::busyText()});
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fitemclassid = 1"), 1);
}

// A row refused by the checks or by the database while it is written leaves nothing of its own
// behind (no tree row, no class row, no counter step) and costs no other row.
TEST_F(TransferTest, ARefusedRowCostsNoOtherRow) {
    BaseDataStore(db).addDetail(kCustomers, "09", "原有客户", {{"fAddress", "旧址"}});
    const int counterBefore = counter(db);
    const QStringList h = transferLayout(db, kCustomers).captions();
    auto row = [&](const char* code, const char* address) {
        QStringList r{QString::fromUtf8(code), QStringLiteral("客户") + QString::fromUtf8(code), "",
                      QString::fromUtf8(address)};
        while (r.size() < h.size()) r << QString();
        return r;
    };
    // refused by the checks
    ImportRun r = import(
        db, kCustomers, ImportMode::Append,
        sheetOf({h, {"01", "华东", "是"}, row("01.001", "甲"), row("09", "重复"), row("01.002", "乙")}));
    EXPECT_EQ(r.errors, QStringList{"行号：4  09代码已经存在"});
    EXPECT_EQ(r.outcome.label, "导入完成，其中3条正确，1条失败");
    EXPECT_EQ(db.scalar("SELECT fAddress FROM tblOrganization WHERE fnumber = '09'").toString(), "旧址");
    EXPECT_EQ(counter(db), counterBefore + 3);

    // refused by the database while written: the same address twice under a unique index
    db.exec("CREATE UNIQUE INDEX ux_test_address ON tblOrganization (fAddress)");
    r = import(db, kCustomers, ImportMode::Append,
               sheetOf({h, row("01.003", "丙"), row("01.004", "甲"), row("01.005", "丁"), row("02", "戊")}));
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_TRUE(r.errors[0].startsWith(QStringLiteral("行号：3  错误号:"))) << r.errors[0].toStdString();
    EXPECT_TRUE(r.errors[0].contains(QStringLiteral("错误描述:"))) << r.errors[0].toStdString();
    EXPECT_FALSE(r.errors[0].startsWith(QStringLiteral("行号：3  错误号:错误描述"))) << "the number is given";
    EXPECT_EQ(r.outcome.label, "导入完成，其中3条正确，1条失败");
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fNumber IN ('01.003', '01.005', '02')"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM tblOrganization WHERE fnumber IN ('01.003', '01.005', '02')"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fNumber = '01.004'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblOrganization WHERE fnumber = '01.004'"), 0);
    EXPECT_EQ(counter(db), counterBefore + 6);
    const int group = db.scalar("SELECT fitemid FROM tblItem WHERE fNumber = '01'").toInt();
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fParentid = ? AND fDepth = 2", {group}), 4);
}

// On PostgreSQL a set of rows costs four round trips: its codes and linked names read once, under the
// class's hold and in the transaction that writes it, then the ids drawn, the rows written, the commit.
TEST_F(TransferTest, ASetOfRowsIsReadOnceInTheTransactionThatWritesIt) {
    if (db.engine() != kv::Engine::PostgreSQL) GTEST_SKIP() << "SQLite counts every statement a round trip";
    BaseDataStore s(db);
    s.addGroup(kStoragePlaces, "A", "甲库");
    const QStringList h = transferLayout(db, kStoragePlaces).captions();
    // the class holds enough records that the sets below take no new statistics
    QList<QStringList> held{h};
    for (int i = 1; i <= 4000; ++i)
        held << detailRow(h, QStringLiteral("A.%1").arg(i, 5, 10, QChar(u'0')), "旧");
    ASSERT_TRUE(import(db, kStoragePlaces, ImportMode::Append, sheetOf(held)).errors.isEmpty());
    const auto tripsOf = [&](int from, int sets) {
        QList<QStringList> rows{h};
        for (int i = 0; i < sets * 500; ++i)
            rows << detailRow(h, QStringLiteral("A.%1").arg(from + i, 5, 10, QChar(u'0')), "新");
        const quint64 before = db.roundTripCount();
        const ImportRun r = import(db, kStoragePlaces, ImportMode::Append, sheetOf(rows));
        EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(u'\n').toStdString();
        return db.roundTripCount() - before;
    };
    const quint64 one = tripsOf(10001, 1), three = tripsOf(20001, 3);
    EXPECT_EQ(count("SELECT count(*) FROM tblStockPlace"), 4000 + 2000);
    EXPECT_LE(three - one, quint64(2 * 4)) << one << " " << three;
}

// A large sheet is checked and written in sets: far fewer statements than rows, and every record
// placed as one added by hand would be.
TEST_F(TransferTest, LargeSheetsAreCheckedAndWrittenInSets) {
    BaseDataStore s(db);
    s.addGroup(kStoragePlaces, "A", "甲库");
    s.addDetail(kStoragePlaces, "A.0001", "已有");
    const QStringList h = transferLayout(db, kStoragePlaces).captions();
    QList<QStringList> rows{h, {"B", "乙库", "是"}};
    constexpr int kRows = 3000;
    for (int i = 1; i <= kRows; ++i) {
        QStringList r{QStringLiteral("%1.%2").arg(i % 2 ? "A" : "B").arg(i, 4, 10, QChar(u'0')),
                      QStringLiteral("库位%1").arg(i), ""};
        while (r.size() < h.size()) r << QString();
        rows << r;
    }
    const int counterBefore = counter(db);
    const quint64 before = db.statementCount();
    const ImportRun r = import(db, kStoragePlaces, ImportMode::Append, sheetOf(rows));
    const quint64 statements = db.statementCount() - before;
    EXPECT_EQ(r.errors, QStringList{"行号：3  A.0001代码已经存在"});
    EXPECT_EQ(r.outcome.label, QStringLiteral("导入完成，其中%1条正确，1条失败").arg(kRows));
    EXPECT_LT(statements, quint64(kRows / 10)) << statements;
    EXPECT_EQ(counter(db), counterBefore + kRows);
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fitemclassid = ?", {int(kStoragePlaces)}), kRows + 2);
    EXPECT_EQ(count("SELECT count(*) FROM tblStockPlace"), kRows);
    const auto rec = s.findDetail(kStoragePlaces, "fnumber", "B.3000");
    ASSERT_TRUE(rec);
    const int b = db.scalar("SELECT fitemid FROM tblItem WHERE fNumber = 'B'").toInt();
    EXPECT_EQ(rec->parentId, b);
    EXPECT_EQ(rec->depth, 2);
    EXPECT_EQ(rec->shortNumber, "3000");
    EXPECT_EQ(rec->nbNumber, QStringLiteral(".%1.%2.").arg(b).arg(rec->id));
    EXPECT_EQ(db.scalar("SELECT fname FROM tblStockPlace WHERE fitemid = ?", {rec->id}).toString(),
              "库位3000");
    // ids are unique and none was taken twice
    EXPECT_EQ(count("SELECT count(DISTINCT fitemid) FROM tblItem"), kRows + 2);
    EXPECT_EQ(count("SELECT max(fitemid) FROM tblItem"), counter(db));

    // the same sheet overwritten, every tenth name changed: updated in place, in sets as well
    for (int i = 2; i < rows.size(); i += 10) rows[i][1] += QStringLiteral("(改)");
    db.exec("UPDATE tblItem SET fIsLock = 1 WHERE fNumber = 'B.3000'");
    const quint64 again = db.statementCount();
    const ImportRun o = import(db, kStoragePlaces, ImportMode::Overwrite, sheetOf(rows));
    EXPECT_TRUE(o.errors.isEmpty()) << o.errors.join(u'\n').toStdString();
    EXPECT_LT(db.statementCount() - again, quint64(kRows / 10 + kRows / 5)) << db.statementCount() - again;
    EXPECT_EQ(counter(db), counterBefore + kRows);
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fName LIKE '%(改)'"), kRows / 10);
    EXPECT_EQ(count("SELECT count(*) FROM tblStockPlace WHERE fname LIKE '%(改)'"), kRows / 10);
    EXPECT_EQ(db.scalar("SELECT fName FROM tblItem WHERE fNumber = 'A.0001'").toString(), "库位1(改)");
    EXPECT_EQ(db.scalar("SELECT fname FROM tblStockPlace WHERE fnumber = 'A.0001'").toString(), "库位1(改)");
    EXPECT_EQ(count("SELECT fIsLock FROM tblItem WHERE fNumber = 'B.3000'"), 0);
}

// A control character in a code, a name or a value refuses that row alone, with its number, as the
// base-data window refuses it; the good rows around it go in and the counts add up.
TEST_F(TransferTest, AControlCharacterRefusesItsRowAlone) {
    const QStringList h = transferLayout(db, kCustomers).captions();
    const int address = int(h.indexOf("地址"));
    ASSERT_GT(address, 2);
    auto row = [&](const QString& code, const QString& name, const QString& addr = {}) {
        QStringList r{code, name, ""};
        while (r.size() < h.size()) r << QString();
        r[address] = addr;
        return r;
    };
    const QChar nul(0);
    const int counterBefore = counter(db);
    const ImportRun r = import(db, kCustomers, ImportMode::Append,
                               sheetOf({h,
                                        {"01", "华东", "是"},
                                        row("01.001", "甲公司"),
                                        row(QStringLiteral("01.0") + nul + u'2', "乙公司"),
                                        row("01.003", QStringLiteral("丙\x01公司")),
                                        row("01.004", QStringLiteral("丁\x1b公司")),
                                        row("01.005", "戊公司", QStringLiteral("中山路") + nul + u'1'),
                                        {QStringLiteral("0") + nul, "华南", "是"},
                                        {"03", QStringLiteral("华北\x1b"), "是"},
                                        row("01.006", "己公司")}));
    EXPECT_EQ(r.errors, (QStringList{"行号：4  代码中含有不允许的控制字符，请删除后重新输入！",
                                     "行号：5  名称中含有不允许的控制字符，请删除后重新输入！",
                                     "行号：6  名称中含有不允许的控制字符，请删除后重新输入！",
                                     "行号：7  地址中含有不允许的控制字符，请删除后重新输入！",
                                     "行号：8  代码中含有不允许的控制字符，请删除后重新输入！",
                                     "行号：9  名称中含有不允许的控制字符，请删除后重新输入！"}));
    EXPECT_EQ(r.outcome.label, "导入完成，其中3条正确，6条失败");
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fitemclassid = 1"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM tblOrganization WHERE fnumber IN ('01.001', '01.006')"), 2);
    EXPECT_EQ(counter(db), counterBefore + 3);
}

// A sheet's codes, names and texts are checked and keyed as they will be stored: a group whose code
// starts with U+FEFF holds the member that names it plainly, the same code again is refused, and a lone
// surrogate is stored as U+FFFD.
TEST_F(TransferTest, ASheetsTextsAreKeyedAsTheyWillBeStored) {
    const QStringList h = transferLayout(db, kCustomers).captions();
    const int address = int(h.indexOf("地址"));
    ASSERT_GT(address, 2);
    auto row = [&](const QString& code, const QString& name, const QString& addr = {}) {
        QStringList r{code, name, ""};
        while (r.size() < h.size()) r << QString();
        r[address] = addr;
        return r;
    };
    const QChar bom(0xFEFF), fffd(0xFFFD);
    const ImportRun r = import(db, kCustomers, ImportMode::Append,
                               sheetOf({h,
                                        {bom + QStringLiteral("01"), "华东", "是"},
                                        row("01.001", "甲公司"),
                                        {"01", "华东二", "是"},
                                        row(QStringLiteral("01.00") + QChar(0xD800),
                                            QStringLiteral("乙") + QChar(0xDC00) + QStringLiteral("公司"),
                                            QString(bom) + bom + QStringLiteral("中山路"))}));
    EXPECT_EQ(r.errors, (QStringList{"行号：4  01已经存在"}));
    EXPECT_EQ(r.outcome.label, "导入完成，其中3条正确，1条失败");
    EXPECT_EQ(
        count("SELECT count(*) FROM tblItem WHERE fitemclassid = 1 AND fNumber = '01' AND fisDetail = 0"), 1);
    const int group = db.scalar("SELECT fitemid FROM tblItem WHERE fNumber = '01'").toInt();
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fParentid = ?", {group}), 2);
    BaseDataStore s(db);
    const auto second = s.findDetail(kCustomers, "fNumber", QStringLiteral("01.00") + fffd);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name, QStringLiteral("乙") + fffd + QStringLiteral("公司"));
    EXPECT_EQ(s.values(second->id).value("fAddress").toString(), QStringLiteral("中山路"));
}

// A cancel stops the import between two sets of rows: what was committed stays whole (every
// record with its class row, the counter at the last id taken), nothing after it is written, and
// the label says from which row on nothing was imported; the counts add up to the sheet's rows.
TEST_F(TransferTest, ACancelKeepsTheCommittedRowsWholeAndWritesNoMore) {
    const QStringList h = transferLayout(db, kCustomers).captions();
    constexpr int kRows = 2000;
    QList<QStringList> rows{h};
    for (int i = 1; i <= kRows; ++i) {
        QStringList r{QStringLiteral("K%1").arg(i, 4, 10, QChar(u'0')), QStringLiteral("客户%1").arg(i), ""};
        while (r.size() < h.size()) r << QString();
        rows << r;
    }
    rows[3][0] = rows[2][0];  // one refused row among the first
    const int counterBefore = counter(db);

    ImportRun r = import(db, kCustomers, ImportMode::Append, sheetOf(rows), {}, 1);
    EXPECT_EQ(r.outcome.label,
              QStringLiteral("导入已取消，其中0条正确，0条失败，从第2行起的%1条未导入").arg(kRows));
    EXPECT_TRUE(r.outcome.cancelled);
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fitemclassid = 1"), 0);
    EXPECT_EQ(counter(db), counterBefore);

    r = import(db, kCustomers, ImportMode::Append, sheetOf(rows), {}, 2);
    const BaseDataImport::Outcome& o = r.outcome;
    EXPECT_TRUE(o.cancelled);
    ASSERT_GT(o.notImported, 0);
    ASSERT_LT(o.notImported, kRows);
    EXPECT_EQ(o.correct + o.failed + o.notImported, kRows);
    EXPECT_EQ(o.failed, 1);
    EXPECT_EQ(r.errors, QStringList{QStringLiteral("行号：4  K0002代码已经存在")});
    const int firstLeft = kRows - o.notImported + 2;  // sheet row
    EXPECT_EQ(o.label, QStringLiteral("导入已取消，其中%1条正确，1条失败，从第%2行起的%3条未导入")
                           .arg(o.correct)
                           .arg(firstLeft)
                           .arg(o.notImported));
    EXPECT_EQ(r.labels.last(), o.label);
    EXPECT_EQ(r.done.last(), kRows - o.notImported);
    // exactly the rows before the cancel, each whole
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fitemclassid = 1"), o.correct);
    EXPECT_EQ(count("SELECT count(*) FROM tblOrganization"), o.correct);
    EXPECT_EQ(count("SELECT count(*) FROM tblItem t JOIN tblOrganization c ON c.fitemid = t.fitemid AND "
                    "c.fnumber = t.fNumber AND c.fname = t.fName"),
              o.correct);
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fNumber >= ?", {rows[firstLeft - 1][0]}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fNumber = ?", {rows[firstLeft - 2][0]}), 1);
    EXPECT_EQ(counter(db), counterBefore + o.correct);
    EXPECT_EQ(count("SELECT max(fitemid) FROM tblItem"), counter(db));
}

namespace {

// Another session's lock that the import's writes wait for (SQLite: the file's write lock; PostgreSQL:
// tblItem's), from take() until release().
class WriteHold {
public:
    explicit WriteHold(const kvtest::AccountSet& set) : set_(set) {}
    ~WriteHold() { release(); }
    void take() {
        std::promise<void> holding;
        std::future<void> held = holding.get_future();
        holder_ = std::thread([this, holding = std::move(holding)]() mutable {
            kv::Database own = set_.open();
            kv::Transaction tx(own);  // SQLite: BEGIN IMMEDIATE
            if (own.engine() == kv::Engine::PostgreSQL)
                own.exec(QStringLiteral("LOCK TABLE tblItem IN EXCLUSIVE MODE"));
            holding.set_value();
            released_.get_future().wait();
        });
        held.wait();
    }
    void release() {
        if (!holder_.joinable()) return;
        released_.set_value();
        holder_.join();
    }

private:
    const kvtest::AccountSet& set_;
    std::promise<void> released_;
    std::thread holder_;
};

}  // namespace

// A stop that comes while the import writes ends it at a row, wherever it comes: while a set of rows is
// written together (rolled back whole: none of it stays) or while the rows of a set the database refused
// go in one by one (the rows before it stay). The stopped statement is no row's refusal; nothing from the
// stop's row on is written; the counts, the error list and the counter are those of the rows stored.
TEST_F(TransferTest, AStopWhileRowsAreWrittenEndsTheImportAtARow) {
    struct Case {
        const char* name;
        bool refusedWrite;  // the second set holds a row the database refuses: its rows go one by one
        int storedAtStop;   // the stop comes once so many rows are stored
        int stopRow;
        QStringList errors;
    };
    const Case cases[] = {
        {"written together", false, 499, 502, {"行号：3  K000001代码已经存在"}},
        {"written one by one", true, 518, 522, {"行号：3  K000001代码已经存在", "行号：515  错误号:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec("DELETE FROM tblOrganization");
        db.exec("DELETE FROM tblItem");
        db.exec("DROP INDEX IF EXISTS ux_test_address");
        if (c.refusedWrite) db.exec("CREATE UNIQUE INDEX ux_test_address ON tblOrganization (fAddress)");
        const QStringList h = transferLayout(db, kCustomers).captions();
        const int address = int(h.indexOf("地址"));
        ASSERT_GT(address, 2);
        // sheet rows 2 to 1201, three sets of rows; row 3 repeats row 2's code, row 515 row 510's address
        QList<QStringList> rows{h};
        for (int r = 2; r <= 1201; ++r) {
            QStringList row = detailRow(h, QStringLiteral("K%1").arg(r - 1, 6, 10, QChar(u'0')),
                                        QStringLiteral("客户%1").arg(r));
            row[address] = QStringLiteral("地址%1").arg(r == 515 ? 510 : r);
            rows << row;
        }
        rows[2][0] = rows[1][0];
        const int counterBefore = counter(db);

        kv::CancelToken token;
        std::atomic<bool> asked{false};
        std::promise<void> triggered;
        WriteHold hold(*set);
        // the import on a connection of its own, as a job runs it; at the boundary where the rows stored
        // reach the case's count the other session takes its lock, and the import's next write waits
        std::future<ImportRun> running = std::async(std::launch::async, [&] {
            kv::Database own = set->open();
            const kv::CancelToken::Watch watch = token.watch(own);
            bool held = false;
            ImportRun r;
            BaseDataImport imp(own, kCustomers, ImportMode::Append);
            imp.setColumns(inOrder(int(h.size())));
            imp.stopWhen([&] {
                if (!held && own.scalar("SELECT count(*) FROM tblItem").toInt() == c.storedAtStop) {
                    held = true;
                    hold.take();
                    triggered.set_value();
                }
                return asked.load();
            });
            r.outcome = imp.run(
                sheetOf(rows), [&](const BaseDataImport::Progress&) { return !asked; },
                [&](const QString& e) { r.errors << e; });
            return r;
        });
        ASSERT_EQ(triggered.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
        if (kvtest::onPostgres()) {
            // a stop reaches the statement running when it is sent: the one that waits
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (kvtest::lockWaiters(db) == 0 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_GT(kvtest::lockWaiters(db), 0);
        }
        asked = true;
        token.cancel();
        // the stop ends the import while the lock is still held: no row after it waits for the lock
        const bool endedAtTheStop = running.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        EXPECT_TRUE(endedAtTheStop);
        hold.release();
        const ImportRun r = running.get();

        const int stored = c.stopRow - 2 - int(c.errors.size());
        const BaseDataImport::Outcome& o = r.outcome;
        EXPECT_TRUE(o.cancelled);
        EXPECT_EQ(o.correct, stored);
        EXPECT_EQ(o.failed, c.errors.size());
        EXPECT_EQ(o.notImported, 1201 - c.stopRow + 1);
        EXPECT_EQ(o.label, QStringLiteral("导入已取消，其中%1条正确，%2条失败，从第%3行起的%4条未导入")
                               .arg(stored)
                               .arg(c.errors.size())
                               .arg(c.stopRow)
                               .arg(1201 - c.stopRow + 1));
        ASSERT_EQ(r.errors.size(), c.errors.size()) << r.errors.join(u'\n').toStdString();
        for (int i = 0; i < c.errors.size(); ++i)
            EXPECT_TRUE(r.errors[i].startsWith(c.errors[i])) << r.errors[i].toStdString();
        // the rows before the stop's row, each whole; none from it on
        EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fitemclassid = 1"), stored);
        EXPECT_EQ(count("SELECT count(*) FROM tblItem t JOIN tblOrganization o ON o.fitemid = t.fitemid AND "
                        "o.fnumber = t.fNumber"),
                  stored);
        EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fNumber >= ?", {rows[c.stopRow - 1][0]}), 0);
        EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fNumber = ?", {rows[c.stopRow - 2][0]}), 1);
        EXPECT_EQ(counter(db), counterBefore + stored);
    }
}

TEST_F(TransferTest, ASheetOfCaptionsOnlyImportsNothing) {
    const ImportRun r =
        import(db, kCustomers, ImportMode::Append, sheetOf({transferLayout(db, kCustomers).captions()}));
    EXPECT_EQ(r.labels, (QStringList{"共0条数据", "导入完成，其中0条正确，0条失败"}));
    EXPECT_TRUE(r.errors.isEmpty());
}

// The fixtures of one sheet kept as .xlsx, .xls and .txt import as the same records.
TEST(TransferFixtures, TheThreeFormatsImportTheSameRecords) {
    QList<QList<QVariantList>> results;
    for (const char* name : {"items.xlsx", "items.xls", "items.txt"}) {
        SCOPED_TRACE(name);
        kvtest::AccountSet set;
        kv::Database db = set.open();
        const auto wb = kv::Workbook::open(QStringLiteral(KV_SHEET_FIXTURES "/") + QLatin1String(name));
        ASSERT_TRUE(wb);
        const auto sheet = wb->sheet(0);
        ASSERT_TRUE(sheet);
        // the sheet's columns: code, name, flag, 规格型号, 单位, 每箱片数, 采购单价, 自定义F
        const QStringList fields = transferLayout(db, kRawMaterials).captions();
        QList<int> columns;
        for (const QString& f : fields) columns << int(sheet->rows[0].indexOf(f));
        const ImportRun r = import(db, kRawMaterials, ImportMode::Append, *sheet, columns);
        EXPECT_EQ(r.outcome.label, "导入完成，其中5条正确，0条失败") << r.errors.join(u'\n').toStdString();
        QList<QVariantList> rows;
        kv::Rows q = db.exec(
            "SELECT t.fNumber, t.fName, t.fisDetail, i.fModel, i.fUnit, i.fzsper, i.fInPrice, i.fF "
            "FROM tblItem t LEFT JOIN ICItem i ON i.fitemid = t.fitemid ORDER BY t.fNumber");
        while (q.next())
            rows << QVariantList{q.value(0),
                                 q.value(1),
                                 q.value(2).toInt(),
                                 q.value(3),
                                 q.value(4),
                                 kv::decimalAt(q, 5).toString(),
                                 kv::decimalAt(q, 6).toString(),
                                 kv::dateFromDb(q.value(7))};
        ASSERT_EQ(rows.size(), 5);
        EXPECT_EQ(rows[1][6], "95.5");
        EXPECT_EQ(rows[1][7], QVariant(QDate(2024, 3, 1)));
        EXPECT_EQ(rows[4][3], "2440");
        results << rows;
        db.close();
    }
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
}

// An item's default unit leaves and comes back by the unit's code.
TEST_F(TransferTest, AnItemsDefaultUnitTravelsByItsCode) {
    MeasureUnitStore units(db);
    MeasureUnit kg;
    kg.number = QStringLiteral("01");
    kg.name = QStringLiteral("千克");
    const int kgId = units.add(kg);
    MeasureUnit ton;
    ton.number = QStringLiteral("02");
    ton.name = QStringLiteral("吨");
    ton.factor = kv::Decimal(1000);
    const int tonId = units.add(ton);
    BaseDataStore(db).addDetail(kItems, "R1", "钢板", {{"ftype", 2}, {"fUnitId", tonId}});

    const kv::SheetTable t = exportSheet(db, kRawMaterials);
    const int column = int(t.header.indexOf("默认单位"));
    ASSERT_GT(column, 0);
    ASSERT_EQ(t.rows.size(), 1);
    EXPECT_EQ(t.rows[0][column], "02");

    const QStringList header = itemHeader();
    const ImportRun good = import(db, kRawMaterials, ImportMode::Append,
                                  sheetOf({header, itemRow("R2", "铝板", {{"默认单位", "01"}}, header)}));
    EXPECT_TRUE(good.errors.isEmpty()) << good.errors.join(u'\n').toStdString();
    EXPECT_EQ(
        count(
            "SELECT c.fUnitId FROM ICItem c JOIN tblItem t ON t.fitemid = c.fitemid WHERE t.fNumber = 'R2'"),
        kgId);
    // a unit is named by its code, not its name
    const ImportRun bad = import(db, kRawMaterials, ImportMode::Append,
                                 sheetOf({header, itemRow("R3", "铜板", {{"默认单位", "千克"}}, header)}));
    EXPECT_TRUE(bad.errors.join(u'\n').contains("默认单位输入不正确"))
        << bad.errors.join(u'\n').toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fNumber = 'R3'"), 0);
}
