/*
 * Saves one bill of each of three kinds, prints it to a PDF through the print template stored for
 * the kind, and searches the PDF's text for the bill's own data.
 */
#include "bills/finishedreceipt/tests/receipt_fixture.h"
#include "bills/framework/window/billprint.h"
#include "common/msgbox.h"
#include "reportengine/tests/reporttest.h"

namespace {

class ReceiptPrintTest : public ReceiptFixture {
public:
    ReceiptPrintTest() : ReceiptFixture(bills::kFinishedReceipt) {}
};

// A saved bill of each kind printed through its seeded template and the view its kind names.
TEST_F(ReceiptPrintTest, EachKindPrintsThroughItsOwnView) {
    // The kind selects both the save service and the template; view and caption are what that kind
    // must yield.
    struct Case {
        int kind;
        const char* view;
        const char* caption;
    };
    const Case cases[] = {{bills::kFinishedReceipt, "vGIn", "完工入库单"},
                          {bills::kOtherReceipt, "vGOtherIn", "其它入库单"},
                          {bills::kStocktaking, "vPD", "盘点单"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        const bills::SaveResult saved =
            service(c.kind).insert(headerAt(kFinishedStore), {finished("5", "44", "22", "43", "946")}, true);
        ASSERT_TRUE(saved.ok) << saved.message.toStdString();
        // Checks the seeded view name by itself, so a wrong assignment is told apart from a
        // failure in printing.
        EXPECT_EQ(db.scalar("SELECT fViewName FROM tblBillPrint WHERE fTypeId = ?", {c.kind}).toString(),
                  QString::fromLatin1(c.view));
        // Scripts the message boxes, so a printing error ends up in the assertion's text.
        kv::MsgBoxScript script;
        const QString pdf = reporttest::scratchFile(QStringLiteral("receipt%1.pdf").arg(c.kind));
        ASSERT_TRUE(kvreport::printBillToPdf(db, c.kind, saved.id, pdf)) << script.last().toStdString();
        const QString text = reporttest::pdfText(pdf);
        // Number, caption, warehouse name and formatted amount together show that header, joined
        // names and lines all reached the page.
        for (const QString& expected :
             {saved.billNo, QString::fromUtf8(c.caption), QStringLiteral("成品仓"), QStringLiteral("946.00")})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
}

}  // namespace
