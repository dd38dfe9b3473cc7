#include <gtest/gtest.h>

#include <thread>

#include "basedata/basedatastore.h"
#include "common/schema/accountschema.h"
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

// On PostgreSQL current stock keeps room on its pages, in a new account set and, once signed in to, in
// one made before it did.
TEST(BaseDataSchema, CurrentStockKeepsRoomOnItsPagesOnPostgres) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "SQLite changes a row where it stands";
    auto room = [](kv::Database& db) {
        return db
            .scalar(QStringLiteral("SELECT array_to_string(reloptions, ',') FROM pg_class WHERE oid = "
                                   "to_regclass('tbltimestock')"))
            .toString();
    };
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "made before" : "new");
        kvtest::AccountSet set(kv::AccountTemplate::Demo);
        kv::Database db = set.open();
        if (earlier) {
            db.exec(QStringLiteral("ALTER TABLE tblTimeStock RESET (fillfactor)"));
            ASSERT_EQ(room(db), QString());
            kv::upgradeAccountSet(db);
        }
        EXPECT_EQ(room(db), QStringLiteral("fillfactor=80"));
    }
}

// An account set of the previous release, twins in letters outside ASCII among its codes, is brought up
// to date by two sessions signing in at once (one does the work, the other finds it done), and again
// later without a change; then its codes follow the one rule and its twins keep working.
TEST(BaseDataSchema, AnAccountSetOfTheEarlierReleaseIsBroughtUpToDate) {
    using namespace kv::basedata;
    kvtest::AccountSet set(kv::AccountTemplate::Demo);
    {
        kv::Database db = set.open();
        kvtest::asEarlierRelease(db);
        db.exec(
            QStringLiteral("INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, "
                           "fisDetail, fDepth, fIsLock, "
                           "fNBNumber, fShortNumber) VALUES (9901, 'ＡＢＣ', '宽', 4, 0, 1, 1, 0, '.9901.', "
                           "'ＡＢＣ'), (9902, "
                           "'ａｂｃ', '窄', 4, 0, 1, 1, 0, '.9902.', 'ａｂｃ'), (9903, 'ΣΑΒ', '希', 4, 0, 1, "
                           "1, 0, '.9903.', 'ΣΑΒ')"));
        db.exec(
            QStringLiteral("INSERT INTO tblStock (fitemid, fnumber, fname) VALUES (9901, 'ＡＢＣ', '宽'), "
                           "(9902, 'ａｂｃ', '窄'), (9903, 'ΣΑΒ', '希')"));
        db.exec(QStringLiteral(
            "INSERT INTO tblItemClass (fitemclassid, fItemName, fItemTable, fItemType, fviewname) "
            "VALUES (200, '运输方式', 'tblSubType', '1', '')"));
        db.exec(
            QStringLiteral("INSERT INTO tblSubType (fitemid, fNumber, fName, fitemclassid) VALUES (9904, "
                           "'ｑｙ', '汽运', 200)"));
    }
    QString failures[2];
    std::thread signingIn[2];
    for (int i = 0; i < 2; ++i)
        signingIn[i] = std::thread([&set, &failures, i] {
            try {
                kv::Database db = set.open();
                kv::upgradeAccountSet(db);
            } catch (const kv::DbError& e) {
                failures[i] = e.text();
            }
        });
    for (std::thread& t : signingIn) t.join();
    EXPECT_EQ(failures[0], QString());
    EXPECT_EQ(failures[1], QString());

    kv::Database db = set.open();
    EXPECT_NO_THROW(kv::upgradeAccountSet(db));
    for (const char* table : {"tblItem", "tblSubType"})
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE fNumberKey IS NULL")
                                .arg(QLatin1String(table)))
                      .toInt(),
                  0)
            << table;
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT fNumberKey FROM tblItem WHERE fitemid = 9903")).toString(),
              QStringLiteral("σαβ"));
    BaseDataStore s(db);
    EXPECT_EQ(s.findDetail(kWarehouses, "fNumber", QStringLiteral("ａｂｃ"))->id, 9902);
    EXPECT_FALSE(s.findDetail(kWarehouses, "fNumber", QStringLiteral("ａＢｃ")));
    EXPECT_EQ(s.findDetail(kWarehouses, "fNumber", QStringLiteral("σαβ"))->id, 9903);
    for (const QString& code : {QStringLiteral("σαβ"), QStringLiteral("Ａｂｃ")}) try {
            s.addDetail(kWarehouses, code, QStringLiteral("新仓"));
            ADD_FAILURE() << "a twin of " << code.toStdString() << " went in";
        } catch (const BaseDataError&) {
        }
    EXPECT_THROW(s.addListEntry(200, QStringLiteral("ＱＹ"), QStringLiteral("汽车运输")), BaseDataError);
    // a new record gets its key and is found by its code in any case
    s.addDetail(kWarehouses, QStringLiteral("Ｗ-9"), QStringLiteral("新仓"));
    EXPECT_TRUE(s.findDetail(kWarehouses, "fNumber", QStringLiteral("ｗ-9")));
}

}  // namespace
