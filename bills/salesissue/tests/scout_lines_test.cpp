/*
 * Checks what a sales issue line works out from its typed cells, and what happens when lines are
 * taken from a sales order or a delivery notice. The formula test drives a bare BillLines without
 * a window. The source tests first store an audited order, replace the shared line picker with a
 * lambda and trigger the window's menu commands, so data runs from the source line to the grid,
 * the saved issue, fOutQty on the source and the customer's balance. The picker must be replaced
 * before a command is triggered, and the window needs its source commands added before that.
 */
#include <QAction>
#include <QTableView>

#include "bills/framework/billlines.h"
#include "bills/framework/codecheck.h"
#include "bills/salesissue/clsscout.h"
#include "bills/salesissue/tests/scout_fixture.h"
#include "common/msgbox.h"
#include "ui/twips.h"

using bills::BillOp;
using kv::Decimal;

namespace {

class SalesIssueLinesTest : public SalesIssueFixture {};

// The sales issue's line formulas on its seeded layout, one line per case: the typed cells in
// order, then the cells expected (an empty text: the cell stays empty).
TEST_F(SalesIssueLinesTest, LineFormulasFollowTheTypedCells) {
    // Cells are addressed by role number and the column is looked up in the seeded layout, so the
    // cases hold wherever a role's column stands.
    const bills::BillLayout layout = bills::BillLayout::load(db, bills::kSalesIssue, 1, true);
    using Cells = QList<QPair<int, const char*>>;
    // One run: typed is applied in list order, expected is checked after the last typed cell. The
    // first number of a pair is a role, not a column, and a role may occur twice in typed, as when
    // a price is entered and then emptied.
    struct Case {
        const char* what;
        const char* item;
        Cells typed, expected;
    };
    // In the first case 3 boxes of 10 and 2 loose pieces make 32 pieces, at 0.36 square metres
    // each 11.52; times 50 is 576, times 60 is 691.2, the tax is the difference 115.2, and 691.2 *
    // 0.95 is 656.64. A discount of 0 or an emptied one counts as none. A typed amount works
    // backwards: 100 / 4 gives the price 25. Of the two prices the typed one stays and the one
    // left empty follows: 25 * 1.17 is 29.25, and 29 / 1.16 is 25.
    const Case cases[] = {
        {"finished goods",
         "01.001",
         {{5, "3"}, {17, "2"}, {6, "50"}, {7, "60"}, {42, "0.95"}},
         {{16, "32"}, {13, "11.52"}, {9, "576"}, {10, "691.2"}, {14, "115.2"}, {43, "656.64"}}},
        {"raw material",
         "02.001",
         {{30, "4"}, {6, "25"}, {7, "29"}},
         {{9, "100"}, {10, "116"}, {14, "16"}, {42, "1"}, {43, "116"}}},
        {"discount 0",
         "01.001",
         {{5, "1"}, {6, "10"}, {7, "12"}, {42, "0"}},
         {{13, "3.6"}, {9, "36"}, {10, "43.2"}, {43, "43.2"}}},
        {"discount emptied", "01.001", {{5, "1"}, {6, "10"}, {7, "12"}, {42, ""}}, {{43, "43.2"}}},
        {"amount typed", "02.001", {{30, "4"}, {9, "100"}}, {{6, "25"}, {9, "100"}}},
        {"amount with tax typed", "02.001", {{30, "4"}, {10, "116"}}, {{7, "29"}, {10, "116"}, {43, "116"}}},
        {"a price with tax left empty follows the price and the rate",
         "02.001",
         {{30, "4"}, {6, "25"}, {8, "17"}},
         {{7, "29.25"}, {9, "100"}, {10, "117"}, {14, "17"}, {43, "117"}}},
        {"a typed price with tax stays",
         "02.001",
         {{30, "4"}, {7, "29"}, {6, "25"}, {8, "17"}},
         {{6, "25"}, {7, "29"}, {14, "16"}}},
        {"a price left empty follows the price with tax",
         "02.001",
         {{30, "4"}, {8, "16"}, {7, "29"}},
         {{6, "25"}, {9, "100"}, {14, "16"}}},
        {"a price with tax that followed goes with the price",
         "02.001",
         {{30, "4"}, {6, "25"}, {6, ""}},
         {{7, ""}, {10, "0"}}},
        {"no area: a typed amount leaves the price",
         "01.001",
         {{6, "50"}, {9, "100"}},
         {{6, "50"}, {9, "100"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh lines for each case, so no typed price or discount carries over into the next one.
        bills::BillLines l(layout, 3, bills::billKind(bills::kSalesIssue));
        const std::optional<bills::CheckedRecord> item =
            bills::checkItemNumber(db, 1, 3, QString::fromLatin1(c.item));
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(item);
        // The item goes in before anything is typed, because it decides which quantity the
        // formulas use: boxes and pieces for 01.001, role 30 for 02.001.
        l.acceptItem(1, *item, false);
        for (const auto& [role, text] : c.typed) {
            const int col = layout.roleColumn(role);
            // Line columns count from 1, so only a positive number can be used as a cell.
            ASSERT_GT(col, 0) << role;
            l.setText(1, col, QString::fromUtf8(text));
            // The change is reported after each single cell, since the order decides which price
            // counts as typed: with 7 before 6 the 29 stays, with 6 and then the rate the empty
            // one becomes 29.25.
            l.cellChanged(1, col);
        }
        for (const auto& [role, text] : c.expected) {
            const int col = layout.roleColumn(role);
            // Empty and zero are different results: when the price is emptied again, role 7 has to
            // be empty while role 10 has to be 0.
            if (QByteArray(text).isEmpty())
                EXPECT_TRUE(l.text(1, col).trimmed().isEmpty())
                    << role << ": " << l.text(1, col).toStdString();
            else
                EXPECT_EQ(l.number(1, col), Decimal::parse(QString::fromLatin1(text)))
                    << role << ": " << l.text(1, col).toStdString();
        }
    }
}

// Sales orders and delivery notices as their libraries store them, on their seeded layouts and
// generated views, each written through the save service.
class SalesIssueSourceTest : public SalesIssueFixture {
protected:
    // The base fixture comes first because the rest works on its database. savedPicker is taken
    // before the first ASSERT, so TearDown has the right picker to put back even when storing the
    // order fails.
    void SetUp() override {
        SalesIssueFixture::SetUp();
        savedPicker = salesissue::sourceLinePicker();

        // the sales order of C: T 5 boxes, R 6, both with tax
        bills::BillHeaderInput h;
        h.date = QDate(2026, 1, 5);
        h.fields << bills::ColumnValue{"fcustomerid", kC};
        using bills::ColumnValue;
        bills::BillLineInput t, r;
        // 50 pieces at 0.36 square metres are 18; 18 * 50 is 900 and 18 * 58.5 is 1053. The rate
        // is stored as the fraction 0.17 and appears on the issue line as 17.
        t.columns << ColumnValue{"fitemid", kT} << ColumnValue{"fqty", Decimal(5)}
                  << ColumnValue{"fzs", Decimal(50)} << ColumnValue{"fweight", Decimal(18)}
                  << ColumnValue{"fprice", Decimal(50)} << ColumnValue{"fTaxPrice", Decimal::parse("58.5")}
                  << ColumnValue{"fTaxRate", Decimal::parse("0.17")} << ColumnValue{"famount", Decimal(900)}
                  << ColumnValue{"famountTax", Decimal(1053)};
        // R is measured by fqty2 alone, without pieces or area: 6 * 25 is 150 and 6 * 29.25 is
        // 175.5.
        r.columns << ColumnValue{"fitemid", kR} << ColumnValue{"fqty2", Decimal(6)}
                  << ColumnValue{"fprice", Decimal(25)} << ColumnValue{"fTaxPrice", Decimal::parse("29.25")}
                  << ColumnValue{"fTaxRate", Decimal::parse("0.17")} << ColumnValue{"famount", Decimal(150)}
                  << ColumnValue{"famountTax", Decimal::parse("175.5")};
        const bills::SaveResult o = service(bills::kSalesOrder).insert(h, {t, r});
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        order = o.id;
        orderNo = o.billNo;
        // The audit matters later: one test checks that it cannot be undone while goods are out
        // against the order.
        ASSERT_TRUE(bills::BillStateService(db, *bills::billKind(bills::kSalesOrder), 1)
                        .run(BillOp::Audit, {order})
                        .ok);
    }
    // sourceLinePicker() hands out a reference, so a lambda set by picks() would stay in place
    // after the test and answer later callers.
    void TearDown() override {
        salesissue::sourceLinePicker() = savedPicker;
        SalesIssueFixture::TearDown();
    }
    // The source commands pick these lines.
    void picks(qint64 bill, const QString& lines) {
        // bill and lines are captured by value because the lambda runs after picks() has returned.
        salesissue::sourceLinePicker() = [bill, lines](bills::LibrarySettings&, int, QString* ids,
                                                       QString* lineIds) {
            QStringList b;
            // The two lists run in parallel, so the bill id is repeated once per line: bill 7 with
            // lines "1,2" gives the ids "7,7".
            for (qsizetype i = 0; i < lines.split(u',').size(); ++i) b << QString::number(bill);
            *ids = b.join(u',');
            *lineIds = lines;
        };
    }
    // Reads how much of one source line has gone out. The table name is put into the text because
    // a name cannot be bound as a parameter; the bill and the line are bound.
    Decimal outQty(const char* table, qint64 bill, int entry) {
        return db.scalarDecimal(QStringLiteral("SELECT fOutQty FROM %1 WHERE finterid = ? AND fentryid = ?")
                                    .arg(QLatin1String(table)),
                                {qlonglong(bill), entry});
    }
    // A window with the sales issue library's own commands.
    std::unique_ptr<bills::BillWindow> issueWindow(qint64 billId = 0) {
        // The commands are added before the window is handed out, so a test can look up
        // MenuSaleOrder and MenuSaleNotice at once.
        auto w = window(billId);
        salesissue::addSourceCommands(*w, settings);
        return w;
    }

    // Id and number of the order stored in SetUp: links and picks go by the id, the text in a cell
    // by the number.
    qint64 order = 0;
    QString orderNo;
    std::function<void(bills::LibrarySettings&, int, QString*, QString*)> savedPicker;
};

TEST_F(SalesIssueSourceTest, OrderLinesTakenTwiceAndARawLineRaiseTheIssuedQuantities) {
    kv::MsgBoxScript box;
    auto w = issueWindow();
    w->dateField()->setDate(QDate(2026, 1, 9));
    picks(order, "1");
    w->menuAction("MenuSaleOrder")->trigger();
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    // the header once, the line with its link and its formulas run
    EXPECT_EQ(w->headerField(1)->fItemId, "21,%,01.001");
    const int source = col(*w, bills::RoleOrderBillNo);
    // A link cell has three parts: the bill number shown, the source bill's id and the source
    // line.
    EXPECT_EQ(w->lines().cell(1, source), (bills::LineCell{orderNo, QString::number(order), "1"}));
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleBoxes)), Decimal(5));
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleTaxRate)), Decimal(17));
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleDiscount)), Decimal(1));
    // 1053 - 900. With a discount of 1 the discounted amount equals the full amount with tax.
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleTax)), Decimal(153));
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleDiscountedTaxAmount)), Decimal(1053));
    EXPECT_TRUE(w->isChanged());
    // the same line is not taken twice by the command; a copied line keeps the link
    w->menuAction("MenuSaleOrder")->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("所选分录已在本单据中,不能重复引用!"));
    w->grid()->setCurrentIndex(w->gridModel()->index(0, 0));
    w->copyRow();
    type(*w, 1, col(*w, bills::RoleBoxes), "1");
    type(*w, 2, col(*w, bills::RoleBoxes), "2");
    type(*w, 2, col(*w, bills::RoleLoosePieces), "2");
    EXPECT_EQ(w->lines().number(2, col(*w, bills::RolePieces)), Decimal(22));
    picks(order, "2");
    w->menuAction("MenuSaleOrder")->trigger();
    EXPECT_EQ(w->lines().text(3, col(*w, bills::RoleItem)), "02.001");
    EXPECT_TRUE(w->rawMaterialColumnsShown());
    // Header field 4 is the warehouse. The order stored here names none, and a save without it is
    // refused.
    ASSERT_TRUE(header(*w, 4, "01"));

    NegativeStockAnswer neg(db, true);  // R: 3 - 6
    box.clear();
    // The shortage list comes up inside save(), so neg has to exist before this call.
    ASSERT_TRUE(w->save()) << box.last().toStdString();
    EXPECT_EQ(neg.shown, 1);
    const qint64 id = lastBill();
    EXPECT_EQ(outQty("icorderbillentry", order, 1), Decimal(32));  // pieces of a finished good
    EXPECT_EQ(outQty("icorderbillentry", order, 2), Decimal(6));   // the quantity of a raw material
    // 1 and 2.2 boxes' square metres at 58.5 with tax, and R's 175.5
    EXPECT_EQ(customer(kC), Decimal::parse("849.42"));
    // The balance is the sum of the discounted amounts with tax: 3.6 * 58.5 = 210.6, 7.92 * 58.5 =
    // 463.32 and 175.5 for R.
    EXPECT_EQ(customer(kC),
              db.scalarDecimal("SELECT sum(famountTaxZK) FROM icstockbillentry WHERE finterid = ?",
                               {qlonglong(id)}));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM icstockbillentry WHERE finterid = ? AND fAInterId = ?",
                        {qlonglong(id), qlonglong(order)})
                  .toInt(),
              3);

    // the order keeps its audit while goods went out against it
    EXPECT_EQ(bills::BillStateService(db, *bills::billKind(bills::kSalesOrder), 1)
                  .run(BillOp::UndoAudit, {order})
                  .message,
              QStringLiteral("编号为:") + orderNo + QStringLiteral("的单据已经出库!操作不成功"));
    // deleting the issue gives the quantities back
    ASSERT_TRUE(bills::BillStateService(db, settings.kind, 1).run(BillOp::Delete, {id}).ok);
    // Nothing had gone out before this issue, so a complete reversal ends at zero for both lines
    // and for the customer.
    EXPECT_TRUE(outQty("icorderbillentry", order, 1).isZero());
    EXPECT_TRUE(outQty("icorderbillentry", order, 2).isZero());
    EXPECT_TRUE(customer(kC).isZero());
}

