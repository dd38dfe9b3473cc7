#pragma once

#include <QDate>
#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "bills/framework/querycondition.h"
#include "common/decimal.h"
#include "reportengine/templatestore.h"
#include "reports/frame/criterion.h"

namespace kv {
class Database;
}

// A report of the report libraries is a record: caption, ids, keys, header rows, columns, the
// query it runs on typed criteria and the drill from a row. The frame builds one criteria window
// and one result window from it.
namespace reportframe {

class ReportResultWindow;

// ---- criteria ----

struct CodeRange {
    QString from;  // trimmed; empty: open
    QString to;
};

// The criteria a report's query gets: typed values, never SQL text. Each report reads the parts its
// criteria panel offers (or a drill into it hands over); the others stay at their defaults.
struct Criteria {
    QDate dateFrom, dateTo;
    int yearFrom = 0, periodFrom = 0, yearTo = 0, periodTo = 0;
    QString namePart;
    int status = 10;   // 1 audited, 10 all
    QList<int> kinds;  // the bill kinds ticked
    int sort = 0;      // the chosen sort option, from 0
    // The criteria grid: its rows and the query fields they are resolved against.
    QList<bills::CriteriaRow> rows;
    QList<bills::QueryField> queryFields;

    // The code range of criterion `k` (open when not given).
    CodeRange range(Criterion k) const {
        note(k);
        return ranges_.value(k);
    }
    // Whether range `k` was given: a query that reads a range only when given (one a drill or only
    // some of the panels that share the query hand over) asks this first; it is no read itself.
    bool has(Criterion k) const { return ranges_.contains(k); }
    // The check box of criterion `k` (false when not given).
    bool check(Criterion k) const {
        note(k);
        return checks_.value(k);
    }
    void setRange(Criterion k, const CodeRange& r) { ranges_.insert(k, r); }
    void setCheck(Criterion k, bool on) { checks_.insert(k, on); }
    // The ranges and checks given, read by no query.
    QList<Criterion> given() const { return ranges_.keys() + checks_.keys(); }

    // From now on the reads of ranges and checks, by these criteria and their copies, are noted in
    // `log`.
    void noteReadsIn(std::shared_ptr<CriteriaReads> log) { reads_ = std::move(log); }

private:
    void note(Criterion k) const {
        if (reads_) reads_->note(k);
    }
    QMap<Criterion, CodeRange> ranges_;
    QMap<Criterion, bool> checks_;
    std::shared_ptr<CriteriaReads> reads_;
};

// The condition text of a code range for headings and printing: " 全部" without bounds,
// " 小于等于" + to, " 大于等于" + from, or from + "--" + to.
QString rangeText(const CodeRange& r);

// ---- rows ----

enum class RowKind { Data, Subtotal, Total };

// Where a total row's caption goes unless its report says otherwise: the column after a hidden
// leading key.
inline constexpr int kDefaultCaptionColumn = 1;

// The cells of a row shape (an enum in row order) whose column `optional` only some of its reports
// have: without it the later cells move up by one.
struct OptionalColumn {
    int optional = 0;
    bool present = true;
    // Asking for the cell of the absent column is a fault of the report's code: it would read or write
    // the next column's cell.
    int at(int column) const {
        if (!present && column == optional) throw std::logic_error("the cell of an absent optional column");
        return present || column < optional ? column : column - 1;
    }
    // The row's cells, `columnCount` the enum's count.
    int count(int columnCount) const { return at(columnCount); }
};

// One result row: the stored texts of its cells (unformatted values; numbers as plain decimals),
// read through text(c).
struct ReportRow {
    QStringList cells;
    RowKind kind = RowKind::Data;
    // The figures of cells `figuresFrom` on as the report that built the row had them, so that the
    // total row and the blanked zeros need not read them back off the text: figure i is the figure
    // of cell figuresFrom + i, whose text, where it holds one, is the figure's (kv::Decimal::toString). An
    // overflow entry (figureOfText) leaves that cell to its text, as are cells beyond them and rows without.
    // Held in the row itself: a long result's rows take no allocation of their own for them.
    int figuresFrom = 0;
    QVarLengthArray<kv::Decimal, 6> figures{};

    // The kept figure of cell `c`, nothing when the cell is read by its text.
    const kv::Decimal* keptFigure(qsizetype c) const {
        const qsizetype i = c - figuresFrom;
        if (i < 0 || i >= figures.size() || figures.at(i).isOverflow()) return nullptr;
        return &figures.at(i);
    }
    // The entry of a cell read by its text.
    static constexpr kv::Decimal figureOfText() { return kv::Decimal::overflow(); }

