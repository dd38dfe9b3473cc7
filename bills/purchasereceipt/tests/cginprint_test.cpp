/*
 * Checks bill printing end to end on a demo account set, reading the text back out of the PDF. One
 * test saves a receipt through BillSaveService, prints it, audits it as a second user and prints
 * it again; the other asks for a preview without a stored bill. Both put a MsgBoxScript in place
 * before printing, so that a refusal's text can be read from it.
 */
#include <gtest/gtest.h>

#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "bills/framework/window/billprint.h"
#include "common/msgbox.h"
#include "common/session.h"
#include "common/testsupport/kvtest.h"
#include "reportengine/tests/reporttest.h"

using kv::Decimal;

namespace {

// A receipt saved the way the window saves it, printed through the seeded template and the
// account set's own vCGIn view.
TEST(CGInPrint, SavedReceiptPrintsToPdfWithItsHeaderAndLines) {
    kvtest::AccountSet set(kv::AccountTemplate::Demo);
    kv::Database db = set.open();
    kv::session().isAdmin = true;
    // names of characters whose glyphs some CJK fonts share with radicals (白 and ⽩, 金 and ⾦, ...)
    const QString item = QStringLiteral("白金日入地板"), supplier = QStringLiteral("金日木业有限公司"),
                  stock = QStringLiteral("白入仓");
    // Each name is held in two tables; both get the new text, so the expected string does not
    // depend on which one the print reads.
    for (const char* table : {"tblItem", "ICItem"})
        db.exec(QStringLiteral("UPDATE %1 SET fname = ? WHERE fitemid = 12").arg(table), {item});
    for (const char* table : {"tblItem", "tblSupply"})
        db.exec(QStringLiteral("UPDATE %1 SET fname = ? WHERE fitemid = 30").arg(table), {supplier});
    for (const char* table : {"tblItem", "tblStock"})
        db.exec(QStringLiteral("UPDATE %1 SET fname = ? WHERE fitemid = 1").arg(table), {stock});
    bills::SaveContext ctx;
    ctx.userId = 1;
    bills::BillHeaderInput h;
    h.date = QDate(2026, 1, 15);
    h.fields << bills::ColumnValue{"fsupplyid", 30} << bills::ColumnValue{"fstockid1", 1};
    bills::BillLineInput l;
    // The service is called without a window, so the line brings its own computed figures, and
    // they agree: 32 pieces of 0.36 m² make 11.52, and 11.52 × 50 = 576, looked for below as
    // 576.00.
    l.columns << bills::ColumnValue{"fitemid", 12} << bills::ColumnValue{"fqty", Decimal(3)}
              << bills::ColumnValue{"fzs", Decimal(32)}
              << bills::ColumnValue{"fweight", Decimal::parse("11.52")}
              << bills::ColumnValue{"fqty2", Decimal::parse("11.52")}
              << bills::ColumnValue{"fprice", Decimal(50)} << bills::ColumnValue{"famount", Decimal(576)};
    auto saved = bills::BillSaveService(db, *bills::billKind(2), ctx).insert(h, {l});
    // Fatal on failure, because the prints and the audit below all use saved.id.
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();

    kv::MsgBoxScript script;
    const QString pdf = reporttest::scratchFile("cgin.pdf");
    ASSERT_TRUE(kvreport::printBillToPdf(db, 2, saved.id, pdf)) << script.last().toStdString();
    const QString text = reporttest::pdfText(pdf);
    EXPECT_TRUE(text.contains(saved.billNo)) << text.toStdString();
    // the text layer reads back verbatim: no radicals or other look-alikes, no digit lost
    for (const QString& expected : {item, supplier, stock, QStringLiteral("采购入库单"),
                                    QStringLiteral("第1页 共1页"), QStringLiteral("576.00")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();

    // the maker and, once audited, the auditor are printed as the window shows them
    db.exec(
        "INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype, fmemory, fdeleted, fType, fitemtype) "
        "VALUES (7, '审核员乙', '', 0, '', 0, 1, 0)");
    // Audits as user 7, inserted just above, while the bill was saved as user 1: with two
    // different users, the auditor's name cannot come from the maker.
    ASSERT_TRUE(bills::BillStateService(db, *bills::billKind(2), 7).run(bills::BillOp::Audit, {saved.id}).ok);
    // A second file name keeps the first print's text from being read as the audited one.
    const QString audited = reporttest::scratchFile("cgin-audited.pdf");
    ASSERT_TRUE(kvreport::printBillToPdf(db, 2, saved.id, audited)) << script.last().toStdString();
    const QString signedText = reporttest::pdfText(audited);
    // Labels and names are looked for separately, so this proves that each is printed, not which
    // name stands beside which label.
    for (const QString& expected : {QStringLiteral("制单:"), QStringLiteral("管理员"),
                                    QStringLiteral("审核:"), QStringLiteral("审核员乙")})
        EXPECT_TRUE(signedText.contains(expected)) << expected.toStdString() << "\n"
                                                   << signedText.toStdString();
}

TEST(CGInPrint, UnsavedBillIsNotPrinted) {
    kvtest::AccountSet set(kv::AccountTemplate::Demo);
    kv::Database db = set.open();
    kv::session().isAdmin = true;
    kv::MsgBoxScript script;
    // Id 0 stands for a bill not yet stored; the preview must return false and also tell the user
    // to choose a saved bill.
    EXPECT_FALSE(kvreport::previewBill(db, 2, 0));
    EXPECT_EQ(script.last(), QStringLiteral("请选保存单据!"));
}

}  // namespace
