#pragma once

#include <QDialog>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>

#include "common/database.h"
#include "setup/resultsetupstore.h"

class QAction;
class QMenu;
class QTableWidget;
class QTableWidgetItem;
class QToolBar;
class QTreeWidget;

namespace vusksetup {

class SetupGridDelegate;

// The text a failed database step shows: the connection routine's message when the account set
// could not be opened, else the error's own description.
QString setupFailureText(const kv::DbError& e);

// What a value in a grid cell may become: a text of limited length, one of a list (with a
// hidden partner column taking the code at the same position), or a whole number in a range.
struct CellEditor {
    enum Kind { Text, Choice, Number } kind = Text;
    QStringList captions;
    int partner = -1;  // the hidden code column, or -1
    QStringList codes;
    int maxLength = 0;
    int minimum = 0;
    int maximum = 0;

    static CellEditor text(int maxLength) {
        CellEditor e;
        e.maxLength = maxLength;
        return e;
    }
    static CellEditor choice(const QStringList& captions, int partner = -1, const QStringList& codes = {}) {
        CellEditor e;
        e.kind = Choice;
        e.captions = captions;
        e.partner = partner;
        e.codes = codes;
        return e;
    }
    static CellEditor number(int minimum, int maximum) {
        CellEditor e;
        e.kind = Number;
        e.minimum = minimum;
        e.maximum = maximum;
        return e;
    }
};

// The frame the result-list column setup and the query-field setup share: the tree of the kind's
// offered fields on the left, the grid of chosen fields on the right, and the commands that add,
// remove and move rows. The load runs when the window is built; a load that fails leaves the
// window read-only, so a save never replaces the stored list with part of it.
class FieldSetupWindow : public QDialog {
    Q_OBJECT
public:
    SetupVariant variant() const { return variant_; }
    int kind() const { return kind_; }
    bool isReadOnly() const { return readOnly_; }

    // 添加字段: the selected field of the tree as a new last row.
    bool addField();
    // 删除: the active row, after the question.
    bool deleteRow();
    // 前移 / 后移: the active row changes place with its neighbour, every cell included.
    bool moveUp();
    bool moveDown();
    // 保存 on the toolbar: the save, then "数据保存成功！".
    bool save();

    // A choice picked in a list cell: the cell takes the caption, its partner the code at `position`.
    void pickChoice(int row, int column, int position);
    // Whether the field is in the grid (names compared without letter case).
    bool hasField(const QString& fieldName) const;

    // The field a row stands for; its cell shows the field's description.
    QString fieldName(int row) const;
    QString cellText(int row, int column) const;
    bool isChecked(int row, int column) const;

    QTreeWidget* tv1 = nullptr;
    QTableWidget* fps1 = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QAction* actAddField = nullptr;
    QAction* actMoveUp = nullptr;
    QAction* actMoveDown = nullptr;
    QAction* actDelete = nullptr;
    QAction* actClose = nullptr;
    QAction* actSave = nullptr;

    const CellEditor* editorOf(int column) const;

protected:
    FieldSetupWindow(const char* name, SetupVariant variant, int kind, kv::Database* db, QWidget* parent);

    // The grid's columns (0-based) with their headers; call once from the constructor.
    void setColumns(const QStringList& headers);
    void setEditor(int column, CellEditor editor) { editors_[column] = std::move(editor); }
    // A menu of the window's menu bar.
    QMenu* addMenu(const QString& title);

    // Runs `fn` with a connection; shows a failure (error icon) and returns false after one.
    bool withDb(const std::function<void(kv::Database&)>& fn);
    // The tree of offered fields; throws DbError.
    void loadTree(kv::Database& db);
    // Sets the set of field names from column 0 of the grid.
    void collectNames();
    void setReadOnly();

    // One more row at the end of the grid, for the field `f` with its default settings.
    virtual void appendField(const QString& fieldName, const QString& caption) = 0;
    // The save of the window's table; refusals are shown and put the cursor on the cell.
    virtual bool saveInfo() = 0;
    // Shows a caption refusal and puts the cursor on that caption.
    void refuse(const CaptionRefusal& r);

    int appendRow();
    // The field cell of `row`: the field's description (its name when the kind's view describes it
    // not), the name itself behind it.
    void setFieldCell(int row, const QString& fieldName);
    void setText(int row, int column, const QString& text, bool editable = true);
    void setCheck(int row, int column, bool checked, const QString& label);

    static constexpr int kFieldColumn = 0;
    static constexpr int kCaptionColumn = 1;

private:
    void swapRows(int a, int b);
    void commitEditor();

    SetupVariant variant_;
    int kind_;
    kv::Database* db_;
    bool readOnly_ = false;
    QHash<int, CellEditor> editors_;
    SetupGridDelegate* delegate_ = nullptr;
    QSet<QString> names_;                   // lower case
    QHash<QString, QString> descriptions_;  // by lower-case field name
};

}  // namespace vusksetup
