#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "billlibrary.h"

class QWidget;

namespace bills {
class BillWindow;
}

namespace purorder {

// The entry class of the purchase order library (bill kind 11, rights letter A, view vPurOrder):
// the framework's bill library configured for orders. It bears the receipt library's class name
// in its own namespace.
class clsCGIn {
public:
    // `db`: a connection for every operation (tests); null: the shared connection.
    explicit clsCGIn(kv::Database* db = nullptr);
    ~clsCGIn();

    QString billName;
    QString strAppPath;
    QString ReturnString1;
    QString ReturnString;
    QString UserRight;

    // The window for a new order (modal). A wrong access code or a refused right opens nothing.
    bool newInfo(const QString& strSerialNo);
    bool downFromOrder(const QString& strInterIds);
    // The query window and result list (modal).
    bool findInfo(const QString& strSerialNo);
    // Pickers: whole orders, and open order lines for the purchase receipt.
    bool findInfo1(const QString& strSerialNo, const QString& strSql);
    QString findInfo2(const QString& strSql);

    bills::BillLibrary& library() { return *lib_; }

    // Tests: called with the window instead of showing it.
    static std::function<void(bills::BillWindow&)>& windowHook();

private:
    void sync();
    void takeResults();
    std::unique_ptr<bills::BillLibrary> lib_;
};

// The query window's receipt state of order lines: 入库不足, 全部入库, 全部 (the start choice).
bills::QueryChoice receiptStateChoice();

// The filter the purchase receipt passes to the order-line picker: lines not fully received.
inline const QString kOpenLinesFilter = QStringLiteral(" and fAllQty>fAllInQty ");

// Opens the purchase order window for a request of the framework (the library's opener).
void openBillWindow(bills::LibrarySettings& s, const bills::BillWindowRequest& r, QWidget* parent);

}  // namespace purorder
