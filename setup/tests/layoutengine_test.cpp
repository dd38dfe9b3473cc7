/*
 * Runs LayoutEngine against a demo database. A typical test loads the LayoutDesign of a bill kind,
 * edits it in memory, saves it, then reads the layout rows, field descriptions, table columns and
 * view back. The fixture gives each test its own account set, because a save alters tables and
 * views and not just rows. Its helpers create a fresh engine per call, so what carries over from
 * load to save is the design itself, which a successful save also brings up to date. Some tests go
 * further and push a new field through the bill window, the save service, the look-up of used
 * items and the printed bill.
 */
#include "setup/layoutengine.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTest>
#include <functional>
#include <thread>

#include "basedata/basedatastore.h"
#include "bills/framework/billkind.h"
#include "bills/framework/billlayout.h"
#include "bills/framework/billsave.h"
#include "bills/framework/layoutprofile.h"
#include "bills/framework/window/billprint.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "common/cancel.h"
#include "common/msgbox.h"
#include "common/rows.h"
#include "common/session.h"
#include "common/testsupport/kvtest.h"
#include "reportengine/tests/reporttest.h"

using kv::Decimal;
using vusksetup::DesignHeaderField;
using vusksetup::DesignLineColumn;
using vusksetup::LayoutDesign;
using vusksetup::LayoutEngine;
using vusksetup::LayoutSaveResult;

namespace {

// The field letters the main program passes.
QString letterOf(int kind) {
    switch (kind) {
        case 1:
        case 2:
            return QStringLiteral("A");
        case 3:
            return QStringLiteral("B");
        case 4:
        case 5:
            return QStringLiteral("C");
        case 6:
        case 14:
            return QStringLiteral("H");
        case 7:
        case 12:
            return QStringLiteral("D");
        case 8:
            return QStringLiteral("E");
        case 9:
        case 15:
            return QStringLiteral("I");
        case 11:
            return QStringLiteral("M");
        case 13:
            return QStringLiteral("L");
        // Of the kinds that have a layout profile, just 16 ends up here; its first added field
        // becomes fMainSelfAG2.
        default:
            return QStringLiteral("G");
    }
}

// The members are public because the case lambdas of AFailureAtAnyStepChangesNothing reach them
// through a LayoutEngineTest reference; protected access from a derived test body would not allow
// that.
class LayoutEngineTest : public ::testing::Test {
public:
    // The account set has to exist before a connection can be opened on it. GoogleTest builds a
    // new fixture for each test, so columns added by one test do not show up in the next.
    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        ctx.userId = 1;
    }
    // The connection is closed before the account set it came from is released.
    void TearDown() override {
        db.close();
        set.reset();
    }

    // The kind must have a layout profile, since the profile is dereferenced for the view name.
    // The method returns a value, which rules out ASSERT macros, so a failed load is reported with
    // EXPECT and an empty design is handed back. The design outlives the engine that loaded it.
    LayoutDesign open(int kind) {
        QString why;
        LayoutEngine engine(db);
        std::optional<LayoutDesign> d =
            engine.load(kind, bills::layoutProfile(kind)->view, letterOf(kind), &why);
        EXPECT_TRUE(d.has_value()) << why.toStdString();
        return d ? *d : LayoutDesign{};
    }
    // The design is passed by reference because a successful save changes it: what was new in it
    // counts as loaded afterwards. The timeout is in milliseconds; tests that meet a lock on
    // purpose pass 300 instead of waiting five seconds.
    LayoutSaveResult save(LayoutDesign& d, int lockTimeoutMs = 5000) {
        LayoutEngine engine(db);
        engine.setLockTimeout(lockTimeoutMs);
        return engine.save(d);
    }

    // Everything a save may change for a kind, as text: layout rows, descriptions, the family's
    // table columns with their types, the view's columns.
    QStringList state(int kind) {
        // Reads the same three tables in the same fixed order on each call, so two results can be
        // compared as plain lists. The "--" entries keep a row that moved from one group to
        // another from going unnoticed.
        const bills::LayoutProfile* p = bills::layoutProfile(kind);
        QStringList out;
        for (const char* sql :
             {"SELECT fIndex, FCaption, fFieldName, FCanNull, FFieldType, fItemClassId, fLeft, fTop, fWidth, "
              "fTabIndex, fSystemType, fIsInsert, fIsVisible FROM tblBillInfo WHERE fTypeId = ?",
              "SELECT fCol, FCaption, FFieldName, fType, fNumberDec, fIsMultiRows, FFormula, fIsSum, fIsRed, "
              "FFieldType, fColId, fCanNull, fIsLock, fWidth, fSystemType, fSystemTypeId, fIsInsert, "
              "fIsVisible "
              "FROM tblBillInfoEntry WHERE fTypeId = ?",
              "SELECT fFieldName, FFieldDesc, fFieldType FROM tblViewDesc WHERE fTypeId = ?"}) {
            QStringList rows;
            kv::Rows q = db.exec(QString::fromLatin1(sql), {kind});
            while (q.next()) {
                QStringList cells;
                for (int c = 0; c < q.record().count(); ++c) cells << q.value(c).toString();
                rows << cells.join(u'|');
            }
            // The queries have no ORDER BY, and a save may store the same rows in another order;
            // sorting keeps that from counting as a difference.
            rows.sort();
            out << rows << QStringLiteral("--");
        }
        // The column types are part of the picture so that an ALTER TABLE left behind by a failed
        // save shows up, even when the layout rows are back as they were.
        for (const QString& table : {p->headerTable, p->lineTable})
            for (const auto& [name, type] : vusksetup::tableColumnTypes(db, table))
                out << table.toLower() + u'.' + name + u' ' + type;
        out << QStringLiteral("--") << viewColumns(kind);
        return out;
    }
    // The condition 1 = 0 fetches no rows; the column names come from the result's record. Running
    // the query also proves that the view still compiles. Names are returned in lower case, and
    // contains() on the list is case sensitive.
    QStringList viewColumns(int kind) {
        QStringList out;
        kv::Rows q =
            db.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(bills::layoutProfile(kind)->view));
        for (int c = 0; c < q.record().count(); ++c) out << q.record().fieldName(c).toLower();
        return out;
    }
    // The catalogue names are compared with the lower-cased argument, so a caller may write the
    // field as the design does. A missing column gives an empty type, which makes the caller's
    // comparison fail with a readable message.
    QString typeOf(const QString& table, const QString& column) {
        for (const auto& [name, type] : vusksetup::tableColumnTypes(db, table))
            if (name == column.toLower()) return type;
        return {};
    }
    QString description(int kind, const QString& field) {
        return db
            .scalar("SELECT FFieldDesc FROM tblViewDesc WHERE fTypeId = ? AND fFieldName = ?", {kind, field})
            .toString();
    }
    // Inserts a purchase receipt through the save service with one line of four pieces for 380.
    // The argument adds header values, such as user fields that exist only after a layout was
    // saved. A failed insert is reported but does not stop the test, so the returned id is
    // meaningful only on success.
    qint64 saveReceipt(const QList<bills::ColumnValue>& more = {}) {
        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 15);
        h.fields << bills::ColumnValue{"fsupplyid", 30} << bills::ColumnValue{"fstockid1", 1} << more;
        bills::BillLineInput l;
        l.columns << bills::ColumnValue{"fitemid", 15} << bills::ColumnValue{"fqty2", Decimal(4)}
                  << bills::ColumnValue{"famount", Decimal(380)};
        auto r = bills::BillSaveService(db, *bills::billKind(2), ctx).insert(h, {l}, true);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.id;
    }

    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    bills::SaveContext ctx;
};

