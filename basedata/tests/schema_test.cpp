#include <gtest/gtest.h>

#include "common/testsupport/kvtest.h"

namespace {

TEST(BaseDataSchema, DemoTemplateHoldsConsistentBaseData) {
    kvtest::AccountSet set(kv::AccountTemplate::Demo);
    kv::Database db = set.open();
    // the counter covers every id in use
    const int maxId = db.scalar(QStringLiteral("SELECT max(fitemid) FROM tblItem")).toInt();
    EXPECT_GE(db.scalar(QStringLiteral("SELECT fmaxnum FROM tblMaxNum WHERE lower(ftablename) = 'tblitem'"))
                  .toInt(),
              maxId);
    // every detail has its class-table row, no group has one
    struct C {
        int cls;
        const char* table;
    };
    for (const C& c : {C{1, "tblOrganization"}, C{2, "tblSupply"}, C{3, "ICItem"}, C{4, "tblStock"},
                       C{5, "tblDepartment"}, C{9, "tblEmp"}, C{10, "tblStockPlace"}, C{11, "tblSB"},
                       C{12, "tblWater"}, C{13, "tblLevel"}, C{15, "icitem2"}}) {
        const QString t = QString::fromLatin1(c.table);
        EXPECT_EQ(
            db.scalar(QStringLiteral("SELECT count(*) FROM tblItem i LEFT JOIN %1 x ON x.fitemid = i.fitemid "
                                     "WHERE i.fitemclassid = ? AND ((i.fisDetail = 1 AND x.fitemid IS NULL) "
                                     "OR (i.fisDetail = 0 AND x.fitemid IS NOT NULL))")
                          .arg(t),
                      {c.cls})
                .toInt(),
            0)
            << c.table;
        EXPECT_GT(db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(t)).toInt(), 0) << c.table;
    }
    // both kinds of item, every item has one
    EXPECT_GT(db.scalar(QStringLiteral("SELECT count(*) FROM vICItem WHERE ftype = 1")).toInt(), 0);
    EXPECT_GT(db.scalar(QStringLiteral("SELECT count(*) FROM vICItem WHERE ftype = 2")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM vICItem WHERE ftype IS NULL")).toInt(), 0);
    // each class view names a view that exists
    auto q = db.exec(QStringLiteral("SELECT fviewname FROM tblItemClass WHERE fItemType = '0'"));
    QStringList views;
    while (q.next()) views << q.value(0).toString();
    EXPECT_EQ(views.size(), 11);
    for (const QString& v : views) EXPECT_TRUE(db.hasTable(v)) << v.toStdString();
}

TEST(BaseDataSchema, ItemKindIsRequired) {
    kvtest::AccountSet set;
    kv::Database db = set.open();
    EXPECT_THROW(db.exec(QStringLiteral("INSERT INTO ICItem (fitemid, fnumber, fname) VALUES (1, 'a', 'b')")),
                 kv::DbError);
    EXPECT_THROW(db.exec(QStringLiteral(
                     "INSERT INTO ICItem (fitemid, fnumber, fname, ftype) VALUES (1, 'a', 'b', 3)")),
                 kv::DbError);
    EXPECT_NO_THROW(db.exec(
        QStringLiteral("INSERT INTO ICItem (fitemid, fnumber, fname, ftype) VALUES (1, 'a', 'b', 2)")));
}

}  // namespace
