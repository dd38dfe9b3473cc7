/*
 * Builds the window and criteria definitions of the receivable and payable reports; the customer
 * and supplier versions share their code and differ in texts, ids and partner type.
 * makeTradeWindow builds the report definition with a database at hand, so the statements and
 * ledgers read their configured columns before the window exists, and pairs it with the criteria
 * from tradeFind. When a report runs, its query lambda turns the criteria into ranges, loads the
 * rows and fills cells in the order the columns were declared. Ledger rows are laid out twice:
 * ledgerGridRows computes balances and sums on a fixed grid, then configuredLedgerRows picks the
 * configured cells from it.
 */
#include "reports/trade/tradereports.h"

#include "bills/framework/billkind.h"
#include "common/stock/partneropening.h"
#include "reports/frame/configuredcolumns.h"
#include "reports/frame/resultwindow.h"
#include "reports/stock/detailreport.h"
#include "reports/stock/summarysupport.h"

namespace tradereport {

using kv::Decimal;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportColumn;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;
using reportframe::RowKind;
using namespace ledgercol;

namespace {

const QString kAmountFormat = QStringLiteral("#,###.##");

// The balances' cells, in row order.
enum BalanceColumn { kBalancePartnerId, kBalanceName, kBalanceAmount, kBalanceColumnCount };

// A statement's fixed cells before its configured columns; the two after the id stay empty.
enum StatementColumn {
    kStatementPartnerId,
    kStatementBlank,
    kStatementBlankAgain,
    kStatementFirstConfigured
};

// The heading texts of the trade panels: the partner range is their first range.
enum TradeHeading { kPartnerHeading = reportframe::kFirstRangeHeading };

// Whatever is not listed here counts as a supplier report. A new customer report left out would
// get the supplier's partner type, wording, window names and ids.
bool isCustomer(TradeReport r) {
    return r == TradeReport::CustomerBalances || r == TradeReport::CustomerStatement ||
           r == TradeReport::CustomerLedger;
}
int partnerType(TradeReport r) {
    return isCustomer(r) ? kv::PartnerOpening::kCustomer : kv::PartnerOpening::kSupplier;
}
QString partnerWord(TradeReport r) {
    return isCustomer(r) ? QStringLiteral("客户") : QStringLiteral("供应商");
}
QString codeLabel(TradeReport r) { return partnerWord(r) + QStringLiteral("代码："); }

ReportColumn col(const QString& caption, int width, Qt::Alignment align, const QString& format = {},
                 bool hidden = false) {
    return ReportColumn{caption, width, align, format, hidden};
}

PartnerRange rangeOf(const Criteria& c) {
    const reportframe::CodeRange r = c.range(Criterion::Partner);
    return {r.from, r.to};
}

// The balances take no dates: the query uses the partner range alone. The cells are filled by
// BalanceColumn index, so the columns below must stay in that enum's order.
ReportDef balancesReport(TradeReport r) {
    const bool cust = isCustomer(r);
    ReportDef d;
    d.windowName = cust ? QStringLiteral("frmOrderResult5") : QStringLiteral("frmOrderResult6");
    d.caption = cust ? QStringLiteral("客户应收款") : QStringLiteral("供应商应付款");
    d.printTitle = cust ? QStringLiteral("客户应收款报表") : QStringLiteral("供应商应付款报表");
    d.reportId = cust ? 615 : 616;
    d.rightButtonMenu = false;
    d.columns << col(QStringLiteral("finterid"), 600, Qt::AlignLeft, {}, true)
              << col(partnerWord(r), 2400, Qt::AlignLeft)
              << col(cust ? QStringLiteral("应收款") : QStringLiteral("应付款"), 1600, Qt::AlignRight,
                     kAmountFormat);
    // The query adds no total row of its own; these two settings name the column to total and the
    // one for its caption. The ledgers work the other way round and supply a finished total row.
    d.totalColumns = {kBalanceAmount};
    d.totalCaptionColumn = kBalanceName;
    const int type = partnerType(r);
    // The partner type is captured by value because the lambda runs after this function has
    // returned.
    d.query = [type](kv::Database& db, const Criteria& c, const reportframe::CancelFlag&) {
        ReportResult out;
        for (const BalanceRow& b : partnerBalances(db, type, rangeOf(c))) {
            ReportRow g;
            g.cells = QStringList(kBalanceColumnCount);
            g.cells[kBalancePartnerId] = QString::number(b.partnerId);
            g.cells[kBalanceName] = b.name;
            g.cells[kBalanceAmount] = b.amount.toString();
            out.rows << g;
        }
        return out;
    };
    return d;
}

// The statements and ledgers lay out at most 58 configured columns beside their three hidden ones,
// each with its caption, whole-number alignment and format: rows beyond that refuse the run, with
// the row named, instead of a grid laid out on a guess.
constexpr int kMostConfiguredColumns = 58;
// Returns the reason to refuse a run, or an empty text to let it go on. The row count is tested
// first: 59 rows read give the message with 59 and 58, while 58 rows fall through to whatever
// fault the column reading noted.
QString columnsRefusal(const reportframe::ConfiguredColumns& cols) {
    if (cols.rowsRead > kMostConfiguredColumns)
        return QStringLiteral("报表列设置有%1行，超过了表格能容纳的%2列")
            .arg(cols.rowsRead)
            .arg(kMostConfiguredColumns);
    return cols.fault;
}

// The fields a statement's configured columns may name, in the order of its row cells.
QStringList statementFields(TradeReport r) {
    // Position matters here. statementReport treats entry 0 as the name column, and its query
    // lists a row's values in this same order, so a field added here needs its value at the same
    // place there.
    return {isCustomer(r) ? QStringLiteral("fcustidname") : QStringLiteral("fsupplyidname"),
            QStringLiteral("famount1"), QStringLiteral("famount2"), QStringLiteral("famount3"),
            QStringLiteral("famount4")};
}

// A configured column keeps the width it was given; one left at the default gets the usual width
// of its kind (names wider than amounts).
ReportColumn sizedColumn(ReportColumn c, bool isName) {
    // The default is taken from a fresh ReportColumn, so a column configured to exactly that width
    // cannot be told from an untouched one and is resized as well.
    if (c.width == ReportColumn{}.width) c.width = isName ? 2400 : 1400;
    return c;
}

ReportDef statementReport(kv::Database& db, TradeReport r) {
    const bool cust = isCustomer(r);
    ReportDef d;
    d.windowName = cust ? QStringLiteral("frmCustResult1") : QStringLiteral("frmSuppResult1");
    d.caption = cust ? QStringLiteral("客户应收款时间段报表") : QStringLiteral("供应商应付账报表(时间段)");
    d.printTitle = cust ? QStringLiteral("客户应收款时间段报表") : QStringLiteral("供应商应付账款");
    d.reportId = cust ? 605 : 604;
    const QStringList fields = statementFields(r);
    // The column setup is read once, while the definition is built, and the query keeps a copy. A
    // later change to the setup shows up only in a newly built definition.
    const reportframe::ConfiguredColumns cols = reportframe::configuredColumns(db, d.reportId, fields);
    // These three hidden columns match the cells before kStatementFirstConfigured, which is 3.
    // Configured column i therefore sits at grid column 3 + i: if the second one (i = 1) is
    // summed, column 4 is totalled.
    d.columns << col(QString(), 300, Qt::AlignLeft, {}, true) << col(QString(), 300, Qt::AlignLeft, {}, true)
              << col(QString(), 300, Qt::AlignLeft, {}, true);
    for (int i = 0; i < cols.columns.size(); ++i) {
        const bool isName = cols.fields[i] == fields[0];
        d.columns << sizedColumn(cols.columns[i], isName);
        // A sum configured on the name column is ignored, as that column holds text.
        if (cols.summed.contains(i) && !isName) d.totalColumns << kStatementFirstConfigured + i;
    }
    d.totalCaptionColumn = kStatementFirstConfigured;
    d.subHeading = true;
    const int type = partnerType(r);
    d.query = [type, fields, cols](kv::Database& db, const Criteria& c, const reportframe::CancelFlag&) {
        ReportResult out;
        // The refusal is settled before any statement row is loaded, so a refused run returns no
        // rows and no sub-heading.
        out.refusal = columnsRefusal(cols);
        if (!out.refusal.isEmpty()) return out;
        out.subHeading = cols.tip();
        for (const StatementRow& s : partnerStatement(db, type, rangeOf(c), c.dateFrom, c.dateTo)) {
            const QStringList values{s.name, s.opening.toString(), s.raised.toString(), s.lowered.toString(),
                                     s.closing().toString()};
            ReportRow g;
            g.cells = QStringList(kStatementFirstConfigured);
            g.cells[kStatementPartnerId] = QString::number(s.partnerId);
            // fields and values run in parallel, so a field's index finds its value: famount3 has
            // index 3, which is the lowered amount. A field that is not in the list gives -1, and
            // value() then yields an empty cell instead of failing.
            for (const QString& f : cols.fields) g.cells << values.value(int(fields.indexOf(f)));
            out.rows << g;
        }
        return out;
    };
    return d;
}

// A ledger row opens its bill when it is a stock bill's; money bills, openings, subtotals and the
// total open nothing (a money bill's id is no stock bill's).
void drillLedger(reportframe::ReportResultWindow& w, int row) {
    // The kind, type and id are read from the hidden leading cells. configuredLedgerRows leaves
    // those at their LedgerColumn positions, so the drill does not depend on which columns are
    // configured.
    const int kind = w.model()->stored(row, kType).trimmed().toInt();
    if (kind != kLedgerRaises && kind != kLedgerLowers) return;
    const bills::BillKindDef* k = bills::billKind(w.model()->stored(row, kTranType).trimmed().toInt());
    // A null definition and a bill that moves no stock both stop here, before the row's id is used
    // as that of a stock bill.
    if (!k || !k->movesStock) return;
    static_assert(kInterId == 0, "the stock reports' drill opens the bill of the first cell");
    stockreport::openBillOfRow(w, row);
}

// The fields a ledger's configured columns may name and the ledger grid column each shows.
QList<std::pair<QString, int>> ledgerFields(bool withMemory) {
    // The name field is fcustidname for suppliers as well, unlike in the statements. fmemory is
    // offered only with notes, because rows built without them end before kMemory.
    QList<std::pair<QString, int>> f{
        {QStringLiteral("fcustidname"), kName}, {QStringLiteral("fexp"), kExp},
        {QStringLiteral("fbillno"), kBillNo},   {QStringLiteral("fdate"), kDate},
        {QStringLiteral("fincrease"), kRaised}, {QStringLiteral("fdecrease"), kLowered},
        {QStringLiteral("fbalance"), kBalance}};
    if (withMemory) f.append({QStringLiteral("fmemory"), kMemory});
    return f;
}

// The ledger rows laid onto the configured columns: the three hidden leading cells, then per
// column the cell of its field. The total row adds up the summed amount columns over the subtotal
// rows only.
QList<ReportRow> configuredLedgerRows(const QList<ReportRow>& rows, const QList<int>& sources,
                                      const QList<bool>& summed) {
    QList<ReportRow> out;
    QList<Decimal> sums(sources.size());
    for (const ReportRow& r : rows) {
        ReportRow g;
        g.kind = r.kind;
        // Copies the cells before kFirstConfigured (3): id, kind and bill type. The loop after it
        // reads with value(), so a row shorter than the source index gives an empty cell.
        g.cells = r.cells.mid(0, kFirstConfigured);
        for (int s : sources) g.cells << r.cells.value(s);
        // Subtotals already contain their bills' amounts, so adding both would count them twice,
        // and adding up running balances would mean nothing. With closing balances of 60 and 40,
        // the total shows 100. The test reads the kType cell and not the row kind, because opening
        // rows carry RowKind::Subtotal too.
        if (r.cells.value(kType) == QString::number(kLedgerSubtotal))
            for (int i = 0; i < sources.size(); ++i)
                if (summed[i]) sums[i] += Decimal::parse(r.cells.value(sources[i]));
        // Relies on the total row coming after the subtotals, as it shows what has been added up
        // so far. Cells of unsummed columns are blanked, and the caption is written last, so it
        // replaces whatever the first configured column held.
        if (r.kind == RowKind::Total) {
            for (int i = 0; i < sources.size(); ++i)
                g.cells[kFirstConfigured + i] = summed[i] ? sums[i].toString() : QString();
            g.cells[kFirstConfigured] = QStringLiteral("合计");
        }
        out << g;
    }
    return out;
}

ReportDef ledgerReport(kv::Database& db, TradeReport r) {
    const bool cust = isCustomer(r);
    ReportDef d;
    d.windowName = cust ? QStringLiteral("frmLBResult1") : QStringLiteral("frmLBResult3");
    d.caption = cust ? QStringLiteral("客户往来账") : QStringLiteral("供应商往来账");
    d.reportId = cust ? 601 : 603;
    const QList<std::pair<QString, int>> fields = ledgerFields(cust);
    QStringList names;
    for (const auto& f : fields) names << f.first;
    const reportframe::ConfiguredColumns cols = reportframe::configuredColumns(db, d.reportId, names);
    d.columns << col(QString(), 300, Qt::AlignLeft, {}, true)
              << col(QString(), 300, Qt::AlignHCenter, {}, true)
              << col(QString(), 300, Qt::AlignLeft, {}, true);
    // Two lists parallel to the configured columns: the grid cell each one shows, and whether it
    // is totalled. totalColumns stays unset, since the total row arrives ready-made from
    // ledgerGridRows and is refilled by configuredLedgerRows.
    QList<int> sources;
    QList<bool> summed;
    for (int i = 0; i < cols.columns.size(); ++i) {
        // names was filled from fields in order, so an index in one is valid in the other:
        // fbalance is at 6 in both and leads to kBalance.
        const int source = fields.value(int(names.indexOf(cols.fields[i]))).second;
        const bool amount = source == kRaised || source == kLowered || source == kBalance;
        ReportColumn c = cols.columns[i];
        if (c.width == ReportColumn{}.width)
            c.width = source == kName || source == kMemory ? 2000 : source == kBillNo ? 1600 : 1300;
        d.columns << c;
        sources << source;
        summed << (amount && cols.summed.contains(i));
    }
    d.subHeading = true;
    d.drillCaption = cust ? QStringLiteral("查看单据") : QStringLiteral("查看详细信息");
    d.drill = drillLedger;
    d.drillAfterEdits = true;
    if (cust) {
        // the first date directly after its label, the others after a blank
        d.headerTexts = [](const QStringList& h) {
            reportframe::HeaderTexts t;
            t.appended.insert(2, h.value(reportframe::kFromHeading));
            t.appended.insert(3, QStringLiteral(" ") + h.value(reportframe::kToHeading));
            t.appended.insert(4, QStringLiteral(" ") + h.value(kPartnerHeading));
            return t;
        };
    }
    const int type = partnerType(r);
    d.query = [type, cust, sources, summed, cols](kv::Database& db, const Criteria& c,
                                                  const reportframe::CancelFlag&) {
        ReportResult out;
        out.refusal = columnsRefusal(cols);
        if (!out.refusal.isEmpty()) return out;
        out.subHeading = cols.tip();
        // The full grid comes first, because the running balance needs each row in turn, and only
        // then are the configured cells picked. The same cust flag chose the fields above and asks
        // for notes here; the two must agree, or fmemory would show empty cells.
        out.rows = configuredLedgerRows(
            ledgerGridRows(partnerLedger(db, type, rangeOf(c), c.dateFrom, c.dateTo), cust), sources, summed);
        return out;
    };
    return d;
}

}  // namespace

// Rows must arrive grouped by partner, with the opening first: a change of partner id closes a
// group, so scattered rows of one partner would get several subtotals. An opening of 100, a raise
// of 50 and a lowering of 30 show balances of 100, 150 and 120, then a subtotal with 50 raised, 30
// lowered and a balance of 120.
QList<ReportRow> ledgerGridRows(const std::vector<LedgerRow>& rows, bool withMemory) {
    // kMemory is the last column; a ledger without notes ends before it
    const int cols = withMemory ? kColumnCount : kMemory;
    QList<ReportRow> out;
    Decimal balance, raised, lowered, sumRaised, sumLowered, sumBalance;
    int partner = 0;
    QString name;
    // Works by reference on the group's running figures and adds them to the grand sums, so it
    // must run once per group and before those figures are reset; it does not reset them itself.
    auto subtotal = [&] {
        ReportRow s;
        s.kind = RowKind::Subtotal;
        s.cells = QStringList(cols);
        s.cells[kInterId] = QStringLiteral("0");
        // This kind makes drillLedger ignore the row and lets configuredLedgerRows recognise it as
        // one to add up.
        s.cells[kType] = QString::number(kLedgerSubtotal);
        s.cells[kTranType] = QStringLiteral("0");
        s.cells[kName] = name + QStringLiteral("(小计)");
        s.cells[kRaised] = raised.toString();
        s.cells[kLowered] = lowered.toString();
        s.cells[kBalance] = balance.toString();
        sumRaised += raised;
        sumLowered += lowered;
        sumBalance += balance;
        out << s;
    };
    for (const LedgerRow& l : rows) {
        // An empty list marks the first row, so the initial partner 0 is never compared and a real
        // id of 0 would still work. The reset lets a partner whose rows begin without an opening
        // start from zero.
        if (!out.isEmpty() && l.partnerId != partner) {
            subtotal();
            balance = raised = lowered = Decimal();
        }
        ReportRow g;
        g.cells = QStringList(cols);
        g.cells[kInterId] = QString::number(l.interId);
        g.cells[kType] = QString::number(l.kind);
        g.cells[kTranType] = QString::number(l.tranType);
        g.cells[kName] = l.name;
        g.cells[kExp] = l.exp;
        g.cells[kBillNo] = l.billNo;
        g.cells[kDate] = l.date.isValid() ? l.date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        // An opening sets the balance instead of adding to it and counts as neither raised nor
        // lowered. A subtotal's balance is therefore the opening plus raised minus lowered, not
        // just the difference of its two sums.
        if (l.kind == kLedgerOpening) {
            balance = l.amount;
            raised = lowered = Decimal();
            g.kind = RowKind::Subtotal;  // an opening row wears the subtotal's background and drills nowhere
        } else if (l.kind == kLedgerRaises) {
            balance += l.amount;
            raised += l.amount;
            g.cells[kRaised] = l.amount.toString();
        } else {
            // Takes every kind other than an opening or a raise, so a new ledger kind would lower
            // the balance unless it gets a branch of its own.
            balance -= l.amount;
            lowered += l.amount;
            g.cells[kLowered] = l.amount.toString();
        }
        g.cells[kBalance] = balance.toString();
        if (withMemory) g.cells[kMemory] = l.memory;
        // The subtotal is written when the next partner's row is already in hand, so the id and
        // name of the group being closed have to be remembered here.
        partner = l.partnerId;
        name = l.name;
        out << g;
    }
    if (out.isEmpty()) return out;
    // The loop closes a group only when another begins, so the last one is still open. It must be
    // closed before the total row is filled, as that call adds the last partner's figures to the
    // sums.
    subtotal();
    ReportRow total = reportframe::totalRow(cols, kName);
    total.cells[kRaised] = sumRaised.toString();
    total.cells[kLowered] = sumLowered.toString();
    total.cells[kBalance] = sumBalance.toString();
    out << total;
    return out;
}

ReportDef tradeReport(kv::Database& db, TradeReport r) {
    ReportDef d;
    switch (r) {
        case TradeReport::CustomerBalances:
        case TradeReport::SupplierBalances:
            d = balancesReport(r);
            break;
        case TradeReport::CustomerStatement:
        case TradeReport::SupplierStatement:
            d = statementReport(db, r);
            break;
        case TradeReport::CustomerLedger:
        case TradeReport::SupplierLedger:
            d = ledgerReport(db, r);
            break;
    }
    // Has to follow the switch, because the key is made from the window name set there: the
    // customer ledger gets RfrmLBResult1. Anything set from here on overrides what a builder
    // chose.
    d.widthKey = QStringLiteral("R") + d.windowName;
    d.printing = reportframe::Printing::Engine;
    d.toolbar = stockreport::filterToolbar();
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    return d;
}

reportframe::FindDef tradeFind(TradeReport r) {
    reportframe::FindDef d;
    d.tab = QStringLiteral("条件");
    const bool dated = r != TradeReport::CustomerBalances && r != TradeReport::SupplierBalances;
    switch (r) {
        case TradeReport::CustomerBalances:
            d.windowName = QStringLiteral("frmOrderFind5");
            d.caption = QStringLiteral("客户应收款报表");
            break;
        case TradeReport::SupplierBalances:
            d.windowName = QStringLiteral("frmOrderFind6");
            d.caption = QStringLiteral("供应商应付款");
            break;
        case TradeReport::CustomerStatement:
            d.windowName = QStringLiteral("frmCustFind1");
            d.caption = QStringLiteral("客户应收款时间段报表");
            break;
        case TradeReport::SupplierStatement:
            d.windowName = QStringLiteral("frmSuppFind1");
            d.caption = QStringLiteral("供应商应付账报表(时间段)");
            break;
        case TradeReport::CustomerLedger:
            d.windowName = QStringLiteral("frmLBFInd1");
            d.caption = QStringLiteral("客户往来账");
            break;
        case TradeReport::SupplierLedger:
            d.windowName = QStringLiteral("frmLBFInd3");
            d.caption = QStringLiteral("供应商往来账");
            break;
    }
    const QString label = codeLabel(r);
    const int classId = isCustomer(r) ? 1 : 2;
    d.build = [label, classId, dated](reportframe::CriteriaPanel& p) {
        p.addCodeRange(Criterion::Partner, label, classId);
        if (dated) {
            // The date is read when the panel is built, not when the definition is made, and read
            // once so that both ends agree. Opened on 17 May, the range runs from 1 May to 17 May.
            const QDate today = QDate::currentDate();
            p.addDateRange(QStringLiteral("日    期："), QDate(today.year(), today.month(), 1), today);
        }
    };
    // Uses the same dated flag as the panel above, so the line mentions dates only if the panel
    // asked for them. value() turns a missing heading into empty text.
    d.headingLine = [label, dated](const Criteria&, const QStringList& h) {
        // the first range follows the two date slots, which an undated window leaves empty
        if (!dated) return label + QStringLiteral(" ") + h.value(kPartnerHeading);
        return QStringLiteral("起始日期: ") + h.value(reportframe::kFromHeading) +
               QStringLiteral("  截止日期: ") + h.value(reportframe::kToHeading) + QStringLiteral("  ") +
               label + h.value(kPartnerHeading);
    };
    return d;
}

reportframe::ReportFindWindow* makeTradeWindow(const reportframe::ReportEnv& env, TradeReport r,
                                               QWidget* parent) {
    // The definition keeps no reference to this db, since its query is handed a database on each
    // run; it can therefore outlive the call and be moved into the window.
    ReportDef report = reportframe::withDb(env, [&](kv::Database& db) { return tradeReport(db, r); });
    return new reportframe::ReportFindWindow(env, tradeFind(r), std::move(report), parent);
}

}  // namespace tradereport
