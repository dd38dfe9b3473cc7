#pragma once

#include <QDialog>
#include <QList>
#include <functional>
#include <optional>
#include <type_traits>

#include "bills/framework/posting.h"

class QPushButton;
class QTableWidget;

namespace bills {

// "负库存提示": the stock lines an operation would leave with negative pieces or quantity. 继续(&J)
// lets the operation go on; 关闭(&C), or closing the window any other way, stops it. Without
// `canContinue` (the account set refuses negative stock) only closing is offered.
// Every stock kind's bill window and result list show it; no transaction is open while it waits.
class NegativeStockWindow : public QDialog {
    Q_OBJECT
public:
    NegativeStockWindow(const QList<NegativeStockLine>& lines, bool canContinue, QWidget* parent = nullptr);

    // Shows the lines modally; true when the user chose 继续.
    static bool confirm(const QList<NegativeStockLine>& lines, bool canContinue, QWidget* parent);
    // Tests: when set, confirm() hands it the window instead of showing it modally; the window's
    // buttons decide as a user's click does.
    static std::function<void(NegativeStockWindow&)>& testHook();

    bool continued() const { return continued_; }
    QTableWidget* list() const { return list_; }
    QPushButton* continueButton() const { return continue_; }
    QPushButton* closeButton() const { return close_; }
    // The shown text of a cell (row and column 1-based, as the columns are numbered on the window).
    QString text(int row, int col) const;

private:
    QTableWidget* list_;
    QPushButton* continue_;
    QPushButton* close_;
    bool continued_ = false;
};

// The answer to an operation refused for negative stock: the window when the refusal lists lines
// (true: go on, run again confirmed), else the refusal's text (false).
bool confirmNegativeStock(const QList<NegativeStockLine>& lines, bool canContinue, const QString& message,
                          QWidget* parent);

// Runs an operation that stock may refuse: `run(false)`, and on a refusal for negative stock the
// answer above; after 继续 `run(true)`. Nothing when the user stopped or the account set refused it
// meanwhile (both shown); the operation's result otherwise.
template <class F>
auto runConfirmingNegativeStock(F&& run, QWidget* parent) -> std::optional<std::invoke_result_t<F&, bool>> {
    auto r = run(false);
    if (!r.ok && (r.needsConfirmation || !r.negativeLines.isEmpty())) {
        if (!confirmNegativeStock(r.negativeLines, r.needsConfirmation, r.message, parent))
            return std::nullopt;
        r = run(true);
        if (!r.ok && !r.negativeLines.isEmpty()) {
            confirmNegativeStock(r.negativeLines, false, r.message, parent);
            return std::nullopt;
        }
    }
    return r;
}

}  // namespace bills
