// One unit rule: whatever units the lines of a raw material were saved in and however its default
// unit changed on the way, current stock, the 收发存汇总表 closing and the ledger's closing show one
// quantity, in the unit they name, and the rebuild and the closing agree with what the postings left.
#include "basedata/measureunits.h"
#include "bench/rawledgerhand.h"
#include "common/rows.h"
#include "reports/rawmaterial/rawbalance.h"
#include "reports/rawmaterial/rawledger.h"
#include "reports/stock/currentstock.h"
#include "reports/testsupport/rawmaterialfixture.h"

using namespace yclreport;
using kv::Decimal;
using reportframe::Criteria;

namespace {

// None and ItsDefault both come out of idOf as 0, but run keeps them apart: None writes a 0 into
// the line's funitid, ItsDefault leaves the column off the line altogether.
enum Unit { None, Kg, Ton, Gram, ItsDefault };

// One event in an item's history. Steps run in list order within their month, and the place in the
// list also sets the bill's day.
struct Step {
    int month;  // 1 or 2 of 2024; January is closed between them
    char op;    // 'R' a receipt, 'I' a requisition, 'D' a new default unit
    const char* qty;
    Unit unit;  // of the line (ItsDefault: the save gives it the item's); of the item for 'D'
};

// One item's history and what it must leave. The first one: 2500 千克 and 1 吨 make 3500 千克, shown as
// 3.5 吨 with amount 200; the issue of 250 千克 for 10 then leaves 3.25 吨 and 190.
struct Sequence {
    const char* name;
    // Set on the item in SetUp, before any bill exists; None stores 0, so the item starts without
    // a default unit.
    Unit firstDefault;
    std::vector<Step> steps;
    const char* january;  // quantity, unit and amount after January's steps
    const char* end;      // after February's
};

// Receipts carry an amount of 100, requisitions 10.
const Sequence kSequences[] = {
    {"千克 until 吨 becomes the default",
     Kg,
     {{1, 'R', "2500", ItsDefault}, {1, 'D', nullptr, Ton}, {1, 'R', "1", ItsDefault}, {2, 'I', "250", Kg}},
     "3.5 吨 200",
     "3.25 吨 190"},
    {"吨 with an issue in 千克, then 千克 the default",
     Ton,
     {{1, 'R', "2", Ton}, {1, 'I', "500", Kg}, {2, 'D', nullptr, Kg}, {2, 'R', "0.5", Ton}},
     "1.5 吨 90",
     "2000 千克 190"},
    {"no default unit: the base unit, named by the item's unit text",
     None,
     {{1, 'R', "2", Ton}, {1, 'R', "300", Kg}, {2, 'D', nullptr, Ton}},
     "2300 千克 200",
     "2.3 吨 200"},
    {"a line without a unit counts in the base unit",
     None,
     {{1, 'R', "7", None}, {2, 'D', nullptr, Ton}, {2, 'R', "1", ItsDefault}},
     "7 千克 100",
     "1.007 吨 200"},
    {"克 and 千克, then 克 the default",
     Kg,
     {{1, 'R', "1500", Gram}, {1, 'R', "2", Kg}, {2, 'D', nullptr, Gram}, {2, 'I', "0.5", Kg}},
     "3.5 千克 200",
     "3000 克 190"},
    {"a default change alone after the closing",
     Ton,
     {{1, 'R', "1.234", ItsDefault}, {2, 'D', nullptr, Kg}},
     "1.234 吨 100",
     "1234 千克 100"},
};

// Each sequence gets a raw material of its own, and items[i] belongs to kSequences[i]; the helpers
// below rely on that shared index.
class RawUnitsTest : public reporttest::RawMaterialFixture {
protected:
    // Replaces the fixture's SetUp without calling it. The units are added first because
    // setDefault needs the ids in ton and gram.
    void SetUp() override {
        openAccountSet();
        makeRawBaseData();
        kv::basedata::MeasureUnitStore units(db);
        kv::basedata::MeasureUnit t;
        t.number = QStringLiteral("03");
        t.name = QStringLiteral("吨");
        // Factors count base units: 1 吨 is 1000 千克 and 1 克 is 0.001 千克, so 1500 克 adds 1.5 to an
        // item kept in 千克.
        t.factor = Decimal(1000);
        ton = units.add(t);
        t.number = QStringLiteral("04");
        t.name = QStringLiteral("克");
        t.factor = Decimal::parse(QStringLiteral("0.001"));
        gram = units.add(t);
        kv::basedata::BaseDataStore store(db);
        for (const Sequence& s : kSequences) {
            // Codes run U1, U2 and so on, taken from the size before the push, so they are
            // distinct and stock() and balance() can find an item's row by code.
            const QString code = QStringLiteral("U%1").arg(items.size() + 1);
            const int id = store.addDetail(
                3, code, QString::fromUtf8(s.name),
                {{QStringLiteral("ftype"), 2}, {QStringLiteral("fUnit"), QStringLiteral("千克")}});
            setDefault(id, s.firstDefault);
            items.push_back({id, code});
        }
    }

