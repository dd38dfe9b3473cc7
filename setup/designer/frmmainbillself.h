#pragma once

#include <QDialog>
#include <QString>
#include <optional>

#include "bills/framework/layoutprofile.h"
#include "common/database.h"
#include "setup/layoutengine.h"

class QAction;
class QLabel;
class QLayout;
class QMenuBar;
class QScrollArea;
class QTableWidget;
class QToolBar;

namespace bills {
class HeadEdit;
}

namespace vusksetup {

class DesignSurface;
class FieldBox;

// What the main program passes to a designer: the bill kind, its caption, its view and the field
// letter of its user fields.
struct DesignerCall {
    int kind = 0;
    QString billName;
    QString viewName;
    QString fieldLetter;
};

// The layout designer of one bill family: the kind's header fields as boxes on a design surface,
// its line columns as the columns of a grid, the two property dialogs and the save. The window
// holds the kind's design while it is edited; nothing reaches the database before the save.
// A window whose load failed, and a window that has saved, are read-only.
class FrmMainBillSelf : public QDialog {
    Q_OBJECT
public:
    FrmMainBillSelf(bills::LayoutFamily family, const DesignerCall& call, kv::Database* db = nullptr,
                    QWidget* parent = nullptr);
    ~FrmMainBillSelf() override;

    // The form name of a family's window ("frmMainBillSelf", "frmDMainBillSelf", ...).
    static QString formName(bills::LayoutFamily family);

    bills::LayoutFamily family() const { return family_; }
    kv::Database* fixedDb() const { return db_; }
    LayoutDesign& design() { return design_; }
    bool isLoaded() const { return loaded_; }
    bool isReadOnly() const { return readOnly_; }

    FieldBox* box(int index) const;
    // The design's header field with this index; nullptr when there is none.
    DesignHeaderField* headerField(int index);
    int lineColumnCount() const;

    // 新增主表信息: after the question, a new header field at 200/800 twips.
    bool addMainInfo();
    // 新增分录信息: after the question, a new line column at the right end.
    bool insertBillEntry();
    // 设置项目信息: the dialog of the focused box or of the grid's active column.
    void setupInfo();
    // 当前列前移 / 当前列后移: the grid's active column changes place with its neighbour.
    bool colBack();
    bool colNext();
    // 保存: the caption check, then the save of the kind's layout.
    bool save();
    // Every header field has a caption; otherwise "项目名称不能为空!" and the focus on its box.
    bool checkSelf();

    // The dialogs, shown modally when they could be filled.
    bool openHeaderDialog(int index);
    bool openLineDialog(int column);

    // The dialogs wrote into the design: show it.
    void refreshBox(int index);
    void refreshColumn(int column);

    QToolBar* Toolbar1 = nullptr;
    QAction* actSave = nullptr;  // toolbar 保存 (key "Save")
    QAction* actExit = nullptr;  // toolbar 关闭 (key "Exit")
    QAction* MenuExit = nullptr;
    QAction* MenuAddMainInfo = nullptr;
    QAction* MenuInsertBillEntry = nullptr;
    QAction* MenuB01 = nullptr;
    QAction* MenuSetupInfo = nullptr;
    QAction* MenuB02 = nullptr;
    QAction* MenuColBack = nullptr;
    QAction* MenuColNext = nullptr;
    QAction* MenuSave = nullptr;
    QLabel* lblTitle = nullptr;
    QScrollArea* headerArea = nullptr;  // holds the surface
    DesignSurface* surface = nullptr;
    QTableWidget* fps1 = nullptr;  // the line grid
    bills::HeadEdit* txtBillNo = nullptr;
    bills::HeadEdit* tHdate = nullptr;
    bills::HeadEdit* txtChecker = nullptr;
    bills::HeadEdit* txtBiller = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildUi();
    // The parts of the window, top to bottom.
    void buildMenus(QMenuBar* bar);
    QToolBar* buildToolbar();
    QLayout* buildTitleRow();
    QLayout* buildStandingFields();
    QScrollArea* buildSurface();
    QLayout* buildLineGrid();
    QLayout* peopleRow();
    void showLines(bool lines);
    // Scrolls the header fields' area until the whole of `b` shows.
    void bringIntoView(FieldBox* b);
    void initForm();
    void addBox(const DesignHeaderField& f);
    void refreshGrid();
    bool moveColumn(int step);
    bool gridHasFocus() const;
    void setReadOnly();

    bills::LayoutFamily family_;
    DesignerCall call_;
    kv::Database* db_;
    LayoutDesign design_;
    bool loaded_ = false;
    bool readOnly_ = false;
    bool settingWidths_ = false;
    bool shownOnce_ = false;
};

}  // namespace vusksetup
