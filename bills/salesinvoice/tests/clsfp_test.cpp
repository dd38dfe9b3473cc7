/*
 * Exercises sales invoices at three levels: typing and taking source lines in the window, saving
 * and changing through the save service, and auditing, voiding and deleting through the state
 * service. Tests snapshot a ledger text and compare it later to show that invoices move nothing,
 * and read the invoice count and number counter to show that a refused save leaves no trace. The
 * fixture supplies two audited orders of different customers, a counter standing at 41 and a
 * preset answer for the source line picker. Later tests cover the query view, item look-up and
 * entry class.
 */
#include <QComboBox>
#include <QLabel>
#include <QTableView>

#include "bills/framework/billquery.h"
#include "bills/framework/window/billfindwindow.h"
#include "bills/salesinvoice/tests/fp_fixture.h"
#include "common/accesscodes.h"

using bills::BillOp;
using bills::ColumnValue;
using kv::Decimal;

namespace {

class SalesInvoiceTest : public SalesInvoiceFixture {};

TEST_F(SalesInvoiceTest, TypedInvoiceOfRawMaterialsIsStoredAndMovesNothing) {
    // Snapshot taken before the window exists; it is compared after the save and again after each
    // state action.
    const QString before = ledger();
    kv::MsgBoxScript box;
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("新增销售发票"));
    w->dateField()->setDate(QDate(2026, 1, 5));
    ASSERT_TRUE(header(*w, 1, "01.001"));
    const int item = col(*w, bills::RoleItem);
    // typed lines take raw materials only
    EXPECT_FALSE(type(*w, 1, item, "01.001"));
    EXPECT_EQ(box.last(), QStringLiteral("物料代码录入错误!"));
    EXPECT_TRUE(w->lines().text(1, col(*w, bills::RoleItemName)).isEmpty());
    box.clear();
    ASSERT_TRUE(type(*w, 1, item, "02.001"));
    type(*w, 1, col(*w, bills::RoleQuantity), "40");
    type(*w, 1, col(*w, bills::RoleTaxPrice), "11.70");
    // Price typed, amount derived: 40 × 11.70 = 468.
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleTaxAmount)), Decimal(468));
    ASSERT_TRUE(type(*w, 2, item, "02.002"));
    type(*w, 2, col(*w, bills::RoleQuantity), "4");
    // Here the amount is typed and the price worked back, 100 / 4 = 25; the typed amount must not
    // be recalculated away.
    type(*w, 2, col(*w, bills::RoleTaxAmount), "100");
    EXPECT_EQ(w->lines().number(2, col(*w, bills::RoleTaxPrice)), Decimal(25));
    EXPECT_EQ(w->lines().number(2, col(*w, bills::RoleTaxAmount)), Decimal(100));
    // The footer adds both lines: 40 + 4 = 44 and 468 + 100 = 568.
    EXPECT_EQ(total(*w, bills::RoleQuantity), "44.00");
    EXPECT_EQ(total(*w, bills::RoleTaxAmount), "568.00");
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();

    w->toolbarAction("Save")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    // The number joins the prefix, year and month of the bill date and the next sequence: the
    // counter goes from 41 to 42, padded to 0042.
    EXPECT_EQ(w->billNoField()->text(), "XSFP2026010042");
    EXPECT_FALSE(w->isChanged());
    const qint64 id = lastInvoice();
    kv::Rows h = db.exec(
        "SELECT fbillno, fBillNumber, fcustomerid, ftrantype, fstatus, frob FROM ICSale WHERE "
        "finterid = ?",
        {qlonglong(id)});
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.value(0).toString(), "XSFP2026010042");
    // The padded sequence is also kept apart from the full number.
    EXPECT_EQ(h.value(1).toString(), "0042");
    EXPECT_EQ(h.value(2).toInt(), kC);
    EXPECT_EQ(h.value(3).toInt(), 16);
    // A saved invoice starts unaudited; saving does not audit it.
    EXPECT_EQ(h.value(4).toInt(), 0);
    EXPECT_EQ(counter(), 42);
    EXPECT_EQ(db.scalarDecimal("SELECT sum(famountTax) FROM ICSaleentry WHERE finterid = ?", {qlonglong(id)}),
              Decimal(568));
    // The price derived in the window is stored, so it need not be worked out again on loading.
    EXPECT_EQ(db.scalarDecimal("SELECT fTaxPrice FROM ICSaleentry WHERE finterid = ? AND fitemid = ?",
                               {qlonglong(id), kP}),
              Decimal(25));
    EXPECT_EQ(ledger(), before);

    // audited, voided after the undo, re-enabled and deleted: still nothing moves
    for (BillOp op : {BillOp::Audit, BillOp::UndoAudit, BillOp::Void, BillOp::Reenable, BillOp::Delete}) {
        // The order of the actions matters: an audited invoice can't be voided and a void one
        // can't be deleted, so each step brings the invoice into the state the next one needs.
        const bills::OpResult r = state().run(op, {id});
        ASSERT_TRUE(r.ok) << int(op) << " " << r.message.toStdString();
        EXPECT_EQ(ledger(), before) << int(op);
    }
    // Deleting removes the header and its lines together, leaving no orphaned entries.
    EXPECT_EQ(invoices(), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM ICSaleentry").toInt(), 0);
}