// A source bill number taken into a line shows whole: its column opens to the number's width.
TEST_F(SalesIssueSourceTest, SourceBillNumbersAreShownWhole) {
    // The number is lengthened in the table before the line is taken, so the cell receives the 20
    // characters.
    db.exec("UPDATE icorderbill SET fbillno = 'XSDD2026010000001234' WHERE finterid = ?", {qlonglong(order)});
    auto w = issueWindow();
    w->dateField()->setDate(QDate(2026, 1, 9));
    picks(order, "1");
    w->menuAction("MenuSaleOrder")->trigger();
    // Counted from 0 for the grid and the layout's list; the lines count from 1 and therefore get
    // source + 1.
    const int source = col(*w, bills::RoleOrderBillNo) - 1;
    QTableView* g = w->grid();
    ASSERT_EQ(w->lines().text(1, source + 1), QStringLiteral("XSDD2026010000001234"));
    ASSERT_FALSE(g->isColumnHidden(source));
    // QTableView makes its sizeHintForColumn() protected, while the base class has it public,
    // hence the cast.
    const int needed = static_cast<const QAbstractItemView*>(g)->sizeHintForColumn(source);
    // Shows that the number does not fit the seeded width; without this the next check could pass
    // with the column never widened.
    EXPECT_GT(needed, int(w->layout().columns[source].width * kvui::kColumnWidthUnit));
    EXPECT_GE(g->columnWidth(source), needed);
}

