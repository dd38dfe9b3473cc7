#pragma once

#include <QDate>
#include <QDialog>
#include <QMap>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "bills/framework/billlayout.h"
#include "bills/framework/billlines.h"
#include "bills/framework/editedbill.h"
#include "bills/framework/headervalue.h"
#include "bills/framework/window/billlibrary.h"
#include "bills/framework/window/linegrid.h"

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QStandardItemModel;
class QStatusBar;
class QTableView;
class QToolBar;

namespace bills {

class ColumnGroups;
struct SourceRows;
class HeadEdit;
class MoneyFields;

// The bill window every bill kind is built on: header fields and line grid from the kind's layout,
// new and modify modes, navigation through the listed bills, red and blue bills, row commands,
// the changed question, and saving through the bill save service.
class BillWindow : public QDialog {
    Q_OBJECT
public:
    explicit BillWindow(LibrarySettings& s, QWidget* parent = nullptr);
    ~BillWindow() override;

    // Sets the window up for a request: a new bill, or the bill `billId` of the listed bills.
    void open(const BillWindowRequest& r);

    // Commands.
    bool askToSave();                   // true when the caller may go on
    void newBill();                     // asks first
    void copyBill();                    // asks first
    bool save();                        // the save command; true when the bill was stored
    void navigate(const QString& key);  // "First", "Back", "Next", "End"; asks first
    void setRed(bool red);
    void insertRow();
    void deleteRow();
    void copyRow();
    void auditBill();
    void lookUpActiveControl();
    void lookUpHeadField(HeadEdit* f);
    void lookUpLineCell(int col);
    // Reads the bill shown again; a failed read leaves it read-only.
    bool loadBill();
    void showStoredHeader(const QMap<QString, QVariant>& first);

    // The grid's leave-cell handling; true refuses the move.
    bool leaveCell(int col, int row, int newCol, int newRow);
    // The focus leaves a header field: validation (false keeps the focus) and the shown name.
    bool validateHeadField(HeadEdit* f);

    // State.
    int windowMode() const { return bill_.isNew() ? 0 : 1; }
    qint64 currentBillId() const { return bill_.id(); }
    bool isRed() const { return bill_.isRed(); }
    const EditedBill& bill() const { return bill_; }
    bool isChanged() const;
    bool isReadOnly() const;
    // False when the kind's layout could not be read: the window is not to be opened.
    bool layoutLoaded() const { return !layoutFailed_; }
    const BillLayout& layout() const { return layout_; }
    BillLines& lines() { return *lines_; }
    HeadEdit* headerField(int index) const { return fields_.value(index); }
    HeadEdit* billNoField() const { return billNo_; }
    HeadEdit* operatorField() const { return biller_; }
    HeadEdit* checkerField() const { return checker_; }
    // The audit opinion of a kind that keeps one (BillKindDef::auditNoteField); null otherwise.
    HeadEdit* checkNoteField() const { return checkNote_; }
    QDateEdit* dateField() const { return date_; }
    LineGridView* grid() const { return grid_; }
    LineGridModel* gridModel() const { return model_; }
    QTableView* totalsGrid() const { return totals_; }
    QAction* toolbarAction(const QString& key) const { return actions_.value(key); }
    QAction* menuAction(const QString& name) const;
    QLabel* redStamp() const { return redStamp_; }
    QLabel* checkStamp() const { return checkStamp_; }
    QStatusBar* statusBar() const { return status_; }
    bool finishedGoodsColumnsShown() const;
    // The amount, remarks and acceptance fields of a kind without lines; null for other kinds.
    MoneyFields* moneyFields() const { return money_; }
    bool rawMaterialColumnsShown() const;

    // Replaceable picker (tests): kind 1 base-data class or 2 list class; `line` for a grid cell.
    // Returns false when nothing was picked; key "-1" from the items picker of a line means the
    // picked-items buffer holds the choice.
    std::function<bool(int fieldType, int classId, const QString& text, bool line, QString* key,
                       QString* code)>
        pick;
    // Replaceable batch picker (tests): the item and warehouse; returns the picked batch or empty.
    std::function<QString(qint64 itemId, qint64 warehouseId)> pickBatch;

