/*
 * Checks the bill kind records, JSON descriptions from which bill kind definitions are read, and
 * the code that answers questions from them. Two tests feed handwritten JSON to
 * readBillKindRecord, one for the defaults a base brings and one for the text of refusals. The
 * others take the loaded records through billKind and allBillKinds and compare them with the kind
 * constants, with the traits, with the tables searched for records in use and with the kind lists
 * put into SQL. No test leaves state behind that another one needs.
 */
#include "bills/framework/billkindrecord.h"

#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "basedata/basedatastore.h"
#include "common/database.h"
#include "common/stock/kindtraits.h"

using namespace bills;

namespace {

// Gives the text of the exception the reader throws, or an empty string when the record loads. A
// malformed record that is accepted therefore fails the caller's checks, since an empty text
// contains neither the file name nor the field. An exception not derived from std::runtime_error
// passes through and fails the test.
QString refusal(const QByteArray& json) {
    try {
        readBillKindRecord(kPurchaseReceipt, json, QStringLiteral("bad/kind.json"));
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

}  // namespace

TEST(BillKindRecords, EveryKindHasARecordThatLoads) {
    // The expected set of kinds, kept by hand. A new kind needs its constant here as well as its
    // record, or the membership check below fails.
    const int constants[] = {kOpening,        kFinishedReceipt, kPurchaseReceipt, kSalesIssue,
                             kRequisition,    kStocktaking,     kAmountAdjust,    kOtherReceipt,
                             kOtherIssue,     kTransfer,        kPurchaseOrder,   kSalesOrder,
                             kDeliveryNotice, kPayment,         kMoneyReceipt,    kSalesInvoice};
    for (int kind : constants) {
        const BillKindDef* d = billKind(kind);
        // An assertion, not an expectation, because the next lines dereference d.
        ASSERT_NE(d, nullptr) << kind;
        EXPECT_FALSE(d->caption.isEmpty()) << kind;
        EXPECT_FALSE(d->view.isEmpty()) << kind;
        EXPECT_FALSE(d->rightsLetter.isNull()) << kind;
    }
    // no record beyond the constants, none twice, and every kind a record names has one
    QSet<int> seen;
    for (const BillKindDef& d : allBillKinds()) {
        EXPECT_TRUE(std::find(std::begin(constants), std::end(constants), d.kind) != std::end(constants))
            << d.kind;
        // Looked up before the insert, which would otherwise make each kind its own duplicate.
        EXPECT_FALSE(seen.contains(d.kind)) << d.kind;
        seen.insert(d.kind);
        for (const SourceLink& s : d.sources) EXPECT_NE(billKind(s.sourceKind), nullptr) << d.kind;
        for (const auto& [source, role] : d.copiedSources) EXPECT_NE(billKind(source), nullptr) << d.kind;
    }
    // The loop checks membership and repeats, so an equal count completes the proof that both sets
    // are the same: 16 constants, 16 records.
    EXPECT_EQ(seen.size(), std::size(constants));
}

TEST(BillKindRecords, ARecordKeepsItsBasesDefaults) {
    // base is a piece of JSON with its own trailing comma, put in front of the fields a record
    // needs. The last case names no base but gives its tables and counter itself, which shows the
    // values that hold without one: bound to a period, moving no stock, balance sign 0.
    struct Case {
        const char* base;
        const char* headerTable;
        const char* lineTable;
        bool periodBound;
        bool movesStock;
        int balanceSign;
    } cases[] = {
        {"\"base\": \"stock\",", "icstockbill", "icstockbillentry", true, true, 0},
        {"\"base\": \"order\",", "icorderbill", "icorderbillentry", false, false, 0},
        {"\"base\": \"money\",", "tblMoney", "", true, false, -1},
        {"\"headerTable\": \"ICSale\", \"lineTable\": \"ICSaleentry\", \"idCounter\": \"ICSale\",", "ICSale",
         "ICSaleentry", true, false, 0},
    };
    for (const Case& c : cases) {
        const QByteArray json =
            QByteArray("{") + c.base + R"( "caption": "单", "view": "v", "rightsLetter": "Q"})";
        // The kind comes from the argument; the JSON does not state it.
        const BillKindDef d = readBillKindRecord(kOtherIssue, json, QStringLiteral("kind.json"));
        EXPECT_EQ(d.kind, kOtherIssue);
        EXPECT_EQ(d.caption, QStringLiteral("单"));
        EXPECT_EQ(d.headerTable, QLatin1String(c.headerTable)) << c.base;
        EXPECT_EQ(d.lineTable, QLatin1String(c.lineTable)) << c.base;
        EXPECT_EQ(d.periodBound, c.periodBound) << c.base;
        EXPECT_EQ(d.movesStock, c.movesStock) << c.base;
        EXPECT_EQ(d.balanceSign, c.balanceSign) << c.base;
        // The warehouse field goes with moving stock, so of these four cases only the stock base
        // brings fstockid1.
        EXPECT_EQ(d.warehouseFields, c.movesStock ? QStringList{"fstockid1"} : QStringList()) << c.base;
        EXPECT_EQ(d.finishedGoodsRoles, finishedGoodsColumnRoles()) << c.base;
    }
}

TEST(BillKindRecords, AMalformedRecordIsRefusedNamingFileAndField) {
    // Left without braces so that a case can append one faulty field and close the object itself.
    // The first case never closes it, which makes the text invalid JSON.
    const QByteArray valid = R"("base": "stock", "caption": "单", "view": "v", "rightsLetter": "Q")";
    // expected is a part of the message, so a case may pin down no more than the field's name.
    // Paths count list entries from 0: the faulty qtyField stands in the second source and is
    // reported as sources[1].qtyField. The number case expects 2 because refusal reads each record
    // as a purchase receipt, whatever number the JSON claims.
    struct Case {
        QByteArray json;
        const char* expected;
    } cases[] = {
        {"{" + valid, "not JSON"},
        {"[1]", "not a JSON object"},
        {"{" + valid + R"(, "captoin": "单"})", "field \"captoin\": unknown field"},
        {R"({"base": "stock", "caption": 3, "view": "v", "rightsLetter": "Q"})",
         "field \"caption\": expected a string"},
        {R"({"base": "stock", "caption": "单", "rightsLetter": "Q"})", "field \"view\": missing"},
        {R"({"caption": "单", "view": "v", "rightsLetter": "Q"})", "field \"headerTable\": missing"},
        {R"({"base": "stock", "caption": "单", "view": "v", "rightsLetter": "QB"})",
         "field \"rightsLetter\""},
        {R"({"base": "stok", "caption": "单", "view": "v", "rightsLetter": "Q"})", "field \"base\""},
        {"{" + valid + R"(, "partner": "vendor"})", "field \"partner\""},
        {"{" + valid + R"(, "periodBound": "yes"})", "field \"periodBound\": expected true or false"},
        {"{" + valid + R"(, "negativeRoles": [9, 1.5]})", "field \"negativeRoles\": expected a whole number"},
        {"{" + valid + R"(, "warehouseFields": "fstockid1"})", "field \"warehouseFields\": expected a list"},
        {"{" + valid + R"(, "sources": [{"sourceKind": "nosuch"}]})",
         "field \"sources[0].sourceKind\": no bill kind \"nosuch\""},
        {"{" + valid + R"(, "sources": [{"gridRole": 36}, {"qtyField": "fInQty"}]})",
         "field \"sources[1].qtyField\": unknown field"},
        {"{" + valid + R"(, "shownTotals": [31]})", "field \"shownTotals[0]\": expected an object"},
        {"{" + valid + R"(, "number": 9})", "field \"number\": expected 2"},
        {"{" + valid + R"(, "stockEffect": "inflow"})", "field \"stockEffect\""},
        {"{" + valid + R"(, "periodBox": [1, 10]})", "field \"periodBox\": expected an object"},
        {"{" + valid + R"(, "periodBox": {"options": [{"caption": "今天", "days": 1}]}})",
         "field \"periodBox.options[0].days\": unknown field"},
        {"{" + valid + R"(, "queryChoice": {"options": [{"code": "0"}]}})",
         "field \"queryChoice.options[0].code\": expected a whole number"},
        {"{" + valid + R"(, "traits": "sold"})", "field \"traits\": expected a list of strings"},
        {"{" + valid + R"(, "traits": ["sells"]})", "field \"traits\": no trait \"sells\""},
    };
    for (const Case& c : cases) {
        const QString text = refusal(c.json);
        EXPECT_TRUE(text.contains(QStringLiteral("bad/kind.json")))
            << c.json.constData() << " -> " << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.expected)))
            << c.json.constData() << " -> " << text.toStdString();
    }
}

