#pragma once

#include <QDialog>

class QAction;
class QToolBar;

namespace vusksetup {

class FrmMainBillSelf;
class PropertyGrid;

// The line-column dialog of a designer window ("单据自定义(分录)"): the properties of one column
// of the window's line grid, stepping from column to column. "保存" writes into the column shown
// and keeps the dialog open; a step drops what was not saved.
class FrmMainBillSelfB : public QDialog {
    Q_OBJECT
public:
    enum Row {
        rCaption = 1,
        rFieldName,
        rKind,
        rAccounting,
        rBaseData,
        rType,
        rDecimals,
        rMultiRows,
        rFormula,
        rSum,
        rRed,
        rCanNull,
        rStoredCol,
        rLock,
        rInsert,
        rVisible,
        rSystemType,
        rRole,
    };

    explicit FrmMainBillSelfB(FrmMainBillSelf& owner);

    // Fills the dialog from line column `column` (1-based) and makes it the column shown; false,
    // with the dialog left on the column it showed, when it cannot be filled (the reason was shown).
    bool setupInfo(int column);
    int column() const { return column_; }
    void saveSelfItem();
    // A list entry picked: names, codes and the rows that depend on them kept together.
    void pick(int row, int position);

    // 后一个, 前一个, 最前一个, 最后一个.
    bool next();
    bool back();
    bool first();
    bool last();

    PropertyGrid* fps1 = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QAction* actSave = nullptr;
    QAction* actExit = nullptr;
    QAction* MenuFileClose = nullptr;
    QAction* MenuEditNext = nullptr;
    QAction* MenuEditBack = nullptr;
    QAction* MenuLast = nullptr;
    QAction* MenuFirst = nullptr;

private:
    void setZero(std::initializer_list<int> rows);
    void showRows(std::initializer_list<int> rows, bool shown);

    FrmMainBillSelf& owner_;
    int column_ = 0;
    int storedKind_ = 0;
    int storedClass_ = 0;
    int storedType_ = 0;
};

}  // namespace vusksetup
