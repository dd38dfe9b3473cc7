/*
 * Builds the receipt, issue and balance reports for profiles and raw profiles, and the movement
 * detail that a balance row opens. A BalanceKind runs through the whole path and picks ids,
 * captions, views and the optional department column. makeBalanceWindow joins the criteria panel
 * from balanceFind to the definition from balanceReport, whose query turns item balances into grid
 * rows and a total. A drill takes the item code stored in the row and the dates of that window's
 * run, and shows movementLines in a second window. Grid rows and column definitions are written
 * separately and meet only by position, so they must change together.
 */
#include "reports/trade/profilebalance.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "common/database.h"
#include "common/msgbox.h"
#include "common/rowreader.h"
#include "common/stock/kindtraits.h"
#include "common/stock/stockbalance.h"
#include "reports/frame/resultwindow.h"
#include "reports/stock/summarysupport.h"
#include "reports/trade/tradesupport.h"
#include "ui/twips.h"

namespace tradereport {

using kv::Decimal;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;

namespace {

// The balance grid's cells, in row order: the item, then pieces and weight at the start, received,
// issued and at the end.
enum BalanceColumn {
    // Belongs to the hidden first column of balanceReport. The query leaves it empty for an item,
    // whose own cells start at 1.
    kBalanceLead,
    kBalanceNumber,
    kBalanceModel,
    kBalanceName,
    kBalanceWall,
    kOpeningQty,
    kOpeningWeight,
    kReceivedQty,
    kReceivedWeight,
    kIssuedQty,
    kIssuedWeight,
    kClosingQty,
    kClosingWeight,
    // Comes to 13 and must equal the number of columns balanceReport adds: the hidden one, four
    // for the item and four pairs of pieces and weight.
    kBalanceColumnCount
};
// The pieces and the weight columns of ItemBalanceRow's figures, in their order.
constexpr int kQtyColumns[4] = {kOpeningQty, kReceivedQty, kIssuedQty, kClosingQty};
// An index means the same figure here, in kQtyColumns and in ItemBalanceRow's arrays: index 2 is
// issued, with its pieces in cell 9 and its weight in cell 10.
constexpr int kWeightColumns[4] = {kOpeningWeight, kReceivedWeight, kIssuedWeight, kClosingWeight};

// The movement detail's cells, in row order; only raw profiles have the department.
enum DetailColumn {
    kDetailInterId,
    kDetailTranType,
    kDetailTypeName,
    kDetailDate,
    kDetailBillNo,
    // Without this cell the ones behind it move up by one: kDetailItemNumber is 6 here but stands
    // at 5 in the profile grid. Positions therefore have to go through detailLayout instead of
    // using these values directly.
    kDetailDept,
    kDetailItemNumber,
    kDetailModel,
    kDetailItemName,
    kDetailWall,
    kDetailLength,
    kDetailQtyIn,
    kDetailWeightIn,
    kDetailQtyOut,
    kDetailWeightOut,
    kDetailColumnCount
};

// Where the detail's cells stand.
reportframe::OptionalColumn detailLayout(BalanceKind k) {
    return {kDetailDept, k == BalanceKind::RawProfile};
}

// The heading texts of the balance panel: its one range is the items'.
enum BalanceHeading { kItemHeading = reportframe::kFirstRangeHeading };

// Works in three passes: read the items of the range in code order, fill in their figures from the
// stock sums, then keep the items that have any. The order of the first query survives to the
// result because the later passes never reorder rows.
std::vector<ItemBalanceRow> itemBalances(kv::Database& db, const QDate& from, const QDate& to,
                                         const reportframe::CodeRange& items) {
    // the finished items of the range, by code
    kv::Params params;
    // Has to run before the reader is built, since it also puts the values for its placeholders
    // into params. An item without an ICItem record drops out through the inner join.
    const QString cond = codeRangeCondition(db, QStringLiteral("i.fNumber"), items, params);
    kv::RowReader q(db,
                    QStringLiteral("SELECT i.fitemid, i.fNumber, i.fName, c.fModel, c.fB FROM tblItem i "
                                   "JOIN ICItem c ON c.fitemid = i.fitemid WHERE c.ftype = 1%1 ORDER BY %2")
                        .arg(cond, codeOrder(db, QStringLiteral("i.fNumber"))),
                    params);
    std::vector<ItemBalanceRow> rows;
    // From item id to index in rows. An index stays valid while push_back moves the elements to
    // new storage; a pointer or reference taken in the loop would not.
    QHash<int, size_t> at;
    while (q.next()) {
        ItemBalanceRow r;
        r.itemId = int(q.integer(0));
        r.number = q.text(1);
        r.name = q.text(2);
        r.model = q.text(3);
        r.wall = q.text(4);
        at.insert(r.itemId, rows.size());
        rows.push_back(r);
    }
    kv::MovementFilter f;
    // The code range is not handed to the sums, so they can bring items outside it. The lookup
    // below skips those.
    f.finishedGoodsOnly = true;
    std::vector<bool> used(rows.size(), false);
    for (const kv::StockBalance::Sum& s :
         kv::StockBalance::sums(db, from, to, f, kv::StockBalance::Group::Item)) {
        const auto it = at.constFind(s.itemId);
        if (it == at.constEnd()) continue;
        ItemBalanceRow& r = rows[*it];
        const kv::StockMeasures closing = s.closing();
        r.qty[0] = s.opening.zs;
        r.weight[0] = s.opening.weight;
        r.qty[1] = s.in.zs;
        r.weight[1] = s.in.weight;
        r.qty[2] = s.out.zs;
        r.weight[2] = s.out.weight;
        r.qty[3] = closing.zs;
        r.weight[3] = closing.weight;
        // Looks at opening, received and issued only. An item that opens with 10 pieces and issues
        // all 10 stays in the report although nothing is left at the end, while one with zeros in
        // all three is dropped.
        for (int i = 0; i < 3; ++i) used[*it] = used[*it] || !r.qty[i].isZero() || !r.weight[i].isZero();
    }
    std::vector<ItemBalanceRow> out;
    for (size_t i = 0; i < rows.size(); ++i)
        if (used[i]) out.push_back(rows[i]);
    return out;
}

// One kind of bill that feeds the detail. movementLines turns each Source into one SELECT of its
// union, so every view named here must offer the columns that SELECT asks for.
struct Source {
    int type;
    const char* name;
    const char* view;
    QString where;  // besides the item, the days and not void
    // Decides which pair of columns the line's pieces and weight go to, the received or the issued
    // one; the other pair gets the constant 0.
    bool received;
};

// The order of the list does not affect the detail, because movementLines sorts the joined result.
// The type numbers do: within a day, lines are sorted by them.
QList<Source> sourcesOf(BalanceKind k) {
    if (k == BalanceKind::RawProfile)
        return {{163, "入库单", "vSCIn", {}, true}, {164, "出库单", "vSCout", {}, false}};
    // product receipts read the movement lines themselves, as the other sources do
    return {{203, "产品入库", "vTradeMovement",
             QStringLiteral(" AND fItemType = 1 AND ") +
                 kv::KindTraits::in(kv::KindTrait::FromSupplier, QStringLiteral("fTrantype")),
             true},
            {205, "销售出库", "vGXCProductOut", {}, false},
            {206, "其它入库", "vGXCOtherIn", {}, true},
            {207, "其它出库", "vGXCOtherOut", {}, false}};
}

// Writes zeros like any other figure. Hiding them is left to blankZerosFrom in the two report
// definitions.
QString cellOf(const Decimal& d) { return d.toString(); }

const char* findName(BalanceKind k) {
    return k == BalanceKind::Profile ? "frmItemInOutSum" : "frmSCItemInOutSum";
}
// Not plain ASCII, so callers convert it with fromUtf8, whereas findName's result can go through
// fromLatin1. It serves as the print title and as the criteria window's caption; the result
// window's caption is set separately in balanceReport.
const char* captionOf(BalanceKind k) {
    return k == BalanceKind::Profile ? "型材收发存报表" : "素材收发存报表";
}

}  // namespace

// Shared by the balance report and its detail, which differ in widthKey. The 203 here is a report
// id and has nothing to do with the movement type 203 in sourcesOf.
int balanceReportId(BalanceKind k) { return k == BalanceKind::Profile ? 203 : 610; }

// Gives the same result as sp_QT_scitemInOut for the same arguments, since neither passes a kind
// on. A change in itemBalances therefore reaches both reports.
std::vector<ItemBalanceRow> sp_QT_XCitemInOut(kv::Database& db, const QDate& from, const QDate& to,
                                              const reportframe::CodeRange& items) {
    return itemBalances(db, from, to, items);
}

std::vector<ItemBalanceRow> sp_QT_scitemInOut(kv::Database& db, const QDate& from, const QDate& to,
                                              const reportframe::CodeRange& items) {
    return itemBalances(db, from, to, items);
}

// Builds one SELECT per source with the same 15 columns, joins them and lets the database sort the
// whole. Received and issued figures come out side by side, with zeros on the side a source does
// not serve.
std::vector<MovementLine> movementLines(kv::Database& db, BalanceKind k, const QString& itemNumber,
                                        const QDate& from, const QDate& to) {
    const bool raw = k == BalanceKind::RawProfile;
    QStringList legs;
    kv::Params params;
    for (const Source& s : sourcesOf(k)) {
        // Receipts of raw profiles keep their pieces and length under other column names than the
        // remaining sources. The aliases in the SELECT bring them back to common names, which the
        // outer ORDER BY relies on.
        const QString qty = raw && s.received ? QStringLiteral("forderqty") : QStringLiteral("fqty");
        const QString length =
            raw && s.received ? QStringLiteral("fentrySelfBZ22") : QStringLiteral("flength");
        // The nine texts are replaced in a single pass, so a percent sign inside one of them is
        // not taken for another place mark. The item code and the days stay placeholders and are
        // bound below.
        legs
            << QStringLiteral(
                   "SELECT finterid, %1 AS ftrantype, fbillno, fItemIdNumber, fItemIdName, fnumber1, fmodel, "
                   "fdeptidname, '%2' AS fTranTypeName, %3 AS fqty1, %4 AS fweight1, %5 AS fqty2, "
                   "%6 AS fweight2, %7 AS flength, fdate FROM %8 WHERE fcancellation = 0 AND fdate >= ? "
                   "AND fdate < ? AND fItemIdNumber = ?%9")
                   .arg(QString::number(s.type), QString::fromUtf8(s.name),
                        s.received ? qty : QStringLiteral("0"),
                        s.received ? QStringLiteral("fweight") : QStringLiteral("0"),
                        s.received ? QStringLiteral("0") : qty,
                        s.received ? QStringLiteral("0") : QStringLiteral("fweight"), length,
                        QString::fromLatin1(s.view), s.where);
        // Three values per source, in the order of the question marks in its SELECT. Four profile
        // sources need twelve values, and a placeholder added to a source's where would shift all
        // that follow.
        params.push_back(from);
        // The upper bound is exclusive and one day later, so a line stamped at 15:00 on the last
        // day still counts. Comparing with `to` itself would lose it.
        params.push_back(to.addDays(1));
        params.push_back(itemNumber);
    }
    // UNION ALL keeps lines that agree in every column, which a plain UNION would merge and so
    // lose from the totals. Bill number and finterid settle the order of lines equal in day, type
    // and length.
    kv::RowReader q(
        db,
        QStringLiteral("SELECT * FROM (%1) a ORDER BY a.fdate, a.ftrantype, a.flength, a.fbillno, a.finterid")
            .arg(legs.join(QStringLiteral(" UNION ALL "))),
        params);
    std::vector<MovementLine> out;
    while (q.next()) {
        MovementLine l;
        // The numbers are positions in the SELECT list above, so a column added there in the
        // middle shifts the reads after it. Note that fnumber1 is read into model and fmodel into
        // wall.
        l.interId = q.integer(0);
        l.type = int(q.integer(1));
        l.billNo = q.text(2);
        l.itemNumber = q.text(3);
        l.itemName = q.text(4);
        l.model = q.text(5);
        l.wall = q.text(6);
        l.dept = q.text(7);
        l.typeName = q.text(8);
        l.qty1 = q.decimal(9);
        l.weight1 = q.decimal(10);
        l.qty2 = q.decimal(11);
        l.weight2 = q.decimal(12);
        // A missing length becomes an empty cell, distinct from a recorded length of 0.
        l.length = q.isNull(13) ? QString() : q.number(13);
        l.date = q.date(14);
        out.push_back(l);
    }
    return out;
}

// Places every value through detailLayout, so one body serves the grid of 15 cells with the
// department and that of 14 without. The sums are taken from the Decimal values, not from the cell
// texts.
QList<ReportRow> movementDetailGridRows(BalanceKind k, const std::vector<MovementLine>& lines) {
    const reportframe::OptionalColumn at = detailLayout(k);
    QList<ReportRow> rows;
    Decimal qtyIn, weightIn, qtyOut, weightOut;
    for (const MovementLine& l : lines) {
        ReportRow r;
        r.cells = QStringList(at.count(kDetailColumnCount));
        r.cells[at.at(kDetailInterId)] = QString::number(l.interId);
        r.cells[at.at(kDetailTranType)] = QString::number(l.type);
        r.cells[at.at(kDetailTypeName)] = l.typeName;
        r.cells[at.at(kDetailDate)] = l.date.toString(Qt::ISODate);
        r.cells[at.at(kDetailBillNo)] = l.billNo;
        // Without the department there is no cell of its own to write to: the position belongs to
        // the item code in that layout.
        if (at.present) r.cells[at.at(kDetailDept)] = l.dept;
        r.cells[at.at(kDetailItemNumber)] = l.itemNumber;
        r.cells[at.at(kDetailModel)] = l.model;
        r.cells[at.at(kDetailItemName)] = l.itemName;
        r.cells[at.at(kDetailWall)] = l.wall;
        r.cells[at.at(kDetailLength)] = l.length;
        r.cells[at.at(kDetailQtyIn)] = cellOf(l.qty1);
        r.cells[at.at(kDetailWeightIn)] = cellOf(l.weight1);
        r.cells[at.at(kDetailQtyOut)] = cellOf(l.qty2);
        r.cells[at.at(kDetailWeightOut)] = cellOf(l.weight2);
        qtyIn += l.qty1;
        weightIn += l.weight1;
        qtyOut += l.qty2;
        weightOut += l.weight2;
        rows << r;
    }
    // No lines, no total: the grid stays empty instead of showing a lone row of zeros.
    if (rows.isEmpty()) return rows;
    // the caption in 单据类型, the first column shown
    ReportRow t = reportframe::totalRow(at.count(kDetailColumnCount), at.at(kDetailTypeName));
    t.cells[at.at(kDetailQtyIn)] = cellOf(qtyIn);
    t.cells[at.at(kDetailWeightIn)] = cellOf(weightIn);
    t.cells[at.at(kDetailQtyOut)] = cellOf(qtyOut);
    t.cells[at.at(kDetailWeightOut)] = cellOf(weightOut);
    rows << t;
    return rows;
}

// Describes the result window and holds its query and drill as lambdas. They run long after this
// function has returned, so they capture the kind by value.
ReportDef balanceReport(BalanceKind k) {
    const bool profile = k == BalanceKind::Profile;
    ReportDef d;
    d.windowName =
        profile ? QStringLiteral("frmItemInOutSumResult") : QStringLiteral("frmSCItemInOutSumResult");
    d.caption = profile ? QStringLiteral("仓库收发存报表") : QStringLiteral("素材收发存报表");
    d.printTitle = QString::fromUtf8(captionOf(k));
    d.reportId = balanceReportId(k);
    // Derived from windowName, which must be set before this. Each kind thus gets a key of its
    // own.
    d.widthKey = QStringLiteral("R") + d.windowName;
    d.printing = reportframe::Printing::Engine;
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight;
    d.columns << reportframe::ReportColumn{QString(), 900, left, {}, true};
    for (const char* c : {"产品代码", "型号", "产品名称", "壁厚"})
        d.columns << reportframe::ReportColumn{QString::fromUtf8(c), 900, left, {}, false};
    // Each caption gives a pieces column followed by a weight column, which yields the alternating
    // order that kQtyColumns and kWeightColumns count on.
    for (const char* c : {"上期结余", "本期收入", "本期发出", "期末结余"}) {
        d.columns << reportframe::ReportColumn{QString::fromUtf8(c) + QStringLiteral("支数"), 900, right,
                                               QStringLiteral("#,###"), false};
        d.columns << reportframe::ReportColumn{QString::fromUtf8(c) + QStringLiteral("重量"), 900, right,
                                               QStringLiteral("#,###.##"), false};
    }
    // the query adds the total row; zeros are blank, the total's too
    d.blankZerosFrom = kOpeningQty;
    d.toolbar = stockreport::filterToolbar();
    d.drillCaption = profile ? QStringLiteral("关联报表查看") : QStringLiteral("查看关联报表");
    if (!profile) d.drillKey = QKeySequence(Qt::CTRL | Qt::Key_R);
    d.drill = [k](reportframe::ReportResultWindow& w, int row) { drillToMovementLines(w, k, row); };
    // header item 2 the start date, item 3 the code range
    d.headerTexts = [](const QStringList& h) {
        return appendedFrom2({h.value(reportframe::kFromHeading), h.value(kItemHeading)});
    };
    d.query = [k](kv::Database& db, const Criteria& c, const reportframe::CancelFlag& cancel) {
        const reportframe::CodeRange items = c.range(Criterion::Item);
        const std::vector<ItemBalanceRow> rows = k == BalanceKind::Profile
                                                     ? sp_QT_XCitemInOut(db, c.dateFrom, c.dateTo, items)
                                                     : sp_QT_scitemInOut(db, c.dateFrom, c.dateTo, items);
        ReportResult r;
        Decimal qty[4], weight[4];
        for (const ItemBalanceRow& b : rows) {
            // Looked at once per row, after the database work is done. A cancelled run returns an
            // empty result, not the rows gathered so far.
            if (cancel) return ReportResult{};
            ReportRow g;
            g.cells = QStringList(kBalanceColumnCount);
            g.cells[kBalanceNumber] = b.number;
            g.cells[kBalanceModel] = b.model;
            g.cells[kBalanceName] = b.name;
            g.cells[kBalanceWall] = b.wall;
            for (int i = 0; i < 4; ++i) {
                g.cells[kQtyColumns[i]] = cellOf(b.qty[i]);
                g.cells[kWeightColumns[i]] = cellOf(b.weight[i]);
                qty[i] += b.qty[i];
                weight[i] += b.weight[i];
            }
            r.rows << g;
        }
        // Added after the loop so that the total covers every row, and left out when no item
        // qualified. Its caption stands in the code column, as the first column is hidden.
        if (!r.rows.isEmpty()) {
            ReportRow t = reportframe::totalRow(kBalanceColumnCount, kBalanceNumber);
            for (int i = 0; i < 4; ++i) {
                t.cells[kQtyColumns[i]] = cellOf(qty[i]);
                t.cells[kWeightColumns[i]] = cellOf(weight[i]);
            }
            r.rows << t;
        }
        return r;
    };
    return d;
}

// Its item range has to remain the first code range on the panel, because kItemHeading finds the
// range's text by that place among the headings.
reportframe::FindDef balanceFind(BalanceKind k) {
    reportframe::FindDef d;
    d.tab = QStringLiteral("条件");
    d.windowName = QString::fromLatin1(findName(k));
    d.caption = QString::fromUtf8(captionOf(k));
    d.size = QSize(5970, 2565) / kvui::kTwipsPerPixel;
    d.build = [](reportframe::CriteriaPanel& p) {
        const QDate today = QDate::currentDate();
        p.toWord = QStringLiteral("至:");
        p.lastDateCaption = QStringLiteral("截止日期：");
        p.addCodeRange(Criterion::Item, QStringLiteral("产品代码："), 3);
        // Proposes the current month up to today: opened on the 17th, the range runs from the 1st
        // to the 17th.
        p.addDateRange(QStringLiteral("起始日期："), QDate(today.year(), today.month(), 1), today);
    };
    d.validate = dateRangeRefusal;
    d.headingLine = [](const Criteria&, const QStringList& h) {
        return QStringLiteral("起始日期：") + h.value(reportframe::kFromHeading) +
               QStringLiteral(" 截止日期：") + h.value(reportframe::kToHeading) +
               QStringLiteral("  产品编码： ") + h.value(kItemHeading);
    };
    d.filterModal = false;
    return d;
}

// Sets no query: the rows are supplied by the job that drillToMovementLines runs. The columns
// follow DetailColumn one by one, with the department inserted only where detailLayout has it.
ReportDef movementDetailDef(BalanceKind k) {
    const reportframe::OptionalColumn at = detailLayout(k);
    ReportDef d;
    d.windowName = at.present ? QStringLiteral("frmSCDetail") : QStringLiteral("frmXCDetail");
    d.caption = at.present ? QStringLiteral("素材收发明细表") : QStringLiteral("型材收发明细表");
    d.reportId = balanceReportId(k);
    d.widthKey = QStringLiteral("R") + d.windowName;
    d.printing = reportframe::Printing::Engine;
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    d.rightButtonMenu = false;
    using C = reportframe::ReportColumn;
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
    d.columns << C{QStringLiteral("finterid"), 630, left, {}, true}
              << C{QStringLiteral("ftrantype"), 720, left, {}, true}
              << C{QStringLiteral("单据类型"), 930, left, {}, false}
              << C{QStringLiteral("日期"), 1215, centre, {}, false}
              << C{QStringLiteral("单据编号"), 1305, left, {}, false};
    if (at.present) d.columns << C{QStringLiteral("部门"), 1230, left, {}, false};
    d.columns << C{QStringLiteral("产品代码"), 1905, left, {}, false}
              << C{QStringLiteral("型号"), 1200, left, {}, false}
              << C{QStringLiteral("产品名称"), 1245, left, {}, false}
              << C{QStringLiteral("壁厚"), 735, right, {}, false}
              << C{QStringLiteral("长度"), 900, right, QStringLiteral("#,###.###"), false}
              << C{QStringLiteral("收入支数"), 795, right, QStringLiteral("#,###"), false}
              << C{QStringLiteral("收入重量"), 1365, right, QStringLiteral("#,###.##"), false}
              << C{QStringLiteral("发出支数"), 1035, right, QStringLiteral("#,###"), false}
              << C{QStringLiteral("发出重量"), 1275, right, QStringLiteral("#,###.##"), false};
    // Moves with the layout: column 11 with the department, 10 without. Length lies just before
    // it, so a length of 0 is not blanked.
    d.blankZerosFrom = at.at(kDetailQtyIn);
    // printing from the toolbar only; no criteria window of its own
    d.toolbar = {{QStringLiteral("Preview"), QStringLiteral("预览")},
                 {QStringLiteral("Print"), QStringLiteral("打印")},
                 {},
                 {QStringLiteral("Exit"), QStringLiteral("关闭")}};
    d.headerTexts = [](const QStringList& h) {
        return appendedFrom2({h.value(reportframe::kFromHeading), h.value(kItemHeading)});
    };
    return d;
}

reportframe::ReportFindWindow* makeBalanceWindow(const reportframe::ReportEnv& env, BalanceKind k,
                                                 QWidget* parent) {
    return new reportframe::ReportFindWindow(env, balanceFind(k), balanceReport(k), parent);
}

// Sets the detail window up completely, loads its lines and only then shows it, so that a failed
// load never brings up an empty window.
void drillToMovementLines(reportframe::ReportResultWindow& balance, BalanceKind k, int row) {
    const QString item = balance.model()->stored(row, kBalanceNumber);
    // the dates and headings of this window's own run, whatever other windows ran since
    const reportframe::ReportContext run = balance.context();
    const QDate from = run.criteria.dateFrom, to = run.criteria.dateTo;
    // A child of the balance window, so it cannot outlive it.
    auto* w = new reportframe::ReportResultWindow(balance.env(), movementDetailDef(k), &balance);
    w->setAttribute(Qt::WA_DeleteOnClose);
    for (const char* name : {"MenuPreview", "MenuPrint", "MenuPrintModle"})
        if (QAction* a = w->action(QString::fromLatin1(name))) a->setVisible(false);
    // Hides the separators as well, since the entries they set apart have been hidden above.
    if (QMenu* file = w->findChild<QMenu*>(QStringLiteral("MenuFile")))
        for (QAction* a : file->actions())
            if (a->isSeparator()) a->setVisible(false);
    w->headingLine()->hide();
    // The list must keep the order start, end, item range, because the detail's headerTexts picks
    // its texts by the same heading indexes.
    w->context().keepRun(run.criteria, {run.headings[reportframe::kFromHeading],
                                        run.headings[reportframe::kToHeading], run.headings[kItemHeading]});
    // The job captures copies of the item code and the dates, so it does not reach back into the
    // balance window while it reads.
    if (!w->runJob([k, item, from, to](kv::Database& db, const reportframe::CancelFlag&) {
            ReportResult r;
            r.rows = movementDetailGridRows(k, movementLines(db, k, item, from, to));
            return r;
        })) {
        // The window was never shown and so will never close, which means WA_DeleteOnClose cannot
        // free it here.
        delete w;
        return;
    }
    w->exec();  // deletes the window when it closes
}

}  // namespace tradereport
