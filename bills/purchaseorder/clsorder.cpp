#include "clsorder.h"

#include "billstate.h"
#include "billwindow.h"

namespace purorder {

std::function<void(bills::BillWindow&)>& clsCGIn::windowHook() {
    static std::function<void(bills::BillWindow&)> hook;
    return hook;
}

void openBillWindow(bills::LibrarySettings& s, const bills::BillWindowRequest& r, QWidget* parent) {
    if (r.modal || clsCGIn::windowHook()) {
        bills::BillWindow w(s, parent);
        w.open(r);
        if (clsCGIn::windowHook())
            clsCGIn::windowHook()(w);
        else
            w.exec();
        return;
    }
    auto* w = new bills::BillWindow(s, parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->open(r);
    w->show();
}

bills::QueryChoice receiptStateChoice() {
    const QString all = QStringLiteral("fAllQty"), in = QStringLiteral("fAllInQty");
    bills::QueryChoice c;
    c.label = QStringLiteral("入库情况");
    c.options = {{QStringLiteral("入库不足"), 0, all, QStringLiteral(">"), in},
                 {QStringLiteral("全部入库"), 1, all, QStringLiteral("<="), in},
                 {QStringLiteral("全部"), 10, QString(), QString(), QString()}};
    c.initialIndex = 2;
    return c;
}

clsCGIn::clsCGIn(kv::Database* db) {
    lib_ = std::make_unique<bills::BillLibrary>(*bills::billKind(bills::kPurchaseOrder), db);
    lib_->settings().kind.queryChoice = receiptStateChoice();
    lib_->setBillWindowOpener(openBillWindow);
}

clsCGIn::~clsCGIn() = default;

void clsCGIn::sync() {
    lib_->billName = billName;
    lib_->strAppPath = strAppPath;
    lib_->UserRight = UserRight;
}

void clsCGIn::takeResults() {
    ReturnString = lib_->ReturnString;
    ReturnString1 = lib_->ReturnString1;
}

bool clsCGIn::newInfo(const QString& strSerialNo) {
    sync();
    return lib_->newInfo(strSerialNo);
}

bool clsCGIn::downFromOrder(const QString& strInterIds) {
    sync();
    return lib_->downFromOrder(strInterIds);
}

bool clsCGIn::findInfo(const QString& strSerialNo) {
    sync();
    return lib_->findInfo(strSerialNo);
}

bool clsCGIn::findInfo1(const QString& strSerialNo, const QString& strSql) {
    sync();
    const bool r = lib_->findInfo1(strSerialNo, strSql);
    takeResults();
    return r;
}

QString clsCGIn::findInfo2(const QString& strSql) {
    sync();
    const QString r = lib_->findInfo2(strSql);
    takeResults();
    return r;
}

}  // namespace purorder
