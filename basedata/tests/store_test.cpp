#include <gtest/gtest.h>

#include <QSet>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "basedata/basedatastore.h"
#include "common/testsupport/kvtest.h"
#include "common/transaction.h"

using namespace kv::basedata;

namespace {

class BaseDataStoreTest : public kvtest::DbTest {
protected:
    QString errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const BaseDataError& e) {
            return e.text();
        }
        return {};
    }
    int count(const QString& sql, const kv::Params& p = {}) { return db.scalar(sql, p).toInt(); }
};

TEST_F(BaseDataStoreTest, PlacesCodesUnderTheirGroup) {
    BaseDataStore s(db);
    const int g1 = s.addGroup(kItems, "01", "地板");
    const auto top = s.record(g1);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->parentId, 0);
    EXPECT_EQ(top->depth, 1);
    EXPECT_EQ(top->nbNumber, QStringLiteral(".%1.").arg(g1));
    EXPECT_EQ(top->shortNumber, "01");

    const int g2 = s.addGroup(kItems, "01.02", "强化地板");
    const int d =
        s.addDetail(kItems, "01.02.003", "橡木纹", {{"ftype", 1}, {"fzsper", "10"}, {"fzlper", "0.24"}});
    const auto r = s.record(d);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->parentId, g2);
    EXPECT_EQ(r->depth, 3);
    EXPECT_EQ(r->nbNumber, QStringLiteral(".%1.%2.%3.").arg(g1).arg(g2).arg(d));
    EXPECT_EQ(r->shortNumber, "003");
    EXPECT_TRUE(r->isDetail);
    // the class-table row shares the id and copies code and name
    EXPECT_EQ(
        count("SELECT count(*) FROM ICItem WHERE fitemid = ? AND fnumber = '01.02.003' AND fname = '橡木纹' "
              "AND ftype = 1",
              {d}),
        1);
    EXPECT_EQ(db.scalarDecimal("SELECT fzlper FROM ICItem WHERE fitemid = ?", {d}),
              kv::Decimal::parse("0.24"));
    // groups have no class-table row
    EXPECT_EQ(count("SELECT count(*) FROM ICItem WHERE fitemid IN (?, ?)", {g1, g2}), 0);
}

TEST_F(BaseDataStoreTest, RefusesCodesThatCannotBePlaced) {
    BaseDataStore s(db);
    s.addGroup(kCustomers, "01", "华东");
    s.addDetail(kCustomers, "02", "散户");
    struct Case {
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"03.001", "上级类别 03 不存在，代码 03.001 无法归类！请先增加类别 03。"},
        // a detail cannot hold members
        {"02.001", "上级类别 02 不存在，代码 02.001 无法归类！请先增加类别 02。"},
        {"", "代码不能为空！"},
        {"01..1", "代码 01..1 格式不正确！"},
        {"01.", "代码 01. 格式不正确！"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { s.addDetail(kCustomers, QString::fromUtf8(c.code), "某客户"); }),
                  QString::fromUtf8(c.message))
            << c.code;
    // the same group code in another class is a different group
    EXPECT_EQ(errorOf([&] { s.addDetail(kSuppliers, "01.001", "某供应商"); }),
              QStringLiteral("上级类别 01 不存在，代码 01.001 无法归类！请先增加类别 01。"));
    EXPECT_EQ(count("SELECT count(*) FROM tblItem"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM tblOrganization"), 1);
}

TEST_F(BaseDataStoreTest, CodesAreUniquePerClass) {
    BaseDataStore s(db);
    s.addDetail(kWarehouses, "01", "成品仓");
    EXPECT_EQ(errorOf([&] { s.addDetail(kWarehouses, "01", "原料仓"); }),
              QStringLiteral("代码 01 已经存在，不能重复！"));
    EXPECT_EQ(errorOf([&] { s.addGroup(kWarehouses, "01", "仓库组"); }),
              QStringLiteral("代码 01 已经存在，不能重复！"));
    const int other = s.addDetail(kWarehouses, "02", "原料仓");
    EXPECT_EQ(errorOf([&] { s.change(other, "01", "原料仓"); }),
              QStringLiteral("代码 01 已经存在，不能重复！"));
    // another class may use the same code
    EXPECT_NO_THROW(s.addDetail(kColours, "01", "原木色"));
    EXPECT_EQ(count("SELECT count(*) FROM tblStock"), 2);
}

// Codes and names are kept as they are stored: one typed with what the engines cannot keep as typed (a
// leading U+FEFF, a lone surrogate) reads back in its storable form, and typed again in either form it
// is refused as existing, the message naming the stored code; names and text fields likewise.
TEST_F(BaseDataStoreTest, CodesAndNamesAreKeptAsTheyAreStored) {
    BaseDataStore s(db);
    const QChar bom(0xFEFF), fffd(0xFFFD);
    struct Case {
        QString code, storedCode;
    };
    const Case cases[] = {
        {bom + QStringLiteral("01"), QStringLiteral("01")},
        {QStringLiteral("0") + QChar(0xD800) + QStringLiteral("2"), QStringLiteral("0") + fffd + "2"},
        {QStringLiteral("03") + QChar(0xDC00), QStringLiteral("03") + fffd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedCode.toStdString());
        const int id = s.addDetail(kCustomers, c.code, bom + QStringLiteral(" 客户") + QChar(0xDFFF),
                                   {{"fAddress", QString(bom) + bom + QStringLiteral("一号楼")}});
        const auto r = s.record(id);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->number, c.storedCode);
        EXPECT_EQ(r->name, QStringLiteral("客户") + fffd);
        EXPECT_EQ(r->shortNumber, c.storedCode);
        EXPECT_EQ(s.values(id).value("fAddress").toString(), QStringLiteral("一号楼"));
        const QString taken = QStringLiteral("代码 %1 已经存在，不能重复！").arg(c.storedCode);
        EXPECT_EQ(errorOf([&] { s.addDetail(kCustomers, c.storedCode, "某客户"); }), taken);
        EXPECT_EQ(errorOf([&] { s.addDetail(kCustomers, c.code, "某客户"); }), taken);
    }
    EXPECT_EQ(count("SELECT count(*) FROM tblOrganization"), 3);
    const int cls = s.addListClass(bom + QStringLiteral("运输方式"));
    EXPECT_EQ(s.classInfo(cls)->name, QStringLiteral("运输方式"));
    const int e = s.addListEntry(cls, bom + QStringLiteral("01"), QChar(0xD800) + QStringLiteral("汽运"));
    EXPECT_EQ(s.listEntry(e)->number, QStringLiteral("01"));
    EXPECT_EQ(s.listEntry(e)->name, fffd + QStringLiteral("汽运"));
    EXPECT_EQ(errorOf([&] { s.addListEntry(cls, QStringLiteral("01"), "海运"); }),
              QStringLiteral("代码 01 已经存在，不能重复！"));
    EXPECT_EQ(
        errorOf([&] { s.addListEntry(cls, QStringLiteral("02"), QChar(0xDBFF) + QStringLiteral("汽运")); }),
        QStringLiteral("名称 %1汽运 已经存在，不能重复！").arg(fffd));
}

