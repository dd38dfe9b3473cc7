/*
 * Previews, prints and exports a bill through its kind's report template, and opens the designer
 * for that template. The three output commands share reportFor, which checks the right and the
 * bill and hands back a finished report, or null after the user was told why. Database work is
 * done before a preview, print dialog or designer opens.
 */
#include "bills/framework/window/billprint.h"

#include "bills/framework/billkind.h"
#include "bills/framework/billreport.h"
#include "common/connection.h"
#include "common/msgbox.h"
#include "common/rights.h"
#include "reportengine/designer.h"
#include "reportengine/templatestore.h"

namespace bills {

using kvreport::DesignerWindow;
using kvreport::Report;
using kvreport::TemplateStore;
using kvreport::TemplateTable;

namespace {

// Right, saved bill, then the report; every failure shown.
std::unique_ptr<Report> reportFor(kv::Database& db, int kind, qint64 billId) {
    // The kind is looked up first because the code of the right is made from its definition.
    const BillKindDef* def = billKind(kind);
    if (!def) {
        kv::msgBox(QStringLiteral("未知的单据类型 %1!").arg(kind), QMessageBox::Warning);
        return nullptr;
    }
    if (!kv::isHaveRight(db, def->right("08"))) return nullptr;
    if (billId <= 0) {
        kv::msgBox(QStringLiteral("请选保存单据!"), QMessageBox::Warning);
        return nullptr;
    }
    try {
        QString error;
        auto report = prepareBillReport(db, kind, billId, &error);
        if (!report) kv::msgBox(error, QMessageBox::Warning);
        // A null report is passed on after its error was shown; the callers just test the pointer
        // and say nothing more.
        return report;
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Warning);
        return nullptr;
    }
}

}  // namespace

bool previewBill(kv::Database& db, int kind, qint64 billId, QWidget* parent) {
    auto report = reportFor(db, kind, billId);
    if (!report) return false;
    report->printPreview(parent);
    return true;
}

bool printBill(kv::Database& db, int kind, qint64 billId, QWidget* parent, bool showDialog) {
    auto report = reportFor(db, kind, billId);
    if (!report) return false;
    QString error;
    // A false result with an empty error text is the user's cancel, not a failure.
    if (report->print(parent, showDialog, &error)) return true;
    if (!error.isEmpty()) kv::msgBox(error, QMessageBox::Warning);  // a cancelled dialog says nothing
    return false;
}

bool printBillToPdf(kv::Database& db, int kind, qint64 billId, const QString& pdfPath, QWidget*) {
    auto report = reportFor(db, kind, billId);
    if (!report) return false;
    QString error;
    if (!report->exportPdf(pdfPath, &error)) {
        kv::msgBox(error, QMessageBox::Warning);
        return false;
    }
    return true;
}

bool designBillTemplate(kv::Database* db, int kind, QWidget* parent) {
    const BillKindDef* def = billKind(kind);
    if (!def) {
        kv::msgBox(QStringLiteral("未知的单据类型 %1!").arg(kind), QMessageBox::Warning);
        return false;
    }
    // Stays empty when the kind has no stored template; the designer then starts without one.
    QByteArray bytes;
    try {
        if (db) {
            if (!kv::isHaveRight(*db, def->right("21"))) return false;
            bytes = TemplateStore(*db, TemplateTable::Bill).content(kind).value_or(QByteArray());
        } else {
            if (!kv::isHaveRight(def->right("21"))) return false;
            if (!kv::openDB(0)) {
                kv::msgBox(QStringLiteral("数据库连接失败!"), QMessageBox::Warning);
                return false;
            }
            // The scope ends with this branch, so the shared connection is not held while the
            // modal designer is open.
            kv::DBScope scope;
            bytes = TemplateStore(kv::sharedDB(), TemplateTable::Bill).content(kind).value_or(QByteArray());
        }
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Warning);
        return false;
    }
    DesignerWindow w(db, TemplateTable::Bill, kind, bytes, parent);
    // Supplies the view and the file name for a kind that has no template row yet, for example the
    // caption followed by ".grf".
    w.setNewRow({def->view, def->caption + QStringLiteral(".grf")});
    w.exec();
    // True means the designer was opened, whether or not anything was saved in it.
    return true;
}

}  // namespace bills