// The SQL type of every new user field, by family, field and data type, as the catalogue reports it.
TEST_F(LayoutEngineTest, NewUserFieldsGetTheirFamilysColumnTypes) {
    // The text width is the one type that differs between these kinds; look-ups, numbers and dates
    // are expected to come out the same everywhere.
    const struct {
        int kind;
        const char* text;
    } families[] = {{2, "VARCHAR(200)"},
                    {11, "VARCHAR(30)"},
                    {13, "VARCHAR(30)"},
                    {16, "VARCHAR(200)"},
                    {15, "VARCHAR(200)"}};
    const QString number = QStringLiteral("NUMERIC(18,6)");
    for (const auto& f : families) {
        SCOPED_TRACE(f.kind);
        const bills::LayoutProfile* p = bills::layoutProfile(f.kind);
        LayoutDesign d = open(f.kind);
        // Filled while the fields are being added. Each name is copied at once, because adding
        // another field may move the earlier ones and the save renews the design.
        QList<QPair<QString, QString>> expected;  // table.column -> type
        DesignHeaderField& plain = d.addHeaderField();
        plain.caption = QStringLiteral("备注二");
        expected << qMakePair(p->headerTable + u'.' + plain.fieldName, QString::fromLatin1(f.text));
        DesignHeaderField& partner = d.addHeaderField();
        partner.caption = QStringLiteral("结算客户");
        partner.lookupKind = 1;
        partner.classId = 1;
        expected << qMakePair(p->headerTable + u'.' + partner.fieldName, number);
        if (d.hasLines()) {
            // The look-up decides before the data type does: a plain column of type 6 becomes
            // DATE, while the last row has type 6 with look-up kind 2 and still expects
            // NUMERIC(18,6). Types 1, 2 and 7 share that numeric column type.
            const struct {
                int lookupKind, classId, dataType;
                QString type;
            } lines[] = {{0, 0, 1, number},
                         {0, 0, 2, number},
                         {0, 0, 3, QString::fromLatin1(f.text)},
                         {0, 0, 6, QStringLiteral("DATE")},
                         {0, 0, 7, number},
                         {1, 3, 3, number},
                         {2, 100, 6, number}};
            for (const auto& l : lines) {
                DesignLineColumn* c = d.addLineColumn();
                c->lookupKind = l.lookupKind;
                c->classId = l.classId;
                c->dataType = l.dataType;
                expected << qMakePair(p->lineTable + u'.' + c->fieldName, l.type);
            }
        } else {
            // A design without line columns answers with a null pointer, so callers must check
            // hasLines() or the result before they use it.
            EXPECT_EQ(d.addLineColumn(), nullptr);
        }
        const LayoutSaveResult r = save(d);
        ASSERT_TRUE(r.ok) << r.message.toStdString() << " " << r.detail.toStdString();
        for (const auto& [column, type] : expected) {
            // Splits the key built above: "icstockbill.fMainSelfAA3" gives the table in part 0 and
            // the column in part 1.
            const QStringList parts = column.split(u'.');
            EXPECT_EQ(typeOf(parts[0], parts[1]), type) << column.toStdString();
            // A column in the table alone is not enough; the rebuilt view has to carry it too,
            // under the same name.
            EXPECT_TRUE(viewColumns(f.kind).contains(parts[1].toLower())) << column.toStdString();
        }
    }
}

// Saving what was loaded rewrites the same rows, descriptions, columns and view, for every kind.
TEST_F(LayoutEngineTest, EveryKindSavedUnchangedKeepsItsRowsDescriptionsAndView) {
    // Written out in full so that adding or dropping a profile fails here and makes someone look
    // at this test. The numbers are not contiguous: there is no 10.
    EXPECT_EQ(bills::layoutProfileKinds(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16}));
    for (int kind : bills::layoutProfileKinds()) {
        SCOPED_TRACE(kind);
        // Taken before the design is opened, so that a change made by the load itself would be
        // caught as well as one made by the save.
        const QStringList before = state(kind);
        LayoutDesign d = open(kind);
        const LayoutSaveResult r = save(d);
        ASSERT_TRUE(r.ok) << r.message.toStdString() << " " << r.detail.toStdString();
        EXPECT_EQ(state(kind), before);
    }
    // the seeded kinds are not empty: 2 header fields and 15 line columns for the purchase receipt
    const LayoutDesign receipt = open(2);
    EXPECT_EQ(receipt.header.size(), 2);
    EXPECT_EQ(receipt.lines.size(), 16);
    EXPECT_EQ(description(2, "fstockplaceidNumber"), QStringLiteral("库位编码"));
    EXPECT_EQ(description(2, "fqty2"), QStringLiteral("数量"));
    EXPECT_EQ(description(2, "fAInterIdBillNo"), QStringLiteral("采购订单号"));
}

