#pragma once

#include <QDialog>
#include <QString>

#include "common/database.h"
#include "common/decimal.h"
#include "common/session.h"

class QLineEdit;
class QTableWidget;

namespace vusk {

// The company row (tblStockInfo) and the ten parameters of tblSystemInfo that the window keeps.
struct AccountSetData {
    QString orgName, address, phone, linker, post, email;
    int qtyDecimals = 2;                     // 8
    int priceDecimals = 6;                   // 30
    QString name;                            // 15
    bool billNoEditable = false;             // 7
    bool receiptTakesPurchasePrice = false;  // 31
    bool stockAlarm = false;                 // 20
    bool reuseFreedNumbers = false;          // 19
    bool allowNegativeStock = true;          // 42 (stored inverted: allowed = "0")
    bool issueTakesReceiptPrice = false;     // 34
    kv::Decimal taxRate = kv::Decimal(17);   // 43
};

class AccountSetInfo {
public:
    static AccountSetData load(kv::Database& db);
    // Writes both tables and the decimals of the layout tables in one transaction; throws kv::DbError.
    static void save(kv::Database& db, const AccountSetData& d);
    // The session values that follow a save (publish them only after the save committed).
    static void applyToSession(const AccountSetData& d, kv::Session& s);
    // "#,###" for no decimals, "#,###.##" for 2.
    static QString displayFormat(int decimals);
};

// "账套信息设置"
class FrmStockInfo : public QDialog {
    Q_OBJECT
public:
    explicit FrmStockInfo(QWidget* parent = nullptr);
    bool loadAccountSetInfo();
    bool saveAccountSetInfo();
    AccountSetData data() const;
    void setData(const AccountSetData& d);

private:
    QLineEdit* edits_[6];
    QTableWidget* grid_;
};

}  // namespace vusk
