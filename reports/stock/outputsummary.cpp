/*
 * Turns receipt lines of produced goods into two summaries, one per team and item, the other per
 * item. A single grouped query feeds both; the row builders write its sums into text cells by
 * column index, and the report definitions list their columns in that same index order. Subtotals
 * and totals are parsed back from the finished cells, so a row must have its figures before it is
 * added. The builders rely on the query's sort order to see where a team ends. A drill goes the
 * other way: it reads the codes stored in a row, takes the rest from the criteria of the run, and
 * opens the detail lines.
 */
#include "reports/stock/outputsummary.h"

#include <QLabel>
#include <vector>

#include "common/msgbox.h"
#include "common/rows.h"
#include "common/stock/kindtraits.h"
#include "common/stock/stockmovement.h"
#include "reports/frame/reportformat.h"
#include "reports/frame/resultwindow.h"
#include "reports/stock/detailreport.h"
#include "reports/stock/ledgerreport.h"
#include "reports/stock/summarysupport.h"

namespace stockreport {

using kv::Decimal;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportColumn;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;
using reportframe::RowKind;

namespace {

// Both summaries share one row shape but for the order of their texts: the item code a row drills
// into, then 班组产量汇总表 (100) names the team first, 入库汇总表 (110) last (hidden there).
enum TeamOutputHead { kTeamDrillItem, kTeamLabel, kTeamItemCode, kTeamItemName, kTeamModel, kTeamHeadCount };
// Without a team per row, receiptSummaryRows leaves kReceiptTeam unset. The cell is still needed
// as a place holder, because it keeps the first figure at index 5 as in the team layout.
enum ReceiptHead { kReceiptItem, kReceiptCode, kReceiptName, kReceiptModel, kReceiptTeam, kReceiptHeadCount };
// kBoxes is derived from the team head alone, yet putFigures and Sums::add use it for both
// layouts. With both heads at 5 cells, boxes are at 5 and the amount at 9; a cell added to one
// head alone would put the other report's figures under wrong columns.
static_assert(int(kTeamHeadCount) == int(kReceiptHeadCount),
              "the figures follow either head at the same place");
// After either head: boxes, pieces, m², price and amount.
enum SummaryFigure { kBoxes = kTeamHeadCount, kPieces, kArea, kPrice, kAmount, kFiguresEnd };
// The team output goes on with the hidden team code of an item row, for its drill.
enum TeamOutputTail { kTeamCode = kFiguresEnd, kTeamColumnCount };
// A receipt row ends at the amount, 10 cells against 11 for the team output, so kTeamCode must not
// be used on it.
constexpr int kReceiptColumnCount = kFiguresEnd;

// One group of receipt lines: a team (empty: none) and an item, with its sums.
struct Group {
    // Both texts are empty when the query runs without teams.
    QString team, teamName;
    QString code, name, model;
    Decimal perBox, boxes, pieces, area, amount;
};

// Boxes, pieces, m² and amount of rows added up; boxes are those the rows show.
struct Sums {
    // There is no price here: the price of a sum is derived again from its amount and area.
    Decimal boxes, pieces, area, amount;
    // Reads the cells as text, so putFigures must have filled the row first. Adding the printed
    // values keeps a subtotal equal to the sum of the rows above it.
    void add(const ReportRow& r) {
        boxes += Decimal::parse(r.cells[kBoxes]);
        pieces += Decimal::parse(r.cells[kPieces]);
        area += Decimal::parse(r.cells[kArea]);
        amount += Decimal::parse(r.cells[kAmount]);
    }
};

ReportColumn col(const char* caption, int width, Qt::Alignment align, const QString& format = {},
                 bool hidden = false) {
    return ReportColumn{QString::fromUtf8(caption), width, align, format, hidden};
}

// The receipt lines of the criteria summed per item (and per team): produced goods, not void, dated within
// the periods the months name, of the item and team codes, audited only with 审核.
std::vector<Group> receiptGroups(kv::Database& db, const Criteria& c, bool byTeam,
                                 const reportframe::CancelFlag& cancel) {
    // The months are resolved to days through the database, so the range follows the periods the
    // ledger knows and not simply calendar months.
    const auto [from, to] = ledgerDays(db, c.dateFrom, c.dateTo);
    kv::MovementFilter filter;
    filter.items = {c.range(Criterion::Item).from, c.range(Criterion::Item).to, false};
    // Parameters bind by position. The two days come first because their placeholders stand in the
    // base statement; the conditions appended below get `p` in the order their text is added, and
    // the two orders must stay in step.
    kv::Params p{from, to};
    // A bill whose department is missing or not of class 5 has a NULL code after the left join.
    // Reading it as '' collects such bills in one group, which teamOutputRows labels (无班组).
    const QString team = QStringLiteral("coalesce(d.fNumber, '')");
    // %1 stands for two result columns in both modes, a code with a name or two empty texts, so
    // the column numbers read below stay the same. The team name goes through max() because the
    // grouping is by team code alone. ICItem is left joined, so an item without such a row still
    // counts in the receipt summary, while the c.ftype condition of the team output drops it. A
    // NULL cancellation mark counts as not void.
    QString sql = QStringLiteral(
                      "SELECT %1, b.fitemid, i.fNumber, i.fName, c.fModel, coalesce(c.fzsper, 0), "
                      "round(sum(coalesce(b.fqty, 0)), 6), round(sum(coalesce(b.fzs, 0)), 6), "
                      "round(sum(coalesce(b.fweight, 0)), 6), round(sum(coalesce(b.famount, 0)), 6) "
                      "FROM icstockbill a JOIN icstockbillentry b ON b.finterid = a.finterid "
                      "JOIN tblItem i ON i.fitemid = b.fitemid LEFT JOIN ICItem c ON c.fitemid = b.fitemid "
                      "LEFT JOIN tblItem d ON d.fitemid = a.fDeptId AND d.fitemclassid = 5 "
                      "WHERE %2 AND coalesce(a.fcancellation, 0) = 0 AND a.fdate >= ? AND a.fdate <= ?")
                      .arg(byTeam ? team + QStringLiteral(", max(d.fName)") : QStringLiteral("'', ''"),
                           kv::KindTraits::in(kv::KindTrait::Produced, QStringLiteral("a.ftrantype")));
    // the team output counts finished goods alone
    if (byTeam) sql += QStringLiteral(" AND c.ftype = 1");
    sql += kv::movementCondition(db, filter, QStringLiteral("b.fitemid"), QString(), QString(), p);
    sql += teamCondition(db, QStringLiteral("a.finterid"), c.range(Criterion::Team), false, p);
    if (c.status == 1) sql += QStringLiteral(" AND a.fstatus = 1");
    // The item texts are grouped along with the id because they are selected without an aggregate.
    // The team expression must be the one of the SELECT list.
    sql += QStringLiteral(" GROUP BY %1b.fitemid, i.fNumber, i.fName, c.fModel, c.fzsper")
               .arg(byTeam ? team + QStringLiteral(", ") : QString());
    // COLLATE "C" is PostgreSQL's byte order; the other database gets no clause and sorts by its
    // own rule.
    const QString collate = db.pick(QString(), QStringLiteral(" COLLATE \"C\""));
    // The team has to come first: teamOutputRows closes a team as soon as the code changes, so a
    // scattered team would get several subtotals. The item id settles the order of items that
    // share a code.
    sql += QStringLiteral(" ORDER BY %1i.fNumber%2, b.fitemid")
               .arg(byTeam ? team + collate + QStringLiteral(", ") : QString(), collate);
    std::vector<Group> out;
    kv::Rows q = db.execWhole(sql, p);
    while (q.next()) {
        // A cancelled read gives an empty list, the same as no data. The callers therefore test
        // `cancel` again before they use the result.
        if (cancel) return {};
        Group g;
        // Column 2, the item id, is skipped; it serves the grouping and the sort.
        g.team = q.value(0).toString();
        g.teamName = q.value(1).toString();
        g.code = q.value(3).toString();
        g.name = q.value(4).toString();
        g.model = q.value(5).toString();
        g.perBox = kv::decimalAt(q, 6);
        g.boxes = kv::decimalAt(q, 7);
        g.pieces = kv::decimalAt(q, 8);
        g.area = kv::decimalAt(q, 9);
        g.amount = kv::decimalAt(q, 10);
        out.push_back(g);
    }
    return out;
}

// Boxes, pieces, m², price and amount.
void putFigures(QStringList& cells, const QString& boxes, const Decimal& pieces, const Decimal& area,
                const Decimal& amount, int priceDecimals) {
    // The cells are written by index, so the list must already have its full column count.
    cells[kBoxes] = boxes;
    cells[kPieces] = pieces.toString();
    cells[kArea] = area.toString();
    // The price is the amount over the area, not a mean of prices. Rows of 10 m² for 100 and 30 m²
    // for 600 give a subtotal price of 700 / 40 = 17.5, whereas the mean of 10 and 20 would be 15.
    cells[kPrice] = reportframe::unitPriceText(amount, area, priceDecimals);
    cells[kAmount] = amount.toString();
}

// The drill of a summary row: the receipt lines of its item (cell `itemColumn`, that code alone) in
// the periods, state and teams of the run that made the row; `team` is the row's own team, when the
// row is one team's.
void drillReceipts(reportframe::ReportResultWindow& w, int row, int itemColumn,
                   const std::optional<QString>& team) {
    const QString item = w.model()->stored(row, itemColumn).trimmed();
    // The subtotal and total rows of the team output leave this cell unset, so they open nothing.
    if (item.isEmpty()) return;
    const Criteria& run = w.context().criteria;
    DetailDrill d;
    try {
        // The days are worked out again from the months of the run, with the same function the
        // query used. On a database error the message is shown and no detail window opens.
        const auto days = reportframe::withDb(
            w.env(), [&](kv::Database& db) { return ledgerDays(db, run.dateFrom, run.dateTo); });
        d.from = days.first;
        d.to = days.second;
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return;
    }
    // The same trait as in receiptGroups, so the detail covers the movement kinds that were
    // summed.
    d.kinds = kv::KindTraits::kindsWith(kv::KindTrait::Produced);
    d.status = run.status;
    d.itemNumber = item;
    // Three cases: no team given (receipt summary) takes the team range of the run; an empty code
    // asks for receipts without a team; a code such as T01 becomes the range T01 to T01. Treating
    // an empty code as a range would lose the second case, since an empty bound means no limit
    // elsewhere.
    if (!team)
        d.team = run.range(Criterion::Team);
    else if (team->isEmpty())
        d.noTeam = true;
    else
        d.team = {*team, *team};
    openDetailDrill(w.env(), d, &w);
}

// Builds the criteria window of either summary; they differ in window name and caption alone.
// Class 5 is also the class receiptGroups joins the team under.
reportframe::FindDef summaryFind(const char* window, const char* caption) {
    MonthSummaryFind m;
    m.window = QString::fromLatin1(window);
    m.caption = QString::fromUtf8(caption);
    m.secondKey = Criterion::Team;
    m.secondCaption = QStringLiteral("班组代码:");
    m.secondClass = 5;
    m.tab = QStringLiteral("条件");
    reportframe::FindDef d = monthSummaryFind(m);
    d.resizable = true;
    return d;
}

// Takes the two definitions by value and moves them into the window. The window is created with
// `parent`, and the caller gets a plain pointer to it.
reportframe::ReportFindWindow* makeSummaryWindow(const reportframe::ReportEnv& env, reportframe::FindDef find,
                                                 ReportDef report, QWidget* parent) {
    auto* f = new reportframe::ReportFindWindow(env, std::move(find), std::move(report), parent);
    // 刷新 has no action in these windows
    f->resultWindow()->onRefresh = nullptr;
    return f;
}

}  // namespace

// Walks the sorted groups once, with one set of sums for the current team and one for the whole
// report. The team's sums are written and cleared whenever the team code changes.
ReportResult teamOutputRows(kv::Database& db, const Criteria& c, Figures f,
                            const reportframe::CancelFlag& cancel) {
    ReportResult r;
    const std::vector<Group> groups = receiptGroups(db, c, true, cancel);
    // Tested before the groups are used, so a broken-off read does not pass for an empty report.
    if (cancel) return {};
    Sums team, total;
    QString label;
    // Uses the label and sums of the team just finished, and clears the sums for the next one. It
    // must run before `label` is replaced.
    auto subtotal = [&] {
        ReportRow s;
        s.kind = RowKind::Subtotal;
        s.cells = QStringList(kTeamColumnCount);
        s.cells[kTeamLabel] = label + QStringLiteral("(小计)");
        putFigures(s.cells, team.boxes.toString(), team.pieces, team.area, team.amount, f.priceDecimals);
        r.rows << s;
        team = {};
    };
    for (size_t i = 0; i < groups.size(); ++i) {
        const Group& g = groups[i];
        // Teams are told apart by code, not by name, so two teams of the same name keep their own
        // subtotals.
        const bool firstOfTeam = i == 0 || g.team != groups[i - 1].team;
        // For teams A, A, B the subtotal of A is written at the third group, before the label and
        // sums turn to B.
        if (firstOfTeam && i > 0) subtotal();
        if (firstOfTeam) label = g.team.isEmpty() ? QStringLiteral("(无班组)") : g.teamName;
        ReportRow row;
        row.cells = QStringList(kTeamColumnCount);
        row.cells[kTeamDrillItem] = g.code;
        if (firstOfTeam) row.cells[kTeamLabel] = label;
        row.cells[kTeamItemCode] = g.code;
        row.cells[kTeamItemName] = g.name;
        row.cells[kTeamModel] = g.model;
        putFigures(row.cells, g.boxes.toString(), g.pieces, g.area, g.amount, f.priceDecimals);
        // Kept on rows with a blank label too, so the drill knows the team of a row further down
        // its block. An empty code is meaningful here: it leads to the receipts without a team.
        row.cells[kTeamCode] = g.team;
        team.add(row);
        total.add(row);
        r.rows << row;
    }
    // No groups give no rows at all, rather than a subtotal without a name and a total of zeros.
    if (groups.empty()) return r;
    // The last team has no following group to trigger its subtotal.
    subtotal();
    ReportRow t;
    t.kind = RowKind::Total;
    t.cells = QStringList(kTeamColumnCount);
    t.cells[kTeamLabel] = QStringLiteral("合计");
    putFigures(t.cells, total.boxes.toString(), total.pieces, total.area, total.amount, f.priceDecimals);
    r.rows << t;
    return r;
}

// One row per group in the order of the query, then a single total; there are no subtotals, as the
// groups carry no team.
ReportResult receiptSummaryRows(kv::Database& db, const Criteria& c, Figures f,
                                const reportframe::CancelFlag& cancel) {
    ReportResult r;
    const std::vector<Group> groups = receiptGroups(db, c, false, cancel);
    if (cancel) return {};
    Sums total;
    for (const Group& g : groups) {
        ReportRow row;
        row.cells = QStringList(kReceiptColumnCount);
        // The first column is visible in this report. It holds the code the drill reads, and in
        // the last row the caption 合计.
        row.cells[kReceiptItem] = g.code;
        row.cells[kReceiptCode] = g.code;
        row.cells[kReceiptName] = g.name;
        row.cells[kReceiptModel] = g.model;
        putFigures(row.cells, g.boxes.toString(), g.pieces, g.area, g.amount, f.priceDecimals);
        total.add(row);
        r.rows << row;
    }
    if (groups.empty()) return r;
    // the pieces and the price are not totalled
    ReportRow t;
    t.kind = RowKind::Total;
    t.cells = QStringList(kReceiptColumnCount);
    t.cells[kReceiptItem] = QStringLiteral("合计");
    t.cells[kBoxes] = total.boxes.toString();
    t.cells[kArea] = total.area.toString();
    t.cells[kAmount] = total.amount.toString();
    r.rows << t;
    return r;
}

ReportDef teamOutputReport(Figures f) {
    // The columns below must follow TeamOutputHead, SummaryFigure and TeamOutputTail in order, 11
    // in all, because the cells are filled by index.
    ReportDef d = summaryReportFrame("frmResult1", "班组产量汇总表", 100);
    d.printTitle = QStringLiteral("部门产量汇总表");
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight;
    d.columns << col("flevel", 900, left, {}, true) << col("班组", 1200, left) << col("物料代码", 1305, left)
              << col("物料名称", 1515, left) << col("规格型号", 1590, left)
              << col("箱数", 900, right, QStringLiteral("#,###"))
              << col("片数", 900, right, QStringLiteral("#,###"))
              << col("平方", 900, right, reportframe::quantityFormat(f.qtyDecimals))
              << col("单价", 900, right, reportframe::priceFormat(f.priceDecimals))
              << col("金额", 1100, right, QStringLiteral("#,###0.00"))
              << col("fDeptIdNumber", 900, left, {}, true);
    // Blanking starts at the boxes, so a code or name to the left that reads 0 stays visible.
    d.blankZerosFrom = kBoxes;
    // The team is always passed, even when empty, which tells drillReceipts that the row belongs
    // to one team or to none.
    d.drill = [](reportframe::ReportResultWindow& w, int row) {
        drillReceipts(w, row, kTeamDrillItem, w.model()->stored(row, kTeamCode).trimmed());
    };
    // The decimals are captured by value, as the query runs long after this function has returned.
    d.query = [f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return teamOutputRows(db, c, f, cancel);
    };
    return d;
}

ReportDef receiptSummaryReport(Figures f) {
    // Ten columns in the order of ReceiptHead and SummaryFigure. The hidden 班组 column matches the
    // cell that the rows leave unset.
    ReportDef d = summaryReportFrame("frmResult3", "入库汇总表", 110);
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight;
    d.columns << col("flevel", 900, left) << col("物料代码", 1305, left) << col("物料名称", 1515, left)
              << col("规格型号", 1590, left) << col("班组", 900, left, {}, true)
              << col("箱数", 900, right, QStringLiteral("#,###"))
              << col("片数", 900, right, QStringLiteral("#,###"))
              << col("平方", 900, right, reportframe::quantityFormat(f.qtyDecimals))
              << col("单价", 900, right, reportframe::priceFormat(f.priceDecimals))
              << col("金额", 1100, right, QStringLiteral("#,###0.00"));
    d.blankZerosFrom = kBoxes;
    // The rows span all teams of the run, so no team is passed and the drill falls back to the
    // run's team range.
    d.drill = [](reportframe::ReportResultWindow& w, int row) {
        drillReceipts(w, row, kReceiptItem, std::nullopt);
    };
    d.query = [f](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        return receiptSummaryRows(db, c, f, cancel);
    };
    return d;
}

reportframe::FindDef teamOutputFind() { return summaryFind("frmFind1", "班组产量汇总表"); }

reportframe::FindDef receiptSummaryFind() { return summaryFind("frmFind3", "入库汇总表"); }

reportframe::ReportFindWindow* makeTeamOutputWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    // The decimals are read once, when the window is made, and are then fixed in its column
    // formats and its query.
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    return makeSummaryWindow(env, teamOutputFind(), teamOutputReport(f), parent);
}

reportframe::ReportFindWindow* makeReceiptSummaryWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    return makeSummaryWindow(env, receiptSummaryFind(), receiptSummaryReport(f), parent);
}

}  // namespace stockreport