TEST_F(SalesIssueSourceTest, NoticeLineBringsItsOrderLineAndBothCountTheIssue) {
    bills::BillHeaderInput h;
    h.date = QDate(2026, 1, 7);
    h.fields << bills::ColumnValue{"fcustomerid", kC};
    bills::BillLineInput l;
    // 2 boxes are 20 pieces or 7.2 square metres: 7.2 * 50 is 360 and 7.2 * 58.5 is 421.2. The
    // last two columns are the link to the order line.
    l.columns << bills::ColumnValue{"fitemid", kT} << bills::ColumnValue{"fqty", Decimal(2)}
              << bills::ColumnValue{"fzs", Decimal(20)}
              << bills::ColumnValue{"fweight", Decimal::parse("7.2")}
              << bills::ColumnValue{"fprice", Decimal(50)}
              << bills::ColumnValue{"fTaxPrice", Decimal::parse("58.5")}
              << bills::ColumnValue{"famount", Decimal(360)}
              << bills::ColumnValue{"famountTax", Decimal::parse("421.2")}
              << bills::ColumnValue{"fAInterId", order} << bills::ColumnValue{"fAEntryId", 1};
    const bills::SaveResult n = service(bills::kDeliveryNotice).insert(h, {l});
    ASSERT_TRUE(n.ok) << n.message.toStdString();
    ASSERT_TRUE(bills::BillStateService(db, *bills::billKind(bills::kDeliveryNotice), 1)
                    .run(BillOp::Audit, {n.id})
                    .ok);

    kv::MsgBoxScript box;
    auto w = issueWindow();
    w->dateField()->setDate(QDate(2026, 1, 9));
    picks(n.id, "1");
    w->menuAction("MenuSaleNotice")->trigger();
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
    EXPECT_EQ(w->lines().cell(1, col(*w, bills::RoleNoticeBillNo)),
              (bills::LineCell{n.billNo, QString::number(n.id), "1"}));
    EXPECT_EQ(w->lines().cell(1, col(*w, bills::RoleOrderBillNo)),
              (bills::LineCell{orderNo, QString::number(order), "1"}));
    EXPECT_EQ(w->lines().number(1, col(*w, bills::RoleDiscountedTaxAmount)), Decimal::parse("421.2"));
    ASSERT_TRUE(header(*w, 4, "01"));
    // No NegativeStockAnswer stands by here, as T has stock enough for 20 pieces.
    ASSERT_TRUE(w->save()) << box.last().toStdString();
    EXPECT_EQ(box.last(), QStringLiteral("数据保存成功！"));
    EXPECT_EQ(outQty("ICNoticeBillentry", n.id, 1), Decimal(20));
    EXPECT_EQ(outQty("icorderbillentry", order, 1), Decimal(20));
    EXPECT_EQ(customer(kC), Decimal::parse("421.2"));
    const qint64 id = lastBill();
    // The first window is gone before the bill is loaded again, so the numbers checked next come
    // from the stored links.
    w.reset();

    // loaded again, both links show their bills' numbers; the notice keeps its audit
    auto again = issueWindow(id);
    EXPECT_EQ(again->lines().cell(1, col(*again, bills::RoleNoticeBillNo)).text, n.billNo);
    EXPECT_EQ(again->lines().cell(1, col(*again, bills::RoleOrderBillNo)).text, orderNo);
    EXPECT_EQ(bills::BillStateService(db, *bills::billKind(bills::kDeliveryNotice), 1)
                  .run(BillOp::UndoAudit, {n.id})
                  .message,
              QStringLiteral("编号为:") + n.billNo + QStringLiteral("的单据已经出库!操作不成功"));
}

}  // namespace