// A text header field and a date line column on the purchase receipt: table columns, view, window,
// print.
TEST_F(LayoutEngineTest, PurchaseReceiptGetsACarNumberAndAProductionDate) {
    // This receipt is stored before the new columns exist. It shows below what a bill that is
    // already in the table reads back from a column added later.
    const qint64 older = saveReceipt();
    LayoutDesign d = open(2);
    DesignHeaderField& car = d.addHeaderField();
    car.caption = QStringLiteral("车号");
    DesignLineColumn* made = d.addLineColumn();
    made->caption = QStringLiteral("生产日期");
    made->dataType = 6;
    // Two header fields are loaded, so the new one gets index 3 and, with letter A, the name
    // fMainSelfAA3. The line side counts on its own: sixteen loaded columns make the new one
    // number 17, hence fEntrySelfBA17.
    EXPECT_EQ(car.index, 3);
    EXPECT_EQ(car.fieldName, QStringLiteral("fMainSelfAA3"));
    EXPECT_EQ(made->fieldName, QStringLiteral("fEntrySelfBA17"));
    const LayoutSaveResult r = save(d);
    ASSERT_TRUE(r.ok) << r.message.toStdString() << " " << r.detail.toStdString();
    // These marks tell the save which fields need a table column. Were they still set, a second
    // save of the same design would try to add the columns again.
    EXPECT_EQ(d.lastLoadedIndex(), 3);  // nothing counts as new after the save
    EXPECT_EQ(d.lines.last().newColumnNo, 0);

    EXPECT_EQ(typeOf("icstockbill", "fMainSelfAA3"), QStringLiteral("VARCHAR(200)"));
    EXPECT_EQ(typeOf("icstockbillentry", "fEntrySelfBA17"), QStringLiteral("DATE"));
    EXPECT_EQ(description(2, "fMainSelfAA3"), QStringLiteral("车号"));
    EXPECT_EQ(description(2, "fEntrySelfBA17"), QStringLiteral("生产日期"));
    {
        kv::Rows q = db.exec("SELECT fMainSelfAA3, fEntrySelfBA17 FROM vCGIn WHERE finterid = ?", {older});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), "");
        // A DATE column added to a table that holds bills reads as 1900-01-01 in them, not as
        // NULL.
        EXPECT_EQ(kv::dateFromDb(q.value(1)), QDate(1900, 1, 1));
    }

    // the purchase receipt window shows both and keeps what is typed into them
    kv::Session& s = kv::session();
    // The session is shared by the whole process, so it is replaced as a whole first; nothing an
    // earlier test left in it can influence the window.
    s = kv::Session{};
    s.userId = 1;
    s.userName = QStringLiteral("管理员");
    s.isAdmin = true;
    s.currentYear = 2026;
    s.currentPeriod = 1;
    bills::LibrarySettings settings;
    settings.kind = *bills::billKind(2);
    settings.billCaption = settings.kind.caption;
    settings.periodStartDate = QStringLiteral("2026-01-01");
    settings.db = &db;
    // Declared outside the window blocks, since its last text is also used to explain a failed
    // print further down.
    kv::MsgBoxScript box;
    qint64 id = 0;
    int dateCol = 0;
    {
        // The window lives in its own block and is gone before the next one opens.
        bills::BillWindow w(settings);
        w.open({});
        w.afterSaveNew = 1;
        w.show();
        // Stops the test here if the window did not build the new field, before the pointer is
        // dereferenced.
        ASSERT_NE(w.headerField(3), nullptr);
        EXPECT_EQ(w.headerField(3)->fFieldName, QStringLiteral("fMainSelfAA3"));
        dateCol = w.layout().fieldColumn(QStringLiteral("fEntrySelfBA17"));
        // Layout columns count from 1, so the seventeenth column is 17 here and 16 in the grid
        // model.
        ASSERT_EQ(dateCol, 17);
        w.dateField()->setDate(QDate(2026, 1, 15));
        // The two seeded fields take a code that has to be resolved. The test therefore types 01
        // as a user would, after emptying the box, and has the window validate it before going on.
        for (int field : {1, 2}) {
            bills::HeadEdit* f = w.headerField(field);
            f->edit()->clear();
            QTest::keyClicks(f->edit(), "01");
            ASSERT_TRUE(w.validateHeadField(f));
        }
        w.headerField(3)->edit()->setText(QStringLiteral("浙A12345"));
        auto* m = w.gridModel();
        // Enters a cell the way a user does: go to it, edit it, then move on to the next column.
        // The layout's column number is 1-based and the model's is 0-based, so column 17 is edited
        // at model index 16 and left for index 17.
        auto type = [&](int col, const QString& text) {
            w.grid()->setCurrentIndex(m->index(0, col - 1));
            m->setData(m->index(0, col - 1), text, Qt::EditRole);
            w.grid()->setCurrentIndex(m->index(0, col));
        };
        type(w.layout().roleColumn(bills::RoleItem), QStringLiteral("02.001"));
        type(w.layout().roleColumn(bills::RoleQuantity), QStringLiteral("4"));
        type(w.layout().roleColumn(bills::RoleUnitPrice), QStringLiteral("95"));
        type(dateCol, QStringLiteral("2024-03-05"));
        ASSERT_TRUE(w.save()) << box.last().toStdString();
        id = w.currentBillId();
    }
    {
        // A second window loads the bill by id, so the values checked here come from the database
        // and not from widgets the first window had filled.
        bills::BillWindow w(settings);
        bills::BillWindowRequest req;
        req.windowMode = 1;
        req.billId = id;
        req.navigationIds = {QString::number(id)};
        w.open(req);
        EXPECT_EQ(w.headerField(3)->text(), QStringLiteral("浙A12345"));
        // The bill's lines count from 1, whereas the grid model used above addresses the same
        // first line as row 0.
        EXPECT_EQ(w.lines().text(1, dateCol), QStringLiteral("2024-03-05"));
    }

    // a template box bound to the new field prints it
    QJsonDocument doc = QJsonDocument::fromJson(
        db.scalar("SELECT fcontent FROM tblBillPrint WHERE fTypeId = 2").toByteArray());
    QJsonObject root = doc.object();
    QJsonArray fields = root.value("fields").toArray();
    // The template needs the field twice: in the list of fields it may use, and in an item of a
    // band that is bound to it by name.
    fields.append(QJsonObject{{"name", "fMainSelfAA3"}, {"type", 1}});
    root.insert("fields", fields);
    QJsonObject band = root.value("reportHeader").toObject();
    QJsonArray items = band.value("items").toArray();
    items.append(QJsonObject{
        {"type", "field"}, {"x", 80}, {"y", 21}, {"width", 60}, {"height", 6}, {"field", "fMainSelfAA3"}});
    // Qt's JSON objects and arrays are values, so changing a copy does not touch its parent. The
    // items go back into the band, the band into the root, and the root into the document; leaving
    // out a step would print the old template.
    band.insert("items", items);
    root.insert("reportHeader", band);
    db.exec("UPDATE tblBillPrint SET fcontent = ? WHERE fTypeId = 2",
            {QVariant(QJsonDocument(root).toJson(QJsonDocument::Compact))});
    const QString pdf = reporttest::scratchFile("layout_car.pdf");
    ASSERT_TRUE(kvreport::printBillToPdf(db, 2, id, pdf)) << box.last().toStdString();
    const QString text = reporttest::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("浙A12345"))) << text.toStdString();

    // the finished-goods receipt shares the letter and the table: from an empty layout, its third field
    // skips the name
    db.exec("DELETE FROM tblBillInfo WHERE fTypeId = 1");
    db.exec("DELETE FROM tblBillInfoEntry WHERE fTypeId = 1");
    LayoutDesign g = open(1);
    EXPECT_EQ(g.addHeaderField().fieldName, QStringLiteral("fMainSelfAA1"));
    EXPECT_EQ(g.addHeaderField().fieldName, QStringLiteral("fMainSelfAA2"));
    DesignHeaderField& third = g.addHeaderField();
    // Index and name part ways here. The field is the third of its own layout and so has index 3,
    // but fMainSelfAA3 is taken in the shared table, so the name moves on to 4. Code must not
    // derive one from the other.
    EXPECT_EQ(third.index, 3);
    EXPECT_EQ(third.fieldName, QStringLiteral("fMainSelfAA4"));
    // The line name skips a number as well: the first column of the emptied layout is expected as
    // number 2, not 1.
    EXPECT_EQ(g.addLineColumn()->fieldName, QStringLiteral("fEntrySelfBA2"));
    const LayoutSaveResult gr = save(g);
    ASSERT_TRUE(gr.ok) << gr.message.toStdString() << " " << gr.detail.toStdString();
    EXPECT_EQ(typeOf("icstockbill", "fMainSelfAA4"), QStringLiteral("VARCHAR(200)"));
}

