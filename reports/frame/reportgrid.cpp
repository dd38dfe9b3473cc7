/*
 * Feeds report rows into a table view and paints them with merged header cells and an optional
 * fixed left part. The model keeps the stored texts and applies a column's format only when a cell
 * is shown, so callers can ask for either text. Long results arrive in portions through a reader
 * callback; setRows drops that callback, so setUnread has to follow it. The fixed part is a second
 * table view laid over the first, sharing its model, selection and vertical scroll position.
 * setReportModel must come before setFrozenColumns for that overlay to appear.
 */
#include "reports/frame/reportgrid.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "reports/frame/reportformat.h"

namespace reportframe {

namespace {

// Rows read at a time as the grid scrolls on.
constexpr int kFetchRows = 1000;

// Grey lines on the left, top and right of every cell, none along the bottom.
class BorderDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QVariant bg = index.data(Qt::BackgroundRole);
        if (bg.canConvert<QColor>() && !(option.state & QStyle::State_Selected))
            p->fillRect(option.rect, bg.value<QColor>());
        QStyledItemDelegate::paint(p, option, index);
        // The lines come after the base painting, which would otherwise cover them. A cell's lower
        // edge is the top line of the cell below it.
        p->save();
        p->setPen(kBorderColour);
        const QRect r = option.rect;
        p->drawLine(r.topLeft(), r.topRight());
        p->drawLine(r.topLeft(), r.bottomLeft());
        p->drawLine(r.topRight(), r.bottomRight());
        p->restore();
    }
};

}  // namespace

// The header has at least one row because MultiRowHeader::paintEvent divides by that number. The
// formats are copied out of the columns so that setFormat can change them for a run.
ReportGridModel::ReportGridModel(const ReportDef& def, QObject* parent)
    : QAbstractTableModel(parent),
      columns_(def.columns),
      headerRows_(qMax(1, def.headerRows)),
      header_(def.headerCells()) {
    for (const ReportColumn& c : columns_) formats_ << c.format;
}

// Dropping the reader keeps a scroll from appending rows of the previous result. readRows_ may
// stay stale here: append does nothing while unread_ is 0, and setUnread counts afresh.
void ReportGridModel::setRows(QList<ReportRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    read_ = {};
    unread_ = 0;
    endResetModel();
}

// The data rows already held give the offset of the next read; subtotals and totals do not count.
// With 1000 data rows and a total row, reading goes on at offset 1000, not 1001. Without a reader
// nothing counts as unread.
void ReportGridModel::setUnread(Reader read, int unread) {
    read_ = std::move(read);
    unread_ = read_ ? qMax(0, unread) : 0;
    readRows_ = 0;
    for (const ReportRow& r : rows_) readRows_ += r.kind == RowKind::Data ? 1 : 0;
}

bool ReportGridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && unread_ > 0;
}

void ReportGridModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) return;
    append(kFetchRows);
}

void ReportGridModel::fetchAll() { append(-1); }

// Puts the next portion before a closing total row. With 1000 data rows and the total at index
// 1000, new rows start at 1000 and the total moves down behind them. A short answer to a request
// for everything (250 rows when 300 were unread) ends the reading, yet its rows are still added.
void ReportGridModel::append(int count) {
    if (unread_ <= 0 || !read_) return;
    QList<ReportRow> more = read_(readRows_, count);
    // a failed read (shown by the reader) or a result that shrank meanwhile ends the reading
    if (more.isEmpty() || (count < 0 && more.size() < unread_)) unread_ = 0;
    if (more.isEmpty()) return;
    const int at =
        !rows_.isEmpty() && rows_.last().kind == RowKind::Total ? int(rows_.size()) - 1 : int(rows_.size());
    // The last index is inclusive, hence the -1; an empty portion has returned above, since it
    // would give an invalid range.
    beginInsertRows({}, at, at + int(more.size()) - 1);
    for (qsizetype i = 0; i < more.size(); ++i) rows_.insert(at + i, std::move(more[i]));
    endInsertRows();
    readRows_ += int(more.size());
    // unread_ may have been set to 0 above, so the difference can be negative.
    unread_ = qMax(0, unread_ - int(more.size()));
}