// What the reports, views and costing ask of a kind's nature comes from the records' traits.
TEST(BillKindRecords, TheKindsOfATraitAreThoseWhoseRecordsNameIt) {
    using kv::KindTrait;
    using kv::KindTraits;
    // Each trait here belongs to a single kind. Naming one of them in a second kind's record fails
    // this test until that kind is added to the list.
    const struct {
        KindTrait trait;
        QList<int> kinds;
    } cases[] = {
        {KindTrait::Opening, {kOpening}},
        {KindTrait::Produced, {kFinishedReceipt}},
        {KindTrait::FromSupplier, {kPurchaseReceipt}},
        {KindTrait::Sold, {kSalesIssue}},
        {KindTrait::ToProduction, {kRequisition}},
        {KindTrait::Counted, {kStocktaking}},
        {KindTrait::AmountOnly, {kAmountAdjust}},
        {KindTrait::SupplierOrder, {kPurchaseOrder}},
        {KindTrait::CustomerOrder, {kSalesOrder}},
    };
    for (const auto& c : cases) {
        const QString name = KindTraits::nameOf(c.trait);
        EXPECT_EQ(KindTraits::kindsWith(c.trait), c.kinds) << name.toStdString();
        KindTrait back{};
        // Name and trait must convert both ways. A failed lookup stops the test, as back would
        // then say nothing about the name.
        ASSERT_TRUE(KindTraits::named(name, &back)) << name.toStdString();
        EXPECT_EQ(back, c.trait);
        // has is asked about every record, those without the trait included, so an answer of true
        // for too many kinds is caught as well.
        for (const BillKindDef& d : allBillKinds())
            EXPECT_EQ(KindTraits::has(d.kind, c.trait), c.kinds.contains(d.kind))
                << name.toStdString() << " " << d.kind;
    }
    EXPECT_EQ(KindTraits::in(KindTrait::Sold, QStringLiteral("a.ftrantype")),
              QStringLiteral("a.ftrantype IN (%1)").arg(kSalesIssue));
    EXPECT_EQ(KindTraits::notIn(KindTrait::AmountOnly, QStringLiteral("fTrantype")),
              QStringLiteral("fTrantype NOT IN (%1)").arg(kAmountAdjust));
}

