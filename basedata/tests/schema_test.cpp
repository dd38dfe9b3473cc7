#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "basedata/basedatastore.h"
#include "common/codekey.h"
#include "common/schema/accountschema.h"
#include "common/testsupport/kvtest.h"
#include "common/transaction.h"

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

QString refusalOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const kv::basedata::BaseDataError& e) {
        return e.text();
    }
    return {};
}

// The codes whose stored key is not their code's (none missing after a sign-in: a missing one counts).
QStringList staleKeys(kv::Database& db) {
    QStringList out;
    for (const char* table : {"tblItem", "tblSubType"})
        for (const QVariantList& r :
             db.select(QStringLiteral("SELECT fNumber, fNumberKey FROM %1").arg(QLatin1String(table))))
            if (r[1].isNull() || r[1].toString() != kv::codeKey(r[0].toString())) out << r[0].toString();
    return out;
}

// A renamed record of the test below: by whom, its new code, a spelling of it in other cases, a prefix
// of it as typed in a search, and a twin to add.
struct Renamed {
    const char* who;
    bool earlier;  // by an earlier release, which writes the code alone
    bool entry;    // a list entry, else a warehouse
    QString from, to, typed, prefix, twin;
    int id = 0;
};

// Whether `r` is reachable by its code and refuses its twin (an add, an import's row), as every look-up
// reads the code.
void expectReachable(kv::basedata::BaseDataStore& s, int listClass, const Renamed& r, const char* when) {
    using namespace kv::basedata;
    const QString taken = QStringLiteral("代码 %1 已经存在，不能重复！").arg(r.to);
    if (r.entry) {
        EXPECT_EQ(refusalOf([&] { s.addListEntry(listClass, r.twin, QStringLiteral("孪生")); }), taken)
            << r.who << " " << when;
        return;
    }
    for (const QString& code : {r.to, r.typed}) {
        const auto found = s.findDetail(kWarehouses, QStringLiteral("fNumber"), code);
        EXPECT_EQ(found ? found->id : 0, r.id) << r.who << " " << when << " " << code.toStdString();
    }
    QList<int> listed;
    for (const Record& f : s.search(kWarehouses, QStringLiteral("fNumber"), r.prefix)) listed << f.id;
    EXPECT_EQ(listed, QList<int>{r.id}) << r.who << " " << when;
    EXPECT_EQ(refusalOf([&] { s.addDetail(kWarehouses, r.twin, QStringLiteral("孪生")); }), taken)
        << r.who << " " << when;
    ImportPlan plan(kWarehouses, ImportMode::Append);
    s.prepareImport(plan, {});
    ImportRow row;
    row.number = r.twin;
    row.name = QStringLiteral("孪生");
    EXPECT_EQ(s.checkImport(plan, row), r.to + QStringLiteral("代码已经存在")) << r.who << " " << when;
}

// A record's key follows its code whoever changes the code. An earlier release, which writes the code
// alone, leaves the record without a key: meanwhile every look-up finds it by its code and refuses its
// twin, and the next sign-in writes the key. This release writes the key with the code, also where the
// new code's key is the old one's.
TEST(BaseDataSchema, AKeyFollowsItsCodeWhoeverChangesIt) {
    using namespace kv::basedata;
    kvtest::AccountSet set;
    kv::Database db = set.open();
    BaseDataStore s(db);
    const int cls = s.addListClass(QStringLiteral("运输方式"));
    std::vector<Renamed> cases = {
        {"earlier, another code", true, false, "ab-2", "xy-9", "XY-9", "Xy", "xY-9"},
        {"earlier, its case", true, false, "ab-3", "AB-3", "ab-3", "aB-", "Ab-3"},
        {"earlier, full-width", true, false, "ｃｄ-1", "ＣＤ-1", "ｃＤ-1", "ｃｄ", "Ｃｄ-1"},
        {"earlier, Greek", true, false, "ef-1", "ΣΤ-1", "στ-1", "ςτ", "Στ-1"},
        {"this release, another code", false, false, "gh-1", "ij-1", "IJ-1", "Ij", "iJ-1"},
        {"this release, its case", false, false, "kl-1", "KL-1", "kl-1", "kL", "Kl-1"},
        {"earlier, a list entry", true, true, "qy", "ｋｙ", "", "", "ＫＹ"},
        {"this release, a list entry", false, true, "hy", "HY", "", "", "hY"},
    };
    for (Renamed& r : cases)
        r.id = r.entry ? s.addListEntry(cls, r.from, QString::fromUtf8(r.who))
                       : s.addDetail(kWarehouses, r.from, QString::fromUtf8(r.who));
    for (const Renamed& r : cases) {
        if (r.earlier)
            kvtest::renameAsEarlierRelease(db, r.id, r.to);
        else if (r.entry)
            s.changeListEntry(r.id, r.to, QString::fromUtf8(r.who));
        else
            s.change(r.id, r.to, QString::fromUtf8(r.who));
        const QVariant key =
            db.scalar(QStringLiteral("SELECT fNumberKey FROM %1 WHERE fitemid = ?")
                          .arg(r.entry ? QStringLiteral("tblSubType") : QStringLiteral("tblItem")),
                      {r.id});
        // no key but the code's; this release's own writes leave none missing
        if (r.earlier)
            EXPECT_TRUE(key.isNull() || key.toString() == kv::codeKey(r.to)) << r.who;
        else
            EXPECT_EQ(key.toString(), kv::codeKey(r.to)) << r.who;
    }
    for (const Renamed& r : cases) expectReachable(s, cls, r, "before the sign-in");
    kv::upgradeAccountSet(db);
    EXPECT_EQ(staleKeys(db), QStringList());
    for (const Renamed& r : cases) expectReachable(s, cls, r, "after it");
}

