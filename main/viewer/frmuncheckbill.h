#pragma once

#include <QDate>
#include <QDialog>
#include <functional>

class QMenu;
class QTableWidget;
class QToolBar;

namespace kv {
class Database;
}

namespace vusk {

// frmUnCheckBill "本月未审核的单据": this calendar month's stock bills that are neither audited nor void,
// one row each (id, 1, kind hidden; 单据类型, 编号, 日期 shown). Double-click, Enter and 单据信息查看
// open the chosen bill in the bill viewer with 审核; a bill audited there leaves the list when the
// viewer closes, and the list keeps its position.
class FrmUnCheckBill : public QDialog {
    Q_OBJECT
public:
    // `db` (tests): the connection for every step; null: the shared connection.
    explicit FrmUnCheckBill(QWidget* parent = nullptr, kv::Database* db = nullptr);

    // Empties the list and fills it with the month of `today`; false (the error shown) when the
    // bills could not be read.
    bool fill(const QDate& today);
    // Opens the current row's bill; false when no bill row is chosen.
    bool openSelected();

    QTableWidget* grid() const { return grid_; }
    QMenu* billMenu() const { return billMenu_; }
    QToolBar* toolbar() const { return toolbar_; }
    qint64 rowBillId(int row) const;

    // Shows bill `id` in the viewer and returns whether it was audited there (replaceable in tests).
    std::function<bool(qint64 id)> showViewer;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildUi();

    kv::Database* db_;
    QTableWidget* grid_ = nullptr;
    QMenu* billMenu_ = nullptr;
    QToolBar* toolbar_ = nullptr;
};

// The main program's entry (the caller has checked W12): fills the list for today and shows it
// modeless; a read error is shown and nothing opens.
void showUnCheckBill(QWidget* parent);
// Makes the list reachable from the menus ("Vusk" frmUnCheckBill).
void registerUnCheckBillWindow();

}  // namespace vusk
