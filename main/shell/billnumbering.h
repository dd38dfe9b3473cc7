#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include "common/database.h"

class QTableWidget;

namespace vusk {

// One bill kind's number rule (tblMaxBillNo).
struct BillNoRow {
    int typeId = 0;
    QString defaultName;   // fDefaultBillName, read only
    QString preLetter;     // fPreLetter
    int billNo = 0;        // fBillNo, the last sequence number given
    int length = 4;        // fLength
    QString newName;       // fNewBillName
    int loadedBillNo = 0;  // fBillNo as read, to tell whether the counter moved since
};

class BillNumbering {
public:
    static QList<BillNoRow> load(kv::Database& db);

    // fNewBillName is VARCHAR(100); SQLite would store a longer name.
    static constexpr int kNameWidth = 100;
    static QString longNameText();  // "单据名称的长度不能超过100个字符!"
    static bool nameTooLong(const BillNoRow& row);
    // fPreLetter is VARCHAR(50), counted after the blanks around it go.
    static constexpr int kPrefixWidth = 50;
    static QString longPrefixText();  // "前缀的长度不能超过50个字符!"
    static QString noSequenceText();  // "前缀中必须包含序号!"
    // Why a row's prefix cannot be stored: too long for its column, without 序号, so that every bill
    // of the kind would get the same number, or giving numbers longer than the kind's fbillno holds
    // (bills::BillNumbering::patternRefusal). Empty when it can.
    static QString prefixRefusal(kv::Database& db, const BillNoRow& row);

    struct SaveResult {
        bool saved = false;
        int emptyNameRow = -1;  // first row without a name: nothing written
        int longNameRow = -1;   // first row whose name is longer than fNewBillName holds: nothing written
        int badPrefixRow = -1;  // first row whose prefix prefixRefusal() refuses: nothing written
        QList<int> movedRows;   // rows whose counter another user moved: nothing written
    };
    // Writes every row in one transaction. A last number the user changed is written only when the stored
    // counter still holds the value that was loaded; otherwise nothing is written, and those rows take the
    // stored counter. A last number the user left alone is not written at all. After a save every row holds
    // the stored counter.
    static SaveResult save(kv::Database& db, QList<BillNoRow>& rows);
};

// "单据编号及名称管理"
class FrmBillNoManage : public QDialog {
    Q_OBJECT
public:
    explicit FrmBillNoManage(QWidget* parent = nullptr);
    bool loadRows();
    bool saveRows();
    QTableWidget* grid() const { return grid_; }

private:
    void fill();
    void gather();
    QTableWidget* grid_;
    QList<BillNoRow> rows_;
};

}  // namespace vusk
