#include "bills/framework/codecheck.h"

#include <gtest/gtest.h>

#include "basedata/basedatastore.h"
#include "common/schema/accountschema.h"
#include "common/testsupport/kvtest.h"

namespace {

using CodeCheckTest = kvtest::DbTest;

// A bill's field finds a typed code whatever the case of its letters, outside ASCII as within it: "ａｂｃ"
// names "ＡＢＣ", "äöb" names "ÄÖB". Among stored twins the exact code wins, and a code that equals
// several only but for case names none; alike for records written with their keys (by the store) and
// for rows a statement wrote without them, before and after signing in writes their keys.
TEST_F(CodeCheckTest, ATypedCodeFindsItsRecordWhateverTheCaseOfItsLetters) {
    kv::basedata::BaseDataStore s(db);
    const int wide = s.addDetail(kv::basedata::kItems, QStringLiteral("ＡＢＣ"), QStringLiteral("宽"),
                                 {{QStringLiteral("ftype"), 1}});
    const int accented = s.addDetail(kv::basedata::kWarehouses, QStringLiteral("ÄÖB"), QStringLiteral("德"));
    const int cls = s.addListClass(QStringLiteral("运输方式"));
    const int sea = s.addListEntry(cls, QStringLiteral("ｓｅａ"), QStringLiteral("海运"));
    db.exec(
        QStringLiteral("INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fisDetail, fIsLock) "
                       "VALUES (9901, 'äöb', "
                       "'德二', 4, 1, 0), (9902, 'ΣΑΒ', '希', 4, 1, 0), (9903, 'ǅ-1', '双', 3, 1, 0)"));
    db.exec(
        QStringLiteral("INSERT INTO ICItem (fitemid, fnumber, fname, ftype) VALUES (9903, 'ǅ-1', '双', 2)"));
    db.exec(
        QStringLiteral("INSERT INTO tblSubType (fitemid, fNumber, fName, fitemclassid) VALUES (9904, 'Ｋｙ', "
                       "'空运', ?), (9905, 'ｋＹ', '空运二', ?)"),
        {cls, cls});
    struct Case {
        int fieldType, classId;
        QString typed;
        qint64 found;  // 0: none
        int itemType = 0;
    };
    const Case cases[] = {
        {1, kv::basedata::kItems, QStringLiteral("ａｂｃ"), wide},
        {1, kv::basedata::kItems, QStringLiteral("ＡＢＣ"), wide},
        {1, kv::basedata::kItems, QStringLiteral("ａｂｃ"), 0, 2},  // an item of another kind
        {1, kv::basedata::kItems, QStringLiteral("ǆ-1"), 9903},
        {1, kv::basedata::kWarehouses, QStringLiteral("ÄÖB"), accented},
        {1, kv::basedata::kWarehouses, QStringLiteral("äöb"), 9901},
        {1, kv::basedata::kWarehouses, QStringLiteral("Äöb"), 0},
        {1, kv::basedata::kWarehouses, QStringLiteral("σαβ"), 9902},
        {1, kv::basedata::kCustomers, QStringLiteral("σαβ"), 0},
        {2, cls, QStringLiteral("ＳＥＡ"), sea},
        {2, cls, QStringLiteral("Ｋｙ"), 9904},
        {2, cls, QStringLiteral("ＫＹ"), 0},
    };
    for (const bool keyed : {false, true}) {
        if (keyed) kv::fillCodeKeys(db);
        for (const Case& c : cases) {
            const auto r = bills::checkItemNumber(db, c.fieldType, c.classId, c.typed, c.itemType);
            EXPECT_EQ(r ? r->id : 0, c.found) << c.typed.toStdString() << (keyed ? " keyed" : "");
        }
    }
    const auto r = bills::checkItemNumber(db, 1, kv::basedata::kItems, QStringLiteral("ａｂｃ"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->number, QStringLiteral("ＡＢＣ"));
    EXPECT_EQ(r->itemType, 1);
}

// A code an earlier release changed (the code alone, its key left as it was) names its record in a
// bill's field as typed or in another case, before the next sign-in writes its key and after it.
TEST_F(CodeCheckTest, ACodeAnEarlierReleaseChangedFindsItsRecord) {
    kv::basedata::BaseDataStore s(db);
    const int item = s.addDetail(kv::basedata::kItems, QStringLiteral("ab-2"), QStringLiteral("甲"),
                                 {{QStringLiteral("ftype"), 1}});
    const int cls = s.addListClass(QStringLiteral("运输方式"));
    const int entry = s.addListEntry(cls, QStringLiteral("qy"), QStringLiteral("汽运"));
    kvtest::renameAsEarlierRelease(db, item, QStringLiteral("xy-9"));
    kvtest::renameAsEarlierRelease(db, entry, QStringLiteral("ｋｙ"));
    struct Case {
        int fieldType, classId;
        QString typed;
        qint64 found;
    };
    const Case cases[] = {
        {1, kv::basedata::kItems, QStringLiteral("xy-9"), item},
        {1, kv::basedata::kItems, QStringLiteral("XY-9"), item},
        {1, kv::basedata::kItems, QStringLiteral("ab-2"), 0},
        {2, cls, QStringLiteral("ｋｙ"), entry},
        {2, cls, QStringLiteral("ＫＹ"), entry},
        {2, cls, QStringLiteral("qy"), 0},
    };
    for (const bool signedIn : {false, true}) {
        if (signedIn) kv::upgradeAccountSet(db);
        for (const Case& c : cases) {
            const auto r = bills::checkItemNumber(db, c.fieldType, c.classId, c.typed);
            EXPECT_EQ(r ? r->id : 0, c.found) << c.typed.toStdString() << (signedIn ? " signed in" : "");
        }
    }
}

}  // namespace