TEST_F(SalesInvoiceTest, OrderLinesArriveWithPricesWithoutQuantitiesAndAreCheckedAgainAtSave) {
    const QString before = ledger();
    kv::MsgBoxScript box;
    auto w = window();
    w->dateField()->setDate(QDate(2026, 1, 5));
    ASSERT_NE(w->menuAction("MenuSaleOrder"), nullptr);
    // Sets what the picker will answer, both lines of the order, before the command opens it. The
    // choice stays in force until the next call.
    picks(order, "1,2");
    w->menuAction("MenuSaleOrder")->trigger();
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    // The invoice had no customer yet, so the first taken order supplies it.
    EXPECT_EQ(w->headerField(1)->fItemId, "21,%,01.001");
    const int source = col(*w, bills::RoleOrderBillNo);
    // A source cell holds the number shown, the id of the source bill and the number of its line.
    // The last two identify the line for the duplicate check and for the check at save.
    EXPECT_EQ(w->lines().cell(1, source), (bills::LineCell{orderNo, QString::number(order), "1"}));
    EXPECT_EQ(w->lines().cell(2, source), (bills::LineCell{orderNo, QString::number(order), "2"}));
    // These lines come straight from the order, so the notice column stays empty.
    EXPECT_TRUE(w->lines().cell(1, col(*w, bills::RoleNoticeBillNo)).text.isEmpty());
    // Typing this finished good is refused, but a line taken from a source may carry it.
    EXPECT_EQ(w->lines().text(1, col(*w, bills::RoleItem)), "01.001");  // a taken line keeps its item
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleUnitPrice)), Decimal(50));
    // 50 × 1.17 = 58.5, the price with 17 percent tax.
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleTaxPrice)), Decimal::parse("58.5"));
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleTaxRate)), Decimal(17));
    // The amount is the order line's own, 18 m² × 58.5 = 1053, and stands although the area is
    // left blank; typing an area replaces it.
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleTaxAmount)), Decimal(1053));
    EXPECT_EQ(w->lines().number(2, col(*w, bills::RoleTaxAmount)), Decimal::parse("175.5"));
    // The measures stay blank so that the user states what is being invoiced rather than accepting
    // the ordered quantity.
    for (int row : {1, 2})
        for (int role : {int(bills::RoleArea), int(bills::RoleQuantity)})
            EXPECT_TRUE(w->lines().text(row, col(*w, role)).isEmpty()) << row << " " << role;
    EXPECT_TRUE(w->finishedGoodsColumnsShown());
    EXPECT_TRUE(w->isChanged());

    // a line already in the invoice is not taken again; another customer's line is refused
    w->menuAction("MenuSaleOrder")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("所选分录已在本单据中,不能重复引用!"));
    picks(orderD, "1");
    w->menuAction("MenuSaleOrder")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("所选分录的客户与本单据的客户不同,不能引用!"));
    // Neither refused pick may leave a partly filled line behind.
    EXPECT_EQ(w->lines().itemRowCount(), 2);

    // the quantities typed price the lines; an order un-audited meanwhile fails the save
    box.clear();
    type(*w, 1, col(*w, bills::RoleArea), "3.6");
    type(*w, 2, col(*w, bills::RoleQuantity), "6");
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleTaxAmount)), Decimal::parse("210.6"));
    EXPECT_EQ(w->lines().number(2, col(*w, bills::RoleTaxAmount)), Decimal::parse("175.5"));
    // The order changes after its lines were taken, so the window's copy is out of date; only a
    // fresh look at the order during the save can notice this.
    ASSERT_TRUE(state(bills::kSalesOrder).run(BillOp::UndoAudit, {order}).ok);
    EXPECT_FALSE(w->save());
    EXPECT_EQ(box.last(),
              QStringLiteral("第1行引用的源单据") + orderNo + QStringLiteral("未审核或已作废,操作不成功！"));
    EXPECT_EQ(invoices(), 0);
    // The counter is still at 41: a failed save must not use up a number.
    EXPECT_EQ(counter(), 41);

    // With the order audited again the same window saves as it stands, so the failed attempt did
    // not spoil its lines.
    ASSERT_TRUE(state(bills::kSalesOrder).run(BillOp::Audit, {order}).ok);
    ASSERT_TRUE(w->save()) << box.last().toStdString();
    const qint64 id = lastInvoice();
    // Both lines store the order's number as text beside the link.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM ICSaleentry WHERE finterid = ? AND fAInterIdBillNo = ?",
                        {qlonglong(id), orderNo})
                  .toInt(),
              2);
    // The table keeps the rate as a fraction, 0.17, while the window shows 17. Loading has to
    // convert it back, or a second save would divide it again.
    EXPECT_EQ(db.scalarDecimal("SELECT fTaxRate FROM ICSaleentry WHERE finterid = ? AND fentryid = 1",
                               {qlonglong(id)}),
              Decimal::parse("0.17"));
    EXPECT_EQ(ledger(), before);  // no running total moved
    w.reset();

    // loaded again: the number as text, the rate still 17; another invoice takes the same line
    auto again = window(id);
    EXPECT_EQ(again->lines().text(1, source), orderNo);
    EXPECT_EQ(again->lines().number(1, col(*again, bills::RoleTaxRate)), Decimal(17));
    // Filling the window from the database must not count as an edit, or closing an untouched
    // invoice would ask about saving.
    EXPECT_FALSE(again->isChanged());
    again.reset();
    auto other = window();
    picks(order, "1");
    box.clear();
    other->menuAction("MenuSaleOrder")->trigger();
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    EXPECT_EQ(other->lines().cell(1, source).id, "1");
}

