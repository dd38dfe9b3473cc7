#include <gtest/gtest.h>

#include <QAction>
#include <QDateEdit>
#include <QSqlRecord>
#include <QTableView>
#include <algorithm>
#include <iostream>
#include <random>

#include "bills/framework/billkind.h"
#include "bills/framework/billlayout.h"
#include "bills/framework/billlines.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/testsupport/billtest.h"
#include "common/msgbox.h"
#include "common/rows.h"

using bills::BillWindow;
using kv::Decimal;

namespace {

// A kind whose lines carry prices, with the header codes a new bill of it needs (field index, code).
struct PricedKind {
    int kind;
    QList<QPair<int, QString>> header;
};

QList<PricedKind> pricedKinds() {
    const QString w = QStringLiteral("01"), c = QStringLiteral("01.001");
    return {
        {bills::kFinishedReceipt, {{1, w}}},
        {bills::kPurchaseReceipt, {{1, QStringLiteral("01")}, {2, w}}},
        {bills::kSalesIssue, {{1, c}, {4, w}}},
        {bills::kRequisition, {{2, w}}},
        {bills::kStocktaking, {{1, w}}},
        {bills::kOtherReceipt, {{1, w}}},
        {bills::kOtherIssue, {{1, w}}},
        {bills::kTransfer, {{1, w}, {2, QStringLiteral("02")}}},
        {bills::kPurchaseOrder, {{1, QStringLiteral("01")}}},
        {bills::kSalesOrder, {{1, c}}},
        {bills::kDeliveryNotice, {{1, c}}},
        {bills::kSalesInvoice, {{1, c}}},
    };
}

// The kinds whose lines carry both the price and the price with tax.
QList<PricedKind> kindsWithBothPrices() {
    QList<PricedKind> out;
    for (const PricedKind& k : pricedKinds())
        if (k.kind == bills::kSalesIssue || k.kind == bills::kPurchaseOrder || k.kind == bills::kSalesOrder ||
            k.kind == bills::kDeliveryNotice || k.kind == bills::kSalesInvoice)
            out << k;
    return out;
}

// The partner (customer 01.001 = 21, supplier 01 = 30) of a kind's bills, 0 for none.
int partnerOf(int kind) {
    const bills::BillKindDef* k = bills::billKind(kind);
    if (k->partner == bills::Partner::Customer) return 21;
    if (k->partner == bills::Partner::Supplier) return 30;
    return 0;
}

// A stored line: its numeric columns by lower-case name (absent: not in the line table) and its
// item's kind.
struct StoredLine {
    QHash<QString, Decimal> v;
    int itemType = 1;
    Decimal operator[](const char* name) const { return v.value(QString::fromLatin1(name).toLower()); }
    bool has(const char* name) const { return v.contains(QString::fromLatin1(name).toLower()); }
};

class LinePricesTest : public billtest::BillKindTest {
public:
    LinePricesTest() : BillKindTest(bills::kSalesIssue) {}
    void SetUp() override {
        BillKindTest::SetUp();
        // negative stock is confirmed, and answered 继续
        db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 42");
        // no rate for a line that leaves it empty, in the purchase order too
        db.exec("UPDATE tblSystemInfo SET fValue = '0' WHERE fTypeId = 43");
        kv::session().isUpdateBillNo = 0;
    }

