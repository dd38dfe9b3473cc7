#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "billlibrary.h"

class QWidget;

namespace bills {
class BillWindow;
}

namespace cgin {

// The entry class of the purchase receipt library (bill kind 2, rights letter B): the framework's
// bill library configured with the purchase receipt window.
class clsCGIn {
public:
    // `db`: a connection for every operation (tests); null: the shared connection.
    explicit clsCGIn(kv::Database* db = nullptr);
    ~clsCGIn();

    QString strAppPath;
    QString UserRight;
    QString ReturnString;
    QString ReturnString1;

    // The window for a new bill (modal). A wrong access code or a refused right opens nothing.
    bool newInfo(const QString& strSerialNo);
    // The query window and result list (modal).
    bool findInfo(const QString& strSerialNo);
    // The pickers other libraries call.
    bool findInfo1(const QString& strSerialNo, const QString& strSql);
    QString findInfo2(const QString& strSql);

    bills::BillLibrary& library() { return *lib_; }

    // Tests: called with the window instead of showing it.
    static std::function<void(bills::BillWindow&)>& windowHook();

private:
    void sync();
    std::unique_ptr<bills::BillLibrary> lib_;
};

// Opens the purchase receipt window for a request of the framework (the library's opener).
void openBillWindow(bills::LibrarySettings& s, const bills::BillWindowRequest& r, QWidget* parent);

// The receipt window's command 采购订单 (MenuPurchaseOrder in the 编辑 menu): with the right A16 the
// purchase order library's picker lists the open order lines and the picked ones go into the bill.
void addOrderCommand(bills::BillWindow& w, bills::LibrarySettings& s);
void takeOrderLines(bills::BillWindow& w, bills::LibrarySettings& s);
// The order-line picker the command calls: fills the picked order ids and line ids (parallel comma
// lists, both empty when nothing was picked). The order library's findInfo2 unless replaced.
std::function<void(bills::LibrarySettings&, QString* ids, QString* lineIds)>& orderLinePicker();

}  // namespace cgin