// A customer look-up on the money receipt: its column, its view columns, and the customer counts
// as used.
TEST_F(LayoutEngineTest, MoneyReceiptLookUpOfACustomerShowsNumberAndNameAndKeepsTheCustomer) {
    LayoutDesign d = open(15);
    DesignHeaderField& f = d.addHeaderField();
    f.caption = QStringLiteral("付款单位");
    f.lookupKind = 1;
    f.classId = 1;
    EXPECT_EQ(f.fieldName, QStringLiteral("fMainSelfAI2"));
    const LayoutSaveResult r = save(d);
    ASSERT_TRUE(r.ok) << r.message.toStdString() << " " << r.detail.toStdString();
    EXPECT_EQ(typeOf("tblMoney", "fMainSelfAI2"), QStringLiteral("NUMERIC(18,6)"));
    // A look-up adds two display columns to the view, named after the field with Number and Name
    // appended. Their descriptions are the field's caption followed by 编码 and 名称.
    EXPECT_EQ(description(15, "fMainSelfAI2Number"), QStringLiteral("付款单位编码"));
    EXPECT_EQ(description(15, "fMainSelfAI2Name"), QStringLiteral("付款单位名称"));

    // customer 22 only in the new field
    kv::basedata::BaseDataStore store(db);
    // Must hold before the bill is stored; otherwise the last check of this test could pass
    // because of some older use of the customer.
    EXPECT_EQ(store.usedBy(22), QString());
    bills::BillHeaderInput h;
    h.date = QDate(2026, 1, 15);
    // The kind's own customer field gets 21 and the new field gets 22, so a hit on 22 can only
    // come from the new column.
    h.fields << bills::ColumnValue{"fcustomerid", 21} << bills::ColumnValue{"famount", Decimal(10)}
             << bills::ColumnValue{"fMainSelfAI2", 22};
    auto saved = bills::BillSaveService(db, *bills::billKind(15), ctx).insert(h, {});
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    kv::Rows q =
        db.exec("SELECT fMainSelfAI2, fMainSelfAI2Number, fMainSelfAI2Name FROM vMoneyIn WHERE finterid = ?",
                {saved.id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 22);
    const QString number = db.scalar("SELECT fNumber FROM tblItem WHERE fitemid = 22").toString();
    const QString name = db.scalar("SELECT fName FROM tblItem WHERE fitemid = 22").toString();
    // Guards the comparisons that follow: two empty texts would be equal as well and would prove
    // nothing about the join.
    EXPECT_FALSE(number.isEmpty());
    EXPECT_EQ(q.value(1).toString(), number);
    EXPECT_EQ(q.value(2).toString(), name);
    // The same store object is asked again and now finds the bill, so its answer follows both the
    // new column and the new row.
    EXPECT_EQ(store.usedBy(22), QStringLiteral("收付款单"));
}

// More look-up fields than single-letter join aliases would allow: 24 customer look-ups on the
// purchase receipt, besides its own, save; the view shows each one's number and name.
TEST_F(LayoutEngineTest, MoreThanTwentyThreeLookUpFieldsSave) {
    LayoutDesign d = open(2);
    QStringList names;
    for (int i = 1; i <= 24; ++i) {
        // The name is copied into the list within the loop; the reference is not kept, because the
        // next added field may move this one.
        DesignHeaderField& f = d.addHeaderField();
        f.caption = QStringLiteral("客户%1").arg(i);
        f.lookupKind = 1;
        f.classId = 1;
        names << f.fieldName;
    }
    const LayoutSaveResult r = save(d);
    ASSERT_TRUE(r.ok) << r.message.toStdString() << " " << r.detail.toStdString();
    const QStringList columns = viewColumns(2);
    for (const QString& n : names) {
        EXPECT_TRUE(columns.contains(n.toLower() + QStringLiteral("number"))) << n.toStdString();
        EXPECT_TRUE(columns.contains(n.toLower() + QStringLiteral("name"))) << n.toStdString();
    }
    EXPECT_EQ(description(2, names.last() + QStringLiteral("Name")), QStringLiteral("客户24名称"));

    // The first and the last look-up get different customers. A view that joined both to the same
    // alias, or mixed the aliases up, would show the wrong number in one of them.
    const qint64 id =
        saveReceipt({bills::ColumnValue{names.first(), 21}, bills::ColumnValue{names.last(), 22}});
    kv::Rows q = db.exec(QStringLiteral("SELECT %1Number, %2Number, %2Name FROM vCGIn WHERE finterid = ?")
                             .arg(names.first(), names.last()),
                         {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), db.scalar("SELECT fNumber FROM tblItem WHERE fitemid = 21").toString());
    EXPECT_EQ(q.value(1).toString(), db.scalar("SELECT fNumber FROM tblItem WHERE fitemid = 22").toString());
    EXPECT_EQ(q.value(2).toString(), db.scalar("SELECT fName FROM tblItem WHERE fitemid = 22").toString());
    EXPECT_FALSE(q.value(2).toString().isEmpty());
}

// Each failure, wherever it happens, leaves the rows, the columns and a working view as they were.
TEST_F(LayoutEngineTest, AFailureAtAnyStepChangesNothing) {
    struct Case {
        const char* what;
        // prepares the design (and the database) and returns the text the save must end in; empty:
        // the database's own text
        std::function<QString(LayoutEngineTest&, LayoutDesign&)> inject;
        // True where the database itself rejects a statement: the result must then carry a detail
        // text. In the other cases the engine's own message says it all and the detail must be
        // empty.
        bool detail;
    };
    const Case cases[] = {
        {"a column of that name exists",
         [](LayoutEngineTest& t, LayoutDesign& d) {
             // The name fMainSelfAA3 is chosen at this moment, while it is still free. The other
             // connection takes it afterwards, so the clash appears when the save adds the column
             // and not earlier.
             d.addHeaderField().caption = QStringLiteral("车号");
             kv::Database other = t.set->open();  // another user added it since the designer opened
             other.exec("ALTER TABLE icstockbill ADD COLUMN fMainSelfAA3 VARCHAR(200)");
             return QString();
         },
         true},
        {"a name that is no identifier",
         [](LayoutEngineTest&, LayoutDesign& d) {
             // The name would end up in SQL text, where it cannot be a bound parameter, so it has
             // to be refused as a name. The message repeats it unchanged.
             d.addLineColumn()->fieldName = QStringLiteral("fx; DROP TABLE icstockbill");
             return QStringLiteral("无效的字段名: fx; DROP TABLE icstockbill");
         },
         false},
        {"a class table that is no identifier",
         [](LayoutEngineTest& t, LayoutDesign& d) {
             // Here the bad name comes from the database: a look-up's class names the table to
             // join, and this one contains a blank. The row stays for the later cases, which do
             // not use class 77.
             t.db.exec(
                 "INSERT INTO tblItemClass (fitemclassid, fItemName, fItemTable, fItemType) VALUES (77, "
                 "'坏类别', 'tblx y', '0')");
             DesignHeaderField& f = d.addHeaderField();
             f.lookupKind = 1;
             f.classId = 77;
             return QStringLiteral("无效的字段名: tblx y");
         },
         false},
        {"a view that does not compile",
         [](LayoutEngineTest&, LayoutDesign& d) {
             // A loaded field is altered, not a new one, so no column is created for the name. As
             // a plain field it is selected straight from the table, and the database rejects the
             // view.
             DesignHeaderField& f = d.header[0];
             f.fieldName = QStringLiteral("fNoSuchColumn");
             f.classId = 0;
             f.lookupKind = 0;
             return QString();
         },
         true},
        {"the lock of a bill saved on another connection",
         [](LayoutEngineTest& t, LayoutDesign& d) {
             // Prepares just the design. The lock is taken in the loop below, after the state
             // before the save has been read.
             d.addHeaderField().caption = QStringLiteral("车号");
             return LayoutEngine::lockedText();
         },
         false},
        {"rows changed since the designer opened",
         [](LayoutEngineTest& t, LayoutDesign& d) {
             d.addHeaderField().caption = QStringLiteral("车号");
             kv::Database other = t.set->open();  // the parameters window sets the decimals
             // The change comes from a second connection after the design was loaded. Saving the
             // older copy would overwrite the three decimals, so the save must refuse.
             other.exec("UPDATE tblBillInfoEntry SET fNumberDec = 3 WHERE FFieldName = 'fqty2'");
             return LayoutEngine::staleText();
         },
         false},
    };
    // Puts a bill into the view, so that the count compared below is not zero on both sides.
    saveReceipt();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened anew for each case because the cases share one database. The column the first
        // case added stays there, and a fresh load lets the later cases pick a free name beside
        // it.
        LayoutDesign d = open(2);
        const QString expected = c.inject(*this, d);
        // Read after the injection, so the outside change belongs to the expected state and only
        // something done by the save can make a difference.
        const QStringList before = state(2);
        // Counting through the view also shows that it can still be queried afterwards. The
        // variable hides the namespace of the same name, yet bills:: below still works, as a name
        // before :: is looked up among namespaces and types only.
        const int bills = db.scalar("SELECT count(*) FROM vCGIn").toInt();
        // Declared outside the condition so that its transaction stays open until the save has
        // returned.
        kv::Database other;
        // The label of the case decides this, so renaming it would leave the save without a lock
        // to run into.
        if (QByteArray(c.what).startsWith("the lock")) {
            // a purchase receipt being saved: its transaction is open
            other = set->open();
            other.begin();
            bills::BillHeaderInput h;
            h.date = QDate(2026, 1, 16);
            h.fields << bills::ColumnValue{"fsupplyid", 30} << bills::ColumnValue{"fstockid1", 1};
            bills::BillLineInput l;
            l.columns << bills::ColumnValue{"fitemid", 15} << bills::ColumnValue{"fqty2", Decimal(1)};
            ASSERT_TRUE(bills::BillSaveService(other, *bills::billKind(2), ctx).insert(h, {l}, true).ok);
        }
        const LayoutSaveResult r = save(d, 300);
        // Ends the other session's transaction and drops its unfinished receipt, so the count has
        // to match the one taken before.
        if (other.isOpen()) other.rollback();
        EXPECT_FALSE(r.ok);
        if (expected.isEmpty())
            EXPECT_FALSE(r.message.isEmpty());
        else
            EXPECT_EQ(r.message, expected);
        EXPECT_EQ(!r.detail.isEmpty(), c.detail) << r.detail.toStdString();
        EXPECT_EQ(state(2), before);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM vCGIn").toInt(), bills);
    }
}