    // A new bill of the kind on 9 January 2026 with its header entered, red when asked; it stays on
    // the bill it saved.
    std::unique_ptr<BillWindow> newBill(const PricedKind& k, bool red) {
        useKind(k.kind);
        auto w = window();
        w->dateField()->setDate(QDate(2026, 1, 9));
        if (red) w->toolbarAction(QStringLiteral("Red"))->trigger();
        for (const auto& [index, code] : k.header)
            EXPECT_TRUE(billtest::enterHeader(*w, index, code)) << index;
        return w;
    }
    // Types a cell of the role, when the kind's layout has one; false when it has none.
    static bool typeRole(BillWindow& w, int row, int role, const QString& text) {
        const int c = w.layout().roleColumn(role);
        if (!c) return false;
        billtest::typeCell(w, row, c, text);
        return true;
    }
    Decimal balance(int kind) {
        const int p = partnerOf(kind);
        if (!p) return {};
        return db.scalarDecimal(bills::billKind(kind)->partner == bills::Partner::Customer
                                    ? "SELECT famount FROM tblOrganization WHERE fitemid = ?"
                                    : "SELECT famount FROM tblSupply WHERE fitemid = ?",
                                {p});
    }
    QList<StoredLine> storedLines(int kind, qint64 id) {
        const bills::BillKindDef* k = bills::billKind(kind);
        kv::Rows q = db.exec(QStringLiteral("SELECT l.*, i.ftype AS itemtype_ FROM %1 l JOIN icitem i ON "
                                            "i.fitemid = l.fitemid WHERE l.finterid = ? ORDER BY l.fentryid")
                                 .arg(k->lineTable),
                             {qlonglong(id)});
        QList<StoredLine> out;
        while (q.next()) {
            StoredLine l;
            const QSqlRecord r = q.record();
            for (const char* f : {"fqty", "fzs", "fweight", "fqty2", "fprice", "fTaxPrice", "fTaxRate",
                                  "famount", "famountTax", "fTax", "fdiscount", "famountTaxZK"}) {
                const int i = r.indexOf(QString::fromLatin1(f));
                if (i >= 0) l.v.insert(QString::fromLatin1(f).toLower(), Decimal::fromVariant(q.value(i)));
            }
            l.itemType = q.value(r.indexOf(QStringLiteral("itemtype_"))).toInt();
            out << l;
        }
        return out;
    }
    // The bill's stored header total fAllAmount.
    Decimal headerTotal(int kind, qint64 id) {
        return db.scalarDecimal(QStringLiteral("SELECT fAllAmount FROM %1 WHERE finterid = ?")
                                    .arg(bills::billKind(kind)->headerTable),
                                {qlonglong(id)});
    }
};

// The line's priced measure typed: five boxes of 01.001 (11.9973 m²), or, where lines typed by hand
// take raw materials only, the same quantity of 02.001.
void typeMeasuredItem(BillWindow& w, int kind) {
    if (bills::billKind(kind)->handItemType == 2) {
        ASSERT_TRUE(LinePricesTest::typeRole(w, 1, bills::RoleItem, QStringLiteral("02.001")));
        LinePricesTest::typeRole(w, 1, bills::RoleQuantity, QStringLiteral("11.9973"));
    } else {
        ASSERT_TRUE(LinePricesTest::typeRole(w, 1, bills::RoleItem, QStringLiteral("01.001")));
        LinePricesTest::typeRole(w, 1, bills::RoleBoxes, QStringLiteral("5"));
    }
}

// One line typed as a user types it (price, price with tax, rate in percent and discount, each in
// the order given) in every kind whose lines carry both prices, blue and red: what is shown and
// stored, and what the customer's balance does (the sales issue's rises by its discounted amount with
// tax; the other kinds move none). The rate comes first: in the orders, which couple the two prices,
// a rate typed after the price keeps the price with tax and moves the price.
TEST_F(LinePricesTest, AnEmptyPriceFollowsTheOtherInEveryKindWithBothPrices) {
    billtest::NegativeStockAnswer goOn(db, true);
    kv::MsgBoxScript box;
    struct Case {
        const char* what;
        QList<QPair<int, const char*>> typed;
        const char* amountTax;   // 价税合计
        const char* tax;         // 税额; empty: only checked to be 价税合计 - 金额 and not below 0
        const char* discounted;  // 折后价税合计 of the issue, the customer's rise
    };
    const QList<Case> cases = {
        {"price only", {{bills::RoleUnitPrice, "100"}}, "1199.73", "0", "1199.73"},
        {"price and rate",
         {{bills::RoleTaxRate, "13"}, {bills::RoleUnitPrice, "100"}},
         "1355.6949",
         "155.9649",
         "1355.6949"},
        {"price with tax only", {{bills::RoleTaxPrice, "113"}}, "1355.6949", "0", "1355.6949"},
        {"price with tax and rate",
         {{bills::RoleTaxRate, "13"}, {bills::RoleTaxPrice, "113"}},
         "1355.6949",
         "155.9649",
         "1355.6949"},
        {"both typed",
         {{bills::RoleUnitPrice, "100"}, {bills::RoleTaxRate, "13"}, {bills::RoleTaxPrice, "113"}},
         "1355.6949",
         "155.9649",
         "1355.6949"},
        {"both typed apart",
         {{bills::RoleUnitPrice, "100"}, {bills::RoleTaxPrice, "120"}},
         "1439.676",
         "",
         "1439.676"},
        {"a discount",
         {{bills::RoleTaxRate, "13"}, {bills::RoleUnitPrice, "100"}, {42, "0.9"}},
         "1355.6949",
         "155.9649",
         "1220.12541"},
    };
    for (const PricedKind& k : kindsWithBothPrices())
        for (const bool red : {false, true})
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.what) + (red ? ", red " : ", blue ") + std::to_string(k.kind));
                const Decimal before = balance(k.kind);
                auto w = newBill(k, red);
                typeMeasuredItem(*w, k.kind);
                for (const auto& [role, text] : c.typed) {
                    typeRole(*w, 1, role, QString::fromLatin1(text));
                }
                box.clear();
                ASSERT_TRUE(w->save()) << box.last().toStdString();
                const QList<StoredLine> stored = storedLines(k.kind, w->currentBillId());
                ASSERT_EQ(stored.size(), 1);
                const StoredLine& l = stored[0];
                const Decimal sign = red ? Decimal(-1) : Decimal(1);
                EXPECT_EQ(l["famountTax"], Decimal::parse(QString::fromLatin1(c.amountTax)) * sign);
                const bills::BillLayout& layout = w->layout();
                // 税额 as shown, and as stored where the layout stores it
                if (const int taxCol = layout.roleColumn(bills::RoleTax)) {
                    const Decimal shownTax = w->lines().number(1, taxCol);
                    const Decimal shownAmount = w->lines().number(1, layout.roleColumn(bills::RoleAmount));
                    const Decimal shownTaxAmount =
                        w->lines().number(1, layout.roleColumn(bills::RoleTaxAmount));
                    EXPECT_EQ(shownTaxAmount * sign, l["famountTax"]);
                    if (QByteArray(c.tax).isEmpty()) {
                        EXPECT_EQ(shownTax, shownTaxAmount - shownAmount);
                        EXPECT_FALSE(shownTax.isNegative());
                    } else {
                        EXPECT_EQ(shownTax, Decimal::parse(QString::fromLatin1(c.tax)));
                    }
                    if (layout.column(taxCol)->isInsert) {
                        EXPECT_EQ(l["fTax"], shownTax * sign);
                    }
                }
                Decimal rise;
                if (layout.roleColumn(bills::RoleDiscountedTaxAmount)) {
                    rise = Decimal::parse(QString::fromLatin1(c.discounted)) * sign;
                    EXPECT_EQ(l["famountTaxZK"], rise);
                }
                if (partnerOf(k.kind)) {
                    EXPECT_EQ(balance(k.kind) - before, rise);
                }
                billtest::closeDiscarding(*w, box);
            }
}

