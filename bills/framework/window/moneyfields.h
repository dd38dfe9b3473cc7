#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>

#include "bills/framework/billsave.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTextEdit;

namespace bills {

// The refusal of a typed amount: "请录入金额!" when blank, "金额请录入数字!" when it is no plain
// decimal number (an optional sign, digits, an optional decimal part), the overflow text when it
// has more whole digits than a stored amount holds; empty when it reads, and then `amount` holds it.
QString amountRefusal(const QString& text, kv::Decimal* amount = nullptr);

// The fixed fields of a bill without lines (money bills), below its header fields: the amount
// txtAmount, the remarks txtMemory and, where the kind offers it, the acceptance-bill tick Check1
// with its date DTPicker1, shown while ticked. They belong to the header: stored in the header
// table, part of the window's changed check, read-only with the header fields.
class MoneyFields : public QWidget {
    Q_OBJECT
public:
    MoneyFields(bool acceptance, const QString& memoryCaption = {}, QWidget* parent = nullptr);

    QLineEdit* amount() const { return amount_; }
    QTextEdit* memory() const { return memory_; }
    QCheckBox* acceptance() const { return accepted_; }        // null when the kind has none
    QDateEdit* acceptanceDate() const { return acceptDate_; }  // null when the kind has none

    void setEditable(bool on);
    // The acceptance date starts as today (New and Copy); the amount, remarks and tick stay.
    void resetAcceptanceDate();
    // What the changed check compares.
    QString fingerprint() const;
    // Shows a loaded bill: `value` gives a column of the kind's view by name.
    void load(const std::function<QVariant(const QString&)>& value);
    // The amount's refusal (see amountRefusal); the cursor goes to the amount.
    QString check();
    // The remarks' refusal when longer than their column (`widths` by lower-case column name).
    QString checkWidths(const QMap<QString, int>& widths);
    // The header columns they are saved as: famount, fMemory and, with the tick, fcd and fcddate
    // (1900-01-01 unticked). Call after check().
    QList<ColumnValue> columns() const;
    // The fields in keyboard order: amount, acceptance tick and date, remarks.
    QList<QWidget*> keyOrder() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLineEdit* amount_;
    QTextEdit* memory_;
    QLabel* memoryLabel_;
    QCheckBox* accepted_ = nullptr;
    QDateEdit* acceptDate_ = nullptr;
};

}  // namespace bills
