/*
 * Saves the example issue through the service, prints it to a PDF and looks for its texts there.
 * The bill has to pass through the template's view on the way, so a wrong view name or a missing
 * join shows up as a missing text.
 */
#include "bills/framework/window/billprint.h"
#include "bills/otherissue/tests/otherout_fixture.h"
#include "common/msgbox.h"
#include "reportengine/tests/reporttest.h"

namespace {

class OtherIssuePrintTest : public OtherIssueFixture {};

// The example issue printed through the seeded template of kind 8 and the view vGOtherOut.
TEST_F(OtherIssuePrintTest, SavedIssuePrintsWithItsWarehouseAndLines) {
    const bills::SaveResult saved = service().insert(exampleHeader(), exampleLines(), true);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_EQ(db.scalar("SELECT fViewName FROM tblBillPrint WHERE fTypeId = 8").toString(), "vGOtherOut");
    kv::MsgBoxScript script;
    const QString pdf = reporttest::scratchFile("otherout.pdf");
    ASSERT_TRUE(kvreport::printBillToPdf(db, bills::kOtherIssue, saved.id, pdf))
        << script.last().toStdString();
    const QString text = reporttest::pdfText(pdf);
    // The number, title, warehouse and item name, and the sum of both lines: 450 + 200 = 650.00.
    for (const QString& expected : {saved.billNo, QStringLiteral("其它出库单"), QStringLiteral("成品仓"),
                                    QStringLiteral("高密度基材板"), QStringLiteral("650.00")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

}  // namespace
