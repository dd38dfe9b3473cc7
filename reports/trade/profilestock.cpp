/*
 * Shows the current stock of profiles, raw profiles or billets in columns configured per report,
 * and can hand chosen profile lines on through the table tbltimedown. Each stock row is the item
 * id, the configured cells and a fixed set of hidden line cells. profileStockRows fills that
 * layout, reportOn declares it, and the push-down reads it back by position.
 * makeProfileStockWindow therefore loads one ProfileGrid and gives copies of it to both the query
 * and the push-down, so that they agree even if the configuration changes while the window is
 * open.
 */
#include "reports/trade/profilestock.h"

#include <QMessageBox>

#include "common/database.h"
#include "common/msgbox.h"
#include "common/rowreader.h"
#include "reports/frame/reportformat.h"
#include "reports/frame/resultwindow.h"
#include "reports/stock/currentstock.h"
#include "reports/stock/summarysupport.h"
#include "ui/twips.h"

namespace tradereport {

using kv::Decimal;
using reportframe::Criteria;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;
using reportframe::RowKind;

namespace {

// The configured field whose cell is overwritten with the computed price. ProfileGrid::kPrice is
// something else, the index of the hidden price cell.
const QString kPrice = QStringLiteral("fprice");

// Declared ahead because profileStockReport calls it before its definition. The unnamed namespace
// further down is the same one, so both refer to one function.
ReportDef reportOn(const ProfileGrid& grid, ProfileStock k, int priceDecimals);

}  // namespace

// The id selects the configured columns as well as the criteria grid, so changing one changes
// both. The 0 at the end is reached only by a value outside the enumeration.
int profileReportId(ProfileStock k) {
    switch (k) {
        case ProfileStock::Profile:
            return 200;
        case ProfileStock::RawProfile:
            return 606;
        case ProfileStock::Billet:
            return 602;
    }
    return 0;
}

// Profile and RawProfile share a view; their column setup still differs, since it is looked up by
// report id.
QString profileStockView(ProfileStock k) {
    return k == ProfileStock::Billet ? QStringLiteral("vLBTimeStock") : QStringLiteral("vXCTimeStock");
}

ProfileGrid profileGrid(kv::Database& db, ProfileStock k) {
    return ProfileGrid{
        reportframe::configuredColumns(db, profileReportId(k), db.columnsOf(profileStockView(k)))};
}

// Reads the view once, in an order that keeps each customer's lines together, and adds subtotals
// on the way. Only the Profile kind is grouped by customer; the other kinds get their repeated
// cells blanked at the end.
ReportResult profileStockRows(kv::Database& db, ProfileStock k, const ProfileGrid& grid, const Criteria& c,
                              int priceDecimals, const reportframe::CancelFlag& cancel) {
    const bills::ConditionSql cond = stockreport::stockCondition(c);
    // A condition that cannot be built is reported as a DbError, so callers have a single kind of
    // failure to handle. The criteria window checks the same condition beforehand in its validate.
    if (!cond.ok) throw kv::DbError(kv::DbErrorKind::Statement, cond.error);
    const bool byCustomer = k == ProfileStock::Profile;
    // The customer must come first for Profile, because a subtotal is written whenever the
    // customer changes. Customers 7, 7, 9 give two subtotals; the order 7, 9, 7 would give three
    // and split customer 7.
    const QString order =
        QStringLiteral(
            " ORDER BY %1coalesce(fItemIdNumber, ''), coalesce(fStockIdNumber, ''), fBatchno, "
            "coalesce(fsbname, ''), fsb, fsf, fdj")
            .arg(byCustomer ? QStringLiteral("fcustid, ") : QString());
    // The arg call is finished before cond.sql is appended, so a percent sign in the condition is
    // left alone. WHERE 1 = 1 lets the condition be empty or go on with AND.
    kv::RowReader q(
        db, QStringLiteral("SELECT * FROM %1 WHERE 1 = 1").arg(profileStockView(k)) + cond.sql + order,
        cond.params);
    const reportframe::SourceLayout layout = reportframe::sourceLayout(q, grid.columns);
    const int iItem = q.column(QStringLiteral("fitemid"));
    const int iCust = q.column(QStringLiteral("fcustid"));
    const int iCustName = q.column(QStringLiteral("fcustidname"));
    const int iWeight = q.column(QStringLiteral("fweight"));
    const int iAmount = q.column(QStringLiteral("famount"));
    const int iSb = q.column(QStringLiteral("fsb"));
    const int iSf = q.column(QStringLiteral("fsf"));
    const int iDj = q.column(QStringLiteral("fdj"));
    const int iBatch = q.column(QStringLiteral("fBatchno"));
    // Counts among the configured columns and is -1 when the field is not configured, hence the
    // checks before each use. It indexes cells directly, but needs grid.configured for a whole
    // row, where the item id stands in front.
    const int priceAt = int(grid.columns.fields.indexOf(kPrice));
    // the subtotal's sums go to the columns that show the pieces and the weight, wherever they stand
    const int qtyAt = int(grid.columns.fields.indexOf(QStringLiteral("fqty")));
    const int weightAt = int(grid.columns.fields.indexOf(QStringLiteral("fweight")));

    ReportResult r;
    r.subHeading = grid.columns.tip();
    bool haveGroup = false;
    // a stock line has no customer unless the view gives it one; a result without any customer has
    // no group to name and gets no subtotal
    bool anyCustomer = false;
    qint64 groupKey = 0;
    QString groupName;
    Decimal sumQty, sumWeight;
    // Works on the current groupName and sums and then clears the sums, so it must be called
    // before the next line's values are stored in them.
    auto closeGroup = [&] {
        ReportRow s;
        s.kind = RowKind::Subtotal;
        for (int i = 0; i < grid.columnCount(); ++i) s.cells << QString();
        s.cells[grid.configured(grid.columns.firstUnsummed())] = groupName + QStringLiteral("(小计)");
        if (qtyAt >= 0) s.cells[grid.configured(qtyAt)] = sumQty.toString();
        if (weightAt >= 0) s.cells[grid.configured(weightAt)] = sumWeight.toString();
        r.rows << s;
        sumQty = Decimal();
        sumWeight = Decimal();
    };
    while (q.next()) {
        if (cancel) return {};
        const qint64 cust = q.integer(iCust);
        // Closes the previous group before the current line is added, so the subtotal lands
        // beneath the lines it sums.
        if (byCustomer && haveGroup && cust != groupKey) closeGroup();
        QStringList cells = reportframe::configuredCells(q, layout);
        // Worked out from the line's amount and weight in place of the view's own value. The same
        // text goes to the hidden price cell, so a push-down gets a price even when no price
        // column is configured.
        const QString price =
            reportframe::unitPriceText(q.decimal(iAmount), q.decimal(iWeight), priceDecimals);
        if (priceAt >= 0) cells[priceAt] = price;
        // in the grid's order: the item, the configured columns, the line's cells
        ReportRow row;
        row.cells << q.text(iItem) << cells;
        QStringList line(ProfileGrid::kLineCellCount);
        line[ProfileGrid::kColour] = q.text(iSb);
        line[ProfileGrid::kMoisture] = q.text(iSf);
        line[ProfileGrid::kGrade] = q.text(iDj);
        line[ProfileGrid::kBatch] = q.text(iBatch);
        line[ProfileGrid::kPrice] = price;
        row.cells << line;
        r.rows << row;
        haveGroup = true;
        anyCustomer = anyCustomer || cust != 0;
        groupKey = cust;
        groupName = q.text(iCustName);
        // Adds up the cell texts, so a subtotal agrees with the cells above it.
        if (qtyAt >= 0) sumQty += Decimal::parse(cells[qtyAt]);
        if (weightAt >= 0) sumWeight += Decimal::parse(cells[weightAt]);
    }
    // The last group has no following line to close it. When every line has customer 0 the key
    // never changes either, so such a result ends without any subtotal.
    if (byCustomer && haveGroup && anyCustomer) closeGroup();
    if (!byCustomer) {
        QList<int> merged;
        // The merged columns are numbered among the configured ones and have to be shifted to grid
        // positions first.
        for (int m : grid.columns.merged) merged << grid.configured(m);
        reportframe::blankRepeatedMerges(r.rows, merged, ProfileGrid::kItemId);
    }
    return r;
}

// For callers that need the definition alone. makeProfileStockWindow calls reportOn itself,
// because it has to keep the grid for the push-down.
ReportDef profileStockReport(kv::Database& db, ProfileStock k, int priceDecimals) {
    return reportOn(profileGrid(db, k), k, priceDecimals);
}

namespace {

ReportDef reportOn(const ProfileGrid& grid, ProfileStock k, int priceDecimals) {
    ReportDef d;
    switch (k) {
        case ProfileStock::Profile:
            d.windowName = QStringLiteral("frmTimeStockResult");
            d.caption = QStringLiteral("即时库存");
            d.printTitle = QStringLiteral("铝型材即时库存");
            d.designCaption = QStringLiteral("打印页面设计");
            // its right button selects, it opens no menu
            d.rightButtonMenu = false;
            break;
        case ProfileStock::RawProfile:
            d.windowName = QStringLiteral("frmscResult2");
            d.caption = QStringLiteral("素材即时库存");
            break;
        case ProfileStock::Billet:
            d.windowName = QStringLiteral("frmLBResult2");
            d.caption = QStringLiteral("铝棒即时库存");
            break;
    }
    d.reportId = profileReportId(k);
    d.widthKey = QStringLiteral("R") + d.windowName;
    d.printing = reportframe::Printing::Engine;
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    d.subHeading = true;
    d.columns << reportframe::ReportColumn{QString(), 900, Qt::AlignLeft, {}, true};
    d.columns << grid.columns.columns;
    // One hidden column per line cell, matching the cells profileStockRows appends. With fewer,
    // the push-down would read beyond the declared columns.
    for (int i = 0; i < ProfileGrid::kLineCellCount; ++i)
        d.columns << reportframe::ReportColumn{QString(), 900, Qt::AlignLeft, {}, true};
    // The total is declared here by its columns; profileStockRows itself adds subtotals only.
    for (int s : grid.columns.summed) d.totalColumns << grid.configured(s);
    d.totalCaptionColumn = grid.configured(grid.columns.firstUnsummed());
    d.toolbar = stockreport::filterToolbar();
    // Holds the grid by value, since the reference passed in may be gone by the time the query
    // runs.
    d.query = [k, grid, priceDecimals](kv::Database& db, const Criteria& c,
                                       const reportframe::CancelFlag& cancel) {
        return profileStockRows(db, k, grid, c, priceDecimals, cancel);
    };
    return d;
}

}  // namespace

reportframe::FindDef profileStockFind(ProfileStock k) {
    reportframe::FindDef d;
    d.tab = QStringLiteral("条件");
    const int id = profileReportId(k);
    switch (k) {
        case ProfileStock::Profile:
            d.windowName = QStringLiteral("frmTimeStockFind");
            d.caption = QStringLiteral("即时库存");
            break;
        case ProfileStock::RawProfile:
            d.windowName = QStringLiteral("frmscFInd2");
            d.caption = QStringLiteral("素材即时库存");
            break;
        case ProfileStock::Billet:
            d.windowName = QStringLiteral("frmLBFInd2");
            d.caption = QStringLiteral("铝棒即时库存");
            d.size = QSize(8685, 4920) / kvui::kTwipsPerPixel;
            break;
    }
    d.build = [id](reportframe::CriteriaPanel& p) {
        p.addCriteriaGrid(id);
        p.addSchemes();
    };
    // Returns an empty text when the condition can be built, otherwise the reason it cannot.
    d.validate = [](const Criteria& c) {
        const bills::ConditionSql cond = stockreport::stockCondition(c);
        return cond.ok ? QString() : cond.error;
    };
    return d;
}

// Replaces whatever the user pushed down before; other users' lines stay. The delete and the
// inserts share one transaction, committed after the last insert, so a failure midway does not
// leave a partial list. An empty list just clears the user's lines.
void pushDownStockLines(kv::Database& db, int userId, const QList<TimeDownLine>& lines) {
    kv::Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM tbltimedown WHERE fuserid = ?"), {userId});
    for (const TimeDownLine& l : lines)
        db.exec(QStringLiteral(
                    "INSERT INTO tbltimedown (fuserid, fitemid, fsb, fbz, fgy, flength, fbatchno, fprice) "
                    "VALUES (?, ?, ?, ?, ?, 0, ?, ?)"),
                {userId, l.itemId, l.colour, l.moisture, l.grade, l.batch, l.price});
    tx.commit();
}

// Returns nullptr after showing the message when the columns cannot be read, so callers must check
// the result. Picking takes effect for the Profile kind only; for the others `pick` changes
// nothing.
reportframe::ReportFindWindow* makeProfileStockWindow(const reportframe::ReportEnv& env, ProfileStock k,
                                                      QWidget* parent, bool pick) {
    const bool pushes = pick && k == ProfileStock::Profile;
    ProfileGrid grid;
    ReportDef report;
    try {
        report = reportframe::withDb(env, [&](kv::Database& db) {
            // Assigned to the outer variable because the push-down below needs the very grid the
            // report was built on.
            grid = profileGrid(db, k);
            return reportOn(grid, k, env.values.priceDecimals);
        });
    } catch (const kv::DbError& e) {
        kv::msgBox(bills::dbFailureText(e), QMessageBox::Critical);
        return nullptr;
    }
    if (pushes) {
        // Returns true only once the lines are written; an empty selection or a database error
        // shows a message and returns false.
        report.pushDown = [grid](reportframe::ReportResultWindow& w, const QList<int>& rows) {
            if (rows.isEmpty()) {
                kv::msgBox(QStringLiteral("请选择要下推的行"), QMessageBox::Information);
                return false;
            }
            QList<TimeDownLine> lines;
            for (int r : rows) {
                TimeDownLine l;
                // Reads the hidden cells by their place behind the configured columns, so it works
                // whatever columns the user has configured.
                auto cell = [&](ProfileGrid::LineCell c) { return w.model()->stored(r, grid.line(c)); };
                l.itemId = w.model()->stored(r, ProfileGrid::kItemId).trimmed().toInt();
                l.colour = cell(ProfileGrid::kColour).trimmed().toInt();
                l.moisture = cell(ProfileGrid::kMoisture).trimmed().toInt();
                l.grade = cell(ProfileGrid::kGrade).trimmed().toInt();
                l.batch = cell(ProfileGrid::kBatch);
                l.price = Decimal::parse(cell(ProfileGrid::kPrice));
                lines << l;
            }
            try {
                reportframe::withDb(w.env(), [&](kv::Database& db) {
                    pushDownStockLines(db, w.env().values.userId, lines);
                    return true;
                });
                return true;
            } catch (const kv::DbError& e) {
                kv::msgBox(e.text(), QMessageBox::Critical);
                return false;
            }
        };
        report.pushDownKeepsOpen = true;
    }
    auto* window = new reportframe::ReportFindWindow(env, profileStockFind(k), std::move(report), parent);
    window->setPickMode(pushes);
    return window;
}

}  // namespace tradereport
