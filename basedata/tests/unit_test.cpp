/*
 * Checks the rules for measure units against the fixture's database: what add and change refuse,
 * when a unit may be deleted, when its factor is fixed, and how an item links to its default unit.
 * Each test opens its own MeasureUnitStore on db and adds the units it needs. Refusals are
 * compared by their full message, so a reworded message fails here. Stock lines are written with
 * plain SQL, while items go through BaseDataStore.
 */
#include <gtest/gtest.h>

#include <functional>

#include "basedata/basedatastore.h"
#include "basedata/measureunits.h"
#include "common/testsupport/kvtest.h"

using namespace kv::basedata;
using kv::Decimal;

namespace {

class MeasureUnitTest : public kvtest::DbTest {
protected:
    // Turns a refusal into its text, so an empty result means the call went through. Only
    // BaseDataError is caught; an exception of another kind leaves the helper and fails the test.
    QString errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const BaseDataError& e) {
            return e.text();
        }
        return {};
    }
    // The factor is given as text, so 0.001 or 1000.5 is not first rounded to a binary double. Id
    // 0 suits add, which returns the new id; change needs the id of a unit already stored.
    MeasureUnit unit(const QString& number, const QString& name, const char* factor, int id = 0) {
        MeasureUnit u;
        u.id = id;
        u.number = number;
        u.name = name;
        u.factor = Decimal::parse(QString::fromLatin1(factor));
        return u;
    }
    // Reads one value as an int, whatever it means: the delete test reads an item's fUnitId with
    // it.
    int count(const QString& sql, const kv::Params& p = {}) { return db.scalar(sql, p).toInt(); }
};

TEST_F(MeasureUnitTest, AnEmptyAccountSetHasNoUnits) { EXPECT_TRUE(MeasureUnitStore(db).list().isEmpty()); }

TEST_F(MeasureUnitTest, AddsAndChangesUnitsWithTheirFactors) {
    MeasureUnitStore s(db);
    const int kg = s.add(unit("01", "千克", "1"));
    const int t = s.add(unit("02", "吨", "1000"));
    EXPECT_NE(kg, t);
    const QList<MeasureUnit> all = s.list();
    ASSERT_EQ(all.size(), 2);
    // The second unit added also has the higher code, so index 1 finds it whether the list goes by
    // code or by time of adding.
    EXPECT_EQ(all[1].name, "吨");
    EXPECT_EQ(all[1].factor, Decimal(1000));

    MeasureUnit changed = unit("T", "公吨", "1000.5", t);
    changed.isDefault = true;
    s.change(changed);
    const auto back = s.unit(t);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->number, "T");
    EXPECT_EQ(back->name, "公吨");
    EXPECT_EQ(back->factor, Decimal::parse("1000.5"));
    EXPECT_TRUE(back->isDefault);
    // unit ids do not meet base-data record ids
    const int item = BaseDataStore(db).addDetail(kItems, "R1", "钢板", {{"ftype", 2}});
    EXPECT_NE(item, kg);
    EXPECT_NE(item, t);
}