// Changes only how the column is shown; the stored texts stay. Without rows there is no valid last
// index to announce, so no signal goes out.
void ReportGridModel::setFormat(int column, const QString& format) {
    if (column < 0 || column >= formats_.size()) return;
    formats_[column] = format;
    if (!rows_.isEmpty()) emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

QString ReportGridModel::stored(int row, int column) const {
    if (row < 0 || row >= rows_.size()) return {};
    return rows_[row].text(column);
}

QString ReportGridModel::shown(int row, int column) const {
    return formatCell(stored(row, column), formats_.value(column));
}

int ReportGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int ReportGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

// The display role gives the formatted text and the edit role the stored one. Subtotal and total
// rows share one colour.
QVariant ReportGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return shown(index.row(), index.column());
        case Qt::EditRole:
            return stored(index.row(), index.column());
        case Qt::BackgroundRole:
            return kind(index.row()) == RowKind::Data ? kDataColour : kTotalColour;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(columns_[index.column()].align | Qt::AlignVCenter);
        default:
            return {};
    }
}

// MultiRowHeader draws its texts from headerCells(), but the captions given here still enter
// QHeaderView::sizeHint, on which its height rests.
QVariant ReportGridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && section >= 0 && section < columns_.size()) {
        if (role == Qt::DisplayRole) return columns_[section].caption;
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    }
    return QAbstractTableModel::headerData(section, o, role);
}

MultiRowHeader::MultiRowHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(false);
    setHighlightSections(false);
}

// Null without a model or with one of another class; both callers allow for that.
const ReportGridModel* MultiRowHeader::gridModel() const {
    return qobject_cast<const ReportGridModel*>(model());
}

// Adds one height per further header row. A base height of 24 with three rows gives 28 + 2 * 24 =
// 76; a base of 20 gives 28 + 2 * 22 = 72.
QSize MultiRowHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    const int rows = gridModel() ? gridModel()->headerRows() : 1;
    // the first row as tall as 410 twips
    s.setHeight(qMax(s.height(), 28) + (rows - 1) * qMax(s.height(), 22));
    return s;
}

// Replaces the base painting altogether, so a section that no header cell covers gets no caption.
void MultiRowHeader::paintEvent(QPaintEvent*) {
    const ReportGridModel* m = gridModel();
    if (!m) return;
    QPainter p(viewport());
    const int rows = m->headerRows();
    const double rowHeight = double(viewport()->height()) / rows;
    for (const HeaderCell& c : m->headerCells()) {
        // the span covers the visible columns from c.column to c.column + columnSpan - 1
        int left = -1, right = -1;
        // A span below 1 counts as 1, and one that runs past the last section stops there. Hidden
        // columns add nothing: a cell at column 2 spanning 3, with column 3 hidden, covers columns
        // 2 and 4.
        for (int col = c.column; col < c.column + qMax(1, c.columnSpan) && col < count(); ++col) {
            if (isSectionHidden(col)) continue;
            const int x = sectionViewportPosition(col);
            if (left < 0 || x < left) left = x;
            right = qMax(right, x + sectionSize(col));
        }
        if (left < 0) continue;
        const QRectF r(left, c.row * rowHeight, right - left, qMax(1, c.rowSpan) * rowHeight);
        p.fillRect(r, kHeaderColour);
        p.setPen(kBorderColour);
        // drawRect with a thin pen reaches one pixel beyond its rectangle, so the right and bottom
        // edges are pulled in to stay within the cell.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, c.text);
    }
}

ReportGridView::ReportGridView(QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("vsf1"));
    setHorizontalHeader(new MultiRowHeader(this));
    setItemDelegate(new BorderDelegate(this));
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette pal = palette();
    pal.setColor(QPalette::Highlight, kHeaderColour);
    pal.setColor(QPalette::HighlightedText, palette().color(QPalette::Text));
    setPalette(pal);
    verticalHeader()->setDefaultSectionSize(20);
    // Connected after setHorizontalHeader above, since a connection to the header it replaced
    // would be lost. The overlay follows each width change, and its own total width is worked out
    // again.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int size) {
        if (frozenView_) frozenView_->setColumnWidth(c, size);
        placeFrozen();
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int r, int, int size) {
        if (frozenView_) frozenView_->setRowHeight(r, size);
    });
}

