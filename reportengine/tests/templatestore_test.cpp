/*
 * Exercises the store that keeps print templates in the database, in a bill table and two report
 * tables, along with its file import and export, the designer's dialogs and the pairing of query
 * rows with report fields. Each fixture case starts from a fresh administrator session, on a
 * database whose seeded templates include kinds 2 and 3. Message boxes and file dialogs are
 * answered by scripts. The last case stands apart: it opens the demo account set and measures its
 * texts against the seeded column widths.
 */
#include "reportengine/templatestore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QTableWidget>
#include <iterator>

#include "common/msgbox.h"
#include "common/rows.h"
#include "common/schema/accountschema.h"
#include "common/session.h"
#include "reportengine/designer.h"
#include "reportengine/filedialogs.h"
#include "reportengine/recordfetch.h"
#include "reportengine/report.h"
#include "reportengine/reporttemplate.h"
#include "reportengine/tests/reporttest.h"

using namespace kvreport;

namespace {

class TemplateStoreTest : public kvtest::DbTest {
protected:
    void SetUp() override {
        kvtest::DbTest::SetUp();
        // The session is shared by the process, so it is emptied first and no login of an earlier
        // case carries over.
        kv::session() = kv::Session{};
        kv::session().userId = 1;
        kv::session().isAdmin = true;
    }
    // Reads through a new store each time, so the answer is what the database holds now. A kind
    // without content gives a marker text, which cannot be taken for an empty template.
    QByteArray stored(int kind) {
        return TemplateStore(db, TemplateTable::Bill).content(kind).value_or(QByteArray("<none>"));
    }
};

}  // namespace

TEST_F(TemplateStoreTest, FetchPairsFieldsByNameIgnoringCaseAndSkipsNulls) {
    reporttest::makeReceipt(db);
    // Entry 1 has forderid 2, so the NULL turns up in the second fetched row. The view shows
    // fmemory again as fitemidname, which is the field checked.
    db.exec("UPDATE icstockbillentry SET fmemory = NULL WHERE fentryid = 1");
    ReportTemplate t;
    // The names differ from the view's columns in case, and the last one matches no column: it
    // must stay unset without stopping the fetch.
    t.fields = {{QStringLiteral("FBILLNO"), FieldText},
                {QStringLiteral("fItemIdName"), FieldText},
                {QStringLiteral("FORDERID"), FieldInteger},
                {QStringLiteral("nosuchcolumn"), FieldText}};
    Report r(t);
    kv::Rows q = db.exec("SELECT * FROM vCGIn WHERE finterid = ? ORDER BY forderid", {7});
    fetchRecords(r, q);
    ASSERT_EQ(r.recordCount(), 3);
    EXPECT_EQ(r.value(0, 1).toString(), QStringLiteral("CGRK2026010001"));
    EXPECT_EQ(r.value(0, 2).toString(), QStringLiteral("防滑地砖"));
    EXPECT_EQ(r.value(0, 3).toInt(), 1);
    EXPECT_FALSE(r.value(1, 2).isValid());  // NULL item name of the second line
    EXPECT_EQ(r.value(1, 3).toInt(), 2);
    EXPECT_FALSE(r.value(0, 4).isValid());
}

