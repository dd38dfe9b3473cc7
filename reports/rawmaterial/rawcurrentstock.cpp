/*
 * Adapts the shared current-stock report to the raw-material library. The shared definition is
 * built first and then partly overwritten, so whatever is not set here stays as the stock library
 * has it. A drill leads from a stock row to the ledger of its raw material, and the window joins
 * this report to the shared criteria.
 */
#include "reports/rawmaterial/rawcurrentstock.h"

#include "reports/frame/resultwindow.h"
#include "reports/rawmaterial/rawledger.h"

namespace yclreport {

reportframe::ReportDef rawCurrentStockReport(stockreport::Figures f) {
    reportframe::ReportDef d = stockreport::currentStockReport(stockreport::StockKind::RawMaterial, f);
    d.widthKey = QStringLiteral("frmTimeStockResultYCL");
    d.lockKey.clear();
    d.reportId = 11;
    d.templateTable = kvreport::TemplateTable::ReportYCL;
    d.toolbar = {{QStringLiteral("Refresh"), QStringLiteral("刷新")},
                 {QStringLiteral("Filter"), QStringLiteral("过滤")},
                 {QStringLiteral("Desk"), QStringLiteral("台账")},
                 {},
                 {QStringLiteral("Preview"), QStringLiteral("预览")},
                 {QStringLiteral("Print"), QStringLiteral("打印")},
                 {},
                 {QStringLiteral("Exit"), QStringLiteral("关闭")}};
    d.drillCaption = QStringLiteral("查看库存台账");
    d.drillOnActivate = false;
    // The item id is stored as text; an empty or non-numeric cell converts to 0, and such a row
    // opens nothing.
    d.drill = [](reportframe::ReportResultWindow& w, int row) {
        const int item = w.model()->stored(row, stockreport::kStockLineItem).trimmed().toInt();
        if (item != 0) openRawItemLedger(w, item);
    };
    return d;
}

reportframe::ReportFindWindow* makeRawCurrentStockWindow(const reportframe::ReportEnv& env, QWidget* parent) {
    const stockreport::Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    return new reportframe::ReportFindWindow(
        env, stockreport::currentStockFind(stockreport::StockKind::RawMaterial), rawCurrentStockReport(f),
        parent);
}

}  // namespace yclreport