// setModel gives each view a selection model of its own, so the overlay must take over the grid's
// after both calls; otherwise the two would select rows separately.
void ReportGridView::setReportModel(ReportGridModel* m) {
    model_ = m;
    setModel(m);
    if (frozenView_) {
        frozenView_->setModel(m);
        frozenView_->setSelectionModel(selectionModel());
    }
}

// May be called again with the same number to bring the overlay in line with the grid's present
// widths, heights and hidden columns. 0 only hides the overlay, which is kept for the next time.
void ReportGridView::setFrozenColumns(int n) {
    frozen_ = qMax(0, n);
    if (frozen_ == 0 || !model_) {
        if (frozenView_) frozenView_->hide();
        return;
    }
    if (!frozenView_) {
        // A child of the grid itself and not of its viewport, so that it can cover the header as
        // well.
        frozenView_ = new QTableView(this);
        frozenView_->setObjectName(QStringLiteral("vsf1Locked"));
        frozenView_->setHorizontalHeader(new MultiRowHeader(frozenView_));
        frozenView_->setItemDelegate(new BorderDelegate(frozenView_));
        frozenView_->setShowGrid(false);
        frozenView_->setModel(model_);
        frozenView_->setSelectionModel(selectionModel());
        frozenView_->setSelectionBehavior(QAbstractItemView::SelectRows);
        frozenView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        frozenView_->setFocusPolicy(Qt::NoFocus);
        frozenView_->setPalette(palette());
        frozenView_->verticalHeader()->hide();
        frozenView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozenView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozenView_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
        frozenView_->setContextMenuPolicy(Qt::CustomContextMenu);
        // clicks on the frozen columns act as clicks on the grid
        connect(frozenView_, &QTableView::doubleClicked, this, &QTableView::doubleClicked);
        connect(frozenView_, &QTableView::customContextMenuRequested, this, [this](const QPoint& p) {
            emit customContextMenuRequested(viewport()->mapFrom(frozenView_->viewport(), p));
        });
        // The scroll bars drive each other. This does not loop, because setValue emits
        // valueChanged only when the value differs.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, frozenView_->verticalScrollBar(),
                &QScrollBar::setValue);
        connect(frozenView_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
                &QScrollBar::setValue);
    }
    for (int c = 0; c < model_->columnCount(); ++c) {
        frozenView_->setColumnHidden(c, c >= frozen_ || isColumnHidden(c));
        frozenView_->setColumnWidth(c, columnWidth(c));
    }
    for (int r = 0; r < model_->rowCount(); ++r) frozenView_->setRowHeight(r, rowHeight(r));
    frozenView_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    // show() comes first because placeFrozen returns early for a hidden overlay.
    frozenView_->show();
    placeFrozen();
}

// Lays the overlay just right of the vertical header, inside the frame. With a vertical header of
// 30, a frame of 1 and frozen columns of 80 and 60, it starts at x 31, y 1 and is 140 wide; hidden
// columns among the first frozen_ add nothing. isHidden() is tested, not isVisible(), so placing
// also works before the window is on screen.
void ReportGridView::placeFrozen() {
    if (!frozenView_ || frozenView_->isHidden() || !model_) return;
    int width = 0;
    for (int c = 0; c < frozen_ && c < model_->columnCount(); ++c)
        if (!isColumnHidden(c)) width += columnWidth(c);
    frozenView_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    const int fw = frameWidth();
    frozenView_->setGeometry(verticalHeader()->width() + fw, fw, width,
                             viewport()->height() + horizontalHeader()->height());
}

void ReportGridView::resizeEvent(QResizeEvent* e) {
    // The base class goes first, because placeFrozen reads the viewport height it settles.
    QTableView::resizeEvent(e);
    placeFrozen();
}

}  // namespace reportframe