    // Options (per user, under the window's name and kind).
    int afterSaveNew = 1, copyHeader = 0, copyEntry = 0, itemNotice = 0;

    // Frozen leading columns of both grids (设置锁定列): asks for the count and stores it at once.
    void lockColumns();
    // The stored count as text, and the count applied to the grids.
    QString frozenColumnsText() const { return frozenColumns_; }
    int frozenColumnCount() const;
    QTableView* frozenGrid() const;
    QTableView* frozenTotals() const;
    // Replaceable input box (tests): the prompt and the proposal; nothing on Cancel.
    std::function<std::optional<QString>(const QString& prompt, const QString& proposed)> askText;
    // Replaceable opinion box of the audit (tests); nothing on Cancel.
    std::function<std::optional<QString>()> askAuditNote;

    // Lines from the picked-items buffer, starting at the active row; items deleted or locked since
    // the pick are left out and counted in one message.
    void loadPickedItems();
    static QString pickedItemsSkippedText(int count);

    // A command of the kind's own in the 编辑 menu (e.g. taking lines from source bills).
    QAction* addEditCommand(const QString& name, const QString& text, std::function<void()> fn);
    // Appends the picked lines of `sourceKind` bills (parallel comma lists of bill and line ids) read
    // from that kind's view: lines of another partner than the picked ones or the bill's are
    // refused, a source line already in the bill is not taken again, and the header fields the
    // view shares are taken with the first source lines only. True when lines were taken.
    bool takeSourceLines(int sourceKind, const QString& billIds, const QString& lineIds);

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    void buildUi();
    void buildLayout();
    void buildToolbar();
    void buildMoneyFields();
    QString fieldRefusal(const QString& caption) const;
    // What a read that fails leaves: the bill shown as it was, or the window read-only.
    enum class OnReadFailure { KeepShown, ReadOnly };
    // A read of the bill's rows (EditedBill::open or browse); none when the view has none.
    using StoredRead = std::function<std::optional<QList<StoredRow>>(kv::Database&)>;
    // The rows read, or none after the refusal shown. With `steppedOver` (paging), a read that reached
    // no bill tells of the bills it stepped over, gone meanwhile, if any.
    std::optional<QList<StoredRow>> readBill(const StoredRead& read, const int* steppedOver = nullptr);
    // Shows the bill `read` reads once it was read whole; false when it could not be. The bills a read
    // that reached one stepped over are told once the window shows the bill reached.
    bool showBill(const StoredRead& read, OnReadFailure onFailure, const int* steppedOver = nullptr);
    void setNewMode();
    void setModifyMode();
    void clearBill();
    void setBillEditable(bool on);
    void showNavigation(bool on);
    void updateNavigation();
    void setRedDisplay(bool red);
    void takeSnapshot();
    // What the window shows of the bill beyond its header values and lines, as the changed check
    // compares it: the typed number, a money bill's fields.
    QString headerFingerprint() const;
    // The fields `indexes` (all when none) show the bill's header values.
    void showHeaderFields(const QList<int>& indexes = {});
    // A look-up field holds `stored`: the bill's value, which the field shows.
    void holdStored(HeadEdit* f, const QString& stored);
    void printCommand(bool toPrinter);
    void designTemplate();
    bool readDefaultPrinterOption() const;
    void storeDefaultPrinterOption(bool on) const;
    void refreshTotals();
    void refreshGrid();
    void showItemKindColumns(int itemType);
    bool takesPurchasePrice() const;
    void applyColumnVisibility();
    void onCellEdited(int row, int col);
    void onDateChanged();
    void onHeadFocusGained(HeadEdit* f);
    void onHeadFocusLost(HeadEdit* f);
    bool commitActiveCell();
    bool commitActiveHeadField();
    // Source lines taken into the grid after the bill's last line, with the columns their items need.
    void appendSourceLines(int sourceKind, const SourceRows& src);
    // What a save did: nothing (a refusal, shown), store a new bill, or change a stored one.
    enum class Saved { Nothing, NewBill, Change };
    // The save, step by step; each step that refuses shows why and puts the cursor where it is.
    Saved saveBill(bool isNew);
    // 不能保存以前期间的单据: shown, true.
    bool periodRefused();
    // The amount of a money bill, the right and, for a new bill, the period.
    bool maySave(bool isNew);
    // Required fields, lines with items and measures, the typed number, text widths and, for a
    // changed bill, the period; a new bill with one item on two lines gets a notice only.
    bool billComplete(bool isNew, const QList<HeaderValue>& values, const QList<HeadEdit*>& order);
    // The save's input: the header from the values the bill holds (`order` the fields showing them),
    // a money bill's fields, the lines.
    bool composeSaveInput(const QList<HeadEdit*>& order, BillHeaderInput* header,
                          QList<BillLineInput>* lines);
    // Runs the save service (asking about negative stock) behind the wait window, and makes the bill the
    // stored one; nothing when it refused, was stopped or was not confirmed.
    std::optional<SaveResult> runSave(bool isNew, const BillHeaderInput& header,
                                      const QList<BillLineInput>& lines);
    // The saved bill's number and line ids.
    void takeSavedBill(const SaveResult& r);
    // A new bill whose save's COMMIT went without an answer, kept as that save sent it.
    void keepUnknownOutcome(const SaveResult& r);
    // The window changes the bill found stored from now on, with what was typed since.
    void changeStoredBill();
    // Texts longer than their columns: the message, the cursor on the field or cell, false.
    bool checkTextWidths(const QList<HeaderValue>& values, const QList<HeadEdit*>& fields);
    void readFrozenColumns();
    void storeFrozenColumns() const;
    void applyFrozenColumns(int n);
    void readOptions();
    void writeOptions();
    QString optionsName() const;
    int activeRow() const;
    bool hasRight(const char* digits, bool showRefusal) const;
    QString warehouseStored() const;