TEST_F(BaseDataStoreTest, IdsAreUniqueAcrossClassesAndFollowTheCounter) {
    // ids written elsewhere (an import) sit above a counter that is missing
    db.exec(
        "INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, fDepth, fIsLock, "
        "fNBNumber, fShortNumber) VALUES (40, '09', '旧仓', 4, 0, 1, 1, 0, '.40.', '09')");
    db.exec("INSERT INTO tblStock (fitemid, fnumber, fname) VALUES (40, '09', '旧仓')");
    BaseDataStore s(db);
    QSet<int> ids{40};
    ids << s.addDetail(kCustomers, "01", "甲") << s.addDetail(kSuppliers, "01", "乙")
        << s.addDetail(kItems, "01", "丙", {{"ftype", 2}}) << s.addGroup(kDepartments, "01", "丁")
        << s.addDetail(kEmployees, "01", "戊");
    EXPECT_EQ(ids.size(), 6);
    const int last = count("SELECT max(fitemid) FROM tblItem");
    EXPECT_EQ(last, 45);
    EXPECT_EQ(count("SELECT fmaxnum FROM tblMaxNum WHERE lower(ftablename) = 'tblitem'"), 45);
    // a counter behind the ids in use moves past them
    db.exec("UPDATE tblMaxNum SET fmaxnum = 3 WHERE lower(ftablename) = 'tblitem'");
    EXPECT_EQ(s.nextItemId(), 46);
    EXPECT_EQ(s.nextItemId(), 47);
}

TEST_F(BaseDataStoreTest, ItemsNeedAKind) {
    BaseDataStore s(db);
    for (const QVariant& kind : {QVariant(), QVariant(0), QVariant(3), QVariant("x")})
        EXPECT_EQ(errorOf([&] {
                      s.addDetail(kItems, "01", "无类型", {{"ftype", kind}});
                  }),
                  kind.isNull() ? QStringLiteral("类型 不能为空！")
                                : QStringLiteral("请选择物料类型：产成品或原材料！"));
    EXPECT_EQ(count("SELECT count(*) FROM tblItem"), 0);
    EXPECT_EQ(errorOf([&] {
                  s.addDetail(kItems, "01", "片", {{"ftype", 1}, {"fzsper", "十"}});
              }),
              QStringLiteral("每箱片数 必须是数字！"));
}

// A value is checked and bound as its column stores it, whatever the field's type code says,
// and text longer than its column is refused on both engines.
TEST_F(BaseDataStoreTest, ValuesMustFitTheirColumns) {
    db.exec(
        "INSERT INTO tblTableInfo (finterid, fItemClassId, fName, fFieldName, fFieldType, fItemType, "
        "fValueItemId, fisNull, fisvisible) VALUES (13, 1, '信用额度', 'fXYED', '200', '', '', '0', 1)");
    BaseDataStore s(db);
    struct Case {
        const char* field;
        QString value;
        const char* message;
    };
    const Case cases[] = {
        {"fAddress", QString(101, u'路'), "地址 不能超过100个字符！"},
        {"fXYED", "abc", "信用额度 必须是数字！"},
        {"fXYED", "1234567890123", "信用额度 的数值超出范围！"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] {
                      s.addDetail(kCustomers, "01", "甲公司", {{QString::fromUtf8(c.field), c.value}});
                  }),
                  QString::fromUtf8(c.message))
            << c.field;
    EXPECT_EQ(count("SELECT count(*) FROM tblItem"), 0);
    const int id =
        s.addDetail(kCustomers, "01", "甲公司", {{"fAddress", QString(100, u'路')}, {"fXYED", "1000.5"}});
    EXPECT_EQ(db.scalarDecimal("SELECT fXYED FROM tblOrganization WHERE fitemid = ?", {id}),
              kv::Decimal::parse("1000.5"));
}

TEST_F(BaseDataStoreTest, LookupsOfferOnlyUnlockedDetails) {
    BaseDataStore s(db);
    const int g = s.addGroup(kItems, "01", "地板");
    const int a = s.addDetail(kItems, "01.001", "橡木纹地板", {{"ftype", 1}});
    const int b = s.addDetail(kItems, "01.002", "胡桃木地板", {{"ftype", 1}});
    const int c = s.addDetail(kItems, "02", "胶水", {{"ftype", 2}});
    s.setLocked(b, true);

    auto ids = [](const QList<Record>& rs) {
        QList<int> out;
        for (const Record& r : rs) out << r.id;
        return out;
    };
    EXPECT_EQ(ids(s.search(kItems, "fNumber", "01")), (QList<int>{a}));
    EXPECT_EQ(ids(s.search(kItems, "fNumber", "")), (QList<int>{a, c}));
    EXPECT_EQ(ids(s.search(kItems, "fName", "地板")), (QList<int>{a}));
    EXPECT_EQ(ids(s.search(kItems, "fNumber", "", g)), (QList<int>{a}));
    EXPECT_EQ(ids(s.search(kItems, "fNumber", "", g, false)), (QList<int>{a, b}));
    // LIKE wildcards in the typed text are plain characters
    EXPECT_TRUE(s.search(kItems, "fNumber", "%").isEmpty());

    ASSERT_TRUE(s.findDetail(kItems, "fNumber", "01.001"));
    EXPECT_EQ(s.findDetail(kItems, "fName", "橡木纹地板")->id, a);
    EXPECT_FALSE(s.findDetail(kItems, "fNumber", "01.002"));  // locked
    EXPECT_FALSE(s.findDetail(kItems, "fNumber", "01"));      // a group
    EXPECT_EQ(count("SELECT count(*) FROM vICItem WHERE fislock = 0"), 2);

    s.setLocked(b, false);
    EXPECT_EQ(s.findDetail(kItems, "fNumber", "01.002")->id, b);
}

