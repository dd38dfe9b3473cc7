/*
 * Tests a report run from its stored statement to the preview. Key values are bound to the text as
 * parameters, prepareReport runs the stored query and fills a kvreport::Report, and
 * ReportFindWindow collects the values, starts the run and hands the report to the preview. Most
 * database tests go through the fixture's helpers: addReport saves as a user would, storedReport
 * puts a statement past the save checks, and rows and failure run a report and give back its row
 * count or the message shown. The session, the run limits, the connection string and the wait hook
 * are shared state outside the tests, so a test that changes one has to see that it is put back.
 */
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <thread>

#include "basedata/basedatastore.h"
#include "bills/framework/billkind.h"
#include "bills/framework/billview.h"
#include "common/accesscodes.h"
#include "common/connection.h"
#include "common/msgbox.h"
#include "common/readonlyrun.h"
#include "common/session.h"
#include "common/testsupport/fixeddialog.h"
#include "common/testsupport/kvtest.h"
#include "common/textcheck.h"
#include "reportengine/report.h"
#include "reports/frame/queryrunner.h"
#include "reports/selfreport/clsselfreport.h"
#include "reports/selfreport/querycheck.h"
#include "reports/selfreport/reportfind.h"
#include "reports/selfreport/reportrun.h"
#include "reports/selfreport/selfreportstore.h"
#include "reports/selfreport/tests/selfreportfixture.h"
#include "reports/testsupport/reportwindowtest.h"
#include "ui/longjob.h"

using namespace selfreport;

namespace {

// Takes the value before the type and the name, unlike KeyValue, whose order is key, name, type,
// value; the defaults make a text key without a name.
KeyValue kv_(const char* key, const char* value, int type = ReportKey::Text, const char* name = "") {
    return KeyValue{QString::fromUtf8(key), QString::fromUtf8(name), type, QString::fromUtf8(value)};
}

// Drops the parameter names and keeps the order, so a comparison covers which value went to which
// place in the statement.
QVariantList boundValues(const BoundStatement& b) {
    QVariantList out;
    for (const auto& p : b.values) out << p.second.v;
    return out;
}

QVariant dec(const char* s) { return QVariant::fromValue(kv::Decimal::parse(QString::fromLatin1(s))); }

}  // namespace

TEST(SelfReportBind, KeysBecomeBoundValuesNeverText) {
    // CUST stands before CUSTNO in the list, so replacing in list order would turn CUSTNO into the
    // value of CUST followed by "NO". Parameters are numbered by their place in the text, not in
    // this list: in "a = CUSTNO and b = CUST" it is CUSTNO that gets :kvKey0.
    const QList<KeyValue> cust = {kv_("CUST", "x"), kv_("CUSTNO", "C-01")};
    struct Case {
        const char* text;
        QList<KeyValue> values;
        const char* sql;
        QVariantList bound;
    } cases[] = {
        // the shorter key never eats into the longer one
        {"select * from t where a = 'CUSTNO'",
         cust,
         "select * from t where a = :kvKey0",
         {QStringLiteral("C-01")}},
        {"where a = CUSTNO and b = CUST",
         cust,
         "where a = :kvKey0 and b = :kvKey1",
         {QStringLiteral("C-01"), QStringLiteral("x")}},
        // a key three times: three parameters with the same value
        {"KEY+KEY+'KEY'",
         {kv_("KEY", "5", ReportKey::Number)},
         ":kvKey0+:kvKey1+:kvKey2",
         {qlonglong(5), qlonglong(5), qlonglong(5)}},
        // inside a longer literal the literal is split
        {"name like '%CUST%'",
         {kv_("CUST", "O'Neil & Co")},
         "name like ('%' || :kvKey0 || '%')",
         {QStringLiteral("O'Neil & Co")}},
        {"d >= 'BEGINDATE 00:00'",
         {kv_("BEGINDATE", "2026-01-02", ReportKey::Date)},
         "d >= (:kvKey0 || ' 00:00')",
         {QDate(2026, 1, 2)}},
        // a value holding another key stays as typed; a hostile value is just a value
        {"a = 'CUST' and d >= 'BEGINDATE'",
         {kv_("CUST", "BEGINDATE"), kv_("BEGINDATE", "2026-01-02", ReportKey::Date)},
         "a = :kvKey0 and d >= :kvKey1",
         {QStringLiteral("BEGINDATE"), QDate(2026, 1, 2)}},
        {"a = 'CUST'",
         {kv_("CUST", "'); delete from tblUser; --")},
         "a = :kvKey0",
         {QStringLiteral("'); delete from tblUser; --")}},
        // an empty number is 0; an empty text is an empty value
        {"n >= MINAMT and s = 'S'",
         {kv_("MINAMT", "", ReportKey::Number), kv_("S", "")},
         "n >= :kvKey0 and s = :kvKey1",
         {qlonglong(0), QString()}},
        // comments, quoted names and literals without keys stay as written
        {"select \"CUST\", 'it''s' -- CUST\n from t", cust, "select \"CUST\", 'it''s' -- CUST\n from t", {}},
        {"select 1", {}, "select 1", {}},
        {"n >= MINAMT", {kv_("MINAMT", "-2.50", ReportKey::Number)}, "n >= :kvKey0", {-2.5}},
    };
    for (const Case& c : cases) {
        // A key that fills a whole literal takes the quotes with it, so 'CUST' becomes :kvKey0.
        // With other text around it the rest stays a literal and is joined with ||: '%CUST%'
        // becomes ('%' || :kvKey0 || '%'), and the parentheses keep that one operand of the LIKE.
        const BoundStatement b = bindKeys(QString::fromUtf8(c.text), c.values);
        EXPECT_EQ(b.sql, QString::fromUtf8(c.sql)) << c.text;
        EXPECT_EQ(boundValues(b), c.bound) << c.text;
    }
}