TEST_F(SalesInvoiceTest, NoticeLinesBringTheNoticeAndItsOrderNumbers) {
    // a delivery notice over the order's line columns, as its library will keep it
    db.exec(
        "INSERT INTO tblBillInfo (fTypeId, fIndex, FCaption, fFieldName, FCanNull, FFieldType, fItemClassId, "
        "fLeft, "
        "fTop, fWidth, fTabIndex, fSystemType, fIsInsert, fIsVisible) SELECT 13, fIndex, FCaption, "
        "fFieldName, "
        "FCanNull, FFieldType, fItemClassId, fLeft, fTop, fWidth, fTabIndex, fSystemType, fIsInsert, "
        "fIsVisible "
        "FROM tblBillInfo WHERE fTypeId = 12 AND NOT EXISTS (SELECT 1 FROM tblBillInfo WHERE fTypeId = 13)");
    // The line columns are copied from kind 12 without the three fields named in the NOT IN list.
    // The NOT EXISTS clause makes the statement do nothing when kind 13 already has its own
    // definitions.
    db.exec(
        "INSERT INTO tblBillInfoEntry (fTypeId, fCol, FCaption, FFieldName, fType, fNumberDec, fIsMultiRows, "
        "FFormula, fIsSum, fIsRed, FFieldType, fColId, fCanNull, fIsLock, fWidth, fSystemType, "
        "fSystemTypeId, "
        "fIsInsert, fIsVisible) SELECT 13, fCol, FCaption, FFieldName, fType, fNumberDec, fIsMultiRows, "
        "FFormula, "
        "fIsSum, fIsRed, FFieldType, fColId, fCanNull, fIsLock, fWidth, fSystemType, fSystemTypeId, "
        "fIsInsert, "
        "fIsVisible FROM tblBillInfoEntry WHERE fTypeId = 12 AND FFieldName NOT IN ('fNoticeQty', 'fOutQty', "
        "'fTax') "
        "AND NOT EXISTS (SELECT 1 FROM tblBillInfoEntry WHERE fTypeId = 13)");
    // Must follow both inserts, since the view is built from the field definitions of the kind.
    bills::createBillView(db, bills::kDeliveryNotice);
    bills::BillHeaderInput h;
    h.date = QDate(2026, 1, 4);
    h.fields << ColumnValue{"fcustomerid", kC};
    bills::BillLineInput l;
    l.columns << ColumnValue{"fitemid", kT} << ColumnValue{"fqty", Decimal(2)}
              << ColumnValue{"fzs", Decimal(20)} << ColumnValue{"fweight", Decimal::parse("7.2")}
              << ColumnValue{"fprice", Decimal(50)} << ColumnValue{"fTaxPrice", Decimal::parse("58.5")}
              << ColumnValue{"famount", Decimal(360)} << ColumnValue{"famountTax", Decimal::parse("421.2")}
              << ColumnValue{"fAInterId", order} << ColumnValue{"fAEntryId", 1};
    const bills::SaveResult n = service(bills::kDeliveryNotice).insert(h, {l});
    ASSERT_TRUE(n.ok) << n.message.toStdString();
    // The notice must be audited, because a source that is not makes the invoice's save fail.
    ASSERT_TRUE(state(bills::kDeliveryNotice).run(BillOp::Audit, {n.id}).ok);
    // Taken after the notice is stored and audited, so whatever those steps write stays outside
    // the comparison.
    const QString before = ledger();

    kv::MsgBoxScript box;
    auto w = window();
    w->dateField()->setDate(QDate(2026, 1, 5));
    picks(n.id, "1");
    w->menuAction("MenuSaleNotice")->trigger();
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    EXPECT_EQ(w->lines().cell(1, col(*w, bills::RoleNoticeBillNo)),
              (bills::LineCell{n.billNo, QString::number(n.id), "1"}));
    // Only the notice was picked; the order's number arrives through the link stored in the notice
    // line.
    EXPECT_EQ(w->lines().cell(1, col(*w, bills::RoleOrderBillNo)),
              (bills::LineCell{orderNo, QString::number(order), "1"}));
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleTaxAmount)), Decimal::parse("421.2"));
    EXPECT_TRUE(w->lines().text(1, col(*w, bills::RoleArea)).isEmpty());
    // The area typed equals the notice's, so the amount comes to 421.2 again.
    type(*w, 1, col(*w, bills::RoleArea), "7.2");
    // the notice's audit undone meanwhile fails the save; done again, the save stores both numbers
    ASSERT_TRUE(state(bills::kDeliveryNotice).run(BillOp::UndoAudit, {n.id}).ok);
    EXPECT_FALSE(w->save());
    // The order is still audited, so the message has to name the notice: each source of a line is
    // checked separately.
    EXPECT_EQ(box.last(),
              QStringLiteral("第1行引用的源单据") + n.billNo + QStringLiteral("未审核或已作废,操作不成功！"));
    ASSERT_TRUE(state(bills::kDeliveryNotice).run(BillOp::Audit, {n.id}).ok);
    ASSERT_TRUE(w->save()) << box.last().toStdString();
    kv::Rows q =
        db.exec("SELECT fAInterIdBillNo, fBInterIdBillNo, famountTax FROM ICSaleentry WHERE finterid = ?",
                {lastInvoice()});
    ASSERT_TRUE(q.next());
    // The fields with A hold the order, those with B the notice; swapping them would mislabel the
    // source.
    EXPECT_EQ(q.value(0).toString(), orderNo);
    EXPECT_EQ(q.value(1).toString(), n.billNo);
    EXPECT_EQ(Decimal::fromVariant(q.value(2)), Decimal::parse("421.2"));
    EXPECT_EQ(ledger(), before);
}

