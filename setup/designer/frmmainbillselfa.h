#pragma once

#include <QDialog>

class QAction;
class QToolBar;

namespace vusksetup {

class FrmMainBillSelf;
class PropertyGrid;

// The header-field dialog of a designer window ("单据自定义(主表)"): caption, may be empty,
// look-up kind and class, tab order and visibility of one header field of the window's design.
// The field name is shown locked; index, kind, system flag and place are never changed here.
class FrmMainBillSelfA : public QDialog {
    Q_OBJECT
public:
    enum Row {
        rCaption = 1,
        rFieldName,
        rCanNull,
        rKind,
        rAccounting,
        rBaseData,
        rTabIndex,
        rSystem,
        rVisible,
    };

    explicit FrmMainBillSelfA(FrmMainBillSelf& owner);

    // Fills the dialog from header field `index`; false when it cannot be shown (the reason was
    // shown).
    bool setupInfo(int index);
    int index() const { return index_; }
    // Writes the dialog back into its field; the field's box shows the caption at once.
    bool saveSelfItem();
    // A list entry picked: the look-up kind shows the class list that belongs to it.
    void pick(int row, int position);

    PropertyGrid* fps1 = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QAction* actSave = nullptr;
    QAction* actExit = nullptr;
    QAction* MenuFileClose = nullptr;

private:
    FrmMainBillSelf& owner_;
    int index_ = 0;
    int storedKind_ = 0;
    int storedClass_ = 0;
};

}  // namespace vusksetup