// A typed code or name finds its records whatever the case of its letters, on either engine, and the
// list's count of them agrees. A code's letters follow the one rule of every look-up, outside ASCII as
// within it (full-width Latin, the sharp s, final sigma, the Kelvin sign, the digraphs' three cases), and
// its other characters stand for themselves.
TEST_F(BaseDataStoreTest, TypedLettersMatchWhateverTheirCase) {
    BaseDataStore s(db);
    s.addGroup(kItems, "G050", QStringLiteral("板材"));
    const int a = s.addDetail(kItems, "G050.05001", QStringLiteral("PVC地板"), {{"ftype", 1}});
    const int b = s.addDetail(kItems, "G050.05002", QStringLiteral("Pvc扣板"), {{"ftype", 1}});
    const int c = s.addDetail(kItems, "g0500601", QStringLiteral("木地板"), {{"ftype", 1}});
    auto item = [&](const QString& code) { return s.addDetail(kItems, code, code, {{"ftype", 1}}); };
    const int wide = item(QStringLiteral("ｘｙ")), sharp = item(QStringLiteral("maß")),
              sigma = item(QStringLiteral("σ1")), k = item(QStringLiteral("k1")),
              dz = item(QStringLiteral("ǆ1")), star = item(QStringLiteral("Q*1")),
              ask = item(QStringLiteral("Q?1")), bracket = item(QStringLiteral("Q[1]")),
              percent = item(QStringLiteral("R%1")), underscore = item(QStringLiteral("R_1"));
    item(QStringLiteral("QA1"));
    item(QStringLiteral("RA1"));
    struct Case {
        const char* key;
        QString typed;
        QList<int> found;
    };
    const Case cases[] = {{"fNumber", "g050.05", {a, b}},
                          {"fNumber", "G050.05", {a, b}},
                          {"fNumber", "G0500", {c}},
                          {"fNumber", "g050", {a, b, c}},
                          {"fNumber", QStringLiteral("ＸＹ"), {wide}},
                          {"fNumber", QStringLiteral("ｘＹ"), {wide}},
                          {"fNumber", QStringLiteral("Ｘ"), {wide}},
                          {"fNumber", QStringLiteral("MAẞ"), {sharp}},
                          {"fNumber", QStringLiteral("Σ1"), {sigma}},
                          {"fNumber", QStringLiteral("ς1"), {sigma}},
                          {"fNumber", QStringLiteral("\u212A1"), {k}},
                          {"fNumber", QStringLiteral("ǅ1"), {dz}},
                          {"fNumber", QStringLiteral("Ǆ1"), {dz}},
                          {"fNumber", QStringLiteral("q*"), {star}},
                          {"fNumber", QStringLiteral("q?"), {ask}},
                          {"fNumber", QStringLiteral("q["), {bracket}},
                          {"fNumber", QStringLiteral("r%"), {percent}},
                          {"fNumber", QStringLiteral("r_"), {underscore}},
                          {"fName", "pvc", {a, b}},
                          {"fName", "PVC", {a, b}},
                          {"fName", QStringLiteral("pVc地"), {a}},
                          {"fName", QStringLiteral("木"), {c}}};
    for (const Case& k : cases) {
        QList<int> found;
        for (const Record& r : s.search(kItems, k.key, k.typed)) found << r.id;
        EXPECT_EQ(found, k.found) << k.key << " " << k.typed.toStdString();
        EXPECT_EQ(s.searchCount({kItems, k.key, k.typed}), k.found.size())
            << k.key << " " << k.typed.toStdString();
    }
}

// Codes written without their keys (by an earlier release, until the next sign-in writes them) are found
// by the list's search as the others are, by the same rule, and pages and counts agree on them.
TEST_F(BaseDataStoreTest, TheSearchFindsCodesStoredWithoutTheirKeys) {
    BaseDataStore s(db);
    const int keyed = s.addDetail(kItems, QStringLiteral("ＡＢ-1"), "甲", {{"ftype", 1}});
    db.exec(QStringLiteral(
        "INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fisDetail, fIsLock) "
        "VALUES (9901, 'ａｂ-2', '乙', 3, 1, 0), (9902, 'ΣΑ', '丙', 3, 1, 0), (9903, 'ａｂ-3', "
        "'丁', 1, 1, 0), (9904, 'ａｃ', '戊', 3, 1, 0)"));
    db.exec(QStringLiteral(
        "INSERT INTO ICItem (fitemid, fnumber, fname, ftype) VALUES (9901, 'ａｂ-2', '乙', 1), "
        "(9902, 'ΣΑ', '丙', 1), (9904, 'ａｃ', '戊', 1)"));
    struct Case {
        QString typed;
        QList<int> found;
    };
    const Case cases[] = {{QStringLiteral("Ａｂ"), {keyed, 9901}},
                          {QStringLiteral("ａＢ-2"), {9901}},
                          {QStringLiteral("σα"), {9902}},
                          {QStringLiteral("ςΑ"), {9902}},
                          {QStringLiteral("ａ"), {keyed, 9901, 9904}},
                          {QStringLiteral("ａｄ"), {}}};
    for (const Case& c : cases) {
        QList<int> found;
        for (const Record& r : s.search(kItems, "fNumber", c.typed)) found << r.id;
        EXPECT_EQ(found, c.found) << c.typed.toStdString();
        EXPECT_EQ(s.searchCount({kItems, "fNumber", c.typed}), c.found.size()) << c.typed.toStdString();
    }
    // a page after a code and a count below one
    QList<int> after;
    for (const Record& r :
         s.searchPage({kItems, "fNumber", QStringLiteral("Ａ")}, {QStringLiteral("ＡＢ-1"), {}}, 10))
        after << r.id;
    EXPECT_EQ(after, (QList<int>{9901, 9904}));
    EXPECT_EQ(s.searchCount({kItems, "fNumber", QStringLiteral("Ａ")}, QStringLiteral("ａｃ")), 2);
}