TEST(SelfReportBind, KeysGetRowsOnlyWhereTheyStandAlone) {
    QList<ReportKey> keys;
    // The keys found come back in this order, not in the order of the text: "CUSTNO, CUST" yields
    // CUST and then CUSTNO. UNUSED is mentioned in a comment of one sample to show that this does
    // not count as a use.
    for (const char* k : {"CUST", "BEGINDATE", "CUSTNO", "UNUSED"}) {
        ReportKey r;
        // The size is read before the key is appended, so the ids run from 1.
        r.id = int(keys.size()) + 1;
        r.key = QString::fromLatin1(k);
        keys << r;
    }
    auto names = [](const QList<ReportKey>& ks) {
        QStringList out;
        for (const ReportKey& k : ks) out << k.key;
        return out;
    };
    EXPECT_EQ(names(keysInText(QStringLiteral("where c = 'CUSTNO' and d >= 'BEGINDATE'"), keys, true)),
              (QStringList{QStringLiteral("BEGINDATE"), QStringLiteral("CUSTNO")}));
    EXPECT_EQ(names(keysInText(QStringLiteral("CUSTNO, CUST -- UNUSED"), keys, true)),
              (QStringList{QStringLiteral("CUST"), QStringLiteral("CUSTNO")}));
    // The lower-case cust does not count as the key CUST.
    EXPECT_EQ(names(keysInText(QStringLiteral("cust&&1"), keys, false)), QStringList());
}

TEST(SelfReportBind, ANumberKeyMustHoldANumber) {
    const QList<KeyValue> bad = {kv_("MINAMT", "abc", ReportKey::Number, "最低金额")};
    // The unary plus turns both captureless lambdas into plain function pointers of one type.
    // Without it the braced list would hold two different closure types and the loop could not
    // deduce its element type.
    for (auto f : {+[](const QList<KeyValue>& v) { bindKeys(QStringLiteral("select MINAMT"), v); },
                   +[](const QList<KeyValue>& v) { procedureParams(QStringLiteral("MINAMT&&2"), v); }}) {
        try {
            f(bad);
            ADD_FAILURE() << "not refused";
        } catch (const Refused& r) {
            EXPECT_EQ(r.text(), QStringLiteral("最低金额必须是数字!"));
        }
    }
    // An empty text passes because it is later bound as 0; a leading sign and a missing digit on
    // one side of the point are accepted too.
    for (const char* ok : {"", "12", "-1.5", "+.5", "3."})
        EXPECT_NO_THROW(checkValues({kv_("MINAMT", ok, ReportKey::Number)})) << ok;
}

TEST(SelfReportBind, AProcedureListBecomesParameters) {
    const QList<KeyValue> keys = {kv_("BEGINDATE", "2026-03-04", ReportKey::Date), kv_("CUST", "a,b&&c"),
                                  kv_("CODE", "1")};
    // An entry is a value and a code joined by "&&". In these cases code 1 binds text, code 3 a
    // date-time at midnight, and code 2 a Decimal when the value is a number: 7.5 becomes one,
    // while c stays text.
    struct Case {
        const char* list;
        QStringList names;
        QVariantList bound;
    } cases[] = {
        {"BEGINDATE&&3", {":strSql0"}, {QDateTime(QDate(2026, 3, 4), QTime(0, 0))}},
        {"a&&1,b&&9,c&&2", {":strSql0", ":strSql2"}, {QStringLiteral("a"), QStringLiteral("c")}},
        {"7.5&&2", {":strSql0"}, {dec("7.5")}},
        // a value is put in after the split, so its "," and "&&" stay inside it; codes are not keys
        {"CUST&&1,5&&CODE", {":strSql0"}, {QStringLiteral("a,b&&c")}},
        {"  ", {}, {}},
    };
    for (const Case& c : cases) {
        // A left-out entry still uses up its number: in "a&&1,b&&9,c&&2" the second entry is
        // dropped and the third is still :strSql2. In "CUST&&1,5&&CODE" the value of CUST is put
        // in whole, but the code CODE is not replaced by its key's value, so the second entry is
        // dropped as well.
        const BoundStatement b = procedureParams(QString::fromUtf8(c.list), keys);
        QStringList names;
        for (const auto& p : b.values) names << p.first;
        EXPECT_EQ(names, c.names) << c.list;
        EXPECT_EQ(boundValues(b), c.bound) << c.list;
    }
    // One entry without "&&" refuses the whole list, although the entry before it is well formed.
    EXPECT_THROW(procedureParams(QStringLiteral("a&&1,b"), keys), Refused);
    EXPECT_THROW(procedureParams(QString(501, u'x') + QStringLiteral("&&1"), keys), Refused);
}

