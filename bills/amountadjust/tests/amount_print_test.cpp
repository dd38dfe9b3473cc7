/*
 * Saves a red adjustment through the save service, prints it to a scratch PDF and looks for the
 * expected texts in that file, so one pass covers storage, template and output.
 */
#include "bills/amountadjust/tests/amount_fixture.h"
#include "bills/framework/window/billprint.h"
#include "common/msgbox.h"
#include "reportengine/tests/reporttest.h"

namespace {

class AmountAdjustPrintTest : public AmountAdjustFixture {};

// A red adjustment printed through the seeded template of kind 6 and the view vAmount.
TEST_F(AmountAdjustPrintTest, SavedAdjustmentPrintsWithItsWarehouseAndLines) {
    bills::BillLineInput l;
    l.columns << bills::ColumnValue{"fitemid", kF}
              << bills::ColumnValue{"famount", kv::Decimal::parse("-120.5")};
    // The service gets the amount with its sign, here -120.5, whereas the entry window negates
    // what is typed on a red bill.
    const bills::SaveResult saved = service().insert(exampleHeader(true), {l}, true);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_EQ(db.scalar("SELECT fViewName FROM tblBillPrint WHERE fTypeId = 6").toString(), "vAmount");
    // Has to exist before the print, so that the last message box text can explain a failure.
    kv::MsgBoxScript script;
    const QString pdf = reporttest::scratchFile("amount.pdf");
    ASSERT_TRUE(kvreport::printBillToPdf(db, bills::kAmountAdjust, saved.id, pdf))
        << script.last().toStdString();
    const QString text = reporttest::pdfText(pdf);
    for (const QString& expected : {saved.billNo, QStringLiteral("金额调整单"), QStringLiteral("成品仓"),
                                    QStringLiteral("强化复合地板 橡木纹"), QStringLiteral("120.50")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

}  // namespace
