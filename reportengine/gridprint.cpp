/*
 * Lays out a grid on A4 pages and paints it for the preview, a printer or a PDF file. Margins and
 * column widths are in twips, and metricsFor turns them into device pixels for the printer at
 * hand; paginate and columnLefts then work from those metrics. setupPrinter has to run before any
 * measuring, because paper size and orientation are read back from the printer. The window keeps
 * one document, repaints it on the preview's request and passes margin changes out through
 * callbacks.
 */
#include "reportengine/gridprint.h"

#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/rows.h"
#include "reportengine/report.h"

namespace kvreport {

namespace {

constexpr double kTwipsPerInch = 1440.0;

// One page: the body rows it holds.
struct PageRows {
    int first = 0;
    int count = 0;
};

// Apart from `k` and `scale`, the values are device pixels. `bottom` is a y position measured from
// the top edge of the paper, not the height of the margin.
struct Metrics {
    double k = 1;      // device pixels per twip
    double scale = 1;  // grid widths shrunk to the printable width
    double rowHeight = 0;
    double top = 0, bottom = 0, left = 0, width = 0, pageWidth = 0, pageHeight = 0;
};

QFont gridFont(double pointSize, bool bold = false) {
    FontSpec f;
    f.size = pointSize;
    f.bold = bold;
    return makeFont(f, 1);
}

// Takes the whole sheet as its base and subtracts the margins itself, which relies on the
// full-page mode set by setupPrinter.
Metrics metricsFor(const GridDocument& doc, QPrinter* printer) {
    Metrics m;
    m.k = printer->resolution() / kTwipsPerInch;
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    m.pageWidth = paper.width();
    m.pageHeight = paper.height();
    const GridMargins& g = doc.margins();
    m.left = g.left * m.k;
    m.top = g.top * m.k;
    m.bottom = m.pageHeight - g.bottom * m.k;
    const double printable = m.pageWidth - (g.left + g.right) * m.k;
    double total = 0;
    // Negative widths count as zero, here and in columnLefts, so the total agrees with the column
    // positions.
    for (int w : doc.sheet().widths) total += qMax(0, w) * m.k;
    // Grids are only ever shrunk: 12000 twips of columns on 9000 printable ones give 0.75, and a
    // narrower grid keeps 1.0. Row height and fonts are not scaled. The test for a positive total
    // avoids dividing by zero when no column has a width.
    m.scale = total > printable && total > 0 ? printable / total : 1.0;
    m.width = total * m.scale;
    // a row as tall as the grid's default row (300 twips)
    m.rowHeight = 300 * m.k;
    return m;
}

QList<PageRows> paginate(const GridDocument& doc, const Metrics& m) {
    QList<PageRows> pages;
    const double headerHeight = doc.sheet().headerRows * m.rowHeight;
    const double room = m.bottom - m.top - headerHeight;
    // For example, 13650 twips of room and 300-twip rows give 45 rows, the half row being dropped.
    // The minimum of 1 keeps the loop below advancing when the margins leave no room for a row.
    const int perPage = qMax(1, int(room / m.rowHeight));
    const int rows = int(doc.sheet().rows.size());
    // 100 rows at 45 a page become 45, 45 and 10. The isEmpty() test gives a document without rows
    // one page with a count of 0, so its title and header still print.
    for (int first = 0; first < rows || pages.isEmpty(); first += perPage)
        pages << PageRows{first, qMin(perPage, rows - first)};
    return pages;
}

// Returns one entry more than there are columns. The last is the grid's right edge, so column c
// always spans x[c] to x[c + 1].
QList<double> columnLefts(const GridDocument& doc, const Metrics& m) {
    QList<double> x;
    double at = m.left;
    for (int w : doc.sheet().widths) {
        x << at;
        at += qMax(0, w) * m.k * m.scale;
    }
    x << at;
    return x;
}

void drawCell(QPainter& p, const QRectF& r, const QString& text, Qt::Alignment align, const QColor& bg,
              double k) {
    // The fill comes before the border so that it does not cover the outline; an invalid colour
    // leaves the paper as it is. The line is 10 twips wide but at least one pixel, which keeps it
    // visible at low resolutions.
    if (bg.isValid()) p.fillRect(r, bg);
    p.setPen(QPen(QColor(0, 0, 0), qMax(1.0, 10 * k)));
    p.drawRect(r);
    const double pad = 40 * k;
    p.drawText(r.adjusted(pad, 0, -pad, 0), int(align | Qt::AlignVCenter), text);
}

}  // namespace

GridMargins PrintMarginStore::read(int reportId) {
    GridMargins m;
    // Without a row for the report, the defaults of GridMargins are returned.
    kv::Rows q =
        db_.exec(QStringLiteral(
                     "SELECT fleft, fright, ftop, fbottom, fOrientation FROM tblPrintInfo WHERE ftypeid = ?"),
                 {reportId});
    while (q.next()) {
        m.left = q.value(0).toInt();
        m.right = q.value(1).toInt();
        m.top = q.value(2).toInt();
        m.bottom = q.value(3).toInt();
        m.orientation = q.value(4).toInt();
    }
    return m;
}

void PrintMarginStore::save(int reportId, const GridMargins& m) {
    // Deleting and then inserting works whether or not the report already has a row, and leaves
    // exactly one. The commit comes after both statements, so that the old margins are not lost
    // without the new ones.
    kv::JoiningTransaction tx(db_);
    db_.exec(QStringLiteral("DELETE FROM tblPrintInfo WHERE ftypeid = ?"), {reportId});
    db_.exec(QStringLiteral("INSERT INTO tblPrintInfo (ftypeid, fleft, fright, ftop, fbottom, fOrientation) "
                            "VALUES (?, ?, ?, ?, ?, ?)"),
             {reportId, m.left, m.right, m.top, m.bottom, m.orientation});
    tx.commit();
}

QString GridDocument::pageText(int page, int pages) {
    return QStringLiteral("第 %1 页  共 %2 页").arg(page).arg(pages);
}

void GridDocument::setupPrinter(QPrinter* printer) const {
    // Full-page mode puts the origin at the paper's corner. With zero margins in the layout as
    // well, the document's own margins are applied once, in metricsFor.
    printer->setFullPage(true);
    printer->setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), margins_.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    if (!title_.isEmpty()) printer->setDocName(title_);
}

