#pragma once

#include <QDialog>
#include <QList>

#include "basedata/basedatastore.h"
#include "basedata/dbsource.h"
#include "basedata/window/detaillistmodel.h"

class QComboBox;
class QHBoxLayout;
class QLayout;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace kv::basedata {

// The window of one tree class: its groups as a tree, the details of the chosen group, a search
// on the key field; maintenance buttons in mode 0, pick buttons in mode 1.
class BaseDataWindow : public QDialog {
    Q_OBJECT
public:
    BaseDataWindow(const DbSource& source, const ClassInfo& cls, int mode, const QString& keyField,
                   const QString& typedText, bool multiPick, QWidget* parent = nullptr);

    // The pick (mode 1), valid after accept().
    Record picked() const { return picked_; }
    // Items chosen with quantities in a multiple pick (empty for a single pick).
    struct Chosen {
        Record record;
        Decimal qty;
    };
    QList<Chosen> chosen() const { return chosen_; }

    // A pick of items lists only items of this kind (ftype); 0: every kind. Set before reload().
    void setItemType(int itemType) { itemType_ = itemType; }
    // Throws DbError when the connection fails (the first load reaches the caller).
    void reload();

private:
    // The parts of the window, top to bottom.
    QLayout* buildSeekRow(const QString& keyField, const QString& typedText, QPushButton** cmdSeek);
    void buildLists();
    QSplitter* buildSplit();
    void addChosenList(QVBoxLayout* rightLayout);
    QLayout* buildButtons();
    void addMaintenanceButtons(QHBoxLayout* buttons);
    void addPickCommands(QHBoxLayout* buttons);
    void refresh();
    void loadTree();
    void loadDetails();
    int currentGroupId() const;
    int currentDetailId() const;
    const Record* currentDetail() const;
    void onAddGroup();
    void onAdd();
    void onEdit();
    void onLock();
    void onDelete();
    void onPick();
    void onAddChosen();
    void onRemoveChosen();
    bool editRecord(int itemId, bool group);

    DbSource source_;
    ClassInfo cls_;
    int mode_;
    bool multi_;
    int itemType_ = 0;
    QComboBox* cboKey_ = nullptr;
    QLineEdit* txtSeek_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    DetailListModel* details_ = nullptr;
    QTableView* grid_ = nullptr;
    QTableWidget* gridChosen_ = nullptr;
    QList<Record> chosenRecords_;
    Record picked_;
    QList<Chosen> chosen_;
    QString searched_;  // the text of the last search
};

// The form of one record: code, name and the class's fields.
class RecordDialog : public QDialog {
    Q_OBJECT
public:
    RecordDialog(const DbSource& source, const ClassInfo& cls, int itemId, bool group,
                 const QString& parentCode, QWidget* parent = nullptr);
    int savedId() const { return savedId_; }

private:
    void onSave();
    void fitTextBoxes();
    // Text boxes are this many Chinese characters wide at least (an address fits), plus the room
    // of their frame and margins.
    static constexpr int kTextBoxChars = 32;
    static constexpr int kTextBoxPadding = 16;

    DbSource source_;
    ClassInfo cls_;
    int itemId_;
    bool group_;
    QList<FieldInfo> fields_;
    QLineEdit* txtNumber_ = nullptr;
    QLineEdit* txtName_ = nullptr;
    QList<QWidget*> editors_;
    int savedId_ = 0;
};

}  // namespace kv::basedata
