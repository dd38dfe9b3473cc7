/*
 * Passes the table's header and rows to the common spreadsheet writers and returns their result
 * text unchanged.
 */
#include "bills/framework/billexport.h"

#include "common/spreadsheet/spreadsheet.h"

namespace bills {

QString exportXlsx(const ExportTable& t, const QString& path) {
    return kv::exportXlsx({t.header, t.rows}, path);
}

QString exportText(const ExportTable& t, const QString& path) {
    return kv::exportText({t.header, t.rows}, path);
}

}  // namespace bills