// The save checks the source lines a copied line names and stores none of them.
TEST_F(SalesInvoiceTest, CopiedSourceLinesAreCheckedAtSave) {
    // The purchase order is audited, not void and of customer 21, the invoice's own, so its kind
    // 11 is the one reason left to refuse it.
    db.exec(
        "INSERT INTO ICOrderBill (finterid, fbillno, ftrantype, fstatus, fcancellation, fcustomerid) VALUES "
        "(800, 'CG-800', 11, 1, 0, 21)");
    // The line must exist too, or the case would end in the refusal for a missing line.
    db.exec("INSERT INTO ICOrderBillEntry (finterid, fentryid, forderid, fitemid) VALUES (800, 1, 1, 15)");
    struct Case {
        const char* what;
        qint64 bill, line;
        const char* message;
    };
    // Each case breaks one condition. %1 stands where the order's number is put in; the last text
    // has the number written out.
    const Case cases[] = {
        {"another customer's order", orderD, 1, "第2行引用的源单据%1的客户与本单据不同,操作不成功！"},
        {"a line that is gone", order, 9, "第2行引用的源单据分录已不存在,操作不成功！"},
        {"a purchase order", 800, 1, "第2行引用的源单据CG-800不是销售订单,操作不成功！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reference sits on the second line behind a plain one, so the 第2行 of the messages
        // shows that lines are counted from 1 over the whole invoice.
        bills::BillLineInput taken = rawLine();
        taken.sourceRefs << bills::SourceRef{bills::kSalesOrder, c.bill, c.line};
        const bills::SaveResult r = service().insert(invoiceHeader(QDate(2026, 1, 5)), {rawLine(), taken});
        EXPECT_FALSE(r.ok);
        const QString no =
            db.scalar("SELECT fbillno FROM icorderbill WHERE finterid = ?", {qlonglong(c.bill)}).toString();
        const QString message = QString::fromUtf8(c.message);
        // arg() is applied only where the placeholder exists, because Qt prints a warning when
        // there is nothing to replace.
        EXPECT_EQ(r.message, message.contains(QLatin1String("%1")) ? message.arg(no) : message);
        EXPECT_EQ(invoices(), 0);
        // A reference refused after the number was drawn would show here as 42.
        EXPECT_EQ(counter(), 41);
    }
    // a void order fails a change too; the stored invoice stays as it was
    const bills::SaveResult ok = service().insert(invoiceHeader(QDate(2026, 1, 5)), {rawLine()});
    ASSERT_TRUE(ok.ok) << ok.message.toStdString();
    // An audited order can't be voided directly, so the audit is undone first.
    ASSERT_TRUE(state(bills::kSalesOrder).run(BillOp::UndoAudit, {order}).ok);
    ASSERT_TRUE(state(bills::kSalesOrder).run(BillOp::Void, {order}).ok);
    bills::BillLineInput taken = rawLine(Decimal(7));
    // The change goes through the same source check as a new invoice, here with a reference the
    // stored invoice never had.
    taken.sourceRefs << bills::SourceRef{bills::kSalesOrder, order, 2};
    const bills::SaveResult changed = service().update(ok.id, invoiceHeader(QDate(2026, 1, 6)), {taken});
    EXPECT_EQ(changed.message,
              QStringLiteral("第1行引用的源单据") + orderNo + QStringLiteral("未审核或已作废,操作不成功！"));
    // The old line is still there with rawLine's default 3. If the lines were replaced before the
    // check without a rollback, this would read 7 or find nothing.
    EXPECT_EQ(db.scalarDecimal("SELECT fqty2 FROM ICSaleentry WHERE finterid = ?", {qlonglong(ok.id)}),
              Decimal(3));
}

// An invoice dated on the period's first day passes every action; one dated the day before is refused
// by each with its own text, and nothing changes.
TEST_F(SalesInvoiceTest, PeriodBoundaryDecidesEveryAction) {
    // The open period is January 2026: its first day still belongs to it, and one day earlier is
    // the nearest date that does not.
    const QDate first(2026, 1, 1), before(2025, 12, 31);
    // new saves
    EXPECT_TRUE(service().insert(invoiceHeader(first), {rawLine()}).ok);
    EXPECT_EQ(service().insert(invoiceHeader(before), {rawLine()}).message,
              QStringLiteral("不能保存以前期间的单据!"));
    // changes: of a current invoice to the day before, and of an invoice of the period before
    const qint64 current = stored(first, 0, 0);
    // The stored date is fine and the new one is not, so the text about saving applies.
    EXPECT_EQ(service().update(current, invoiceHeader(before), {rawLine()}).message,
              QStringLiteral("不能保存以前期间的单据!"));
    EXPECT_TRUE(service().update(current, invoiceHeader(first), {rawLine(Decimal(5))}).ok);
    const qint64 old = stored(before, 0, 0);
    // The reverse case: the new date is fine but the stored invoice belongs to a closed period. It
    // has its own text, so a change can't pull an old invoice into the current period.
    EXPECT_EQ(service().update(old, invoiceHeader(first), {rawLine()}).message,
              QStringLiteral("不能修改以前期间的单据，操作不成功！"));
    // the state actions, each from the state it starts from
    struct Case {
        BillOp op;
        int status, cancelled;
        const char* refusal;
    };
    // Each action starts from a state that it accepts, audited for the undo and void for the
    // re-enabling. Otherwise the refusal for the state could come up in place of the one for the
    // period.
    const Case cases[] = {
        {BillOp::Audit, 0, 0, "不能审核以前期间的单据，操作不成功！"},
        {BillOp::UndoAudit, 1, 0, "不能反审核以前期间的单据，操作不成功！"},
        {BillOp::Void, 0, 0, "不能作废以前期间的单据，操作不成功！"},
        {BillOp::Reenable, 0, 1, "不能反作废以前期间的单据，操作不成功！"},
        {BillOp::Delete, 0, 0, "不能删除以前期间的单据，操作不成功！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.op));
        // A fresh invoice for every run, since an action that passes changes or removes it.
        const qint64 passes = stored(first, c.status, c.cancelled);
        const bills::OpResult ok = state().run(c.op, {passes});
        EXPECT_TRUE(ok.ok) << ok.message.toStdString();
        // Insert refuses this date, so the invoice is placed in the table in its final state
        // without going through the save service.
        const qint64 refused = stored(before, c.status, c.cancelled);
        const bills::OpResult no = state().run(c.op, {refused});
        EXPECT_EQ(no.message, QString::fromUtf8(c.refusal));
        // Packs both flags into one number: audited gives 10, void gives 1 and neither gives 0, so
        // a change of either shows.
        EXPECT_EQ(db.scalar("SELECT fstatus * 10 + fcancellation FROM ICSale WHERE finterid = ?",
                            {qlonglong(refused)})
                      .toInt(),
                  c.status * 10 + c.cancelled);
    }
}

// The state actions' own refusals and the change refusals of a stored invoice.
TEST_F(SalesInvoiceTest, StateAndChangeRefusalsNameTheInvoice) {
    struct Case {
        BillOp op;
        int status, cancelled;
        const char* text;
    };
    // An audited invoice offered for re-enabling is also not void, yet the text speaks of the
    // audit: that check comes first. The wording for deleting a void invoice differs slightly from
    // the one for auditing or voiding it.
    const Case cases[] = {
        {BillOp::Audit, 1, 0, "的单据已经审核!操作不成功"},
        {BillOp::Audit, 0, 1, "的单据已经作废!操作不成功"},
        {BillOp::UndoAudit, 0, 0, "的单据未审核!操作不成功"},
        {BillOp::Void, 1, 0, "的单据已经审核!操作不成功"},
        {BillOp::Void, 0, 1, "的单据已经作废!操作不成功"},
        {BillOp::Reenable, 0, 0, "的单据未作废!操作不成功"},
        {BillOp::Reenable, 1, 0, "的单据已经审核!操作不成功"},
        {BillOp::Delete, 1, 0, "的单据已经审核!操作不成功"},
        {BillOp::Delete, 0, 1, "的单据作废!操作不成功"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(int(c.op)).arg(c.status).arg(c.cancelled).toStdString());
        // an invoice before it that the action takes
        const int fineStatus = c.op == BillOp::UndoAudit ? 1 : 0;
        const int fineCancelled = c.op == BillOp::Reenable ? 1 : 0;
        const qint64 fine = stored(QDate(2026, 1, 2), fineStatus, fineCancelled);
        const qint64 id = stored(QDate(2026, 1, 2), c.status, c.cancelled);
        // the whole selection is refused at the invoice that fails
        const bills::OpResult r = state().run(c.op, {fine, id});
        // The good invoice comes first in the list, so it may already have been handled when the
        // second fails. The message names the failing one, and the query below shows that the
        // first was rolled back or never touched.
        EXPECT_EQ(r.message, QStringLiteral("编号为:XSFP-%1").arg(id) + QString::fromUtf8(c.text));
        EXPECT_EQ(
            db.scalar("SELECT fstatus * 10 + fcancellation FROM ICSale WHERE finterid = ?", {qlonglong(fine)})
                .toInt(),
            fineStatus * 10 + fineCancelled);
    }
    // No invoice has the id 777, which is reported as a read error rather than passed over.
    EXPECT_EQ(state().run(BillOp::Audit, {777}).message, QStringLiteral("数据读取错误！"));

    // Texts are compared character by character. This one ends without a mark, while the one for a
    // void invoice below ends with a full-width exclamation mark.
    EXPECT_EQ(service()
                  .update(stored(QDate(2026, 1, 2), 1, 0), invoiceHeader(QDate(2026, 1, 2)), {rawLine()})
                  .message,
              QStringLiteral("该单据已经审核,不能修改,操作不成功"));
    EXPECT_EQ(service()
                  .update(stored(QDate(2026, 1, 2), 0, 1), invoiceHeader(QDate(2026, 1, 2)), {rawLine()})
                  .message,
              QStringLiteral("该单据已经作废,不能修改,操作不成功！"));
    // The same missing id as above, but the save service ends its text with a half-width mark and
    // the state service with a full-width one.
    EXPECT_EQ(service().update(777, invoiceHeader(QDate(2026, 1, 2)), {rawLine()}).message,
              QStringLiteral("数据读取错误!"));
    // An invoice without lines is refused before anything is written.
    EXPECT_EQ(service().insert(invoiceHeader(QDate(2026, 1, 2)), {}).message, QStringLiteral("请录入明细!"));

    // typed numbers: required, and unique among the invoices
    ctx.typedNumbers = true;
    bills::BillHeaderInput h = invoiceHeader(QDate(2026, 1, 2));
    // With typed numbers switched on, an empty number is not replaced by a generated one.
    EXPECT_EQ(service().insert(h, {rawLine()}).message, QStringLiteral("请输入单据编号!"));
    h.typedBillNo = QStringLiteral("XSFP-900");
    // XSFP-900 already belongs to a stored invoice.
    EXPECT_EQ(service().insert(h, {rawLine()}).message, QStringLiteral("单据编号不能重复!"));
    h.typedBillNo = QStringLiteral("FP-1");
    const bills::SaveResult typed = service().insert(h, {rawLine()});
    ASSERT_TRUE(typed.ok) << typed.message.toStdString();
    EXPECT_EQ(typed.billNo, "FP-1");
    h.typedBillNo = QStringLiteral("XSFP-900");
    // The same clash on a change has a shorter text than on a new invoice.
    EXPECT_EQ(service().update(typed.id, h, {rawLine()}).message, QStringLiteral("编号不能重复!"));
    h.typedBillNo = QStringLiteral("FP-1");
    // Keeping its own number is allowed, so the duplicate check must leave out the invoice being
    // changed.
    EXPECT_TRUE(service().update(typed.id, h, {rawLine()}).ok);
}

TEST_F(SalesInvoiceTest, FreedSequenceComesBackPadded) {
    // A one-digit counter shows the padding: 2 becomes 3 and is written as 0003.
    db.exec("UPDATE tblMaxBillNo SET fBillNo = 2 WHERE fTypeId = 16");
    const bills::SaveResult third = service().insert(invoiceHeader(QDate(2026, 1, 5)), {rawLine()});
    ASSERT_TRUE(third.ok) << third.message.toStdString();
    EXPECT_EQ(third.billNo, "XSFP2026010003");
    ASSERT_TRUE(state().run(BillOp::Delete, {third.id}).ok);
    // The freed sequence is kept as padded text, so it can be put back into a number unchanged.
    EXPECT_EQ(db.scalar("SELECT finterid FROM tblBillNoAdd WHERE fTypeId = 16").toString(), "0003");
    // Freed numbers are taken up only while this is on; otherwise the counter supplies the next
    // one.
    ctx.reuseFreedNumbers = true;
    const bills::SaveResult again = service().insert(invoiceHeader(QDate(2026, 1, 6)), {rawLine()});
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_EQ(again.billNo, "XSFP2026010003");
    // A reused sequence leaves the table, or it would be handed out twice.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblBillNoAdd WHERE fTypeId = 16").toInt(), 0);
    // Reuse does not advance the counter, so the next invoice continues with 0004 and no gap
    // appears.
    EXPECT_EQ(counter(), 3);
    EXPECT_EQ(service().insert(invoiceHeader(QDate(2026, 1, 6)), {rawLine()}).billNo, "XSFP2026010004");
}

// The window's own refusals before anything is written.
TEST_F(SalesInvoiceTest, WindowRefusesIncompleteInvoices) {
    kv::MsgBoxScript box;
    auto w = window();
    w->dateField()->setDate(QDate(2026, 1, 5));
    // Audit and print both need a stored invoice, so on a new one each stops with its own message.
    w->auditBill();
    EXPECT_EQ(box.last(), QStringLiteral("请先保存单据!"));
    w->toolbarAction("Print")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("请选保存单据!"));
    EXPECT_FALSE(header(*w, 1, "09.999"));
    EXPECT_EQ(box.last(), QStringLiteral("客户输入不正确"));
    // The field keeps the chosen id beside its text, so both are cleared to make the customer
    // truly empty.
    w->headerField(1)->edit()->clear();
    w->headerField(1)->fItemId.clear();
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleItem), "02.001"));
    // The customer and the quantities are both missing here, and the customer is reported first.
    // Each later attempt removes one obstacle and meets the next.
    EXPECT_FALSE(w->save());
    EXPECT_EQ(box.last(), QStringLiteral("客户不能为空"));
    ASSERT_TRUE(header(*w, 1, "01.001"));
    // An item alone doesn't make a line complete: quantity, boxes, pieces or square metres must be
    // given.
    EXPECT_FALSE(w->save());
    EXPECT_EQ(box.last(), QStringLiteral("第1行数量、箱、片、平方不能同时为空！"));
    w->dateField()->setDate(QDate(2025, 12, 31));
    // The line is now complete, so the date just before the period is the remaining obstacle.
    type(*w, 1, col(*w, bills::RoleQuantity), "2");
    EXPECT_FALSE(w->save());
    EXPECT_EQ(box.last(), QStringLiteral("不能保存以前期间的单据!"));
    EXPECT_EQ(invoices(), 0);
    // Counter and invoice count are those of the start, so no refused attempt reached the
    // numbering.
    EXPECT_EQ(counter(), 41);
}

