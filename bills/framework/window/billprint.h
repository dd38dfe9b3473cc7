#pragma once

#include <QString>

#include "common/database.h"

class QWidget;

// Printing a bill: the report of its kind's template (bills/framework/billreport.h) previewed, printed or
// written to PDF, and the template designed, each behind its right. What a bill window calls:
//
//   previewBill(db, kind, billId, this);      // 打印预览   (right letter+"08")
//   printBill(db, kind, billId, this);        // 打印       (right letter+"08")
//   designBillTemplate(&db, kind, this);      // 设计单据打印模板 (right letter+"21")
//
// billId 0 means the bill is not saved yet ("请选保存单据!"). The records are read before any
// window shows, so no statement waits on the user.
namespace bills {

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
