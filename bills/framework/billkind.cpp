#include "bills/framework/billkind.h"

namespace bills {

QList<int> finishedGoodsColumnRoles() { return {5, 13, 16, 17, 33, 34, 35, 32}; }

namespace {

BillKindDef stockKind(int kind, const char* caption, const char* view, char letter) {
    BillKindDef d;
    d.kind = kind;
    d.caption = QString::fromUtf8(caption);
    d.view = QString::fromLatin1(view);
    d.rightsLetter = QChar::fromLatin1(letter);
    d.headerTable = QStringLiteral("icstockbill");
    d.lineTable = QStringLiteral("icstockbillentry");
    d.idCounter = QStringLiteral("ICStockBill");
    d.periodBound = true;
    d.movesStock = true;
    d.warehouseFields = {QStringLiteral("fstockid1")};
    return d;
}

QList<BillKindDef> makeKinds() {
    QList<BillKindDef> k;

    BillKindDef receipt = stockKind(kPurchaseReceipt, "采购入库单", "vCGIn", 'B');
    receipt.partner = Partner::Supplier;
    receipt.partnerField = QStringLiteral("fsupplyid");
    receipt.balanceSign = +1;
    receipt.keepsTotal = true;
    receipt.couplesTaxPrice = true;
    receipt.takesPurchasePrice = true;
    receipt.sources << SourceLink{QStringLiteral("fAInterId"),
                                  QStringLiteral("fAEntryId"),
                                  QStringLiteral("ICOrderBillEntry"),
                                  QStringLiteral("ICOrderBill"),
                                  QStringLiteral("fInQty"),
                                  QStringLiteral("fInZS"),
                                  false,
                                  kPurchaseOrder,
                                  QStringLiteral("的单据已经入库!操作不成功"),
                                  36};
    receipt.titleModeFirst = false;
    k << receipt;

    // The sales issue: the customer's balance moves by the discounted amounts with tax; order and
    // notice lines count their issued pieces (finished goods) or quantity.
    BillKindDef issue = stockKind(kSalesIssue, "销售出库单", "vGSCOut", 'F');
    issue.partner = Partner::Customer;
    issue.partnerField = QStringLiteral("fcustomerid");
    issue.partnerAmountField = QStringLiteral("famountTaxZK");
    issue.balanceSign = +1;
    issue.keepsTotal = true;
    issue.salesCodes = true;
    issue.finishedGoodsRoles.clear();
    issue.rawMaterialRoles = {30, 4};
    issue.sources << SourceLink{QStringLiteral("fAInterId"),
                                QStringLiteral("fAEntryId"),
                                QStringLiteral("ICOrderBillEntry"),
                                QStringLiteral("ICOrderBill"),
                                QStringLiteral("fOutQty"),
                                QString(),
                                true,
                                kSalesOrder,
                                QStringLiteral("的单据已经出库!操作不成功"),
                                39}
                  << SourceLink{QStringLiteral("fBInterId"),
                                QStringLiteral("fBEntryId"),
                                QStringLiteral("ICNoticeBillentry"),
                                QStringLiteral("ICNoticeBill"),
                                QStringLiteral("fOutQty"),
                                QString(),
                                true,
                                kDeliveryNotice,
                                QStringLiteral("的单据已经出库!操作不成功"),
                                40};
    k << issue;

    k << stockKind(kOpening, "期初数据", "vInit", 'B');
    // The finished-goods receipt: quantity and unit wait for a raw material's line.
    BillKindDef finishedReceipt = stockKind(kFinishedReceipt, "完工入库单", "vGIn", 'G');
    finishedReceipt.takesPurchasePrice = true;
    finishedReceipt.finishedGoodsRoles.clear();
    finishedReceipt.rawMaterialRoles = {30, 4};
    k << finishedReceipt;
    // The production requisition: materials issued to production from its warehouse; the
    // finished-goods measures wait for a finished-goods line.
    BillKindDef requisition = stockKind(kRequisition, "生产领料单", "vLLOut", 'C');
    requisition.takesPurchasePrice = true;
    k << requisition;
    // Stocktaking: signed corrections of counted stock, boxes and amounts below zero included; columns
    // by the user's item-type restriction, which the users' own hidden columns do not narrow.
    BillKindDef stocktaking = stockKind(kStocktaking, "盘点单", "vPD", 'K');
    stocktaking.takesPurchasePrice = true;
    stocktaking.finishedGoodsRoles = {5, 13, 16, 17, 33, 34, 35};
    stocktaking.rawMaterialRoles = {30, 4};
    stocktaking.columnGroupsByUserItemType = true;
    stocktaking.groupRevealingItemKinds = {2};
    stocktaking.signedLines = true;
    stocktaking.negativeRoles = {5, 9, 10};
    stocktaking.ignoresUserHiddenColumns = true;
    k << stocktaking;
    // The amount adjustment: signed lines that change amount and any boxes, pieces and area they carry;
    // a line needs only its item, takes no unit, no item kind and no formula of the framework's, and
    // its amount may lower a stock value.
    BillKindDef amount = stockKind(kAmountAdjust, "金额调整单", "vAmount", 'O');
    amount.signedLines = true;
    amount.negativeRoles = {9};
    amount.builtInLineFormulas = false;
    amount.noUnit = true;
    amount.linesNeedMeasure = false;
    amount.takesPurchasePrice = true;
    amount.finishedGoodsRoles.clear();
    amount.titleModeFirst = false;
    k << amount;
    // The other receipt: columns by the user's item-type restriction, a raw material's line bringing
    // back quantity and unit; an item brings no unit.
    BillKindDef otherReceipt = stockKind(kOtherReceipt, "其它入库单", "vGOtherIn", 'M');
    otherReceipt.takesPurchasePrice = true;
    otherReceipt.finishedGoodsRoles = {5, 13, 16, 17, 33, 34, 35};
    otherReceipt.rawMaterialRoles = {30, 4};
    otherReceipt.columnGroupsByUserItemType = true;
    otherReceipt.groupRevealingItemKinds = {2};
    otherReceipt.noUnit = true;
    k << otherReceipt;
    // The other issue: its columns follow the user's item-type restriction; a raw material's line
    // brings back the quantity and unit.
    BillKindDef otherIssue = stockKind(kOtherIssue, "其它出库单", "vGOtherOut", 'N');
    otherIssue.takesPurchasePrice = true;
    otherIssue.finishedGoodsRoles = {5, 13, 16, 17, 33, 34, 35};
    otherIssue.rawMaterialRoles = {30, 4};
    otherIssue.columnGroupsByUserItemType = true;
    otherIssue.groupRevealingItemKinds = {2};
    k << otherIssue;
    // The stock transfer: raises stock at fstockid1 and lowers it at fstockid2, both required; the
    // pickers list the giving side; its columns follow the user's item-type restriction.
    BillKindDef transfer = stockKind(kTransfer, "调拨单", "vGMove", 'L');
    transfer.takesPurchasePrice = true;
    transfer.finishedGoodsRoles = {5, 13, 16, 17, 33, 34, 35};
    transfer.rawMaterialRoles = {30, 4};
    transfer.columnGroupsByUserItemType = true;
    transfer.groupRevealingItemKinds = {2};
    transfer.batchWarehouseField = QStringLiteral("fstockid2");
    transfer.warehouseFields = {QStringLiteral("fstockid1"), QStringLiteral("fstockid2")};
    k << transfer;

    auto orderKind = [](int kind, const char* caption, const char* view, char letter) {
        BillKindDef d;
        d.kind = kind;
        d.caption = QString::fromUtf8(caption);
        d.view = QString::fromLatin1(view);
        d.rightsLetter = QChar::fromLatin1(letter);
        d.headerTable = QStringLiteral("icorderbill");
        d.lineTable = QStringLiteral("icorderbillentry");
        d.idCounter = QStringLiteral("ICOrderBill");
        d.periodBound = false;
        return d;
    };
    BillKindDef purchaseOrder = orderKind(kPurchaseOrder, "采购订单", "vPurOrder", 'A');
    purchaseOrder.couplesTaxPrice = true;
    purchaseOrder.defaultTaxRate = true;
    purchaseOrder.takesPurchasePrice = true;
    k << purchaseOrder;
    // The sales order: price and price with tax coupled, no default rate and no item price; quantity
    // and unit wait for a raw material; the lines show what was notified and issued.
    BillKindDef salesOrder = orderKind(kSalesOrder, "销售订单", "vSaleOrder", 'D');
    salesOrder.salesCodes = true;
    salesOrder.couplesTaxPrice = true;
    salesOrder.finishedGoodsRoles.clear();
    salesOrder.rawMaterialRoles = {30, 4};
    salesOrder.shownTotals = {{37, QStringLiteral("fNoticeQty")}, {38, QStringLiteral("fOutQty")}};
    k << salesOrder;

    BillKindDef notice;
    notice.kind = kDeliveryNotice;
    notice.caption = QStringLiteral("发货通知单");
    notice.view = QStringLiteral("vSaleNotice");
    notice.rightsLetter = u'E';
    notice.headerTable = QStringLiteral("ICNoticeBill");
    notice.lineTable = QStringLiteral("ICNoticeBillentry");
    notice.idCounter = QStringLiteral("ICNoticeBill");
    notice.periodBound = false;
    notice.salesCodes = true;
    // one customer per notice, whose balance a notice never moves
    notice.partner = Partner::Customer;
    notice.partnerField = QStringLiteral("fcustomerid");
    notice.balanceSign = 0;
    // prices typed apart; quantity and unit wait for a raw material; a notice has no warehouse, so
    // the batch picker lists every warehouse's stock
    notice.finishedGoodsRoles.clear();
    notice.rawMaterialRoles = {30, 4};
    notice.batchWarehouseField.clear();
    notice.pricesPickedItemsByStock = true;
    notice.auditNoteField = QStringLiteral("fCheckNote");
    notice.titleModeFirst = false;
    notice.shownTotals = {{38, QStringLiteral("fOutQty")}};  // what issues took of a notice line
    notice.sources << SourceLink{QStringLiteral("fAInterId"),
                                 QStringLiteral("fAEntryId"),
                                 QStringLiteral("ICOrderBillEntry"),
                                 QStringLiteral("ICOrderBill"),
                                 QStringLiteral("fNoticeQty"),
                                 QString(),
                                 true,
                                 kSalesOrder,
                                 QStringLiteral("的单据已经下达通知单!操作不成功"),
                                 39};
    k << notice;

    BillKindDef invoice;
    invoice.kind = kSalesInvoice;
    invoice.caption = QStringLiteral("销售发票");
    invoice.view = QStringLiteral("vSaleFP");
    invoice.rightsLetter = u'H';
    invoice.headerTable = QStringLiteral("ICSale");
    invoice.lineTable = QStringLiteral("ICSaleentry");
    invoice.idCounter = QStringLiteral("ICSale");
    invoice.salesCodes = true;
    // The invoice moves nothing: one customer per bill, no balance; typed lines take raw materials,
    // lines copied from orders and notices keep their items but bring no quantities.
    invoice.partner = Partner::Customer;
    invoice.partnerField = QStringLiteral("fcustomerid");
    invoice.balanceSign = 0;
    invoice.handItemType = 2;
    invoice.copiedSources = {{kSalesOrder, 39}, {kDeliveryNotice, 40}};
    invoice.sourceLineRoles = {4, 6, 7, 8, 9, 10, 11, 12};
    invoice.shownTotals.clear();
    k << invoice;

    auto moneyKind = [](int kind, const char* caption, const char* view, char letter, Partner p,
                        const char* field) {
        BillKindDef d;
        d.kind = kind;
        d.caption = QString::fromUtf8(caption);
        d.view = QString::fromLatin1(view);
        d.rightsLetter = QChar::fromLatin1(letter);
        d.headerTable = QStringLiteral("tblMoney");
        d.idCounter = QStringLiteral("tblMoney");
        d.partner = p;
        d.partnerField = QString::fromLatin1(field);
        d.balanceSign = -1;
        return d;
    };
    BillKindDef payment = moneyKind(kPayment, "付款单", "vMoneyOut", 'I', Partner::Supplier, "fsupplyid");
    payment.dateCaption = QStringLiteral("付款日期：");
    k << payment;
    BillKindDef moneyIn =
        moneyKind(kMoneyReceipt, "收款单", "vMoneyIn", 'J', Partner::Customer, "fcustomerid");
    moneyIn.dateCaption = QStringLiteral("收款日期：");
    moneyIn.acceptanceDate = true;
    moneyIn.refusalTextFirst = true;
    k << moneyIn;
    return k;
}

QList<BillKindDef>& kindsStore() {
    static QList<BillKindDef> kinds = makeKinds();
    return kinds;
}

}  // namespace

const QList<BillKindDef>& allBillKinds() { return kindsStore(); }

QString BillKindDef::windowTitle(const QString& caption, bool newBill) const {
    const QString mode = newBill ? QStringLiteral("新增") : QStringLiteral("修改");
    return titleModeFirst ? mode + caption : caption + mode;
}

void setExtraCheck(int kind, std::function<QString(kv::Database&, qint64, const QString&, int)> check) {
    for (BillKindDef& d : kindsStore())
        if (d.kind == kind) d.extraCheck = std::move(check);
}

bool sharesHeaderTable(const BillKindDef& kind) {
    for (const BillKindDef& d : allBillKinds())
        if (d.kind != kind.kind && d.headerTable.compare(kind.headerTable, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

const BillKindDef* billKind(int kind) {
    for (const BillKindDef& d : allBillKinds())
        if (d.kind == kind) return &d;
    return nullptr;
}

}  // namespace bills