// In every kind with lines, a line whose item cell is emptied keeps its figures on the screen but is no
// line of the bill: each total leaves it out, and once saved the window shows the lines stored and the
// totals they add up to, as the reopened bill does.
TEST_F(LinePricesTest, ALineWhoseItemWasEmptiedCountsNowhere) {
    billtest::NegativeStockAnswer goOn(db, true);
    kv::MsgBoxScript box;
    for (const PricedKind& k : pricedKinds()) {
        SCOPED_TRACE(k.kind);
        auto w = newBill(k, false);
        const bills::BillLayout& layout = w->layout();
        const bool rawOnly = bills::billKind(k.kind)->handItemType == 2;
        ASSERT_TRUE(
            typeRole(*w, 1, bills::RoleItem, rawOnly ? QStringLiteral("02.001") : QStringLiteral("01.001")));
        typeRole(*w, 1, rawOnly ? bills::RoleQuantity : bills::RoleBoxes, QStringLiteral("5"));
        typeRole(*w, 1, bills::RoleUnitPrice, QStringLiteral("100"));
        typeRole(*w, 1, bills::RoleAmount, QStringLiteral("500"));
        ASSERT_TRUE(typeRole(*w, 2, bills::RoleItem, QStringLiteral("02.002")));
        typeRole(*w, 2, bills::RoleQuantity, QStringLiteral("3"));
        typeRole(*w, 2, bills::RoleUnitPrice, QStringLiteral("10"));
        typeRole(*w, 2, bills::RoleAmount, QStringLiteral("30"));
        QList<int> summed;
        for (const bills::LineColumnDef& c : layout.columns)
            if (c.isSum) summed << c.col;
        ASSERT_FALSE(summed.isEmpty());
        QMap<int, Decimal> second;
        for (const int c : summed) second[c] = w->lines().number(2, c);

        const int item = layout.roleColumn(bills::RoleItem);
        billtest::typeCell(*w, 1, item, QString());
        ASSERT_FALSE(w->lines().hasItem(1));
        const int amount = layout.roleColumn(bills::RoleAmount);
        if (amount) {
            EXPECT_EQ(w->lines().number(1, amount), Decimal(500));  // the figures stay on the screen
        }
        for (const int c : summed) {
            EXPECT_EQ(w->lines().totals().value(c), second[c]) << c;
        }

        box.clear();
        ASSERT_TRUE(w->save()) << box.last().toStdString();
        const qint64 id = w->currentBillId();
        EXPECT_EQ(w->lines().lastDataRow(), 1);
        EXPECT_EQ(w->lines().text(1, item), QStringLiteral("02.002"));
        const QList<StoredLine> stored = storedLines(k.kind, id);
        ASSERT_EQ(stored.size(), 1);
        if (amount && stored[0].has("famount")) {
            EXPECT_EQ(stored[0]["famount"], Decimal(30));
        }
        auto reopened = window(id);
        EXPECT_EQ(reopened->lines().lastDataRow(), 1);
        for (const int c : summed) {
            EXPECT_EQ(w->lines().totals().value(c), reopened->lines().totals().value(c)) << c;
            EXPECT_EQ(w->totalsGrid()->model()->index(0, c - 1).data(),
                      reopened->totalsGrid()->model()->index(0, c - 1).data())
                << c;
        }
        billtest::closeDiscarding(*reopened, box);
        billtest::closeDiscarding(*w, box);
    }
}

