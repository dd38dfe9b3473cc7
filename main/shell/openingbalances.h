#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include "common/database.h"
#include "common/decimal.h"

class QAbstractItemDelegate;
class QTableWidget;
class QTableWidgetItem;

namespace vusk {

enum class PartnerSide { Customers, Suppliers };

// One customer's or supplier's opening balance.
struct OpeningRow {
    int itemId = 0;
    QString number;
    QString name;
    kv::Decimal amount;  // as entered
    kv::Decimal kept;    // as last loaded or saved
};

class OpeningBalances {
public:
    // What an opening balance may be: at most 99,999,999.99 either way, two decimals.
    static constexpr kv::Decimal kLimit = kv::Decimal::fromUnits(99999999990000LL);
    static bool withinLimit(kv::Decimal d);
    static QString limitText();

    static QList<OpeningRow> load(kv::Database& db, PartnerSide side);
    // One transaction. Refused (false, `refusal` set, nothing written) when a changed amount is past the
    // limit (a stored one from before the limit is kept as it is), and unless the account set is still in
    // its start period. Each running balance changes by the new opening balance minus the stored one, the
    // current period's rows are replaced by one row per partner with a non-zero opening balance, and every
    // row's kept amount becomes its amount.
    static bool save(kv::Database& db, PartnerSide side, QList<OpeningRow>& rows, QString* refusal);
    static QString notStartPeriodText();
};

// "应收款初始值" / "应付款初始值"
class FrmPartnerInit : public QDialog {
    Q_OBJECT
public:
    explicit FrmPartnerInit(PartnerSide side, QWidget* parent = nullptr);
    ~FrmPartnerInit() override;
    bool loadRows();
    bool saveRows();
    QTableWidget* list() const { return list_; }
    QTableWidget* footer() const { return footer_; }

protected:
    bool eventFilter(QObject* object, QEvent* e) override;

private:
    void updateTotal();
    void alignFooter();
    // The amount column grown to show `item` and the total whole.
    void fitAmounts(const QTableWidgetItem* item);
    // The cursor to the amount `by` rows on, where there is one.
    void stepAmount(int by);
    // The amount of `row` in its editor again, holding `typed`: a refused amount is put right there.
    void editAgain(int row, const QString& typed);
    PartnerSide side_;
    QTableWidget* list_;
    QAbstractItemDelegate* amounts_;
    QTableWidget* footer_;
    QList<OpeningRow> rows_;
    bool filling_ = false;
};

}  // namespace vusk
