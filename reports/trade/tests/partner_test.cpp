#include "common/rows.h"
#include "reports/testsupport/reportrows.h"
#include "reports/trade/partnerreports.h"
#include "reports/trade/tests/tradefixture.h"
#include "reports/trade/tradereports.h"

using reportframe::Criterion;

using kv::Decimal;
using kv::PartnerOpening;
using namespace tradereport;

namespace {

Decimal dec(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }

class PartnerTest : public reporttest::TradeFixture {
protected:
    static constexpr int kCust = PartnerOpening::kCustomer, kSupp = PartnerOpening::kSupplier;

    // The stored rows of a period: partner -> amount (the marker as partner 0).
    std::map<int, Decimal> stored(int type, int period) {
        std::map<int, Decimal> out;
        kv::Rows q = db.exec(
            type == kCust ? "SELECT fcustid, famount FROM tblcustbal WHERE fyear = 2024 AND fperiod = ?"
                          : "SELECT fsupplyid, famount FROM tblsuppbal WHERE fyear = 2024 AND "
                            "fperiod = ?",
            {period});
        while (q.next()) out[q.value(0).toInt()] = kv::decimalAt(q, 1);
        return out;
    }
    Decimal openingAt(int type, int partner, const QDate& day) {
        const auto o = PartnerOpening::at(db, type, day);
        const auto it = o.find(partner);
        return it == o.end() ? Decimal() : it->second;
    }
    QStringList statementText(int type, const PartnerRange& r, const QDate& from, const QDate& to) {
        QStringList out;
        for (const StatementRow& s : partnerStatement(db, type, r, from, to))
            out << QStringLiteral("%1 %2|%3|%4|%5")
                       .arg(s.number, s.opening.toString(), s.raised.toString(), s.lowered.toString(),
                            s.closing().toString());
        return out;
    }
    // The ledger grid as "name exp increase decrease balance" per row.
    QStringList ledgerText(int type, const QDate& from, const QDate& to, QList<qint64>* ids = nullptr) {
        QStringList out;
        using namespace ledgercol;
        for (const reportframe::ReportRow& r :
             ledgerGridRows(partnerLedger(db, type, {}, from, to), type == kCust)) {
            auto n = [&](int c) {
                return r.cells[c].isEmpty() ? QString() : Decimal::parse(r.cells[c]).toString();
            };
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(r.cells[kName], r.cells[kExp], n(kRaised), n(kLowered), n(kBalance));
            if (ids) *ids << r.cells[kInterId].toLongLong();
        }
        return out;
    }
};

// One row per non-void bill that moves a partner's balance, with what it adds to the balance: an
// issue by its discounted amounts with tax (not its cost), a red money bill the other way, a red
// stock bill by its stored negatives; the void issue nowhere.
TEST_F(PartnerTest, PartnerMovesFollowTheKindsDefinitions) {
    struct Case {
        qint64 id;
        int type, partner, kind;
        const char* amount;
    };
    const Case cases[] = {
        {xs1, kCust, c01, bills::kSalesIssue, "300"},
        {cg1, kSupp, s01, bills::kPurchaseReceipt, "1200"},
        {sk1, kCust, c01, bills::kMoneyReceipt, "-800"},
        {fk1, kSupp, s01, bills::kPayment, "-700"},
        {xs2, kCust, c02, bills::kSalesIssue, "450"},
        {xs3, kCust, c01, bills::kSalesIssue, "200"},
        {sk2, kCust, c01, bills::kMoneyReceipt, "50"},
        {sk3, kCust, c02, bills::kMoneyReceipt, "-450"},
        {cg2, kSupp, s01, bills::kPurchaseReceipt, "-100"},
    };
    kv::Rows q = db.exec("SELECT fpartnertype, fpartnerid, ftrantype, finterid, famount FROM vPartnerMove");
    std::map<std::pair<int, qint64>, std::tuple<int, int, Decimal>> rows;
    while (q.next())
        rows[{q.value(2).toInt(), q.value(3).toLongLong()}] = {q.value(0).toInt(), q.value(1).toInt(),
                                                               kv::decimalAt(q, 4)};
    EXPECT_EQ(rows.size(), std::size(cases));
    for (const Case& c : cases) {
        const auto it = rows.find({c.kind, c.id});
        ASSERT_NE(it, rows.end()) << c.kind << " " << c.id;
        EXPECT_EQ(std::get<0>(it->second), c.type) << c.id;
        EXPECT_EQ(std::get<1>(it->second), c.partner) << c.id;
        EXPECT_EQ(std::get<2>(it->second), dec(c.amount)) << c.id;
    }
    EXPECT_EQ(rows.count({bills::kSalesIssue, xs4}), 0u);
    // the balances are the openings plus the moves
    EXPECT_EQ(balance(kCust, c01), dec("750"));
    EXPECT_EQ(balance(kCust, c02), Decimal());
    EXPECT_EQ(balance(kSupp, s01), dec("900"));
    for (const auto& [type, partner] : {std::pair{kCust, c01}, {kCust, c02}, {kCust, c03}, {kSupp, s01}})
        EXPECT_EQ(openingAt(type, partner, QDate(2024, 12, 31)), balance(type, partner)) << partner;
}

// Closing January stored February's openings of every partner not at 0, and the markers; reopening
// deletes them, closing again writes them again.
TEST_F(PartnerTest, ClosingStoresTheNextPeriodsOpenings) {
    const std::map<int, Decimal> customers{{0, Decimal()}, {c01, dec("500")}};
    const std::map<int, Decimal> suppliers{{0, Decimal()}, {s01, dec("1700")}};
    EXPECT_EQ(stored(kCust, 2), customers);
    EXPECT_EQ(stored(kSupp, 2), suppliers);
    // the start period keeps the opening-balance window's rows
    EXPECT_EQ(stored(kCust, 1), (std::map<int, Decimal>{{c01, dec("1000")}}));

    reopenPeriod();
    EXPECT_TRUE(stored(kCust, 2).empty());
    EXPECT_TRUE(stored(kSupp, 2).empty());
    EXPECT_EQ(stored(kCust, 1), (std::map<int, Decimal>{{c01, dec("1000")}}));
    closePeriod();
    EXPECT_EQ(stored(kCust, 2), customers);
    EXPECT_EQ(stored(kSupp, 2), suppliers);

    // February closed as well (the void issue does not hold it up): March opens with the balances
    closePeriod();
    EXPECT_EQ(stored(kCust, 3), (std::map<int, Decimal>{{0, Decimal()}, {c01, dec("750")}}));
    EXPECT_EQ(stored(kSupp, 3), (std::map<int, Decimal>{{0, Decimal()}, {s01, dec("900")}}));
}

// Openings at the edges of periods, from the stored openings and from the start period when the
// markers are gone (an account set closed before the openings were stored).
TEST_F(PartnerTest, OpeningsAtPeriodEdges) {
    struct Case {
        QDate day;
        int type, partner;
        const char* want;
    };
    const Case cases[] = {
        {QDate(2023, 12, 31), kCust, c01, "1000"}, {QDate(2024, 1, 1), kCust, c01, "1000"},
        {QDate(2024, 1, 10), kCust, c01, "1000"},  {QDate(2024, 1, 11), kCust, c01, "1300"},
        {QDate(2024, 1, 31), kCust, c01, "500"},   {QDate(2024, 2, 1), kCust, c01, "500"},
        {QDate(2024, 2, 9), kCust, c01, "700"},    {QDate(2024, 2, 10), kCust, c01, "700"},
        {QDate(2024, 3, 1), kCust, c01, "750"},    {QDate(2024, 2, 1), kCust, c02, "0"},
        {QDate(2024, 2, 6), kCust, c02, "450"},    {QDate(2024, 2, 1), kSupp, s01, "1700"},
        {QDate(2024, 2, 25), kSupp, s01, "1000"},  {QDate(2024, 3, 1), kSupp, s01, "900"},
    };
    auto check = [&](const char* what) {
        for (const Case& c : cases)
            EXPECT_EQ(openingAt(c.type, c.partner, c.day), dec(c.want))
                << c.day.toString(Qt::ISODate).toStdString() << " " << c.partner << " " << what;
    };
    check("stored");
    // the stored opening counts, not the history before it
    db.exec("UPDATE tblcustbal SET famount = 600 WHERE fyear = 2024 AND fperiod = 2 AND fcustid = ?", {c01});
    EXPECT_EQ(openingAt(kCust, c01, QDate(2024, 2, 9)), dec("800"));
    EXPECT_EQ(openingAt(kCust, c01, QDate(2024, 1, 31)), dec("500"));
    // without the markers: from the start period
    db.exec("DELETE FROM tblcustbal WHERE fyear = 2024 AND fperiod = 2");
    db.exec("DELETE FROM tblsuppbal WHERE fyear = 2024 AND fperiod = 2");
    check("fallback");
}

// 客户应收款报表 and 供应商应付款报表: the balances of the moment not at 0, by code; 合计 only with
// data rows.
TEST_F(PartnerTest, BalancesOfTheMoment) {
    auto run = [&](TradeReport r, const reportframe::CodeRange& range) {
        const reportframe::ReportDef d = tradeReport(db, r);
        reportframe::Criteria c;
        c.setRange(Criterion::Partner, range);
        const QList<reportframe::ReportRow> rows = reporttest::finishedRun(db, d, c).rows;
        QStringList out;
        for (const auto& row : rows) out << row.cells[1] + u'|' + Decimal::parse(row.cells[2]).toString();
        return out;
    };
    EXPECT_EQ(run(TradeReport::CustomerBalances, {}), (QStringList{"客户甲|750", "合计|750"}));
    EXPECT_EQ(run(TradeReport::SupplierBalances, {}), (QStringList{"供应商甲|900", "合计|900"}));
    EXPECT_EQ(run(TradeReport::CustomerBalances, {"C02", "C02"}), QStringList());
    EXPECT_EQ(tradeReport(db, TradeReport::CustomerBalances).reportId, 615);
    EXPECT_EQ(tradeReport(db, TradeReport::SupplierBalances).reportId, 616);
    // the internal id is not shown
    EXPECT_TRUE(tradeReport(db, TradeReport::CustomerBalances).columns[0].hidden);
}

// 客户应收款(时间段) and 供应商应付款(时间段): opening, raised, lowered and closing of the partners
// with any figure not 0.
TEST_F(PartnerTest, StatementsOverADateRange) {
    const QDate feb1(2024, 2, 1), feb29(2024, 2, 29);
    for (bool markers : {true, false}) {
        if (!markers) {
            db.exec("DELETE FROM tblcustbal WHERE fyear = 2024 AND fperiod = 2");
            db.exec("DELETE FROM tblsuppbal WHERE fyear = 2024 AND fperiod = 2");
        }
        EXPECT_EQ(statementText(kCust, {}, feb1, feb29),
                  (QStringList{"C01 500|200|-50|750", "C02 0|450|450|0"}));
        EXPECT_EQ(statementText(kSupp, {}, feb1, feb29), QStringList{"S01 1700|-100|700|900"});
        EXPECT_EQ(statementText(kCust, {}, QDate(2024, 2, 10), feb29),
                  (QStringList{"C01 700|0|-50|750", "C02 450|0|450|0"}));
    }
    // the total row over the data rows
    const reportframe::ReportDef d = tradeReport(db, TradeReport::CustomerStatement);
    reportframe::Criteria c;
    c.dateFrom = feb1;
    c.dateTo = feb29;
    const QList<reportframe::ReportRow> rows = reporttest::finishedRun(db, d, c).rows;
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].cells[3], QStringLiteral("合计"));
    QStringList total;
    for (int col = 4; col <= 7; ++col) total << Decimal::parse(rows[2].cells[col]).toString();
    EXPECT_EQ(total, (QStringList{"500", "650", "400", "750"}));
}