// A price with tax typed below the price would leave a tax below 0: the save says which line.
TEST_F(LinePricesTest, APriceWithTaxBelowThePriceIsRefused) {
    billtest::NegativeStockAnswer goOn(db, true);
    kv::MsgBoxScript box;
    for (const PricedKind& k : kindsWithBothPrices()) {
        if (bills::billKind(k.kind)->couplesTaxPrice) continue;  // the price follows the price with tax
        SCOPED_TRACE(k.kind);
        const QString count =
            QStringLiteral("SELECT count(*) FROM %1").arg(bills::billKind(k.kind)->lineTable);
        const int lines = db.scalar(count).toInt();
        const Decimal before = balance(k.kind);
        auto w = newBill(k, false);
        typeMeasuredItem(*w, k.kind);
        typeRole(*w, 1, bills::RoleUnitPrice, QStringLiteral("100"));
        typeRole(*w, 1, bills::RoleTaxPrice, QStringLiteral("90"));
        billtest::expectSaveRefused(*w, box,
                                    w->layout().roleColumn(bills::RoleAmount)
                                        ? QStringLiteral("第1行价税合计不能小于金额！")
                                        : QStringLiteral("第1行含税单价不能小于单价！"));
        EXPECT_EQ(db.scalar(count).toInt(), lines);
        EXPECT_EQ(balance(k.kind), before);
        billtest::closeDiscarding(*w, box);
    }
}

