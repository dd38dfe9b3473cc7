/*
 * Three die reports (usage per team, dies taken out, the register) and a detail dialog for one die
 * come from here. A plain function queries the database and gives structs or grid rows; a
 * ReportDef wraps it in its query callback with the columns, a FindDef supplies the criteria
 * panel, and the make functions join the two in a find window. The enums tie cell positions to
 * column order, so a row builder and its column list must change together. The register reads its
 * configured columns once, when its window is made, and its drill callback opens the dialog, whose
 * constructor loads three record lists and a picture.
 */
#include "reports/trade/diereports.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/database.h"
#include "common/msgbox.h"
#include "common/rights.h"
#include "common/rowreader.h"
#include "common/stock/stockmovement.h"
#include "reports/frame/reportgrid.h"
#include "reports/frame/resultwindow.h"
#include "reports/stock/summarysupport.h"

namespace tradereport {

using kv::Decimal;
using reportframe::CodeRange;
using reportframe::Criteria;
using reportframe::Criterion;
using reportframe::ReportColumn;
using reportframe::ReportDef;
using reportframe::ReportResult;
using reportframe::ReportRow;
using reportframe::RowKind;

namespace {

// The die usage grid's cells, in row order.
enum DieUsageColumn {
    kUsageDieId,
    kUsageTeam,
    kUsageNumber,
    kUsageName,
    kUsageModel,
    kUsageLength,
    kUsageWeight,
    kUsageMounted,
    kUsageNitrided,
    kUsageScrapped,
    kUsageReason,
    // Sizes each row's cell list, so a cell added above also needs its column at the same place in
    // dieUsageReport().
    kUsageColumnCount
};

// The requisition grid's cells, in row order; the leading one stays empty.
enum DieRequisitionColumn {
    kRequisitionLead,
    kRequisitionNumber,
    kRequisitionName,
    kRequisitionModel,
    kRequisitionDepartment,
    kRequisitionTaken,
    kRequisitionReturned,
    kRequisitionColumnCount
};

// The register's fixed cells before its configured columns.
enum DieRegisterColumn { kRegisterDieId, kRegisterProduct, kRegisterProductAgain, kRegisterFirstConfigured };

// A record list's fixed cells before its configured columns.
enum DieRecordColumn { kRecordBill, kRecordEntry, kRecordBillNo, kRecordFirstConfigured };

// The heading texts of the usage and the requisition panels, in the order their ranges are added.
enum DieUsageHeading { kUsageTeamHeading = reportframe::kFirstRangeHeading };
// The requisition panel adds no date range, yet its first code range is still read at
// kFirstRangeHeading. The order here must follow the addCodeRange calls in dieRequisitionFind(),
// die first and department second.
enum DieRequisitionHeading {
    kRequisitionDieHeading = reportframe::kFirstRangeHeading,
    kRequisitionDeptHeading
};

// How a code bound admits codes besides those not below (not above) it.
enum class Also { BeginningWithIt, ContainingIt };

// The bounds of a code range on `column`, bound as values; an empty bound adds nothing.
QString rangeCondition(kv::Database& db, const QString& column, const CodeRange& r, Also also,
                       kv::Params& params) {
    // The values are appended to `params` in the order of their placeholders. The caller must
    // therefore already have pushed the values of all placeholders standing earlier in its
    // statement, and must put the returned text where it keeps that order.
    QString sql;
    auto add = [&](const QString& bound, const QString& op) {
        // A bound of blanks only counts as empty, so that side of the range stays open.
        const QString v = bound.trimmed();
        if (v.isEmpty()) return;
        QString other;
        if (also == Also::BeginningWithIt) {
            // This matters most for the upper bound: with "to" = 12 the code 1205 sorts above 12,
            // but its first two characters equal 12, so it is admitted. The cast gives the bound
            // length an integer type for substr.
            other = QStringLiteral("substr(%1, 1, CAST(? AS INTEGER)) = ?").arg(column);
            params.push_back(v);
            // The length is counted in code points, as SQL counts characters, while
            // QString::size() would count a character outside the basic plane twice and the
            // comparison would then fail.
            params.push_back(int(v.toUcs4().size()));
            params.push_back(v);
        } else {
            // instr is SQLite's function and strpos PostgreSQL's. Containing the bound is enough
            // to pass it: with "from" = 5 the code 1500 sorts lower but holds a 5 and is kept.
            // Each bound is still tested separately.
            other =
                db.pick(QStringLiteral("instr(%1, ?) > 0"), QStringLiteral("strpos(%1, ?) > 0")).arg(column);
            params.push_back(v);
            params.push_back(v);
        }
        // The brackets keep the OR inside its own bound; without them a match on one alternative
        // would bypass the other conditions of the statement.
        sql += QStringLiteral(" AND (%1 OR %2)").arg(kv::codeCompare(db, column, op), other);
    };
    add(r.from, QStringLiteral(">="));
    add(r.to, QStringLiteral("<="));
    return sql;
}

// A code column in the order codes are compared in.
QString codeOrder(kv::Database& db, const QString& column) {
    // The "C" collation makes PostgreSQL sort by byte value instead of by the rules of the
    // database's language.
    return db.pick(column, column + QStringLiteral(" COLLATE \"C\""));
}

QString dayText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

// Compares the finished cell text, so only exactly this form matches. mjList() blanks such cells.
bool isNoDay(const QString& cell) { return cell == QLatin1String("1900-01-01"); }

// The total row of a configured grid: "合计" in the first column that is not summed, the sums of the
// summed columns over the data rows (an empty cell counts 0). `offset` fixed columns come first.
ReportRow configuredTotal(const reportframe::ConfiguredColumns& cols, int offset,
                          const QList<ReportRow>& rows) {
    QList<int> summed;
    // The configuration counts from its own first column, the grid from its first fixed cell: with
    // 3 fixed columns, summed column 2 is cell 5.
    for (int s : cols.summed) summed << offset + s;
    return reportframe::sumRow(rows, offset + int(cols.columns.size()), summed,
                               offset + cols.firstUnsummed());
}

// Widths are in fifteenths of a pixel where DieDetailWindow::fill() applies them, so 1200 there
// means 80 pixels.
ReportColumn col(const QString& caption, int width, Qt::Alignment align, const QString& format = {},
                 bool hidden = false) {
    return ReportColumn{caption, width, align, format, hidden};
}

// Gives a text only when both dates are valid and the first is later; equal dates and a missing
// date give an empty string.
QString dateOrderRefusal(const Criteria& c) {
    if (c.dateFrom.isValid() && c.dateTo.isValid() && c.dateFrom > c.dateTo)
        return QStringLiteral("起始日期应小于或等于截止日期!");
    return {};
}

}  // namespace

// ---- die usage ----

std::vector<DieUsageRow> modleUseInfo(kv::Database& db, const QDate& from, const QDate& to,
                                      const CodeRange& teams) {
    // The two dates come first because their placeholders stand before the team bounds in the
    // statement.
    kv::Params params{from, to};
    const QString teamBounds =
        rangeCondition(db, QStringLiteral("tm.fNumber"), teams, Also::BeginningWithIt, params);
    // One row per die and team, with count(*) as the number of use records. Grouping includes the
    // department id, so two teams of the same name stay apart. The LEFT JOINs keep uses whose team
    // or die card is absent, whereas a use without its tblItem row drops out. Sorting by die code
    // first puts the teams of one die together.
    kv::RowReader q(
        db,
        QStringLiteral(
            "SELECT u.fitemid, coalesce(tm.fName, ''), coalesce(t.fNumber, ''), coalesce(t.fName, ''), "
            "coalesce(c.fModel, ''), round(sum(u.flength), 6), round(sum(u.fweight), 6), count(*), "
            "coalesce(c.fStatus, 0), coalesce(c.fMemory, '') "
            "FROM tblMJUse u "
            "JOIN tblItem t ON t.fitemid = u.fitemid "
            "LEFT JOIN icitem2 c ON c.fitemid = u.fitemid "
            "LEFT JOIN tblItem tm ON tm.fitemid = u.fdeptid "
            "WHERE u.fdate >= ? AND u.fdate <= ?%1 "
            "GROUP BY u.fitemid, u.fdeptid, tm.fNumber, tm.fName, t.fNumber, t.fName, c.fModel, c.fStatus, "
            "c.fMemory "
            "ORDER BY %2, %3, u.fdeptid")
            .arg(teamBounds, codeOrder(db, QStringLiteral("t.fNumber")),
                 codeOrder(db, QStringLiteral("coalesce(tm.fNumber, '')"))),
        params);
    std::vector<DieUsageRow> out;
    while (q.next()) {
        DieUsageRow r;
        r.dieId = int(q.integer(0));
        r.team = q.text(1);
        r.number = q.text(2);
        r.name = q.text(3);
        r.model = q.text(4);
        r.length = q.decimal(5);
        r.weight = q.decimal(6);
        r.mounted = int(q.integer(7));
        // Status 5 is the scrapped one, as in dieStatusBoxes(). The memo text is taken as a reason
        // only then; for other dies the reason stays empty.
        r.scrapped = q.integer(8) == 5;
        if (r.scrapped) r.reason = q.text(9);
        out.push_back(r);
    }
    if (out.empty()) return out;
    // Nitriding is counted per die over the same days, not per team. It needs its own query:
    // joining these records to the use records would repeat the latter and inflate the lengths,
    // weights and counts.
    QHash<int, int> nitriding;
    kv::RowReader n(
        db,
        QStringLiteral("SELECT fitemid, count(*) FROM tblMJRecord WHERE ftype = 4 AND fdate >= ? AND "
                       "fdate <= ? GROUP BY fitemid"),
        {from, to});
    while (n.next()) nitriding.insert(int(n.integer(0)), int(n.integer(1)));
    // A die without such records is not in the hash and gets 0. Rows of the same die all receive
    // the same number.
    for (DieUsageRow& r : out) r.nitrided = nitriding.value(r.dieId);
    return out;
}

// Turns the structs into cells and adds up the total from the numbers themselves, not from the
// cell texts. For a die with 3 nitridings, mounted 4 times by one team and 5 times by another,
// both rows show 3, and the total shows 3 nitridings but 9 mountings.
QList<ReportRow> dieUsageGridRows(const std::vector<DieUsageRow>& rows) {
    QList<ReportRow> out;
    Decimal length, weight;
    int mounted = 0, nitrided = 0;
    QSet<int> dies;
    for (const DieUsageRow& r : rows) {
        ReportRow g;
        g.cells = QStringList(kUsageColumnCount);
        g.cells[kUsageDieId] = QString::number(r.dieId);
        g.cells[kUsageTeam] = r.team;
        g.cells[kUsageNumber] = r.number;
        g.cells[kUsageName] = r.name;
        g.cells[kUsageModel] = r.model;
        g.cells[kUsageLength] = r.length.toString();
        g.cells[kUsageWeight] = r.weight.toString();
        g.cells[kUsageMounted] = QString::number(r.mounted);
        g.cells[kUsageNitrided] = QString::number(r.nitrided);
        g.cells[kUsageScrapped] = r.scrapped ? QStringLiteral("是") : QStringLiteral("否");
        g.cells[kUsageReason] = r.reason;
        out << g;
        length += r.length;
        weight += r.weight;
        mounted += r.mounted;
        // a die used by several teams shows its nitriding on each row; the total counts it once
        if (!dies.contains(r.dieId)) nitrided += r.nitrided;
        dies.insert(r.dieId);
    }
    // No data means no total row either, so the grid is really empty.
    if (out.isEmpty()) return out;
    ReportRow total = reportframe::totalRow(kUsageColumnCount, kUsageTeam);
    total.cells[kUsageLength] = length.toString();
    total.cells[kUsageWeight] = weight.toString();
    total.cells[kUsageMounted] = QString::number(mounted);
    total.cells[kUsageNitrided] = QString::number(nitrided);
    out << total;
    return out;
}

// ---- dies taken out ----

std::vector<DieRequisitionRow> dieRequisitions(kv::Database& db, const CodeRange& dies,
                                               const CodeRange& departments, bool onlyOut) {
    kv::Params params;
    // Dies before departments, both here and in the text: the placeholders are filled by position.
    QString cond = rangeCondition(db, QStringLiteral("t.fNumber"), dies, Also::ContainingIt, params);
    cond += rangeCondition(db, QStringLiteral("b.fNumber"), departments, Also::ContainingIt, params);
    // A die whose status is null counts as 0 and is left out when only the dies still out are
    // wanted.
    if (onlyOut) cond += QStringLiteral(" AND coalesce(c.fLYStatus, 0) = 1");
    // The rows come from the die cards, which hold one taken and one returned date each, so this
    // lists the state of each die and not a history of its requisitions. The join condition on
    // fIsLock drops locked dies.
    kv::RowReader q(
        db,
        QStringLiteral("SELECT t.fNumber, t.fName, coalesce(c.fModel, ''), coalesce(b.fName, ''), "
                       "c.fDate, c.fBackDate "
                       "FROM icitem2 c "
                       "JOIN tblItem t ON t.fitemid = c.fitemid AND t.fIsLock = 0 "
                       "LEFT JOIN tblItem b ON b.fitemid = c.fDeptId "
                       "WHERE 1 = 1%1 ORDER BY %2")
            .arg(cond, codeOrder(db, QStringLiteral("t.fNumber"))),
        params);
    std::vector<DieRequisitionRow> out;
    while (q.next()) {
        DieRequisitionRow r;
        r.number = q.text(0);
        r.name = q.text(1);
        r.model = q.text(2);
        r.department = q.text(3);
        r.taken = q.date(4);
        const QDate back = q.date(5);
        // A return date in 1900 stands for none. `returned` then stays an invalid date, which
        // dayText() shows as an empty cell.
        if (back.isValid() && back.year() != 1900) r.returned = back;
        out.push_back(r);
    }
    return out;
}

// ---- the die register ----

const QList<DieStatusBox>& dieStatusBoxes() {
    // The order is part of the contract: dieRegisterFind() places the boxes by their index here,
    // so moving an entry moves the wrong box on the form. The numbers are compared with fStatus in
    // mjList(). Entries with an empty setting name are not bound to a kept setting and start from
    // their default tick.
    static const QList<DieStatusBox> boxes{
        {Criterion::DieMade, QStringLiteral("开模"), 7, QStringLiteral("MJReport01"), true},
        {Criterion::DieTrial, QStringLiteral("试模"), 1, QStringLiteral("MJReport02"), true},
        {Criterion::DieReturned, QStringLiteral("归还入库"), 3, QStringLiteral("MJReport03"), true},
        {Criterion::DieOut, QStringLiteral("出库"), 4, QStringLiteral("MJReport04"), true},
        {Criterion::DieScrapped, QStringLiteral("报废"), 5, QStringLiteral("MJReport05"), false},
        {Criterion::DieRepaired, QStringLiteral("返修"), -1, QStringLiteral("MJReport06"), false},
        {Criterion::DieRequested, QStringLiteral("开模申请"), 0, QString(), true},
        {Criterion::DieReceived, QStringLiteral("收货"), 6, QString(), true},
        {Criterion::DieStored, QStringLiteral("入库"), 2, QString(), true},
    };
    return boxes;
}

QList<int> dieStatusList(const Criteria& c) {
    // No box carries -2, so it adds nothing to the choice but keeps the list from being empty.
    // With 开模 and 试模 ticked the result is -2, 7, 1.
    QList<int> out{-2};
    for (const DieStatusBox& b : dieStatusBoxes())
        if (c.check(b.key)) out << b.status;
    return out;
}

// Translates the panel's keys into named ranges, so that mjList() can run without a panel.
DieRegisterCriteria dieRegisterCriteria(const Criteria& c) {
    DieRegisterCriteria r;
    r.dies = c.range(Criterion::Die);
    r.departments = c.range(Criterion::Dept);
    r.products = c.range(Criterion::Product);
    r.places = c.range(Criterion::Place);
    r.makers = c.range(Criterion::Maker);
    r.statuses = dieStatusList(c);
    return r;
}

// The columns must be matched against vMJ, since mjList() reads their values from a SELECT of that
// view.
reportframe::ConfiguredColumns dieRegisterColumns(kv::Database& db) {
    return reportframe::configuredColumns(db, kDieRegisterReport, db.columnsOf(QStringLiteral("vMJ")));
}

QList<ReportRow> mjList(kv::Database& db, const reportframe::ConfiguredColumns& columns,
                        const DieRegisterCriteria& c) {
    kv::Params params;
    // The five ranges and then the statuses append to `params` in the same order as to `cond`.
    // Reordering one without the other would bind values to the wrong columns.
    QString cond = rangeCondition(db, QStringLiteral("a.fNumber"), c.dies, Also::ContainingIt, params);
    cond += rangeCondition(db, QStringLiteral("b.fNumber"), c.departments, Also::ContainingIt, params);
    cond += rangeCondition(db, QStringLiteral("c.fNumber"), c.products, Also::ContainingIt, params);
    cond += rangeCondition(db, QStringLiteral("d.fNumber"), c.places, Also::ContainingIt, params);
    cond += rangeCondition(db, QStringLiteral("f.fNumber"), c.makers, Also::ContainingIt, params);
    QStringList marks;
    // An empty list is replaced by -2, because IN () with nothing inside is not valid SQL
    // everywhere. Three statuses give "?, ?, ?" and three bound values.
    for (int s : c.statuses.isEmpty() ? QList<int>{-2} : c.statuses) {
        marks << QStringLiteral("?");
        params.push_back(s);
    }
    // A die without a status counts as 0 and so appears under the 开模申请 box.
    cond += QStringLiteral(" AND coalesce(a.fStatus, 0) IN (%1)").arg(marks.join(QStringLiteral(", ")));
    // Takes every column of the view, as the configuration decides which are shown. Sorting by
    // product code first brings the dies of a product together, which the blanking of repeated
    // cells below relies on; fitemid settles ties.
    kv::RowReader q(db,
                    QStringLiteral("SELECT a.* FROM vMJ a "
                                   "LEFT JOIN tblItem b ON b.fitemid = a.fDeptId "
                                   "LEFT JOIN tblItem c ON c.fitemid = a.fProductId "
                                   "LEFT JOIN tblItem d ON d.fitemid = a.fStockPlaceId "
                                   "LEFT JOIN tblItem f ON f.fitemid = a.fSupplyId "
                                   "WHERE 1 = 1%1 ORDER BY %2, %3, a.fitemid")
                        .arg(cond, codeOrder(db, QStringLiteral("coalesce(c.fNumber, '')")),
                             codeOrder(db, QStringLiteral("a.fNumber"))),
                    params);
    const reportframe::SourceLayout layout = reportframe::sourceLayout(q, columns);
    const int iItem = q.column(QStringLiteral("fitemid"));
    const int iProduct = q.column(QStringLiteral("fProductId"));
    QList<ReportRow> out;
    QString previous;
    while (q.next()) {
        const QString product = QString::number(q.integer(iProduct));
        QStringList cells = reportframe::configuredCells(q, layout);
        // Done on the texts, before the cells are joined to the fixed ones, so only configured
        // columns are affected.
        for (QString& cell : cells)
            if (isNoDay(cell)) cell.clear();
        // a product's cells once per run of its dies; dies without a product never share a run
        if (!out.isEmpty() && product == previous && product != QLatin1String("0"))
            for (int m : columns.merged) cells[m].clear();
        // Remembers the product id and not the shown cells, as those may just have been cleared.
        // For products 12, 12, 15 the second row loses its merged cells, while the first and third
        // keep theirs.
        previous = product;
        ReportRow r;
        r.cells = QStringList(kRegisterFirstConfigured);
        r.cells[kRegisterDieId] = q.text(iItem);
        r.cells[kRegisterProduct] = product;
        r.cells[kRegisterProductAgain] = product;
        r.cells << cells;
        out << r;
    }
    // The sums are taken after blanking, and an empty cell counts 0, so a column both merged and
    // summed counts once per run of a product.
    if (!out.isEmpty()) out << configuredTotal(columns, kRegisterFirstConfigured, out);
    return out;
}

// ---- the detail of one die ----

DieRecordList dieRecords(kv::Database& db, int typeId, const QString& view, int dieId, int limit) {
    // A view name cannot be bound as a value and goes into the statement text, so anything but a
    // plain identifier is refused before the text is built.
    if (!kv::isPlainIdentifier(view))
        throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("视图名称无效：") + view);
    DieRecordList out;
    out.columns = reportframe::configuredColumns(db, typeId, db.columnsOf(view));
    // Asks for one row more than may be shown, just to learn whether there are more. Sorting by
    // finterid first keeps the lines of a bill adjacent, which the bill starts depend on.
    kv::RowReader q(db,
                    QStringLiteral("SELECT * FROM %1 WHERE fitemid = ? ORDER BY finterid, forderid, fentryid "
                                   "LIMIT ?")
                        .arg(view),
                    {dieId, limit + 1});
    const reportframe::SourceLayout layout = reportframe::sourceLayout(q, out.columns);
    const int iInter = q.column(QStringLiteral("finterid"));
    const int iEntry = q.column(QStringLiteral("fentryid"));
    const int iBillNo = q.column(QStringLiteral("fbillno"));
    const int iStatus = q.column(QStringLiteral("fstatus"));
    QString previous;
    int lines = 0;
    while (q.next()) {
        // With a limit of 2 and three records, the third fetch finds lines == 2, sets `cut` and is
        // dropped. With exactly two records the loop ends by itself and `cut` stays unset.
        if (lines == limit) {
            out.cut = true;
            break;
        }
        ++lines;
        const QString bill = q.text(iInter);
        // True for the first line and whenever the bill id changes. The other lines of a bill have
        // their merged cells blanked, and the delegate draws no line above them.
        const bool starts = out.rows.isEmpty() || bill != previous;
        QStringList cells = reportframe::configuredCells(q, layout);
        if (!starts)
            for (int m : out.columns.merged) cells[m].clear();
        previous = bill;
        ReportRow r;
        r.cells = QStringList(kRecordFirstConfigured);
        r.cells[kRecordBill] = bill;
        r.cells[kRecordEntry] = q.text(iEntry);
        r.cells[kRecordBillNo] = q.text(iBillNo);
        r.cells << cells;
        out.rows << r;
        // `statuses` and `billStarts` run parallel to `rows`; the model looks them up by row
        // number.
        out.statuses << int(q.integer(iStatus));
        out.billStarts << starts;
    }
    if (!out.rows.isEmpty()) {
        // Covers only the rows kept, so after a cut it is the total of what is shown.
        out.rows << configuredTotal(out.columns, kRecordFirstConfigured, out.rows);
        // The total row gets entries too, so that the three lists stay equally long. True gives it
        // a line on top.
        out.statuses << 0;
        out.billStarts << true;
    }
    return out;
}