namespace {

// The number of fields matters beyond the layout: the limit test divides the value limit by these
// two fields to get the number of rows allowed. A query may return just one of them, as many tests
// here do with fno.
const char* kTemplate =
    R"({"format": "kvreport", "version": 1, "title": "t", "fields": [{"name": "fno", "type": 3}, {"name": "fname", "type": 1}]})";

class SelfReportRunTest : public selfreporttest::SelfReportFixture {
protected:
    // With the user the account set starts with, this makes two rows in tblUser, which the counts
    // of 2 below rely on. The new user has id 2, so a criterion of 1.5 or 2 on fuserid finds that
    // one alone.
    void SetUp() override {
        SelfReportFixture::SetUp();
        db.exec(QStringLiteral("INSERT INTO tblUser (fuserid, fusername) VALUES (2, '王五')"));
    }
    // Saves through ReportStore, so the statement has to pass the checks of a user's save and the
    // session has to be an administrator's at that moment.
    int addReport(const QString& sql, int type = ReportDef::Query, const QString& content = {}) {
        ReportDef d;
        d.name = QStringLiteral("客户销售明细");
        d.type = type;
        d.sql = sql;
        d.procName = QStringLiteral("p");
        d.procContent = content;
        d.module = QByteArray(kTemplate);
        return ReportStore(db).insert(d);
    }
    void addKey(const char* key, const char* name, int type, int kind = 0, int classId = 0) {
        ReportKey k;
        k.key = QString::fromUtf8(key);
        k.name = QString::fromUtf8(name);
        k.fieldType = type;
        k.kind = kind;
        k.classId = classId;
        k.numberName = 2;
        ReportKeyStore(db).insert(k);
    }
    int users() { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM tblUser")).toInt(); }
    // A report whose stored statement is `sql` as it stands (saving would refuse some of them).
    int storedReport(const QString& sql) {
        // A plain statement is saved first so that the report row, its template and its right
        // exist; then fSQL alone is overwritten in the table. The run therefore meets a text that
        // no save has checked and has to judge it itself.
        const int id = addReport(QStringLiteral("select 1 as fno"));
        db.exec(QStringLiteral("UPDATE tblSelfReport SET fSQL = ? WHERE noid = ?"), {sql, id});
        return id;
    }
    // What the user is told when report `id` runs, or empty when it ran.
    QString failure(int id, const QList<KeyValue>& v = {}) {
        // Both exception types carry a text for the user and are treated alike here, so a caller
        // compares the message without knowing which layer refused the run.
        try {
            rows(id, v);
        } catch (const Refused& r) {
            return r.text();
        } catch (const kv::DbError& e) {
            return e.text();
        }
        return {};
    }
    int rows(int id, const QList<KeyValue>& v) {
        kvreport::Report r;
        // prepareReport either fills r or throws. The title expected afterwards is the name passed
        // in, not the "t" of the template.
        prepareReport(db, id, QStringLiteral("客户销售明细"), v, r);
        EXPECT_EQ(r.title(), QStringLiteral("客户销售明细"));
        return r.recordCount();
    }
};

}  // namespace

TEST_F(SelfReportRunTest, OnlyOneReadOnlyQueryRunsWhateverTheValues) {
    const int id = addReport(
        QStringLiteral("select fuserid as fno, fusername as fname from tblUser where fusername = 'CUST'"));
    EXPECT_EQ(rows(id, {kv_("CUST", "王五")}), 1);
    EXPECT_EQ(rows(id, {kv_("CUST", "'); delete from tblUser; --")}), 0);
    EXPECT_EQ(users(), 2);
    const int byNumber =
        addReport(QStringLiteral("select fuserid as fno from tblUser where fuserid >= MINAMT"));
    EXPECT_EQ(rows(byNumber, {kv_("MINAMT", "1.5", ReportKey::Number)}), 1);
    // The empty number is bound as 0 and finds both users, where 1.5 found one.
    EXPECT_EQ(rows(byNumber, {kv_("MINAMT", "", ReportKey::Number)}), 2);

    // The text is written straight into the table, because a run checks the stored statement again
    // whatever happened at the save. This refusal arrives as kv::DbError, while a deleted report
    // or a bad value arrives as Refused.
    db.exec(QStringLiteral("UPDATE tblSelfReport SET fSQL = 'select 1; delete from tblUser' WHERE noid = ?"),
            {id});
    try {
        rows(id, {});
        ADD_FAILURE() << "ran";
    } catch (const kv::DbError& e) {
        EXPECT_EQ(e.text(), singleQueryText());
    }
    db.exec(QStringLiteral("UPDATE tblSelfReport SET fSQL = ? WHERE noid = ?"),
            {QStringLiteral("with d as (delete from tblUser returning *) select fuserid as fno from d"), id});
    // The engines stop this statement for different reasons and in different words, so the test
    // asks for the exception type and an unchanged number of users, not for a text.
    EXPECT_THROW(rows(id, {}), kv::DbError);
    EXPECT_EQ(users(), 2);

    try {
        rows(99, {});
        ADD_FAILURE() << "ran";
    } catch (const Refused& r) {
        EXPECT_EQ(r.text(), QStringLiteral("报表已不存在!"));
    }
}

TEST_F(SelfReportRunTest, EveryRowReachesTheReportAndAReFetchGetsThemAgain) {
    const int id =
        addReport(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < "
                                 "40000) SELECT x AS fno FROM n"));
    kvreport::Report r;
    prepareReport(db, id, QStringLiteral("大"), {}, r);
    ASSERT_EQ(r.recordCount(), 40000);
    // clearRecords empties the report and prepare fetches again, so the report has to keep its
    // query and values after prepareReport has returned. Records count from 0, so index 39999
    // holds the 40000th number.
    r.clearRecords();
    r.prepare();
    EXPECT_EQ(r.recordCount(), 40000);
    EXPECT_EQ(r.value(39999, QStringLiteral("fno")).toInt(), 40000);
}

// Print, preview and export read what the records hold: each field as its template type makes it of the
// engine's own column types (a date, a decimal, a text, a NULL), on the first fetch and on a later one.
TEST_F(SelfReportRunTest, EachFieldHoldsItsTypeOfTheEnginesColumns) {
    const QString longName = QString(100, u'砖');
    db.exec(QStringLiteral("INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid) VALUES (?, ?, ?, 3)"),
            {7001, QStringLiteral("SR1"), longName});
    // fBillNumber is left out of the insert, so the query returns a NULL for it, expected below as
    // an invalid QVariant.
    db.exec(
        QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, fyear, fperiod, ftrantype, frob, "
                       "fstatus, fcancellation) VALUES (8001, 'SR8001', ?, 2026, 3, 1, 0, 1, 0)"),
        {QDate(2026, 3, 29)});
    db.exec(
        QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, fitemid, fqty, fprice, famount) "
                       "VALUES (8001, 1, 7001, 2.5, 10, 1234.565), (8001, 2, 7001, 3.5, 0.1, 0.35)"));
    ReportDef d;
    d.name = QStringLiteral("入库明细");
    d.sql = QStringLiteral(
        "select b.fbillno, b.fdate, b.fBillNumber, b.fcancellation, e.fentryid, e.fqty, e.fprice, e.famount, "
        "i.fName as fitemname from icstockbill b join icstockbillentry e on e.finterid = b.finterid "
        "join tblItem i on i.fitemid = e.fitemid order by e.fentryid");
    d.module = QByteArray(
        R"({"format": "kvreport", "version": 1, "title": "t", "fields": [)"
        R"({"name": "fbillno", "type": 1}, {"name": "fdate", "type": 8}, {"name": "fbillnumber", "type": 1},)"
        R"({"name": "fcancellation", "type": 7}, {"name": "fentryid", "type": 3}, {"name": "fqty", "type": 3},)"
        R"({"name": "fprice", "type": 6}, {"name": "famount", "type": 5}, {"name": "fitemname", "type": 1}]})");
    const int id = ReportStore(db).insert(d);
    kvreport::Report r;
    prepareReport(db, id, d.name, {}, r);
    // The first pass reads the rows fetched by prepareReport, the second those of the prepare at
    // the end of the first pass; both have to hold the same types and values.
    for (int fetch = 0; fetch < 2; ++fetch) {
        ASSERT_EQ(r.recordCount(), 2);
        // A date column is held as a date-time at midnight UTC, so the expected day does not
        // depend on the time zone of the machine.
        const QDateTime day(QDate(2026, 3, 29), QTime(0, 0), Qt::UTC);
        struct Case {
            int record;
            const char* field;
            QVariant held;
        };
        const Case cases[] = {
            {0, "fbillno", QStringLiteral("SR8001")},
            {0, "fdate", day},
            {1, "fdate", day},
            {0, "fbillnumber", QVariant()},
            {0, "fcancellation", false},
            {1, "fentryid", 2},
            {0, "fqty", 2},  // halves to the even one
            {1, "fqty", 4},
            {0, "fprice", dec("10")},
            {1, "fprice", dec("0.1")},
            {0, "famount", dec("1234.565")},
            {1, "famount", dec("0.35")},
            {1, "fitemname", longName},
        };
        for (const Case& c : cases) {
            const QVariant v = r.value(c.record, QString::fromLatin1(c.field));
            // The type is compared on its own because QVariant's equality converts between number
            // types: an int 2 would equal a double 2.0.
            EXPECT_EQ(v.metaType(), c.held.metaType()) << c.field << " fetch " << fetch;
            EXPECT_EQ(v, c.held) << c.field << " fetch " << fetch;
        }
        EXPECT_EQ(kvreport::Report::formatValue(r.value(0, QStringLiteral("fdate")), QString()),
                  QStringLiteral("2026-03-29"));
        // 1234.565 + 0.35 is exactly 1234.915 in decimal arithmetic; the total has to be a Decimal
        // too, not a rounded double.
        EXPECT_EQ(r.total(QStringLiteral("famount")).value<kv::Decimal>(), kv::Decimal::parse("1234.915"));
        r.clearRecords();
        r.prepare();
    }
}