// Random bills of every kind whose lines carry prices (the amount adjustment's amounts are typed, not
// priced), blue and red, their lines typed cell by cell as a user types them: quantities, prices,
// prices with tax, rates and discounts, some left empty, the price cells in a random order. Every
// bill the window saves satisfies its own arithmetic, and its partner's balance moves by what the bill
// shows; a bill whose price with tax lies below its price is refused and leaves nothing.
// KV_PRICE_PROPERTY_BILLS sets the number of bills (default 24) and KV_PRICE_PROPERTY_SEED the seed
// (default 20261219), e.g. KV_PRICE_PROPERTY_BILLS=2000 KV_PRICE_PROPERTY_SEED=7 for a longer run.
TEST_F(LinePricesTest, SavedBillsKeepTheirArithmetic) {
    const int bills = qEnvironmentVariableIsSet("KV_PRICE_PROPERTY_BILLS")
                          ? qEnvironmentVariableIntValue("KV_PRICE_PROPERTY_BILLS")
                          : 24;
    const unsigned seed = qEnvironmentVariableIsSet("KV_PRICE_PROPERTY_SEED")
                              ? unsigned(qEnvironmentVariableIntValue("KV_PRICE_PROPERTY_SEED"))
                              : 20261219u;
    std::cout << "seed " << seed << ", " << bills << " bills\n";
    std::mt19937 rng(seed);
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // a figure with up to `decimals` decimals from lo to hi, or empty
    auto figure = [&](int lo, int hi, int decimals) {
        int scale = 1;
        for (int i = 0; i < decimals; ++i) scale *= 10;
        return Decimal::fromUnits(int64_t(between(lo * scale, hi * scale)) * (1000000 / scale)).toString();
    };
    billtest::NegativeStockAnswer goOn(db, true);
    kv::MsgBoxScript box;
    const QList<PricedKind> kinds = pricedKinds();
    int saved = 0, refused = 0;
    for (int n = 0; n < bills; ++n) {
        const PricedKind& k = kinds[n % kinds.size()];
        const bills::BillKindDef& def = *bills::billKind(k.kind);
        const bool red = between(0, 2) == 0;
        SCOPED_TRACE("bill " + std::to_string(n) + ", kind " + std::to_string(k.kind) + (red ? ", red" : ""));
        const Decimal before = balance(k.kind);
        auto w = newBill(k, red);
        const bills::BillLayout& layout = w->layout();
        struct Typed {
            bool price = false, taxPrice = false;
        };
        QList<Typed> typed;
        const int lineCount = between(1, 3);
        for (int row = 1; row <= lineCount; ++row) {
            const bool raw = def.handItemType == 2 || between(0, 1) == 0;
            const QString item = raw ? (row % 2 ? "02.001" : "02.002") : (row % 2 ? "01.001" : "01.002");
            ASSERT_TRUE(typeRole(*w, row, bills::RoleItem, item));
            if (raw) {
                typeRole(*w, row, bills::RoleQuantity, figure(1, 50, 2));
            } else {
                int boxes = between(0, 9);
                const int loose = layout.roleColumn(bills::RoleLoosePieces) ? between(0, 9) : 0;
                if (!boxes && !loose) boxes = 1;
                if (boxes) typeRole(*w, row, bills::RoleBoxes, QString::number(boxes));
                if (loose) typeRole(*w, row, bills::RoleLoosePieces, QString::number(loose));
            }
            QList<QPair<int, QString>> cells;
            Typed t;
            if (between(0, 2)) cells << qMakePair(int(bills::RoleUnitPrice), figure(1, 300, 4));
            if (between(0, 1)) cells << qMakePair(int(bills::RoleTaxPrice), figure(1, 350, 4));
            if (between(0, 2)) {
                static const char* rates[] = {"", "0", "6", "13", "17"};
                cells << qMakePair(int(bills::RoleTaxRate), QString::fromLatin1(rates[between(0, 4)]));
            }
            if (between(0, 1)) {
                static const char* discounts[] = {"", "1", "0.95", "0.8", "0"};
                cells << qMakePair(42, QString::fromLatin1(discounts[between(0, 4)]));
            }
            std::shuffle(cells.begin(), cells.end(), rng);
            for (const auto& [role, text] : cells)
                if (typeRole(*w, row, role, text) && !text.isEmpty()) {
                    if (role == bills::RoleUnitPrice) t.price = true;
                    if (role == bills::RoleTaxPrice) t.taxPrice = true;
                }
            typed << t;
        }
        // what the bill shows before it is saved: 税额 = 价税合计 - 金额 on every line, shown whether
        // or not the layout stores it
        const QMap<int, Decimal> shownTotals = w->lines().totals();
        const int below = w->lines().firstLineTaxBelowZero();
        if (const int taxCol = layout.roleColumn(bills::RoleTax)) {
            for (int row = 1; row <= lineCount; ++row) {
                const Decimal shownTax = w->lines().number(row, taxCol);
                EXPECT_EQ(shownTax, w->lines().number(row, layout.roleColumn(bills::RoleTaxAmount)) -
                                        w->lines().number(row, layout.roleColumn(bills::RoleAmount)));
                if (!below) {
                    EXPECT_FALSE(shownTax.isNegative()) << row;
                }
            }
        }
        box.clear();
        const bool ok = w->save();
        if (below) {
            // only lines with both prices given apart can get there
            EXPECT_FALSE(def.couplesTaxPrice);
            EXPECT_TRUE(typed[below - 1].price && typed[below - 1].taxPrice);
            EXPECT_FALSE(ok);
            EXPECT_EQ(box.last(), w->lines().taxBelowZeroText(below));
            EXPECT_EQ(w->currentBillId(), 0);
            EXPECT_EQ(balance(k.kind), before);
            ++refused;
            billtest::closeDiscarding(*w, box);
            continue;
        }
        ASSERT_TRUE(ok) << box.last().toStdString();
        ++saved;
        const qint64 id = w->currentBillId();
        const QList<StoredLine> stored = storedLines(k.kind, id);
        ASSERT_EQ(stored.size(), lineCount);
        // red bills store their red columns as -|v|; stocktaking's red bill negates each value
        const Decimal sign = red ? Decimal(-1) : Decimal(1);
        const Decimal cent = Decimal::fromUnits(1);  // the stored precision
        auto near = [&](const Decimal& a, const Decimal& b) { return (a - b).abs() <= cent; };
        const bool hasPrice = layout.roleColumn(bills::RoleUnitPrice),
                   hasTaxPrice = layout.roleColumn(bills::RoleTaxPrice),
                   hasAmount = layout.roleColumn(bills::RoleAmount),
                   hasTaxAmount = layout.roleColumn(bills::RoleTaxAmount),
                   hasTax = layout.roleColumn(bills::RoleTax) &&
                            layout.column(layout.roleColumn(bills::RoleTax))->isInsert,
                   hasDiscount = layout.roleColumn(bills::RoleDiscountedTaxAmount);
        Decimal sumAmount, sumTaxAmount, sumDiscounted;
        for (int i = 0; i < stored.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i + 1));
            const StoredLine& l = stored[i];
            const Decimal measure = (l.itemType == 1 ? l["fweight"] : l["fqty2"]) * sign;
            EXPECT_FALSE(measure.isNegative());
            const Decimal factor = Decimal(1) + l["fTaxRate"];
            if (hasPrice && hasAmount) {
                EXPECT_TRUE(near(l["famount"] * sign, measure * l["fprice"]));
            }
            if (hasTaxPrice && hasTaxAmount) {
                EXPECT_TRUE(near(l["famountTax"] * sign, measure * l["fTaxPrice"]));
            }
            if (hasTax) {
                EXPECT_EQ(l["famountTax"], l["famount"] + l["fTax"]);
                EXPECT_FALSE((l["fTax"] * sign).isNegative());
            }
            if (hasAmount && hasTaxAmount) {
                EXPECT_GE(l["famountTax"] * sign, l["famount"] * sign);
            }
            if (hasPrice && hasTaxPrice) {
                EXPECT_FALSE(l["fTaxPrice"].isNegative());
                // a price left empty follows the other price and the rate
                if (def.couplesTaxPrice || (typed[i].price && !typed[i].taxPrice)) {
                    EXPECT_TRUE(near(l["fTaxPrice"], l["fprice"] * factor));
                } else if (typed[i].taxPrice && !typed[i].price) {
                    EXPECT_TRUE(near(l["fprice"], l["fTaxPrice"] / factor));
                }
                EXPECT_GE(l["fTaxPrice"], l["fprice"]);
            }
            if (hasDiscount) {
                EXPECT_LE(l["famountTaxZK"] * sign, l["famountTax"] * sign);
                EXPECT_FALSE((l["famountTaxZK"] * sign).isNegative());
                const Decimal d = l["fdiscount"];
                EXPECT_TRUE(near(l["famountTaxZK"], d.isZero() ? l["famountTax"] : l["famountTax"] * d));
            }
            sumAmount += l["famount"];
            sumTaxAmount += l["famountTax"];
            sumDiscounted += l["famountTaxZK"];
        }
        // the totals row is the sum of the lines, and the header's total that of the amounts
        auto shown = [&](int role) { return shownTotals.value(layout.roleColumn(role)) * sign; };
        if (hasAmount) {
            EXPECT_EQ(shown(bills::RoleAmount), sumAmount);
        }
        if (hasTaxAmount) {
            EXPECT_EQ(shown(bills::RoleTaxAmount), sumTaxAmount);
        }
        if (hasDiscount) {
            EXPECT_EQ(shown(bills::RoleDiscountedTaxAmount), sumDiscounted);
        }
        if (def.keepsTotal) {
            EXPECT_EQ(headerTotal(k.kind, id), sumAmount);
        }
        // the partner's balance moves by what the bill shows: its own amount column's total
        if (partnerOf(k.kind)) {
            Decimal move;
            if (def.balanceSign != 0)
                move = def.partnerAmountField.isEmpty() ? shown(bills::RoleAmount)
                                                        : shown(bills::RoleDiscountedTaxAmount);
            EXPECT_EQ(balance(k.kind) - before, move * Decimal(def.balanceSign));
        }
        billtest::closeDiscarding(*w, box);
    }
    std::cout << saved << " saved, " << refused << " refused\n";
    EXPECT_GT(saved, 0);
}

}  // namespace
