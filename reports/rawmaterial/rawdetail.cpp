/*
 * Describes the raw-material movement detail once, in rawMovementDetail, and passes that
 * description to the shared detail code for the rows, the report, the criteria window and the
 * drill. The balance summary embeds the same description and the two summaries drill through
 * openRawDetailDrill, so a change to a setting reaches them as well as this report.
 */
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
    // The bill summary's drill asks everyKind for its kinds with this same description, so a
    // change to the list can alter that drill and not only the criteria window.
    m.kindBoxes = stockreport::kindBoxes({bills::kPurchaseReceipt, bills::kRequisition, bills::kStocktaking,
                                          bills::kOtherReceipt, bills::kOtherIssue, bills::kAmountAdjust,
                                          bills::kFinishedReceipt, bills::kSalesIssue, bills::kTransfer});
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
    // The decimals are read from the environment once, when the window is made, and passed by
    // value into the report.
    const Figures f{env.values.qtyDecimals, env.values.priceDecimals};
    return new reportframe::ReportFindWindow(env, rawMovementDetailFind(env), rawMovementDetailReport(f),
                                             parent);
}

// Uses the same description as the report itself, so a drilled window and one opened from the
// criteria window follow the same settings; the caller chooses owner and modality.
reportframe::ReportResultWindow* openRawDetailDrill(const reportframe::ReportEnv& env,
                                                    const reportframe::Criteria& c, QWidget* parent,
                                                    bool modal) {
    return stockreport::openDetailWindow(rawMovementDetail(), env, c, parent, modal);
}

}  // namespace yclreport