// A code names one record whatever the case of its letters: adding or renaming to a code that differs
// from another only in case is refused as existing, naming the stored code, and leaves nothing behind; a
// record may change the case of its own code.
TEST_F(BaseDataStoreTest, CodesDifferingOnlyInCaseAreOneCode) {
    BaseDataStore s(db);
    const int ab = s.addDetail(kItems, "ab-1", "甲", {{"ftype", 1}});
    s.addGroup(kItems, "G050", "板材");
    const int other = s.addDetail(kItems, "02", "乙", {{"ftype", 1}});
    // letters outside ASCII follow the same rule: full-width Latin, accented and Greek letters
    const int wide = s.addDetail(kItems, QStringLiteral("ａｂｃ"), "宽", {{"ftype", 1}});
    s.addGroup(kItems, QStringLiteral("äöb"), "德");
    s.addDetail(kItems, QStringLiteral("σαβ"), "希", {{"ftype", 1}});
    const int cls = s.addListClass("运输方式");
    s.addListEntry(cls, "Qy", "汽运");
    const int sea = s.addListEntry(cls, "hy", "海运");
    s.addListEntry(cls, QStringLiteral("ｋｙ"), "空运");
    const int before = count("SELECT count(*) FROM tblItem") + count("SELECT count(*) FROM tblSubType");
    struct Case {
        const char* what;
        std::function<void()> run;
        QString message;
    };
    const Case cases[] = {
        {"add a detail",
         [&] {
             s.addDetail(kItems, "AB-1", "丙", {{"ftype", 1}});
         },
         "代码 ab-1 已经存在，不能重复！"},
        {"add a group", [&] { s.addGroup(kItems, "Ab-1", "丙组"); }, "代码 ab-1 已经存在，不能重复！"},
        {"a detail on a group's code",
         [&] {
             s.addDetail(kItems, "g050", "丁", {{"ftype", 1}});
         },
         "代码 G050 已经存在，不能重复！"},
        {"rename", [&] { s.change(other, "aB-1", "乙"); }, "代码 ab-1 已经存在，不能重复！"},
        {"add a list entry", [&] { s.addListEntry(cls, "QY", "汽车运输"); }, "代码 Qy 已经存在，不能重复！"},
        {"rename a list entry", [&] { s.changeListEntry(sea, "qY", "海运"); },
         "代码 Qy 已经存在，不能重复！"},
        {"add full-width Latin",
         [&] {
             s.addDetail(kItems, QStringLiteral("ＡＢＣ"), "丙", {{"ftype", 1}});
         },
         QStringLiteral("代码 ａｂｃ 已经存在，不能重复！")},
        {"add a group of accented letters", [&] { s.addGroup(kItems, QStringLiteral("ÄÖB"), "丙组"); },
         QStringLiteral("代码 äöb 已经存在，不能重复！")},
        {"a detail on an accented group's code",
         [&] {
             s.addDetail(kItems, QStringLiteral("Äöb"), "丁", {{"ftype", 1}});
         },
         QStringLiteral("代码 äöb 已经存在，不能重复！")},
        {"rename to Greek capitals", [&] { s.change(other, QStringLiteral("ΣΑΒ"), "乙"); },
         QStringLiteral("代码 σαβ 已经存在，不能重复！")},
        {"add a full-width list entry", [&] { s.addListEntry(cls, QStringLiteral("ＫＹ"), "空中运输"); },
         QStringLiteral("代码 ｋｙ 已经存在，不能重复！")},
        {"rename a list entry to full-width", [&] { s.changeListEntry(sea, QStringLiteral("Ｋｙ"), "海运"); },
         QStringLiteral("代码 ｋｙ 已经存在，不能重复！")},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.run), c.message) << c.what;
    EXPECT_EQ(count("SELECT count(*) FROM tblItem") + count("SELECT count(*) FROM tblSubType"), before);
    EXPECT_EQ(count("SELECT count(*) FROM ICItem WHERE fname IN ('丙', '丁')"), 0);
    EXPECT_EQ(s.record(other)->number, "02");

    s.change(ab, "AB-1", "甲");
    EXPECT_EQ(s.record(ab)->number, "AB-1");
    s.change(wide, QStringLiteral("ＡＢＣ"), "宽");
    EXPECT_EQ(s.record(wide)->number, QStringLiteral("ＡＢＣ"));
    // the group of a code's head, in letters outside ASCII too
    EXPECT_EQ(s.record(s.addDetail(kItems, QStringLiteral("ÄÖB.1"), "戊", {{"ftype", 1}}))->depth, 2);
    s.changeListEntry(sea, "HY", "海运");
    EXPECT_EQ(s.listEntry(sea)->number, "HY");
}

// The group a code is placed under is found by its head whatever the case of its letters.
TEST_F(BaseDataStoreTest, TheParentGroupIsFoundWhateverTheCase) {
    BaseDataStore s(db);
    const int g = s.addGroup(kItems, "G050", "板材");
    const int d = s.addDetail(kItems, "g050.0993b", "板", {{"ftype", 1}});
    const auto r = s.record(d);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->parentId, g);
    EXPECT_EQ(r->depth, 2);
    EXPECT_EQ(r->shortNumber, "0993b");
    EXPECT_EQ(s.record(s.addGroup(kItems, "g050.01", "子类"))->parentId, g);
    const int moved = s.addDetail(kItems, "03", "丙", {{"ftype", 1}});
    s.change(moved, "G050.01.3", "丙");
    EXPECT_EQ(s.record(moved)->depth, 3);
}

