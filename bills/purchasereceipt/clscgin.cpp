#include "clscgin.h"

#include "billwindow.h"
#include "clsorder.h"

namespace cgin {

std::function<void(bills::LibrarySettings&, QString*, QString*)>& orderLinePicker() {
    static std::function<void(bills::LibrarySettings&, QString*, QString*)> picker =
        [](bills::LibrarySettings& s, QString* ids, QString* lineIds) {
            purorder::clsCGIn order(s.db);
            order.findInfo2(purorder::kOpenLinesFilter);
            *ids = order.ReturnString;
            *lineIds = order.ReturnString1;
        };
    return picker;
}

void takeOrderLines(bills::BillWindow& w, bills::LibrarySettings& s) {
    if (w.isReadOnly()) return;
    if (!bills::checkRight(s, QStringLiteral("A16"))) return;
    QString ids, lineIds;
    orderLinePicker()(s, &ids, &lineIds);
    if (ids.trimmed().isEmpty()) return;
    const bills::BillKindDef* order = bills::billKind(bills::kPurchaseOrder);
    w.takeSourceLines(order->view, ids, lineIds);
}

void addOrderCommand(bills::BillWindow& w, bills::LibrarySettings& s) {
    w.addEditCommand(QStringLiteral("MenuPurchaseOrder"), QStringLiteral("采购订单"),
                     [&w, &s] { takeOrderLines(w, s); });
}

std::function<void(bills::BillWindow&)>& clsCGIn::windowHook() {
    static std::function<void(bills::BillWindow&)> hook;
    return hook;
}

void openBillWindow(bills::LibrarySettings& s, const bills::BillWindowRequest& r, QWidget* parent) {
    if (r.modal || clsCGIn::windowHook()) {
        bills::BillWindow w(s, parent);
        addOrderCommand(w, s);
        w.open(r);
        if (clsCGIn::windowHook())
            clsCGIn::windowHook()(w);
        else
            w.exec();
        return;
    }
    auto* w = new bills::BillWindow(s, parent);
    addOrderCommand(*w, s);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->open(r);
    w->show();
}

clsCGIn::clsCGIn(kv::Database* db)
    : lib_(std::make_unique<bills::BillLibrary>(*bills::billKind(bills::kPurchaseReceipt), db)) {
    lib_->setBillWindowOpener(openBillWindow);
}

clsCGIn::~clsCGIn() = default;

void clsCGIn::sync() {
    lib_->strAppPath = strAppPath;
    lib_->UserRight = UserRight;
}

bool clsCGIn::newInfo(const QString& strSerialNo) {
    sync();
    return lib_->newInfo(strSerialNo);
}

bool clsCGIn::findInfo(const QString& strSerialNo) {
    sync();
    return lib_->findInfo(strSerialNo);
}

bool clsCGIn::findInfo1(const QString& strSerialNo, const QString& strSql) {
    sync();
    const bool r = lib_->findInfo1(strSerialNo, strSql);
    ReturnString = lib_->ReturnString;
    ReturnString1 = lib_->ReturnString1;
    return r;
}

QString clsCGIn::findInfo2(const QString& strSql) {
    sync();
    const QString r = lib_->findInfo2(strSql);
    ReturnString = lib_->ReturnString;
    ReturnString1 = lib_->ReturnString1;
    return r;
}

}  // namespace cgin