// The picture is stored under the die's product, so dies of one product share it. The result is
// empty when no row holds a picture; a value that is not null but has no bytes still counts as
// one.
std::optional<QByteArray> dieDrawing(kv::Database& db, int dieId) {
    kv::Rows q = db.exec(QStringLiteral("SELECT fPhoto FROM ICItemPhoto WHERE fItemId IN (SELECT fProductId "
                                        "FROM icitem2 WHERE fitemid = ?)"),
                         {dieId});
    std::optional<QByteArray> out;
    // a later picture replaces an earlier one
    while (q.next())
        if (!q.isNull(0)) out = q.value(0).toByteArray();
    return out;
}

namespace {

inline const QColor kStatusOneColour(255, 255, 240);
inline const QColor kOtherStatusColour(240, 255, 255);
inline const QColor kDetailTotalColour(232, 232, 150);
// The model answers this role and the delegate asks for it; it lies above Qt::UserRole, outside
// the roles Qt uses itself.
constexpr int kBillStartRole = Qt::UserRole + 1;

// The rows of a record list coloured by their line's status, knowing which start a bill.
class DieRecordModel : public reportframe::ReportGridModel {
public:
    using ReportGridModel::ReportGridModel;
    // The statuses and starts are stored before setRows(), so that whatever reads the new rows
    // finds the matching entries.
    void setRecords(const DieRecordList& list) {
        statuses_ = list.statuses;
        starts_ = list.billStarts;
        setRows(list.rows);
    }
    // Answers the background and bill start roles from the parallel lists and leaves the rest to
    // the base model.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        if (role == Qt::BackgroundRole) {
            // Asked before the status, so the 0 stored for the total row never decides its colour.
            if (kind(index.row()) != RowKind::Data) return kDetailTotalColour;
            return statuses_.value(index.row()) == 1 ? kStatusOneColour : kOtherStatusColour;
        }
        if (role == kBillStartRole) return starts_.value(index.row(), true);
        return ReportGridModel::data(index, role);
    }