TEST_F(SelfReportRunTest, AProcedureReportRunsItsQueryWithTheListsParameters) {
    const int id =
        addReport(QStringLiteral("CUST&&1,x&&9,2&&2"), ReportDef::Procedure,
                  QStringLiteral("select fuserid as fno, fusername as fname from tblUser where fusername = "
                                 ":strSql0 and fuserid = :strSql2"));
    // The stored list gives two parameters: the middle entry is left out but keeps its number, so
    // the query names :strSql0 and :strSql2. The 2 bound to :strSql2 is the id of the user added
    // in SetUp.
    EXPECT_EQ(rows(id, {kv_("CUST", "王五")}), 1);
    EXPECT_EQ(rows(id, {kv_("CUST", "nobody")}), 0);
    db.exec(QStringLiteral("UPDATE tblSelfReport SET fSQL = 'a&&1,b' WHERE noid = ?"), {id});
    EXPECT_THROW(rows(id, {}), Refused);
}

TEST_F(SelfReportRunTest, TheCriteriaWindowRunsTheReportAndClosesWithThePreview) {
    addKey("CUST", "客户", ReportKey::Text, ReportKey::ItemClass, 1);
    addKey("BEGINDATE", "开始日期", ReportKey::Date);
    addKey("MINAMT", "最低金额", ReportKey::Number);
    addKey("CUSTNO", "客户编号", ReportKey::Text);
    state.reportId =
        addReport(QStringLiteral("select fuserid as fno, fusername as fname from tblUser where fusername = "
                                 "'CUST' and fuserid >= MINAMT "
                                 "and 'BEGINDATE' <> ''"));
    state.reportName = QStringLiteral("客户销售明细");
    // Message boxes shown while this object lives are recorded in it, so the test can click on and
    // compare their texts and icons afterwards.
    kv::MsgBoxScript boxes;
    ReportFindWindow w(state);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("客户销售明细查询条件"));
    QTableWidget* g = w.grid();
    // Four keys are defined but the statement does not use CUSTNO, so there are three rows. They
    // stand in the order the keys were added, CUST, BEGINDATE, MINAMT, not in the order of the
    // statement. A date row starts with today's date.
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->item(0, 1)->text(), QStringLiteral("客户"));
    EXPECT_EQ(g->item(1, 1)->text(), QStringLiteral("开始日期"));
    EXPECT_EQ(w.value(1), QDate::currentDate().toString(Qt::ISODate));

    // F7 on the customer opens its picker with the typed text; a cancelled pick keeps the text
    QString asked;
    // Empty stands for a cancelled pick. The picker below reads this variable by reference, so
    // assigning to it later changes what the next pick returns.
    std::optional<QString> answer;
    w.setPicker([&](const ReportKey& k, const QString& typed) {
        asked = k.key + QLatin1Char('|') + typed;
        return answer;
    });
    int previews = 0, previewRows = -1;
    w.setPreview([&](kvreport::Report& r) {
        ++previews;
        previewRows = r.recordCount();
    });
    w.show();
    QApplication::setActiveWindow(&w);
    // The row of a class key is edited in a combo box. Its drop-down is used to call the picker,
    // so showPopup below has the same effect as F7.
    auto* cust = qobject_cast<QComboBox*>(w.valueEditor(0));
    ASSERT_TRUE(cust);
    cust->setFocus();
    cust->setEditText(QStringLiteral("王"));
    QTest::keyClick(cust, Qt::Key_F7);
    EXPECT_EQ(asked, QStringLiteral("CUST|王"));
    EXPECT_EQ(w.value(0), QStringLiteral("王"));
    answer = QStringLiteral("王五");
    cust->showPopup();
    EXPECT_EQ(w.value(0), QStringLiteral("王五"));

    // a number that is none stops the run; the window stays
    w.setValue(2, QStringLiteral("abc"));
    w.okButton()->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("最低金额必须是数字!")});
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(w.isVisible());

    w.setValue(2, QStringLiteral("2"));
    w.okButton()->click();
    EXPECT_EQ(previews, 1);
    // The bound values are the name of user 2 and a minimum id of 2, which just one row meets.
    EXPECT_EQ(previewRows, 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

// The criteria window is a fixed dialog: no minimise or maximise button, and the middle of the screen
// each time it opens.
TEST_F(SelfReportRunTest, TheCriteriaWindowIsAFixedDialog) {
    addKey("CUST", "客户", ReportKey::Text, ReportKey::ItemClass, 1);
    state.reportId = addReport(QStringLiteral("select fuserid from tblUser where fusername = 'CUST'"));
    state.reportName = QStringLiteral("客户");
    kv::MsgBoxScript boxes;
    ReportFindWindow w(state);
    kvtest::expectFixedDialog(w, QSize(480, 320));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.last().toStdString();
}

TEST_F(SelfReportRunTest, AFailingStatementShowsItsTextAndNoPreview) {
    // The save accepts a statement with an unknown column; the mistake comes to light when the
    // report runs.
    state.reportId = addReport(QStringLiteral("select nosuchcolumn as fno from tblUser"));
    kv::MsgBoxScript boxes;
    ReportFindWindow w(state);
    int previews = 0;
    w.setPreview([&](kvreport::Report&) { ++previews; });
    EXPECT_FALSE(w.runReport());
    EXPECT_EQ(previews, 0);
    ASSERT_GE(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.shown().last().icon, QMessageBox::Critical);
    EXPECT_NE(w.result(), QDialog::Accepted);

    // a report deleted meanwhile
    ReportStore(db).remove(state.reportId);
    // The window was built while the report existed, so this refusal shows that a run loads the
    // report again instead of using what the window read when it opened.
    EXPECT_FALSE(w.runReport());
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("报表已不存在!"));
    EXPECT_EQ(boxes.shown().last().icon, QMessageBox::Critical);
    EXPECT_EQ(previews, 0);
    // The engines word this error differently and may change the letter case of the name, so the
    // check looks for the column name alone.
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("nosuchcolumn"), Qt::CaseInsensitive))
        << boxes.texts()[0].toStdString();
}

