/*
 * Holds a bill's amount, remarks and optional acceptance date in widgets and moves them to and
 * from the header columns. load() fills the widgets through a column lookup, check() and
 * checkWidths() look for a reason to refuse the input, and columns() then turns the widgets into
 * values to save. The widgets are the only store, so fingerprint() and columns() read them afresh
 * on each call. accepted_ and acceptDate_ are created together or not at all, so a null test on
 * one covers both.
 */
#include "bills/framework/window/moneyfields.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextEdit>

#include "bills/framework/headervalue.h"
#include "bills/framework/textwidths.h"
#include "bills/framework/window/billform.h"
#include "ui/datebox.h"

namespace bills {

namespace {
// Stands in fcddate while the tick is off. load() ignores the stored date of an unticked bill, so
// this day does not reach the date box.
const QDate kNoDate(1900, 1, 1);
}  // namespace

// On a refusal `amount` is left untouched, so a caller that ignores the returned text keeps
// whatever value it passed in.
QString amountRefusal(const QString& text, kv::Decimal* amount) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return QStringLiteral("请录入金额!");
    // Passes "12", "12.", "-12.5" and ".5"; a lone "." or "+", "1e5" and "1,000" fail here and
    // never reach the decimal parser.
    static const QRegularExpression plain(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)$)"));
    kv::Decimal d;
    if (!plain.match(t).hasMatch()) return QStringLiteral("金额请录入数字!");
    // Comes before the parse so that a well-formed but oversized number gets the overflow text and
    // not the "not a number" one.
    if (kv::Decimal::isTooLarge(t)) return kv::Decimal::overflowText();
    if (!kv::Decimal::tryParse(t, &d)) return QStringLiteral("金额请录入数字!");
    if (amount) *amount = d;
    return {};
}

MoneyFields::MoneyFields(bool acceptance, const QString& memoryCaption, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("moneyFields"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* amountLabel = new QLabel(QStringLiteral("金额："), this);
    amountLabel->setObjectName(QStringLiteral("Label1"));
    amount_ = new QLineEdit(this);
    amount_->setObjectName(QStringLiteral("txtAmount"));
    amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(amountLabel, 0, 0);
    grid->addWidget(amount_, 0, 1);
    if (acceptance) {
        accepted_ = new QCheckBox(QStringLiteral("承兑日期："), this);
        accepted_->setObjectName(QStringLiteral("Check1"));
        acceptDate_ = new kv::DateBox(QDate::currentDate(), this);
        acceptDate_->setObjectName(QStringLiteral("DTPicker1"));
        acceptDate_->setCalendarPopup(true);
        acceptDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        acceptDate_->setVisible(false);
        grid->addWidget(accepted_, 0, 2);
        grid->addWidget(acceptDate_, 0, 3);
        connect(accepted_, &QCheckBox::toggled, acceptDate_, &QWidget::setVisible);
    }
    grid->setColumnStretch(4, 1);
    memoryLabel_ = new QLabel(memoryCaption.isEmpty() ? QStringLiteral("备 注：") : memoryCaption, this);
    memoryLabel_->setObjectName(QStringLiteral("Label2"));
    memory_ = new QTextEdit(this);
    memory_->setObjectName(QStringLiteral("txtMemory"));
    memory_->setAcceptRichText(false);
    memory_->setTabChangesFocus(true);
    grid->addWidget(memoryLabel_, 1, 0, Qt::AlignTop);
    grid->addWidget(memory_, 1, 1, 1, 4);
    // screen order; Enter moves on from the one-line fields as Tab does (the remarks take new lines)
    const QList<QWidget*> order = keyOrder();
    // Each call places one field right after the one before it, so the pairs must be linked from
    // first to last.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    amount_->installEventFilter(this);
    if (accepted_) {
        accepted_->installEventFilter(this);
        acceptDate_->installEventFilter(this);
    }
}

QList<QWidget*> MoneyFields::keyOrder() const {
    QList<QWidget*> out{amount_};
    if (accepted_) out << accepted_ << acceptDate_;
    out << memory_;
    return out;
}

// Sees only the fields that installed it, which leaves out memory_. Returning true swallows the
// Enter, so it does not travel on to the dialog and press a default button.
bool MoneyFields::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (isPlainEnter(k)) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// The text fields become read-only, so their content can still be selected and copied. A check box
// has no read-only state, so the tick and its date are disabled.
void MoneyFields::setEditable(bool on) {
    amount_->setReadOnly(!on);
    memory_->setReadOnly(!on);
    if (accepted_) {
        accepted_->setEnabled(on);
        acceptDate_->setEnabled(on);
    }
}

void MoneyFields::resetAcceptanceDate() {
    if (acceptDate_) acceptDate_->setDate(QDate::currentDate());
}

// The QChar(3) separators keep text from sliding between fields: amount "1" with remarks "23"
// differs from "12" with "3". The date counts only while ticked, so resetting it on an unticked
// bill is no change.
QString MoneyFields::fingerprint() const {
    QString s = amount_->text().trimmed() + QChar(3) + memory_->toPlainText();
    if (accepted_)
        s += QChar(3) + (accepted_->isChecked() ? acceptDate_->date().toString(Qt::ISODate) : QString());
    return s;
}

void MoneyFields::load(const std::function<QVariant(const QString&)>& value) {
    const QVariant amount = value(QStringLiteral("fAmount"));
    // A null amount shows as blank, which check() refuses, and not as a zero the user never typed.
    amount_->setText(amount.isNull() ? QString() : kv::Decimal::fromVariant(amount).toString());
    const QVariant memory = value(QStringLiteral("fMemory"));
    memory_->setPlainText(memory.isNull() ? QString() : memory.toString());
    if (accepted_) {
        const bool ticked = value(QStringLiteral("fcd")).toInt() == 1;
        const QDate d = kv::dateFromDb(value(QStringLiteral("fcddate")));
        // A ticked bill without a valid date falls back to today, as does every unticked one.
        acceptDate_->setDate(ticked && d.isValid() ? d : QDate::currentDate());
        accepted_->setChecked(ticked);
        // toggled fires only when the tick changes, so the visibility is also set directly here.
        acceptDate_->setVisible(ticked);
    }
}

QString MoneyFields::check() {
    const QString why = amountRefusal(amount_->text());
    if (!why.isEmpty()) amount_->setFocus();
    return why;
}

// A width of zero or less sets no limit. Remarks exactly as long as the column pass; one more is
// refused.
QString MoneyFields::checkWidths(const QMap<QString, int>& widths) {
    const int w = textWidth(widths, QStringLiteral("fMemory"));
    if (w <= 0 || textLength(memory_->toPlainText()) <= w) return {};
    memory_->setFocus();
    return tooLongText(captionMessage(memoryLabel_->text(), QString()), w);
}

QList<ColumnValue> MoneyFields::columns() const {
    kv::Decimal amount;
    // The refusal text is dropped because check() has already dealt with it. Without that earlier
    // call, unreadable text would leave `amount` as a default-constructed Decimal.
    amountRefusal(amount_->text(), &amount);
    QList<ColumnValue> out{{QStringLiteral("famount"), amount},
                           {QStringLiteral("fMemory"), memory_->toPlainText()}};
    if (accepted_) {
        const bool ticked = accepted_->isChecked();
        out << ColumnValue{QStringLiteral("fcd"), ticked ? 1 : 0}
            << ColumnValue{QStringLiteral("fcddate"), ticked ? acceptDate_->date() : kNoDate};
    }
    return out;
}

}  // namespace bills