    // Cells `from` on, `count` of them, take kept figures; none is kept yet.
    void keepFigures(int from, qsizetype count) {
        figuresFrom = from;
        figures.resize(count);
        std::fill(figures.begin(), figures.end(), figureOfText());
    }
    // `d` becomes the kept figure of cell `c` (one of keepFigures'), its text made when shown; an
    // overflow is kept as its text.
    void keepFigure(qsizetype c, kv::Decimal d) {
        if (d.isOverflow())
            cells[c] = d.toString();
        else
            figures[c - figuresFrom] = d;
    }

    // The text of cell `c`. A cell with a kept figure may hold no text of its own: its text is the
    // figure's, made when it is asked for rather than for every row of a long result.
    QString text(qsizetype c) const {
        if (c < 0 || c >= cells.size()) return {};
        const QString& t = cells.at(c);
        if (!t.isNull()) return t;
        const kv::Decimal* kept = keptFigure(c);
        return kept ? kept->toString() : t;
    }
    // Every cell's text, as text(c) gives it.
    QStringList texts() const {
        QStringList out = cells;
        for (qsizetype c = figuresFrom; c < out.size() && c - figuresFrom < figures.size(); ++c)
            if (out.at(c).isNull()) out[c] = text(c);
        return out;
    }
};

struct ReportResult {
    QList<ReportRow> rows;
    // Display formats set by the run (by column), e.g. from the session's decimals.
    QMap<int, QString> formats;
    // A report that pages: the keys of its pages, returned by the first run with the rows of the
    // first page; the window keeps them with the criteria of that run.
    QStringList pageKeys{};
    // The line above the grid that names what the rows are of (e.g. the item of a page).
    QString subHeading{};
    // Criteria that found nothing to show: the warning, shown instead of a result.
    QString refusal{};
    // A result too long to read at once: `rows` hold its first data rows (and its total row), and
    // `more` reads the data rows from `offset` on, `count` of them (-1: all that are left), when the
    // grid scrolls to them or the rows are printed; `unread` data rows are left.
    std::function<QList<ReportRow>(kv::Database&, int offset, int count)> more{};
    int unread = 0;
};

// Asked by a running query between rows; true after the user cancelled.
using CancelFlag = std::atomic_bool;

// ---- the record ----

struct ReportColumn {
    QString caption;
    int width = 900;  // twips, as designed
    Qt::Alignment align = Qt::AlignLeft;
    QString format;  // display format; empty: the text as stored
    bool hidden = false;
};

// A cell of the header rows spanning rows and columns (grid columns).
struct HeaderCell {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    QString text;
};

enum class Printing { None, Engine, Grid };

// The report-header item of a template (items numbered from 1) that takes the first heading text;
// the others follow it in order.
inline constexpr int kFirstHeadingItem = 2;

// Texts a report puts into its template's report header itself (items numbered from 1): texts
// that replace an item's own, and texts appended to it as they are.
struct HeaderTexts {
    QMap<int, QString> replaced;
    QMap<int, QString> appended;
};

// A toolbar button: its key and caption; an empty key is a separator.
struct ToolButton {
    QString key;
    QString caption;
};

struct ReportDef {
    QString windowName;  // the result window's name
    QString caption;     // window caption and heading
    QString printTitle;  // title of the printed report; empty: the caption
    QString widthKey;    // t_QT_tableinfo key of the column widths
    QString lockKey;     // key of the frozen-column count in the library's section; empty: not kept
    int reportId = 0;    // template (tblReportPrint) or margins (tblPrintInfo) id
    // The File menu's entry of the template design.
    QString designCaption = QStringLiteral("打印模板设计");
    Printing printing = Printing::Engine;
    // The key whose user widths the window opens with; empty: widthKey.
    QString userWidthKey;
    // The table the report's template is printed from and designed into.
    kvreport::TemplateTable templateTable = kvreport::TemplateTable::Report;

    QList<ReportColumn> columns;
    int headerRows = 1;
    QList<HeaderCell> header;  // empty: one row of the column captions

    // Finishing the rows of a run: from this column on, numeric cells equal to 0 are emptied
    // (-1: none); when there is a data row, a total row gets `totalCaption` in `totalCaptionColumn`
    // and the sums of `totalColumns` over the data rows (an empty cell counts 0).
    int blankZerosFrom = -1;
    QList<int> totalColumns;
    int totalCaptionColumn = kDefaultCaptionColumn;
    QString totalCaption = QStringLiteral("合计");

