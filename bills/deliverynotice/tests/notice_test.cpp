/*
 * Follows delivery notices on a demo account set from the sales order that feeds them to the sales
 * issue that draws on them, through windows, pickers, the save service and the state service. An
 * order line counts in fNoticeQty what notices took, and a notice line counts in fOutQty what
 * issues took; those counters also decide which state changes are refused. Query windows are
 * modal, so a test queues a timer first and works in the window from there while the opening call
 * is still running. The source pickers and the session are shared by the whole program, which is
 * why the fixture saves and restores the pickers.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "basedata/basedatastore.h"
#include "bills/deliverynotice/clsnotice.h"
#include "bills/framework/billreport.h"
#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "bills/framework/codecheck.h"
#include "bills/framework/window/billfindwindow.h"
#include "bills/framework/window/billprint.h"
#include "bills/framework/window/billresultwindow.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/testsupport/billtest.h"
#include "bills/salesissue/clsscout.h"
#include "bills/salesorder/clssaleorder.h"
#include "common/accesscodes.h"
#include "common/appsettings.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/session.h"
#include "common/testsupport/kvtest.h"
#include "reportengine/report.h"
#include "reportengine/templatestore.h"
#include "reportengine/tests/reporttest.h"

using bills::BillOp;
using bills::BillWindow;
using bills::ColumnValue;
using kv::Decimal;

namespace {

using Lines = QList<QPair<qint64, qint64>>;

// The demo account set with T (01.001, 10 pieces a box, 0.36 m² a piece) with 50 m² worth 1000 in
// stock at 成品仓 and the raw material R (02.001, unit 张) with 20 worth 500; customers C (01.001)
// and D (01.002); no bills but that receipt.
class DeliveryNoticeTest : public billtest::DemoSetTest {
public:
    // Row ids of the demo account set. The walnut item gets no stock here, which the pricing test
    // needs.
    static constexpr int kT = 12, kR = 15, kWalnut = 13, kC = 21, kD = 22, kWarehouse = 1;

    void SetUp() override {
        DemoSetTest::SetUp();
        // These factors carry the quantities worked out in the tests: 3 boxes are 30 pieces, and
        // 30 pieces are 10.8 m².
        db.exec("UPDATE ICItem SET fzsper = 10, fzlper = 0.36 WHERE fitemid = 12");
        // Built after the base SetUp, because the entry class works on its database.
        notices = std::make_unique<deliverynotice::clsNotice>(&db);
        notice().periodStartDate = QStringLiteral("2026-01-01");
        issue = billtest::librarySettings(db, bills::kSalesIssue);
        ctx = billtest::saveContext();
        // every query window opens on 全部
        for (int kind : {bills::kSalesOrder, bills::kDeliveryNotice, bills::kSalesIssue})
            kv::IniFile(kv::sessionSettingsFile())
                .write(QStringLiteral("KvStock"), QStringLiteral("A1%1").arg(kind), QStringLiteral("3"));
        // The receipt is given with all its figures: 140 pieces would be 50.4 m² by the factor,
        // but 50 is stored, so 1000 / 50 gives a price of exactly 20.
        bills::BillLineInput t, r;
        t.columns << ColumnValue{"fitemid", kT} << ColumnValue{"fqty", Decimal(14)}
                  << ColumnValue{"fzs", Decimal(140)} << ColumnValue{"fweight", Decimal(50)}
                  << ColumnValue{"famount", Decimal(1000)};
        // A raw material has its quantity in fqty2 and no area, so there is an amount of 500 but
        // no price per square metre.
        r.columns << ColumnValue{"fitemid", kR} << ColumnValue{"fqty2", Decimal(20)}
                  << ColumnValue{"famount", Decimal(500)};
        billtest::receive(db, ctx, kWarehouse, {t, r});
    }
    // A notice of two lines with their rates, whose 税额 (价税合计 - 金额) the layout does not store:
    // 662.51 and 42.5.
    bills::SaveResult insertTaxedNotice() {
        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 10);
        h.fields << ColumnValue{"fcustomerid", kC};
        bills::BillLineInput t, r;
        // The rate does not lead to the same tax as the difference: 5527.44 x 0.12 is 663.29,
        // while 6189.95 - 5527.44 is 662.51. A reader that recomputes by the rate would therefore
        // be noticed.
        t.columns << ColumnValue{"fitemid", kT} << ColumnValue{"fqty", Decimal(10)}
                  << ColumnValue{"fzs", Decimal(100)} << ColumnValue{"fweight", Decimal(36)}
                  << ColumnValue{"fprice", Decimal::parse("153.54")}
                  << ColumnValue{"fTaxRate", Decimal::parse("0.12")}
                  << ColumnValue{"fTaxPrice", Decimal::parse("171.943")}
                  << ColumnValue{"famount", Decimal::parse("5527.44")}
                  << ColumnValue{"famountTax", Decimal::parse("6189.95")};
        r.columns << ColumnValue{"fitemid", kR} << ColumnValue{"fqty2", Decimal(10)}
                  << ColumnValue{"fprice", Decimal(25)} << ColumnValue{"fTaxRate", Decimal::parse("0.17")}
                  << ColumnValue{"fTaxPrice", Decimal::parse("29.25")} << ColumnValue{"famount", Decimal(250)}
                  << ColumnValue{"famountTax", Decimal::parse("292.5")};
        return service().insert(h, {t, r});
    }
    // The pickers go back to what they were before the test, and the entry class is released
    // before the base class takes down the database it works on.
    void TearDown() override {
        salesissue::sourceLinePicker() = savedIssuePicker;
        deliverynotice::orderLinePicker() = savedOrderPicker;
        notices.reset();
        DemoSetTest::TearDown();
    }

    // The settings inside the entry class itself, so windows opened by the tests and those opened
    // by the class share one set.
    bills::LibrarySettings& notice() { return notices->library().settings(); }

    // Opens a window without going through an entry class, so the commands that would come with it
    // are added here by kind. The settings are held by reference and must outlive the window.
    std::unique_ptr<BillWindow> window(bills::LibrarySettings& s, qint64 billId = 0) {
        return billtest::openWindow(s, billId, [&s](BillWindow& w) {
            if (s.kind.kind == bills::kSalesIssue) salesissue::addSourceCommands(w, s);
            if (s.kind.kind == bills::kDeliveryNotice) deliverynotice::addOrderCommand(w, s);
        });
    }

    // A new service on each call, so a change to ctx, such as typed numbers, applies from the next
    // call.
    bills::BillSaveService service(int kind = bills::kDeliveryNotice) {
        return bills::BillSaveService(db, *bills::billKind(kind), ctx);
    }
    bills::BillStateService states(int kind = bills::kDeliveryNotice) {
        return bills::BillStateService(db, *bills::billKind(kind), 1);
    }
    // The example sales order XSDD2026010012 of C, audited: T 5 boxes (50 pieces) at 50, R 10 at 25.
    bills::SaveResult saveExampleOrder() {
        // The counter holds the last number used: 11 here makes the order number 12, which the
        // messages checked later quote.
        db.exec("UPDATE tblMaxBillNo SET fBillNo = 11 WHERE fTypeId = 12");
        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 9);
        h.fields << ColumnValue{"fcustomerid", kC};
        bills::BillLineInput t, r;
        // The figures agree with each other: 50 pieces x 0.36 = 18 m², at 50 that is 900, and 17%
        // tax of 153 makes 1053.
        t.columns << ColumnValue{"fitemid", kT} << ColumnValue{"fqty", Decimal(5)}
                  << ColumnValue{"fzs", Decimal(50)} << ColumnValue{"fweight", Decimal(18)}
                  << ColumnValue{"fprice", Decimal(50)} << ColumnValue{"fTaxRate", Decimal::parse("0.17")}
                  << ColumnValue{"fTaxPrice", Decimal::parse("58.5")} << ColumnValue{"famount", Decimal(900)}
                  << ColumnValue{"famountTax", Decimal(1053)} << ColumnValue{"fTax", Decimal(153)};
        r.columns << ColumnValue{"fitemid", kR} << ColumnValue{"fqty2", Decimal(10)}
                  << ColumnValue{"fprice", Decimal(25)} << ColumnValue{"fTaxPrice", Decimal(25)}
                  << ColumnValue{"famount", Decimal(250)} << ColumnValue{"famountTax", Decimal(250)};
        const bills::SaveResult o = service(bills::kSalesOrder).insert(h, {t, r});
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        // The picker for notices offers audited orders only, so an order left open would never be
        // listed.
        EXPECT_TRUE(states(bills::kSalesOrder).run(BillOp::Audit, {o.id}).ok);
        return o;
    }
    // An audited sales order of `customer` with one line of `item` (pieces for finished goods).
    qint64 saveOrder(int customer, int item, const Decimal& qty) {
        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 9);
        h.fields << ColumnValue{"fcustomerid", customer};
        bills::BillLineInput l;
        // The ordered amount goes into the field by which the item is counted: pieces for the
        // finished good, the quantity for the raw material.
        l.columns << ColumnValue{"fitemid", item} << ColumnValue{item == kT ? "fzs" : "fqty2", qty};
        const bills::SaveResult o = service(bills::kSalesOrder).insert(h, {l});
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        EXPECT_TRUE(states(bills::kSalesOrder).run(BillOp::Audit, {o.id}).ok);
        return o.id;
    }
    // A notice of `customer` with a line of `item` drawn on the order line (order, 1); 0 0: no link.
    bills::SaveResult saveNotice(int customer, int item, const Decimal& zs, const Decimal& qty2, qint64 order,
                                 bool red = false) {
        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 10);
        // The flag marks the notice as red but does not negate anything here; callers pass the
        // quantities with their sign, such as -3.
        h.red = red;
        h.fields << ColumnValue{"fcustomerid", customer};
        bills::BillLineInput l;
        // Both measures are stored whatever the item is, so a test can fill both and see which one
        // is counted.
        l.columns << ColumnValue{"fitemid", item} << ColumnValue{"fzs", zs} << ColumnValue{"fqty2", qty2}
                  << ColumnValue{"fAInterId", order} << ColumnValue{"fAEntryId", order ? 1 : 0};
        const bills::SaveResult n = service().insert(h, {l});
        EXPECT_TRUE(n.ok) << n.message.toStdString();
        return n;
    }
    // The field name becomes part of the SQL text, while the order and line ids are bound as
    // values.
    Decimal orderLine(const char* field, qint64 id, int entry) {
        return db.scalarDecimal(
            QStringLiteral("SELECT %1 FROM icorderbillentry WHERE finterid = ? AND fentryid = ?").arg(field),
            {qlonglong(id), entry});
    }
    Decimal noticeLine(const char* field, qint64 id, int entry) {
        return db.scalarDecimal(
            QStringLiteral("SELECT %1 FROM ICNoticeBillentry WHERE finterid = ? AND fentryid = ?").arg(field),
            {qlonglong(id), entry});
    }
    QString checkNote(qint64 id) {
        return db.scalar("SELECT fCheckNote FROM ICNoticeBill WHERE finterid = ?", {qlonglong(id)})
            .toString();
    }
    // Runs `call` while the picker it opens is answered by `answer` (then closed).
    static void whilePicking(const std::function<void()>& call,
                             const std::function<void(bills::BillFindWindow&)>& answer) {
        // The timer is queued before call(), which does not return while the window is open. It
        // then runs in the window's own event loop, and the reject() at its end is what lets
        // call() return.
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* find = qobject_cast<bills::BillFindWindow*>(QApplication::activeModalWidget());
            // Null when no window or one of another type came up; opened then stays false and the
            // check after call() fails.
            if (!find) return;
            opened = true;
            answer(*find);
            find->reject();
        });
        call();
        EXPECT_TRUE(opened);
    }
    static Lines listed(bills::BillFindWindow& find) {
        // The query has to run first, as it fills the result window read below.
        EXPECT_TRUE(find.runQuery());
        Lines lines;
        bills::BillResultModel* m = find.resultWindow()->model();
        // Rows without a bill line behind them give null and are left out, so the list holds pairs
        // of bill id and line id only.
        for (int r = 0; r < m->rowCount(); ++r)
            if (const bills::ResultLine* l = m->line(r)) lines << qMakePair(l->billId, l->entryId);
        return lines;
    }
    // Adds whole rows one after another to the selection without clearing it, so several lines can
    // be picked together.
    static void select(bills::BillResultWindow& list, const QList<int>& rows) {
        for (int r : rows)
            list.grid()->selectionModel()->select(list.model()->index(r, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    std::unique_ptr<deliverynotice::clsNotice> notices;
    bills::LibrarySettings issue;
    bills::SaveContext ctx;
    // Copied when the fixture is constructed, before any test code could replace the picker;
    // TearDown assigns the copy back.
    std::function<void(bills::LibrarySettings&, int, QString*, QString*)> savedIssuePicker =
        salesissue::sourceLinePicker();
    std::function<void(bills::LibrarySettings&, QString*, QString*)> savedOrderPicker =
        deliverynotice::orderLinePicker();
};

TEST_F(DeliveryNoticeTest, ANoticeOfOrderLinesKeepsTheNotifiedQuantitiesThroughEveryOperation) {
    kv::MsgBoxScript box;
    const bills::SaveResult o = saveExampleOrder();
    ASSERT_EQ(o.billNo, "XSDD2026010012");
    // The next notice therefore gets 42, which is looked for in its number, in fBillNumber and
    // again after its deletion.
    db.exec("UPDATE tblMaxBillNo SET fBillNo = 41 WHERE fTypeId = 13");

    auto w = window(notice());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("发货通知单新增"));
    w->dateField()->setDate(QDate(2026, 1, 10));
    const QString code = QLatin1String(bills::kPickAccessCode);
    bool auditFixed = false;
    Lines offered;
    whilePicking([&] { w->menuAction("MenuSaleOrder")->trigger(); },
                 [&](bills::BillFindWindow& find) {
                     // Read while the picker is open and kept in a variable, since the window is
                     // gone when the check is made. The audit choice must be locked on audited
                     // bills.
                     auditFixed = !find.auditBox()->isEnabled() && find.auditBox()->currentText() == "审核";
                     offered = listed(find);
                     select(*find.resultWindow(), {0, 1});
                     EXPECT_TRUE(find.resultWindow()->pickLines());
                 });
    EXPECT_TRUE(auditFixed);
    EXPECT_EQ(offered, (Lines{{o.id, 1}, {o.id, 2}}));
    // the order's header and its full quantities, each line linked to its order line
    EXPECT_EQ(w->headerField(1)->fItemId, "21,%,01.001");
    EXPECT_EQ(w->lines().cell(1, col(*w, bills::RoleOrderBillNo)),
              (bills::LineCell{o.billNo, QString::number(o.id), "1"}));
    EXPECT_EQ(w->lines().cell(2, col(*w, bills::RoleOrderBillNo)),
              (bills::LineCell{o.billNo, QString::number(o.id), "2"}));
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RolePieces)), Decimal(50));
    EXPECT_EQ(w->lines().number(2, col(*w, bills::RoleQuantity)), Decimal(10));
    EXPECT_FALSE(hidden(*w, bills::RoleQuantity));  // a raw material came in
    // The lines taken over are not stored yet, so the window has to count as changed.
    EXPECT_TRUE(w->isChanged());

    // Fewer boxes than ordered: 3 x 10 = 30 pieces and 30 x 0.36 = 10.8 m² follow from the typed
    // 3.
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleBoxes), "3"));
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RolePieces)), Decimal(30));
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleArea)), Decimal::parse("10.8"));
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleAmount)), Decimal(540));  // 10.8 m² at 50
    // The raw material is priced by its quantity: 4 x 25 = 100.
    ASSERT_TRUE(type(*w, 2, col(*w, bills::RoleQuantity), "4"));
    EXPECT_EQ(w->lines().number(2, col(*w, bills::RoleAmount)), Decimal(100));
    ASSERT_TRUE(w->save()) << box.last().toStdString();
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    EXPECT_EQ(w->billNoField()->text(), "FHTZ2026010042");
    const qint64 id = w->currentBillId();
    // The running part is stored apart from the full number, as text with its leading zeros.
    EXPECT_EQ(
        db.scalar("SELECT fBillNumber FROM ICNoticeBill WHERE finterid = ?", {qlonglong(id)}).toString(),
        "0042");
    EXPECT_EQ(db.scalar("SELECT fcustomerid FROM ICNoticeBill WHERE finterid = ?", {qlonglong(id)}).toInt(),
              kC);
    // The link to the order line is kept as bill id and line number, which is how the save finds
    // the counters to move.
    EXPECT_EQ(noticeLine("fAInterId", id, 1), Decimal(int64_t(o.id)));
    EXPECT_EQ(noticeLine("fAEntryId", id, 2), Decimal(2));
    EXPECT_EQ(orderLine("fNoticeQty", o.id, 1), Decimal(30));  // pieces of a finished good
    EXPECT_EQ(orderLine("fNoticeQty", o.id, 2), Decimal(4));   // the quantity of a raw material
    // both lines are still open: 30 < 50, 4 < 10
    whilePicking([&] { w->menuAction("MenuSaleOrder")->trigger(); },
                 [&](bills::BillFindWindow& find) { offered = listed(find); });
    EXPECT_EQ(offered, (Lines{{o.id, 1}, {o.id, 2}}));

    // a change takes the old lines back and applies the new ones
    ASSERT_TRUE(type(*w, 1, col(*w, bills::RoleBoxes), "4"));
    ASSERT_TRUE(w->save()) << box.last().toStdString();
    EXPECT_EQ(box.last(), QStringLiteral("数据修改成功！"));
    // Without taking the old lines back first, the counters would read 30 + 40 = 70 and 4 + 4 = 8.
    EXPECT_EQ(orderLine("fNoticeQty", o.id, 1), Decimal(40));
    EXPECT_EQ(orderLine("fNoticeQty", o.id, 2), Decimal(4));

    // audited with an opinion, which holds a quote and is stored as typed
    const QString opinion = QStringLiteral("同意，请于'周五'前发货");
    // Replaces the question for the opinion, so the audit runs without a dialog; an empty optional
    // would stand for a cancelled one.
    w->askAuditNote = [&] { return std::optional<QString>(opinion); };
    w->toolbarAction("Check")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("审核成功!"));
    EXPECT_TRUE(w->isReadOnly());
    EXPECT_EQ(checkNote(id), opinion);
    ASSERT_NE(w->checkNoteField(), nullptr);
    EXPECT_EQ(w->checkNoteField()->text(), opinion);
    w.reset();
    // While notices have counted on its lines the order must stay audited, and the message names
    // the order.
    EXPECT_EQ(states(bills::kSalesOrder).run(BillOp::UndoAudit, {o.id}).message,
              QStringLiteral("编号为:XSDD2026010012的单据已经下达通知单!操作不成功"));

    // the sales issue takes the T line through the notice picker: audited, normal notice lines
    auto out = window(issue);
    out->dateField()->setDate(QDate(2026, 1, 11));
    whilePicking([&] { out->menuAction("MenuSaleNotice")->trigger(); },
                 [&](bills::BillFindWindow& find) {
                     EXPECT_EQ(listed(find), (Lines{{id, 1}, {id, 2}}));
                     select(*find.resultWindow(), {0});
                     EXPECT_TRUE(find.resultWindow()->pickLines());
                 });
    // The issue line carries two links, one to the notice line it was picked from and one to the
    // order line behind that. Both are needed for the save to move fOutQty in both places.
    EXPECT_EQ(out->lines().cell(1, col(*out, bills::RoleOrderBillNo)),
              (bills::LineCell{o.billNo, QString::number(o.id), "1"}));
    EXPECT_EQ(out->lines().cell(1, col(*out, bills::RoleNoticeBillNo)),
              (bills::LineCell{"FHTZ2026010042", QString::number(id), "1"}));
    EXPECT_EQ(out->lines().number(1, col(*out, bills::RolePieces)), Decimal(40));
    ASSERT_TRUE(header(*out, 4, "01"));
    ASSERT_TRUE(out->save()) << box.last().toStdString();
    const qint64 issued = out->currentBillId();
    out.reset();
    // The 40 pieces issued are counted on the notice line and on the order line alike.
    EXPECT_EQ(noticeLine("fOutQty", id, 1), Decimal(40));
    EXPECT_EQ(orderLine("fOutQty", o.id, 1), Decimal(40));
    // An issue now draws on the notice, so its audit cannot be undone until that issue is gone.
    EXPECT_EQ(states().run(BillOp::UndoAudit, {id}).message,
              QStringLiteral("编号为:FHTZ2026010042的单据已经出库!操作不成功"));
    // the loaded notice shows what was issued
    auto shown = window(notice(), id);
    EXPECT_EQ(shown->lines().number(1, col(*shown, bills::RoleIssuedQuantity)), Decimal(40));
    EXPECT_EQ(shown->checkNoteField()->text(), opinion);
    shown.reset();

    // Deleting the issue takes its 40 pieces back to 0, which frees the notice again; undoing the
    // audit then clears the opinion too.
    ASSERT_TRUE(states(bills::kSalesIssue).run(BillOp::Delete, {issued}).ok);
    EXPECT_TRUE(noticeLine("fOutQty", id, 1).isZero());
    ASSERT_TRUE(states().run(BillOp::UndoAudit, {id}).ok);
    EXPECT_EQ(checkNote(id), QString());
    // One state change and the notified quantities it must leave on the finished goods line and on
    // the raw material line.
    struct Step {
        BillOp op;
        int t, r;  // fNoticeQty of the order lines afterwards
    };
    // The order matters, as each step starts from the state left by the one before. Void takes 40
    // and 4 back and Reenable applies them again; the second round would show a quantity taken or
    // applied twice. The delete starts from a normal notice and has to take the quantities back
    // itself.
    for (const Step& s : {Step{BillOp::Void, 0, 0}, Step{BillOp::Reenable, 40, 4}, Step{BillOp::Void, 0, 0},
                          Step{BillOp::Reenable, 40, 4}, Step{BillOp::Delete, 0, 0}}) {
        const bills::OpResult r = states().run(s.op, {id});
        ASSERT_TRUE(r.ok) << int(s.op) << r.message.toStdString();
        EXPECT_EQ(orderLine("fNoticeQty", o.id, 1), Decimal(s.t)) << int(s.op);
        EXPECT_EQ(orderLine("fNoticeQty", o.id, 2), Decimal(s.r)) << int(s.op);
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM ICNoticeBillentry WHERE finterid = ?", {qlonglong(id)}).toInt(),
              0);
    // The running number of the deleted notice is put aside in tblBillNoAdd, where the column
    // finterid holds it.
    EXPECT_EQ(db.scalar("SELECT finterid FROM tblBillNoAdd WHERE fTypeId = 13").toString(), "0042");
    // with nothing notified the order's audit can be undone
    EXPECT_TRUE(states(bills::kSalesOrder).run(BillOp::UndoAudit, {o.id}).ok);
}

// The counted amount of a notice line: pieces for finished goods, the quantity otherwise; a red
// notice's negative pieces are taken back by adding them; nothing caps the notified quantity.
TEST_F(DeliveryNoticeTest, NotifiedQuantityCountsByTheItemsKind) {
    struct Case {
        const char* what;
        int item;
        const char* zs;
        const char* qty2;
        bool red;
        const char* notified;  // after the save; the delete brings it back to 0
    };
    // The first two rows fill both measures with 10 and 2.5, so the result tells which one was
    // counted: 10 for the finished good, 2.5 for the raw material.
    const Case cases[] = {
        {"finished goods count pieces", kT, "10", "2.5", false, "10"},
        {"raw material counts the quantity", kR, "10", "2.5", false, "2.5"},
        {"red finished goods", kT, "-3", "0", true, "-3"},
        {"red raw material", kR, "0", "-1.5", true, "-1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new order for each case, so its counter starts at 0 and the result belongs to this
        // notice alone.
        const qint64 order = saveOrder(kC, c.item, Decimal(100));
        const bills::SaveResult n =
            saveNotice(kC, c.item, Decimal::parse(c.zs), Decimal::parse(c.qty2), order, c.red);
        EXPECT_EQ(orderLine("fNoticeQty", order, 1), Decimal::parse(c.notified));
        // For a red notice the delete takes back -3, that is 0 after -3 + 3; subtracting an
        // absolute value would end at -6.
        ASSERT_TRUE(states().run(BillOp::Delete, {n.id}).ok);
        EXPECT_TRUE(orderLine("fNoticeQty", order, 1).isZero());
    }
    // two notices of 60 on a line of 100
    const qint64 order = saveOrder(kC, kR, Decimal(100));
    // 60 + 60 = 120 on an order of 100: both saves are accepted and the counter goes past the
    // ordered quantity.
    saveNotice(kC, kR, Decimal(), Decimal(60), order);
    saveNotice(kC, kR, Decimal(), Decimal(60), order);
    EXPECT_EQ(orderLine("fNoticeQty", order, 1), Decimal(120));
    // a line without a source moves no order line
    saveNotice(kC, kR, Decimal(), Decimal(7), 0);
    EXPECT_EQ(orderLine("fNoticeQty", order, 1), Decimal(120));
    // a notice of another customer than its order's is refused and leaves nothing behind
    const qint64 before = db.scalar("SELECT count(*) FROM ICNoticeBill").toLongLong();
    bills::BillHeaderInput h;
    h.date = QDate(2026, 1, 10);
    h.fields << ColumnValue{"fcustomerid", kD};
    bills::BillLineInput l;
    // The line points at an order of customer C while the header names customer D.
    l.columns << ColumnValue{"fitemid", kR} << ColumnValue{"fqty2", Decimal(1)}
              << ColumnValue{"fAInterId", order} << ColumnValue{"fAEntryId", 1};
    const bills::SaveResult other = service().insert(h, {l});
    EXPECT_FALSE(other.ok);
    EXPECT_TRUE(other.message.endsWith(QStringLiteral("的客户与本单据不同,操作不成功！")))
        << other.message.toStdString();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM ICNoticeBill").toLongLong(), before);
    EXPECT_EQ(orderLine("fNoticeQty", order, 1), Decimal(120));
}

TEST_F(DeliveryNoticeTest, PickerListsAuditedNormalLinesAndReturnsEmptyListsWhenClosedWithout) {
    kv::MsgBoxScript box;
    const qint64 order = saveOrder(kC, kR, Decimal(100));
    bills::BillHeaderInput h;
    h.date = QDate(2026, 1, 10);
    h.fields << ColumnValue{"fcustomerid", kC};
    bills::BillLineInput a, b;
    // One line is linked to an order and the other is not; the picker has to list both, because it
    // goes by the notice's state and not by a source.
    a.columns << ColumnValue{"fitemid", kR} << ColumnValue{"fqty2", Decimal(1)}
              << ColumnValue{"fAInterId", order} << ColumnValue{"fAEntryId", 1};
    b.columns << ColumnValue{"fitemid", kT} << ColumnValue{"fzs", Decimal(10)};
    const qint64 audited = service().insert(h, {a, b}).id;
    ASSERT_TRUE(states().run(BillOp::Audit, {audited}).ok);
    // One open and one void notice stand beside the audited one, and neither may be offered.
    const qint64 open = saveNotice(kC, kR, Decimal(), Decimal(2), 0).id;
    const qint64 voided = saveNotice(kC, kR, Decimal(), Decimal(3), 0).id;
    ASSERT_TRUE(states().run(BillOp::Void, {voided}).ok);
    ASSERT_GT(open, 0);

    deliverynotice::clsNotice picker(&db);
    const QString code = QLatin1String(bills::kPickAccessCode);
    // A filter of blanks adds no condition, so both audited lines are offered.
    whilePicking([&] { picker.findInfo1(code, QStringLiteral("  ")); },
                 [&](bills::BillFindWindow& find) {
                     EXPECT_EQ(listed(find), (Lines{{audited, 1}, {audited, 2}}));
                     select(*find.resultWindow(), {0, 1});
                     EXPECT_TRUE(find.resultWindow()->pickLines());
                 });
    // The two lists run in parallel and the bill id is repeated for each line: two lines of a
    // notice 7 give "7,7" and "1,2".
    EXPECT_EQ(picker.ReturnString, QStringLiteral("%1,%1").arg(audited));
    EXPECT_EQ(picker.ReturnString1, "1,2");
    // closed without a pick, after the pick before: nothing
    whilePicking([&] { picker.findInfo1(code, QStringLiteral("  ")); },
                 [&](bills::BillFindWindow& find) { EXPECT_EQ(listed(find).size(), 2); });
    // The same object still held the ids of the pick before, so it has to empty both strings
    // itself; otherwise the caller would take those lines a second time.
    EXPECT_TRUE(picker.ReturnString.isEmpty());
    EXPECT_TRUE(picker.ReturnString1.isEmpty());

    // a plain query after the picker: the audit and void choices are free again
    bool free = false;
    QTimer::singleShot(0, [&] {
        auto* find = qobject_cast<bills::BillFindWindow*>(QApplication::activeModalWidget());
        if (!find) return;
        // The picker fixes these choices, and the same library object is used again here, so the
        // lock must not carry over.
        free = find->auditBox()->isEnabled() && find->voidBox()->isEnabled();
        find->reject();
    });
    picker.findInfo(QLatin1String(vusk::access::kSalesBillQuery));
    EXPECT_TRUE(free);

    // a wrong code opens nothing and returns nothing
    deliverynotice::clsNotice fresh(&db);
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            opened = true;
            // Closes a window that should not have come up, as the test would otherwise hang in
            // its event loop.
            m->close();
        }
    });
    fresh.findInfo1(QLatin1String(vusk::access::kBillQuery), QStringLiteral("  "));
    // When no window opens there is no event loop to fire the timer. It has to run here, before
    // the local variable it refers to is gone.
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(fresh.ReturnString.isEmpty());
}

TEST_F(DeliveryNoticeTest, TheResultListAsksForTheOpinionAndCancelAuditsWithNone) {
    kv::MsgBoxScript box;
    const qint64 id = saveNotice(kC, kR, Decimal(), Decimal(2), 0).id;
    // What the question returns and what fCheckNote must hold afterwards; an empty optional stands
    // for a cancelled question.
    struct Audit {
        std::optional<QString> answer;
        QString stored;
    };
    // The last opinion contains single and double quotes, which must reach the database unchanged.
    const Audit audits[] = {{std::nullopt, QString()},
                            {QStringLiteral("可以"), QStringLiteral("可以")},
                            {QStringLiteral("O'Brien \"ok\""), QStringLiteral("O'Brien \"ok\"")}};
    for (const Audit& a : audits) {
        int asked = 0;
        // The whole audit and undo runs inside this timer, while findInfo further down is still
        // open.
        QTimer::singleShot(0, [&] {
            auto* find = qobject_cast<bills::BillFindWindow*>(QApplication::activeModalWidget());
            if (!find) return;
            EXPECT_TRUE(find->runQuery());
            bills::BillResultWindow& list = *find->resultWindow();
            // Set on the result list, which asks for itself and does not use the hook of the
            // notice window.
            list.askAuditNote = [&] {
                ++asked;
                return a.answer;
            };
            select(list, {0});
            EXPECT_TRUE(list.runOperation(BillOp::Audit));
            EXPECT_EQ(box.last(), QStringLiteral("审核成功!"));
            EXPECT_EQ(checkNote(id), a.stored);
            select(list, {0});
            // Undoing the audit brings the notice back to open, so the next case can audit the
            // same one.
            EXPECT_TRUE(list.runOperation(BillOp::UndoAudit)) << box.last().toStdString();
            find->reject();
        });
        // Runs before the timer, which fires only once findInfo has opened its window. The old
        // text shows that an audit with a cancelled question clears the field and does not just
        // leave it alone.
        db.exec("UPDATE ICNoticeBill SET fCheckNote = 'old' WHERE finterid = ?", {qlonglong(id)});
        notices->findInfo(QLatin1String(vusk::access::kSalesBillQuery));
        EXPECT_EQ(asked, 1);  // the undo asks nothing
        EXPECT_EQ(checkNote(id), QString());
        EXPECT_EQ(db.scalar("SELECT fstatus FROM ICNoticeBill WHERE finterid = ?", {qlonglong(id)}).toInt(),
                  0);
    }
}

TEST_F(DeliveryNoticeTest, PickedItemsArePricedAtTheirStocksAmountPerSquareMetre) {
    kv::MsgBoxScript box;
    // An empty optional means that no price can be given, which is not the same as a price of 0.
    struct Case {
        int item;
        std::optional<Decimal> price;
    };
    // 50 m² worth 1000; square metres 0; no stock at all
    for (const Case& c : {Case{kT, Decimal(20)}, Case{kR, std::nullopt}, Case{kWalnut, std::nullopt}})
        EXPECT_EQ(bills::stockPricePerArea(db, c.item), c.price) << c.item;

    kv::basedata::ItemInputRow t, r;
    t.itemId = kT;
    t.qty = Decimal(2);
    r.itemId = kR;
    r.qty = Decimal(3);
    // The picked items wait in the input buffer, from which the window fetches them in the lookup
    // below.
    kv::basedata::ItemInputBuffer::replace(db, 1, {t, r});
    auto w = window(notice());
    // Takes the place of the item picker. The key -1 names no item; it makes the window load the
    // buffered items.
    w->pick = [](int, int, const QString&, bool, QString* key, QString*) {
        *key = QStringLiteral("-1");
        return true;
    };
    w->grid()->setCurrentIndex(w->gridModel()->index(0, col(*w, bills::RoleItem) - 1));
    w->lookUpLineCell(col(*w, bills::RoleItem));
    EXPECT_EQ(w->lines().text(1, col(*w, bills::RoleItem)), "01.001");
    // Unlike the amount adjustment, a notice takes over the picked quantity, so 2 boxes lead to 20
    // pieces and 7.2 m².
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleBoxes)), Decimal(2));
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleUnitPrice)), Decimal(20));
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleAmount)), Decimal(144));  // 7.2 m² at 20
    EXPECT_EQ(w->lines().text(2, col(*w, bills::RoleItem)), "02.001");
    EXPECT_EQ(w->lines().number(2, col(*w, bills::RoleQuantity)), Decimal(3));
    // Without a stock price the cell stays empty and does not show 0.
    EXPECT_TRUE(w->lines().text(2, col(*w, bills::RoleUnitPrice)).isEmpty());
    EXPECT_FALSE(hidden(*w, bills::RoleQuantity));
    // a notice has no warehouse: the batch picker lists the item's stock in every warehouse
    qint64 pickedItem = 0, warehouse = -1;
    w->pickBatch = [&](qint64 item, qint64 stock) {
        pickedItem = item;
        warehouse = stock;
        return QStringLiteral("B-7");
    };
    w->grid()->setCurrentIndex(w->gridModel()->index(0, col(*w, bills::RoleBatchNo) - 1));
    w->lookUpLineCell(col(*w, bills::RoleBatchNo));
    EXPECT_EQ(pickedItem, kT);
    EXPECT_EQ(warehouse, 0);
    EXPECT_EQ(w->lines().text(1, col(*w, bills::RoleBatchNo)), "B-7");
    billtest::closeDiscarding(*w, box);
}

// The layout stores no 税额: a saved and audited notice shows it again when reopened, per line and in the
// 合计 row, as the line held it when typed (价税合计 - 金额), and the window counts as unchanged.
TEST_F(DeliveryNoticeTest, AReopenedNoticeShowsTheTaxItDoesNotStore) {
    const bills::SaveResult n = insertTaxedNotice();
    ASSERT_TRUE(n.ok) << n.message.toStdString();
    ASSERT_TRUE(states().run(BillOp::Audit, {n.id}).ok);

    kv::MsgBoxScript box;
    auto w = window(notice(), n.id);
    const int tax = col(*w, bills::RoleTax);
    // The tax has a column in the window although the notice's table does not store it, so its
    // number has to be valid before it is used.
    ASSERT_GT(tax, 0);
    EXPECT_EQ(w->lines().number(1, tax), Decimal::parse("662.51"));
    EXPECT_EQ(w->lines().displayText(1, tax), QStringLiteral("662.51"));
    EXPECT_EQ(w->lines().number(2, tax), Decimal::parse("42.5"));
    // The first line after the two stored ones stays empty and must not show a tax of 0.
    EXPECT_TRUE(w->lines().text(3, tax).isEmpty());
    // 662.51 + 42.5 = 705.01, the sum of the values worked out on loading.
    EXPECT_EQ(w->lines().totals().value(tax), Decimal::parse("705.01"));
    // Filling in the tax must not count as an edit, or closing a notice that was merely looked at
    // would ask about saving.
    EXPECT_FALSE(w->isChanged());
    EXPECT_TRUE(box.texts().isEmpty());
}

// A template that prints the 税额 the layout does not store shows it as the reopened bill does: per line
// and in its sum.
TEST_F(DeliveryNoticeTest, APrintedNoticeShowsTheTaxItDoesNotStore) {
    const bills::SaveResult n = insertTaxedNotice();
    ASSERT_TRUE(n.ok) << n.message.toStdString();

    // the seeded template with a 税额 column in place of 备注
    kvreport::TemplateStore store(db, kvreport::TemplateTable::Bill);
    QJsonObject doc =
        QJsonDocument::fromJson(store.content(bills::kDeliveryNotice).value_or(QByteArray())).object();
    // Qt's JSON values are copies, so the changed arrays and objects have to be inserted back into
    // the document at each level.
    QJsonArray fields = doc.value("fields").toArray();
    // The template lists its fields apart from its columns, so the tax is added to both.
    fields.append(QJsonObject{{"name", "fTax"}, {"type", 5}});
    doc.insert("fields", fields);
    QJsonObject detail = doc.value("detail").toObject();
    QJsonArray columns;
    // Exchanges the one column and copies the others, which keeps their order and number.
    for (const QJsonValue c : detail.value("columns").toArray())
        columns.append(c.toObject().value("field").toString() == QLatin1String("fmemory")
                           ? QJsonObject{{"title", QStringLiteral("税额")},
                                         {"field", "fTax"},
                                         {"width", 18},
                                         {"align", "right"},
                                         {"format", "#,##0.00"},
                                         {"sum", true}}
                           : c);
    detail.insert("columns", columns);
    doc.insert("detail", detail);
    // Has to be stored before the report is prepared and printed, as both are given the bill kind
    // and not this document.
    store.store(bills::kDeliveryNotice, QJsonDocument(doc).toJson(QJsonDocument::Compact));

    QString error;
    // Checks the prepared data first, so a wrong tax can be told apart from a fault in the
    // template or the print.
    const auto report = bills::prepareBillReport(db, bills::kDeliveryNotice, n.id, &error);
    ASSERT_TRUE(report) << error.toStdString();
    ASSERT_EQ(report->recordCount(), 2);
    EXPECT_EQ(report->value(0, QStringLiteral("fTax")).value<Decimal>(), Decimal::parse("662.51"));
    EXPECT_EQ(report->value(1, QStringLiteral("fTax")).value<Decimal>(), Decimal::parse("42.5"));

    kv::MsgBoxScript box;
    const QString pdf = kvtest::scratchDir() + QStringLiteral("/notice-tax.pdf");
    ASSERT_TRUE(bills::printBillToPdf(db, bills::kDeliveryNotice, n.id, pdf)) << box.last().toStdString();
    const QString text = reporttest::pdfText(pdf);
    // The column's format turns 42.5 into 42.50; 705.01 is the value of no single line and can
    // only come from the sum.
    for (const char* figure : {"662.51", "42.50", "705.01"})
        EXPECT_TRUE(text.contains(QLatin1String(figure))) << figure << "\n" << text.toStdString();
}

TEST_F(DeliveryNoticeTest, EveryRefusalShowsItsText) {
    kv::MsgBoxScript box;
    // Stores one notice under the typed number FH-1, which the duplicate checks below run into.
    // The switch goes back at once, so later notices are numbered by the counter.
    ctx.typedNumbers = true;
    bills::BillHeaderInput h;
    h.date = QDate(2026, 1, 8);
    h.typedBillNo = "FH-1";
    h.fields << ColumnValue{"fcustomerid", kC};
    bills::BillLineInput l;
    l.columns << ColumnValue{"fitemid", kR} << ColumnValue{"fqty2", Decimal(4)};
    ASSERT_TRUE(service().insert(h, {l}).ok);
    ctx.typedNumbers = false;
    billtest::expectCustomerBillWindowRefusals([&] { return window(notice()); }, box, QStringLiteral("FH-1"));
    // Still the one notice from above: none of the refused windows stored anything.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM ICNoticeBill").toInt(), 1);

    // a shown notice that another user changed meanwhile
    struct Changed {
        const char* what;
        std::function<void(qint64)> change;
        const char* text;
    };
    const QList<Changed> changes = {
        {"typed number of another notice",
         [&](qint64) {
             kv::session().isUpdateBillNo = 1;
             ctx.typedNumbers = true;
         },
         "编号不能重复!"},
        {"deleted", [&](qint64 id) { ASSERT_TRUE(states().run(BillOp::Delete, {id}).ok); }, "数据读取错误!"},
        {"audited", [&](qint64 id) { ASSERT_TRUE(states().run(BillOp::Audit, {id}).ok); },
         "该单据已经审核,不能修改,操作不成功"},
        {"voided", [&](qint64 id) { ASSERT_TRUE(states().run(BillOp::Void, {id}).ok); },
         "该单据已经作废,不能修改,操作不成功！"},
    };
    for (const Changed& c : changes) {
        SCOPED_TRACE(c.what);
        const qint64 id = saveNotice(kC, kR, Decimal(), Decimal(1), 0).id;
        // The window loads the notice before the change is made, so the save has to look at the
        // stored state again and not at what it loaded.
        auto shown = window(notice(), id);
        c.change(id);
        // True in the first case only; the others keep the number they were saved with.
        if (kv::session().isUpdateBillNo == 1) shown->billNoField()->setText("FH-1");
        type(*shown, 1, col(*shown, bills::RoleQuantity), "7");
        box.clear();
        EXPECT_FALSE(shown->save());
        EXPECT_EQ(box.last(), QString::fromUtf8(c.text));
        // Put back on every pass, otherwise the next cases would run with typed numbers as well.
        kv::session().isUpdateBillNo = 0;
        ctx.typedNumbers = false;
        billtest::closeDiscarding(*shown, box);
    }

    // the list's state changes, by the state and by what issues took of the lines
    const qint64 audited = saveNotice(kC, kR, Decimal(), Decimal(1), 0).id;
    ASSERT_TRUE(states().run(BillOp::Audit, {audited}).ok);
    const qint64 open = saveNotice(kC, kR, Decimal(), Decimal(1), 0).id;
    const qint64 voided = saveNotice(kC, kR, Decimal(), Decimal(1), 0).id;
    ASSERT_TRUE(states().run(BillOp::Void, {voided}).ok);
    const qint64 issued = saveNotice(kC, kR, Decimal(), Decimal(1), 0).id;
    // Sets the counter directly instead of saving an issue, since the refusal goes by the issued
    // quantity on the notice's line.
    db.exec("UPDATE ICNoticeBillentry SET fOutQty = 1 WHERE finterid = ?", {qlonglong(issued)});
    // Builds the start of a message with the notice's own number, so a refusal that names another
    // notice fails too.
    auto no = [&](qint64 id) {
        return QStringLiteral("编号为:") +
               db.scalar("SELECT fbillno FROM ICNoticeBill WHERE finterid = ?", {qlonglong(id)}).toString();
    };
    struct StateCase {
        BillOp op;
        qint64 id;
        const char* text;
    };
    // Reenable on the audited notice is refused for its audit and not for being not void, so the
    // audit is tested first. The table also keeps the differing wording for deleting a void
    // notice.
    const StateCase stateCases[] = {
        {BillOp::Audit, audited, "的单据已经审核!操作不成功"},
        {BillOp::Void, audited, "的单据已经审核!操作不成功"},
        {BillOp::Delete, audited, "的单据已经审核!操作不成功"},
        {BillOp::Reenable, audited, "的单据已经审核!操作不成功"},
        {BillOp::UndoAudit, open, "的单据未审核!操作不成功"},
        {BillOp::Reenable, open, "的单据未作废!操作不成功"},
        {BillOp::Audit, voided, "的单据已经作废!操作不成功"},
        {BillOp::Void, voided, "的单据已经作废!操作不成功"},
        {BillOp::Delete, voided, "的单据作废!操作不成功"},
        {BillOp::Void, issued, "的单据已经出库!操作不成功"},
        {BillOp::Delete, issued, "的单据已经出库!操作不成功"},
    };
    for (const StateCase& c : stateCases)
        EXPECT_EQ(states().run(c.op, {c.id}).message, no(c.id) + QString::fromUtf8(c.text)) << int(c.op);
    EXPECT_EQ(states().run(BillOp::Delete, {999999}).message, QStringLiteral("数据读取错误！"));
    // the refusals left every notice as it was: audited and voided by the cases above only
    EXPECT_EQ(db.scalar("SELECT count(*) FROM ICNoticeBill WHERE fstatus = 1").toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM ICNoticeBill WHERE fcancellation <> 0").toInt(), 2);
}

TEST_F(DeliveryNoticeTest, EntryClassOpensTheNoticeWindowForTheSalesCodesOnly) {
    kv::MsgBoxScript box;
    // Run on the window that opens. It returns nothing because a fatal ASSERT can be used only in
    // a function returning void.
    const auto check = [&](BillWindow& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("发货通知单新增"));
        // The test adds no command itself here, so finding it shows that the entry class passes it
        // to its window.
        ASSERT_NE(w.menuAction("MenuSaleOrder"), nullptr);
        EXPECT_EQ(w.menuAction("MenuSaleOrder")->text(), QStringLiteral("销售订单"));
        ASSERT_NE(w.checkNoteField(), nullptr);
        // quantity and unit wait for a raw material
        EXPECT_TRUE(hidden(w, bills::RoleQuantity));
        EXPECT_TRUE(hidden(w, bills::RoleUnit));
        // the issued quantity and the order's number are shown, never typed nor stored under their names
        for (int role : {bills::RoleIssuedQuantity, bills::RoleOrderBillNo}) {
            ASSERT_GT(col(w, role), 0) << role;
            EXPECT_FALSE(w.grid()->isColumnHidden(col(w, role) - 1));
            EXPECT_TRUE(w.lines().isLocked(1, col(w, role)));
            EXPECT_FALSE(w.layout().column(col(w, role))->isInsert);
        }
    };
    // The plain open code, which the amount adjustment accepts, must open nothing here; the notice
    // listens to the code of the sales libraries.
    billtest::expectEntryOpens(*notices, {QLatin1String(vusk::access::kBillOpen)},
                               QLatin1String(vusk::access::kSalesBillOpen), check);

    QStringList periods;
    QTimer::singleShot(0, [&] {
        auto* find = qobject_cast<bills::BillFindWindow*>(QApplication::activeModalWidget());
        if (!find) return;
        // The texts are collected while the modal window is open and compared after findInfo has
        // returned. The title follows as the last entry, so one comparison covers the four date
        // choices and the title.
        for (int i = 0; i < find->periodBox()->count(); ++i) periods << find->periodBox()->itemText(i);
        periods << find->windowTitle();
        find->reject();
    });
    notices->findInfo(QLatin1String(vusk::access::kSalesBillQuery));
    EXPECT_EQ(periods, (QStringList{"今天", "本月", "今年", "全部", "发货通知单查询"}));
}

}  // namespace