TEST_F(TemplateStoreTest, TemplateRoundTripsThroughDatabaseAndFile) {
    TemplateStore store(db, TemplateTable::Bill);
    const QByteArray original = stored(2);
    const QString file = reporttest::scratchFile(QStringLiteral("采购入库单-导出.grf"));
    QString error;
    ASSERT_TRUE(store.exportToFile(2, file, &error)) << error.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), original);
    f.close();
    // into another kind: file name without folder, the kind's own view kept
    ASSERT_TRUE(store.importFromFile(3, file, &error)) << error.toStdString();
    // The content must come back byte for byte; comparing parsed layouts would miss a rewrite.
    EXPECT_EQ(stored(3), original);
    EXPECT_EQ(store.fileName(3), QStringLiteral("采购入库单-导出.grf"));
    // For bill tables the carried value is the view name, for report tables the report name; an
    // import replaces the content and leaves this value alone.
    EXPECT_EQ(store.carriedValue(3), QStringLiteral("vGSCOut"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblBillPrint WHERE fTypeId = 3").toInt(), 1);
    // report tables keep their report name
    TemplateStore reports(db, TemplateTable::Report);
    db.exec(
        "INSERT INTO tblReportPrint (finterid, fFileName, fReportName, fcontent) VALUES (101, 'a.grf', ?, ?)",
        {QStringLiteral("即时库存"), QVariant(QByteArray("old"))});
    ASSERT_TRUE(reports.importFromFile(101, file, &error)) << error.toStdString();
    EXPECT_EQ(reports.content(101).value(), original);
    EXPECT_EQ(reports.carriedValue(101), QStringLiteral("即时库存"));
    // export of a vanished key writes nothing
    EXPECT_FALSE(store.exportToFile(99, reporttest::scratchFile(QStringLiteral("none.grf")), &error));
    EXPECT_FALSE(QFile::exists(reporttest::scratchFile(QStringLiteral("none.grf"))));
}

TEST_F(TemplateStoreTest, BrokenOrMissingFileChangesNothing) {
    TemplateStore store(db, TemplateTable::Bill);
    const QByteArray before = stored(2);
    const QString broken = reporttest::scratchFile(QStringLiteral("broken.grf"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("GRF4 binary template from elsewhere");
    f.close();
    QString error;
    EXPECT_FALSE(store.importFromFile(2, broken, &error));
    // The store's own words come first, then the reason that ReportTemplate gives for text that is
    // no template.
    EXPECT_EQ(error, QStringLiteral("模板文件格式不正确: 不是打印模板文件"));
    EXPECT_FALSE(store.importFromFile(2, reporttest::scratchFile(QStringLiteral("missing.grf")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法读取文件")));
    EXPECT_EQ(stored(2), before);
    EXPECT_EQ(store.fileName(2), QStringLiteral("采购入库单.grf"));
}

// The file's name becomes the template's stored name: one longer than its column is refused before the
// store, on both engines, and one as long as it fits is stored.
TEST_F(TemplateStoreTest, AFileNameLongerThanItsColumnIsRefused) {
    TemplateStore store(db, TemplateTable::Bill);
    const QByteArray before = stored(2);
    QString error;
    // 101 has to go first: its refusal is checked against kind 3's seeded name, which the accepted
    // import of 100 then replaces.
    for (const int length : {101, 100}) {
        SCOPED_TRACE(length);
        // The extension takes 4 of the characters, so 101 means 97 letters and .grf.
        const QString file = reporttest::scratchFile(QString(length - 4, u'm') + QStringLiteral(".grf"));
        ASSERT_TRUE(store.exportToFile(2, file, &error)) << error.toStdString();
        const bool fits = length <= 100;
        EXPECT_EQ(store.importFromFile(3, file, &error), fits);
        if (fits) {
            EXPECT_EQ(store.fileName(3), QFileInfo(file).fileName());
        } else {
            EXPECT_EQ(error, QStringLiteral("模板文件名不能超过100个字符！"));
            EXPECT_EQ(store.fileName(3), QStringLiteral("销售出库单.grf"));
        }
    }
    EXPECT_EQ(stored(2), before);
}

TEST_F(TemplateStoreTest, DesignerExportsAndListsFieldDescriptions) {
    // Catches the message boxes, which would otherwise wait for a click, and keeps their texts; it
    // has to exist before the window can show one.
    kv::MsgBoxScript boxes;
    DesignerWindow w(&db, TemplateTable::Bill, 2, stored(2));
    FileDialogScript files;
    const QString out = reporttest::scratchFile(QStringLiteral("designer-export.grf"));
    // A file left by an earlier run would make the cancelled export look as if it had written.
    QFile::remove(out);
    files.answer(QString());  // cancelled: nothing written, nothing shown
    w.saveAs();
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_TRUE(boxes.texts().isEmpty());
    files.answer(out);
    w.saveAs();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("文件导出成功!")});
    Report back;
    EXPECT_TRUE(back.loadFromFile(out));
    EXPECT_EQ(back.layout(), w.report().layout());

    // The stored description ends in a full-width colon, which fieldDescriptions takes off: 单价： is
    // listed as 单价. The row of kind 78 is there to be left out.
    db.exec("INSERT INTO tblViewDesc (fTypeId, fFieldName, FFieldDesc) VALUES (77, 'fprice', ?)",
            {QStringLiteral("单价：")});
    db.exec("INSERT INTO tblViewDesc (fTypeId, fFieldName, FFieldDesc) VALUES (78, 'fother', 'x')");
    const QList<FieldDescription> rows = TemplateStore(db, TemplateTable::Bill).fieldDescriptions(77);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].name, QStringLiteral("fprice"));
    EXPECT_EQ(rows[0].description, QStringLiteral("单价"));
    FieldDescriptionDialog dlg(rows);
    dlg.copyName();  // no current row: nothing copied
    // copyDescription works on the current row, so one has to be chosen first.
    dlg.grid()->setCurrentCell(0, 1);
    dlg.copyDescription();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("单价"));
}

TEST_F(TemplateStoreTest, AKeyWithoutARowTakesTheNewRowValuesItIsGiven) {
    const QByteArray bytes = stored(2);
    // With the rows gone, store has to insert instead of update, the one case where the values
    // given to the constructor are used.
    db.exec("DELETE FROM tblBillPrint WHERE fTypeId IN (2, 3)");
    TemplateStore(db, TemplateTable::Bill).store(2, bytes);
    EXPECT_EQ(TemplateStore(db, TemplateTable::Bill).carriedValue(2), QString());
    EXPECT_EQ(TemplateStore(db, TemplateTable::Bill).fileName(2), QString());
    TemplateStore(db, TemplateTable::Bill, {QStringLiteral("vSCOut"), QStringLiteral("出库.grf")})
        .store(3, bytes);
    EXPECT_EQ(TemplateStore(db, TemplateTable::Bill).carriedValue(3), QStringLiteral("vSCOut"));
    EXPECT_EQ(TemplateStore(db, TemplateTable::Bill).fileName(3), QStringLiteral("出库.grf"));
    // a row that exists keeps its own values
    TemplateStore(db, TemplateTable::Bill, {QStringLiteral("vOther"), QStringLiteral("x.grf")})
        .store(3, bytes);
    EXPECT_EQ(TemplateStore(db, TemplateTable::Bill).carriedValue(3), QStringLiteral("vSCOut"));
    EXPECT_EQ(TemplateStore(db, TemplateTable::Bill).fileName(3), QStringLiteral("出库.grf"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblBillPrint WHERE fTypeId = 3").toInt(), 1);
}

// Every seeded template gives the demo's names, models and partners the room they print in: each of
// them, in the grid's font, fits the column that shows it, so none is cut.
TEST(SeededTemplates, GiveTheDemosNamesAndModelsTheirRoom) {
    // The database is opened from this account set, so the set is declared first and outlives it.
    kvtest::AccountSet demo(kv::AccountTemplate::Demo);
    kv::Database db = demo.open();
    struct Kind {
        QStringList titles;  // the column headings that show it
        const char* values;  // the demo's texts
    };
    // No heading stands under two kinds, so a column is measured against one list of texts.
    // texts[k] below holds the values of kinds[k].
    const Kind kinds[] = {
        {{"物料名称", "产品名称", "货品名称", "名称"}, "SELECT fname FROM ICItem"},
        {{"规格型号", "型号", "规格"}, "SELECT fModel FROM ICItem"},
        {{"客户"}, "SELECT fname FROM tblOrganization"},
        {{"供应商"}, "SELECT fname FROM tblSupply"},
    };
    QList<QStringList> texts;
    for (const Kind& k : kinds) {
        QStringList values;
        kv::Rows q = db.exec(QString::fromLatin1(k.values));
        while (q.next()) values << q.value(0).toString().trimmed();
        ASSERT_FALSE(values.isEmpty()) << k.values;
        texts << values;
    }
    // Two known texts must be among the values, so the check cannot pass on demo data without
    // them.
    ASSERT_TRUE(texts[0].contains(QStringLiteral("强化复合地板 橡木纹")));
    ASSERT_TRUE(texts[1].contains(QStringLiteral("1218*197*12")));
    int checked = 0;
    for (TemplateTable table : {TemplateTable::Bill, TemplateTable::Report, TemplateTable::ReportYCL}) {
        TemplateStore store(db, table);
        for (const TemplateListRow& row : store.list()) {
            const std::optional<ReportTemplate> t = ReportTemplate::fromJson(store.content(row.key).value());
            ASSERT_TRUE(t) << store.tableName().toStdString() << ' ' << row.key;
            for (const DetailColumn& c : t->detail.columns)
                for (int k = 0; k < int(std::size(kinds)); ++k) {
                    if (!kinds[k].titles.contains(c.title)) continue;
                    // Counts matched columns, so that renamed headings cannot leave the loop with
                    // nothing measured and still pass.
                    ++checked;
                    // A text needs its printed width plus the padding on both sides of the cell,
                    // in millimetres.
                    for (const QString& text : texts[k])
                        EXPECT_LE(printedWidthMm(t->detail.font, text) + 2 * kCellPadMm, c.width)
                            << store.tableName().toStdString() << ' ' << row.key << ' '
                            << row.name.toStdString() << ": " << c.title.toStdString() << " cuts "
                            << text.toStdString();
                }
        }
    }
    EXPECT_GT(checked, 20);
}