    QList<ToolButton> toolbar;
    // The drill from a row: its menu caption, and what it does with the row's stored cells.
    QString drillCaption;
    std::function<void(ReportResultWindow&, int row)> drill;
    bool drillOnActivate = true;  // a double click or Enter on the grid drills as well
    // The drill's shortcut; with `drillMenu` the drill has a menu of its own (e.g. "关联单据(&B)"),
    // which the grid's right button pops up.
    QKeySequence drillKey;
    QString drillMenu;
    // The drill stands in 编辑 after the entries of its own (恢复预设列宽, 导出到Excel), not before them.
    bool drillAfterEdits = false;
    // The grid's right button pops up 编辑 (or the drill's own menu) at the pointer.
    bool rightButtonMenu = true;

    // The window shows the runs' sub-heading above the grid; printing puts it in place of the text
    // of report-header item `subHeadingItem` (0: not printed).
    bool subHeading = false;
    int subHeadingItem = 0;

    // Paging (the toolbar keys First, Back, Next, End and Skip): the rows of one page for the
    // criteria of the first run, and the page key of a record the user picks (nothing when the
    // pick was cancelled).
    std::function<ReportResult(kv::Database&, const Criteria&, const QString& key, const CancelFlag&)>
        pageQuery;
    std::function<std::optional<QString>(ReportResultWindow&)> pickPage;

    // Column widths the user drags are kept for the next opening; 设置锁定列 is offered without a
    // settings key as well (the count then lives as long as the window).
    bool keepWidths = true;
    bool lockCommand = false;
    QKeySequence closeKey = QKeySequence(Qt::CTRL | Qt::Key_Q);
    // The push-down of the picking mode (下推): what the selected data rows hand to the bill that
    // asked; false after a failure it has shown.
    std::function<bool(ReportResultWindow&, const QList<int>& rows)> pushDown;
    // The window stays open, with its rows, unless the push-down handed rows over (no rows, nothing
    // chosen or a failure); otherwise it closes in any case.
    bool pushDownKeepsOpen = false;

    // A run may choose its report id and hide columns of the record's (e.g. per warehouse or not);
    // empty: the record's id and hidden columns.
    std::function<int(const Criteria&)> reportIdFor;
    std::function<QList<int>(const Criteria&)> hiddenFor;

    // The query: rows of the report for the criteria, on a connection of its own. It returns the
    // data rows (and subtotal rows); the frame finishes them as said above.
    std::function<ReportResult(kv::Database&, const Criteria&, const CancelFlag&)> query;
    // The criteria the query reads that its panel has no field for: those a drill into the report
    // hands over (e.g. an item's code exactly). Every other criterion the query, its report id and
    // its hidden columns read is one its panel offers.
    QList<Criterion> drillCriteria;

    // Subtotal rows drill as data rows do.
    bool drillSubtotals = false;
    // The report-header texts of printing from the run's headings; empty: the headings are appended,
    // after a blank, to items 2 to 6.
    std::function<HeaderTexts(const QStringList& headings)> headerTexts;

    QString title() const { return printTitle.isEmpty() ? caption : printTitle; }
    // Header cells, the column captions when none are given.
    QList<HeaderCell> headerCells() const;
};

// Blanks zeros and appends the total row as the record says.
void finishRows(const ReportDef& def, QList<ReportRow>& rows);
// The total row of `columns` cells: the sums of the `summed` columns over the data rows (an empty
// cell counts 0), `caption` in `captionColumn`.
ReportRow sumRow(const QList<ReportRow>& rows, int columns, const QList<int>& summed, int captionColumn,
                 const QString& caption = QStringLiteral("合计"));
// Blanks zeros as the record says (the rows a paged result reads later).
void blankZeros(const ReportDef& def, QList<ReportRow>& rows);

// An empty total row of `columns` cells with `caption` in `captionColumn` (none when out of range).
ReportRow totalRow(int columns, int captionColumn = kDefaultCaptionColumn,
                   const QString& caption = QStringLiteral("合计"));

// Two header rows: each column before `first` spans both with its caption; from `first` on, groups
// of `span` columns, one a heading, each under its heading with the columns' captions below.
void setGroupedHeader(ReportDef& d, int first, int span, const QStringList& headings);

}  // namespace reportframe
