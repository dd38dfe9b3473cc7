/*
 * Runs bill printing, the print-view check and the template designer against a test database, and
 * judges them by the text extracted from the PDFs, the stored template rows and the message boxes
 * raised. Tests with a sample bill create it with `makeReceipt`, then print it through
 * `printBillToPdf`; the seeded-template test instead feeds made-up records straight into the
 * report. The shared session decides who is asking, so the fixture resets it before each test. A
 * `MsgBoxScript` has to exist before the call under test, because it records the boxes and
 * supplies the answers.
 */
#include "bills/framework/window/billprint.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "bills/framework/billkind.h"
#include "bills/framework/billreport.h"
#include "common/msgbox.h"
#include "common/session.h"
#include "reportengine/designer.h"
#include "reportengine/filedialogs.h"
#include "reportengine/recordfetch.h"
#include "reportengine/templatestore.h"
#include "reportengine/tests/reporttest.h"

using namespace kvreport;
using bills::checkedPrintView;
using bills::designBillTemplate;
using bills::printBillToPdf;

namespace {

// Printing and designing refuse with this same text. The tests compare it with the whole list of
// boxes, so a second message after the refusal would fail them too.
const QString kRefused = QStringLiteral("您无此权限！请与系统管理员联系");

class BillPrintTest : public kvtest::DbTest {
protected:
    void SetUp() override {
        kvtest::DbTest::SetUp();
        // The session outlives a single test, so it is replaced whole. Without this, the `isAdmin
        // = false` set by the rights test would carry over into later tests.
        kv::session() = kv::Session{};
        kv::session().userId = 1;
        kv::session().isAdmin = true;
    }
    QByteArray stored(int kind) {
        return TemplateStore(db, TemplateTable::Bill).content(kind).value_or(QByteArray("<none>"));
    }
    int rows(const QString& table) {
        return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
    }
};

// Returns the text of a fresh print. When printing fails, the result is `<no pdf>`, which contains
// none of the expected strings, so a check for present text fails. A check for absent text would
// pass on it, and therefore needs a positive check beside it.
QString pdfOf(kv::Database& db, int kind, qint64 id, const QString& name) {
    const QString pdf = reporttest::scratchFile(name);
    // A file left by an earlier run must go first, or its text could be read as the result of this
    // print.
    QFile::remove(pdf);
    if (!printBillToPdf(db, kind, id, pdf)) return QStringLiteral("<no pdf>");
    return reporttest::pdfText(pdf);
}

}  // namespace