// The save's short wait for a lock is its own: afterwards a write on the same connection still waits
// for another session's lock and goes through, and a stop still ends such a wait.
TEST_F(LayoutEngineTest, ASaveLeavesTheConnectionsOwnLockWait) {
    LayoutDesign d = open(2);
    d.addHeaderField().caption = QStringLiteral("车号");
    const LayoutSaveResult r = save(d, 300);
    ASSERT_TRUE(r.ok) << r.message.toStdString() << " " << r.detail.toStdString();

    // Sets the name to itself: no value changes, but the statement still has to wait for the write
    // lock.
    const QString write = QStringLiteral("UPDATE tblItem SET fName = fName");
    {
        std::thread holder = kvtest::holdWrites(*set, 600);
        QElapsedTimer waited;
        waited.start();
        // The other session holds its lock for 600 ms. If the 300 ms limit of the save were still
        // set on this connection, the write would give up and throw before the lock is released.
        EXPECT_NO_THROW(db.exec(write));
        holder.join();
        EXPECT_GE(waited.elapsed(), 400);
    }
    {
        std::thread holder = kvtest::holdWrites(*set, 4000);
        kv::CancelToken token;
        // The watch ties the token to this connection and has to stay alive while the statement
        // waits; otherwise cancelling the token would not reach it.
        const kv::CancelToken::Watch watch = token.watch(db);
        std::thread stopper([&token] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            token.cancel();
        });
        QElapsedTimer waited;
        waited.start();
        // An EXPECT and not an ASSERT, because returning early would skip the joins, and
        // destroying a thread that was not joined ends the whole program.
        EXPECT_THROW(db.exec(write), kv::DbError);
        // The stop comes after 300 ms and the lock is held for 4000 ms. Ending within 2000 ms
        // shows that the stop broke off the wait, not the release of the lock.
        EXPECT_LT(waited.elapsed(), 2000);
        // The stopper uses the token by reference, so it has to be finished before the token goes
        // out of scope.
        stopper.join();
        holder.join();
    }
}