TEST_F(MeasureUnitTest, RefusesBadCodesNamesAndFactors) {
    MeasureUnitStore s(db);
    const int kg = s.add(unit("01", "千克", "1"));
    // Each case breaks one rule only: the factor cases use the free code 02 and the free name 克,
    // so nothing but the factor can stop them. A case that got through would leave its unit behind
    // and disturb those after it, which the list size of 1 below would show.
    struct Case {
        MeasureUnit u;
        const char* refusal;
    } cases[] = {
        {unit("", "克", "1"), "计量单位代码不能为空！"},
        {unit("02", " ", "1"), "计量单位名称不能为空！"},
        {unit("01", "克", "1"), "计量单位代码 01 已经存在，不能重复！"},
        {unit("02", "千克", "1"), "计量单位名称 千克 已经存在，不能重复！"},
        // as they are stored: a leading U+FEFF dropped, then trimmed
        {unit(QChar(0xFEFF) + QStringLiteral("01"), "克", "1"), "计量单位代码 01 已经存在，不能重复！"},
        {unit("02", QChar(0xFEFF) + QStringLiteral(" 千克"), "1"), "计量单位名称 千克 已经存在，不能重复！"},
        {unit("02", "克", "0"), "换算系数必须是大于0的数字！"},
        {unit("02", "克", "-1"), "换算系数必须是大于0的数字！"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf([&] { s.add(c.u); }), QString::fromUtf8(c.refusal));
    // a unit may keep its own code and name
    EXPECT_EQ(errorOf([&] { s.change(unit("01", "千克", "1", kg)); }), "");
    EXPECT_EQ(s.list().size(), 1);
    // typed factors
    for (const char* text : {"", "abc", "0", "-2", "1e3"})
        EXPECT_EQ(errorOf([&] { MeasureUnitStore::parseFactor(QString::fromLatin1(text)); }),
                  "换算系数必须是大于0的数字！")
            << text;
    EXPECT_EQ(MeasureUnitStore::parseFactor(" 0.001 "), Decimal::parse("0.001"));
}

TEST_F(MeasureUnitTest, RefusesToDeleteAUnitInUse) {
    MeasureUnitStore s(db);
    const int kg = s.add(unit("01", "千克", "1"));
    const int t = s.add(unit("02", "吨", "1000"));
    const int free = s.add(unit("03", "克", "0.001"));
    BaseDataStore b(db);
    const int item = b.addDetail(kItems, "R1", "钢板", {{"ftype", 2}, {"fUnitId", kg}});
    EXPECT_EQ(count("SELECT fUnitId FROM ICItem WHERE fitemid = ?", {item}), kg);

    EXPECT_EQ(errorOf([&] { s.remove(kg); }), "计量单位 千克 已在物料中使用，不能删除！");
    // a stock line in a unit no item names any longer
    db.exec(
        "INSERT INTO tblTimeStock (fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, funitid, fqty, "
        "fqty2, fzs, fweight, famount) VALUES (1, ?, 0, '', 0, 0, 0, ?, 0, 5, 0, 0, 10)",
        {item, t});
    EXPECT_EQ(errorOf([&] { s.remove(t); }), "计量单位 吨 已在即时库存中使用，不能删除！");
    EXPECT_EQ(errorOf([&] { s.remove(free); }), "");
    EXPECT_EQ(s.list().size(), 2);
}

TEST_F(MeasureUnitTest, RefusesANewFactorForAUnitThatStockHolds) {
    MeasureUnitStore s(db);
    const int kg = s.add(unit("01", "千克", "1"));
    const int t = s.add(unit("02", "吨", "1000"));
    const int item = BaseDataStore(db).addDetail(kItems, "R1", "钢板", {{"ftype", 2}, {"fUnitId", t}});
    // an item's default unit alone does not hold stock: its factor may still change
    EXPECT_EQ(errorOf([&] { s.change(unit("02", "吨", "999", t)); }), "");
    db.exec(
        "INSERT INTO tblTimeStock (fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, funitid, fqty, "
        "fqty2, fzs, fweight, famount) VALUES (1, ?, 0, '', 0, 0, 0, ?, 0, 2500, 0, 0, 10)",
        {item, kg});
    EXPECT_EQ(errorOf([&] { s.change(unit("01", "千克", "2", kg)); }),
              "计量单位 千克 已在即时库存中使用，不能修改换算系数！");
    // The refused change from 1 to 2 must have written nothing. The rename below passes the same
    // factor 1, so the check has to compare factors and not refuse every change of a unit in
    // stock.
    EXPECT_EQ(s.unit(kg)->factor, Decimal(1));
    // its code and name may change
    EXPECT_EQ(errorOf([&] { s.change(unit("KG", "公斤", "1", kg)); }), "");
    EXPECT_EQ(s.unit(kg)->name, "公斤");
}

TEST_F(MeasureUnitTest, AnItemNamesItsDefaultUnitWhichMustExist) {
    MeasureUnitStore s(db);
    const int kg = s.add(unit("01", "千克", "1"));
    BaseDataStore b(db);
    const int item = b.addDetail(kItems, "R1", "钢板", {{"ftype", 2}, {"fUnitId", kg}});
    EXPECT_EQ(b.values(item).value("fUnitId").toInt(), kg);
    // Only one unit exists, so kg + 1000 is the id of none. The refused change must leave the old
    // link in place, since the view is read below and still has to show 01.
    EXPECT_EQ(errorOf([&] { b.change(item, "R1", "钢板", {{"fUnitId", kg + 1000}}); }), "默认单位 不存在！");
    // a unit is found by its code
    EXPECT_EQ(b.idsByName("2", 0, "01"), QList<int>{kg});
    EXPECT_TRUE(b.idsByName("2", 0, "千克").isEmpty());
    // the item view names it
    kv::Rows q = db.exec("SELECT fUnitIdNumber, fUnitIdName FROM vItem WHERE fitemid = ?", {item});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "01");
    EXPECT_EQ(q.value(1).toString(), "千克");
}

}  // namespace
