/*
 * Stores an invoice of two raw-material lines through the save service, prints it to a PDF and
 * searches the extracted text, so template, view and stored data are checked together.
 */
#include "bills/framework/window/billprint.h"
#include "bills/salesinvoice/tests/fp_fixture.h"
#include "reportengine/tests/reporttest.h"

namespace {

class SalesInvoicePrintTest : public SalesInvoiceFixture {};

// An invoice printed through the seeded template of kind 16 and the view vSaleFP shows its amounts
// with tax, line by line and in total.
TEST_F(SalesInvoicePrintTest, SavedInvoicePrintsItsCustomerLinesAndAmountsWithTax) {
    // The columns are replaced by position, 0 being the item and 3 the amount with tax; a changed
    // column order in rawLine would put these values into other fields.
    bills::BillLineInput p = rawLine(kv::Decimal(4));
    p.columns[0].second = kv::Value(kP);
    p.columns[3].second = kv::Value(kv::Decimal(100));
    const bills::SaveResult saved =
        service().insert(invoiceHeader(QDate(2026, 1, 5)), {rawLine(kv::Decimal::parse("46.8")), p});
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_EQ(db.scalar("SELECT fViewName FROM tblBillPrint WHERE fTypeId = 16").toString(), "vSaleFP");
    kv::MsgBoxScript script;
    const QString pdf = reporttest::scratchFile("salefp.pdf");
    ASSERT_TRUE(kvreport::printBillToPdf(db, bills::kSalesInvoice, saved.id, pdf))
        << script.last().toStdString();
    const QString text = reporttest::pdfText(pdf);
    // 468.00 belongs to the first line, and 568.00 = 468 + 100 appears only if the total is
    // summed.
    for (const QString& expected :
         {saved.billNo, QStringLiteral("销售发票"), QStringLiteral("上海美家建材有限公司"),
          QStringLiteral("高密度基材板"), QStringLiteral("耐磨纸"), QStringLiteral("价税合计"),
          QStringLiteral("468.00"), QStringLiteral("568.00")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

}  // namespace
