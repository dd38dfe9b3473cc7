/*
 * Saves a requisition and a transfer through the bill service, prints each to a PDF and searches
 * the PDF's text for the names and figures it must carry. The save comes first, because printing
 * takes the id it returns.
 */
#include "bills/framework/window/billprint.h"
#include "bills/requisition/tests/stockbill_fixture.h"
#include "common/msgbox.h"
#include "reportengine/tests/reporttest.h"

namespace {

// Adds nothing to the fixture; it only gives these tests a suite name.
class StockBillPrintTest : public StockBillFixture {};

// A requisition and a transfer printed through their seeded templates and views.
TEST_F(StockBillPrintTest, SavedBillsPrintWithTheirWarehousesAndLines) {
    struct Case {
        int kind;
        bills::BillHeaderInput header;
        const char* view;
        QStringList texts;
    };
    const Case cases[] = {
        {bills::kRequisition,
         header(kMaterialStore),
         "vLLOut",
         {QStringLiteral("生产领料单"), QStringLiteral("原料仓"), QStringLiteral("高密度基材板"),
          QStringLiteral("150.00")}},
        {bills::kTransfer,
         header(kFinishedStore, kSecondsStore),
         "vGMove",
         {QStringLiteral("调拨单"), QStringLiteral("成品仓"), QStringLiteral("次品仓"),
          QStringLiteral("强化复合地板 橡木纹"), QStringLiteral("576.00")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The transfer moves a finished good with boxes, pieces and area; the requisition takes
        // raw material with one quantity, whose amount is the 150.00 looked for.
        const QList<bills::BillLineInput> lines =
            c.kind == bills::kTransfer ? QList<bills::BillLineInput>{finished("3", "32", "11.52", "576")}
                                       : QList<bills::BillLineInput>{raw("30", "150")};
        const bills::SaveResult saved = service(c.kind).insert(c.header, lines, true);
        ASSERT_TRUE(saved.ok) << saved.message.toStdString();
        EXPECT_EQ(db.scalar("SELECT fViewName FROM tblBillPrint WHERE fTypeId = ?", {c.kind}).toString(),
                  QString::fromLatin1(c.view));
        kv::MsgBoxScript script;
        const QString pdf = reporttest::scratchFile(QStringLiteral("stockbill%1.pdf").arg(c.kind));
        ASSERT_TRUE(kvreport::printBillToPdf(db, c.kind, saved.id, pdf)) << script.last().toStdString();
        const QString text = reporttest::pdfText(pdf);
        // The bill number is known only after the save, so it joins the expected texts here.
        for (const QString& expected : c.texts + QStringList{saved.billNo})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
}

}  // namespace