    int idOf(Unit u) const { return u == Kg ? kg : u == Ton ? ton : u == Gram ? gram : 0; }

    // Rewrites the record with its own number and name so that only the default unit changes, then
    // reads the column back. The coalesce lets a default of None compare equal to 0 even where the
    // column is null.
    void setDefault(int item, Unit u) {
        kv::basedata::BaseDataStore store(db);
        const auto r = store.record(item);
        ASSERT_TRUE(r);
        store.change(item, r->number, r->name, {{QStringLiteral("fUnitId"), idOf(u)}});
        EXPECT_EQ(db.scalar("SELECT coalesce(fUnitId, 0) FROM ICItem WHERE fitemid = ?", {item}).toInt(),
                  idOf(u));
    }

    // Plays one month's steps of every sequence, item by item. A failed ASSERT leaves only this
    // helper; the test body itself goes on.
    void run(int month) {
        for (size_t i = 0; i < std::size(kSequences); ++i) {
            int day = 1;
            for (const Step& s : kSequences[i].steps) {
                // Counted before the month check, so skipped steps advance the day too: the fourth
                // step of the first sequence is dated 2024-02-05 although it is the only one in
                // February.
                ++day;
                if (s.month != month) continue;
                if (s.op == 'D') {
                    setDefault(items[i].id, s.unit);
                    continue;
                }
                bills::BillLineInput line;
                line.columns = {{QStringLiteral("fitemid"), items[i].id},
                                {QStringLiteral("fqty2"), Decimal::parse(QString::fromLatin1(s.qty))},
                                {QStringLiteral("famount"), Decimal(s.op == 'R' ? 100 : 10)}};
                // For ItsDefault the item's default at the moment of saving decides, which is why
                // "1" saved after the change to 吨 counts as 1000 千克.
                if (s.unit != ItsDefault)
                    line.columns << bills::ColumnValue{QStringLiteral("funitid"), idOf(s.unit)};
                bills::SaveContext ctx;
                ctx.userId = 1;
                bills::BillHeaderInput h;
                h.date = QDate(2024, month, day);
                h.fields = {{QStringLiteral("fstockid1"), w1}};
                // Kind 2 is the receipt and names a supplier; kind 4 is the requisition and names
                // a department.
                h.fields << (s.op == 'R' ? bills::ColumnValue{QStringLiteral("fsupplyid"), s01}
                                         : bills::ColumnValue{QStringLiteral("fdeptid"), d01});
                const bills::SaveResult r =
                    bills::BillSaveService(db, *bills::billKind(s.op == 'R' ? 2 : 4), ctx).insert(h, {line});
                ASSERT_TRUE(r.ok) << kSequences[i].name << ": " << r.message.toStdString();
                // Audited before the next step, so a later 'D' meets bills that are already
                // audited. The qualifier is needed because run(int) hides the fixture's run.
                RawMaterialFixture::run(s.op == 'R' ? 2 : 4, bills::BillOp::Audit, r.id);
            }
        }
    }

    // "quantity unit amount" of an item in current stock, in the 收发存汇总表 closing and in the
    // ledger's closing from January to `lastMonth`.
    QString stock(size_t i) {
        // No dates are set: this reads stock as it stands now, so it matches a month's expectation
        // only until the next month's steps run.
        Criteria c;
        reportframe::CancelFlag cancel{false};
        for (const reportframe::ReportRow& r :
             stockreport::currentStockRows(db, stockreport::StockKind::RawMaterial, c, Figures{6, 6}, cancel)
                 .rows)
            if (r.cells[3] == items[i].code) return r.text(9) + u' ' + r.text(8) + u' ' + r.text(11);
        // A text no expectation equals, so a missing row fails the comparison and says why.
        return QStringLiteral("no stock row");
    }
    // `group` is the first column of a block, quantity there and amount two further on. The range
    // starts in January, except that March is taken alone, so that its opening comes from the
    // closed February.
    QString balance(size_t i, int lastMonth, int group = rawbalancecol::kClosing) {
        Criteria c;
        c.dateFrom = QDate(2024, lastMonth == 3 ? 3 : 1, 1);
        c.dateTo = QDate(2024, lastMonth, 1).addMonths(1).addDays(-1);
        reportframe::CancelFlag cancel{false};
        for (const reportframe::ReportRow& r : rawBalanceRows(db, c, Figures{6, 6}, cancel).rows)
            if (r.cells[rawbalancecol::kNumber] == items[i].code)
                return r.cells[group] + u' ' + r.cells[rawbalancecol::kUnit] + u' ' + r.cells[group + 2];
        return QStringLiteral("no balance row");
    }
    QString ledger(size_t i, int lastMonth) {
        const reportframe::ReportResult page =
            rawLedgerPage(db, monthPeriods(db, QDate(2024, 1, 1), QDate(2024, lastMonth, 1)), items[i].id, {},
                          Figures{6, 6});
        // The closing is read from the page's last row: quantity, unit and amount.
        const QStringList& last = page.rows.last().cells;
        return last[13] + u' ' + last[6] + u' ' + last[15];
    }