// An account set brought up to date before a key followed its code holds the stale keys an earlier
// release left since: sessions signing in at once correct them (one does the work), and from then on
// the earlier release's changes of codes leave no stale key.
TEST(BaseDataSchema, StaleKeysOfAnAccountSetBroughtUpToDateEarlierAreCorrectedAtSignIn) {
    using namespace kv::basedata;
    kvtest::AccountSet set(kv::AccountTemplate::Demo);
    Renamed item{"a warehouse", true, false, "ab-2", "xy-9", "XY-9", "xY", "Xy-9"},
        entry{"a list entry", true, true, "qy", "ｋｙ", "", "", "ＫＹ"};
    int cls = 0;
    {
        kv::Database db = set.open();
        BaseDataStore s(db);
        cls = s.addListClass(QStringLiteral("运输方式"));
        item.id = s.addDetail(kWarehouses, item.from, QStringLiteral("仓"));
        entry.id = s.addListEntry(cls, entry.from, QStringLiteral("空运"));
        kvtest::asKeysBeforeTheyFollowedTheirCodes(db);
        kvtest::renameAsEarlierRelease(db, item.id, item.to);
        kvtest::renameAsEarlierRelease(db, entry.id, entry.to);
        ASSERT_EQ(staleKeys(db), (QStringList{item.to, entry.to}));
    }
    constexpr int kSessions = 4;
    QString failures[kSessions];
    std::atomic<int> ready{0};
    std::vector<std::thread> signingIn;
    for (int i = 0; i < kSessions; ++i)
        signingIn.emplace_back([&, i] {
            try {
                kv::Database db = set.open();
                ++ready;
                while (ready < kSessions) std::this_thread::yield();
                kv::upgradeAccountSet(db);
            } catch (const kv::DbError& e) {
                failures[i] = e.text();
            }
        });
    for (std::thread& t : signingIn) t.join();
    for (const QString& f : failures) EXPECT_EQ(f, QString());
    kv::Database db = set.open();
    EXPECT_EQ(staleKeys(db), QStringList());
    BaseDataStore s(db);
    expectReachable(s, cls, item, "after the sign-in");
    expectReachable(s, cls, entry, "after the sign-in");
    // the earlier release changes the codes again
    item = {"a warehouse again", true, false, "xy-9", "ＺＺ-1", "ｚｚ-1", "ｚＺ", "Ｚｚ-1", item.id};
    entry = {"a list entry again", true, true, "ｋｙ", "ΣΒ", "", "", "σβ", entry.id};
    kvtest::renameAsEarlierRelease(db, item.id, item.to);
    kvtest::renameAsEarlierRelease(db, entry.id, entry.to);
    expectReachable(s, cls, item, "before the next sign-in");
    expectReachable(s, cls, entry, "before the next sign-in");
    kv::upgradeAccountSet(db);
    EXPECT_EQ(staleKeys(db), QStringList());
}

// A sign-in that writes the key of a code stored without one, while another session changes that code,
// writes the key of neither code: the row keeps what that session left, and the next sign-in writes it.
TEST(BaseDataSchema, ASignInMeetingACodeChangedMeanwhileWritesNoStaleKey) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "one writer at a time holds a SQLite file";
    using namespace kv::basedata;
    kvtest::AccountSet set;
    kv::Database db = set.open();
    const int id = BaseDataStore(db).addDetail(kWarehouses, QStringLiteral("ab-1"), QStringLiteral("仓"));
    db.exec(QStringLiteral("UPDATE tblItem SET fNumberKey = NULL WHERE fitemid = ?"), {id});
    kv::Database earlier = set.open();
    std::optional<kv::Transaction> renaming(std::in_place, earlier);
    kvtest::renameAsEarlierRelease(earlier, id, QStringLiteral("ＣＤ-1"));
    std::atomic<bool> done{false};
    QString failure;
    std::thread signingIn([&] {
        try {
            kv::Database own = set.open();
            kv::upgradeAccountSet(own);
        } catch (const kv::DbError& e) {
            failure = e.text();
        }
        done = true;
    });
    // the sign-in waits for the row the other session changes
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (kvtest::lockWaiters(db) == 0 && !done && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(done);
    renaming->commit();
    renaming.reset();
    signingIn.join();
    EXPECT_EQ(failure, QString());
    const QVariant key = db.scalar(QStringLiteral("SELECT fNumberKey FROM tblItem WHERE fitemid = ?"), {id});
    EXPECT_TRUE(key.isNull() || key.toString() == QStringLiteral("ｃｄ-1")) << key.toString().toStdString();
    kv::upgradeAccountSet(db);
    EXPECT_EQ(staleKeys(db), QStringList());
    const auto found =
        BaseDataStore(db).findDetail(kWarehouses, QStringLiteral("fNumber"), QStringLiteral("ｃＤ-1"));
    EXPECT_EQ(found ? found->id : 0, id);
}

}  // namespace