private:
    QList<int> statuses_;
    QList<bool> starts_;
};

// Grey lines on the left and right of every cell, on top only where a bill starts.
class BillLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The order matters: background, then content, then lines, so that neither of the first two
    // covers the lines. A selected cell is not filled here and keeps the style's highlight.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QVariant bg = index.data(Qt::BackgroundRole);
        if (bg.canConvert<QColor>() && !(option.state & QStyle::State_Selected))
            p->fillRect(option.rect, bg.value<QColor>());
        QStyledItemDelegate::paint(p, option, index);
        // The view uses one painter for all its cells, so the pen must be restored.
        p->save();
        p->setPen(reportframe::kBorderColour);
        const QRect r = option.rect;
        if (index.data(kBillStartRole).toBool()) p->drawLine(r.topLeft(), r.topRight());
        p->drawLine(r.topLeft(), r.bottomLeft());
        p->drawLine(r.topRight(), r.bottomRight());
        p->restore();
    }
};

}  // namespace

// Builds the tabs and loads all data before the dialog is shown, so message boxes about failed
// loads come first. Qt::Window gives it a window frame of its own although it has a parent.
DieDetailWindow::DieDetailWindow(const reportframe::ReportEnv& env, int dieId, QWidget* parent)
    : QDialog(parent, Qt::Window), env_(env), dieId_(dieId) {
    setObjectName(QStringLiteral("frmMJDetail"));
    setWindowTitle(QStringLiteral("模具详细信息"));
    auto* lay = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    lay->setMenuBar(bar);
    QMenu* system = bar->addMenu(QStringLiteral("系统(&S)"));
    QAction* close = system->addAction(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("MenuFileExit"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    // Adding the action to the dialog as well ties its shortcut to the window and not just to the
    // menu.
    addAction(close);
    connect(close, &QAction::triggered, this, &QDialog::reject);
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("Toolbar1"));
    QAction* exit = toolbar->addAction(QStringLiteral("关闭"));
    exit->setObjectName(QStringLiteral("Exit"));
    connect(exit, &QAction::triggered, this, &QDialog::reject);
    lay->addWidget(toolbar);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    lay->addWidget(tabs_, 1);
    // In the order of the indexes passed to fill(), which loads the list for the tab of the same
    // number.
    const QString titles[3] = {QStringLiteral("氮化记录"), QStringLiteral("维修记录"),
                               QStringLiteral("试模记录")};
    for (int i = 0; i < 3; ++i) {
        auto* page = new QWidget(tabs_);
        auto* pl = new QVBoxLayout(page);
        grids_[i] = new reportframe::ReportGridView(page);
        grids_[i]->setObjectName(QStringLiteral("vsf1_%1").arg(i));
        // A view does not take ownership of its delegate; the grid as parent deletes it.
        grids_[i]->setItemDelegate(new BillLineDelegate(grids_[i]));
        pl->addWidget(grids_[i], 1);
        cutNotes_[i] = new QLabel(page);
        cutNotes_[i]->setObjectName(QStringLiteral("lblCut%1").arg(i));
        // Stays hidden unless fill() finds the list cut.
        cutNotes_[i]->hide();
        pl->addWidget(cutNotes_[i]);
        tabs_->addTab(page, titles[i]);
    }
    auto* scroll = new QScrollArea(tabs_);
    picture_ = new QLabel(scroll);
    picture_->setObjectName(QStringLiteral("pict1"));
    picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setWidget(picture_);
    // Lets the label fill the tab when the picture is small, while a larger one makes the area
    // scroll.
    scroll->setWidgetResizable(true);
    tabs_->addTab(scroll, QStringLiteral("图纸"));

    // each list on its own: one that fails leaves the others to load
    fill(0, 158, QStringLiteral("vMJ4"));
    fill(1, 159, QStringLiteral("vMJ5"));
    fill(2, 157, QStringLiteral("vMJ3"));
    showDrawing();
    resize(1000, 640);
    // Only sets the state and does not show the window; the size set before is what it returns to
    // when no longer maximized.
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Loads one list into grid `i`: `typeId` picks the column configuration and `view` the records, so
// the two belong together. On a database error it reports, returns false and leaves that grid
// without a model. The constructor ignores the result.
bool DieDetailWindow::fill(int i, int typeId, const QString& view) {
    DieRecordList list;
    try {
        list = reportframe::withDb(
            env_, [&](kv::Database& db) { return dieRecords(db, typeId, view, dieId_, kDieDetailLimit); });
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return false;
    }
    ReportDef def;
    // Three hidden columns for the fixed cells of DieRecordColumn. Without them each configured
    // caption would stand three cells away from its values.
    def.columns << col(QString(), 600, Qt::AlignLeft, {}, true)
                << col(QString(), 600, Qt::AlignHCenter, {}, true)
                << col(QString(), 600, Qt::AlignLeft, {}, true);
    def.columns << list.columns.columns;
    auto* model = new DieRecordModel(def, grids_[i]);
    model->setRecords(list);
    grids_[i]->setReportModel(model);
    for (int c = 0; c < def.columns.size(); ++c) {
        grids_[i]->setColumnHidden(c, def.columns[c].hidden);
        if (def.columns[c].hidden) continue;
        // as designed, wider where the texts need it (up to a bound)
        grids_[i]->resizeColumnToContents(c);
        // Contents can be measured only once the model is set. A designed width of 1200 gives at
        // least 80 pixels; contents of 130 give 138, and contents of 600 are held at 400.
        grids_[i]->setColumnWidth(c, qBound(def.columns[c].width / 15, grids_[i]->columnWidth(c) + 8, 400));
    }
    if (list.cut) {
        // One arg() call fills both occurrences of %1.
        cutNotes_[i]->setText(QStringLiteral("记录超过%1行，只显示了前%1行").arg(kDieDetailLimit));
        cutNotes_[i]->show();
    }
    return true;
}

bool DieDetailWindow::showDrawing() {
    std::optional<QByteArray> bytes;
    try {
        bytes = reportframe::withDb(env_, [&](kv::Database& db) { return dieDrawing(db, dieId_); });
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return false;
    }
    // Having no drawing is not an error: the tab stays empty and the result is true.
    if (!bytes) return true;
    QPixmap pix;
    // The image format is recognised from the bytes themselves.
    if (!pix.loadFromData(*bytes)) {
        kv::msgBox(QStringLiteral("图纸不是可以显示的图片"), QMessageBox::Critical);
        return false;
    }
    picture_->setPixmap(pix);
    return true;
}

// ---- the windows ----

ReportDef dieUsageReport() {
    ReportDef d;
    d.windowName = QStringLiteral("frmReportResult4");
    d.caption = QStringLiteral("模具使用情况表");
    d.reportId = kDieUsageReport;
    d.widthKey = d.windowName + QStringLiteral("JZP");
    d.printing = reportframe::Printing::Engine;
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    d.rightButtonMenu = false;
    const QString amounts = QStringLiteral("#,###.##"), counts = QStringLiteral("#,###");
    // One column for each cell of DieUsageColumn, in the same order; the hidden first one keeps
    // the die id in the row.
    d.columns << col(QStringLiteral("fitemid"), 600, Qt::AlignLeft, {}, true)
              << col(QStringLiteral("使用班组"), 1400, Qt::AlignLeft)
              << col(QStringLiteral("模具代码"), 1200, Qt::AlignLeft)
              << col(QStringLiteral("模具名称"), 1800, Qt::AlignLeft)
              << col(QStringLiteral("规格型号"), 1400, Qt::AlignLeft)
              << col(QStringLiteral("累计挤压长度"), 1400, Qt::AlignRight, amounts)
              << col(QStringLiteral("累计挤压重量"), 1400, Qt::AlignRight, amounts)
              << col(QStringLiteral("已上机次数"), 1100, Qt::AlignRight, counts)
              << col(QStringLiteral("氮化次数"), 1000, Qt::AlignRight, counts)
              << col(QStringLiteral("是否报废"), 900, Qt::AlignLeft)
              << col(QStringLiteral("报废原因"), 2000, Qt::AlignLeft);
    // The cells before this one hold the die id and texts; the quantities begin here.
    d.blankZerosFrom = kUsageLength;
    d.toolbar = {{QStringLiteral("Refresh"), QStringLiteral("刷新")},
                 {QStringLiteral("Filter"), QStringLiteral("过滤")},
                 {},
                 {QStringLiteral("Preview"), QStringLiteral("预览")},
                 {QStringLiteral("Print"), QStringLiteral("打印")},
                 {},
                 {QStringLiteral("Exit"), QStringLiteral("关闭")}};
    // The cancel flag is left unnamed, as neither the query nor the row builder looks at it.
    d.query = [](kv::Database& db, const Criteria& c, const reportframe::CancelFlag&) {
        ReportResult r;
        r.rows = dieUsageGridRows(modleUseInfo(db, c.dateFrom, c.dateTo, c.range(Criterion::Team)));
        return r;
    };
    return d;
}

reportframe::FindDef dieUsageFind() {
    reportframe::FindDef d;
    d.tab = QStringLiteral("条件");
    d.windowName = QStringLiteral("frmReportFind4");
    d.caption = QStringLiteral("模具使用情况表");
    d.build = [](reportframe::CriteriaPanel& p) {
        // The proposed range is the current month so far: on the 17th it runs from the 1st to the
        // 17th.
        const QDate today = QDate::currentDate();
        p.addDateRange(QStringLiteral("日    期："), QDate(today.year(), today.month(), 1), today);
        p.addCodeRange(Criterion::Team, QStringLiteral("部门代码："), 5);
    };
    d.validate = dateOrderRefusal;
    // The heading texts are taken by position with value(), which gives an empty string for a
    // missing one.
    d.headingLine = [](const Criteria&, const QStringList& h) {
        return QStringLiteral("起始日期：") + h.value(reportframe::kFromHeading) +
               QStringLiteral(" 截止日期：") + h.value(reportframe::kToHeading) +
               QStringLiteral("\n部门代码:") + h.value(kUsageTeamHeading);
    };
    return d;
}

ReportDef dieRequisitionReport() {
    ReportDef d;
    d.windowName = QStringLiteral("frmMResult1");
    d.caption = QStringLiteral("模具领用表");
    d.reportId = kDieRequisitionReport;
    d.widthKey = QStringLiteral("R") + d.windowName;
    d.printing = reportframe::Printing::Engine;
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    d.rightButtonMenu = false;
    // the leading cell stays empty: out of sight, and out of the printed fields
    d.columns << col(QString(), 300, Qt::AlignLeft, {}, true)
              << col(QStringLiteral("模具代码"), 1200, Qt::AlignLeft)
              << col(QStringLiteral("模具名称"), 1800, Qt::AlignLeft)
              << col(QStringLiteral("规格型号"), 1400, Qt::AlignLeft)
              << col(QStringLiteral("领用部门"), 1400, Qt::AlignLeft)
              << col(QStringLiteral("领用日期"), 1200, Qt::AlignHCenter)
              << col(QStringLiteral("归还日期"), 1200, Qt::AlignHCenter);
    d.toolbar = stockreport::filterToolbar();
    // the die and the department range after the labels of header items 2 and 3
    d.headerTexts = [](const QStringList& h) {
        reportframe::HeaderTexts t;
        t.appended.insert(2, QStringLiteral(" ") + h.value(kRequisitionDieHeading));
        t.appended.insert(3, QStringLiteral(" ") + h.value(kRequisitionDeptHeading));
        return t;
    };
    d.query = [](kv::Database& db, const Criteria& c, const reportframe::CancelFlag&) {
        ReportResult r;
        for (const DieRequisitionRow& x : dieRequisitions(
                 db, c.range(Criterion::Die), c.range(Criterion::Dept), c.check(Criterion::UnreturnedOnly))) {
            // The leading cell is never filled, and unlike the other two reports this one adds no
            // total row.
            ReportRow g;
            g.cells = QStringList(kRequisitionColumnCount);
            g.cells[kRequisitionNumber] = x.number;
            g.cells[kRequisitionName] = x.name;
            g.cells[kRequisitionModel] = x.model;
            g.cells[kRequisitionDepartment] = x.department;
            g.cells[kRequisitionTaken] = dayText(x.taken);
            g.cells[kRequisitionReturned] = dayText(x.returned);
            r.rows << g;
        }
        return r;
    };
    return d;
}

reportframe::FindDef dieRequisitionFind() {
    reportframe::FindDef d;
    d.tab = QStringLiteral("条件");
    d.windowName = QStringLiteral("frmMFind1");
    d.caption = QStringLiteral("模具领用表");
    d.okCaption = QStringLiteral("确定");
    d.closeCaption = QStringLiteral("取消");
    d.build = [](reportframe::CriteriaPanel& p) {
        p.addCodeRange(Criterion::Die, QStringLiteral("模具代码："), kDieClass);
        p.addCodeRange(Criterion::Dept, QStringLiteral("部门代码："), 5);
        // Ticked at first, so the report begins with the dies still out and has to be widened on
        // purpose.
        p.addCheck(Criterion::UnreturnedOnly, QStringLiteral("只显示未归还的模具"), true);
    };
    d.headingLine = [](const Criteria&, const QStringList& h) {
        return QStringLiteral("模具编码： ") + h.value(kRequisitionDieHeading) +
               QStringLiteral("  部门代码: ") + h.value(kRequisitionDeptHeading);
    };
    d.filterModal = false;
    return d;
}

ReportDef dieRegisterReport(const reportframe::ConfiguredColumns& columns) {
    ReportDef d;
    d.windowName = QStringLiteral("frmMResult2");
    d.caption = QStringLiteral("模具信息表");
    d.reportId = kDieRegisterReport;
    d.widthKey = QStringLiteral("R") + d.windowName;
    d.printing = reportframe::Printing::Engine;
    d.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    // These stand for the die id and the two product cells that mjList() puts before the
    // configured ones.
    d.columns << col(QString(), 600, Qt::AlignLeft, {}, true)
              << col(QString(), 600, Qt::AlignHCenter, {}, true)
              << col(QString(), 600, Qt::AlignLeft, {}, true);
    d.columns << columns.columns;
    d.toolbar = stockreport::filterToolbar();
    d.headerTexts = [](const QStringList&) { return reportframe::HeaderTexts{}; };
    // Wanted only when some configured columns were skipped; the query then supplies the text from
    // tip().
    d.subHeading = !columns.skipped.isEmpty();
    d.drillCaption = QStringLiteral("查看详细信息");
    d.drillAfterEdits = true;
    // Opens the detail of the die in the given row. The id comes from the hidden first cell, so a
    // row without a positive number there, such as the total, opens nothing.
    d.drill = [](reportframe::ReportResultWindow& w, int row) {
        bool ok = false;
        const int dieId = w.model()->stored(row, kRegisterDieId).trimmed().toInt(&ok);
        if (!ok || dieId <= 0) return;
        // the detail checks the register's right as its entry method does, at the time it opens
        bool allowed = false;
        try {
            allowed = reportframe::withDb(
                w.env(), [](kv::Database& db) { return kv::isHaveRight(db, QStringLiteral("R13")); });
        } catch (const kv::DbError& e) {
            kv::msgBox(e.text(), QMessageBox::Critical);
            return;
        }
        // Without the right the callback just ends and shows no message of its own.
        if (!allowed) return;
        DieDetailWindow detail(w.env(), dieId, &w);
        // Blocks until the dialog is closed, so it can live on the stack.
        detail.exec();
    };
    // The columns are captured by value because the query runs after this function has returned.
    // Heading and rows thus use the same configuration for the life of the window.
    d.query = [columns](kv::Database& db, const Criteria& c, const reportframe::CancelFlag&) {
        ReportResult r;
        r.rows = mjList(db, columns, dieRegisterCriteria(c));
        r.subHeading = columns.tip();
        return r;
    };
    return d;
}

reportframe::FindDef dieRegisterFind(const reportframe::ReportEnv& env) {
    reportframe::FindDef d;
    d.tab = QStringLiteral("条件");
    d.windowName = QStringLiteral("frmMFind2");
    d.caption = QStringLiteral("模具信息表");
    d.okCaption = QStringLiteral("确定");
    d.closeCaption = QStringLiteral("取消");
    // Copied into the callback, which then does not depend on `env` still existing when the panel
    // is built.
    const QString file = env.values.settingsFile();
    d.build = [file](reportframe::CriteriaPanel& p) {
        // the classes of the base data: products are items, locations storage places
        p.addCodeRange(Criterion::Die, QStringLiteral("模具代码："), kDieClass);
        p.addCodeRange(Criterion::Dept, QStringLiteral("部门代码："), 5);
        p.addCodeRange(Criterion::Product, QStringLiteral("产品代码："), 3);
        p.addCodeRange(Criterion::Place, QStringLiteral("库位代码："), 10);
        p.addCodeRange(Criterion::Maker, QStringLiteral("模具厂代码："), 2);
        // The panel is its parent, so it lives as long as the boxes bound to it.
        auto* kept = new stockreport::KeptSettings(file, QStringLiteral("Kvostrel"), &p);
        QList<QCheckBox*> boxes;
        for (const DieStatusBox& b : dieStatusBoxes()) {
            QCheckBox* box = p.addCheck(b.key, b.caption, b.ticked);
            if (!b.setting.isEmpty()) kept->bind(box, b.setting, b.ticked);
            // Takes the box out of the panel's own layout without deleting it. It is placed again
            // in the group's grid below, and its key still answers in the criteria.
            p.layout()->removeWidget(box);
            boxes << box;
        }
        // two lines as on the form: 开模申请 开模 试模 收货 入库 / 归还入库 出库 返修 报废
        auto* frame = new QGroupBox(QStringLiteral("模具状态"), &p);
        frame->setObjectName(QStringLiteral("fraStatus"));
        auto* grid = new QGridLayout(frame);
        // Indexes into dieStatusBoxes(), not statuses: the 5 in the second line is the sixth
        // entry, 返修, whose status is -1. The -1 here only ends the shorter line.
        const int lines[2][5] = {{6, 0, 1, 7, 8}, {2, 3, 5, 4, -1}};
        for (int r = 0; r < 2; ++r)
            for (int i = 0; i < 5 && lines[r][i] >= 0; ++i) grid->addWidget(boxes.value(lines[r][i]), r, i);
        p.layout()->addWidget(frame);
    };
    d.filterModal = false;
    return d;
}

reportframe::ReportFindWindow* makeDieUsageWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    return new reportframe::ReportFindWindow(env, dieUsageFind(), dieUsageReport(), parent);
}

reportframe::ReportFindWindow* makeDieRequisitionWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    return new reportframe::ReportFindWindow(env, dieRequisitionFind(), dieRequisitionReport(), parent);
}

reportframe::ReportFindWindow* makeDieRegisterWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    // Read before the window exists, since both its headings and its query need them. A database
    // error is not caught here and reaches the caller with no window made. Later changes to the
    // configuration show only in a new window.
    const reportframe::ConfiguredColumns columns =
        reportframe::withDb(env, [](kv::Database& db) { return dieRegisterColumns(db); });
    auto* find =
        new reportframe::ReportFindWindow(env, dieRegisterFind(env), dieRegisterReport(columns), parent);
    // the register has no criteria line
    find->resultWindow()->headingLine()->hide();
    return find;
}

}  // namespace tradereport
