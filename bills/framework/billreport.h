#pragma once

#include <QString>
#include <memory>

#include "common/database.h"
#include "reportengine/report.h"

// The report of one bill with the template stored for its kind (tblBillPrint): which template, which
// view, which records. The report engine only renders; the print commands (window/billprint.h) show it.
namespace bills {

// The print view of a kind's template row: the row's fViewName when it names a known bill view
// (the kind's own when empty). Empty with `error` set when the name is not a known view.
QString checkedPrintView(const QString& rowView, int kind, QString* error);

// The report of one bill: the kind's template loaded through a private temporary file, its title
// (the kind's caption in tblMaxBillNo, else the built-in caption) and the view's rows of the bill
// in line order. nullptr with `error` set when the kind is unknown, has no template, its template
// is broken or names an unknown view. Database failures throw kv::DbError.
std::unique_ptr<kvreport::Report> prepareBillReport(kv::Database& db, int kind, qint64 billId,
                                                    QString* error);

}  // namespace bills