    // The member pointer picks which expectation to use, `january` or `end`; all three reports
    // must give that same string.
    void expectAgreement(int lastMonth, const char* Sequence::*expected) {
        for (size_t i = 0; i < std::size(kSequences); ++i) {
            const QString want = QString::fromUtf8(kSequences[i].*expected);
            EXPECT_EQ(stock(i), want) << kSequences[i].name;
            EXPECT_EQ(balance(i, lastMonth), want) << kSequences[i].name;
            EXPECT_EQ(ledger(i, lastMonth), want) << kSequences[i].name;
        }
    }

    // Current stock as a map from the first seven columns to the unit, quantities, weight and
    // amount. Being keyed, two snapshots compare equal whatever order the query returns the rows
    // in.
    std::map<QString, QString> stockRows() {
        std::map<QString, QString> out;
        kv::Rows q = db.exec(
            "SELECT fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, funitid, fqty, fqty2, fzs, "
            "fweight, famount FROM tblTimeStock");
        while (q.next()) {
            QStringList key, m;
            for (int c = 0; c < 7; ++c) key << q.value(c).toString();
            for (int c = 7; c < 13; ++c) m << kv::decimalAt(q, c).toString();
            out[key.join(u'/')] = m.join(u' ');
        }
        return out;
    }

    struct Item {
        int id;
        QString code;
    };
    std::vector<Item> items;
    int ton = 0, gram = 0;
};

}  // namespace

TEST_F(RawUnitsTest, StockBalanceAndLedgerAgreeThroughDefaultUnitChanges) {
    // January is checked before it is closed and before February's steps, since stock() cannot
    // look back.
    run(1);
    expectAgreement(1, &Sequence::january);
    closePeriod();
    run(2);
    expectAgreement(2, &Sequence::end);

    // the rebuild gives the rows the postings left
    const std::map<QString, QString> posted = stockRows();
    QString message;
    ASSERT_EQ(kv::StockRebuild::run(db, &message), 1) << message.toStdString();
    EXPECT_EQ(stockRows(), posted);

    // closing February stores the opening of March that current stock shows
    closePeriod();
    // February's `end` figures serve again as March's opening. For the last sequence that is 1234
    // 千克, though its only bill was saved as 1.234 吨.
    for (size_t i = 0; i < std::size(kSequences); ++i)
        EXPECT_EQ(balance(i, 3, rawbalancecol::kOpening), QString::fromUtf8(kSequences[i].end))
            << kSequences[i].name;
    // Closing a period must leave the current stock rows as they were.
    EXPECT_EQ(stockRows(), posted);
}

// The ledger's figures are those of the hand-written statements report_bench times it against:
// January closed, a transfer, an amount adjustment, a void and an unaudited bill, and a receipt in 吨.
class RawLedgerHandTest : public reporttest::RawMaterialFixture {};

// The added receipt of 0.125 吨 enters R1's ledger as 125 千克 with amount 700. February's amounts
// then run 350 + 1040 - 350 = 1040.
TEST_F(RawLedgerHandTest, LedgerFiguresEqualTheHandWrittenStatements) {
    kv::basedata::MeasureUnit t;
    t.number = QStringLiteral("03");
    t.name = QStringLiteral("吨");
    t.factor = Decimal(1000);
    const int ton = kv::basedata::MeasureUnitStore(db).add(t);
    ASSERT_GT(saveLines(2, QDate(2024, 2, 27),
                        {{QStringLiteral("fstockid1"), w1}, {QStringLiteral("fsupplyid"), s01}},
                        {{{QStringLiteral("fitemid"), r1},
                          {QStringLiteral("fqty2"), Decimal::parse(QStringLiteral("0.125"))},
                          {QStringLiteral("funitid"), ton},
                          {QStringLiteral("famount"), Decimal(700)}}}),
              0);

    // Both months together, February alone with an opening carried from closed January, and
    // January alone.
    for (const auto& [from, to] : {std::pair{1, 2}, {2, 2}, {1, 1}})
        for (int item : {r1, r2}) {
            const rawledgerhand::Periods periods = monthPeriods(db, QDate(2024, from, 1), QDate(2024, to, 1));
            const QString service =
                rawledgerhand::reportFigures(rawLedgerPage(db, periods, item, {}, Figures{6, 6}));
            EXPECT_EQ(service, rawledgerhand::figures(db, item, periods, {2024, from}))
                << from << " " << item;
            // Two empty strings would also compare equal, so the figures must exist as well.
            EXPECT_FALSE(service.isEmpty());
        }
    // R1 in February: 70 at the opening, 40 + 20 + 125 in, 20 + 50 out
    EXPECT_EQ(rawledgerhand::reportFigures(rawLedgerPage(
                  db, monthPeriods(db, QDate(2024, 2, 1), QDate(2024, 2, 1)), r1, {}, Figures{6, 6})),
              QStringLiteral("70/350 | 185/1040 | 70/350 | 185/1040"));
}