TEST_F(SelfReportRunTest, OnlyHoldersOfTheReportsRightRunIt) {
    state.reportId = addReport(QStringLiteral("select 1 as fno"));
    // The flag is cleared after the report is saved, because saving needs an administrator. From
    // here on the run depends on user 2 holding the report's right, whose id is kRightsGroup plus
    // the report's id: 6001 for report 1.
    kv::session().isAdmin = false;
    kv::session().userId = 2;
    kv::MsgBoxScript boxes;
    runSelfReport(state, nullptr);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您无此权限！请与系统管理员联系")});

    // granted: the criteria window opens
    db.exec(QStringLiteral("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeId) VALUES (2, ?)"),
            {kRightsGroup + state.reportId});
    bool shown = false;
    // runSelfReport does not return while the criteria window is open, so the closing has to be
    // queued before the call; the timer fires in the window's own event loop.
    QTimer::singleShot(0, [&] {
        if (auto* d = reporttest::visibleWindow<QDialog>(QStringLiteral("frmReportFind"))) {
            shown = true;
            d->reject();
        }
    });
    runSelfReport(state, nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(boxes.texts().size(), 1);
}

TEST_F(SelfReportRunTest, TheEntryOpensTheCriteriaOnlyForItsCode) {
    const int id = addReport(QStringLiteral("select 1 as fno"));
    clsSelfReport lib(&db);
    int shown = 0;
    QString title;
    auto closeCriteria = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmReportFind") && w->isVisible()) {
                ++shown;
                title = w->windowTitle();
                static_cast<QDialog*>(w)->reject();
            }
    };
    QTimer::singleShot(0, closeCriteria);
    EXPECT_FALSE(lib.exeSelfReport(QString(), QStringLiteral("t"),
                                   QString::fromLatin1(vusk::access::kUserReportManager), QString(), id,
                                   QStringLiteral("客户销售明细")));
    // Lets the queued closeCriteria run now, so that it sees that no window opened and is not
    // still pending when the second call opens one.
    QApplication::processEvents();
    EXPECT_EQ(shown, 0);
    QTimer::singleShot(0, closeCriteria);
    lib.exeSelfReport(QString(), QStringLiteral("t"), QString::fromLatin1(vusk::access::kUserReportRun),
                      QString(), id, QStringLiteral("客户销售明细"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(title, QStringLiteral("客户销售明细查询条件"));
}

TEST_F(SelfReportRunTest, APickerOrConnectionFailureShowsItsTextAndNothingRuns) {
    addKey("CUST", "客户", ReportKey::Text, ReportKey::OtherData, 4);
    state.reportId = addReport(QStringLiteral("select 1 as fno where 'CUST' = ''"));
    kv::MsgBoxScript boxes;
    ReportFindWindow w(state);
    ASSERT_EQ(w.grid()->rowCount(), 1);
    w.setValue(0, QStringLiteral("typed"));
    // The exception stands for a picker whose list cannot be read. pickKeyValue has to catch it,
    // show its text and leave the typed value alone.
    w.setPicker([](const ReportKey&, const QString&) -> std::optional<QString> {
        throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("列表不存在"));
    });
    w.pickKeyValue(0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("列表不存在")});
    EXPECT_EQ(boxes.shown().last().icon, QMessageBox::NoIcon);
    EXPECT_EQ(w.value(0), QStringLiteral("typed"));

    // the account set cannot be opened: the open's message, then the run's own; no preview
    int previews = 0;
    w.setPreview([&](kvreport::Report&) { ++previews; });
    const QString before = kv::connectionString();
    // The file lies in a folder that does not exist, so opening it fails. With state.db null the
    // run has to open the account set by this string instead of using the fixture's connection.
    kv::setConnectionString(QStringLiteral("sqlite:") + kvtest::scratchDir() + QStringLiteral("/no/such.kv"));
    state.db = nullptr;
    const bool ran = w.runReport();
    // The connection string is shared with the other tests, so it is put back before the results
    // are checked.
    kv::setConnectionString(before);
    EXPECT_FALSE(ran);
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(boxes.texts().mid(1), (QStringList{QStringLiteral("数据库不存在或服务器拒绝访问!"),
                                                 QStringLiteral("数据库连接失败!")}));
}