// An account set written before codes were one whatever their case may hold twins: it keeps working,
// the exact code names its own record, and a code that matches twins only in case names none of them.
TEST_F(BaseDataStoreTest, StoredTwinsKeepWorkingAndTheExactCodeWins) {
    BaseDataStore s(db);
    const int upper = s.addGroup(kCustomers, "ZQ", "华东");
    const int a = s.addDetail(kCustomers, "ZQ.AB01", "甲");
    // the twins as an earlier release stored them
    db.exec(
        "INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, fDepth, fIsLock, "
        "fNBNumber, fShortNumber) VALUES (900, 'zq', '华东二', 1, 0, 0, 1, 0, '.900.', 'zq'), (901, "
        "'zq.AB01', '乙', 1, 0, 1, 1, 0, '.901.', 'zq.AB01')");
    db.exec("INSERT INTO tblOrganization (fitemid, fnumber, fname) VALUES (901, 'zq.AB01', '乙')");
    EXPECT_EQ(s.findDetail(kCustomers, "fNumber", "ZQ.AB01")->id, a);
    EXPECT_EQ(s.findDetail(kCustomers, "fNumber", "zq.AB01")->id, 901);
    EXPECT_FALSE(s.findDetail(kCustomers, "fNumber", "zq.ab01"));
    // the exact group takes the code; a head that matches both only in case places it under neither
    EXPECT_EQ(s.record(s.addDetail(kCustomers, "zq.02", "丙"))->parentId, 900);
    EXPECT_EQ(s.record(s.addDetail(kCustomers, "ZQ.02b", "丁"))->parentId, upper);
    EXPECT_EQ(errorOf([&] { s.addDetail(kCustomers, "Zq.03", "戊"); }),
              QStringLiteral("上级类别 Zq 有几个只差字母大小写的类别，代码 Zq.03 无法归类！"));
    // the twins still change, lock and go
    s.change(901, "zq.AB01", "乙二");
    EXPECT_EQ(s.record(901)->name, "乙二");
    // a locked twin is not offered: the other is the only one the code can name
    s.setLocked(a, true);
    EXPECT_EQ(s.findDetail(kCustomers, "fNumber", "zq.ab01")->id, 901);
    s.remove(901);
    EXPECT_FALSE(s.record(901));

    // twins in letters outside ASCII, one of them written by a statement that left its key out
    const int wide = s.addDetail(kCustomers, QStringLiteral("ＡＢＣ"), "宽");
    db.exec(QStringLiteral(
        "INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, "
        "fDepth, fIsLock, fNBNumber, fShortNumber) VALUES (9902, 'ａｂｃ', '窄', 1, 0, 1, 1, 0, "
        "'.9902.', 'ａｂｃ'), (9903, 'ÄÖB', '德', 1, 0, 1, 1, 0, '.9903.', 'ÄÖB')"));
    db.exec(
        QStringLiteral("INSERT INTO tblOrganization (fitemid, fnumber, fname) VALUES (9902, 'ａｂｃ', '窄'), "
                       "(9903, 'ÄÖB', '德')"));
    struct Case {
        QString typed;
        int found;  // 0: none
    };
    const Case cases[] = {{QStringLiteral("ＡＢＣ"), wide},
                          {QStringLiteral("ａｂｃ"), 9902},
                          {QStringLiteral("ａＢｃ"), 0},
                          {QStringLiteral("äöb"), 9903},
                          {QStringLiteral("ÄöB"), 9903}};
    for (const Case& c : cases) {
        const auto r = s.findDetail(kCustomers, "fNumber", c.typed);
        EXPECT_EQ(r ? r->id : 0, c.found) << c.typed.toStdString();
    }
    EXPECT_EQ(errorOf([&] { s.addDetail(kCustomers, QStringLiteral("äÖb"), "戊"); }),
              QStringLiteral("代码 ÄÖB 已经存在，不能重复！"));
    s.change(9902, QStringLiteral("ａｂｃ"), "窄二");
    EXPECT_EQ(s.record(9902)->name, "窄二");
}