// The result list and the criteria read the invoice's generated view: one row per line.
TEST_F(SalesInvoiceTest, ResultListAndCriteriaReadTheInvoiceView) {
    // A second item with quantity 4, set by position in rawLine's columns, so the invoice has two
    // rows to count and add up.
    bills::BillLineInput p = rawLine(Decimal(4));
    p.columns[0].second = kv::Value(kP);
    const bills::SaveResult r = service().insert(invoiceHeader(QDate(2026, 1, 5)), {rawLine(Decimal(40)), p});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // Run without conditions, so the figures cover the only invoice stored.
    const bills::QueryResult q =
        bills::BillQuery(db, settings.kind, bills::Viewer{1, true, 1}).run(bills::ConditionSql{}, {});
    EXPECT_EQ(q.billCount, 1);
    EXPECT_EQ(q.lineCount, 2);
    // Columns are found by field name because their order comes from the stored definitions; -1
    // means not found and stops the test before it is used as an index.
    int customer = -1, qty = -1;
    for (qsizetype i = 0; i < q.columns.size(); ++i) {
        if (q.columns[i].fieldName == QLatin1String("fcustomeridName")) customer = int(i);
        if (q.columns[i].fieldName == QLatin1String("fqty2")) qty = int(i);
    }
    ASSERT_GE(customer, 0);
    ASSERT_GE(qty, 0);
    EXPECT_EQ(q.lines[0].values[customer].toString(), QStringLiteral("上海美家建材有限公司"));
    // A column may have no total, so its presence is checked before it is read. Here it is 40 + 4
    // = 44.
    ASSERT_TRUE(q.totals[qty].has_value());
    EXPECT_EQ(*q.totals[qty], Decimal(44));
    QStringList fields;
    kv::Rows f = db.exec("SELECT fFieldName FROM tblFindInfoEntry2 WHERE fTypeId = 16");
    while (f.next()) fields << f.value(0).toString();
    // Without this an empty field list would let the loop below pass with nothing checked.
    ASSERT_FALSE(fields.isEmpty());
    for (const QString& field : fields) {
        SCOPED_TRACE(field.toStdString());
        // The condition 1 = 0 returns no rows, yet the database must still resolve the column
        // name, so a criterion that the view lacks throws.
        EXPECT_NO_THROW(db.exec(QStringLiteral("SELECT %1 FROM vSaleFP WHERE 1 = 0").arg(field)));
    }
}