// Measures against a temporary PDF printer. Painting never begins on it, so no file is written.
int GridDocument::pageCount() const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    setupPrinter(&printer);
    return int(paginate(*this, metricsFor(*this, &printer)).size());
}

int GridDocument::render(QPrinter* printer) const {
    const Metrics m = metricsFor(*this, printer);
    const QList<PageRows> pages = paginate(*this, m);
    const QList<double> x = columnLefts(*this, m);
    QPainter p;
    // A result of 0 means that painting could not start; exportPdf and print report it as failure.
    if (!p.begin(printer)) return 0;
    const QFont body = gridFont(9);
    const QFont head = gridFont(9, true);
    const QFont titleFont = gridFont(14, true);
    const int cols = int(sheet_.widths.size());
    for (int n = 0; n < pages.size(); ++n) {
        // The printer already stands on its first page, so a new one is started only between
        // pages; otherwise a blank sheet would lead.
        if (n > 0) printer->newPage();
        // the title centred above the grid, in the top margin
        p.setFont(titleFont);
        p.setPen(Qt::black);
        // With a top margin of 1000 twips the title band runs from 300 to 900, clear of the grid.
        const QRectF titleRect(m.left, m.top * 0.3, m.pageWidth - m.left - margins_.right * m.k, m.top * 0.6);
        p.drawText(titleRect, Qt::AlignHCenter | Qt::AlignVCenter, title_);

        // header rows, printed white
        p.setFont(head);
        for (const GridHeaderCell& c : sheet_.header) {
            if (c.column < 0 || c.column >= cols || c.row < 0 || c.row >= sheet_.headerRows) continue;
            // A span is cut off at the last column: with 5 columns, a cell at column 3 spanning 4
            // ends at x[5], the right edge. A span of 0 counts as 1.
            const int last = qMin(cols, c.column + qMax(1, c.columnSpan));
            const QRectF r(x[c.column], m.top + c.row * m.rowHeight, x[last] - x[c.column],
                           qMax(1, c.rowSpan) * m.rowHeight);
            drawCell(p, r, c.text, Qt::AlignHCenter, QColor(255, 255, 255), m.k);
        }
        // body rows of the page
        p.setFont(body);
        const double bodyTop = m.top + sheet_.headerRows * m.rowHeight;
        for (int i = 0; i < pages[n].count; ++i) {
            const int row = pages[n].first + i;
            const QStringList& texts = sheet_.rows[row];
            // value() tolerates short lists: a row without a background gets an invalid colour and
            // no fill, and a missing text prints as an empty bordered cell.
            const QColor bg = sheet_.backgrounds.value(row);
            for (int c = 0; c < cols; ++c) {
                const QRectF r(x[c], bodyTop + i * m.rowHeight, x[c + 1] - x[c], m.rowHeight);
                drawCell(p, r, texts.value(c), sheet_.alignments.value(c, Qt::AlignLeft), bg, m.k);
            }
        }
        // the page text centred on the page, 600 twips above its bottom edge
        p.setFont(body);
        const double baseline = m.pageHeight - 600 * m.k;
        const QString page = pageText(n + 1, int(pages.size()));
        p.drawText(QPointF((m.pageWidth - p.fontMetrics().horizontalAdvance(page)) / 2, baseline), page);
    }
    // Ending the painter finishes the output, which has to happen before exportPdf looks for the
    // file.
    p.end();
    return int(pages.size());
}