TEST_F(BillPrintTest, ReceiptPrintsToPdfWithHeaderLinesAndTotals) {
    reporttest::makeReceipt(db);
    // The title is renamed in the database so that the heading found in the PDF has to come from
    // this row and not from the kind's fixed caption.
    db.exec("UPDATE tblMaxBillNo SET fNewBillName = ? WHERE fTypeId = 2",
            {QStringLiteral("采购入库单(华东)")});
    kv::MsgBoxScript boxes;
    const QString text = pdfOf(db, bills::kPurchaseReceipt, 7, QStringLiteral("receipt.pdf"));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.last().toStdString();
    for (const char* s :
         {"采购入库单(华东)", "CGRK2026010001", "2026-01-15", "华东建材有限公司", "一号仓库", "防滑地砖",
          "仿古砖", "抛光砖", "DZ-001", "合计", "1,234.57", "33.50", "第1页 共1页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // lines in their line order, not the order they were saved in
    EXPECT_LT(text.indexOf(QStringLiteral("防滑地砖")), text.indexOf(QStringLiteral("仿古砖")));
    // `indexOf` gives -1 for missing text, which would count as coming first. The two order checks
    // therefore rely on the loop above having found all three names.
    EXPECT_LT(text.indexOf(QStringLiteral("仿古砖")), text.indexOf(QStringLiteral("抛光砖")));
}

// The figures print with the decimals of their columns in the kind's window, not the template's
// "0.00": pieces whole, square metres and prices with four, amounts and quantities with two.
TEST_F(BillPrintTest, FiguresPrintWithTheirColumnsDecimalsAsOnScreen) {
    reporttest::makeReceipt(db);
    // The two updated lines account for the whole of both totals: 30 + 1234 = 1264 pieces, and 7.2
    // + 0.05 = 7.2500.
    db.exec("UPDATE icstockbillentry SET fzs = 30, fweight = 7.2 WHERE fentryid = 1");
    db.exec("UPDATE icstockbillentry SET fzs = 1234, fweight = 0.05 WHERE fentryid = 2");
    kv::MsgBoxScript boxes;
    const QString text = pdfOf(db, bills::kPurchaseReceipt, 7, QStringLiteral("decimals.pdf"));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.last().toStdString();
    // Figures are compared as whole words, because a substring search would find "7.20" inside
    // "7.2000" and "30" inside "30.00". `simplified` first turns line breaks and runs of blanks
    // into single spaces.
    const QStringList words = text.simplified().split(u' ');
    for (const char* s :
         {"30", "1234", "1264", "7.2000", "0.0500", "7.2500", "1.0000", "10.50", "33.50", "1,234.57"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // These are the same values as a two-decimal format would show them, such as 1264 as
    // "1,264.00" and 7.2 as "7.20". None may appear as a word of its own.
    for (const char* s : {"30.00", "1234.00", "1,264.00", "7.20", "1.00"})
        EXPECT_FALSE(words.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
}

TEST_F(BillPrintTest, EverySeededTemplateRenders) {
    for (const bills::BillKindDef& k : bills::allBillKinds()) {
        SCOPED_TRACE(k.kind);
        const QString view =
            db.scalar("SELECT fViewName FROM tblBillPrint WHERE fTypeId = ?", {k.kind}).toString();
        QString error;
        EXPECT_EQ(checkedPrintView(view, k.kind, &error), k.view) << error.toStdString();
        Report r;
        ASSERT_TRUE(r.loadFromBytes(stored(k.kind), &error)) << error.toStdString();
        r.setTitle(k.caption);
        // Supplies two records without querying the bill. Fields count from 1, and each record
        // needs `append`, its fields, then `post`. Any field not named below gets the text "12.5",
        // so an amount column adds up to 12.5 + 12.5 = 25.00.
        r.setFetchRecord([](Report& rep) {
            for (int line = 1; line <= 2; ++line) {
                rep.append();
                for (int f = 1; f <= rep.fieldCount(); ++f) {
                    const QString name = rep.field(f).name;
                    rep.setField(f,
                                 name == QLatin1String("fdate") ? QVariant(QDate(2026, 3, 1))
                                 : name == QLatin1String("fitemidname")
                                     ? QVariant(QStringLiteral("地板%1").arg(line))
                                 : name == QLatin1String("fbillno")       ? QVariant(QStringLiteral("NO-9"))
                                 : name == QLatin1String("foperatorname") ? QVariant(QStringLiteral("张制单"))
                                 : name == QLatin1String("fcheckername") ? QVariant(QStringLiteral("李审核"))
                                                                         : QVariant(QStringLiteral("12.5")));
                }
                rep.post();
            }
        });
        const QString pdf = reporttest::scratchFile(QStringLiteral("seed_%1.pdf").arg(k.kind));
        ASSERT_TRUE(r.exportPdf(pdf, &error)) << error.toStdString();
        const QString text = reporttest::pdfText(pdf);
        EXPECT_TRUE(text.contains(k.caption)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("NO-9")));
        EXPECT_TRUE(text.contains(QStringLiteral("25.00")));  // the amount total of two lines
        // the maker and the auditor, which the print view carries (the opening kind has no view)
        EXPECT_TRUE(text.contains(QStringLiteral("张制单"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("李审核"))) << text.toStdString();
        // The made-up records fill whatever fields the template names, so the render would succeed
        // even if the real view lacked these two columns. They are therefore looked up in the
        // database as well.
        if (k.kind != bills::kOpening) {
            const QStringList columns = db.columnsOf(k.view);
            EXPECT_TRUE(columns.contains(QStringLiteral("foperatorname"))) << k.view.toStdString();
            EXPECT_TRUE(columns.contains(QStringLiteral("fcheckername"))) << k.view.toStdString();
        }
    }
}

TEST_F(BillPrintTest, PrintViewMustBeAKnownView) {
    reporttest::makeReceipt(db);
    QString error;
    // Letter case is ignored and the known spelling is returned. An empty name falls back to the
    // view of the kind.
    EXPECT_EQ(checkedPrintView(QStringLiteral("VCGIN"), 2, &error), QStringLiteral("vCGIn"));
    EXPECT_EQ(checkedPrintView(QString(), 2, &error), QStringLiteral("vCGIn"));
    // One name is a table and the others are a known view with more SQL after it, so the whole
    // name has to match, not just its beginning.
    const QString bad[] = {QStringLiteral("tblUser"), QStringLiteral("vCGIn where 1=1 --"),
                           QStringLiteral("vCGIn; DELETE FROM tblUser")};
    for (const QString& v : bad) {
        error.clear();
        EXPECT_TRUE(checkedPrintView(v, 2, &error).isEmpty());
        EXPECT_EQ(error, QStringLiteral("打印模板的视图“%1”不是已知的单据视图!").arg(v));
    }
    // The same refusal is now driven from the stored row: printing must return false, show the
    // message and leave no file.
    db.exec("UPDATE tblBillPrint SET fViewName = 'tblUser' WHERE fTypeId = 2");
    kv::MsgBoxScript boxes;
    const QString pdf = reporttest::scratchFile(QStringLiteral("refused.pdf"));
    // Removed beforehand so that the final existence check speaks about this call and not about an
    // older file.
    QFile::remove(pdf);
    EXPECT_FALSE(printBillToPdf(db, 2, 7, pdf));
    EXPECT_EQ(boxes.last(), QStringLiteral("打印模板的视图“tblUser”不是已知的单据视图!"));
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(BillPrintTest, RightsUnsavedBillAndMissingTemplate) {
    reporttest::makeReceipt(db);
    kv::session().isAdmin = false;
    kv::MsgBoxScript boxes;
    const QString pdf = reporttest::scratchFile(QStringLiteral("rights.pdf"));
    // Id 0 stands for an unsaved bill, so two complaints are possible here. The exact list proves
    // that only the missing right is reported.
    EXPECT_FALSE(printBillToPdf(db, 2, 0, pdf));  // the right comes first
    EXPECT_EQ(boxes.texts(), QStringList{kRefused});
    // The grant is added while the session stays the same, and the next call already gets past the
    // rights check. The right must therefore take effect without a new login.
    db.exec("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeId) VALUES (1, 1208)");  // B08
    boxes.clear();
    EXPECT_FALSE(printBillToPdf(db, 2, 0, pdf));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选保存单据!")});
    boxes.clear();
    EXPECT_TRUE(printBillToPdf(db, 2, 7, pdf));
    EXPECT_TRUE(boxes.texts().isEmpty());
    // designing needs B21
    boxes.clear();
    EXPECT_FALSE(designBillTemplate(&db, 2));
    EXPECT_EQ(boxes.texts(), QStringList{kRefused});
    // no template for the kind
    db.exec("DELETE FROM tblBillPrint WHERE fTypeId = 2");
    boxes.clear();
    EXPECT_FALSE(printBillToPdf(db, 2, 7, pdf));
    EXPECT_EQ(boxes.last(), QStringLiteral("没有找到采购入库单的打印模板,请先设计打印模板!"));
}

TEST_F(BillPrintTest, DesignerMovesAFieldChangesACaptionAndTheNextPrintShowsIt) {
    reporttest::makeReceipt(db);
    const QByteArray original = stored(2);
    auto before = ReportTemplate::fromJson(original);
    ASSERT_TRUE(before);
    // the caption "单据编号:" and the bill number field of the report header
    int caption = -1, number = -1;
    // The indexes found here are used again on the canvas and in the saved template, so the test
    // also depends on saving keeping the items in order.
    for (int i = 0; i < before->reportHeader.items.size(); ++i) {
        const ReportItem& it = before->reportHeader.items[i];
        if (it.text == QStringLiteral("单据编号:")) caption = i;
        if (it.field == QStringLiteral("fbillno")) number = i;
    }
    ASSERT_GE(caption, 0);
    ASSERT_GE(number, 0);

    kv::MsgBoxScript boxes;
    DesignerWindow w(&db, TemplateTable::Bill, 2, stored(2));
    w.show();
    DesignerCanvas* c = w.canvas();
    const double k = c->pxPerMm();
    // drag the number field 20 mm right and 4 mm down
    const QPoint from = c->itemRect(Section::ReportHeader, number).center().toPoint();
    // Millimetres become whole pixels, so the distance moved is not exact. At 3.78 pixels per mm,
    // for example, 20 mm is 75.6, rounded to 76 pixels, or about 20.1 mm. The tolerance of 0.51
    // further down allows for this.
    const QPoint to = from + QPoint(qRound(20 * k), qRound(4 * k));
    QTest::mousePress(c, Qt::LeftButton, {}, from);
    // A drag is a move with no changed button but with the left button held, so the event is built
    // with `NoButton` and `LeftButton` in those two places.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), c->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c, &move);
    QTest::mouseRelease(c, Qt::LeftButton, {}, to);
    EXPECT_EQ(c->selection(), (Selection{Selection::Item, Section::ReportHeader, number}));
    // edit the caption through the properties
    c->select(Selection{Selection::Item, Section::ReportHeader, caption});
    auto* text = w.propertyPanel()->findChild<QLineEdit*>(QStringLiteral("propText"));
    ASSERT_TRUE(text);
    text->setText(QStringLiteral("入库单号:"));
    // `setText` does not emit `editingFinished`, which normally follows Return or loss of focus,
    // so the signal is sent by hand to commit the caption.
    emit text->editingFinished();
    EXPECT_TRUE(w.isDesignModified());
    // closing with changes asks; No keeps the table
    boxes.answer(QMessageBox::No);
    // Answering No lets the close go ahead without writing. The window object still holds the
    // edits, which the save below then stores.
    EXPECT_TRUE(w.tryClose());
    EXPECT_EQ(boxes.last(), QStringLiteral("单据模板已经更改,是否保存?"));
    EXPECT_EQ(stored(2), original);
    // save
    boxes.clear();
    QAction* save = w.findChild<QAction*>(QStringLiteral("MenuSaleToModule"));
    ASSERT_TRUE(save);
    EXPECT_EQ(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    save->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_FALSE(w.isDesignModified());
    EXPECT_TRUE(w.tryClose());  // unchanged now: no question
    EXPECT_EQ(boxes.texts().size(), 1);

    auto after = ReportTemplate::fromJson(stored(2));
    ASSERT_TRUE(after);
    const QRectF was = before->reportHeader.items[number].rect;
    const QRectF now = after->reportHeader.items[number].rect;
    EXPECT_NEAR(now.x() - was.x(), 20, 0.51);
    EXPECT_NEAR(now.y() - was.y(), 4, 0.51);
    EXPECT_EQ(after->reportHeader.items[caption].text, QStringLiteral("入库单号:"));
    // Saving has to update the existing row, not add a second one, and must leave its view name
    // intact.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblBillPrint WHERE fTypeId = 2").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT fViewName FROM tblBillPrint WHERE fTypeId = 2").toString(),
              QStringLiteral("vCGIn"));

    const QString printed = pdfOf(db, 2, 7, QStringLiteral("after-design.pdf"));
    EXPECT_TRUE(printed.contains(QStringLiteral("入库单号:"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("单据编号:")));
    EXPECT_TRUE(printed.contains(QStringLiteral("CGRK2026010001")));
}

TEST_F(BillPrintTest, DesigningAKindWithoutATemplateStoresOneThatPrintsFromTheKindsView) {
    reporttest::makeReceipt(db);
    // Taken before the delete, since this copy is the layout loaded into the empty designer later.
    const QByteArray seeded = stored(2);
    db.exec("DELETE FROM tblBillPrint WHERE fTypeId = 2");
    kv::MsgBoxScript boxes;
    // the designer opens empty; a layout is loaded into it and stored
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<DesignerWindow*>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->report().loadFromBytes(seeded));
        EXPECT_TRUE(w->store());
        w->close();
    });
    EXPECT_TRUE(designBillTemplate(&db, 2));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    // The row was deleted, so its view and file name must come from the kind: the file name is the
    // caption plus ".grf".
    EXPECT_EQ(db.scalar("SELECT fViewName FROM tblBillPrint WHERE fTypeId = 2").toString(),
              QStringLiteral("vCGIn"));
    EXPECT_EQ(db.scalar("SELECT fFileName FROM tblBillPrint WHERE fTypeId = 2").toString(),
              QStringLiteral("采购入库单.grf"));
    const QString text = pdfOf(db, 2, 7, QStringLiteral("designed.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("CGRK2026010001"))) << text.toStdString();
}