// 客户往来账 and 供应商往来账: per partner the opening, its bills by date with the running balance,
// the subtotal and the total over the subtotals; the void issue nowhere.
TEST_F(PartnerTest, LedgersRunTheBalance) {
    const QStringList customers{
        "客户甲|期初余额|||1000",     "客户甲|销售出库单|300||1300", "客户甲|收款单||800|500",
        "客户甲|销售出库单|200||700", "客户甲|收款单||-50|750",      "客户甲(小计)||500|750|750",
        "客户乙|期初余额|||0",        "客户乙|销售出库单|450||450",  "客户乙|收款单||450|0",
        "客户乙(小计)||450|450|0",    "合计||950|1200|750"};
    for (bool markers : {true, false}) {
        if (!markers) {
            db.exec("DELETE FROM tblcustbal WHERE fyear = 2024 AND fperiod = 2");
            db.exec("DELETE FROM tblsuppbal WHERE fyear = 2024 AND fperiod = 2");
        }
        QList<qint64> ids;
        EXPECT_EQ(ledgerText(kCust, QDate(2024, 1, 1), QDate(2024, 2, 29), &ids), customers);
        EXPECT_EQ(ids.mid(1, 4), (QList<qint64>{xs1, sk1, xs3, sk2}));
        EXPECT_EQ(ledgerText(kCust, QDate(2024, 2, 1), QDate(2024, 2, 29)).first(),
                  QStringLiteral("客户甲|期初余额|||500"));
        EXPECT_EQ(ledgerText(kSupp, QDate(2024, 1, 1), QDate(2024, 2, 29)),
                  (QStringList{"供应商甲|期初余额|||500", "供应商甲|采购入库单|1200||1700",
                               "供应商甲|付款单||700|1000", "供应商甲|采购入库单|-100||900",
                               "供应商甲(小计)||1100|700|900", "合计||1100|700|900"}));
    }
    // a money bill's note in the customer ledger
    const auto rows = partnerLedger(db, kCust, {}, QDate(2024, 1, 1), QDate(2024, 1, 31));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].memory, QStringLiteral("一月货款"));
    // nothing in the range: no rows at all
    EXPECT_TRUE(
        ledgerGridRows(partnerLedger(db, kCust, {"X", "X"}, QDate(2024, 1, 1), QDate(2024, 2, 29)), true)
            .isEmpty());
}