// The line's item look-up offers raw materials only.
TEST_F(SalesInvoiceTest, ItemLookUpOffersRawMaterials) {
    auto w = window();
    QStringList offered;
    // The look-up blocks in a modal window, so the timer is started beforehand and works inside
    // that window's event loop.
    auto* timer = new QTimer(w.get());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        // Ticks that come before the look-up window is active do nothing; the next one tries again
        // 10 ms later.
        if (!m || m->objectName() != QLatin1String("frmBaseData")) return;
        // Stopped before the dialog closes, so the list can't be collected twice.
        timer->stop();
        auto* grid = m->findChild<QTableView*>(QStringLiteral("gridDetail"));
        for (int i = 0; grid && i < grid->model()->rowCount(); ++i)
            offered << grid->model()->index(i, 0).data().toString();
        // Ends the modal loop without choosing, which lets lookUpLineCell return.
        qobject_cast<QDialog*>(m)->reject();
    });
    timer->start();
    const int item = col(*w, bills::RoleItem);
    w->grid()->setCurrentIndex(w->gridModel()->index(0, item - 1));
    w->lookUpLineCell(item);
    // Finished goods such as 01.001 are missing, in line with what typing a code accepts.
    EXPECT_EQ(offered, (QStringList{"02.001", "02.002", "02.003", "03.001"}));
    // A cancelled look-up leaves the line as it was.
    EXPECT_TRUE(w->lines().text(1, item).isEmpty());
}