// What the save refuses before it writes anything, and what it puts right on its own.
TEST_F(LayoutEngineTest, RefusalsComeBeforeAnyWriteAndOddLookUpsAreSetRight) {
    // Gives the 0-based position in the lines, or -1 if the field is not there. The callers use
    // the result directly as an index, so the field must exist. The cast to int gives both returns
    // the type the lambda's deduced result needs.
    auto col = [](const LayoutDesign& d, const char* field) {
        for (qsizetype i = 0; i < d.lines.size(); ++i)
            if (d.lines[i].fieldName == QLatin1String(field)) return int(i);
        return -1;
    };
    struct Case {
        const char* what;
        std::function<void(LayoutDesign&)> edit;
        QString message;
        // Where the refused field stands, counted from 1, with 0 for the side that is not
        // concerned. Editing header[1] expects 2 and 0; editing lines[0] expects 0 and 1.
        int headerIndex, lineColumn;
    };
    // Messages about a particular field begin with its caption, so each expected text is the
    // caption plus a fixed ending. The type cases compare the edit with the table as it stands:
    // fqty is stored as a number and cannot turn into text, and fAInterIdBillNo has no column of
    // its own to be stored in.
    const Case cases[] = {
        {"blank caption", [](LayoutDesign& d) { d.header[1].caption = QStringLiteral("  "); },
         LayoutEngine::missingCaptionText(), 2, 0},
        {"a caption too long for the layout tables",
         [](LayoutDesign& d) { d.lines[0].caption = QString(99, u'长'); }, LayoutEngine::captionTooLongText(),
         0, 1},
        {"look-up without a class",
         [](LayoutDesign& d) {
             // The field is new, so besides the message the case checks that a field with no
             // stored row is reported by its index, 3.
             DesignHeaderField& f = d.addHeaderField();
             f.caption = QStringLiteral("经办人");
             f.lookupKind = 2;
         },
         QStringLiteral("经办人") + LayoutEngine::missingClassText(), 3, 0},
        {"unknown data type", [&](LayoutDesign& d) { d.lines[col(d, "fbatchno")].dataType = 5; },
         QStringLiteral("批次号") + LayoutEngine::unknownTypeText(), 0, 6},
        {"a number column made text", [&](LayoutDesign& d) { d.lines[col(d, "fqty")].dataType = 3; },
         QStringLiteral("箱数") + LayoutEngine::typeMismatchText(), 0, 7},
        {"a look-up made plain", [](LayoutDesign& d) { d.header[0].lookupKind = 0; },
         QStringLiteral("供应商：") + LayoutEngine::typeMismatchText(), 1, 0},
        {"a display column stored", [&](LayoutDesign& d) { d.lines[col(d, "fAInterIdBillNo")].isInsert = 1; },
         QStringLiteral("采购订单号") + LayoutEngine::notInTableText(), 0, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A refused save leaves nothing behind, which is why the cases can follow one another on
        // the same database.
        const QStringList before = state(2);
        LayoutDesign d = open(2);
        c.edit(d);
        const LayoutSaveResult r = save(d);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.headerIndex, c.headerIndex);
        EXPECT_EQ(r.lineColumn, c.lineColumn);
        // The refusal comes from the engine's own checks, so there is no database text to pass on.
        EXPECT_TRUE(r.detail.isEmpty());
        EXPECT_EQ(state(2), before);
    }

    // within one SQL type a change passes; a framework column keeps what it stores; a plain field
    // drops a stray class
    LayoutDesign d = open(2);
    // Type 7 is kept in the same numeric SQL type as the number it replaces. The table column
    // needs no change, and only the layout row takes the new type.
    d.lines[col(d, "fqty")].dataType = 7;
    // The bill needs the item id stored whatever the designer says, so the save is expected to put
    // this flag back to 1.
    d.lines[col(d, "fitemid")].isInsert = 0;
    DesignHeaderField& note = d.addHeaderField();
    note.caption = QStringLiteral("备注二");
    // A class without a look-up kind has no meaning; the stored row is expected to hold 0 instead
    // of 5.
    note.classId = 5;
    // Copied now, because the save renews the design and the reference may no longer be valid
    // after it.
    const QString noteName = note.fieldName;
    const LayoutSaveResult r = save(d);
    ASSERT_TRUE(r.ok) << r.message.toStdString() << " " << r.detail.toStdString();
    EXPECT_EQ(
        db.scalar("SELECT fType FROM tblBillInfoEntry WHERE fTypeId = 2 AND FFieldName = 'fqty'").toInt(), 7);
    EXPECT_EQ(db.scalar("SELECT fIsInsert FROM tblBillInfoEntry WHERE fTypeId = 2 AND FFieldName = 'fitemid'")
                  .toInt(),
              1);
    EXPECT_EQ(db.scalar("SELECT fItemClassId FROM tblBillInfo WHERE fTypeId = 2 AND fIndex = 3").toInt(), 0);
    EXPECT_EQ(typeOf("icstockbill", noteName), QStringLiteral("VARCHAR(200)"));
    EXPECT_EQ(description(2, "fqty"), QStringLiteral("箱数"));
    EXPECT_EQ(
        db.scalar("SELECT fFieldType FROM tblViewDesc WHERE fTypeId = 2 AND fFieldName = 'fqty'").toInt(), 0);
}

