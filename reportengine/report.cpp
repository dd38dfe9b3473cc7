/*
 * Turns a template and its records into pages and paints them on a printer, a PDF or a preview.
 * The records lie flat in cells_, stride_ values each: append opens one behind the rows_ posted
 * ones, setField converts values by field type, and post makes the record count. Output first runs
 * prepare, which fills the records unless prepared_ is set. Then layoutPages places bands and rows
 * in millimetres, and render scales these to device pixels for paintItem and paintGridRow.
 * clearRecords resets prepared_, so the next output fetches again.
 */
#include "reportengine/report.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSaveFile>

#include "common/decimal.h"
#include "common/figureformat.h"
#include "reportengine/textfont.h"

namespace kvreport {

namespace {

// Bool is not counted as a number here. Decimal is tested apart from the cases because the id of a
// registered type is no compile-time constant.
bool isNumberType(const QVariant& v) {
    switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::Long:
            return true;
        default:
            return v.metaType() == QMetaType::fromType<kv::Decimal>();
    }
}

// An exact decimal of a database value, or nullopt when it is no number.
std::optional<kv::Decimal> toDecimal(const QVariant& v) {
    // the types the databases give, read in place as Decimal::fromVariant reads them
    switch (v.metaType().id()) {
        case QMetaType::Double:
            return kv::Decimal::fromDouble(*static_cast<const double*>(v.constData()));
        case QMetaType::LongLong:
            return kv::Decimal(int64_t(*static_cast<const qlonglong*>(v.constData())));
        case QMetaType::Int:
            return kv::Decimal(int64_t(*static_cast<const int*>(v.constData())));
        case QMetaType::QString: {
            kv::Decimal d;
            const QString t = static_cast<const QString*>(v.constData())->trimmed();
            if (kv::Decimal::tryParse(t, &d)) return d;
            return std::nullopt;
        }
        default:
            break;
    }
    // Types without a case above end here: a Decimal is taken as it is, the other number types are
    // converted, and the rest is tried through its text.
    if (v.metaType() == QMetaType::fromType<kv::Decimal>()) return v.value<kv::Decimal>();
    if (isNumberType(v)) return kv::Decimal::fromVariant(v);
    kv::Decimal d;
    if (kv::Decimal::tryParse(v.toString().trimmed(), &d)) return d;
    return std::nullopt;
}

// The day of an ISO date "yyyy-MM-dd" at the start of `s` (read digit by digit: reports read thousands).
QDate isoDay(QStringView s) {
    // Gives -1 at the first character that is no digit, which no real number can collide with,
    // since a sign is no digit either.
    auto digits = [&](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9') return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    // A text that is short or has its dashes elsewhere is left to Qt's own ISO parser.
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-') return QDate::fromString(s.left(10), Qt::ISODate);
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    // QDate itself turns down a day that does not exist: "2024-02-30" passes the digit checks and
    // still gives an invalid date.
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}

// Whole number, halves to the even one.
qint64 roundHalfEven(kv::Decimal d) {
    // Works on the scaled integer: q is the whole part cut towards zero, and twice the remainder
    // is compared with one whole unit. 2.5 gives q = 2, an exact half and an even q, so it stays
    // 2; 3.5 has the odd q = 3 and becomes 4.
    const int64_t one = kv::Decimal::kOne;
    int64_t q = d.units() / one;
    const int64_t r = d.units() % one;
    const int64_t twice = 2 * (r < 0 ? -r : r);
    // Taken from the value and not from q, because q is 0 for -0.7, which must still become -1.
    const int sign = d.units() < 0 ? -1 : 1;
    if (twice > one || (twice == one && (q % 2) != 0)) q += sign;
    return q;
}

// A stored day or time as it is shown: kept as UTC, it needs no time-zone lookup (a local time reads the
// zone again for each value) and a time in a daylight-saving gap stays as it is. Invalid when it is none.
QDateTime dateTimeOf(const QVariant& v) {
    const int id = v.metaType().id();
    if (id == QMetaType::QDate)
        return QDateTime(*static_cast<const QDate*>(v.constData()), QTime::fromMSecsSinceStartOfDay(0),
                         Qt::UTC);
    // Returned with the time zone it carries; the other branches build a UTC value.
    if (id == QMetaType::QDateTime) return *static_cast<const QDateTime*>(v.constData());
    // Kept in a local of its own because `s` is only a view into it and is read to the end of the
    // function.
    const QString text =
        id == QMetaType::QString ? *static_cast<const QString*>(v.constData()) : v.toString();
    const QStringView s = QStringView(text).trimmed();
    const QDate day = isoDay(s);
    QTime time = QTime::fromMSecsSinceStartOfDay(0);
    // Takes just the eight characters "HH:mm:ss" after the separator, so fractions of a second are
    // dropped. A time that cannot be read leaves midnight and does not make the day invalid.
    if (s.size() > 10 && (s[10] == u'T' || s[10] == u' ')) {
        const QTime typed = QTime::fromString(s.mid(11, 8).toString(), Qt::ISODate);
        if (typed.isValid()) time = typed;
    }
    return day.isValid() ? QDateTime(day, time, Qt::UTC) : QDateTime();
}

// A value as a field of `type` keeps it (see Report::setField); `v` is neither null nor invalid. The
// database's own types are read in place, without QVariant's conversions.
void storeField(int type, const QVariant& v, QVariant& slot) {
    // A value that does not convert to the field's type leaves `slot` as it was, which for a
    // freshly appended record means unset. Boolean is the exception: it gets a value either way.
    const int id = v.metaType().id();
    switch (type) {
        case FieldText:
            // a figure stays a figure: it prints under the field's format and counts in a total as it is
            if (id == QMetaType::QString || v.metaType() == QMetaType::fromType<kv::Decimal>())
                slot = v;
            else
                slot = v.toString();
            return;
        case FieldInteger:
            if (auto d = toDecimal(v)) slot = int(roundHalfEven(*d));
            return;
        case FieldFloat:
        case FieldCurrency:
            if (auto d = toDecimal(v)) slot = QVariant::fromValue(*d);
            return;
        case FieldBoolean:
            // Any number but zero is true, so the text "0" is false and "2" is true. What is no
            // number falls back to QVariant's own reading of it.
            if (auto d = toDecimal(v))
                slot = !d->isZero();
            else
                slot = v.toBool();
            return;
        case FieldDateTime: {
            const QDateTime t = dateTimeOf(v);
            if (t.isValid()) slot = t;
            return;
        }
        default:
            slot = v;
    }
}

// a figure prints as the program's grids show it under the same format; a program that rounds
// halves to even hands the figure rounded
QString formatNumber(kv::Decimal d, const QString& format) {
    return kv::figureText(d, format, kv::Halves::AwayFromZero);
}

// Gives the horizontal part alone; the callers add the vertical alignment.
int flagsOf(Align a) {
    switch (a) {
        case Align::Center:
            return Qt::AlignHCenter;
        case Align::Right:
            return Qt::AlignRight;
        default:
            return Qt::AlignLeft;
    }
}

// Where each piece goes, in millimetres from the paper's top-left corner.
struct Placement {
    enum What { BandPiece, GridRow } what = BandPiece;
    const Band* band = nullptr;
    int record = 0;  // GridRow: record, kGridHeading or kGridTotals
    double y = 0;
};
using PageLayout = QList<Placement>;

// Decides all page breaks before anything is painted, so the page count is known on page one.
// Offsets start at the paper's top edge and include the top margin; the left margin is added in
// render.
QList<PageLayout> layoutPages(const Report& r) {
    const ReportTemplate& t = r.layout();
    const PageSetup& ps = t.page;
    const double top = ps.top;
    // Where the page footer begins and content has to end: a 297 mm page with a 10 mm margin and a
    // 15 mm footer gives 272.
    const double bottom = ps.pageHeight() - ps.bottom - t.pageFooter.height;
    const DetailGrid& g = t.detail;
    const bool grid = !g.columns.isEmpty();

    QList<PageLayout> pages;
    double y = 0;
    double contentStart = 0;
    auto newPage = [&]() {
        if (!pages.isEmpty()) {
            // page footer of the page that ends
            pages.last() << Placement{Placement::BandPiece, &t.pageFooter, 0, bottom};
        }
        pages << PageLayout{};
        y = top;
        pages.last() << Placement{Placement::BandPiece, &t.pageHeader, 0, y};
        y += t.pageHeader.height;
        // The height at which this page is still empty. The break tests compare y with it, so that
        // an oversized piece does not leave a blank page before it.
        contentStart = y;
    };
    // A piece that does not fit goes to a new page, unless the page holds nothing yet.
    auto fit = [&](double h) {
        // The small tolerance absorbs the rounding of many added heights, so a piece that fits
        // exactly is not pushed to the next page.
        if (y + h > bottom + 1e-6 && y > contentStart + 1e-6) newPage();
    };
    auto gridHeading = [&]() {
        if (g.headerHeight <= 0) return;
        pages.last() << Placement{Placement::GridRow, nullptr, kGridHeading, y};
        y += g.headerHeight;
    };

    // Opened without condition, so a report with no records still has one page, and a page count
    // of 0 can stand for failure in render.
    newPage();
    if (t.reportHeader.height > 0) {
        pages.last() << Placement{Placement::BandPiece, &t.reportHeader, 0, y};
        y += t.reportHeader.height;
    }
    if (grid) {
        // Reserves the heading together with one row, so that the heading does not stand alone at
        // the foot of a page.
        fit(g.headerHeight + g.rowHeight);
        gridHeading();
        for (int i = 0; i < r.recordCount(); ++i) {
            // The test of `fit`, written out because a new page must also repeat the heading. With
            // content from 10 to 100, a heading of 8 and rows of 6, y starts at 18; thirteen rows
            // reach 96, and the fourteenth would end at 102, so it opens a page. The row is placed
            // after the break whatever its height, so each page takes at least one.
            if (y + g.rowHeight > bottom + 1e-6 && y > contentStart + 1e-6) {
                newPage();
                gridHeading();
            }
            pages.last() << Placement{Placement::GridRow, nullptr, i, y};
            y += g.rowHeight;
        }
        if (g.hasTotals()) {
            if (y + g.rowHeight > bottom + 1e-6 && y > contentStart + 1e-6) {
                newPage();
                gridHeading();
            }
            pages.last() << Placement{Placement::GridRow, nullptr, kGridTotals, y};
            y += g.rowHeight;
        }
    }
    if (t.reportFooter.height > 0) {
        fit(t.reportFooter.height);
        pages.last() << Placement{Placement::BandPiece, &t.reportFooter, 0, y};
        y += t.reportFooter.height;
    }
    // newPage adds the footer to the page it leaves, so the last page gets its footer here.
    pages.last() << Placement{Placement::BandPiece, &t.pageFooter, 0, bottom};
    return pages;
}

QString substitute(QString text, const PaintContext& ctx) {
    if (!text.contains(u'{')) return text;
    const QString title = ctx.report ? ctx.report->title() : QString();
    // The title goes in first, so page and date placeholders inside the title are filled as well.
    text.replace(QStringLiteral("{#title}"), title);
    // The design view leaves these placeholders readable, as there are no real pages to number.
    if (!ctx.design) {
        text.replace(QStringLiteral("{#page}"), QString::number(ctx.page));
        text.replace(QStringLiteral("{#pages}"), QString::number(ctx.pages));
        text.replace(QStringLiteral("{#date}"), QDate::currentDate().toString(Qt::ISODate));
    }
    return text;
}

}  // namespace

// ---- template loading ----

bool Report::loadFromBytes(const QByteArray& bytes, QString* error) {
    // Parsed into a separate object first: on failure the layout and the records stay untouched.
    // On success the records must go, because their cells are ordered by the fields of the old
    // template.
    auto t = ReportTemplate::fromJson(bytes, error);
    if (!t) return false;
    templ_ = std::move(*t);
    clearRecords();
    return true;
}

bool Report::loadFromFile(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    return loadFromBytes(f.readAll(), error);
}

bool Report::saveToFile(const QString& path, QString* error) const {
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    const QByteArray bytes = templ_.toJson();
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

// ---- records ----

void Report::append() {
    // The layout may have gained fields since the last record. With no posted rows the stride can
    // simply change; otherwise the posted rows are laid out anew. The stride does not shrink while
    // there are rows, since that would shift their cells.
    const int fields = fieldCount();
    if (rows_ == 0)
        stride_ = fields;
    else if (fields > stride_)
        widen(fields);
    // an appended record that was never posted is dropped
    cells_.resize(qsizetype(rows_) * stride_);
    // Shrinking first and growing again gives the new record invalid cells; without that it would
    // inherit the values of the dropped one.
    cells_.resize(qsizetype(rows_ + 1) * stride_);
    appending_ = true;
}

void Report::widen(int fields) {
    // Moves the posted rows only, so a record still being appended is lost; append, which calls
    // this, drops it in any case.
    QList<QVariant> wider;
    wider.reserve(qsizetype(rows_) * fields);
    for (int r = 0; r < rows_; ++r) {
        for (int f = 0; f < stride_; ++f) wider << std::move(cells_[qsizetype(r) * stride_ + f]);
        // Pads row r with unset cells up to the new stride, so that the next row starts where it
        // should: from 3 to 5 fields, row 1 moves from cell 3 to cell 5.
        wider.resize(qsizetype(r + 1) * fields);
    }
    cells_ = std::move(wider);
    stride_ = fields;
}

QVariant* Report::slotOf(int index) {
    // The index is checked against the stride too, because a field added to the layout after
    // append has no cell in this record yet. The pointer holds only until cells_ is resized.
    if (!appending_ || index < 1 || index > fieldCount() || index > stride_) return nullptr;
    return &cells_[qsizetype(rows_) * stride_ + index - 1];
}

// Copies the value, so that the moving overload can consume it.
void Report::setField(int index, const QVariant& v) { setField(index, QVariant(v)); }

void Report::setField(int index, QVariant&& v) {
    if (QVariant* slot = slotOf(index)) store(index - 1, std::move(v), *slot);
}

void Report::store(int field, QVariant&& v, QVariant& slot) {
    // The slot is left alone, so setting null does not erase a value given earlier to the same
    // field of this record.
    if (!v.isValid() || v.isNull()) return;
    const int type = templ_.fields.at(field).type;
    const int id = v.metaType().id();
    if (type == FieldText && id == QMetaType::QString) {
        slot = std::move(v);
    } else if (type == FieldDateTime && (id == QMetaType::QString || id == QMetaType::QDate)) {
        // the conversion depends on the value only
        LastTime& last = lastTime_;
        // The cache holds either a text or a day, and the other one is null or invalid. These
        // checks keep a fresh or differently filled cache from matching.
        const bool same =
            id == QMetaType::QString
                ? !last.text.isNull() && *static_cast<const QString*>(v.constData()) == last.text
                : last.day.isValid() && *static_cast<const QDate*>(v.constData()) == last.day;
        // A failed conversion is remembered as well, as an invalid value, so the same unreadable
        // text in the following rows is not parsed again.
        if (!same) {
            const QDateTime t = dateTimeOf(v);
            last.text = id == QMetaType::QString ? *static_cast<const QString*>(v.constData()) : QString();
            last.day = id == QMetaType::QDate ? *static_cast<const QDate*>(v.constData()) : QDate();
            last.value = t.isValid() ? QVariant(t) : QVariant();
        }
        if (last.value.isValid()) slot = last.value;
    } else {
        storeField(type, v, slot);
    }
}

void Report::post() {
    // Without an appended record this does nothing, so a second post adds no empty row.
    if (!appending_) return;
    ++rows_;
    appending_ = false;
}

void Report::clearRecords() {
    cells_ = {};  // their storage as well: a refused result gives back what it read
    rows_ = 0;
    appending_ = false;
    prepared_ = false;
}

QVariant Report::value(int record, int index) const {
    // Bounded by the stored stride and not by the layout's field count: a field added later reads
    // as unset. A record not yet posted cannot be read.
    if (record < 0 || record >= rows_ || index < 1 || index > stride_) return {};
    return cells_.at(qsizetype(record) * stride_ + index - 1);
}

QVariant Report::value(int record, const QString& fieldName) const {
    const int i = templ_.fieldIndex(fieldName);
    return i < 0 ? QVariant() : value(record, i + 1);
}

// Gives an invalid value for an unknown field name, but a zero Decimal when the field is there and
// no record holds a number. Texts that read as numbers are added too, since toDecimal parses them.
QVariant Report::total(const QString& fieldName) const {
    const int i = templ_.fieldIndex(fieldName);
    if (i < 0) return {};
    kv::Decimal sum;
    bool any = false;
    for (int r = 0; r < rows_ && i < stride_; ++r) {
        const QVariant& v = cells_.at(qsizetype(r) * stride_ + i);
        if (!v.isValid()) continue;
        if (auto d = toDecimal(v)) {
            sum += *d;
            any = true;
        }
    }
    return any ? QVariant::fromValue(sum) : QVariant::fromValue(kv::Decimal());
}

QString Report::formatValue(const QVariant& v, const QString& format) {
    if (!v.isValid() || v.isNull()) return {};
    const int id = v.metaType().id();
    if (v.metaType() == QMetaType::fromType<kv::Decimal>())
        return formatNumber(v.value<kv::Decimal>(), format);
    // Figures go through Decimal so that they share one formatting path; other types, texts
    // included, ignore `format` unless they are date-times.
    if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Double)
        return formatNumber(kv::Decimal::fromVariant(v), format);
    if (id == QMetaType::Bool) return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    if (id == QMetaType::QDateTime) {
        const QDateTime t = v.toDateTime();
        if (!format.isEmpty()) return t.toString(format);
        // Without a format, midnight is taken to mean a day alone: 2024-03-05 00:00:00 shows as
        // 2024-03-05, while 08:30 that day shows with its time.
        return t.time() == QTime(0, 0) ? t.date().toString(Qt::ISODate)
                                       : t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return v.toString();
}

// ---- output ----

void Report::prepare() {
    // Runs the handler once until clearRecords is called. Records appended by hand before the
    // first output are discarded here, so they have to come from the handler.
    if (prepared_) return;
    cells_.clear();
    rows_ = 0;
    appending_ = false;
    if (fetch_) fetch_(*this);
    cells_.resize(qsizetype(rows_) * stride_);  // a record appended and never posted
    appending_ = false;
    // Set last: if the handler throws, the report stays unprepared and the next output starts over
    // from empty records.
    prepared_ = true;
}

void Report::setupPrinter(QPrinter* printer) const {
    const PageSetup& ps = templ_.page;
    QPageSize size;
    // The names fix the size; any other paper name uses the template's own width and height in
    // millimetres.
    if (ps.paper == QLatin1String("A3"))
        size = QPageSize(QPageSize::A3);
    else if (ps.paper == QLatin1String("A4"))
        size = QPageSize(QPageSize::A4);
    else if (ps.paper == QLatin1String("A5"))
        size = QPageSize(QPageSize::A5);
    else if (ps.paper == QLatin1String("B5"))
        size = QPageSize(QPageSize::B5);
    else if (ps.paper == QLatin1String("Letter"))
        size = QPageSize(QPageSize::Letter);
    else
        size =
            QPageSize(QSizeF(ps.width, ps.height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    printer->setFullPage(true);
    // The printer gets no margins because the template's are already part of the positions that
    // layoutPages and render work out; margins here as well would shift the content twice.
    printer->setPageLayout(QPageLayout(
        size, ps.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    if (!title().isEmpty()) printer->setDocName(title());
}

int Report::pageCount() {
    prepare();
    return int(layoutPages(*this).size());
}

int Report::render(QPrinter* printer) {
    prepare();
    const QList<PageLayout> pages = layoutPages(*this);
    QPainter p;
    if (!p.begin(printer)) return 0;
    PaintContext ctx;
    ctx.report = this;
    // At 600 dpi this is about 23.6 pixels per millimetre.
    ctx.pxPerMm = printer->resolution() / 25.4;
    ctx.pages = int(pages.size());
    const double left = templ_.page.left;
    for (int i = 0; i < pages.size(); ++i) {
        // begin has already opened the first page, so a break is needed only from the second one
        // on.
        if (i > 0) printer->newPage();
        ctx.page = i + 1;
        for (const Placement& pl : pages[i]) {
            const QPointF origin(left * ctx.pxPerMm, pl.y * ctx.pxPerMm);
            if (pl.what == Placement::GridRow) {
                paintGridRow(p, templ_.detail, pl.record, origin, ctx);
            } else {
                // Band items lie relative to the band's corner; paintItem adds their own offsets
                // to this origin.
                for (const ReportItem& it : pl.band->items) paintItem(p, it, origin, ctx);
            }
        }
    }
    p.end();
    return int(pages.size());
}

bool Report::exportPdf(const QString& path, QString* error) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    setupPrinter(&printer);
    if (render(&printer) == 0) {
        if (error) *error = QStringLiteral("无法写入文件 %1").arg(path);
        return false;
    }
    // A page count alone does not show that a file was written, so its presence is checked too.
    if (!QFile::exists(path)) {
        if (error) *error = QStringLiteral("无法写入文件 %1").arg(path);
        return false;
    }
    return true;
}

void Report::printPreview(QWidget* parent) {
    // Fetching before the dialog opens lets an error from the handler reach the caller instead of
    // arising inside a paint signal. Later repaints call render again and reuse the same records.
    prepare();
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(&printer);
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setObjectName(QStringLiteral("frmPrintPreview"));
    dlg.setWindowTitle(title().isEmpty() ? QStringLiteral("打印预览") : title());
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [this](QPrinter* pr) { render(pr); });
    openPreviewFull(dlg);
    dlg.exec();
}

QString Report::printFailedText() { return QStringLiteral("无法开始打印,请检查打印机或文件名,打印不成功！"); }

void openPreviewFull(QDialog& preview) {
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    auto* view = preview.findChild<QPrintPreviewWidget*>();
    if (!view) return;
    // the dialog's own 适合宽度 button, so that its zoom buttons show the mode; the view itself else
    const QString fitWidth = QCoreApplication::translate("QPrintPreviewDialog", "Fit width");
    // The button is found by its translated text, so the lookup works in whatever language the
    // dialog itself was translated to.
    for (QAction* a : preview.findChildren<QAction*>())
        if (a->isCheckable() && a->text() == fitWidth) {
            a->trigger();
            break;
        }
    // Reached with the mode already set if the button did its work; a window without such a button
    // is zoomed here.
    if (view->zoomMode() != QPrintPreviewWidget::FitToWidth) view->fitToWidth();
}

bool Report::print(QWidget* parent, bool showDialog, QString* error) {
    prepare();
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(&printer);
    if (showDialog) {
        QPrintDialog dlg(&printer, parent);
        // Cancelling leaves `error` untouched, which lets a caller tell it from a print that could
        // not start.
        if (dlg.exec() != QDialog::Accepted) return false;
    }
    if (render(&printer) > 0) return true;
    if (error) *error = printFailedText();
    return false;
}

// ---- painting ----

QFont makeFont(const FontSpec& f, double scale) {
    QFont font;
    font.setFamilies(reportFamilies(f.family));
    // Qt accepts only point sizes above zero, so a tiny font or zoom is held at one point.
    font.setPointSizeF(qMax(1.0, f.size * scale));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    // Unshaped glyphs are the character map's own, so each has a code point in the PDF's text
    // (a shaped variant, such as a digit after a letter, has none and would vanish from it).
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

void paintItem(QPainter& p, const ReportItem& it, QPointF origin, const PaintContext& ctx) {
    const double k = ctx.pxPerMm;
    const QRectF r(origin.x() + it.rect.x() * k, origin.y() + it.rect.y() * k, it.rect.width() * k,
                   it.rect.height() * k);
    p.save();
    if (it.kind == ItemKind::Line) {
        p.setPen(QPen(Qt::black, qMax(1.0, it.lineWidth * k)));
        // Drawn along the rectangle's diagonal: a height of zero gives a horizontal line, a width
        // of zero a vertical one.
        p.drawLine(r.topLeft(), r.bottomRight());
        p.restore();
        return;
    }
    QString text;
    if (it.kind == ItemKind::Text) {
        text = substitute(it.text, ctx);
    } else if (ctx.design || !ctx.report) {
        text = QStringLiteral("[%1]").arg(it.field);
    } else {
        // A field outside the grid shows either the total over all records or the first record's
        // value; with no records the latter prints as nothing.
        const QVariant v = it.sum ? ctx.report->total(it.field) : ctx.report->value(0, it.field);
        text = Report::formatValue(v, it.format);
    }
    if (it.border) {
        p.setPen(QPen(Qt::black, qMax(1.0, it.lineWidth * k)));
        p.drawRect(r);
    }
    p.setPen(Qt::black);
    p.setFont(makeFont(it.font, ctx.fontScale));
    const double pad = 0.5 * k;
    p.drawText(r.adjusted(pad, 0, -pad, 0), flagsOf(it.align) | Qt::AlignVCenter | Qt::TextWordWrap, text);
    p.restore();
}

double printedWidthMm(const FontSpec& f, const QString& text) {
    // measured at a printer's resolution, where hinting no longer rounds the advances
    constexpr double dpi = 1200;
    QImage device(1, 1, QImage::Format_Mono);
    device.setDotsPerMeterX(qRound(dpi / 0.0254));
    device.setDotsPerMeterY(qRound(dpi / 0.0254));
    // Converts pixels at 1200 dpi back to millimetres: an advance of 600 comes to 12.7 mm.
    return QFontMetricsF(makeFont(f, 1), &device).horizontalAdvance(text) * 25.4 / dpi;
}

void fitColumnsToText(Report& report) {
    // Measures the records the report holds now and does not call prepare, so they have to be
    // fetched beforehand.
    DetailGrid& g = report.layout().detail;
    const int n = int(g.columns.size());
    QList<double> want(n, 0), floor(n, 0);
    for (int c = 0; c < n; ++c) {
        const DetailColumn& col = g.columns[c];
        double w = 0;
        for (int r = 0; r < report.recordCount(); ++r)
            w = qMax(w, printedWidthMm(g.font, Report::formatValue(report.value(r, col.field), col.format)));
        if (g.hasTotals()) {
            const QString total = col.sum ? Report::formatValue(report.total(col.field), col.format)
                                          : (c == 0 ? g.totalsCaption : QString());
            w = qMax(w, printedWidthMm(g.font, total));
        }
        // `want` is the room the contents need, 0 for an empty column. `floor` also covers the
        // heading and is never below `want`, so no column both gives and takes.
        want[c] = w > 0 ? w + 2 * kCellPadMm : 0;
        floor[c] = qMax(want[c], printedWidthMm(g.headerFont, col.title) + 2 * kCellPadMm);
    }
    double deficit = 0, spare = 0;
    for (int c = 0; c < n; ++c) {
        deficit += qMax(0.0, want[c] - g.columns[c].width);
        spare += qMax(0.0, g.columns[c].width - floor[c]);
    }
    if (deficit <= 0 || spare <= 0) return;
    // Room is moved between columns, not created. Say two columns lack 6 and 4 mm and a third can
    // spare 5: the deficit is 10 and 5 are moved, so the first gains 3, the second 2, and the
    // third loses 5.
    const double moved = qMin(deficit, spare);
    for (int c = 0; c < n; ++c) {
        double& w = g.columns[c].width;
        // A column between `want` and `floor` matches neither branch and keeps its width, even if
        // its heading is cut.
        if (want[c] > w)
            w += (want[c] - w) / deficit * moved;
        else if (w > floor[c])
            w -= (w - floor[c]) / spare * moved;
    }
}

void paintGridRow(QPainter& p, const DetailGrid& g, int record, QPointF origin, const PaintContext& ctx) {
    const double k = ctx.pxPerMm;
    const double h = (record == kGridHeading ? g.headerHeight : g.rowHeight) * k;
    p.save();
    p.setFont(makeFont(record == kGridHeading ? g.headerFont : g.font, ctx.fontScale));
    double x = origin.x();
    // Cells are placed by adding up the column widths, so a change to a width shifts every column
    // to its right.
    for (int c = 0; c < g.columns.size(); ++c) {
        const DetailColumn& col = g.columns[c];
        const QRectF cell(x, origin.y(), col.width * k, h);
        x += col.width * k;
        if (g.border) {
            p.setPen(QPen(Qt::black, qMax(1.0, 0.2 * k)));
            p.drawRect(cell);
        }
        QString text;
        int align = flagsOf(col.align);
        // Tested before the design case, so the designer shows real headings and puts field names
        // only into record and totals rows.
        if (record == kGridHeading) {
            text = col.title;
            align = Qt::AlignHCenter;
        } else if (ctx.design || !ctx.report) {
            text = QStringLiteral("[%1]").arg(col.field);
        } else if (record == kGridTotals) {
            // The caption appears only if the first column carries no total; fitColumnsToText
            // measures by the same choice, so the two must change together.
            if (col.sum)
                text = Report::formatValue(ctx.report->total(col.field), col.format);
            else if (c == 0)
                text = g.totalsCaption;
        } else {
            text = Report::formatValue(ctx.report->value(record, col.field), col.format);
        }
        p.setPen(Qt::black);
        const double pad = kCellPadMm * k;
        p.drawText(cell.adjusted(pad, 0, -pad, 0), align | Qt::AlignVCenter, text);
    }
    p.restore();
}

}  // namespace kvreport
