#pragma once

#include <QString>
#include <memory>

#include "common/database.h"
#include "reportengine/report.h"

class QWidget;

// Printing a bill with the template stored for its kind (tblBillPrint): which template, which
// records, which right. The report engine only renders. What a bill window calls:
//
//   previewBill(db, kind, billId, this);      // 打印预览   (right letter+"08")
//   printBill(db, kind, billId, this);        // 打印       (right letter+"08")
//   designBillTemplate(&db, kind, this);      // 设计单据打印模板 (right letter+"21")
//
// billId 0 means the bill is not saved yet ("请选保存单据!"). The records are read before any
// window shows, so no statement waits on the user.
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

// The commands. Each checks the right, refuses an unsaved bill and shows its failures as messages.
bool previewBill(kv::Database& db, int kind, qint64 billId, QWidget* parent = nullptr);
bool printBill(kv::Database& db, int kind, qint64 billId, QWidget* parent = nullptr, bool showDialog = true);
bool printBillToPdf(kv::Database& db, int kind, qint64 billId, const QString& pdfPath,
                    QWidget* parent = nullptr);
// Opens the template designer for the kind (modal). `db` null: the program's shared connection.
// A kind without a template row gets one that prints from the kind's own view.
bool designBillTemplate(kv::Database* db, int kind, QWidget* parent = nullptr);

}  // namespace bills

// The bill windows call the commands by these names.
namespace kvreport {
using bills::designBillTemplate;
using bills::previewBill;
using bills::printBill;
using bills::printBillToPdf;
}  // namespace kvreport