// Whether a record is in use searches each bill table's user fields by the kinds whose records keep
// their bills there: every record's header and line table is searched, for that kind and no other.
TEST(BillKindRecords, TheRecordsInUseAreSearchedForInEveryKindsTables) {
    using kv::basedata::BaseDataStore;
    using kv::basedata::UsageTable;
    // Table names are compared without regard to case, so a record and the usage list may spell
    // one table differently, ICSale and icsale for instance.
    const auto same = [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    };
    const QList<UsageTable> tables = BaseDataStore::usageTables();
    for (const UsageTable& u : tables) {
        // The kinds are worked out again from the records: layoutLines tells whether the line or
        // the header table has to match. A table in which no kind keeps its bills must have an
        // empty list.
        QList<int> expected;
        for (const BillKindDef& d : allBillKinds())
            if (same(u.layoutLines ? d.lineTable : d.headerTable, u.table)) expected << d.kind;
        // layoutKinds is expected in ascending order, while the records may come in another.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(u.layoutKinds, expected) << u.table.toStdString();
    }
    // The other direction: the loop above goes through the tables that are listed and would not
    // notice one that is absent.
    for (const BillKindDef& d : allBillKinds()) {
        const struct {
            QString table;
            bool lines;
        } kept[] = {{d.headerTable, false}, {d.lineTable, true}};
        for (const auto& k : kept) {
            // A kind may have no line table, as with the money base, whose lineTable is empty.
            if (k.table.isEmpty()) continue;
            const auto it = std::find_if(tables.begin(), tables.end(), [&](const UsageTable& u) {
                return u.layoutLines == k.lines && same(u.table, k.table);
            });
            ASSERT_NE(it, tables.end()) << d.kind << " " << k.table.toStdString();
            EXPECT_TRUE(it->layoutKinds.contains(d.kind)) << d.kind << " " << k.table.toStdString();
        }
    }
}

TEST(BillKindRecords, ASchemaScriptSelectsBillsByTrait) {
    using kv::KindTraits;
    // Each placeholder becomes the kinds of its own trait, so two traits in one script do not mix,
    // and the text around them stays as it is.
    EXPECT_EQ(
        KindTraits::expand(QStringLiteral("WHERE a.ftrantype IN ({kinds:sold}) AND b IN ({kinds:opening});")),
        QStringLiteral("WHERE a.ftrantype IN (%1) AND b IN (%2);").arg(kSalesIssue).arg(kOpening));
    // Without a colon and a trait name, {kinds} is ordinary text and comes back unchanged.
    const QString plain = QStringLiteral("SELECT 1 WHERE '{kinds}' <> ''");
    EXPECT_EQ(KindTraits::expand(plain), plain);
    try {
        KindTraits::expand(QStringLiteral("WHERE ftrantype IN ({kinds:sells})"));
        // Reached only when expand returns. Without this line an unknown name that is accepted
        // would pass, because the check in the catch block would never run.
        ADD_FAILURE() << "an unknown trait was expanded";
    } catch (const kv::DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("sells"))) << e.text().toStdString();
    }
}
