#pragma once

#include <QDialog>

#include "reports/selfreport/libstate.h"
#include "reports/selfreport/reportkeys.h"

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace selfreport {

// frmReportKey: the report keys shared by every user-defined report.
class KeyListWindow : public QDialog {
    Q_OBJECT
public:
    explicit KeyListWindow(LibraryState& state, QWidget* parent = nullptr);

    bool getReportKey();  // refills the list
    bool selectCurrentKey();
    bool deleteSelectedKey();
    void newKey();
    void changeKey();

    QTableWidget* grid() const { return grid_; }

private:
    void openEditor();
    int selectedRow() const;
    LibraryState& s_;
    QTableWidget* grid_;
};

// frmReportKeyPro: one key on a property sheet of six rows: 关键字, 关键字名称, 数据来源 (手工录入,
// 核算项目, 基础资料), 核算项目 and 基础资料 (the class, and 代码 or 名称), 数据类型.
class KeyEditor : public QDialog {
    Q_OBJECT
public:
    enum Row { RowKey, RowName, RowKind, RowItemClass, RowOtherClass, RowFieldType };

    explicit KeyEditor(LibraryState& state, QWidget* parent = nullptr);

    bool getItemInfo();   // the class lists and the defaults
    bool getReportKey();  // loads key state.keyId
    bool save();          // insert in new mode, update in change mode, with their messages
    void clearKey();      // 新增
    void copyKey();       // 复制

    QTableWidget* sheet() const { return sheet_; }
    QLineEdit* keyEdit() const { return key_; }
    QLineEdit* nameEdit() const { return name_; }
    QComboBox* kindBox() const { return kind_; }
    QComboBox* classBox(int kind) const { return kind == ReportKey::OtherData ? other_ : item_; }
    QComboBox* choiceBox(int kind) const { return kind == ReportKey::OtherData ? otherChoice_ : itemChoice_; }
    QComboBox* typeBox() const { return type_; }

private:
    void kindChosen(int index);
    ReportKey fromSheet() const;
    LibraryState& s_;
    QTableWidget* sheet_;
    QLineEdit* key_;
    QLineEdit* name_;
    QComboBox* kind_;
    QComboBox* item_;
    QComboBox* itemChoice_;
    QComboBox* other_;
    QComboBox* otherChoice_;
    QComboBox* type_;
};

}  // namespace selfreport
