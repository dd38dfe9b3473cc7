#include "reports/rawmaterial/rawdetail.h"

#include "bills/framework/billkind.h"

namespace yclreport {

stockreport::MovementDetail rawMovementDetail() {
    stockreport::MovementDetail m;
    m.measures = stockreport::DetailMeasures::Quantity;
    m.itemType = 2;
    m.reportId = 2;
    m.templates = kvreport::TemplateTable::ReportYCL;
    m.widthKey = QStringLiteral("frmGoodsInOutDetailResultYCL");
    m.closeKey = QKeySequence(Qt::CTRL | Qt::Key_X);
    m.kindBoxes = {{bills::kPurchaseReceipt, QStringLiteral("采购入库单")},
                   {bills::kRequisition, QStringLiteral("生产领料单")},
                   {bills::kStocktaking, QStringLiteral("盘点单")},
                   {bills::kOtherReceipt, QStringLiteral("其它入库单")},
                   {bills::kOtherIssue, QStringLiteral("其它出库单")},
                   {bills::kAmountAdjust, QStringLiteral("金额调整单")},
                   {bills::kFinishedReceipt, QStringLiteral("完工入库单")},
                   {bills::kSalesIssue, QStringLiteral("销售出库单")},
                   {bills::kTransfer, QStringLiteral("仓库调拨单")}};
    m.refuseReversed = true;
    return m;
}

reportframe::ReportResult rawMovementDetailRows(kv::Database& db, const reportframe::Criteria& c, Figures f,
                                                const reportframe::CancelFlag& cancel) {
    return stockreport::detailRows(rawMovementDetail(), db, c, f, cancel);
}

reportframe::ReportDef rawMovementDetailReport(Figures f) {
    return stockreport::detailReport(rawMovementDetail(), f);
}

reportframe::FindDef rawMovementDetailFind(const reportframe::ReportEnv& env) {
    return stockreport::detailFind(rawMovementDetail(), env);
}

reportframe::ReportFindWindow* makeRawMovementDetailWindow(const reportframe::ReportEnv& env,
                                                           QWidget* parent) {
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    return new reportframe::ReportFindWindow(env, rawMovementDetailFind(env), rawMovementDetailReport(f),
                                             parent);
}

reportframe::ReportResultWindow* openRawDetailDrill(const reportframe::ReportEnv& env,
                                                    const reportframe::Criteria& c, QWidget* parent,
                                                    bool modal) {
    return stockreport::openDetailWindow(rawMovementDetail(), env, c, parent, modal);
}

}  // namespace yclreport
