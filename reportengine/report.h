#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

#include "reportengine/reporttemplate.h"

class QPainter;
class QPrinter;
class QDialog;
class QWidget;

namespace kvreport {

// One report: a template, a title and the detail records. A program fills the records in the
// fetch-record handler (append, set each field, post), which runs once before the first output.
class Report {
public:
    Report() = default;
    explicit Report(ReportTemplate t) : templ_(std::move(t)) {}

    // Loading a template replaces the layout and drops the records. False with `error` set when
    // the file cannot be read or is no template; the report then keeps its former layout.
    bool loadFromFile(const QString& path, QString* error = nullptr);
    bool loadFromBytes(const QByteArray& bytes, QString* error = nullptr);
    // Writes the layout as a template file.
    bool saveToFile(const QString& path, QString* error = nullptr) const;
    QByteArray templateBytes() const { return templ_.toJson(); }

    ReportTemplate& layout() { return templ_; }
    const ReportTemplate& layout() const { return templ_; }

    // The title ({#title} in text boxes); empty means the template's own title.
    void setTitle(const QString& t) { title_ = t; }
    QString title() const { return title_.isEmpty() ? templ_.title : title_; }

    // Detail fields, by 1-based index.
    int fieldCount() const { return int(templ_.fields.size()); }
    FieldDef field(int index) const { return templ_.fields.value(index - 1); }

    // The fetch-record flow.
    using FetchRecord = std::function<void(Report&)>;
    void setFetchRecord(FetchRecord handler) { fetch_ = std::move(handler); }
    void append();
    // Sets a field of the appended record by the field's type: text, 32-bit integer (halves to the
    // even one), exact number (float and currency types), boolean, date-time; other types keep the
    // value. A null value leaves the field unset.
    void setField(int index, const QVariant& value);
    void setField(int index, QVariant&& value);  // the same; a text is moved, not copied
    // One whole record, as append, setField of each field and post make it: field `fields[i].first`
    // (1-based) gets `valueOf(fields[i].second)`. For filling many records.
    template <class ValueOf>
    void addRecord(const QList<QPair<int, int>>& fields, ValueOf&& valueOf) {
        append();
        const int count = qMin(fieldCount(), stride_);
        QVariant* row = cells_.data() + qsizetype(rows_) * stride_;
        for (const auto& [f, c] : fields)
            if (f >= 1 && f <= count) store(f - 1, valueOf(c), row[f - 1]);
        post();
    }
    void post();
    // Drops every record and frees what they held.
    void clearRecords();

    int recordCount() const { return rows_; }
    // The stored value of a field (1-based) in a record; invalid when unset.
    QVariant value(int record, int index) const;
    QVariant value(int record, const QString& fieldName) const;

    // Runs the fetch-record handler once (the records are refilled from scratch). Errors thrown by
    // the handler reach the caller.
    void prepare();
    // Renders every page onto the printer (page size, orientation and margins from the template).
    // Returns the page count.
    int render(QPrinter* printer);
    int pageCount();
    bool exportPdf(const QString& path, QString* error = nullptr);
    // Modal preview; from it the user may also print.
    void printPreview(QWidget* parent = nullptr);
    // Prints through the print dialog, or straight to the default printer when `showDialog` is false.
    // False when the dialog was cancelled, or with `error` set when the printing could not start.
    bool print(QWidget* parent = nullptr, bool showDialog = true, QString* error = nullptr);
    static QString printFailedText();
    // Applies the template's page setup to a printer.
    void setupPrinter(QPrinter* printer) const;

    // Text of a stored value shown with `format`.
    static QString formatValue(const QVariant& v, const QString& format);
    // A field's total over all records (numbers only).
    QVariant total(const QString& fieldName) const;

private:
    ReportTemplate templ_;
    QString title_;
    FetchRecord fetch_;
    bool prepared_ = false;
    // Where field `index` (1-based) of the appended record goes; null when nothing is appended or the index
    // is out of range.
    QVariant* slotOf(int index);
    // Sets `slot`, field `field` (0-based) of the appended record, as setField does.
    void store(int field, QVariant&& value, QVariant& slot);
    // Gives every record `fields` fields, the new ones unset (fields added to the layout after records were).
    void widen(int fields);

    // Every record's fields in one list, `stride_` per record, the appended one after the posted ones: one
    // allocation for all records instead of one per record.
    QList<QVariant> cells_;
    int stride_ = 0;
    int rows_ = 0;
    bool appending_ = false;
    // The last day or time converted and what it became: rows come ordered by date more often than not.
    struct LastTime {
        QString text;
        QDate day;
        QVariant value;
    } lastTime_;
};

// Opens a print preview window (a QPrintPreviewDialog or a window holding a QPrintPreviewWidget)
// maximised, its pages zoomed to fit the width.
void openPreviewFull(QDialog& preview);

// Painting of items shared by the renderer and the designer's canvas.
struct PaintContext {
    const Report* report = nullptr;
    bool design = false;   // show field names instead of values
    double pxPerMm = 1;    // device pixels per millimetre
    double fontScale = 1;  // point sizes times this (the designer's zoom)
    int page = 1;
    int pages = 1;
};
QFont makeFont(const FontSpec& f, double scale);
// The room a grid cell leaves its text on either side (mm).
inline constexpr double kCellPadMm = 0.8;
// The width of `text` printed in `f` (mm); a cell shows it whole when it is at most the column's width
// less twice the padding.
double printedWidthMm(const FontSpec& f, const QString& text);
// Widens the detail columns whose records or totals would be cut, by the room the other columns
// leave beside their own texts and headings (empty columns give most), the grid's total width kept.
// Where there is not room enough, each cut column gets its share of what there is.
void fitColumnsToText(Report& report);
// Paints one item of a band whose top-left corner lies at `origin` (device pixels).
void paintItem(QPainter& p, const ReportItem& item, QPointF origin, const PaintContext& ctx);
// Paints the detail grid's heading row (record -1), a record row, or the totals row (record -2).
inline constexpr int kGridHeading = -1;
inline constexpr int kGridTotals = -2;
void paintGridRow(QPainter& p, const DetailGrid& grid, int record, QPointF origin, const PaintContext& ctx);

}  // namespace kvreport