// The test server's account is a superuser, as at many sites: the stored statements run as the account set's
// reading role all the same.
TEST_F(SelfReportRunTest, AStoredStatementReadsTheAccountSetAndNothingElse) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "the reading role is PostgreSQL's";
    // One of the statements tries to end the other client sessions, so there has to be one whose
    // survival can be checked.
    kv::Database other = set->open();  // another user's session
    const int otherPid = other.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    const char* attacks[] = {
        "select pg_read_file('/etc/hostname') as fname",
        "select pg_ls_dir('/') as fname",
        "select rolname as fname, rolpassword as fno from pg_authid",
        "select pid as fno from pg_stat_activity where backend_type = 'client backend' and pid <> "
        "pg_backend_pid() and pg_terminate_backend(pid)",
        "select set_config('role', 'none', true) as fname",
        "select query_to_xml('select rolpassword from pg_authid', true, true, '') as fname",
    };
    // checkQuery already refuses set_config and query_to_xml by name; whichever layer stops the
    // others, the user is shown the same text.
    for (const char* a : attacks) EXPECT_EQ(failure(storedReport(QString::fromUtf8(a))), readOnlyText()) << a;
    // The process id is compared rather than just asked for, because a connection that was lost
    // and opened again would answer as well, but with another id.
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt(), otherPid);
    EXPECT_EQ(rows(storedReport(QStringLiteral("select fuserid as fno from tblUser")), {}), 2);

    // an account set whose role was never made runs nothing
    kvtest::AccountSet bare;
    // The report is inserted directly into this account set and nothing here makes the reading
    // role, so the run has to stop with the role's message instead of reading with the account of
    // the connection.
    kv::Database b = bare.open();
    b.exec(
        QStringLiteral("INSERT INTO tblSelfReport (noid, fReportName, fReportType, fModuleName, fSQL, fType) "
                       "VALUES (1, 'r', 1, ?, 'select fuserid as fno from tblUser', 1)"),
        {QVariant(QByteArray(kTemplate))});
    kvreport::Report r;
    try {
        prepareReport(b, 1, QStringLiteral("r"), {}, r);
        ADD_FAILURE() << "ran without the reading role";
    } catch (const kv::DbError& e) {
        EXPECT_EQ(e.text(), kv::ReadOnlyRun::readerUnavailableText());
    }
    EXPECT_EQ(r.recordCount(), 0);
}

// A layout save drops and creates its kind's view; the reading role reads the new one.
TEST_F(SelfReportRunTest, AReportOnABillViewRunsAfterTheViewIsRebuilt) {
    const int id = addReport(QStringLiteral("select fbillno as fname, finterid as fno from vGSCOut"));
    EXPECT_EQ(rows(id, {}), 0);
    // The run before this line shows that the role could read the first view. Dropping a view on
    // PostgreSQL drops its grants with it, so the new view has to be opened to the role again.
    bills::createBillView(db, bills::kSalesIssue);
    EXPECT_EQ(failure(id), QString());
}

TEST_F(SelfReportRunTest, FailuresOfARunAreToldInChinese) {
    addKey("CUST", "客户", ReportKey::Text);
    addKey("MINAMT", "最低金额", ReportKey::Number);
    const int byName =
        addReport(QStringLiteral("select fuserid as fno from tblUser where fusername = 'CUST'"));
    const int byNumber =
        addReport(QStringLiteral("select fuserid as fno from tblUser where fuserid >= MINAMT"));
    // The value with a null character is put together by hand, because kv_ takes a C string, which
    // would end at that character. The number with 20 digits is past the largest 64-bit integer,
    // 9223372036854775807, and is refused by the key's name.
    const struct {
        int report;
        QList<KeyValue> values;
        QString text;
    } cases[] = {
        {byName,
         {KeyValue{QStringLiteral("CUST"), QStringLiteral("客户"), ReportKey::Text,
                   QStringLiteral("王") + QChar(0) + QStringLiteral("五")}},
         kv::controlCharsText(QStringLiteral("客户"))},
        {byName,
         {kv_("CUST", "王\x1b五", ReportKey::Text, "客户")},
         kv::controlCharsText(QStringLiteral("客户"))},
        {byNumber,
         {kv_("MINAMT", "99999999999999999999", ReportKey::Number, "最低金额")},
         QStringLiteral("最低金额的数值超出范围!")},
        {byNumber,
         {kv_("MINAMT", "-123456789012345678901.5", ReportKey::Number, "最低金额")},
         QStringLiteral("最低金额的数值超出范围!")},
        {storedReport(
             kvtest::onPostgres()
                 ? QStringLiteral("with d as (delete from tblUser returning *) select fuserid as fno from d")
                 : QStringLiteral("select load_extension('x') as fno")),
         {},
         readOnlyText()},
    };
    for (const auto& c : cases) EXPECT_EQ(failure(c.report, c.values), c.text) << c.text.toStdString();
    // a value the column's type cannot hold (PostgreSQL's integer column)
    const QString big = failure(byNumber, {kv_("MINAMT", "3000000000", ReportKey::Number, "最低金额")});
    // 3000000000 fits the 64-bit value that is bound but not PostgreSQL's integer, which ends at
    // 2147483647. SQLite stores integers of up to 64 bits, so there the query runs and finds no
    // user.
    EXPECT_EQ(big, kvtest::onPostgres() ? valueOutOfRangeText() : QString());
    EXPECT_EQ(users(), 2);
}

namespace {

// Puts the run limits back when a test ends.
struct LimitsGuard {
    // The limits are copied when the guard is created, so it has to be declared before the test
    // calls setRunLimits. The destructor also runs when a test leaves early through a failed
    // ASSERT.
    RunLimits saved = runLimits();
    ~LimitsGuard() { setRunLimits(saved); }
};

}  // namespace

