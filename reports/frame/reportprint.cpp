/*
 * Turns a print request into a report engine document and runs the print commands on it.
 * prepareReport loads the stored template, writes the request's texts into the loaded copy and
 * registers a callback; the detail records are made only when the engine calls it, through
 * fillReport. Preview, printing and PDF output all start from reportOrMessage, which shows a
 * preparation failure itself, so a null report needs no second message. The template designer is a
 * separate path that checks a user right before it reads the template.
 */
#include "reports/frame/reportprint.h"

#include <QDateTime>
#include <QTemporaryFile>

#include "common/msgbox.h"
#include "common/rights.h"
#include "reportengine/designer.h"
#include "reportengine/templatestore.h"
#include "reports/frame/reportformat.h"

namespace reportframe {

namespace {

const QString kConnectFailed = QStringLiteral("数据库连接失败!");

// Item numbers start at 1. A number outside the band, or an item that is not text, is passed over
// silently, so a template may lack the item. The blank is added even when the item or the text is
// empty.
void appendText(kvreport::Band& band, int control, const QString& text) {
    const int i = control - 1;
    if (i < 0 || i >= band.items.size()) return;
    kvreport::ReportItem& it = band.items[i];
    if (it.kind != kvreport::ItemKind::Text) return;
    it.text += u' ' + text;
}

// The prepared report, or nothing after a message.
std::unique_ptr<kvreport::Report> reportOrMessage(const ReportEnv& env, const PrintRequest& req) {
    try {
        QString error;
        auto report = withDb(env, [&](kv::Database& db) { return prepareReport(db, req, &error); });
        if (!report) kv::msgBox(error, QMessageBox::Warning);
        return report;
    } catch (const kv::DbError& e) {
        // Statement and Busy errors show their own text; every other kind is reported as a failed
        // connection.
        const bool unreachable = e.kind() != kv::DbErrorKind::Statement && e.kind() != kv::DbErrorKind::Busy;
        kv::msgBox(unreachable ? kConnectFailed : e.text(), QMessageBox::Critical);
        return nullptr;
    }
}

}  // namespace

QString noTemplateText(int reportId) {
    return QStringLiteral("报表(编号%1)没有打印模板,请先设计打印模板!").arg(reportId);
}

// Works in a fixed order: column widths, field formats, records, and last the fitting of columns,
// which needs the records' texts. Grid column n (from 0) belongs to field f(n+1), so the first
// column fills f1.
void fillReport(kvreport::Report& report, const PrintTable& table) {
    QList<kvreport::DetailColumn>& cols = report.layout().detail.columns;
    double grid = 0, templ = 0;
    for (double w : table.widths) grid += w;
    for (const kvreport::DetailColumn& c : cols) templ += c.width;
    // Scales the grid widths to the template's total. With a template total of 600 and a grid
    // total of 400 the factor is 1.5, and a column of 80 becomes 120. The test keeps an empty
    // table from dividing by 0.
    if (grid > 0) {
        const double factor = std::round(templ / grid * 1e8) / 1e8;
        for (int n = 0; n < table.widths.size() && n < cols.size(); ++n)
            cols[n].width = table.widths[n] * factor;
    }
    // a figure prints in the format of its column on screen, whatever the template gives it
    for (int n = 0; n < table.formats.size(); ++n) {
        const QString name = QStringLiteral("f%1").arg(n + 1);
        // fieldIndex counts from 0 while the report's field numbers start at 1, so after the
        // addition anything below 1 means there is no such field. Date fields keep the template's
        // format.
        const int field = report.layout().fieldIndex(name) + 1;
        if (field < 1 || table.formats[n].isEmpty() || report.field(field).type == kvreport::FieldDateTime)
            continue;
        report.layout().setFormat(name, table.formats[n]);
    }
    for (const QStringList& row : table.rows) {
        report.append();
        for (int n = 0; n < row.size(); ++n) {
            const int field = report.layout().fieldIndex(QStringLiteral("f%1").arg(n + 1)) + 1;
            if (field < 1) continue;
            const QString text = row[n];
            const QString format = table.formats.value(n);
            switch (report.field(field).type) {
                case kvreport::FieldText: {
                    // a figure goes as the figure the screen shows, printed under its column's format
                    // (set above) and summed as it is; other texts as the screen shows them
                    const std::optional<kv::Decimal> figure = shownFigure(text, format);
                    // The figure goes in already rounded, so printed totals add up what the reader
                    // sees. Under two decimals 2.345 is shown as 2.34, and two such rows sum to
                    // 4.68, not 4.69.
                    if (figure)
                        report.setField(field, QVariant::fromValue(*figure));
                    else
                        report.setField(field, formatCell(text, format));
                    break;
                }
                case kvreport::FieldDateTime: {
                    const QString t = text.trimmed();
                    // The first 19 characters hold a date and time down to the second, which drops
                    // fractions. If they do not parse, the first 10 are tried as a date alone; an
                    // unreadable date stays invalid through startOfDay, and the field is then not
                    // set.
                    QDateTime d = QDateTime::fromString(t.left(19), Qt::ISODate);
                    if (!d.isValid()) d = QDate::fromString(t.left(10), Qt::ISODate).startOfDay();
                    if (d.isValid()) report.setField(field, d);
                    break;
                }
                case kvreport::FieldFloat:
                case kvreport::FieldCurrency: {
                    // an empty cell prints empty; a text that is no number prints nothing
                    const std::optional<kv::Decimal> figure = shownFigure(text, format);
                    if (figure)
                        report.setField(field, QVariant::fromValue(*figure));
                    else if (!text.trimmed().isEmpty())
                        report.setField(field, text.trimmed());
                    break;
                }
                default:
                    break;
            }
        }
        report.post();
    }
    // the grid's proportions, but no name or figure cut while another column has room to spare
    kvreport::fitColumnsToText(report);
}

std::unique_ptr<kvreport::Report> prepareReport(kv::Database& db, const PrintRequest& req, QString* error) {
    const std::optional<QByteArray> bytes =
        kvreport::TemplateStore(db, req.templateTable).content(req.reportId);
    if (!bytes || bytes->isEmpty()) {
        if (error) *error = noTemplateText(req.reportId);
        return nullptr;
    }
    auto report = std::make_unique<kvreport::Report>();
    {
        // the stored template reaches the engine through a private temporary file
        QTemporaryFile tmp;
        QString why;
        // The size comparison catches a partial write. The flush is needed because loadFromFile
        // opens the file by name while tmp is still open and might hold unwritten bytes. tmp
        // removes the file at the end of this block, after loading.
        bool ok = tmp.open() && tmp.write(*bytes) == bytes->size() && tmp.flush();
        if (ok) ok = report->loadFromFile(tmp.fileName(), &why);
        if (!ok) {
            // An empty `why` is taken to mean that the temporary file failed before the engine
            // could name a reason, so the file's own error is shown.
            if (error)
                *error = QStringLiteral("报表(编号%1)的打印模板格式不正确: %2")
                             .arg(req.reportId)
                             .arg(why.isEmpty() ? tmp.errorString() : why);
            return nullptr;
        }
    }
    kvreport::ReportTemplate& t = report->layout();
    // Each heading has a fixed item: an empty one is skipped and the later ones do not move up.
    for (int i = 0; i < req.headings.size(); ++i)
        if (!req.headings[i].isEmpty()) appendText(t.reportHeader, kFirstHeadingItem + i, req.headings[i]);
    // Replacing comes after the headings and before the appended texts. A replaced item therefore
    // loses its heading, while an appended text is added to the replacement.
    for (auto it = req.replaced.cbegin(); it != req.replaced.cend(); ++it) {
        const int i = it.key() - 1;
        if (i >= 0 && i < t.reportHeader.items.size() &&
            t.reportHeader.items[i].kind == kvreport::ItemKind::Text)
            t.reportHeader.items[i].text = it.value();
    }
    for (auto it = req.appended.cbegin(); it != req.appended.cend(); ++it) {
        const int i = it.key() - 1;
        if (i >= 0 && i < t.reportHeader.items.size() &&
            t.reportHeader.items[i].kind == kvreport::ItemKind::Text)
            t.reportHeader.items[i].text += it.value();
    }
    appendText(t.reportFooter, 2, req.userName);
    report->setTitle(req.title);
    // The callback holds its own copy of the table, since it may run when the request no longer
    // exists.
    const PrintTable table = req.table;
    report->setFetchRecord([table](kvreport::Report& r) { fillReport(r, table); });
    return report;
}

bool previewReport(const ReportEnv& env, const PrintRequest& req, QWidget* parent) {
    auto report = reportOrMessage(env, req);
    if (!report) return false;
    report->printPreview(parent);
    return true;
}

bool printReport(const ReportEnv& env, const PrintRequest& req, QWidget* parent, bool showDialog) {
    auto report = reportOrMessage(env, req);
    if (!report) return false;
    return report->print(parent, showDialog);
}

bool printReportToPdf(const ReportEnv& env, const PrintRequest& req, const QString& path) {
    auto report = reportOrMessage(env, req);
    if (!report) return false;
    QString error;
    if (!report->exportPdf(path, &error)) {
        kv::msgBox(error, QMessageBox::Warning);
        return false;
    }
    return true;
}

bool designReportTemplate(const ReportEnv& env, int reportId, QWidget* parent,
                          kvreport::TemplateTable table) {
    QByteArray bytes;
    // Each template table has a right of its own.
    const QString right =
        table == kvreport::TemplateTable::ReportYCL ? QStringLiteral("W06") : QStringLiteral("W05");
    try {
        // The right is checked before the template is read, over the same connection. A refusal
        // ends the command with false and no message from here.
        const bool allowed = withDb(env, [&](kv::Database& db) {
            if (!kv::isHaveRight(db, right)) return false;
            bytes = kvreport::TemplateStore(db, table).content(reportId).value_or(QByteArray());
            return true;
        });
        if (!allowed) return false;
    } catch (const kv::DbError& e) {
        const bool unreachable = e.kind() != kv::DbErrorKind::Statement && e.kind() != kv::DbErrorKind::Busy;
        kv::msgBox(unreachable ? kConnectFailed : e.text(), QMessageBox::Warning);
        return false;
    }
    // The designer opens after the database work above is done and gets env.db for its own access.
    // True means that it was opened, not that a template was stored.
    kvreport::DesignerWindow w(env.db, table, reportId, bytes, parent);
    // opened from a report window it bears the report libraries' own caption
    w.setWindowTitle(QStringLiteral("单据打印模板设计器"));
    w.exec();
    return true;
}

}  // namespace reportframe
