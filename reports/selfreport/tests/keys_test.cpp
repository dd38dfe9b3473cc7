/*
 * Runs the store of report keys against a test database and checks what it keeps, changes and
 * refuses. Each test builds a ReportKeyStore on the fixture's db, and its writes pass while
 * kv::session() is flagged as administrator, which the fixture switches on before a test and off
 * after it. A refusal is compared by the exact text the user would see, and the row count of
 * tblReportKey then shows whether the refused save left a row behind.
 */
#include "common/session.h"
#include "common/testsupport/kvtest.h"
#include "reports/selfreport/reportkeys.h"
#include "reports/selfreport/selfreportstore.h"

using namespace selfreport;

namespace {

class KeyStoreTest : public kvtest::DbTest {
protected:
    void SetUp() override {
        kvtest::DbTest::SetUp();
        kv::session().isAdmin = true;
    }
    // The administrator flag lives in kv::session(), outside the fixture, so it has to be cleared
    // here or it would still be set when the next test starts.
    void TearDown() override {
        kv::session().isAdmin = false;
        kvtest::DbTest::TearDown();
    }
    // Returns an empty string when the save went through, so one comparison catches both a missing
    // refusal and one with other words. An exception of another type, such as kv::DbError, is not
    // caught and fails the test.
    QString refusal(const std::function<void()>& save) {
        try {
            save();
        } catch (const Refused& r) {
            return r.text();
        }
        return {};
    }
    int keys() { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM tblReportKey")).toInt(); }
};

ReportKey beginDate() {
    ReportKey k;
    // The blanks are deliberate: they must be trimmed before the key is stored and before it is
    // compared with the keys already there.
    k.key = QStringLiteral(" BEGINDATE ");
    k.name = QStringLiteral("开始日期");
    k.kind = ReportKey::Typed;
    k.fieldType = ReportKey::Date;
    return k;
}

}  // namespace

TEST_F(KeyStoreTest, KeysAreTrimmedAndUniqueWithoutLetterCase) {
    ReportKeyStore store(db);
    const int id = store.insert(beginDate());
    EXPECT_EQ(id, 1);
    ReportKey stored = *store.load(id);
    EXPECT_EQ(stored.key, QStringLiteral("BEGINDATE"));
    EXPECT_EQ(stored.fieldType, ReportKey::Date);
    EXPECT_EQ(stored.classId, 0);
    EXPECT_EQ(stored.numberName, 0);

    // saved again: a change of the same key in place
    stored.name = QStringLiteral("起始日期");
    // The key text is unchanged, so the duplicate check has to leave out the row being updated.
    store.update(stored);
    EXPECT_EQ(store.load(id)->name, QStringLiteral("起始日期"));
    EXPECT_EQ(keys(), 1);

    // a copy, or the key in other letters, is refused
    EXPECT_EQ(refusal([&] { store.insert(beginDate()); }), QStringLiteral("关键字已经存在!"));
    ReportKey lower = beginDate();
    lower.key = QStringLiteral("begindate");
    EXPECT_EQ(refusal([&] { store.insert(lower); }), QStringLiteral("关键字已经存在!"));
    EXPECT_EQ(keys(), 1);

    // a changed key may keep its own text, not take another's
    ReportKey other = beginDate();
    other.key = QStringLiteral("ENDDATE");
    const int second = store.insert(other);
    EXPECT_EQ(second, 2);
    other = *store.load(second);
    other.key = QStringLiteral("BeginDate");
    EXPECT_EQ(refusal([&] { store.update(other); }), QStringLiteral("关键字已经存在!"));
    EXPECT_EQ(store.load(second)->key, QStringLiteral("ENDDATE"));
}

TEST_F(KeyStoreTest, EmptyTextsAreRefused) {
    ReportKeyStore store(db);
    struct Case {
        QString key, name, text;
    };
    // In the first case both texts are blank and the key's message wins, which fixes the order of
    // the two checks. 61 characters is one past the limit.
    const QList<Case> cases = {
        {QStringLiteral("  "), QStringLiteral("  "), QStringLiteral("请输入关键字!")},
        {QStringLiteral("CUST"), QStringLiteral(" "), QStringLiteral("请输入关键字名称!")},
        {QString(61, u'K'), QStringLiteral("x"), QStringLiteral("关键字不能超过60个字符!")},
    };
    for (const Case& c : cases) {
        ReportKey k;
        k.key = c.key;
        k.name = c.name;
        EXPECT_EQ(refusal([&] { store.insert(k); }), c.text);
    }
    EXPECT_EQ(keys(), 0);
}

TEST_F(KeyStoreTest, AClassKeyStoresTextTypeAndTheChoice) {
    ReportKeyStore store(db);
    const QList<KeyClass> classes = store.classes(ReportKey::ItemClass);
    ASSERT_FALSE(classes.isEmpty());
    EXPECT_EQ(classes.first().id, 1);
    EXPECT_EQ(classes.first().name, QStringLiteral("客户"));
    ReportKey k;
    k.key = QStringLiteral("CUST");
    k.name = QStringLiteral("客户");
    k.kind = ReportKey::ItemClass;
    k.classId = 1;
    k.fieldType = ReportKey::Date;  // what the hidden row showed last does not count
    k.numberName = 2;
    const int id = store.insert(k);
    const auto row = db.select(
        QStringLiteral(
            "SELECT fTypeId, fitemclassid, fFieldType, fNumberName FROM tblReportKey WHERE noid = ?"),
        {id});
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0].toInt(), 1);
    EXPECT_EQ(row[0][1].toInt(), 1);
    EXPECT_EQ(row[0][2].toInt(), 3);
    EXPECT_EQ(row[0][3].toInt(), 2);
    const QList<KeyListRow> list = store.list();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].className + numberNameLabel(list[0].key.numberName), QStringLiteral("客户名称"));

    // a class key needs its class
    k.key = QStringLiteral("SUPP");
    k.classId = 0;
    EXPECT_EQ(refusal([&] { store.insert(k); }), QStringLiteral("请选择类别!"));
}

TEST_F(KeyStoreTest, OnlyAdministratorsWriteKeys) {
    ReportKeyStore store(db);
    const int id = store.insert(beginDate());
    kv::session().isAdmin = false;
    // This key is already stored, so the duplicate message would fit as well; the administrator
    // text shows that the rights check comes first.
    EXPECT_EQ(refusal([&] { store.insert(beginDate()); }), QStringLiteral("请用系统管理员身份登陆!"));
    EXPECT_EQ(refusal([&] { store.remove(id); }), QStringLiteral("请用系统管理员身份登陆!"));
    EXPECT_EQ(keys(), 1);
    kv::session().isAdmin = true;
    store.remove(id);
    EXPECT_EQ(keys(), 0);
}