    LibrarySettings& s_;
    BillLayout layout_;
    BillLines* lines_ = nullptr;  // the bill's, which bill_ holds
    EditedBill bill_;
    bool readOnly_ = false;
    bool canClose_ = true;
    bool saveSucceeded_ = false;
    bool layoutFailed_ = false;
    bool sized_ = false;  // the opening size was set
    std::unique_ptr<ColumnGroups> groups_;
    bool loading_ = false;
    bool closing_ = false;
    QString foundName_;
    QString rejectedText_;
    // The cell whose typed code was refused last, and that code: a look-up there lists everything.
    struct RefusedCode {
        int row = 0, col = 0;
        QString text;
    } refusedCode_;
    QString frozenColumns_ = QStringLiteral("0");
    FrozenColumns* frozenGrid_ = nullptr;
    FrozenColumns* frozenTotals_ = nullptr;
    QMap<QString, int> headerWidths_, lineWidths_;  // text column widths of the kind's tables

    QLabel* title_ = nullptr;
    QLabel* redStamp_ = nullptr;
    QLabel* checkStamp_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QMap<QString, QAction*> actions_;
    QMap<QString, QAction*> menus_;
    QWidget* headerArea_ = nullptr;
    QMap<int, HeadEdit*> fields_;
    HeadEdit* billNo_ = nullptr;
    HeadEdit* biller_ = nullptr;
    HeadEdit* checker_ = nullptr;
    HeadEdit* checkNote_ = nullptr;
    QDateEdit* date_ = nullptr;
    LineGridView* grid_ = nullptr;
    LineGridModel* model_ = nullptr;
    QTableView* totals_ = nullptr;
    QStandardItemModel* totalsModel_ = nullptr;
    QStatusBar* status_ = nullptr;
    QMenu* editMenu_ = nullptr;
    MoneyFields* money_ = nullptr;
};

}  // namespace bills
