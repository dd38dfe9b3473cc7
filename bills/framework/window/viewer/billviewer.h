#pragma once

#include <QDate>
#include <QDialog>
#include <QMap>
#include <memory>

#include "bills/framework/billkind.h"
#include "bills/framework/billlayout.h"
#include "bills/framework/billlines.h"

class QAction;
class QDateEdit;
class QLabel;
class QStandardItemModel;
class QTableView;
class QToolBar;

namespace kv {
class Database;
}

namespace bills {

class HeadEdit;
class LineGridModel;
class LineGridView;

// One saved stock bill as the viewer shows it, read without a window: the kind from the bill, its
// caption (tblMaxBillNo), its view (only the kind's own), its layout without the user's hidden
// columns, the header and the lines loaded as the kind's window loads them (its sign rule included).
class ViewedBill {
public:
    enum class State {
        NoBill,  // the id names no stock bill: "数据读取错误!", no layout
        NoRows,  // laid out, but the kind's view has no row for it: "数据读取错误!"
        Failed,  // a failure, with its text
        Loaded,
    };

    ViewedBill() = default;
    ViewedBill(const ViewedBill&) = delete;
    ViewedBill& operator=(const ViewedBill&) = delete;

    // Reads bill `id`; never throws.
    void read(kv::Database& db, qint64 id);

    State state() const { return state_; }
    bool hasLayout() const { return laidOut_; }
    // The message shown for a state other than Loaded.
    QString message() const { return message_; }

    qint64 id() const { return id_; }
    int kind() const { return kind_; }
    const BillKindDef* kindDef() const { return billKind(kind_); }
    QString caption() const { return caption_; }
    const BillLayout& layout() const { return layout_; }
    BillLines* lines() const { return lines_.get(); }

    QString billNo, operatorName, checkerName;
    QDate date;
    QMap<int, QString> headerTexts;  // by header field index
    bool audited = false;
    bool red = false;
    int lineCount = 0;

    static QString readErrorText() { return QStringLiteral("数据读取错误!"); }

private:
    void load(kv::Database& db);
    State state_ = State::NoBill;
    bool laidOut_ = false;
    QString message_;
    qint64 id_ = 0;
    int kind_ = 0;
    QString caption_;
    QString view_;
    BillLayout layout_;
    std::unique_ptr<BillLines> lines_;
};

// The read-only bill window frmMainBill1, opened for one stock bill by its id: laid out from the
// kind's layout tables, header fields, lines and column totals read-only, the audited and red
// stamps. The report mode (the stock reports' drill) offers only 关闭; the audit mode also 审核
// (the kind's 04 right, then the framework's audit). Each opening builds the window afresh; a
// failure is shown and leaves the window closable.
class BillViewer : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Report, Audit };

    // `db` (tests): the connection for every step; null: the shared connection, opened for each
    // step and closed after it.
    BillViewer(qint64 billId, Mode mode, kv::Database* db = nullptr, QWidget* parent = nullptr);
    ~BillViewer() override;

    // Shows the viewer modally; true when a bill was audited in it.
    static bool showBill(qint64 billId, Mode mode, QWidget* parent, kv::Database* db = nullptr);

    // 审核: the right, then the audit; shows the outcome. True when the bill was audited.
    bool audit();
    bool audited() const { return auditedHere_; }

    Mode mode() const { return mode_; }
    const ViewedBill& bill() const { return bill_; }
    HeadEdit* headerField(int index) const { return fields_.value(index); }
    HeadEdit* billNoField() const { return billNo_; }
    HeadEdit* operatorField() const { return biller_; }
    HeadEdit* checkerField() const { return checker_; }
    QDateEdit* dateField() const { return date_; }
    LineGridView* grid() const { return grid_; }
    LineGridModel* gridModel() const { return model_; }
    QTableView* totalsGrid() const { return totals_; }
    QStandardItemModel* totalsModel() const { return totalsModel_; }
    QToolBar* toolbar() const { return toolbar_; }
    QAction* toolbarAction(const QString& key) const { return actions_.value(key); }
    QLabel* title() const { return title_; }
    QLabel* checkStamp() const { return checkStamp_; }
    QLabel* redStamp() const { return redStamp_; }

private:
    void buildUi();
    void buildLayout();
    void showLoaded();
    void showTotals();

    qint64 billId_;
    Mode mode_;
    kv::Database* db_;
    ViewedBill bill_;
    bool auditedHere_ = false;

    QToolBar* toolbar_ = nullptr;
    QMap<QString, QAction*> actions_;
    QLabel* title_ = nullptr;
    QLabel* redStamp_ = nullptr;
    QLabel* checkStamp_ = nullptr;
    HeadEdit* billNo_ = nullptr;
    QDateEdit* date_ = nullptr;
    QWidget* headerArea_ = nullptr;
    QMap<int, HeadEdit*> fields_;
    LineGridView* grid_ = nullptr;
    LineGridModel* model_ = nullptr;
    QTableView* totals_ = nullptr;
    QStandardItemModel* totalsModel_ = nullptr;
    HeadEdit* biller_ = nullptr;
    HeadEdit* checker_ = nullptr;
};

}  // namespace bills
