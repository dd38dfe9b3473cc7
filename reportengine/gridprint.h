#pragma once

#include <QColor>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "common/database.h"

class QPrinter;
class QPrintPreviewWidget;

// Grid printing: a result grid printed the way it looks on screen, page by page under a centred
// title, with "第 n 页  共 N 页" at the foot of every page. Margins and orientation are kept per
// report id in tblPrintInfo.
namespace kvreport {

// Margins in twips (1/1440 inch) and the orientation: 0 portrait, 1 landscape.
struct GridMargins {
    int left = 500;
    int right = 500;
    int top = 1500;
    int bottom = 700;
    int orientation = 0;
    bool operator==(const GridMargins&) const = default;
};

// tblPrintInfo: one row per report id.
class PrintMarginStore {
public:
    explicit PrintMarginStore(kv::Database& db) : db_(db) {}
    // The id's margins; the defaults (500, 500, 1500, 700, portrait) when it has no row.
    GridMargins read(int reportId);
    // Replaces the id's row in one transaction (joining the caller's).
    void save(int reportId, const GridMargins& m);

private:
    kv::Database& db_;
};

// A header cell of the printed grid, spanning rows and columns of the printed columns.
struct GridHeaderCell {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    QString text;
};

// The grid as shown: only the columns that print (visible ones), their widths in twips, the
// header rows with their merged cells, and the body rows with their texts and backgrounds.
struct GridSheet {
    QList<int> widths;  // twips
    QList<Qt::Alignment> alignments;
    int headerRows = 1;
    QList<GridHeaderCell> header;
    QList<QStringList> rows;
    QList<QColor> backgrounds;  // per body row; invalid: none
};

class GridDocument {
public:
    GridDocument() = default;
    GridDocument(GridSheet sheet, QString title, GridMargins margins)
        : sheet_(std::move(sheet)), title_(std::move(title)), margins_(margins) {}

    const QString& title() const { return title_; }
    const GridMargins& margins() const { return margins_; }
    void setMargins(const GridMargins& m) { margins_ = m; }
    const GridSheet& sheet() const { return sheet_; }

    // Page size and orientation of the printer from the margins (A4).
    void setupPrinter(QPrinter* printer) const;
    // Renders every page; returns the page count (0 when the printer could not be painted on).
    int render(QPrinter* printer) const;
    int pageCount() const;
    bool exportPdf(const QString& path, QString* error = nullptr) const;

    static QString pageText(int page, int pages);

private:
    GridSheet sheet_;
    QString title_;
    GridMargins margins_;
};

// The preview window "报表打印" of grid printing: prints with the printer dialog, changes the
// margins and orientation (页面设置) and renders again, and on closing hands its margins back so
// that they are kept under the report id the document was rendered for.
class GridPrintWindow : public QDialog {
    Q_OBJECT
public:
    explicit GridPrintWindow(QWidget* parent = nullptr);

    void setDocument(int reportId, GridDocument doc);
    // Whether a document was rendered into the window; without one it prints nothing.
    bool hasDocument() const { return hasDocument_; }
    int reportId() const { return reportId_; }
    const GridDocument& document() const { return doc_; }
    QPrintPreviewWidget* preview() const { return preview_; }

    // 页面设置: asks for margins and orientation (tests replace it); nothing: cancelled.
    std::function<std::optional<GridMargins>(const GridMargins&)> askMargins;
    // Called when the window closes, with the id and the margins it holds.
    std::function<void(int reportId, const GridMargins&)> keepMargins;
    // Called with the margins a page setup gave, in place of rendering the document again.
    std::function<void(const GridMargins&)> marginsChanged;

    void pageSetup();
    // Prints when the document has a page; with the printer dialog unless `showDialog` is false.
    bool print(bool showDialog = true);

protected:
    void done(int r) override;

private:
    int reportId_ = 0;
    bool hasDocument_ = false;
    GridDocument doc_;
    QPrintPreviewWidget* preview_;
};

// Asks for margins (twips) and orientation in the printer's page-setup dialog; nothing when cancelled.
std::optional<GridMargins> askGridMargins(const GridMargins& current, QWidget* parent);

}  // namespace kvreport