// Code ranges: at least `from` or containing it, at most `to` or containing it; a quote and "%" are
// plain characters.
TEST_F(PartnerTest, CodeRangesTakeTypedTextAsText) {
    kv::basedata::BaseDataStore store(db);
    const int odd = store.addDetail(1, QStringLiteral("D'%1"), QStringLiteral("客户丁"));
    db.exec("UPDATE tblOrganization SET fInitAmount = 5, famount = 5 WHERE fitemid = ?", {odd});
    auto numbers = [&](const PartnerRange& r) {
        QStringList out;
        for (const BalanceRow& b : partnerBalances(db, kCust, r)) out << b.number;
        return out;
    };
    EXPECT_EQ(numbers({}), (QStringList{"C01", "D'%1"}));
    EXPECT_EQ(numbers({"%", "%"}), QStringList{"D'%1"});
    EXPECT_EQ(numbers({"D'", ""}), QStringList{"D'%1"});
    EXPECT_EQ(numbers({"", "C01"}), QStringList{"C01"});
    // "containing": the upper bound 01 takes in C01 and D'%1
    EXPECT_EQ(numbers({"", "1"}), (QStringList{"C01", "D'%1"}));
    EXPECT_EQ(numbers({"C02", ""}), QStringList{"D'%1"});
    EXPECT_EQ(statementText(kCust, {"'", "'"}, QDate(2024, 1, 1), QDate(2024, 1, 31)),
              QStringList{"D'%1 5|0|0|5"});
}

}  // namespace