// Two sessions placing codes that differ only in case at once: the second waits for the first and,
// once that one has committed, is refused as it would be for the exact code. The first places its code by
// an add, or as an import writes a set of rows.
TEST_F(BaseDataStoreTest, ATwinPlacedMeanwhileIsRefused) {
    struct Case {
        const char* what;
        const char* code;
        const char* twin;
        std::function<void(BaseDataStore&, const QString&)> place;
    };
    const Case cases[] = {
        {"an add", "ab-1", "AB-1",
         [](BaseDataStore& s, const QString& code) { s.addDetail(kSuppliers, code, "甲"); }},
        {"an import's rows", "ｃｄ-1", "ＣＤ-1",
         [](BaseDataStore& s, const QString& code) {
             ImportPlan plan(kSuppliers, ImportMode::Append);
             s.prepareImport(plan, {});
             ImportRow row;
             row.number = code;
             row.name = "甲";
             ASSERT_EQ(s.checkImport(plan, row), QString());
             s.writeNewImportRows(plan, {row});
         }},
    };
    for (const Case& c : cases) {
        kv::Database first = set->open();
        std::optional<kv::Transaction> tx(std::in_place, first);
        BaseDataStore placing(first);
        c.place(placing, QString::fromUtf8(c.code));
        std::atomic<bool> done{false};
        QString refusal;
        std::thread other([&] {
            kv::Database own = set->open();
            refusal =
                errorOf([&] { BaseDataStore(own).addDetail(kSuppliers, QString::fromUtf8(c.twin), "乙"); });
            done = true;
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        if (kvtest::onPostgres())
            while (kvtest::lockWaiters(db) == 0 && !done && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(done) << c.what;
        tx->commit();
        tx.reset();
        other.join();
        EXPECT_EQ(refusal, QStringLiteral("代码 %1 已经存在，不能重复！").arg(QString::fromUtf8(c.code)))
            << c.what;
        EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fNumber IN (?, ?)", {c.code, c.twin}), 1)
            << c.what;
    }
}

// Sixteen sessions placing at once the sixteen case spellings of one code in letters outside ASCII
// (accented, Greek, full-width): one goes in, every other is refused naming it.
TEST_F(BaseDataStoreTest, SixteenSessionsPlaceOneOfTheTwins) {
    const QString letters = QStringLiteral("äσｂk");
    QStringList spellings;
    for (int mask = 0; mask < 16; ++mask) {
        QString code;
        for (int i = 0; i < 4; ++i) code += (mask >> i) & 1 ? letters[i].toUpper() : letters[i];
        spellings << code;
    }
    ASSERT_EQ(QSet<QString>(spellings.begin(), spellings.end()).size(), 16);
    std::vector<QString> refusals(16);
    std::atomic<int> ready{0};
    std::vector<std::thread> sessions;
    for (int i = 0; i < 16; ++i)
        sessions.emplace_back([&, i] {
            kv::Database own = set->open();
            BaseDataStore s(own);
            ++ready;
            while (ready < 16) std::this_thread::yield();
            refusals[size_t(i)] = errorOf([&] { s.addDetail(kSuppliers, spellings[i], "甲"); });
        });
    for (std::thread& t : sessions) t.join();
    const std::vector<QVariantList> stored =
        db.select("SELECT fNumber FROM tblItem WHERE fitemclassid = ?", {int(kSuppliers)});
    ASSERT_EQ(stored.size(), 1u);
    const QString kept = stored[0][0].toString();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(refusals[size_t(i)],
                  spellings[i] == kept ? QString() : QStringLiteral("代码 %1 已经存在，不能重复！").arg(kept))
            << spellings[i].toStdString();
}

// Sessions writing different codes of one class at once do not wait for each other: an add held up after
// its code's check and its tree row (by a trigger on its class row, for its code only) keeps neither the
// class nor the id counter from another session, whose add and rename of other codes go in meanwhile.
// (SQLite lets one writer at a time have the file.)
TEST_F(BaseDataStoreTest, DifferentCodesOfAClassAreWrittenAtOnce) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "SQLite lets one writer at a time have the file";
    const int renamed = BaseDataStore(db).addDetail(kSuppliers, "01", "丙");
    db.exec(
        "CREATE FUNCTION kvtest_hold() RETURNS trigger AS $$ BEGIN IF NEW.fnumber = 'ab-1' THEN PERFORM "
        "pg_advisory_xact_lock(4242); END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
    db.exec(
        "CREATE TRIGGER kvtest_hold BEFORE INSERT ON tblSupply FOR EACH ROW EXECUTE FUNCTION kvtest_hold()");
    kv::Database holder = set->open();
    holder.begin();
    holder.exec("SELECT pg_advisory_xact_lock(4242)");
    QString heldRefusal = QStringLiteral("not run");
    std::thread held([&] {
        kv::Database own = set->open();
        heldRefusal = errorOf([&] { BaseDataStore(own).addDetail(kSuppliers, "ab-1", "甲"); });
    });
    bool waiting = false;
    for (int i = 0; i < 200 && !waiting; ++i) {
        waiting = count(
                      "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND objid = 4242 AND NOT "
                      "granted") > 0;
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(waiting);
    kv::Database other = set->open();
    other.setStatementTimeout(5);
    BaseDataStore s(other);
    QString refusal;
    try {
        s.addDetail(kSuppliers, "ab-2", "乙");
        s.change(renamed, "ab-3", "丙");
    } catch (const BaseDataError& e) {
        refusal = e.text();
    } catch (const kv::DbError& e) {
        refusal = e.text();  // waited past its time
    }
    holder.rollback();
    held.join();
    EXPECT_EQ(refusal, QString());
    EXPECT_EQ(heldRefusal, QString());
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fNumber IN ('ab-1', 'ab-2', 'ab-3')"), 3);
}

// An import checks its rows before its transaction: a code another session placed since, in another
// case, refuses the rows when they are written, and nothing of them is left.
TEST_F(BaseDataStoreTest, AnImportMeetsATwinPlacedSinceItsCheck) {
    BaseDataStore s(db);
    ImportPlan plan(kCustomers, ImportMode::Append);
    s.prepareImport(plan, {});
    ImportRow row;
    row.number = "ab-1";
    row.name = "甲";
    ImportAction action = ImportAction::Other;
    ASSERT_EQ(s.checkImport(plan, row, &action), QString());
    ASSERT_EQ(action, ImportAction::Add);
    {
        kv::Database other = set->open();
        BaseDataStore(other).addDetail(kCustomers, "AB-1", "乙");
    }
    EXPECT_EQ(errorOf([&] { s.writeNewImportRows(plan, {row}); }), QStringLiteral("AB-1代码已经存在"));
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE lower(fNumber) = 'ab-1'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblOrganization"), 1);
}

// A row written on its own after its check meets what another session did meanwhile: a twin placed, in
// letters outside ASCII too, or its group deleted. It is refused in the import's words, never the record
// window's, and nothing of it is left. (Overwriting, a twin placed meanwhile is the record the row
// overwrites.)
TEST_F(BaseDataStoreTest, AnImportRowWrittenAloneRefusesInTheImportsWords) {
    BaseDataStore s(db);
    int group = s.addGroup(kCustomers, "G1", "华东");
    struct Case {
        const char* what;
        QString code;
        bool isGroup;
        std::function<void(BaseDataStore&)> meanwhile;
        QString refusal;
        bool overwriting;  // refused when overwriting too
    };
    const Case cases[] = {
        {"a detail's twin", "ab-1", false, [](BaseDataStore& o) { o.addDetail(kCustomers, "AB-1", "乙"); },
         QStringLiteral("AB-1代码已经存在"), false},
        {"a full-width twin", QStringLiteral("ａｂｃ"), false,
         [](BaseDataStore& o) { o.addDetail(kCustomers, QStringLiteral("ＡＢＣ"), "乙"); },
         QStringLiteral("ＡＢＣ代码已经存在"), false},
        {"a group's twin", QStringLiteral("σαβ"), true,
         [](BaseDataStore& o) { o.addGroup(kCustomers, QStringLiteral("ΣΑΒ"), "乙组"); },
         QStringLiteral("ΣΑΒ已经存在"), false},
        {"its group deleted", "G1.01", false, [&](BaseDataStore& o) { o.remove(group); },
         QStringLiteral("G1结点不存在!"), true},
    };
    for (const ImportMode mode : {ImportMode::Append, ImportMode::Overwrite})
        for (const Case& c : cases) {
            if (mode == ImportMode::Overwrite && !c.overwriting) continue;
            ImportPlan plan(kCustomers, mode);
            s.prepareImport(plan, {});
            ImportRow row;
            row.number = c.code;
            row.name = "甲";
            row.isGroup = c.isGroup;
            ASSERT_EQ(s.checkImport(plan, row), QString()) << c.what;
            {
                kv::Database other = set->open();
                BaseDataStore o(other);
                c.meanwhile(o);
            }
            EXPECT_EQ(errorOf([&] { s.writeImport(plan, row); }), c.refusal) << c.what;
            EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fName = '甲'"), 0) << c.what;
            db.exec("DELETE FROM tblOrganization WHERE fname = '乙'");
            db.exec("DELETE FROM tblItem WHERE fName IN ('乙', '乙组')");
            if (!s.record(group)) group = s.addGroup(kCustomers, "G1", "华东");
        }
}

// Base-data writes wait for another session that holds the account set, as the bills' saves do: an add
// goes in once the holder lets go, and one the holder outlasts is refused with the system's own busy
// text (never the engine's), leaving nothing behind.
TEST_F(BaseDataStoreTest, WritesWaitForAHolderAndRefuseInTheSystemsWords) {
    BaseDataStore s(db);
    if (!kvtest::onPostgres()) db.exec("PRAGMA busy_timeout = 50");
    // the refusal of an add made while another session holds the account set for `ms`
    auto addWhileHeld = [&](int ms, const QString& code) {
        std::thread holder = kvtest::holdWrites(*set, ms);
        QString text;
        try {
            s.addDetail(kSuppliers, code, QStringLiteral("某供应商"));
        } catch (const kv::DbError& e) {
            text = e.text();
        }
        holder.join();
        return text;
    };
    EXPECT_EQ(addWhileHeld(300, "01"), QString());
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fitemclassid = ? AND fNumber = '01'", {kSuppliers}),
              1);
    if (kvtest::onPostgres()) return;  // a server session waits for a lock as long as it is held
    EXPECT_EQ(addWhileHeld(4000, "02"), kv::busyText());
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fitemclassid = ?", {kSuppliers}), 1);
}

TEST_F(BaseDataStoreTest, ChangeMovesARecordAndKeepsTheClassRow) {
    BaseDataStore s(db);
    const int g = s.addGroup(kSuppliers, "01", "本地");
    const int d = s.addDetail(kSuppliers, "05", "木业公司", {{"fPhone", "123"}});
    s.change(d, "01.005", "木业有限公司", {{"fPhone", "456"}});
    const auto r = s.record(d);
    EXPECT_EQ(r->parentId, g);
    EXPECT_EQ(r->depth, 2);
    EXPECT_EQ(r->nbNumber, QStringLiteral(".%1.%2.").arg(g).arg(d));
    EXPECT_EQ(r->shortNumber, "005");
    EXPECT_EQ(count("SELECT count(*) FROM tblSupply WHERE fitemid = ? AND fnumber = '01.005' AND "
                    "fname = '木业有限公司' AND fPhone = '456'",
                    {d}),
              1);
    // a group with members keeps its code
    EXPECT_EQ(errorOf([&] { s.change(g, "02", "外地"); }),
              QStringLiteral("类别 01 下有下级资料，不能修改代码！"));
    EXPECT_NO_THROW(s.change(g, "01", "本地供应商"));
}

TEST_F(BaseDataStoreTest, UsedRecordsAreNotDeleted) {
    BaseDataStore s(db);
    const int g = s.addGroup(kItems, "01", "地板");
    const int item = s.addDetail(kItems, "01.001", "橡木纹", {{"ftype", 1}});
    const int stock = s.addDetail(kWarehouses, "01", "成品仓");
    const int spare = s.addDetail(kWarehouses, "02", "备用仓");
    db.exec("INSERT INTO tblTimeStock (fstockid, fitemid, fqty) VALUES (?, ?, 5)", {stock, item});

    EXPECT_EQ(errorOf([&] { s.remove(item); }),
              QStringLiteral("01.001 橡木纹 已在即时库存中使用，不能删除！"));
    EXPECT_EQ(errorOf([&] { s.remove(stock); }), QStringLiteral("01 成品仓 已在即时库存中使用，不能删除！"));
    EXPECT_EQ(errorOf([&] { s.remove(g); }), QStringLiteral("类别 01 地板 下有下级资料，不能删除！"));
    EXPECT_EQ(count("SELECT count(*) FROM ICItem WHERE fitemid = ?", {item}), 1);

    if (db.hasTable("icstockbillentry")) {
        db.exec("DELETE FROM tblTimeStock");
        db.exec("INSERT INTO icstockbillentry (finterid, fentryid, fitemid) VALUES (1, 1, ?)", {item});
        EXPECT_EQ(errorOf([&] { s.remove(item); }),
                  QStringLiteral("01.001 橡木纹 已在库存单据中使用，不能删除！"));
        db.exec("DELETE FROM icstockbillentry");
    }
    db.exec("DELETE FROM tblTimeStock");
    s.remove(spare);
    s.remove(item);
    s.remove(g);
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fitemid IN (?, ?, ?)", {spare, item, g}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ICItem"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblStock"), 1);
}

TEST_F(BaseDataStoreTest, PartnersWithABalanceAreNotDeleted) {
    BaseDataStore s(db);
    const int c = s.addDetail(kCustomers, "01", "甲公司");
    db.exec("UPDATE tblOrganization SET fInitAmount = 100 WHERE fitemid = ?", {c});
    EXPECT_EQ(errorOf([&] { s.remove(c); }), QStringLiteral("01 甲公司 尚有应收款余额，不能删除！"));
    db.exec("UPDATE tblOrganization SET fInitAmount = 0 WHERE fitemid = ?", {c});
    EXPECT_NO_THROW(s.remove(c));
}

// A department or product that a die names, or a die with usage rows, stays: deleting it would leave
// the die reports with empty cells.
TEST_F(BaseDataStoreTest, WhatDiesNameIsNotDeleted) {
    if (!db.hasTable("icitem2")) GTEST_SKIP() << "no die tables";
    BaseDataStore s(db);
    const int dept = s.addDetail(kDepartments, "01", "挤压车间");
    const int die = s.addDetail(kDepartments, "02", "暂存");  // any free id stands for the die
    db.exec("INSERT INTO icitem2 (fitemid, fnumber, fname, fDeptId) VALUES (99001, 'M1', '模具一', ?)",
            {dept});
    EXPECT_EQ(errorOf([&] { s.remove(dept); }), QStringLiteral("01 挤压车间 已在模具中使用，不能删除！"));
    db.exec("DELETE FROM icitem2");
    db.exec("INSERT INTO tblMJUse (fitemid, fdeptid, fdate) VALUES (?, 0, '2024-02-01')", {die});
    EXPECT_EQ(errorOf([&] { s.remove(die); }), QStringLiteral("02 暂存 已在模具使用记录中使用，不能删除！"));
    db.exec("DELETE FROM tblMJUse");
    EXPECT_NO_THROW(s.remove(dept));
    EXPECT_NO_THROW(s.remove(die));
}

TEST_F(BaseDataStoreTest, UsageTablesCanBeExtended) {
    db.exec("CREATE TABLE tblLaterBill (fid INTEGER, fpartner INTEGER)");
    BaseDataStore::addUsageTables({{"tblLaterBill", {"fpartner"}, "以后的单据"}});
    BaseDataStore s(db);
    const int c = s.addDetail(kCustomers, "01", "甲公司");
    db.exec("INSERT INTO tblLaterBill VALUES (1, ?)", {c});
    EXPECT_EQ(s.usedBy(c), QStringLiteral("以后的单据"));
}

// A record that only a kind's own layout field names, in the table its bills live in, is in use; the
// same field in another kind's layout does not count.
TEST_F(BaseDataStoreTest, ARecordOnlyAKindsLayoutFieldNamesIsInUse) {
    BaseDataStore s(db);
    const int c = s.addDetail(kCustomers, "01", "甲公司");
    QList<int> everyKind;
    for (const UsageTable& u : BaseDataStore::usageTables())
        for (int k : u.layoutKinds)
            if (!everyKind.contains(k)) everyKind << k;
    ASSERT_FALSE(everyKind.isEmpty());
    for (const UsageTable& u : BaseDataStore::usageTables()) {
        if (u.layoutKinds.isEmpty()) continue;
        const std::string at = u.table.toStdString();
        db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN fSelfUsed INTEGER").arg(u.table));
        if (u.layoutLines)
            db.exec(
                QStringLiteral("INSERT INTO %1 (finterid, fentryid, fitemid, fSelfUsed) VALUES (1, 1, 0, ?)")
                    .arg(u.table),
                {c});
        else
            db.exec(QStringLiteral("INSERT INTO %1 (finterid, ftrantype, fSelfUsed) VALUES (1, ?, ?)")
                        .arg(u.table),
                    {u.layoutKinds.first(), c});
        const QString layout =
            u.layoutLines
                ? QStringLiteral(
                      "INSERT INTO tblBillInfoEntry (fTypeId, fCol, FFieldName, fColId, fIsInsert) "
                      "VALUES (?, 99, 'fSelfUsed', 1, 1)")
                : QStringLiteral(
                      "INSERT INTO tblBillInfo (fTypeId, fIndex, fFieldName, fItemClassId, FFieldType) "
                      "VALUES (?, 99, 'fSelfUsed', 1, 1)");
        const QString noLayout = u.layoutLines
                                     ? QStringLiteral("DELETE FROM tblBillInfoEntry WHERE fCol = 99")
                                     : QStringLiteral("DELETE FROM tblBillInfo WHERE fIndex = 99");
        for (int k : everyKind) {
            db.exec(layout, {k});
            EXPECT_EQ(s.usedBy(c), u.layoutKinds.contains(k) ? u.caption : QString()) << at << " kind " << k;
            db.exec(noLayout);
        }
        EXPECT_EQ(s.usedBy(c), QString()) << at;
        db.exec(QStringLiteral("DELETE FROM %1").arg(u.table));
    }
}

TEST_F(BaseDataStoreTest, ListClassesAndEntries) {
    BaseDataStore s(db);
    const int cls = s.addListClass("运输方式");
    EXPECT_GE(cls, 100);
    const int e = s.addListEntry(cls, "01", "汽运");
    s.addListEntry(cls, "02", "铁路");
    EXPECT_EQ(errorOf([&] { s.addListEntry(cls, "01", "海运"); }),
              QStringLiteral("代码 01 已经存在，不能重复！"));
    EXPECT_EQ(errorOf([&] { s.addListEntry(cls, "03", "汽运"); }),
              QStringLiteral("名称 汽运 已经存在，不能重复！"));
    EXPECT_EQ(errorOf([&] { s.addListEntry(kItems, "01", "x"); }), QStringLiteral("其它资料类别 3 不存在！"));
    s.changeListEntry(e, "01", "公路运输");
    EXPECT_EQ(s.listEntries(cls).first().name, "公路运输");
    EXPECT_EQ(errorOf([&] { s.removeListClass(cls); }), QStringLiteral("类别 运输方式 下有资料，不能删除！"));
    EXPECT_EQ(errorOf([&] { s.removeListClass(kItems); }), QStringLiteral("系统类别 物料 不能删除！"));
    for (const Record& r : s.listEntries(cls)) s.removeListEntry(r.id);
    s.removeListClass(cls);
    EXPECT_FALSE(s.classInfo(cls));
}

TEST_F(BaseDataStoreTest, ControlCharactersAreRefusedNamingTheField) {
    BaseDataStore s(db);
    const int cls = s.addListClass("运输方式");
    const QString nul = QStringLiteral("华") + QChar(0) + QStringLiteral("东");
    const auto refusal = [](const char* field) {
        return QString::fromUtf8(field) + QStringLiteral("中含有不允许的控制字符，请删除后重新输入！");
    };
    struct Case {
        std::function<void()> write;
        QString text;
    } cases[] = {
        {[&] { s.addGroup(kCustomers, nul, "华东"); }, refusal("代码")},
        {[&] { s.addDetail(kCustomers, "01", nul); }, refusal("名称")},
        {[&] {
             s.addDetail(kCustomers, "01", "客户", {{"fAddress", nul}});
         },
         refusal("地址")},
        {[&] {
             s.addDetail(kCustomers, "01", "客户", {{"fPhone", "1\a2"}});
         },
         refusal("电话")},
        // typed numbers
        {[&] {
             s.addDetail(kItems, "02", "物料", {{"ftype", 1}, {"fInPrice", "1" + QString(QChar(0))}});
         },
         refusal("采购单价")},
        {[&] {
             s.addDetail(kItems, "02", "物料",
                         {{"ftype", 1},
                          {"fzsper",
                           "\x01"
                           "10"}});
         },
         refusal("每箱片数")},
        {[&] { s.addListEntry(cls, nul, "汽运"); }, refusal("代码")},
        {[&] { s.addListEntry(cls, "01", nul); }, refusal("名称")},
        {[&] { s.addListClass(nul); }, refusal("类别名称")},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.write), c.text);
    EXPECT_EQ(count("SELECT count(*) FROM tblItem WHERE fitemclassid IN (?, ?)", {kCustomers, kItems}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblSubType WHERE fitemclassid = ?", {cls}), 0);

    // a text field keeps its lines; look-ups with a control character find nothing
    const int id = s.addDetail(kCustomers, "01", "客户", {{"fAddress", "一号楼\n二单元"}});
    EXPECT_EQ(s.values(id).value("fAddress").toString(), "一号楼\n二单元");
    EXPECT_TRUE(s.search(kCustomers, "fName", QStringLiteral("客") + QChar(0)).isEmpty());
    EXPECT_FALSE(s.findDetail(kCustomers, "fNumber", QStringLiteral("01") + QChar(0)));
}

TEST_F(BaseDataStoreTest, ItemInputRowsBelongToTheSession) {
    using kv::Decimal;
    // another session of the same user
    db.exec(
        "INSERT INTO tblItemInput (fsessionid, fuserid, fEntryId, fitemid, fqty) VALUES ('other', 1, 1, 99, "
        "7)");
    ItemInputBuffer::replace(db, 1,
                             {{12, Decimal(2), Decimal(20), Decimal::parse("4.8"), 1, 0},
                              {15, Decimal(3), Decimal(), Decimal(), 0, 0}});
    ItemInputBuffer::replace(db, 1,
                             {{13, Decimal(1), Decimal(8), Decimal::parse("1.6"), 0, 0},
                              {12, Decimal(5), Decimal(), Decimal(), 0, 0}});
    const auto rows = ItemInputBuffer::read(db);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].itemId, 13);
    EXPECT_EQ(rows[0].weight, Decimal::parse("1.6"));
    EXPECT_EQ(rows[1].itemId, 12);
    EXPECT_EQ(rows[1].qty, Decimal(5));
    EXPECT_EQ(count("SELECT count(*) FROM tblItemInput WHERE fsessionid = 'other'"), 1);
}

}  // namespace