// The entry class opens the invoice window for the sales libraries' codes only, with the source
// commands in its 编辑 menu; the query window offers the invoice's date choices.
TEST_F(SalesInvoiceTest, EntryClassOpensTheInvoiceWindowAndItsQuery) {
    db.exec("UPDATE tblMaxBillNo SET fNewBillName = '增值税发票' WHERE fTypeId = 16");
    kv::MsgBoxScript box;
    salesinvoice::clsFP fp(&db);
    // The caption in the library's settings comes from the row renamed above, and the window and
    // query titles follow it.
    EXPECT_EQ(fp.library().settings().billCaption, QStringLiteral("增值税发票"));
    // Run on the window that the accepted code opens.
    const auto check = [&](bills::BillWindow& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("新增增值税发票"));
        for (const char* name : {"MenuSaleOrder", "MenuSaleNotice"}) {
            ASSERT_NE(w.menuAction(QLatin1String(name)), nullptr) << name;
            EXPECT_TRUE(w.menuAction(QLatin1String(name))->isVisible()) << name;
        }
        // square metres wait for a finished good
        EXPECT_TRUE(w.grid()->isColumnHidden(col(w, bills::RoleArea) - 1));
        EXPECT_FALSE(w.grid()->isColumnHidden(col(w, bills::RoleQuantity) - 1));
    };
    const QString code = QLatin1String(vusk::access::kSalesBillOpen);
    // The refused codes are the general one and the sales code in the other letter case, so codes
    // are compared case-sensitively. The conditional picks upper case when the code is already
    // lower case, to make the variant differ.
    billtest::expectEntryOpens(
        fp,
        {QLatin1String(vusk::access::kBillOpen), code.toLower() == code ? code.toUpper() : code.toLower()},
        code, check);

    QStringList periods;
    // Queued before findInfo is called, because that call blocks until the query window closes;
    // the lambda then runs inside the window's own event loop.
    QTimer::singleShot(0, [&] {
        auto* find = qobject_cast<bills::BillFindWindow*>(QApplication::activeModalWidget());
        if (!find) return;
        for (int i = 0; i < find->periodBox()->count(); ++i) periods << find->periodBox()->itemText(i);
        // The chosen entry and the title follow the choices in the same list, so a single
        // comparison covers them all.
        periods << find->periodBox()->currentText() << find->windowTitle();
        if (auto* label = find->findChild<QLabel*>(QStringLiteral("Label2_1"))) periods << label->text();
        find->reject();
    });
    fp.findInfo(QLatin1String(vusk::access::kSalesBillQuery));
    // 全部 stands twice: once as the fourth choice and once as the one preselected.
    EXPECT_EQ(periods, (QStringList{"今天", "本月", "今年", "全部", "全部", "增值税发票查询", "月份："}));
}

TEST_F(SalesInvoiceTest, ItemKindConditionOnlyNarrowsItems) {
    struct Case {
        int fieldType, classId;
        const char* code;
        int itemType;
        bool found;
    };
    // The code 01.001 exists both as a finished good in class 3 and as a customer in class 1. Item
    // type 2 keeps raw materials, 1 finished goods, and 0 sets no condition. The last case is the
    // customer: it is found despite type 2, because the condition applies to items alone.
    const Case cases[] = {
        {1, 3, "01.001", 2, false}, {1, 3, "02.001", 2, true}, {1, 3, "01.001", 0, true},
        {1, 3, "01.001", 1, true},  {1, 1, "01.001", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.classId).arg(c.code).arg(c.itemType).toStdString());
        EXPECT_EQ(bills::checkItemNumber(db, c.fieldType, c.classId, QString::fromLatin1(c.code), c.itemType)
                      .has_value(),
                  c.found);
    }
}

}  // namespace
