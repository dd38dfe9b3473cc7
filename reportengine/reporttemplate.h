#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

// A print template of the report engine: page, bands with text boxes, bound fields and lines, and a
// detail grid. Stored as JSON (FORMAT.md); all lengths are millimetres.
namespace kvreport {

inline constexpr const char* kDefaultFontFamily = "WenQuanYi Micro Hei";

// Types of the detail fields. Values are set by type; any other number keeps the value unchanged.
enum FieldType {
    FieldText = 1,
    FieldInteger = 3,
    FieldFloat = 5,
    FieldCurrency = 6,
    FieldBoolean = 7,
    FieldDateTime = 8,
};

struct FieldDef {
    QString name;
    int type = FieldText;
    bool operator==(const FieldDef&) const = default;
};

struct FontSpec {
    QString family = QString::fromLatin1(kDefaultFontFamily);
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};

enum class Align { Left, Center, Right };

enum class ItemKind { Text, Field, Line };

struct ReportItem {
    ItemKind kind = ItemKind::Text;
    QRectF rect;       // within the band; a line runs from topLeft to bottomRight
    QString text;      // Text: shown text with {#title} {#page} {#pages} {#date}
    QString field;     // Field: detail field name
    QString format;    // numbers "0.00" / "#,##0.00", dates "yyyy-MM-dd"
    bool sum = false;  // Field: the total over all records instead of the first record's value
    Align align = Align::Left;
    FontSpec font;
    bool border = false;
    double lineWidth = 0.3;  // Line and border
    bool operator==(const ReportItem&) const = default;
};

struct Band {
    double height = 0;
    QList<ReportItem> items;
    bool operator==(const Band&) const = default;
};

struct DetailColumn {
    QString title;
    QString field;
    double width = 25;
    Align align = Align::Left;
    QString format;
    bool sum = false;  // total in the grid's totals row
    bool operator==(const DetailColumn&) const = default;
};

struct DetailGrid {
    double headerHeight = 8;
    double rowHeight = 7;
    FontSpec headerFont;
    FontSpec font;
    bool border = true;
    QString totalsCaption;  // first cell of the totals row; the row shows when a column sums
    QList<DetailColumn> columns;
    bool operator==(const DetailGrid&) const = default;
    bool hasTotals() const;
};

enum class Orientation { Portrait, Landscape };

struct PageSetup {
    QString paper = QStringLiteral("A4");  // A4, A5, B5, Letter, or Custom
    double width = 210;                    // portrait paper size
    double height = 297;
    Orientation orientation = Orientation::Portrait;
    double left = 15, top = 15, right = 15, bottom = 15;
    bool operator==(const PageSetup&) const = default;
    // Paper size as laid out (landscape swaps the two).
    double pageWidth() const { return orientation == Orientation::Landscape ? height : width; }
    double pageHeight() const { return orientation == Orientation::Landscape ? width : height; }
};

struct ReportTemplate {
    QString title;
    PageSetup page;
    QList<FieldDef> fields;
    Band reportHeader;
    Band pageHeader;
    DetailGrid detail;
    Band reportFooter;
    Band pageFooter;
    bool operator==(const ReportTemplate&) const = default;

    // Index (0-based) of a field, names compared without regard to case; -1 when not declared.
    int fieldIndex(const QString& name) const;
    // Shows field `field` (names compared without regard to case) with `decimals` digits after the
    // point wherever it prints, in grid columns and boxes alike; see numberFormatWithDecimals.
    void setDecimals(const QString& field, int decimals);
    // Shows field `field` in `format` wherever it prints, in grid columns, totals and boxes alike.
    void setFormat(const QString& field, const QString& format);

    QByteArray toJson() const;
    // Reads a template; nullopt with `error` set when the bytes are not a template of this engine.
    static std::optional<ReportTemplate> fromJson(const QByteArray& bytes, QString* error = nullptr);
};

// A number format ("0.00", "#,##0.00", or none) giving `decimals` digits after the point, its
// grouping kept: "0.00" with 0 gives "0", "#,##0.00" with 4 "#,##0.0000", none with 2 "0.00". Any other
// format (a date's) comes back as it is.
QString numberFormatWithDecimals(const QString& format, int decimals);

// Known paper sizes in millimetres (portrait); false for an unknown name.
bool paperSize(const QString& name, double* width, double* height);
QStringList paperNames();

QString alignName(Align a);
Align alignFromName(const QString& s);

}  // namespace kvreport
