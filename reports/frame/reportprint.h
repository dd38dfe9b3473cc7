#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

#include "reportengine/report.h"
#include "reports/frame/reportenv.h"

class QWidget;

// Printing a result through the report engine: the template stored for the report id
// (tblReportPrint), its header taking the criteria texts and its footer the user, and one detail
// record per grid row with the visible columns as the fields f1, f2, ...
namespace reportframe {

// The visible columns of the grid as printed: their widths (any one unit), their display formats
// and, per printed row, the stored texts of those columns.
struct PrintTable {
    QList<double> widths;
    QList<QStringList> rows;
    QStringList formats{};
};

// The detail records from the table: visible column n goes to field "f" n by the field's type, as
// the grid shows it: 1 the figure the column shows, printed under its format (a text that is no
// number as the column shows it); 8 the text as a date, empty when it is none; 5 and 6 the figure the
// column shows, empty when the cell is empty or no number. A field whose column has a format prints in it
// wherever the template shows it (cells, totals, boxes). Other types and missing fields stay empty. The
// template's detail columns take the table's proportions within the template's total width; a column whose
// texts would be cut then takes the room others leave (kvreport::fitColumnsToText).
void fillReport(kvreport::Report& report, const PrintTable& table);

struct PrintRequest {
    int reportId = 0;
    kvreport::TemplateTable templateTable = kvreport::TemplateTable::Report;
    QString title;
    // appended, after a blank, to the texts of report-header items 2, 3, ... (empty ones are skipped)
    QStringList headings;
    // report-header items whose text is replaced (item number from 1)
    QMap<int, QString> replaced;
    // texts appended, as they are, to report-header items (item number from 1)
    QMap<int, QString> appended{};
    QString userName;  // appended after a blank to report-footer item 2
    PrintTable table;
};

// The report of a request, its template read from the request's table through a private temporary file.
// nullptr with `error` when the id has no template or its template is broken. Throws kv::DbError.
std::unique_ptr<kvreport::Report> prepareReport(kv::Database& db, const PrintRequest& req, QString* error);

QString noTemplateText(int reportId);

// The commands; each shows its failures. A connection that cannot be opened ends the command with
// "数据库连接失败!".
bool previewReport(const ReportEnv& env, const PrintRequest& req, QWidget* parent);
bool printReport(const ReportEnv& env, const PrintRequest& req, QWidget* parent, bool showDialog = true);
bool printReportToPdf(const ReportEnv& env, const PrintRequest& req, const QString& path);
// 打印模板设计: the designer on the id's template in `table` (empty when the id has none), which it
// stores into; it needs W05 for tblReportPrint, W06 for tblReportPrintYCL (administrators pass).
bool designReportTemplate(const ReportEnv& env, int reportId, QWidget* parent,
                          kvreport::TemplateTable table = kvreport::TemplateTable::Report);

}  // namespace reportframe