bool GridDocument::exportPdf(const QString& path, QString* error) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    setupPrinter(&printer);
    // The render result is tested first, so an older file at the same path does not pass for a
    // success when painting could not start.
    if (render(&printer) == 0 || !QFile::exists(path)) {
        if (error) *error = QStringLiteral("无法写入文件 %1").arg(path);
        return false;
    }
    return true;
}

std::optional<GridMargins> askGridMargins(const GridMargins& current, QWidget* parent) {
    // a point is 20 twips
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), current.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(current.left / 20.0, current.top / 20.0, current.right / 20.0, current.bottom / 20.0),
        QPageLayout::Point));
    QPageSetupDialog dlg(&printer, parent);
    dlg.setWindowTitle(QStringLiteral("页面设置"));
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    // The dialog leaves its result in the printer's layout, so the margins are read back from
    // there in points: 28.35 points become 567 twips. The order here is left, right, top, bottom,
    // unlike QMarginsF, which takes top second.
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF m = layout.margins(QPageLayout::Point);
    return GridMargins{qRound(m.left() * 20), qRound(m.right() * 20), qRound(m.top() * 20),
                       qRound(m.bottom() * 20), layout.orientation() == QPageLayout::Landscape ? 1 : 0};
}

GridPrintWindow::GridPrintWindow(QWidget* parent) : QDialog(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmReportPrint"));
    setWindowTitle(QStringLiteral("报表打印"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(this);
    lay->setMenuBar(bar);
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    QAction* setup = file->addAction(QStringLiteral("页面设置"));
    setup->setObjectName(QStringLiteral("MenuPageSetup"));
    QAction* print = file->addAction(QStringLiteral("打印"));
    print->setObjectName(QStringLiteral("MenuPrint"));
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    QAction* exit = file->addAction(QStringLiteral("关闭"));
    exit->setObjectName(QStringLiteral("MenuFileExit"));
    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("Toolbar1"));
    QAction* tPrint = tools->addAction(QStringLiteral("打印"));
    tPrint->setObjectName(QStringLiteral("Print"));
    tools->addSeparator();
    QAction* tExit = tools->addAction(QStringLiteral("关闭"));
    tExit->setObjectName(QStringLiteral("Exit"));
    lay->addWidget(tools);
    preview_ = new QPrintPreviewWidget(this);
    preview_->setObjectName(QStringLiteral("vp1"));
    lay->addWidget(preview_);
    // The preview asks for a repaint whenever it needs one, and setup runs each time, so the pages
    // follow the current margins and orientation of doc_.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) {
        doc_.setupPrinter(p);
        doc_.render(p);
    });
    connect(setup, &QAction::triggered, this, &GridPrintWindow::pageSetup);
    // `this->` is needed because the local QAction named print hides the method.
    connect(print, &QAction::triggered, this, [this] { this->print(true); });
    connect(tPrint, &QAction::triggered, this, [this] { this->print(true); });
    connect(exit, &QAction::triggered, this, &QDialog::reject);
    connect(tExit, &QAction::triggered, this, &QDialog::reject);
    askMargins = [this](const GridMargins& m) { return askGridMargins(m, this); };
    resize(1000, 760);
    openPreviewFull(*this);
}

// The document is replaced before updatePreview(), whose repaint reads doc_.
void GridPrintWindow::setDocument(int reportId, GridDocument doc) {
    reportId_ = reportId;
    hasDocument_ = true;
    doc_ = std::move(doc);
    preview_->updatePreview();
}

void GridPrintWindow::pageSetup() {
    if (!askMargins) return;
    const std::optional<GridMargins> m = askMargins(doc_.margins());
    if (!m) return;
    // The margins are stored before the callback runs. When marginsChanged is set, the preview is
    // not refreshed here, so its handler has to bring that about, for instance through
    // setDocument.
    doc_.setMargins(*m);
    if (marginsChanged)
        marginsChanged(*m);
    else
        preview_->updatePreview();
}

bool GridPrintWindow::print(bool showDialog) {
    if (!hasDocument_ || doc_.pageCount() < 1) return false;
    QPrinter printer(QPrinter::HighResolution);
    // Set up before the dialog, so that it opens with the document's orientation. render measures
    // the printer afterwards and so works with what the user chose there.
    doc_.setupPrinter(&printer);
    if (showDialog) {
        QPrintDialog dlg(&printer, this);
        if (dlg.exec() != QDialog::Accepted) return false;
    }
    return doc_.render(&printer) > 0;
}

// Accepting and rejecting both end here, as does closing the window, which QDialog turns into a
// reject. The margins are therefore handed over on each of these, changed or not.
void GridPrintWindow::done(int r) {
    if (keepMargins) keepMargins(reportId_, doc_.margins());
    QDialog::done(r);
}

}  // namespace kvreport