TEST_F(SelfReportRunTest, AStatementStopsAtTheTimeLimitAndAResultTooBigIsRefused) {
    LimitsGuard guard;
    setRunLimits({1, RunLimits().maxValues});
    // The recursion has no end and count(*) would return its row after the last step, so no row
    // arrives that a row limit could count; the time limit alone ends this statement.
    const int endless = storedReport(QStringLiteral(
        "with recursive n(x) as (select 1 union all select x + 1 from n) select count(*) as fno from n"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(failure(endless), timeLimitText(1));
    // A wide margin over the limit of one second, so that a slow machine does not fail the test
    // while a run that ignores the limit does.
    EXPECT_LT(timer.elapsed(), 10000);

    // two fields of the template: 1,000 values are 500 rows
    setRunLimits({60, 1000});
    const int many = storedReport(QStringLiteral(
        "with recursive n(x) as (select 1 union all select x + 1 from n where x < 40000) select x as fno, "
        "'a' as fname from n"));
    // 40000 rows of two fields are 80000 values against a limit of 1000. The message names rows,
    // not values: 1000 / 2 = 500.
    EXPECT_EQ(failure(many), tooManyRowsText(500));
    const int enough = storedReport(QStringLiteral(
        "with recursive n(x) as (select 1 union all select x + 1 from n where x < 500) select x as fno, "
        "'a' as fname from n"));
    // 500 rows of two fields are exactly 1000 values, so a result that just reaches the limit is
    // still shown.
    EXPECT_EQ(rows(enough, {}), 500);
}

// What the rows may take is bounded as well: many rows, one large value or several large ones are refused
// with the bound's text, and the report holds none of what was read; a result within it comes whole.
TEST_F(SelfReportRunTest, AResultLargerThanTheBoundIsRefusedAndFreed) {
    LimitsGuard guard;
    // The third limit is in bytes, here 1048576. The value limit keeps its default so that it is
    // the size that stops the run.
    setRunLimits({60, RunLimits().maxValues, 1024 * 1024});
    const QString refusal = QStringLiteral("查询结果超过1MB,无法显示!请缩小查询范围后再试。");
    EXPECT_EQ(kv::resultTooLargeText(1024 * 1024), refusal);
    auto rowsOf = [](int n, int length) {
        return kvtest::generatedRows(n, length, QStringLiteral("fno"), QStringLiteral("fname"));
    };
    // 20000 rows of 100 characters make 2000000, and the single value of 3 MB is too large alone.
    // The six values of 300 KB each stay below the bound and pass it together with 1800 KB, so the
    // sizes have to be added up over the rows.
    const struct {
        const char* what;
        int rows;
        int length;
    } cases[] = {
        {"rows past the size", 20000, 100},
        {"one large value", 1, 3 * 1024 * 1024},
        {"several large values", 6, 300 * 1024},
    };
    for (const auto& c : cases) {
        const int id = storedReport(rowsOf(c.rows, c.length));
        // Declared outside the try so that it can be examined after the exception: a refused run
        // must not leave the rows read so far in the report.
        kvreport::Report r;
        try {
            prepareReport(db, id, QStringLiteral("客户销售明细"), {}, r);
            ADD_FAILURE() << c.what << ": ran";
        } catch (const kv::DbError& e) {
            EXPECT_EQ(e.text(), refusal) << c.what;
        }
        EXPECT_EQ(r.recordCount(), 0) << c.what;
        r.prepare();  // a later fetch finds nothing either
        EXPECT_EQ(r.recordCount(), 0) << c.what;
    }
    EXPECT_EQ(rows(storedReport(rowsOf(20, 1000)), {}), 20);
    EXPECT_EQ(users(), 2);
}

TEST_F(SelfReportRunTest, ALostConnectionDuringTheRunIsToldAsEverywhere) {
    if (!kvtest::onPostgres()) GTEST_SKIP() << "an SQLite file has no connection to lose";
    const int id = storedReport(QStringLiteral("select pg_sleep(5) as fname"));
    // The id has to be read before the run starts, because db is then busy with the report's
    // statement until the session ends.
    const int pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    std::thread killer([this, pid] {
        // The thread needs a connection of its own: it watches the run from outside and then ends
        // the session that db is using.
        kv::Database own = set->open();
        // the session ends once the report's statement runs on the server, later on a busy machine
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (
            own.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ? AND wait_event = "
                                      "'PgSleep'"),
                       {pid})
                    .toInt() == 0 &&
            std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // With the second argument the server waits up to 5000 ms for the session to be gone
        // before it answers.
        own.scalar(QStringLiteral("SELECT pg_terminate_backend(?, 5000)"), {pid});
    });
    kvreport::Report r;
    try {
        prepareReport(db, id, QStringLiteral("长"), {}, r);
        ADD_FAILURE() << "ran";
    } catch (const kv::DbError& e) {
        EXPECT_EQ(e.kind(), kv::DbErrorKind::ConnectionLost);
        EXPECT_EQ(e.text(), kv::connectionLostText());
    }
    killer.join();
    EXPECT_EQ(r.recordCount(), 0);
    EXPECT_EQ(users(), 2);  // the connection is there again
}

TEST_F(SelfReportRunTest, ATypedKeyGoesIntoTheValueOfItsRow) {
    db.exec(QStringLiteral("INSERT INTO tblUser (fuserid, fusername) VALUES (3, 'zhang')"));
    addKey("CUST", "客户", ReportKey::Text);
    addKey("MINAMT", "最低金额", ReportKey::Number);
    addKey("BEGINDATE", "开始日期", ReportKey::Date);
    state.reportId = addReport(
        QStringLiteral("select fuserid as fno, fusername as fname from tblUser where fusername = 'CUST' and "
                       "fuserid >= MINAMT and 'BEGINDATE' <> ''"));
    state.reportName = QStringLiteral("客户销售明细");
    kv::MsgBoxScript boxes;
    ReportFindWindow w(state);
    int previewRows = -1;
    w.setPreview([&](kvreport::Report& r) { previewRows = r.recordCount(); });
    w.show();
    QApplication::setActiveWindow(&w);
    QTableWidget* g = w.grid();
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(QApplication::focusWidget(), g);
    w.setValue(0, QStringLiteral("旧值"));
    QTest::keyClick(g, Qt::Key_Z);  // the first key starts the value and replaces it
    // The first key has opened the editor and moved the focus into it, so the remaining letters go
    // to whichever widget has the focus now, not to the grid.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hang"));
    EXPECT_EQ(w.value(0), QStringLiteral("zhang"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // from the value to the next row
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(QApplication::focusWidget(), g);
    QTest::keyClick(g, Qt::Key_2);
    EXPECT_EQ(w.value(1), QStringLiteral("2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(g, Qt::Key_F2);  // F2 edits the value where it stands
    // An editor made of several widgets hands its focus to an inner one through focusProxy, so
    // that widget is the one to compare when there is one.
    EXPECT_EQ(QApplication::focusWidget(),
              w.valueEditor(2)->focusProxy() ? w.valueEditor(2)->focusProxy() : w.valueEditor(2));
    w.okButton()->click();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    // The typed values select zhang, whose id 3 is above the minimum of 2; the date row kept a
    // value that is not empty, so the last condition holds.
    EXPECT_EQ(previewRows, 1);
}

TEST_F(SelfReportRunTest, TheStatementRunsBehindTheWaitWindowAndACancelKeepsTheCriteria) {
    LimitsGuard guard;
    setRunLimits({2, RunLimits().maxValues});
    // Gives the run a way to open a connection for its worker, so the statement can execute there
    // while the wait window stays responsive.
    state.connect = [this] { return set->open(); };
    state.reportId = storedReport(QStringLiteral(
        "with recursive n(x) as (select 1 union all select x + 1 from n) select count(*) as fno from n"));
    state.reportName = QStringLiteral("客户销售明细");
    kv::MsgBoxScript boxes;
    ReportFindWindow w(state);
    int previews = 0, previewRows = -1;
    w.setPreview([&](kvreport::Report& r) {
        ++previews;
        previewRows = r.recordCount();
    });
    w.show();
    int waits = 0;
    // The hook is static and outlives this test, while the lambda holds references to local
    // variables; it therefore has to be reset before the test ends.
    reportframe::QueryRunner::onWait() = [&](reportframe::WaitWindow* wait) {
        ++waits;
        wait->cancelButton()->click();
    };
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(w.runReport());
    // The statement's own limit is 2 seconds, so returning within 1.5 shows that the cancel ended
    // the wait and not the time limit. A cancel is no failure: no message appears and the criteria
    // stay open.
    EXPECT_LT(timer.elapsed(), 1500);
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(w.isVisible());
    // the query 取消 left ends on its own before the next run (within its limit on the server)
    kvui::LongJob::waitForLeftJobs();

    // left to run, the rows come back from the worker's connection
    reportframe::QueryRunner::onWait() = [&](reportframe::WaitWindow*) { ++waits; };
    db.exec(QStringLiteral("UPDATE tblSelfReport SET fSQL = ? WHERE noid = ?"),
            {QStringLiteral("select fuserid as fno, fusername as fname from tblUser"), state.reportId});
    // The same window runs again with the statement just stored, so the cancelled run must have
    // left it usable; after this success it closes.
    EXPECT_TRUE(w.runReport());
    reportframe::QueryRunner::onWait() = nullptr;
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(previewRows, 2);
    EXPECT_FALSE(w.isVisible());
}

namespace {

using reporttest::whenModal;

// ASSERT_TRUE needs a function that returns void, and when the button is missing it leaves this
// helper, not the test that called it.
void clickIn(QWidget* w, const char* name) {
    auto* b = w->findChild<QPushButton*>(QLatin1String(name));
    ASSERT_TRUE(b) << name;
    b->click();
}

}  // namespace

TEST(SelfReportPick, TheBaseDataPickerSearchesAndReturnsByCodeOrName) {
    kvtest::AccountSet set(kv::AccountTemplate::Demo);
    kv::Database db = set.open();
    kv::session().isAdmin = true;
    kv::MsgBoxScript boxes;
    ReportKey key;
    key.key = QStringLiteral("CUST");
    key.kind = ReportKey::ItemClass;
    key.classId = 1;
    // numberName decides what a pick returns: 2 the name of the chosen entry, 1 its code. The
    // search takes either, as the two picks below show with part of a name and with a full code.
    key.numberName = 2;
    QStringList offered;
    auto offer = [&](QWidget* w) {
        offered.clear();
        auto* grid = w->findChild<QTableView*>(QStringLiteral("gridDetail"));
        // Collects the first column, which shows the codes offered. A window without the grid
        // leaves the list empty, so the comparison fails instead of the loop using a null pointer.
        for (int i = 0; grid && i < grid->model()->rowCount(); ++i)
            offered << grid->model()->index(i, 0).data().toString();
    };
    // The picker is modal and does not return until it is closed, so the action on its window has
    // to be registered before the call.
    whenModal(QStringLiteral("frmBaseData"), [&](QWidget* w) {
        offer(w);
        clickIn(w, "cmdOK");
    });
    // The blanks around the typed text are not part of the search, and the part of a name is
    // enough to narrow the list to one entry.
    EXPECT_EQ(pickWithPickers(&db, key, QStringLiteral(" 杭州 ")),
              std::optional<QString>(QStringLiteral("杭州佳居装饰公司")));
    EXPECT_EQ(offered, QStringList{QStringLiteral("01.002")});

    key.numberName = 1;
    whenModal(QStringLiteral("frmBaseData"), [&](QWidget* w) {
        offer(w);
        clickIn(w, "cmdOK");
    });
    EXPECT_EQ(pickWithPickers(&db, key, QStringLiteral("01.002")),
              std::optional<QString>(QStringLiteral("01.002")));
    EXPECT_EQ(offered, QStringList{QStringLiteral("01.002")});

    whenModal(QStringLiteral("frmBaseData"), [&](QWidget* w) { clickIn(w, "cmdCancel"); });
    // A cancelled pick is nullopt, which differs from an empty text: the criteria window then
    // keeps what was typed.
    EXPECT_EQ(pickWithPickers(&db, key, QStringLiteral("01")), std::nullopt);

    // a key of a user list picks through the other-data picker
    kv::basedata::BaseDataStore store(db);
    ReportKey list;
    list.kind = ReportKey::OtherData;
    list.classId = store.addListClass(QStringLiteral("运输方式"));
    list.numberName = 2;
    store.addListEntry(list.classId, QStringLiteral("01"), QStringLiteral("汽运"));
    store.addListEntry(list.classId, QStringLiteral("02"), QStringLiteral("铁路"));
    whenModal(QStringLiteral("frmOtherData"), [&](QWidget* w) {
        // Rows count from 0, so this selects the second entry, and with numberName 2 its name is
        // what comes back.
        w->findChild<QTableWidget*>(QStringLiteral("gridEntry"))->selectRow(1);
        clickIn(w, "cmdOK");
    });
    EXPECT_EQ(pickWithPickers(&db, list, QString()), std::optional<QString>(QStringLiteral("铁路")));
    // This test has no fixture to reset the session, so it clears the administrator flag itself.
    kv::session().isAdmin = false;
}