// A layout whose flags are NULL is loaded as the bill windows read it, so saving it changes no window.
TEST_F(LayoutEngineTest, NullFlagsLoadAsTheBillWindowReadsThem) {
    db.exec(
        "UPDATE tblBillInfoEntry SET fCanNull = NULL, fIsVisible = NULL WHERE fTypeId = 2 AND fCol IN (6, "
        "7)");
    db.exec("UPDATE tblBillInfo SET fIsVisible = NULL, FCanNull = NULL WHERE fTypeId = 2 AND fIndex = 2");
    // Describes the layout through BillLayout::load, the reader on the bill side. Raw rows would
    // not do for the comparison: a save may write a definite value where NULL stood, which is fine
    // as long as the window reads the same from it.
    auto shape = [&] {
        const bills::BillLayout l = bills::BillLayout::load(db, 2, 1, true);
        QStringList out;
        for (const bills::HeaderFieldDef& h : l.header)
            out << QStringLiteral("%1 %2 %3").arg(h.fieldName).arg(h.visible).arg(h.canNull);
        for (const bills::LineColumnDef& c : l.columns)
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(c.fieldName)
                       .arg(c.visible)
                       .arg(c.canNull)
                       .arg(c.isInsert);
        return out;
    };
    const QStringList before = shape();
    LayoutDesign d = open(2);
    const LayoutSaveResult r = save(d);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(shape(), before);
}

// The view's name is the kind's own; a field letter must be letters.
TEST_F(LayoutEngineTest, TheDesignerOpensOnlyWithTheKindsViewAndALetter) {
    LayoutEngine engine(db);
    QString why;
    // The view name is compared without regard to case: vcgin is accepted for vCGIn.
    EXPECT_TRUE(engine.load(2, QStringLiteral("vcgin"), QStringLiteral("A"), &why).has_value());
    EXPECT_FALSE(engine.load(2, QStringLiteral("vGSCOut"), QStringLiteral("A"), &why).has_value());
    EXPECT_EQ(why, QStringLiteral("无效的视图名: vGSCOut"));
    // The letter is checked as part of the name it would produce, before an index is added:
    // fMainSelfA followed by A1; gives the text in the message.
    EXPECT_FALSE(engine.load(2, QStringLiteral("vCGIn"), QStringLiteral("A1;"), &why).has_value());
    EXPECT_EQ(why, QStringLiteral("无效的字段名: fMainSelfAA1;"));
    // Kind 17 has no layout profile, so the load fails even with a valid view name and letter.
    EXPECT_FALSE(engine.load(17, QStringLiteral("vCGIn"), QStringLiteral("A"), &why).has_value());
}

// Moving a line column takes everything with it but the width of its place.
TEST_F(LayoutEngineTest, AMovedColumnKeepsItsNameAndNumberAndTakesThePlacesWidth) {
    LayoutDesign d = open(2);
    DesignLineColumn* added = d.addLineColumn();
    added->caption = QStringLiteral("生产日期");
    added->dataType = 6;
    // Index 15 is the sixteenth place, the one the added column is about to take. The width has to
    // be read before the move.
    const double widthOfPlace = d.lines[15].width;
    // The arguments are the 1-based column and the direction. The last column cannot go further
    // right nor the first further left, and both calls answer false without moving anything.
    EXPECT_FALSE(d.moveLineColumn(17, +1));
    EXPECT_FALSE(d.moveLineColumn(1, -1));
    ASSERT_TRUE(d.moveLineColumn(17, -1));
    EXPECT_EQ(d.lines[15].fieldName, QStringLiteral("fEntrySelfBA17"));
    // The number belongs to the name, not to the place. It stays 17 in place 16, so the save still
    // knows that this column is new and must be created.
    EXPECT_EQ(d.lines[15].newColumnNo, 17);
    EXPECT_EQ(d.lines[15].width, widthOfPlace);
    const LayoutSaveResult r = save(d);
    ASSERT_TRUE(r.ok) << r.message.toStdString() << " " << r.detail.toStdString();
    // The stored place is 16 although the name ends in 17.
    EXPECT_EQ(
        db.scalar("SELECT fCol FROM tblBillInfoEntry WHERE fTypeId = 2 AND FFieldName = 'fEntrySelfBA17'")
            .toInt(),
        16);
    EXPECT_EQ(typeOf("icstockbillentry", "fEntrySelfBA17"), QStringLiteral("DATE"));
}

// The read-back: after a save the design is what was stored. Saved again it writes the same rows and
// adds no column a second time; what is added after it is new again and gets its own column.
TEST_F(LayoutEngineTest, ASavedDesignSavesAgainAsIfLoadedFromWhatWasStored) {
    LayoutDesign d = open(2);
    d.addHeaderField().caption = QStringLiteral("车号");
    DesignLineColumn* made = d.addLineColumn();
    made->caption = QStringLiteral("生产日期");
    made->dataType = 6;
    const LayoutSaveResult first = save(d);
    ASSERT_TRUE(first.ok) << first.message.toStdString() << " " << first.detail.toStdString();
    // The design object is kept and saved again without being reopened, so the comparison shows
    // whether the first save left it in step with the database.
    const QStringList stored = state(2);

    const LayoutSaveResult again = save(d);
    ASSERT_TRUE(again.ok) << again.message.toStdString() << " " << again.detail.toStdString();
    EXPECT_EQ(state(2), stored);

    DesignHeaderField& driver = d.addHeaderField();
    driver.caption = QStringLiteral("司机");
    // Numbering continues from what the first save stored: index 3 is taken, so the next is 4, and
    // the next line column after 17 is 18.
    EXPECT_EQ(driver.index, 4);
    EXPECT_EQ(driver.fieldName, QStringLiteral("fMainSelfAA4"));
    DesignLineColumn* expiry = d.addLineColumn();
    expiry->caption = QStringLiteral("有效期");
    expiry->dataType = 6;
    EXPECT_EQ(expiry->fieldName, QStringLiteral("fEntrySelfBA18"));
    const LayoutSaveResult third = save(d);
    ASSERT_TRUE(third.ok) << third.message.toStdString() << " " << third.detail.toStdString();
    EXPECT_EQ(typeOf("icstockbill", "fMainSelfAA4"), QStringLiteral("VARCHAR(200)"));
    EXPECT_EQ(typeOf("icstockbillentry", "fEntrySelfBA18"), QStringLiteral("DATE"));
    EXPECT_EQ(d.lastLoadedIndex(), 4);

    // and what the design holds is what a fresh load reads
    const LayoutDesign loaded = open(2);
    // The loop below indexes both lists with one counter, so a difference in length has to stop
    // the test first.
    ASSERT_EQ(loaded.header.size(), d.header.size());
    for (qsizetype i = 0; i < d.header.size(); ++i) {
        EXPECT_EQ(loaded.header[i].index, d.header[i].index);
        EXPECT_EQ(loaded.header[i].fieldName, d.header[i].fieldName);
        EXPECT_EQ(loaded.header[i].caption, d.header[i].caption);
    }
    ASSERT_EQ(loaded.lines.size(), d.lines.size());
    for (qsizetype j = 0; j < d.lines.size(); ++j) {
        EXPECT_EQ(loaded.lines[j].fieldName, d.lines[j].fieldName);
        EXPECT_EQ(loaded.lines[j].isInsert, d.lines[j].isInsert);
        EXPECT_EQ(loaded.lines[j].newColumnNo, 0);
        EXPECT_EQ(d.lines[j].newColumnNo, 0);
    }
}

