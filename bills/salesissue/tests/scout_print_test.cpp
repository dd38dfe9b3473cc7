/*
 * Saves the example issue, prints it to a PDF and reads the text back, so the print template, the
 * view behind it and the stored bill are checked together.
 */
#include "bills/framework/window/billprint.h"
#include "bills/salesissue/tests/scout_fixture.h"
#include "common/msgbox.h"
#include "reportengine/tests/reporttest.h"

namespace {

class SalesIssuePrintTest : public SalesIssueFixture {};

// The example issue printed through the seeded template of kind 3 and the view vGSCOut.
TEST_F(SalesIssuePrintTest, SavedIssuePrintsWithItsCustomerWarehouseAndLines) {
    const bills::SaveResult saved = service().insert(exampleHeader(), exampleLines(), true);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    // Checks the template's view first, as a changed seed would otherwise show up only as missing
    // text.
    EXPECT_EQ(db.scalar("SELECT fViewName FROM tblBillPrint WHERE fTypeId = 3").toString(), "vGSCOut");
    kv::MsgBoxScript script;
    const QString pdf = reporttest::scratchFile("scout.pdf");
    ASSERT_TRUE(kvreport::printBillToPdf(db, bills::kSalesIssue, saved.id, pdf))
        << script.last().toStdString();
    const QString text = reporttest::pdfText(pdf);
    // 676.00 is 576 + 100, the line amounts before tax and discount.
    for (const QString& expected :
         {saved.billNo, QStringLiteral("销售出库单"), QStringLiteral("上海美家建材有限公司"),
          QStringLiteral("成品仓"), QStringLiteral("高密度基材板"), QStringLiteral("676.00")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

}  // namespace