// The notice and invoice views: their own fixed columns and descriptions over their own tables.
TEST_F(LayoutEngineTest, NoticeAndInvoiceViewsCarryTheirOwnColumns) {
    // the layouts their libraries seed, for a kind that has none yet: the customer, the item and the
    // quantity
    for (int kind : {13, 16}) {
        // Inserts the rows only if the kind has no header layout yet, so existing ones are not
        // doubled. Either way one header field is expected, which makes the added field number 2
        // in both names checked below.
        if (db.scalar("SELECT count(*) FROM tblBillInfo WHERE fTypeId = ?", {kind}).toInt() == 0) {
            db.exec(
                "INSERT INTO tblBillInfo (fTypeId, fIndex, FCaption, fFieldName, FCanNull, FFieldType, "
                "fItemClassId, fLeft, fTop, fWidth, fTabIndex, fSystemType, fIsInsert, fIsVisible) VALUES "
                "(?, 1, '客户：', 'fcustomerid', 0, 1, 1, 240, 120, 3600, 0, 1, 1, 1)",
                {kind});
            db.exec(
                "INSERT INTO tblBillInfoEntry (fTypeId, fCol, FCaption, FFieldName, fType, FFieldType, "
                "fColId, fSystemType, fSystemTypeId, fIsInsert, fIsVisible) VALUES "
                "(?, 1, '物料代码', 'fitemid', 3, 1, 3, 1, 1, 1, 1), (?, 2, '数量', 'fqty2', 2, 0, 0, 1, 30, "
                "1, 1)",
                {kind, kind});
        }
        LayoutDesign d = open(kind);
        d.addHeaderField().caption = QStringLiteral("车号");
        const LayoutSaveResult r = save(d);
        ASSERT_TRUE(r.ok) << r.message.toStdString() << " " << r.detail.toStdString();
    }
    EXPECT_EQ(typeOf("ICNoticeBill", "fMainSelfAL2"), QStringLiteral("VARCHAR(30)"));
    EXPECT_EQ(typeOf("ICSale", "fMainSelfAG2"), QStringLiteral("VARCHAR(200)"));
    // The documents are written directly with SQL, so the views are tested without help from the
    // save service. The notice line refers to this order through fAInterId 501, and the view has
    // to turn that into the order number XSDD01.
    db.exec("INSERT INTO icorderbill (finterid, fbillno, ftrantype) VALUES (501, 'XSDD01', 12)");
    db.exec(
        "INSERT INTO ICNoticeBill (finterid, fbillno, fdate, ftrantype, fcustomerid) VALUES (601, 'FHTZ01', "
        "?, 13, 21)",
        {QDate(2026, 1, 15)});
    db.exec(
        "INSERT INTO ICNoticeBillentry (finterid, fentryid, forderid, fitemid, fqty2, fAInterId, fAEntryId, "
        "fOutQty) VALUES (601, 1, 1, 15, 4, 501, 1, 3)");
    // The value 1 in frob is what the view must show as 红字 in frobname.
    db.exec(
        "INSERT INTO ICSale (finterid, fbillno, fdate, ftrantype, frob, fcustomerid) VALUES (701, 'XSFP01', "
        "?, "
        "16, 1, 21)",
        {QDate(2026, 1, 15)});
    db.exec(
        "INSERT INTO ICSaleentry (finterid, fentryid, forderid, fitemid, fqty2) VALUES (701, 1, 1, 15, 4)");
    {
        kv::Rows q = db.exec(
            "SELECT fAInterIdBillNo, fOutQty, fCheckNote, fitemidNumber, fcustomeridName, fYear, fAinterid "
            "FROM vSaleNotice");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), "XSDD01");
        EXPECT_EQ(Decimal::fromVariant(q.value(1)), Decimal(3));
        EXPECT_EQ(q.value(2).toString(), "");
        EXPECT_EQ(q.value(3).toString(), "02.001");
        EXPECT_FALSE(q.value(4).toString().isEmpty());
        // The year is not stored by the insert; the view takes it from the bill's date,
        // 2026-01-15.
        EXPECT_EQ(q.value(5).toInt(), 2026);
        EXPECT_EQ(q.value(6).toInt(), 501);
    }
    {
        kv::Rows q = db.exec("SELECT frobname, fitemidName, fqty2 FROM vSaleFP");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("红字"));
        EXPECT_FALSE(q.value(1).toString().isEmpty());
        EXPECT_EQ(Decimal::fromVariant(q.value(2)), Decimal(4));
    }
    EXPECT_FALSE(viewColumns(16).contains("fcheckNote"));
    EXPECT_FALSE(viewColumns(13).contains("frobname"));
    EXPECT_EQ(description(13, "fcheckNote"), QStringLiteral("审核意见"));
    EXPECT_EQ(description(13, "fAInterIdBillNo"), QStringLiteral("销售订单"));
    EXPECT_EQ(description(13, "fOutQty"), QStringLiteral("出库数"));
    EXPECT_EQ(description(16, "frobname"), QStringLiteral("红蓝字"));
    EXPECT_EQ(description(16, "fqty2"), QStringLiteral("数量"));
    // Kinds 11 and 12 are not saved in this test, so these descriptions are the ones the account
    // set already has at the start.
    EXPECT_EQ(description(11, "fInQty"), QStringLiteral("入库数"));
    // the order views carry the red-and-blue caption and the ordered measure: both are described
    EXPECT_EQ(description(11, "frobname"), QStringLiteral("红蓝字"));
    EXPECT_EQ(description(12, "fALlQty"), QStringLiteral("订货数"));
}

}  // namespace
